// The single-player menu from the plain start, driven by scripted pads
// (--pads): the main menu's single play opens the character grid and a
// fighter picked there the mode list, whose modes start from it. The story
// episodes are played from it in talk_run_test.cpp.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

namespace {

// The key guide's band in the quarter-size picture (y 680 and below).
constexpr int kSingleGuideBandTop = 170;

// From the title to the single-player menu's grid, ready for input.
const std::string kToTheGrid = std::string(kSkipBootPads) +
                               "60 5 5     # the title loads and waits\n"
                               "1 5A 5     # a press there: the main menu\n"
                               "46 5 5     # the title's fade, then the menu fades in\n"
                               "1 5A 5     # single play\n"
                               "40 5 5     # the main menu's fade, the grid loads and fades in\n";

// One run: the grid with demo_b under the cursor (the backdrop, the icons
// and the cursor, the portrait and its name), the mode list of demo_a with
// survival chosen (the bands, the portrait aside, the records panel and the
// mode's description) and demo_a's story episodes over the arcade option
// page (the title, an episode to play, one not reached yet in grey and the
// back item) are pictured; the option page is left with cancel (the
// modes' starts through the light character select are played in
// light_select_run_test.cpp); the lessons open the fighter's challenges and
// come back when they are left; cancel goes back step by step. After a meant change, rewrite the pictures and look at them
// before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='*SingleMenuRun.*'
TEST(SingleMenuRun, ModesStartFromTheMenuAndThePicturesMatchTheReferences) {
  const std::string dir = MakeTempDir("single_menu");
  const std::string pads = WritePadsFile(
      dir, kToTheGrid +
               "1 6 5      # right: demo_b\n"
               "10 5 5     # the grid's picture\n"
               "1 4 5      # left: demo_a\n"
               "6 5 5\n"
               "1 5A 5     # picked: the portrait moves aside, the modes slide in\n"
               "70 5 5\n"
               "1 2 5\n"
               "6 5 5\n"
               "1 2 5\n"
               "6 5 5\n"
               "1 2 5      # survival\n"
               "10 5 5     # the mode list's picture\n"
               "1 5B 5     # cancel: the grid\n"
               "30 5 5\n"
               "1 5B 5     # cancel: the main menu\n"
               "40 5 5\n"
               "1 5A 5     # single play again\n"
               "40 5 5\n"
               "1 5A 5\n"
               "70 5 5\n"
               "1 5A 5     # arcade: its option page\n"
               "6 5 5\n"
               "1 2 5      # down to the character profile, the ninth item\n"
               "1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n"
               "1 2 5\n1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n1 2 5\n1 5 5\n"
               "1 5A 5     # demo_a's story episodes\n"
               "14 5 5     # the episode list's picture\n"
               "1 5B 5     # leaving the list: the option page again\n"
               "14 5 5\n"
               "1 5B 5     # cancel: the mode list again\n"
               "20 5 5\n"
               "1 8 5      # up: back\n"
               "6 5 5\n"
               "1 8 5      # up: the lessons\n"
               "6 5 5\n"
               "1 5A 5     # the lesson launcher: demo_a's challenges\n"
               "20 5 5\n"
               "1 5B 5     # leaving them: the menu's cover closes, the mode list again\n"
               "12 5 5\n"
               "1 5B 5     # cancel: the grid\n"
               "30 5 5\n"
               "1 5B 5     # cancel: the main menu\n"
               "40 5 5\n");
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads, "--print-screen-at",
                               AfterBoot("155,260,482"),
                               "--scene-log", dir + "/scenes.txt", "--frames", AfterBoot("640")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // From the title to the single-player menu, back to the main menu and in
  // again.
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 47, 5, 47, 5})) << scenes;
  EXPECT_EQ(BattleLines(scenes), (std::vector<std::string>{})) << scenes;
  EXPECT_EQ(NotBuiltScenesReached(run.err), std::vector<int>{}) << run.err;
  EXPECT_EQ(run.err.find("single-player menu:"), std::string::npos) << run.err;
  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/";
  const char* names[] = {"00000000.bmp", "00000001.bmp", "00000002.bmp"};
  const char* refs[] = {"single_menu_grid.png", "single_menu_modes.png", "single_menu_episodes.png"};
  for (int i = 0; i < 3; ++i) {
    const std::string bmp = ReadWholeFile(dir + "/ScreenShot/" + names[i]);
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << names[i];
    std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
    // The key guide turns between pad and keyboard glyphs on a clock of its
    // own: its band is left out.
    for (size_t p = static_cast<size_t>(kSingleGuideBandTop) * gfx::kRefW; p < small.size(); ++p) small[p] = 0xFF000000u;
    EXPECT_EQ(gfx::CompareWithReference(small, data + refs[i]), 0) << refs[i];
  }
}

// The modes the other runs leave out, started from the mode list in one
// run (no pictures): demo_a's time attack, its page's start item, the VS
// screen skipped and the entrances too; the pause menu's single play item,
// accepted, leaves the battle for the mode list, and survival, one row
// down, starts the same way. Score attack is started in
// gallery_run_test.cpp, arcade in light_select_run_test.cpp, the story's
// episodes in talk_run_test.cpp and the lessons above.
TEST(SingleMenuRun, TimeAttackAndSurvivalStartFromTheModeList) {
  const std::string dir = MakeTempDir("single_menu_modes");
  const std::string start = "1 5A 5     # its page\n"
                            "10 5 5\n"
                            "1 5A 5     # its start item\n"
                            "130 5 5    # the light select, the arcade menu, the VS screen\n"
                            "1 5A 5     # the VS screen skipped\n";
  std::string pads = kToTheGrid +
                     "1 5A 5     # demo_a\n"
                     "70 5 5\n"
                     "1 2 5\n6 5 5\n1 2 5      # time attack\n"
                     "6 5 5\n" +
                     start +
                     "37 5 5\n"
                     "1 5C 5     # an attack button skips the entrances\n"
                     "150 5 5\n"
                     "1 5P 5     # the pause menu\n"
                     "20 5 5\n";
  for (int i = 0; i < 6; ++i) pads += "1 2 5\n6 5 5\n";
  pads +=
      "1 5A 5     # single play: its question\n"
      "10 5 5\n"
      "1 8 5      # accept\n"
      "6 5 5\n"
      "1 5A 5     # the battle is left for the mode list\n"
      "150 5 5\n"
      "1 2 5      # survival\n"
      "6 5 5\n" +
      start + "60 5 5\n";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--pads",
                               WritePadsFile(dir, pads), "--scene-log", dir + "/scenes.txt", "--frames",
                               AfterBoot("1040")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 47, 42, 6, 15, 1, 3, 47, 42, 6, 15, 1})) << scenes;
  EXPECT_EQ(BattleLines(scenes), (std::vector<std::string>{"battle start demo_a demo_b time-attack",
                                                           "battle end winner none",
                                                           "battle start demo_a demo_a survival"}))
      << scenes;
  // The pause menu's question was asked and accepted, and its single play
  // item closed it.
  EXPECT_EQ(PauseLines(scenes), (std::vector<std::string>{"pause open mode 1", "pause asks 13", "pause back",
                                                          "pause closed ID_SINGLE_PLAY_MENU"}))
      << scenes;
  EXPECT_EQ(NotBuiltScenesReached(run.err), std::vector<int>{}) << run.err;
  // Each mode's arcade menu loaded its hint set, success functions and all,
  // without a word of complaint.
  EXPECT_EQ(run.err.find("lessons:"), std::string::npos) << run.err;
}

}  // namespace
