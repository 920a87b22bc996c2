// The PCM fields of a parsed wave source's "fmt " body, read field by field
// and only when the image really holds all 16 bytes of it.
#pragma once

#include <cstdint>

#include "core/wave_source.h"

namespace audio {

struct WavePcmFields {
  uint16_t format_tag = 0;  // 1 PCM, 0xFFFE extensible
  uint16_t channels = 0;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
};

bool ReadWaveFormat(const core::WaveSource& source, WavePcmFields* out);
// PCM of 8 to 32 bits in one or two channels: what the voices can play
// (wider samples are cut to 16 bits on the way).
bool IsPlayableWave(const WavePcmFields& f);

}  // namespace audio
