// Writers of the system pictures and texts that the scene framework reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CPatData;

namespace panim_tools {

// The now-loading picture: one page of eight dots and the cells
// "loading00" .. "loading07", each lighting one more dot.
CPatData* MakeNowLoadingPicture();
// "[STRINGTABLE]" with a text for every key of the system string table.
std::string MakeSystemStringIni();

}  // namespace panim_tools
