// The title (scene 3): what each entry code and each press leads to, the
// idle demonstration, the start-up skip, the title call's timing, the
// script's calls and the prompt and version label. No device: the pictures
// are missing and only the scene's states run.
#include "menus/title_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_clock.h"
#include "support/scene_context_fixture.h"
#include "support/temp_game_folder.h"
#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_call_log.h"
#include "battle/battle_state.h"
#include "battle/replay_recorder.h"
#include "core/battle_setting.h"
#include "menus/single_menu.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "core/perf_timer.h"
#include "core/script_handle.h"
#include "input/pad_input.h"
#include "menus/title_return.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "battle/data/chara_table.h"
#include "scene/credit_service.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/update_scene.h"
#include "menus_null_hosts.h"

using namespace menus;
using namespace scene;
using namespace core;

namespace {

// The shell builds the framework scenes once for the run and registers
// them; these tests do likewise.
void RegisterFrameworkScenes() {
  static scene::SingleMenuSession single;
  static FrameworkScenes scenes(menus_test::NullFrameworkHosts(single));
  scenes.Register();
}

constexpr uint32_t kDecideBit = 1u << 3;   // pad button A, the decide mask 8
constexpr uint32_t kBackBit = 1u << 9;     // the back (SELECT) mask 512

// Counts the title's calls where the test can read them.
constexpr const char* kCountingScript =
    "calls <- { init = 0, update = 0, render = 0, fin = 0 };\n"
    "Scene_TitleFunc <- {\n"
    "  function Initialize() { ::calls.init++; }\n"
    "  function Update() { ::calls.update++; }\n"
    "  function Render() { ::calls.render++; }\n"
    "  function Finalize() { ::calls.fin++; }\n"
    "}\n";

// What the title's first frame releases above the menus, as it is asked.
class RecordingReturnHost : public TitleReturnHost {
 public:
  void CloseSaveStores() override { calls.push_back("save stores"); }
  void ReleaseFighters() override { calls.push_back("fighters"); }
  void ReleaseStage() override { calls.push_back("stage"); }
  void ReleaseTalk() override { calls.push_back("talk"); }
  void ReleaseCharaSelect() override { calls.push_back("select"); }
  void StopVoiceLoader() override { calls.push_back("voice loader"); }
  scene::SceneChange NetworkHandOver() override {
    ++hand_over_asks;
    return hand_over;
  }
  std::vector<std::string> calls;
  scene::SceneChange hand_over;
  int32_t hand_over_asks = 0;
};

class TitleSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSceneGlobals();
    ResetTitleSceneForTest();
    input::ResetPadInputState();
    // A start-up skip locks the music until a battle frees it: a test that
    // skipped leaves it locked for the next.
    audio::SetBgmLock(0);
    return_host_.calls.clear();
    RegisterScene(scene_no::kTitle, &title_);
  }
  void TearDown() override {
    ResetTitleSceneForTest();
    ResetSceneGlobals();
    if (vm_made_) BattleScript_Release();
    ClearRegisteredScenes();
  }
  void MakeVm() {
    BattleScript_CreateVM();
    vm_made_ = true;
  }
  void Enter(int32_t code) {
    g_SceneControl.ChangeToTitle(1, code);
  }
  // One frame with the given buttons freshly pressed on pad 0.
  void Frame(uint32_t buttons = 0) {
    input::SetScriptedPad(0, 5, 0);
    input::UpdatePadInputsStep(1);
    if (buttons != 0) {
      input::SetScriptedPad(0, 5, buttons);
      input::UpdatePadInputsStep(1);
    }
    last_result_ = screens_.dispatcher.Update(1);
  }
  // Frames until the scene leaves the title (-1 when it stays).
  int FramesToLeave(int max_frames) {
    for (int f = 1; f <= max_frames; ++f) {
      Frame();
      if (g_SceneControl.scene_no != scene_no::kTitle) return f;
    }
    return -1;
  }
  // The loader is a thread of its own: the frames wait for it in real time.
  void RunToWaiting() {
    for (int i = 0; i < 2000 && GetTitleSceneState().state != kTitleWaiting; ++i) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(GetTitleSceneState().state, kTitleWaiting);
  }
  int32_t ScriptCount(const char* name) {
    Sqrat::Object calls = GetTitleSceneState().script.GetRootSlot("calls");
    return GetSlotInt(calls, name, -1);
  }
  TempGameFolder folder_;
  int32_t last_result_ = 1;
  bool vm_made_ = false;
  RecordingReturnHost return_host_;
  test_support::SceneContextFixture screens_;
  TitleSceneObject title_{screens_.online, return_host_, screens_.session.single, battle::BattleView(battle::BtlState()),
                         screens_.sysdata};
};

TEST_F(TitleSceneTest, PassThroughCodesOpenTheMenuAModeCameFromAfterTheFade) {
  struct Case {
    int32_t code, replay_source;
    int32_t scene, entry_code;
  };
  const Case cases[] = {
      {kTitleEntryFromSingleMode, 0, scene_no::kSingleMenu, 17},
      {kTitleEntryFromReplayOrNetwork, 0, scene_no::kReplayMenu, 1},
      {kTitleEntryFromReplayOrNetwork, 1, scene_no::kReplayMenu, 1},
      {kTitleEntryFromReplayOrNetwork, 2, scene_no::kNetworkMenu, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    GetTitleGlobals().replay_source = c.replay_source;
    Enter(c.code);
    // The entry frame counts the fade's first step; the sixteenth leaves.
    EXPECT_EQ(FramesToLeave(40), 16) << c.code << " " << c.replay_source;
    EXPECT_EQ(g_SceneControl.scene_no, c.scene) << c.code;
    EXPECT_EQ(SceneEntryCode, c.entry_code) << c.code;
  }
}

// Passing through to the menu a mode came from, the title loads nothing:
// its picture, its call and its prompt never show, only the black it fades
// over, even with a title script ready to load.
TEST_F(TitleSceneTest, PassingThroughShowsNoTitleOnlyItsBlackFade) {
  MakeVm();
  folder_.Put("grpdat/Title/title.txt", kCountingScript);
  for (const int32_t code : {kTitleEntryFromSingleMode, kTitleEntryFromReplayOrNetwork}) {
    SetUp();
    Enter(code);
    for (int f = 1; f <= 16 && g_SceneControl.scene_no == scene_no::kTitle; ++f) {
      Frame();
      SCOPED_TRACE(testing::Message() << code << " frame " << f);
      EXPECT_EQ(GetTitleSceneState().loader, nullptr) << "no loader started";
      EXPECT_FALSE(TitleScene_IsScriptLoaded());
      EXPECT_TRUE(TitleScene_HasResult()) << "the prompt shows only while nothing is chosen";
      EXPECT_EQ(GetTitleSceneState().voice_state, kTitleVoiceNotSpoken);
    }
    EXPECT_NE(g_SceneControl.scene_no, scene_no::kTitle);
    EXPECT_EQ(ScriptCount("render"), -1) << "the script never ran";
  }
}

// A network hand-over due is asked when the title chooses, and goes before
// the title's own choice; none due leaves the choice to the title.
TEST_F(TitleSceneTest, ANetworkHandOverDueGoesBeforeTheTitlesOwnChoice) {
  GetTitleGlobals().replay_source = 2;
  return_host_.hand_over = scene::SceneChange::EnterVsScreen(0, 0);
  Enter(kTitleEntryFromReplayOrNetwork);
  EXPECT_EQ(FramesToLeave(40), 16);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kVsScreen);
  EXPECT_EQ(return_host_.hand_over_asks, 1) << "asked once, where the title chooses";
  SetUp();
  return_host_.hand_over = scene::SceneChange::Stay();
  return_host_.hand_over_asks = 0;
  GetTitleGlobals().replay_source = 2;
  Enter(kTitleEntryFromReplayOrNetwork);
  EXPECT_EQ(FramesToLeave(40), 16);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kNetworkMenu);
  EXPECT_EQ(return_host_.hand_over_asks, 1);
}

// A single-player game's end (entry 10000) is remembered for the menu it
// came from: the mode list's row of the mode played and the active side's
// fighter and colour; a lessons game keeps the menu's fighter and ends its
// lessons flag.
TEST_F(TitleSceneTest, ASinglePlayerGamesEndIsRemembered) {
  struct Case {
    int32_t game_mode, kind, lessons_flag;
    int32_t want_mode, want_chara;
  };
  const Case cases[] = {
      {0, core::kSinglePlayNormal, 0, 0, 1},
      {0, core::kSinglePlayTimeAttack, 0, 2, 1},
      {0, core::kSinglePlaySurvival, 0, 3, 1},
      {5, core::kSinglePlayCpuBattle, 1, 4, 7},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << c.game_mode << "/" << c.kind);
    scene::SingleMenuSession& single = screens_.session.single;
    single.memory = SingleMenuMemoryRecord{};
    single.memory.character = 7;
    single.lessons_flag = static_cast<uint8_t>(c.lessons_flag);
    g_BtlSetting.SetMode(c.game_mode, c.kind);
    g_BtlSceneWords.active_player = 1;
    battle::BtlState().BtlPcInfo[1].chara_no = 1;
    battle::BtlState().BtlPcInfo[1].colour = 4;
    Enter(kTitleEntryFromSingleMode);
    Frame();
    EXPECT_EQ(single.memory.mode_cursor, c.want_mode);
    EXPECT_EQ(single.memory.character, c.want_chara);
    if (c.lessons_flag == 0) {
      EXPECT_EQ(single.memory.colour, 4);
    }
    EXPECT_EQ(single.lessons_flag, 0);
    g_BtlSetting.SetMode(0, 0);
    g_BtlSceneWords = BtlSceneWords{};
    single.memory = SingleMenuMemoryRecord{};
  }
}

TEST_F(TitleSceneTest, APressChoosesTheMainMenuAndSelectClosesTheGame) {
  RegisterFrameworkScenes();
  Enter(1);
  RunToWaiting();
  {
    audio::SoundCallLog sounds;
    Frame(kDecideBit);
    // The press is answered with the title's own decide sound.
    EXPECT_EQ(sounds.Elements(audio::SoundCall::kStartAtOnce), std::vector<int32_t>{168});
  }
  EXPECT_EQ(TitleScene_GetResult(), kTitleResultMainMenu);
  EXPECT_EQ(FramesToLeave(40), 16);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kMainMenu);
  EXPECT_EQ(SceneEntryCode, 1);

  SetUp();
  Enter(1);
  RunToWaiting();
  // SELECT is a button too: it must be told apart before any press counts.
  Frame(kBackBit | kDecideBit);
  EXPECT_EQ(TitleScene_GetResult(), kTitleResultCloseGame);
  int frames = 0;
  while (last_result_ != 0 && frames < 40) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(last_result_, 0);
  EXPECT_TRUE(TitleScene_IsFinalized());
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kTitle);
}

TEST_F(TitleSceneTest, WithoutInputTheDemonstrationStartsAfter1801WaitingFrames) {
  Enter(1);
  RunToWaiting();
  for (int f = 1; f <= 1801; ++f) {
    Frame();
    ASSERT_EQ(TitleScene_GetResult(), kTitleResultNone) << f;
  }
  Frame();
  EXPECT_EQ(TitleScene_GetResult(), kTitleResultDemo);
  EXPECT_EQ(FramesToLeave(40), 16);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kDemoVsScreen);
  EXPECT_EQ(GetTitleGlobals().exit_kind, 3);
}

// Start-up straight into training: the side texts cleared and the start
// values made for training's game mode, then the character select.
TEST_F(TitleSceneTest, AStartUpIntoTrainingMakesTrainingsStartValues) {
  g_SceneControl.startup_option = 2;
  Enter(1);
  Frame();
  for (battle::BtlSideInfo& side : battle::BtlState().BtlSideInfo) side.text = "last game";
  g_BtlSetting.start_param = BtlStartParam{9, 9, 9, 9, 9};
  Frame();
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kCharaSelect);
  EXPECT_EQ(SceneEntryCode, 90);
  EXPECT_EQ(g_BtlSetting.GetGameMode(), 3);
  EXPECT_NE(g_BtlSetting.start_param.cpu_level, 9) << "the start values are training's";
  EXPECT_NE(g_BtlSetting.start_param.rounds_to_win, 9);
  for (const battle::BtlSideInfo& side : battle::BtlState().BtlSideInfo) EXPECT_EQ(side.text, "");
  g_BtlSetting = CBtlSetting{};
}

TEST_F(TitleSceneTest, AStartUpDestinationChoosesTheMenuAtOnceAndChangesSceneNextFrame) {
  g_SceneControl.startup_option = 1;
  Enter(1);
  Frame();
  EXPECT_EQ(TitleScene_GetSkipValue(), kTitleSkip);
  EXPECT_EQ(TitleScene_GetResult(), kTitleResultMainMenu);
  EXPECT_TRUE(TitleScene_IsFinalized());
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kTitle);
  Frame();
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kMainMenu);
}

TEST_F(TitleSceneTest, TheCallIsSaidThirtyFramesAfterTheTitleBecameInteractive) {
  Enter(1);
  RunToWaiting();
  // Without a sound device the call is silent: it ends as soon as it starts.
  int32_t said_at = -1;
  for (int f = 0; f < 40 && said_at < 0; ++f) {
    Frame();
    if (GetTitleSceneState().voice_state != kTitleVoiceNotSpoken) said_at = GetTitleSceneState().frame_counter;
  }
  EXPECT_EQ(said_at, kTitleCallFrame);
  Frame();
  EXPECT_EQ(GetTitleSceneState().voice_state, kTitleVoiceJustEnded);
  Frame();
  EXPECT_EQ(GetTitleSceneState().voice_state, kTitleVoiceDone);
}

// The entry stops and frees what played before, so once the call has been
// said the title opens a piece of its own (the menus' one) to start; music
// kept from the lesson menu is not replaced.
TEST_F(TitleSceneTest, OnceTheCallIsSaidTheTitleOpensTheMenusMusic) {
  audio::SoundCallLog log;
  Enter(1);
  RunToWaiting();
  for (int f = 0; f < 40 && GetTitleSceneState().voice_state != kTitleVoiceDone; ++f) Frame();
  ASSERT_EQ(GetTitleSceneState().voice_state, kTitleVoiceDone);
  std::vector<int32_t> opened;
  for (const audio::SoundCall& c : log.Calls())
    if (c.kind == audio::SoundCall::kOpenMusic) opened.push_back(c.element);
  EXPECT_EQ(opened, std::vector<int32_t>{40});
}

TEST_F(TitleSceneTest, TheScriptIsCalledOnlyOnceLoadedAndAMissingOneLeavesTheButtonsWorking) {
  MakeVm();
  folder_.Put("grpdat/Title/title.txt", kCountingScript);
  Enter(1);
  RunToWaiting();
  ASSERT_TRUE(TitleScene_IsScriptLoaded());
  EXPECT_EQ(ScriptCount("init"), 1);
  const int32_t updates = ScriptCount("update");
  Frame();
  EXPECT_EQ(ScriptCount("update"), updates + 1);
  EXPECT_GE(ScriptCount("render"), 1);

  SetUp();
  std::filesystem::remove(folder_.root() + "/grpdat/Title/title.txt");
  RegisterFrameworkScenes();
  Enter(1);
  RunToWaiting();
  EXPECT_FALSE(TitleScene_IsScriptLoaded());
  Frame(kDecideBit);
  EXPECT_EQ(FramesToLeave(40), 16);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kMainMenu);
}

// Coming back to the title ends the last game: the fighters go before the
// stage they stood on and the screens after the battle go last; the replay
// recorder stops. Entered with
// code 2 (back from the tutorial's lesson menu) the music plays on, so the
// win demo is finished without stopping it.
TEST_F(TitleSceneTest, EnteringTearsTheLastGameDownInOrderAndCode2KeepsTheMusic) {
  for (const int32_t code : {1, 2}) {
    SetUp();
    battle::CReplayRecorder::StartRecording();
    // The last game's sides: a new match starts from none.
    for (battle::CBtlPcInfo& side : battle::BtlState().BtlPcInfo) {
      side.chara_no = 1;
      side.win_count = 2;
    }
    audio::SoundCallLog sounds;
    audio::SoundEffectManager().list_building = 0;
    Enter(code);
    Frame();
    // The effects' fades wait for the next list built.
    EXPECT_EQ(audio::SoundEffectManager().list_building.load(), 1) << code;
    audio::SoundEffectManager().list_building = 0;
    for (const battle::CBtlPcInfo& side : battle::BtlState().BtlPcInfo) {
      EXPECT_EQ(side.chara_no, -1) << code;
      EXPECT_EQ(side.win_count, 0) << code;
    }
    EXPECT_EQ(return_host_.calls, (std::vector<std::string>{"save stores", "fighters", "stage", "talk", "select", "voice loader"})) << code;
    EXPECT_FALSE(battle::ReplayRec_IsRecording()) << code;
    EXPECT_EQ(sounds.Count(audio::SoundCall::kStopMusic) == 0, code == 2) << code;
    // The music kept plays on while the title runs and when it hands over.
    EXPECT_EQ(GetTitleGlobals().skip_value == kTitleSkip, code == 2) << code;
    if (code == 2) {
      for (int i = 0; i < 30; ++i) Frame();
      FinalizeTitleScene();
      EXPECT_EQ(sounds.Count(audio::SoundCall::kStopMusic), 0);
    }
  }
}

// The options' random system voice (setting 1) is drawn anew for every
// title, before its call is loaded, among the voices the player put in the
// pool whose characters exist; a chosen voice stays. Here only character 2
// can be drawn.
TEST_F(TitleSceneTest, ARandomSystemVoiceIsDrawnForEachTitleAndAChosenOneStays) {
  const std::vector<battle::CBtlCharaTableEntry> kept_entries = battle::BtlCharaTable().entries;
  std::vector<battle::CBtlCharaTableEntry> entries(3);
  entries[2].in_use = entries[2].valid = 1;
  entries[2].name_short = "demo_c";
  battle::BtlCharaTable().entries = entries;
  struct Case {
    uint8_t setting, voice_after;
    const char* folder;  // the title call's folder the loader is given
  };
  save::sysdata::SysSaveData& d = screens_.sysdata;
  for (const Case c : {Case{1, 2, "demo_c"}, Case{0, 0, kTitleVoiceFallback}}) {
    SetUp();
    save::sysdata::InitNew(&d, 1);
    d.settings[save::sysdata::kSetSystemVoice] = c.setting;
    d.system_voice = 0;
    d.voice_flags[2] = 0;  // in the random pool
    Enter(1);
    RunToWaiting();
    EXPECT_EQ(d.system_voice, c.voice_after) << int(c.setting);
    EXPECT_EQ(GetTitleSceneState().voice_folder, c.folder) << int(c.setting);
    TearDown();
  }
  battle::BtlCharaTable().entries = kept_entries;
}

// A mode left for the title before its side finished (a pause menu's way
// out) keeps the time played in it; the stopwatches start afresh.
TEST_F(TitleSceneTest, EnteringKeepsThePlayTimeStillRunning) {
  FakePerfCounter clock{0};
  core::ResetPlayTimeTimers();
  core::PlayTimeRecord() = core::PlayTimeFields{};
  core::StartPlayTimeCount(0);
  core::FollowVersusPlayTime(true);
  FakePerfCounter::Advance(75 * 1000 * kMs);
  Enter(1);
  Frame();
  EXPECT_EQ(core::PlayTimeRecord().total_seconds, 75);
  EXPECT_EQ(core::PlayTimeRecord().stopwatch2_seconds, 75);
  EXPECT_EQ(core::PlayTimeRecord().play_count, 0);
  for (int which = -1; which <= 2; ++which) EXPECT_FALSE(core::PlayTimeStopwatchRunning(which)) << which;
  core::PlayTimeRecord() = core::PlayTimeFields{};
}

TEST(TitlePrompt, WordsFollowTheLanguageAndEnglishIsTheDefault) {
  EXPECT_EQ(TitlePromptText(1), "%START%%OK%Main Menu %SELECT%Game Close");
  EXPECT_EQ(TitlePromptText(9), TitlePromptText(1));
  EXPECT_EQ(TitlePromptText(5), TitlePromptText(1));
  EXPECT_EQ(std::string(TitlePromptWordsFor(0).close_game), "ゲーム終了");
  EXPECT_EQ(std::string(TitlePromptWordsFor(4).main_menu), "메인메뉴로");
}

TEST(TitleVersionLabel, TheLabelEndsAt1248) {
  // 1.10.2: six characters, two dots: 34 pixels wide.
  const std::vector<VersionLabelCell> cells = TitleVersionLabel_Layout("1.10.2");
  ASSERT_EQ(cells.size(), 8u);
  EXPECT_EQ(cells[0].x, 1214 - 24);  // the badge
  EXPECT_EQ(cells[0].u, 192);
  EXPECT_EQ(cells[1].x, 1214 - 6);   // the leading dot
  EXPECT_EQ(cells[2].x, 1214);       // "1"
  EXPECT_EQ(cells[2].u, 16);
  EXPECT_EQ(cells[3].x, 1221);       // "."
  EXPECT_EQ(cells[3].u, 160);
  EXPECT_EQ(cells[4].x, 1224);       // "1"
  EXPECT_EQ(cells[5].x, 1231);       // "0"
  EXPECT_EQ(cells[5].u, 0);
  EXPECT_EQ(cells[7].x, 1241);       // "2", its pen ends at 1248
  EXPECT_TRUE(TitleVersionLabel_Layout("").empty());
  EXPECT_EQ(GameVersionText(GameVersion{1, 10, 2}), "1.10.2");
}

// Back at the title nothing of the game played is left pending: no pause,
// the credit lines idle and showing the label.
TEST(TitleReturnReset, ThePauseAndTheCreditLinesStartAfresh) {
  g_BtlSceneWords.pause_request = 1;
  g_BtlSceneWords.pause_counter = 40;
  CAppCredit& credit = GetAppCredit();
  credit.players[0].state = 2;
  credit.players[1].state = 1;
  credit.SetDisplayMode(0);
  credit.SetEntryKind(1);
  // A pause state asked for and not yet taken: the title takes it.
  g_BtlSceneWords.pause_state_request = 0;
  battle::BtlState().BtlHoldWords.pause_state = 1;
  TitleReturn_ResetSettings();
  EXPECT_EQ(battle::BtlState().BtlHoldWords.pause_state, 0);
  EXPECT_EQ(credit.GetEntryKind(), 0);
  EXPECT_EQ(g_BtlSceneWords.pause_request, 0);
  EXPECT_EQ(g_BtlSceneWords.pause_counter, 0);
  EXPECT_EQ(credit.players[0].state, 0);
  EXPECT_EQ(credit.players[1].state, 0);
  EXPECT_EQ(credit.GetDisplayMode(), 2);
  ResetAppCreditState();
  g_BtlSceneWords = BtlSceneWords{};
}

}  // namespace
