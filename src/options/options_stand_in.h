// Public header of src/options (namespace options): the options scene (22)
// while its pages are not built.
//
// It says that the pages are not built and offers what the player needs of
// them now: saving the system data (the player's own save, whatever the
// autosave switch says: the flow of save/sysdata_save_flow.h, its messages
// over the screen) and loading it again. Up and down choose, decide runs
// the choice, cancel goes back to the main menu (not while a save or load
// runs). The shell registers it for scene 22; the dispatcher writes the
// record files when the scene is left, and the main menu saves what is
// pending when autosave is on. Game thread only.
#pragma once

#include <cstdint>

#include "scene/scene_object.h"

namespace options {

class COptionsStandIn : public scene::SceneObject {
 public:
  enum Row : int32_t { kRowSave = 0, kRowLoad = 1, kRows = 2 };
  void Enter() override;
  int32_t Update() override;
  void Draw() override;

  int32_t Cursor() const { return cursor_; }
  // The line under the rows after a save or load: 0 none, 1 saved, 2 loaded,
  // -1 the save or load did not go through.
  int32_t Outcome() const { return outcome_; }

 private:
  int32_t cursor_ = kRowSave;
  int32_t running_ = -1;  // the row whose flow runs, -1 none
  int32_t outcome_ = 0;
  int32_t frames_ = 0;
};

}  // namespace options
