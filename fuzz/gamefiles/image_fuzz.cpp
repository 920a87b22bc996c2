// ".img" picture reader and the RIFF WAVE header parser.
#include <cstdint>
#include <vector>

#include "core/file_buffer.h"
#include "core/wave_source.h"

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  lib::CMemoryAccess m;
  m.AttachBorrowed(bytes.data(), static_cast<uint32_t>(bytes.size()));
  lib::CCGImageRead img;
  img.Load(&m);
  if (img.IsLoaded()) {
    uint8_t r, g, b, a;
    // Pixel reads stop at 8 by 8, so a header that claims a huge picture cannot stall the run; a 3
    // by 20 picture gets 24 reads.
    for (uint32_t y = 0; y < img.GetHeight() && y < 8; ++y) {
      for (uint32_t x = 0; x < img.GetWidth() && x < 8; ++x) img.GetPixel(x, y, &r, &g, &b, &a);
    }
  }
  WaveSource s;
  WaveSource_Reset(&s);
  if (WaveSource_ParseHeader(&s, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    uint8_t out[512];
    // The last argument alternates true, false, true, false over four reads of up to 512 bytes
    // each.
    for (int i = 0; i < 4; ++i) WaveSource_Read(&s, out, sizeof out, i % 2 == 0);
  }
  return 0;
}
