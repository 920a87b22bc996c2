// The state checksum taken a stretch at a time against the one-shot hash:
// the rollback session and the battle runner take it as the image is
// written, peers and golden files hold the one-shot value.
#include "battle/base/state_checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace battle;

namespace {

// Bytes with no runs, so a stretch fed twice or left out shows.
std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t x = 0x9E3779B9u;
  for (uint8_t& b : v) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return v;
}

uint64_t Streamed(StateChecksumStream& s, const std::vector<uint8_t>& bytes, const std::vector<size_t>& cuts) {
  s.Reset();
  size_t at = 0;
  for (size_t cut : cuts) {
    s.Update(bytes.data() + at, cut - at);
    at = cut;
  }
  s.Update(bytes.data() + at, bytes.size() - at);
  return s.Digest();
}

TEST(StateChecksumStreamTest, AnyStretchesGiveTheOneShotValue) {
  StateChecksumStream stream;
  ASSERT_TRUE(stream.ok());
  struct Case {
    size_t size;
    std::vector<size_t> cuts;  // where a stretch ends and the next begins
  };
  // Around XXH3's own bounds: its short forms (up to 16, 128 and 240
  // bytes), its 64-byte stripes, its 256-byte buffer and its 1,024-byte
  // blocks; empty stretches among them.
  const Case cases[] = {
      {0, {}},
      {0, {0, 0}},
      {1, {0, 1}},
      {16, {7}},
      {240, {120}},
      {241, {240}},
      {256, {64, 128, 192}},
      {1024, {1, 255, 256, 257}},
      {1025, {1024}},
      {4096 + 17, {63, 64, 65, 1023, 1024, 1025, 1025, 3000}},
      {300000, {8192, 16384, 16385, 100000, 299999}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Bytes(c.size);
    const uint64_t whole = StateImageChecksum(bytes.data(), bytes.size());
    EXPECT_EQ(Streamed(stream, bytes, c.cuts), whole) << c.size << " bytes";
    // A byte at a time too, on the longer ones only up to a few blocks.
    if (c.size <= 4096 + 17) {
      std::vector<size_t> every;
      for (size_t i = 1; i < c.size; ++i) every.push_back(i);
      EXPECT_EQ(Streamed(stream, bytes, every), whole) << c.size << " bytes, one at a time";
    }
  }
}

// A stream reset after one image gives the next image's value, not a value
// carried over.
TEST(StateChecksumStreamTest, ResetStartsAfresh) {
  StateChecksumStream stream;
  const std::vector<uint8_t> a = Bytes(5000), b = Bytes(700);
  stream.Update(a.data(), a.size());
  EXPECT_EQ(stream.Digest(), StateImageChecksum(a.data(), a.size()));
  stream.Reset();
  stream.Update(b.data(), b.size());
  EXPECT_EQ(stream.Digest(), StateImageChecksum(b.data(), b.size()));
}

}  // namespace
