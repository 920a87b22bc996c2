// The win demo (scene 12) after a single-player match, run in process as
// the dispatcher runs it: where a win, a loss, a continue and a countdown
// that runs out lead, and a versus match that nobody won.
#include "menus/win_demo_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "audio/bgm_player.h"
#include "audio/sys_voice_player.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/headless_hosts.h"
#include "core/battle_setting.h"
#include "core/gallery_win_demo.h"
#include "core/mode_words.h"
#include "core/perf_timer.h"
#include "input/pad_input.h"
#include "match/continue_scene.h"
#include "menus/ending_scene.h"
#include "menus/framework_scenes.h"
#include "online/online_state.h"
#include "save/achievement_queue.h"
#include "save/play_points.h"
#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "scene/credit_service.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "battle/replay_recorder.h"
#include "save/replay_store.h"
#include "save/replay_store_flow.h"

#include "support/temp_save_root.h"
#include "support/talk_system.h"
#include "menus_null_hosts.h"

using namespace menus;

namespace {

// The battle whose match the demo is handed: the current one unless a
// test hands another.
battle::BattleView& ShownBattle() {
  static battle::BattleView shown(battle::BtlState());
  return shown;
}

class WinDemoSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::ResetSceneGlobals();
    ResetFrameworkSceneState();
    ResetWinDemoScene();
    scene::ResetAppCreditState();
    input::ResetPadInputState();
    core::g_BtlSceneWords = core::BtlSceneWords{};
    battle::BtlResult_Get() = battle::BtlResultRecord{};
    for (battle::CBtlPcInfo& info : battle::BtlState().BtlPcInfo) info.Reset(1);
    battle::BtlState().BtlPcInfo[0].chara_no = 0;
    battle::BtlState().BtlPcInfo[1].chara_no = 1;
    battle::CBtlPcInfo& me = battle::BtlState().BtlPcInfo[0];
    me.stage_route.loaded = 1;
    me.stage_route.count = 3;
    me.route_index = 1;
    // Route files give every stage its win demo unless they say otherwise.
    for (battle::CBtlStageEntry& e : me.stage_route.entries) e.windemo = 1;
  }
  void TearDown() override {
    ResetWinDemoScene();
    ResetEndingScene();
    ResetFrameworkSceneState();
    input::ClearScriptedPads();
    input::ResetPadInputState();
    scene::ResetAppCreditState();
    for (battle::CBtlPcInfo& info : battle::BtlState().BtlPcInfo) info.Reset(1);
    core::g_BtlSetting.SetMode(0, 0);
    core::g_BtlSetting.arcade_variant[0] = core::g_BtlSetting.arcade_variant[1] = 0;
    core::g_BtlSetting.stored_cpu_level = 4;
    core::g_BtlSetting.setup_kind = -1;
    scene::ResetSceneGlobals();
  }
  // A match of `mode` and `kind` that side `winner` won with `code`.
  static void Finish(int32_t mode, int32_t kind, int32_t winner, int32_t code) {
    core::g_BtlSetting.SetMode(mode, kind);
    battle::BtlResultRecord& r = battle::BtlResult_Get();
    r.winner = winner;
    r.result_code = code;
    r.side_flag[1] = mode == 0 ? 1 : 0;
    scene::g_SceneControl.scene_no = 12;
    core::SceneEntryCode = 1;
  }
  // One frame; pad 0's buttons freshly pushed when given.
  // A frame of the demo; it asks `online` whether the session broke.
  static void Frame(uint32_t buttons = 0, scene::SceneSessionProvider& online = test_support::UnbrokenSession()) {
    input::SetScriptedPad(0, 5, 0);
    input::UpdatePadInputsStep(1);
    if (buttons != 0) {
      input::SetScriptedPad(0, 5, buttons);
      input::UpdatePadInputsStep(1);
    }
    const menus::WinDemoHosts null_hosts = menus_test::NullWinDemo();
    scene::ApplySceneChange(WinDemoScene_Run(menus::WinDemoHosts{online, null_hosts.select, null_hosts.panels, test_support::TestTalk(),
                                                                    null_hosts.replay_store, null_hosts.sysdata,
                                                                    battle::BtlState(), ShownBattle()}));
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  // Frames until the scene is left, pushing a button every 20th frame when
  // asked (-1 when it stays).
  static int RunUntilLeft(bool press, int max_frames = 3000) {
    for (int f = 1; f <= max_frames; ++f) {
      Frame(press && f % 20 == 0 ? 1u : 0u);
      if (scene::g_SceneControl.scene_no != 12 || core::SceneEntryCode != 0) return f;
    }
    return -1;
  }
  // Runs the demo until the continue countdown shows.
  static void RunToContinue() {
    for (int f = 0; f < 1000 && WinDemoScene().phase != kWinDemoPhaseContinue; ++f) Frame(f % 20 == 19 ? 1u : 0u);
    ASSERT_EQ(WinDemoScene().phase, kWinDemoPhaseContinue);
  }
};

TEST_F(WinDemoSceneTest, AStageWonGoesOnToTheNextStageOfTheRoute) {
  Finish(0, core::kSinglePlayNormal, 0, battle::kResultGoesOn);
  // The demo steps the system voice player from its first frame: a voice
  // asked for earlier (here one with no file) is taken up.
  audio::ReleaseSysVoicePlayer();
  audio::GetSysVoicePlayer().request = audio::kSysVoiceRequested;
  Frame();
  EXPECT_EQ(audio::GetSysVoicePlayer().request, audio::kSysVoiceTaken);
  EXPECT_EQ(audio::SysVoicePlayer_GetState(), audio::CAsyncSoundLoader::kFinished);
  audio::ReleaseSysVoicePlayer();
  // Offline a full demo waits for a button.
  for (int f = 0; f < 400; ++f) Frame();
  EXPECT_EQ(scene::g_SceneControl.scene_no, 12);
  EXPECT_EQ(WinDemoScene().phase, kWinDemoPhaseDemo);
  EXPECT_GT(RunUntilLeft(true), 0);
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kVsScreen);
  EXPECT_EQ(battle::BtlState().BtlPcInfo[0].route_index, 2);
}

TEST_F(WinDemoSceneTest, ARunThatEndsLeadsToItsResultOrTheEnding) {
  struct Case {
    int32_t kind, winner, code, scene;
  };
  const Case cases[] = {
      {core::kSinglePlayNormal, 0, battle::kResultRouteComplete, scene::scene_no::kEnding},
      {core::kSinglePlayTimeAttack, 1, battle::kResultMainLost, 7},
      {core::kSinglePlayScoreAttack, 1, battle::kResultMainLost, 8},
      {core::kSinglePlaySurvival, 1, battle::kResultMainLost, 9},
      {core::kSinglePlaySurvival, 0, battle::kResultRouteComplete, 9},
  };
  for (const Case& c : cases) {
    SetUp();
    Finish(0, c.kind, c.winner, c.code);
    EXPECT_GT(RunUntilLeft(true), 0) << c.kind;
    EXPECT_EQ(scene::g_SceneControl.scene_no, c.scene) << c.kind << " " << c.code;
    TearDown();
  }
}

// The demo shows the match of the battle it is handed, whatever the
// current battle's result says.
TEST_F(WinDemoSceneTest, TheDemoTakesTheWinnerOfTheBattleItIsHanded) {
  const auto shown = std::make_unique<battle::BattleState>(battle::HeadlessHosts());
  Finish(0, core::kSinglePlaySurvival, 0, battle::kResultRouteComplete);
  shown->result.winner = 1;
  shown->result.result_code = battle::kResultMainLost;
  ShownBattle() = battle::BattleView(*shown);
  Frame();
  EXPECT_EQ(WinDemoScene().winner, 1);
  EXPECT_EQ(WinDemoScene().result_kind, battle::kResultMainLost);
  ShownBattle() = battle::BattleView(battle::BtlState());
}

// A story episode is its one battle: won or lost, the demo leads back to
// the episode list, never to the battle again nor to a continue.
TEST_F(WinDemoSceneTest, AStoryEpisodesBattleEndsTheEpisodeWonOrLost) {
  const struct {
    int32_t winner, code;
  } cases[] = {{0, battle::kResultGoesOn}, {1, battle::kResultMainLost}, {0, battle::kResultRouteComplete}};
  for (const auto& c : cases) {
    SetUp();
    Finish(0, core::kSinglePlayCsStory, c.winner, c.code);
    EXPECT_GT(RunUntilLeft(true), 0) << c.code;
    EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kSingleMenu) << c.code;
    EXPECT_EQ(core::SceneEntryCode, 0x101) << c.code;
    EXPECT_NE(WinDemoScene().phase, kWinDemoPhaseContinue) << c.code;
    TearDown();
  }
}

TEST_F(WinDemoSceneTest, AContinuePreparesTheLostStageAgain) {
  TempSaveRoot save_root{"continue"};
  core::ResetPlayTimeTimers();
  Finish(0, core::kSinglePlayNormal, 1, battle::kResultMainLost);
  RunToContinue();
  EXPECT_EQ(scene::GetAppCredit().players[0].state, 2);  // the countdown runs
  const int32_t plays = core::PlayTimeRecord().play_count;
  Frame(1u);
  EXPECT_EQ(WinDemoScene().continue_decided, 1);
  // The lost play counts as one, and the continued play has its own count
  // running.
  EXPECT_EQ(core::PlayTimeRecord().play_count, plays + 1);
  EXPECT_TRUE(core::PlayTimeStopwatchRunning(0));
  EXPECT_GT(RunUntilLeft(false, 200), 0);
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kVsScreen);
  EXPECT_EQ(WinDemoScene().exit_code, kWinDemoExitContinue);
  EXPECT_EQ(battle::BtlState().BtlPcInfo[0].route_index, 1);  // the same stage
}

// A boss stage shows no win demo (the still picture when won, the lost
// stage as it stood when lost), and the arcade flags say where it leads: a
// lost boss is fought again at once one level easier, a beaten one gives
// the next its full level; the first rush's last boss lost still ends in
// the ending, the second rush's last boss won in the game clear.
TEST_F(WinDemoSceneTest, ABossRushStageShowsNoDemoAndGoesOnByItsFlags) {
  struct Case {
    const char* what;
    int32_t rush;  // which arcade flag is set
    int32_t winner, code, route_index;
    int32_t demo_kind;
    bool continues;
    int32_t scene, level_after;
    int32_t vs_words[2];  // when the scene is the battle preparation
    // The word the ending reads: the talk after the last battle was tried
    // (it stands at 1 before each case; only a route's end touches it).
    int32_t talk_tried;
  };
  const Case cases[] = {
      {"won, more to come", 0, 0, battle::kResultGoesOn, 1, 3, false, scene::scene_no::kVsScreen, 4, {0, 0}, 1},
      {"lost, more to come", 0, 1, battle::kResultMainLost, 1, 4, true, scene::scene_no::kVsScreen, 1, {1, 1}, 1},
      {"lost the last", 0, 1, battle::kResultMainLost, 2, 4, false, scene::scene_no::kEnding, 2, {0, 0}, 0},
      {"won the last", 0, 0, battle::kResultRouteComplete, 2, 3, false, scene::scene_no::kEnding, 2, {0, 0}, 1},
      {"second rush won the last", 1, 0, battle::kResultRouteComplete, 2, 3, false, scene::scene_no::kGameClear, 2,
       {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    core::g_BtlSetting.arcade_variant[c.rush] = 1;
    core::g_BtlSetting.stored_cpu_level = 2;
    EndingScene_NotePostBattleTalk(true);
    core::g_BtlSetting.setup_kind = 0;
    battle::BtlState().BtlPcInfo[0].route_index = c.route_index;
    Finish(0, core::kSinglePlayNormal, c.winner, c.code);
    Frame();
    EXPECT_EQ(WinDemoScene().demo_kind, c.demo_kind);
    if (c.continues) {
      RunToContinue();
      Frame(1u);
    }
    EXPECT_GT(RunUntilLeft(false, 400), 0);
    EXPECT_EQ(scene::g_SceneControl.scene_no, c.scene);
    EXPECT_EQ(core::g_BtlSetting.stored_cpu_level, c.level_after);
    EXPECT_EQ(EndingScene().postBattleTalkStarted, c.talk_tried);
    if (c.scene == scene::scene_no::kVsScreen) {
      EXPECT_EQ(scene::g_SceneWords.vs_start_words[0], c.vs_words[0]);
      EXPECT_EQ(scene::g_SceneWords.vs_start_words[1], c.vs_words[1]);
      EXPECT_EQ(battle::BtlState().BtlPcInfo[0].route_index, c.winner == 0 ? c.route_index + 1 : c.route_index);
    }
    TearDown();
  }
}

// An arcade stage whose route entry asks for no win demo shows the still
// picture: a win goes on without a button, a loss is game over with no
// continue.
TEST_F(WinDemoSceneTest, AnArcadeStageWithoutItsWinDemoShowsTheStillPicture) {
  for (const int32_t winner : {0, 1}) {
    SCOPED_TRACE(winner);
    SetUp();
    battle::BtlState().BtlPcInfo[0].stage_route.entries[1].windemo = 0;
    Finish(0, core::kSinglePlayNormal, winner, winner == 0 ? battle::kResultGoesOn : battle::kResultMainLost);
    Frame();
    EXPECT_EQ(WinDemoScene().demo_kind, 3);
    EXPECT_GT(RunUntilLeft(false, 200), 0);
    EXPECT_NE(WinDemoScene().phase, kWinDemoPhaseContinue);
    EXPECT_EQ(scene::g_SceneControl.scene_no, winner == 0 ? scene::scene_no::kVsScreen : 18);
    TearDown();
  }
}

TEST_F(WinDemoSceneTest, ACountdownThatRunsOutIsGameOver) {
  Finish(0, core::kSinglePlayNormal, 1, battle::kResultMainLost);
  RunToContinue();
  for (int f = 0; f < 10; ++f) Frame();
  EXPECT_EQ(scene::g_SceneControl.scene_no, 12);
  // The credit line's countdown has ended.
  scene::GetAppCredit().players[0].state = 0;
  EXPECT_GT(RunUntilLeft(false, 200), 0);
  EXPECT_EQ(scene::g_SceneControl.scene_no, 18);
}

TEST_F(WinDemoSceneTest, AVersusMatchNobodyWonOpensTheEndMenuAtOnce) {
  Finish(1, 8, -1, battle::kResultNoDecision);
  Frame();  // the entry: the loading starts
  for (int f = 0; f < 5000 && WinDemoScene().phase < kWinDemoPhaseDemo; ++f) Frame();
  for (int f = 0; f < 31; ++f) Frame();  // the fade-in
  EXPECT_EQ(scene::g_SceneControl.scene_no, 12);
  EXPECT_EQ(WinDemoScene().phase, kWinDemoPhaseEndMenu) << WinDemoScene().scene_frames;
}

// The computer against itself, left alone: no demo waits for a button, the
// end-of-match menu without choices keeps the recorded match in the replay
// store by itself, and the run goes back to the character select for its
// next pair; with nothing recorded it goes there at once.
TEST_F(WinDemoSceneTest, TheComputerAgainstItselfKeepsItsMatchAndGoesOnToTheSelectAlone) {
  for (const bool recorded : {true, false}) {
    SCOPED_TRACE(recorded);
    SetUp();
    TempSaveRoot save_root{"auto_battle"};
    battle::CReplayRecorder::Reset();
    if (recorded) battle::CReplayRecorder::StartRecording();
    scene::AutoCvcFlag = 1;
    Finish(1, 8, 0, battle::kResultGoesOn);
    battle::BtlResult_Get().side_flag[0] = battle::BtlResult_Get().side_flag[1] = 1;
    bool menu_seen = false;
    int frames = 0;
    for (; frames < 16000; ++frames) {
      Frame();
      if (WinDemoScene().phase == kWinDemoPhaseEndMenu) menu_seen = true;
      if (scene::g_SceneControl.scene_no != 12 || core::SceneEntryCode != 0) break;
    }
    EXPECT_TRUE(menu_seen);
    EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kCharaSelect) << "after " << frames << " frames";
    std::vector<uint8_t> image;
    std::string why;
    const bool stored = save::RepData_ReadStore(&image, &why) == save::RepDataRead::kLoaded &&
                        save::RepDataSlot_IsUsed(image.data());
    EXPECT_EQ(stored, recorded) << why;
    battle::CReplayRecorder::Reset();
    menus_test::NullWinDemo().replay_store.Reset();
    TearDown();
  }
}

// Offline, a player who beat the computer earns achievement 18 when the
// end-of-match menu opens; the computer's win, two players' match or the
// computer against itself earns nothing; nor does any match while the save
// data suppresses achievements.
TEST_F(WinDemoSceneTest, APlayerWhoBeatTheComputerEarnsItsAchievementAsTheEndMenuOpens) {
  struct Case {
    int32_t winner;
    bool computer_side0;
    bool computer_side1;
    bool suppressed;
    bool earned;
  };
  const Case cases[] = {
      {0, false, true, false, true},
      {1, false, true, false, false},
      {0, false, false, false, false},
      {0, true, true, false, false},
      {0, false, true, true, false},
  };
  for (const Case& c : cases) {
    SetUp();
    save::ClearGainedAchievements();
    save::sysdata::Reset();
    save::sysdata::Get().achievement_suppressed = c.suppressed ? 1 : 0;
    Finish(2, 8, c.winner, battle::kResultGoesOn);
    battle::BtlResult_Get().side_flag[0] = c.computer_side0 ? 1 : 0;
    battle::BtlResult_Get().side_flag[1] = c.computer_side1 ? 1 : 0;
    for (int f = 0; f < 3000 && WinDemoScene().phase != kWinDemoPhaseEndMenu; ++f) Frame(f % 20 == 19 ? 1u : 0u);
    ASSERT_EQ(WinDemoScene().phase, kWinDemoPhaseEndMenu) << c.winner;
    Frame();  // the menu's first frame
    EXPECT_EQ(save::IsAchievementGained(18), c.earned) << c.winner << " " << c.computer_side0 << c.computer_side1 << " " << c.suppressed;
    TearDown();
  }
  save::ClearGainedAchievements();
  save::sysdata::Reset();
}

// A button skips the demo only once it has run half a second in versus and
// a second and a half in single play: a press on the frame before does
// nothing, one on that frame ends it.
TEST_F(WinDemoSceneTest, TheDemoCanBeSkippedOnlyAfterItsLock) {
  struct Case {
    int32_t mode, kind, lock;
  };
  for (const Case c : {Case{1, 8, 30}, Case{0, core::kSinglePlayNormal, 90}}) {
    SetUp();
    Finish(c.mode, c.kind, 0, battle::kResultGoesOn);
    for (int f = 0; f < 5000 && (WinDemoScene().phase != kWinDemoPhaseDemo || WinDemoScene().demo_frames < c.lock - 2);
         ++f)
      Frame();
    ASSERT_EQ(WinDemoScene().demo_frames, c.lock - 2) << c.lock;
    Frame(1u);
    EXPECT_EQ(WinDemoScene().phase, kWinDemoPhaseDemo) << c.lock << ": a frame too soon";
    Frame(1u);
    EXPECT_NE(WinDemoScene().phase, kWinDemoPhaseDemo) << c.lock;
    TearDown();
  }
}

// Offline a versus demo with a winner waits for a button; online it ends by
// itself 120 counted frames after the counting starts (phase frame 240),
// so that both machines go on to the end-of-match menu.
TEST_F(WinDemoSceneTest, AnOnlineVersusDemoEndsByItselfWhereAnOfflineOneWaitsForAButton) {
  for (const bool online_match : {false, true}) {
    SetUp();
    online::ResetNetOnlineState();
    online::NetOnlineFlag = online_match ? 1 : 0;
    Finish(1, 8, 0, battle::kResultGoesOn);
    int demo_frames = 0;
    int32_t last_phase_frames = -1;
    for (int f = 0; f < 800 && WinDemoScene().phase <= kWinDemoPhaseDemo; ++f) {
      if (WinDemoScene().phase == kWinDemoPhaseDemo) last_phase_frames = WinDemoScene().phase_frames;
      Frame();
      if (WinDemoScene().phase == kWinDemoPhaseDemo) ++demo_frames;
    }
    if (online_match) {
      EXPECT_NE(WinDemoScene().phase, kWinDemoPhaseDemo);
      EXPECT_GE(demo_frames, 240 + 120);
      // The count starts past the phase's 240th frame; its 121st frame (the
      // phase's 361st) ends the demo.
      EXPECT_EQ(last_phase_frames + 1, 240 + 121);
    } else {
      EXPECT_EQ(WinDemoScene().phase, kWinDemoPhaseDemo) << "offline, only a button ends it";
    }
    online::ResetNetOnlineState();
    TearDown();
  }
}

// Offline versus, the music under the end-of-match menu goes down to 70 %
// over the menu's first 60 frames, holds for 900 and is silent 2,700 after.
TEST_F(WinDemoSceneTest, TheVersusMusicFallsTo70PercentUnderTheMenuHoldsThenFadesOut) {
  audio::SetBgmVolume(10000, 10000);
  Finish(1, 8, 0, battle::kResultGoesOn);
  for (int f = 0; f < 3000 && WinDemoScene().phase != kWinDemoPhaseEndMenu; ++f) Frame(f % 20 == 19 ? 1u : 0u);
  ASSERT_EQ(WinDemoScene().phase, kWinDemoPhaseEndMenu);
  EXPECT_EQ(audio::GetBgmVolumeValue(), 10000) << "full until the menu is up";
  for (int f = 0; f < 62; ++f) Frame();
  EXPECT_EQ(audio::GetBgmVolumeValue(), 7000);
  for (int f = 0; f < 899; ++f) Frame();
  EXPECT_EQ(audio::GetBgmVolumeValue(), 7000) << "held";
  for (int f = 0; f < 1350; ++f) Frame();
  EXPECT_NEAR(audio::GetBgmVolumeValue(), 3500, 10) << "halfway out";
  for (int f = 0; f < 1360; ++f) Frame();
  EXPECT_EQ(audio::GetBgmVolumeValue(), 0);
  EXPECT_EQ(WinDemoScene().phase, kWinDemoPhaseEndMenu) << "the menu still waits";
  audio::SetBgmVolume(10000, 10000);
}

// The hold lasts exactly its 900 frames: the fade out begins right after
// them, counted from the menu coming up.
TEST_F(WinDemoSceneTest, TheMenusMusicHoldsNineHundredFramesToTheFrame) {
  audio::SetBgmVolume(10000, 10000);
  Finish(1, 8, 0, battle::kResultGoesOn);
  for (int f = 0; f < 3000 && WinDemoScene().phase != kWinDemoPhaseEndMenu; ++f) Frame(f % 20 == 19 ? 1u : 0u);
  ASSERT_EQ(WinDemoScene().phase, kWinDemoPhaseEndMenu);
  int32_t frames = 0;
  bool reached_hold = false;
  for (; frames < 2000; ++frames) {
    Frame();
    if (audio::GetBgmVolumeValue() == 7000) reached_hold = true;
    if (reached_hold && audio::GetBgmVolumeValue() < 7000) break;
  }
  // The fall's 61 frames (its 60 steps and the one at 70 %), the hold's 900
  // and the frame that ends it, then the fade's first frame.
  EXPECT_EQ(frames + 1, 61 + 900 + 1 + 1);
  audio::SetBgmVolume(10000, 10000);
}

// Online, achievement 26 goes to the machine whose side won, when the
// end-of-match menu opens; the other machine's player earns nothing.
TEST_F(WinDemoSceneTest, OnlineTheWinningMachineEarnsItsAchievementAsTheEndMenuOpens) {
  for (const int32_t winner : {0, 1}) {
    SetUp();
    save::ClearGainedAchievements();
    save::sysdata::Reset();
    online::ResetNetOnlineState();
    online::NetOnlineFlag = 1;
    online::NetLocalSide = 0;
    Finish(1, 8, winner, battle::kResultGoesOn);
    for (int f = 0; f < 800 && WinDemoScene().phase != kWinDemoPhaseEndMenu; ++f) Frame();
    ASSERT_EQ(WinDemoScene().phase, kWinDemoPhaseEndMenu) << winner;
    Frame();
    EXPECT_EQ(save::IsAchievementGained(26), winner == 0) << winner;
    EXPECT_FALSE(save::IsAchievementGained(18)) << "the offline award is not the online one";
    online::ResetNetOnlineState();
    TearDown();
  }
  save::ClearGainedAchievements();
}

// A session that breaks while the gallery's demo plays: the online flow
// chooses the way out (the title here), the gallery under the demo is
// released at once, since nothing returns to it, and its request is
// dropped, so the next match's demo is that match's. A demo after a match
// leaves alike but has no gallery to touch. Nothing is asked while the
// demo loads.
class BreakingSession : public scene::SceneSessionProvider {
 public:
  bool IsLobbyId() override { return false; }
  bool IsNetworkSessionBroken() override {
    if (scene::NetSessionCheckSwitch == 0) return false;
    ++asked;
    return broken;
  }
  scene::SceneChange LeaveBrokenNetworkSession() override {
    ++left;
    return scene::SceneChange::EnterTitle(1);
  }
  bool broken = false;
  int asked = 0;
  int left = 0;
};
class GalleryUnderDemo : public scene::SceneObject {
 public:
  int32_t Update() override { return 0; }
  void Release() override { ++released; }
  int released = 0;
};

TEST_F(WinDemoSceneTest, ABrokenSessionReleasesTheGalleryUnderItsDemoAndDropsTheRequest) {
  for (const bool from_gallery : {true, false}) {
    SetUp();
    BreakingSession session;
    GalleryUnderDemo gallery;
    scene::RegisterScene(scene::scene_no::kGallery, &gallery);
    if (from_gallery) {
      core::GalleryWinDemoRequest& r = core::GalleryWinDemo();
      r.play = 1;
      r.open = 1;
      r.kind = 0;
      r.chara = 0;
      r.name = "demo_a";
      r.partner = 1;
      r.message = 0;
      scene::g_SceneControl.scene_no = 12;
      core::SceneEntryCode = 1;
    } else {
      Finish(1, 8, 0, battle::kResultGoesOn);
    }
    Frame(0, session);
    EXPECT_EQ(session.asked, 0) << "not while the demo loads";
    for (int f = 0; f < 200 && WinDemoScene().phase != kWinDemoPhaseDemo; ++f) Frame(0, session);
    ASSERT_EQ(WinDemoScene().phase, kWinDemoPhaseDemo);
    for (int f = 0; f < 10; ++f) Frame(0, session);
    EXPECT_GT(session.asked, 0);
    EXPECT_EQ(gallery.released, 0);
    session.broken = true;
    Frame(0, session);
    EXPECT_EQ(session.left, 1);
    EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kTitle);
    EXPECT_EQ(gallery.released, from_gallery ? 1 : 0);
    EXPECT_EQ(core::GalleryWinDemo().play, 0);
    EXPECT_EQ(core::GalleryWinDemo().open, 0);
    scene::RegisterScene(scene::scene_no::kGallery, nullptr);
    TearDown();
  }
}

}  // namespace

namespace {

// The battle scene as the win demo sees it: it only counts its releases.
class CountingBattleScene : public scene::SceneObject {
 public:
  int32_t Update() override { return 1; }
  void Release() override { ++releases; }
  int32_t releases = 0;
};

}  // namespace

// Versus, once again: battle preparation is asked to keep the fighters
// loaded and to show no VS screen, and the battle is not released on the
// way; every other way out of a versus match releases it.
TEST_F(WinDemoSceneTest, ARematchKeepsTheBattleLoadedForThePassThatFightsItAgain) {
  struct Case {
    int32_t exit_code, scene, talk_only, keep_loaded, releases;
  };
  const Case cases[] = {
      {kWinDemoExitRetry, scene::scene_no::kVsScreen, 1, 1, 0},
      {kWinDemoExitSelect, scene::scene_no::kCharaSelect, 0, 0, 1},
      {kWinDemoExitTitle, scene::scene_no::kMainMenu, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    CountingBattleScene battle_scene;
    scene::RegisterScene(scene::scene_no::kBattle, &battle_scene);
    Finish(1, 8, 0, battle::kResultGoesOn);
    Frame();  // the entry
    WinDemoSceneWords& w = WinDemoScene();
    w.scene_frames = 1000;  // past the fade-in
    w.phase = kWinDemoPhaseLeave;
    w.exit_code = c.exit_code;
    Frame();
    EXPECT_EQ(scene::g_SceneControl.scene_no, c.scene) << c.exit_code;
    if (c.scene == scene::scene_no::kVsScreen) {
      EXPECT_EQ(scene::g_SceneWords.vs_start_words[0], c.talk_only) << c.exit_code;
      EXPECT_EQ(scene::g_SceneWords.vs_start_words[1], c.keep_loaded) << c.exit_code;
    }
    EXPECT_EQ(battle_scene.releases, c.releases) << c.exit_code;
    scene::RegisterScene(scene::scene_no::kBattle, nullptr);
    TearDown();
  }
}

// The scene's way back to the character select is the host it was built
// with: only a leave for the select asks it to put the cursors on the pair
// that fought.
TEST_F(WinDemoSceneTest, ALeaveForTheSelectAsksTheSceneItsHostForTheLastPair) {
  class CountingSelect : public menus_test::NullWinDemoHosts {
   public:
    void EnterLastCharacters() override { ++entered; }
    int entered = 0;
  };
  const struct {
    int32_t exit_code, entered;
  } cases[] = {{kWinDemoExitSelect, 1}, {kWinDemoExitTitle, 0}, {kWinDemoExitRetry, 0}};
  for (const auto& c : cases) {
    SetUp();
    CountingBattleScene battle_scene;
    scene::RegisterScene(scene::scene_no::kBattle, &battle_scene);
    CountingSelect hosts;
    const std::unique_ptr<scene::SceneObject> demo = MakeWinDemoScene(hosts.Hosts());
    Finish(1, 8, 0, battle::kResultGoesOn);
    demo->Update();  // the entry
    WinDemoSceneWords& w = WinDemoScene();
    w.scene_frames = 1000;
    w.phase = kWinDemoPhaseLeave;
    w.exit_code = c.exit_code;
    demo->Update();
    EXPECT_EQ(hosts.entered, c.entered) << c.exit_code;
    scene::RegisterScene(scene::scene_no::kBattle, nullptr);
    TearDown();
  }
}

// The play points a match's win demo pays, from the active side's four
// result counters: arcade by its record (300 for a stage won, 100 for a
// perfect win, 100 for a win on time, 50 for a special and 50 for an EX
// special finish), survival its wins with 100 for each of the first two;
// score attack 100 for each of the first two and the run's score (350 up to
// a score x 100 of 25,999,999, 50 more a million, 600 from 30,000,000),
// won or lost; time attack 140 each and, unless lost, the run's time (600
// below 3,000 frames ... 350 from 5,400). A score whose x 100 passes 32
// bits earns the top grant. A versus match earned its points when its end
// was recorded: the demo pays none. The side's game keeps the sum.
TEST_F(WinDemoSceneTest, TheWinDemoPaysThePlayPointsOfTheMatchsResultCounters) {
  struct Case {
    const char* name;
    int32_t mode, kind, winner, code;
    int32_t perfect, timeup, special, ex;
    int64_t score;
    int32_t time;  // the run's frames before this stage, and this stage's
    uint32_t points;
  } cases[] = {
      {"arcade stage won, perfect and a special finish", 0, core::kSinglePlayNormal, 0, battle::kResultGoesOn, 1, 0, 2, 0, 0, 0, 450},
      {"arcade stage won on time with an EX finish", 0, core::kSinglePlayNormal, 0, battle::kResultGoesOn, 0, 1, 0, 1, 0, 0, 450},
      {"arcade stage lost", 0, core::kSinglePlayNormal, 1, battle::kResultMainLost, 0, 0, 0, 0, 0, 0, 0},
      {"survival, two wins before, perfect", 0, core::kSinglePlaySurvival, 0, battle::kResultGoesOn, 1, 0, 0, 0, 0, 0, 230 + 100},
      {"score attack lost, perfect and on time", 0, core::kSinglePlayScoreAttack, 1, battle::kResultMainLost, 1, 1, 1, 1, 259999, 0, 200 + 350},
      {"score attack won, 285,000", 0, core::kSinglePlayScoreAttack, 0, battle::kResultGoesOn, 0, 0, 0, 0, 285000, 0, 500},
      {"score attack, 300,000: the top step", 0, core::kSinglePlayScoreAttack, 0, battle::kResultGoesOn, 0, 0, 0, 0, 300000, 0, 600},
      {"score attack, x 100 past 31 bits", 0, core::kSinglePlayScoreAttack, 0, battle::kResultGoesOn, 0, 0, 0, 0, 25000000, 0, 600},
      {"score attack, x 100 past 32 bits", 0, core::kSinglePlayScoreAttack, 0, battle::kResultGoesOn, 0, 0, 0, 0, 43000000, 0, 600},
      {"time attack won at 3,500 frames, perfect", 0, core::kSinglePlayTimeAttack, 0, battle::kResultGoesOn, 1, 0, 0, 0, 0, 2000, 140 + 550},
      {"time attack won at 6,000 frames", 0, core::kSinglePlayTimeAttack, 0, battle::kResultGoesOn, 0, 0, 0, 0, 0, 4500, 350},
      {"time attack lost on time: no clear time", 0, core::kSinglePlayTimeAttack, 1, battle::kResultMainLost, 0, 1, 0, 0, 0, 2000, 140},
      {"versus", 1, 8, 0, battle::kResultGoesOn, 1, 1, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    PlayerResult_GetLocal().Reset(0, 1);
    PlayPoints_Set(0);
    battle::CBtlPcInfo& me = battle::BtlState().BtlPcInfo[0];
    me.perfect_wins = c.perfect;
    me.timeup_wins = c.timeup;
    me.special_finishes = c.special;
    me.ex_special_finishes = c.ex;
    me.survival_wins = 2;
    // The stage's score is not yet in the total when the demo pays.
    me.total_score = c.score - c.score / 4;
    me.bonus_score = c.score / 4;
    me.stage_time.total = c.time;
    me.stage_time.current = 1500;
    Finish(c.mode, c.kind, c.winner, c.code);
    // Until the demo ends; a lost time attack leaves for its result at once.
    auto in_demo = [] { return WinDemoScene().phase <= kWinDemoPhaseDemo && scene::g_SceneControl.scene_no == 12; };
    for (int f = 1; f < 2000 && in_demo(); ++f) Frame(f % 20 == 0 ? 1u : 0u);
    EXPECT_FALSE(in_demo()) << c.name;
    EXPECT_EQ(PlayPoints_Get(), c.points) << c.name;
    EXPECT_EQ(me.game_points, c.points) << c.name;
    TearDown();
  }
  PlayerResult_GetLocal().Reset(0, 1);
  PlayPoints_ClearBonusTotal();
}
