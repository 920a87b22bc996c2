// Image readers on arbitrary bytes: each format's reader directly, and the
// signature dispatch.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gfx::DecodedImage image;
  gfx::DecodeImage(data, size, &image);
  gfx::DecodeBmp(data, size, &image);
  gfx::DecodeTga(data, size, &image);
  gfx::DecodeDds(data, size, &image);
  if (size >= 2) {
    // The same bytes behind each signature, so the random inputs reach the
    // readers' bodies.
    static const char* const kHeads[] = {"BM", "DDS "};
    for (const char* head : kHeads) {
      std::vector<uint8_t> copy(data, data + size);
      for (size_t i = 0; head[i] && i < copy.size(); ++i) copy[i] = static_cast<uint8_t>(head[i]);
      gfx::DecodeImage(copy.data(), copy.size(), &image);
    }
  }
  return 0;
}
