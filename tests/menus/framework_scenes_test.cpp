// The scenes between battles: the mode dispatch table, the music volume, the
// loader scenes 18 to 20, the tutorial menu and the continue script driver,
// over the plain main menu, arcade, end-of-run screens and lesson launcher
// they run.
#include "menus/framework_scenes.h"
#include "menus/unlock_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_game_folder.h"
#include "support/queued_quads.h"
#include "support/lesson_selection.h"
#include "support/scene_context_fixture.h"
#include "scene/scene_step.h"
#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_device.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "support/temp_game_folder.h"
#include "support/talk_system.h"
#include "battle/data/chara_table.h"
#include "battle/side_timer.h"
#include "core/settings.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/perf_timer.h"
#include "scene/credit_service.h"
#include "core/main_script_vm.h"
#include "save/achievement_queue.h"
#include "save/sys_save_data.h"
#include "match/continue_scene.h"
#include "menus/arcade.h"
#include "menus/arcade_menu.h"
#include "menus/ending_scenes.h"
#include "menus/main_menu.h"
#include "scene/not_built.h"
#include "scene/now_loading.h"
#include "scene/point_gain_notice.h"
#include "scene/scene_dlg.h"
#include "input/pad_input.h"
#include "scene/scene_control.h"
#include "scene/scene_loader.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "scene/update_scene.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/message_text.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "menus_null_hosts.h"

using namespace match;
using namespace menus;
using namespace audio;
using namespace core;
using namespace scene;
using namespace battle;

namespace {

// The shell builds the framework scenes once for the run and registers
// them; these tests do likewise.
void InstallFrameworkScenes() {
  static scene::SingleMenuSession single;
  static FrameworkScenes scenes(menus_test::NullFrameworkHosts(single));
  scenes.Register();
}

// No start parameter is ever this CPU level: it shows whether they were made.
constexpr int32_t kUnmadeParam = -77;

// The screen quads queued on the default draw list, as (colour, priority).
std::vector<std::pair<uint32_t, int32_t>> ScreenQuads() {
  std::vector<std::pair<uint32_t, int32_t>> out;
  for (const quads_test::QueuedQuad& q : quads_test::QueuedQuads()) out.emplace_back(q.colour, q.bucket);
  return out;
}

// The dispatcher of these tests: a game with no save data, no session to
// break and no training timer above the menus.
SceneDispatcher& Dispatcher() {
  static test_support::SceneContextFixture screens;
  return screens.dispatcher;
}

// The host of a broken online session.
class BrokenSessionHost : public SceneSessionProvider {
 public:
  bool IsLobbyId() override { return false; }
  bool IsNetworkSessionBroken() override { return true; }
  SceneChange LeaveBrokenNetworkSession() override {
    ++leaves;
    return SceneChange::Stay();
  }
  int leaves = 0;
};

// The screens these scenes run, back to their start.
void ResetScreens() {
  ResetMainMenu();
  ResetEndingScenes();
  AcResultScene_Delete();
  tutorial::LessonLauncher().Reset();
  tutorial::SetLessonTimer(0);
  tutorial::Tutorial_ResetAll();
  ResetPlayTimeTimers();
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) info.time_attack_cleared = 0;
  ResetNotBuiltReports();
}

class FrameworkScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSceneGlobals();
    ClearRegisteredScenes();
    ResetScreens();
    ResetFrameworkSceneState();
    ResetAppCreditState();
    save::sysdata::Reset();
    g_BtlSceneWords = BtlSceneWords{};
    g_BtlSetting.SetMode(0, 0);
    gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 64, 4096);
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    SceneLoader_SetFailThreadCreation(false);
  }
  void TearDown() override {
    ReleaseAllSceneResources(system_screens_);
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    SceneLoader_SetFailThreadCreation(false);
    SetSoundOptionPercents(SoundOptionPercents{});
    SetSoundInAttractSetting(0);
    ResetScreens();
    ResetFrameworkSceneState();
    ResetAppCreditState();
    ClearRegisteredScenes();
    ResetSceneGlobals();
  }
  test_support::FakeSystemScreens system_screens_;
  static void Enter(int32_t scene) {
    g_SceneControl.scene_no = scene;
    SceneEntryCode = 1;
  }
  // Runs a scene procedure until the scene or its entry code changes, as a
  // dispatcher would each frame; the loader threads finish on their own.
  template <class F>
  static int RunUntilLeft(F proc, int32_t scene, int max_frames = 20000) {
    for (int frame = 1; frame <= max_frames; ++frame) {
      proc();
      if (g_SceneControl.scene_no != scene || SceneEntryCode != 0) return frame;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return -1;
  }
};

// ---- scene 4 ----

struct ModeCase {
  const char* mode;
  int32_t side;
  int32_t scene;  // expected scene (4 = unchanged)
  int32_t code;
  int32_t game_mode;  // -1: no mode set-up
  int32_t kind;       // game mode 0: the single-play kind set up
};

TEST_F(FrameworkScenesTest, ModeDispatchActsOnEveryModeName) {
  const ModeCase cases[] = {
      {"CpuBattle", 0, 24, 1, 0, 8},       {"CsStory", 1, 25, 1, 0, 5},
      {"NormalBattle", 0, 24, 1, 0, 0},    {"TimeAttack", 0, 24, 1, 0, 3},
      {"ScoreAttack", 0, 24, 1, 0, 2},     {"Survival", 0, 24, 1, 0, 4},
      {"VersusCpuBattle", 0, 24, 1, 2, 0}, {"VersusPcBattle", 0, 24, 1, 1, 0},
      {"VersusCvC_Auto", 0, 24, 1, 1, 0},  {"TrainingAC", 1, 24, 1, 0, 1},
      {"SkillTraining", 0, 24, 1, 5, 0},   {"Training", 1, 24, 1, -1, 0},
      {"Tutorial", 1, 40, 1, -1, 0},       {"Option", 0, 21, 1, -1, 0},
      {"ProcTest", 0, 31, 1, -1, 0},       {"ReturnTitle", 0, 3, 1, -1, 0},
      {"ExitGame", 0, 38, 101, -1, 0},     {"ReplayViewer", 0, 23, 1, -1, 0},
      {"RankingView", 0, 17, 1, -1, 0},    {"NetWork", 1, 49, 1, -1, 0},
      {"NetWork", -1, 49, 1, -1, 0},       {"NoSuchMode", 0, 4, 1, -1, 0},
      {"cpubattle", 0, 4, 1, -1, 0},
  };
  for (const ModeCase& c : cases) {
    SetUp();
    const std::string mode = c.mode;
    StartParam_Get().cpu_level = kUnmadeParam;
    g_BtlSetting.SetMode(7, 7);
    g_SceneWords.net_menu_entry_kind = 7;
    g_SceneWords.title_menu_words[0] = 5;
    g_SceneControl.title_return = 9;
    AutoCvcFlag = 3;
    AutoCvcCountdown = 4;
    Enter(4);
    ApplySceneChange(SceneProc_ModeDispatch(test_support::UnbrokenSession()));  // the list is built; nothing is chosen yet
    EXPECT_TRUE(MainMenuListBuilt()) << c.mode;
    EXPECT_EQ(SceneEntryCode, 0) << c.mode;
    MainMenu_Choose(c.mode, c.side);
    const SceneChange change = SceneProc_ModeDispatch(test_support::UnbrokenSession());
    if (!change.Stays()) {
      EXPECT_EQ(g_SceneControl.scene_no, 4) << c.mode << ": the change is handed back, not stored";
    }
    ApplySceneChange(change);
    const bool made_param = StartParam_Get().cpu_level != kUnmadeParam;
    EXPECT_FALSE(MainMenuListBuilt()) << c.mode;
    EXPECT_EQ(g_SceneControl.scene_no, c.scene) << c.mode;
    EXPECT_EQ(SceneEntryCode, c.code) << c.mode;
    if (c.game_mode == 0) {
      // Single play: the settings' mode record reset for the kind.
      EXPECT_EQ(g_BtlSetting.game_mode, 0) << c.mode;
      EXPECT_EQ(g_BtlSetting.remembered_kind, c.kind) << c.mode;
      EXPECT_EQ(g_BtlSetting.single_play_kind, kSinglePlayNone) << c.mode;
      EXPECT_FALSE(made_param) << c.mode;
    } else if (c.game_mode > 0) {
      EXPECT_EQ(g_BtlSetting.game_mode, c.game_mode) << c.mode;
      EXPECT_TRUE(made_param) << c.mode;
    }
    if (c.game_mode >= 0) {
      EXPECT_EQ(g_BtlSceneWords.active_player, c.side != 0 ? 1 : 0) << c.mode;
      EXPECT_EQ(GetAppCredit().players[0].entry_kind, 1) << c.mode;
      EXPECT_EQ(GetAppCredit().players[1].entry_kind, 1) << c.mode;
    }
    EXPECT_EQ(AutoCvcFlag, mode == "VersusCvC_Auto" ? 1 : 0) << c.mode;
    if (mode == "VersusCvC_Auto") { EXPECT_EQ(AutoCvcCountdown, 0); }
    if (mode == "CsStory") {
      EXPECT_EQ(g_SceneWords.story_select_start[0], 0);
      EXPECT_EQ(g_SceneWords.story_select_start[1], 0);
      EXPECT_EQ(g_SceneWords.story_select_start[2], 0);
    }
    if (mode == "Training" || mode == "Tutorial") {
      EXPECT_EQ(g_BtlSceneWords.active_player, 1);
      EXPECT_EQ(g_BtlSetting.game_mode, mode == "Training" ? 3 : 4);
      EXPECT_TRUE(made_param);
      EXPECT_EQ(GetAppCredit().players[0].entry_kind, 1);
      EXPECT_EQ(GetAppCredit().players[1].entry_kind, 1);
      EXPECT_EQ(GetAppCredit().players[1].state, 1);
      EXPECT_EQ(GetAppCredit().players[0].state, mode == "Training" ? 1 : 0);
    }
    if (mode == "ReturnTitle") {
      EXPECT_EQ(g_SceneControl.title_return, 0);
      EXPECT_EQ(g_SceneWords.title_menu_words[0], 0);
    }
    if (mode == "RankingView") { EXPECT_EQ(g_SceneWords.ranking_from_menu, 1); }
    if (mode == "ReplayViewer") { EXPECT_EQ(g_SceneWords.replay_viewer_from_menu, 1); }
    if (mode == "NetWork") { EXPECT_EQ(g_SceneWords.net_menu_entry_kind, c.side == -1 ? 7 : c.side); }
  }
}

// The mode set-up itself: the modes the dispatch table does not reach, the
// select's entry code from a menu, no scene change without `go`, and a mode
// it does not know.
// ---- the test menu's answer ----

struct FlowCase {
  int32_t code;
  int32_t flow_mode;
  int32_t scene;      // expected scene (31 = unchanged)
  int32_t game_mode;  // -1: none set; 0: single play of `kind`
  int32_t kind;
};

TEST_F(FrameworkScenesTest, TheFlowResultActsByCodeThenByTheFlowsModeWord) {
  const FlowCase cases[] = {
      {-1, 1, 3, -1, 0},   {-6, 1, 44, -1, 0},  {-7, 2, 45, -1, 0},  {-8, 3, 5, -1, 0},
      {-9, 1, 31, -1, 0},  {-10, 1, 31, -1, 0}, {-11, 2, 31, -1, 0}, {-13, 5, 31, -1, 0},
      // -12 and every other code act by the mode word.
      {-12, 1, 40, 4, 0},  {0, 1, 40, 4, 0},    {7, 2, 24, 5, 0},    {-2, 3, 24, 0, kSinglePlayTimeAttack},
      {-3, 4, 24, 0, kSinglePlayScoreAttack},    {1, 5, 24, 0, kSinglePlaySurvival},
      {-12, 0, 31, -1, 0}, {2, 6, 31, -1, 0},
  };
  for (const FlowCase& c : cases) {
    SetUp();
    const std::string what = "code " + std::to_string(c.code) + " mode " + std::to_string(c.flow_mode);
    Enter(scene_no::kTestMenu);
    SceneEntryCode = 0;
    g_SceneWords.flow_mode = c.flow_mode;
    g_SceneWords.title_menu_words[0] = g_SceneWords.title_menu_words[1] = 5;
    g_SceneWords.customize_page = 9;
    g_SceneControl.title_return = 9;
    g_BtlSceneWords.active_player = 1;
    g_BtlSetting.SetMode(7, 7);
    BtlState().BtlSideInfo[0].text = BtlState().BtlSideInfo[1].text = "text";
    GetAppCredit().players[1].second_text = "line";
    StartParam_Get().cpu_level = kUnmadeParam;
    SetSoundOptionPercents(SoundOptionPercents{50, 40, 30, 20});
    const SceneChange change = ApplySceneFlowResult(c.code);
    if (!change.Stays()) {
      EXPECT_EQ(g_SceneControl.scene_no, scene_no::kTestMenu) << what << ": the change is handed back, not stored";
    }
    ApplySceneChange(change);
    EXPECT_EQ(g_SceneControl.scene_no, c.scene) << what;
    EXPECT_EQ(SceneEntryCode, c.scene == scene_no::kTestMenu ? 0 : 1) << what;
    EXPECT_EQ(g_SceneWords.title_menu_words[0], c.code == -1 ? 0 : 5) << what;
    EXPECT_EQ(g_SceneControl.title_return, c.code == -1 ? 1 : 9) << what;
    EXPECT_EQ(g_SceneWords.customize_page, c.code == -7 ? 1 : 9) << what;
    const bool lesson = c.game_mode == 4 || c.game_mode == 5;
    if (c.game_mode < 0) {
      EXPECT_EQ(g_BtlSetting.game_mode, 7) << what;
      EXPECT_EQ(BtlState().BtlSideInfo[0].text, "text") << what;
      EXPECT_EQ(StartParam_Get().cpu_level, kUnmadeParam) << what;
    } else if (c.game_mode == 0) {
      EXPECT_EQ(g_BtlSetting.game_mode, 0) << what;
      EXPECT_EQ(g_BtlSetting.remembered_kind, c.kind) << what;
    } else {
      EXPECT_EQ(g_BtlSetting.game_mode, c.game_mode) << what;
      EXPECT_NE(StartParam_Get().cpu_level, kUnmadeParam) << what;
    }
    if (c.game_mode >= 0) {
      EXPECT_TRUE(BtlState().BtlSideInfo[0].text.empty() && BtlState().BtlSideInfo[1].text.empty()) << what;
      EXPECT_TRUE(GetAppCredit().players[1].second_text.empty()) << what << ": the active player's line";
    }
    if (lesson) {
      // The volumes were applied again from the options: 50% of effect 30.
      EXPECT_EQ(SoundEffectManager().TypeVolume(0), 1500) << what;
    }
  }
}

// The dispatcher hands the test menu's answer to its flow provider, which
// the shell makes the menus' own.
class AnswerScene : public SceneObject {
 public:
  int32_t Update() override { return answer; }
  int32_t answer = -8;
};

TEST_F(FrameworkScenesTest, TheTestMenusAnswerReachesTheFlowResult) {
  test_support::SceneContextFixture screens;
  menus::SceneFlow flow;
  SceneContext context{screens.session,     screens.save,  screens.sysdata, screens.save_flow,      screens.replay_store,
                       screens.online,      screens.side_timers, flow, screens.system_screens, screens.context.sound};
  SceneDispatcher dispatcher(context);
  AnswerScene menu;
  RegisterScene(scene_no::kTestMenu, &menu);
  Enter(scene_no::kTestMenu);
  menu.answer = -9;
  dispatcher.Update(1);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kTestMenu) << "-9 stays";
  menu.answer = -8;
  dispatcher.Update(1);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kMainMenu);
  EXPECT_EQ(SceneEntryCode, 1);
  ClearRegisteredScenes();
}

TEST_F(FrameworkScenesTest, ModeSetupChangesTheSceneOnlyWhenAsked) {
  struct Case {
    int32_t mode, kind, go, extra;
    int32_t scene, code;  // scene 4 = unchanged
  };
  const Case cases[] = {{4, 8, 1, 0, 40, 1}, {3, 8, 1, 1, 24, 90}, {0, 2, 1, 1, 24, 90},
                        {0, 5, 1, 1, 25, 1}, {6, 8, 0, 0, 4, 0},   {7, 8, 1, 0, 4, 0}};
  for (const Case& c : cases) {
    SetUp();
    g_SceneControl.scene_no = 4;
    SceneEntryCode = 0;
    g_BtlSetting.SetMode(9, 9);
    EXPECT_EQ(SetupGameMode(1, c.mode, 5, c.kind, c.go, 6, c.extra), 1);
    EXPECT_EQ(g_SceneControl.scene_no, c.scene) << c.mode;
    EXPECT_EQ(SceneEntryCode, c.code) << c.mode;
    EXPECT_EQ(g_BtlSceneWords.active_player, 1);
    if (c.mode == 0) {
      EXPECT_EQ(g_BtlSetting.setup_value, 5);
      EXPECT_EQ(g_BtlSetting.setup_kind, 6);
    } else {
      EXPECT_EQ(g_BtlSetting.game_mode, c.mode <= 6 ? c.mode : 9) << c.mode;
    }
  }
}

TEST_F(FrameworkScenesTest, ModeDispatchWaitsForAChoiceAndRebuildsAfterAnUnknownName) {
  InstallBuiltInScenes();
  InstallFrameworkScenes();
  Enter(4);
  PrevSceneNo = 4;
  for (int i = 0; i < 3; ++i) Dispatcher().Update(1);
  EXPECT_TRUE(MainMenuListBuilt());
  EXPECT_EQ(SceneEntryCode, 0);
  MainMenu_Choose("Unknown", 0);
  Dispatcher().Update(1);
  EXPECT_FALSE(MainMenuListBuilt());
  EXPECT_EQ(SceneEntryCode, 1);
  Dispatcher().Update(1);  // the dispatch starts again and waits for a new choice
  EXPECT_TRUE(MainMenuListBuilt());
  EXPECT_EQ(SceneEntryCode, 0);
  Dispatcher().Update(1);
  EXPECT_EQ(SceneEntryCode, 0);
  EXPECT_EQ(g_SceneControl.scene_no, 4);
}

TEST_F(FrameworkScenesTest, ExitGameEndsTheGameOnTheNextDispatcherCall) {
  InstallBuiltInScenes();
  InstallFrameworkScenes();
  Enter(4);
  PrevSceneNo = 4;
  EXPECT_EQ(Dispatcher().Update(1), 1);
  MainMenu_Choose("ExitGame", 0);
  EXPECT_EQ(Dispatcher().Update(1), 1);
  EXPECT_EQ(SceneEntryCode, 101);
  EXPECT_EQ(Dispatcher().Update(1), 0);
}

TEST_F(FrameworkScenesTest, BrokenSessionReleasesTheListAndActsOnNothing) {
  Enter(4);
  ApplySceneChange(SceneProc_ModeDispatch(test_support::UnbrokenSession()));
  MainMenu_Choose("Option", 0);
  BrokenSessionHost host;
  ApplySceneChange(SceneProc_ModeDispatch(host));
  EXPECT_FALSE(MainMenuListBuilt());
  EXPECT_EQ(host.leaves, 1);
  EXPECT_EQ(g_SceneControl.scene_no, 4);
  EXPECT_EQ(SceneEntryCode, 0);
}

// Play points gained since the menu was last shown: the notice opens on the
// visit's first frame and the list acts on no choice until it is answered;
// with nothing gained it never opens.
uint32_t g_gained = 0;
uint32_t* Gained() { return &g_gained; }

void DecideOnPad0(bool pushed) {
  for (int32_t i = 0; i < input::kPadCount; ++i) {
    input::PadRecord raw;
    if (i == 0 && pushed) raw.raw_buttons[input::kPadFaceA] = 1;
    input::MainPadInput().SetRawRecord(i, raw);
  }
  input::MainPadInput().UpdateLogicalStates();
}

TEST_F(FrameworkScenesTest, MainMenuTellsGainedPointsBeforeTakingAChoice) {
  input::ResetPadInputState();
  input::SetButtonRole(1);
  PointGain_SetTotalAccess(Gained);
  GetPointGainDialog().Reset();
  GetPointGainDialog().Finish();
  for (const uint32_t gained : {0u, 2500u}) {
    SetUp();
    g_gained = gained;
    Enter(4);
    DecideOnPad0(false);
    ApplySceneChange(SceneProc_ModeDispatch(test_support::UnbrokenSession()));
    EXPECT_EQ(g_gained, 0u) << gained;
    EXPECT_EQ(IsPointGainDialogRunning() && GetPointGainDialog().shown != 0, gained != 0) << gained;
    MainMenu_Choose("Option", 0);
    int frames = 1;
    if (gained != 0) {
      EXPECT_STREQ(GetPointGainMessage(), "Gained 2,500.");
      EXPECT_EQ(GetPointGainDialog().priority, 50);
      // Opening, then decide: the choice waits through the notice's close.
      for (; frames < 60 && g_SceneControl.scene_no == 4; ++frames) {
        DecideOnPad0(frames == 12);
        ApplySceneChange(SceneProc_ModeDispatch(test_support::UnbrokenSession()));
        if (frames < 12) {
          EXPECT_TRUE(MainMenuListBuilt()) << frames;
        }
      }
      EXPECT_GT(frames, 12);
      EXPECT_EQ(GetPointGainDialog().result, kDlgResultPositive);
    } else {
      ApplySceneChange(SceneProc_ModeDispatch(test_support::UnbrokenSession()));
    }
    EXPECT_EQ(g_SceneControl.scene_no, 21) << gained;
    EXPECT_FALSE(MainMenuListBuilt()) << gained;
  }
  GetPointGainDialog().Reset();
  PointGain_SetTotalAccess(nullptr);
  input::ResetPadInputState();
}

TEST_F(FrameworkScenesTest, InstallRegistersEveryFrameworkScene) {
  InstallBuiltInScenes();
  InstallFrameworkScenes();
  for (int32_t number : {4, 6, 7, 8, 9, 13, 18, 19, 20, 40}) EXPECT_NE(RegisteredScene(number), nullptr) << number;
}

// With no single-play kind pending the arcade menu shows its rows: it
// fades in and waits for the player, saying nothing of unbuilt screens.
TEST_F(FrameworkScenesTest, WithNoKindPendingTheArcadeMenuFadesInToItsRows) {
  InstallBuiltInScenes();
  InstallFrameworkScenes();
  g_BtlSetting.ResetMode(kSinglePlayNone);
  Enter(6);
  PrevSceneNo = 6;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Dispatcher().Update(1), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_SceneControl.scene_no, 6);
  ASSERT_NE(AcMenuScene_Get(), nullptr);
  EXPECT_EQ(AcMenuScene_Get()->state, kAcMenuRows);
  EXPECT_EQ(AcMenuScene_Get()->fade, 0);
}

// The timed training pending shows no menu: its timed training starts the
// active player's play time from the system settings, with the side's
// character and colour and the opponent picked (none: 0) kept in it, the
// kind becomes current, and the battle preparation follows at once.
TEST_F(FrameworkScenesTest, TheArcadeTrainingStartsItsTimedTrainingAndLeavesAtOnce) {
  InstallBuiltInScenes();
  InstallFrameworkScenes();
  const int32_t kept_setting = core::GetSystemSettings().Battle.SideTimer;
  core::GetSystemSettings().Battle.SideTimer = 2;
  g_BtlSetting.ResetMode(core::kSinglePlayTrainingAC);
  g_BtlSceneWords.active_player = 1;
  const CBtlPcInfo kept[2] = {BtlState().BtlPcInfo[0], BtlState().BtlPcInfo[1]};
  BtlState().BtlPcInfo[1].chara_no = 4;
  BtlState().BtlPcInfo[1].colour = 6;
  BtlState().BtlPcInfo[0].timer = SideTimer{};
  BtlState().BtlPcInfo[1].timer = SideTimer{};
  Enter(6);
  PrevSceneNo = 6;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Dispatcher().Update(1), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing unbuilt is reached";
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kVsScreen);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(AcMenuScene_Get(), nullptr) << "the menu is done and released";
  EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), core::kSinglePlayTrainingAC);
  EXPECT_EQ(g_BtlSetting.GetPendingKind(), core::kSinglePlayNone);
  const SideTimer& t = BtlState().BtlPcInfo[1].timer;
  EXPECT_EQ(t.totalFrames, 360 * 60);
  EXPECT_EQ(t.framesLeft, 360 * 60);
  EXPECT_EQ(t.active, 1);
  EXPECT_EQ((std::vector<int32_t>{t.words[0], t.words[1], t.words[2], t.words[3], t.words[4]}),
            (std::vector<int32_t>{4, 4, 6, 6, 0}));
  EXPECT_FALSE(SideTimer_IsStarted(BtlState().BtlPcInfo[0].timer)) << "the other side's play time is not started";
  BtlState().BtlPcInfo[0] = kept[0];
  BtlState().BtlPcInfo[1] = kept[1];
  core::GetSystemSettings().Battle.SideTimer = kept_setting;
}

// Shutdown releases what the scenes' screens hold, and says nothing of the
// screens that are not built.
TEST_F(FrameworkScenesTest, ShutdownReleasesWhatTheScreensHold) {
  Enter(4);
  ApplySceneChange(SceneProc_ModeDispatch(test_support::UnbrokenSession()));
  ASSERT_TRUE(GameOverScene_Load());
  GameOverScene_Init();
  OpenSecChar_LoadWinMessage();
  AcResultScene_Create(battle::BtlState(), 0);
  GetFrameworkSceneState().result_alive = true;
  g_BtlSetting.ResetMode(kSinglePlayNone);
  Enter(6);
  scene::ApplySceneChange(AcMenuScene_Proc(test_support::UnbrokenSession(), menus_test::NullPlates(), test_support::TestTalk(), battle::BtlState()));
  ASSERT_NE(AcMenuScene_Get(), nullptr);
  ::testing::internal::CaptureStderr();
  ReleaseAllSceneResources(system_screens_);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(MainMenuListBuilt());
  EXPECT_FALSE(GameOverSceneState().running);
  EXPECT_FALSE(GameOverSceneState().loaded);
  EXPECT_FALSE(OpenSecCharScene().loaded);
  EXPECT_FALSE(OpenSecCharScene().rendered);
  EXPECT_EQ(AcResultScene_Get(), nullptr);
  EXPECT_EQ(AcMenuScene_Get(), nullptr);
  EXPECT_FALSE(GetFrameworkSceneState().result_alive);
  EXPECT_EQ(GetFrameworkSceneState().shutdown_flag, 1);
}

// ---- scenes 6 to 9 ----

TEST_F(FrameworkScenesTest, ArcadeMenuFreesItsObjectWhenDone) {
  g_BtlSetting.ResetMode(kSinglePlayNone);
  Enter(6);
  for (int i = 0; i < 3; ++i) scene::ApplySceneChange(AcMenuScene_Proc(test_support::UnbrokenSession(), menus_test::NullPlates(), test_support::TestTalk(), battle::BtlState()));
  CScene_AcMenu* menu = AcMenuScene_Get();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(SceneEntryCode, 0);
  menu->done = 1;
  scene::ApplySceneChange(AcMenuScene_Proc(test_support::UnbrokenSession(), menus_test::NullPlates(), test_support::TestTalk(), battle::BtlState()));
  EXPECT_EQ(AcMenuScene_Get(), nullptr);
  scene::ApplySceneChange(AcMenuScene_Proc(test_support::UnbrokenSession(), menus_test::NullPlates(), test_support::TestTalk(), battle::BtlState()));  // no object: nothing runs
  EXPECT_EQ(AcMenuScene_Get(), nullptr);
}

TEST_F(FrameworkScenesTest, ArcadeResultsGoToClearOrOverByKind) {
  struct Case {
    int32_t scene, kind;
    bool cleared;
    int32_t want;  // 19 game clear, 18 game over
  };
  const Case cases[] = {{7, 1, true, 19}, {7, 1, false, 18}, {8, 0, true, 19}, {8, 0, false, 18}, {9, 2, false, 19}};
  for (const Case& c : cases) {
    SetUp();
    g_BtlSceneWords.active_player = 1;
    BtlState().BtlPcInfo[1].time_attack_cleared = c.cleared ? 1 : 0;
    GetAppCredit().players[1].state = 1;
    Enter(c.scene);
    SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), c.kind);
    ASSERT_NE(AcResultScene_Get(), nullptr) << c.kind;
    EXPECT_EQ(AcResultScene_Get()->kind, c.kind);
    EXPECT_EQ(AcResultScene_State(), 1);  // the records are kept on the first frame
    EXPECT_TRUE(GetFrameworkSceneState().result_alive);
    EXPECT_EQ(g_SceneControl.scene_no, c.scene);
    // Left alone: the 333-frame reveal, the 1,199-frame wait and the
    // 31-frame fade (333 a frame) after the entry frame.
    EXPECT_EQ(RunUntilLeft([&] { scene::ApplySceneChange(SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), c.kind)); }, c.scene), 333 + 1199 + 31);
    EXPECT_EQ(g_SceneControl.scene_no, c.want) << c.kind << " " << c.cleared;
    EXPECT_EQ(SceneEntryCode, 1);
    EXPECT_EQ(AcResultScene_Get(), nullptr);
    EXPECT_FALSE(GetFrameworkSceneState().result_alive);
    // The run's credit line leaves with its status message.
    EXPECT_EQ(GetAppCredit().players[1].state, 5);
    EXPECT_EQ(GetAppCredit().players[1].countdown_remaining, 180);
    if (c.want == 19) { EXPECT_EQ(g_SceneWords.game_clear_kind, 0); }
  }
}

TEST_F(FrameworkScenesTest, ArcadeResultsEarnTheRunsAwardsTimeAttackOnItsEighthFrame) {
  struct Case {
    int32_t scene, kind, play_kind;
    int32_t first_frame;  // the result frame on which the awards come
    int32_t award;
  };
  const Case cases[] = {{8, 0, 2, 0, 4}, {7, 1, 3, 8, 6}, {9, 2, 4, 0, 8}};
  for (const Case& c : cases) {
    SetUp();
    save::ClearGainedAchievements();
    g_BtlSetting.SetMode(0, c.play_kind);
    CBtlPcInfo& info = BtlState().BtlPcInfo[0];
    info.total_score = 1;  // a sort key of 100
    info.time_attack_cleared = 1;
    info.survival_wins = 9;  // with the run itself, ten towards the total
    Enter(c.scene);
    for (int32_t frame = 0; frame <= 8; ++frame) {
      SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), c.kind);
      EXPECT_EQ(save::IsAchievementGained(c.award), frame >= c.first_frame) << c.kind << " frame " << frame;
    }
    // Once only: the run's score and wins are counted into the totals once.
    if (c.kind == 0) { EXPECT_EQ(save::sysdata::Get().total_score, 100u); }
    if (c.kind == 2) { EXPECT_EQ(save::sysdata::Get().survival_wins, 10); }
    AcResultScene_Delete();
  }
}
// ---- music volume ----

TEST_F(FrameworkScenesTest, MusicVolumeFollowsTheOptionsWithinItsRange) {
  struct Case {
    int32_t master, music, want;
  };
  const Case cases[] = {{100, 100, 10000}, {50, 50, 2500}, {100, 33, 3300}, {33, 33, 1000}, {0, 100, 0},
                        {100, 0, 0},       {-20, 50, 0},   {200, 100, 10000}, {100, 150, 10000},
                        // Double precision: single precision would give 2900, 5200, 5700, 2900,
                        // 5800, 5800, 6300 and 6200 here.
                        {29, 100, 2800},   {53, 100, 5300}, {57, 100, 5600},  {58, 50, 2800},
                        {58, 100, 5700},   {59, 100, 5900}, {70, 90, 6200},   {84, 75, 6300}};
  for (const Case& c : cases) {
    SoundOptionPercents o;
    o.master = c.master;
    o.music = c.music;
    SetSoundOptionPercents(o);
    EXPECT_EQ(MusicOptionVolume(), c.want) << c.master << " " << c.music;
    RestoreMusicVolume();
    EXPECT_EQ(GetBgmVolumeValue(), c.want);
    EXPECT_EQ(GetBgmScaleValue(), 10000);
  }
}

TEST_F(FrameworkScenesTest, VersusFromMenuMutesOnlyInSilentAttract) {
  SoundOptionPercents options;
  options.master = 80;
  options.music = 50;
  SetSoundOptionPercents(options);
  int params = 0;
  struct Case {
    int32_t attract, sound_in_attract, side, volume, player;
  };
  for (const Case& c : {Case{1, 0, 3, 0, 1}, Case{1, 1, 0, 4000, 0}, Case{0, 0, 1, 4000, 1}}) {
    g_SceneControl.attract_flag = c.attract;
    SetSoundInAttractSetting(c.sound_in_attract);
    StartParam_Get().cpu_level = kUnmadeParam;
    StartVersusBattleFromMenu(c.side);
    if (StartParam_Get().cpu_level != kUnmadeParam) ++params;
    EXPECT_EQ(GetBgmVolumeValue(), c.volume);
    EXPECT_EQ(g_SceneControl.attract_flag, 0);
    EXPECT_EQ(g_BtlSceneWords.active_player, c.player);
    EXPECT_EQ(g_BtlSetting.game_mode, 1);
  }
  EXPECT_EQ(params, 3);
}

TEST_F(FrameworkScenesTest, AttractScenesAreTheAttractLoopsOwn) {
  for (int32_t scene = 0; scene <= 55; ++scene) {
    g_SceneControl.scene_no = scene;
    const bool loop = scene == 1 || (scene >= 10 && scene <= 18) || (scene >= 24 && scene <= 30);
    g_SceneControl.attract_flag = 1;
    EXPECT_EQ(IsAttractScene(), loop || scene == 3) << scene;
    g_SceneControl.attract_flag = 0;
    EXPECT_EQ(IsAttractScene(), scene == 3) << scene;
  }
  g_SceneControl.scene_no = 3;
  GetAppCredit().players[1].state = 2;
  EXPECT_FALSE(IsAttractScene());
}

// ---- scenes 18 to 20 ----

TEST_F(FrameworkScenesTest, GameOverLoadsThenRunsUntilTheScriptEnds) {
  Enter(18);
  EXPECT_GT(RunUntilLeft([] { scene::ApplySceneChange(SceneProc_GameOver(test_support::UnbrokenSession())); }, 18), 0);
  // With no script to play the scene ends after its first frame of it.
  EXPECT_EQ(GameOverSceneState().frames, 1);
  EXPECT_FALSE(GameOverSceneState().running);
  EXPECT_FALSE(GameOverSceneState().loaded);
  EXPECT_EQ(GetFrameworkSceneState().loader_state[0], 2);
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_EQ(SceneEntryCode, 10000);
  EXPECT_EQ(g_SceneControl.title_return, 1);
  for (int32_t w : GetFrameworkSceneState().game_over_words) EXPECT_EQ(w, -1);
  const std::vector<std::pair<uint32_t, int32_t>> quads = ScreenQuads();
  ASSERT_FALSE(quads.empty());
  for (const auto& q : quads) EXPECT_EQ(q, std::make_pair(0xFF000000u, 0));
}

TEST_F(FrameworkScenesTest, GameOverWaitsWhileACreditLineIsActive) {
  GetAppCredit().players[0].state = 2;
  Enter(18);
  for (int i = 0; i < 5000 && GetFrameworkSceneState().loader_state[0] != 2; ++i) {
    scene::ApplySceneChange(SceneProc_GameOver(test_support::UnbrokenSession()));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(GetFrameworkSceneState().loader_state[0], 2);
  for (int i = 0; i < 5; ++i) scene::ApplySceneChange(SceneProc_GameOver(test_support::UnbrokenSession()));
  EXPECT_EQ(g_SceneControl.scene_no, 18);
  EXPECT_TRUE(GameOverSceneState().running);
  EXPECT_EQ(GameOverSceneState().frames, 5);
  GetAppCredit().players[0].state = 0;
  scene::ApplySceneChange(SceneProc_GameOver(test_support::UnbrokenSession()));
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_FALSE(GameOverSceneState().running);
}

// A loader thread that never ran cannot finish: waiting on it would keep the
// loading screen up for good. The scene leaves the way it leaves at its end,
// without running what the load would have prepared.
TEST_F(FrameworkScenesTest, ALoaderThatCannotStartLeavesTheSceneForTheTitle) {
  for (int32_t scene : {18, 19, 20}) {
    SetUp();
    GetAppCredit().players[0].state = 1;  // a credit line still running
    SceneLoader_SetFailThreadCreation(true);
    Enter(scene);
    if (scene == 20) OpenSecCharScene().pending[0] = 1;
    int frames = 0;
    while (g_SceneControl.scene_no == scene && frames < 50) {
      ++frames;
      if (scene == 18) scene::ApplySceneChange(SceneProc_GameOver(test_support::UnbrokenSession()));
      if (scene == 19) scene::ApplySceneChange(SceneProc_GameClear(test_support::UnbrokenSession()));
      if (scene == 20) scene::ApplySceneChange(SceneProc_OpenSecChar(test_support::UnbrokenSession()));
    }
    EXPECT_EQ(frames, 2) << scene;  // the start, then the failed wait
    EXPECT_EQ(g_SceneControl.scene_no, 3) << scene;
    EXPECT_EQ(SceneEntryCode, 10000) << scene;
    // Nothing was loaded, started or shown.
    for (const ScriptSceneState* s : {&GameOverSceneState(), &GameClearSceneState()}) {
      EXPECT_FALSE(s->loaded) << scene;
      EXPECT_FALSE(s->running) << scene;
      EXPECT_EQ(s->frames, 0) << scene;
    }
    EXPECT_FALSE(OpenSecCharScene().loaded) << scene;
    EXPECT_EQ(OpenSecCharScene().shown, 0) << scene;
  }
}

// The skip test of the end-of-run scenes: a start or decide on any pad, on
// the frame it goes down only (held from the screen before, it skips
// nothing), or a start the credit service holds. Directions, cancel and
// the attack buttons never skip.
TEST_F(FrameworkScenesTest, TheSkipTestTakesAStartOrDecidePushedThisFrame) {
  input::ResetPadInputState();
  struct Case {
    int32_t pad;
    int32_t direction;
    uint32_t buttons;
    bool skip;
  };
  const uint32_t decide = 1u << input::kPadFaceA, start = 1u << input::kPadStart;
  for (const Case& c : {Case{0, 5, 0, false}, Case{0, 5, decide, true}, Case{1, 5, decide, true},
                        Case{0, 5, start, true}, Case{1, 5, start, true}, Case{0, 6, 0, false},
                        Case{0, 5, 1u << input::kPadFaceB, false}, Case{0, 5, 1u << input::kPadFaceX, false},
                        Case{0, 5, 1u << input::kPadFaceY, false}}) {
    input::SetScriptedPad(0, 5, 0);
    input::SetScriptedPad(1, 5, 0);
    input::UpdatePadInputsStep(1);
    input::SetScriptedPad(c.pad, c.direction, c.buttons);
    input::UpdatePadInputsStep(1);
    EXPECT_EQ(IsSkipRequested(), c.skip) << c.pad << " " << c.buttons;
    input::UpdatePadInputsStep(1);
    EXPECT_FALSE(IsSkipRequested()) << "held, not pushed: " << c.buttons;
  }
  input::SetScriptedPad(0, 5, 0);
  input::UpdatePadInputsStep(1);
  GetAppCredit().players[1].start_pushed = 1;
  EXPECT_TRUE(IsSkipRequested()) << "the credit service's start";
  GetAppCredit().players[1].start_pushed = 0;
  input::ResetPadInputState();
}

TEST_F(FrameworkScenesTest, GameClearSkipWordsEndAtOnceWithTheirTitleCodes) {
  struct Case {
    int32_t skip;
    int32_t code;
  };
  for (const Case& c : {Case{1, 10000}, Case{2, 1}}) {
    SetUp();
    GetAppCredit().players[0].countdown_remaining = 500;
    GetAppCredit().players[1].countdown_remaining = 1;
    g_SceneControl.ChangeToGameClear(0);
    g_SceneWords.game_clear_skip = c.skip;
    scene::ApplySceneChange(SceneProc_GameClear(test_support::UnbrokenSession()));  // no credit line is active: it ends at once
    EXPECT_EQ(GetAppCredit().players[0].countdown_remaining, 1);
    EXPECT_EQ(GetAppCredit().players[1].countdown_remaining, 1);
    EXPECT_EQ(g_SceneControl.scene_no, 3) << c.skip;
    EXPECT_EQ(SceneEntryCode, c.code);
    // The script is neither loaded nor run.
    EXPECT_FALSE(GameClearSceneState().loaded);
    EXPECT_EQ(GameClearSceneState().frames, 0);
  }
}

TEST_F(FrameworkScenesTest, FourUnlocksShowFourMessagesThenTheTitle) {
  for (int32_t k = 4; k < 8; ++k) *save::sysdata::UnlockFlag(k) = 3;
  g_SceneControl.ChangeToGameClear(0);
  ASSERT_GT(RunUntilLeft([] { scene::ApplySceneChange(SceneProc_GameClear(test_support::UnbrokenSession())); }, 19), 0);
  ASSERT_EQ(g_SceneControl.scene_no, 20);
  EXPECT_EQ(GameClearSceneState().frames, 1);
  const uint8_t all[4] = {1, 1, 1, 1};
  EXPECT_EQ(0, std::memcmp(OpenSecCharScene().pending.data(), all, 4));
  // The credit line the game-clear flow starts times each message: here
  // three frames of it once the message is built.
  int passes = 0;
  while (g_SceneControl.scene_no == 20 && passes < 10) {
    GetAppCredit().players[0].state = 2;
    for (int i = 0; i < 5000 && !OpenSecCharScene().rendered; ++i) {
      scene::ApplySceneChange(SceneProc_OpenSecChar(test_support::UnbrokenSession()));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(OpenSecCharScene().rendered) << passes;
    for (int i = 0; i < 3; ++i) scene::ApplySceneChange(SceneProc_OpenSecChar(test_support::UnbrokenSession()));
    EXPECT_EQ(g_SceneControl.scene_no, 20);
    EXPECT_EQ(SceneEntryCode, 0);
    EXPECT_EQ(OpenSecCharScene().shown, passes + 1);
    GetAppCredit().players[0].state = 0;
    scene::ApplySceneChange(SceneProc_OpenSecChar(test_support::UnbrokenSession()));  // the line has ended: so has the message
    EXPECT_FALSE(OpenSecCharScene().rendered);
    ++passes;
  }
  EXPECT_EQ(passes, 4);
  EXPECT_EQ(OpenSecCharScene().shown, 4);
  EXPECT_FALSE(OpenSecCharScene().loaded);
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_EQ(SceneEntryCode, 10000);
}

TEST_F(FrameworkScenesTest, GameClearWithoutUnlocksGoesToTheTitle) {
  g_SceneControl.ChangeToGameClear(0);
  ASSERT_GT(RunUntilLeft([] { scene::ApplySceneChange(SceneProc_GameClear(test_support::UnbrokenSession())); }, 19), 0);
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_EQ(SceneEntryCode, 10000);
  EXPECT_FALSE(GameClearSceneState().running);
}

// ---- scene 40 ----

namespace {

// One frame of scene 40, its change stored as the dispatcher stores it.
SceneChange TutorialMenuFrame() {
  const SceneChange change = SceneProc_TutorialMenu(test_support::LessonSelection(), test_support::StagePanel(),
                                                    tutorial::ScreenMessageTextOps());
  ApplySceneChange(change);
  return change;
}

}  // namespace

TEST_F(FrameworkScenesTest, TutorialMenuStartsTheLessonOrLeaves) {
  for (int32_t result : {1, 2}) {
    SetUp();
    tutorial::CTutorialMenuLesson& launcher = tutorial::LessonLauncher();
    Enter(40);
    TutorialMenuFrame();
    EXPECT_EQ(tutorial::LessonTimer(), 90);
    EXPECT_EQ(launcher.priority, 10);
    EXPECT_EQ(launcher.fade_kind, 1);
    EXPECT_TRUE(launcher.IsLoading());
    // The loading overlay covers the screen, and the launcher's black cover
    // lies over it until the lesson menu opens.
    EXPECT_EQ(ScreenQuads(), (std::vector<std::pair<uint32_t, int32_t>>{{0xFF000000u, 0}, {0xFF000000u, 20}}));
    // The set loads on the launcher's thread: the frames poll it.
    for (int frame = 0; frame < 2000 && launcher.IsLoading(); ++frame) {
      gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
      TutorialMenuFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Loaded: the lesson menu is open over the scene's green.
    EXPECT_EQ(launcher.state, 100);
    EXPECT_EQ(launcher.result, 0);
    const std::vector<std::pair<uint32_t, int32_t>> quads = ScreenQuads();
    EXPECT_NE(std::find(quads.begin(), quads.end(), std::make_pair(0xFF008C40u, 1)), quads.end());
    EXPECT_EQ(g_SceneControl.scene_no, 40);
    // The lesson menu's decision, then a lesson running.
    tutorial::TutorialLessonEntry entry;
    tutorial::TutorialManager().SetCurrentEntry(&entry);
    launcher.result = result;
    EXPECT_EQ(TutorialMenuFrame(), result == 1 ? SceneChange::EnterVsScreen(1, 0) : SceneChange::EnterTitle(1, 2));
    EXPECT_EQ(launcher.state, 0);
    if (result == 1) {
      EXPECT_EQ(g_SceneControl.scene_no, 15);
      EXPECT_EQ(g_SceneWords.vs_start_words[0], 1);
      EXPECT_EQ(GetAppCredit().players[0].state, 1);
    } else {
      EXPECT_EQ(g_SceneControl.scene_no, 3);
      EXPECT_EQ(SceneEntryCode, 2);
      // Leaving the tutorial ends its lessons.
      EXPECT_EQ(tutorial::TutorialManager().GetCurrentEntry(), nullptr);
    }
  }
}

TEST_F(FrameworkScenesTest, TutorialLoadingOverlayRestartsAtPriority999) {
  // Another scene left the overlay at its own priority; the animation takes
  // the priority only when it restarts.
  const int32_t before = GetNowLoading().anime_priority;
  GetNowLoading().anime_priority = 100;
  Enter(40);
  TutorialMenuFrame();
  ASSERT_TRUE(tutorial::LessonLauncher().IsLoading());
  CPaniData_Anime* anime = GetNowLoading().set.FindByName("data");
  ASSERT_NE(anime, nullptr);
  EXPECT_EQ(anime->priority, 999);
  // Only the entry restarts it: a later frame leaves the animation alone.
  anime->SetPrio(5);
  TutorialMenuFrame();
  ASSERT_TRUE(tutorial::LessonLauncher().IsLoading());
  EXPECT_EQ(anime->priority, 5);
  GetNowLoading().anime_priority = before;
}

// ---- scene 13 and the continue script ----

constexpr char kContinueScript[] = R"(
SceneContinueFunc <- {
  count = 10, started = 0, count_end = 0, scene_end = 0, log = "", held = 0
  function Initialize() { SceneContinueFunc.log += "I"; }
  function IsCountStart() { return SceneContinueFunc.started; }
  function SetCount(n) { if (SceneContinueFunc.held == 0) SceneContinueFunc.count = n; }
  function SetCountEnd() { SceneContinueFunc.log += "E"; }
  function Update() { SceneContinueFunc.log += "u"; }
  function GetCount() { return SceneContinueFunc.count; }
  function GetCountEnd() { return SceneContinueFunc.count_end; }
  function GetSceneEnd() { return SceneContinueFunc.scene_end; }
  function Render() {}
  function SetDoContinue() { SceneContinueFunc.log += "D"; }
  function Finalize() { SceneContinueFunc.log += "F"; }
  function GetText() { return "text"; }
}
)";

class ContinueSceneTest : public FrameworkScenesTest {
 protected:
  void SetUp() override {
    FrameworkScenesTest::SetUp();
    folder_ = std::make_unique<TempGameFolder>();
    folder_->Put("grpdat/Continue/continue.txt", kContinueScript);
    BattleScript_CreateVM();
  }
  void TearDown() override {
    GetContinueScene().Finalize();
    BattleScript_Release();
    folder_.reset();
    FrameworkScenesTest::TearDown();
  }
  static void Set(const char* slot, int32_t value) {
    const std::string text = "SceneContinueFunc." + std::string(slot) + " <- " + std::to_string(value) + ";";
    ASSERT_TRUE(RunScriptBuffer(BattleScript_GetVM()->GetVM(), text.c_str(), static_cast<int32_t>(text.size())));
  }
  static int32_t Get(const char* slot) {
    return CallScriptIntFunction(&GetContinueScene().script, "SceneContinueFunc", slot, -99);
  }
  static std::string Log() {
    Sqrat::Object t = GetContinueScene().script.GetRootSlot("SceneContinueFunc");
    const char* s = GetSlotString(t, "log", "");
    return s;
  }
  std::unique_ptr<TempGameFolder> folder_;
};

TEST_F(ContinueSceneTest, CallScriptIntFunctionAnswersTheDefaultWithoutAFunction) {
  ASSERT_TRUE(ContinueScene_Load());
  EXPECT_EQ(Get("GetCount"), 10);
  EXPECT_EQ(Get("NoSuchFunction"), -99);
  EXPECT_EQ(Get("GetText"), -99);
  EXPECT_EQ(CallScriptIntFunction(&GetContinueScene().script, "NoTable", "GetCount", 5), 5);
  CSqScriptHandle unbound;
  EXPECT_EQ(CallScriptIntFunction(&unbound, "SceneContinueFunc", "GetCount", 4), 4);
}

// Only the counts 9 to 0 have a voice: a count the script shows outside
// them speaks nothing and is not taken as the last one spoken.
TEST_F(ContinueSceneTest, ACountOutsideNineToZeroIsNotSpoken) {
  Enter(13);
  scene::ApplySceneChange(SceneProc_Continue(test_support::UnbrokenSession()));
  CScene_Continue& c = GetContinueScene();
  Set("started", 1);
  Set("held", 1);
  for (int32_t n : {-1, 10, -5}) {
    Set("count", n);
    scene::ApplySceneChange(SceneProc_Continue(test_support::UnbrokenSession()));
    EXPECT_EQ(c.last_count, -1) << n;
  }
  Set("count", 7);
  scene::ApplySceneChange(SceneProc_Continue(test_support::UnbrokenSession()));
  EXPECT_EQ(c.last_count, 7);
}

TEST_F(ContinueSceneTest, CountdownDrivesTheCountAndTheSceneEndsAfterTheCount) {
  g_BtlSceneWords.active_player = 1;
  Enter(13);
  scene::ApplySceneChange(SceneProc_Continue(test_support::UnbrokenSession()));
  CScene_Continue& c = GetContinueScene();
  ASSERT_EQ(c.running, 1);
  CAppCreditPlayerStatus& line = GetAppCredit().players[1];
  EXPECT_EQ(line.state, 2);
  EXPECT_EQ(Log(), "Iu");
  // The script has not started counting: the countdown is held full, the
  // count shows 10 and stays silent.
  line.countdown_remaining = 300;
  scene::ApplySceneChange(SceneProc_Continue(test_support::UnbrokenSession()));
  EXPECT_EQ(line.countdown_remaining, 600);
  EXPECT_EQ(Get("GetCount"), 10);
  EXPECT_EQ(c.last_count, -1);
  Set("started", 1);
  line.countdown_remaining = 599;
  scene::ApplySceneChange(SceneProc_Continue(test_support::UnbrokenSession()));
  EXPECT_EQ(Get("GetCount"), 9);
  EXPECT_EQ(c.last_count, 9);
  // A restart of the countdown makes the count speak again.
  line.countdown_running = 1;
  line.countdown_remaining = 480;
  scene::ApplySceneChange(SceneProc_Continue(test_support::UnbrokenSession()));
  EXPECT_EQ(line.countdown_running, 0);
  EXPECT_EQ(c.last_count, 8);
  line.countdown_remaining = 0;
  Set("count_end", 1);
  scene::ApplySceneChange(SceneProc_Continue(test_support::UnbrokenSession()));
  EXPECT_EQ(Get("GetCount"), 0);
  EXPECT_EQ(c.state, CScene_Continue::kCountEnded);
  Set("scene_end", 1);
  scene::ApplySceneChange(SceneProc_Continue(test_support::UnbrokenSession()));  // the count's end is still being shown
  EXPECT_EQ(g_SceneControl.scene_no, 13);
  Set("count_end", 0);
  scene::ApplySceneChange(SceneProc_Continue(test_support::UnbrokenSession()));
  EXPECT_EQ(g_SceneControl.scene_no, 18);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(c.running, 0);
}

TEST_F(ContinueSceneTest, AnEndedCreditLineEndsTheCountAndDecisionIsTakenOnce) {
  ASSERT_TRUE(ContinueScene_Load());
  ContinueScene_Init(0);
  GetAppCredit().players[0].state = 5;
  Set("count", 4);
  EXPECT_EQ(ContinueScene_UpdateScript(0), 0);
  EXPECT_EQ(Get("GetCount"), 0);
  EXPECT_EQ(Log(), "IEu");
  GetAppCredit().players[0].state = 2;
  ContinueScene_SetDoContinue();
  ContinueScene_SetDoContinue();
  EXPECT_EQ(ContinueScene_GetState(), CScene_Continue::kDecided);
  EXPECT_EQ(Log(), "IEuD");
  // Decided: the line is flagged and the scene ends with the script.
  Set("scene_end", 1);
  EXPECT_EQ(ContinueScene_UpdateScript(0), 1);
  EXPECT_EQ(GetAppCredit().players[0].reserved3, 1);
  EXPECT_TRUE(GetContinueScene().Finalize());
  EXPECT_FALSE(GetContinueScene().Finalize());
}

TEST_F(ContinueSceneTest, TheShownVoiceTakesTheVoiceVolumeWhenPrepared) {
  // The character table names character 0 "demo0".
  BtlCharaTable().entries.clear();
  CBtlCharaTable::Entry entry;
  entry.in_use = 1;
  entry.valid = 1;
  entry.alive = 1;
  entry.name_short = "demo0";
  BtlCharaTable().entries.push_back(entry);
  ContinueScene_SetChara(0);
  ASSERT_TRUE(ContinueScene_Load());
  CScene_Continue& c = GetContinueScene();
  for (auto& voice : c.voices) {
    ASSERT_NE(voice, nullptr);
    // No voice files exist here: give the voices silent buffers so that
    // their volumes can be seen.
    voice->buffer = std::make_unique<CDSoundBuffer>();
  }
  struct Case {
    int32_t voice_volume;
  };
  for (const Case& k : {Case{3000}, Case{10000}, Case{0}}) {
    SCOPED_TRACE(k.voice_volume);
    const int32_t pairs[1][2] = {{1, k.voice_volume}};
    SoundEffectManager().SetSeVolumeTypeVolumes(pairs, 1);
    c.voices[CScene_Continue::kVoiceShow]->SetVolume(12345);  // whatever it held before
    ContinueScene_Init(0);
    EXPECT_EQ(c.voices[CScene_Continue::kVoiceShow]->volume_type, 1);
    EXPECT_EQ(c.voices[CScene_Continue::kVoiceShow]->current_volume, k.voice_volume);
  }
  const int32_t restore[1][2] = {{1, 10000}};
  SoundEffectManager().SetSeVolumeTypeVolumes(restore, 1);
  BtlCharaTable().entries.clear();
}

TEST_F(ContinueSceneTest, AMissingScriptKeepsTheSceneWaiting) {
  folder_.reset();
  folder_ = std::make_unique<TempGameFolder>();
  EXPECT_FALSE(ContinueScene_Load());
  EXPECT_EQ(GetContinueScene().running, 0);
  Enter(13);
  for (int i = 0; i < 3; ++i) scene::ApplySceneChange(SceneProc_Continue(test_support::UnbrokenSession()));
  EXPECT_EQ(g_SceneControl.scene_no, 13);
}

// The unlock announcements: the characters whose flags are set, in the
// order of their secret numbers, each with its own message, the flags
// cleared once announced, then the title.
TEST_F(FrameworkScenesTest, UnlockFlagsZeroAndTwoAnnounceTheirCharactersInOrderThenTheTitle) {
  TempGameFolder folder;
  std::vector<battle::CBtlCharaTableEntry> entries(4);
  const int32_t hides[4] = {-1, 2, 0, 1};
  for (int32_t i = 0; i < 4; ++i) {
    entries[i].in_use = entries[i].valid = 1;
    entries[i].chara_no = i;
    entries[i].hide = hides[i];
    folder.Put("BattleRes/win_mes/script/chr00" + std::to_string(i) + "/winmes.txt",
               "WinMesScript\r\nUnlockMes00:\r\nchara_type 1\r\nNow playable: " + std::to_string(i) + "\r\n\\e\r\n");
  }
  battle::BtlCharaTable().entries = entries;
  EXPECT_EQ(OpenSecChar_FindPendingChara(), -1);  // nothing pending: nobody
  *save::sysdata::UnlockFlag(4) = 1;
  *save::sysdata::UnlockFlag(6) = 1;
  save::sysdata::ClearSavePending();
  g_SceneControl.ChangeToGameClear(0);
  ASSERT_GT(RunUntilLeft([] { scene::ApplySceneChange(SceneProc_GameClear(test_support::UnbrokenSession())); }, 19), 0);
  ASSERT_EQ(g_SceneControl.scene_no, 20);
  std::vector<int32_t> announced;
  std::vector<std::string> first_lines;
  while (g_SceneControl.scene_no == 20 && announced.size() < 4) {
    GetAppCredit().players[0].state = 2;
    for (int i = 0; i < 5000 && !OpenSecCharScene().rendered; ++i) {
      scene::ApplySceneChange(SceneProc_OpenSecChar(test_support::UnbrokenSession()));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(OpenSecCharScene().rendered);
    announced.push_back(OpenSecCharScene().open_char);
    first_lines.push_back(OpenSecCharScene().message.text_lines.empty() ? "" : OpenSecCharScene().message.text_lines[0]);
    GetAppCredit().players[0].state = 0;
    scene::ApplySceneChange(SceneProc_OpenSecChar(test_support::UnbrokenSession()));
  }
  EXPECT_EQ(announced, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(first_lines, (std::vector<std::string>{"Now playable: 2", "Now playable: 1"}));
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_EQ(SceneEntryCode, 10000);
  // Announced once: the next clear goes straight to the title, and the
  // cleared flags are saved.
  for (int32_t k = 4; k < 8; ++k) EXPECT_EQ(*save::sysdata::UnlockFlag(k), 0) << k;
  EXPECT_EQ(save::sysdata::SavePending(), 1);
  g_SceneControl.ChangeToGameClear(0);
  ASSERT_GT(RunUntilLeft([] { scene::ApplySceneChange(SceneProc_GameClear(test_support::UnbrokenSession())); }, 19), 0);
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  battle::BtlCharaTable().entries.clear();
}

// After an ending and the game clear the run's credit line has run out;
// the announcement still stands long enough to be read (the line starts
// again for it) and then goes on to the title by itself.
TEST_F(FrameworkScenesTest, AnAnnouncementAfterTheCreditLineRanOutStandsForThreeSeconds) {
  TempGameFolder folder;
  std::vector<battle::CBtlCharaTableEntry> entries(2);
  for (int32_t i = 0; i < 2; ++i) {
    entries[i].in_use = entries[i].valid = 1;
    entries[i].chara_no = i;
    entries[i].hide = i == 1 ? 0 : -1;
  }
  folder.Put("BattleRes/win_mes/script/chr001/winmes.txt", "WinMesScript\r\nUnlockMes00:\r\nJoined!\r\n\\e\r\n");
  battle::BtlCharaTable().entries = entries;
  *save::sysdata::UnlockFlag(4) = 1;
  for (CAppCreditPlayerStatus& line : GetAppCredit().players) line.state = 0;
  g_SceneControl.ChangeToGameClear(0);
  ASSERT_GT(RunUntilLeft([] { scene::ApplySceneChange(SceneProc_GameClear(test_support::UnbrokenSession())); }, 19), 0);
  ASSERT_EQ(g_SceneControl.scene_no, 20);
  int shown = 0;
  const int frames = RunUntilLeft(
      [&] {
        scene::ApplySceneChange(SceneProc_OpenSecChar(test_support::UnbrokenSession()));
        GetAppCredit().Update();
        if (OpenSecCharScene().rendered) ++shown;
      },
      20, 2000);
  EXPECT_GT(frames, 0);
  EXPECT_GE(shown, 90) << "the message must stand";
  EXPECT_LE(frames, 181);
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_EQ(*save::sysdata::UnlockFlag(4), 0);
  battle::BtlCharaTable().entries.clear();
}

TEST_F(FrameworkScenesTest, AnUnlockMessageTakesSixLinesOfItsSectionAndAMissingFileNone) {
  TempGameFolder folder;
  struct Case {
    const char* text;  // null: no file
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"WinMesScript x\nWinMes00:\nwin\n\\e\nUnlockMes00:\nchara_type 3\na\nb\nc\nd\ne\nf\ng\nh\n\\e\n",
       {"a", "b", "c", "d", "e", "f"}},
      {"WinMesScript x\nUnlockMes00:\none\n\\e\nUnlockMes01:\nnext\n\\e\n", {"one"}},
      {"WinMessage <- { Mes = [] }\n", {}},  // not the text format
      {"WinMesScript x\nWinMes00:\nwin\n\\e\n", {}},  // no unlock section
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    const std::string path = "BattleRes/win_mes/script/chr009/winmes.txt";
    std::filesystem::remove(folder.root() + "/" + path);
    if (c.text != nullptr) folder.Put(path, c.text);
    ::testing::internal::CaptureStderr();
    OpenSecChar_ReadUnlockMessage(OpenSecChar_MessagePath(9));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(OpenSecCharScene().message.text_lines, c.lines) << (c.text ? c.text : "(none)");
    // A file that is missing or of another kind is named.
    if (c.text == nullptr) {
      EXPECT_NE(err.find("chr009/winmes.txt"), std::string::npos) << err;
    }
  }
}

}  // namespace
