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

// Reads the file (again); false when it is missing or does not run.
bool ColorEditInfo_Load();
// The same from a script's text.
bool ColorEditInfo_LoadText(const char* text);
// Reads the file once; later calls do nothing.
void ColorEditInfo_EnsureLoaded();
const chardata::ColorEditPartLists& ColorEditInfo_PartLists();

}  // namespace selection
