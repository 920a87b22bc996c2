// The network match's hand-over: the exchanged picks into the selection
// records, the agreed music, the colour of a mirror match, and a peer's
// record that does not hold together refused whole.
#include "select/net_match_selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"
#include "battle/data/stage_list.h"
#include "battle/battle_state.h"
#include "core/random.h"
#include "save/sys_save_data.h"
#include "select/battle_slot_list.h"
#include "select/bg_select.h"
#include "support/select_rules.h"

using namespace selection;
using namespace battle;

namespace {

// Characters chara00 to chara04; character 4 is the pair of 1 and 2.
void MakeTable() {
  BtlCharaTable() = CBtlCharaTable{};
  for (int32_t i = 0; i < 5; ++i) {
    CBtlCharaTable::Entry e;
    e.in_use = e.valid = 1;
    e.name_short = "chara0" + std::to_string(i);
    if (i == 4) {
      e.pair_flag = e.pair_kind = 1;
      e.pair_bodies[0] = 1;
      e.pair_bodies[1] = 2;
    }
    BtlCharaTable().entries.push_back(e);
  }
}

class NetMatchSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeTable();
    BtlBg_FreeList();
    BgList_LoadText("BgList <- { Bg_001 = {}, Bg_002 = {}, BgSelectList = [1, 2] };");
    BgSelect_LoadBgmTableFromText("[00]\r\nname=First\r\nnum=5\r\n[01]\r\nname=Second\r\nnum=9\r\n");
    BgSelect_ResetMarks(data_);
    for (int32_t s = 0; s < kSelectSlotCount; ++s) CharaSelectSlot_Reset(s);
    NetAgreedMusic_Get() = NetAgreedMusic{};
  }
  void TearDown() override {
    BtlCharaTable() = CBtlCharaTable{};
    BtlBg_FreeList();
    BgSelect_FreeBgmTable();
    for (int32_t s = 0; s < kSelectSlotCount; ++s) CharaSelectSlot_Reset(s);
    NetAgreedMusic_Get() = NetAgreedMusic{};
    BtlBg_SetSelected(0);
  }
  // The record whose music marks a random draw passes over.
  std::unique_ptr<save::sysdata::SysSaveData> record_ = save::sysdata::NewRecord();
  save::sysdata::SysSaveData& data_ = *record_;
};

TEST_F(NetMatchSelectionTest, TheRecordFillsBothSidesTheStageAndTheAgreedMusic) {
  CharaSelectSlot_SetChara(2, 3);
  CharaSelectSlot_SetKind(1, 1);
  ASSERT_TRUE(ApplyNetMatchSelectionForMatch(BtlState(), {{0, 3, 0x21, 2, 5, 0x10, 2, 0}}));
  EXPECT_EQ(BtlBg_GetSelected(), 2);
  EXPECT_EQ(NetAgreedMusic_Get().match_bgm, 0);  // matchmaking draws nothing
  const int32_t expected[2][3] = {{0, 3, 0x21}, {2, 5, 0x10}};
  for (int32_t side = 0; side < 2; ++side) {
    EXPECT_EQ(CharaSelectSlot_GetKind(side), 0) << side;
    EXPECT_EQ(CharaSelectSlot_GetTeam(side), side);
    EXPECT_EQ(CharaSelectSlot_GetChara(side), expected[side][0]);
    EXPECT_EQ(BtlState().BtlPcInfo[side].chara_no, expected[side][0]);
    EXPECT_EQ(CharaSelectSlot_GetColor(side), expected[side][1]);
    EXPECT_EQ(CharaSelectSlot_GetInput(side), expected[side][2]);
    EXPECT_EQ(CharaSelectSlot_GetChara(side + 2), -1);
    EXPECT_EQ(NetMatch_LivePaletteRow(side)[7], expected[side][1]);
  }
}

// A room battle's music 0 is a track drawn from the list on the session's
// generator, unless the network stage setting is 1.
TEST_F(NetMatchSelectionTest, ARoomBattlesRandomMusicIsDrawnUnlessTheStageSettingIsOne) {
  core::RandGen_Seed(core::GetRandGen(8), 3);
  ASSERT_TRUE(ApplyNetMatchSelection(BtlState(), {{0, 0, 0, 1, 0, 0, 1, 0}}, 0, data_));
  const int32_t drawn = NetAgreedMusic_Get().room_bgm;
  EXPECT_TRUE(drawn == 5 || drawn == 9) << drawn;
  EXPECT_TRUE(BgSelect().music.empty()) << "the list is freed again";
  ASSERT_TRUE(ApplyNetMatchSelection(BtlState(), {{0, 0, 0, 1, 0, 0, 1, 0}}, 1, data_));
  EXPECT_EQ(NetAgreedMusic_Get().room_bgm, 0);
  ASSERT_TRUE(ApplyNetMatchSelection(BtlState(), {{0, 0, 0, 1, 0, 0, 1, 9}}, 0, data_));
  EXPECT_EQ(NetAgreedMusic_Get().room_bgm, 9);
}

// Two sides that share a fighter in the same colour: side 1 takes colour 1
// (0 when the shared colour was not 0); a pair counts as its two bodies.
TEST_F(NetMatchSelectionTest, AMirrorMatchGivesSideOneAnotherColour) {
  struct Case {
    int32_t chara0, colour0, chara1, colour1, expected;
  };
  const Case cases[] = {
      {3, 0, 3, 0, 1}, {3, 6, 3, 6, 0}, {3, 0, 3, 2, 2}, {0, 0, 3, 0, 0},
      {4, 0, 2, 0, 1},  // the pair against one of its own bodies
      {1, 5, 4, 5, 0},  // a body against the pair
      {4, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ApplyNetMatchSelection(BtlState(), {{c.chara0, c.colour0, 0, c.chara1, c.colour1, 0, 1, 5}}, 0, data_));
    EXPECT_EQ(CharaSelectSlot_GetColor(1), c.expected) << c.chara0 << " " << c.chara1 << " " << c.colour0;
    EXPECT_EQ(NetMatch_LivePaletteRow(1)[0], c.expected);
    EXPECT_EQ(CharaSelectSlot_GetColor(0), c.colour0);
  }
}

// Offline room play: the music becomes the room's chosen value, and a
// second player on the same character takes the next free colour.
TEST_F(NetMatchSelectionTest, OfflineRoomPlayResolvesTheSecondPlayersColour) {
  ASSERT_TRUE(VsScreen_ApplySelectData(BtlState(), {{3, 4, 0, 3, 4, 0, 2, 9}}, test_support::PlainSelectRules()));
  EXPECT_EQ(NetAgreedMusic_Get().room_chosen, 9);
  EXPECT_EQ(CharaSelectSlot_GetColor(0), 4);
  EXPECT_NE(CharaSelectSlot_GetColor(1), 4);
  ClearRoomChosenValue();
  EXPECT_EQ(NetAgreedMusic_Get().room_chosen, -1);
  SetRoomChosenValue(7);
  EXPECT_EQ(NetAgreedMusic_Get().room_chosen, 7);
}

// A peer's record that names a character the table lacks, a negative
// colour or a stage the list lacks changes nothing.
TEST_F(NetMatchSelectionTest, ABadRecordFromThePeerIsRefusedWhole) {
  ASSERT_TRUE(ApplyNetMatchSelectionForMatch(BtlState(), {{0, 1, 0, 3, 2, 0, 1, 5}}));
  const NetSelectData bad[] = {
      {{9, 1, 0, 3, 2, 0, 1, 7}},
      {{0, 1, 0, -1, 2, 0, 1, 7}},
      {{0, -3, 0, 3, 2, 0, 1, 7}},
      {{0, 1, 0, 3, 2, 0, 44, 7}},
  };
  for (const NetSelectData& b : bad) {
    EXPECT_FALSE(ApplyNetMatchSelectionForMatch(BtlState(), b));
    EXPECT_FALSE(ApplyNetMatchSelection(BtlState(), b, 1, data_));
    EXPECT_FALSE(VsScreen_ApplySelectData(BtlState(), b, test_support::PlainSelectRules()));
  }
  EXPECT_EQ(NetAgreedMusic_Get().match_bgm, 5);
  EXPECT_EQ(NetAgreedMusic_Get().room_chosen, -1);
  EXPECT_EQ(BtlBg_GetSelected(), 1);
  EXPECT_EQ(CharaSelectSlot_GetChara(1), 3);
  EXPECT_EQ(CharaSelectSlot_GetColor(0), 1);
}

}  // namespace
