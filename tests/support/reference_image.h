// Headless pictures kept beside the tests at quarter size: every fourth
// pixel of every fourth row of the 1280 x 720 screen, from (1, 1). After a
// meant change, run the test with GFX_WRITE_REFERENCE=1 to rewrite its
// picture, and look at it before committing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/image_codec.h"

namespace gfx {

inline constexpr int kRefW = 320, kRefH = 180;

inline std::vector<uint32_t> QuarterSize(const std::vector<uint32_t>& screen) {
  std::vector<uint32_t> small(static_cast<size_t>(kRefW) * kRefH);
  for (int y = 0; y < kRefH; ++y)
    for (int x = 0; x < kRefW; ++x)
      small[static_cast<size_t>(y) * kRefW + x] = screen[static_cast<size_t>(y * 4 + 1) * 1280 + x * 4 + 1];
  return small;
}

// Two pixels differ when a channel differs by more than 2 (the rounding
// of blends and filters stays under it).
inline bool PixelsDiffer(uint32_t a, uint32_t b) {
  for (int s = 0; s < 32; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)) > 2) return true;
  return false;
}

// Pixels that differ between two 1280 x 720 screens inside the rectangle
// from (x, y), w x h, clipped to the screen.
inline int ScreenRegionDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x, int y, int w,
                                  int h) {
  int differing = 0;
  for (int row = std::max(y, 0); row < std::min(y + h, 720); ++row)
    for (int col = std::max(x, 0); col < std::min(x + w, 1280); ++col) {
      const size_t i = static_cast<size_t>(row) * 1280 + static_cast<size_t>(col);
      differing += PixelsDiffer(a[i], b[i]) ? 1 : 0;
    }
  return differing;
}

// Pixels differing by more than 2 in any channel from the picture at path;
// -1, with a test failure, without a usable picture.
inline int CompareWithReference(const std::vector<uint32_t>& small, const std::string& path) {
  if (std::getenv("GFX_WRITE_REFERENCE")) {
    const std::vector<uint8_t> png = EncodePng(kRefW, kRefH, small.data());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DecodedImage ref;
  if (!DecodePng(bytes.data(), bytes.size(), &ref) || ref.width != static_cast<uint32_t>(kRefW) ||
      ref.height != static_cast<uint32_t>(kRefH) || small.size() != ref.pixels.size()) {
    ADD_FAILURE() << "no usable reference " << path;
    return -1;
  }
  int differing = 0;
  for (size_t i = 0; i < small.size(); ++i) differing += PixelsDiffer(small[i], ref.pixels[i]) ? 1 : 0;
  return differing;
}

}  // namespace gfx
