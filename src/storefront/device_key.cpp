// The save folder's device key: the one thing that makes this player's
// account theirs. It is written once with owner-only permissions and read
// back as exactly the bytes libsodium gave; a file that is not that is set
// aside (never overwritten in place) and a new key made.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "storefront/storefront.h"

namespace storefront {

namespace {

constexpr size_t kDeviceKeyFileBytes = crypto_sign_SECRETKEYBYTES;

bool ReadExactly(int fd, uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  uint8_t extra = 0;
  return ::read(fd, &extra, 1) == 0;  // nothing after the key
}

bool WriteAll(int fd, const uint8_t* data, size_t n) {
  size_t put = 0;
  while (put < n) {
    const ssize_t w = ::write(fd, data + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    put += static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

bool LoadOrCreateDeviceKey(const std::string& save_dir, DeviceKey* key, std::string* error) {
  if (sodium_init() < 0) {
    *error = "libsodium could not start";
    return false;
  }
  if (save_dir.empty()) {
    *error = "there is no save folder to keep a device key in";
    return false;
  }
  const std::filesystem::path dir(save_dir);
  const std::string path = (dir / "device.key").string();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    uint8_t secret[kDeviceKeyFileBytes];
    const bool read = ReadExactly(fd, secret, sizeof secret);
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    if (read && stated && (st.st_mode & 077) != 0) {
      // Readable by others: take it back to the owner before it is used.
      ::fchmod(fd, S_IRUSR | S_IWUSR);
    }
    ::close(fd);
    if (read) {
      std::memcpy(key->secret_key, secret, sizeof secret);
      // The public half is the secret key's last 32 bytes; a file whose
      // halves disagree is damaged.
      uint8_t seed[crypto_sign_SEEDBYTES];
      crypto_sign_ed25519_sk_to_seed(seed, secret);
      uint8_t check_pk[crypto_sign_PUBLICKEYBYTES];
      uint8_t check_sk[crypto_sign_SECRETKEYBYTES];
      crypto_sign_seed_keypair(check_pk, check_sk, seed);
      const bool whole = sodium_memcmp(check_sk, secret, sizeof secret) == 0;
      sodium_memzero(seed, sizeof seed);
      sodium_memzero(check_sk, sizeof check_sk);
      sodium_memzero(secret, sizeof secret);
      if (whole) {
        std::memcpy(key->public_key, check_pk, sizeof check_pk);
        return true;
      }
    }
    sodium_memzero(secret, sizeof secret);
    std::fprintf(stderr, "storefront: the device key %s is damaged; it is set aside and a new one made (a new account)\n",
                 path.c_str());
    std::filesystem::rename(path, path + ".damaged", ec);
    if (ec) {
      *error = "the damaged device key " + path + " cannot be set aside: " + ec.message();
      return false;
    }
  } else if (errno != ENOENT) {
    *error = "the device key " + path + " cannot be read: " + std::strerror(errno);
    return false;
  }
  crypto_sign_keypair(key->public_key, key->secret_key);
  // Made under a temporary name and renamed, so a crash never leaves half
  // a key under the real one.
  const std::string temporary = path + ".new";
  ::unlink(temporary.c_str());
  fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    *error = "the device key " + path + " cannot be made: " + std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(fd, key->secret_key, kDeviceKeyFileBytes) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    *error = "the device key " + path + " cannot be written: " + std::strerror(errno);
    return false;
  }
  return true;
}

bool ParseFingerprint(const std::string& text, uint8_t out[32]) {
  size_t n = 0;
  int high = -1;
  for (char c : text) {
    if (c == ':' && high < 0) continue;
    const int digit = std::isxdigit(static_cast<unsigned char>(c)) ? std::stoi(std::string(1, c), nullptr, 16) : -1;
    if (digit < 0 || n >= 32) return false;
    if (high < 0) {
      high = digit;
    } else {
      out[n++] = static_cast<uint8_t>(high << 4 | digit);
      high = -1;
    }
  }
  return n == 32 && high < 0;
}

}  // namespace storefront
