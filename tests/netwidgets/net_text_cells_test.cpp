/*
 * Checks how network menu texts are read from CSV rows into one flat array of cells, and how they
 * are released again. Texts go in from memory or from a temporary game folder, then come back
 * through the flat index or through table, row and field. The last two tests cover the
 * neighbouring rules for step lists and grade bands.
 */
#include "netwidgets/net_text_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_game_folder.h"

namespace netwidgets {
namespace {

void LoadText(NetworkMenuTextCells& cells, int32_t t, const std::string& text) {
  cells.LoadTableFromImage(t, text.data(), text.size());
}

// Each row carries its own index, so a cell read from the wrong row shows up: `Rows(3, "key")`
// gives key0, key1 and key2.
std::string Rows(int32_t n, const std::string& prefix) {
  std::string text;
  for (int32_t i = 0; i < n; ++i) text += prefix + std::to_string(i) + "\r\n";
  return text;
}

// A table's first cell must equal the sum of the sizes before it. A gap or an overlap would make
// flat indices reach the wrong table's text.
TEST(NetworkMenuTextCells, TheTablesTileTheCellsInOrder) {
  int32_t next = 0;
  for (int32_t t = 0; t < kNetTextTableCount; ++t) {
    EXPECT_EQ(NetTextCellTableAt(t).first, next) << t;
    next += NetTextCellTableAt(t).cells;
  }
  EXPECT_EQ(next, kNetTextCellCount);
}

TEST(NetworkMenuTextCells, FirstFieldAndSixteenFieldTables) {
  NetworkMenuTextCells cells;
  LoadText(cells, kRootMenuTable, "a,x\r\n\r\nc\r\n,d\r\n");
  EXPECT_STREQ(cells.Cell(0), "a");
  EXPECT_EQ(cells.Cell(1), nullptr);  // a blank row
  EXPECT_STREQ(cells.Cell(2), "c");
  EXPECT_EQ(cells.Cell(3), nullptr);  // an empty first field
  EXPECT_EQ(cells.Cell(4), nullptr);  // no such row
  // rank_match_setting_menu.csv: 16 fields a row from cell 83; a short row
  // fills only the fields it has.
  LoadText(cells, 3, "n0,c1,c2\r\nn1,d1,,d3\r\n");
  EXPECT_STREQ(cells.Cell(83), "n0");
  EXPECT_STREQ(cells.Cell(85), "c2");
  EXPECT_EQ(cells.Cell(86), nullptr);
  EXPECT_STREQ(cells.Cell(83 + 16), "n1");
  EXPECT_EQ(cells.TableCell(3, 1, 2), nullptr);
  EXPECT_STREQ(cells.TableCell(3, 1, 3), "d3");
  // Field 16 of row 0 would land on flat cell 83 + 16, which holds "n1", so the field must be
  // bounded per row and not only by the flat index.
  EXPECT_EQ(cells.TableCell(3, 0, 16), nullptr);
  EXPECT_EQ(cells.TableCell(3, 10, 0), nullptr);  // past the table's ten rows
  EXPECT_EQ(cells.Cell(-1), nullptr);
  EXPECT_EQ(cells.Cell(kNetTextCellCount), nullptr);
}

TEST(NetworkMenuTextCells, UnloadModesReleaseTheirTablesAndEmptyTheirCells) {
  const std::vector<int32_t> all = NetLoadingSceneStepList();
  struct Case {
    uint32_t mode;
    bool keep;
    std::vector<int32_t> steps;
    bool root_menu, rank_match, player_match;  // still loaded afterwards
  };
  // Mode 3 depends on the step list: the full list releases all three tables, the short one none.
  // In mode 0 the keep flag saves the player match table alone.
  const Case cases[] = {
      {0, false, all, false, false, false}, {0, true, all, false, false, true},
      {1, false, all, false, true, true},   {2, true, all, false, true, true},
      {3, false, all, false, false, false}, {3, false, {0, 1, 13}, true, true, true},
      {4, false, all, true, true, true},
  };
  for (const Case& c : cases) {
    NetworkMenuTextCells cells;
    // The row counts reach the cells probed below: 25 for the root menu, 34 + 48 = 82 for rank
    // match and 243 + 64 = 307 for player match.
    LoadText(cells, kRootMenuTable, Rows(26, "root"));
    LoadText(cells, kRankMatchTable, Rows(49, "rank"));
    LoadText(cells, kPlayerMatchTable, Rows(65, "pm"));
    cells.Unload(c.mode, c.keep, c.steps);
    EXPECT_EQ(cells.IsTableLoaded(kRootMenuTable), c.root_menu) << c.mode;
    EXPECT_EQ(cells.IsTableLoaded(kRankMatchTable), c.rank_match) << c.mode;
    EXPECT_EQ(cells.IsTableLoaded(kPlayerMatchTable), c.player_match) << c.mode;
    // A released table's cells read null, a kept one's all 65 stay.
    EXPECT_EQ(cells.Cell(25) != nullptr, c.root_menu);
    EXPECT_EQ(cells.Cell(34 + 48) != nullptr, c.rank_match);
    for (int32_t i = 0; i < 65; ++i) EXPECT_EQ(cells.TableCell(kPlayerMatchTable, i) != nullptr, c.player_match);
    if (c.player_match) {
      EXPECT_STREQ(cells.Cell(243 + 64), "pm64");
    }
  }
}

TEST(NetworkMenuTextCells, AMissingTableKeepsWhatItHad) {
  TempGameFolder folder;
  folder.Put(NetTextCellTableAt(kKeyTable).path, Rows(91, "key"));
  NetworkMenuTextCells cells;
  LoadText(cells, kRootMenuTable, Rows(26, "old"));
  cells.LoadAll();
  EXPECT_STREQ(cells.TableCell(kKeyTable, 2), "key2");
  EXPECT_STREQ(cells.Cell(0), "old0");  // its file is missing: untouched
  EXPECT_FALSE(cells.IsTableLoaded(kPlayerMatchTable));
}

TEST(NetworkMenuSteps, ListsLeaveOutOneBackgroundReload) {
  std::vector<int32_t> without_23, without_22;
  for (int32_t code = 0; code <= 31; ++code) {
    if (code != 23) without_23.push_back(code);
    if (code != 22) without_22.push_back(code);
  }
  EXPECT_EQ(NetStepList_BuildAll(false), without_23);
  EXPECT_EQ(NetStepList_BuildAll(true), without_22);
  EXPECT_EQ(NetLoadingSceneStepList(), without_23);
}

TEST(NetworkMenuGrades, RatingAndPointBands) {
  // A band's lower bound belongs to it: 1799 is still grade 2 and 1800 is grade 3. Values below
  // the first bound, negative ones too, give 0.
  const int32_t ratings[][2] = {{-5, 0}, {1599, 0}, {1600, 1}, {1799, 2}, {1800, 3}, {1900, 4}, {99999, 4}};
  for (const auto& r : ratings) EXPECT_EQ(NetRatingGrade(r[0]), r[1]) << r[0];
  const int32_t points[][2] = {{0, 0}, {499999, 0}, {500000, 1}, {1499999, 2}, {1999999, 3}, {2000000, 4}};
  for (const auto& p : points) EXPECT_EQ(NetPointsGrade(p[0]), p[1]) << p[0];
}

}  // namespace
}  // namespace netwidgets
