// The character select's pictures and its icon list, drawn from flat shapes
// and the debug font: the screen's cut file "grpdat/CSel/csel00.pat"
// (backdrop, title, intro, time, colour window frames and arrows, the grid
// icons with their cursors and name plates), each fighter's face file
// "grpdat/CSel/chara/cs_chrNNN.pat", the random cell's "cs__.pat", and the
// icon list "grpdat/CSel/CSelAnim.ini" that places the icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/image_codec.h"

namespace gfx { struct CPatData; }

namespace menusheets {

// One grid icon: its character number (99 the random cell), its label and
// colour, and the centre of its cell on the screen.
struct CSelIcon {
  int32_t number = 0;
  std::string label;
  uint32_t coat = 0xFF808080u;
  int32_t x = 640, y = 225;
  int32_t delay = 0;
};
// The demo grid: demo_a, the random cell, demo_b.
std::vector<CSelIcon> DemoCSelIcons();
gfx::CPatData* MakeCSelScreen(const std::vector<CSelIcon>& icons);
gfx::CPatData* MakeCSelFace(const CSelIcon& icon);
gfx::CPatData* MakeCSelRandomFace();
// The icon list's text (CR LF ends).
std::string MakeCSelAnimIni(const std::vector<CSelIcon>& icons);

// The stage and music select: the thumbnail sheets (8 x 3 cells of
// 128 x 336; sheet 0 holds thumbnails 0-23 with the demo floor's first,
// sheet 1 those from 24; the random entry's sheet its one cell), the
// ignore marks (64 x 64 for a stage, 32 x 32 for a music row) and the
// panel's cut file "stage_select00.pat" (backdrop, glowing bands, the
// stage arrows and the music arrows), drawn about the screen's middle.
gfx::DecodedImage MakeStageThumbSheet(int32_t sheet, const std::vector<std::string>& names);
gfx::DecodedImage MakeStageRandomThumb();
gfx::DecodedImage MakeStageIgnoreMark(int32_t size);
gfx::CPatData* MakeStageSelectPanel();

}  // namespace menusheets
