/*
 * Generates a P-256 key and a certificate for localhost signed with that same key, then writes
 * both as PEM files. Everything is built in memory before the first file is touched, so a failure
 * in the OpenSSL steps leaves earlier files alone. Owning pointers free the OpenSSL objects on
 * early returns, and failures are reported through one helper that adds OpenSSL's own reason.
 */
#include "testsupport/tls/TestTls.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform::testing {

namespace {

// The pointer type picks the overload, so a new owned type needs one here. unique_ptr does not
// call its deleter on null, so fclose gets only open files.
struct Deleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* cert) const { X509_free(cert); }
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
    void operator()(std::FILE* file) const { std::fclose(file); }
};
template <typename T>
using Owned = std::unique_ptr<T, Deleter>;

// Returns false so that callers can fail in one statement. It appends the oldest queued OpenSSL
// error and then empties the queue, so a later message can't pick up a stale cause. A null `error`
// means no message is wanted.
bool Fail(std::string* error, const std::string& what) {
    if (error) {
        std::string reason = what;
        if (unsigned long code = ERR_get_error()) {
            char text[256];
            ERR_error_string_n(code, text, sizeof text);
            reason += std::string(": ") + text;
        }
        ERR_clear_error();
        *error = reason;
    }
    return false;
}

bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate serves as both issuer and subject because it signs itself. The "hash" value
    // is computed from its public key, which must therefore be set already.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    // X509_add_ext stores a copy, so our extension is still freed here; -1 appends it at the end.
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

// Opens for writing with the given mode, replacing any earlier file.
Owned<std::FILE> Create(const std::string& path, mode_t mode) {
    ::unlink(path.c_str());
    // The mode applies only to a newly created file, which is why an old one is unlinked first:
    // truncating it would keep its permissions.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "w");
    // fdopen takes over the descriptor only when it succeeds.
    if (!file) ::close(fd);
    return Owned<std::FILE>(file);
}

}  // namespace

bool MakeSelfSignedCertificate(const std::string& certPath, const std::string& keyPath, std::string* error) {
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    if (!key) return Fail(error, "cannot generate an EC key");

    Owned<X509> cert(X509_new());
    if (!cert) return Fail(error, "cannot allocate a certificate");
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return Fail(error, "cannot draw a serial number");
    serial[0] &= 0x7f;  // a positive serial
    BIGNUM* serialNumber = BN_bin2bn(serial, sizeof serial, nullptr);
    // Writes into the integer the certificate already owns, so only the temporary number needs
    // freeing, on success and failure alike.
    const bool serialSet = serialNumber && BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(cert.get()));
    BN_free(serialNumber);
    if (!serialSet) return Fail(error, "cannot set the serial number");

    constexpr long TenYears = 10L * 365 * 24 * 3600;
    X509_NAME* name = X509_get_subject_name(cert.get());
    // Version fields count from zero, so 2 means X.509 v3, which extensions require. Validity
    // starts an hour back to tolerate a peer whose clock runs slightly behind. The issuer is
    // copied from the subject, so the common name has to be added before that.
    if (X509_set_version(cert.get(), 2) != 1 || !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), TenYears) ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1,
                                   -1, 0) != 1 ||
        X509_set_issuer_name(cert.get(), name) != 1 || X509_set_pubkey(cert.get(), key.get()) != 1)
        return Fail(error, "cannot fill in the certificate");

    // CA:TRUE with keyCertSign lets a client use this certificate as its own trust root. The
    // alternative names cover both loopback addresses and localhost, since clients match the host
    // against them.
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        !AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost"))
        return Fail(error, "cannot add the certificate extensions");
    // Signing comes last because the signature covers the fields and extensions set above. It
    // returns the signature's length, hence the test for <= 0.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return Fail(error, "cannot sign the certificate");

    {
        // Only the owner may read the private key.
        Owned<std::FILE> file = Create(keyPath, 0600);
        if (!file) return Fail(error, "cannot create '" + keyPath + "': " + std::strerror(errno));
        // Flushing here brings out buffered write errors, such as a full disk, because the deleter
        // ignores what fclose returns.
        if (PEM_write_PrivateKey(file.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
            std::fflush(file.get()) != 0)
            return Fail(error, "cannot write '" + keyPath + "'");
    }
    {
        // The certificate is public, so others may read it. By this point the new key file is
        // already in place.
        Owned<std::FILE> file = Create(certPath, 0644);
        if (!file) return Fail(error, "cannot create '" + certPath + "': " + std::strerror(errno));
        if (PEM_write_X509(file.get(), cert.get()) != 1 || std::fflush(file.get()) != 0)
            return Fail(error, "cannot write '" + certPath + "'");
    }
    return true;
}

}  // namespace platform::testing
