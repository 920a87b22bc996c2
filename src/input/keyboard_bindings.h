// Public header of src/input (namespace input).
// What the pads read about the players' keyboards and the screen they serve:
//  - the keys of keyboard players 0 and 1 (16 virtual-key codes each: up,
//    right, down, left, A, B, C, D, A+B, A+D, B+C, A+B+C, A+B+C+D and three
//    function keys; 0 is no key). The keyboard setting screen edits them in
//    place, so a changed key moves the pads on the next frame; the save data
//    will load them when it is built;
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

// The 16 codes of keyboard player 0 or 1 (null for any other player). The
// pointer stays valid; writes take effect at once.
int32_t* KeyboardBindings(int32_t player);
// Player 0: the arrows and Z, X, C, V; player 1: no keys.
const int32_t* DefaultKeyboardKeyConfig(int32_t player);
// Both players back to DefaultKeyboardKeyConfig.
void ResetKeyboardBindings();

// The two-keyboard option; true until set.
void SetTwoKeyboardPlayers(bool two);
bool TwoKeyboardPlayers();

// Character select's hold on the keyboard's attack buttons; false until set.
void SetSelectHoldsKeyboardButtons(bool held_back);
bool SelectHoldsKeyboardButtons();

// The scene number the pads compare with (title and character select): the
// shell hands in the scene framework's reader. With none, no scene matches
// (-1).
using PadSceneSource = int32_t (*)();
void SetPadSceneSource(PadSceneSource source);
int32_t PadSceneNumber();

// Tests: every word above back to its start value, the default keys.
void ResetKeyboardContext();

}  // namespace input
