// Image files: every writer's output reads back; damaged files are refused.
#include "gfx/image_codec.h"

#include <gtest/gtest.h>

namespace gfx {
namespace {

// The product wraps at 32 bits and only its upper 24 bits are kept, so the top byte stays 0xFF and
// each pixel is opaque. Pixel 0 is 0xFF000000 and pixel 1 is 0xFF9E3779.
std::vector<uint32_t> Pattern(uint32_t w, uint32_t h) {
  std::vector<uint32_t> px(w * h);
  for (uint32_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | (i * 2654435761u >> 8);
  return px;
}

TEST(ImageCodec, WritersRoundTrip) {
  // At 24 bits a row of 13 pixels takes 39 bytes, which BMP pads to 40, so a reader that forgets
  // the padding shears the picture.
  const uint32_t w = 13, h = 7;
  auto px = Pattern(w, h);
  auto with_alpha = px;
  // Only the copy has a translucent pixel; the 24-bit BMP cannot hold alpha and is compared with
  // the opaque original.
  with_alpha[3] = 0x40123456u;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const std::vector<uint32_t>* expected;
  };
  const Case cases[] = {
      {"bmp", EncodeBmp24(w, h, px.data()), &px},
      {"tga", EncodeTga32(w, h, with_alpha.data()), &with_alpha},
      {"png", EncodePng(w, h, with_alpha.data()), &with_alpha},
      {"dds", EncodeDds32(w, h, with_alpha.data()), &with_alpha},
  };
  for (const auto& c : cases) {
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(c.bytes.data(), c.bytes.size(), &image)) << c.name;
    EXPECT_EQ(image.width, w) << c.name;
    EXPECT_EQ(image.height, h) << c.name;
    EXPECT_EQ(image.pixels, *c.expected) << c.name;
  }
}

TEST(ImageCodec, TruncatedFilesAreRefused) {
  auto px = Pattern(8, 8);
  const std::vector<uint8_t> files[] = {EncodeBmp24(8, 8, px.data()), EncodeTga32(8, 8, px.data()),
                                        EncodePng(8, 8, px.data()), EncodeDds32(8, 8, px.data())};
  for (const auto& f : files) {
    // (A PNG cut inside its closing chunk still holds the whole picture.)
    for (size_t cut : {size_t{0}, size_t{10}, f.size() / 2}) {
      DecodedImage image;
      EXPECT_FALSE(DecodeImage(f.data(), cut, &image)) << cut;
    }
  }
  for (int i = 0; i < 4; ++i) {
    // Index 2 is the PNG, whose last byte lies in the closing chunk.
    if (i == 2) continue;
    DecodedImage image;
    EXPECT_FALSE(DecodeImage(files[i].data(), files[i].size() - 1, &image)) << i;
  }
}

TEST(ImageCodec, HugeSizesAreRefused) {
  auto bmp = EncodeBmp24(1, 1, Pattern(1, 1).data());
  // The little-endian width starts at byte 18, so it becomes 0x00FFFFFF while the file still holds
  // one pixel.
  bmp[18] = 0xFF;
  bmp[19] = 0xFF;
  bmp[20] = 0xFF;
  DecodedImage image;
  EXPECT_FALSE(DecodeBmp(bmp.data(), bmp.size(), &image));
}

}  // namespace
}  // namespace gfx
