// The main menu from the plain start, driven by scripted pads (--pads): the
// start-up leads to the title and a press there to the menu, each entry
// reached leads to its scene and cancel comes back (the network menu's,
// once its question is answered, through the title, as online play
// ends); and the pictures of the title
// and the menu.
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
constexpr int kMenuGuideBandTop = 170;

TEST(MainMenuRun, EachEntryLeadsToItsSceneAndCancelComesBack) {
  const std::string dir = MakeTempDir("main_menu");
  // Every choice waits 40 frames: the 12-frame fade-out, the next scene's
  // entry, and on the way back the menu's load and 12-frame fade-in; the
  // controller panel takes longer.
  const std::string pads = WritePadsFile(dir, std::string(kSkipBootPads) +
                                     "60 5 5     # the title loads and waits\n"
                                     "1 5A 5     # a press on the title: the main menu\n"
                                     "46 5 5     # the title's fade, then the menu fades in\n"
                                     "1 5A 5     # single play: its grid\n"
                                     "40 5 5\n"
                                     "1 5B 5     # back\n"
                                     "40 5 5\n"
                                     "1 2 5      # down to versus\n"
                                     "10 5 5\n"
                                     "1 2 5      # down to replay\n"
                                     "10 5 5\n"
                                     "1 5A 5\n"
                                     "40 5 5\n"
                                     "1 5B 5     # the replay menu asks first\n"
                                     "20 5 5\n"
                                     "1 8 5      # up to yes\n"
                                     "10 5 5\n"
                                     "1 5A 5\n"
                                     "40 5 5\n"
                                     "1 2 5      # the cursor was kept: down to network\n"
                                     "10 5 5\n"
                                     "1 5A 5     # signs in (offline here) to its top menu\n"
                                     "? network top menu open\n"
                                     "50 5 5\n"
                                     "1 5B 5     # cancel asks whether to leave online play\n"
                                     "20 5 5\n"
                                     "1 5A 5     # yes: the title\n"
                                     "130 5 5\n"
                                     "1 5B 5     # any button there: back to the menu\n"
                                     "56 5 5\n"
                                     "1 2 5      # practice\n"
                                     "10 5 5\n"
                                     "1 5A 5     # its sub-menu opens on training\n"
                                     "10 5 5\n"
                                     "1 5A 5     # training asks for the controllers\n"
                                     "180 5 5    # the panel loads its pictures on a thread: time to spare\n"
                                     "1 4 5      # pad 0 takes player 1's side\n"
                                     "20 5 5\n"
                                     "1 5A 5     # decided: the panel pauses, closes, then the select\n"
                                     "190 5 5    # the select reads input from its 120th frame\n"
                                     "1 5B 5     # its exit question\n"
                                     "30 5 5\n"
                                     "1 8 5      # up to accept\n"
                                     "10 5 5\n"
                                     "1 5A 5     # leave: the title\n"
                                     "40 5 5\n"
                                     "1 5B 5     # any button there: back to the menu\n"
                                     "56 5 5     # the title's fade, then the menu's\n"
                                     "1 5B 5     # cancel at the top: the title\n"
                                     "40 5 5\n"
                                     "1 5B 5\n"
                                     "56 5 5\n"
                                     "1 5C 5     # the quick-training button\n"
                                     "40 5 5\n"
                                     "$\n");
  // The sign-in takes the time it takes: the run ends with its script,
  // and the frame count only bounds it.
  const GameRun run =
      RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--pads", pads,
               "--scene-log", dir + "/scenes.txt", "--frames", AfterBoot("2400")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Every entry's scene in turn, and back to the main menu or the title.
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 47, 5, 46, 5, 49, 3, 5, 24, 3, 5, 3, 5, 24})) << scenes;
  EXPECT_EQ(BattleLines(scenes), (std::vector<std::string>{})) << scenes;
  EXPECT_EQ(NotBuiltScenesReached(run.err), std::vector<int>{}) << run.err;
}

TEST(MainMenuRun, BadPadScriptIsRefusedBeforeAnythingStarts) {
  const std::string dir = MakeTempDir("main_menu_bad");
  const std::string pads = WritePadsFile(dir, "30 5 5\n1 5X 5\n");
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
}

// Four pictures of one run: the start-up's catalogue dialog, the first boot
// logo fully shown, the title waiting for a press (its backdrop, the name
// plate, the prompt and the version label), then the menu with the versus
// sub-menu open (backgrounds, the labels, the cursors, the help line and the
// key guide). After a meant change, rewrite the pictures and look at them
// before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='*MainMenuRun.Picture*'
TEST(MainMenuRun, PicturesOfTheStartTheTitleAndTheVersusSubMenuMatchTheReferences) {
  const std::string dir = MakeTempDir("main_menu_picture");
  const std::string pads = WritePadsFile(dir, std::string(kSkipBootPads) + "60 5 5\n1 5A 5\n46 5 5\n1 2 5\n10 5 5\n1 5A 5\n");
  // The dialog holds frames 2 to 100 or so, the first logo is whole from
  // its 30th frame (about frame 140) until the press at 190 ends it.
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads,
                               "--print-screen-at", "50,165," + AfterBoot("55,146"), "--frames", AfterBoot("148")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto quarter_shot = [&](const char* name, std::vector<uint32_t>* small) {
    const std::string bmp = ReadWholeFile(dir + "/ScreenShot/" + name);
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << name;
    ASSERT_EQ(shot.width, 1280u);
    ASSERT_EQ(shot.height, 720u);
    *small = gfx::QuarterSize(shot.pixels);
  };
  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/";
  std::vector<uint32_t> start;
  quarter_shot("00000000.bmp", &start);
  EXPECT_EQ(gfx::CompareWithReference(start, data + "start_content_dialog.png"), 0);
  quarter_shot("00000001.bmp", &start);
  EXPECT_EQ(gfx::CompareWithReference(start, data + "boot_first_logo.png"), 0);
  std::vector<uint32_t> title;
  quarter_shot("00000002.bmp", &title);
  EXPECT_EQ(gfx::CompareWithReference(title, std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/title_waiting.png"), 0);
  std::vector<uint32_t> small;
  quarter_shot("00000003.bmp", &small);
  // The key guide at the foot turns between pad and keyboard glyphs on a
  // four-second clock of its own, so its band is left out of the picture.
  for (size_t i = static_cast<size_t>(kMenuGuideBandTop) * gfx::kRefW; i < small.size(); ++i) small[i] = 0xFF000000u;
  EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/main_menu_versus.png"),
            0);
}

}  // namespace
