/*
 * Hashes an image byte by byte and formats the result at fixed width.
 */
#include "battle/state_checksum.h"

#include <cinttypes>
#include <cstdio>

namespace battle {

// Passing one call's result as the next call's seed gives the checksum of both pieces joined.
uint64_t StateImageChecksum(const uint8_t* bytes, size_t size, uint64_t seed) {
  constexpr uint64_t kPrime = 0x100000001B3ull;
  uint64_t h = seed;
  for (size_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= kPrime;
  }
  return h;
}

std::string FormatChecksum(uint64_t checksum) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, checksum);
  return text;
}

}  // namespace battle
