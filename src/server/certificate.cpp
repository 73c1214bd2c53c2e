/*
 * Builds a self-signed P-256 certificate with OpenSSL and stores it and its key as PEM files.
 * Steps wrapped in Check throw on failure, and the Owned pointers then release the OpenSSL objects
 * and open files on the way out. The certificate is completed, names included, before it is
 * signed, and nothing is written to disk until signing has succeeded.
 */
#include "server/certificate.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace orvex::server {

namespace {

struct Deleter {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(FILE* f) const { std::fclose(f); }
};

template <class T>
using Owned = std::unique_ptr<T, Deleter>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("certificate: ") + what);
}

// The mode given to open counts only for a new file and is cut by the umask; fchmod sets it
// exactly, on an existing file too. Under the 077 umask that main sets, 0644 would otherwise come
// out as 0600.
Owned<FILE> OpenPrivate(const std::filesystem::path& path, mode_t mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    Check(fd >= 0, "cannot create a file");
    ::fchmod(fd, mode);
    FILE* f = ::fdopen(fd, "w");
    // A failed fdopen leaves the descriptor open, so it is closed before Check throws.
    if (!f) ::close(fd);
    Check(f != nullptr, "cannot open a file");
    return Owned<FILE>(f);
}

}  // namespace

void EnsureSelfSignedCertificate(const std::filesystem::path& certFile,
                                 const std::filesystem::path& keyFile, const std::string& host) {
    // With only one of the two present, both are made anew, since a key and a certificate from
    // different runs do not match.
    if (std::filesystem::exists(certFile) && std::filesystem::exists(keyFile)) return;
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation failed");
    Owned<X509> cert(X509_new());
    Check(cert != nullptr, "out of memory");
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial) == 1, "no random serial");
    // With the top bit clear, the DER integer needs no leading zero byte and stays within 16
    // bytes.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Backdated by an hour, so a client whose clock runs a little slow still finds it valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Orvex server"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    bool numeric = host.find_first_not_of("0123456789.:abcdefABCDEF") == std::string::npos &&
                   host.find_first_of(".:") != std::string::npos;
    std::string san = (numeric ? "IP:" : "DNS:") + host;
    if (host != "localhost") san += ",DNS:localhost";
    if (host != "127.0.0.1") san += ",IP:127.0.0.1";
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    Owned<X509_EXTENSION> ext(
        X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str()));
    Check(ext != nullptr, "bad host name");
    X509_add_ext(cert.get(), ext.get(), -1);
    Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing failed");

    std::filesystem::create_directories(keyFile.parent_path());
    std::filesystem::create_directories(certFile.parent_path());
    {
        auto f = OpenPrivate(keyFile, 0600);
        Check(PEM_write_PrivateKey(f.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
              "cannot write the key");
    }
    auto f = OpenPrivate(certFile, 0644);
    Check(PEM_write_X509(f.get(), cert.get()) == 1, "cannot write the certificate");
}

}  // namespace orvex::server
