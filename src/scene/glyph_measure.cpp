#include "scene/glyph_measure.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/bmfont.h"
#include "gfx/language_font.h"
#include "scene/glyph_text.h"
#include "scene/key_sheet.h"

namespace scene {

namespace {


// Nested replacements are measured too; a list whose words name each other
// must not recurse forever.
constexpr int kMaxMeasureDepth = 8;

uint32_t Measure(const char* text, gfx::CBMFont* font, int depth) {
  if (text == nullptr) return 0;
  const bool latin = font != nullptr && font->IsKind5To8();
  uint32_t width = 0;
  const char* p = text;
  while (*p != '\0') {
    size_t tag_length = 0;
    const int32_t glyph = ParseGlyphTag(p, latin, &tag_length);
    if (glyph >= 0 && tag_length > 0) {
      const GlyphRect* rect = GetGlyphRect(glyph);
      const int32_t button = rect != nullptr ? rect->width : 0;
      // While the guide shows keys, a tag bound to several (W S, W A S D)
      // is drawn key after key: counting only its widest key left the bar
      // short of the line and a centred line off its centre.
      const int32_t display = GetKeyGuideDisplay();
      const int32_t keys = display != 0 && CanGlyphShowKeys(glyph) && glyph != 25 && glyph != 26
                               ? KeySheet_RunWidth(glyph, display - 1)
                               : 0;
      width += static_cast<uint32_t>(std::max({button, GetKeyGlyphMaxWidth(glyph), keys, 0}));
      p += tag_length;
      continue;
    }
    if (*p == '<') {
      const char* replacement = nullptr;
      const int32_t matched = MatchReplaceWord(p, &replacement);
      if (matched > 0) {
        if (replacement != nullptr && depth < kMaxMeasureDepth) width += Measure(replacement, font, depth + 1);
        p += matched;
        continue;
      }
      // A '<' that opens no known word is an ordinary character (moving by
      // the matched length alone would never leave it).
    }
    const uint8_t byte = static_cast<uint8_t>(*p);
    const bool single = latin || (byte >= 0x20 && byte < 0x7F);
    char character[3] = {p[0], '\0', '\0'};
    size_t length = 1;
    if (!single && p[1] != '\0') {
      character[1] = p[1];
      length = 2;
    }
    if (font != nullptr) width += font->GetTextWidth(character);
    p += length;
  }
  return width;
}

}  // namespace

int32_t MatchReplaceWord(const char* text, const char** replacement) {
  if (replacement != nullptr) *replacement = nullptr;
  if (text == nullptr || text[0] != '<' || gfx::g_ReplaceSwitch == 1) return 0;
  const char* close = std::strchr(text + 1, '>');
  if (close == nullptr || close == text + 1) return 0;
  const std::string key(text + 1, close);
  const char* found = gfx::GetGlobalReplaceWords().Find(key.c_str());
  if (found == nullptr) found = gfx::GetKeyGuideReplaceWords().Find(key.c_str());
  if (found == nullptr) return 0;
  if (replacement != nullptr) *replacement = found;
  return static_cast<int32_t>(key.size() + 2);
}

// Keys are drawn only from the key sheet: without it they take no room.
int32_t GetKeyGlyphMaxWidth(int32_t glyph) { return GetKeySheet() != nullptr ? KeySheet_MaxCellWidth(glyph) : 0; }

uint32_t MeasureGlyphText(const char* text, int32_t xScale, int32_t yScale, int32_t font) {
  if (text == nullptr || text[0] == '\0') return 0;
  gfx::CBMFont* f = gfx::GetBMFont(font);
  if (f == nullptr) return Measure(text, nullptr, 0);
  const int32_t old_x = f->draw_scale_x, old_y = f->draw_scale_y;
  f->draw_scale_x = xScale == -1 ? 100 : xScale;
  f->draw_scale_y = yScale == -1 ? 100 : yScale;
  const uint32_t width = Measure(text, f, 0);
  f->draw_scale_x = old_x;
  f->draw_scale_y = old_y;
  return width;
}

}  // namespace scene
