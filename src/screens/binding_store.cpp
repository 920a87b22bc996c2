#include "screens/binding_store.h"

#include <vector>

#include "core/save_file.h"
#include "input/keyboard_bindings.h"
#include "input/pad_config.h"

using namespace core;

namespace screens {

using namespace input;

namespace {

// What the save data starts from: A, B, C, D on buttons 0..3, the pairs and
// the triple on the triggers and shoulders, nothing for all four together,
// restart on back and the function buttons on the thumbs.
constexpr int8_t kDefaultSavedRow[kSavedPadSlots] = {0, 1, 2, 3, 6, 5, 4, 7, -1, 9, 10, 11};
SavedPadAssignments g_saved = [] {
  SavedPadAssignments s{};
  for (auto& row : s.rows) {
    for (int j = 0; j < kSavedPadSlots; ++j) row[j] = kDefaultSavedRow[j];
  }
  return s;
}();

}  // namespace

SavedPadAssignments& GetSavedPadAssignments() { return g_saved; }
const int8_t* DefaultSavedPadRow() { return kDefaultSavedRow; }

void ResetSavedPadAssignments() {
  for (auto& row : g_saved.rows) {
    for (int j = 0; j < kSavedPadSlots; ++j) row[j] = kDefaultSavedRow[j];
  }
}

bool LoadSavedPadAssignmentsFromFile() {
  std::vector<uint8_t> bytes;
  int32_t rows[2][32];
  if (!ReadHostFile(ResolveSavePath(kPadSettingPath), &bytes) || !ParsePadSettingFile(bytes.data(), bytes.size(), rows)) {
    return false;
  }
  for (int r = 0; r < 2; ++r) {
    // A stored value no query accepts is no assignment.
    for (int j = 0; j < kSavedPadSlots; ++j)
      g_saved.rows[r][j] = static_cast<int8_t>(rows[r][j] >= -1 && rows[r][j] <= 31 ? rows[r][j] : -1);
  }
  return true;
}

bool SaveSavedPadAssignmentsToFile() {
  int32_t rows[2][32];
  for (int r = 0; r < 2; ++r) {
    for (int j = 0; j < 32; ++j) {
      const int32_t v = j < kSavedPadSlots ? g_saved.rows[r][j] : -1;
      // Only pad buttons and "none" go into the file.
      rows[r][j] = (v >= -1 && v <= 31) ? v : -1;
    }
  }
  return SavePadSettingFile(rows);
}

}  // namespace screens
