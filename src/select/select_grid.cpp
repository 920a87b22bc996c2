/*
 * Maps the character table's select grid to cell numbers counted row by row, and moves or places a
 * cursor on it. The search and the cursor moves read cells through SelectGrid_CellValue, whose -1
 * for an absent cell lets a move skip the end of a short row. With 8 columns, cell 19 is row 2,
 * column 3.
 */
#include "select/select_grid.h"

#include <vector>

#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"

using namespace battle;

namespace selection {

int32_t SelectGrid_Columns() { return BtlCharaTable().select_columns; }
int32_t SelectGrid_Rows() { return static_cast<int32_t>(BtlCharaTable().select_grid.size()); }

int32_t SelectGrid_CellValue(int32_t cell) {
  const int32_t columns = SelectGrid_Columns();
  const int32_t rows = SelectGrid_Rows();
  if (columns <= 0 || cell < 0 || cell >= columns * rows) return -1;
  const std::vector<int32_t>& row = BtlCharaTable().select_grid[static_cast<size_t>(cell / columns)];
  const size_t column = static_cast<size_t>(cell % columns);
  return column < row.size() ? row[column] : -1;
}

bool CharaSelect_CanEnter(int32_t chara) {
  if (chara == kRandomCell) return true;
  return BtlCharaTbl_IsAliveSelectable(chara) && BtlCharaTbl_IsSelectable(chara);
}

bool CharaSelect_CanDecide(int32_t chara) { return chara == kRandomCell || BtlCharaTbl_IsReleased(chara); }

// A character shown twice gives its first cell in row order; column and row are left unwritten
// when it is not found.
int32_t CharaSelect_FindCell(int32_t chara, int32_t* column, int32_t* row) {
  const int32_t columns = SelectGrid_Columns();
  const int32_t cells = columns * SelectGrid_Rows();
  for (int32_t cell = 0; cell < cells; ++cell) {
    if (SelectGrid_CellValue(cell) != chara) continue;
    if (column != nullptr) *column = cell % columns;
    if (row != nullptr) *row = cell / columns;
    return cell;
  }
  return -1;
}

bool CharaSelect_MoveCursor(int32_t direction, int32_t* cursor) {
  int32_t dx = 0, dy = 0;
  switch (direction) {
    case 2: dy = 1; break;
    case 4: dx = -1; break;
    case 6: dx = 1; break;
    case 8: dy = -1; break;
    default: return false;
  }
  const int32_t columns = SelectGrid_Columns();
  const int32_t rows = SelectGrid_Rows();
  if (columns <= 0 || rows <= 0 || *cursor < 0 || *cursor >= columns * rows) return false;
  const int32_t start = *cursor;
  const int32_t start_column = start % columns, start_row = start / columns;
  const bool from_random = SelectGrid_CellValue(start) == kRandomCell;
  // C++ keeps the sign in %, so n is added: -1 with 8 columns gives 7.
  auto wrap = [](int32_t v, int32_t n) { return ((v % n) + n) % n; };
  const int32_t line = dx != 0 ? columns : rows;
  int32_t column = start_column, row = start_row;
  bool skipped_random = false;
  // One lap of the line at most: a line where nothing else can be stood on
  // would otherwise be searched for ever.
  for (int32_t step = 1; step <= line; ++step) {
    column = wrap(column + dx, columns);
    row = wrap(row + dy, rows);
    const int32_t cell = row * columns + column;
    const int32_t value = SelectGrid_CellValue(cell);
    if (value < 0 || !CharaSelect_CanEnter(value)) continue;
    if (value != kRandomCell || !from_random || skipped_random) {
      *cursor = cell;
      // A full lap ends on the starting cell, which is no move.
      return cell != start;
    }
    // Random next to random: the one beyond decides whether the cursor
    // jumps over it or stays where it is.
    const int32_t ahead =
        wrap(start_row + 2 * step * dy, rows) * columns + wrap(start_column + 2 * step * dx, columns);
    // From the first of random, random, 5 the cell ahead is 5, so the second random is passed and
    // the next step lands on 5. With a third random there the cursor stays.
    if (SelectGrid_CellValue(ahead) == kRandomCell) return false;
    skipped_random = true;
  }
  return false;
}

// The table must have the number, the cursor must be able to stand on it and the grid must show
// it. Otherwise side 1 falls back to character 1 and any other side to 0, so read placed for the
// character really used.
int32_t CharaSelect_PlaceCursor(int32_t side, int32_t chara, int32_t* placed) {
  if (chara >= 0 && chara < static_cast<int32_t>(BtlCharaTable().entries.size()) && CharaSelect_CanEnter(chara)) {
    const int32_t cell = CharaSelect_FindCell(chara, nullptr, nullptr);
    if (cell >= 0) {
      if (placed != nullptr) *placed = chara;
      return cell;
    }
  }
  const int32_t fallback = side == 1 ? 1 : 0;
  const int32_t cell = CharaSelect_FindCell(fallback, nullptr, nullptr);
  if (placed != nullptr) *placed = fallback;
  return cell >= 0 ? cell : 0;
}

}  // namespace selection
