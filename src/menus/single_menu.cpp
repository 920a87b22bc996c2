/*
 * Turns the menu's CSV text into tables and holds the rules that act on them: cursor movement,
 * enabling, colour choice and record formatting. Most functions depend only on their arguments,
 * and the table readers fall back to defaults for cells that are missing or not numeric. The
 * exceptions are the memory functions at the end, which read the battle setting, the character
 * table and the save data and write the session record. There StoreGameEnd finds the mode and the
 * character, and StoreChara turns the character into a grid position and row class.
 */
#include "menus/single_menu.h"

#include "save/sys_save_data.h"

#include <cstdio>
#include <cstdlib>

#include "battle/battle_state.h"
#include "battle/view.h"
#include "battle/data/chara_table.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/csv_table.h"

namespace menus {

namespace {

// Accepts a leading number and ignores what follows it, so "12a" gives 12. On an empty, null or
// non-numeric cell it returns false and leaves *out untouched.
bool ParseInt(const char* cell, int32_t* out) {
  if (cell == nullptr || *cell == '\0') return false;
  char* end = nullptr;
  const long v = std::strtol(cell, &end, 10);
  if (end == cell) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

int32_t IntOr(const char* cell, int32_t fallback) {
  int32_t v = fallback;
  return ParseInt(cell, &v) ? v : fallback;
}

}  // namespace

// ---- the mode list layout ----

SingleModeLayout::SingleModeLayout() {
  // Zero is a valid row number and layout index, so unused entries are filled with -1 instead.
  row_layout.fill(-1);
  top_pictures.fill(-1);
  top_rows.fill(-1);
  sub_top.fill(-1);
  sub_place.fill(-1);
}

int32_t SingleModeLayout::RowOfMode(int32_t mode) const {
  // Modes are counted in the order their top rows were read, not by the layout index in column 1.
  if (mode < 0 || mode >= tops_read) return -1;
  return top_rows[static_cast<size_t>(mode)];
}

// Each line is either a top row, which opens a new mode, or a sub-row of the latest one. With
// column 1 reading 0, -1, -1, 1, data rows 1 and 2 get sub_top 0 and places 0 and 1, and mode 1
// gets top row 3.
SingleModeLayout ReadSingleModeLayout(const std::string& text, const char* file) {
  SingleModeLayout l;
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  int32_t last_top_row = -1, subs_of_last = 0;
  for (int32_t i = 0; i < kSingleLayoutRows; ++i) {
    const uint32_t line = static_cast<uint32_t>(i + 1);
    const char* row = csv.GetRowText(line);
    if (row == nullptr || csv.GetCell(0, line) == nullptr) break;
    const char* c1 = core::CsvCellInRow(1, row);
    const char* c3 = core::CsvCellInRow(3, row);
    const char* c4 = core::CsvCellInRow(4, row);
    if (c1 == nullptr || *c1 == '\0' || c3 == nullptr || c4 == nullptr) break;
    // Text that is not a number also becomes -1 and so counts as a sub-row.
    const int32_t index = IntOr(c1, -1);
    if (index == -1) {
      if (last_top_row < 0) {
        std::fprintf(stderr, "single-player menu: %s line %d: a sub-row before any mode row; the list ends there\n",
                     file, static_cast<int>(line));
        break;
      }
      l.sub_top[static_cast<size_t>(i)] = last_top_row;
      l.sub_place[static_cast<size_t>(i)] = subs_of_last++;
    } else {
      if (index < 0 || index >= kSingleLayoutRows) {
        std::fprintf(stderr, "single-player menu: %s line %d: layout index %d is outside 0 to 11; the list ends there\n",
                     file, static_cast<int>(line), static_cast<int>(index));
        break;
      }
      // Stays inside the arrays because each of the 12 rows adds at most one mode.
      const size_t k = static_cast<size_t>(l.tops_read);
      l.top_pictures[k] = IntOr(c3, 0);
      l.top_rows[k] = i;
      ++l.tops_read;
      last_top_row = i;
      subs_of_last = 0;
    }
    // Reached only by a row that was placed; the breaks above leave its entry at -1 and uncounted.
    l.row_layout[static_cast<size_t>(i)] = index;
    ++l.rows_read;
  }
  return l;
}

// ---- the mover ----

void StepMover5_Init(StepMover5* m, int32_t x, int32_t y, int32_t target_x, int32_t target_y) {
  *m = StepMover5{};
  m->x = x;
  m->y = y;
  m->target_x = target_x;
  m->target_y = target_y;
}

// The move starts from the current position, so a new target may be set in mid-move. Going from 0
// to 103 gives a delta of 20: four steps reach 80 and the fifth lands on 103, which makes up for
// the division's remainder.
void StepMover5_SetTarget(StepMover5* m, int32_t x, int32_t y) {
  m->target_x = x;
  m->target_y = y;
  m->step = 0;
  m->steps = 5;
  m->delta_x = (x - m->x) / 5;
  m->delta_y = (y - m->y) / 5;
}

// After Init steps is 0, so the first call goes straight to the target.
void StepMover5_Step(StepMover5* m) {
  if (m->step < m->steps - 1) {
    m->x += m->delta_x;
    m->y += m->delta_y;
    ++m->step;
  } else {
    m->x = m->target_x;
    m->y = m->target_y;
  }
}

// Becomes true after the fourth step, when the position is still one step short; the next
// StepMover5_Step call sets the exact target. It is also true right after Init.
bool StepMover5_IsDone(const StepMover5& m) { return m.step >= m.steps - 1; }

// ---- record lines ----

std::string FormatThousands(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  // The first group takes the one to three digits left over, so no comma comes first: 1234567 has
  // a lead of 1 and gives "1,234,567", while 123456 has a lead of 3.
  const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out.append(digits, 0, lead);
  for (size_t i = lead; i < digits.size(); i += 3) {
    out += ',';
    out.append(digits, i, 3);
  }
  return out;
}

std::string FormatBestTime(int32_t frames) {
  if (frames <= 0) return "--'--\"--";
  int32_t m = 99, s = 59, h = 99;
  // Sixty frames make a second. For 3725 frames this gives 1 minute, 125 / 60 = 2 seconds and 5 *
  // 100 / 60 = 8 hundredths, shown as 01'02"08.
  if (frames <= 360000) {
    m = frames / 3600;
    s = frames % 3600 / 60;
    h = frames % 60 * 100 / 60;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02d'%02d\"%02d", static_cast<int>(m), static_cast<int>(s), static_cast<int>(h));
  return text;
}

std::string FormatMostWins(int32_t wins, bool played, const std::string& win, const std::string& wins_word) {
  if (wins == 0) return played ? "0 " + win : "-----";
  return std::to_string(static_cast<uint32_t>(wins)) + " " + (wins == 1 ? win : wins_word);
}

std::string FormatLessonCompletion(int32_t chara, int32_t cleared, int32_t total) {
  if (chara < 0 || chara > 38) cleared = total = 0;
  // A total of 0 divides by 1 instead and shows "0/0(0%)" when nothing is cleared. The percentage
  // is rounded down: 2 of 3 gives 66.
  const int32_t percent = cleared * 100 / (total == 0 ? 1 : total);
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d(%d%%)", static_cast<int>(cleared), static_cast<int>(total),
                static_cast<int>(percent));
  return text;
}

// ---- text tables ----

const char* SingleMenuTexts::Get(int32_t row) const {
  if (row < 0 || row >= kSingleTextRows || !present[static_cast<size_t>(row)]) return nullptr;
  // The pointer belongs to this table and is valid only while the table lives and the row's string
  // is unchanged.
  return rows[static_cast<size_t>(row)].c_str();
}

SingleMenuTexts ReadSingleMenuTexts(const std::string& text) {
  SingleMenuTexts t;
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  for (int32_t r = 0; r < kSingleTextRows; ++r) {
    const char* cell = csv.GetCell(0, static_cast<uint32_t>(r));
    if (cell == nullptr) continue;
    t.rows[static_cast<size_t>(r)] = cell;
    t.present[static_cast<size_t>(r)] = true;
  }
  return t;
}

std::vector<EpisodeRecord> ReadEpisodeTable(const std::string& text) {
  std::vector<EpisodeRecord> out;
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t r = 1; r <= 255 && r < csv.GetRowCount(); ++r) {
    const char* first = csv.GetCell(0, r);
    int32_t chara = 0;
    // A row without a usable number is skipped and does not end the table, so later rows are still
    // read.
    if (first == nullptr || !ParseInt(first, &chara) || chara == -1) continue;
    EpisodeRecord e;
    e.chara = chara;
    const char* row = csv.GetRowText(r);
    const char* suffix = core::CsvCellInRow(1, row);
    const char* title = core::CsvCellInRow(2, row);
    e.suffix = suffix != nullptr ? suffix : "";
    e.title = title != nullptr ? title : "";
    e.rule_kind = IntOr(core::CsvCellInRow(3, row), 0);
    e.level = IntOr(core::CsvCellInRow(4, row), 0);
    // The default is -1 and not 0 because EpisodeEnabled treats 0 as an extra condition.
    e.flag = IntOr(core::CsvCellInRow(5, row), -1);
    out.push_back(std::move(e));
  }
  return out;
}

void SingleMenu_LoadEpisodeRoute(battle::CBtlPcInfo& info) {
  // The arcade route is tried only when the story route does not load, and the default is set only
  // when both fail.
  if (info.LoadRoute(kStoryRouteKind) || info.LoadRoute(0)) return;
  info.stage_route.SetSingleDefault();
}

std::string EpisodeScriptPath(int32_t chara, const std::string& suffix) {
  // The suffix is joined into a path: one that could climb out of the
  // character's folder or name another root is not a script of ours.
  if (suffix.find('/') != std::string::npos || suffix.find('\\') != std::string::npos ||
      suffix.find("..") != std::string::npos || suffix.find(':') != std::string::npos)
    return "";
  // Keeps the number within the three digits of the folder name. Character 7 with suffix "_01"
  // gives "BattleRes/talk/script/chr007/talk_chr007_01.txt".
  if (chara < 0 || chara > 999) return "";
  char text[96];
  std::snprintf(text, sizeof text, "BattleRes/talk/script/chr%03d/talk_chr%03d", static_cast<int>(chara),
                static_cast<int>(chara));
  return std::string(text) + suffix + ".txt";
}

UnlockConditionTable ReadUnlockConditions(const std::string& text) {
  UnlockConditionTable t{};
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t i = 0; i < kUnlockTableSize; ++i) {
    for (uint32_t j = 0; j < kUnlockTableSize; ++j) {
      int32_t v = 0;
      // Row 0 and column 0 of the text are passed over, hence the + 1 on both indices. A missing
      // or non-numeric cell counts as 0.
      t[i][j] = ParseInt(csv.GetCell(j + 1, i + 1), &v) && v != 0 ? 1 : 0;
    }
  }
  return t;
}

// ---- the episode list ----

bool EpisodeEnabled(int32_t rule_kind, int32_t level, int32_t flag, const EpisodeProgress& progress) {
  bool enabled = true;
  if (rule_kind == 0 && level > progress.story_progress) enabled = false;
  if (rule_kind == 1 && (level < 0 || level >= static_cast<int32_t>(progress.episode_flags.size()) ||
                         progress.episode_flags[static_cast<size_t>(level)] == 0))
    enabled = false;
  if (flag == 0 && progress.gate_clear_word < 2) enabled = false;
  return enabled;
}

// The selected item is *scroll + *row. The cursor climbs the visible rows first, then the list
// scrolls under it, and from the first item it wraps to the last: with 10 items to row 5 and
// scroll 4, item 9; with 4 items to row 3.
void EpisodeCursorUp(int32_t n, int32_t* row, int32_t* scroll) {
  if (*row > 0) {
    --*row;
    return;
  }
  --*scroll;
  if (*scroll < 0) {
    *row = kEpisodeRowsShown - 1;
    *scroll = n - kEpisodeRowsShown > 0 ? n - kEpisodeRowsShown : 0;
    if (n <= kEpisodeRowsShown - 1) *row = n - 1 > 0 ? n - 1 : 0;
  }
}

void EpisodeCursorDown(int32_t n, int32_t* row, int32_t* scroll) {
  // A list longer than the window scrolls once the cursor is on the bottom row, and going past the
  // last item returns both values to 0. With 10 items, row 5 and scroll 4 become 0 and 0.
  if (n > kEpisodeRowsShown && *row >= kEpisodeRowsShown - 1) {
    ++*scroll;
    if (*scroll + *row >= n) *row = *scroll = 0;
    return;
  }
  ++*row;
  if (*row >= n) *row = 0;
}

// ---- colours ----

int32_t StepColourInList(const std::vector<int32_t>& list, int32_t colour, int32_t n) {
  const int32_t len = static_cast<int32_t>(list.size());
  if (len == 0) return colour;
  int32_t pos = 0;
  for (int32_t i = 0; i < len; ++i)
    if (list[static_cast<size_t>(i)] == colour) {
      pos = i;
      break;
    }
  int32_t p = pos + n;
  // One list length is added or taken off, which wraps steps up to that size: from the first of
  // three colours, -1 becomes place 2. A larger step that is still outside ends at the last or
  // first entry.
  if (p < 0) p += len;
  if (p >= len) p -= len;
  if (p < 0) p = len - 1;
  if (p >= len) p = 0;
  return list[static_cast<size_t>(p)];
}

int32_t StepPaletteRow(int32_t row, int32_t step) {
  int32_t r = row + step;
  // Any overshoot goes to the opposite end, whatever the size of the step.
  if (r < 0) r = 3;
  if (r >= 4) r = 0;
  return r;
}

int32_t ColourAtDecide(int32_t colour, int32_t chara, bool unlocked) {
  // Colours 0 to 9 and 42 to 46 are kept for anyone, while 10 to 41 need the unlock. Colour 12
  // without it becomes 0, and so does 47 or above even with it.
  const bool free = colour < kBasicColours || (colour >= kFirstCustomColour && colour < kColourCount);
  // The random character counts as not unlocked: only free colours stay.
  const bool open = chara != kRandomChara && unlocked && colour < kFirstCustomColour;
  return free || open ? colour : 0;
}

// ---- memory ----

void SingleMenuMemory_SetPad(scene::SingleMenuSession& session, int32_t controller) {
  session.memory.controller = controller;
}

void SingleMenuMemory_SetMode(scene::SingleMenuSession& session, int32_t mode) {
  session.memory.mode_cursor = mode >= 0 && mode <= 4 ? mode : -1;
}

// The first entry has class 0 and the last three have classes of their own; everything between,
// and a position not found, shares class 1. With n = 20, positions 1 to 16 give 1, and 17, 18 and
// 19 give 2, 3 and 4.
int32_t SingleMenuRowClass(int32_t position, int32_t n) {
  if (position < 0) return 1;
  if (position == 0) return 0;
  if (position <= n - 4) return 1;
  return position - n + 5;
}

void SingleMenuMemory_StoreGameEnd(scene::SingleMenuSession& session, const battle::BattleView& battle) {
  const core::CBtlSetting& setting = core::g_BtlSetting;
  const int32_t game_mode = setting.GetGameMode();
  // Any other game mode leaves the remembered place as it was.
  if (game_mode != 0 && game_mode != 5) return;
  int32_t mode = -1;
  if (game_mode == 5) {
    mode = 4;
  } else {
    switch (setting.GetSinglePlayKind()) {
      case core::kSinglePlayNormal: mode = 0; break;
      case core::kSinglePlayScoreAttack: mode = 1; break;
      case core::kSinglePlayTimeAttack: mode = 2; break;
      case core::kSinglePlaySurvival: mode = 3; break;
      default: break;
    }
  }
  SingleMenuMemory_SetMode(session, mode);
  const battle::CBtlPcInfo& info = battle.Carried().BtlPcInfo[core::g_BtlSceneWords.active_player != 0 ? 1 : 0];
  SingleMenuMemory_StoreChara(session, info.chara_no, info.colour);
  // Cleared only after StoreChara, which does nothing while the flag is set. A lessons game that
  // began with the flag therefore keeps the earlier character and colour, though its mode is
  // stored.
  if (game_mode == 5) session.lessons_flag = 0;
}

bool SingleMenu_IsSecretOpen(int32_t character) {
  // The open bytes are the first row of the unlock flags, one per secret
  // number 0 to 3.
  constexpr int32_t kSecretNumbers = 4;
  return battle::BtlCharaTbl_IsUnlocked(character, save::sysdata::UnlockFlag(0), kSecretNumbers);
}

std::vector<int32_t> ListSingleMenuCharas() {
  std::vector<int32_t> out;
  const int32_t count = battle::BtlCharaTbl_GetDisplayOrderCount();
  for (int32_t p = 0; p < count; ++p) {
    const int32_t c = battle::BtlCharaTbl_GetDisplayOrderAt(p);
    // The display order may hold entries that cannot be picked, so the result can be shorter than
    // the order's own count.
    if (battle::BtlCharaTbl_Exists(c) && battle::BtlCharaTbl_IsSelectable(c)) out.push_back(c);
  }
  return out;
}

void SingleMenuMemory_StoreChara(scene::SingleMenuSession& session, int32_t character, int32_t colour) {
  if (session.lessons_flag != 0) return;
  const int32_t n = static_cast<int32_t>(ListSingleMenuCharas().size());
  // The position is looked for among the first n entries of the display
  // order itself, as the grid's rows count them.
  int32_t position = -1;
  for (int32_t p = 0; p < n; ++p)
    if (battle::BtlCharaTbl_GetDisplayOrderAt(p) == character) {
      position = p;
      break;
    }
  SingleMenuMemoryRecord& m = session.memory;
  m.screen_cursor[0] = character;
  // A character not found leaves position at -1, which gives row class 1; the character and colour
  // are stored all the same.
  m.screen_cursor[1] = SingleMenuRowClass(position, n);
  m.character = character;
  m.colour = colour;
}

}  // namespace menus
