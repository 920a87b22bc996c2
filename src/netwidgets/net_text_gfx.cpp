/*
 * Carries out the text engine's measuring and drawing with the bitmap fonts, the glyph-text
 * renderer and a grade icon sheet. Bitmap font calls look their slot up first and do nothing, or
 * return a fallback value, when no loaded font is there. Scales and spacing live in the shared
 * font object, so a measure or draw changes them for that one call and then restores them.
 */
#include "netwidgets/net_text_gfx.h"

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/glyph_text.h"
#include "scene/sys_window.h"

namespace netwidgets {

namespace {

// Network text reaches fonts 0..9 only; -1 is the current font.
gfx::CBMFont* FontOf(int32_t slot) {
  if (slot < -1 || slot > 9) return nullptr;
  gfx::CBMFont* font = gfx::GetBMFont(slot);
  return font && font->IsLoaded() ? font : nullptr;
}

// Sets a font's scales and letter spacing for one call and puts them back.
class FontCallScope {
 public:
  // The font must not be null, so callers test it first. The old values are saved in the
  // initialiser list, before the body overwrites them.
  FontCallScope(gfx::CBMFont* font, int32_t scale_x, int32_t scale_y, bool tight)
      : font_(font), x_(font->draw_scale_x), y_(font->draw_scale_y), spacing_(font->spacing) {
    font_->draw_scale_x = scale_x;
    font_->draw_scale_y = scale_y;
    if (tight) font_->spacing = -2;
  }
  ~FontCallScope() {
    font_->draw_scale_x = x_;
    font_->draw_scale_y = y_;
    font_->spacing = spacing_;
  }
  // A copy would restore the font a second time, perhaps over values set since.
  FontCallScope(const FontCallScope&) = delete;
  FontCallScope& operator=(const FontCallScope&) = delete;

 private:
  gfx::CBMFont* font_;
  int32_t x_, y_, spacing_;
};

}  // namespace

bool GfxNetTextFonts::HasFont(int32_t slot) const { return FontOf(slot) != nullptr; }

int32_t GfxNetTextFonts::BaseHeight(int32_t slot) const {
  gfx::CBMFont* font = FontOf(slot);
  return font ? font->line_height : 0;
}

int32_t GfxNetTextFonts::Language() const {
  gfx::CBMFont* font = FontOf(0);
  // 9 lies above the language codes 0 to 8, so a missing font 0 reads as no language.
  return font ? font->kind_ : 9;
}

int32_t GfxNetTextFonts::MeasureFont(int32_t slot, const char* text, int32_t scale_x, int32_t scale_y, bool tight) {
  gfx::CBMFont* font = FontOf(slot);
  if (!font || !text) return 0;
  FontCallScope scope(font, scale_x, scale_y, tight);
  // The width is computed before the scope ends, so it uses the scales of this call.
  return static_cast<int32_t>(font->GetTextWidth(text));
}

void GfxNetTextFonts::DrawFont(gfx::CDrawList* list, int32_t slot, uint8_t align, int32_t x, int32_t y,
                               const char* text, uint32_t colour, int32_t layer, int32_t scale_x, int32_t scale_y,
                               bool tight) {
  gfx::CBMFont* font = FontOf(slot);
  if (!font || !text) return;
  FontCallScope scope(font, scale_x, scale_y, tight);
  if (align == kAlignCentre) font->DrawTextCentered(list, x, y, text, colour, layer);
  else if (align == kAlignRight) font->DrawTextRight(list, x, y, text, colour, layer);
  else font->DrawText(list, x, y, text, colour, layer);
}

int32_t GfxNetTextFonts::MeasureGlyph(const char* text, int32_t scale_x, int32_t scale_y, int32_t slot) {
  if (!text) return 0;
  return static_cast<int32_t>(scene::MeasureGlyphText(text, scale_x, scale_y, slot));
}

void GfxNetTextFonts::DrawGlyph(gfx::CDrawList* list, uint8_t align, int32_t x, int32_t y, const char* text,
                                uint32_t colour, int32_t layer, bool outline, int32_t scale_x, int32_t scale_y,
                                int32_t slot) {
  if (!text) return;
  int32_t draw_x = x;
  // The renderer is given a left edge, so alignment is worked out here: at x 100 a text 51 wide
  // starts at 75 when centred (51 / 2 rounds down to 25) and at 49 when right-aligned.
  if (align == kAlignCentre) draw_x = x - MeasureGlyph(text, scale_x, scale_y, slot) / 2;
  else if (align == kAlignRight) draw_x = x - MeasureGlyph(text, scale_x, scale_y, slot);
  // The renderer takes the list for this segment only.
  scene::SetGlyphTextDrawList(list);
  scene::DrawGlyphTextAligned(draw_x, y, text, scene::GetGuideIconTexture(), colour, layer, outline, scale_x, scale_y,
                              slot);
  scene::SetGlyphTextDrawList(nullptr);
}

void GfxNetTextFonts::DrawGradeIcon(gfx::CDrawList* list, int32_t k, int32_t x, int32_t y, uint32_t colour,
                                    int32_t layer) {
  if (!iconSheet_ || k < 0 || k >= kGradeTagCount) return;
  // Icons sit eight to a row, starting 32 pixels down the sheet: icon 7 is read from (224, 32),
  // icon 9 from (32, 64).
  gfx::DrawTexQuad(list, iconSheet_, x, y, 32, 32, 32 * (k % 8), 32 + 32 * (k / 8), 32, 32, colour, 0, layer, 1);
}

std::string GfxNetTextFonts::ReplaceWords(const char* text) {
  std::string out;
  if (!text) return out;
  gfx::CBMFont* font = FontOf(-1);
  int32_t kind = font ? font->kind_ : -1;
  const char* p = text;
  while (*p) {
    const char* replacement = nullptr;
    int32_t consumed = scene::MatchReplaceWord(p, &replacement);
    // A match of no length is not taken, since p would never advance. The replacement goes
    // straight to the output and is not itself searched for words.
    if (consumed > 0 && replacement) {
      out += replacement;
      p += consumed;
      continue;
    }
    // A two-byte character is copied whole, so its second byte is never tested as the start of a
    // word. A lead byte right before the NUL is copied alone, which keeps p from stepping past the
    // end.
    if (gfx::IsLeadByte(static_cast<uint8_t>(p[0]), kind) && p[1] != '\0') {
      out.append(p, 2);
      p += 2;
    } else {
      out += *p++;
    }
  }
  return out;
}

void GfxNetTextFonts::SetTypedTextMode(bool on) {
  // Both switches lie outside this object and stay as set until changed again, so a caller that
  // turns the mode on has to turn it off.
  scene::SetGlyphTagsDisabled(on);
  gfx::SetReplaceSuspended(on);
}

}  // namespace netwidgets
