// Public header of src/input (namespace input).
// Keyboard key states of the two keyboard players: per logical key (0 up,
// 1 right, 2 down, 3 left, 4 A, 5 B, 6 C, 7 D, 8 A+B, 9 A+D, 10 B+C,
// 11 A+B+C, 12 A+B+C+D, 13..15 function keys) the last nine frames of held,
// trigger (with auto-repeat), pushed and hold-counter states, updated once
// per frame from the keyboard device; plus the key glyph table of the key
// guides.
#pragma once

#include <cstdint>

namespace input {

struct CKeyboardKeyStates {
  int32_t priority[4] = {0, 0, -1, -1};
  uint8_t held[2][16][9] = {};
  uint8_t trigger[2][16][9] = {};
  int32_t hold[2][16][9] = {};
  uint8_t pushed[2][16][9] = {};
  int32_t history_offset = 0;
};
CKeyboardKeyStates& KeyboardKeyStates();

// The update reads the input layer's keyboard device, the players' key codes
// and the two-keyboard option (input/keyboard_bindings.h),
// and this switch: while the keyboard is disabled as a whole, every current
// key state reads up.
void SetKeyboardDisabled(bool disabled);
bool IsKeyboardDisabled();

void UpdateKeyRepeat();
int32_t GetKeyBlockDirection(const CKeyboardKeyStates& record, int32_t player);
int32_t GetKeyboardDirection(int32_t player);
int32_t GetKeyboardTriggerDirection(int32_t player);
int32_t GetKeyBlockButtons(const CKeyboardKeyStates& record, int32_t player);
int32_t GetKeyboardButtons(int32_t player);
// Single keys at the history offset.
int32_t GetKeyboardHeldKey15(int32_t player);
int32_t GetKeyboardHeldKey14(int32_t player);
int32_t GetKeyboardPushedKey15(int32_t player);
int32_t GetKeyboardPushedKey14(int32_t player);
int32_t GetKeyboardTriggerKey13(int32_t player);

// Key glyphs.
int32_t KeyNameToCode(int32_t virtual_key);
int32_t KeyGlyphWidth(int32_t index);
int32_t KeyGlyphHeight(int32_t index);
int32_t KeyGlyphX(int32_t index);
int32_t KeyGlyphY(int32_t index);
// Glyph indices of the keys a button kind uses in key block 0 or 1 of the
// 16-code glyph arrays, ended by -1 (one shared buffer).
const int32_t* GetKeyCodesForButton(int32_t kind, int32_t block, const int32_t* const glyph_codes[2]);

}  // namespace input
