/*
 * Draws and measures the keyboard keys that stand in for a button glyph. KeySheet_CellsForGlyph
 * looks up the bound cells in the key configuration, and drawing, run width and largest size all
 * walk that list up to its closing -1. The sheet comes from the system sheets; without it, drawing
 * and run width answer 0.
 */
#include "scene/key_sheet.h"

#include <algorithm>

#include "input/keyboard_key_states.h"
#include "gfx/draw_list.h"
#include "input/keyboard_bindings.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/glyph_text.h"
#include "scene/sys_window.h"

namespace scene {

using namespace input;

namespace {

// The players' key configuration: the glyph text shows the keys they play with.
const int32_t* ConfiguredCodes(int32_t block) {
  // A block without a configuration of its own falls back to the default keys.
  const int32_t* codes = KeyboardBindings(block);
  return codes != nullptr ? codes : DefaultKeyboardKeyConfig(block);
}

constexpr int32_t kKeyOutline[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// Takes the maximum over both blocks, so the answer does not depend on which block the guide
// shows. Starting from 0 gives 0 when no key is bound. Each list is walked to its end before the
// next is requested, as they may share a buffer.
template <typename Size>
int32_t LargestBoundCell(int32_t glyph, Size size) {
  int32_t best = 0;
  for (int32_t block = 0; block < 2; ++block)
    for (const int32_t* c = KeySheet_CellsForGlyph(glyph, block); *c != -1; ++c) best = std::max(best, size(*c));
  return best;
}

}  // namespace

int32_t KeySheet_DrawCells(int32_t glyph, int32_t block, int32_t x, int32_t y, uint32_t colour, int32_t priority,
                           bool outline) {
  gfx::DxTexHandle sheet = GetKeySheet();
  if (sheet == nullptr) return 0;
  gfx::CDrawList* list = GetGlyphTextDrawList();
  int32_t pen = x;
  for (const int32_t* c = KeySheet_CellsForGlyph(glyph, block); *c != -1; ++c) {
    const int32_t w = KeyGlyphWidth(*c);
    // The cell drawer wants a centre, the pen is a left edge: two keys 32 wide from x 100 are
    // centred at 116 and 148, and the result is 64.
    const int32_t cx = pen + w / 2;
    DrawGlyphImageCell(list, cx, y, 100, 100, *c, sheet, colour, priority);
    if (outline)
      for (const auto& o : kKeyOutline) DrawGlyphImageCell(list, cx + o[0], y + o[1], 100, 100, *c, sheet, 0, priority);
    pen += w;
  }
  return pen - x;
}

// Must add up the same widths as KeySheet_DrawCells, or measured lines would no longer match drawn
// ones.
int32_t KeySheet_RunWidth(int32_t glyph, int32_t block) {
  if (GetKeySheet() == nullptr) return 0;
  int32_t width = 0;
  for (const int32_t* c = KeySheet_CellsForGlyph(glyph, block); *c != -1; ++c) width += KeyGlyphWidth(*c);
  return width;
}

void DrawGlyphImageCell(gfx::CDrawList* list, int32_t cx, int32_t cy, int32_t xScale, int32_t yScale, int32_t cell,
                        gfx::DxTexHandle keySheet, uint32_t colour, int32_t priority) {
  const int32_t w = KeyGlyphWidth(cell);
  const int32_t h = KeyGlyphHeight(cell);
  // Dividing by 200 takes half of the scaled width: 32 wide at 50 percent starts 8 left of cx and
  // is 16 wide.
  const int32_t left = cx - xScale * w / 200;
  const int32_t top = cy - h / 2;
  gfx::DrawTexQuad(list, keySheet, left, top, xScale * w / 100, yScale * h / 100, KeyGlyphX(cell), KeyGlyphY(cell), w,
                   h, colour, 0, priority, 1);
}

int32_t GetKeyGlyphMaxHeight(int32_t glyph) { return LargestBoundCell(glyph, KeyGlyphHeight); }
int32_t KeySheet_MaxCellWidth(int32_t glyph) { return LargestBoundCell(glyph, KeyGlyphWidth); }

// Negative when the key is wider than the button: with a key 32 wide, a glyph 40 wide gives 4 and
// one 20 wide gives -6.
int32_t GetGlyphKeyOffsetX(int32_t glyph) {
  const GlyphRect* r = GetGlyphRect(glyph);
  return r != nullptr ? (r->width - KeySheet_MaxCellWidth(glyph)) / 2 : 0;
}
int32_t GetGlyphKeyOffsetY(int32_t glyph) {
  const GlyphRect* r = GetGlyphRect(glyph);
  return r != nullptr ? (r->height - GetKeyGlyphMaxHeight(glyph)) / 2 : 0;
}
bool CanGlyphShowKeys(int32_t glyph) { return glyph != 18 && glyph != 19 && glyph != 20; }

gfx::DxTexHandle GetKeySheet() { return GetSysSheet(kSysSheetButtonKeycap); }

const int32_t* KeySheet_CellsForGlyph(int32_t glyph, int32_t block) {
  // An empty list instead of null, so callers can loop without a check.
  static const int32_t kNone[1] = {-1};
  if (block != 0 && block != 1) return kNone;
  const int32_t* codes[2] = {ConfiguredCodes(0), ConfiguredCodes(1)};
  if (codes[block] == nullptr) return kNone;
  return GetKeyCodesForButton(glyph, block, codes);
}

}  // namespace scene
