// src/menus (namespace menus): the main menu scene (5).
//
// `CMainMenuCS` is the scene's controller: it creates the screen record
// (main_menu_screen.h) on entry, loads it, fades it in, moves the cursor,
// asks for controllers or battle settings where the chosen mode needs them,
// and hands over to the chosen mode by its mode id (the row of the entry in
// the menu table) after a 12-frame fade-out. Cancel at the top level goes
// back to the title. The dispatcher (scene/update_scene.cpp) enters the
// scene, plays the idle call and calls Update, Draw and Release through
// the scene object MainMenuScene(). Game thread only.
#pragma once

#include <cstdint>

#include "menus/main_menu_screen.h"
#include "scene/scene_object.h"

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
CMainMenuCS& GetMainMenuCS();

// The local pad that made the last choice, -1 when none is known.
extern int32_t g_MainMenuActivePad;
// Set when a mode was started for the character select from the menu.
extern int32_t g_MainMenuCharaSelectFlag;

// The scene procedure's parts (the dispatcher runs them).
void MainMenuScene_Enter();
// One frame; -1 when the scene must be torn down, else 0.
int32_t MainMenuScene_Update();
void MainMenuScene_Draw();
void MainMenuScene_Release();
int32_t MainMenuScene_Input();
int32_t MainMenuScene_Dispatch();
// What deciding mode id `id` does in the input state (ids outside 0..18
// are refused and the menu stays).
void MainMenuScene_Decide(int32_t id);
// The hand-over of mode id `id` once the fade-out is over.
void MainMenuScene_HandOver(int32_t id);

// The scene object registered for scene 5.
scene::SceneObject& MainMenuScene();

}  // namespace menus
