#include "menus/wakeup_scene.h"

#include <cstdio>

#include "content/dlc_system.h"
#include "core/mode_words.h"
#include "core/settings.h"
#include "gfx/draw_list.h"
#include "menus/boot_sequence.h"
#include "menus/command_list.h"
#include "movie/movie_list.h"
#include "save/replay_store_flow.h"
#include "save/sysdata_settings.h"
#include "scene/credit_service.h"
#include "scene/now_loading.h"
#include "scene/scene_dlg.h"
#include "scene/scene_control.h"
#include "storefront/storefront.h"

namespace menus {

using core::SceneEntryCode;
using scene::g_SceneControl;

namespace {

constexpr int32_t kWakeupOverlayPriority = 999;

WakeupSceneState g_wakeup;

void WakeupBlackScreen() {
  constexpr uint32_t kBlack = 0xFF000000u;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kBlack, kBlack, kBlack, kBlack, 0, 1);
}

void WakeupChangeState(int32_t state) {
  g_wakeup.state = state;
  g_wakeup.frame_counter = 0;
}

// Joins the loader, clears its state and starts it on `job`. When no thread
// can start, the job runs here on the game thread instead: a start that
// skipped it would leave the game without its catalogue text, logos and
// move lists.
void WakeupStartJob(int32_t job) {
  CWakeupResourceThread& loader = WakeupLoader();
  loader.Reset();
  loader.job = job;
  g_wakeup.ran_inline = 0;
  if (loader.Start()) return;
  loader.Join();
  std::fprintf(stderr, "start-up: no loader thread for job %d; the game thread does its work\n", job);
  loader.RunInline();
  g_wakeup.ran_inline = 1;
}

// The language the settings file names against the storefront client's.
bool WakeupLanguageMatches() {
  const int32_t storefront = save::sysdata::StorefrontLanguageIndex(storefront::Default().UiLanguage().c_str());
  return core::GetSystemSettings().Language == storefront;
}

}  // namespace

int32_t CWakeupResourceThread::Run() {
  const int32_t result = RunInline();
  SetDone();
  return result;
}

int32_t CWakeupResourceThread::RunInline() {
  switch (job) {
    case kWakeupJobInit: WakeupScene_ReadStartFiles(); break;
    case kWakeupJobCommandLists: ReadCommandListFiles(); break;
    case kWakeupJobVoiceProfile:
    default: break;
  }
  return job >= kWakeupJobInit && job <= kWakeupJobCommandLists ? 1 : 0;
}

int32_t CWakeupResourceThread::FinishJob() {
  if (job == kWakeupJobCommandLists) LoadCommandLists();
  return 1;
}

WakeupSceneState& GetWakeupSceneState() { return g_wakeup; }

CWakeupResourceThread& WakeupLoader() {
  static CWakeupResourceThread loader;
  return loader;
}

void WakeupScene_ReadStartFiles() {
  content::DLCSystem().LoadText();
  BootLogoList_Load();
  movie::CAppCliMovieManager::LoadList();
  ReadCommandListFiles();
}

int32_t WakeupScene_FinishFirstLoad(WakeupSceneHost& host) {
  LoadCommandLists();
  host.FinishFirstLoad();
  return 1;
}

void WakeupScene_Reset() {
  g_wakeup = WakeupSceneState{};
  WakeupLoader().Reset();
  scene::CNowLoading& overlay = scene::GetNowLoading();
  overlay.frame_counter = 0;
  overlay.anime_priority = kWakeupOverlayPriority;
  overlay.cover_flag = 1;
  overlay.fade_started = 0;
  if (overlay.loaded != 0) overlay.Restart();
  SceneEntryCode = 0;
}

void WakeupScene_Begin() {
  g_wakeup.first_load = 0;
  WakeupStartJob(kWakeupJobInit);
  WakeupChangeState(2);
  // The storefront's achievements object is the shell's: it is made with the
  // storefront before the window opens.
}

void WakeupScene_Step(WakeupSceneHost& host, save::ReplayStoreFlow& replay_store) {
  WakeupSceneState& w = g_wakeup;
  CWakeupResourceThread& loader = WakeupLoader();
  ++w.frame_counter;
  scene::GetNowLoading().Update();
  switch (w.state) {
    case 1: WakeupScene_Begin(); break;
    case 2: {
      if (w.first_load != 0 || loader.IsRunning()) break;
      const int32_t done = w.ran_inline != 0 ? 1 : loader.GetState();
      loader.Join();
      if (done == 1) {
        w.first_load = 1;
        WakeupScene_FinishFirstLoad(host);
        w.load_result = 1;
      } else {
        w.load_result = -1;
        std::fprintf(stderr, "start-up: the start's files were not read; going on without them\n");
      }
      WakeupChangeState(6);
      content::DLCSystem_BeginLoad(false);
      break;
    }
    case 6:
      if (content::DLCSystem_PollLoad()) break;
      WakeupChangeState(7);
      break;
    // The save data was read before the first scene (the shell's start);
    // the replay store is checked here, and a damaged one asked about.
    case 7:
      replay_store.RepData_BeginStartupLoad(15);
      WakeupChangeState(8);
      break;
    case 8:
      if (replay_store.UpdateReplayDataDialog() == save::kRepFlowRunning) break;
      WakeupChangeState(9);
      break;
    // A system message shown by then waits for the player's answer.
    case 9:
      scene::AppSysMessage_Update();
      if (scene::GetAppSysMessageState().pending != 0) break;
      WakeupChangeState(10);
      break;
    case 10:
      WakeupChangeState(11);
      WakeupStartJob(kWakeupJobCommandLists);
      break;
    case 11:
      if (loader.IsRunning()) break;
      loader.Join();
      if (loader.job == kWakeupJobCommandLists) loader.FinishJob();
      WakeupChangeState(0);
      break;
    case 12:
    case 13:
    default: WakeupChangeState(0); break;
  }
}

void WakeupScene_Draw(const save::ReplayStoreFlow& replay_store) {
  switch (g_wakeup.state) {
    case 0:
    case 7: WakeupBlackScreen(); return;
    case 8:
      WakeupBlackScreen();
      replay_store.Draw();
      return;
    case 9:
      WakeupBlackScreen();
      if (scene::GetAppSysMessageState().pending != 0) scene::GetSystemMessageDlg().Draw();
      return;
    case 6: content::DLCSystem_Draw(); break;
    default: break;
  }
  scene::GetNowLoading().Draw();
}

bool WakeupScene_IsDone() { return g_wakeup.state == 0; }

void WakeupScene_Release() {
  WakeupLoader().Join();
  g_wakeup.released = 1;
}

int32_t WakeupScene_IsReleased() { return g_wakeup.released; }

scene::SceneChange WakeupScene_Frame(WakeupSceneHost& host, save::ReplayStoreFlow& replay_store) {
  if (SceneEntryCode != 0) WakeupScene_Reset();
  WakeupScene_Step(host, replay_store);
  WakeupScene_Draw(replay_store);
  if (!WakeupScene_IsDone()) return scene::SceneChange::Stay();
  WakeupScene_Release();
  // The dispatcher reads the loader as joined from here on (the start-up
  // destination waits for it).
  scene::g_SceneWords.startup_loader_joined = 1;
  if (WakeupLanguageMatches()) {
    BootSequence_SetPhaseStart();
    return scene::SceneChange::Enter(scene::scene_no::kBootSequence);
  }
  // The reload entered from the start takes its own entry code, 65537.
  return scene::SceneChange::Enter(scene::scene_no::kLanguageReload, 65537);
}

namespace {

// The start reads no pad itself (its dialogs do): the step leaves the
// frame's menu input aside.
class WakeupSceneObject : public scene::InputScene {
 public:
  WakeupSceneObject(WakeupSceneHost& host, save::ReplayStoreFlow& replay_store)
      : host_(host), replay_store_(replay_store) {}
  scene::SceneChange Step(const scene::MenuInput& /*input*/) override {
    return WakeupScene_Frame(host_, replay_store_);
  }
  scene::SceneLoader* Loader() override { return &joiner_; }

 private:
  // The dispatcher joins the scene's loader when the game shuts down while
  // scene 2 runs.
  class Joiner : public scene::SceneLoader {
   public:
    bool IsRunning() override { return WakeupLoader().IsRunning(); }
    int32_t State() override { return WakeupLoader().GetState(); }
    void Join() override { WakeupScene_Release(); }
  };
  WakeupSceneHost& host_;
  save::ReplayStoreFlow& replay_store_;
  Joiner joiner_;
};

}  // namespace

std::unique_ptr<scene::InputScene> MakeWakeupScene(WakeupSceneHost& host, save::ReplayStoreFlow& replay_store) {
  return std::make_unique<WakeupSceneObject>(host, replay_store);
}

}  // namespace menus
