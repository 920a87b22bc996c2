// A font backend that measures every byte 10 pixels wide at scale 100 (8
// when tight) and records what it is asked to draw.
#pragma once

#include <string>
#include <vector>

#include "netwidgets/net_text.h"

// Text layout can be tested with exact numbers here: widths come from string length and horizontal
// scale alone, and each draw call appends one FakeDraw to a shared list in call order. Nothing in
// the class empties that list, so records add up until the test clears it.
struct FakeDraw {
  std::string what;  // "font", "glyph", "icon"
  int32_t x = 0, y = 0;
  std::string text;
  int32_t icon = -1;
  uint32_t colour = 0;
  int32_t slot = 0;
};

class FakeNetTextFonts final : public netwidgets::NetTextFonts {
 public:
  bool HasFont(int32_t slot) const override { return slot >= 0 && slot <= 4; }
  // Slot 3 keeps its height of 24 whatever a test puts in base0.
  int32_t BaseHeight(int32_t slot) const override { return slot == 3 ? 24 : base0; }
  int32_t Language() const override { return language; }
  int32_t MeasureFont(int32_t, const char* text, int32_t scale_x, int32_t, bool tight) override {
    // Multiplies before dividing, so rounding down happens once: "abc" at scale 50 gives 3 * 10 *
    // 50 / 100 = 15, or 12 when tight.
    return static_cast<int32_t>(std::string(text).size()) * (tight ? 8 : 10) * scale_x / 100;
  }
  void DrawFont(gfx::CDrawList*, int32_t slot, uint8_t, int32_t x, int32_t y, const char* text, uint32_t colour,
                int32_t, int32_t, int32_t, bool) override {
    draws.push_back({"font", x, y, text, -1, colour, slot});
  }
  int32_t MeasureGlyph(const char* text, int32_t scale_x, int32_t, int32_t) override {
    return static_cast<int32_t>(std::string(text).size()) * 10 * scale_x / 100;
  }
  void DrawGlyph(gfx::CDrawList*, uint8_t, int32_t x, int32_t y, const char* text, uint32_t colour, int32_t, bool,
                 int32_t, int32_t, int32_t slot) override {
    draws.push_back({"glyph", x, y, text, -1, colour, slot});
  }
  void DrawGradeIcon(gfx::CDrawList*, int32_t k, int32_t x, int32_t y, uint32_t colour, int32_t) override {
    // The icon number goes in `icon`, which text draws leave at -1.
    draws.push_back({"icon", x, y, "", k, colour, 0});
  }
  std::string ReplaceWords(const char* text) override { return text; }
  void SetTypedTextMode(bool on) override { typed = on; }

  int32_t base0 = 30;
  int32_t language = 0;
  bool typed = false;
  std::vector<FakeDraw> draws;
};
