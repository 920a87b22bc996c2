// Headless pictures of the setting pages in the demo data set's fonts and
// system sheets: the keyboard page after a key was rebound and the pad page
// with one joined player, each against a reference kept beside this test
// (quarter size). After a meant change, regenerate them with:
//   GFX_WRITE_REFERENCE=1 build/test/tests/screens/screens_tests --gtest_filter='SettingPictures*'
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gfx/bmfont.h"
#include "gfx/image_codec.h"
#include "options/option_texts.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_text.h"
#include "scene/pani_drawer.h"
#include "scene/sys_window.h"
#include "screens/setting_screens.h"
#include "screens_fixture.h"
#include "support/reference_image.h"

using namespace screens;
using namespace gfx;
using namespace core;
using namespace scene;

namespace {



class SettingPictures : public screenstest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(device_.Start());
    SetDataRoot(GAME_DATA_ROOT);
    // The message font and the guide font.
    gfx::LoadBMFont("grpdat/Font/NewCezanne-B_22.fnt", 0, 0, 0);
    gfx::LoadBMFont("grpdat/Font/RodinCattleya-B_16.fnt", 0, 3, 3);
    ASSERT_TRUE(gfx::GetBMFont(0) != nullptr && gfx::GetBMFont(0)->IsLoaded());
    ASSERT_TRUE(gfx::GetBMFont(3) != nullptr && gfx::GetBMFont(3)->IsLoaded());
    SetGlyphTextDrawList(gfx::GetDefaultDrawList());
    KeyGuide_ResetAll();
    SysWindowTextures_Load();
    // The pages' words from the demo data, whatever root an earlier test
    // of this process read them from.
    options::ReleaseOptionTexts();
    options::EnsureOptionTexts();
  }
  void TearDown() override {
    SysWindowTextures_Release();
    SetGlyphTextDrawList(nullptr);
    gfx::UnloadBMFont(3);
    gfx::UnloadBMFont(0);
    SetDataRoot(".");
    device_.Stop();
    ScreenTest::TearDown();
  }
  template <typename Screen>
  static void Tap(Screen& s, int key) {
    Frame({key});
    s.Update();
    Frame({});
    s.Update();
  }
  template <typename Screen>
  static std::vector<uint32_t> Picture(Screen& s) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    s.Draw();
    return gfx::QuarterSize(screenstest::HeadlessDevice::RenderScreen());
  }
  screenstest::HeadlessDevice device_;
};

TEST_F(SettingPictures, KeyboardPage) {
  CKeyboardSetCS screen(data_);
  screen.InitPageOptions();
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  ASSERT_EQ(screen.state(), SettingScreenBase::kRunning);
  // Zoomed in, then "A" rebound to Q and the cursor left on "B".
  for (int i = 0; i < 4; ++i) {
    Frame({});
    screen.Update();
  }
  for (int i = 0; i < 4; ++i) Tap(screen, kDown);
  Tap(screen, kDecideKey);
  Tap(screen, 'Q');
  Tap(screen, kDown);
  EXPECT_EQ(gfx::CompareWithReference(Picture(screen), std::string(GAME_SOURCE_DIR) + "/tests/screens/data/key_page.png"), 0);
}

TEST_F(SettingPictures, PadPage) {
  CPadSetCS screen(data_);
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  ASSERT_EQ(screen.state(), SettingScreenBase::kRunning);
  for (int i = 0; i < 4; ++i) {
    Frame({});
    screen.Update();
  }
  // Player 1 on the keyboard pad: slot 2 cleared by holding right (the
  // cursor starts on "leave").
  Tap(screen, kDown);
  Tap(screen, kDown);
  Tap(screen, kDown);
  for (int i = 0; i < 16; ++i) {
    Frame({kRight});
    screen.Update();
  }
  Frame({});
  screen.Update();
  EXPECT_EQ(static_cast<OptionControllerHost*>(screen.page())->page()->Value(0, 2), -1);
  EXPECT_EQ(gfx::CompareWithReference(Picture(screen), std::string(GAME_SOURCE_DIR) + "/tests/screens/data/pad_page.png"), 0);
}

}  // namespace
