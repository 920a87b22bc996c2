// Sound file images as the static-buffer loader sees them: kind detection,
// the wave header and format, and a bounded Ogg Vorbis decode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/ogg_source.h"
#include "audio/sound_device.h"
#include "audio/wave_format.h"
#include "core/wave_source.h"

using namespace audio;
using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  DetectSoundKind(image.data(), image.size());
  WaveSource wave;
  WaveSource_Reset(&wave);
  if (WaveSource_ParseHeader(&wave, image.data(), static_cast<uint32_t>(image.size()))) {
    WavePcmFields f;
    ReadWaveFormat(wave, &f);
    uint8_t block[256];
    WaveSource_Read(&wave, block, sizeof block, true);
  }
  // An Ogg image needs its capture pattern first; give half the inputs one.
  if (size > 0 && (data[0] & 1)) image.insert(image.begin(), {'O', 'g', 'g', 'S'});
  OggMemoryImage record{image.data(), image.size(), 0};
  COggSource source;
  if (source.OpenMemory(&record)) {
    std::vector<uint8_t> pcm(4096);
    source.loop_position = 0.0;
    for (int i = 0; i < 4; ++i) source.Decode(pcm.data(), static_cast<int32_t>(pcm.size()), true);
  }
  // Without a device no buffer is ever made, whatever the bytes.
  CreateStaticBufferFromImage(nullptr, image.data(), image.size());
  return 0;
}
