// Calls the framework's own scenes (mode dispatch, arcade map and results,
// continue, game over, game clear, unlock messages, tutorial menu) make into
// subsystems that are built later: the main menu's mode list, the arcade map
// and result screens, the game-mode set-up, the game-over and game-clear
// scripts, the unlock messages, the tutorial launcher and the character
// table. Each later subsystem installs its entries here. An empty entry does
// the least (nothing, or its neutral answer) and says once on stderr that it
// is not built yet, so a scene that reaches it idles visibly instead of
// failing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "scene/part_anime_manager.h"

// The arcade map's record. The map screen fills it and decides the next
// scene; the scene procedure only owns its lifetime.
struct ArcadeMapRecord {
  CPaniData_AnimeManager anime;
  int32_t done = 0;        // set by the map when it has changed the scene
  int32_t music_keep = 0;  // set when the next scene keeps the music playing
};

struct FrameworkSceneSeams {
  // ---- scene 4: the main menu's mode list ----
  std::function<void()> BuildMainMenuList;
  // One frame of the list's input; true once a mode was chosen.
  std::function<bool()> MainMenuScene_UpdateInput;
  std::function<void()> MainMenuScene_DrawEntries;
  std::function<void()> MainMenuScene_ReleaseEntries;
  std::function<std::string()> MainMenu_ChosenModeName;
  std::function<int32_t()> MainMenu_ChosenSide;  // -1 when no side chose
  // Stores the game mode words and changes the scene itself.
  std::function<void(int32_t side, int32_t game_mode, int32_t a, int32_t sub_mode, int32_t b, int32_t c, int32_t d)>
      SetupGameMode;
  std::function<void()> ClearBattleStartByte;
  // ---- scene 6 ----
  std::function<void(ArcadeMapRecord&)> AcMapScene_Begin;
  std::function<void(ArcadeMapRecord&)> AcMapScene_Update;
  std::function<void(ArcadeMapRecord&)> AcMapScene_Draw;
  // Frees the map's owned objects and its ten textures (unregistered from the
  // lost-device registry first).
  std::function<void(ArcadeMapRecord&)> AcMapScene_ReleaseObjects;
  // ---- scenes 7, 8, 9: the result object (constructor and Init) ----
  std::function<void(int32_t kind)> AcResultScene_Create;
  std::function<void()> AcResultScene_Update;
  std::function<void()> AcResultScene_Draw;
  std::function<int32_t()> AcResultScene_State;
  std::function<bool()> AcResultScene_IsDone;
  std::function<void()> AcResultScene_Delete;  // Release, then delete
  std::function<void()> LoadBgmSelectList;
  std::function<bool()> ActiveSideCleared;  // the active player's run was cleared
  std::function<void()> AcResult_GoToGameClear;
  std::function<void()> AcResult_GoToGameOver;
  // ---- scenes 18, 19, 20 (the load calls run on the loader thread) ----
  std::function<bool()> GameOverScene_Load;
  std::function<void()> GameOverScene_Init;
  std::function<void()> GameOverScene_Update;     // "Update" and "Render" of its script
  std::function<int32_t()> GameOverScene_GetSceneEnd;
  std::function<void()> GameOverScene_Finalize;   // "Finalize", handle released
  std::function<bool()> GameClearScene_Load;
  std::function<void()> GameClearScene_Init;
  std::function<void()> GameClearScene_Update;
  std::function<void()> GameClearScene_Render;
  std::function<int32_t()> GameClearScene_GetSceneEnd;
  std::function<void()> GameClearScene_Finalize;
  std::function<bool()> IsSkipRequested;
  std::function<void()> OpenSecChar_LoadWinMessage;
  // Builds the message texture from the loaded layout (once per message).
  std::function<void()> OpenSecChar_BuildMessage;
  std::function<void()> OpenSecChar_DrawMessage;
  std::function<void()> OpenSecChar_ReleaseMessage;
  // ---- scene 40: the lesson launcher ----
  std::function<void()> TutorialMenuLesson_Start;  // lesson -1, count 10, state 0, result 1
  std::function<void()> TutorialMenuLesson_Update;
  std::function<void()> TutorialMenuLesson_DrawFade;
  std::function<int32_t()> TutorialMenuLesson_LoadingState;
  std::function<int32_t()> TutorialMenuLesson_Result;
  std::function<void(int32_t)> TutorialMenuLesson_Release;
  std::function<void()> TutorialLesson_Begin;
  std::function<void(int32_t)> Tutorial_SetupBattle;
  std::function<void()> Tutorial_ReleaseOnExit;
  std::function<void(int32_t frames)> SetLessonTimer;
  // ---- shutdown: the other scenes' releases, in the shutdown order ----
  std::function<void()> ReleaseSceneBodies;   // ranking body, VS screen, title, select, talk, win demo...
  std::function<void()> ReleaseBattleResources;  // training, cut-ins, stage, character sets, tables
};

FrameworkSceneSeams& GetFrameworkSceneSeams();
// Empties every entry and forgets which were reported (tests).
void ResetFrameworkSceneSeams();

// Prints "<name> is not built yet" once per name for the whole run.
void ReportSeamOnce(const char* name);

template <class R, class... P, class... A>
R CallSeam(const std::function<R(P...)>& f, const char* name, R neutral, A&&... args) {
  if (!f) {
    ReportSeamOnce(name);
    return neutral;
  }
  return f(std::forward<A>(args)...);
}

template <class... P, class... A>
void CallSeam(const std::function<void(P...)>& f, const char* name, A&&... args) {
  if (!f) {
    ReportSeamOnce(name);
    return;
  }
  f(std::forward<A>(args)...);
}

#define FW_SEAM(entry) GetFrameworkSceneSeams().entry, #entry
