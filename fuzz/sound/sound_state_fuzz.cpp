// The 68-byte sound part of the battle state: any bytes load (or are refused
// when short), and what loaded saves back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/sound_fade.h"

using namespace audio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t read = LoadSoundState(data, size);
  if (read == 0) {
    if (size >= 68) std::abort();
    return 0;
  }
  uint8_t again[68];
  if (SaveSoundState(again, sizeof again) != 68 || std::memcmp(again, data, 68) != 0) std::abort();
  // Stepping a loaded fade of any shape stays in bounds and ends.
  for (int i = 0; i < 4; ++i) {
    GetBgmFade().CSoundProc_Fade::Step();
    StepSeFades();
  }
  return 0;
}
