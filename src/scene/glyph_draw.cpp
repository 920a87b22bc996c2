/*
 * Walks a string and sends its parts to a draw list, moving a pen to the right as it goes. At each
 * position it tries a button tag, then a line break, a replaced word and a space, and otherwise
 * draws a character of one or two bytes. Both public drawing calls end in Draw, which calls itself
 * for replacement text; the aligned one first picks the font and sets its scales. The target list
 * and the baseline override are shared by the whole file and stay in force for later calls until
 * they are set again.
 */
#include "scene/glyph_draw.h"

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "scene/glyph_measure.h"
#include "scene/glyph_text.h"
#include "scene/key_sheet.h"

namespace scene {

namespace {

gfx::CDrawList* g_list = nullptr;
bool g_baseline_set = false;
int32_t g_baseline = 0;

// Stops words that name each other from recursing forever. At the limit the replacement is skipped
// but its "<key>" is still consumed. Measuring uses the same limit, so both expand equally deep.
constexpr int kMaxReplaceDepth = 8;
constexpr int32_t kOutline[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// These glyphs keep their sheet picture even while the guide shows keys.
bool AlwaysFromSheet(int32_t glyph) { return glyph == 18 || glyph == 19 || glyph == 20 || glyph == 25 || glyph == 26; }

gfx::CBMFont* FontOf(int32_t index) {
  gfx::CBMFont* f = gfx::GetBMFont(index);
  return f != nullptr ? f : gfx::GetBMFont(0);
}

void Draw(int32_t x, int32_t y, const char* text, gfx::DxTexHandle sheet, uint32_t colour, int32_t priority,
          gfx::CBMFont* font, uint32_t* width, bool outline, int32_t xs, int32_t ys, int32_t fontIndex, int depth) {
  if (width != nullptr) *width = 0;
  if (text == nullptr) return;
  // Without an override, the font is centred in the 24-pixel line: a scaled height of 18 gives an
  // offset of 3, a height of 30 gives -3. The height comes from the slot fontIndex, not from
  // `font`.
  int32_t b = g_baseline_set ? g_baseline : 0;
  if (!g_baseline_set) {
    gfx::CBMFont* sizing = FontOf(fontIndex);
    if (sizing != nullptr) b = (24 - sizing->GetScaledLineHeight()) / 2;
  }
  const bool latin = font != nullptr && font->IsKind5To8();
  int32_t pen = x;
  const int32_t line_x = x;
  const char* p = text;
  while (*p != '\0') {
    size_t tag_length = 0;
    const int32_t glyph = ParseGlyphTag(p, latin, &tag_length);
    if (glyph >= 0 && tag_length > 0) {
      const int32_t display = GetKeyGuideDisplay();
      // Display 1 or 2 selects keyboard block 0 or 1, hence the minus one; y + 12 is the middle of
      // the 24-pixel line.
      if (!AlwaysFromSheet(glyph) && display != 0) {
        pen += KeySheet_DrawCells(glyph, display - 1, pen, y + 12, colour, priority, outline);
      } else if (sheet != nullptr) {
        const GlyphRect* r = GetGlyphRect(glyph);
        if (r != nullptr) {
          // Centres the picture on the line: a height of 32 starts at y - 4, a height of 46 at y -
          // 11.
          const int32_t top = y + 12 - r->height / 2;
          gfx::DrawTexQuad(g_list, sheet, pen, top, r->width, r->height, r->source_x, r->source_y, r->width,
                           r->height, colour, 0, priority, 1);
          if (outline)
            for (const auto& o : kOutline)
              gfx::DrawTexQuad(g_list, sheet, pen + o[0], top + o[1], r->width, r->height, r->source_x, r->source_y,
                               r->width, r->height, 0, 0, priority, 1);
          pen += r->width;
        }
      }
      // The tag is consumed even when nothing could be drawn for it, so its letters do not show up
      // as text.
      p += tag_length;
      continue;
    }
    if (p[0] == '\n' || (p[0] == '\r' && p[1] == '\n')) {
      pen = line_x;
      y += 24;
      p += p[0] == '\n' ? 1 : 2;
      continue;
    }
    if (p[0] == '<') {
      const char* replacement = nullptr;
      const int32_t matched = MatchReplaceWord(p, &replacement);
      if (matched > 0) {
        if (replacement != nullptr && depth < kMaxReplaceDepth) {
          uint32_t nested = 0;
          Draw(pen, y, replacement, sheet, colour, priority, font, &nested, outline, xs, ys, fontIndex, depth + 1);
          pen += static_cast<int32_t>(nested);
        }
        p += matched;
        continue;
      }
      // An unknown word's '<' is drawn as a character.
    }
    if (p[0] == ' ') {
      if (font != nullptr) pen += static_cast<int32_t>(font->GetTextWidth(" "));
      ++p;
      continue;
    }
    const uint8_t byte = static_cast<uint8_t>(p[0]);
    char character[3] = {p[0], '\0', '\0'};
    size_t length = 1;
    // Outside the latin kinds, a byte that is not printable ASCII takes the next byte with it as
    // one character. The test of p[1] keeps a lone last byte from carrying the walk past the
    // terminator.
    if (!(latin || (byte >= 0x21 && byte <= 0x7E)) && p[1] != '\0') {
      character[1] = p[1];
      length = 2;
    }
    if (font != nullptr) {
      font->DrawText(g_list, pen, y + b, character, colour, priority);
      pen += static_cast<int32_t>(font->GetTextWidth(character));
    }
    p += length;
  }
  if (width != nullptr) *width = static_cast<uint32_t>(pen - line_x);
}

}  // namespace

void SetGlyphTextDrawList(gfx::CDrawList* list) { g_list = list; }
gfx::CDrawList* GetGlyphTextDrawList() { return g_list; }
void SetGlyphTextBaseline(bool enabled, int32_t value) {
  g_baseline_set = enabled;
  g_baseline = value;
}

void DrawGlyphText(int32_t x, int32_t y, const char* text, gfx::DxTexHandle sheet, uint32_t colour, int32_t priority,
                   gfx::CBMFont* font, uint32_t* width, bool outline, int32_t xScale, int32_t yScale,
                   int32_t fontIndex) {
  Draw(x, y, text, sheet, colour, priority, font, width, outline, xScale, yScale, fontIndex, 0);
}

void DrawGlyphTextAligned(int32_t x, int32_t y, const char* text, gfx::DxTexHandle sheet, uint32_t colour,
                          int32_t priority, bool outline, int32_t xScale, int32_t yScale, int32_t fontIndex) {
  gfx::CBMFont* font = FontOf(fontIndex);
  if (font == nullptr) return;
  // The scales live in the font object itself, so the old ones are put back for its other users.
  const int32_t old_x = font->draw_scale_x, old_y = font->draw_scale_y;
  font->draw_scale_x = xScale == -1 ? 100 : xScale;
  font->draw_scale_y = yScale == -1 ? 100 : yScale;
  uint32_t width = 0;
  DrawGlyphText(x, y, text, sheet, colour, priority, font, &width, outline, xScale, yScale, fontIndex);
  font->draw_scale_x = old_x;
  font->draw_scale_y = old_y;
}

}  // namespace scene
