// Profiles written in formats 1 and 2 (28 character slots) brought to
// format 3 (40): every field lands where format 3 keeps it, old slot 27 (the
// totals) becomes slot 39, and the result is a sound, stamped block.
#include "save/profile_upgrade.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "save/player_result.h"

namespace {

namespace ob = profile_old;

// The old formats' writer: what a game of version 1 or 2 wrote, with a
// distinct value in every field so that a field landing anywhere else is
// seen. Slot i's values are derived from i.
struct OldProfile {
  uint32_t version = 2;
  // Decides whether the guild text survives: ExpectConverted wants "Old guild" for 2 and an empty
  // guild for anything else.
  uint32_t plate_base = 2;
  std::array<uint8_t, 16384> bytes{};

  // Set version and plate_base before calling this. The check value covers everything from byte 4
  // on, so it is computed last, and a field written after it would leave the block unsound.
  void Write() {
    uint8_t* b = bytes.data();
    core::PutLe32(b + 4, version);
    std::strcpy(reinterpret_cast<char*>(b + 104), "Old title");
    std::strcpy(reinterpret_cast<char*>(b + 168), "Old comment");
    std::strcpy(reinterpret_cast<char*>(b + 296), "Old guild");
    for (int32_t w = 0; w < 64; ++w) core::PutLe32(b + 360 + 4 * w, 1000 + w);
    // Has to follow the loop, which also puts 1000 + w into this word.
    core::PutLe32(b + 360 + 4 * kCounterPlateBase, plate_base);
    for (int32_t i = 0; i < ob::kSlots; ++i) {
      uint8_t* row = b + ob::kMatrix + ob::kRowBytes * i;
      // The largest value is 27 * 6 + 5 + 1 = 168. ExpectConverted compares without a cast, so
      // these values must stay within a byte.
      for (int32_t k = 0; k < 6; ++k) row[k] = static_cast<uint8_t>(i * 6 + k + 1);
      for (int32_t j = 0; j < ob::kSlots; ++j) {
        core::PutLe16(row + ob::kRowBattles + 2 * j, static_cast<uint16_t>(100 * i + j + 1));
        core::PutLe16(row + ob::kRowWins + 2 * j, static_cast<uint16_t>(50 * i + j + 1));
      }
      uint8_t* cr = b + ob::kCharaRecord;
      cr[ob::kCrBytesA + i] = static_cast<uint8_t>(i + 1);
      // From slot 2 on (120007) the rating no longer fits 16 bits, so a conversion that cut it
      // short would be caught.
      core::PutLe32(cr + ob::kCrRatings + 8 * i, 60000 * i + 7);
      core::PutLe32(cr + ob::kCrRatings + 8 * i + 4, 0xDEAD);  // the reserved word does not move
      cr[ob::kCrBytesB + i] = static_cast<uint8_t>(i + 101);
      uint8_t* vr = b + ob::kValueRecord;
      core::PutLe32(vr + ob::kVrPairs + 8 * i, 10 * i + 1);
      core::PutLe32(vr + ob::kVrPairs + 8 * i + 4, 10 * i + 2);
      core::PutLe32(vr + ob::kVrValuesA + 4 * i, 20 * i + 3);
      // Bits 0 and 31 are the mask's two ends, colours 10 and 41. The slot number sits between
      // them from bit 4 up; slot 27 gives 0x1B0, clear of both.
      core::PutLe32(vr + ob::kVrColorMasks + 4 * i, 0x80000001u | static_cast<uint32_t>(i) << 4);
      core::PutLe32(vr + ob::kVrValuesB + 4 * i, 30 * i + 4);
      core::PutLe32(b + ob::kBestScore + 8 * i, 1000u * i + 5);
      core::PutLe32(b + ob::kBestScore + 8 * i + 4, static_cast<uint32_t>(i));
      core::PutLe32(b + ob::kBestTime + 4 * i, 40u * i + 6);
      core::PutLe32(b + ob::kBestCount + 4 * i, 50u * i + 7);
      // With 28 slots the three tables hold 11-38, 51-78 and 151-178. The ranges do not overlap,
      // so two swapped tables would show.
      b[ob::kCharaBytes1 + i] = static_cast<uint8_t>(i + 11);
      b[ob::kCharaBytes2 + i] = static_cast<uint8_t>(i + 51);
      b[ob::kCharaBytes3 + i] = static_cast<uint8_t>(i + 151);
    }
    b[ob::kCharaRecord] = 1;
    for (int32_t s = 0; s < 4; ++s) core::PutLe32(b + ob::kCharaRecord + ob::kCrTimeOfDay + 4 * s, 70u + s);
    for (int32_t w = 0; w < 64; ++w) core::PutLe32(b + ob::kValueRecord + ob::kVrWords + 4 * w, 9000u + w);
    for (int32_t k = 0; k < 16; ++k) b[ob::kCarried + k] = static_cast<uint8_t>(0xC0 + k);
    // The pattern repeats only every 256 bytes, so a copy shifted by any other distance fails.
    for (int32_t k = 0; k < 4096; ++k) b[ob::kColorTable + k] = static_cast<uint8_t>(k * 7);
    // The old check value, stamped as the old game did.
    CPlayerResult stamp;
    // The check sums bytes without regard to the fields they belong to, so the current record
    // class can compute it for an old layout.
    std::memcpy(stamp.block.data(), b, bytes.size());
    core::PutLe32(b, stamp.ComputeCheckValue());
  }
};

// Recomputes the expected values from the formulas in OldProfile::Write and takes only plate_base
// from old, so a formula changed there must be changed here too.
void ExpectConverted(const CPlayerResult& p, const OldProfile& old) {
  namespace nb = profile_block;
  const uint8_t* b = p.block.data();
  EXPECT_EQ(p.Version(), 3u);
  EXPECT_EQ(p.IsValid(), 1) << "stamped at once";
  EXPECT_EQ(p.Title(), "Old title");
  EXPECT_EQ(p.Comment(), "Old comment");
  // The old block holds the guild text in both cases; with plate base 1 the conversion has to drop
  // it.
  EXPECT_EQ(p.Guild(), old.plate_base == 2 ? "Old guild" : "");
  for (int32_t w = 0; w < 64; ++w)
    EXPECT_EQ(PlayerRecord_GetCounter(p, w), w == kCounterPlateBase ? static_cast<int32_t>(old.plate_base) : 1000 + w)
        << w;
  for (int32_t i = 0; i < ob::kSlots; ++i) {
    const int32_t m = i == 27 ? 39 : i;
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(b[nb::kMatrix + nb::kRowBytes * m + k], i * 6 + k + 1) << i;
    for (int32_t j = 0; j < ob::kSlots; ++j) {
      // Columns move like rows: old cell (27, 5) is checked at (39, 5) and must still hold 2706.
      // The rows above it add up to 35262 in that column, so totals must be copied, not summed
      // again.
      const int32_t n = j == 27 ? 39 : j;
      EXPECT_EQ(p.Battles(m, n), 100 * i + j + 1) << i << "," << j;
      EXPECT_EQ(p.Wins(m, n), 50 * i + j + 1) << i << "," << j;
    }
    EXPECT_EQ(b[nb::kCharaRecord + nb::kCrBytesA + m], i + 1) << i;
    EXPECT_EQ(p.GetRating(m), 60000 * i + 7) << i;
    // Write put 0xDEAD in this word, so zero shows that it was left behind.
    EXPECT_EQ(core::GetLe32(b + nb::kCharaRecord + nb::kCrRatings + 8 * m + 4), 0u) << i;
    EXPECT_EQ(b[nb::kCharaRecord + nb::kCrBytesB + m], i + 101) << i;
    EXPECT_EQ(core::GetLe32(b + nb::kValueRecord + nb::kVrPairs + 8 * m), 10u * i + 1) << i;
    EXPECT_EQ(core::GetLe32(b + nb::kValueRecord + nb::kVrPairs + 8 * m + 4), 10u * i + 2) << i;
    EXPECT_EQ(core::GetLe32(b + nb::kValueRecord + nb::kVrValuesA + 4 * m), 20u * i + 3) << i;
    EXPECT_EQ(core::GetLe32(b + nb::kValueRecord + nb::kVrColorMasks + 4 * m), 0x80000001u | uint32_t(i) << 4) << i;
    EXPECT_TRUE(p.IsColorUnlocked(m, 10));
    EXPECT_TRUE(p.IsColorUnlocked(m, 41));
    EXPECT_EQ(core::GetLe32(b + nb::kValueRecord + nb::kVrValuesB + 4 * m), 30u * i + 4) << i;
    EXPECT_EQ(p.BestScore(m), (uint64_t{uint32_t(i)} << 32) | (1000u * i + 5)) << i;
    // Entry 39 must be 40 * 27 + 6 = 1086 although slot 0 holds 6, so the old total is carried
    // over and not worked out again as the lowest time.
    EXPECT_EQ(p.BestTime(m), 40u * i + 6) << i;
    EXPECT_EQ(p.BestCount(m), 50u * i + 7) << i;
    EXPECT_EQ(p.CharaByte(0, m), i + 11) << i;
    EXPECT_EQ(p.CharaByte(1, m), i + 51) << i;
    EXPECT_EQ(p.CharaByte(2, m), i + 151) << i;
  }
  // The new slots 27-38 start empty.
  for (int32_t m = 27; m < 39; ++m) {
    // Checks both directions, since the added slots are new rows and also new columns in every
    // older row.
    EXPECT_EQ(p.Battles(m, 0), 0) << m;
    EXPECT_EQ(p.Battles(0, m), 0) << m;
    EXPECT_EQ(p.GetRating(m), 0) << m;
    EXPECT_EQ(p.BestScore(m), 0u) << m;
    EXPECT_FALSE(p.IsColorUnlocked(m, 10)) << m;
  }
  EXPECT_EQ(b[nb::kCharaRecord], 1);
  for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(p.TimeOfDayCount(s), 70u + s);
  for (int32_t w = 0; w < 64; ++w) EXPECT_EQ(core::GetLe32(b + nb::kValueRecord + nb::kVrWords + 4 * w), 9000u + w);
  for (int32_t k = 0; k < 16; ++k) EXPECT_EQ(b[nb::kCarried + k], 0xC0 + k);
  // ASSERT leaves this function at the first wrong byte, which avoids up to 4096 failure messages.
  for (int32_t k = 0; k < 4096; ++k) ASSERT_EQ(b[nb::kColorTable + k], static_cast<uint8_t>(k * 7)) << k;
}

TEST(ProfileUpgrade, BothOldVersionsLandWhereVersion3KeepsThem) {
  for (uint32_t version : {1u, 2u}) {
    for (uint32_t plate_base : {2u, 1u}) {
      SCOPED_TRACE(::testing::Message() << "version " << version << ", plate base " << plate_base);
      OldProfile old;
      old.version = version;
      old.plate_base = plate_base;
      old.Write();
      CPlayerResult& local = PlayerResult_GetLocal();
      local.Reset(0, 1);
      std::memcpy(local.block.data(), old.bytes.data(), old.bytes.size());
      // Converts the shared local profile in place; the reference taken above sees the result.
      PlayerResult_UpgradeGlobal();
      ExpectConverted(local, old);
      EXPECT_EQ(local.local_flag, 1u) << "the local profile stays the local one";
      // A return of 1 means the block was accepted; -1 would mean it had started over. The second
      // comparison shows that validating changed no converted field.
      EXPECT_EQ(local.Validate(), 1);
      ExpectConverted(local, old);
    }
  }
  // The local profile is shared by the whole test process, so the converted data must not stay in
  // it for later tests.
  PlayerResult_GetLocal().Reset(0, 1);
}

TEST(ProfileUpgrade, Version0IsNewAndVersion3IsLeftAlone) {
  CPlayerResult p;
  p.SetTitle("mine");
  // Written straight into the block after the title, so the empty title below can only come from
  // the upgrade starting the profile over.
  core::PutLe32(p.block.data() + 4, 0);
  PlayerResult_Upgrade(&p);
  EXPECT_EQ(p.Version(), 3u);
  EXPECT_EQ(p.Title(), "");
  EXPECT_EQ(p.IsValid(), 1);
  for (uint32_t version : {3u, 4u}) {
    CPlayerResult q;
    q.SetTitle("mine");
    core::PutLe32(q.block.data() + 4, version);
    const auto before = q.block;
    PlayerResult_Upgrade(&q);
    // Compares the whole block, check word included, so a version 3 or 4 profile may not even be
    // stamped again.
    EXPECT_EQ(q.block, before) << version;
  }
}

}  // namespace
