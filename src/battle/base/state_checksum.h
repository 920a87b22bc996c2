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

}  // namespace battle
