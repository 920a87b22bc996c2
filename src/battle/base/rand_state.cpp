#include "battle/base/rand_state.h"

namespace battle {

using namespace core;

int32_t SaveRandState(const RandGenState* gen, uint8_t* buffer, size_t capacity) {
  if (buffer == nullptr || capacity < static_cast<size_t>(kRandStateImageSize)) return 0;
  return RandGen_SaveState(gen, buffer);
}

int32_t LoadRandState(RandGenState* gen, const uint8_t* buffer, size_t size) {
  if (buffer == nullptr || size < static_cast<size_t>(kRandStateImageSize)) return 0;
  RandGenState loaded;
  RandGen_LoadState(&loaded, buffer);
  // A word outside 0 .. 0x7FFFFFFE can never come from a step; with one the
  // draws could reach n itself, so such an image is refused.
  for (int i = 1; i <= 55; ++i) {
    if (loaded.table[i] < 0 || loaded.table[i] >= kRandMBig) return 0;
  }
  *gen = loaded;
  return kRandStateImageSize;
}

}  // namespace battle
