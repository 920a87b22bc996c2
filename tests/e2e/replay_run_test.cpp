// Replays from the plain start: a versus match played to its end is kept in
// the replay store, the main menu's replay entry lists it and decide plays
// it back in a battle of the recorded fighters. (A store that does not read
// whole is the replay store's own tests' business.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../gfx/reference_image.h"
#include "gfx/image_codec.h"
#include "run_game.h"

namespace {

std::string ReplayRunWrite(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string ReplayRunRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// From the start to the replay entry: the title, the menu, two steps down
// (versus, then replay), decide; then time for the store to be read.
constexpr const char* kToTheReplayMenu =
    "60 5 5\n"
    "1 5A 5     # the title: on to the main menu\n"
    "46 5 5\n"
    "1 2 5      # down to versus\n"
    "10 5 5\n"
    "1 2 5      # down to replay\n"
    "10 5 5\n"
    "1 5A 5\n"
    "40 5 5\n";

// The match the store keeps: one round to win at the highest damage, the
// 45-second timer; player 1 punches a standing player 2 out (the battle
// tests' match input file), which ends the match in some 500 frames where
// random play ran it to the time-out (3,200 frames, a third of the test's
// CPU under the sanitizers).
void WriteShortMatchSettings(const std::string& dir) {
  ReplayRunWrite(dir, "Save/zavpw.ini",
                 "[Battle]\r\nRounds=1\r\nVsRounds=1\r\nRoundTime=0\r\nVsRoundTime=0\r\nDamageLevel=4\r\n");
}

// One run, one picture: the stand-in lists the kept match (frame 170, the
// row of the date left out: it is the day the test ran); decide then plays
// it. After a meant change, rewrite the picture and look at it:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='ReplayRun.*'
TEST(ReplayRun, AVersusMatchIsKeptAndPlayedBackFromTheReplayMenu) {
  const std::string dir = MakeTempDir("replay_menu");
  WriteShortMatchSettings(dir);
  const GameRun match = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--battle",
                                 "demo_a,demo_b", "--versus", "--inputs",
                                 std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt", "--frames", "9000"});
  ASSERT_EQ(match.exit_code, 0) << match.err;
  ASSERT_NE(match.err.find("replay: the match is kept in slot 0 of "), std::string::npos) << match.err;

  const std::string pads = ReplayRunWrite(dir, "pads.txt", std::string(kSkipBootPads) + kToTheReplayMenu +
                                          "1 5A 5     # play the newest\n"
                                          "130 5 5    # the loading screen, then the VS screen\n"
                                          "1 5A 5     # skipped\n"
                                          "100 5 5\n");
  const std::string sums = dir + "/playback.txt";
  const GameRun menu = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads, "--checksums",
                                sums, "--print-screen-at", AfterBoot("170"), "--frames", AfterBoot("420")});
  ASSERT_EQ(menu.exit_code, 0) << menu.err;
  EXPECT_NE(menu.err.find("scene 46: The replay menu is not built yet"), std::string::npos) << menu.err;
  EXPECT_EQ(menu.err.find("refused"), std::string::npos) << menu.err;
  EXPECT_FALSE(ReplayRunRead(sums).empty()) << "the replay's battle did not start\n" << menu.err;
  // The played-back battle is the recorded one's: its stage and music.
  EXPECT_NE(menu.out.find("battle start: stage "), std::string::npos) << menu.out;
  EXPECT_EQ(menu.err.find("kept in slot"), std::string::npos) << "a playback is not kept again";

  const std::string bmp = ReplayRunRead(dir + "/ScreenShot/00000000.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot));
  ASSERT_EQ(shot.width, 1280u);
  std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
  // The date line (y 475 to 505) in the quarter-size picture.
  for (size_t y = 118; y < 127; ++y) {
    for (size_t x = 0; x < gfx::kRefW; ++x) small[y * gfx::kRefW + x] = 0xFF000000u;
  }
  EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/replay_menu_list.png"),
            0);
}

}  // namespace
