// The customisation scene's pictures, drawn from flat shapes and the debug
// font: its screen parts, the navigation texture its windows are cut from,
// the top menu's label strip, the menu backdrops and the player card's part
// pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/image_codec.h"

namespace gfx { struct CPatData; }

namespace menusheets {

// "customize00.pat": cells "cus_bg000", "cus_info_4line", "cus_info_2line",
// "cus_ip000", "cus_listbg000".."500", "cus_preview_000", "cus_preview_001",
// "cursor_title000".."003", "cus_cateline000", "customize_win10",
// "submenu_listbg000".."002" and "100".."101", placed round the screen's
// centre.
gfx::CPatData* MakeCustomizeScreen();
// "customize_navi00", 1024 x 1024: the tab dots (0, 0) and (16, 0), 16 x 16,
// the window header (0, 544, 1024, 96), body (0, 640, 1024, 32) and footer
// (0, 672, 1024, 64).
gfx::DecodedImage MakeCustomizeNavi();
// One 512 x 32 row per label.
gfx::DecodedImage MakeCustomizeList(const std::vector<std::string>& labels);
// "MenuCommon/menu_bg%02d.pat": the cell "menu_bg100" over the screen,
// tinted by the number.
gfx::CPatData* MakeMenuCommonBackdrop(int32_t number);
// A card part, 512 x 192 (kind 0 frame, 1 panel, 2 character, 3 plate
// base), varied by the id.
gfx::DecodedImage MakeCardPart(int32_t kind, int32_t id);

}  // namespace menusheets
