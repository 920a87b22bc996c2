// Battle words that the scene dispatcher reads and writes, and the game mode
// words. The battle process owns them; the dispatcher touches only these.
#pragma once

#include <cstdint>

struct BtlSceneWords {
  int32_t host_scene = 0;       // number of the scene that runs the battle step
  int32_t frame_word = 0;       // cleared by the hosting scene each call
  uint8_t sound_hold = 0;       // while set in scene 1 the sound upkeep is skipped
  uint8_t pause_request = 0;    // 1: the dispatcher starts the pause
  int32_t pause_state_request = 0;
  int32_t pause_counter = 0;
  int32_t active_player = 0;    // 0 or 1
  int32_t timer_display = 0;    // the side timer's value shown by the battle
};
extern BtlSceneWords g_BtlSceneWords;

// The game mode words (0 single play, 1 player versus player, 2 versus,
// 3 training, 4 and 5 tutorial modes, 6) and the sub-mode.
struct GameModeState {
  int32_t game_mode = 0;
  int32_t sub_mode = 0;
};
extern GameModeState g_GameMode;
