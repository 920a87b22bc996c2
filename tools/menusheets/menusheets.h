// The main menu's pictures, drawn from flat shapes and the debug font: the
// entry strip (top-level labels in the left 256 pixels, sub-menu labels in
// the right 256, one 32-pixel row per label), the sub-menu arrow, the
// backgrounds' cut file and the navigator's.
#pragma once

#include <string>
#include <vector>

#include "gfx/image_codec.h"

namespace gfx { struct CPatData; }

namespace menusheets {

// The labels by strip row; an empty text leaves its row clear.
struct StripLabel {
  std::string text;
  bool sub = false;  // drawn in the right half
};
gfx::DecodedImage MakeEntryStrip(const std::vector<StripLabel>& rows);
gfx::DecodedImage MakeSubMenuArrow();
// The character select's colour template "grpdat/CSel/csel_color_temp00":
// a frame and three tintable bands, small and big.
gfx::DecodedImage MakeColorTemplate();
// Cells "menu_bg000".."menu_bg011", "submenu_listbg000".."002" and
// "100".."101", "mainmenu_bgef000" and "mainmenu_listbg000", all placed
// round the screen's centre.
gfx::CPatData* MakeBackgrounds();
// The rankings' backdrop "rank_BG00": the night-green field in four looks
// of six cells each ("bg_a000".."bg_d005"), the cinema bars with a band
// sweeping down them ("cinesco_00".."03") and the five noise flickers
// ("noise_a00", "01" to "noise_d01", "noise_e00".."03").
gfx::CPatData* MakeRankingBackground();
// Cells "menucha000".."menucha005": the navigator standing right of the
// list, breathing.
gfx::CPatData* MakeNavigator();
// The title: "title_bg000" over the whole screen, the name plate
// "title_logo000".."007" glowing in and out, and "title_band000" behind it.
gfx::CPatData* MakeTitle();
// The game clear's "grpdat/Continue/gameclear.pat": its backdrop, band and words.
gfx::CPatData* MakeGameClear();
// The VS screen: the split backdrop "vs_bg000", the "VS" mark pulsing over
// "vs_mark000".."003", each demo fighter standing on either side with its
// name plate ("vs_p1_<name>", "vs_p2_<name>"; a fighter without a cell shows
// none) and the stage's name "vs_stage<nnn>".
gfx::CPatData* MakeVsScreen(const std::vector<std::string>& fighters);
// The single-player menu's cut file: the backdrop "csel_bg100".."111", the
// records panel "sp_info000", the mode band "mode_cursor100".."101", the
// grid cursor "cursor_0_1p_000".."001", and per fighter (by character
// number, in order) its grid icon "sp_iconNNN" and portrait "face_spNNN",
// each centred on its animation's position.
gfx::CPatData* MakeSingleMenu(const std::vector<std::string>& fighters);
// The mode list's bands, one 256 x 32 row per mode picture.
gfx::DecodedImage MakeSingleModeBands(const std::vector<std::string>& modes);
// The version label's sheet: 16 x 16 digits 0..9 side by side from
// (0, 192), the dot at (160, 192) and the 32 x 32 badge at (192, 192).
gfx::DecodedImage MakeVersionSheet();
// The boot sequence's logos, 640 x 360 (drawn over the whole screen):
// 0 the team's plate, 1 the demo data set's own.
gfx::DecodedImage MakeBootLogo(int32_t index);
// The win messages' picture font: 30 x 30 cells, eight to a row of the
// 256 x 64 sheet (0 a star, 1 a heart, 2 a note, 3 a drop, 4 a sun, 5 a
// moon, 6 a flame, 7 a leaf; 8 to 15 the digits' badges "1".."8"), drawn
// white so the text's colour tints them.
gfx::DecodedImage MakeWinMesPictureFont();
// The win messages' line strips, 512 x 64: a gold rule (0, 0, 512, 8), a
// fading blue band (0, 16, 512, 16) and a dotted rule (0, 40, 512, 6).
gfx::DecodedImage MakeWinMesLineStrips();
// The marks of the menu after a versus match, 128 x 128: the side marks
// (128 x 24 at rows 0 and 24) and the win and lose marks (128 x 40 at rows
// 48 and 88).
gfx::DecodedImage MakeResultMarks();
// The side profiles' result panel after a versus match: the panel
// (512 x 170), the player strip (two rows of 256 x 32) and the side marks
// (64 x 64) of player 1 (0) and player 2 (1).
gfx::DecodedImage MakeWinnerPanel();
gfx::DecodedImage MakePlayerStrip();
gfx::DecodedImage MakeSideMark(int32_t side);

}  // namespace menusheets
