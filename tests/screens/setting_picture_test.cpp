// Headless pictures of the setting pages in the demo data set's fonts and
// system sheets: the keyboard page after a key was rebound and the pad page
// with one joined player, each against a reference kept beside this test
// (quarter size). After a meant change, regenerate them with:
//   GFX_WRITE_REFERENCE=1 build/test/tests/screens/screens_tests --gtest_filter='SettingPictures*'
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gfx/bmfont.h"
#include "gfx/chara_textures.h"
#include "gfx/image_codec.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_text.h"
#include "scene/pani_drawer.h"
#include "scene/sys_window.h"
#include "screens/setting_screens.h"
#include "screens_fixture.h"

namespace {

constexpr int kRefW = 320, kRefH = 180;

std::vector<uint32_t> QuarterSize(const std::vector<uint32_t>& px) {
  std::vector<uint32_t> small(static_cast<size_t>(kRefW) * kRefH);
  for (int y = 0; y < kRefH; ++y)
    for (int x = 0; x < kRefW; ++x)
      small[static_cast<size_t>(y) * kRefW + x] = px[static_cast<size_t>(y * 4 + 1) * 1280 + x * 4 + 1];
  return small;
}

// Pixels differing by more than 2 in any channel from the reference; -1
// without a usable reference.
int CompareWithReference(const std::vector<uint32_t>& small, const std::string& name) {
  const std::string path = std::string(GAME_SOURCE_DIR) + "/tests/screens/data/" + name;
  if (std::getenv("GFX_WRITE_REFERENCE")) {
    const std::vector<uint8_t> png = gfx::EncodePng(kRefW, kRefH, small.data());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gfx::DecodedImage ref;
  if (!gfx::DecodePng(bytes.data(), bytes.size(), &ref) || ref.width != static_cast<uint32_t>(kRefW) ||
      ref.height != static_cast<uint32_t>(kRefH)) {
    ADD_FAILURE() << "no usable reference " << path;
    return -1;
  }
  int differing = 0;
  for (size_t i = 0; i < small.size(); ++i) {
    for (int s = 0; s < 32; s += 8) {
      const int d = static_cast<int>((small[i] >> s) & 255) - static_cast<int>((ref.pixels[i] >> s) & 255);
      if (std::abs(d) > 2) {
        ++differing;
        break;
      }
    }
  }
  return differing;
}

class SettingPictures : public screenstest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(device_.Start());
    InstallCharaTextureSeams();
    SetDataRoot(GAME_DATA_ROOT);
    // The message font and the guide font.
    gfx::LoadBMFont("grpdat/Font/NewCezanne-B_22.fnt", 0, 0, 0);
    gfx::LoadBMFont("grpdat/Font/RodinCattleya-B_16.fnt", 0, 3, 3);
    ASSERT_TRUE(gfx::GetBMFont(0) != nullptr && gfx::GetBMFont(0)->IsLoaded());
    ASSERT_TRUE(gfx::GetBMFont(3) != nullptr && gfx::GetBMFont(3)->IsLoaded());
    SetGlyphTextDrawList(gfx::GetDefaultDrawList());
    KeyGuide_ResetAll();
    InstallPartAnimeDrawer();
    SysWindowTextures_Load();
  }
  void TearDown() override {
    SysWindowTextures_Release();
    PaniPart_SetDrawHook(nullptr, nullptr);
    SetGlyphTextDrawList(nullptr);
    gfx::UnloadBMFont(3);
    gfx::UnloadBMFont(0);
    RemoveCharaTextureSeams();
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
    return QuarterSize(screenstest::HeadlessDevice::RenderScreen());
  }
  screenstest::HeadlessDevice device_;
};

TEST_F(SettingPictures, KeyboardPage) {
  CKeyboardSetCS screen;
  screen.InitPageOptions();
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  ASSERT_EQ(screen.state(), SettingScreenBase::kRunning);
  // Zoomed in, then "A" rebound to Q and the cursor left on "B".
  for (int i = 0; i < 4; ++i) Tap(screen, kDown);
  Tap(screen, kDecideKey);
  Tap(screen, 'Q');
  Tap(screen, kDown);
  EXPECT_EQ(CompareWithReference(Picture(screen), "key_page.png"), 0);
}

TEST_F(SettingPictures, PadPage) {
  CPadSetCS screen;
  ASSERT_TRUE(screen.StartLoad());
  WaitLoaded(screen);
  ASSERT_EQ(screen.state(), SettingScreenBase::kRunning);
  for (int i = 0; i < 4; ++i) {
    Frame({});
    screen.Update();
  }
  // Player 1 on the keyboard pad: slot 2 cleared by holding right.
  Tap(screen, kDown);
  Tap(screen, kDown);
  for (int i = 0; i < 16; ++i) {
    Frame({kRight});
    screen.Update();
  }
  Frame({});
  screen.Update();
  EXPECT_EQ(static_cast<PadBindingPage*>(screen.page())->value(0, 2), -1);
  EXPECT_EQ(CompareWithReference(Picture(screen), "pad_page.png"), 0);
}

}  // namespace
