// Public header of src/battle/base (namespace battle).
// The checksum of a battle state image: XXH3's 64-bit hash of its bytes
// (xxHash 0.8, whose output is fixed across versions and machines). The
// battle runner writes one per simulated frame, the rollback session keeps
// one per saved frame and peers compare them; two images with the same
// checksum are taken to be the same battle. Not a guard against tampering,
// only against drift. It runs once per saved frame over the whole image, so
// it must stay far cheaper than the step: a byte-at-a-time hash was not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace battle {

// Named in the online set-up digest: two programs that hash states
// differently would see a desync on every frame, so they never meet.
inline constexpr const char* kChecksumKind = "state checksum xxh3-64";

uint64_t StateImageChecksum(const uint8_t* bytes, size_t size);
// Sixteen lower-case hexadecimal digits.
std::string FormatChecksum(uint64_t checksum);

// The same checksum taken a stretch at a time: the bytes fed in order, in
// stretches of any lengths, give exactly StateImageChecksum of them all.
// A save feeds each stretch right after writing it, while it is still in
// the cache, instead of passing over megabytes again once they have left
// it. The hashing state lives inside the stream (no allocation per image).
// On a processor with AVX-512 the stream runs XXH3 built in, a whole block
// at a time (state_checksum_wide.h); elsewhere it runs the library's, whose
// state's layout is the one of the header this was built with, so there a
// stream refuses to run (ok() false) on a library of another version, and
// its user takes the whole image in one call instead.
class StateChecksumStream {
 public:
  StateChecksumStream();
  StateChecksumStream(const StateChecksumStream&) = delete;
  StateChecksumStream& operator=(const StateChecksumStream&) = delete;

  bool ok() const { return ok_; }
  void Reset();
  void Update(const uint8_t* bytes, size_t size);
  uint64_t Digest() const;

  static constexpr size_t kStateBytes = 1216;

 private:
  alignas(64) unsigned char state_[kStateBytes];
  // The state is the built-in AVX-512 hash's (state_checksum_wide.h).
  bool wide_ = false;
  bool ok_ = false;
};

}  // namespace battle
