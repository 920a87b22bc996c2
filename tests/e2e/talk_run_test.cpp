// The demo story from the plain start, driven by scripted pads (--pads): the
// main menu's single play leads to the single-player menu, whose arcade
// option page opens demo_a's story episodes; the first episode plays the
// story's first scene in the talk scene; its pages are read
// with the decide button, and its end hands over to the battle preparation
// (scene 15, which writes the match's line in the battle log). And the
// scene's picture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../gfx/reference_image.h"
#include "gfx/image_codec.h"
#include "run_game.h"

namespace {

std::string TalkRunWritePads(const std::string& dir, const std::string& text) {
  const std::string path = dir + "/pads.txt";
  std::ofstream(path) << text;
  return path;
}

std::string TalkRunReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// To the single-player menu's episode list, then decide: the story starts
// once the list and the menu have faded out.
const std::string kToTheStory = std::string(kSkipBootPads) +
    "60 5 5     # the title loads and waits\n"
    "1 5A 5     # a press there: the main menu\n"
    "46 5 5     # the title's fade, then the menu fades in\n"
    "1 5A 5     # single play\n"
    "40 5 5     # the single-player menu's grid\n"
    "1 5A 5     # demo_a\n"
    "70 5 5     # the mode list slides in\n"
    "1 5A 5     # arcade: its option page\n"
    "6 5 5\n"
    "1 2 5      # down to the character profile, the ninth item\n"
    "1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n"
    "1 2 5\n1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n"
    "1 5A 5     # the story episodes\n"
    "14 5 5\n"
    "1 5A 5     # the first episode\n"
    "24 5 5     # the list and the menu fade out\n";

TEST(TalkRun, TheStorysFirstScenePlaysToItsEnd) {
  const std::string dir = MakeTempDir("talk_story");
  // Every page takes two pushes at most: one shows it whole, one goes on.
  std::string pads = kToTheStory;
  for (int i = 0; i < 14; ++i) pads += "49 5 5\n1 5A 5\n";
  pads += "120 5 5\n";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--pads",
                               TalkRunWritePads(dir, pads), "--frames", AfterBoot("1110")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("talk: cannot load"), std::string::npos) << run.err;
  // Every picture and voice the story names is in the demo data.
  EXPECT_EQ(run.err.find("talk: no picture"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("talk: no sound"), std::string::npos) << run.err;
  // The talk ended with its fade and handed over to the battle preparation
  // (scene 15), which names the match in the battle log.
  EXPECT_NE(run.err.find("] vs "), std::string::npos) << run.err;
}

TEST(TalkRun, WithoutPushesTheSceneWaitsOnItsFirstPage) {
  const std::string dir = MakeTempDir("talk_story_wait");
  const std::string pads = kToTheStory + "400 5 5\n";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--pads",
                               TalkRunWritePads(dir, pads), "--frames", AfterBoot("680")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("scene 15: "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("the VS screen is not built yet"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("] vs "), std::string::npos) << run.err;
}

// The story's first page shown whole: the message band, the speaker's name,
// the two lines and the key-wait mark. After a meant change, rewrite the
// picture and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='*TalkRun.Picture*'
TEST(TalkRun, PictureOfTheFirstPageMatchesTheReference) {
  const std::string dir = MakeTempDir("talk_story_picture");
  const std::string pads = kToTheStory + "80 5 5\n1 5A 5     # the page whole\n20 5 5\n";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads",
                               TalkRunWritePads(dir, pads), "--print-screen-at", AfterBoot("380"), "--frames", AfterBoot("382")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string bmp = TalkRunReadFile(dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot));
  ASSERT_EQ(shot.width, 1280u);
  ASSERT_EQ(shot.height, 720u);
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/talk_story_first_page.png"),
            0);
}

}  // namespace
