// The player profile record's queries: counters from little-endian bytes,
// the display name's refresh from the persona name, the kind-2 name; its
// check value, its best tables, its ratings, its card part words and its
// colour availability.
#include "save/player_result.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "online/online_state.h"

namespace {

TEST(PlayerResultTest, CountersAreReadFromLittleEndianBytes) {
  CPlayerResult record;
  const uint8_t bytes[4] = {0x78, 0x56, 0x34, 0x12};
  std::copy(bytes, bytes + 4, record.block.data() + profile_block::kCounters + 4 * 4);
  record.block[profile_block::kCounters + 4 * 63 + 3] = 0xFF;  // the last counter's top byte
  EXPECT_EQ(PlayerRecord_GetCounter(record, 4), 0x12345678);
  EXPECT_EQ(PlayerRecord_GetCounter(record, 3), 0);
  EXPECT_EQ(PlayerRecord_GetCounter(record, 63), static_cast<int32_t>(0xFF000000u));
  // Outside the block: nothing is read.
  for (int32_t index : {-1, CPlayerResult::kCounterCount, 1 << 30}) {
    EXPECT_EQ(PlayerRecord_GetCounter(record, index), 0) << index;
  }
}

TEST(PlayerResultTest, DisplayNameRefreshesOnlineOrWhenAsked) {
  const int32_t online_flag = online::NetOnlineFlag;
  CPlayerResult record;
  record.display_name = "Local";
  record.persona_name = "Persona";
  online::NetOnlineFlag = 0;
  EXPECT_EQ(PlayerRecord_GetDisplayName(&record), "Local");
  record.name_refresh = 1;
  EXPECT_EQ(PlayerRecord_GetDisplayName(&record), "Persona");
  EXPECT_EQ(record.name_refresh, 0);
  record.persona_name = "Renamed";
  EXPECT_EQ(PlayerRecord_GetDisplayName(&record), "Persona");
  online::NetOnlineFlag = 1;
  EXPECT_EQ(PlayerRecord_GetDisplayName(&record), "Renamed");
  online::NetOnlineFlag = online_flag;
}

TEST(PlayerResultTest, NameOnlyForKind2) {
  CPlayerResult record;
  record.SetGuild("Guild");
  for (int32_t kind : {0, 1, 3, -2}) {
    PlayerRecord_SetCounter(&record, kCounterPlateBase, kind);
    const PlayerRecordName got = PlayerRecord_GetNameIfKind2(record);
    EXPECT_EQ(got.name, "") << kind;
    EXPECT_EQ(got.kind, kind);
  }
  PlayerRecord_SetCounter(&record, kCounterPlateBase, 2);
  EXPECT_EQ(PlayerRecord_GetNameIfKind2(record).name, "Guild");
  EXPECT_EQ(PlayerRecord_GetNameIfKind2(record).kind, 2);
}

// The check value over bytes 4 on: 0xAA, the byte sum (8 bits) and the sum
// of the little-endian 16-bit words (16 bits). A check word that is off
// anywhere, its marker byte included, makes the block unsound.
TEST(PlayerResultTest, TheCheckValueIsTheMarkerTheByteSumAndTheWordSum) {
  CPlayerResult record;
  std::fill(record.block.begin(), record.block.end(), uint8_t{0});
  record.block[profile_block::kVersion] = 3;
  EXPECT_EQ(record.ComputeCheckValue(), 0x000303AAu);
  record.block[profile_block::kVersion + 1] = 1;  // word 0x0103, bytes 3 + 1
  EXPECT_EQ(record.ComputeCheckValue(), 0x010304AAu);
  record.block[profile_block::kBytes - 1] = 1;  // the last word's high byte
  EXPECT_EQ(record.ComputeCheckValue(), 0x020305AAu);
  record.StampCheckValue();
  EXPECT_EQ(record.IsValid(), 1);
  record.block[profile_block::kCheck] = 0xAB;
  EXPECT_EQ(record.IsValid(), 0);
  EXPECT_EQ(record.Validate(), -1) << "an unsound block starts over";
  EXPECT_EQ(record.Version(), 3u);
  EXPECT_EQ(record.IsValid(), 1);
  // A version of 0 starts over whatever the check says.
  std::fill(record.block.begin() + 4, record.block.begin() + 8, uint8_t{0});
  record.StampCheckValue();
  EXPECT_EQ(record.IsValid(), 1);
  EXPECT_EQ(record.Validate(), -1);
  EXPECT_EQ(record.Version(), 3u);
}

// Each best table keeps its best per character and its best of all in
// entry 39; nothing changes while the profile is not active.
TEST(PlayerResultTest, TheBestTablesKeepEachCharactersBestAndTheBestOfAll) {
  CPlayerResult p;
  p.active = 1;
  // Clear times: 0 is none, a lower time replaces, entry 39 the lowest
  // that is not none.
  EXPECT_TRUE(p.UpdateBestTime(3, 500));
  EXPECT_FALSE(p.UpdateBestTime(3, 600));
  EXPECT_EQ(p.BestTime(3), 500u);
  EXPECT_TRUE(p.UpdateBestTime(5, 450));
  EXPECT_EQ(p.BestTime(CPlayerResult::kTotalRow), 450u);
  EXPECT_TRUE(p.UpdateBestTime(3, 400));
  EXPECT_EQ(p.BestTime(CPlayerResult::kTotalRow), 400u);
  EXPECT_TRUE(p.UpdateBestTime(3, 0)) << "a time of 0 clears the entry";
  EXPECT_EQ(p.BestTime(3), 0u);
  EXPECT_EQ(p.BestTime(CPlayerResult::kTotalRow), 450u);
  // Scores are 64-bit: the high word counts first.
  EXPECT_TRUE(p.UpdateBestScore(1, uint64_t{1} << 32));
  EXPECT_FALSE(p.UpdateBestScore(1, 0xFFFFFFFFu));
  EXPECT_EQ(p.BestScore(1), uint64_t{1} << 32);
  EXPECT_TRUE(p.UpdateBestScore(2, 7));
  EXPECT_EQ(p.BestScore(CPlayerResult::kTotalRow), uint64_t{1} << 32);
  // Counts: a greater count replaces.
  EXPECT_TRUE(p.UpdateBestCount(4, 9));
  EXPECT_FALSE(p.UpdateBestCount(4, 9));
  EXPECT_TRUE(p.UpdateBestCount(6, 12));
  EXPECT_EQ(p.BestCount(CPlayerResult::kTotalRow), 12u);
  // Not active: nothing.
  p.active = 0;
  EXPECT_FALSE(p.UpdateBestTime(7, 10));
  EXPECT_FALSE(p.UpdateBestScore(7, 99));
  EXPECT_FALSE(p.UpdateBestCount(7, 99));
  EXPECT_EQ(p.BestTime(7), 0u);
  EXPECT_EQ(p.BestScore(7), 0u);
  EXPECT_EQ(p.BestCount(7), 0u);
}

// Counter word 4 names the first character of the highest rating above 0;
// without one it keeps what it held.
TEST(PlayerResultTest, TheBestRatedCharacterIsTheFirstOfTheHighestAboveZero) {
  CPlayerResult p;
  p.active = 1;
  PlayerRecord_SetCounter(&p, 4, 17);
  p.SetCharaValueAndTotal(2, -5);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 4), 17) << "no rating above 0: kept";
  p.SetCharaValueAndTotal(9, 100);
  p.SetCharaValueAndTotal(5, 100);
  EXPECT_EQ(p.GetRating(5), 100);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 4), 5) << "equal ratings: the lower number";
  p.SetCharaValueAndTotal(12, 101);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 4), 12);
  // Inactive: the rating stays, the choice is made again all the same.
  p.active = 0;
  p.SetCharaValueAndTotal(12, 1);
  EXPECT_EQ(p.GetRating(12), 101);
}

// Card part kinds 0 to 3 are words 6, 7, 8 and 11; any other kind is word 0.
TEST(PlayerResultTest, CardPartKindsAddressTheirWordsAndOthersTheTimeWord) {
  CPlayerResult p;
  const int32_t words[4] = {6, 7, 8, 11};
  for (int32_t kind = 0; kind < 4; ++kind) {
    p.SetCountByKind(kind, 100 + kind);
    EXPECT_EQ(PlayerRecord_GetCounter(p, words[kind]), 100 + kind) << kind;
    EXPECT_EQ(p.GetPartIdByKind(kind), 100 + kind) << kind;
  }
  for (int32_t kind : {4, 9, -1}) {
    p.SetCountByKind(kind, 555 + kind);
    EXPECT_EQ(PlayerRecord_GetCounter(p, 0), 555 + kind) << kind;
    EXPECT_EQ(p.GetPartIdByKind(kind), 555 + kind) << kind;
  }
  EXPECT_EQ(p.GetPartIdByKind(3), 103);
}

// Colours 0-9 and above 41 are always there; 10-41 by the character's mask;
// a profile that is not active offers 0-9 alone.
TEST(PlayerResultTest, ColoursTenToFortyOneComeByTheirBitAndTheRestAlways) {
  CPlayerResult p;
  p.active = 1;
  for (int32_t colour : {0, 9, 42, 49}) EXPECT_TRUE(p.IsColorUnlocked(4, colour)) << colour;
  for (int32_t colour : {10, 25, 41}) EXPECT_FALSE(p.IsColorUnlocked(4, colour)) << colour;
  p.SetColorUnlocked(4, 10);
  p.SetColorUnlocked(4, 41);
  p.SetColorUnlocked(4, 9);   // outside 10-41: nothing
  p.SetColorUnlocked(4, 42);
  EXPECT_TRUE(p.IsColorUnlocked(4, 10));
  EXPECT_TRUE(p.IsColorUnlocked(4, 41));
  EXPECT_FALSE(p.IsColorUnlocked(4, 11));
  EXPECT_FALSE(p.IsColorUnlocked(5, 10)) << "each character has its own mask";
  EXPECT_EQ(p.block[profile_block::kValueRecord + 480 + 4 * 4 + 0], 0x01);
  EXPECT_EQ(p.block[profile_block::kValueRecord + 480 + 4 * 4 + 3], 0x80);
  EXPECT_TRUE(p.IsColorUnlockedIfActive(4, 10));
  p.active = 0;
  EXPECT_FALSE(p.IsColorUnlockedIfActive(4, 10));
  EXPECT_FALSE(p.IsColorUnlockedIfActive(4, 42));
  EXPECT_TRUE(p.IsColorUnlockedIfActive(4, 9));
}

}  // namespace
