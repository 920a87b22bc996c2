// Public header of src/battle/base (namespace battle).
// The big-endian image of one random generator (the battle's draws are
// battle/records/battle_random.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/random.h"

namespace battle {

// Image of one generator: index, the 56 table words, the draw count, each a
// big-endian 32-bit word (232 bytes).
inline constexpr int32_t kRandStateImageSize = 232;

// Write or read the image; return 232, or 0 (nothing written or changed) when
// the buffer holds fewer than 232 bytes. A read also refuses an image whose
// table words 1 to 55 lie outside 0 .. 0x7FFFFFFE (no generator holds such).
int32_t SaveRandState(const core::RandGenState* gen, uint8_t* buffer, size_t capacity);
int32_t LoadRandState(core::RandGenState* gen, const uint8_t* buffer, size_t size);

}  // namespace battle
