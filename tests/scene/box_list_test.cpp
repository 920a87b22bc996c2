// Box list: adding tiles, bounds, and moving the selection along rows and
// columns with wrapping, disabled tiles and lone tiles.
#include "scene/box_list.h"

#include <gtest/gtest.h>

#include <vector>

using namespace scene;

namespace {

struct Tile {
  int32_t x, y;
  bool enabled;
};

// Fills the list from scratch with value = index * 10. Resize has to drop earlier tiles, since Add
// is expected to number them from 0 again; one test fills the same list twice. Add enables each
// tile, so the wanted flag can only be written afterwards.
void Fill(CBoxList& list, const std::vector<Tile>& tiles) {
  list.Resize(static_cast<int32_t>(tiles.size()));
  for (size_t i = 0; i < tiles.size(); ++i) {
    ASSERT_EQ(list.Add(tiles[i].x, tiles[i].y, static_cast<int32_t>(i) * 10), static_cast<int32_t>(i));
    list.GetEntry(static_cast<int32_t>(i))->enabled = tiles[i].enabled ? 1 : 0;
  }
}

TEST(BoxList, StartsEmptyAndResizeMakesBlankEntries) {
  CBoxList list;
  EXPECT_FALSE(list.IsAllocated());
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetEntry(0), nullptr);
  EXPECT_EQ(list.Add(1, 2, 3), -1);  // no entry array
  // Without tiles the bounds hold these marker values, so they are not usable as coordinates until
  // a tile has been added.
  EXPECT_EQ(list.GetMinX(), CBoxList::kEmptyMin);
  EXPECT_EQ(list.GetMaxY(), CBoxList::kEmptyMax);
  list.MoveSelection(CBoxList::kRight);  // nothing, no crash
  list.SetSelected(5);                    // ignored without an array
  EXPECT_EQ(list.GetSelected(), 0);

  list.Resize(3);
  EXPECT_TRUE(list.IsAllocated());
  EXPECT_EQ(list.GetCount(), 0);
  // GetEntry goes by the capacity, not by the count: entry 2 can be read although nothing was
  // added. A blank entry is disabled with value -1, while Add enables the one it fills.
  const BoxListEntry* e = list.GetEntry(2);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->x, 0);
  EXPECT_EQ(e->enabled, 0);
  EXPECT_EQ(e->value, -1);

  // A capacity of 0 still counts as allocated, so IsAllocated() alone does not mean that a tile
  // can be added or read.
  list.Resize(0);
  EXPECT_TRUE(list.IsAllocated());
  EXPECT_EQ(list.GetEntry(0), nullptr);
  EXPECT_EQ(list.Add(1, 1, 1), -1);
}

TEST(BoxList, AddWidensBoundsAndAFullListRefusesMore) {
  CBoxList list;
  list.Resize(3);
  EXPECT_EQ(list.Add(100, 50, 7), 0);
  EXPECT_EQ(list.Add(-20, 300, 8), 1);
  EXPECT_EQ(list.Add(40, 10, 9), 2);
  // The refused tile must leave the bounds alone as well: the largest x stays 100, not 999.
  EXPECT_EQ(list.Add(999, 999, 1), -1);  // past the capacity
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetMinX(), -20);
  EXPECT_EQ(list.GetMinY(), 10);
  EXPECT_EQ(list.GetMaxX(), 100);
  // The y values are 50, 300 and 10, so the height is 300 - 10 = 290. Each bound may come from a
  // different tile.
  EXPECT_EQ(list.GetHeight(), 290);
  EXPECT_EQ(list.GetEntry(1)->value, 8);
  EXPECT_EQ(list.GetEntry(1)->enabled, 1);
  EXPECT_EQ(list.GetEntry(3), nullptr);
  EXPECT_EQ(list.GetEntry(-1), nullptr);
  list.Clear();
  EXPECT_FALSE(list.IsAllocated());
  EXPECT_EQ(list.GetMinY(), CBoxList::kEmptyMin);
}

TEST(BoxList, SelectFirstEnabled) {
  CBoxList list;
  Fill(list, {{0, 0, false}, {10, 0, false}, {20, 0, true}});
  EXPECT_EQ(list.SelectFirstEnabled(), 2);
  EXPECT_EQ(list.GetSelected(), 2);
  EXPECT_EQ(list.GetSelectedEntry()->x, 20);
  // With no tile enabled the result equals the count, 2, which is no valid index. Callers have to
  // compare it with GetCount() before using it.
  Fill(list, {{0, 0, false}, {10, 0, false}});
  // SetSelected accepts a disabled tile; only the search and the moves look at the flag.
  list.SetSelected(1);
  EXPECT_EQ(list.SelectFirstEnabled(), 2);  // the count: none enabled
  EXPECT_EQ(list.GetSelected(), 1);         // unchanged
}

TEST(BoxList, MovesWrapAndSkip) {
  struct Case {
    const char* name;
    std::vector<Tile> tiles;
    int32_t from;
    int32_t direction;
    int32_t expected;
  };
  // A 3 x 3 grid at 100-pixel steps, index = row * 3 + column.
  std::vector<Tile> grid;
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) grid.push_back({c * 100, r * 100, true});
  std::vector<Tile> hole = grid;
  // Column x = 0 now offers only tiles 0 and 6, so up from 6 passes over 3 and lands on 0. In the
  // middle row, right from 5 wraps to 4, as the leftmost tile is disabled.
  hole[3].enabled = false;  // middle row, left column
  std::vector<Tile> row = {{0, 0, true}, {100, 0, true}, {200, 0, true}};
  // Tile 0 shares neither its x nor its y with another tile, so there is nowhere to go in any
  // direction.
  std::vector<Tile> lone = {{0, 0, true}, {50, 100, true}, {150, 100, true}};
  // Rows and columns are matched by exact coordinate, with no tolerance: down from tile 0 passes
  // the tile at x = 1 and reaches tile 2.
  std::vector<Tile> off_by_one = {{0, 0, true}, {1, 100, true}, {0, 200, true}};
  // The x values are 300, 0, 200, 100, so list order and screen order differ. Right from index 1
  // (x = 0) must give index 3 (x = 100), not index 2 (x = 200).
  std::vector<Tile> unsorted = {{300, 0, true}, {0, 0, true}, {200, 0, true}, {100, 0, true}};
  std::vector<Tile> disabled_current = {{0, 0, false}, {100, 0, true}, {200, 0, true}};
  const std::vector<Case> cases = {
      {"row: right from the end wraps to the first", row, 2, CBoxList::kRight, 0},
      {"row: left from the end steps back", row, 2, CBoxList::kLeft, 1},
      {"row: left from the first wraps to the last", row, 0, CBoxList::kLeft, 2},
      {"row: right steps to the nearest", row, 0, CBoxList::kRight, 1},
      {"lone tile: left does nothing", lone, 0, CBoxList::kLeft, 0},
      {"lone tile: right does nothing", lone, 0, CBoxList::kRight, 0},
      {"lone tile: up does nothing", lone, 0, CBoxList::kUp, 0},
      {"grid: down", grid, 1, CBoxList::kDown, 4},
      {"grid: up wraps to the bottom", grid, 1, CBoxList::kUp, 7},
      {"grid: down wraps to the top", grid, 8, CBoxList::kDown, 2},
      {"grid: left", grid, 4, CBoxList::kLeft, 3},
      {"column: up skips a disabled tile", hole, 6, CBoxList::kUp, 0},
      {"column: down skips a disabled tile", hole, 0, CBoxList::kDown, 6},
      {"column: up over a disabled tile wraps to the lowest", hole, 0, CBoxList::kUp, 6},
      {"row with a disabled tile: right wraps past it", hole, 5, CBoxList::kRight, 4},
      {"one pixel apart is another column", off_by_one, 0, CBoxList::kDown, 2},
      {"one pixel apart: the other tile alone", off_by_one, 1, CBoxList::kDown, 1},
      {"nearest ahead, not the next in the list", unsorted, 1, CBoxList::kRight, 3},
      {"wrap takes the leftmost", unsorted, 0, CBoxList::kRight, 1},
      {"left takes the nearest smaller", unsorted, 0, CBoxList::kLeft, 2},
      {"a disabled current tile may move away", disabled_current, 0, CBoxList::kRight, 1},
      {"unknown direction does nothing", grid, 4, 0, 4},
      {"unknown direction 5 does nothing", grid, 4, 5, 4},
  };
  for (const Case& c : cases) {
    // A new list for each case keeps the selection of one case out of the next.
    CBoxList list;
    Fill(list, c.tiles);
    list.SetSelected(c.from);
    list.MoveSelection(c.direction);
    EXPECT_EQ(list.GetSelected(), c.expected) << c.name;
  }
}

TEST(BoxList, DisabledTilesAreNeverReachedByRepeatedMoves) {
  CBoxList list;
  // From 0 the next enabled tile is 2. To the right of 2 there is only the disabled tile 3, so the
  // move wraps to 0, and the pattern repeats.
  Fill(list, {{0, 0, true}, {100, 0, false}, {200, 0, true}, {300, 0, false}});
  list.SetSelected(0);
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) {
    list.MoveSelection(CBoxList::kRight);
    seen.push_back(list.GetSelected());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 0, 2, 0}));
}

TEST(BoxList, ASelectionOutsideTheArrayDoesNotMove) {
  CBoxList list;
  Fill(list, {{0, 0, true}, {100, 0, true}});
  // Once an array exists, SetSelected stores an index without checking it against the capacity.
  // The entry getter then returns null, so its result needs a check before use.
  list.SetSelected(40);
  list.MoveSelection(CBoxList::kRight);
  EXPECT_EQ(list.GetSelected(), 40);
  EXPECT_EQ(list.GetSelectedEntry(), nullptr);
}

}  // namespace
