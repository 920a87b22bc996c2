// The arcade menu's pictures (scene 6), drawn from flat shapes and the
// debug font. The places inside each sheet are the ones the menu's drawing
// code cuts from (src/menus/arcade_menu.cpp): change both together.
#pragma once

#include <string>
#include <vector>

#include "gfx/image_codec.h"

namespace menusheets {

// "grpdat/acmenu/acmenu_option00", 1024 x 512: the four menu rows (720 x 80
// each, row i at y 80 i), the highlight band (0, 320, 720, 80), the route
// picker's frame (736, 0, 96, 416), its arrow pointing left (848, 0, 32, 64)
// and the step marks (880, 0, 48, 48 dark; 880, 48, 48, 48 lit).
gfx::DecodedImage MakeArcadeMenuOptions(const std::vector<std::string>& rows);
// "grpdat/acmenu/acmenu_label00", 512 x 512: one 512 x 64 help strip per
// text, strip i at y 64 i.
gfx::DecodedImage MakeArcadeMenuLabels(const std::vector<std::string>& texts);
// "grpdat/acmenu/acmenu_chara00", 988 x 800: 76 x 400 portraits, 13 a row,
// the cell by character number; a name left empty gives the unknown
// fighter's silhouette with its question mark (the final opponent of a
// route not yet known).
gfx::DecodedImage MakeArcadeMenuPortraits(const std::vector<std::string>& names);
// "grpdat/acmenu/acmenu_header00", 512 x 56: the menu's title band.
gfx::DecodedImage MakeArcadeMenuHeader();

}  // namespace menusheets
