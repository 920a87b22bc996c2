// Public header of src/scene (namespace scene).
// The scene dispatcher: called by the game frame once per updating frame.
#pragma once

#include <cstdint>

namespace scene {

struct SceneContext;
class SceneObject;
class SceneSessionProvider;

// Told the scene about to run whenever it is not the one the last call ran
// (and at the first call): the game's scene log and exit summary follow the
// flow through it without every scene knowing.
using SceneChangeHook = void (*)(int32_t scene_no);

// The dispatcher of one run: built by the shell with the screens' context,
// whose providers it calls (the save data, the online session, the side
// timers, the test menu's flow, the system screens), and the hook that
// follows the flow (null tells no one). One lives at a time.
class SceneDispatcher {
 public:
  explicit SceneDispatcher(SceneContext& context, SceneChangeHook on_scene_change = nullptr)
      : context_(context), on_scene_change_(on_scene_change) {}
  SceneDispatcher(const SceneDispatcher&) = delete;
  SceneDispatcher& operator=(const SceneDispatcher&) = delete;

  // Runs the bookkeeping common to every scene, the current scene's
  // procedure and the sound upkeep. `running` is the frame's running word
  // (nonzero while the game runs; 0 asks for shutdown, which forces scene
  // 38). Returns 1 to keep the game running, 0 to end the game thread. Game
  // thread only.
  int32_t Update(int32_t running);

 private:
  int32_t RunCurrentScene();
  int32_t RunScene(const char* name, int32_t idle = 0);
  SceneObject* CurrentScene(const char* name);
  void ReportMissingScene(const char* name);
  void MainMenu();
  void BlackInterval();
  void SystemSettings();
  void Options();
  void LanguageReload();
  void LightCharaSelect();
  void Gallery();
  void SoftReset();
  bool BrokenSessionCheck();

  void SceneChanged(int32_t scene_no);

  SceneContext& context_;
  const SceneChangeHook on_scene_change_;
  // The scene whose missing procedure was last reported, so that an
  // unbuilt scene says so once per visit instead of once per frame.
  int32_t reported_scene_ = 0;
  // The main menu's frames without a choice since its idle voice last
  // played (or since it was entered).
  int32_t main_menu_idle_frames_ = 0;
};

// The broken-session check that the dispatcher and most scene procedures run:
// sets NetSessionCheckSwitch to `check_switch`, asks whether the network
// session broke and, when it did, leaves it (which moves the game to the
// replay board or the title). True when it broke; a procedure that saw a
// broken session makes no scene change of its own in that frame.
// The scene asks the online session it was built with.
bool SceneBrokenSessionCheck(SceneSessionProvider& online, int32_t check_switch = 1);

// The start-up scene (2) is left before it ran its course (shutdown, a
// battle run started from the command line): while it is the current scene
// its loader thread is joined and the start-up loader counts as joined.
// Always 1.
int32_t StopSceneLoaderOnStartup();

}  // namespace scene
