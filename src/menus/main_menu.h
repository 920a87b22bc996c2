// src/menus (namespace menus): the main menu's mode list as the mode
// dispatch (scene 4) sees it, and the mode set-up the list's entries start.
//
// The list has no pictures and no cursor yet: it is built and released with
// the scene, and a mode is chosen through MainMenu_Choose, which is what the
// list's confirm does once its input is built. Game thread.
#pragma once

#include <cstdint>
#include <string>

#include "scene/scene_step.h"

namespace menus {

// Builds the list; no choice is pending afterwards.
void BuildMainMenuList();
// One frame of the list's input; true once a mode was chosen. On the first
// frame of a visit with play points gained, the point-gain notice opens
// first and the list waits (no choice is acted on) until it is answered;
// the list's draw draws it meanwhile.
bool MainMenuScene_UpdateInput();
void MainMenuScene_DrawEntries();
// Releases the list (the choice is kept for the dispatch to read).
void MainMenuScene_ReleaseEntries();
// True between BuildMainMenuList and MainMenuScene_ReleaseEntries.
bool MainMenuListBuilt();

// The entry chosen by its mode name ("CpuBattle", "Training", "ExitGame"...)
// and the side that chose it (-1 for none).
void MainMenu_Choose(const std::string& mode, int32_t side);
// The main menu screen's hand-over: `mode` is chosen for the next list the
// dispatch builds, which acts on it at once (the point-gain notice first).
void MainMenu_HandOver(const std::string& mode, int32_t side);
std::string MainMenu_ChosenModeName();
int32_t MainMenu_ChosenSide();

// The mode set-up: the active side (side not 0) and both side texts
// cleared; for modes 0 to 6 the options' music and effect volumes, the
// credit messages of the side (modes 0, 4, 5, 6) or of both players, both
// players' entry kinds 1, then by mode: 0 single play of kind `kind` (the
// settings' mode record reset for it, `value` and `variant` kept as its
// set-up words, the side's play time counted), 1, 2, 3, 5 and 6 that game
// mode, 4 the tutorial; the battle's start parameters are built for all but
// mode 0. With `go` the scene changes: single play to the story select
// (kind 5) or the character select, the tutorial to its menu (scene 40),
// the others to the character select; the character select's entry code is
// 90 when `extra` is 1, else 1. Another mode changes nothing more. Returns 1.
int32_t SetupGameMode(int32_t side, int32_t mode, int32_t value, int32_t kind, int32_t go, int32_t variant,
                      int32_t extra);
// The same set-up, handing the scene change back instead of storing it:
// for modes 0 to 6 a change started by a player (storing it ends the
// demonstration, even when the scene stays).
scene::SceneChange SetupGameModeChange(int32_t side, int32_t mode, int32_t value, int32_t kind, int32_t go,
                                       int32_t variant, int32_t extra);
// The character select's battle-start byte, cleared when training starts
// from the list.
void ClearBattleStartByte();
uint8_t BattleStartByte();

// Back to the start: no list, no choice, start byte 0 (tests, soft reset).
void ResetMainMenu();

}  // namespace menus
