// Public header of src/scene (namespace scene).
// Drawing glyph text: font characters, button pictures for tags ("%OK%")
// from the caller's glyph sheet, keyboard keys while the key guide shows
// them, replaced words ("<key>") and line breaks of 24 pixels.
#pragma once

#include <cstdint>

#include "gfx/dx_texture.h"

namespace gfx {
class CBMFont;
class CDrawList;
}  // namespace gfx

namespace scene {

// The list the characters go to (null: the default list).
void SetGlyphTextDrawList(gfx::CDrawList* list);
gfx::CDrawList* GetGlyphTextDrawList();
// A fixed baseline offset instead of the one centred on the font's height.
void SetGlyphTextBaseline(bool enabled, int32_t value);

// Draws text at pen (x, y) with `font`; *width receives the last line's
// width. The scales only reach nested replacements.
void DrawGlyphText(int32_t x, int32_t y, const char* text, gfx::DxTexHandle sheet, uint32_t colour, int32_t priority,
                   gfx::CBMFont* font, uint32_t* width, bool outline, int32_t xScale, int32_t yScale,
                   int32_t fontIndex);
// The font of a slot (-1 the default, an empty slot falls back to slot 0;
// nothing without a font) at the given scales for the call.
void DrawGlyphTextAligned(int32_t x, int32_t y, const char* text, gfx::DxTexHandle sheet, uint32_t colour,
                          int32_t priority, bool outline, int32_t xScale, int32_t yScale, int32_t fontIndex);

}  // namespace scene
