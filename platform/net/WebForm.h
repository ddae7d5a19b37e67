#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The fields of a POST form, sent in the order they were added.
class WebForm {
public:
    using Field = std::pair<std::string, std::string>;

    WebForm() = default;
    WebForm(std::initializer_list<Field> fields) : _fields(fields) {}

    void AddField(std::string name, std::string value) { _fields.emplace_back(std::move(name), std::move(value)); }
    // Integers go as decimal text.
    void AddField(std::string name, int64_t value) { AddField(std::move(name), std::to_string(value)); }

    const std::vector<Field>& Fields() const { return _fields; }
    size_t Count() const { return _fields.size(); }

    // The application/x-www-form-urlencoded body: name=value pairs joined by '&', every byte
    // outside A-Z a-z 0-9 - . _ ~ percent-encoded.
    std::string Encode() const;

private:
    std::vector<Field> _fields;
};

}  // namespace platform
