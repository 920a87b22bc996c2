/*
 * Checks three layers that build on each other: a buffer loaded from a file, a bounded stream over
 * memory, and an image reader that takes its bytes from such a stream. The stream tests cover
 * seeking, short reads and writes, and who releases the buffer. The image tests build small files
 * in memory, load them through a borrowed stream and compare single pixels, so the vector holding
 * the file has to stay alive while the stream is in use.
 */
#include "core/file_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gamefiles_temp_dir.h"
#include "writers.h"

using namespace core;

namespace {

TEST(FileAllocMemoyDataTest, LoadAddsAZeroByte) {
  GameFilesTempDir dir;
  std::string path = dir.Write("t.txt", "abc");
  CFileAllocMemoyData data;
  ASSERT_TRUE(data.LoadFile(path.c_str()));
  EXPECT_EQ(data.size(), 3u);
  // The extra zero lies behind the counted bytes: size is 3 and the zero is at index 3. This is
  // what lets text() be used as a C string, and appending has to put it back after the new end.
  EXPECT_EQ(data.buffer()[3], 0);
  EXPECT_STREQ(data.text(), "abc");
  ASSERT_TRUE(data.AppendFile(dir.Write("u.txt", "de").c_str()));
  EXPECT_EQ(data.size(), 5u);
  EXPECT_STREQ(data.text(), "abcde");
}

TEST(FileAllocMemoyDataTest, FailuresHoldNoDataOrKeepTheOld) {
  GameFilesTempDir dir;
  CFileAllocMemoyData data;
  EXPECT_FALSE(data.LoadFile(dir.File("missing").c_str()));
  EXPECT_EQ(data.buffer(), nullptr);
  EXPECT_FALSE(data.LoadFile(dir.Write("empty", "").c_str()));
  EXPECT_EQ(data.size(), 0u);
  // The refused append still leaves the file x on disk, and the load on the next line depends on
  // it.
  EXPECT_FALSE(data.AppendFile(dir.Write("x", "x").c_str()));  // nothing loaded yet
  ASSERT_TRUE(data.LoadFile(dir.File("x").c_str()));
  EXPECT_FALSE(data.AppendFile(dir.File("missing").c_str()));
  EXPECT_FALSE(data.AppendFile(dir.File("empty").c_str()));
  // Both failed appends must leave the earlier content whole, so a caller can go on using it.
  EXPECT_STREQ(data.text(), "x");
  data.Free();
  EXPECT_EQ(data.size(), 0u);
}

TEST(MemoryAccessTest, SeekClampsToTheImage) {
  uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  lib::CMemoryAccess m;
  EXPECT_EQ(m.Seek(3, 0), 0u);  // no buffer
  m.AttachBorrowed(bytes, 8);
  struct Case {
    int32_t start;
    int32_t offset;
    int32_t origin;
    uint32_t expected;
  };
  // Origin 0 counts from the start, 1 from the current position and 2 from the end, so -2 from the
  // end of 8 bytes is 6. The last case adds 2147483647 to position 2, which does not fit a signed
  // 32-bit sum and must still clamp to 8 instead of turning negative.
  const Case cases[] = {{4, -10, 1, 0}, {4, 10, 1, 8}, {0, 3, 0, 3}, {0, -2, 2, 6}, {5, 1, 1, 6}, {0, -1, 0, 0},
                        {0, 9, 0, 8},   {2, 2147483647, 1, 8}};
  for (const Case& c : cases) {
    m.Seek(c.start, 0);
    EXPECT_EQ(m.Seek(c.offset, c.origin), c.expected) << c.start << " " << c.offset << " " << c.origin;
  }
}

TEST(MemoryAccessTest, ReadAndWriteStopAtTheEnd) {
  uint8_t bytes[4] = {1, 2, 3, 4};
  lib::CMemoryAccess m;
  m.Open(lib::kMemoryBorrowed, bytes, 4);
  uint8_t out[8] = {};
  EXPECT_EQ(m.Read(out, 3), 3u);
  // Three of the four bytes are already read, so a request for three returns 1 and then 0.
  EXPECT_EQ(m.Read(out, 3), 1u);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(m.Read(out, 3), 0u);
  m.Seek(2, 0);
  const uint8_t in[3] = {9, 9, 9};
  // From position 2 just two bytes fit, so the third is dropped and the count says so.
  EXPECT_EQ(m.Write(in, 3), 2u);
  EXPECT_EQ(bytes[3], 9);
  m.Close();
  EXPECT_EQ(m.Read(out, 1), 0u);
  EXPECT_EQ(m.GetSize(), 0u);
  // An owned buffer is released by the stream.
  auto* owned = static_cast<uint8_t*>(std::malloc(16));
  m.Open(lib::kMemoryOwned, owned, 16);
  m.Close();
}

// Puts the low byte first, so 0x1234 becomes 34 12 in hex.
std::vector<uint8_t> Le16(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> out;
  for (uint16_t w : words) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
  }
  return out;
}

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// The result starts as all zeros and the load is not checked here, so a file that fails to load
// shows up as a wrong pixel in the caller's comparison.
Rgba PixelOf(const std::vector<uint8_t>& file, uint32_t x, uint32_t y) {
  lib::CMemoryAccess m;
  m.AttachBorrowed(file.data(), static_cast<uint32_t>(file.size()));
  lib::CCGImageRead img;
  img.Load(&m);
  Rgba p{};
  img.GetPixel(x, y, &p.r, &p.g, &p.b, &p.a);
  return p;
}

TEST(CGImageReadTest, PixelFormats) {
  struct Case {
    uint32_t format;
    std::vector<uint8_t> pixel;
    Rgba expected;
  };
  // Format 0 has one alpha bit and three 5-bit colours scaled by 255 / 31 and cut down: blue 16 in
  // 0x8010 gives 131. Format 1 has four 4-bit parts, alpha first, each times 17: 0x1234 gives
  // alpha 17, red 34, green 51 and blue 68. Format 3 stores no alpha and reads as 255.
  const Case cases[] = {
      {0, Le16({0xFFFF}), {255, 255, 255, 255}},
      {0, Le16({0x7C00}), {255, 0, 0, 0}},
      {0, Le16({0x8010}), {0, 0, 131, 255}},
      {1, Le16({0xF0F0}), {0, 255, 0, 255}},
      {1, Le16({0x1234}), {34, 51, 68, 17}},
      {2, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {3, {10, 20, 30}, {10, 20, 30, 255}},
  };
  for (const Case& c : cases) {
    auto file = gamefiles::WriteImgFile(6, c.format, 1, 1, c.pixel);
    EXPECT_EQ(PixelOf(file, 0, 0), c.expected) << c.format;
    file = gamefiles::WriteImgFile(0, c.format, 1, 1, c.pixel);
    EXPECT_EQ(PixelOf(file, 0, 0), c.expected) << c.format;
  }
}

TEST(CGImageReadTest, HeaderCases) {
  struct Case {
    std::vector<uint32_t> words;
    size_t pixel_bytes;
    bool loaded;
  };
  // The pixel bytes must cover width * height * bytes per pixel: 4 * 4 * 4 = 64 loads and 63 does
  // not. With 0x10000 on both sides the pixel count is 2 to the power 32, which wraps to 0 in 32
  // bits, so a size test done in 32 bits would let that header through.
  const Case cases[] = {
      {{1, 2, 4, 4}, 64, true},
      {{0, 7, 3, 2, 2}, 12, true},
      {{0, 5, 2, 1, 1}, 4, false},   // version 5
      {{0, 9, 2, 1, 1}, 4, false},   // version 9
      {{1, 4, 1, 1}, 4, false},      // format 4
      {{1, 2, 4, 4}, 63, false},     // one byte short
      {{1, 2, 0x10000, 0x10000}, 16, false},  // far more pixels than bytes
      {{1, 2}, 0, false},            // cut header
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file;
    for (uint32_t w : c.words) {
      for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    file.resize(file.size() + c.pixel_bytes, 0x77);
    lib::CMemoryAccess m;
    m.AttachBorrowed(file.data(), static_cast<uint32_t>(file.size()));
    lib::CCGImageRead img;
    img.Load(&m);
    EXPECT_EQ(img.IsLoaded(), c.loaded) << c.words[0] << " " << c.words[1] << " " << c.pixel_bytes;
    if (!c.loaded) {
      EXPECT_EQ(img.GetWidth(), 0u);
      EXPECT_EQ(img.GetHeight(), 0u);
    }
  }
}

TEST(CGImageReadTest, ReleaseAndOutOfRangePixels) {
  auto file = gamefiles::WriteImgFile(8, 2, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
  lib::CMemoryAccess m;
  m.AttachBorrowed(file.data(), static_cast<uint32_t>(file.size()));
  lib::CCGImageRead img;
  img.Load(&m);
  ASSERT_TRUE(img.IsLoaded());
  uint8_t r = 9, g = 9, b = 9, a = 9;
  img.GetPixel(1, 0, &r, &g, &b, &a);
  EXPECT_EQ(r, 5);
  // Column 2 lies outside a width of 2. The outputs are set to zero, not left alone, or red would
  // still hold the 5 from the call before.
  img.GetPixel(2, 0, &r, &g, &b, &a);
  EXPECT_EQ(r, 0);
  img.Release();
  EXPECT_FALSE(img.IsLoaded());
  EXPECT_EQ(img.GetWidth(), 0u);
}

}  // namespace
