// The title from the plain start: left alone it runs the demonstration
// (not built yet: its screen says so), and its picture. That a press there
// leads to the main menu is the main menu run's own first step.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../gfx/reference_image.h"
#include "gfx/image_codec.h"
#include "run_game.h"

namespace {

std::string TitleRunWritePads(const std::string& dir, const std::string& text) {
  const std::string path = dir + "/pads.txt";
  std::ofstream(path) << text;
  return path;
}

std::string TitleRunReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TitleRun, LeftAloneTheTitleRunsTheDemonstration) {
  const std::string dir = MakeTempDir("title_idle");
  // The title waits 1,801 frames once it is interactive, then fades out
  // over 16: a few frames of loading on top.
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--pads",
                               TitleRunWritePads(dir, "1900 5 5\n"), "--frames", "1900"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("scene 32: The demonstration battle is not built yet"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("title: cannot load"), std::string::npos) << run.err;
}

// The title waiting for a press: its backdrop, the name plate, the prompt
// and the version label. After a meant change, rewrite the picture and look
// at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='*TitleRun.Picture*'
TEST(TitleRun, PictureOfTheWaitingTitleMatchesTheReference) {
  const std::string dir = MakeTempDir("title_picture");
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads",
                               TitleRunWritePads(dir, "40 5 5\n"), "--print-screen-at", "30", "--frames", "32"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string bmp = TitleRunReadFile(dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot));
  ASSERT_EQ(shot.width, 1280u);
  ASSERT_EQ(shot.height, 720u);
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/title_waiting.png"),
            0);
}

}  // namespace
