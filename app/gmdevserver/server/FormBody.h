#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gmdev {

// One field of an url-encoded form: name and value, both decoded.
using FormField = std::pair<std::string, std::string>;
using FormFields = std::vector<FormField>;

// Decodes "+" and "%XX"; none when a "%" is not followed by two hex digits.
std::optional<std::string> UrlDecode(std::string_view text);

// The fields of an application/x-www-form-urlencoded body in the order they were sent.
// None when an escape is broken or a field has no name.
std::optional<FormFields> ParseFormBody(std::string_view body);

// The value of the first field with that name.
const std::string* FindField(const FormFields& fields, std::string_view name);

}  // namespace gmdev
