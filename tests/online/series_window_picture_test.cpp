// What a waiting online matchmaking battle shows over its frame: the
// series-answer window slid in at the right with its text, and the loading
// animation of the battle's wait in the lower right corner, drawn with the
// demo data set's pictures and font, must match the reference picture kept
// beside this test (quarter size). After a meant change, rewrite it and
// look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='SeriesWindowPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/font_texture.h"
#include "online/net_series_window.h"
#include "scene/now_loading.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

namespace {

class SeriesWindowPicture : public gfx::GfxDeviceTest {};

TEST_F(SeriesWindowPicture, TheSlidInWindowAndTheWaitAnimationMatchTheReference) {
  gfx::DemoDataRoot demo;
  gfx::CreateTextDrawList();
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_18.fnt", 0, 0, 0), 1);
  online::SeriesAnswerWindow window;
  scene::CNowLoading loading;
  loading.Load();
  loading.StartShown();
  // Eight frames slide the window all the way in.
  for (int32_t f = 0; f < online::SeriesAnswerWindow::kSlideFrames + 2; ++f) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    window.Draw("SERIES 2 - 0");
    loading.Update();
    loading.Draw();
  }
  ASSERT_TRUE(window.picture_read());
  EXPECT_EQ(window.x_offset(), 0);
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/online/data/series_window_wait.png"),
            0);
  window.Release();
  gfx::UnloadAllBMFonts();
  gfx::ReleaseTextDrawList();
}

}  // namespace
