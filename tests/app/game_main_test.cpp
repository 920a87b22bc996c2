#include "app/game_main.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/net_menu_shell.h"
#include "app/process_state.h"
#include "app/shell_connect.h"
#include "app/shell_online.h"
#include "battle/battle_proc.h"
#include "app/battle_online_host.h"
#include "battle_view/battle_presenter.h"
#include "app/shell_steps.h"
#include "battle_view/battle_scene.h"
#include "battle_view/side_timer_view.h"
#include "cpu/cpu_controller.h"
#include "core/step_trace.h"
#include "menus/framework_scenes.h"
#include "online/network_services.h"
#include "online/network_session.h"
#include "online/online_layer.h"
#include "online/online_state.h"
#include "save/custom_color.h"
#include "save/player_result.h"
#include "save/sysdata_image.h"
#include "save/sysdata_save_request.h"
#include "scene/scene_object.h"
#include "scene/scene_context.h"
#include "scene/scene_procedures.h"
#include "screens/system_screens.h"
#include "select/select_battle_host.h"
#include "training/pause_menu_host.h"
#include "training/training.h"
#include "training/training_host.h"
#include "tutorial/lesson_host.h"
#include "tutorial/tutorial_manager.h"
#include "platform/window.h"
#include "storefront/steam_achievements.h"
#include "step_index.h"

using namespace core;

// The shell under test.
using namespace app;

namespace {

struct VersionCase {
  const char* text;
  int major, minor, patch;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

class BattleVersionParse : public ::testing::TestWithParam<VersionCase> {};

TEST_P(BattleVersionParse, SplitsIntoThreeDigits) {
  const BattleVersion v = ParseBattleVersion(GetParam().text);
  EXPECT_EQ(v.major, GetParam().major) << GetParam().text;
  EXPECT_EQ(v.minor, GetParam().minor) << GetParam().text;
  EXPECT_EQ(v.patch, GetParam().patch) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, BattleVersionParse,
                         ::testing::Values(VersionCase{"123", 1, 2, 3}, VersionCase{"10000", 0, 0, 0},
                                           VersionCase{"9999", 99, 9, 9}, VersionCase{"", 0, 0, 0},
                                           VersionCase{"7", 0, 0, 7}, VersionCase{"105\r\n", 1, 0, 5},
                                           VersionCase{"abc", 0, 0, 0}, VersionCase{"-5", 0, 0, 0},
                                           VersionCase{"99999999999999999999", 0, 0, 0}));

// Whole start-up and shutdown inside this process, headless.
class ShellInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/vrk_shell_XXXXXX";
    dir_ = mkdtemp(templ);
    options_.runtime_dir = dir_;
    options_.save_root = dir_;
    options_.data_root = GAME_DATA_ROOT;
    options_.headless = true;
    TakeStepTrace();
    EnableStepTrace(true);
  }
  void TearDown() override {
    EnableStepTrace(false);
    TakeStepTrace();
    vrk::ShutdownVideo();
    vrk::ShutdownStorefrontLayer();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  std::string dir_;
  LaunchOptions options_;
};

TEST_F(ShellInProcess, ClosingTheWindowStopsTheGameThreadBeforeAnyTeardown) {
  options_.close_at_frame = 10;
  ASSERT_EQ(GameMain(options_), 0);
  EXPECT_GE(GameFrame().frame_counter, 10);
  const std::vector<std::string> steps = TakeStepTrace();
  const int close = IndexOf(steps, "WndProc: close");
  const int quit = IndexOf(steps, "MessageLoop: quit");
  const int stop = IndexOf(steps, "StopGameThread");
  const int ended = IndexOf(steps, "GameThread: ended");
  const int joined = IndexOf(steps, "GameThread: joined");
  ASSERT_GE(close, 0);
  EXPECT_LT(close, quit);
  EXPECT_LT(quit, stop);
  EXPECT_LT(stop, joined);
  EXPECT_LT(ended, joined);
  const std::vector<std::string> teardown = {"ShutdownGameSystems", "ReleaseDirect3D", "InputDeviceManager_Finalize",
                                             "SaveSettingsFile", "DestroyWindow", "WndProc: destroy",
                                             "DeleteStatsObject"};
  int previous = joined;
  for (const std::string& step : teardown) {
    const int at = IndexOf(steps, step);
    EXPECT_GT(at, previous) << step;
    previous = at;
  }
  // The window position is kept when the window is asked to close.
  EXPECT_EQ(IndexOf(steps, "SaveWindowPosition"), close + 1);
  EXPECT_FALSE(vrk::HasMainWindow());
}

TEST_F(ShellInProcess, StartUpRunsInItsFixedOrder) {
  options_.frames = 2;
  options_.command_line = "+connect_lobby 77";
  ASSERT_EQ(GameMain(options_), 0);
  const std::vector<std::string> steps = TakeStepTrace();
  const std::vector<std::string> order = {
      "SetPadConfigFlag",      "LoadPackIndices",       "LoadSettingsFile", "StorefrontInit",
      "SetAppBranchFlag 0",    "JoinLobbyById 77",      "CreateWindow",     "StartUpInit",
      "InputDeviceManager_Initialize", "CreateDirect3D", "SetUpInitialDisplay", "SetUpSearchPaths",
      "InitGameSystemsEx",     "SeedRandomGenerators",  "LoadColorEditDefaults", "LoadSaveFiles",
      "CreatePerFrameDrawList", "MessageLoop",
      "GameThread: last frame", "MessageLoop: game thread ended", "StopGameThread"};
  int previous = -1;
  for (const std::string& step : order) {
    const int at = IndexOf(steps, step);
    EXPECT_GT(at, previous) << step;
    previous = at;
  }
  EXPECT_EQ(GameFrame().frame_counter, 2);
  // The lobby from the command line waits in the online layer's lobby
  // manager, whose branch record the start-up set (release here).
  EXPECT_TRUE(online::DefaultOnlineLayer().sessions().IsConnectLobbyPending());
  EXPECT_EQ(online::DefaultOnlineLayer().sessions().GetConnectLobbyText(), "77");
  EXPECT_FALSE(online::DefaultOnlineLayer().IsBeta());
  EXPECT_NE(vrk::GetSteamAchievements(), nullptr);
  EXPECT_TRUE(vrk::IsStorefrontReady());
  // The screens' context (the dispatcher's and the scenes') holds every
  // provider of the layers above the framework.
  scene::SceneContext& context = app::ScreensContext();
  EXPECT_NE(dynamic_cast<save::SceneSaveData*>(&context.save), nullptr);
  EXPECT_EQ(&context.online, &online::SceneSessionProvider());
  EXPECT_NE(dynamic_cast<battle_view::SceneSideTimers*>(&context.side_timers), nullptr);
  EXPECT_NE(dynamic_cast<menus::SceneFlow*>(&context.flow), nullptr);
  EXPECT_NE(dynamic_cast<screens::SystemScreens*>(&context.system_screens), nullptr);
  // The battle reaches each provider's own host for every call it asks.
  const battle::BtlHosts& hosts = battle::BtlProc_Hosts();
  EXPECT_NE(dynamic_cast<battle_view::BattleViewPresenter*>(hosts.presenter), nullptr);
  EXPECT_NE(dynamic_cast<training::TrainingBattleHost*>(hosts.training), nullptr);
  EXPECT_NE(dynamic_cast<tutorial::LessonBattleHost*>(hosts.tutorial), nullptr);
  EXPECT_NE(dynamic_cast<training::PauseMenuBattleHost*>(hosts.pause_menu), nullptr);
  EXPECT_NE(dynamic_cast<selection::SelectBattleHost*>(hosts.select), nullptr);
  EXPECT_NE(dynamic_cast<battle_view::DispatcherSceneHost*>(hosts.scene), nullptr);
  EXPECT_EQ(hosts.online, &app::BattleOnlineHost());
  EXPECT_NE(dynamic_cast<cpu::CpuController*>(hosts.cpu), nullptr);
  // The save flow carries the blocks of the training's settings and the
  // lessons' progress, which live above the save data.
  std::vector<uint8_t> image(save::kSysDataImageBytes);
  uint8_t& lesson_byte = tutorial::TutorialManager().ProgressBlock()[7];
  const uint8_t kept_lesson_byte = lesson_byte;
  lesson_byte = 0x5C;
  ASSERT_TRUE(app::ScreensContext().save_flow.SerializeSysData(image.data(), image.size()));
  lesson_byte = kept_lesson_byte;
  const size_t buffer = save::sysimage::kSaveBuffer;
  EXPECT_EQ(image[buffer + save::save_buffer::kSinglePlay + 7], 0x5C);
  std::vector<uint8_t> training_bytes(save::kTrainingSaveBlockBytes);
  training::TrainingSettings_WriteSaveBytes(training_bytes.data());
  EXPECT_TRUE(std::equal(training_bytes.begin(), training_bytes.end(),
                         image.begin() + static_cast<std::ptrdiff_t>(buffer + save::save_buffer::kTraining)));
  // The VS screen and the talks step the connect dialog that took the
  // player online.
  EXPECT_NE(dynamic_cast<app::ConnectWatchedScene*>(scene::RegisteredScene(scene::scene_no::kVsScreen)), nullptr);
  for (int32_t talk = 26; talk <= 30; ++talk)
    EXPECT_NE(dynamic_cast<app::ConnectWatchedScene*>(scene::RegisteredScene(talk)), nullptr) << talk;
  // The network services are the shell's from start-up; offline they hold
  // channel 0 closed: no receive thread until the online modes start.
  EXPECT_GT(IndexOf(steps, "InstallNetworkServices"), IndexOf(steps, "StartUpInit"));
  EXPECT_FALSE(app::ShellNetworkServices().started());
  EXPECT_FALSE(app::ShellNetworkServices().channel().receive_thread_running());
  // The game's room keeps its phase and its room-up word in the online
  // state, where the battle's hooks read them; no room, no words.
  EXPECT_EQ(online::NetSceneKind, 0);
  EXPECT_EQ(online::NetRoomSessionActive, 0);
  app::ShellNetworkServices().room().SetPhase(online::kRoomPhaseBattle);
  EXPECT_EQ(online::NetSceneKind, online::kRoomPhaseBattle);
  EXPECT_EQ(online::NetRoomSessionActive, 1);
  app::ShellNetworkServices().room().ResetRoomState();
  EXPECT_EQ(online::NetSceneKind, 0);
  EXPECT_EQ(online::NetRoomSessionActive, 0);
  // The game's session tasks keep the session words there too: a leave
  // says no session runs any more.
  online::NetSessionRunning = 1;
  app::ShellSessionTasks().LeaveNetworkSession();
  EXPECT_EQ(online::NetSessionRunning, 0);
  // The command line's 77 is no lobby: it holds no start-up destination back.
  EXPECT_FALSE(app::ScreensContext().online.IsLobbyId());
  // With no save data the player is new, and a new player's custom colours
  // are the demo data's defaults (character 0's second row is 1 to 8).
  int32_t row[8] = {};
  ASSERT_EQ(save::GetPlayerCustomColorEntry(0, 43, row, &PlayerResult_GetLocal()), 1);
  EXPECT_EQ(std::vector<int32_t>(row, row + 8), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// A watched scene's frame is its own step, then the connect dialog's; the
// scene's change is the frame's.
TEST(ConnectWatchedScene, EachFrameStepsTheSceneThenTheConnectDialog) {
  struct Log {
    std::vector<std::string> calls;
  } log;
  struct Inner final : scene::InputScene {
    explicit Inner(Log& l) : log(l) {}
    scene::SceneChange Step(const scene::MenuInput&) override {
      log.calls.push_back("scene");
      return scene::SceneChange::EnterTitle(1);
    }
    void Release() override { log.calls.push_back("release"); }
    Log& log;
  } inner(log);
  struct Watch final : ConnectWatchedScene::Watch {
    explicit Watch(Log& l) : log(l) {}
    void StepInScene() override { log.calls.push_back("connect dialog"); }
    Log& log;
  } watch(log);
  ConnectWatchedScene watched(inner, watch);
  const scene::SceneChange change = watched.Step(scene::MenuInput{});
  EXPECT_EQ(change, scene::SceneChange::EnterTitle(1));
  watched.Step(scene::MenuInput{});
  watched.Release();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"scene", "connect dialog", "scene", "connect dialog", "release"}));
}

TEST_F(ShellInProcess, StorefrontFailureEndsWithMinusOneBeforeTheWindow) {
  options_.storefront_fail_init = true;
  EXPECT_EQ(GameMain(options_), kExitStartFailed);
  const std::vector<std::string> steps = TakeStepTrace();
  EXPECT_EQ(IndexOf(steps, "CreateWindow"), -1);
  EXPECT_EQ(IndexOf(steps, "StorefrontInit"), -1);
  EXPECT_FALSE(vrk::HasMainWindow());
  EXPECT_EQ(vrk::GetStorefrontInitState(), vrk::kStorefrontFailed);
}

}  // namespace
