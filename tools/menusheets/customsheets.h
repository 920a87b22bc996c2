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
// "cus_ip000", "cus_listbg000".."500", "cus_listbg201", "cus_preview_000"..
// "002", "cursor_title100".."103",
// "cursor_title000".."003", "cus_cateline000", "customize_win10",
// "submenu_listbg000".."002" and "100".."101", placed round the screen's
// centre.
gfx::CPatData* MakeCustomizeScreen();
// "customize_navi00", 1024 x 1024: the tab dots (0, 0) and (16, 0), 16 x 16,
// the window header (0, 544, 1024, 96), body (0, 640, 1024, 32) and footer
// (0, 672, 1024, 64), the title picker's group tab (720, 826, 32 x 32) and
// title band (512, 880, 512 x 64).
gfx::DecodedImage MakeCustomizeNavi();
// One 512 x 32 row per label.
gfx::DecodedImage MakeCustomizeList(const std::vector<std::string>& labels);
// "MenuCommon/menu_bg%02d.pat": the cell "menu_bg100" over the screen,
// tinted by the number.
gfx::CPatData* MakeMenuCommonBackdrop(int32_t number);
// A card part, 512 x 192 (kind 0 frame, 1 panel, 2 character, 3 plate
// base), varied by the id.
gfx::DecodedImage MakeCardPart(int32_t kind, int32_t id);

// The colour menus' pictures.
// "customize_icon00.pat": per fighter name, the grid icon cells
// "icon_<name>_000".."004" (a 48 x 128 tile lighting up over five cells), the
// same with "l" (dimmed: not to be had) and "c" (marked: chosen) after the
// number.
gfx::CPatData* MakeCustomizeIcons(const std::vector<std::string>& names);
// "color_thum/color_thum_base00": the cell grounds 96 x 168 at (96, 0)
// (plain) and (192, 0) (the character's default colour), and the custom
// colours' thumbnails on the row at v 170 (custom colour k at u 96 k).
gfx::DecodedImage MakeColourThumbBase();
// One thumbnail sheet of a fighter, 480 x 504: colours first..first+14 in
// five columns and three rows of 96 x 168, each the figure in that colour's
// palette entries (1 body, 2 trim, 3 skin, 4 dark) with its number.
// `palettes` holds `count` palettes of 256 RGBA entries.
gfx::DecodedImage MakeColourThumbs(const uint8_t* palettes, int32_t count, int32_t first);
// "MainMenuCS/menucha/menucha_chr%03d.pat": the cell "menu_preview000", the
// announcer's preview beside the menu character grid.
gfx::CPatData* MakeAnnouncerPreview(const char* label, uint32_t tint);

}  // namespace menusheets
