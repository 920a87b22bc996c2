#include "battle/snapshot_seal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace battle {
namespace {

std::vector<uint8_t> Bytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return v;
}

// The copy that seals as it goes must give the seal a pass over the copied
// bytes gives, wherever the stretch lies in its group and however many
// words are left after its last whole group.
TEST(SnapshotSealTest, CopyGivesTheLanesAPassOverTheBytesGives) {
  const std::vector<uint8_t> source = Bytes(512, 7);
  for (size_t phase = 0; phase < kSnapshotSealLanes; ++phase) {
    for (size_t size = 0; size <= 3 * kSnapshotSealGroup; size += 8) {
      // The source at every place in a word, as records lie in memory.
      const size_t shift = (size / 8 + phase) % 8;
      std::vector<uint8_t> body(8 * phase + size + kSnapshotSealGroup, 0xEE);
      std::vector<uint8_t> copy_body(body.size(), 0);
      SnapshotSealLanes summed = {};
      SnapshotSeal_CopyWords(copy_body.data() + 8 * phase, source.data() + shift, size, summed);
      SnapshotSealLanes turned = {};
      SnapshotSeal_AddTurned(summed, phase, turned);

      // What the plain seal finds: the same bytes at the same place in a
      // body of zeros around them.
      std::vector<uint8_t> plain(copy_body.size(), 0);
      std::copy(source.begin() + static_cast<std::ptrdiff_t>(shift),
                source.begin() + static_cast<std::ptrdiff_t>(shift + size), plain.begin() + 8 * phase);
      const size_t groups = plain.size() / kSnapshotSealGroup;
      SnapshotSealLanes lanes = {};
      SnapshotSeal_AddGroups(plain.data(), groups, lanes);
      for (size_t k = 0; k < kSnapshotSealLanes; ++k) {
        EXPECT_EQ(turned[k], lanes[k]) << "phase " << phase << " size " << size << " lane " << k;
      }
      EXPECT_TRUE(std::equal(plain.begin(), plain.end(), copy_body.begin()))
          << "phase " << phase << " size " << size;
      // Nothing past the stretch is written.
      EXPECT_EQ(copy_body[8 * phase + size], 0) << "phase " << phase << " size " << size;
    }
  }
}

// The seal against a plain sum written out here, word by word: every path
// the processor picks (the widest registers, their masked tails) must give
// the same lanes, for bodies that end anywhere in a group and in a word.
TEST(SnapshotSealTest, SealIsThePlainSumOfTheBodysWords) {
  const std::vector<uint8_t> source = Bytes(4096 + 64, 11);
  for (size_t size : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{63}, size_t{64}, size_t{65}, size_t{127},
                      size_t{128}, size_t{200}, size_t{255}, size_t{256}, size_t{320}, size_t{511}, size_t{1000},
                      size_t{4096}, size_t{4099}}) {
    for (size_t shift : {size_t{0}, size_t{3}, size_t{8}}) {
      const uint8_t* body = source.data() + shift;
      SnapshotSealLanes plain = {};
      for (size_t at = 0; at < size; ++at) plain[(at / 8) % 8] += static_cast<uint64_t>(body[at]) << (8 * (at % 8));
      uint64_t expected = 0;
      for (size_t k = 0; k < kSnapshotSealLanes; ++k) expected = expected * 0x100000001B3ull + plain[k];
      expected ^= static_cast<uint64_t>(size) * 0x9E3779B97F4A7C15ull;
      EXPECT_EQ(SnapshotSeal_Of(body, size), expected) << "size " << size << " shift " << shift;
      // The same lanes from whole groups summed first, the rest folded.
      SnapshotSealLanes lanes = {};
      SnapshotSeal_AddGroups(body, size / kSnapshotSealGroup, lanes);
      EXPECT_EQ(SnapshotSeal_Fold(lanes, body, size / kSnapshotSealGroup * kSnapshotSealGroup, size), expected)
          << "size " << size << " shift " << shift;
    }
  }
}

// A record's spans out into one piece and back, for spans that end anywhere
// in a group: every byte of each span moves and nothing around them.
TEST(SnapshotSealTest, GatherAndScatterMoveEverySpanAndNothingElse) {
  const std::vector<uint8_t> record = Bytes(2048, 5);
  const SnapshotSealSpan spans[] = {{8, 8}, {24, 56}, {80, 64}, {152, 72}, {232, 120}, {360, 128}, {496, 136},
                                    {640, 448}, {1096, 512}, {1616, 8}};
  size_t bytes = 0;
  for (const SnapshotSealSpan& s : spans) bytes += s.size;
  for (bool words : {true, false}) {
    std::vector<uint8_t> piece(bytes + 64, 0xAB);
    if (words) {
      SnapshotSeal_GatherWords(piece.data(), record.data(), spans, std::size(spans));
    } else {
      SnapshotSeal_GatherSpans(piece.data(), record.data(), spans, std::size(spans));
    }
    size_t at = 0;
    for (const SnapshotSealSpan& s : spans) {
      EXPECT_TRUE(std::equal(record.begin() + s.offset, record.begin() + s.offset + s.size, piece.begin() + at))
          << "span at " << s.offset;
      at += s.size;
    }
    for (size_t i = bytes; i < piece.size(); ++i) EXPECT_EQ(piece[i], 0xAB) << "past the piece at " << i;

    std::vector<uint8_t> back(record.size(), 0xCD);
    if (words) {
      SnapshotSeal_ScatterWords(back.data(), piece.data(), spans, std::size(spans));
    } else {
      SnapshotSeal_ScatterSpans(back.data(), piece.data(), spans, std::size(spans));
    }
    std::vector<bool> inside(record.size(), false);
    for (const SnapshotSealSpan& s : spans) {
      for (size_t i = s.offset; i < s.offset + s.size; ++i) inside[i] = true;
    }
    for (size_t i = 0; i < record.size(); ++i) {
      EXPECT_EQ(back[i], inside[i] ? record[i] : uint8_t{0xCD}) << "byte " << i << (words ? " (words)" : "");
    }
  }
}

// A move of any length, whole words or not, moves its bytes and no more.
TEST(SnapshotSealTest, MoveMovesItsBytesAndNoMore) {
  const std::vector<uint8_t> from = Bytes(3100, 9);
  for (size_t size : {size_t{0}, size_t{4}, size_t{8}, size_t{56}, size_t{64}, size_t{68}, size_t{120}, size_t{128},
                      size_t{232}, size_t{844}, size_t{2056}, size_t{2999}}) {
    std::vector<uint8_t> to(size + 64, 0x5A);
    SnapshotSeal_Move(to.data(), from.data() + 8, size);
    EXPECT_TRUE(std::equal(from.begin() + 8, from.begin() + 8 + static_cast<std::ptrdiff_t>(size), to.begin()))
        << size;
    for (size_t i = size; i < to.size(); ++i) EXPECT_EQ(to[i], 0x5A) << "size " << size << " byte " << i;
  }
}

TEST(SnapshotSealTest, AnyDamagedWordOrACutChangesTheSeal) {
  std::vector<uint8_t> body = Bytes(1000, 3);
  const uint64_t seal = SnapshotSeal_Of(body.data(), body.size());
  EXPECT_NE(SnapshotSeal_Of(body.data(), body.size() - 1), seal);
  for (size_t at : {size_t{0}, size_t{63}, size_t{64}, size_t{500}, size_t{999}}) {
    body[at] ^= 0x10;
    EXPECT_NE(SnapshotSeal_Of(body.data(), body.size()), seal) << at;
    body[at] ^= 0x10;
  }
  EXPECT_EQ(SnapshotSeal_Of(body.data(), body.size()), seal);
}

}  // namespace
}  // namespace battle
