// The colour edit information's part lists: which palette indexes of each
// palette page make up each part of a character, read from
// "./grpdat/coloredit/coloreditinfo.txt" (a script defining the root table
// "coloreditinfo": "chara%02d" an array of up to 8 part tables, each with
// "List_p0" .. "List_p3", "List" standing for page 0 when "List_p0" is
// missing). The palette building reads them for the custom colours. The
// same file's "chara%02d_default" tables give the custom colours' default
// rows ("color00".."color07"), handed to the save data's table. A
// missing file leaves every list empty: custom colours draw in their base
// colour. Read on the game thread before the fighters load.
#pragma once

#include "chardata/palette_set.h"

namespace selection {

// Where a part shows on the character: the palette indexes whose colours
// stand for it ("ViewNo": swatches) and up to five positions of up to four
// points each ("Position0".."Position4"), for the colour edit's pointers.
struct ColorEditPartView {
  static constexpr int32_t kSwatches = 5;
  static constexpr int32_t kPositions = 5;
  static constexpr int32_t kPoints = 4;
  int32_t swatch_count = 0;
  int32_t swatches[kSwatches] = {};
  int32_t position_count = 0;
  int32_t point_counts[kPositions] = {};
  int32_t points[kPositions][kPoints][2] = {};
};
// Part `part` (0 to 7) of a character (entry 63 for those above 63); an
// empty view for a part or character out of range.
const ColorEditPartView& ColorEditInfo_View(int32_t chara, int32_t part);

// Reads the file (again); false when it is missing or does not run.
bool ColorEditInfo_Load();
// The same from a script's text.
bool ColorEditInfo_LoadText(const char* text);
// Reads the file once; later calls do nothing.
void ColorEditInfo_EnsureLoaded();
const chardata::ColorEditPartLists& ColorEditInfo_PartLists();

}  // namespace selection
