/*
 * Masks a secret in text, first as written and then in its form-encoded spelling. RedactSecrets
 * supplies the configured key.
 */
#include "kit/backend/SecretRedaction.h"

#include "kit/backend/ZepGm.h"
#include "platform/net/WebForm.h"

namespace ZephyrGM {

namespace {

void ReplaceAll(std::string& text, std::string_view secret) {
    if (secret.empty()) return;
    // The search resumes after the three asterisks, so a secret such as "*" cannot match its own
    // replacement forever.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
}

}  // namespace

std::string RedactSecret(std::string_view text, std::string_view secret) {
    std::string out(text);
    if (secret.empty()) return out;
    ReplaceAll(out, secret);
    // An answer that echoes the request body carries the key form-encoded.
    const std::string encoded = platform::WebForm{{"", std::string(secret)}}.Encode().substr(1);
    // The second pass matters for keys like "a&b", which encodes as "a%26b".
    if (encoded != secret) ReplaceAll(out, encoded);
    return out;
}

std::string RedactSecrets(std::string_view text) {
    const ZepGmConfig* config = ZepGm::Config();
    // Without a configuration the secret is empty and the text comes back unchanged.
    return RedactSecret(text, config ? std::string_view(config->SecretKey()) : std::string_view());
}

}  // namespace ZephyrGM
