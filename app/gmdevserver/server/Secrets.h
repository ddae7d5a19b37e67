#pragma once

#include <cstddef>
#include <string>

namespace gmdev {

// Equal-time comparison through digests, so neither content nor length leaks through timing.
bool SecretsEqual(const std::string& a, const std::string& b);

// byteCount random bytes from OpenSSL's generator, as lower-case hex.
std::string RandomHex(size_t byteCount);

}  // namespace gmdev
