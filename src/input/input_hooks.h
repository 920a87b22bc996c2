// What the pads need to know from the layers above them, handed in by the
// shell: the players' keyboard keys (the binding store of the setting
// screens), the two-keyboard option (system save data), the scene number
// (scene framework) and whether character select holds the keyboard's
// buttons back. These are calls that would climb the
// layers; everything the pads can read below them (the game mode words, the
// keyboard key-state record) they read directly. Each hook has a default
// that lets the game run and the tests set exactly what they need.
#pragma once

#include <cstdint>

struct InputHooks {
  // 16 virtual-key codes of keyboard player 0 or 1 (0 = no key): up, right,
  // down, left, A, B, C, D, then the combination and function keys.
  const int32_t* (*keyboard_key_config)(int32_t player) = nullptr;
  // The two-keyboard option: false leaves keyboard player 1 unread (null:
  // both are read).
  bool (*two_keyboards)() = nullptr;
  // Whether character select holds the keyboard's buttons back, and the
  // current scene number.
  bool (*select_holds_keys)() = nullptr;
  int32_t (*current_scene)() = nullptr;
};
InputHooks& GetInputHooks();

// The keys player 0 uses until the save data gives its own: the arrows and
// Z, X, C, V; player 1 has none.
const int32_t* DefaultKeyboardKeyConfig(int32_t player);
