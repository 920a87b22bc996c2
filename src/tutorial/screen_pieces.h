// src/tutorial (namespace tutorial): the small drawing pieces the lesson
// screens share: a system text that is never null, a plain rectangle and a
// cell of one of the tutorial sheets. Game thread.
#pragma once

#include <cstdint>

#include "core/system_text.h"
#include "gfx/draw_list.h"
#include "scene/sys_window.h"

namespace tutorial {

inline const char* ScreenText(uint32_t n) {
  const char* t = core::GetSystemText(n);
  return t != nullptr ? t : "";
}

inline void ScreenRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 1);
}

// A cell of a tutorial sheet (nothing while the sheet is missing or the
// width is not positive).
inline void SheetCell(int32_t sheet, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
                      int32_t sh, uint32_t colour, int32_t priority) {
  const gfx::DxTexHandle tex = scene::GetSysSheet(sheet);
  if (tex == nullptr || w <= 0) return;
  gfx::DrawTexQuad(nullptr, tex, x, y, w, h, sx, sy, sw, sh, colour, 0, priority, 1);
}
inline void Cell0(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                  uint32_t colour, int32_t priority) {
  SheetCell(scene::kSysSheetTutorial0, x, y, w, h, sx, sy, sw, sh, colour, priority);
}

}  // namespace tutorial
