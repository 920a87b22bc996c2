// A training battle from the plain start with scripted pads: the main
// menu's quick-training button leads through the select (the player's
// fighter and colour, then the dummy's) and the stage select to the VS
// screen and the battle, where the input display lists what the player's
// fighter was given. Then the function buttons record the dummy walking
// in and punching, and play it back three times: the dummy's frame-data
// panel shows the punch as the fighter's data defines it. The training
// menu then changes the restart position, which the restart acts on, and
// opens the move list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/reference_image.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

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
    "30 5 5\n"
    "5 5 5\n";

// The player walks up to the dummy. FN1 (E) takes the dummy and, held half
// a second, records it: it steps in (left on the screen) and punches (the
// script's C is the pad button the default button settings give the
// fighters' A); FN1
// pressed and let go ends the recording, and FN2 (F) plays it back, three
// times (each punch hits: the step in makes up for the push back).
constexpr const char* kRecordAndPlay =
    "60 6 5\n"
    "1 5 5\n"
    "40 5E 5\n"
    "1 5 5\n"
    "8 4 5\n"
    "1 5C 5\n"
    "40 5 5\n"
    "2 5E 5\n"
    "20 5 5\n"
    "2 5F 5\n98 5 5\n"
    "2 5F 5\n98 5 5\n"
    "2 5F 5\n98 5 5\n";

// Then the training menu: the pause opens it on its first page, right
// moves the restart position to the next one, the pad's second button (D)
// pops the value picker up over the page and cancel takes it down again;
// decide restarts the battle with the fighters at that position. Paused
// again, three rows down is the move list: the player's fighter's page.
constexpr const char* kMenu =
    "10 5 5\n"
    "1 5P 5     # the training menu\n"
    "20 5 5\n"
    "1 6 5      # the next restart position\n"
    "5 5 5\n"
    "1 5D 5     # its value picker\n"
    "20 5 5\n"
    "1 5B 5\n"
    "15 5 5\n"
    "1 5A 5     # restart there\n"
    "40 5 5\n"
    "1 5P 5\n"
    "20 5 5\n"
    "1 2 5\n2 5 5\n1 2 5\n2 5 5\n1 2 5\n2 5 5\n"
    "1 5A 5     # the move list\n"
    "20 5 5\n"
    "1 5B 5\n"
    "20 5 5\n";

// The pictures: frame 1093, the training battle with both sides' input
// displays, the player's rows at the left; frame 1525, the third playback
// after its punch: the dummy's frame-data panel (right) reads 4F start-up
// and 12F in all (pattern 2 of data/chars/demo_b.txt: three frames, four
// attack frames, five to recover), +3F (the twelve frames of the player's
// hit pattern less the four attack and five recovery frames) and "L H -"
// (its guard flags 5: crouching or standing); frame 1620, the restart
// position's value picker over the menu's first page; frame 1680, the
// battle restarted with the dummy pinned in the left corner; frame 1730, the
// move list of the player's fighter. After a meant change,
// rewrite the pictures and look at them before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='TrainingRun.*'
TEST(TrainingRun, TheInputDisplayListsWhatThePlayerHeldAndTheDummyPlaysItsPunchBack) {
  const std::string dir = MakeTempDir("training_run");
  const std::string pads =
      WritePadsFile(dir, std::string(kSkipBootPads) + kToTheTraining + kInputs + kRecordAndPlay + kMenu);
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads,
                               "--print-screen-at", AfterBoot("1093,1525,1620,1680,1730"), "--frames",
                               AfterBoot("1731")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const char* const references[5] = {"training_input_display.png", "training_dummy_playback.png",
                                     "training_menu_picker.png", "training_menu_restart.png",
                                     "training_command_list.png"};
  for (int32_t i = 0; i < 5; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/ScreenShot/%08d.bmp", i);
    const std::string bmp = ReadWholeFile(dir + name);
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << name;
    ASSERT_EQ(shot.width, 1280u);
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                        std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/" + references[i]),
              0)
        << references[i];
  }
}

}  // namespace
