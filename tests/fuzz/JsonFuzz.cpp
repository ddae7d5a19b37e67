// Fuzz entry of the JSON reader: any bytes must read without crashing, hanging or breaking the
// value tree's invariants.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "kit/runtime/Json.h"

using ZephyrUtils::Json;
using ZephyrUtils::JsonType;
using ZephyrUtils::JsonValue;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_json: invariant broken: %s\n", what);
    std::abort();
}

// Recursion is bounded by the reader's depth limit.
void Check(const JsonValue& value, int depth) {
    if (depth > Json::MaxDepth) Fail("tree deeper than the depth limit");
    switch (value.Type()) {
        case JsonType::Double:
            if (!std::isfinite(value.AsDouble())) Fail("a number read as infinity or NaN");
            break;
        case JsonType::List:
            if (value.Size() != value.AsList().size()) Fail("list size");
            for (const JsonValue& element : value.AsList()) Check(element, depth + 1);
            break;
        case JsonType::Object: {
            size_t count = 0;
            for (const auto& [key, member] : value.AsObject()) {
                // Keys are unique: each finds its own member.
                if (value.Find(key) != &member) Fail("object key not unique or not found");
                Check(member, depth + 1);
                ++count;
            }
            if (count != value.Size()) Fail("object size");
            break;
        }
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonValue value = Json::Deserialize(text);
    Check(value, 0);
    JsonValue copy = value;  // NOLINT(performance-unnecessary-copy-initialization): the copy is under test
    if (!(copy == value)) Fail("copy differs");
    if (!(Json::Deserialize(text) == value)) Fail("second read differs");
    return 0;
}
