// The network menus' windows and notice bar as a player sees them, from the
// demo set's own pattern files, tables and font: a two-line message window
// slid in, the information box with its text, a strip-style notice bar
// with its header line, and a plain-style one composing the input delay. Must match
// the reference picture beside this test (quarter size). After a meant
// change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='NetWindowsPicture*'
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

class NetWindowsPicture : public gfx::GfxDeviceTest {};

struct PictureDelay final : NetInputDelaySource {
  uint8_t InputDelay() const override { return 2; }
};

TEST_F(NetWindowsPicture, MessageMatchInformationAndNotice) {
  gfx::DemoDataRoot demo;
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0), 1);
  AudioMenuMusic music;
  PlainNetMenuResourceHost host;
  GfxPictureSource pictures;
  NetworkWidgetSet set(music, host, pictures);
  set.resources.StepList() = {1, 2, 3, 15, 18, 20};
  testing::internal::CaptureStderr();
  set.resources.LoadInCaller(false, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());

  CNetworkMessageWindow message(set.text, set.resources);
  message.Open(2, "A player joined the room.", "%OK% Show their card", 500);
  for (int i = 0; i < 8; ++i) message.Update();
  // Eight frames slide its text in; only the last frame's drawing is kept.
  for (int i = 0; i < 7; ++i) message.Draw();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  message.Draw();

  CNetworkInfoWindow info(set.text, set.resources, set.textCells, set.csvTables);
  info.Open(0, 1, 0);
  info.Update();
  info.Draw(400);

  PictureDelay delay;
  GfxQuadSink quads;
  CNoticeBar bar(set.text, quads, set.textCells, delay, scene::GetGuideIconTexture);
  bar.OpenTextWithHeader("Searching for an opponent of your grade", "Ranked Match");
  bar.SkipAnimation();
  bar.Draw();
  // A number kind in the plain style, centred above the strip.
  CNoticeBar plain(set.text, quads, set.textCells, delay, scene::GetGuideIconTexture);
  plain.Open(15, 600, false, 2);
  plain.SetPlainX(640);
  plain.SetPlacement(440, 100, 100, 0xFFFFE800);
  plain.SkipAnimation();
  plain.Draw();

  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/net_windows.png"),
            0);
  message.Release();
  info.Close();
  set.resources.ResetAll();
  gfx::UnloadAllBMFonts();
}

}  // namespace
}  // namespace netwidgets

namespace netwidgets {
namespace {

// The plate under a player board title, from the demo set's menu parts:
// its upright mark and its foot line run from where it is drawn 500 to
// the right, on that line; released (or never loaded) it draws nothing.
TEST_F(NetWindowsPicture, ATitlesPlateRunsFromWhereItIsDrawnAndGoesWithItsRelease) {
  gfx::DemoDataRoot demo;
  AudioMenuMusic music;
  PlainNetMenuResourceHost host;
  GfxPictureSource pictures;
  NetworkWidgetSet set(music, host, pictures);
  PlayerInfoParts plate(set.resources);
  EXPECT_FALSE(plate.Draw(100, 200, 10)) << "not loaded";
  plate.Load();
  EXPECT_FALSE(plate.Draw(100, 200, 10)) << "the menu's parts are not there yet";
  set.resources.StepList() = {1, 2, 3, 15, 18, 20};
  set.resources.LoadInCaller(false, false);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  ASSERT_TRUE(plate.Draw(100, 200, 10));
  const std::vector<uint32_t> screen = RenderScreen();
  const auto at = [&](int32_t x, int32_t y) { return screen[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)]; };
  const auto yellow = [](uint32_t c) {
    return ((c >> 16) & 255) > 0x80 && ((c >> 8) & 255) > 0x80 && (c & 255) < 0x40;
  };
  EXPECT_TRUE(yellow(at(102, 194))) << std::hex << at(102, 194);
  EXPECT_TRUE(yellow(at(120, 199))) << std::hex << at(120, 199);
  EXPECT_TRUE(yellow(at(590, 199))) << std::hex << at(590, 199);
  EXPECT_FALSE(yellow(at(610, 199))) << "past its 500";
  EXPECT_FALSE(yellow(at(300, 190))) << "above its line";
  EXPECT_FALSE(yellow(at(90, 199))) << "left of where it is drawn";
  plate.Release();
  EXPECT_FALSE(plate.IsLoaded());
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  EXPECT_FALSE(plate.Draw(100, 200, 10));
  set.resources.ResetAll();
}

}  // namespace
}  // namespace netwidgets
