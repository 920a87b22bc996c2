// Screen colour fade images: any bytes load or are refused without harm, a
// loaded fade saves, loads and saves to the same bytes, and steps on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "scene/color_fade.h"

using namespace scene;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScreenFade_Reset();
  ScreenColorFade.active = 0;
  const int32_t used = ScreenFade_LoadState(data, size);
  if (size < static_cast<size_t>(kScreenFadeStateSize)) {
    if (used != 0) std::abort();
    return 0;
  }
  if (used != kScreenFadeStateSize) std::abort();
  uint8_t first[kScreenFadeStateSize];
  uint8_t second[kScreenFadeStateSize];
  if (ScreenFade_SaveState(first, sizeof first) != kScreenFadeStateSize) std::abort();
  ScreenColorFade.active = 0;
  ScreenFade_LoadState(first, sizeof first);
  ScreenFade_SaveState(second, sizeof second);
  if (std::memcmp(first, second, sizeof first) != 0) std::abort();
  for (int i = 0; i < 4; ++i) UpdateColorFade();
  return 0;
}
