// The battle preparation's match rules: the arcade route's stage of the
// coming battle, the match music, and the computer opponent a route battle
// is set up with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_game_folder.h"
#include "battle/battle_choices.h"
#include "battle/battle_setup.h"
#include "battle/battle_start_setup.h"
#include "battle/objects/chara_data.h"
#include "battle/battle_words.h"
#include "battle/data/chara_table.h"
#include "battle/data/stage_table.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/script_host.h"
#include "battle/records/battle_version.h"
#include "battle/records/records_state.h"
#include "core/random.h"
#include "online/online_state.h"
#include "save/replay_players.h"
#include "save/replay_store.h"
#include "save/sys_save_data.h"
#include "scene/scene_control.h"
#include "save/sysdata_settings.h"
#include "select/battle_slot_list.h"
#include "select/chara_select.h"
#include "select/net_match_selection.h"
#include "talk/talk.h"
#include "vs_screen/ac_map_resource.h"
#include "vs_screen/battle_prep.h"
#include "training/net_training_wait.h"
#include "battle/battle_state.h"
#include "battle/headless_hosts.h"
#include "battle/view.h"
#include "support/scene_context_fixture.h"
#include "support/select_rules.h"
#include "support/sys_data.h"
#include "support/talk_system.h"

using namespace vs_screen;
using namespace battle;
using namespace core;

namespace {

// The lessons as the preparation asks them: counted, with no choice of
// stage or music.
class CountedLessons : public LessonBattleStart {
 public:
  void Begin() override { ++begun; }
  bool StageAndMusic(int32_t* /*stage*/, int32_t* /*music*/) override {
    ++asked;
    return false;
  }
  int32_t begun = 0;
  int32_t asked = 0;
};

CountedLessons& Lessons() {
  static CountedLessons lessons;
  return lessons;
}

// The wait line the pass draws over itself, counted.
struct CountedWaitLine : online::VsScreenWaitLine {
  void DrawOverVsScreen() override { ++drawn; }
  int32_t drawn = 0;
};

// The shell builds one preparation scene for the run; these tests share one
// likewise.
BattlePrepScene& BattlePreparationScene() {
  static online::NoWaitUnderVsScreen no_wait;
  static BattlePrepScene scene(test_support::UnbrokenSession(), BattleView(BtlState()), BtlState(),
                               test_support::TestSysData(), Lessons(),
                               test_support::PlainSelectRules(), test_support::TestTalk(), FramePauseAccess{}, nullptr,
                               no_wait);
  return scene;
}

constexpr const char* kCharaTable = R"(Chara_Table <- { Status = [
  { name_short = "c0", name_long = "L0", name_str = "S0", bgm = 21 },
  { name_short = "c1", name_long = "L1", name_str = "S1", bgm = 22 },
  { name_short = "c2", name_long = "L2", name_str = "S2", bgm = 23 },
], SelectTable = [[0, 1, 2]], SelectDefault = [0, 1] };)";

class BattlePrepRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_info_[0] = BtlState().BtlPcInfo[0];
    saved_info_[1] = BtlState().BtlPcInfo[1];
    saved_setting_ = g_BtlSetting;
    saved_choices_ = BtlState().BtlChoices;
    folder_.Put("System/BtlCharaTbl.txt", kCharaTable);
    CSquirrel vm(1024);
    ASSERT_TRUE(CBtlCharaTable_Load(&BtlCharaTable(), &vm));
    g_BtlSceneWords = BtlSceneWords{};
    g_BtlSceneWords.active_player = 1;
    g_BtlSetting.SetMode(0, kSinglePlayNormal);
    CBtlStageTable& route = BtlState().BtlPcInfo[1].stage_route;
    route.loaded = 1;
    route.count = 3;
    for (int32_t i = 0; i < 3; ++i) {
      route.entries[i].Init();
      route.entries[i].number = i + 1;
      route.entries[i].enemy = i;
      route.entries[i].bgm = i == 1 ? 40 : -1;
    }
    BtlState().BtlPcInfo[1].route_index = 1;
    BtlState().BtlChoices = BtlChoices{};
  }
  void TearDown() override {
    BattlePrep_Abort();
    CBtlCharaTable_Release(&BtlCharaTable());
    BtlState().BtlPcInfo[0] = saved_info_[0];
    BtlState().BtlPcInfo[1] = saved_info_[1];
    g_BtlSetting = saved_setting_;
    BtlState().BtlChoices = saved_choices_;
    g_BtlSceneWords = BtlSceneWords{};
  }
  TempGameFolder folder_;
  CBtlPcInfo saved_info_[2];
  CBtlSetting saved_setting_;
  BtlChoices saved_choices_;
};

TEST_F(BattlePrepRulesTest, TheRouteStageIsTheActivePlayersCurrentOneWhereThereIsOne) {
  struct Case {
    int32_t mode, kind, index, loaded;
    int32_t want;  // the entry's number, 0 for none
  };
  const Case cases[] = {
      {0, kSinglePlayNormal, 1, 1, 2},      {0, kSinglePlayScoreAttack, 2, 1, 3},
      {0, kSinglePlaySurvival, 2, 1, 1},    {0, kSinglePlayTrainingAC, 1, 1, 0},
      {1, kSinglePlayNormal, 1, 1, 0},      {0, kSinglePlayNormal, 3, 1, 0},
      {0, kSinglePlayNormal, -1, 1, 0},     {0, kSinglePlayNormal, 0, 0, 0},
  };
  for (const Case& c : cases) {
    g_BtlSetting.SetMode(c.mode, c.kind);
    BtlState().BtlPcInfo[1].route_index = c.index;
    BtlState().BtlPcInfo[1].stage_route.loaded = c.loaded;
    const CBtlStageEntry* entry = GetCurrentRouteStage(BattleView(BtlState()));
    EXPECT_EQ(entry != nullptr ? entry->number : 0, c.want) << c.mode << " " << c.kind << " " << c.index;
  }
}

// Arcade play shows no rules version; every other battle the data's own.
TEST_F(BattlePrepRulesTest, ArcadeShowsNoRulesVersionAndEveryOtherBattleTheDatas) {
  const BtlVersion saved = BtlState().file_version;
  BtlState().file_version = BtlVersion{1, 2, 3};
  struct Case {
    int32_t mode, kind, major;
  };
  const Case cases[] = {{0, kSinglePlayNormal, 0}, {0, kSinglePlayScoreAttack, 1}, {1, kSinglePlayNone, 1},
                        {4, kSinglePlayNone, 1}};
  for (const Case& c : cases) {
    BtlVersion_Set(9, 9, 9);
    g_BtlSetting.SetMode(c.mode, c.kind);
    BattlePrep_SettleRuleVersion(BattleView(BtlState()));
    EXPECT_EQ(BtlVersion_Get().major, c.major) << c.mode << "/" << c.kind;
    if (c.major != 0) {
      EXPECT_EQ(BtlVersion_Get().minor, 2);
      EXPECT_EQ(BtlVersion_Get().patch, 3);
    }
  }
  BtlState().file_version = saved;
  BtlVersion_RestoreFile();
}

// A stored replay plays under the battle data version its header kept;
// bytes out of range give none, and a replay file (no stored header) the
// program's own.
TEST_F(BattlePrepRulesTest, AStoredReplayPlaysUnderTheVersionItsHeaderKept) {
  const BtlVersion saved = BtlState().file_version;
  BtlState().file_version = BtlVersion{1, 2, 3};
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  struct Case {
    uint32_t header_version;
    uint8_t byte4, byte5;
    int32_t major, minor, patch;
  };
  const Case cases[] = {
      {save::kRepDataHeaderVersion, 12, 0x34, 12, 3, 4},
      {save::kRepDataHeaderVersion, 99, 0x99, 99, 9, 9},
      {save::kRepDataHeaderVersion, 100, 0x00, 0, 0, 0},
      {save::kRepDataHeaderVersion, 5, 0xA0, 0, 0, 0},  // byte 5 above 159
      {save::kRepDataHeaderVersion, 5, 0x3A, 0, 0, 0},  // last digit 10
      {0, 12, 0x34, 1, 2, 3},                           // a file's playback
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> header(save::kRepDataHeaderBytes, 0);
    header[0] = static_cast<uint8_t>(c.header_version);
    header[4] = c.byte4;
    header[5] = c.byte5;
    save::ReplayPlayers_StartFromSlot(header.data());
    BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
    BtlVersion_Set(7, 7, 7);
    BattlePrep_SettleRuleVersion(BattleView(BtlState()));
    const BtlVersion v = BtlVersion_Get();
    EXPECT_EQ(v.major * 100 + v.minor * 10 + v.patch, c.major * 100 + c.minor * 10 + c.patch)
        << int(c.byte4) << " " << int(c.byte5);
    BtlState().BtlSessionWords.replay_mode = 0;
    save::ReplayPlayers_Restore();
  }
  // Not playing back: the data's own, whatever the last playback held.
  BattlePrep_SettleRuleVersion(BattleView(BtlState()));
  EXPECT_EQ(BtlVersion_Get().major, 1);
  BtlState().file_version = saved;
  BtlVersion_RestoreFile();
}

TEST_F(BattlePrepRulesTest, TheMatchMusicComesFromTheRouteElseThePlayersChoice) {
  EXPECT_EQ(GetMatchBgm(BattleView(BtlState())), 40);
  BtlState().BtlPcInfo[1].route_index = 0;
  EXPECT_EQ(GetMatchBgm(BattleView(BtlState())), -1) << "the stage's own -1 too";
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  EXPECT_EQ(GetMatchBgm(BattleView(BtlState())), -1) << "no choice made";
  BtlState().BtlChoices.select_bgm = 7;
  EXPECT_EQ(GetMatchBgm(BattleView(BtlState())), 7);
  BtlState().BtlChoices.entry = 2;
  EXPECT_EQ(GetMatchBgm(BattleView(BtlState())), -1) << "a challenger's battle";
}

// The preparation reads the battle it is handed, not whichever record is
// current: another battle's choice is that battle's music.
TEST_F(BattlePrepRulesTest, TheMatchMusicIsTheHandedBattlesChoice) {
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  BtlState().BtlChoices.select_bgm = 7;
  auto other = std::make_unique<BattleState>(HeadlessHosts());
  other->BtlChoices.select_bgm = 23;
  EXPECT_EQ(GetMatchBgm(BattleView(*other)), 23);
  other->BtlChoices.entry = 2;
  EXPECT_EQ(GetMatchBgm(BattleView(*other)), -1) << "that battle's challenger";
  EXPECT_EQ(GetMatchBgm(BattleView(BtlState())), 7);
}

// A route battle: the other side becomes the computer with the route's
// opponent in a colour of its own, and the stage's music or, when the stage
// asks for none, the opponent's theme.
TEST_F(BattlePrepRulesTest, ARouteBattleSetsTheComputerOpponentAndItsMusic) {
  struct Case {
    int32_t kind, index, enemy, music;
  };
  const Case cases[] = {
      {kSinglePlayNormal, 1, 1, 40},
      {kSinglePlayNormal, 2, 2, 23},
      {kSinglePlayScoreAttack, 1, 1, 22},
  };
  for (const Case& c : cases) {
    g_BtlSetting.SetMode(0, c.kind);
    BtlState().BtlPcInfo[1].route_index = c.index;
    selection::CharaSelectSlot_SetChara(1, 0);
    selection::CharaSelectSlot_SetColor(1, 0);
    selection::CharaSelectSlot_SetKind(0, 0);
    selection::CharaSelectSlot_SetChara(0, c.enemy);
    selection::CharaSelectSlot_SetColor(0, 0);
    BattlePrep_Abort();
    SceneEntryCode = 1;
    BattlePreparationScene().Update();
    EXPECT_EQ(selection::CharaSelectSlot_GetKind(0), 1) << c.index;
    EXPECT_EQ(selection::CharaSelectSlot_GetChara(0), c.enemy) << c.index;
    EXPECT_EQ(BtlState().BtlPcInfo[0].chara_no, c.enemy) << c.index;
    EXPECT_EQ(BattleBgmNumber_Get(), c.music) << c.kind << " " << c.index;
  }
}

// A lesson's pass (both lesson modes) starts the chosen lesson once and asks
// the lessons for their stage and music; other passes leave the lessons
// alone.
TEST_F(BattlePrepRulesTest, OnlyALessonsPassStartsTheLesson) {
  struct Case {
    int32_t mode;
    int32_t begun;
  };
  for (const Case& c : {Case{4, 1}, Case{5, 1}, Case{1, 0}, Case{0, 0}}) {
    g_BtlSetting.SetMode(c.mode, c.mode == 0 ? kSinglePlayNormal : kSinglePlayNone);
    Lessons() = CountedLessons{};
    BattlePrep_Abort();
    SceneEntryCode = 1;
    BattlePreparationScene().Update();
    EXPECT_EQ(Lessons().begun, c.begun) << c.mode;
    EXPECT_EQ(Lessons().asked, c.begun) << c.mode;
  }
}

// The game page's subtitle switch reaches the battle the preparation sets
// up, where the fighters' scripts ask for it.
TEST_F(BattlePrepRulesTest, TheSubtitleSwitchOfTheGamePageGoesToTheBattle) {
  uint8_t& option_c = test_support::TestSysData().option_c;
  const uint8_t saved = option_c;
  g_BtlSetting.SetMode(1, 0);
  for (const auto& [option, subtitles] : {std::pair<uint8_t, uint8_t>{0, 0}, {1, 1}, {7, 1}, {0, 0}}) {
    option_c = option;
    BattlePrep_Abort();
    SceneEntryCode = 1;
    BattlePreparationScene().Update();
    EXPECT_EQ(BtlState().BtlChoices.subtitles, subtitles) << int{option};
  }
  option_c = saved;
}

// A network match's music is what its session agreed (the match's in
// matchmaking, the room's in a room battle) when that is not 0.
TEST_F(BattlePrepRulesTest, ANetworkMatchPlaysTheAgreedMusic) {
  g_BtlSetting.SetMode(1, 0);
  BtlState().BtlChoices.select_bgm = 12;
  const BtlSessionWords session = BtlState().BtlSessionWords;
  selection::NetAgreedMusic& agreed = selection::NetAgreedMusic_Get();
  agreed.match_bgm = 30;
  agreed.room_bgm = 31;
  struct Case {
    uint8_t online;
    int32_t kind, expected;
  };
  const Case cases[] = {{0, 1, 12}, {1, 1, 30}, {1, 2, 31}};
  for (const Case& c : cases) {
    BtlState().BtlSessionWords.online = c.online;
    BtlState().BtlSessionWords.network_kind = c.kind;
    EXPECT_EQ(GetMatchBgm(BattleView(BtlState())), c.expected) << int{c.online} << " " << c.kind;
  }
  agreed.match_bgm = 0;
  BtlState().BtlSessionWords.network_kind = 1;
  EXPECT_EQ(GetMatchBgm(BattleView(BtlState())), 12);
  agreed = selection::NetAgreedMusic{};
  BtlState().BtlSessionWords = session;
}

TEST_F(BattlePrepRulesTest, AMirrorRouteBattleNeverWearsThePlayersColour) {
  // The player (side 1) decided fighter 1 in colour 0; its pick record is
  // locked, the opponent's still names whom it held before.
  selection::g_CharaSelectPlayer[1] = selection::CharaSelectPlayer{};
  selection::g_CharaSelectPlayer[1].chara = 1;
  selection::g_CharaSelectPlayer[1].color = 0;
  selection::g_CharaSelectPlayer[1].locked = 1;
  selection::g_CharaSelectPlayer[0] = selection::CharaSelectPlayer{};
  selection::g_CharaSelectPlayer[0].chara = 0;
  selection::CharaSelectSlot_SetChara(1, 1);
  selection::CharaSelectSlot_SetColor(1, 0);
  BtlState().BtlPcInfo[1].route_index = 1;  // the route's opponent: fighter 1, no colour of its own
  for (int32_t seed = 1; seed <= 8; ++seed) {
    RandGen_Seed(GetMasterRandGen(), seed);
    BattlePrep_Abort();
    SceneEntryCode = 1;
    BattlePreparationScene().Update();
    ASSERT_EQ(selection::CharaSelectSlot_GetChara(0), 1);
    EXPECT_NE(selection::CharaSelectSlot_GetColor(0), 0) << seed;
  }
  // Without a route stage the select's opponent stays, in another colour.
  BtlState().BtlPcInfo[1].stage_route.loaded = 0;
  selection::CharaSelectSlot_SetChara(0, 1);
  selection::CharaSelectSlot_SetColor(0, 0);
  BattlePrep_Abort();
  SceneEntryCode = 1;
  BattlePreparationScene().Update();
  EXPECT_EQ(selection::CharaSelectSlot_GetChara(0), 1);
  EXPECT_NE(selection::CharaSelectSlot_GetColor(0), 0);
  selection::g_CharaSelectPlayer[0] = selection::CharaSelectPlayer{};
  selection::g_CharaSelectPlayer[1] = selection::CharaSelectPlayer{};
}

// The demonstration picks its fighters at random: when both are the same
// fighter they wear two colours, whatever the last select left in its
// pick records.
TEST_F(BattlePrepRulesTest, ADemonstrationsMirrorMatchWearsTwoColours) {
  CBtlCharaTable_Release(&BtlCharaTable());
  folder_.Put("System/BtlCharaTbl.txt", R"(Chara_Table <- { Status = [
  { name_short = "c0", name_long = "L0", name_str = "S0", bgm = 21 },
], SelectTable = [[0]], SelectDefault = [0, 0] };)");
  CSquirrel vm(1024);
  ASSERT_TRUE(CBtlCharaTable_Load(&BtlCharaTable(), &vm));
  // What a finished select leaves: both records unlocked, or the player's
  // locked on another fighter.
  for (const int32_t stale_lock : {0, 1}) {
    for (selection::CharaSelectPlayer& pick : selection::g_CharaSelectPlayer) pick = selection::CharaSelectPlayer{};
    selection::g_CharaSelectPlayer[0].chara = 2;
    selection::g_CharaSelectPlayer[0].locked = stale_lock;
    static DemoVsScene demo(test_support::UnbrokenSession(), BattleView(BtlState()), BtlState(), test_support::TestSysData(),
                            test_support::PlainSelectRules(), FramePauseAccess{});
    BattlePrep_Abort();
    SceneEntryCode = 1;
    demo.Update();
    ASSERT_EQ(selection::CharaSelectSlot_GetChara(0), 0);
    ASSERT_EQ(selection::CharaSelectSlot_GetChara(1), 0);
    EXPECT_NE(selection::CharaSelectSlot_GetColor(0), selection::CharaSelectSlot_GetColor(1)) << stale_lock;
    EXPECT_EQ(BtlState().BtlPcInfo[0].colour, selection::CharaSelectSlot_GetColor(0));
    EXPECT_EQ(BtlState().BtlPcInfo[1].colour, selection::CharaSelectSlot_GetColor(1));
    BattlePrep_Abort();
  }
  for (selection::CharaSelectPlayer& pick : selection::g_CharaSelectPlayer) pick = selection::CharaSelectPlayer{};
}

// The options hold one VS skip switch for offline matches and one for
// online ones: each counts only for its own kind of match.
TEST_F(BattlePrepRulesTest, TheVsSkipOptionOfTheMatchsKindSkips) {
  const std::unique_ptr<save::sysdata::SysSaveData> data = save::sysdata::NewRecord();
  uint8_t* settings = data->settings;
  const BtlSessionWords session = BtlState().BtlSessionWords;
  struct Case {
    uint8_t offline_switch, online_switch, online;
    bool skips;
  };
  const Case cases[] = {
      {0, 0, 0, false}, {1, 0, 0, true}, {0, 1, 0, false}, {1, 0, 1, false}, {0, 1, 1, true}, {1, 1, 1, true},
  };
  for (const Case& c : cases) {
    settings[save::sysdata::kSetVsSkipOffline] = c.offline_switch;
    settings[save::sysdata::kSetVsSkipOnline] = c.online_switch;
    BtlState().BtlSessionWords.online = c.online;
    EXPECT_EQ(BattlePrep_VsSkipOptionOn(BattleView(BtlState()), *data), c.skips)
        << int{c.offline_switch} << int{c.online_switch} << " online " << int{c.online};
  }
  BtlState().BtlSessionWords = session;
}

// A match fought again over the fighters the last battle left loaded goes
// from its own state straight to the finish, without the VS screen or a
// loader, resets the fighters after the fade and starts the battle; the
// flag holds for that pass only.
TEST_F(BattlePrepRulesTest, AKeptLoadedPassResetsTheFightersAndStartsTheBattleWithoutLoading) {
  g_BtlSetting.SetMode(1, 0);
  for (int32_t side = 0; side < 2; ++side) {
    BtlState().PlayerData[side].exist = 1;
    BtlState().PlayerData[side].sp_gauge.value = 7000;
    BtlState().BtlActiveFighter[side] = &BtlState().PlayerData[side];
    BtlStart_SetFighterLoaded(side, true);
  }
  BattlePrep_SetKeepLoaded(true);
  SceneEntryCode = 1;
  scene::g_SceneControl.scene_no = scene::scene_no::kVsScreen;
  std::vector<int32_t> states;
  for (int32_t frame = 0; frame < 200 && scene::g_SceneControl.scene_no == scene::scene_no::kVsScreen; ++frame) {
    BattlePreparationScene().Update();
    const int32_t state = BattlePrep_GetState();
    if (states.empty() || states.back() != state) states.push_back(state);
  }
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kBattle);
  // The entry's own frame steps on from the kept state to the finish.
  EXPECT_EQ(states, (std::vector<int32_t>{kPrepFinish, kPrepFadeOut, kPrepEndWait, kPrepResetKept, kPrepReady}));
  EXPECT_EQ(BtlState().PlayerData[0].sp_gauge.value, 0);
  EXPECT_EQ(BtlState().PlayerData[1].sp_gauge.value, 0);
  EXPECT_FALSE(BattlePrep_IsKeepLoaded());
  for (int32_t side = 0; side < 2; ++side) {
    BtlState().PlayerData[side].exist = 0;
    BtlState().BtlActiveFighter[side] = nullptr;
    BtlStart_SetFighterLoaded(side, false);
  }
}

// The rematch's hand-over: the win demo's words ask for a pass over the
// fighters the match left loaded (a battle that has run has rebuilt them,
// so they carry no loaded mark, only their character data). The pass
// fights again without loading, marks them to be rebuilt as freshly loaded
// ones, and the words hold for that pass only.
TEST_F(BattlePrepRulesTest, TheCallersKeepLoadedWordStartsAPassOverTheFightersTheMatchLeft) {
  g_BtlSetting.SetMode(1, 0);
  battle::CCharaDataSet data_sets[2];
  for (int32_t side = 0; side < 2; ++side) {
    BtlState().PlayerData[side].exist = 1;
    BtlState().PlayerData[side].chara_data_set = &data_sets[side];
    BtlState().BtlActiveFighter[side] = &BtlState().PlayerData[side];
    BtlStart_SetFighterLoaded(side, false);
  }
  scene::g_SceneWords.vs_start_words[0] = 1;
  scene::g_SceneWords.vs_start_words[1] = 1;
  SceneEntryCode = 1;
  scene::g_SceneControl.scene_no = scene::scene_no::kVsScreen;
  BattlePreparationScene().Update();
  EXPECT_EQ(scene::g_SceneWords.vs_start_words[0], 0);
  EXPECT_EQ(scene::g_SceneWords.vs_start_words[1], 0);
  EXPECT_EQ(BattlePrep_GetState(), kPrepFinish) << "no VS screen, no loader";
  for (int32_t frame = 0; frame < 200 && scene::g_SceneControl.scene_no == scene::scene_no::kVsScreen; ++frame)
    BattlePreparationScene().Update();
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kBattle);
  for (int32_t side = 0; side < 2; ++side) {
    EXPECT_TRUE(BtlStart_IsFighterLoaded(side)) << side << ": the battle's set-up rebuilds it";
    BtlState().PlayerData[side].exist = 0;
    BtlState().PlayerData[side].chara_data_set = nullptr;
    BtlState().BtlActiveFighter[side] = nullptr;
    BtlStart_SetFighterLoaded(side, false);
  }
  // The next caller that writes no words gets a pass that loads.
  SceneEntryCode = 1;
  scene::g_SceneControl.scene_no = scene::scene_no::kVsScreen;
  BattlePreparationScene().Update();
  EXPECT_LE(BattlePrep_GetState(), kPrepResourceWait);
  BattlePrep_Abort();
}

// The talk-only word: a pass without the VS screen, read and cleared on
// entry. A talk request that comes with it makes the pass the talk's (the
// talk its requester started is kept for the battle to play); a request
// that comes without it (left over from a pass that never ran) is dropped
// with its talk, so that no later battle plays it.
TEST_F(BattlePrepRulesTest, TheTalkOnlyWordSkipsTheVsScreenAndCarriesTheTalkRequest) {
  g_BtlSetting.SetMode(0, 0);
  test_support::TestTalk().Create(0);
  scene::ApplySceneChange(test_support::TestTalk().RequestTalkSceneDefault());
  ASSERT_EQ(scene::g_SceneWords.vs_start_words[0], 1);
  ASSERT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kVsScreen);
  BattlePreparationScene().Update();
  EXPECT_TRUE(BattlePrep_IsTalkOnly());
  EXPECT_EQ(scene::g_SceneWords.vs_start_words[0], 0);
  EXPECT_TRUE(test_support::TestTalk().IsTalkSceneRequested());
  EXPECT_EQ(test_support::TestTalk().GetTalkKind(), talk::kTalkKindDefault);
  EXPECT_NE(test_support::TestTalk().Controller(), nullptr);
  BattlePrep_Abort();

  test_support::TestTalk().Create(0);
  scene::ApplySceneChange(test_support::TestTalk().RequestTalkSceneDefault());
  scene::g_SceneWords.vs_start_words[0] = 0;
  BattlePreparationScene().Update();
  EXPECT_FALSE(BattlePrep_IsTalkOnly()) << "the VS screen's pass";
  EXPECT_FALSE(test_support::TestTalk().IsTalkSceneRequested());
  EXPECT_EQ(test_support::TestTalk().Controller(), nullptr);
  BattlePrep_Abort();
}

namespace {

// The session's link as the guest sees it: the host answers the guest's
// ready packet, or never says a word.
class AnsweringHost : public NetStartLink {
 public:
  explicit AnsweringHost(bool answers) : answers_(answers) {}
  bool Synchronising() override { return false; }
  void Send(const std::vector<uint8_t>& packet) override {
    sent.push_back(packet);
    if (answers_ && packet == std::vector<uint8_t>{kNetStartGuestReady, 0}) inbox_.push_back({kNetStartHostGo, 0});
  }
  bool Receive(std::vector<uint8_t>* packet) override {
    if (inbox_.empty()) return false;
    *packet = inbox_.back();
    inbox_.pop_back();
    return true;
  }
  bool PacerReady() override { return true; }
  std::vector<std::vector<uint8_t>> sent;

 private:
  bool answers_;
  std::vector<std::vector<uint8_t>> inbox_;
};

}  // namespace

// An online pass hands over to the battle only once both machines agreed
// to start; a host that never answers makes the pass give up at the limit
// and leave the session for the title, with no battle. Either way the pass
// draws the line of a wait under it on each of its frames.
TEST_F(BattlePrepRulesTest, AnOnlinePassBeginsOnlyOnceTheStartIsAgreed) {
  const int32_t saved_side = online::NetLocalSide;
  for (bool answers : {true, false}) {
    g_BtlSetting.SetMode(1, 0);
    for (int32_t side = 0; side < 2; ++side) {
      BtlState().PlayerData[side].exist = 1;
      BtlState().BtlActiveFighter[side] = &BtlState().PlayerData[side];
      BtlStart_SetFighterLoaded(side, true);
    }
    BtlState().BtlSessionWords.online = 1;
    BtlState().BtlSessionWords.network_kind = 1;
    // The hand-over's online words, which the battle's set-up takes its
    // match kind from.
    online::NetOnline_BeginBattle(1, kNetMatchCasual, 1);
    AnsweringHost link(answers);
    CountedWaitLine wait_line;
    BattlePrepScene online_preparation(test_support::UnbrokenSession(), BattleView(BtlState()), BtlState(),
                                       test_support::TestSysData(), Lessons(),
                                       test_support::PlainSelectRules(), test_support::TestTalk(), FramePauseAccess{},
                                       &link, wait_line);
    BattlePrep_SetKeepLoaded(true);
    SceneEntryCode = 1;
    scene::g_SceneControl.scene_no = scene::scene_no::kVsScreen;
    int32_t frames = 0;
    int32_t ready_frames = 0;
    for (; frames < 1000 && scene::g_SceneControl.scene_no == scene::scene_no::kVsScreen; ++frames) {
      online_preparation.Update();
      if (BattlePrep_GetState() == kPrepReady) ++ready_frames;
    }
    EXPECT_EQ(link.sent.front(), (std::vector<uint8_t>{kNetStartGuestReady, 0})) << answers;
    // The line of a wait under the pass is drawn on every frame of it, the
    // last one too.
    EXPECT_EQ(wait_line.drawn, frames) << answers;
    if (answers) {
      EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kBattle);
      EXPECT_LE(ready_frames, 2);
    } else {
      EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kTitle);
      EXPECT_GT(ready_frames, kNetStartLimitFrames);
    }
    BtlState().BtlSessionWords.online = 0;
    BtlState().BtlSessionWords.network_kind = 0;
    online::NetOnline_EndBattle();
    for (int32_t side = 0; side < 2; ++side) {
      BtlState().PlayerData[side].exist = 0;
      BtlState().BtlActiveFighter[side] = nullptr;
      BtlStart_SetFighterLoaded(side, false);
    }
  }
  online::NetLocalSide = saved_side;
}

// As a room's battle begins, a member listed to watch it (third or later
// in the room's list) has the room's input display started afresh; one of
// the two players, or a battle that is not a room's, leaves it alone.
TEST_F(BattlePrepRulesTest, ARoomsListedWatcherStartsTheInputDisplayAsTheBattleBegins) {
  const int32_t saved_side = online::NetLocalSide;
  const struct {
    const char* what;
    int32_t network_kind;
    int32_t place;
    bool started;
  } cases[] = {
      {"a watcher listed third", 2, 2, true},
      {"the room's first player", 2, 0, false},
      {"a matchmaking battle", 1, 2, false},
  };
  for (const auto& c : cases) {
    g_BtlSetting.SetMode(1, 0);
    for (int32_t side = 0; side < 2; ++side) {
      BtlState().PlayerData[side].exist = 1;
      BtlState().BtlActiveFighter[side] = &BtlState().PlayerData[side];
      BtlStart_SetFighterLoaded(side, true);
    }
    BtlState().BtlSessionWords.online = 1;
    BtlState().BtlSessionWords.network_kind = c.network_kind;
    online::NetOnline_BeginBattle(c.network_kind, 0, c.place < 2 ? c.place : -1);
    // The room in its battle phase, the local member at its place.
    online::NetSceneKind = 24;
    for (int32_t i = 0; i < 3; ++i) online::g_NetRoom.member_ids[i] = static_cast<uint16_t>(5 + i);
    online::g_NetRoom.member_count = 3;
    online::g_NetRoom.local_member_id = static_cast<uint16_t>(5 + c.place);
    training::InputDisplay_Clear();
    BattlePrep_SetKeepLoaded(true);
    SceneEntryCode = 1;
    scene::g_SceneControl.scene_no = scene::scene_no::kVsScreen;
    for (int32_t frame = 0; frame < 200 && scene::g_SceneControl.scene_no == scene::scene_no::kVsScreen; ++frame)
      BattlePreparationScene().Update();
    EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kBattle) << c.what;
    EXPECT_EQ(training::InputDisplay().active, c.started ? 1 : 0) << c.what;
    EXPECT_EQ(training::InputDisplay().room_records, c.started ? 1 : 0) << c.what;
    training::InputDisplay_Clear();
    online::ResetNetOnlineState();
    online::g_NetRoom = online::NetRoomState{};
    BtlState().BtlSessionWords.online = 0;
    BtlState().BtlSessionWords.network_kind = 0;
    for (int32_t side = 0; side < 2; ++side) {
      BtlState().PlayerData[side].exist = 0;
      BtlState().BtlActiveFighter[side] = nullptr;
      BtlStart_SetFighterLoaded(side, false);
    }
  }
  online::NetLocalSide = saved_side;
}

// Asked to keep fighters that are not there, the pass loads them as any
// pass does.
TEST_F(BattlePrepRulesTest, AKeptLoadedPassWithoutLoadedFightersLoadsThem) {
  g_BtlSetting.SetMode(1, 0);
  BattlePrep_SetKeepLoaded(true);
  SceneEntryCode = 1;
  BattlePreparationScene().Update();
  EXPECT_FALSE(BattlePrep_IsKeepLoaded());
  EXPECT_NE(BattlePrep_GetState(), kPrepKeepLoaded);
  EXPECT_LE(BattlePrep_GetState(), kPrepResourceWait);
}

// Nothing loads the route map's pictures: the set stays empty, and the end
// of a pass releases it without harm, as often as it comes.
TEST(AcMapResourceTest, StaysEmptyAndReleasesHarmlessly) {
  CAcMapResource& map = AcMapResource();
  EXPECT_EQ(map.IsLoaded(), 0);
  map.bindCount = 3;
  map.frames = 9;
  map.Release();
  map.Release();
  EXPECT_EQ(map.IsLoaded(), 0);
  EXPECT_EQ(map.bindCount, 0);
  EXPECT_EQ(map.frames, 0);
  EXPECT_EQ(map.mapSheet.cut_data, nullptr);
  BattlePrep_Abort();
  EXPECT_EQ(map.IsLoaded(), 0);
}

}  // namespace
