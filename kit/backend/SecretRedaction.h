#pragma once

#include <string>
#include <string_view>

namespace ZephyrGM {

// Replaces every occurrence of the configured secret key (ZepGm.Config) in text with "***", so
// an answer or error that echoes a request cannot carry the key into a log line.
std::string RedactSecrets(std::string_view text);
// The same for a given secret; an empty secret changes nothing.
std::string RedactSecret(std::string_view text, std::string_view secret);

}  // namespace ZephyrGM
