/*
 * Converts analytics parameters to the SDK's form, keeping simple values typed and turning lists
 * and objects into text. ContainerText and ValueText call each other, so nesting of any depth
 * becomes one string.
 */
#include "kit/analytics/AnalyticsParameters.h"

#include <charconv>

namespace ZephyrAnalytics {

namespace {
std::string ContainerText(const ZephyrUtils::JsonValue& value);

std::string DoubleText(double value) {
    char buffer[64];
    // to_chars writes the shortest text that reads back as the same double, without regard to
    // locale: 2.0 gives "2" and 0.1 gives "0.1". It adds no terminator, so the string is cut at
    // result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

platform::AnalyticsValue ToSdkValue(const ZephyrUtils::JsonValue& value) {
    using ZephyrUtils::JsonType;
    switch (value.Type()) {
        case JsonType::Null:
            return std::monostate{};
        case JsonType::Bool:
            return value.AsBool();
        case JsonType::Int:
            return value.AsInt();
        case JsonType::Double:
            return value.AsDouble();
        case JsonType::String:
            return std::string(value.AsString());
        default:
            return ContainerText(value);
    }
}

// The result is not JSON: texts are unquoted and nulls are empty. For example, {"a": 1, "b":
// [true, null]} becomes "{a: 1, b: [True, ]}".
std::string ContainerText(const ZephyrUtils::JsonValue& value) {
    std::string out;
    if (value.IsList()) {
        out = "[";
        for (size_t i = 0; i < value.Size(); ++i) out += (i ? ", " : "") + ValueText(value[i]);
        return out + "]";
    }
    out = "{";
    bool first = true;
    for (const auto& [key, member] : value.AsObject()) {
        out += (first ? "" : ", ") + key + ": " + ValueText(member);
        first = false;
    }
    return out + "}";
}
}  // namespace

std::string ValueText(const ZephyrUtils::JsonValue& value) {
    using ZephyrUtils::JsonType;
    switch (value.Type()) {
        case JsonType::Null:
            return {};
        case JsonType::Bool:
            return value.AsBool() ? "True" : "False";
        case JsonType::Int:
            return std::to_string(value.AsInt());
        case JsonType::Double:
            return DoubleText(value.AsDouble());
        case JsonType::String:
            return std::string(value.AsString());
        default:
            return ContainerText(value);
    }
}

platform::AnalyticsParameters ToSdkParameters(const AnalyticsParameters& parameters) {
    platform::AnalyticsParameters out;
    out.reserve(parameters.Size());
    // Keeps the order of the parameters; a null value still gets its entry, as monostate.
    for (const auto& [key, value] : parameters) out.emplace_back(key, ToSdkValue(value));
    return out;
}

}  // namespace ZephyrAnalytics
