// The guide glyph sheet where the system sheet load puts it: the button-glyph
// slots of both glyph styles. Null takes it out again.
#pragma once

#include "gfx/dx_texture.h"
#include "scene/sys_window.h"

namespace scene_test {

inline void PutGuideSheet(gfx::DxTexHandle sheet) {
  scene::GetSysWindowSheets().sheets[scene::kSysSheetButtonType1] = sheet;
  scene::GetSysWindowSheets().sheets[scene::kSysSheetButtonType2] = sheet;
}

}  // namespace scene_test
