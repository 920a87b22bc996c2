// The hand-over from the selection to the battle: the selection records and
// the battle slot list, the fighters' file names by kind, variant and mode,
// the select helpers, and the colour rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/player_se_list.h"
#include "battle/battle_choices.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/headless_hosts.h"
#include "battle/data/stage_list.h"
#include "battle/records/win_mark.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "hud/battle_cockpit.h"
#include "select/battle_slot_list.h"
#include "select/fighter_files.h"
#include "select/fighter_load.h"
#include "select/remembered_picks.h"
#include "select/select_helpers.h"
#include "training/training_mode.h"
#include "battle/battle_state.h"
#include "battle/headless_hosts.h"
#include "battle/view.h"

using namespace audio;
using namespace chardata;
using namespace selection;
using namespace core;
using namespace battle;

namespace {

// A table of plain characters named chara00, chara01 ..., with character
// `pair` (when not -1) a two-body character of bodies `bodies`.
void MakeHandOverTable(int32_t count, int32_t pair = -1, int32_t body0 = -1, int32_t body1 = -1) {
  BtlCharaTable() = CBtlCharaTable{};
  for (int32_t i = 0; i < count; ++i) {
    CBtlCharaTable::Entry e;
    e.in_use = 1;
    e.valid = 1;
    e.name_short = std::string(i < 10 ? "chara0" : "chara") + std::to_string(i);
    if (i == pair) {
      e.pair_flag = 1;
      e.pair_kind = 1;
      e.pair_bodies[0] = body0;
      e.pair_bodies[1] = body1;
    }
    BtlCharaTable().entries.push_back(e);
  }
}

class HandOverTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { ResetAll(); }
  static void ResetAll() {
    BtlCharaTable() = CBtlCharaTable{};
    for (int32_t s = 0; s < kSelectSlotCount; ++s) CharaSelectSlot_Reset(s);
    BtlState().BtlPlayerSettings[0] = BtlState().BtlPlayerSettings[1] = BtlPlayerSettings{};
    g_BtlSetting = CBtlSetting{};
    g_BtlSetting.SetMode(0, 0);
    g_CharaDataResident = false;
    RememberedPicks_Reset();
    BtlState().BtlChoices = BtlChoices{};
    BtlBg_SetSelected(0);
  }
};

TEST_F(HandOverTest, ResetSlotsHoldTwoPicksAndTwoEmptyPartners) {
  for (int32_t s = 0; s < kSelectSlotCount; ++s) {
    CharaSelectSlot_SetChara(s, 7);
    CharaSelectSlot_SetTeam(s, 1);
    CharaSelectSlot_SetKind(s, 1);
    CharaSelectSlot_Reset(s);
  }
  const int32_t chara[4] = {0, 0, -1, -1}, team[4] = {0, 1, 0, 1};
  for (int32_t s = 0; s < kSelectSlotCount; ++s) {
    EXPECT_EQ(CharaSelectSlot_GetChara(s), chara[s]) << s;
    EXPECT_EQ(CharaSelectSlot_GetTeam(s), team[s]) << s;
    EXPECT_EQ(CharaSelectSlot_GetKind(s), 0) << s;
    EXPECT_EQ(CharaSelectSlot_GetColor(s), 0) << s;
    EXPECT_EQ(CharaSelectSlot_GetInput(s), 0) << s;
    EXPECT_EQ(g_CharaSelectSlot[s].baseChara, -1) << s;
  }
  // Out of range: read as empty, never written.
  CharaSelectSlot_SetChara(4, 3);
  CharaSelectSlot_SetChara(-1, 3);
  EXPECT_EQ(CharaSelectSlot_GetChara(4), -1);
  EXPECT_EQ(CharaSelectSlot_GetCharaName(-1), nullptr);
}

TEST_F(HandOverTest, CharaNameIsNullForEmptyOrUnknownSlots) {
  MakeHandOverTable(2);
  CharaSelectSlot_SetChara(0, 1);
  EXPECT_STREQ(CharaSelectSlot_GetCharaName(0), "chara01");
  CharaSelectSlot_SetChara(0, -1);
  EXPECT_EQ(CharaSelectSlot_GetCharaName(0), nullptr);
  CharaSelectSlot_SetChara(0, 2);  // past the table
  EXPECT_EQ(CharaSelectSlot_GetCharaName(0), nullptr);
  BtlCharaTable().entries[1].valid = 0;
  CharaSelectSlot_SetChara(0, 1);
  EXPECT_EQ(CharaSelectSlot_GetCharaName(0), nullptr);
}

TEST_F(HandOverTest, TeamOrderListsSlotsByTeam) {
  struct Case {
    int32_t team0, team1;
    int32_t out[4];
  };
  const Case cases[] = {
      {0, 1, {0, 1, 9, 9}},
      {1, 0, {1, 0, 9, 9}},
      {0, 0, {0, 0, 1, 9}},  // both on team 0: the second goes to out[2]
      {5, 1, {0, 1, 9, 9}},  // a team past 1 is left out, never written past out
  };
  for (const Case& c : cases) {
    CharaSelectSlot_SetTeam(0, c.team0);
    CharaSelectSlot_SetTeam(1, c.team1);
    int32_t out[4] = {9, 9, 9, 9};
    CharaSelectSlot_BuildTeamOrder(out);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.out[i]) << c.team0 << "," << c.team1 << " @" << i;
  }
}

TEST_F(HandOverTest, ReplayWordUnpacksColourAndInput) {
  CharaSelectSlot_UnpackReplayWord(1, 45u | 0x21u << 16 | 0xFF000000u);
  EXPECT_EQ(CharaSelectSlot_GetColor(1), 45);
  EXPECT_EQ(CharaSelectSlot_GetInput(1), 0x21);  // control type 2, select option 1
}

TEST_F(HandOverTest, SlotListCopiesPicksAndTheSidesInput) {
  MakeHandOverTable(4);
  CharaSelectSlot_SetChara(0, 2);
  CharaSelectSlot_SetColor(0, 7);
  CharaSelectSlot_SetKind(1, 1);
  CharaSelectSlot_SetChara(1, 3);
  // The records of the battle the list is built for, not the current one.
  auto carried = std::make_unique<BattleState>(HeadlessHosts());
  carried->BtlPlayerSettings[1].input = 0x12;
  carried->BtlPlayerSettings[1].variant_flag = 1;
  carried->BtlPlayerSettings[1].variant_number = 3;
  carried->BtlPcInfo[0].route_index = 4;
  BtlState().BtlPlayerSettings[0].input = 0x21;
  CBattleSlotList list;
  list.Build(*carried);
  EXPECT_EQ(list.battleRecord, carried.get()) << "the AI files load into the CPU slots of the battle built for";
  EXPECT_EQ(list.count, 10);
  EXPECT_EQ(list.slots[0].input, 0);
  EXPECT_EQ(list.settings[1].variant_flag, 1);
  EXPECT_EQ(list.settings[1].variant_number, 3);
  EXPECT_EQ(list.settings[0].variant_flag, 0);
  // The sound lists' arcade position is the main side's, in single play only.
  EXPECT_EQ(list.ArcadePosition(), 4);
  g_BtlSetting.SetMainSide(1);
  EXPECT_EQ(list.ArcadePosition(), 0);
  g_BtlSetting.SetMode(1, 0);
  EXPECT_EQ(list.ArcadePosition(), -1);
  g_BtlSetting.SetMode(0, 0);
  g_BtlSetting.SetMainSide(0);
  EXPECT_FALSE(list.keepLoaded);
  EXPECT_EQ(list.slots[0].chara, 2);
  EXPECT_EQ(list.slots[0].color, 7);
  EXPECT_EQ(list.slots[1].chara, 3);
  EXPECT_EQ(list.slots[1].kind, 1);
  EXPECT_EQ(list.slots[1].input, 0x12);
  for (int32_t s = 2; s < kBattleSlotCount; ++s) {
    EXPECT_EQ(list.slots[s].chara, -1) << s;
    EXPECT_EQ(list.slots[s].team, s % 2) << s;
  }
  g_CharaDataResident = true;
  g_BtlSetting.demo_battle = 1;
  list.Build(battle::BtlState());
  EXPECT_TRUE(list.keepLoaded);
  EXPECT_EQ(list.slots[0].kind, 1);  // the computer plays both sides of a demo
  EXPECT_EQ(list.slots[1].kind, 1);
}

// A two-body pick on side 1 fills battle slots 1 and 3 with its bodies; both
// remember the pick, which names the HUD portrait.
TEST_F(HandOverTest, BattleInformationTakesTheSelection) {
  CharaSelectSlot_SetChara(1, 4);
  CharaSelectSlot_SetColor(1, 9);
  CBtlPcInfo info;
  info.chara_no = 2;
  info.colour = 1;
  BtlPcInfo_TakeSelection(&info, 1);
  EXPECT_EQ(info.chara_no, 4);
  EXPECT_EQ(info.colour, 9);
  BtlPcInfo_TakeSelection(&info, 4);  // no such record: nothing changes
  BtlPcInfo_TakeSelection(&info, -1);
  EXPECT_EQ(info.chara_no, 4);
  EXPECT_EQ(info.colour, 9);
}

// The battle players take their sides' picks again offline only; the last
// character of a side goes back into its selection record and its
// remembered picks.
TEST_F(HandOverTest, PicksGoBackAndForthBetweenTheSelectAndTheBattle) {
  const CBtlPcInfo kept[2] = {BtlState().BtlPcInfo[0], BtlState().BtlPcInfo[1]};
  CharaSelectSlot_SetChara(0, 3);
  CharaSelectSlot_SetColor(0, 5);
  BtlState().BtlPcInfo[0].chara_no = 1;
  BtlState().BtlPcInfo[0].colour = 2;
  BtlState().BtlSessionWords.online = 1;
  CharaSelect_ApplyPickToBattle(battle::BattleView(battle::BtlState()), battle::BtlState(), 0);
  EXPECT_EQ(BtlState().BtlPcInfo[0].chara_no, 1) << "online the session names the players";
  BtlState().BtlSessionWords.online = 0;
  CharaSelect_ApplyPickToBattle(battle::BattleView(battle::BtlState()), battle::BtlState(), 0);
  CharaSelect_ApplyPickToBattle(battle::BattleView(battle::BtlState()), battle::BtlState(), 2);  // no such player: nothing
  EXPECT_EQ(BtlState().BtlPcInfo[0].chara_no, 3);
  EXPECT_EQ(BtlState().BtlPcInfo[0].colour, 5);

  BtlState().BtlPcInfo[1].chara_no = 6;
  BtlState().BtlPcInfo[1].colour = -1;
  CharaSelect_EnterLastCharacter(battle::BtlState(), 1);
  EXPECT_EQ(CharaSelectSlot_GetChara(1), 6);
  EXPECT_EQ(CharaSelectSlot_GetColor(1), 0) << "no colour is the character's first";
  EXPECT_EQ(BtlState().BtlPcInfo[1].colour, 0);
  EXPECT_EQ(RememberedPicks_GetChara(1), 6);
  EXPECT_EQ(RememberedPicks_GetColor(1), 0);
  SetPlayerColor(battle::BtlState(), 1, 4);
  EXPECT_EQ(CharaSelectSlot_GetColor(1), 4);
  EXPECT_EQ(BtlState().BtlPcInfo[1].colour, 4);
  BtlState().BtlPcInfo[0] = kept[0];
  BtlState().BtlPcInfo[1] = kept[1];
}

// The picks go to the battle the select is handed, whichever record is
// current, and only while that battle is offline.
TEST_F(HandOverTest, PicksGoToTheHandedBattleOnly) {
  const CBtlPcInfo kept = BtlState().BtlPcInfo[0];
  BtlState().BtlPcInfo[0].chara_no = 1;
  auto other = std::make_unique<BattleState>(HeadlessHosts());
  other->BtlPcInfo[0].chara_no = 2;
  CharaSelectSlot_SetChara(0, 3);
  CharaSelectSlot_SetColor(0, 5);
  other->BtlSessionWords.online = 1;
  CharaSelect_ApplyPickToBattle(battle::BattleView(*other), *other, 0);
  EXPECT_EQ(other->BtlPcInfo[0].chara_no, 2) << "that battle is online";
  other->BtlSessionWords.online = 0;
  BtlState().BtlSessionWords.online = 1;
  CharaSelect_ApplyPickToBattle(battle::BattleView(*other), *other, 0);
  EXPECT_EQ(other->BtlPcInfo[0].chara_no, 3) << "that battle is offline, whatever the current one is";
  EXPECT_EQ(other->BtlPcInfo[0].colour, 5);
  EXPECT_EQ(BtlState().BtlPcInfo[0].chara_no, 1) << "the current battle is not the one handed";
  SetPlayerColor(*other, 0, 7);
  EXPECT_EQ(other->BtlPcInfo[0].colour, 7);
  EXPECT_NE(BtlState().BtlPcInfo[0].colour, 7);
  BtlState().BtlSessionWords.online = 0;
  BtlState().BtlPcInfo[0] = kept;
}

TEST_F(HandOverTest, TwoBodyPickFillsBothSlotsOfItsSide) {
  MakeHandOverTable(8, /*pair=*/5, /*bodies=*/6, 7);
  CharaSelectSlot_SetChara(1, 5);
  CharaSelectSlot_SetColor(1, 3);
  CBattleSlotList list;
  list.Build(battle::BtlState());
  EXPECT_EQ(list.slots[1].chara, 6);
  EXPECT_EQ(list.slots[3].chara, 7);
  for (int32_t s : {1, 3}) {
    EXPECT_EQ(list.slots[s].baseChara, 5) << s;
    EXPECT_EQ(list.slots[s].color, 3) << s;
    EXPECT_EQ(list.slots[s].team, 1) << s;
    EXPECT_EQ(MakeHudPortraitPath(list.slots[s].chara, list.slots[s].baseChara), "./grpdat/Cockpit/chara/gauge_chr005");
  }
  EXPECT_EQ(list.slots[0].chara, 0);
  EXPECT_EQ(list.slots[2].chara, -1);
  int32_t bodies[2] = {-9, -9};
  EXPECT_TRUE(BtlCharaTbl_GetPairBodies(5, bodies));
  EXPECT_EQ(bodies[0], 6);
  EXPECT_EQ(bodies[1], 7);
  EXPECT_FALSE(BtlCharaTbl_GetPairBodies(4, bodies));
  EXPECT_EQ(bodies[0], 4);
}

TEST_F(HandOverTest, FileNamesFollowTheSidesVariant) {
  MakeHandOverTable(4);
  struct Case {
    int32_t flag, number;
    const char* suffix;  // of the data file and the three scripts
  };
  const Case cases[] = {{1, 3, "_3"}, {1, 0, "_9"}, {1, -2, "_9"}, {0, 3, "_0"}, {10, 2, "_2"}};
  for (const Case& c : cases) {
    BtlPlayerSettings side;
    side.variant_flag = c.flag;
    side.variant_number = c.number;
    const CharaFileKind k = GetSideDataVariant(side);
    const std::string s = c.suffix;
    EXPECT_EQ(MakeCharaDataPath(2, k.kind, k.number), "./data/chara02/chara02" + s + ".txt") << c.flag << c.number;
    EXPECT_EQ(MakeCharaScriptPath(2, "sc", k.kind, k.number), "./data/chara02/chara02_sc" + s + ".txt");
    EXPECT_EQ(MakeCharaScriptPath(2, "cmd", k.kind, k.number), "./data/chara02/chara02_cmd" + s + ".txt");
    EXPECT_EQ(MakeCharaScriptPath(2, "mv", k.kind, k.number), "./data/chara02/chara02_mv" + s + ".txt");
    // Never numbered.
    EXPECT_EQ(MakeFinishListPath(2), "./data/chara02/_finish_list.txt");
    EXPECT_EQ(MakeCharaStringPath(2), "./data/chara02/_string.txt");
  }
  // A side without a variant flag loads the main files.
  EXPECT_EQ(GetSideDataVariant(BtlPlayerSettings{}).kind, kCharaKindMain);
  // Other kinds: the data file has no suffix, the scripts are the main ones.
  EXPECT_EQ(MakeCharaDataPath(2, 5, -1), "./data/chara02/chara02");
  EXPECT_EQ(MakeCharaScriptPath(2, "mv", 5, -1), "./data/chara02/chara02_mv_0.txt");
  EXPECT_EQ(MakeCharaDataPath(9, 0, -1), "");  // not in the table
}

TEST_F(HandOverTest, TalkFighterLivesUnderTalk) {
  EXPECT_EQ(MakeCharaFolder(12, kCharaKindTalk), "./data/_talk/npc012");
  EXPECT_EQ(MakeCharaDataPath(12, kCharaKindTalk, -1), "./data/_talk/npc012/npc012.txt");
  EXPECT_EQ(MakeCharaScriptPath(12, "sc", kCharaKindTalk, -1), "./data/_talk/npc012/npc012_sc.txt");
  EXPECT_EQ(MakeCharaScriptPath(12, "mv", kCharaKindTalk, 4), "./data/_talk/npc012/npc012_mv.txt");
  EXPECT_EQ(MakeCharaPaletteBase(12, kCharaKindTalk), "./data/_talk/npc012/npc012");
  EXPECT_EQ(MakeComFilePath("npc012", kCharaKindTalk, -1), "./data/_talk/npc012/npc012_com.txt");
}

TEST_F(HandOverTest, AiFileFollowsModeAndVariant) {
  MakeHandOverTable(2);
  BtlPlayerSettings team;
  team.variant_number = 4;
  struct Case {
    int32_t game_mode, single_play_kind, variant_flag;
    const char* file;
  };
  const Case cases[] = {
      {0, 0, 0, "chara00_com_0.txt"},
      {0, 2, 0, "chara00_com_ranking_0.txt"},  // score attack
      {0, 3, 1, "chara00_com_ranking_0.txt"},  // time attack, whatever the variant
      {0, 4, 9, "chara00_com_ranking_0.txt"},  // survival
      {0, 5, 1, "chara00_com_4.txt"},
      {2, 2, 1, "chara00_com_4.txt"},   // the ranking AI is single play's only
      {1, 0, 10, "chara00_com_0.txt"},  // the AI takes only flags 1 to 9
  };
  for (const Case& c : cases) {
    g_BtlSetting.game_mode = c.game_mode;
    g_BtlSetting.single_play_kind = c.single_play_kind;
    team.variant_flag = c.variant_flag;
    const CharaFileKind k = SelectComFileKind(team);
    EXPECT_EQ(MakeComFilePath("chara00", k.kind, k.number), std::string("./data/chara00/") + c.file)
        << c.game_mode << "/" << c.single_play_kind << "/" << c.variant_flag;
  }
  EXPECT_EQ(MakeComFilePath("chara00", kCharaKindVariant, 0), "./data/chara00/chara00_com_9.txt");
  EXPECT_EQ(MakeComFilePath("chara00", 7, -1), "");
  EXPECT_EQ(MakeComFilePath(nullptr, 0, -1), "");
  EXPECT_EQ(MakeComScriptName(3), "_com_3");
}

TEST_F(HandOverTest, ColourRows) {
  std::vector<uint8_t> table(kCustomColorCharas * kCustomColorSlots * 8, 0);
  // Character 2's custom slot 2 (colour 44): 1 to 8.
  for (int32_t i = 0; i < 8; ++i) table[(2 * kCustomColorSlots + 2) * 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
  struct Case {
    int32_t chara, color;
    bool with_table;
    int32_t row[8];
  };
  const Case cases[] = {
      {2, 5, true, {5, 5, 5, 5, 5, 5, 5, 5}},
      {2, 41, false, {41, 41, 41, 41, 41, 41, 41, 41}},
      {2, 44, true, {1, 2, 3, 4, 5, 6, 7, 8}},
      {2, 44, false, {0, 0, 0, 0, 0, 0, 0, 0}},   // the owner's profile is not loaded
      {70, 44, true, {0, 0, 0, 0, 0, 0, 0, 0}},   // past the table's 64 characters
      {2, 50, true, {0, 0, 0, 0, 0, 0, 0, 0}},    // custom slot 8
  };
  for (const Case& c : cases) {
    int32_t row[8];
    BuildCustomColorRow(c.chara, c.color, c.with_table ? table.data() : nullptr, row);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(row[i], c.row[i]) << c.chara << "/" << c.color << " @" << i;
  }
  // The halves say when they do not apply, and leave a zero row then.
  int32_t row[8];
  EXPECT_FALSE(FillPaletteRowIndex(70, 5, row));
  EXPECT_EQ(row[0], 0);
  EXPECT_FALSE(FillPaletteRowIndex(2, 42, row));
  EXPECT_TRUE(GetCustomColorEntry(table.data(), 2, 2, row));
  EXPECT_EQ(row[7], 8);
  EXPECT_FALSE(GetCustomColorEntry(table.data(), 2, 8, row));
  EXPECT_FALSE(GetCustomColorEntry(table.data(), 64, 0, row));
  EXPECT_FALSE(GetCustomColorEntry(nullptr, 2, 2, row));
  EXPECT_EQ(row[7], 0);
}

TEST_F(HandOverTest, SelectFadeAndGrid) {
  EXPECT_EQ(SelectFade(3, 8, 300), 95);
  EXPECT_EQ(SelectFade(8, 8, 100), 255);  // past the end: opaque, whatever the max
  EXPECT_EQ(SelectFade(-1, 8, 100), 255);
  EXPECT_EQ(SelectFade(4, 8, 100), 50);
  EXPECT_EQ(SelectFade(0, 0, 100), 255);  // no ramp

  CBtlCharaTable table;
  for (int32_t cell : {-1, 0, 1, 5}) EXPECT_EQ(BtlCharaTbl_GetGridChara(&table, cell), -1) << cell;
  table.select_columns = 3;
  table.select_rows = 2;
  table.select_grid = {{0, 1, 2}, {3, -1, 5}};
  EXPECT_EQ(BtlCharaTbl_GetGridChara(&table, 4), -1);
  EXPECT_EQ(BtlCharaTbl_GetGridChara(&table, 5), 5);
  EXPECT_EQ(BtlCharaTbl_GetGridChara(&table, 6), -1);
  EXPECT_EQ(BtlCharaTbl_GetGridCharaAt(&table, 0, 1), 3);
  EXPECT_EQ(BtlCharaTbl_GetGridCharaAt(&table, 3, 0), -1);
  EXPECT_EQ(BtlCharaTbl_GetGridCharaAt(&table, 0, 2), -1);
}

// With the data resident, the loaders read no file and start no thread: a
// slot counts as loaded only by the data set it already holds.
TEST_F(HandOverTest, KeepLoadedReadsNothing) {
  MakeHandOverTable(2);  // names whose folders do not exist
  CharaSelectSlot_SetChara(1, 1);
  g_CharaDataResident = true;
  CBattleSlotList list;
  list.Build(battle::BtlState());
  FighterLoad_ClearAbort();
  list.MakeSoundLists();
  training::CBtlTrainingMode_Destroy();
  EXPECT_EQ(list.PrepareBattleHud(), 1);
  EXPECT_EQ(list.LoadCharaData(), 1);
  for (int32_t s = 0; s < kBattleSlotCount; ++s) {
    EXPECT_EQ(BtlPlayerSe_GetSlot(s), nullptr) << s;
    EXPECT_EQ(list.soundChoice[s], -1) << s;
    EXPECT_FALSE(list.loaded[s]) << s;
    EXPECT_TRUE(list.failure[s].empty()) << s;
  }
  // The training displays are rebuilt all the same, and the display's
  // pictures count as loaded.
  EXPECT_EQ(training::CBtlTrainingMode_Get().created, 1);
  ASSERT_NE(hud::Cockpit_Get(), nullptr);
  EXPECT_EQ(hud::Cockpit_Get()->resources_loaded, 1);
  // An aborted load skips them.
  training::CBtlTrainingMode_Destroy();
  FighterLoad_Abort();
  EXPECT_EQ(list.LoadCharaData(), 0);
  EXPECT_EQ(training::CBtlTrainingMode_Get().created, 0);
  FighterLoad_ClearAbort();
  hud::Cockpit_Destroy();
}

// The battle's head-up display comes with the game mode's display mode and
// takes the round flow's win marks from then on.
TEST_F(HandOverTest, BattleHudTakesTheModesDisplayMode) {
  const CBtlSetting kept = g_BtlSetting;
  CBattleSlotList list;
  struct Case {
    int32_t mode, display;
  };
  for (const Case c : {Case{5, 2}, Case{4, 1}, Case{3, 0}}) {
    g_BtlSetting.SetGameMode(c.mode);
    hud::Cockpit_Destroy();
    EXPECT_EQ(Btl_GetWinMarkPanel().present, 0);
    hud::CBattleCockpit* cockpit = list.CreateBattleHud();
    ASSERT_EQ(cockpit, hud::Cockpit_Get());
    EXPECT_EQ(cockpit->display_mode, c.display) << c.mode;
    EXPECT_EQ(Btl_GetWinMarkPanel().present, 1);
  }
  hud::Cockpit_Destroy();
  g_BtlSetting = kept;
}

// Until the first match the select starts on the table's default picks,
// character 0 where the list has none; a side already remembered keeps it.
TEST_F(HandOverTest, RememberedPicksStartOnTheDefaultPicks) {
  EXPECT_EQ(RememberedPicks_GetChara(0), -1);
  EXPECT_EQ(RememberedPicks_GetChara(1), -1);
  EXPECT_EQ(g_RememberedPicks.bgm, -1);
  EXPECT_FALSE(RememberedPicks_DefaultsSet());
  RememberedPicks_SetColor(1, 7);
  RememberedPicks_InitDefaults();
  EXPECT_TRUE(RememberedPicks_DefaultsSet());
  for (int32_t side = 0; side < 2; ++side) {
    EXPECT_EQ(RememberedPicks_GetChara(side), 0) << side;
    EXPECT_EQ(RememberedPicks_GetColor(side), 0) << side;
  }
  RememberedPicks_ClearDefaultsFlag();
  EXPECT_FALSE(RememberedPicks_DefaultsSet());

  RememberedPicks_Reset();
  BtlCharaTable().select_default = {5};
  RememberedPicks_SetChara(1, 3);
  RememberedPicks_SetColor(1, 4);
  RememberedPicks_InitDefaults();
  EXPECT_EQ(RememberedPicks_GetChara(0), 5);
  EXPECT_EQ(RememberedPicks_GetChara(1), 3);
  EXPECT_EQ(RememberedPicks_GetColor(1), 4);
  // Sides outside 0 and 1 read as unset and are not written.
  RememberedPicks_SetChara(2, 9);
  EXPECT_EQ(RememberedPicks_GetChara(2), -1);
  EXPECT_EQ(Rematch_GetChara(-1), -1);
}

// Only the arcade training and training remember a match's picks; training
// always leaves a rematch record.
TEST_F(HandOverTest, CaptureRemembersTrainingMatchesOnly) {
  struct Case {
    int32_t mode, kind;
    bool captured;
  };
  const Case cases[] = {{0, 0, false}, {0, 1, true}, {1, 8, false}, {2, 8, false}, {3, 0, true}, {4, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
    RememberedPicks_Reset();
    g_BtlSetting.SetMode(c.mode, c.kind);
    g_BtlSetting.SetMainSide(1);
    BtlState().BtlPlayerSettings[1].input = 0x21;
    CharaSelectSlot_SetChara(0, 2);
    CharaSelectSlot_SetChara(1, 3);
    CharaSelectSlot_SetColor(0, 4);
    CharaSelectSlot_SetColor(1, 5);
    BtlState().BtlChoices.select_bgm = 17;
    RememberedPicks_Capture(battle::BtlState());
    EXPECT_EQ(Rematch_IsValid(), c.captured);
    if (!c.captured) {
      EXPECT_EQ(RememberedPicks_GetChara(0), -1);
      EXPECT_EQ(g_RememberedPicks.bgm, -1);
      continue;
    }
    EXPECT_EQ(RememberedPicks_GetChara(0), 2);
    EXPECT_EQ(RememberedPicks_GetChara(1), 3);
    EXPECT_EQ(RememberedPicks_GetColor(0), 4);
    EXPECT_EQ(RememberedPicks_GetColor(1), 5);
    EXPECT_EQ(g_RememberedPicks.bgm, 17);
    EXPECT_EQ(g_RememberedPicks.stage, BtlBg_GetCurrentData().stage_no);
    EXPECT_EQ(RememberedPicks_GetActiveSide(), 1);
    EXPECT_EQ(RememberedPicks_GetDevice(), 0x21);
    EXPECT_EQ(Rematch_GetChara(1), 3);
    EXPECT_EQ(Rematch_GetColor(0), 4);
    EXPECT_EQ(Rematch_GetStage(), BtlBg_GetCurrentIndex());
    EXPECT_EQ(Rematch_GetBgm(), 17);
  }
}

// Entering the select puts the cursors on the remembered picks; coming back
// to play training again takes the rematch's stage and music even when
// another stage is remembered.
TEST_F(HandOverTest, ApplyPutsTheSelectOnTheRememberedPicks) {
  g_RememberedPicks.chara[0] = 6;
  g_RememberedPicks.chara[1] = 8;
  g_RememberedPicks.color[0] = 2;
  g_RememberedPicks.color[1] = 9;
  g_RememberedPicks.stage = 4;
  g_RememberedPicks.stageIndex = 6;
  g_RememberedPicks.bgm = 9;
  Rematch_Set(1, 1, 0, 0, 11, 12);
  g_BtlSetting.SetMode(3, 0);

  EXPECT_EQ(RememberedPicks_Apply(battle::BtlState(), false), 4);
  EXPECT_EQ(BtlBg_GetSelected(), 4);
  EXPECT_EQ(BtlState().BtlChoices.select_bgm, 9);
  EXPECT_EQ(CharaSelectSlot_GetChara(0), 6);
  EXPECT_EQ(CharaSelectSlot_GetChara(1), 8);
  EXPECT_EQ(CharaSelectSlot_GetColor(1), 9);

  g_BtlSetting.SetMode(1, 8);  // no rematch outside training
  EXPECT_EQ(RememberedPicks_Apply(battle::BtlState(), true), 6);
  EXPECT_EQ(BtlState().BtlChoices.select_bgm, 9);

  g_BtlSetting.SetMode(3, 0);
  EXPECT_EQ(RememberedPicks_Apply(battle::BtlState(), true), 11);
  EXPECT_EQ(BtlBg_GetSelected(), 11);
  EXPECT_EQ(BtlState().BtlChoices.select_bgm, 12);
  EXPECT_EQ(g_RememberedPicks.bgm, 12);
  // The picks are the remembered ones, not the rematch's.
  EXPECT_EQ(CharaSelectSlot_GetChara(0), 6);
}

}  // namespace
