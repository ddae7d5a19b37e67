/*
 * Turns JSON values into text and reads numbers and flags back out of text, answering nullopt for
 * input that does not parse. Of writes the scalar types itself and hands lists and objects to
 * ToJson, whose recursive writer shares FormatDouble with it. The parsers trim first and then must
 * consume the whole text; ToInt64 builds on them to take a whole number from an integer, a double
 * or a string. Nothing is kept between calls.
 */
#include "kit/backend/ValueText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace ZephyrGM {

using ZephyrUtils::JsonType;
using ZephyrUtils::JsonValue;

namespace {

std::string_view Trim(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars reads a minus but no plus, so the plus is removed by hand; without this check
        // "+-5" would then pass as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An end before the last character means trailing text, as in "12a". ec reports overflow, so
    // "3000000000" read as int32_t gives nullopt instead of a wrapped number.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

template <typename T>
std::optional<T> ParseReal(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars also reads "inf" and "nan" as numbers; the isfinite test turns them away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    // Taken as unsigned so that UTF-8 bytes from 0x80 up do not compare as negative, fall below
    // 0x20 and get escaped; they are copied unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

std::string FormatDouble(double value) {
    // JSON has no notation for infinity or NaN, so both are written as 0.
    if (!std::isfinite(value)) return "0";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminator, so the string is built from the range up to end.
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Appends to one shared string while recursing, so nested values need no temporary texts; the call
// depth equals the nesting depth of the value.
void AppendJson(std::string& out, const JsonValue& value) {
    switch (value.Type()) {
        case JsonType::Null:
            out += "null";
            break;
        case JsonType::Bool:
            out += value.AsBool() ? "true" : "false";
            break;
        case JsonType::Int:
            out += std::to_string(value.AsInt());
            break;
        case JsonType::Double:
            out += FormatDouble(value.AsDouble());
            break;
        case JsonType::String:
            AppendQuoted(out, value.AsString());
            break;
        case JsonType::List: {
            out += '[';
            bool first = true;
            for (const JsonValue& element : value.AsList()) {
                if (!first) out += ',';
                first = false;
                AppendJson(out, element);
            }
            out += ']';
            break;
        }
        case JsonType::Object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.AsObject()) {
                if (!first) out += ',';
                first = false;
                AppendQuoted(out, key);
                out += ':';
                AppendJson(out, member);
            }
            out += '}';
            break;
        }
    }
}

}  // namespace

std::string ValueText::ToJson(const JsonValue& value) {
    std::string out;
    AppendJson(out, value);
    return out;
}

std::string ValueText::Of(const JsonValue& value) {
    switch (value.Type()) {
        case JsonType::Null:
            return {};
        case JsonType::Bool:
            // Capitalised here but lower case in AppendJson, where JSON demands it; ParseBool
            // reads both.
            return value.AsBool() ? "True" : "False";
        case JsonType::Int:
            return std::to_string(value.AsInt());
        case JsonType::Double:
            return FormatDouble(value.AsDouble());
        case JsonType::String:
            return std::string(value.AsString());
        default:
            return ToJson(value);
    }
}

std::optional<int32_t> ValueText::ParseInt32(std::string_view text) { return ParseWhole<int32_t>(text); }
std::optional<int64_t> ValueText::ParseInt64(std::string_view text) { return ParseWhole<int64_t>(text); }
std::optional<float> ValueText::ParseFloat(std::string_view text) { return ParseReal<float>(text); }
std::optional<double> ValueText::ParseDouble(std::string_view text) { return ParseReal<double>(text); }

std::optional<bool> ValueText::ParseBool(std::string_view text) {
    text = Trim(text);
    // Only the characters of text are lowered, so word must be given in lower case.
    auto equalsIgnoringCase = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
        return true;
    };
    if (equalsIgnoringCase("true")) return true;
    if (equalsIgnoringCase("false")) return false;
    return std::nullopt;
}

std::optional<int64_t> ValueText::ToInt64(const JsonValue& value) {
    if (value.IsInt()) return value.AsInt();
    if (value.IsDouble()) {
        const double d = value.AsDouble();
        // The bounds lie just inside the int64_t range, which ends near 9.22e18, so the cast is
        // always defined. 2.0 gives 2, while 2.5 and 1e19 give nullopt.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2e18 && d <= 9.2e18) return static_cast<int64_t>(d);
        return std::nullopt;
    }
    if (value.IsString()) return ParseInt64(value.AsString());
    return std::nullopt;
}

std::string ValueText::FormatFloat(float value) {
    if (!std::isfinite(value)) return "0";
    char buffer[32];
    // The float overload matters: 1.3f widened to double would come out as 1.2999999523162842.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace ZephyrGM
