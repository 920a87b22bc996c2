#include "input/input_hooks.h"

InputHooks& GetInputHooks() {
  static InputHooks hooks;
  return hooks;
}

const int32_t* DefaultKeyboardKeyConfig(int32_t player) {
  // Up, right, down, left (the arrows), A to D on Z, X, C, V.
  static const int32_t kPlayer0[16] = {0x26, 0x27, 0x28, 0x25, 'Z', 'X', 'C', 'V', 0, 0, 0, 0, 0, 0, 0, 0};
  static const int32_t kNone[16] = {};
  return player == 0 ? kPlayer0 : kNone;
}
