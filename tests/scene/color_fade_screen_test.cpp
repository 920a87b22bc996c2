// The screen colour fade on a headless screen: half way through a cover the
// screen under it shows at half strength; a finished cover hides it.
#include <gtest/gtest.h>

#include <vector>

#include "support/gfx_fixture.h"
#include "scene/color_fade.h"

using namespace scene;

namespace gfx {
namespace {

class ColorFadeScreenTest : public GfxDeviceTest {
 protected:
  void TearDown() override {
    ScreenFade_Reset();
    GfxDeviceTest::TearDown();
  }
  // A white screen at bucket 0, then the fade over it.
  std::vector<uint32_t> FadedWhiteScreen() {
    DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
    DrawColorFade();
    return RenderScreen();
  }
};

TEST_F(ColorFadeScreenTest, CoverDarkensTheScreenByItsAlpha) {
  ScreenFade_Reset();
  StartColorFade(30);
  EXPECT_EQ(FadedWhiteScreen()[0] & 0xFFFFFFu, 0xFFFFFFu);  // alpha 0: nothing covers
  for (int i = 0; i < 15; ++i) UpdateColorFade();
  std::vector<uint32_t> px = FadedWhiteScreen();
  for (int shift : {0, 8, 16}) {
    const int v = static_cast<int>((At(px, 640, 360) >> shift) & 255);
    EXPECT_NEAR(v, 255 - 127, 2) << shift;
  }
  for (int i = 0; i < 15; ++i) UpdateColorFade();
  px = FadedWhiteScreen();
  EXPECT_EQ(At(px, 0, 0) & 0xFFFFFFu, 0u);
  EXPECT_EQ(At(px, 1279, 719) & 0xFFFFFFu, 0u);
}

}  // namespace
}  // namespace gfx
