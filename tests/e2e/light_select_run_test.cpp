// The single-player modes from the plain start, driven by scripted pads
// (--pads): the single-player menu's arcade start goes through the light
// character select (scene 42, a few black frames) and the arcade menu to
// the VS screen and the first battle of the route.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

namespace {

std::string LightRunWrite(const std::string& dir, const std::string& text) {
  const std::string path = dir + "/pads.txt";
  std::ofstream(path) << text;
  return path;
}

std::string LightRunRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// demo_a's arcade, started from its option page: the menu fades out and
// the light select runs from frame 245 after the title, once the page's
// closing zoom (four frames) is over.
const std::string kToTheArcade = std::string(kSkipBootPads) +
                                 "60 5 5     # the title loads and waits\n"
                                 "1 5A 5     # a press there: the main menu\n"
                                 "46 5 5     # the title's fade, then the menu fades in\n"
                                 "1 5A 5     # single play\n"
                                 "40 5 5     # the grid loads and fades in\n"
                                 "1 5A 5     # demo_a\n"
                                 "70 5 5     # the mode list slides in\n"
                                 "1 5A 5     # arcade: its option page\n"
                                 "6 5 5\n"
                                 "1 5A 5     # its start item\n";

// The arcade battle's pause menu offers the way back to the single-player
// menu and the restart: the first (two up from continue) asks and is kept
// from with cancel; the restart (one more up) asks too (accept/cancel
// starts on cancel: up, then decide accepts) and starts the match again
// from the light select.
constexpr const char* kArcadePauseItems =
    "1 5P 5     # pause\n"
    "20 5 5\n"
    "1 8 5\n10 5 5\n1 8 5\n10 5 5\n"
    "1 5A 5     # the single-player menu?\n"
    "20 5 5\n"
    "1 5B 5     # no\n"
    "20 5 5\n"
    "1 8 5\n10 5 5\n"
    "1 5A 5     # restart?\n"
    "20 5 5\n"
    "1 8 5\n10 5 5\n"
    "1 5A 5     # accepted\n"
    "40 5 5\n";

// The light select's picture is the black screen a player sees between the
// menu and the opening talk; the second is demo_a's opening talk, told in
// the battle held for it; the third is the route's first battle going
// black after a press skipped its entrances. After a meant change, rewrite it and look at it
// before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='*LightSelectRun.*'
TEST(LightSelectRun, ArcadeFromTheSingleMenuReachesTheRoutesFirstBattle) {
  const std::string dir = MakeTempDir("light_select_arcade");
  const std::string pads = LightRunWrite(dir, kToTheArcade +
                                                  "130 5 5    # the light select, the arcade menu, the opening talk's pass\n"
                                                  "40 5 5     # demo_a's opening talk types its page and waits\n"
                                                  "1 5A 5     # read: the VS screen's pass\n"
                                                  "63 5 5\n"
                                                  "1 5A 5     # the player skips the VS screen\n"
                                                  "37 5 5     # the battle's first frames: the entrances\n"
                                                  "1 5C 5     # an attack button skips them\n"
                                                  "300 5 5\n" +
                                                  kArcadePauseItems);
  const std::string sums = dir + "/sums.txt";
  // --verbose: the battle log on stderr names the match it prepares.
  // --seed: the opponent's entrance draws from the battle's generator.
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--verbose", "--seed", "7", "--pads", pads,
                               "--checksums", sums, "--print-screen-at", AfterBoot("246,388,512"), "--frames", AfterBoot("970"),
                               "--scene-log", dir + "/scenes.txt"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("scene 42:"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("light character select:"), std::string::npos) << run.err;
  // The battle preparation names the match: the player's pick in its menu
  // colour against the route's first opponent.
  const size_t match = run.err.find("] Demo Fighter A [0] vs Demo Fighter B [");
  EXPECT_NE(match, std::string::npos) << run.err;
  // The route's battle began: its checksum lines from the first frame on,
  // on the route's stage with its music (the route names none: the
  // opponent's theme, demo_b's music 1).
  const std::string lines = LightRunRead(sums);
  ASSERT_FALSE(lines.empty()) << "no battle started\n" << run.err;
  EXPECT_EQ(lines.rfind("1 ", 0), 0u) << lines.substr(0, 80);
  EXPECT_NE(run.out.find("battle start: stage 1, music 1\n"), std::string::npos) << run.out;
  const std::string scenes = LightRunRead(dir + "/scenes.txt");
  EXPECT_EQ(PauseLines(scenes), (std::vector<std::string>{"pause open mode 1", "pause asks 13", "pause back",
                                                          "pause asks 14", "pause back", "pause closed ID_RESTART"}))
      << scenes;
  // The opening talk's pass held its battle for the talk, which led on to
  // the VS screen's pass and the route's battle; the restart plays the
  // match again from the light select, through the arcade menu and the
  // opening talk's pass.
  const std::vector<int> path = ScenePath(scenes);
  ASSERT_GE(path.size(), 11u) << scenes;
  EXPECT_EQ(std::vector<int>(path.begin() + 5, path.begin() + 11), (std::vector<int>{42, 6, 15, 1, 15, 1})) << scenes;
  const auto restart = std::find(path.begin() + 6, path.end(), 42);
  ASSERT_NE(restart, path.end()) << scenes;
  EXPECT_EQ(std::vector<int>(restart, std::min(restart + 3, path.end())), (std::vector<int>{42, 6, 15})) << scenes;
  // One battle fought: the talk's pass hosts no fight of its own.
  EXPECT_EQ(scenes.find("battle start"), scenes.rfind("battle start")) << scenes;

  const std::string bmp = LightRunRead(dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot));
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/light_select_black.png"),
            0);
  // The opening talk over its held battle: demo_a's page, read whole.
  const std::string talk_shot = LightRunRead(dir + "/ScreenShot/00000001.bmp");
  gfx::DecodedImage talk;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(talk_shot.data()), talk_shot.size(), &talk));
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(talk.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/intro_opening_talk.png"),
            0);
  // Halfway into the skip's black, the fighters still in their entrances.
  const std::string skip = LightRunRead(dir + "/ScreenShot/00000002.bmp");
  gfx::DecodedImage skipping;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(skip.data()), skip.size(), &skipping));
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(skipping.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/intro_entrance_skip.png"),
            0);
}

}  // namespace
