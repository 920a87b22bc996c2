#include "app/game_main.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/battle_state_blocks.h"
#include "app/frame_loop.h"
#include "app/menu_online_battle.h"
#include "app/shell_steps.h"
#include "app/window_proc.h"
#include "battle/battle_state.h"
#include "battle/battle_setup.h"
#include "battle/records/battle_version.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "core/command_line.h"
#include "core/pack_index.h"
#include "app/process_state.h"
#include "core/random.h"
#include "core/search_path_setup.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "core/game_file.h"
#include "core/step_trace.h"
#include "gfx/display_change.h"
#include "gfx/dx_device.h"
#include "gfx/gfx_frame.h"
#include "gfx/language_font.h"
#include "gfx/offscreen_layer.h"
#include "input/pad_input.h"
#include "menus/menus.h"
#include "online/network_session.h"
#include "online/online_layer.h"
#include "movie/movie_list.h"
#include "movie/movie_player.h"
#include "platform/file_system.h"
#include "platform/gl_device.h"
#include "platform/message_box.h"
#include "platform/perf_counter.h"
#include "platform/single_instance.h"
#include "platform/threading.h"
#include "platform/window.h"
#include "save/save_data_files.h"
#include "save/sysdata_save_flow.h"
#include "save/sysdata_save_request.h"
#include "save/sysdata_settings.h"
#include "scene/scene_context.h"
#include "storefront/steam.h"
#include "storefront/steam_achievements.h"
#include "storefront/storefront.h"

using namespace input;
using namespace core;
using namespace battle;

namespace app {

namespace {

vrk::Thread g_game_thread;
bool g_game_thread_created = false;
// --seed: where the random generators start (the clock without it).
struct {
  bool seeded = false;
  uint64_t seed = 0;
} g_random_seed;
BattleVersion g_battle_version;

// Headless, nobody watches a movie in real time: it follows the frames run,
// so that a run shows the same movie frame at the same game frame however
// loaded the machine is.
double FrameMovieClock() { return static_cast<double>(GameFrame().frame_counter) / 60.0; }

constexpr int kHeadlessUiWaitMs = 8;

void RunMessageLoop() {
  for (;;) {
    SharedRandGen_Step(9);
    vrk::UiMessage msg;
    bool quit = false;
    if (vrk::PeekUiMessage(&msg)) {
      if (msg.id == vrk::kMsgQuit) {
        quit = true;
      } else {
        vrk::DispatchUiMessage(msg);
      }
    }
    if (GameThreadEnded.load() || quit) {
      TraceStep(quit ? "MessageLoop: quit" : "MessageLoop: game thread ended");
      return;
    }
    int request[4];
    if (TakePendingDisplayRequest(request)) {
      std::lock_guard<vrk::CriticalSection> lock(FrameLock());
      gfx::DisplayChangeInProgress = 1;
      if (gfx::ApplyDisplaySettings(request) != 0) ClearPendingDisplayRequest();
    } else if (gfx::IsDisplayResetRequested()) {
      std::lock_guard<vrk::CriticalSection> lock(FrameLock());
      gfx::BuildDisplayRequestFromSettings(request);
      gfx::ApplyDisplaySettings(request);
    } else {
      const std::string title = TakePendingWindowTitle();
      if (!title.empty()) vrk::SetMainWindowTitle(title);
    }
    // A window's events are polled, so a shown window's loop looks for them
    // every millisecond. Headless there are none to look for: the game
    // thread's sends and posted messages wake the wait at once, and only a
    // close signal is looked for, which can wait a few milliseconds. Every
    // headless process (all the test runs) spent about a twentieth of a core
    // on this loop.
    vrk::WaitForUiMessage(vrk::IsHeadless() ? kHeadlessUiWaitMs : 1);
  }
}

void Shutdown() {
  StopGameThread();
  ReleaseDirect3D();
  TraceStep("InputDeviceManager_Finalize");
  FinalizeInputDevices();
  TraceStep("SaveSettingsFile");
  SaveSettingsFile();
  TraceStep("DestroyWindow");
  vrk::DestroyMainWindow();
  delete TestModeState;
  TestModeState = nullptr;
  TraceStep("DeleteStatsObject");
}

}  // namespace

BattleVersion ParseBattleVersion(const std::string& text) {
  const BtlVersion v = BtlVersion_Parse(text);
  return BattleVersion{v.major, v.minor, v.patch};
}

BattleVersion GetBattleVersion() { return g_battle_version; }

bool LoadPackIndices() {
  TraceStep("LoadPackIndices");
  return LoadPackIndexFiles();
}

namespace {
// The language new save data starts with: the storefront client's, else
// English.
int32_t StorefrontLanguageIndex() {
  return save::sysdata::StorefrontLanguageIndex(storefront::Default().UiLanguage().c_str());
}
}  // namespace

int StartUpInit() {
  TraceStep("StartUpInit");
  TraceStep("ResetSystemSaveData");
  // The save data holds new data before anything may read it; the stored
  // file replaces it once the save folder's user is known.
  save::SysData_InitNew(save::sysdata::Get(), StorefrontLanguageIndex());
  if (!InitializeInputDevices()) return 0;
  // The shared pad-state record starts clear in a fresh process.
  TraceStep("ClearSharedPadState");
  TraceStep("CreateDirect3D");
  if (!gfx::CreateDirect3D()) {
    vrk::ShowMessageBox("Failed in initialization of Direct3D", "Error", true);
    return 0;
  }
  TraceStep("CreateDefaultDrawList");
  gfx::StartUpCreateDefaultDrawList();
  TraceStep("SetUpInitialDisplay");
  if (gfx::SetUpInitialDisplay() != 1) return 0;
  TraceStep("SetUpSearchPaths");
  SetUpStartSearchPaths(LanguageKindFromStorefrontName(storefront::Default().UiLanguage()));
  return 1;
}

int InitGameSystemsEx() {
  TraceStep("InitGameSystemsEx");
  battle::SetSlowDownCountdown(0);
  TraceStep("ClearSlowDownCountdown");
  WarmTextHelpers();
  const BtlVersion file_version = BtlVersion_ReadFile();
  BtlVersion_RestoreFile();
  g_battle_version = BattleVersion{file_version.major, file_version.minor, file_version.patch};
  TraceStep("SetBattleVersion " + std::to_string(g_battle_version.major) + "." +
            std::to_string(g_battle_version.minor) + "." + std::to_string(g_battle_version.patch));
  gfx::InitVersionInfo(g_battle_version.major, g_battle_version.minor, g_battle_version.patch);
  TraceStep("SeedRandomGenerators");
  InitRandomGenerators(static_cast<int32_t>(static_cast<uint32_t>(
      g_random_seed.seeded ? g_random_seed.seed : static_cast<uint64_t>(std::time(nullptr)))));
  CreateScreenTargetSet();
  TraceStep("CreateOffscreenDrawLayer");
  if (gfx::GetD3DDevice()) gfx::GetOffscreenDrawLayer().Create();
  LoadColorEditDefaults();
  // The training set-up and the lessons' cleared marks and summaries ride
  // in the system save data: the save flow was built with their hosts.
  TraceStep("LoadSaveFiles");
  ScreensContext().save_flow.LoadSysDataAtStartUp(StorefrontLanguageIndex());
  save::GetSaveDataFiles().LoadAll();
  LoadPadButtonAssignment();
  TraceStep("LoadPlayerResult");
  menus::SetPlayStateFlag(1);
  StartSoundDevice();
  TraceStep("InstallBattleActivityKeeper");
  app::InstallBattleActivityKeeper();
  TraceStep("ReserveCharacterNumbers");
  if (BtlCharaTable().entries.capacity() < 100) BtlCharaTable().entries.reserve(100);
  if (TestMode == 0) InitDrawingFontsAndScenes();
  CreatePerFrameDrawList();
  return 1;
}

int InitGameSystems() {
  if (TestMode != 0) return 1;
  LoadGameDataTables();
  // Every set's lessons are counted once, so that clearing the last of all
  // the characters' lessons pays its bonus.
  TraceStep("TutorialLessons_CountAll");
  tutorial::TutorialLessons_CountAll(static_cast<int32_t>(BtlCharaTable().entries.size()));
  return 1;
}

int ShutdownGameSystems() {
  TraceStep("ShutdownGameSystems");
  // The records once at exit (a file that could not be used stays as it is).
  save::SaveData_WriteAll();
  ReleaseGameSystems();
  return 1;
}

bool CGameThread::Initialize() {
  FrameLock();  // made before the first frame can want it
  GameThreadStopRequested = false;
  GameThreadEnded = false;
  g_game_thread_created = g_game_thread.Start([] { GameThreadProc(nullptr); });
  return g_game_thread_created;
}

void StopGameThread() {
  TraceStep("StopGameThread");
  GameThreadStopRequested = true;
  if (g_game_thread_created) {
    g_game_thread.Join();
    g_game_thread_created = false;
    TraceStep("GameThread: joined");
  }
  ShutdownGameSystems();
}

bool TakesInstanceLock(const LaunchOptions& options) {
  return !options.battle.enabled && options.battle.lobby.empty() && !RoomRunRequested(options.battle);
}

int GameMain(const LaunchOptions& options) {
  ResetProcessState();
  g_random_seed.seeded = options.seeded;
  g_random_seed.seed = options.seed;
  ResetFrameRecord();
  vrk::SetHeadless(options.headless);
  movie::SetMovieClock(options.headless ? FrameMovieClock : nullptr);
  SetNoDraw(options.no_draw);
  // A run that draws nothing makes no GL context: the driver's rasteriser
  // threads (some thirty on a software one) and their teardown at exit
  // cost such a run more than its battle did.
  vrk::SetDrawlessDevices(options.no_draw);
  // Headless, only the pictures a run saves are ever seen: a scripted menu
  // run renders the frames it prints as a battle run does its screenshots.
  SetDrawOnlyPictures(options.headless && (!options.battle.screenshot_frames.empty() ||
                                           !options.print_screen_frames.empty() || options.pad_script.TakesPictures()));
  SetUnpaced(options.headless && options.battle.enabled && !options.battle.netplay && !options.battle.spectate);
  SetUnpacedBoot(options.headless && (!options.pad_script.Empty() || !options.key_script.Empty()));
  SetDataRoot(options.data_root);
  SetSaveRoot(options.save_root);

  // 1: one instance. The lock stays held for the whole run. A start that
  // gives way has not run the game: its caller (a launcher, a script) is
  // told so.
  auto instance = std::make_unique<vrk::SingleInstance>();
  if (TakesInstanceLock(options)) {
    const std::string runtime_dir = options.runtime_dir.empty() ? vrk::DefaultRuntimeDir() : options.runtime_dir;
    const vrk::InstanceResult instance_result =
        instance->Acquire(runtime_dir, kWindowIdentity, [] { vrk::PostUiMessage(vrk::kMsgRaiseWindow); });
    if (instance_result == vrk::InstanceResult::kAlreadyRunning) {
      TraceStep("AlreadyRunning");
      vrk::ShowMessageBox("Error! Already running.", "");
      return kExitAlreadyRunning;
    }
  }

  // 2, 3: command line.
  const GameCommandLine line = ParseGameCommandLine(options.command_line);
  LobbyIdToJoin = line.lobby_to_join;
  TestMode = line.test_mode;
  if (TestMode != 0) TraceStep("TestMode");

  // 4: timer resolution is already 1 ms here; the pad layer's flag.
  TraceStep("SetPadConfigFlag");
  SetButtonRole(1);

  // 5, 6: pack indexes and settings. A data folder that is not there fails
  // on its first index; say which folder, so a mistyped --data is plain.
  const vrk::PathKind data_kind = vrk::GetPathKind(options.data_root);
  if (data_kind != vrk::PathKind::Directory) {
    std::fprintf(stderr, "data folder %s: %s\n", options.data_root.c_str(),
                 data_kind == vrk::PathKind::None ? "not found" : "is not a folder");
  }
  if (!LoadPackIndices()) return kExitStartFailed;
  LoadSettingsFile();

  // 7, 8: storefront and the achievements object.
  storefront::Config config;
  config.save_dir = options.save_root;
  config.fail_init = options.storefront_fail_init;
  config.fail_stats = options.storefront_fail_stats;
  if (const char* fail = std::getenv("VRKGAME_STOREFRONT_FAIL")) {
    if (std::strcmp(fail, "init") == 0) config.fail_init = true;
    if (std::strcmp(fail, "stats") == 0) config.fail_stats = true;
  }
  // An online service named by the settings ([Online]) or --server takes
  // the offline backend's place; without one the game stays offline.
  {
    // The settings' own record is in write mode from its load on, where it
    // answers no read: the [Online] keys come from the file as loaded.
    core::CIniFile ini;
    {
      const std::string path = core::ResolveSavePath(core::kSettingsFilePath);
      std::vector<uint8_t> bytes;
      if (core::ReadHostFileBounded(path, size_t{64} << 10, &bytes, nullptr)) {
        // The reader ends lines at CR; a hand-edited file may end them at
        // LF alone.
        std::string lines;
        for (size_t i = 0; i < bytes.size(); ++i) {
          if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) lines += '\r';
          lines += static_cast<char>(bytes[i]);
        }
        ini.LoadText(std::move(lines), path);
      }
    }
    char text[1024];
    storefront::ServiceConfig online;
    if (ini.GetString("Online", "Server", text, sizeof text) > 0) online.address = text;
    if (!options.server_address.empty()) online.address = options.server_address;
    if (ini.GetString("Online", "Fingerprint", text, sizeof text) > 0) online.fingerprint = text;
    if (ini.GetString("Online", "Certificate", text, sizeof text) > 0) online.certificate_file = text;
    if (ini.GetString("Online", "Name", text, sizeof text) > 0) online.persona_name = text;
    online.hide_address = ini.GetInt("Online", "HideAddress", 0) != 0;
    if (!online.address.empty()) {
      storefront::Default().ReplaceBackend(storefront::MakeServiceBackend(online));
      TraceStep("OnlineService " + online.address);
    }
  }
  if (!vrk::GetSteam().Init(config)) {
    vrk::ShowMessageBox("Failure! Steam initialized.", "");
    return kExitStartFailed;
  }
  TraceStep("StorefrontInit");

  // 9, 10: branch flag and the lobby from the command line.
  char branch[64];
  const int branch_flag = storefront::Default().GetCurrentBetaName(branch, sizeof(branch)) ? 1 : 0;
  movie::SetAppBranchFlag(branch_flag != 0);
  // The online layer's boards and files take their beta or release names
  // from its own branch record, set once here as the storefront says.
  online::DefaultOnlineLayer().UpdateBranchFromStorefront();
  TraceStep(branch_flag ? "SetAppBranchFlag 1" : "SetAppBranchFlag 0");
  online::SetPendingLobbyId(LobbyIdToJoin);
  if (LobbyIdToJoin != 0) {
    TraceStep("JoinLobbyById " + std::to_string(LobbyIdToJoin));
    // The lobby manager keeps the lobby chosen from outside and asks for
    // its data, for the network menus to offer.
    online::DefaultOnlineLayer().sessions().JoinLobbyById(LobbyIdToJoin);
    if (storefront::IsLobbyIdValue(LobbyIdToJoin)) {
      // The answer comes in a callback run; a refusal is said plainly.
      const storefront::CallHandle join = storefront::Default().lobbies().JoinLobby(LobbyIdToJoin);
      storefront::Default().OnCallResult(join, [](const storefront::CallbackData& d) {
        if (d.value != storefront::kEnterSuccess) {
          std::fprintf(stderr, "the lobby %llu cannot be joined (answer %d)\n",
                       static_cast<unsigned long long>(d.lobby_id), d.value);
        }
        TraceStep("LobbyEnter " + std::to_string(d.value));
      });
    }
  }

  // 11: test-mode record.
  TestModeState = new TestModeStateRecord();
  TestModeState->test_flag = static_cast<uint8_t>(TestMode);

  // 12 to 14: the window.
  vrk::SetWindowProc(WndProc);
  SetWindowFocusFlag(true);
  if (!vrk::InitVideo() || !vrk::CreateMainWindow(kWindowIdentity, 1280, 720)) {
    // Nothing else is torn down here, as nothing else was built on a window;
    // the failure is reported rather than passed off as a normal exit.
    TraceStep("CreateWindow failed");
    delete TestModeState;
    TestModeState = nullptr;
    return kExitNoWindow;
  }
  TraceStep("CreateWindow");

  // 16: start-up initialisation, then the game systems.
  bool started = StartUpInit() != 0;
  if (started) InitGameSystemsEx();
  // The tables every mode reads (characters, stages, the battle and CPU
  // scripts' constants) before the first scene; a battle run loads them
  // itself once the start-up scene is stopped.
  // A --lobby run without a battle of its own starts as a battle run does;
  // its match goes to the network menu's battle.
  const bool run_starts = options.battle.enabled || !options.battle.lobby.empty() || RoomRunRequested(options.battle);
  if (started && !run_starts) InitGameSystems();
  // --battle: straight into the battle scene instead of the start-up scene.
  if (started && run_starts) {
    TraceStep("StartBattleRun");
    started = StartBattleRun();
  }

  // 17 to 19: the game thread and the message loop.
  // A battle run's frames are counted from its first battle frame (the run
  // sets its limit once the fighters have loaded).
  // A room run counts its frames from the room's opening and ends itself.
  if (started) SetFrameLimit(options.battle.enabled || RoomRunRequested(options.battle) ? 0 : options.frames);
  if (started && options.online_battle_frames > 0) ShellMenuBattle().LimitEveryBattle(options.online_battle_frames);
  if (started && options.online_battle_cpu) ShellMenuBattle().PlayEveryBattleByCpu();
  if (started && options.online_battle_replays) ShellMenuBattle().KeepEveryBattleReplay();
  SetFrameEvents(options.close_at_frame, options.print_screen_frames);
  SetPadScript(options.pad_script);
  SetKeyScript(options.key_script);
  const bool thread_up = started && CGameThread::Initialize();
  if (thread_up) {
    TraceStep("MessageLoop");
    RunMessageLoop();
  }

  // 20: shutdown.
  Shutdown();
  SetFrameLimit(0);
  SetFrameEvents(0, {});
  SetPadScript({});
  return (started && thread_up) ? 0 : kExitNoWindow;
}

}  // namespace app
