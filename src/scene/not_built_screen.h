// Public header of src/scene (namespace scene).
// The screen a menu leads to while the mode behind it is not built yet: it
// says so on the screen and once per visit on stderr ("scene N: <name> is
// not built yet"), and cancel on any pad goes back to the main menu, so a
// player who picks the mode can always come back. The shell registers one
// for each scene number that has no scene of its own.
#pragma once

#include <cstdint>
#include <string>

#include "scene/scene_object.h"

namespace scene {

class CNotBuiltScreen : public SceneObject {
 public:
  // `idle_result` is what the update answers every frame: the dispatcher
  // reads some scenes' answers (the test menu's flow code), and the answer
  // must be the one that changes nothing there.
  // `hint` (when not empty) is one more line under the cancel line, for a
  // stand-in that offers something on another button.
  CNotBuiltScreen(int32_t number, std::string name, int32_t idle_result = 1, std::string hint = std::string());
  int32_t Update() override;
  // For the scenes whose entry code the dispatcher takes itself.
  void Enter() override { Begin(); }
  void Draw() override {}

  int32_t Number() const { return number_; }
  const std::string& Name() const { return name_; }

 private:
  void Begin();
  void DrawScreen() const;
  int32_t number_;
  std::string name_;
  int32_t idle_result_;
  std::string hint_;
  int32_t frames_ = 0;
};

}  // namespace scene
