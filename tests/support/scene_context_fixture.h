// A screens' context for a scene test: its own session record, the run's
// sound manager (silent without a device) and fakes of the providers above
// the scene framework, which count what the scene asks of them.
#pragma once

#include <cstdint>

#include "audio/se_manager.h"
#include "scene/game_session.h"
#include "scene/scene_context.h"
#include "scene/scene_procedures.h"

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

struct SceneContextFixture {
  scene::GameSession session;
  FakeSceneSave save;
  FakeSceneOnline online;
  scene::SceneContext context{session, save, online, audio::SoundEffectManager()};
};

}  // namespace test_support
