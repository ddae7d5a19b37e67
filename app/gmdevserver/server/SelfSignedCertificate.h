#pragma once

#include <filesystem>

namespace gmdev {

// Makes sure certPath and keyPath hold a certificate for 127.0.0.1 and localhost and its key.
// Creates both (key file mode 0600) when either is missing; returns true when it created them.
// Throws std::runtime_error when OpenSSL or the file system fails.
bool EnsureSelfSignedCertificate(const std::filesystem::path& certPath, const std::filesystem::path& keyPath);

}  // namespace gmdev
