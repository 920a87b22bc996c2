// The widget kit's windows and notice bar in each of their states, as a
// player sees them, from the demo set's own pattern files, tables, font
// and button-glyph sheet (which gives the strip style its background):
//   opening: the message window three frames into its slide, the notice
//            bar's header line sliding down with its text;
//   shown:   the match window with its two lines, the information box and
//            a short strip-style notice on its strip piece;
//   closing: the message window sliding back out; beside it a notice too
//            long for the screen, scrolling along the full-width strip
//            (a bar that is closing draws nothing at all).
// A grey-blue backdrop lies behind them, so that the strip's and the
// windows' translucent fills show.
// Each must match its reference picture beside this test (quarter size).
// After a meant change, rewrite them and look at them before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='NetWidgetStatesPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_widget_set.h"
#include "netwidgets/net_windows.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

struct NoDelay final : NetInputDelaySource {
  uint8_t InputDelay() const override { return 0; }
};

class NetWidgetStatesPicture : public gfx::GfxDeviceTest {
 protected:
  void SetUp() override {
    gfx::GfxDeviceTest::SetUp();
    ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0), 1);
    scene::SysWindowTextures_Load();
    ASSERT_NE(scene::GetGuideIconTexture(), nullptr) << "the strip needs the button-glyph sheet";
    set_.resources.StepList() = {1, 2, 3, 15, 18, 20};
    testing::internal::CaptureStderr();
    set_.resources.LoadInCaller(false, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
  void TearDown() override {
    set_.resources.ResetAll();
    scene::SysWindowTextures_Release();
    gfx::UnloadAllBMFonts();
    gfx::GfxDeviceTest::TearDown();
  }
  CNoticeBar MakeBar() { return CNoticeBar(set_.text, quads_, set_.textCells, delay_, scene::GetGuideIconTexture); }
  void Expect(const char* name) {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
    const std::vector<uint32_t> screen = RenderScreen();
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                        std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/" + name),
              0)
        << name;
  }

  gfx::DemoDataRoot demo_;
  AudioMenuMusic music_;
  PlainNetMenuResourceHost host_;
  GfxPictureSource pictures_;
  NetworkWidgetSet set_{music_, host_, pictures_};
  NoDelay delay_;
  GfxQuadSink quads_;
};

TEST_F(NetWidgetStatesPicture, Opening) {
  CNetworkMessageWindow message(set_.text, set_.resources);
  message.Open(2, "A player joined the room.", "%OK% Show their card", 500);
  // Its text steps in as it is drawn: three frames, the last one kept.
  for (int i = 0; i < 3; ++i) {
    message.Update();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    message.Draw();
  }
  EXPECT_EQ(message.textStep(), 3);
  CNoticeBar bar = MakeBar();
  bar.OpenTextWithHeader("Looking for rooms", "Player Match");
  for (int i = 0; i < 3; ++i) bar.Update();
  bar.Draw();
  Expect("net_widgets_opening.png");
  message.Release();
}

TEST_F(NetWidgetStatesPicture, Shown) {
  CMatchWindow match(set_.text, set_.resources, set_.textCells);
  match.Open("An opponent was found.", "The battle starts soon.", "", 300);
  for (int i = 0; i < 10; ++i) match.Update();
  match.Draw(false);
  CNetworkInfoWindow info(set_.text, set_.resources, set_.textCells, set_.csvTables);
  info.Open(0, 2, 0);
  info.Update();
  info.Draw(400);
  CNoticeBar bar = MakeBar();
  bar.OpenText("Choose a room to join");
  bar.SkipAnimation();
  bar.Draw();
  Expect("net_widgets_shown.png");
  info.Close();
}

TEST_F(NetWidgetStatesPicture, Closing) {
  CNetworkMessageWindow message(set_.text, set_.resources);
  message.Open(0, "The room was closed by its owner.", nullptr, 500);
  for (int i = 0; i < 12; ++i) {
    message.Update();
    message.Draw();
  }
  message.RequestClose();
  for (int i = 0; i < 3; ++i) message.Update();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  message.Draw();
  CNoticeBar bar = MakeBar();
  bar.OpenText(
      "A notice longer than the screen is wide waits at the left for a while and then scrolls along the strip, "
      "one pixel a frame, until it has been read to its end and starts again from the right-hand side");
  bar.SkipAnimation();
  // It holds at the left for 120 frames, then scrolls a pixel a frame.
  for (int i = 0; i < 400; ++i) bar.Update();
  bar.Draw();
  Expect("net_widgets_closing.png");
  message.Release();
}

}  // namespace
}  // namespace netwidgets
