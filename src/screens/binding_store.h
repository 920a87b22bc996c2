// Public header of src/screens (namespace screens).
// The bindings the setting screens edit besides the keyboard keys (those are
// the input layer's own, input/keyboard_bindings.h):
//  - the saved pad assignments: 12 pad buttons (-1 none) per pad
//    configuration 0..3, which ApplySavedPadAssignments copies into the pad
//    configurations. Rows 0 and 1 (players 1 and 2) are also kept in the pad
//    settings file, written through the safe save path.
//
// The system save data will hold both later; until then they live here.
#pragma once

#include <cstdint>

#include "input/keyboard_bindings.h"

namespace screens {

inline constexpr int kSavedPadSlots = 12;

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

}  // namespace screens
