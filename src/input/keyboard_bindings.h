// Public header of src/input (namespace input).
// What the pads and the battle read about the players' keyboards and the
// screen they serve:
//  - the menu keys of keyboard players 0 and 1 (16 virtual-key codes each,
//    0 no key): up, right, down, left, then the keys of pad buttons 2, 3,
//    0, 1, 4, 5, 8 (start), 9, 6, 7, 10, 11. The pads read them;
//  - the battle keys of the same players (up, right, down, left, A, B, C,
//    D, A+B, A+D, B+C, A+B+C, A+B+C+D, restart and two function keys). The
//    battle's keyboard reader takes them. Two sets, so that a key can pause
//    (a menu key on start) without attacking in the battle;
//    the shell copies both from the save data's options every frame, so a
//    key page's change moves the pads and the battle on the next frame;
//  - the two-keyboard option (false: keyboard player 1 is not read), which
//    the system save data sets;
//  - whether character select holds the keyboard's attack buttons back,
//    which character select sets;
//  - the scene number, which the pads ask of the scene framework above them
//    through the one source the shell hands in.
// The words above are set from the layers above and read here, so no pad
// call climbs. Game thread only.
#pragma once

#include <cstdint>

namespace input {

inline constexpr int kKeyboardBindingKeys = 16;

// The 16 menu codes of keyboard player 0 or 1 (null for any other player).
// The pointer stays valid; writes take effect at once.
int32_t* KeyboardBindings(int32_t player);
// The 16 battle codes, the same way.
int32_t* BattleKeyBindings(int32_t player);
// Until the save data hands its keys in (tests), both sets of player 0 are
// the arrows and Z, X, C, V; player 1 has no keys.
const int32_t* DefaultKeyboardKeyConfig(int32_t player);
// Both players' both sets back to DefaultKeyboardKeyConfig.
void ResetKeyboardBindings();
// Both sets of both players from stored bytes, and the two-keyboard option.
void LoadKeyboardBindings(const uint8_t battle[2][kKeyboardBindingKeys], const uint8_t menu[2][kKeyboardBindingKeys],
                          bool two_players);

// The two-keyboard option; true until set.
void SetTwoKeyboardPlayers(bool two);
bool TwoKeyboardPlayers();

// Whether the character select lets the keyboard's attack keys and
// directions into the pads (it reads them itself otherwise, and opens the
// way while a dialog or setting window of its own reads the pads); false
// until set.
void SetSelectPassesKeyboardKeys(bool pass);
bool SelectPassesKeyboardKeys();

// The scene number the pads compare with (title and character select): the
// shell hands in the scene framework's reader. With none, no scene matches
// (-1).
using PadSceneSource = int32_t (*)();
void SetPadSceneSource(PadSceneSource source);
int32_t PadSceneNumber();

// Tests: every word above back to its start value, the default keys.
void ResetKeyboardContext();

}  // namespace input
