// Public header of src/vs_screen (namespace vs_screen).
// The battle preparation (scene 15) is not built yet. Until it is, this
// plain scene does the least the scene flow needs of it: it says once that
// it is not built, loads the fighters the selection records name (slots 0
// and 1, their colours included) behind the loading screen, and starts the
// battle on the stage the select chose, the way a `--battle` run starts
// its battle, so the same picks give the same battle. A fighter that does
// not load whole is named on stderr and the game goes back to the title.
// Game thread only; the shell registers the scene.
#pragma once

#include <cstdint>

#include "scene/scene_object.h"

namespace vs_screen {

class PlainBattlePreparation : public scene::SceneObject {
 public:
  ~PlainBattlePreparation() override;
  int32_t Update() override;
  void Release() override;
};

// The scene object the shell registers for scene 15.
PlainBattlePreparation& BattlePreparationScene();

}  // namespace vs_screen
