#include "scene/scene_procedures.h"

#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/scene_step.h"

namespace scene {

using namespace core;

namespace {

// The minimal start-up scene: sets itself up (loader joined) and hands the
// title back, drawing nothing.
class IdleStartUpScene : public InputScene {
 public:
  SceneChange Step(const MenuInput& /*input*/) override {
    if (SceneEntryCode == 0) return SceneChange::Stay();
    // Nothing to load yet: the loader counts as joined from the start, so a
    // shutdown here has nothing to wait for.
    g_SceneWords.startup_loader_joined = 1;
    SceneEntryCode = 0;
    // With nothing to show before it, the game opens on the title.
    return SceneChange::EnterTitle(1);
  }
};

}  // namespace

void InstallBuiltInScenes() {
  static IdleStartUpScene idle_start_up;
  if (RegisteredScene(scene_no::kStartUp) == nullptr) RegisterScene(scene_no::kStartUp, &idle_start_up);
}

}  // namespace scene
