#pragma once

#include <string_view>

#include "kit/runtime/JsonValue.h"

namespace ZephyrUtils {

// The lenient JSON reader the backend client reads server answers and stored settings with.
//
// One value is read from the start of the text and whatever follows it is ignored. Objects become
// dictionaries (a repeated key keeps its last value), arrays lists, numbers without a decimal
// point 64-bit integers and numbers with one doubles (text that does not parse reads as 0).
// Commas between members and elements are skipped wherever they appear. A malformed object or
// array, a token that cannot start a value, and absent text all read as none (a null value).
class Json {
public:
    // Objects and arrays nested deeper than this make the whole text read as none, so hostile
    // input cannot exhaust the stack.
    static constexpr int MaxDepth = 512;

    static JsonValue Deserialize(std::string_view text);
    // nullptr stands for absent text.
    static JsonValue Deserialize(const char* text);
};

}  // namespace ZephyrUtils
