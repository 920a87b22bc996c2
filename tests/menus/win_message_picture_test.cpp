// A versus win message as a player sees it over the win demo: demo_a's
// second message from the demo data set, its inline pictures from the
// picture font and a line strip under its second line, drawn whole, must
// match the reference picture kept beside this test (quarter size). After
// a meant change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/menus/menus_tests --gtest_filter='WinMessagePicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/reference_image.h"
#include "gfx/bmfont.h"
#include "gfx/font_texture.h"
#include "menus/win_demo.h"
#include "talk/message_config.h"

namespace {

using namespace menus;

class WinMessagePicture : public gfx::GfxDeviceTest {};

TEST_F(WinMessagePicture, DemoAsSecondVersusMessageShowsItsPicturesAndStrip) {
  gfx::DemoDataRoot demo;
  gfx::CreateTextDrawList();
  talk::LoadStartUpMessageConfigs();
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_18.fnt", 0, 0, 0), 1);
  CSceneWinDemo_St& s = WinDemoStatus();
  s = CSceneWinDemo_St{};
  s.Winner = "demo_a";
  s.WinnerNum = 0;
  s.loser = 1;
  s.message_preset = 1;
  CScene_WinDemo& d = WinDemo();
  d.message_given = 1;  // message 1, as the gallery gives it
  d.Setup(kWinDemoNormal, false);
  ASSERT_EQ(d.message_number, 1);
  ASSERT_EQ(d.message.text_lines.size(), 2u);
  ASSERT_NE(d.texture.image_font.texture, nullptr) << "the picture font is missing";
  ASSERT_NE(d.texture.line_picture, nullptr) << "the line strips are missing";
  d.CreateWinMessageTexture();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  d.texture.Draw(-1);
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/menus/data/win_message_demo_a.png"),
            0);
  WinDemoScene_Finalize(false);
  WinDemo().message_kind = 0;
  s = CSceneWinDemo_St{};
  gfx::UnloadAllBMFonts();
  gfx::ReleaseTextDrawList();
  talk::UnloadAllMessageConfigs();
}

}  // namespace
