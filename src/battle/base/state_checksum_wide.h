// Internal header of src/battle/base: the checksum stream's XXH3 built for
// AVX-512, a whole block at a time (state_checksum_wide.cpp). Same values
// as the library's (XXH3's result is the same on every path); the stream
// takes these only on a processor that has the unit, and all three on one
// state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace battle::checksum_wide {

// Room and alignment of a hashing state (StateChecksumStream's).
inline constexpr size_t kStateBytes = 1216;

bool Available();
void Reset(unsigned char* state);
void Update(unsigned char* state, const uint8_t* bytes, size_t size);
uint64_t Digest(const unsigned char* state);

}  // namespace battle::checksum_wide
