/*
 * Reads the icon sections of an INI file into a caller's list. The two parse functions differ in
 * how they load the text; ReadIconSections then picks the sections, ReadIconSection fills one
 * entry, and IconText and IconInt fetch its values. New entries go behind those already in the
 * list, so a caller who wants a fresh list clears it first.
 */
#include "battle_view/icon_layout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ini_file.h"

using namespace core;

namespace battle_view {

namespace {

constexpr int32_t kIconLayoutSections = 128;
constexpr int32_t kIconLayoutLastSection = 99;

void IconText(CIniFile& ini, const char* section, const char* key, char out[32], const char* where) {
  char value[4096] = {};
  // When GetString returns 0, out keeps what it held, which is the new entry's empty text.
  if (ini.GetString(section, key, value, sizeof value) == 0) return;
  if (std::strlen(value) > 31)
    std::fprintf(stderr, "icon layout: %s [%s] %s is longer than 31 characters; it is cut\n", where, section, key);
  std::snprintf(out, 32, "%.31s", value);
}

// A number as atoi reads it; a value that is not a whole number is named.
int32_t IconInt(CIniFile& ini, const char* section, const char* key, int32_t def, const char* where) {
  char value[4096] = {};
  if (ini.GetString(section, key, value, sizeof value) == 0) return def;
  char* end = nullptr;
  // strtol serves to find where the number ends; the value itself comes from atoi. "12 " passes
  // silently, while "12px" is reported and read as 12.
  std::strtol(value, &end, 10);
  while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
  if (end == value || (end != nullptr && *end != '\0'))
    std::fprintf(stderr, "icon layout: %s [%s] %s = \"%s\" is not a whole number; read as %d\n", where, section, key,
                 value, std::atoi(value));
  return std::atoi(value);
}

IconLayoutEntry ReadIconSection(CIniFile& ini, const char* section, int32_t number, const char* where) {
  IconLayoutEntry e;
  // The section number, not the place in the list; the two differ after a gap.
  e.number = number;
  e.pattern_count = IconInt(ini, section, "icon_animation_allpattern", 5, where);
  IconText(ini, section, "icon", e.icon, where);
  IconText(ini, section, "hidden_icon", e.hidden_icon, where);
  e.x = IconInt(ini, section, "position_x", 0, where);
  e.y = IconInt(ini, section, "position_y", 0, where);
  e.delay = IconInt(ini, section, "delay", 0, where);
  IconText(ini, section, "on_1p", e.on_1p, where);
  IconText(ini, section, "on_2p", e.on_2p, where);
  IconText(ini, section, "on_1p_2p", e.on_1p_2p, where);
  e.cursor_left = IconInt(ini, section, "cursor_left_icon", 0, where);
  e.cursor_right = IconInt(ini, section, "cursor_right_icon", 0, where);
  e.cursor_up = IconInt(ini, section, "cursor_up_icon", 0, where);
  e.cursor_down = IconInt(ini, section, "cursor_down_icon", 0, where);
  return e;
}

void ReadIconSections(CIniFile& ini, IconLayout* entries, const char* where) {
  char last[8];
  std::snprintf(last, sizeof last, "%03d", kIconLayoutLastSection);
  for (int32_t n = 0; n < kIconLayoutSections; ++n) {
    char section[8];
    std::snprintf(section, sizeof section, "%03d", n);
    if (ini.HasSection(section)) {
      entries->push_back(ReadIconSection(ini, section, n, where));
    } else if (ini.HasSection(last)) {
      // Sections 000, 001, 002 and 099 give four entries numbered 0, 1, 2 and 99. Without 099 a
      // gap is skipped, so 000 and 002 land at list positions 0 and 1.
      entries->push_back(ReadIconSection(ini, last, kIconLayoutLastSection, where));
      return;
    }
  }
}

}  // namespace

bool IconLayout_Parse(IconLayout* entries, const char* path) {
  CIniFile ini;
  if (path == nullptr || !ini.Load(path)) {
    std::fprintf(stderr, "icon layout: %s did not load\n", path != nullptr ? path : "(no file)");
    return false;
  }
  ReadIconSections(ini, entries, path);
  return true;
}

bool IconLayout_ParseText(IconLayout* entries, const std::string& text, const char* where) {
  CIniFile ini;
  // This failure prints no message, unlike the one in IconLayout_Parse.
  if (!ini.LoadFromMemory(text.c_str())) return false;
  ReadIconSections(ini, entries, where);
  return true;
}

void IconLayout_Clear(IconLayout* entries) { entries->clear(); }

// Swapping with an empty temporary gives the memory back when the temporary is destroyed; clear()
// would keep the capacity.
void IconLayout_Free(IconLayout* entries) { IconLayout().swap(*entries); }

int32_t IconLayout_Count(const IconLayout& entries) { return static_cast<int32_t>(entries.size()); }

// The pointer goes into the vector, so appending, clearing or freeing can leave it dangling.
const IconLayoutEntry* IconLayout_At(const IconLayout& entries, int32_t i) {
  return i >= 0 && i < IconLayout_Count(entries) ? &entries[static_cast<size_t>(i)] : nullptr;
}

}  // namespace battle_view
