// Public header of src/select (namespace selection).
// The character select's grid as a cursor sees it: which cells a cursor may
// stand on, how it moves and wraps, where it is placed for a character, and
// the random cell's draws. The grid itself is the character table's
// (battle/battle_setup.h: `select_grid`, rows cut to the shortest).
//
// Random draws step the battle's master generator, the one a network match
// seeds alike on both machines before the select; every battle start seeds
// it again, so a menu's draws never reach a battle. Game thread only.
#pragma once

#include <cstdint>

namespace selection {

// The random cell's value in the grid.
inline constexpr int32_t kRandomCell = 99;

// Columns and rows of the grid (columns the shortest row's length).
int32_t SelectGrid_Columns();
int32_t SelectGrid_Rows();
// The value of a cell (row x columns + column); -1 outside or empty.
int32_t SelectGrid_CellValue(int32_t cell);

// A cell a cursor may stand on: a valid, alive, selectable character, or
// the random cell.
bool CharaSelect_CanEnter(int32_t chara);
// A cursor may decide on it: the random cell or a released character.
bool CharaSelect_CanDecide(int32_t chara);

// The first cell holding `chara` in row order with its column and row
// (either pointer may be null); -1 when none or the grid is empty.
int32_t CharaSelect_FindCell(int32_t chara, int32_t* column, int32_t* row);

// Moves a cursor one acceptable cell in a numpad direction (2, 4, 6, 8;
// anything else does nothing), wrapping at the grid's edges. From the random
// cell an adjacent random cell is passed over once, and when the cell beyond
// it is random too the cursor stays. A line with no other cell to stand on
// brings the cursor back to its start after one lap, so the search always
// ends. True when the cursor moved to another cell.
bool CharaSelect_MoveCursor(int32_t direction, int32_t* cursor);

// The cell a side's cursor goes to for `chara`: the first cell holding it
// when it can be entered; otherwise the cell of character 0 (side 0) or 1
// (side 1), cell 0 when that is not on the grid. *placed gets the character
// the cursor stands for (the fallback's number). Returns the cell.
int32_t CharaSelect_PlaceCursor(int32_t side, int32_t chara, int32_t* placed);

// The random draw from the grid is the battle's PickRandomCharaFromGrid
// (battle/stage_table.h), which the story routes share.

}  // namespace selection
