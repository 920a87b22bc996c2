// Public header of src/core (namespace core).
// The game mode words and the battle words that layers below the battle read
// and write: the scene dispatcher (the running scene and its parameter, the
// pause request, the sound hold, the side timer's value) and the pad layer's
// menu checks (game mode, active player). They live here, under everything
// that touches them, so that neither the dispatcher nor the pads have to
// name the battle; the battle reads them like everybody else.
//
// Plain words, game thread only.
#pragma once

#include <cstdint>

#include "core/battle_setting.h"

namespace core {

struct BtlSceneWords {
  int32_t host_scene = 0;       // the running scene: the scene that runs the battle step
  int32_t frame_word = 0;       // the scene parameter, cleared with each running-scene change
  uint8_t sound_hold = 0;       // while set in scene 1 the sound upkeep is skipped
  uint8_t pause_request = 0;    // 1: the dispatcher starts the pause
  int32_t pause_state_request = 0;
  int32_t pause_counter = 0;
  int32_t active_player = 0;    // 0 or 1
  int32_t timer_display = 0;    // the side timer's value shown by the battle
};
extern BtlSceneWords g_BtlSceneWords;

// The game mode and the single-play kind are words of the battle settings
// record (core/battle_setting.h), read through its accessors.

// Nonzero while the current scene still has to set itself up: a scene change
// stores a code here, the new scene sees it on its first frame and clears it
// (the battle creates itself on it). Written by the scene control
// (scene/scene_control.h).
extern int32_t SceneEntryCode;

// The side whose win the win demo after a match shows; 255 no winner (the
// battle's finish writes it for a drawn match outside the arcade).
inline constexpr uint8_t kWinDemoNoWinner = 255;
extern uint8_t WinDemoWinner;

// The running scene: the number of the scene that hosts the battle step
// (the dispatcher sets it before scenes 1, 11 and 48 run; the battle's
// online pacing and its grey drawing compare it with the scene number).
// Setting it also clears the scene parameter word.
int32_t Scene_GetRunningScene();
void Scene_SetRunningScene(int32_t scene);
void Scene_SetParam(int32_t param);
int32_t Scene_GetParam();

}  // namespace core
