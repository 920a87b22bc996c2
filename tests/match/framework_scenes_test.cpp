// The framework's own scenes: the mode dispatch table, the music volume, the
// loader scenes 18 to 20, the tutorial menu and the continue script driver.
#include "match/framework_scenes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../core/temp_game_folder.h"
#include "../gfx/queued_quads.h"
#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_device.h"
#include "battle/battle_start.h"
#include "battle/chara_table.h"
#include "core/mode_words.h"
#include "scene/credit_service.h"
#include "core/main_script_vm.h"
#include "save/sys_save_data.h"
#include "match/continue_scene.h"
#include "scene/not_built.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"
#include "scene/scene_loader.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "scene/update_scene.h"

using namespace match;
using namespace audio;
using namespace core;
using namespace scene;
using namespace battle;

namespace {

// No start parameter is ever this CPU level: it shows whether they were made.
constexpr int32_t kUnmadeParam = -77;

// The screen quads queued on the default draw list, as (colour, priority).
std::vector<std::pair<uint32_t, int32_t>> ScreenQuads() {
  // The pairs keep the order in which QueuedQuads() lists them, so a test can compare the whole
  // vector with the expected quads.
  std::vector<std::pair<uint32_t, int32_t>> out;
  for (const quads_test::QueuedQuad& q : quads_test::QueuedQuads()) out.emplace_back(q.colour, q.bucket);
  return out;
}

// The dispatcher's host of a broken online session.
class BrokenSessionHost : public SceneDispatchHost {
 public:
  // The answer is fixed, so a scene given this host takes its broken-session path on its first
  // call. The leaves counter then shows whether the scene asked to leave the session, and how
  // often.
  bool IsNetworkSessionBroken() override { return true; }
  void LeaveBrokenNetworkSession() override { ++leaves; }
  int leaves = 0;
};

// What the tests hand in for the screens above these scenes: each entry, when
// set, stands for the screen; an empty entry leaves the host's default.
struct TestHooks {
  // Entry names and signatures match the host methods, and the override of the same name in the
  // classes below looks its entry up. A new host method needs both an entry here and an override
  // there, or tests cannot replace it.
  std::function<void()> BuildMainMenuList;
  std::function<bool()> MainMenuScene_UpdateInput;
  std::function<void()> MainMenuScene_DrawEntries;
  std::function<void()> MainMenuScene_ReleaseEntries;
  std::function<std::string()> MainMenu_ChosenModeName;
  std::function<int32_t()> MainMenu_ChosenSide;
  std::function<void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)> SetupGameMode;
  std::function<void()> ClearBattleStartByte;
  std::function<void(ArcadeMapRecord&)> AcMapScene_Begin;
  std::function<void(ArcadeMapRecord&)> AcMapScene_Update;
  std::function<void(ArcadeMapRecord&)> AcMapScene_Draw;
  std::function<void(ArcadeMapRecord&)> AcMapScene_ReleaseObjects;
  std::function<void(int32_t)> AcResultScene_Create;
  std::function<void()> AcResultScene_Update;
  std::function<void()> AcResultScene_Draw;
  std::function<int32_t()> AcResultScene_State;
  std::function<bool()> AcResultScene_IsDone;
  std::function<void()> AcResultScene_Delete;
  std::function<void()> LoadBgmSelectList;
  std::function<bool()> ActiveSideCleared;
  std::function<void()> AcResult_GoToGameClear;
  std::function<void()> AcResult_GoToGameOver;
  std::function<bool()> GameOverScene_Load;
  std::function<void()> GameOverScene_Init;
  std::function<void()> GameOverScene_Update;
  std::function<int32_t()> GameOverScene_GetSceneEnd;
  std::function<void()> GameOverScene_Finalize;
  std::function<bool()> GameClearScene_Load;
  std::function<void()> GameClearScene_Init;
  std::function<void()> GameClearScene_Update;
  std::function<void()> GameClearScene_Render;
  std::function<int32_t()> GameClearScene_GetSceneEnd;
  std::function<void()> GameClearScene_Finalize;
  std::function<bool()> IsSkipRequested;
  std::function<void()> OpenSecChar_LoadWinMessage;
  std::function<void()> OpenSecChar_BuildMessage;
  std::function<void()> OpenSecChar_DrawMessage;
  std::function<void()> OpenSecChar_ReleaseMessage;
  std::function<void()> TutorialMenuLesson_Start;
  std::function<void()> TutorialMenuLesson_Update;
  std::function<void()> TutorialMenuLesson_DrawFade;
  std::function<int32_t()> TutorialMenuLesson_LoadingState;
  std::function<int32_t()> TutorialMenuLesson_Result;
  std::function<void(int32_t)> TutorialMenuLesson_Release;
  std::function<void()> TutorialLesson_Begin;
  std::function<void(int32_t)> Tutorial_SetupBattle;
  std::function<void()> Tutorial_ReleaseOnExit;
  std::function<void(int32_t)> SetLessonTimer;
  // These last two entries have no default behind them: when empty, TestSceneRelease does nothing.
  std::function<void()> ReleaseSceneBodies;
  std::function<void()> ReleaseBattleResources;
};
// One object serves all the test hosts. ResetHooks() assigns to it and does not replace it, so a
// TestHooks& taken in a test stays valid across a reset, though its entries are emptied.
TestHooks& Hooks() {
  static TestHooks hooks;
  return hooks;
}
void ResetHooks() {
  // Assigning a fresh struct drops the stored lambdas. They capture locals of a test or loop pass
  // by reference, so they must not be called once those locals are gone.
  Hooks() = TestHooks{};
  // The record of what has already been reported outlives a test. Without this reset, the test
  // that compares the report text would depend on which tests ran before it.
  ResetNotBuiltReports();
}

// Each override looks up its hook at call time, so a test may set or change an entry after the
// host has been handed in. The fallback names the base class explicitly: an unqualified call would
// dispatch back to the override and recurse without end. Returning a void expression is valid C++
// and gives the void and value overrides the same shape.
class TestMainMenu : public MainMenuHost {
 public:
  void BuildMainMenuList() override {
    if (Hooks().BuildMainMenuList) return Hooks().BuildMainMenuList();
    return MainMenuHost::BuildMainMenuList();
  }
  bool MainMenuScene_UpdateInput() override {
    if (Hooks().MainMenuScene_UpdateInput) return Hooks().MainMenuScene_UpdateInput();
    return MainMenuHost::MainMenuScene_UpdateInput();
  }
  void MainMenuScene_DrawEntries() override {
    if (Hooks().MainMenuScene_DrawEntries) return Hooks().MainMenuScene_DrawEntries();
    return MainMenuHost::MainMenuScene_DrawEntries();
  }
  void MainMenuScene_ReleaseEntries() override {
    if (Hooks().MainMenuScene_ReleaseEntries) return Hooks().MainMenuScene_ReleaseEntries();
    return MainMenuHost::MainMenuScene_ReleaseEntries();
  }
  std::string MainMenu_ChosenModeName() override {
    if (Hooks().MainMenu_ChosenModeName) return Hooks().MainMenu_ChosenModeName();
    return MainMenuHost::MainMenu_ChosenModeName();
  }
  int32_t MainMenu_ChosenSide() override {
    if (Hooks().MainMenu_ChosenSide) return Hooks().MainMenu_ChosenSide();
    return MainMenuHost::MainMenu_ChosenSide();
  }
  void SetupGameMode(int32_t side, int32_t game_mode, int32_t a, int32_t sub_mode, int32_t b, int32_t c, int32_t d) override {
    if (Hooks().SetupGameMode) return Hooks().SetupGameMode(side, game_mode, a, sub_mode, b, c, d);
    return MainMenuHost::SetupGameMode(side, game_mode, a, sub_mode, b, c, d);
  }
  void ClearBattleStartByte() override {
    if (Hooks().ClearBattleStartByte) return Hooks().ClearBattleStartByte();
    return MainMenuHost::ClearBattleStartByte();
  }
};
// Same forwarding as TestMainMenu, for the arcade map (scene 6) and the arcade results (scenes 7
// to 9). The map record is passed on by reference, so a hook can end the map by writing to it.
class TestArcade : public ArcadeHost {
 public:
  void AcMapScene_Begin(ArcadeMapRecord& map) override {
    if (Hooks().AcMapScene_Begin) return Hooks().AcMapScene_Begin(map);
    return ArcadeHost::AcMapScene_Begin(map);
  }
  void AcMapScene_Update(ArcadeMapRecord& map) override {
    if (Hooks().AcMapScene_Update) return Hooks().AcMapScene_Update(map);
    return ArcadeHost::AcMapScene_Update(map);
  }
  void AcMapScene_Draw(ArcadeMapRecord& map) override {
    if (Hooks().AcMapScene_Draw) return Hooks().AcMapScene_Draw(map);
    return ArcadeHost::AcMapScene_Draw(map);
  }
  void AcMapScene_ReleaseObjects(ArcadeMapRecord& map) override {
    if (Hooks().AcMapScene_ReleaseObjects) return Hooks().AcMapScene_ReleaseObjects(map);
    return ArcadeHost::AcMapScene_ReleaseObjects(map);
  }
  void AcResultScene_Create(int32_t kind) override {
    if (Hooks().AcResultScene_Create) return Hooks().AcResultScene_Create(kind);
    return ArcadeHost::AcResultScene_Create(kind);
  }
  void AcResultScene_Update() override {
    if (Hooks().AcResultScene_Update) return Hooks().AcResultScene_Update();
    return ArcadeHost::AcResultScene_Update();
  }
  void AcResultScene_Draw() override {
    if (Hooks().AcResultScene_Draw) return Hooks().AcResultScene_Draw();
    return ArcadeHost::AcResultScene_Draw();
  }
  int32_t AcResultScene_State() override {
    if (Hooks().AcResultScene_State) return Hooks().AcResultScene_State();
    return ArcadeHost::AcResultScene_State();
  }
  bool AcResultScene_IsDone() override {
    if (Hooks().AcResultScene_IsDone) return Hooks().AcResultScene_IsDone();
    return ArcadeHost::AcResultScene_IsDone();
  }
  void AcResultScene_Delete() override {
    if (Hooks().AcResultScene_Delete) return Hooks().AcResultScene_Delete();
    return ArcadeHost::AcResultScene_Delete();
  }
  void LoadBgmSelectList() override {
    if (Hooks().LoadBgmSelectList) return Hooks().LoadBgmSelectList();
    return ArcadeHost::LoadBgmSelectList();
  }
  bool ActiveSideCleared() override {
    if (Hooks().ActiveSideCleared) return Hooks().ActiveSideCleared();
    return ArcadeHost::ActiveSideCleared();
  }
  void AcResult_GoToGameClear() override {
    if (Hooks().AcResult_GoToGameClear) return Hooks().AcResult_GoToGameClear();
    return ArcadeHost::AcResult_GoToGameClear();
  }
  void AcResult_GoToGameOver() override {
    if (Hooks().AcResult_GoToGameOver) return Hooks().AcResult_GoToGameOver();
    return ArcadeHost::AcResult_GoToGameOver();
  }
};
// Same forwarding, for scenes 18 to 20. A load hook may be called from a loader thread while the
// test thread runs the scene, so what it writes needs the care shown by the atomic counter in the
// game-over test.
class TestEnding : public EndingHost {
 public:
  bool GameOverScene_Load() override {
    if (Hooks().GameOverScene_Load) return Hooks().GameOverScene_Load();
    return EndingHost::GameOverScene_Load();
  }
  void GameOverScene_Init() override {
    if (Hooks().GameOverScene_Init) return Hooks().GameOverScene_Init();
    return EndingHost::GameOverScene_Init();
  }
  void GameOverScene_Update() override {
    if (Hooks().GameOverScene_Update) return Hooks().GameOverScene_Update();
    return EndingHost::GameOverScene_Update();
  }
  int32_t GameOverScene_GetSceneEnd() override {
    if (Hooks().GameOverScene_GetSceneEnd) return Hooks().GameOverScene_GetSceneEnd();
    return EndingHost::GameOverScene_GetSceneEnd();
  }
  void GameOverScene_Finalize() override {
    if (Hooks().GameOverScene_Finalize) return Hooks().GameOverScene_Finalize();
    return EndingHost::GameOverScene_Finalize();
  }
  bool GameClearScene_Load() override {
    if (Hooks().GameClearScene_Load) return Hooks().GameClearScene_Load();
    return EndingHost::GameClearScene_Load();
  }
  void GameClearScene_Init() override {
    if (Hooks().GameClearScene_Init) return Hooks().GameClearScene_Init();
    return EndingHost::GameClearScene_Init();
  }
  void GameClearScene_Update() override {
    if (Hooks().GameClearScene_Update) return Hooks().GameClearScene_Update();
    return EndingHost::GameClearScene_Update();
  }
  void GameClearScene_Render() override {
    if (Hooks().GameClearScene_Render) return Hooks().GameClearScene_Render();
    return EndingHost::GameClearScene_Render();
  }
  int32_t GameClearScene_GetSceneEnd() override {
    if (Hooks().GameClearScene_GetSceneEnd) return Hooks().GameClearScene_GetSceneEnd();
    return EndingHost::GameClearScene_GetSceneEnd();
  }
  void GameClearScene_Finalize() override {
    if (Hooks().GameClearScene_Finalize) return Hooks().GameClearScene_Finalize();
    return EndingHost::GameClearScene_Finalize();
  }
  bool IsSkipRequested() override {
    if (Hooks().IsSkipRequested) return Hooks().IsSkipRequested();
    return EndingHost::IsSkipRequested();
  }
  void OpenSecChar_LoadWinMessage() override {
    if (Hooks().OpenSecChar_LoadWinMessage) return Hooks().OpenSecChar_LoadWinMessage();
    return EndingHost::OpenSecChar_LoadWinMessage();
  }
  void OpenSecChar_BuildMessage() override {
    if (Hooks().OpenSecChar_BuildMessage) return Hooks().OpenSecChar_BuildMessage();
    return EndingHost::OpenSecChar_BuildMessage();
  }
  void OpenSecChar_DrawMessage() override {
    if (Hooks().OpenSecChar_DrawMessage) return Hooks().OpenSecChar_DrawMessage();
    return EndingHost::OpenSecChar_DrawMessage();
  }
  void OpenSecChar_ReleaseMessage() override {
    if (Hooks().OpenSecChar_ReleaseMessage) return Hooks().OpenSecChar_ReleaseMessage();
    return EndingHost::OpenSecChar_ReleaseMessage();
  }
};
// Same forwarding, for the tutorial menu of scene 40. The integer arguments reach the hooks
// unchanged, so tests can check which mode or frame count the scene passed.
class TestTutorial : public TutorialHost {
 public:
  void TutorialMenuLesson_Start() override {
    if (Hooks().TutorialMenuLesson_Start) return Hooks().TutorialMenuLesson_Start();
    return TutorialHost::TutorialMenuLesson_Start();
  }
  void TutorialMenuLesson_Update() override {
    if (Hooks().TutorialMenuLesson_Update) return Hooks().TutorialMenuLesson_Update();
    return TutorialHost::TutorialMenuLesson_Update();
  }
  void TutorialMenuLesson_DrawFade() override {
    if (Hooks().TutorialMenuLesson_DrawFade) return Hooks().TutorialMenuLesson_DrawFade();
    return TutorialHost::TutorialMenuLesson_DrawFade();
  }
  int32_t TutorialMenuLesson_LoadingState() override {
    if (Hooks().TutorialMenuLesson_LoadingState) return Hooks().TutorialMenuLesson_LoadingState();
    return TutorialHost::TutorialMenuLesson_LoadingState();
  }
  int32_t TutorialMenuLesson_Result() override {
    if (Hooks().TutorialMenuLesson_Result) return Hooks().TutorialMenuLesson_Result();
    return TutorialHost::TutorialMenuLesson_Result();
  }
  void TutorialMenuLesson_Release(int32_t mode) override {
    if (Hooks().TutorialMenuLesson_Release) return Hooks().TutorialMenuLesson_Release(mode);
    return TutorialHost::TutorialMenuLesson_Release(mode);
  }
  void TutorialLesson_Begin() override {
    if (Hooks().TutorialLesson_Begin) return Hooks().TutorialLesson_Begin();
    return TutorialHost::TutorialLesson_Begin();
  }
  void Tutorial_SetupBattle(int32_t mode) override {
    if (Hooks().Tutorial_SetupBattle) return Hooks().Tutorial_SetupBattle(mode);
    return TutorialHost::Tutorial_SetupBattle(mode);
  }
  void Tutorial_ReleaseOnExit() override {
    if (Hooks().Tutorial_ReleaseOnExit) return Hooks().Tutorial_ReleaseOnExit();
    return TutorialHost::Tutorial_ReleaseOnExit();
  }
  void SetLessonTimer(int32_t frames) override {
    if (Hooks().SetLessonTimer) return Hooks().SetLessonTimer(frames);
    return TutorialHost::SetLessonTimer(frames);
  }
};
// Unlike the other hosts, this one does not call its base class when a hook is empty. Shutdown
// runs in every TearDown, where most tests have set neither entry, so an empty hook has to mean no
// action.
class TestSceneRelease : public SceneReleaseHost {
 public:
  void ReleaseSceneBodies() override {
    if (Hooks().ReleaseSceneBodies) Hooks().ReleaseSceneBodies();
  }
  void ReleaseBattleResources() override {
    if (Hooks().ReleaseBattleResources) Hooks().ReleaseBattleResources();
  }
};

// The hosts hold no state of their own, since everything a test varies is in Hooks(). They live as
// long as the program, so the pointers registered below cannot outlast them.
TestMainMenu g_test_main_menu;
TestArcade g_test_arcade;
TestEnding g_test_ending;
TestTutorial g_test_tutorial;
TestSceneRelease g_test_release;

// Registers plain pointers. From here on the scenes reach the hooks, or the hosts' defaults where
// a hook is empty.
void HandInTestScreens() {
  SetMainMenuHost(&g_test_main_menu);
  SetArcadeHost(&g_test_arcade);
  SetEndingHost(&g_test_ending);
  SetTutorialHost(&g_test_tutorial);
  SetSceneReleaseHost(&g_test_release);
}
// Null takes the test hosts out again, so that hooks which are still set can no longer be reached
// through the scenes.
void TakeBackTestScreens() {
  SetMainMenuHost(nullptr);
  SetArcadeHost(nullptr);
  SetEndingHost(nullptr);
  SetTutorialHost(nullptr);
  SetSceneReleaseHost(nullptr);
}

// The scenes keep their state in globals, so this fixture clears them both before and after a
// test. Several tests loop over cases and call SetUp() again for each one with no TearDown() in
// between, so SetUp() has to give a fresh start from whatever the previous case left behind.
class FrameworkScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSceneGlobals();
    SetSceneDispatchHost(nullptr);
    ClearRegisteredScenes();
    ResetHooks();
    HandInTestScreens();
    ResetFrameworkSceneState();
    ResetAppCreditState();
    save::sysdata::Reset();
    g_BtlSceneWords = BtlSceneWords{};
    g_BtlSetting.SetMode(0, 0);
    // The scenes queue their quads on the default draw list, and ScreenQuads() reads them back
    // from there. The reset that follows drops quads left by an earlier case, which exact
    // comparisons would otherwise count.
    gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 64, 4096);
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    // The switch is global. A case that made thread creation fail must not stop the loader threads
    // of the next one.
    SceneLoader_SetFailThreadCreation(false);
  }
  void TearDown() override {
    // The entries a case set hold its locals: the shutdown below must not
    // reach them.
    TakeBackTestScreens();
    // Runs before ResetFrameworkSceneState(), while the state still says what the test left alive.
    // Resetting first would wipe the flags that shutdown goes by, such as result_alive.
    ReleaseAllSceneResources();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    SceneLoader_SetFailThreadCreation(false);
    // Sound options are global as well, and SetUp() does not touch them, so they have to go back
    // to their defaults here.
    SetSoundOptionPercents(SoundOptionPercents{});
    SetSoundInAttractSetting(0);
    ResetHooks();
    ResetFrameworkSceneState();
    ResetAppCreditState();
    SetSceneDispatchHost(nullptr);
    ClearRegisteredScenes();
    ResetSceneGlobals();
  }
  // Writes the scene number and entry code directly, without going through a scene change. Entry
  // code 1 makes the next call of the procedure do its entry work, such as building the menu list;
  // with code 0 it carries on with a scene already entered.
  static void Enter(int32_t scene) {
    g_SceneControl.scene_no = scene;
    SceneEntryCode = 1;
  }
  // Runs a scene procedure until the scene or its entry code changes, as a
  // dispatcher would each frame; the loader threads finish on their own.
  template <class F>
  static int RunUntilLeft(F proc, int32_t scene, int max_frames = 20000) {
    // Returns how many calls were made, counting the one that left, or -1 when the limit is
    // reached. A scene that enters itself again also counts as left, because its entry code
    // becomes non-zero while the number stays the same. The procedure must clear the entry code on
    // its first call, or the loop stops at frame 1.
    for (int frame = 1; frame <= max_frames; ++frame) {
      proc();
      if (g_SceneControl.scene_no != scene || SceneEntryCode != 0) return frame;
      // Gives a loader thread time to finish. With the default limit of 20000 frames the sleeps
      // add up to at least two seconds before the loop gives up.
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return -1;
  }
};

// ---- scene 4 ----

struct ModeCase {
  // The name the menu reports as chosen. It is matched exactly, as the lower-case row shows.
  const char* mode;
  int32_t side;
  int32_t scene;  // expected scene (4 = unchanged)
  // Expected entry code: 0 means the dispatch used up its own entry and asked for no new one. Code
  // 1 together with scene 4 means the menu is to be entered again, as for an unknown name.
  int32_t code;
  int32_t setup_mode;  // -1: SetupGameMode not called
  int32_t setup_sub;
};

// The input hook reports a choice at once, so a single call of the procedure goes the whole way:
// build the list, take the choice, release the entries, act on the name.
TEST_F(FrameworkScenesTest, ModeDispatchActsOnEveryModeName) {
  // Read a row as name, side, scene, code, setup mode, setup sub-mode. For example,
  // VersusCpuBattle calls SetupGameMode with mode 2 and sub-mode 8 and stays in scene 4, while
  // Option makes no such call and goes to scene 21 with code 1.
  const ModeCase cases[] = {
      {"CpuBattle", 0, 4, 0, 0, 8},       {"CsStory", 1, 4, 0, 0, 5},
      {"NormalBattle", 0, 4, 0, 0, 0},    {"TimeAttack", 0, 4, 0, 0, 3},
      {"ScoreAttack", 0, 4, 0, 0, 2},     {"Survival", 0, 4, 0, 0, 4},
      {"VersusCpuBattle", 0, 4, 0, 2, 8}, {"VersusPcBattle", 0, 4, 0, 1, 8},
      {"VersusCvC_Auto", 0, 4, 0, 1, 8},  {"TrainingAC", 1, 4, 0, 0, 1},
      {"SkillTraining", 0, 4, 0, 5, 8},   {"Training", 1, 24, 1, -1, 0},
      {"Tutorial", 1, 40, 1, -1, 0},      {"Option", 0, 21, 1, -1, 0},
      {"ProcTest", 0, 31, 1, -1, 0},      {"ReturnTitle", 0, 3, 1, -1, 0},
      {"ExitGame", 0, 38, 101, -1, 0},    {"ReplayViewer", 0, 23, 1, -1, 0},
      {"RankingView", 0, 17, 1, -1, 0},   {"NetWork", 1, 49, 1, -1, 0},
      {"NetWork", -1, 49, 1, -1, 0},      {"NoSuchMode", 0, 4, 1, -1, 0},
      {"cpubattle", 0, 4, 1, -1, 0},
  };
  for (const ModeCase& c : cases) {
    // Also empties the hooks, which still refer to the locals of the previous pass.
    SetUp();
    TestHooks& s = Hooks();
    int builds = 0, releases = 0, make_param = 0, start_byte = 0;
    // Stays empty when SetupGameMode is not called, which is how the rows with setup_mode -1 are
    // checked.
    std::vector<int32_t> setup;
    s.BuildMainMenuList = [&] { ++builds; };
    s.MainMenuScene_UpdateInput = [] { return true; };
    s.MainMenuScene_ReleaseEntries = [&] { ++releases; };
    s.MainMenu_ChosenModeName = [&] { return std::string(c.mode); };
    s.MainMenu_ChosenSide = [&] { return c.side; };
    s.SetupGameMode = [&](int32_t side, int32_t mode, int32_t a, int32_t sub, int32_t b, int32_t cc, int32_t d) {
      setup = {side, mode, a, sub, b, cc, d};
    };
    // Planted before the call. If the start parameters are made, this level is overwritten, which
    // is how make_param is worked out below.
    StartParam_Get().cpu_level = kUnmadeParam;
    s.ClearBattleStartByte = [&] { ++start_byte; };
    // This value and the four after it differ from what the dispatch would write, so a word that
    // was written can be told from one that was left alone.
    g_SceneWords.net_menu_entry_kind = 7;
    g_SceneWords.title_menu_words[0] = 5;
    g_SceneControl.title_return = 9;
    AutoCvcFlag = 3;
    AutoCvcCountdown = 4;
    Enter(4);
    SceneProc_ModeDispatch();
    make_param = StartParam_Get().cpu_level != kUnmadeParam ? 1 : 0;
    EXPECT_EQ(builds, 1) << c.mode;
    EXPECT_EQ(releases, 1) << c.mode;
    EXPECT_EQ(g_SceneControl.scene_no, c.scene) << c.mode;
    EXPECT_EQ(SceneEntryCode, c.code) << c.mode;
    if (c.setup_mode >= 0) {
      // Only side, mode and sub-mode vary between rows; the other four arguments are fixed.
      // CsStory on side 1, for instance, gives {1, 0, -1, 5, 1, -1, 0}.
      EXPECT_EQ(setup, (std::vector<int32_t>{c.side, c.setup_mode, -1, c.setup_sub, 1, -1, 0})) << c.mode;
    } else {
      EXPECT_TRUE(setup.empty()) << c.mode;
    }
    const std::string mode = c.mode;
    // The flag was set to 3 above, so a 0 here means the dispatch cleared it. That holds for
    // unknown names too, so an automatic match cannot linger after another choice.
    EXPECT_EQ(AutoCvcFlag, mode == "VersusCvC_Auto" ? 1 : 0) << c.mode;
    if (mode == "VersusCvC_Auto") { EXPECT_EQ(AutoCvcCountdown, 0); }
    // These two modes skip SetupGameMode, so the dispatch itself has to set the player, the game
    // mode, the start parameters and the credit lines.
    if (mode == "Training" || mode == "Tutorial") {
      EXPECT_EQ(g_BtlSceneWords.active_player, 1);
      EXPECT_EQ(g_BtlSetting.game_mode, mode == "Training" ? 3 : 4);
      EXPECT_EQ(make_param, 1);
      // Of the two, Training clears the battle start byte and Tutorial does not.
      EXPECT_EQ(start_byte, mode == "Training" ? 1 : 0);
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
    // Side -1 means no side was chosen: the earlier value, 7, is kept. Side 1 is stored as it is.
    if (mode == "NetWork") { EXPECT_EQ(g_SceneWords.net_menu_entry_kind, c.side == -1 ? 7 : c.side); }
  }
}

// Runs through UpdateScene() and not the bare procedure, so the scenes have to be registered first
// and the entry code takes effect from one frame to the next.
TEST_F(FrameworkScenesTest, ModeDispatchWaitsForAChoiceAndRebuildsAfterAnUnknownName) {
  TestHooks& s = Hooks();
  int builds = 0;
  bool chosen = false;
  s.BuildMainMenuList = [&] { ++builds; };
  s.MainMenuScene_UpdateInput = [&] { return chosen; };
  s.MainMenu_ChosenModeName = [] { return std::string("Unknown"); };
  InstallBuiltInScenes();
  InstallFrameworkScenes();
  Enter(4);
  // With the previous scene equal to the current one, the first update starts without a change of
  // scene.
  PrevSceneNo = 4;
  // The first update enters the scene and builds the list; the other two find entry code 0 and
  // just poll the input, so the build count stays at 1.
  for (int i = 0; i < 3; ++i) UpdateScene(1);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(SceneEntryCode, 0);
  // The next update acts on the unknown name. It stays in scene 4 but sets the entry code to 1,
  // and the update after that builds the list a second time.
  chosen = true;
  UpdateScene(1);
  EXPECT_EQ(SceneEntryCode, 1);
  chosen = false;
  UpdateScene(1);  // the dispatch starts again
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(g_SceneControl.scene_no, 4);
}

// The choice sets entry code 101 but that update still returns 1. The game ends with the following
// call, which returns 0, so a caller has to look at the result of each update.
TEST_F(FrameworkScenesTest, ExitGameEndsTheGameOnTheNextDispatcherCall) {
  TestHooks& s = Hooks();
  s.MainMenuScene_UpdateInput = [] { return true; };
  s.MainMenu_ChosenModeName = [] { return std::string("ExitGame"); };
  InstallBuiltInScenes();
  InstallFrameworkScenes();
  Enter(4);
  PrevSceneNo = 4;
  EXPECT_EQ(UpdateScene(1), 1);
  EXPECT_EQ(SceneEntryCode, 101);
  EXPECT_EQ(UpdateScene(1), 0);
}

// The input hook reports no choice, so the release counted here comes from the broken session and
// not from a finished menu. Had the name been acted on, Option would have led to scene 21.
TEST_F(FrameworkScenesTest, BrokenSessionReleasesTheListAndActsOnNothing) {
  TestHooks& s = Hooks();
  int releases = 0;
  s.MainMenuScene_UpdateInput = [] { return false; };
  s.MainMenuScene_ReleaseEntries = [&] { ++releases; };
  s.MainMenu_ChosenModeName = [] { return std::string("Option"); };
  BrokenSessionHost host;
  SetSceneDispatchHost(&host);
  Enter(4);
  SceneProc_ModeDispatch();
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(host.leaves, 1);
  // The host is a local and is destroyed before TearDown() runs, so its pointer has to be taken
  // back here.
  SetSceneDispatchHost(nullptr);
  EXPECT_EQ(g_SceneControl.scene_no, 4);
}

// The numbers are the mode dispatch (4), the arcade map (6), the arcade results (7 to 9), the
// continue scene (13), the loader scenes (18 to 20) and the tutorial menu (40).
TEST_F(FrameworkScenesTest, InstallRegistersEveryFrameworkScene) {
  InstallBuiltInScenes();
  InstallFrameworkScenes();
  for (int32_t number : {4, 6, 7, 8, 9, 13, 18, 19, 20, 40}) EXPECT_NE(RegisteredScene(number), nullptr) << number;
}

// No hook is set, so the test hosts fall through to the defaults, which write a report to stderr.
// Four frames call update and draw again and again, yet the text holds one line per method, in the
// order of first call.
TEST_F(FrameworkScenesTest, UnbuiltSeamsReportOnceAndTheSceneIdles) {
  InstallBuiltInScenes();
  InstallFrameworkScenes();
  Enter(6);
  PrevSceneNo = 6;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(UpdateScene(1), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "AcMapScene_Begin is not built yet\n"
            "AcMapScene_Update is not built yet\n"
            "AcMapScene_Draw is not built yet\n");
  EXPECT_EQ(g_SceneControl.scene_no, 6);
}

// Shutdown runs the screens' releases in the shutdown order, but only of
// the screens handed in: an unbuilt screen has nothing to release and says
// nothing.
TEST_F(FrameworkScenesTest, ShutdownReleasesOnlyThroughTheHostsHandedIn) {
  // Each hook adds its name to one list, so the final comparison checks the order as well as the
  // calls. The game-clear finalizer is not hooked and so does not show in it.
  TestHooks& s = Hooks();
  std::vector<std::string> order;
  s.ReleaseSceneBodies = [&] { order.push_back("bodies"); };
  s.MainMenuScene_ReleaseEntries = [&] { order.push_back("menu"); };
  s.GameOverScene_Finalize = [&] { order.push_back("game over"); };
  s.OpenSecChar_ReleaseMessage = [&] { order.push_back("unlock message"); };
  s.AcResultScene_Delete = [&] { order.push_back("result"); };
  s.ReleaseBattleResources = [&] { order.push_back("battle"); };
  // The result screen is deleted only if it is marked alive. Shutdown clears the mark, so that a
  // second shutdown does not delete it again.
  GetFrameworkSceneState().result_alive = true;
  ReleaseAllSceneResources();
  EXPECT_EQ(order, (std::vector<std::string>{"bodies", "menu", "game over", "unlock message", "result", "battle"}));
  EXPECT_FALSE(GetFrameworkSceneState().result_alive);

  order.clear();
  // The hooks stay set but no host leads to them any more. The result is marked alive once more to
  // show that shutdown clears the mark even without a host, and does so without a report.
  TakeBackTestScreens();
  GetFrameworkSceneState().result_alive = true;
  ::testing::internal::CaptureStderr();
  ReleaseAllSceneResources();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(order.empty());
  EXPECT_FALSE(GetFrameworkSceneState().result_alive);
}

// ---- scenes 6 to 9 ----

TEST_F(FrameworkScenesTest, ArcadeMapFreesItsRecordWhenDone) {
  // The first call both begins the map and updates it, so the third update falls in the third
  // call. That call also sees the done mark and releases the objects, which is why RunUntilLeft()
  // returns 3.
  TestHooks& s = Hooks();
  int frames = 0, released = 0;
  s.AcMapScene_Update = [&](ArcadeMapRecord& r) {
    if (++frames == 3) {
      r.done = 1;
      r.music_keep = 1;
      g_SceneControl.ChangeTo(24);
    }
  };
  s.AcMapScene_ReleaseObjects = [&](ArcadeMapRecord&) { ++released; };
  Enter(6);
  EXPECT_EQ(RunUntilLeft([] { SceneProc_ArcadeMap(); }, 6), 3);
  EXPECT_EQ(released, 1);
  // Entry code 0 makes the next call an ordinary frame. A non-zero code would enter the scene
  // again and make a new record.
  SceneEntryCode = 0;
  SceneProc_ArcadeMap();  // no record: nothing runs
  EXPECT_EQ(frames, 3);
}

// Kind 0, 1 or 2 belongs to scene 7, 8 or 9. Kinds 0 and 1 go by whether the active side cleared;
// kind 2 goes to game clear even when it did not.
TEST_F(FrameworkScenesTest, ArcadeResultsGoToClearOrOverByKind) {
  struct Case {
    int32_t kind;
    bool cleared;
    const char* want;
    int bgm_lists;
  };
  const Case cases[] = {{1, true, "clear", 1}, {1, false, "over", 1}, {0, true, "clear", 1},
                        {0, false, "over", 1}, {2, false, "clear", 1}};
  for (const Case& c : cases) {
    SetUp();
    TestHooks& s = Hooks();
    std::string went;
    int frames = 0, lists = 0, deletes = 0;
    s.AcResultScene_Update = [&] { ++frames; };
    // State 8 is reported during the second update alone, and the music list is expected to load
    // once over the whole run.
    s.AcResultScene_State = [&] { return frames == 2 ? 8 : 0; };
    s.AcResultScene_IsDone = [&] { return frames == 3; };
    s.AcResultScene_Delete = [&] { ++deletes; };
    s.LoadBgmSelectList = [&] { ++lists; };
    s.ActiveSideCleared = [&] { return c.cleared; };
    s.AcResult_GoToGameClear = [&] { went = "clear"; };
    s.AcResult_GoToGameOver = [&] { went = "over"; };
    Enter(7 + c.kind);
    // The screen is done at the third update and is deleted then. The hooks do not change the
    // scene, so the last two calls show that a finished result neither updates nor deletes again.
    for (int i = 0; i < 5; ++i) SceneProc_ArcadeResult(c.kind);
    EXPECT_EQ(went, c.want) << c.kind;
    EXPECT_EQ(deletes, 1) << c.kind;
    EXPECT_EQ(lists, c.bgm_lists) << c.kind;
    EXPECT_EQ(frames, 3) << c.kind;
  }
}

// ---- music volume ----

TEST_F(FrameworkScenesTest, MusicVolumeFollowsTheOptionsWithinItsRange) {
  // The volume is master times music as a percentage, cut down to a whole percent, then scaled so
  // that 100 percent is 10000. For 33 and 33 the product is 10.89 percent, which becomes 10 and
  // gives 1000. Options outside the range end at 0 or 10000.
  struct Case {
    int32_t master, music, want;
  };
  // The cut makes rounding errors visible. In double precision 0.29 * 100 comes out just below 29,
  // so the result is 2800 and not 2900; 53 does not fall short and gives 5300. A rewrite of the
  // formula has to keep the order of operations and the precision.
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
    // Puts the option volume into the music player. The separate scale is expected at full, 10000,
    // whatever the options say.
    RestoreMusicVolume();
    EXPECT_EQ(GetBgmVolumeValue(), c.want);
    EXPECT_EQ(GetBgmScaleValue(), 10000);
  }
}

// With 80 and 50 percent the option volume is 4000. It is muted to 0 only when the attract loop is
// running and its sound setting is off; either condition alone leaves 4000.
TEST_F(FrameworkScenesTest, VersusFromMenuMutesOnlyInSilentAttract) {
  SoundOptionPercents options;
  options.master = 80;
  options.music = 50;
  SetSoundOptionPercents(options);
  int params = 0;
  struct Case {
    int32_t attract, sound_in_attract, side, volume, player;
  };
  // The first case passes side 3 and expects player 1, so the side is not stored as given. The
  // attract flag has to be read before it is cleared, since the volume depends on it and it is 0
  // after each call.
  for (const Case& c : {Case{1, 0, 3, 0, 1}, Case{1, 1, 0, 4000, 0}, Case{0, 0, 1, 4000, 1}}) {
    g_SceneControl.attract_flag = c.attract;
    SetSoundInAttractSetting(c.sound_in_attract);
    // Planted again for each case, so that the count reaches 3 only if every start makes its own
    // parameters.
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

// Scenes 1, 10 to 18 and 24 to 30 count as attract scenes only while the attract flag is set,
// because normal play uses such numbers too. Scene 3 counts with or without the flag.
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
  // A credit line in use on either side takes scene 3 out of the attract loop; here it is the
  // second player's line.
  GetAppCredit().players[1].state = 2;
  EXPECT_FALSE(IsAttractScene());
}

// ---- scenes 18 to 20 ----

TEST_F(FrameworkScenesTest, GameOverLoadsThenRunsUntilTheScriptEnds) {
  TestHooks& s = Hooks();
  // Atomic because the load runs on a loader thread while this thread keeps calling the procedure.
  // The other counters belong to hooks that run with the scene itself.
  std::atomic<int> loads{0};
  int inits = 0, updates = 0, finals = 0;
  s.GameOverScene_Load = [&] {
    ++loads;
    return true;
  };
  s.GameOverScene_Init = [&] { ++inits; };
  s.GameOverScene_Update = [&] { ++updates; };
  // The script reports its end from the fifth update on. Exactly five updates therefore also show
  // that none ran while the load was still going on.
  s.GameOverScene_GetSceneEnd = [&] { return updates >= 5 ? 1 : 0; };
  s.GameOverScene_Finalize = [&] { ++finals; };
  Enter(18);
  // The number of frames depends on how soon the loader thread finishes, so the test asks just
  // that the scene was left before the limit.
  EXPECT_GT(RunUntilLeft([] { SceneProc_GameOver(); }, 18), 0);
  EXPECT_EQ(loads.load(), 1);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(updates, 5);
  EXPECT_EQ(finals, 1);
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_EQ(SceneEntryCode, 10000);
  EXPECT_EQ(g_SceneControl.title_return, 1);
  for (int32_t w : GetFrameworkSceneState().game_over_words) EXPECT_EQ(w, -1);
  // Nothing here empties the draw list between calls, so these are the quads of the whole run.
  // Each one has to be the black cover at priority 0.
  const std::vector<std::pair<uint32_t, int32_t>> quads = ScreenQuads();
  ASSERT_FALSE(quads.empty());
  for (const auto& q : quads) EXPECT_EQ(q, std::make_pair(0xFF000000u, 0));
}

TEST_F(FrameworkScenesTest, GameOverWaitsWhileACreditLineIsActive) {
  TestHooks& s = Hooks();
  // The script is over from the start, so the credit line is the one thing left that can hold the
  // scene.
  s.GameOverScene_GetSceneEnd = [] { return 1; };
  GetAppCredit().players[0].state = 2;
  Enter(18);
  // Waits for the loader to reach state 2, for at most 5000 tries. Without this, the five calls
  // below might stay in the scene merely because the load was not finished, and the test would
  // show nothing about the credit line.
  for (int i = 0; i < 5000 && GetFrameworkSceneState().loader_state[0] != 2; ++i) {
    SceneProc_GameOver();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(GetFrameworkSceneState().loader_state[0], 2);
  for (int i = 0; i < 5; ++i) SceneProc_GameOver();
  EXPECT_EQ(g_SceneControl.scene_no, 18);
  // Once the line is idle, the very next call leaves for the title.
  GetAppCredit().players[0].state = 0;
  SceneProc_GameOver();
  EXPECT_EQ(g_SceneControl.scene_no, 3);
}

// A loader thread that never ran cannot finish: waiting on it would keep the
// loading screen up for good. The scene leaves the way it leaves at its end,
// without running what the load would have prepared.
TEST_F(FrameworkScenesTest, ALoaderThatCannotStartLeavesTheSceneForTheTitle) {
  // The three scenes share this rule, so one loop checks them all, with hooks that count into the
  // same two counters.
  for (int32_t scene : {18, 19, 20}) {
    SetUp();
    int inits = 0, finals = 0;
    TestHooks& s = Hooks();
    s.GameOverScene_Init = [&] { ++inits; };
    s.GameClearScene_Init = [&] { ++inits; };
    s.OpenSecChar_LoadWinMessage = [&] { ++inits; };
    s.OpenSecChar_BuildMessage = [&] { ++inits; };
    s.GameOverScene_Finalize = [&] { ++finals; };
    s.GameClearScene_Finalize = [&] { ++finals; };
    s.OpenSecChar_ReleaseMessage = [&] { ++finals; };
    GetAppCredit().players[0].state = 1;  // a credit line still running
    // Must come after SetUp(), which turns the switch off again.
    SceneLoader_SetFailThreadCreation(true);
    Enter(scene);
    // Scene 20 shows messages for pending unlocks, so one has to be waiting or there would be
    // nothing to load.
    if (scene == 20) GetFrameworkSceneState().unlock_pending[0] = 1;
    int frames = 0;
    // The limit turns an endless wait into a failed expectation instead of a test that hangs.
    while (g_SceneControl.scene_no == scene && frames < 50) {
      ++frames;
      if (scene == 18) SceneProc_GameOver();
      if (scene == 19) SceneProc_GameClear();
      if (scene == 20) SceneProc_OpenSecChar();
    }
    EXPECT_EQ(frames, 2) << scene;  // the start, then the failed wait
    EXPECT_EQ(g_SceneControl.scene_no, 3) << scene;
    EXPECT_EQ(SceneEntryCode, 10000) << scene;
    EXPECT_EQ(inits, 0) << scene;
    // The release step runs even though nothing was initialized, so the finalizers have to cope
    // with a screen that was never prepared.
    EXPECT_EQ(finals, 1) << scene;
  }
}

// Skip word 1 leads to the title with entry code 10000 and skip word 2 with entry code 1. In both
// cases the scene ends before a load is started.
TEST_F(FrameworkScenesTest, GameClearSkipWordsEndAtOnceWithTheirTitleCodes) {
  struct Case {
    int32_t skip;
    int32_t code;
  };
  for (const Case& c : {Case{1, 10000}, Case{2, 1}}) {
    SetUp();
    int loads = 0;
    Hooks().GameClearScene_Load = [&] {
      ++loads;
      return true;
    };
    // One long countdown and one that is nearly over: both have to end at 1, so the long one is
    // cut short and the other is left as it is.
    GetAppCredit().players[0].countdown_remaining = 500;
    GetAppCredit().players[1].countdown_remaining = 1;
    g_SceneControl.ChangeToGameClear(0);
    g_SceneWords.game_clear_skip = c.skip;
    SceneProc_GameClear();  // no credit line is active: it ends at once
    EXPECT_EQ(GetAppCredit().players[0].countdown_remaining, 1);
    EXPECT_EQ(GetAppCredit().players[1].countdown_remaining, 1);
    EXPECT_EQ(g_SceneControl.scene_no, 3) << c.skip;
    EXPECT_EQ(SceneEntryCode, c.code);
    EXPECT_EQ(loads, 0);
  }
}

// Goes from game clear through scene 20 four times, one message per pass, to check that the scene
// takes the unlocks one after the other and then leaves.
TEST_F(FrameworkScenesTest, FourUnlocksShowFourMessagesThenTheTitle) {
  TestHooks& s = Hooks();
  s.GameClearScene_GetSceneEnd = [] { return 1; };
  int builds = 0, releases = 0, messages = 0, draws = 0;
  // The credit line the game-clear flow starts times each message: here
  // three frames of drawing.
  s.OpenSecChar_LoadWinMessage = [&] {
    ++messages;
    GetAppCredit().players[0].state = 2;
  };
  s.OpenSecChar_BuildMessage = [&] { ++builds; };
  s.OpenSecChar_DrawMessage = [&] {
    // Draws 3, 6, 9 and 12 switch the line off, and each time that ends the message on screen.
    // Four messages of three draws give the 12 expected below.
    if (++draws % 3 == 0) GetAppCredit().players[0].state = 0;
  };
  s.OpenSecChar_ReleaseMessage = [&] { ++releases; };
  // The value 3, and not 1, shows that the pending flags record whether a byte is set and do not
  // copy it: all four have to read 1 afterwards.
  for (uint8_t& b : save::sysdata::Get().newly_unlocked) b = 3;
  g_SceneControl.ChangeToGameClear(0);
  ASSERT_GT(RunUntilLeft([] { SceneProc_GameClear(); }, 19), 0);
  ASSERT_EQ(g_SceneControl.scene_no, 20);
  const uint8_t all[4] = {1, 1, 1, 1};
  EXPECT_EQ(0, std::memcmp(GetFrameworkSceneState().unlock_pending, all, 4));
  int passes = 0;
  // RunUntilLeft() also returns when scene 20 enters itself again for the next unlock, so one pass
  // is one message. The limit of 10 stops the loop if the scene never leaves.
  while (g_SceneControl.scene_no == 20 && passes < 10) {
    ASSERT_GT(RunUntilLeft([] { SceneProc_OpenSecChar(); }, 20), 0);
    ++passes;
  }
  EXPECT_EQ(passes, 4);
  EXPECT_EQ(messages, 4);
  EXPECT_EQ(builds, 4);
  EXPECT_EQ(releases, 4);
  EXPECT_EQ(draws, 12);
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_EQ(SceneEntryCode, 10000);
}

// SetUp() has reset the save data, so no unlock is pending and scene 20 is passed over.
TEST_F(FrameworkScenesTest, GameClearWithoutUnlocksGoesToTheTitle) {
  Hooks().GameClearScene_GetSceneEnd = [] { return 1; };
  g_SceneControl.ChangeToGameClear(0);
  ASSERT_GT(RunUntilLeft([] { SceneProc_GameClear(); }, 19), 0);
  EXPECT_EQ(g_SceneControl.scene_no, 3);
  EXPECT_EQ(SceneEntryCode, 10000);
}

// ---- scene 40 ----

TEST_F(FrameworkScenesTest, TutorialMenuStartsTheLessonOrLeaves) {
  // Result 1 starts the lesson and result 2 leaves for the title. Both go through the same two
  // frames first: one still loading, one with the menu shown.
  for (int32_t result : {1, 2}) {
    SetUp();
    TestHooks& s = Hooks();
    // released starts at -1 because both 0 and 1 are real arguments, and the two ways out differ
    // in exactly that value. setups adds up the mode it is given, so 1 stands for a single call
    // with mode 1.
    int32_t loading = 2, res = 0, released = -1, timer = 0, setups = 0, exits = 0;
    s.TutorialMenuLesson_LoadingState = [&] { return loading; };
    s.TutorialMenuLesson_Result = [&] { return res; };
    s.TutorialMenuLesson_Release = [&](int32_t v) { released = v; };
    s.SetLessonTimer = [&](int32_t f) { timer = f; };
    s.Tutorial_SetupBattle = [&](int32_t v) { setups += v; };
    s.Tutorial_ReleaseOnExit = [&] { ++exits; };
    Enter(40);
    SceneProc_TutorialMenu();
    EXPECT_EQ(timer, 90);
    // The loading overlay covers the screen: its black cover is the only quad.
    EXPECT_EQ(ScreenQuads(), (std::vector<std::pair<uint32_t, int32_t>>{{0xFF000000u, 0}}));
    // Drops the overlay's quad, so that the next check sees the second frame alone.
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    loading = 0;
    SceneProc_TutorialMenu();
    const std::vector<std::pair<uint32_t, int32_t>> quads = ScreenQuads();
    ASSERT_EQ(quads.size(), 1u);
    // With loading over, the cover is gone and the menu's own background is left, at priority 1.
    EXPECT_EQ(quads[0], std::make_pair(0xFF008C40u, 1));
    res = result;
    SceneProc_TutorialMenu();
    if (result == 1) {
      // The lesson goes on to scene 15 and releases the menu with 0; leaving for the title
      // releases it with 1 and also runs the tutorial's exit release.
      EXPECT_EQ(g_SceneControl.scene_no, 15);
      EXPECT_EQ(g_SceneWords.vs_start_words[0], 1);
      EXPECT_EQ(setups, 1);
      EXPECT_EQ(released, 0);
      EXPECT_EQ(GetAppCredit().players[0].state, 1);
    } else {
      EXPECT_EQ(g_SceneControl.scene_no, 3);
      EXPECT_EQ(SceneEntryCode, 2);
      EXPECT_EQ(exits, 1);
      EXPECT_EQ(released, 1);
    }
  }
}

TEST_F(FrameworkScenesTest, TutorialLoadingOverlayRestartsAtPriority999) {
  // Another scene left the overlay at its own priority; the animation takes
  // the priority only when it restarts.
  const int32_t before = GetNowLoading().anime_priority;
  GetNowLoading().anime_priority = 100;
  // Keeps the menu loading through both calls, so the overlay is up each time.
  Hooks().TutorialMenuLesson_LoadingState = [] { return 1; };
  Enter(40);
  SceneProc_TutorialMenu();
  CPaniData_Anime* anime = GetNowLoading().set.FindByName("data");
  ASSERT_NE(anime, nullptr);
  EXPECT_EQ(anime->priority, 999);
  // Only the entry restarts it: a later frame leaves the animation alone.
  anime->SetPrio(5);
  SceneProc_TutorialMenu();
  // 5 is a value the scene would not set itself. Had the second frame restarted the animation, it
  // would read 999 again.
  EXPECT_EQ(anime->priority, 5);
  GetNowLoading().anime_priority = before;
}

// ---- scene 13 and the continue script ----

constexpr char kContinueScript[] = R"(
SceneContinueFunc <- {
  count = 10, started = 0, count_end = 0, scene_end = 0, log = ""
  function Initialize() { SceneContinueFunc.log += "I"; }
  function IsCountStart() { return SceneContinueFunc.started; }
  function SetCount(n) { SceneContinueFunc.count = n; }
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

// Adds what the continue scene needs on top of the base fixture: a temporary game folder holding
// the script above, and the script VM it runs in. Both have to be there before
// ContinueScene_Load() is called.
class ContinueSceneTest : public FrameworkScenesTest {
 protected:
  void SetUp() override {
    FrameworkScenesTest::SetUp();
    folder_ = std::make_unique<TempGameFolder>();
    folder_->Put("grpdat/Continue/continue.txt", kContinueScript);
    BattleScript_CreateVM();
  }
  // Undoes SetUp() in reverse. The scene holds a script handle into the VM, so it has to be
  // finalized before the VM is released. This also runs after tests that have already finalized
  // the scene, which Finalize() has to allow.
  void TearDown() override {
    GetContinueScene().Finalize();
    BattleScript_Release();
    folder_.reset();
    FrameworkScenesTest::TearDown();
  }
  // Writes a data slot by running a line of script, for example "SceneContinueFunc.count_end <-
  // 1;". The table has to exist, so the script must be loaded first. The assertion leaves just
  // this helper when it fails; the calling test goes on.
  static void Set(const char* slot, int32_t value) {
    const std::string text = "SceneContinueFunc." + std::string(slot) + " <- " + std::to_string(value) + ";";
    ASSERT_TRUE(RunScriptBuffer(BattleScript_GetVM()->GetVM(), text.c_str(), static_cast<int32_t>(text.size())));
  }
  // Takes the name of a script function, not of a data slot as Set() does. The -99 stands for a
  // call that gave no integer.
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

// The default comes back for a missing function, a function that returns text, a missing table and
// a handle bound to no script. Each call uses a default that could not be mistaken for a real
// count of 10.
TEST_F(ContinueSceneTest, CallScriptIntFunctionAnswersTheDefaultWithoutAFunction) {
  ASSERT_TRUE(ContinueScene_Load());
  EXPECT_EQ(Get("GetCount"), 10);
  EXPECT_EQ(Get("NoSuchFunction"), -99);
  EXPECT_EQ(Get("GetText"), -99);
  EXPECT_EQ(CallScriptIntFunction(&GetContinueScene().script, "NoTable", "GetCount", 5), 5);
  CSqScriptHandle unbound;
  EXPECT_EQ(CallScriptIntFunction(&unbound, "SceneContinueFunc", "GetCount", 4), 4);
}

TEST_F(ContinueSceneTest, CountdownDrivesTheCountAndTheSceneEndsAfterTheCount) {
  g_BtlSceneWords.active_player = 1;
  Enter(13);
  // The first call does all of the entry work: it loads the script, initializes it, starts the
  // credit line of the active player and updates once, hence the log "Iu".
  SceneProc_Continue();
  CScene_Continue& c = GetContinueScene();
  ASSERT_EQ(c.running, 1);
  CAppCreditPlayerStatus& line = GetAppCredit().players[1];
  EXPECT_EQ(line.state, 2);
  EXPECT_EQ(Log(), "Iu");
  // The script has not started counting: the countdown is held full, the
  // count shows 10 and stays silent.
  line.countdown_remaining = 300;
  SceneProc_Continue();
  // The 300 set above has been put back to 600, the full countdown. The shown count is the
  // remaining value divided by 60 without remainder: 600 gives 10, 599 gives 9 and 480 gives 8.
  EXPECT_EQ(line.countdown_remaining, 600);
  EXPECT_EQ(Get("GetCount"), 10);
  // -1 means no count has been spoken yet.
  EXPECT_EQ(c.last_count, -1);
  Set("started", 1);
  // One step below full is enough to bring the count from 10 to 9, because the division drops the
  // remainder.
  line.countdown_remaining = 599;
  SceneProc_Continue();
  EXPECT_EQ(Get("GetCount"), 9);
  EXPECT_EQ(c.last_count, 9);
  // A restart of the countdown makes the count speak again.
  line.countdown_running = 1;
  line.countdown_remaining = 480;
  SceneProc_Continue();
  // The scene clears the flag itself, so that one restart is acted on once.
  EXPECT_EQ(line.countdown_running, 0);
  EXPECT_EQ(c.last_count, 8);
  line.countdown_remaining = 0;
  // The script now reports that it is still showing the end of the count, which holds the scene
  // back even after scene_end is set.
  Set("count_end", 1);
  SceneProc_Continue();
  EXPECT_EQ(Get("GetCount"), 0);
  EXPECT_EQ(c.state, CScene_Continue::kCountEnded);
  Set("scene_end", 1);
  SceneProc_Continue();  // the count's end is still being shown
  EXPECT_EQ(g_SceneControl.scene_no, 13);
  // With the count's end no longer shown, the scene_end that was already set takes effect: the
  // scene goes to game over, number 18, and finalizes itself, which clears running.
  Set("count_end", 0);
  SceneProc_Continue();
  EXPECT_EQ(g_SceneControl.scene_no, 18);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(c.running, 0);
}

// Calls the load, init and update steps directly, without the scene procedure, so no scene change
// gets in the way.
TEST_F(ContinueSceneTest, AnEndedCreditLineEndsTheCountAndDecisionIsTakenOnce) {
  ASSERT_TRUE(ContinueScene_Load());
  ContinueScene_Init(0);
  // State 5 is not the running state 2, so the update forces the count from 4 to 0 and tells the
  // script so. The log has E before u: the script learns of the end before its own update in that
  // frame.
  GetAppCredit().players[0].state = 5;
  Set("count", 4);
  EXPECT_EQ(ContinueScene_UpdateScript(0), 0);
  EXPECT_EQ(Get("GetCount"), 0);
  EXPECT_EQ(Log(), "IEu");
  GetAppCredit().players[0].state = 2;
  // Called twice on purpose. The second call finds the decision already taken, so the script is
  // told once and the log gains a single D.
  ContinueScene_SetDoContinue();
  ContinueScene_SetDoContinue();
  EXPECT_EQ(ContinueScene_GetState(), CScene_Continue::kDecided);
  EXPECT_EQ(Log(), "IEuD");
  // Decided: the line is flagged and the scene ends with the script.
  Set("scene_end", 1);
  EXPECT_EQ(ContinueScene_UpdateScript(0), 1);
  EXPECT_EQ(GetAppCredit().players[0].reserved3, 1);
  EXPECT_TRUE(GetContinueScene().Finalize());
  // The first call released the script, so the second has nothing to do and says so by returning
  // false.
  EXPECT_FALSE(GetContinueScene().Finalize());
}

TEST_F(ContinueSceneTest, TheShownVoiceTakesTheVoiceVolumeWhenPrepared) {
  // The character table names character 0 "demo0".
  g_BtlCharaTable.entries.clear();
  // The character number is the position in the table, so this single entry becomes character 0.
  // The three marks are set so that it counts as a usable entry.
  CBtlCharaTable::Entry entry;
  entry.in_use = 1;
  entry.valid = 1;
  entry.alive = 1;
  entry.name_short = "demo0";
  g_BtlCharaTable.entries.push_back(entry);
  // Set before the load, because the voices are made there for the chosen character.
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
    // A pair is a volume type and its volume. Type 1 is the one the shown voice is expected to
    // carry.
    const int32_t pairs[1][2] = {{1, k.voice_volume}};
    SoundEffectManager().SetSeVolumeTypeVolumes(pairs, 1);
    // Differs from the three volumes tested, so a voice that Init() did not touch would show up.
    c.voices[CScene_Continue::kVoiceShow]->SetVolume(12345);  // whatever it held before
    ContinueScene_Init(0);
    EXPECT_EQ(c.voices[CScene_Continue::kVoiceShow]->volume_type, 1);
    EXPECT_EQ(c.voices[CScene_Continue::kVoiceShow]->current_volume, k.voice_volume);
  }
  // The sound effect manager and the character table outlive this test, and the fixture resets
  // neither, so both are put back here.
  const int32_t restore[1][2] = {{1, 10000}};
  SoundEffectManager().SetSeVolumeTypeVolumes(restore, 1);
  g_BtlCharaTable.entries.clear();
}

TEST_F(ContinueSceneTest, AMissingScriptKeepsTheSceneWaiting) {
  // Removes the old folder before the new one is made. With the assignment alone, the new folder
  // would be created first and the old one destroyed after it. The new folder is left empty, so
  // the script is not found.
  folder_.reset();
  folder_ = std::make_unique<TempGameFolder>();
  EXPECT_FALSE(ContinueScene_Load());
  EXPECT_EQ(GetContinueScene().running, 0);
  Enter(13);
  // The scene stays at 13 over repeated calls and goes neither to the title nor to game over.
  for (int i = 0; i < 3; ++i) SceneProc_Continue();
  EXPECT_EQ(g_SceneControl.scene_no, 13);
}

}  // namespace
