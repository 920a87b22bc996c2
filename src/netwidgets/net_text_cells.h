// The network menu's text cells (namespace netwidgets): the 18 text tables
// under grpdat/Network/csv that the resource set's CSV step reads whole,
// turned into 1,210 numbered cells (a first-field table gives field 0 of
// each row, a 16-field table fields 0..15 of each row, row r field f at
// cell first + 16 r + f), and the step lists the resource set runs.
//
// A table that cannot be read keeps what it had. Releasing a table empties
// its cells at once: no cell ever points into released text. Loaded on the
// network menu's loader thread; read by the game thread once the load has
// been seen to end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/csv_table.h"

namespace netwidgets {

inline constexpr int32_t kNetTextTableCount = 18;
inline constexpr int32_t kNetTextCellCount = 1210;

struct NetTextCellTable {
  const char* path;
  int32_t first;  // first cell
  int32_t cells;
  bool sixteenFields;
};
// The tables in load order (root_menu.csv first, id_mapper.csv last).
const NetTextCellTable& NetTextCellTableAt(int32_t t);
// The table indices of a few files that other rules name.
enum NetTextTableIndex : int32_t { kRootMenuTable = 0, kRankMatchTable = 2, kPlayerMatchTable = 4, kKeyTable = 11 };

class NetworkMenuTextCells {
 public:
  // Reads every table (the game-file layer names one it cannot read).
  void LoadAll();
  // One table from a caller's bytes (its cells rebuilt).
  void LoadTableFromImage(int32_t t, const char* text, size_t size);
  bool IsTableLoaded(int32_t t) const { return t >= 0 && t < kNetTextTableCount && loaded_[static_cast<size_t>(t)]; }
  // Cell i, or null when it is missing or empty or i is out of range.
  const char* Cell(int32_t i) const;
  // The cell of row r of a first-field table, or of row r field f of a
  // 16-field one; null out of the table.
  const char* TableCell(int32_t t, int32_t row, int32_t field = 0) const;
  // The table released and its cells emptied.
  void ReleaseTable(int32_t t);
  // The CSV group of the resource set's unload: mode 0 every table
  // (player_match.csv kept when keep is set), modes 1 and 2 the tables the
  // menu's lobby does not read, mode 3 every table when the step list ran
  // the CSV step (20); other modes nothing.
  void Unload(uint32_t mode, bool keep, const std::vector<int32_t>& step_list);

 private:
  void Fill(int32_t t);

  std::array<core::CCsvTable, kNetTextTableCount> tables_;
  std::array<bool, kNetTextTableCount> loaded_{};
  std::array<const char*, kNetTextCellCount> cells_{};
};

// The step list of the network menu's worker: 0..31 in order without 22
// when the flag is set, without 23 when it is clear.
std::vector<int32_t> NetStepList_BuildAll(bool flag);
// The loading scene's (and the sub-screen switch's): 0..31 without 23.
std::vector<int32_t> NetLoadingSceneStepList();
inline constexpr int32_t kNetLastStepCode = 31;
inline constexpr int32_t kNetCsvStepCode = 20;

// Grades of ratings (below 1600, 1700, 1800, 1900, above) and of points
// (below 500,000, 1,000,000, 1,500,000, 2,000,000, above): 0..4.
int32_t NetRatingGrade(int32_t rating);
int32_t NetPointsGrade(int32_t points);

}  // namespace netwidgets
