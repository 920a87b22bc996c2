// The dot faces' BMP reader and the avatar offset table over any bytes: a
// picture is either refused with a reason and nothing kept, or its index
// rows are exactly width x height bytes of a bounded size; every offset
// read answers for any index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "netwidgets/net_avatar_offsets.h"
#include "netwidgets/net_bmp.h"

using namespace netwidgets;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NetBmpPicture pic;
  const char* reason = nullptr;
  if (ParseNetBmp(data, size, &pic, &reason)) {
    if (reason != nullptr) std::abort();
    if (pic.info.width <= 0 || pic.info.height <= 0 || pic.info.width > kBmpMaxSide || pic.info.height > kBmpMaxSide)
      std::abort();
    if (pic.pixels.size() != static_cast<size_t>(pic.info.width) * static_cast<size_t>(pic.info.height)) std::abort();
    if (kBmpPixelOffset + BmpRowStride(pic.info.width) * static_cast<size_t>(pic.info.height) > size) std::abort();
  } else if (reason == nullptr || !pic.pixels.empty()) {
    std::abort();
  }
  AvatarDrawPriorityOffsets offsets;
  offsets.LoadFromImage(reinterpret_cast<const char*>(data), size);
  for (int32_t n = -2; n <= kAvatarOffsetCount + 1; ++n) {
    const int32_t v = offsets.Get(n);
    if ((n < 0 || n >= kAvatarOffsetCount) && v != 0) std::abort();
  }
  return 0;
}
