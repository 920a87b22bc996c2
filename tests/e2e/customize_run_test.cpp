// The customisation entry from the plain start, driven by scripted pads: the
// main menu's customise entry opens the custom colour editor over the colour
// edit preview; a part chosen and its colour stepped, the preview points at
// where the part shows and its swatches show the fighter's colours; decide
// keeps the row and goes back to the menu. After a meant change, rewrite the
// picture and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='CustomizeRun*'
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../gfx/reference_image.h"
#include "gfx/image_codec.h"
#include "run_game.h"

namespace {

TEST(CustomizeRun, TheColourEditorShowsThePreviewAndDecideGoesBackToTheMenu) {
  const std::string dir = MakeTempDir("customize");
  const std::string pads = dir + "/pads.txt";
  std::ofstream(pads) << std::string(kSkipBootPads) +
                             "60 5 5     # the title loads and waits\n"
                             "1 5A 5     # a press on the title: the main menu\n"
                             "46 5 5\n"
                             "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
                             "1 2 5      # down five rows to customise\n"
                             "10 5 5\n"
                             "1 5A 5\n"
                             "40 5 5     # the fade, then the editor and its preview's loader\n"
                             "1 2 5      # part 1\n"
                             "10 5 5\n"
                             "1 6 5      # its colour one step on\n"
                             "10 5 5\n"
                             "1 5A 5     # kept: back to the menu\n"
                             "40 5 5\n";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads,
                               "--print-screen-at", AfterBoot("224"), "--frames", AfterBoot("266")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("scene 45: The customisation is not built yet; its custom colour editor stands in"),
            std::string::npos)
      << run.err;
  std::ifstream in(dir + "/ScreenShot/00000000.bmp", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string bmp = bytes.str();
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot));
  ASSERT_EQ(shot.width, 1280u);
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/customize_colour_edit.png"),
            0);
}

}  // namespace
