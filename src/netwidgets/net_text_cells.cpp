/*
 * Keeps one flat array of text pointers over a set of parsed CSV tables, so a text can be fetched
 * by its number or by table, row and field. Loading a table drops its old cells, parses the new
 * bytes and refills its slice of the array; releasing it empties the slice and lets the text go. A
 * pointer handed out therefore holds only until its table is released or loaded again. Unload mode
 * 3 takes a step list like those built at the end and looks in it for the CSV step.
 */
#include "netwidgets/net_text_cells.h"

#include <algorithm>

#include "core/game_file.h"

namespace netwidgets {

namespace {

// The ranges must stay contiguous: a table's first cell is the previous first plus its count (83 +
// 160 = 243), and the last range ends at kNetTextCellCount (1208 + 2 = 1210). Changing a count
// shifts every later table, and changing the order breaks the indices in NetTextTableIndex and
// kLobbyReleased.
constexpr NetTextCellTable kTables[kNetTextTableCount] = {
    {"grpdat/Network/csv/root_menu.csv", 0, 26, false},
    {"grpdat/Network/csv/root_menu_info.csv", 26, 8, false},
    {"grpdat/Network/csv/rank_match.csv", 34, 49, false},
    {"grpdat/Network/csv/rank_match_setting_menu.csv", 83, 160, true},
    {"grpdat/Network/csv/player_match.csv", 243, 65, false},
    {"grpdat/Network/csv/player_match_root_menu.csv", 308, 6, false},
    {"grpdat/Network/csv/player_match_search_setting.csv", 314, 240, true},
    {"grpdat/Network/csv/player_match_create_setting.csv", 554, 352, true},
    {"grpdat/Network/csv/tournament.csv", 906, 1, false},
    {"grpdat/Network/csv/ranking.csv", 907, 103, false},
    {"grpdat/Network/csv/player_list.csv", 1010, 15, false},
    {"grpdat/Network/csv/key.csv", 1025, 91, false},
    {"grpdat/Network/csv/number.csv", 1116, 12, false},
    {"grpdat/Network/csv/player_name.csv", 1128, 64, false},
    {"grpdat/Network/csv/training_wait.csv", 1192, 7, false},
    {"grpdat/Network/csv/ime.csv", 1199, 4, false},
    {"grpdat/Network/csv/platform.csv", 1203, 5, false},
    {"grpdat/Network/csv/id_mapper.csv", 1208, 2, false},
};

// The tables the lobby's screens no longer read once a match starts: what
// unload modes 1 and 2 release.
constexpr int32_t kLobbyReleased[] = {0, 1, 3, 5, 6, 7, 8, 10, 15};

constexpr int32_t kFields = 16;

}  // namespace

const NetTextCellTable& NetTextCellTableAt(int32_t t) {
  // An index out of range is clamped, not refused: -1 gives the first table and 18 the last.
  return kTables[std::clamp(t, 0, kNetTextTableCount - 1)];
}

const char* NetworkMenuTextCells::Cell(int32_t i) const {
  return i >= 0 && i < kNetTextCellCount ? cells_[static_cast<size_t>(i)] : nullptr;
}

const char* NetworkMenuTextCells::TableCell(int32_t t, int32_t row, int32_t field) const {
  if (t < 0 || t >= kNetTextTableCount || row < 0 || field < 0) return nullptr;
  const NetTextCellTable& table = kTables[t];
  const int32_t width = table.sixteenFields ? kFields : 1;
  // Without this check field 16 of row 0 would quietly give field 0 of row 1.
  if (field >= width) return nullptr;
  // Table 3, row 2, field 5 gives 2 * 16 + 5 = 37, which is cell 83 + 37 = 120.
  const int32_t offset = row * width + field;
  return offset < table.cells ? Cell(table.first + offset) : nullptr;
}

void NetworkMenuTextCells::Fill(int32_t t) {
  const NetTextCellTable& table = kTables[t];
  const core::CCsvTable& csv = tables_[static_cast<size_t>(t)];
  for (int32_t i = 0; i < table.cells; ++i) {
    const uint32_t row = static_cast<uint32_t>(table.sixteenFields ? i / kFields : i);
    const uint32_t field = static_cast<uint32_t>(table.sixteenFields ? i % kFields : 0);
    // GetCell is null for a missing or blank row and a missing or empty
    // field: the cell stays empty.
    cells_[static_cast<size_t>(table.first + i)] = csv.GetCell(field, row);
  }
}

void NetworkMenuTextCells::LoadTableFromImage(int32_t t, const char* text, size_t size) {
  if (t < 0 || t >= kNetTextTableCount || size > UINT32_MAX) return;
  // Must come before Parse, as the cells still point into the text that parsing replaces.
  ReleaseTable(t);
  tables_[static_cast<size_t>(t)].Parse(text, static_cast<uint32_t>(size));
  loaded_[static_cast<size_t>(t)] = true;
  Fill(t);
}

void NetworkMenuTextCells::LoadAll() {
  for (int32_t t = 0; t < kNetTextTableCount; ++t) {
    std::vector<uint8_t> image;
    // A table that cannot be read keeps what it had.
    if (!core::ReadGameFileWhole(kTables[t].path, &image)) continue;
    LoadTableFromImage(t, reinterpret_cast<const char*>(image.data()), image.size());
  }
}

void NetworkMenuTextCells::ReleaseTable(int32_t t) {
  if (t < 0 || t >= kNetTextTableCount) return;
  const NetTextCellTable& table = kTables[t];
  std::fill_n(cells_.begin() + table.first, table.cells, nullptr);
  tables_[static_cast<size_t>(t)].Release();
  loaded_[static_cast<size_t>(t)] = false;
}

void NetworkMenuTextCells::Unload(uint32_t mode, bool keep, const std::vector<int32_t>& step_list) {
  switch (mode) {
    case 0:
      for (int32_t t = 0; t < kNetTextTableCount; ++t) {
        if (!(keep && t == kPlayerMatchTable)) ReleaseTable(t);
      }
      break;
    case 1:
    case 2:
      for (int32_t t : kLobbyReleased) ReleaseTable(t);
      break;
    case 3:
      // Both list builders below include code 20, so a list of theirs releases every table here.
      if (std::find(step_list.begin(), step_list.end(), kNetCsvStepCode) != step_list.end()) {
        for (int32_t t = 0; t < kNetTextTableCount; ++t) ReleaseTable(t);
      }
      break;
    default:
      break;
  }
}

std::vector<int32_t> NetStepList_BuildAll(bool flag) {
  std::vector<int32_t> list;
  for (int32_t code = 0; code <= kNetLastStepCode; ++code) {
    // Drops one of the 32 codes, leaving 31: a set flag keeps 23, a clear one keeps 22.
    if (code == (flag ? 22 : 23)) continue;
    list.push_back(code);
  }
  return list;
}

std::vector<int32_t> NetLoadingSceneStepList() { return NetStepList_BuildAll(false); }

int32_t NetRatingGrade(int32_t rating) {
  // A bound belongs to the grade above it: 1599 gives 0 and 1600 gives 1. Negative ratings give 0.
  if (rating < 1600) return 0;
  if (rating < 1700) return 1;
  if (rating < 1800) return 2;
  if (rating < 1900) return 3;
  return 4;
}

int32_t NetPointsGrade(int32_t points) {
  if (points < 500000) return 0;
  if (points < 1000000) return 1;
  if (points < 1500000) return 2;
  if (points < 2000000) return 3;
  return 4;
}

}  // namespace netwidgets
