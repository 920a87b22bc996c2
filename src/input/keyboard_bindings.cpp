/*
 * Holds the key codes and a few switches as plain globals, which other code sets and reads through
 * the functions here. The two key sets are filled either from stored bytes or, on the first
 * request for a pointer, from the defaults. Callers get pointers into the arrays themselves, so a
 * later load or reset shows through pointers they already hold.
 */
#include "input/keyboard_bindings.h"

namespace input {

namespace {

int32_t g_keys[2][kKeyboardBindingKeys];
int32_t g_battle_keys[2][kKeyboardBindingKeys];
// Once set, the getters stop filling in defaults, so loaded keys and writes made through the
// pointers are not overwritten by the next call.
bool g_keys_ready = false;
bool g_two_keyboards = true;
bool g_select_passes = false;
PadSceneSource g_scene_source = nullptr;

}  // namespace

const int32_t* DefaultKeyboardKeyConfig(int32_t player) {
  // Up, right, down, left (the arrows), A to D on Z, X, C, V.
  static const int32_t kPlayer0[kKeyboardBindingKeys] = {0x26, 0x27, 0x28, 0x25, 'Z', 'X', 'C', 'V'};
  static const int32_t kNone[kKeyboardBindingKeys] = {};
  // Every player other than 0 gets the all-zero row, so the result is never null.
  return player == 0 ? kPlayer0 : kNone;
}

void ResetKeyboardBindings() {
  for (int32_t p = 0; p < 2; ++p) {
    const int32_t* defaults = DefaultKeyboardKeyConfig(p);
    for (int k = 0; k < kKeyboardBindingKeys; ++k) g_keys[p][k] = g_battle_keys[p][k] = defaults[k];
  }
  g_keys_ready = true;
}

int32_t* KeyboardBindings(int32_t player) {
  if (player != 0 && player != 1) return nullptr;
  if (!g_keys_ready) ResetKeyboardBindings();
  return g_keys[player];
}

int32_t* BattleKeyBindings(int32_t player) {
  if (player != 0 && player != 1) return nullptr;
  if (!g_keys_ready) ResetKeyboardBindings();
  return g_battle_keys[player];
}

void LoadKeyboardBindings(const uint8_t battle[2][kKeyboardBindingKeys], const uint8_t menu[2][kKeyboardBindingKeys],
                          bool two_players) {
  for (int32_t p = 0; p < 2; ++p) {
    for (int k = 0; k < kKeyboardBindingKeys; ++k) {
      // Each stored byte widens to an int32_t, so loaded codes lie in 0 to 255.
      g_battle_keys[p][k] = battle[p][k];
      g_keys[p][k] = menu[p][k];
    }
  }
  g_keys_ready = true;
  g_two_keyboards = two_players;
}

void SetTwoKeyboardPlayers(bool two) { g_two_keyboards = two; }
bool TwoKeyboardPlayers() { return g_two_keyboards; }

void SetSelectPassesKeyboardKeys(bool pass) { g_select_passes = pass; }
bool SelectPassesKeyboardKeys() { return g_select_passes; }

void SetPadSceneSource(PadSceneSource source) { g_scene_source = source; }
int32_t PadSceneNumber() { return g_scene_source != nullptr ? g_scene_source() : -1; }

void ResetKeyboardContext() {
  ResetKeyboardBindings();
  g_two_keyboards = true;
  g_select_passes = false;
  g_scene_source = nullptr;
}

}  // namespace input
