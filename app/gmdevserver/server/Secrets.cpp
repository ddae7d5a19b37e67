/*
 * Compares secrets through fixed-size digests and makes random hex tokens, both with OpenSSL.
 */
#include "app/gmdevserver/server/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace gmdev {

bool SecretsEqual(const std::string& a, const std::string& b) {
    unsigned char digestA[EVP_MAX_MD_SIZE];
    unsigned char digestB[EVP_MAX_MD_SIZE];
    unsigned int lengthA = 0;
    unsigned int lengthB = 0;
    // SHA-256 gives 32 bytes for any input, so the comparison below covers the same length
    // whatever was passed. A failed digest counts as unequal.
    if (EVP_Digest(a.data(), a.size(), digestA, &lengthA, EVP_sha256(), nullptr) != 1 ||
        EVP_Digest(b.data(), b.size(), digestB, &lengthB, EVP_sha256(), nullptr) != 1 || lengthA != lengthB) {
        return false;
    }
    return CRYPTO_memcmp(digestA, digestB, lengthA) == 0;
}

std::string RandomHex(size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    // Failure throws, so no caller receives a predictable value.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("gm-dev-server: no random bytes from OpenSSL");
    }
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        // High half first: the byte 0x3f becomes "3f", and 16 bytes give 32 characters.
        hex.push_back(Digits[byte >> 4]);
        hex.push_back(Digits[byte & 0xF]);
    }
    return hex;
}

}  // namespace gmdev
