// src/menus (namespace menus): the main menu scene (5).
//
// `CMainMenuCS` is the scene's controller: it creates the screen record
// (main_menu_screen.h) on entry, loads it, fades it in, moves the cursor,
// asks for controllers or battle settings where the chosen mode needs them,
// and hands over to the chosen mode by its mode id (the row of the entry in
// the menu table) after a 12-frame fade-out. Cancel at the top level goes
// back to the title. The dispatcher (scene/update_scene.cpp) enters the
// scene, plays the idle call and calls Update, Draw and Release on the
// `MainMenuScene` the shell registers for scene 5; the words the modes it
// starts read (the deciding pad, the select flag) go into the session
// record. Game thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "menus/main_menu_screen.h"
#include "save/sysdata_save_request.h"
#include "scene/scene_context.h"
#include "scene/scene_object.h"
#include "scene/scene_step.h"
#include "screens/pad_select.h"

namespace menus {

// The controller's states.
enum MainMenuCsState : int32_t {
  kMainMenuLoad = 0,
  kMainMenuLoaded = 1,
  kMainMenuFadeIn = 2,
  kMainMenuInput = 3,
  kMainMenuPadSelect = 4,
  kMainMenuDispatch = 5,
  kMainMenuSave = 6,  // the system data is being saved (autosave)
  kMainMenuPointGain = 7,
  kMainMenuOptionPage = 13,
  kMainMenuLoadFlow = 15,  // the load flow tells of a save file that could not be read
};

// The mode ids that mean something by themselves.
inline constexpr int32_t kMainMenuIdQuickTraining = 8;
inline constexpr int32_t kMainMenuIdReturnTitle = 14;
inline constexpr int32_t kMainMenuNoForcedChoice = 19;

struct CMainMenuCS {
  int32_t state = kMainMenuLoad;
  CMainMenuScreen* screen = nullptr;
  int32_t forced_choice = kMainMenuNoForcedChoice;
  int32_t option_page = 0;  // the settings page state 13 shows
};

// What one frame of the main menu asks of the dispatcher: the scene change
// it hands back, and whether the scene is to be torn down (after a
// hand-over, or when the language reload took the game elsewhere).
using MainMenuFrame = scene::SceneFrame;

// The main menu scene (5), built with the run's context, whose system-data
// save flow it runs when a save is pending or the stored file could not be
// read, and with the run's pad join check, whose mode it sets for the
// modes it opens. The controller select panel is its own.
class MainMenuScene final : public scene::LeavingScene {
 public:
  MainMenuScene(scene::SceneContext& context, screens::CPadJoinCheck& join_check)
      : context_(context), save_flow_(context.save_flow), join_check_(join_check) {}
  ~MainMenuScene() override { Release(); }
  MainMenuScene(const MainMenuScene&) = delete;
  MainMenuScene& operator=(const MainMenuScene&) = delete;

  void Enter() override;
  // One frame from the frame's menu input: its change (the dispatcher
  // stores it) and whether the scene must be torn down.
  MainMenuFrame Step(const scene::MenuInput& input) override;
  void Draw() override;
  void Release() override;
  int32_t Input(const scene::MenuInput& input);
  // The hand-over's change once the fade-out is over; nothing before.
  std::optional<scene::SceneChange> Dispatch();
  // What deciding mode id `id` does in the input state (ids outside 0..18
  // are refused and the menu stays); the deciding pad is the input's.
  void Decide(int32_t id, const scene::MenuInput& input);
  // The hand-over of mode id `id` once the fade-out is over: the mode set
  // up and the scene it starts in handed back.
  scene::SceneChange HandOver(int32_t id);
  CMainMenuCS& Cs() { return cs_; }
  screens::CPadSelect& PadPanel() { return pad_panel_; }

 private:
  void Se(int32_t number);
  void FadeOut(int32_t frames);
  void OpenPadPanel(int32_t mode);
  void OpenOptionPage(int32_t page);
  int32_t ScreenSide() const;
  scene::SceneChange StartTraining();
  void MoveCursor(int32_t step);
  void StepPadPanel();
  void SaveOrTakeInput();
  void EnterInput();
  void StepSave();
  void StepOptionPage();

  scene::SceneContext& context_;
  save::SysDataSaveFlow& save_flow_;
  screens::CPadJoinCheck& join_check_;
  scene::MenusSession& words_ = context_.session.menus;
  screens::CPadSelect pad_panel_;
  CMainMenuCS cs_;
  save::SysDataSaveRequest save_request_{};
  // A save file that could not be read at start is told once a run.
  bool damage_told_ = false;
};

}  // namespace menus
