// The key sheet: one 32 x 32 picture per keyboard key (97 cells, rows from
// y 224 of the keycap sheet). While the key guide shows keyboard keys, the
// glyph text draws the keys bound to a button tag from it instead of the
// button picture; measuring counts the room the keys take.
#pragma once

#include <cstdint>

#include "gfx/dx_texture.h"

namespace gfx {
class CDrawList;
}

namespace scene {

inline constexpr int32_t kKeyCellCount = 97;  // cells 0..96; above: no picture

// One key cell centred at (cx, cy) at the scales in percent; a cell above 96
// is a 1 x 1 cell at source (0, 0).
void DrawGlyphImageCell(gfx::CDrawList* list, int32_t cx, int32_t cy, int32_t xScale, int32_t yScale, int32_t cell,
                        gfx::DxTexHandle keySheet, uint32_t colour, int32_t priority);

// The tallest (widest) key cell bound to a tag glyph in either keyboard
// block: 1 for a key without a picture, 0 when no key is bound.
int32_t GetKeyGlyphMaxHeight(int32_t glyph);
// (GetKeyGlyphMaxWidth of the glyph measure answers this while the sheet is
// loaded.)
int32_t KeySheet_MaxCellWidth(int32_t glyph);

// Offsets that centre a button glyph over the largest key picture of the
// same tag: (glyph size - key maximum) / 2.
int32_t GetGlyphKeyOffsetX(int32_t glyph);
int32_t GetGlyphKeyOffsetY(int32_t glyph);
// False for the registered and trademark signs (18, 19, 20): they are never
// replaced by keys.
bool CanGlyphShowKeys(int32_t glyph);
inline constexpr int32_t kGlyphDefaultScale = 100;

// The key sheet in use (the keycap sheet of the system sheets), or null.
gfx::DxTexHandle GetKeySheet();

// The key cells bound to a glyph in keyboard block 0 or 1 by the players'
// key configuration (input/keyboard_bindings.h), ended by -1 (shared
// buffer).
const int32_t* KeySheet_CellsForGlyph(int32_t glyph, int32_t block);

// The glyph text's key drawer: the cells bound to a glyph in keyboard block
// `block` (0 or 1) one after another from pen x, centred on the text's
// middle line y; answers the room they took (0 without the key sheet).
int32_t KeySheet_DrawCells(int32_t glyph, int32_t block, int32_t x, int32_t y, uint32_t colour, int32_t priority,
                           bool outline);
// The room KeySheet_DrawCells takes for the glyph in that block, drawing
// nothing.
int32_t KeySheet_RunWidth(int32_t glyph, int32_t block);

}  // namespace scene
