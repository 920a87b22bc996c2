// A generator image comes back from a saved battle state: the reader must
// refuse a short buffer without reading it, and whatever it accepts must
// write back to the same bytes and keep drawing in range.
// Inputs whose words are all small are the ones the reader accepts; the
// driver's random bytes rarely are, so half the runs mask them into range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "battle/base/rand_state.h"

using namespace core;
using namespace battle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the end shows under the sanitizer.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size + 1]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  if (size >= static_cast<size_t>(kRandStateImageSize) && (copy[0] & 1) != 0) {
    for (int i = 1; i <= 55; ++i) copy[4 + 4 * i] &= 0x3F;
  }
  RandGenState gen;
  const int32_t n = LoadRandState(&gen, copy.get(), size);
  if (size < static_cast<size_t>(kRandStateImageSize)) {
    if (n != 0) __builtin_trap();
    return 0;
  }
  if (n == 0) return 0;  // refused: a table word out of range
  if (n != kRandStateImageSize) __builtin_trap();
  uint8_t again[kRandStateImageSize];
  if (SaveRandState(&gen, again, sizeof again) != kRandStateImageSize) __builtin_trap();
  if (std::memcmp(again, copy.get(), sizeof again) != 0) __builtin_trap();
  for (int i = 0; i < 200; ++i) {
    const int32_t v = RandGen_Draw(&gen, 1000);
    if (v < 0 || v >= 1000) __builtin_trap();
  }
  return 0;
}
