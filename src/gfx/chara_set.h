// Public header of src/gfx (namespace gfx).
// A character's whole set from its project file: the pattern table
// (chardata) plus the image-cut sheet and part pictures the drawer needs.
// Loading stops at the first part that fails and reports false; a part
// already present in the set is kept, so a retry loads only what is missing.
#pragma once

#include "chardata/mrv6_file.h"

namespace gfx {

class CBmpCutSheet;

CBmpCutSheet* Mrv6Project_LoadBmpCutFile(const chardata::Mrv6Project* project);
bool Mrv6Set_Load(chardata::Mrv6Set* set, const chardata::Mrv6Project* project);
// Frees every part and leaves the set empty.
void Mrv6Set_Release(chardata::Mrv6Set* set);

}  // namespace gfx
