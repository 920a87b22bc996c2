// Button pictures of glyph text on a headless screen: the tag's picture is
// cut from its own rectangle of the sheet.
#include <gtest/gtest.h>

#include <vector>

#include "support/gfx_fixture.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_text.h"

using namespace scene;

namespace gfx {
namespace {

constexpr uint32_t kCircle = 0xFFFF0000u, kCross = 0xFF00FF00u, kElsewhere = 0xFF0000FFu;

// A 256 x 256 sheet: the circle picture's cell (glyph 4) red, the cross
// picture's cell (glyph 5) green, everything else blue.
DxTexHandle MarkedSheet() {
  DxTexHandle t = CreateManagedTexture(256, 256, vrk::kFmtA8R8G8B8);
  auto* bits = static_cast<uint8_t*>(LockDxTex(t));
  const GlyphRect circle = *GetGlyphRect(4), cross = *GetGlyphRect(5);
  auto inside = [](const GlyphRect& r, int x, int y) {
    return x >= r.source_x && x < r.source_x + r.width && y >= r.source_y && y < r.source_y + r.height;
  };
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const uint32_t c = inside(circle, x, y) ? kCircle : inside(cross, x, y) ? kCross : kElsewhere;
      vrk::EncodePixel(vrk::kFmtA8R8G8B8, c, bits + (y * 256 + x) * 4);
    }
  }
  UnlockDxTex(t);
  return t;
}

class GlyphDrawScreenTest : public GfxDeviceTest {
 protected:
  void SetUp() override {
    GfxDeviceTest::SetUp();
    SetGlyphTextDrawList(GetDefaultDrawList());
    KeyGuide_ResetAll();
  }
  void TearDown() override {
    SetGlyphTextDrawList(nullptr);
    KeyGuide_ResetAll();
    GfxDeviceTest::TearDown();
  }
};

TEST_F(GlyphDrawScreenTest, OkTagDrawsTheCrossPictureAndCancelTheCircle) {
  DxTexHandle sheet = MarkedSheet();
  uint32_t width = 0;
  DrawGlyphText(100, 200, "%OK%", sheet, 0xFFFFFFFFu, 3, nullptr, &width, false, -1, -1, -1);
  EXPECT_EQ(width, static_cast<uint32_t>(GetGlyphRect(5)->width));
  DrawGlyphText(300, 200, "%CANCEL%", sheet, 0xFFFFFFFFu, 3, nullptr, &width, false, -1, -1, -1);
  const std::vector<uint32_t> px = RenderScreen();
  DeleteDxTexture(sheet);
  // Pictures are centred on y + 12: 32 high from y 196.
  for (int dx : {2, 16, 29}) {
    for (int y : {198, 212, 225}) {
      EXPECT_EQ(At(px, 100 + dx, y), kCross) << dx << "," << y;
      EXPECT_EQ(At(px, 300 + dx, y), kCircle) << dx << "," << y;
    }
  }
  EXPECT_NE(At(px, 100 + 16, 194), kCross);  // nothing above the picture
}

}  // namespace
}  // namespace gfx
