// The keyboard alone, from the plain start (no pads), through the pause
// menu's ways out that lead somewhere other than a menu, each checked where
// it lands by the run's scene log against a kept one:
// - a lesson: "Retry" sets the same lesson up again; cleared, "Next lesson"
//   sets up the one after it; "Lesson select" sets up the one chosen from
//   the list (the third); "To training" goes on as a training battle of the
//   lesson's fighters;
// - the story's first episode: "Restart" fights its battle again from the
//   VS screen (the same episode, not an earlier one, nor a lesson), and
//   "Single play menu" leads back to the single play menu;
// - survival, with rules that let punches win: the first fight won, the
//   second lost; the result, game clear, and the mode list, whose panel
//   shows the fight won as the survival's best, held to its picture (with
//   the key guide, which shows the keyboard's keys to a keyboard player).
// After a meant change, look at the new logs and picture and keep them:
//   cp <the run's folder>/scenes.txt tests/e2e/data/keyboard_<name>_scene_log.txt
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='KeyboardExits*'
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/image_codec.h"
#include "support/key_script.h"
#include "support/reference_image.h"
#include "support/run_game.h"

namespace {

std::string ExitsTimes(int n, const std::string& lines) { return test_support::RepeatKeyLines(n, lines); }

// The main menu on to single play, demo_a's modes.
const std::string kExitsToTheModes = std::string(test_support::kKeysToTheMainMenu) +
                                     "1 J       # single play\n"
                                     "40 -\n"
                                     "1 J       # demo_a: its modes\n"
                                     "70 -\n";

// The lesson pause menu's rows (its first on continue): next lesson 1,
// retry 2, the lesson list 7, to training 13.
std::string ExitsPauseRow(int row) { return "1 Return  # the pause menu\n20 -\n" + ExitsTimes(row, "1 S\n10 -\n"); }

std::string KeysThroughTheLessonExits() {
  std::string keys = kExitsToTheModes;
  keys += "1 W\n"
          "6 -\n"
          "1 W       # the lessons\n"
          "6 -\n"
          "1 J       # the launcher\n"
          "40 -\n"
          "1 S       # the first challenge\n"
          "10 -\n"
          "1 J       # chosen\n"
          "936 -\n"
          "1 J       # the start talk paged\n"
          "30 -\n"
          "1 J\n"
          "90 -\n"
          "1 J\n"
          "30 -\n";
  keys += ExitsPauseRow(2) +
          "1 J       # retry: the same lesson again\n"
          "100 -\n"
          "40 D      # walk forward\n"
          "30 -\n"
          "1 W       # jump: cleared\n"
          "289 -\n"
          "1 J       # the end talk read\n"
          "60 -\n";
  keys += ExitsPauseRow(1) +
          "1 J       # the next lesson\n"
          "100 -\n";
  keys += ExitsPauseRow(7) +
          "1 J       # the lesson list over the battle, on the second lesson\n"
          "40 -\n"
          "1 S\n"
          "10 -\n"
          "1 S       # past the missions' header: the third\n"
          "10 -\n"
          "1 J       # chosen\n"
          "360 -\n";
  keys += ExitsPauseRow(13) +
          "1 J       # to training, unasked: the lesson's fighters go on\n"
          "40 -\n"
          "1 J       # the VS screen skipped: the training battle\n"
          "160 -\n";
  return keys;
}

TEST(KeyboardExits, TheLessonPauseMenuRetriesGoesOnChoosesALessonAndLeavesForTraining) {
  const std::string dir = MakeTempDir("keyboard_lesson_exits");
  const std::string keys = dir + "/keys.txt";
  std::ofstream(keys, std::ios::binary) << KeysThroughTheLessonExits();
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--no-draw", "--keys", keys, "--scene-log",
                               dir + "/scenes.txt", "--frames", std::to_string(FramesOf(KeysThroughTheLessonExits()))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(NotBuiltScenesReached(run.err).empty()) << run.err;
  EXPECT_EQ(ReadWholeFile(dir + "/scenes.txt"),
            ReadWholeFile(std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/keyboard_lesson_exits_scene_log.txt"));
}

// The arcade page's ninth item, the first episode read page by page; its
// battle paused and restarted, asked first; the battle fought again paused
// and left for the single play menu, asked first.
std::string KeysRestartingTheStory() {
  std::string keys = kExitsToTheModes;
  keys += "1 J       # arcade: its option page\n"
          "6 -\n";
  keys += ExitsTimes(8, "1 S\n1 -\n");
  keys += "1 J       # the story episodes\n"
          "14 -\n"
          "1 J       # the first episode\n"
          "24 -\n";
  keys += ExitsTimes(14, "49 -\n1 J\n");  // every page: shown whole, then on
  keys += "300 -     # the story battle\n"
          "1 Return  # the pause menu\n"
          "20 -\n";
  keys += ExitsTimes(5, "1 S\n10 -\n");
  keys += "1 J       # restart?\n"
          "20 -\n"
          "1 W\n"
          "10 -\n"
          "1 J       # accept: the VS screen and the same battle\n"
          "1100 -\n"
          "1 Return  # the pause menu again\n"
          "20 -\n";
  keys += ExitsTimes(6, "1 S\n10 -\n");
  keys += "1 J       # the single play menu?\n"
          "20 -\n"
          "1 W\n"
          "10 -\n"
          "1 J       # accept: the single play menu\n"
          "300 -\n";
  return keys;
}

TEST(KeyboardExits, TheStorysRestartFightsTheSameEpisodesBattleAgainAndItsMenuExitLeadsThere) {
  const std::string dir = MakeTempDir("keyboard_story_restart");
  const std::string keys = dir + "/keys.txt";
  std::ofstream(keys, std::ios::binary) << KeysRestartingTheStory();
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--no-draw", "--keys", keys, "--scene-log",
                               dir + "/scenes.txt", "--frames", std::to_string(FramesOf(KeysRestartingTheStory()))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(NotBuiltScenesReached(run.err).empty()) << run.err;
  EXPECT_EQ(ReadWholeFile(dir + "/scenes.txt"),
            ReadWholeFile(std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/keyboard_story_restart_scene_log.txt"));
}

// Survival (the mode list's fourth row) with the highest damage and the
// weakest computer: a punch every eight frames wins the first fight; the
// second is left to the computer. The result and game clear go on by
// themselves to the mode list.
std::string KeysWinningASurvivalFight() {
  std::string keys = kExitsToTheModes;
  keys += ExitsTimes(3, "1 S\n6 -\n");
  keys += "1 J       # survival: its page\n"
          "10 -\n"
          "1 J       # its start item\n"
          "130 -\n"
          "1 J       # the VS screen skipped\n"
          "200 -\n"
          "90 D      # walking in\n";
  keys += ExitsTimes(170, "1 U\n7 -\n");
  keys += "3600 -    # the second fight lost; the result, game clear, the mode list\n";
  return keys;
}

TEST(KeyboardExits, ASurvivalFightWonOnTheKeyboardIsTheModesBest) {
  const std::string dir = MakeTempDir("keyboard_survival");
  std::filesystem::create_directories(dir + "/Save");
  std::ofstream(dir + "/Save/zavpw.ini", std::ios::binary) << "[Battle]\r\nCpuLevel=0\r\nDamageLevel=4\r\n";
  const std::string keys = dir + "/keys.txt";
  const std::string script = KeysWinningASurvivalFight();
  std::ofstream(keys, std::ios::binary) << script;
  const int frames = FramesOf(script);
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--keys", keys, "--scene-log", dir + "/scenes.txt",
                               "--print-screen-at", std::to_string(frames - 1), "--frames", std::to_string(frames)});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(NotBuiltScenesReached(run.err).empty()) << run.err;
  EXPECT_EQ(ReadWholeFile(dir + "/scenes.txt"),
            ReadWholeFile(std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/keyboard_survival_scene_log.txt"));
  const std::string bmp = ReadWholeFile(dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot));
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/keyboard_survival_best.png"),
            0);
}

}  // namespace
