/*
 * Gives the server its certificate, private key and fingerprint, from two PEM files in a folder or
 * freshly generated. LoadOrCreateTlsIdentity drives the rest: it either reads both files and
 * checks that they belong together, or builds a self-signed P-256 pair in memory and writes it
 * out. Both paths end in the fingerprint, computed from the certificate's PEM text. Helpers report
 * failure by returning false, and the message travels up through the error string. No state is
 * kept between calls; what lasts is on disk.
 */
#include "tls.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vrkserver {

namespace {

constexpr char kCertName[] = "server-cert.pem";
constexpr char kKeyName[] = "server-key.pem";
// 315,360,000 seconds, which still fits a 32-bit long; leap days are not counted.
constexpr long kTenYears = 10L * 365 * 24 * 3600;

// One deleter with an overload per OpenSSL type, so that every early return below releases what
// was made so far.
struct Freer {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Freer>;

bool ReadFile(const std::string& path, std::string* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  out->clear();
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    out->append(buf, n);
    // The loop can overshoot the limit by less than one buffer, and the return value then turns
    // that into a failure. A file of exactly 1,048,576 bytes is still accepted.
    if (out->size() > 1 << 20) break;  // no certificate is this large
  }
  std::fclose(f);
  return out->size() <= 1 << 20;
}

// Written next to the target and renamed over it, so a crash leaves the
// old file or the new one, never half of one.
bool WriteFile(const std::string& path, const std::string& data, mode_t mode, std::string* error) {
  const std::string temp = path + ".new";
  ::unlink(temp.c_str());
  // O_EXCL makes the open fail if the name exists again after the unlink, and passing the mode
  // here means a key file is not open to others even briefly.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    *error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, mode);  // the umask may have taken bits the mode gives
  size_t done = 0;
  while (done < data.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from where the last one
    // stopped.
    const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w <= 0) {
      *error = "cannot write " + temp + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(w);
  }
  // The order matters: the data reaches the disk before the rename makes it visible under the real
  // name, and a failed step skips those after it.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// Copies the text out, because the pointer belongs to the BIO and dies with it.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is passed as both issuer and subject, since it signs itself. The "hash" key
  // identifier is computed from the subject's public key, so the key must be set before extensions
  // are added.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  Owned<X509_EXTENSION> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

bool MakeIdentity(TlsIdentity* id, std::string* error) {
  Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
  Owned<X509> cert(X509_new());
  if (!key || !cert) {
    *error = "cannot make a key pair";
    return false;
  }
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7F;  // a positive serial number
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  ASN1_INTEGER* asn_serial = bn ? BN_to_ASN1_INTEGER(bn, nullptr) : nullptr;
  BN_free(bn);
  // From here each step runs only while ok holds, so one check at the end covers them all. Version
  // 2 is how X.509 encodes v3, which extensions require.
  bool ok = asn_serial && X509_set_version(cert.get(), 2) == 1 &&
            X509_set_serialNumber(cert.get(), asn_serial) == 1;
  ASN1_INTEGER_free(asn_serial);
  // Valid from an hour ago, so that a client whose clock runs slightly behind still accepts a new
  // certificate.
  ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) &&
       X509_gmtime_adj(X509_getm_notAfter(cert.get()), kTenYears) && X509_set_pubkey(cert.get(), key.get()) == 1;
  X509_NAME* name = X509_get_subject_name(cert.get());
  ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                        reinterpret_cast<const unsigned char*>("vrkgame-server"), -1, -1, 0) == 1 &&
       X509_set_issuer_name(cert.get(), name) == 1;
  // Clients name the server "vrkgame-server" whatever its address; the
  // loopback names serve a server run on the player's own machine.
  ok = ok && AddExtension(cert.get(), NID_subject_alt_name, "DNS:vrkgame-server,DNS:localhost,IP:127.0.0.1") &&
       AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
       AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") &&
       AddExtension(cert.get(), NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers every field set above; it returns the
  // signature's length, hence the test against 0.
  ok = ok && X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
  if (!ok) {
    *error = "cannot make the certificate";
    return false;
  }
  Owned<BIO> cert_bio(BIO_new(BIO_s_mem()));
  Owned<BIO> key_bio(BIO_new(BIO_s_mem()));
  if (!cert_bio || !key_bio || PEM_write_bio_X509(cert_bio.get(), cert.get()) != 1 ||
      PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    *error = "cannot write the certificate";
    return false;
  }
  id->certificate_pem = BioText(cert_bio.get());
  id->private_key_pem = BioText(key_bio.get());
  return true;
}

bool Fingerprint(const std::string& pem, std::string* out) {
  Owned<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  Owned<X509> cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!cert) return false;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // The digest is taken over the DER form, so line breaks or text around the PEM block do not
  // change it.
  if (X509_digest(cert.get(), EVP_sha256(), md, &n) != 1 || n != 32) return false;
  out->assign(reinterpret_cast<const char*>(md), n);
  return true;
}

bool KeyMatches(const std::string& cert_pem, const std::string& key_pem) {
  Owned<BIO> cb(BIO_new_mem_buf(cert_pem.data(), static_cast<int>(cert_pem.size())));
  Owned<BIO> kb(BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size())));
  Owned<X509> cert(cb ? PEM_read_bio_X509(cb.get(), nullptr, nullptr, nullptr) : nullptr);
  Owned<EVP_PKEY> key(kb ? PEM_read_bio_PrivateKey(kb.get(), nullptr, nullptr, nullptr) : nullptr);
  return cert && key && X509_check_private_key(cert.get(), key.get()) == 1;
}

}  // namespace

std::string FingerprintText(const std::string& fingerprint) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < fingerprint.size(); ++i) {
    if (i) out.push_back(':');
    // Unsigned first, as a negative char would index outside kHex. Byte 0xAB gives 10 and 11,
    // printed as "AB"; 32 bytes make 95 characters with the colons.
    const auto b = static_cast<unsigned char>(fingerprint[i]);
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

// The folder must already exist. On false, identity may be partly filled and must not be used.
bool LoadOrCreateTlsIdentity(const std::string& folder, TlsIdentity* identity, bool* created, std::string* error) {
  const std::string cert_path = folder + "/" + kCertName;
  const std::string key_path = folder + "/" + kKeyName;
  *created = false;
  struct stat st {};
  // The key gets a full stat because its mode bits are checked below; for the certificate,
  // existence is enough.
  const bool have_key = ::stat(key_path.c_str(), &st) == 0;
  const bool have_cert = ::access(cert_path.c_str(), F_OK) == 0;
  if (have_key || have_cert) {
    if (!have_key || !have_cert) {
      *error = "the data folder holds only one of " + cert_path + " and " + key_path +
               "; move the other away to make a new certificate";
      return false;
    }
    // Any group or other permission bit refuses the key: 0640 leaves 040 and fails, 0600 leaves 0
    // and passes.
    if ((st.st_mode & 077) != 0) {
      *error = key_path + " can be read by others than its owner; chmod 600 it";
      return false;
    }
    if (!ReadFile(cert_path, &identity->certificate_pem) || !ReadFile(key_path, &identity->private_key_pem)) {
      *error = "cannot read the certificate or its key in " + folder;
      return false;
    }
    if (!KeyMatches(identity->certificate_pem, identity->private_key_pem)) {
      *error = "the certificate " + cert_path + " and the key beside it do not belong together";
      return false;
    }
  } else {
    if (!MakeIdentity(identity, error)) return false;
    // The key first: a certificate is never left without its key.
    if (!WriteFile(key_path, identity->private_key_pem, 0600, error) ||
        !WriteFile(cert_path, identity->certificate_pem, 0644, error)) {
      ::unlink(key_path.c_str());
      return false;
    }
    *created = true;
  }
  if (!Fingerprint(identity->certificate_pem, &identity->fingerprint)) {
    *error = "cannot read the certificate " + cert_path;
    return false;
  }
  return true;
}

}  // namespace vrkserver
