/*
 * Creates a P-256 key and a certificate signed with it, unless both files are already there.
 * BuildCertificate fills in the certificate in memory and signs it last. OpenTemporary and Commit
 * then put each file in place through a temporary name and a rename, the key before the
 * certificate. OpenSSL objects and open files are held by unique_ptr, so an exception at any step
 * frees them.
 */
#include "app/gmdevserver/server/SelfSignedCertificate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace gmdev {

namespace {

namespace fs = std::filesystem;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct ExtensionDeleter {
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reports the oldest error in OpenSSL's queue and empties the rest, so a later failure is not
// described by a stale entry.
[[noreturn]] void Fail(const std::string& what) {
    const unsigned long code = ERR_get_error();
    std::string message = "gm-dev-server certificate: " + what;
    if (code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        message += " (" + std::string(text) + ")";
    }
    ERR_clear_error();
    throw std::runtime_error(message);
}

void AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Subject and issuer are the same certificate because it signs itself; the key identifier
    // extensions look up their data through this context.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtensionDeleter> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    // X509_add_ext stores a copy, so the extension is still freed here.
    if (!extension || X509_add_ext(cert, extension.get(), -1) != 1) {
        Fail(std::string("cannot add the extension ") + OBJ_nid2sn(nid));
    }
}

std::unique_ptr<X509, CertDeleter> BuildCertificate(EVP_PKEY* key) {
    std::unique_ptr<X509, CertDeleter> cert(X509_new());
    if (!cert) Fail("X509_new failed");
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    if (X509_set_version(cert.get(), 2) != 1) Fail("cannot set the version");

    // A random positive 127-bit serial keeps browsers from mixing up regenerated certificates.
    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), &BN_free);
    if (!serial || BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get()))) {
        Fail("cannot set the serial number");
    }
    // Starting an hour in the past tolerates a client whose clock runs slightly behind. The end is
    // 825 days ahead, 71,280,000 seconds.
    if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60 * 60) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 825)) {
        Fail("cannot set the validity");
    }
    // Points into the certificate, which keeps ownership; it must not be freed.
    X509_NAME* name = X509_get_subject_name(cert.get());
    const auto addEntry = [&](const char* field, const char* value) {
        if (X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC, reinterpret_cast<const unsigned char*>(value), -1, -1,
                                       0) != 1) {
            Fail(std::string("cannot set the name entry ") + field);
        }
    };
    addEntry("O", "Inkstride development");
    addEntry("CN", "gm-dev-server localhost");
    // Copies the subject, so both name entries have to be added before this.
    if (X509_set_issuer_name(cert.get(), name) != 1) Fail("cannot set the issuer");
    // Has to precede the extensions: the subject key identifier is a hash of this key.
    if (X509_set_pubkey(cert.get(), key) != 1) Fail("cannot set the public key");

    // Trusted directly as its own anchor (CA bundle = this file), so it is marked as a CA.
    AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), NID_subject_key_identifier, "hash");
    // Takes its value from the subject key identifier, so that extension must already be present.
    AddExtension(cert.get(), NID_authority_key_identifier, "keyid:always");
    // Clients match the host against these entries. The address needs an IP entry, as a DNS entry
    // would not match it.
    AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");

    // The signature covers everything set above, so nothing may change afterwards. Success returns
    // the signature's size, not 1.
    if (X509_sign(cert.get(), key, EVP_sha256()) <= 0) Fail("cannot sign the certificate");
    return cert;
}

// Opens path.tmp for writing with the given mode (whatever the umask says), for an atomic rename.
std::unique_ptr<std::FILE, FileCloser> OpenTemporary(const fs::path& path, mode_t mode) {
    const fs::path temporary = path.string() + ".tmp";
    ::unlink(temporary.c_str());
    // O_EXCL requires a new file, which is why a leftover from an interrupted run is removed
    // first.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // open applies the umask, so 0644 under umask 077 would end up as 0600; fchmod sets the exact
    // mode.
    if (fd < 0 || ::fchmod(fd, mode) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("gm-dev-server certificate: cannot create " + temporary.string());
    }
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        ::close(fd);
        throw std::runtime_error("gm-dev-server certificate: cannot open " + temporary.string());
    }
    // From here on the FILE owns the descriptor, and closing it closes both.
    return std::unique_ptr<std::FILE, FileCloser>(file);
}

void Commit(std::unique_ptr<std::FILE, FileCloser> file, const fs::path& path) {
    const fs::path temporary = path.string() + ".tmp";
    // The data is forced to disk before the rename, so the final name does not come to point at
    // unwritten content after a crash.
    const bool flushed = std::fflush(file.get()) == 0 && ::fsync(::fileno(file.get())) == 0;
    // Released from the unique_ptr because the result matters: fclose can still report a write
    // error, and the deleter would ignore it.
    const bool closed = std::fclose(file.release()) == 0;
    if (!flushed || !closed) {
        throw std::runtime_error("gm-dev-server certificate: cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

}  // namespace

bool EnsureSelfSignedCertificate(const fs::path& certPath, const fs::path& keyPath) {
    // Existence alone decides; the contents are not read. If either file is missing, both are made
    // anew.
    if (fs::exists(certPath) && fs::exists(keyPath)) {
        // A key left readable by others (copied around by hand) is tightened again.
        fs::permissions(keyPath, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        return false;
    }

    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
    if (!key) Fail("cannot generate the key");
    auto cert = BuildCertificate(key.get());

    // The key goes first: a certificate without its key would be taken for a complete pair.
    auto keyFile = OpenTemporary(keyPath, S_IRUSR | S_IWUSR);
    // No cipher is given, so the key is stored unencrypted and the file mode is what restricts
    // access.
    if (PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        Fail("cannot write the key");
    }
    Commit(std::move(keyFile), keyPath);

    // The certificate is public, so its mode is 0644.
    auto certFile = OpenTemporary(certPath, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    if (PEM_write_X509(certFile.get(), cert.get()) != 1) Fail("cannot write the certificate");
    Commit(std::move(certFile), certPath);
    return true;
}

}  // namespace gmdev
