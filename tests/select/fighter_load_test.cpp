// The fighter loaders on the demo fighters: file names, the data sets, the
// move lists, and the demo move table driving a fighter through its moves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/player_se_list.h"
#include "audio/se_manager.h"
#include "battle/battle_setup.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/data/chara_string.h"
#include "battle/objects/effect_object.h"
#include "battle/input/chara_input.h"
#include "battle_script/battle_script.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "cpu/btl_com.h"
#include "hud/battle_cockpit.h"
#include "hud/cockpit_panels.h"
#include "select/battle_slot_list.h"
#include "select/chara_data_cache.h"
#include "save/custom_color.h"
#include "select/color_edit_info.h"
#include "select/fighter_load.h"
#include "training/training.h"
#include "tutorial/tutorial_manager.h"
#include "battle/battle_state.h"

using namespace audio;
using namespace chardata;
using namespace selection;
using namespace core;
using namespace battle;

namespace {

using battle_script::CBtlMoveList;

void SetTable(const char* a, const char* b) {
  BtlCharaTable().entries.clear();
  for (const char* name : {a, b}) {
    CBtlCharaTable::Entry e;
    e.in_use = 1;
    e.valid = 1;
    e.name_short = name;
    BtlCharaTable().entries.push_back(e);
  }
}

TEST(FighterFiles, NamesFollowKindAndNumber) {
  SetTable("demo_a", "demo_b");
  EXPECT_EQ(MakeCharaFolder(1, 0), "./data/demo_b");
  EXPECT_EQ(MakeCharaFolder(7, 999), "./data/_talk/npc007");
  EXPECT_EQ(MakeCharaFolder(5, 0), "");
  EXPECT_EQ(MakeCharaScriptPath(0, "mv", 0, -1), "./data/demo_a/demo_a_mv_0.txt");
  EXPECT_EQ(MakeCharaScriptPath(0, "sc", 9, 0), "./data/demo_a/demo_a_sc_9.txt");
  EXPECT_EQ(MakeCharaScriptPath(1, "cmd", 9, 2), "./data/demo_b/demo_b_cmd_2.txt");
  EXPECT_EQ(MakeCharaScriptPath(3, "mv", 999, -1), "./data/_talk/npc003/npc003_mv.txt");
  BtlCharaTable().entries.clear();
}

class FighterLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataRoot(GAME_DATA_ROOT);
    BattleScript_Release();
    BattleScript_CreateVM();
    battle_script::BattleScript_LoadAll();
    battle_script::BattleScript_RegisterVConst();
    SetTable("demo_a", "demo_b");
    CharaSelectSlot_Reset(0);
    CharaSelectSlot_Reset(1);
    g_CharaSelectSlot[1].chara = 1;
    list_.Build(battle::BtlState());
    FighterLoad_ClearAbort();
  }
  void TearDown() override {
    ReleaseLoadedFighters(battle::BtlState());
    BattleScript_Release();
    BtlCharaTable().entries.clear();
    SetDataRoot("");
  }
  // Runs one phase of the fighter's current move as the battle does.
  static void Phase(PLAYER_DATA* p, const char* phase) {
    CBtlMoveList* moves = GetPlayerMoveList(p);
    ASSERT_NE(moves, nullptr);
    moves->CallMovePhase(p, p->move.name.c_str(), phase);
  }
  // Adopts the pending move as the battle's move change would, then "Init".
  static void Change(PLAYER_DATA* p) {
    ASSERT_FALSE(p->next_move.name.empty());
    p->move = p->next_move;
    p->next_move.Clear();
    Phase(p, "Init");
  }
  static void Hold(PLAYER_DATA* p, int32_t dir) { InputRecord_SetDirection(p->input_a, dir); }
  static std::string PatternName(const PLAYER_DATA* p) {
    const Mrv6Pattern* pat = p->anim.patterns->patterns[static_cast<size_t>(p->anim.pattern)];
    return pat != nullptr ? pat->name : "";
  }

  CBattleSlotList list_;
};

TEST_F(FighterLoadTest, BothFightersGetTheirDataAndMoveTable) {
  ASSERT_EQ(list_.LoadCharaData(), 1);
  EXPECT_TRUE(list_.loaded[0]);
  EXPECT_TRUE(list_.loaded[1]);
  EXPECT_FALSE(list_.loaded[2]);
  ASSERT_EQ(list_.LoadCharaScripts(), 1);
  for (int32_t s = 0; s < 2; ++s) {
    PLAYER_DATA* p = &BtlState().PlayerData[s];
    EXPECT_EQ(p->side, s);
    EXPECT_EQ(p->chara_data_set, CharaDataSet_Get(s));
    ASSERT_NE(p->anim.patterns, nullptr);
    for (const char* pattern : {"Stand", "Walk", "WalkBack", "Crouch", "JumpUp", "JumpFall", "Land"})
      EXPECT_GE(p->FindPatternIndex(pattern, -1), 0) << pattern;
    CBtlMoveList* moves = GetPlayerMoveList(p);
    ASSERT_NE(moves, nullptr);
    EXPECT_TRUE(moves->HasTable());
    EXPECT_EQ(moves->GetName(), s == 0 ? "DEMO_A_MoveTable" : "DEMO_B_MoveTable");
    EXPECT_EQ(p->script, moves);
  }
  EXPECT_TRUE(battle::Btl_GlobalStatusStack().IsEmpty());
  // Each is drawn with palettes built from its colour in use.
  for (int32_t s = 0; s < 2; ++s) {
    const CCharaPalette& palette = CharaDataSet_Get(s)->palette;
    ASSERT_NE(palette.built, nullptr) << s;
    EXPECT_EQ(std::memcmp(palette.DrawPalette(0), palette.Palette(0, 0), CCharaPalette::kPaletteBytes), 0) << s;
  }
  // The common effects come with the fighters, in the spare set; releasing
  // them takes them from the battle first, and they load again.
  ASSERT_NE(PlEffect_GetSharedEffectData(), nullptr);
  EXPECT_EQ(PlEffect_GetSharedEffectData(), CharaDataSet_Get(kCharaDataSetCount - 1));
  CommonEffectDataSet_ReleaseData();
  EXPECT_EQ(PlEffect_GetSharedEffectData(), nullptr);
  EXPECT_EQ(CharaDataSet_Get(kCharaDataSetCount - 1)->set.list, nullptr);
  EXPECT_EQ(LoadCommonEffectData(), 1);
  ASSERT_NE(PlEffect_GetSharedEffectData(), nullptr);
  EXPECT_NE(PlEffect_GetSharedEffectData()->set.list, nullptr);
}

// The colour edit's part lists: "List" stands for page 0 only when
// "List_p0" is missing; a script that does not run leaves no lists.
TEST(ColorEditInfo, PartListsComeFromTheScript) {
  ASSERT_TRUE(ColorEditInfo_LoadText(
      "coloreditinfo <- { chara01 = [ {}, { List = [1, 2], List_p1 = [7, \"x\"] }, { List_p0 = [3], List = [9] } ] };"));
  const ColorEditPartLists& l = ColorEditInfo_PartLists();
  EXPECT_EQ(l.lists[1][1][0], (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(l.lists[1][1][1], std::vector<int32_t>{7});
  EXPECT_EQ(l.lists[1][2][0], std::vector<int32_t>{3});
  EXPECT_TRUE(l.lists[0][1][0].empty());
  EXPECT_FALSE(ColorEditInfo_LoadText("coloreditinfo <- {"));
  EXPECT_TRUE(ColorEditInfo_PartLists().lists[1][1][0].empty());
}

// The same file's default custom colours: a row's parts outside 0..21 read
// as 0, missing parts and missing rows as 0, and a reread starts afresh.
TEST(ColorEditInfo, DefaultCustomColoursComeFromTheScript) {
  ASSERT_TRUE(ColorEditInfo_LoadText(
      "coloreditinfo <- { chara05_default = { color03 = [5, 30, -1], color07 = [1, 2, 3, 4, 5, 6, 7, 8, 9] } };"));
  const save::CustomColorTable& d = save::CustomColor_Defaults();
  EXPECT_EQ(std::vector<int32_t>(d.rows[5][3], d.rows[5][3] + 8), (std::vector<int32_t>{5, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<int32_t>(d.rows[5][7], d.rows[5][7] + 8), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(d.rows[5][0][0], 0);
  ASSERT_TRUE(ColorEditInfo_LoadText("coloreditinfo <- {};"));
  EXPECT_EQ(save::CustomColor_Defaults().rows[5][7][0], 0);
}

// Both sides picking the same fighter share one copy of its character data
// (one cache entry, two users); the data goes only when the last user is
// released.
TEST_F(FighterLoadTest, TheSameFighterOnBothSidesSharesOneDataSet) {
  g_CharaSelectSlot[1].chara = 0;
  list_.Build(battle::BtlState());
  ASSERT_EQ(list_.LoadCharaData(), 1);
  ASSERT_TRUE(list_.loaded[0] && list_.loaded[1]);
  const Mrv6Set& a = CharaDataSet_Get(0)->set;
  const Mrv6Set& b = CharaDataSet_Get(1)->set;
  ASSERT_NE(a.list, nullptr);
  EXPECT_EQ(a.list, b.list);
  EXPECT_EQ(a.sheet, b.sheet);
  const int32_t entry = CharaDataCache_Find("./data/demo_a/demo_a_0.txt");
  ASSERT_GE(entry, 0);
  CharaDataCacheEntry cached;
  ASSERT_TRUE(CharaDataCache_EntryAt(entry, &cached));
  EXPECT_EQ(cached.users.size(), 2u);
  EXPECT_EQ(cached.data.list, a.list);
  ReleaseLoadedFighters(battle::BtlState());
  EXPECT_EQ(CharaDataCache_Find("./data/demo_a/demo_a_0.txt"), -1);
  EXPECT_EQ(CharaDataCache_Count(), 0) << "the common effects went with the fighters";
}

// The cache on its own: identities are counted per entry, an unknown one
// changes nothing, and the entry leaves with its last user.
TEST(CharaDataCache, AnEntryLivesWhileAUserHoldsIt) {
  Mrv6Set empty;
  const int32_t first = CharaDataCache_Add("cache-test", &empty);
  const int32_t second = CharaDataCache_Acquire("cache-test", &empty);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(CharaDataCache_Acquire("cache-test-other", &empty), -1);
  CharaDataCache_Release(-1);
  CharaDataCache_Release(second + 1000);
  EXPECT_GE(CharaDataCache_Find("cache-test"), 0);
  CharaDataCache_Release(first);
  EXPECT_GE(CharaDataCache_Find("cache-test"), 0);
  CharaDataCache_Release(second);
  EXPECT_EQ(CharaDataCache_Find("cache-test"), -1);
  EXPECT_EQ(CharaDataCache_NewUserId(-1), -1);
}

// The script half gives each loaded slot its text table; the data half puts
// the pick's portrait and colour into the HUD (this data set has no portrait
// pictures, so the element shows none; it still holds the pick, never an
// earlier battle's, since the battle state must not depend on a picture).
TEST_F(FighterLoadTest, TextTableAndPortraitComeWithTheFighter) {
  hud::CBattleCockpit* cockpit = hud::Cockpit_Create(0);
  cockpit->CharaGrp(0)->character = 5;
  list_.slots[1].color = 3;
  BtlPcString_OfSlot(2)->Set(0, "stale");
  ASSERT_EQ(list_.LoadCharaData(), 1);
  ASSERT_EQ(list_.LoadCharaScripts(), 1);
  for (int32_t s = 0; s < 2; ++s) {
    EXPECT_STREQ(BtlPcString_OfSlot(s)->Get(1), "Here I come!") << s;
    EXPECT_STREQ(BtlPcString_OfSlot(s)->Resolve("@C3"), "That was close.") << s;
  }
  EXPECT_STREQ(BtlPcString_OfSlot(2)->Get(0), "stale") << "an empty slot loads nothing";
  EXPECT_EQ(cockpit->CharaGrp(0)->character, list_.slots[0].chara);
  EXPECT_EQ(cockpit->CharaGrp(1)->colour_value, 3);
  hud::Cockpit_Destroy();
  BtlPcString_OfSlot(2)->Clear();
}

TEST_F(FighterLoadTest, QuickBattlePutsBothFightersInPlace) {
  ASSERT_TRUE(LoadQuickBattleFighters(battle::BtlState(), "demo_b", "demo_a"));
  EXPECT_STREQ(CharaSelectSlot_GetCharaName(0), "demo_b");
  EXPECT_STREQ(CharaSelectSlot_GetCharaName(1), "demo_a");
  for (int32_t side = 0; side < 2; ++side) {
    PLAYER_DATA* p = &BtlState().PlayerData[side];
    EXPECT_EQ(p->exist, 1);
    EXPECT_EQ(p->side, side);
    EXPECT_EQ(p->muki, side);  // facing each other
    EXPECT_EQ(p->pos_x, side == 0 ? -160 * 128 : 160 * 128);
    EXPECT_EQ(Btl_GetActiveFighter(side), p);
    EXPECT_TRUE(GetPlayerMoveList(p)->HasTable());
  }
  EXPECT_EQ(GetPlayerMoveList(&BtlState().PlayerData[0])->GetName(), "DEMO_B_MoveTable");
  EXPECT_FALSE(LoadQuickBattleFighters(battle::BtlState(), "demo_a", "nobody"));
}

// A move list's script lives as long as the list: loading the same move
// list again leaves the new script in place (the old list goes first), and
// releasing the fighters takes the script and its root entry out of the VM.
TEST_F(FighterLoadTest, MoveListScriptLivesAsLongAsItsList) {
  ASSERT_TRUE(LoadQuickBattleFighters(battle::BtlState(), "demo_a", "demo_b"));
  CSquirrel* vm = BattleScript_GetVM();
  ASSERT_NE(vm, nullptr);
  const auto in_root = [vm](const char* name) {
    return !Sqrat::RootTable(vm->GetVM()).GetSlot(name).IsNull();
  };
  ASSERT_TRUE(in_root("DEMO_A_MoveTable"));
  PLAYER_DATA* p = &BtlState().PlayerData[0];
  ASSERT_TRUE(LoadMoveList(p, MakeCharaScriptPath(0, "mv", 0, -1), "demo_a"));
  EXPECT_TRUE(in_root("DEMO_A_MoveTable"));
  EXPECT_GE(vm->FindScript("DEMO_A_MoveTable"), 0);
  EXPECT_TRUE(GetPlayerMoveList(p)->HasTable());
  ReleaseFighterScripts(battle::BtlState());
  EXPECT_FALSE(in_root("DEMO_A_MoveTable"));
  EXPECT_FALSE(in_root("DEMO_B_MoveTable"));
  EXPECT_EQ(vm->FindScript("DEMO_A_MoveTable"), -1);
  EXPECT_EQ(vm->FindScript("DEMO_B_MoveTable"), -1);
}

// A two-body pick on side 0 (bodies demo_a and demo_b) loads both bodies,
// in slots 0 and 2, each from its own folder; side 1 fights as usual.
TEST_F(FighterLoadTest, TwoBodyPickLoadsBothBodies) {
  CBtlCharaTable::Entry pair;
  pair.in_use = pair.valid = 1;
  pair.name_short = "demo_pair";  // has no folder of its own
  pair.pair_flag = 1;
  pair.pair_kind = 1;
  pair.pair_bodies[0] = 0;
  pair.pair_bodies[1] = 1;
  BtlCharaTable().entries.push_back(pair);
  g_CharaSelectSlot[0].chara = 2;
  list_.Build(battle::BtlState());
  ASSERT_EQ(list_.LoadCharaData(), 1);
  ASSERT_EQ(list_.LoadCharaScripts(), 1);
  EXPECT_TRUE(list_.Ready()) << list_.FailureReport();
  EXPECT_EQ(list_.slots[0].chara, 0);
  EXPECT_EQ(list_.slots[2].chara, 1);
  EXPECT_EQ(list_.slots[2].baseChara, 2);
  for (int32_t s : {0, 1, 2}) {
    EXPECT_TRUE(list_.loaded[s]) << s;
    EXPECT_EQ(BtlState().PlayerData[s].chara_data_set, CharaDataSet_Get(s)) << s;
    ASSERT_NE(GetFighterPalette(s), nullptr);
    EXPECT_FALSE(GetFighterPalette(s)->parts[0].empty()) << s;
  }
  EXPECT_FALSE(list_.loaded[3]);
  EXPECT_EQ(GetVsLoadingChara(), -1);  // only while a load runs
}

// Each occupied slot's sound list is read, then committed under its slot
// number with the opposing side's character in the request; an empty slot
// keeps no list, also none of an earlier battle.
TEST_F(FighterLoadTest, SoundListsCommitUnderTheirSlotsWithTheOpponent) {
  g_BtlSetting.SetMode(3, 0);
  list_.slots[0].chara = 1;  // demo_b on side 0, demo_a on side 1
  list_.slots[1].chara = 0;
  PlayerSE_MakeListTmp("demo_a", 2);  // a list an earlier battle left
  ASSERT_EQ(BtlPlayerSe_Register(2), 1);
  ASSERT_NE(SoundEffectManager().FindList("2"), nullptr);
  list_.MakeSoundLists();
  ASSERT_NE(BtlPlayerSe_GetSlot(0), nullptr);
  EXPECT_EQ(BtlPlayerSe_GetSlot(0)->path, "./data/demo_b/demo_b_se_list.txt");
  EXPECT_FALSE(BtlPlayerSe_GetSlot(0)->image.empty());
  ASSERT_EQ(list_.CommitSoundLists(), 1);
  CSoundEffect_Manager& manager = SoundEffectManager();
  EXPECT_NE(manager.FindList("0"), nullptr);
  EXPECT_NE(manager.FindList("1"), nullptr);
  EXPECT_EQ(manager.FindList("2"), nullptr) << "an empty slot keeps no list";
  // The last list committed was slot 1's: its opponent is slot 0's demo_b;
  // outside single play there is no arcade route position.
  EXPECT_EQ(GetSeListParam(30), 1);
  EXPECT_EQ(GetSeListParam(29), -1);
  EXPECT_EQ(list_.soundChoice[1], -1);  // the demo lists choose nothing
  for (int32_t s = 0; s < kBattleSlotCount; ++s) EXPECT_EQ(BtlPlayerSe_GetSlot(s), nullptr) << s;
  ASSERT_EQ(list_.LoadCharaData(), 1);
  for (int32_t s = 0; s < kBattleSlotCount; ++s) BtlPlayerSe_RemoveList(s);
  BtlPlayerSe_DeleteAll();
  g_BtlSetting = CBtlSetting{};
}

// The custom colour row follows the pick: a plain colour is eight times
// itself; a custom colour is the row of the team's profile table, for a
// two-body pick's body the pick's row.
TEST_F(FighterLoadTest, ColourRowComesFromTheTeamsProfile) {
  std::vector<uint8_t> table(64 * 8 * 8, 0);
  for (int32_t i = 0; i < 8; ++i) table[(1 * 8 + 1) * 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(10 + i);
  FighterLoad_SetCustomColorTable(1, table.data());
  list_.slots[0].color = 5;
  list_.slots[1].color = 43;  // custom slot 1 of character 1, team 1
  ASSERT_EQ(list_.LoadCharaData(), 1);
  for (int32_t s = 0; s < 2; ++s) {
    const FighterPalette* palette = GetFighterPalette(s);
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->customRowValid) << s;
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(palette->customRow[i], s == 0 ? 5 : 10 + i) << s << " @" << i;
  }
  // Without the profile's table the custom colour has an empty row.
  FighterLoad_SetCustomColorTable(1, nullptr);
  ASSERT_EQ(list_.LoadCharaData(), 1);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(GetFighterPalette(1)->customRow[i], 0) << i;
}

// In training the menu's command list is the dummy's: the side the player
// does not play. Other modes leave the list alone. A new load clears the
// fighters' talk balloons.
TEST_F(FighterLoadTest, TrainingLoadsTheDummysCommandList) {
  training::CommandList() = training::TrainingCommandList{};
  const CBtlSetting kept = g_BtlSetting;
  g_BtlSetting.SetMode(1, 8);
  ASSERT_EQ(list_.LoadCharaData(), 1);
  ASSERT_EQ(list_.LoadCharaScripts(), 1);
  EXPECT_EQ(training::CommandList().owner, -1);
  g_BtlSetting.SetMode(3, 0);
  g_BtlSetting.SetMainSide(1);
  BtlState().PlayerData[1].talk.SetText("left over", 60);  // the fighters start without a line
  ASSERT_EQ(list_.LoadCharaScripts(), 1);
  EXPECT_EQ(training::CommandList().owner, 0);
  EXPECT_EQ(BtlState().PlayerData[1].talk.remaining, 0);
  EXPECT_STREQ(BtlState().PlayerData[1].talk.text, "");
  g_BtlSetting = kept;
  training::CommandList() = training::TrainingCommandList{};
}

// In a lesson the opponent plays the lesson's AI: the lesson's own when it
// brings one, else the set's common one (the lesson enemy's own file, read
// once); the learner's slot loads its normal file. Without any lesson AI
// the opponent's slot loads its normal file too.
TEST_F(FighterLoadTest, LessonOpponentPlaysTheLessonsAi) {
  const CBtlSetting kept = g_BtlSetting;
  tutorial::CTutorialManager& lessons = tutorial::TutorialManager();
  lessons.Reset();
  const auto guardavg = [](int32_t slot) {
    const cpu::CBtlComFile* file = cpu::BtlCom_GetSlot(battle::BtlState(), slot)->GetFile();
    return file != nullptr && file->GetSkillSet() != nullptr ? file->GetSkillSet()->guardavg : -1;
  };
  g_BtlSetting.SetGameMode(4);
  g_BtlSetting.SetMainSide(0);
  lessons.SetLesson(2, 1);
  EXPECT_EQ(LoadSlotComFile(battle::BtlState(), 1, 1, 1, battle::BtlPlayerSettings{}), 1);
  EXPECT_TRUE(lessons.HasCommonComFile());
  EXPECT_EQ(guardavg(1), 60);  // the demo fighters' file
  EXPECT_EQ(lessons.LoadLessonComFile("./data/demo_b/demo_b_com_0.txt"), 0);  // kept from the first load

  const std::string own = "global_com_tmp <- { guardavg = 77, skill_list = [ { tag = \"Idle\", move_list = [] } ] };";
  lessons.SetLessonComFile(2, std::vector<uint8_t>(own.begin(), own.end()));
  EXPECT_EQ(LoadSlotComFile(battle::BtlState(), 1, 1, 1, battle::BtlPlayerSettings{}), 1);
  EXPECT_EQ(guardavg(1), 77);
  EXPECT_EQ(LoadSlotComFile(battle::BtlState(), 0, 0, 0, battle::BtlPlayerSettings{}), 1);  // the learner: its own file
  EXPECT_EQ(guardavg(0), 60);
  lessons.SetLesson(3, 1);  // a lesson without its own AI: the common one again
  EXPECT_EQ(LoadSlotComFile(battle::BtlState(), 1, 1, 1, battle::BtlPlayerSettings{}), 1);
  EXPECT_EQ(guardavg(1), 60);

  // A lesson enemy with no AI file: the opponent's normal file.
  lessons.Reset();
  lessons.SetLesson(0, 5);
  g_BtlSetting.SetGameMode(5);
  EXPECT_EQ(LoadSlotComFile(battle::BtlState(), 1, 1, 1, battle::BtlPlayerSettings{}), 1);
  EXPECT_FALSE(lessons.HasCommonComFile());
  EXPECT_EQ(guardavg(1), 60);
  EXPECT_EQ(LoadSlotComFile(battle::BtlState(), 1, 1, 7, battle::BtlPlayerSettings{}), 0);  // no such character
  lessons.Reset();
  g_BtlSetting = kept;
}

TEST_F(FighterLoadTest, AbortedLoadLoadsNothing) {
  FighterLoad_Abort();
  EXPECT_EQ(list_.LoadCharaData(), 0);
  EXPECT_FALSE(list_.loaded[0]);
}

TEST_F(FighterLoadTest, MissingMoveListLeavesAnUnboundScriptObject) {
  BtlCharaTable().entries[1].name_short = "nobody";
  ASSERT_EQ(list_.LoadCharaData(), 1);
  EXPECT_FALSE(list_.loaded[1]);  // no character data either
  PLAYER_DATA* p = &BtlState().PlayerData[1];
  EXPECT_FALSE(LoadMoveList(p, "./data/nobody/nobody_mv_0.txt", "nobody"));
  ASSERT_NE(GetPlayerMoveList(p), nullptr);
  EXPECT_FALSE(GetPlayerMoveList(p)->HasTable());
}

// The demo move table: the stick chooses stand, walk and jump; walking back
// is the other way for a fighter facing left; a jump shows the fall pose from
// the top of its arc and asks to stand once back on the ground. The fighter
// here is demo_b, the heavy one, with its own slower walk and lower jump.
TEST_F(FighterLoadTest, DemoMovesFollowTheStick) {
  ASSERT_EQ(list_.LoadCharaData(), 1);
  ASSERT_EQ(list_.LoadCharaScripts(), 1);
  PLAYER_DATA* p = &BtlState().PlayerData[1];
  p->muki = 1;  // facing left
  p->next_move.name = "Mv_Neutral";
  Change(p);
  EXPECT_EQ(PatternName(p), "Stand");
  Hold(p, 5);
  Phase(p, "Update");
  EXPECT_TRUE(p->next_move.name.empty());

  Hold(p, 6);  // forward, as the battle reads it after mirroring
  Phase(p, "Update");
  EXPECT_EQ(p->next_move.name, "Mv_WalkFront");
  Change(p);
  EXPECT_EQ(PatternName(p), "Walk");
  EXPECT_EQ(p->vec.words[0], -320);  // leftwards on the screen

  Hold(p, 4);
  Phase(p, "Update");
  EXPECT_EQ(p->next_move.name, "Mv_WalkBack");
  Change(p);
  EXPECT_EQ(PatternName(p), "WalkBack");
  EXPECT_EQ(p->vec.words[0], 256);

  Hold(p, 9);
  Phase(p, "Update");
  EXPECT_EQ(p->next_move.name, "Mv_JumpFront");
  Change(p);
  EXPECT_EQ(PatternName(p), "JumpUp");
  EXPECT_EQ(p->vec.words[0], -352);
  EXPECT_EQ(p->vec.words[2], -1104);
  EXPECT_EQ(p->vec.words[3], 56);
  // Rising: no change.
  p->pos_y = -5000;
  Phase(p, "Update");
  EXPECT_EQ(PatternName(p), "JumpUp");
  // The top of the arc: the fall pose.
  p->vec.words[2] = 0;
  Phase(p, "Update");
  EXPECT_EQ(PatternName(p), "JumpFall");
  EXPECT_TRUE(p->next_move.name.empty());
  // Touching the ground is the character data's: the falling frames land on
  // the landing pattern, which stands when it ends; until then the jump
  // stays, and standing it gives the ground moves back.
  p->pos_y = 0;
  p->vec.words[2] = 300;
  Phase(p, "Update");
  EXPECT_TRUE(p->next_move.name.empty());
  const Mrv6Frame* fall = p->anim.GetFrame(-1, -1);
  ASSERT_NE(fall, nullptr);
  EXPECT_EQ(fall->image.flags_ex & _FrameFlagEx_ChakutiEnd, _FrameFlagEx_ChakutiEnd);
  EXPECT_EQ(fall->image.landing_target, p->FindPatternIndex("Land", -1));
  Chara_SetPattern(p, p->FindPatternIndex("Land", -1), 0);
  Phase(p, "Update");
  EXPECT_TRUE(p->next_move.name.empty());
  Chara_SetPattern(p, p->FindPatternIndex("Stand", -1), 0);
  Phase(p, "Update");
  EXPECT_EQ(p->next_move.name, "Mv_Neutral");
  Change(p);
  EXPECT_EQ(PatternName(p), "Stand");
  EXPECT_EQ(p->vec.words[2], 0);
  EXPECT_EQ(p->vec.words[3], 0);
  EXPECT_TRUE(battle::Btl_GlobalStatusStack().IsEmpty());
}

}  // namespace
