// The custom colour table: packing, the version's upgrade steps, default
// rows, and the one-entry profile writes of replays and network battles.
#include "save/custom_color.h"

#include <gtest/gtest.h>

#include <vector>

#include "save/player_result.h"

using namespace save;

namespace {

class CustomColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CustomColor_ClearDefaults();
    CustomColor_Live() = CustomColorTable{};
  }
  void TearDown() override { SetUp(); }
  static uint8_t* Packed(CPlayerResult& p) { return p.block.data() + profile_block::kColorTable; }
  static std::vector<int32_t> Row(const uint8_t* packed, int32_t chara, int32_t slot) {
    int32_t out[8];
    CustomColor_GetEntry(packed, chara, slot, out);
    return std::vector<int32_t>(out, out + 8);
  }
};

TEST_F(CustomColorTest, PackedRowsSitAtCharaTimes64PlusSlotTimes8) {
  CustomColorTable live;
  live.rows[5][2][0] = 7;
  live.rows[5][2][7] = 21;
  live.rows[63][0][0] = 4;
  uint8_t packed[kCustomColorPackedBytes] = {};
  PackCustomColorTable(packed, live);
  EXPECT_EQ(packed[5 * 64 + 2 * 8], 7);
  EXPECT_EQ(packed[5 * 64 + 2 * 8 + 7], 21);
  EXPECT_EQ(packed[4032], 4);
  EXPECT_EQ(CustomColor_RowOffset(2, 5), 5 * 64 + 16);
  CustomColorTable back;
  CustomColor_Unpack(packed, &back);
  EXPECT_EQ(back.rows[5][2][7], 21);
  EXPECT_EQ(back.rows[63][0][0], 4);
}

TEST_F(CustomColorTest, DefaultRowsReadOutOfRangePartsAsZero) {
  const int32_t parts[] = {5, 30, -1};
  CustomColor_SetDefaultRow(3, 3, parts, 3);
  const std::vector<int32_t> want = {5, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<int32_t>(CustomColor_Defaults().rows[3][3], CustomColor_Defaults().rows[3][3] + 8), want);
  CustomColor_SetDefaultRow(64, 0, parts, 3);  // outside: nothing
  CustomColor_SetDefaultRow(0, 8, parts, 3);
}

// A profile of version 0 gets characters 20, 25, 26 and 27 reset to their
// defaults, version 4, and is saved again; a current one is left alone.
TEST_F(CustomColorTest, LoadingAnOldProfileUpgradesItStepByStep) {
  const int32_t d[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int32_t c : {20, 25, 26, 27, 30}) CustomColor_SetDefaultRow(c, 1, d, 8);
  CPlayerResult profile;
  Packed(profile)[20 * 64 + 8] = 9;   // character 20, slot 1: replaced
  Packed(profile)[30 * 64 + 8] = 9;   // character 30: kept
  Packed(profile)[4032] = 0;
  CustomColor_LoadFromProfile(&profile);
  EXPECT_EQ(CustomColor_GetVersion(), 4);
  EXPECT_EQ(Packed(profile)[4032], 4);
  const std::vector<int32_t> defaults(d, d + 8);
  for (int32_t c : {20, 25, 26, 27}) EXPECT_EQ(Row(Packed(profile), c, 1), defaults) << c;
  EXPECT_EQ(Row(Packed(profile), 30, 1)[0], 9);

  // Version 2: only 26 and 27 are reset.
  CPlayerResult second;
  Packed(second)[4032] = 2;
  Packed(second)[25 * 64 + 8] = 9;
  CustomColor_LoadFromProfile(&second);
  EXPECT_EQ(Row(Packed(second), 25, 1)[0], 9);
  EXPECT_EQ(Row(Packed(second), 26, 1), defaults);
  EXPECT_EQ(Packed(second)[4032], 4);

  // Current: nothing runs.
  EXPECT_FALSE(CustomColor_Upgrade());
}

// A new player starts with the information file's defaults, already at the
// current version, so loading it upgrades nothing and changes no row.
TEST_F(CustomColorTest, ANewProfileHoldsTheDefaultsAtTheCurrentVersion) {
  const int32_t d[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CustomColor_SetDefaultRow(5, 2, d, 8);
  CustomColor_SetDefaultRow(20, 0, d, 8);
  CPlayerResult profile;
  profile.InitNew();
  const std::vector<int32_t> defaults(d, d + 8);
  EXPECT_EQ(Row(Packed(profile), 5, 2), defaults);
  EXPECT_EQ(Row(Packed(profile), 20, 0), defaults);
  EXPECT_EQ(Packed(profile)[4032], kCustomColorCurrentVersion);
  EXPECT_EQ(profile.IsValid(), 1);
  CustomColor_LoadFromProfile(&profile);
  EXPECT_EQ(std::vector<int32_t>(CustomColor_Live().rows[5][2], CustomColor_Live().rows[5][2] + 8), defaults);
  EXPECT_EQ(CustomColor_GetVersion(), kCustomColorCurrentVersion);
}

TEST_F(CustomColorTest, EntriesOutsideTheTableReadAsAZeroRow) {
  uint8_t packed[kCustomColorPackedBytes];
  for (int32_t i = 0; i < kCustomColorPackedBytes; ++i) packed[i] = 3;
  int32_t out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(CustomColor_GetEntry(packed, 0, 8, out));
  EXPECT_EQ(out[0], 0);
  EXPECT_FALSE(CustomColor_GetEntry(packed, 64, 0, out));
  EXPECT_FALSE(CustomColor_GetEntry(packed, -1, 0, out));
  EXPECT_TRUE(CustomColor_GetEntry(packed, 63, 7, out));
  EXPECT_EQ(out[7], 3);
}

// A profile copy holds only the entry written: every other row and the
// version read zero.
TEST_F(CustomColorTest, SettingAnEntryLeavesOnlyThatRow) {
  CPlayerResult profile;
  for (size_t i = 0; i < profile_block::kColorTableBytes; ++i) Packed(profile)[i] = 6;
  const int32_t values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SetCustomColorEntry(5, 44, values, &profile);
  EXPECT_EQ(Row(Packed(profile), 5, 2), std::vector<int32_t>(values, values + 8));
  EXPECT_EQ(Row(Packed(profile), 5, 1), std::vector<int32_t>(8, 0));
  EXPECT_EQ(Row(Packed(profile), 6, 2), std::vector<int32_t>(8, 0));
  EXPECT_EQ(Packed(profile)[4032], 0);
  int32_t out[8] = {};
  EXPECT_EQ(GetPlayerCustomColorEntry(5, 44, out, &profile), 1);
  EXPECT_EQ(out[7], 8);
  // Colour 49 is the character's last row.
  SetCustomColorEntry(5, 49, values, &profile);
  EXPECT_EQ(Row(Packed(profile), 5, 7)[0], 1);
}

TEST_F(CustomColorTest, ANetworkRecordFillsPartsZeroToFive) {
  CPlayerResult profile;
  const int32_t record[8] = {99, 43, 3, 4, 5, 6, 7, 8};
  ApplyNetCustomColor(2, record, &profile);
  const std::vector<int32_t> want = {3, 4, 5, 6, 7, 8, 0, 0};
  EXPECT_EQ(Row(Packed(profile), 2, 1), want);
}

// Ordinary colours change nothing; numbers that would write outside the
// table (a character past 63, a colour past 49) change nothing either.
TEST_F(CustomColorTest, WritesOutsideTheCustomColoursChangeNothing) {
  CPlayerResult profile;
  for (size_t i = 0; i < profile_block::kColorTableBytes; ++i) Packed(profile)[i] = 6;
  const int32_t values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    int32_t chara, color;
  } cases[] = {{5, 41}, {64, 44}, {-1, 44}, {5, 50}};
  for (const auto& c : cases) {
    SetCustomColorEntry(c.chara, c.color, values, &profile);
    const int32_t record[8] = {0, c.color, 1, 1, 1, 1, 1, 1};
    ApplyNetCustomColor(c.chara, record, &profile);
    for (size_t i = 0; i < profile_block::kColorTableBytes; ++i) ASSERT_EQ(Packed(profile)[i], 6) << c.chara << " " << c.color;
  }
  int32_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(GetPlayerCustomColorEntry(5, 41, out, &profile), -1);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(GetPlayerCustomColorEntry(5, 44, out, nullptr), 0);
}

}  // namespace
