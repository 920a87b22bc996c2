// src/menus (namespace menus): the language reload (scene 41).
//
// After the options leave with another language (and at start-up when the
// saved language differs from the storefront's), every table and font that
// depends on the language is read again from the new language's folder,
// then the title follows (the boot sequence after a start-up reload).
//
// What is reloaded spans the layers, so the shell hands the work in as
// three steps: `enter` on the scene's first frame (the language's search
// path and fonts), `run` the tables (true when everything was read), and
// `finish` after a run that read everything. The tables are small: the run
// takes part of one frame on the game thread, so nothing else reads a table
// while it is replaced. A file the new language lacks falls back to the
// base folder's; a table that cannot be read at all keeps the one read
// before (its loader names the file). Nothing of the save data is touched.
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "scene/scene_object.h"

namespace menus {

struct LanguageReloadSteps {
  std::function<void(int32_t language)> enter;
  std::function<bool(int32_t language)> run;
  std::function<void()> finish;
};

// The shell builds it with its steps and registers it for number 41.
class CLanguageReloadScene : public scene::SceneObject, public scene::SceneLoader {
 public:
  explicit CLanguageReloadScene(LanguageReloadSteps steps) : steps_(std::move(steps)) {}
  // The dispatcher's calls: Enter on the entry frame, the loader's Start
  // the next, Update once the run was joined with success.
  void Enter() override;
  int32_t Update() override;
  SceneLoader* Loader() override { return this; }
  bool Start() override;
  bool IsRunning() override { return false; }
  int32_t State() override { return state_; }
  void Join() override {}

  // How many reloads ran and finished (tests).
  int32_t Runs() const { return runs_; }
  int32_t Finishes() const { return finishes_; }

 private:
  LanguageReloadSteps steps_;
  int32_t language_ = 0;
  int32_t state_ = 0;
  int32_t runs_ = 0;
  int32_t finishes_ = 0;
};


}  // namespace menus
