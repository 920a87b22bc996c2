// Writers of the system picture sheets: flat shapes, frames and letters laid
// out where the system windows, the glyph text and the key guide cut their
// pieces, and the cut data of the selection cursor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/image_codec.h"

namespace gfx { struct CPatData; }

namespace syssheets {

// The picture of one system sheet (SysSheet numbering of
// scene/sys_window.h); an empty image for a number out of range.
gfx::DecodedImage MakeSheet(int32_t sheet);
// The attract demo's logo ("grpdat/System/demo_logo00.png", 512 x 256),
// shown over a demo battle.
inline constexpr uint32_t kDemoLogoW = 512, kDemoLogoH = 256;
inline constexpr const char* kDemoLogoPath = "grpdat/System/demo_logo00.png";
gfx::DecodedImage MakeDemoLogo();
// The training input display's icons, button patterns and digits.
inline constexpr const char* kMonitorPath = "grpdat/System/monitor.png";
gfx::DecodedImage MakeMonitorSheet();
// The cursor pictures: for every cursor kind the cells "<name>_ac_100" ..
// "_ac_103" (a bar of the kind's width, centred on the cursor position,
// pulsing in brightness) and the bookmark cell "shiori_ac_100".
gfx::CPatData* MakeCursorPicture();
// The lesson menu's background ("grpdat/tutorial/tutorial_bg00.pat"): the
// cells "menu_bg000" to "menu_bg007", each the whole screen.
inline constexpr const char* kTutorialBackgroundPath = "grpdat/tutorial/tutorial_bg00.pat";
gfx::CPatData* MakeTutorialBackground();
// The names of the cursor cells (for tests).
std::vector<std::string> CursorCellNames();

}  // namespace syssheets
