// Writers of the system pictures and texts that the scene framework reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/image_codec.h"

namespace gfx { struct CPatData; }

namespace panim_tools {

// The now-loading picture: one page of eight dots and the cells
// "loading00" .. "loading07", each lighting one more dot.
gfx::CPatData* MakeNowLoadingPicture();
// "[STRINGTABLE]" with a text for every key of the system string table;
// empty, with a message, when a key has no words of its own.
std::string MakeSystemStringIni();
// The combo counter's sheet: every cell of the head-up display's combo sheet
// table (big digits plain and red, the labels, the number glyphs) painted
// where the table cuts it.
gfx::DecodedImage MakeComboSheet();

}  // namespace panim_tools
