// What the pads need to know from subsystems built elsewhere: the players'
// keyboard keys (save data), the keyboard block of the key-state record, the
// game mode and the selection flags. Each hook has a default that lets the
// game run and the tests set exactly what they need.
#pragma once

#include <cstdint>

struct InputHooks {
  // 16 virtual-key codes of keyboard player 0 or 1 (0 = no key): up, right,
  // down, left, A, B, C, D, then the combination and function keys.
  const int32_t* (*keyboard_key_config)(int32_t player) = nullptr;
  // Direction (numpad) and button mask the keyboard block reports for a
  // player; 0 when nothing.
  int32_t (*key_block_direction)(int32_t player) = nullptr;
  int32_t (*key_block_buttons)(int32_t player) = nullptr;
  // Current game mode and whether character select holds the keyboard's
  // buttons back (the online match flow's and character select's flags).
  int32_t (*game_mode)() = nullptr;
  bool (*select_holds_keys)() = nullptr;
  int32_t (*current_scene)() = nullptr;
};
InputHooks& GetInputHooks();

// The keys player 0 uses until the save data gives its own: the arrows and
// Z, X, C, V; player 1 has none.
const int32_t* DefaultKeyboardKeyConfig(int32_t player);
