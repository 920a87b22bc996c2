// src/menus (namespace menus): the single-player menu's tables and rules
// that run without a device: the mode list layout, the five-step mover of
// the mode band, the record lines of the records panel, the menu's text,
// episode and unlock-condition tables, the story episode list's cursor and
// enable rule, the favourite colour select's stepping and the menu memory
// that outlives the menu object. The scene (single_menu_scene.h) draws and
// drives them. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/game_session.h"

namespace battle {
class BattleView;
struct CBtlPcInfo;
}  // namespace battle

namespace menus {

// ---- the mode list layout ("System/str_jp/SingleMenuCSText.csv") ----
inline constexpr int32_t kSingleLayoutRows = 12;
inline constexpr int32_t kSingleModeRows = 6;
inline constexpr int32_t kSingleModeCount = 6;  // arcade, score, time, survival, lessons, back

struct SingleModeLayout {
  // Per data row: its layout index, -1 for a sub-row or a row not read.
  std::array<int32_t, kSingleLayoutRows> row_layout{};
  // Per top row (mode): its band picture and the data row that holds it.
  std::array<int32_t, kSingleLayoutRows> top_pictures{};
  std::array<int32_t, kSingleLayoutRows> top_rows{};
  // Per data row that is a sub-row: the data row of its top row and its
  // place among that top row's sub-rows (-1 for top rows).
  std::array<int32_t, kSingleLayoutRows> sub_top{};
  std::array<int32_t, kSingleLayoutRows> sub_place{};
  int32_t rows_read = 0;
  int32_t tops_read = 0;
  SingleModeLayout();
  // The data row of mode `mode`, -1 when the layout has none.
  int32_t RowOfMode(int32_t mode) const;
};
// Reads lines 1 to 12 (line 0 is the heading) until a line whose first
// cell is empty, whose column 1 is empty or that lacks column 3 or 4. A
// sub-row before any top row, or a layout index outside 0..11, cannot be
// placed: reading stops there with a message naming `file`.
SingleModeLayout ReadSingleModeLayout(const std::string& text, const char* file);

// ---- the mode band's five-step mover ----
struct StepMover5 {
  int32_t x = 0, y = 0;
  int32_t step = 0, steps = 0;
  int32_t target_x = 0, target_y = 0;
  int32_t delta_x = 0, delta_y = 0;
};
void StepMover5_Init(StepMover5* m, int32_t x, int32_t y, int32_t target_x, int32_t target_y);
void StepMover5_SetTarget(StepMover5* m, int32_t x, int32_t y);
void StepMover5_Step(StepMover5* m);
bool StepMover5_IsDone(const StepMover5& m);

// ---- the records panel's lines ----
// Decimal with "," every three digits.
std::string FormatThousands(uint64_t value);
// The best time of `frames` frames as minutes'seconds"hundredths; above
// 360,000 frames 99'59"99; 0 gives --'--"--.
std::string FormatBestTime(int32_t frames);
// The most survival wins: "-----" for 0 unless played ("0 <win>"); else the
// number and <win> for 1, <wins> for more.
std::string FormatMostWins(int32_t count, bool played, const std::string& win, const std::string& wins);
// "%d/%d(%d%%)" of the cleared lessons; characters above 38 have none.
std::string FormatLessonCompletion(int32_t chara, int32_t cleared, int32_t total);

// ---- the menu's text tables ----
inline constexpr int32_t kSingleTextRows = 44;
struct SingleMenuTexts {
  std::array<std::string, kSingleTextRows> rows;
  std::array<bool, kSingleTextRows> present{};
  // The text of row `row`, null for a missing or empty row.
  const char* Get(int32_t row) const;
};
// The first cell of rows 0 to 43.
SingleMenuTexts ReadSingleMenuTexts(const std::string& text);

struct EpisodeRecord {
  int32_t chara = -1;
  std::string suffix;  // the talk script's name ends with it
  std::string title;
  int32_t rule_kind = 0;
  int32_t level = 0;
  int32_t flag = -1;  // -1 when the row has no sixth cell
};
// Rows 1 to 255 whose first cell is non-empty and not the number -1.
std::vector<EpisodeRecord> ReadEpisodeTable(const std::string& text);
// The talk script of an episode, "" when the suffix would leave the
// character's script folder (a separator, "..", or a drive or root).
std::string EpisodeScriptPath(int32_t chara, const std::string& suffix);
// The route an episode's battles follow, for the side's character: its
// battle table's story route; without one its arcade route, and without
// either one battle on the defaults. Never an opponent another game left.
inline constexpr int32_t kStoryRouteKind = 5;
void SingleMenu_LoadEpisodeRoute(battle::CBtlPcInfo& info);

inline constexpr int32_t kUnlockTableSize = 40;
using UnlockConditionTable = std::array<std::array<uint8_t, kUnlockTableSize>, kUnlockTableSize>;
// Cell [i][j] is 1 when cell j + 1 of row i + 1 is a nonzero number.
UnlockConditionTable ReadUnlockConditions(const std::string& text);

// ---- the story episode list ----
// What the enable rule reads of the player's progress.
struct EpisodeProgress {
  int32_t story_progress = 0;                  // the character's progress value
  std::array<uint8_t, 256> episode_flags{};    // the character's flag per level
  int32_t gate_clear_word = 0;                 // character 6's clear word
};
bool EpisodeEnabled(int32_t rule_kind, int32_t level, int32_t flag, const EpisodeProgress& progress);
// The cursor of a list of n items (six rows shown).
inline constexpr int32_t kEpisodeRowsShown = 6;
void EpisodeCursorUp(int32_t n, int32_t* row, int32_t* scroll);
void EpisodeCursorDown(int32_t n, int32_t* row, int32_t* scroll);

// ---- the favourite colour select ----
inline constexpr int32_t kColourCount = 47;
inline constexpr int32_t kBasicColours = 10;
inline constexpr int32_t kFirstCustomColour = 42;
inline constexpr int32_t kRandomChara = 99;
// The colour n places from `colour` in `list` (position 0 when absent),
// wrapping; `colour` itself for an empty list.
int32_t StepColourInList(const std::vector<int32_t>& list, int32_t colour, int32_t n);
// A palette row moved by `step` with wrap into 0..3.
int32_t StepPaletteRow(int32_t row, int32_t step);
// The colour kept at decide: a colour that is neither free (basic or
// custom) nor unlocked for the character becomes 0.
int32_t ColourAtDecide(int32_t colour, int32_t chara, bool unlocked);

// ---- the menu memory ----
// Kept in the session record (scene/game_session.h): the title writes it at
// a game's end, the menu reads it when it opens.
using SingleMenuMemoryRecord = scene::SingleMenuMemoryRecord;
void SingleMenuMemory_SetPad(scene::SingleMenuSession& session, int32_t controller);
// 0 to 4 are kept, anything else stores -1.
void SingleMenuMemory_SetMode(scene::SingleMenuSession& session, int32_t mode);
// The grid's row class of display position p among n selectable entries.
int32_t SingleMenuRowClass(int32_t position, int32_t n);
// At the end of a single-player game: the character, its row class on the
// grid and the colour (nothing while the lessons flag is set).
void SingleMenuMemory_StoreChara(scene::SingleMenuSession& session, int32_t character, int32_t colour);

// At the end of a single-player game (the title entered with its code for
// a mode's end): the mode list's row of the mode played (arcade, score
// attack, time attack, survival; the lessons 4; anything else -1) and the
// active side's character and colour, so that the menu reopens where the
// game was chosen (as `battle` carries its records); a game of the lessons
// mode ends its lessons flag.
void SingleMenuMemory_StoreGameEnd(scene::SingleMenuSession& session, const battle::BattleView& battle);

// Whether a character's secret is open: one with no secret number always
// is; else it is released and the system data's open byte of its secret
// number is set. Arcade is refused to a secret still closed.
bool SingleMenu_IsSecretOpen(int32_t character);

// The grid's characters: the display order's valid, selectable entries.
std::vector<int32_t> ListSingleMenuCharas();

}  // namespace menus
