/*
 * Samples the keyboard once per frame into a shared record and answers questions about it.
 * UpdateKeyRepeat ages the nine-frame history, then fills frame 0 from the device using the battle
 * key bindings. The direction, button and single-key getters read the frame that history_offset
 * picks, so changing that one field moves them all back in time together. The glyph functions at
 * the end are separate: they map virtual-key codes to cells of a glyph sheet and use none of the
 * recorded states.
 */
#include "input/keyboard_key_states.h"

#include <cstring>

#include "input/keyboard_bindings.h"
#include "platform/input_devices.h"

namespace input {

namespace {

bool g_keyboard_disabled = false;

bool DeviceHeld(int32_t code) {
  // The device is fetched on each call, and a null one reads as a key that is up.
  vrk::KeyboardDevice* k = vrk::InputDeviceManager::Instance().GetKeyboard();
  return k && k->IsHeld(code);
}
bool DevicePushed(int32_t code) {
  vrk::KeyboardDevice* k = vrk::InputDeviceManager::Instance().GetKeyboard();
  return k && k->IsPushed(code);
}
const int32_t* ConfiguredCodes(int32_t player) { return BattleKeyBindings(player); }
// Player 1 is read unless the option says there is one keyboard player.
bool TwoKeyboards() { return TwoKeyboardPlayers(); }

// The position in this table is the glyph index, so its order must agree with kRowStarts and with
// the glyph image. The code 51 (the digit 3) sits at index 28.
const int32_t kGlyphCodes[97] = {
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90,
    49, 50, 51, 52, 53, 54, 55, 56, 57, 48,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
    97, 98, 99, 100, 101, 102, 103, 104, 105, 96,
    111, 106, 107, 109, 110, 108,
    45, 46, 36, 35, 33, 34,
    9, 32, 13, 8, 27,
    189, 192, 219, 187, 186, 222, 221, 188, 190, 191, 226, 220,
    38, 40, 37, 39,
    160, 161, 162, 163, 164, 165};
// First glyph index of each of the nine rows; row 2 holds indices 26 to 35, and the last row runs
// from 87 to 96.
const int32_t kRowStarts[9] = {0, 13, 26, 36, 48, 58, 64, 75, 87};

void ClearFrame0(CKeyboardKeyStates& r, int32_t p, int32_t k) {
  r.held[p][k][0] = 0;
  r.trigger[p][k][0] = 0;
  r.hold[p][k][0] = 0;
  r.pushed[p][k][0] = 0;
}

int32_t Offset(const CKeyboardKeyStates& r) {
  // An offset outside the nine stored frames falls back to the current frame, which keeps the
  // array reads in bounds.
  return (r.history_offset >= 0 && r.history_offset <= 8) ? r.history_offset : 0;
}

int32_t Direction(const uint8_t states[16][9], int32_t f) {
  // The result follows a numeric keypad: 8 is up, 6 right, 3 down-right. Neutral is 0, not 5. Up
  // is tested before down and right before left, which settles the result if opposites are both
  // set.
  bool up = states[0][f], right = states[1][f], down = states[2][f], left = states[3][f];
  if (up) return right ? 9 : left ? 7 : 8;
  if (down) return right ? 3 : left ? 1 : 2;
  if (right) return 6;
  if (left) return 4;
  return 0;
}

int32_t Buttons(const uint8_t states[16][9], int32_t f) {
  int32_t mask = 0;
  // Key 12 stands for all four attacks, so the single and combined attack keys need no look.
  if (states[12][f]) {
    mask = 15;
  } else {
    // Masks of keys 4 to 11, built from A = 1, B = 2, C = 4 and D = 8. Key 4 (A) with key 10 (B+C)
    // gives 1 | 6 = 7.
    static const int32_t kBits[8] = {1, 2, 4, 8, 3, 9, 6, 7};
    for (int k = 4; k <= 11; ++k)
      if (states[k][f]) mask |= kBits[k - 4];
  }
  if (states[13][f]) mask |= 16;
  if (states[14][f]) mask |= 32;
  if (states[15][f]) mask |= 64;
  return mask;
}

}  // namespace

CKeyboardKeyStates& KeyboardKeyStates() {
  static CKeyboardKeyStates record;
  return record;
}

void SetKeyboardDisabled(bool disabled) { g_keyboard_disabled = disabled; }
bool IsKeyboardDisabled() { return g_keyboard_disabled; }

// Must run once per frame: every call moves the history by one slot and counts one more frame for
// keys that stay down.
void UpdateKeyRepeat() {
  CKeyboardKeyStates& r = KeyboardKeyStates();
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 16; ++k)
      for (int f = 8; f >= 1; --f) {
        // Copies from the oldest slot down, so no frame is overwritten before it has moved on.
        // Frame 0 keeps its old value, and the hold counter below goes on counting from it.
        r.held[p][k][f] = r.held[p][k][f - 1];
        r.trigger[p][k][f] = r.trigger[p][k][f - 1];
        r.hold[p][k][f] = r.hold[p][k][f - 1];
        r.pushed[p][k][f] = r.pushed[p][k][f - 1];
      }
  if (g_keyboard_disabled) {
    // The hold counters are cleared too, so a key still down when the keyboard comes back starts
    // its repeat delay afresh. Older frames stay in the history.
    for (int p = 0; p < 2; ++p)
      for (int k = 0; k < 16; ++k) ClearFrame0(r, p, k);
    return;
  }
  const bool second = TwoKeyboards();
  for (int p = 0; p < 2; ++p) {
    if (p == 1 && !second) {
      // Player 1 is not read: every one of its keys reads up (not only the
      // first, which would leave the others held from earlier frames).
      for (int k = 0; k < 16; ++k) ClearFrame0(r, 1, k);
      return;
    }
    const int32_t* codes = ConfiguredCodes(p);
    for (int k = 0; k < 16; ++k) {
      // Code 0 means no key, and it is never asked of the device.
      const int32_t code = codes ? codes[k] : 0;
      const bool held = code != 0 && DeviceHeld(code);
      const bool pushed = code != 0 && DevicePushed(code);
      r.held[p][k][0] = held ? 1 : 0;
      if (pushed) {
        r.trigger[p][k][0] = 1;
        r.hold[p][k][0] = 0;
        r.pushed[p][k][0] = 1;
      } else {
        r.trigger[p][k][0] = 0;
        r.pushed[p][k][0] = 0;
        if (held) {
          const int32_t h = ++r.hold[p][k][0];
          // The push itself triggers with the counter at 0. While the key stays down the counter
          // rises by one a frame, so the first repeat comes at 24 and then one every 4 frames: 28,
          // 32 and so on.
          if (h > 20 && h % 4 == 0) r.trigger[p][k][0] = 1;
        } else {
          r.hold[p][k][0] = 0;
        }
      }
    }
    // Opposite directions cancel.
    for (int pair = 0; pair < 2; ++pair) {
      const int a = pair == 0 ? 0 : 1, b = pair == 0 ? 2 : 3;
      if (r.held[p][a][0] && r.held[p][b][0]) {
        r.held[p][a][0] = r.held[p][b][0] = 0;
        // Clearing the counters means neither direction can repeat while both are down; when one
        // is released, the other counts from 1 again.
        r.hold[p][a][0] = r.hold[p][b][0] = 0;
      }
    }
    for (int pair = 0; pair < 2; ++pair) {
      const int a = pair == 0 ? 0 : 1, b = pair == 0 ? 2 : 3;
      // Triggers are checked apart from held states: pressing down while up is held clears both
      // held states, yet the new press keeps its trigger.
      if (r.trigger[p][a][0] && r.trigger[p][b][0]) {
        r.trigger[p][a][0] = r.trigger[p][b][0] = 0;
        r.hold[p][a][0] = r.hold[p][b][0] = 0;
      }
    }
  }
}

int32_t GetKeyBlockDirection(const CKeyboardKeyStates& r, int32_t player) {
  if (player < 0 || player > 1) return 0;
  return Direction(r.held[player], Offset(r));
}
int32_t GetKeyboardDirection(int32_t player) { return GetKeyBlockDirection(KeyboardKeyStates(), player); }
int32_t GetKeyboardTriggerDirection(int32_t player) {
  const CKeyboardKeyStates& r = KeyboardKeyStates();
  if (player < 0 || player > 1) return 0;
  return Direction(r.trigger[player], Offset(r));
}
int32_t GetKeyBlockButtons(const CKeyboardKeyStates& r, int32_t player) {
  if (player < 0 || player > 1) return 0;
  // Uses held keys, so a button answers for as long as it is down; GetKeyboardButtons uses the
  // pushed states, which last one frame.
  return Buttons(r.held[player], Offset(r));
}
int32_t GetKeyboardButtons(int32_t player) {
  const CKeyboardKeyStates& r = KeyboardKeyStates();
  if (player < 0 || player > 1) return 0;
  return Buttons(r.pushed[player], Offset(r));
}

static int32_t Single(const uint8_t (&states)[2][16][9], int32_t player, int32_t key) {
  if (player < 0 || player > 1) return 0;
  // Only the player is range-checked; the key must be 0 to 15, as the fixed numbers passed below
  // are.
  return states[player][key][Offset(KeyboardKeyStates())];
}
int32_t GetKeyboardHeldKey15(int32_t player) { return Single(KeyboardKeyStates().held, player, 15); }
int32_t GetKeyboardHeldKey14(int32_t player) { return Single(KeyboardKeyStates().held, player, 14); }
int32_t GetKeyboardPushedKey15(int32_t player) { return Single(KeyboardKeyStates().pushed, player, 15); }
int32_t GetKeyboardPushedKey14(int32_t player) { return Single(KeyboardKeyStates().pushed, player, 14); }
int32_t GetKeyboardTriggerKey13(int32_t player) { return Single(KeyboardKeyStates().trigger, player, 13); }

int32_t KeyNameToCode(int32_t vk) {
  for (int i = 0; i < 97; ++i)
    if (kGlyphCodes[i] == vk) return i;
  return -1;
}
int32_t KeyGlyphWidth(int32_t index) { return (index >= 0 && index <= 96) ? 32 : 1; }
int32_t KeyGlyphHeight(int32_t index) { return (index >= 0 && index <= 96) ? 32 : 1; }
int32_t KeyGlyphX(int32_t index) {
  if (index < 0 || index > 96) return 0;
  int row = 0;
  while (row + 1 < 9 && index >= kRowStarts[row + 1]) ++row;
  // Index 28 lies in row 2, which starts at 26, so x is 32 * 2 = 64; KeyGlyphY gives 224 + 64 =
  // 288 for it.
  return 32 * (index - kRowStarts[row]);
}
int32_t KeyGlyphY(int32_t index) {
  if (index < 0 || index > 96) return 0;
  int row = 0;
  while (row + 1 < 9 && index >= kRowStarts[row + 1]) ++row;
  return 224 + 32 * row;
}

const int32_t* GetKeyCodesForButton(int32_t kind, int32_t block, const int32_t* const glyph_codes[2]) {
  // Shared by all calls, so the next call overwrites the list; copy it to keep it. At most four
  // keys and the closing -1 are written.
  static int32_t list[8];
  int n = 0;
  auto add = [&](int key) { list[n++] = KeyNameToCode(glyph_codes[block][key]); };
  if ((block == 0 || block == 1) && glyph_codes && glyph_codes[block]) {
    // Maps kinds 4 to 15 to logical keys: kind 6 is key 7 and kind 10 is key 15. Kinds 1 to 3 list
    // all directions, the vertical pair and the horizontal pair; 23 and 24 are left and right
    // alone. Other kinds give an empty list.
    static const int32_t kSingle[16] = {-1, -1, -1, -1, 4, 5, 7, 6, 9, 13, 15, 8, 12, 14, 10, 11};
    if (kind == 1) {
      add(0);
      add(3);
      add(2);
      add(1);
    } else if (kind == 2) {
      add(0);
      add(2);
    } else if (kind == 3) {
      add(3);
      add(1);
    } else if (kind >= 4 && kind <= 15) {
      add(kSingle[kind]);
    } else if (kind == 23) {
      add(3);
    } else if (kind == 24) {
      add(1);
    }
  }
  list[n] = -1;
  return list;
}

}  // namespace input
