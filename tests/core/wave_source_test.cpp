/*
 * Checks how a wave image is parsed, read with and without looping, and mapped from a file. A
 * source is reset first, then filled by parsing bytes in memory or by opening a path, and reads
 * then advance read_position, which some tests set by hand to start near the end. A parsed source
 * points into the caller's image, so that image must outlive it.
 */
#include "core/wave_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamefiles_temp_dir.h"
#include "writers.h"

using namespace core;

namespace {

// Bytes run from 1 to 251 and repeat, so no sample is 0 and none can be mistaken for the silence
// that fills a short read.
std::vector<uint8_t> Ramp(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(1 + i % 251);
  return v;
}

TEST(WaveSourceTest, StandardHeaderOffsets) {
  auto image = gamefiles::WriteWaveImage(2, 44100, 16, Ramp(1000));
  WaveSource s;
  WaveSource_Reset(&s);
  ASSERT_TRUE(WaveSource_ParseHeader(&s, image.data(), static_cast<uint32_t>(image.size())));
  // The RIFF header takes 12 bytes and the format chunk's tag and size 8, which gives 20; 16 bytes
  // of format and the 8-byte data chunk header then give 44.
  EXPECT_EQ(s.format, image.data() + 20);
  EXPECT_EQ(s.data, image.data() + 44);
  EXPECT_EQ(s.data_length, 1000u);
  EXPECT_EQ(s.read_position, 0u);
  EXPECT_EQ(MappedFile_Close(&s), 1);
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(image[0], 'R');  // the caller's image is left alone
}

TEST(WaveSourceTest, BadImagesFailWithoutReadingPastThem) {
  auto good = gamefiles::WriteWaveImage(1, 8000, 8, Ramp(16));
  struct Case {
    std::vector<uint8_t> image;
    bool ok;
    uint32_t data_length;
  };
  std::vector<uint8_t> no_riff = good;
  no_riff[0] = 'X';
  std::vector<uint8_t> cut(good.begin(), good.begin() + 40);  // "data" tag without its size
  std::vector<uint8_t> overstated = good;
  // The low byte of the length goes from 16 to 255, while only 16 bytes follow the header.
  overstated[40] = 0xFF;  // a data length past the image is cut to it
  std::vector<uint8_t> no_wave = good;
  no_wave[8] = 'w';
  const Case cases[] = {
      {good, true, 16}, {no_riff, false, 0}, {cut, false, 0}, {overstated, true, 16}, {no_wave, false, 0}, {{'R', 'I'}, false, 0},
  };
  for (const Case& c : cases) {
    WaveSource s;
    WaveSource_Reset(&s);
    EXPECT_EQ(WaveSource_ParseHeader(&s, c.image.data(), static_cast<uint32_t>(c.image.size())), c.ok);
    // The 0 listed for images that fail is not compared.
    if (c.ok) {
      EXPECT_EQ(s.data_length, c.data_length);
    }
  }
}

TEST(WaveSourceTest, NonLoopingReadEndsWithSilence) {
  auto data = Ramp(1000);
  auto image = gamefiles::WriteWaveImage(1, 8000, 8, data);
  WaveSource s;
  WaveSource_Reset(&s);
  ASSERT_TRUE(WaveSource_ParseHeader(&s, image.data(), static_cast<uint32_t>(image.size())));
  s.read_position = 700;
  std::vector<uint8_t> out(1000, 0xAA);
  // Only 300 bytes are left at 700, yet the count includes the 700 bytes of silence.
  EXPECT_EQ(WaveSource_Read(&s, out.data(), 1000, false), 1000u);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 300, data.begin() + 700));
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 300, out.end()), std::vector<uint8_t>(700, 0));
  std::fill(out.begin(), out.end(), 0xAA);
  // With nothing left the count is 0, but the buffer is still overwritten with silence.
  EXPECT_EQ(WaveSource_Read(&s, out.data(), 1000, false), 0u);
  EXPECT_EQ(out, std::vector<uint8_t>(1000, 0));
}

TEST(WaveSourceTest, LoopingReads) {
  auto data = Ramp(1000);
  auto image = gamefiles::WriteWaveImage(1, 8000, 8, data);
  WaveSource s;
  WaveSource_Reset(&s);
  ASSERT_TRUE(WaveSource_ParseHeader(&s, image.data(), static_cast<uint32_t>(image.size())));
  s.read_position = 700;
  std::vector<uint8_t> out(1000);
  EXPECT_EQ(WaveSource_Read(&s, out.data(), 1000, true), 1000u);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 300, data.begin() + 700));
  EXPECT_TRUE(std::equal(out.begin() + 300, out.end(), data.begin()));
  // The request equals the sound's length, so the position comes full circle: 300 bytes to the
  // end, then 700 from the start.
  EXPECT_EQ(s.read_position, 700u);
  s.read_position = 1000;  // exactly at the end: starts again at the first byte
  std::vector<uint8_t> two(2);
  EXPECT_EQ(WaveSource_Read(&s, two.data(), 2, true), 2u);
  EXPECT_EQ(two[0], data[0]);
  // A request longer than the whole sound wraps as often as it needs.
  s.read_position = 990;
  std::vector<uint8_t> big(2500);
  EXPECT_EQ(WaveSource_Read(&s, big.data(), 2500, true), 2500u);
  for (size_t i = 0; i < big.size(); ++i) ASSERT_EQ(big[i], data[(990 + i) % 1000]) << i;
  // 10 bytes reach the end, two whole passes take 2000, and the last 490 leave the position at
  // 490.
  EXPECT_EQ(s.read_position, (990u + 2500u) % 1000u);
}

// Unlike a sound that has run out, a source with no sound leaves the buffer unfilled, even when
// looping.
TEST(WaveSourceTest, NothingOpenReadsZeroAndTouchesNothing) {
  WaveSource s;
  WaveSource_Reset(&s);
  uint8_t out[4] = {9, 9, 9, 9};
  EXPECT_EQ(WaveSource_Read(&s, out, 4, true), 0u);
  EXPECT_EQ(out[0], 9);
}

TEST(WaveSourceTest, MappedFileOpensReadsAndCloses) {
  GameFilesTempDir dir;
  auto data = Ramp(5000);
  auto image = gamefiles::WriteWaveImage(1, 22050, 16, data);
  std::string path = dir.Write("s.wav", std::string(image.begin(), image.end()));
  WaveSource s;
  WaveSource_Reset(&s);
  ASSERT_TRUE(WaveSource_OpenMapped(&s, path.c_str()));
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(s.data_length, 5000u);
  std::vector<uint8_t> out(5000);
  EXPECT_EQ(WaveSource_Read(&s, out.data(), 5000, false), 5000u);
  EXPECT_EQ(out, data);
  MappedFile_Close(&s);
  EXPECT_EQ(s.image, nullptr);
  EXPECT_EQ(WaveSource_Read(&s, out.data(), 10, false), 0u);

  // One source takes three failed opens with no reset between them, so a failure must leave it
  // ready for another try.
  WaveSource bad;
  WaveSource_Reset(&bad);
  EXPECT_FALSE(WaveSource_OpenMapped(&bad, dir.File("missing.wav").c_str()));
  EXPECT_EQ(bad.mode, 0);
  EXPECT_FALSE(WaveSource_OpenMapped(&bad, dir.Write("text.wav", "not a sound").c_str()));
  EXPECT_EQ(bad.data, nullptr);
  EXPECT_FALSE(WaveSource_OpenMapped(&bad, dir.Write("empty.wav", "").c_str()));
}

TEST(WaveSourceTest, ViewRangeOfAPackedEntry) {
  // The view starts at the last multiple of 65536 at or below the entry: 70000 - 65536 = 4464
  // bytes come before it, and the view grows by that much to 5698.
  MappedViewRange r = ComputeMappedViewRange(70000, 1234, 65536);
  EXPECT_EQ(r.view_offset, 65536u);
  EXPECT_EQ(r.remainder, 4464u);
  EXPECT_EQ(r.view_length, 1234u + 4464u);
}

}  // namespace
