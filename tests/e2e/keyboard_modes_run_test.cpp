// The keyboard alone, from the plain start (no pads), through the modes a
// player meets after versus and training: the story's first episode read
// to its battle, lost, and back to the episode list and the mode list;
// score attack, some punches landed and lost, its result with the new
// record, game over and the mode list again, whose panel now shows the
// best; survival the same way to its result and game clear. And a versus
// match against the computer played to its end, kept as a replay with the
// start key on the end-of-match offer, left for the main menu (asked
// first), played back from the replay menu, and left from its pause menu
// for the replay menu. Each run's scene log is held line by line to the
// kept one; the last mode list is held to its picture.
// After a meant change, look at the new logs and picture and keep them:
//   cp <the run's folder>/scenes.txt tests/e2e/data/keyboard_modes_scene_log.txt
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='KeyboardModes*'
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/image_codec.h"
#include "support/key_script.h"
#include "support/reference_image.h"
#include "support/run_game.h"

namespace {

std::string KeyModesTimes(int n, const std::string& lines) { return test_support::RepeatKeyLines(n, lines); }

const char* const kKeyModesToTheMainMenu = test_support::kKeysToTheMainMenu;

// Walking in, then a punch every eight frames: some of them land.
std::string KeyModesPunchingIn() { return "90 D\n" + KeyModesTimes(30, "1 U\n7 -\n"); }

// Single play, demo_a, the arcade page's ninth item (the story episodes),
// the first episode read page by page with the decide key, its battle
// lost; the win demo and back to the episode list, closed, and the mode
// list. Then score attack and survival from the mode list, each lost
// after a few punches; their results go on by themselves to game over and
// game clear, and both come back to the mode list.
std::string KeysThroughTheModes() {
  std::string keys = kKeyModesToTheMainMenu;
  keys += "1 J       # single play\n"
          "40 -\n"
          "1 J       # demo_a: its modes\n"
          "70 -\n"
          "1 J       # arcade: its option page\n"
          "6 -\n";
  keys += KeyModesTimes(8, "1 S\n1 -\n");
  keys += "1 J       # the story episodes\n"
          "14 -\n"
          "1 J       # the first episode\n"
          "24 -\n";
  keys += KeyModesTimes(14, "49 -\n1 J\n");  // every page: shown whole, then on
  keys += "2500 -    # the story battle, lost\n"
          "1 J       # the win demo's message shown whole\n"
          "100 -\n"
          "1 J       # on: the episode list\n"
          "100 -\n"
          "1 K       # closed: the arcade page\n"
          "40 -\n"
          "1 K       # and the mode list\n"
          "60 -\n"
          "1 S       # score attack\n"
          "10 -\n"
          "1 J       # its page\n"
          "10 -\n"
          "1 J       # its start item\n"
          "130 -\n"
          "1 J       # the VS screen skipped\n"
          "200 -\n";
  keys += KeyModesPunchingIn();
  keys += "3843 -    # lost; the result, game over, the mode list\n"
          "1 S\n"
          "6 -\n"
          "1 S       # survival\n"
          "6 -\n"
          "1 J\n"
          "10 -\n"
          "1 J\n"
          "130 -\n"
          "1 J       # the VS screen skipped\n"
          "200 -\n";
  keys += KeyModesPunchingIn();
  keys += "2742 -    # lost; the result, game clear, the mode list\n"
          "1 K\n"
          "40 -\n"
          "1 K       # the main menu\n"
          "60 -\n";
  return keys;
}

TEST(KeyboardModes, TheKeyboardAlonePlaysTheStoryScoreAttackAndSurvivalAndShowsTheirRecords) {
  const std::string dir = MakeTempDir("keyboard_modes");
  const std::string keys = dir + "/keys.txt";
  std::ofstream(keys, std::ios::binary) << KeysThroughTheModes();
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--keys", keys, "--scene-log",
                               dir + "/scenes.txt", "--print-screen-at", "11939", "--frames", "12042"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(NotBuiltScenesReached(run.err).empty()) << run.err;
  EXPECT_EQ(ReadWholeFile(dir + "/scenes.txt"),
            ReadWholeFile(std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/keyboard_modes_scene_log.txt"));
  // The mode list after both runs: score attack's best is the score the
  // punches made, survival's the fights it won (none).
  const std::string bmp = ReadWholeFile(dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot));
  std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
  // The key guide's band turns between pad and keyboard glyphs on a clock
  // of its own: left out.
  for (size_t p = static_cast<size_t>(170) * gfx::kRefW; p < small.size(); ++p) small[p] = 0xFF000000u;
  EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/keyboard_modes_records.png"),
            0);
}

// Versus against the computer with the short match rules (one round, the
// highest damage), lost standing; the end-of-match menu's offer taken with
// the start key; "Back to the main menu", asked and accepted; the notice
// of the points gained; the replay menu plays the kept match, whose pause
// menu's last item leads back to the replay menu, asked first.
std::string KeysKeepAndWatchAReplay() {
  std::string keys = kKeyModesToTheMainMenu;
  keys += "1 S       # versus\n"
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
          "190 -     # the select\n"
          "1 J       # the fighter\n"
          "10 -\n"
          "1 J       # the colour\n"
          "60 -\n"
          "1 J       # the computer's fighter\n"
          "10 -\n"
          "1 J       # its colour\n"
          "120 -\n"
          "1 J       # the stage\n"
          "130 -\n"
          "1 J       # the VS screen skipped\n"
          "2250 -    # the battle, lost\n"
          "1 J       # the win demo goes on: the end-of-match menu\n"
          "100 -\n"
          "1 Return  # keep the replay\n"
          "100 -\n"
          "1 S\n"
          "10 -\n"
          "1 S\n"
          "10 -\n"
          "1 J       # back to the main menu?\n"
          "60 -\n"
          "1 W\n"
          "10 -\n"
          "1 J       # accept\n"
          "110 -\n"
          "1 J       # the notice of the points gained\n"
          "50 -\n"
          "1 S       # replay\n"
          "10 -\n"
          "1 J\n"
          "100 -\n"
          "1 J       # the kept match\n"
          "100 -\n"
          "1 J       # the VS screen skipped\n"
          "300 -\n"
          "1 Return  # the playback's pause menu\n"
          "30 -\n";
  keys += KeyModesTimes(5, "1 S\n10 -\n");
  keys += "1 J       # the replay menu?\n"
          "20 -\n"
          "1 W\n"
          "10 -\n"
          "1 J       # accept\n"
          "260 -\n";
  return keys;
}

TEST(KeyboardModes, TheKeyboardAloneKeepsAMatchAsAReplayAndPlaysItBack) {
  const std::string dir = MakeTempDir("keyboard_replay");
  std::filesystem::create_directories(dir + "/Save");
  std::ofstream(dir + "/Save/zavpw.ini", std::ios::binary)
      << "[Battle]\r\nRounds=1\r\nVsRounds=1\r\nRoundTime=0\r\nVsRoundTime=0\r\nDamageLevel=4\r\n";
  const std::string keys = dir + "/keys.txt";
  std::ofstream(keys, std::ios::binary) << KeysKeepAndWatchAReplay();
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--no-draw", "--keys", keys, "--scene-log",
                               dir + "/scenes.txt", "--frames", "4661"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(NotBuiltScenesReached(run.err).empty()) << run.err;
  // The match was kept in the store and as a file.
  EXPECT_NE(run.err.find("replay: the match is saved in slot 0"), std::string::npos) << run.err;
  int files = 0;
  if (std::filesystem::is_directory(dir + "/Replay"))
    for (const auto& e : std::filesystem::directory_iterator(dir + "/Replay")) files += e.path().extension() == ".rep";
  EXPECT_EQ(files, 1);
  EXPECT_EQ(ReadWholeFile(dir + "/scenes.txt"),
            ReadWholeFile(std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/keyboard_replay_scene_log.txt"));
}

}  // namespace
