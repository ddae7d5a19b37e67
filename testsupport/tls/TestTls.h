#pragma once

#include <string>

namespace platform::testing {

// Writes a fresh self-signed certificate for 127.0.0.1, ::1 and localhost (PEM, EC P-256, valid
// from an hour ago for ten years) and its unencrypted private key (PEM, mode 0600).
// On failure returns false with the reason in *error (when given).
bool MakeSelfSignedCertificate(const std::string& certPath, const std::string& keyPath, std::string* error);

}  // namespace platform::testing
