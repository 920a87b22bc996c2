#include "scene/scene_procedures.h"

#include "scene/scene_control.h"
#include "scene/scene_object.h"

namespace scene {

using namespace core;

namespace {

class IdleStartUpScene : public SceneObject {
 public:
  int32_t Update() override {
    IdleStartUpScene_Update();
    return 1;
  }
};

}  // namespace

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
