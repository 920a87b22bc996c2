// src/menus (namespace menus): a character's win messages and the record a
// message is read into.
//
// "./BattleRes/win_mes/script/<name>/winmes.txt" holds a character's
// messages in sections by the kind of win ("WinMes", "WinMes3WinStreak",
// "WinMes10WinStreak", "WinMesArcadeWin", "WinMesStoryWin", "UnlockMes"),
// each message keyed by its section and two-digit number ("WinMes03:").
// Two formats: text, beginning "WinMesScript" (key line, then type lines,
// at most ten text lines, "\e" ends), with an optional CSV companion of the
// same name holding the texts; or a script defining a root table
// "WinMessage" with an array "Mes".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core { class CSquirrel; }

namespace menus {

inline constexpr int32_t kWinMesMaxLines = 10;
// LoadText's answer for a file of the text format.
inline constexpr int32_t kWinMesTextFormat = 99;

// The winner's picture words a message sets (types, sub-types, frames).
struct WinMesTypes {
  int32_t type = 0;
  int32_t sub_type[3] = {0, 0, 0};
  int32_t switch_frame[3] = {0, 0, 0};
};

// Where and how a message is drawn: the talk configuration's win demo part.
struct WinMesLayout {
  int32_t font_height = 32;
  int32_t sub_height = 32;
  int32_t emphasis_height = 32;
  int32_t emphasis_y_offset = 0;
  int32_t line_gap = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t align_type = 0;
};

struct WinMessageRecord {
  std::string face_name = "MS Gothic";
  int32_t x = 0;
  int32_t y = 0;
  int32_t font_height = 32;
  int32_t sub_height = 32;
  int32_t emphasis_height = 32;
  int32_t emphasis_y_offset = 0;
  int32_t line_height = 32;
  int32_t draw_x = 0;
  int32_t spare_word = 0;
  int32_t align_type = 0;
  uint32_t colour0 = 0xFFFFFFFFu;
  uint32_t colour1 = 0xFF000000u;
  int32_t weight = 0;
  std::vector<std::string> text_lines;
  std::string companion_path;

  void Reset();
  // The text format: kWinMesTextFormat when the file is of it (found says
  // whether the key was), 0 otherwise (missing, or another format).
  int32_t LoadText(const std::string& path, int32_t section_kind, int32_t number, const WinMesLayout& layout,
                   WinMesTypes* types, bool* found);
  // The script format: the length of "Mes" (0 when the file or the table is
  // missing).
  int32_t LoadScript(core::CSquirrel* vm, const std::string& path, int32_t number, const WinMesLayout& layout,
                     WinMesTypes* types);
  void SplitLines(const std::string& text);
  void ApplyLayout(const WinMesLayout& layout);
};

// The win demo's message kinds 1 to 4 name their sections; any other is 0.
int32_t WinMesSectionKindOf(int32_t kind);
// Sections 0 to 5 (5 the unlock messages'); any other is 0's.
std::string WinMesSectionName(int32_t section_kind);
// "<section><number, two digits at least>:".
std::string WinMesKey(int32_t section_kind, int32_t number);
// The winner's messages file; an empty name reads as "chr000".
std::string WinMesScriptPath(const std::string& name);

// Reads the block after `key` in a text-format image (its first line is
// skipped): the type lines into types, at most ten text lines. True when the
// key was found and the block read to its end mark or its tenth line.
bool ReadWinMesBlock(const std::string& text, const std::string& key, std::vector<std::string>* lines,
                     WinMesTypes* types);
// The companion's text for `key` (without its colon): the second field of
// the row whose first field is the key; empty when there is none.
std::string WinMesCsvText(const std::string& csv, const std::string& key);

}  // namespace menus
