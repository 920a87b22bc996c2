// Icon layout files: the grid of a character-select style screen, one INI
// section per icon ("000", "001", ... up to "127"), read into entries in
// number order. At the first missing section a section "099" (when present)
// is read as the last entry; otherwise the scan goes on to 127.
//
// Keys of a section, with their values when absent: icon_animation_allpattern
// (5), icon, hidden_icon, on_1p, on_2p, on_1p_2p (texts of at most 31
// characters: part-animation frames or animations of the screen; empty),
// position_x, position_y, delay (frames), cursor_left_icon,
// cursor_right_icon, cursor_up_icon, cursor_down_icon (the section number
// the cursor reaches; 0). A text longer than 31 characters is cut with a
// message naming the file, the section and the key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace battle_view {

struct IconLayoutEntry {
  int32_t number = 0;
  int32_t pattern_count = 5;
  char icon[32] = {};
  char hidden_icon[32] = {};
  int32_t x = 0, y = 0;
  int32_t delay = 0;
  char on_1p[32] = {};
  char on_2p[32] = {};
  char on_1p_2p[32] = {};
  int32_t cursor_left = 0, cursor_right = 0, cursor_up = 0, cursor_down = 0;
};

using IconLayout = std::vector<IconLayoutEntry>;

// Appends the file's entries; false (nothing appended) when it does not load.
bool IconLayout_Parse(IconLayout* entries, const char* path);
// The same from a file's text (named `where` in messages).
bool IconLayout_ParseText(IconLayout* entries, const std::string& text, const char* where);
void IconLayout_Clear(IconLayout* entries);
void IconLayout_Free(IconLayout* entries);

int32_t IconLayout_Count(const IconLayout& entries);
// Null outside the entries.
const IconLayoutEntry* IconLayout_At(const IconLayout& entries, int32_t i);

}  // namespace battle_view
