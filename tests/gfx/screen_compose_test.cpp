// Composition, brightness and screenshots.
#include "gfx/screen_compose.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gfx/image_codec.h"
#include "support/gfx_fixture.h"

namespace gfx {
namespace {

// Checks how the screen texture reaches the back buffer and how it is saved as a picture file.
// Quads queued by DrawColorQuad are drawn into the screen texture by RenderScreen;
// DrawFrameOverlay then queues the composite described by CompositeParams, RenderFrameOverlay
// draws it, and ReadSurface fetches the pixels to compare. That order matters, as the composite
// shows what the screen texture holds by then. The screenshot cases set a request that the next
// TakeScreenshotIfRequested consumes, writing under a root folder that belongs to the running
// test.
TEST(Brightness, LevelsGiveThePartsGreyAndAdditiveColours) {
  struct Case {
    int32_t level;
    uint32_t diffuse, additive;
  };
  // Levels 0 to 4 raise the diffuse grey from 153 to 255 in steps of 25 or 26. From level 5 the
  // diffuse stays white and every additive byte, the top one included, grows by 9 a level: 9, 18,
  // 27.
  const Case cases[] = {{0, 0xFF999999u, 0}, {1, 0xFFB2B2B2u, 0}, {2, 0xFFCCCCCCu, 0}, {3, 0xFFE5E5E5u, 0},
                        {4, 0xFFFFFFFFu, 0}, {5, 0xFFFFFFFFu, 0x09090909u}, {6, 0xFFFFFFFFu, 0x12121212u},
                        {7, 0xFFFFFFFFu, 0x1B1B1B1Bu}};
  for (const auto& c : cases) {
    uint32_t d = 0, a = 0;
    BrightnessColours(c.level, &d, &a);
    EXPECT_EQ(d, c.diffuse) << c.level;
    EXPECT_EQ(a, c.additive) << c.level;
  }
}

class ComposeTest : public GfxDeviceTest {
 protected:
  // Fills the screen texture with grey 0x80 and composes it 1:1 onto a
  // back buffer of 1280 x 720.
  std::vector<uint32_t> Compose(int32_t brightness) {
    // A Direct3D back buffer changes its size only through a device reset, so the device is marked
    // lost and reset before anything is queued.
    SetBackBufferSize(1280, 720);
    GetD3DDevice()->MarkLost();
    DxApp_WaitAndPresent(0);
    // gtest's ASSERT macros return without a value and cannot be used in a helper that returns
    // pixels; EXPECT records the failure and carries on.
    EXPECT_EQ(ResetD3DDevice(), 1);
    DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u, 0, 0);
    RenderScreen();
    CompositeParams p;
    p.brightness = brightness;
    DrawFrameOverlay(p);
    RenderFrameOverlay();
    std::vector<uint32_t> px;
    EXPECT_TRUE(GetD3DDevice()->ReadSurface(GetD3DBackBuffer(), &px));
    return px;
  }
};

TEST_F(ComposeTest, BrightnessZeroDimsToGrey153) {
  auto px = Compose(0);
  // 0x80 x 153 / 255 = 76.8: the GPU rounds.
  EXPECT_EQ(px[640 * 1280 / 2] & 0xFFFFFF, 0x4D4D4Du);
}

TEST_F(ComposeTest, BrightnessSevenAddsTwentySeven) {
  auto px = Compose(7);
  EXPECT_EQ(px[100] & 0xFFFFFF, 0x9B9B9Bu);  // 0x80 + 27
}

TEST_F(ComposeTest, BrightnessFourShowsTheScreenPixelForPixel) {
  // The plain composite is a copy: every pixel of the back buffer is the
  // screen's, edges and corners included, bars' clear or not.
  for (const uint8_t clear : {0, 1}) {
    SetBackBufferSize(1280, 720);
    GetD3DDevice()->MarkLost();
    DxApp_WaitAndPresent(0);
    ASSERT_EQ(ResetD3DDevice(), 1);
    // Four different corner colours make a gradient, so a shifted or scaled copy would show up as
    // differing pixels.
    DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u, 0, 0);
    // Single red and green pixels in opposite corners would be blended or lost if sampling were
    // half a texel off.
    DrawColorQuad(nullptr, 0, 0, 1, 1, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 1, 0);
    DrawColorQuad(nullptr, 1279, 719, 1, 1, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 1, 0);
    RenderScreen();
    CompositeParams p;
    p.clear = clear;
    DrawFrameOverlay(p);
    RenderFrameOverlay();
    std::vector<uint32_t> screen, shown;
    ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(GetCurrentScreenTexture()), &screen));
    ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetD3DBackBuffer(), &shown));
    ASSERT_EQ(shown.size(), screen.size());
    size_t differ = 0;
    // Forcing alpha to 0xFF on both sides limits the comparison to red, green and blue.
    for (size_t i = 0; i < shown.size(); ++i) differ += (shown[i] | 0xFF000000u) != (screen[i] | 0xFF000000u);
    EXPECT_EQ(differ, 0u) << "clear " << int{clear};
    // Two blank surfaces would also compare equal; the corner marks prove that the drawing
    // arrived.
    EXPECT_EQ(shown[0] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(shown.back() & 0xFFFFFFu, 0x00FF00u);
  }
}

TEST_F(ComposeTest, FittedDestinationLeavesBlackBars) {
  SetBackBufferSize(1280, 960);
  GetD3DDevice()->MarkLost();
  DxApp_WaitAndPresent(0);
  ASSERT_EQ(ResetD3DDevice(), 1);
  DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
  RenderScreen();
  CompositeParams p;
  p.dst_y = 120;  // 16:9 in 4:3: 720 rows centred
  p.linear = 1;
  DrawFrameOverlay(p);
  RenderFrameOverlay();
  std::vector<uint32_t> px;
  ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetD3DBackBuffer(), &px));
  // The picture covers rows 120 to 839, so rows 10 and 950 lie in the bars and row 480 inside the
  // picture.
  EXPECT_EQ(px[10 * 1280 + 640], 0xFF000000u);
  EXPECT_EQ(px[480 * 1280 + 640], 0xFFFFFFFFu);
  EXPECT_EQ(px[950 * 1280 + 640], 0xFF000000u);
}

class ScreenshotTest : public GfxDeviceTest {
 protected:
  void SetUp() override {
    GfxDeviceTest::SetUp();
    // A folder named after the test keeps the file numbers of one case from shifting those of
    // another.
    root_ = std::filesystem::path(GAME_BINARY_DIR) / "screenshot_test" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an interrupted run would make the numbering start above 0.
    std::filesystem::remove_all(root_);
    SetScreenshotRoot(root_.string());
  }
  void TearDown() override {
    std::filesystem::remove_all(root_);
    // The root outlives the fixture, so it is put back for later tests.
    SetScreenshotRoot(".");
    GfxDeviceTest::TearDown();
  }
  std::filesystem::path root_;
};

TEST_F(ScreenshotTest, NamesCountUpAndReuseAFreedNumber) {
  std::string path;
  ASSERT_TRUE(MakeScreenshotPath(&path));
  EXPECT_EQ(std::filesystem::path(path).filename(), "00000000.bmp");
  // The call only picks a name; the file has to exist before the next call moves on. An ofstream
  // makes no folders, so this also relies on ScreenShot being there already.
  std::ofstream(path).put('x');
  ASSERT_TRUE(MakeScreenshotPath(&path));
  std::ofstream(path).put('x');
  ASSERT_TRUE(MakeScreenshotPath(&path));
  EXPECT_EQ(std::filesystem::path(path).filename(), "00000002.bmp");
  std::filesystem::remove(root_ / "ScreenShot" / "00000000.bmp");
  // Only 00000001.bmp exists now, and the lowest free number wins over the one after the highest.
  ASSERT_TRUE(MakeScreenshotPath(&path));
  EXPECT_EQ(std::filesystem::path(path).filename(), "00000000.bmp");
}

TEST_F(ScreenshotTest, PrintScreenWritesTheScreenAsABmp) {
  DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0, 0);
  DrawColorQuad(nullptr, 0, 0, 10, 10, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 1, 0);
  RenderMainScene();
  RequestScreenshot();
  TakeScreenshotIfRequested();
  EXPECT_FALSE(IsScreenshotRequested());
  RequestScreenshot();
  TakeScreenshotIfRequested();
  std::ifstream in(root_ / "ScreenShot" / "00000000.bmp", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 14 bytes of file header and 40 of info header precede the pixels. A row is 1280 * 3 = 3840
  // bytes, already a multiple of 4, so no padding is added.
  ASSERT_EQ(bytes.size(), 54u + 1280u * 720u * 3u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(bytes[28], 24);
  DecodedImage image;
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), &image));
  EXPECT_EQ(image.width, 1280u);
  EXPECT_EQ(image.height, 720u);
  // The red square was drawn at the top left, so finding it at index 0 shows the rows come back
  // top first. Pixel (20, 20) is outside the 10 x 10 square and stays blue.
  EXPECT_EQ(image.pixels[0], 0xFFFF0000u);
  EXPECT_EQ(image.pixels[20 * 1280 + 20], 0xFF0000FFu);
  EXPECT_TRUE(std::filesystem::exists(root_ / "ScreenShot" / "00000001.bmp"));
  CDrawList::Reset(GetDefaultDrawList());
}

}  // namespace
}  // namespace gfx
