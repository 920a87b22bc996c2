// The network menus' pictures, drawn from flat shapes.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/pat_file.h"

namespace netsheets {

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> argb;  // row-major A8R8G8B8
};

// "grpdat/Network/network_icon00": 512 x 128, with a room row's character
// box at (464, 0) and the random mark at (416, 48), 48 x 48 each. Grade icon k (0 for the
// lowest grade .. 9 for the highest) is the 32 x 32 cell at
// (32 (k mod 8), 32 + 32 (k div 8)): a badge in the grade's colour with one
// pip per step inside its band of five, the upper band framed in white.
Picture MakeNetworkIconSheet();

// The resource set's other sheets, each laid out for the pieces the
// network menus cut from it (the rectangle table of the widget kit):
struct NamedPicture {
  const char* path;  // below the data root, with ".png"
  Picture picture;
};
// "grpdat/Network/new/network_icon00": the grade icons where the old sheet
// has them, status icons along the top, lamps, marks and strips.
Picture MakeIconsSheet();
// "grpdat/Network/new/network_icon01": 40 icon cells of 32 x 32, 8 a row;
// cell 4 kind + variant shows kind's colour with variant + 1 pips.
Picture MakeIconCellsSheet();
// "grpdat/System/sys_font02": rating digits. Five bands of 18 pixels (one a
// grade), each with the digits 0..9 in 18 x 18 cells at 18 d, the
// separator at 180, the badge at 198 (36 x 18) and the dash at 234; a
// digit's ink keeps within 9 pixels so neighbours 9 apart do not touch.
Picture MakeDigitSheet();
// Every sheet of the resource set, the two above included (not the grade
// icon sheet, which MakeNetworkIconSheet draws).
std::vector<NamedPicture> MakeResourceSheets();

// The window frames of the menu's part data, as a pattern file built over
// its own page: "network_matchwin000" (two lines) and "network_matchwin001"
// (one line), each placed right and down of where it is drawn,
// "network_info_3line" (the information box at the bottom, drawn at the
// screen's centre), "network_playerinfo000" (the board's frame), "network_playerinfo100"
// (the plate under a title of that board), and a
// room's "room_info00" (the member log's box), "room_memlist00" (the
// member list's window), "network_roominfo000" (the room information
// window at the right) and the win and lose marks over a room's player
// slots, "network_ef_win%03d" and "network_ef_lose%03d" 0..5, and the
// list cursors' cells (the sort, replay, ranking-row, start-row and
// match-row cursors), and a room screen's floor "room_floor_%03d" 0..11,
// its front line "room_line00" and its information frame "room_info01".
// The
// caller frees it with gfx::FreePatData.
gfx::CPatData* MakeWindowPatterns();

// A dot face, "grpdat/Network/dot_face/face_chr%03d_%dp.bmp": a 46 x 48
// 8-bit BMP (rows padded to 48 bytes, bottom-up) of a head and shoulders in
// the demo fighters' palette indexes (1 body, 2 trim, 3 skin, 4 dark; 0
// clear), so the character's own palettes colour it. Side 2 looks the
// other way; each character has its own hair.
inline constexpr int32_t kDotFaceWidth = 46;
inline constexpr int32_t kDotFaceHeight = 48;
std::vector<uint8_t> MakeDotFaceBmp(int32_t chara, int32_t side);

// A profile picture, "grpdat/Network/new/prof_chr/prof_chr%03d": the dot
// face drawn large in the fighter's colours over a backdrop of its body
// colour (the board shows it less its last 18 rows).
inline constexpr int32_t kProfilePictureWidth = 340;
inline constexpr int32_t kProfilePictureHeight = 354;
Picture MakeProfilePicture(int32_t chara);

// A character's large illustration beside the network menus,
// "grpdat/Network/new/net_chr/net_chr%03d.pat": the profile picture as its
// page, half as large again, placed in the cells the illustration's poses
// play (offsets from the screen's centre, where the menus draw it, below
// the header): "face_net000" still at the
// right, the entry 400, 411, 412 sliding in from further right as it fades
// in, the exit 301, 302 sliding back out as it fades, the turn 001, 002
// towards the focus 100 left of the centre, the way back 111, 112. The
// caller frees it with gfx::FreePatData.
inline constexpr int32_t kIllustStillX = 330;
inline constexpr int32_t kIllustFocusX = -120;
inline constexpr int32_t kIllustY = 100;
gfx::CPatData* MakeIllustrationPatterns(int32_t chara);

}  // namespace netsheets
