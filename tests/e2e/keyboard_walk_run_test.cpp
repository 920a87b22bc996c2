// The keyboard alone, from the plain start (no pads): versus against the
// computer, where player 1's keys choose the fighter and its colour, then,
// lent to the computer's side, that side's, and the stage; the battle is
// paused from the keyboard and left for the character select, which its
// cancel key leaves for the main menu (the question answered with the
// keys); then training, through its controller panel and the select, to
// its battle, whose menu's way out leads to the title, as it says, and on
// to the main menu. The scene log is held line by line to the kept one.
// The run draws nothing: only its scenes are looked at.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/run_game.h"

namespace {

const char* const kKeyboardWalkKeys =
    "190 -\n"
    "1 J       # ends the logos\n"
    "6 -\n"
    "1 J       # skips the opening movie\n"
    "60 -      # the title\n"
    "1 J\n"
    "46 -\n"
    "1 S       # versus\n"
    "10 -\n"
    "1 J\n"
    "10 -\n"
    "1 S       # against the computer\n"
    "3 -\n"
    "1 J       # the versus rules page\n"
    "8 -\n"
    "1 J       # start: the controller panel\n"
    "171 -\n"
    "1 A\n"
    "20 -\n"
    "1 J\n"
    "190 -     # the select opens\n"
    "1 D       # the cursor moves on\n"
    "10 -\n"
    "1 A       # and back\n"
    "10 -\n"
    "1 J       # the fighter\n"
    "10 -\n"
    "1 J       # the colour\n"
    "60 -\n"
    "1 J       # the computer's fighter, with the lent keys\n"
    "10 -\n"
    "1 J       # its colour\n"
    "120 -\n"
    "1 J       # the stage\n"
    "130 -\n"
    "1 J       # the VS screen skipped\n"
    "200 -     # the battle's intro\n"
    "1 Return  # paused\n"
    "20 -\n"
    "1 S\n"
    "10 -\n"
    "1 S\n"
    "10 -\n"
    "1 S\n"
    "10 -\n"
    "1 S\n"
    "10 -\n"
    "1 S\n"
    "10 -\n"
    "1 J       # the character select?\n"
    "20 -\n"
    "1 J       # yes\n"
    "300 -     # the select again\n"
    "1 K       # leave?\n"
    "30 -\n"
    "1 W\n"
    "10 -\n"
    "1 J       # accept: the title, then the main menu\n"
    "200 -\n"
    "1 J       # the title goes on\n"
    "60 -\n"
    "1 S\n"
    "10 -\n"
    "1 S\n"
    "10 -\n"
    "1 S       # practice (the cursor stayed on versus)\n"
    "10 -\n"
    "1 J\n"
    "10 -\n"
    "1 J       # training\n"
    "300 -     # the controller panel\n"
    "1 A\n"
    "20 -\n"
    "1 J\n"
    "200 -     # the select: the player's fighter, the dummy's\n"
    "1 J\n"
    "10 -\n"
    "1 J\n"
    "60 -\n"
    "1 J\n"
    "10 -\n"
    "1 J\n"
    "120 -\n"
    "1 J       # the stage\n"
    "200 -\n"
    "1 J       # the VS screen skipped\n"
    "200 -     # the training battle\n"
    "1 Return  # its menu\n"
    "60 -\n"
    "1 W       # its last row: the title screen\n"
    "60 -\n"
    "1 J       # asks\n"
    "60 -\n"
    "1 W\n"
    "10 -\n"
    "1 J       # accept: the title\n"
    "300 -\n"
    "1 J       # the title goes on to the main menu\n"
    "100 -\n";

TEST(KeyboardWalk, TheKeyboardAlonePassesVersusAgainstTheComputerAndTrainingAndLeaves) {
  const std::string dir = MakeTempDir("keyboard_walk");
  const std::string keys = dir + "/keys.txt";
  std::ofstream(keys, std::ios::binary) << kKeyboardWalkKeys;
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--no-draw", "--keys", keys, "--scene-log",
                               dir + "/scenes.txt", "--frames", "3753"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(NotBuiltScenesReached(run.err).empty()) << run.err;
  // After a meant change, look at the new log and keep it:
  //   cp <the run's folder>/scenes.txt tests/e2e/data/keyboard_walk_scene_log.txt
  EXPECT_EQ(ReadWholeFile(dir + "/scenes.txt"),
            ReadWholeFile(std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/keyboard_walk_scene_log.txt"));
}

}  // namespace
