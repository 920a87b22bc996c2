// Public header of src/customize (namespace customize): the custom colour
// editor, where the player composes a fighter's custom colours 42 to 46.
//
// It opens on a fighter grid; a fighter chosen, its five custom colours
// show one at a time as six parts, each taking its palette entries from one
// of the fighter's ordinary colours, with the fighter on the right in the
// colour being edited and lines pointing from the part's row to where the
// part shows. Parts can be locked and the others drawn at random. Leaving
// the part list keeps the colour in the profile (its custom colour table);
// the character select offers it and the battle draws it.
//
// There is only ever one editor: its screen lives in one record of the
// run, cleared when the menu is made. What the tests drive is exposed here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "customize/colour_menus.h"

namespace customize {

class CCustomizeMenuBase;

enum ColourEditState : uint32_t {
  kEditNone = 0,
  kEditGrid = 1,
  kEditPartList = 3,
  kEditColourList = 4,
  kEditFinished = 8,
};
inline constexpr int32_t kEditSlots = 5;
inline constexpr int32_t kEditParts = 6;

// A fighter's ordinary colours the parts may take: the colours the menus
// offer below 42, in order. All 42 present offer 41 (the last is left out).
std::vector<int32_t> BaseColourList(int32_t chara);
// The first entry of a list of `count` shown on the ten rows when the
// entry at `position` is current.
int32_t ColourListTop(int32_t position);

// The editor's character grid: the display order laid ten to a row over
// three rows (cells filled from the left; -1 empty; entries past 30 left
// out).
struct ColourEditGrid {
  int32_t chara[kGridColumns][kGridRows];
};
ColourEditGrid ColourEditGrid_Lay(const std::vector<int32_t>& order);
// The columns the cursor moves over in a row: its filled cells.
int32_t ColourEditGrid_RowWidth(const ColourEditGrid& grid, int32_t row);
// Where a vertical move that landed on an empty cell settles: moving up
// (8) the column's lowest filled row, moving down the first from the top;
// the row as it was when the cell holds a character or the column none.
int32_t ColourEditGrid_SettleRow(const ColourEditGrid& grid, int32_t dir, int32_t column, int32_t row);

struct ColourEditView {
  uint32_t state = kEditNone;
  uint32_t next_state = kEditNone;
  int32_t column = 0, row = 0;
  int32_t chara = -1;
  int32_t slot = 0, part = 0;
  int32_t top = 0;
  int32_t remembered = 0;
  int32_t variation = 0;
  bool locks[kEditParts] = {};
  int32_t work[8] = {};
};
// The editor's screen as it stands (tests).
ColourEditView ColourEdit_View();

std::unique_ptr<CCustomizeMenuBase> CreateCustomColourEditor();

}  // namespace customize
