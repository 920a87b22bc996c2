// A screens' context for a scene test: its own session record and save
// flows (the system data's without the blocks of the layers above), the
// run's sound manager (silent without a device) and fakes of the providers
// above the scene framework, which count what the scene asks of them; and a
// dispatcher built with it. Left alone, the fakes answer what a game with no
// save data, no session, no training timer and no screens above the
// framework would (nothing written, never broken, timers off).
#pragma once

#include <cstdint>

#include "audio/se_manager.h"
#include "save/replay_store_flow.h"
#include "save/save_buffer.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_flow.h"
#include "scene/game_session.h"
#include "scene/scene_context.h"
#include "scene/scene_procedures.h"
#include "scene/update_scene.h"

namespace test_support {

class FakeSceneSave : public scene::SceneSaveProvider {
 public:
  uint8_t StartUpOptionByte() override { return start_up_option; }
  void WriteAll() override { ++writes; }
  uint8_t start_up_option = 0;
  int32_t writes = 0;
};

class FakeSceneOnline : public scene::SceneSessionProvider {
 public:
  bool IsLobbyId() override { return lobby_id; }
  bool IsNetworkSessionBroken() override { return broken; }
  scene::SceneChange LeaveBrokenNetworkSession() override {
    broken = false;
    ++leaves;
    return scene::SceneChange::Stay();
  }
  bool lobby_id = false;
  bool broken = false;
  int32_t leaves = 0;
};

// The training's side timers, off unless a test turns one on.
class FakeSceneSideTimers : public scene::SceneSideTimerProvider {
 public:
  bool IsEnabled(int32_t player) override { return player >= 0 && player < 2 && enabled[player]; }
  void Update(int32_t player) override { ++updates[player & 1]; }
  int32_t Value(int32_t player) override { return value[player & 1]; }
  void DrawWaitingCharaText() override { ++waiting_texts; }
  void Draw(int32_t player) override { ++draws[player & 1]; }
  bool enabled[2] = {false, false};
  int32_t value[2] = {0, 0};
  int32_t updates[2] = {0, 0};
  int32_t draws[2] = {0, 0};
  int32_t waiting_texts = 0;
};

// The test menu's flow: the codes it was handed; the scene stays.
class FakeSceneFlow : public scene::SceneFlowProvider {
 public:
  scene::SceneChange ApplySceneFlowResult(int32_t code) override {
    last_code = code;
    ++results;
    return scene::SceneChange::Stay();
  }
  int32_t last_code = 0;
  int32_t results = 0;
};

class FakeSystemScreens : public scene::SceneSystemScreensProvider {
 public:
  void ResetBlackoutScreen(int32_t kind) override {
    last_blackout = kind;
    ++blackout_resets;
  }
  void SysVoicePlayer_Update() override { ++voice_updates; }
  void InitNameEntrySlots() override { ++name_entry_inits; }
  void AsyncSoundLoader_Stop() override { ++loader_stops; }
  int32_t last_blackout = 0;
  int32_t blackout_resets = 0;
  int32_t voice_updates = 0;
  int32_t name_entry_inits = 0;
  int32_t loader_stops = 0;
};

// A session that never breaks, for scenes whose tests do not break one.
inline FakeSceneOnline& UnbrokenSession() {
  static FakeSceneOnline online;
  online.broken = false;
  return online;
}

// System screens that only count, for a test that tears scenes down.
inline FakeSystemScreens& CountingSystemScreens() {
  static FakeSystemScreens screens;
  return screens;
}

struct SceneContextFixture {
  scene::GameSession session;
  FakeSceneSave save;
  // The system data the scenes are handed: a record of the test's own.
  std::unique_ptr<save::sysdata::SysSaveData> sysdata_record = save::sysdata::NewRecord();
  save::sysdata::SysSaveData& sysdata = *sysdata_record;
  save::SysDataSaveFlow save_flow{save::SaveBlockHosts{}, sysdata};
  save::ReplayStoreFlow replay_store;
  FakeSceneOnline online;
  FakeSceneSideTimers side_timers;
  FakeSceneFlow flow;
  FakeSystemScreens system_screens;
  scene::SceneContext context{session,     save,           sysdata,    save_flow,
                              replay_store, online,         side_timers, flow,
                              system_screens, audio::SoundEffectManager()};
  scene::SceneDispatcher dispatcher{context};
};

}  // namespace test_support
