#pragma once

#include <stdexcept>
#include <string>

namespace ZephyrUtils {

// A value was read or written as a type other than its own.
class InvalidCastError : public std::logic_error {
public:
    explicit InvalidCastError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace ZephyrUtils
