#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/runtime/JsonValue.h"

namespace ZephyrGM {

// Reading backend values the lenient way: every value has a text form, and numbers and flags are
// parsed from that text.
class ValueText {
public:
    // Text "as is", whole numbers in decimal, other numbers in their shortest round-trip form
    // (a whole double without a fraction: 2.0 gives "2"), flags "True"/"False", null empty text,
    // lists and objects as JSON text.
    static std::string Of(const ZephyrUtils::JsonValue& value);
    static std::string ToJson(const ZephyrUtils::JsonValue& value);

    // Surrounding white space and a leading sign allowed; nothing else.
    static std::optional<int32_t> ParseInt32(std::string_view text);
    static std::optional<int64_t> ParseInt64(std::string_view text);
    // Decimal or exponent notation.
    static std::optional<float> ParseFloat(std::string_view text);
    static std::optional<double> ParseDouble(std::string_view text);
    // "True"/"False" in any letter case.
    static std::optional<bool> ParseBool(std::string_view text);

    // A whole number: an integer, an integral double in range, or a text that parses.
    static std::optional<int64_t> ToInt64(const ZephyrUtils::JsonValue& value);
    // "1.3" as the shortest text that reads back as the same float.
    static std::string FormatFloat(float value);
};

}  // namespace ZephyrGM
