/*
 * Keeps a small CA and a loopback server certificate as PEM files in one directory, creating them
 * with OpenSSL when they are absent. ensure_tls_files takes an exclusive file lock, then either
 * loads the CA pair or generates it, and issues a server pair signed by that CA if one is needed.
 * Certificates are built in memory and pass through a memory BIO to disk, so the lock must be held
 * from the first existence check to the last write. Failures surface as exceptions thrown by one
 * helper, and smart pointers release the OpenSSL objects on the way out.
 */
#include "tls.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace standin {
namespace {

namespace fs = std::filesystem;

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("TLS set-up failed: " + what);
}

PkeyPtr new_key() {
  PkeyPtr key(EVP_EC_gen("P-256"));
  if (!key) fail("key generation");
  return key;
}

// The context tells OpenSSL whose keys to use for values such as "hash" and "keyid", so the
// subject's public key must be set before this is called. X509_add_ext stores a copy, which is why
// the extension is freed here.
void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) fail("certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null `issuer` and `issuer_key` give a self-signed certificate: the new certificate then acts
// as its own signer and `key` signs it.
X509Ptr new_cert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, bool ca) {
  X509Ptr cert(X509_new());
  // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // Clearing the top bit keeps the serial within 16 bytes when encoded as a positive integer: a
  // first byte of 0xFF becomes 0x7F and needs no leading zero byte.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Starts one day (86400 seconds) in the past, so a clock running slightly behind still accepts
  // the certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 800);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Kestrane stand-in"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name),
                             -1, -1, 0);
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (ca) {
    // With pathlen:0 the CA can sign end certificates but no further CA below it.
    add_ext(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    add_ext(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_ext(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    add_ext(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_ext(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    add_ext(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // Clients match the host they connect to against these names, so both the address and
    // localhost work.
    add_ext(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    add_ext(cert.get(), signer, NID_authority_key_identifier, "keyid");
  }
  // Signing comes last because the signature covers every field and extension set above.
  if (!X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256())) fail("signing");
  return cert;
}

// Written beside the target and renamed, so a reader never sees half a file.
void write_pem(const fs::path& path, bool secret, const std::function<bool(BIO*)>& write) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!write(bio.get())) fail("PEM encoding");
  char* data = nullptr;
  // `data` points into the BIO's own buffer, so `bio` must stay alive until the write is done.
  long size = BIO_get_mem_data(bio.get(), &data);
  const fs::path tmp = path.string() + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
  if (fd < 0) fail("cannot write " + tmp.string());
  // A short write counts as failure, and the data is flushed to disk before the rename can expose
  // it.
  bool ok = ::write(fd, data, static_cast<size_t>(size)) == size && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) fail("cannot write " + path.string());
}

PkeyPtr read_key(const fs::path& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) fail("cannot read " + path.string());
  PkeyPtr key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  if (!key) fail("bad key in " + path.string());
  return key;
}

X509Ptr read_cert(const fs::path& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) fail("cannot read " + path.string());
  X509Ptr cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  if (!cert) fail("bad certificate in " + path.string());
  return cert;
}

}  // namespace

TlsFiles ensure_tls_files(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) fail("cannot create " + dir.string());
  fs::permissions(dir, fs::perms::owner_all, ec);
  const fs::path lock_path = dir / ".lock";
  int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Blocks until another process holding the lock is done; the existence checks below then see its
  // finished files.
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) fail("cannot lock " + lock_path.string());

  TlsFiles files{dir / "ca.pem", dir / "server.pem", dir / "server-key.pem"};
  const fs::path ca_key_path = dir / "ca-key.pem";
  try {
    PkeyPtr ca_key;
    X509Ptr ca_cert;
    bool new_ca = false;
    // The certificate is no use for signing without its key, so if either is missing both are made
    // anew.
    if (fs::exists(files.ca_cert) && fs::exists(ca_key_path)) {
      ca_key = read_key(ca_key_path);
      ca_cert = read_cert(files.ca_cert);
    } else {
      ca_key = new_key();
      ca_cert = new_cert(ca_key.get(), "Kestrane stand-in CA", nullptr, nullptr, true);
      write_pem(ca_key_path, true, [&](BIO* b) {
        return PEM_write_bio_PrivateKey(b, ca_key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
      });
      write_pem(files.ca_cert, false, [&](BIO* b) { return PEM_write_bio_X509(b, ca_cert.get()) == 1; });
      new_ca = true;
    }
    // A server certificate signed by a replaced CA would no longer verify, so a new CA forces a
    // new server pair. If only server.pem is missing, the key is replaced too, as the two must
    // match.
    if (new_ca || !fs::exists(files.server_cert) || !fs::exists(files.server_key)) {
      PkeyPtr key = new_key();
      X509Ptr cert = new_cert(key.get(), "127.0.0.1", ca_cert.get(), ca_key.get(), false);
      write_pem(files.server_key, true, [&](BIO* b) {
        return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
      });
      write_pem(files.server_cert, false, [&](BIO* b) { return PEM_write_bio_X509(b, cert.get()) == 1; });
    }
  } catch (...) {
    ::close(lock);
    // Closing the descriptor has already released the lock, so other processes can go on while the
    // error reaches the caller.
    throw;
  }
  ::close(lock);
  return files;
}

}  // namespace standin
