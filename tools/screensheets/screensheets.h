// Pictures of the setting screens and the controller select panel, drawn
// from flat shapes: the menu cursor (six cells "Cursor_00".."Cursor_05"),
// the controller panel sheet and the two controller sheets.
#pragma once

#include <cstdint>
#include <vector>

namespace gfx { struct CPatData; }

namespace screensheets {

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> argb;  // row-major A8R8G8B8
};

// A pulsing arrow, one cell per frame of the cursor animation.
gfx::CPatData* MakeSettingCursorPicture();
// "sys_controller00": the two side frames (448 x 352 at (0, 0)), the two
// side labels (384 x 48 at (0, 352) and (0, 400)) and the arrows (64 x 64 at
// (0, 448) left and (64, 448) right).
Picture MakeControllerPanelSheet();
// "sys_controller_ps4" / "sys_controller_steam": the controller 256 x 160
// at (0, 0) and, decided, at (0, 160); pad labels 160 x 48 at (256, 48 x pad)
// and the free-side label at (256, 192); pad tags 48 x 16 at (416, 16 x pad).
Picture MakeControllerSheet(bool playstation_style);

}  // namespace screensheets
