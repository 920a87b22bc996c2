/*
 * Checks the reader of 8-bit BMP pictures and the list of avatar draw offsets. MakeBmp builds a
 * valid file in memory with Put16 and Put32; one test reads it back pixel by pixel, and the next
 * damages one property at a time and expects a refusal. The offset test feeds text images to a
 * single object in turn, so each load also has to replace what the one before left.
 */
#include "netwidgets/net_bmp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netwidgets/net_avatar_offsets.h"

namespace netwidgets {
namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// BMP header fields are little-endian, so the lowest byte goes first whatever the host's byte
// order.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// An 8-bit picture whose pixel (x, y) (top-down) is x + 10 y; the row
// padding bytes are 0xEE so that a copy that keeps them shows.
std::vector<uint8_t> MakeBmp(int32_t w, int32_t h) {
  // Rows are padded to a multiple of four bytes: a width of 30 gives 32, a width of 1 gives 4.
  const size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
  std::vector<uint8_t> b(kBmpPixelOffset + stride * static_cast<size_t>(h), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(kBmpPixelOffset));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(w));
  Put32(b, 22, static_cast<uint32_t>(h));
  Put16(b, 26, 1);
  Put16(b, 28, 8);
  for (size_t i = 0; i < 256; ++i) {  // blue, green, red, reserved
    b[54 + i * 4] = static_cast<uint8_t>(i);
    b[54 + i * 4 + 1] = 1;
    b[54 + i * 4 + 2] = 2;
  }
  for (int32_t y = 0; y < h; ++y) {
    // The file stores the bottom row first, so top-down row y lies at h - 1 - y.
    uint8_t* row = b.data() + kBmpPixelOffset + static_cast<size_t>(h - 1 - y) * stride;
    for (size_t x = 0; x < stride; ++x) row[x] = x < static_cast<size_t>(w) ? static_cast<uint8_t>(x + 10 * y) : 0xEE;
  }
  return b;
}

TEST(NetBmp, AWidthOf30ComesOutStraight) {
  for (int32_t w : {30, 32, 1, 7}) {
    const std::vector<uint8_t> file = MakeBmp(w, 4);
    NetBmpPicture pic;
    ASSERT_TRUE(ParseNetBmp(file.data(), file.size(), &pic, nullptr)) << w;
    ASSERT_EQ(pic.pixels.size(), static_cast<size_t>(w) * 4);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < w; ++x)
        ASSERT_EQ(pic.pixels[static_cast<size_t>(y * w + x)], static_cast<uint8_t>(x + 10 * y)) << w << " " << x << "," << y;
    // Entry 5 is stored as blue 5, green 1, red 2; the parser has to hand it out with red first.
    EXPECT_EQ(pic.palette[5 * 4 + 0], 2) << "red from the file's third byte";
    EXPECT_EQ(pic.palette[5 * 4 + 2], 5);
  }
}

TEST(NetBmp, EverySizeFromTheFileIsChecked) {
  struct Case {
    const char* what;
    size_t at;  // 0: no change
    uint32_t value;
    int width16;  // write a 16-bit value instead
    size_t cut;   // bytes cut from the end
  };
  const std::vector<Case> cases = {
      {"not a BMP", 0, 0x4141, 1, 0},
      {"12-byte header", 14, 12, 0, 0},
      {"24 bits", 28, 24, 1, 0},
      {"compressed", 30, 1, 0, 0},
      {"no width", 18, 0, 0, 0},
      {"negative height", 22, 0xFFFFFFFCu, 0, 0},
      {"huge width", 18, 0x7FFFFFFF, 0, 0},
      {"huge height", 22, 100000, 0, 0},
      {"taller than the file", 22, 5, 0, 0},
      {"a row cut short", ~size_t{0}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = MakeBmp(30, 4);
    // A cut is looked at first, so such a case ignores its offset and value. The 16-bit write
    // keeps the neighbouring header field intact, so only the named property is wrong.
    if (c.cut != 0) {
      file.resize(file.size() - c.cut);
    } else if (c.width16) {
      Put16(file, c.at, c.value);
    } else {
      Put32(file, c.at, c.value);
    }
    NetBmpPicture pic;
    // Filled beforehand so that a refusal has to empty the picture, not merely leave it alone.
    pic.pixels.assign(3, 1);
    const char* reason = nullptr;
    EXPECT_FALSE(ParseNetBmp(file.data(), file.size(), &pic, &reason)) << c.what;
    EXPECT_NE(reason, nullptr) << c.what;
    EXPECT_TRUE(pic.pixels.empty()) << c.what << ": nothing kept";
  }
  NetBmpPicture pic;
  EXPECT_FALSE(ParseNetBmp(nullptr, 0, &pic, nullptr));
  const std::vector<uint8_t> headers_only(kBmpPixelOffset - 1, 0);
  EXPECT_FALSE(ParseNetBmp(headers_only.data(), headers_only.size(), &pic, nullptr));
}

TEST(AvatarOffsets, FirstHundredRowsUpToTheFirstEmptyOne) {
  AvatarDrawPriorityOffsets offsets;
  EXPECT_EQ(offsets.Get(3), 0) << "not loaded";
  std::string text;
  for (int i = 0; i < 120; ++i) text += std::to_string(i * 2 - 50) + "\r\n";
  offsets.LoadFromImage(text.data(), text.size());
  EXPECT_EQ(offsets.Get(0), -50);
  EXPECT_EQ(offsets.Get(99), 148);
  EXPECT_EQ(offsets.Get(100), 0);
  EXPECT_EQ(offsets.Get(-1), 0);
  // The earlier load left -44 in row 3, so the 0 expected there also proves that a reload clears
  // old rows.
  const std::string stops = "5\r\n6\r\n\r\n7\r\n99999999999\r\n";
  offsets.LoadFromImage(stops.data(), stops.size());
  EXPECT_EQ(offsets.Get(1), 6);
  EXPECT_EQ(offsets.Get(3), 0) << "after the empty row";
  // A number too large for 32 bits is held at the maximum instead of wrapping.
  const std::string big = "99999999999\r\n";
  offsets.LoadFromImage(big.data(), big.size());
  EXPECT_EQ(offsets.Get(0), 2147483647);
  offsets.Free();
  EXPECT_EQ(offsets.Get(0), 0);
}

}  // namespace
}  // namespace netwidgets
