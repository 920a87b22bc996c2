// Public header of src/battle/base (namespace battle).
// Helpers over the process's random generators (ten indexed ones and the
// master) and the big-endian image of one generator. The battle draws only
// from the master, whose image travels in the battle state image, so that
// rollback, training slots, tutorials and replays repeat the same draws.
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
// The same for the master generator (the battle state image's part).
int32_t SaveMasterRandState(uint8_t* buffer, size_t capacity);
int32_t LoadMasterRandState(const uint8_t* buffer, size_t size);

// One step of the master: the raw value, 0 to 0x7FFFFFFE.
int32_t MasterRandStep();
// One step of the master as a double in [0, 1): raw x 4.656612875028957e-10.
double MasterRandFloat();
int32_t MasterRandDraw(int32_t n);
void MasterRandSeed(int32_t seed);

// The same on indexed generator k (0 to 9); any other k draws 0 and seeds
// nothing.
int32_t RandStep(int32_t k);
int32_t RandDraw(int32_t k, int32_t n);
void RandSeed(int32_t k, int32_t seed);

}  // namespace battle
