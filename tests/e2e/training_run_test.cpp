// A training battle from the plain start with scripted pads: the main
// menu's quick-training button leads through the select (the player's
// fighter and colour, then the dummy's) and the stage select to the VS
// screen and the battle, where the input display lists what the player's
// fighter was given.
#include <gtest/gtest.h>

#include <string>

#include "../gfx/reference_image.h"
#include "gfx/image_codec.h"
#include "run_game.h"

namespace {

constexpr const char* kToTheTraining =
    "60 5 5     # the title\n"
    "1 5A 5\n"
    "46 5 5\n"
    "1 5C 5     # the menu's quick-training button: the select\n"
    "190 5 5\n"
    "1 5A 5     # the player's fighter\n"
    "20 5 5\n"
    "1 5A 5     # its colour\n"
    "20 5 5\n"
    "1 5A 5     # the dummy\n"
    "20 5 5\n"
    "1 5A 5\n"
    "60 5 5\n"
    "1 5A 5     # the dummy's colour\n"
    "130 5 5\n"
    "1 5A 5     # the stage\n"
    "150 5 5\n"
    "1 5A 5A    # the VS screen skipped\n"
    "300 5 5    # the battle loads and opens\n";

// Forward for half a second, forward-down, forward-down with a button, then
// down with another: the display lists them newest first, each with the
// frames it was held, over the neutral rows before and after.
constexpr const char* kInputs =
    "30 6 5\n"
    "10 3 5\n"
    "1 3A 5\n"
    "12 2C 5\n"
    "30 5 5\n";

// The picture (frame 1093): the training battle with both sides' input
// displays, the player's rows at the left. After a meant change, rewrite
// the picture and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='TrainingRun.*'
TEST(TrainingRun, TheInputDisplayListsWhatThePlayerHeld) {
  const std::string dir = MakeTempDir("training_run");
  const std::string pads = WritePadsFile(dir, std::string(kSkipBootPads) + kToTheTraining + kInputs);
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads,
                               "--print-screen-at", AfterBoot("1093"), "--frames", AfterBoot("1094")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string bmp = ReadWholeFile(dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot));
  ASSERT_EQ(shot.width, 1280u);
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/training_input_display.png"),
            0);
}

}  // namespace
