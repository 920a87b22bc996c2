#include "battle/snapshot_seal.h"

#include <gtest/gtest.h>

#include <cstdint>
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
