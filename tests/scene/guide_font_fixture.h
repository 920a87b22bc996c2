// A small bitmap font for the guide lines of the dialog and cursor tests:
// one character, 8 x 8 pixels with a 10-pixel advance; its page is never
// loaded.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/bmfont.h"

// The font, or null when it does not load.
inline gfx::CBMFont* MakeGuideFont(uint32_t character) {
  gfx::BMFontFileData f;
  f.font_size = 20;
  f.font_name = "guide";
  f.line_height = 24;
  f.base = 18;
  f.scale_w = f.scale_h = 64;
  f.pages = {"guide_0.png"};
  gfx::BMFontCharRecord c;
  c.id = character;
  c.width = c.height = 8;
  c.xadvance = 10;
  f.chars = {c};
  const std::vector<uint8_t> bytes = gfx::WriteBMFontFile(f);
  auto* font = new gfx::CBMFont();
  font->kind_ = 5;
  if (font->LoadFromMemory(bytes.data(), bytes.size(), "", false) != 1) {
    delete font;
    return nullptr;
  }
  return font;
}
