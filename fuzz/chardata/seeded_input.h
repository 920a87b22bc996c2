// Random inputs rarely get past a magic text, so every target also feeds
// its reader a valid file with bytes changed where the input says: the
// input is read as (position, value) pairs applied to the seed, and also
// as a tail of tags after the seed's header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> MutateSeed(std::vector<uint8_t> seed, const uint8_t* data, size_t size) {
  if (seed.empty()) return seed;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % seed.size();
    seed[at] = data[i + 2];
  }
  if (size > 0 && (data[0] & 1)) seed.resize(seed.size() - (data[size - 1] % (seed.size() / 2 + 1)));
  return seed;
}

inline std::vector<uint8_t> AfterHeader(const std::vector<uint8_t>& seed, size_t header, const uint8_t* data,
                                        size_t size) {
  std::vector<uint8_t> out(seed.begin(), seed.begin() + static_cast<long>(header < seed.size() ? header : seed.size()));
  out.insert(out.end(), data, data + size);
  return out;
}
