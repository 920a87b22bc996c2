// Public header of src/battle (namespace battle).
// The checksum of a battle state image: 64-bit FNV-1a over its bytes. The
// battle runner writes one per simulated frame, and the determinism checks
// compare them; two images with the same checksum are taken to be the same
// battle. Not a guard against tampering, only against drift.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace battle {

inline constexpr uint64_t kChecksumSeed = 0xCBF29CE484222325ull;

uint64_t StateImageChecksum(const uint8_t* bytes, size_t size, uint64_t seed = kChecksumSeed);
// Sixteen lower-case hexadecimal digits.
std::string FormatChecksum(uint64_t checksum);

}  // namespace battle
