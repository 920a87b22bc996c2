// The game's network text backend (namespace netwidgets): the bitmap fonts
// of the font table, the glyph-text renderer of the scene layer with the
// button-glyph sheet of the current input kind, and the grade icons of the
// network icon sheet (the 32 x 32 cell at (32 (k mod 8), 32 + 32 (k div 8))).
// The sheet is the resource set's, handed in once it has loaded; without it
// the icons take their room and draw nothing. Game thread only.
#pragma once

#include "gfx/dx_texture.h"
#include "netwidgets/net_text.h"

namespace netwidgets {

class GfxNetTextFonts final : public NetTextFonts {
 public:
  void SetIconSheet(gfx::DxTexHandle sheet) { iconSheet_ = sheet; }

  bool HasFont(int32_t slot) const override;
  int32_t BaseHeight(int32_t slot) const override;
  int32_t Language() const override;
  int32_t MeasureFont(int32_t slot, const char* text, int32_t scale_x, int32_t scale_y, bool tight) override;
  void DrawFont(gfx::CDrawList* list, int32_t slot, uint8_t align, int32_t x, int32_t y, const char* text,
                uint32_t colour, int32_t layer, int32_t scale_x, int32_t scale_y, bool tight) override;
  int32_t MeasureGlyph(const char* text, int32_t scale_x, int32_t scale_y, int32_t slot) override;
  void DrawGlyph(gfx::CDrawList* list, uint8_t align, int32_t x, int32_t y, const char* text, uint32_t colour,
                 int32_t layer, bool outline, int32_t scale_x, int32_t scale_y, int32_t slot) override;
  void DrawGradeIcon(gfx::CDrawList* list, int32_t k, int32_t x, int32_t y, uint32_t colour, int32_t layer) override;
  std::string ReplaceWords(const char* text) override;
  void SetTypedTextMode(bool on) override;

 private:
  gfx::DxTexHandle iconSheet_ = nullptr;
};

}  // namespace netwidgets
