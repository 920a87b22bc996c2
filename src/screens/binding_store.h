// The bindings the setting screens edit, kept where the pads read them:
//  - the keyboard keys of the two keyboard players (16 virtual-key codes
//    each: up, right, down, left, A, B, C, D, A+B, A+D, B+C, A+B+C, A+B+C+D
//    and three function keys), installed as the input layer's key
//    configuration, so a changed key moves the pads on the next frame;
//  - the saved pad assignments: 12 pad buttons (-1 none) per pad
//    configuration 0..3, which ApplySavedPadAssignments copies into the pad
//    configurations. Rows 0 and 1 (players 1 and 2) are also kept in the pad
//    settings file, written through the safe save path.
//
// The system save data will hold both later; until then they live here.
#pragma once

#include <cstdint>

inline constexpr int kKeyboardBindingKeys = 16;
inline constexpr int kSavedPadSlots = 12;

// The 16 codes of keyboard player 0 or 1 (null for any other player). The
// pointer stays valid; writes take effect at once.
int32_t* KeyboardBindings(int32_t player);
// The installed key configuration reader (input/input_hooks.h signature).
const int32_t* GetKeyboardBindings(int32_t player);
// Player 0: the arrows and Z, X, C, V; player 1: no keys.
void ResetKeyboardBindings();
// Makes the pads and the keyboard key states read the bindings above.
void InstallKeyboardBindings();

struct SavedPadAssignments {
  int8_t rows[4][kSavedPadSlots];
};
SavedPadAssignments& GetSavedPadAssignments();
// The save data's default row for every configuration.
void ResetSavedPadAssignments();
const int8_t* DefaultSavedPadRow();  // 12 entries
// Rows 0 and 1 from the pad settings file (entries 0..11); false, rows
// untouched, when the file is missing or damaged.
bool LoadSavedPadAssignmentsFromFile();
// Writes rows 0 and 1 to the pad settings file (entries 12..31 as -1);
// false, with the old file kept, when the write fails.
bool SaveSavedPadAssignmentsToFile();
