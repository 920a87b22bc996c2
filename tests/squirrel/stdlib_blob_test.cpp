// The blob byte buffer: number codes round trip, cursor and length rules,
// resize and byte swaps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "squirrel/stdlib/blob_buffer.h"

namespace {

using sqstd::BlobBuffer;

// One row of the number table. The written value is taken from i or f as is_float says, and bytes
// holds the expected encoding, low byte first. The read-back values are separate because a code
// can lose information: -2 written with 'w' is stored as fe ff and reads back as 65534.
struct NumberCase {
  char code;
  bool is_float;
  int32_t i;
  float f;
  std::vector<uint8_t> bytes;
  int32_t read_i;  // what reading the bytes back gives
  float read_f;
};

TEST(BlobNumbers, EveryCodeRoundTrips) {
  const NumberCase cases[] = {
      {'i', false, 0x12345678, 0, {0x78, 0x56, 0x34, 0x12}, 0x12345678, 0},
      {'l', false, -2, 0, {0xfe, 0xff, 0xff, 0xff}, -2, 0},
      {'s', false, -2, 0, {0xfe, 0xff}, -2, 0},
      {'w', false, 65535, 0, {0xff, 0xff}, 65535, 0},
      {'w', false, -2, 0, {0xfe, 0xff}, 65534, 0},
      {'c', false, -1, 0, {0xff}, -1, 0},
      {'b', false, 200, 0, {0xc8}, 200, 0},
      {'b', false, 0x142, 0, {0x42}, 0x42, 0},
      {'f', true, 0, 1.5f, {0x00, 0x00, 0xc0, 0x3f}, 0, 1.5f},
      {'d', true, 0, -0.25f, {0, 0, 0, 0, 0, 0, 0xd0, 0xbf}, 0, -0.25f},
      // Integers written with a float code and floats with an integer code convert.
      {'f', false, 3, 0, {0x00, 0x00, 0x40, 0x40}, 0, 3.0f},
      {'i', true, 0, -7.9f, {0xf9, 0xff, 0xff, 0xff}, -7, 0},
  };
  for (const NumberCase& c : cases) {
    size_t n = sqstd::NumberCodeSize(c.code);
    // The size must be settled before encoding, because n later bounds the range taken from the 8
    // bytes of raw.
    ASSERT_EQ(n, c.bytes.size()) << c.code;
    uint8_t raw[8] = {};
    ASSERT_TRUE(sqstd::EncodeNumber(c.code, c.i, c.f, c.is_float, raw));
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + n), c.bytes) << c.code;
    sqstd::StreamNumber back;
    ASSERT_TRUE(sqstd::DecodeNumber(c.code, raw, &back));
    // The decoder reports through is_float which field it filled, and that depends on the code,
    // not on what was written: integer 3 under 'f' is compared as 3.0f, and -7.9f under 'i' as -7.
    if (back.is_float) EXPECT_EQ(back.f, c.read_f) << c.code;
    else EXPECT_EQ(back.i, c.read_i) << c.code;
  }
  EXPECT_EQ(sqstd::NumberCodeSize('q'), 0u);
  uint8_t raw[8];
  EXPECT_FALSE(sqstd::EncodeNumber('q', 1, 0, false, raw));
}

TEST(BlobBuffer, WriteReadSeek) {
  BlobBuffer b;
  EXPECT_TRUE(b.eos());
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  b.Write(bytes, sizeof bytes);
  EXPECT_EQ(b.len(), 6u);
  EXPECT_EQ(b.tell(), 6u);
  // From the end, 6 - 4 puts the cursor at 2; the relative step below then makes it 3.
  EXPECT_TRUE(b.Seek(-4, 'e'));
  EXPECT_EQ(b.tell(), 2u);
  EXPECT_TRUE(b.Seek(1, 'c'));
  EXPECT_EQ(b.tell(), 3u);
  // Outside [0, len] is refused and the cursor stays.
  EXPECT_FALSE(b.Seek(100, 'b'));
  EXPECT_FALSE(b.Seek(-1, 'b'));
  EXPECT_FALSE(b.Seek(0, 'x'));
  EXPECT_EQ(b.tell(), 3u);
  uint8_t out[10];
  // A read past the end is cut short and returns the count: from 3 to 6 only three bytes remain,
  // the first being bytes[3].
  EXPECT_EQ(b.Read(out, 10), 3u);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(b.Read(out, 1), 0u);
  // Writing in the middle overwrites; past the end extends.
  EXPECT_TRUE(b.Seek(5, 'b'));
  // With the cursor at 5 and length 6, the first byte overwrites and the other two extend the
  // length to 8, so index 7 holds bytes[2].
  b.Write(bytes, 3);
  EXPECT_EQ(b.len(), 8u);
  uint8_t v = 0;
  EXPECT_TRUE(b.Get(7, &v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(b.Get(8, &v));
  EXPECT_FALSE(b.Set(8, 1));
}

TEST(BlobBuffer, ResizeNeverGrowsTheLength) {
  BlobBuffer b(4);
  b.Set(1, 66);
  b.Resize(8);
  EXPECT_EQ(b.len(), 4u);
  b.Resize(2);
  EXPECT_EQ(b.len(), 2u);
  uint8_t v = 0;
  EXPECT_TRUE(b.Get(1, &v));
  EXPECT_EQ(v, 66);
  EXPECT_FALSE(b.Get(2, &v));
  // The cursor follows a shrink.
  BlobBuffer c(10);
  // Position 9 would lie outside the shrunken buffer, so it is pulled back to the new length.
  c.Seek(9, 'b');
  c.Resize(3);
  EXPECT_EQ(c.tell(), 3u);
  EXPECT_TRUE(c.eos());
  c.Resize(0);
  EXPECT_EQ(c.len(), 0u);
}

TEST(BlobBuffer, SwapsLeaveATrailingPartialGroup) {
  BlobBuffer b;
  const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  b.Write(bytes, sizeof bytes);
  b.Swap4();
  const uint8_t after4[] = {0x44, 0x33, 0x22, 0x11, 0x55, 0x66, 0x77};
  EXPECT_EQ(std::memcmp(b.data(), after4, 7), 0);
  // This works on the result of Swap4: 44 33 becomes 33 44, 22 11 becomes 11 22, 55 66 becomes 66
  // 55, and the odd 77 stays.
  b.Swap2();
  const uint8_t after2[] = {0x33, 0x44, 0x11, 0x22, 0x66, 0x55, 0x77};
  EXPECT_EQ(std::memcmp(b.data(), after2, 7), 0);
}

TEST(BlobHelpers, ByteOrderAndCasts) {
  EXPECT_EQ(sqstd::Swap16(0x00FF), 0xFF00);
  EXPECT_EQ(sqstd::Swap16(0x1122), 0x2211);
  EXPECT_EQ(sqstd::Swap32(0x11223344u), 0x44332211u);
  EXPECT_EQ(sqstd::FloatBits(1.0f), 0x3F800000u);
  EXPECT_EQ(sqstd::FloatBits(-2.5f), 0xC0200000u);
  EXPECT_EQ(sqstd::BitsFloat(0x40490FDBu), 3.14159274f);
}

}  // namespace
