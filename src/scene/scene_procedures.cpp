#include "scene/scene_procedures.h"

#include <type_traits>

#include "scene/scene_control.h"
#include "scene/scene_object.h"

namespace scene {

using namespace core;

namespace {

// The dispatcher alone: no save data to write, no session to break, no
// training timer counting, no screens above the framework.
class AloneSave : public SceneSaveProvider {
 public:
  uint8_t StartUpOptionByte() override { return 0; }
  void WriteAll() override {}
};
class AloneSession : public SceneSessionProvider {
 public:
  bool IsLobbyId() override { return false; }
  bool IsNetworkSessionBroken() override { return false; }
  // No session is ever broken here, so none is left and the scene stays.
  SceneChange LeaveBrokenNetworkSession() override { return SceneChange::Stay(); }
};
class AloneSideTimers : public SceneSideTimerProvider {
 public:
  bool IsEnabled(int32_t /*player*/) override { return false; }
  void Update(int32_t /*player*/) override {}
  int32_t Value(int32_t /*player*/) override { return 0; }
  void DrawWaitingCharaText() override {}
  void Draw(int32_t /*player*/) override {}
};
class AloneFlow : public SceneFlowProvider {
 public:
  SceneChange ApplySceneFlowResult(int32_t /*code*/) override { return SceneChange::Stay(); }
};
class AloneSystemScreens : public SceneSystemScreensProvider {
 public:
  void ResetBlackoutScreen(int32_t /*kind*/) override {}
  void SysVoicePlayer_Update() override {}
  void InitNameEntrySlots() override {}
  void AsyncSoundLoader_Stop() override {}
};

AloneSave g_alone_save;
AloneSession g_alone_session;
AloneSideTimers g_alone_side_timers;
AloneFlow g_alone_flow;
AloneSystemScreens g_alone_system_screens;
SceneProviders g_providers;

template <typename T>
T& Or(T* provider, std::type_identity_t<T>& alone) {
  return provider != nullptr ? *provider : alone;
}

class IdleStartUpScene : public SceneObject {
 public:
  int32_t Update() override {
    IdleStartUpScene_Update();
    return 1;
  }
};

}  // namespace

void SetSceneProviders(const SceneProviders& providers) { g_providers = providers; }
SceneSaveProvider& SceneSave() { return Or(g_providers.save, g_alone_save); }
SceneSessionProvider& SceneSession() { return Or(g_providers.session, g_alone_session); }
SceneSideTimerProvider& SceneSideTimers() { return Or(g_providers.side_timers, g_alone_side_timers); }
SceneFlowProvider& SceneFlow() { return Or(g_providers.flow, g_alone_flow); }
SceneSystemScreensProvider& SceneSystemScreens() { return Or(g_providers.system_screens, g_alone_system_screens); }

void IdleStartUpScene_Update() {
  if (SceneEntryCode != 0) {
    // Nothing to load yet: the loader counts as joined from the start, so a
    // shutdown here has nothing to wait for.
    g_SceneWords.startup_loader_joined = 1;
    SceneEntryCode = 0;
    // With nothing to show before it, the game opens on the title.
    g_SceneControl.ChangeToTitle(1);
  }
}

void InstallBuiltInScenes() {
  static IdleStartUpScene idle_start_up;
  if (RegisteredScene(scene_no::kStartUp) == nullptr) RegisterScene(scene_no::kStartUp, &idle_start_up);
}

}  // namespace scene
