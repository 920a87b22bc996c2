// The arcade road to its end from the plain start, driven by scripted pads:
// demo_a's arcade set on its option page to the computer's easiest play,
// one round of 45 seconds; the first stage lost, continued, then both
// stages of the route won; the ending with its staff roll, the game clear,
// demo_b announced as a new challenger, and the title handing the player
// back to the single-player menu, where the arcade now reads cleared.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

namespace {

// The frame of the first line of a --scene-log that starts with `what`
// after its frame ("scene 18"); -1 when there is none.
long long FirstFrameOf(const std::string& log, const std::string& what) {
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t blank = line.find(' ');
    if (blank != std::string::npos && line.compare(blank + 1, what.size(), what) == 0) {
      return std::stoll(line.substr(0, blank));
    }
  }
  return -1;
}

// The frames below are those of a quiet machine; a loader that takes longer
// moves a battle's start by a whole cycle of the pattern (its decide press
// skips the VS screen), so the battles themselves play out alike.
std::string ArcadeRoad() {
  std::string pads = std::string(kSkipBootPads) +
                     "60 5 5     # the title loads and waits\n"
                     "1 5A 5     # a press there: the main menu\n"
                     "46 5 5\n"
                     "1 5A 5     # single play\n"
                     "40 5 5\n"
                     "1 5A 5     # demo_a\n"
                     "70 5 5\n"
                     "1 5A 5     # arcade: its option page\n"
                     "6 5 5\n"
                     "1 2 5\n6 5 5\n"
                     "1 4 5\n6 5 5\n1 4 5\n6 5 5   # the computer's play: very easy\n"
                     "1 2 5\n6 5 5\n"
                     "1 4 5\n6 5 5               # rounds to win: 1\n"
                     "1 2 5\n6 5 5\n"
                     "1 4 5\n6 5 5\n1 4 5\n6 5 5   # round time: 45 seconds\n"
                     "1 8 5\n6 5 5\n1 8 5\n6 5 5\n1 8 5\n6 5 5\n"
                     "1 5A 5     # start\n"
                     "130 5 5    # the light select, the arcade menu, the opening talk's pass\n";
  // demo_a's opening talk in the held battle (it reads on by itself; the
  // presses hurry it), then the VS screen, skipped.
  for (int i = 0; i < 8; ++i) pads += "1 5A 5\n29 5 5\n";
  pads += "1100 6 5   # walks into demo_b and is knocked out\n"
                     "130 5 5\n"
                     "1 5A 5     # the win demo skipped: the continue counts down\n"
                     "50 5 5\n"
                     "1 5A 5     # continue\n";
  // Punches while walking in win both stages; the decide press at the head
  // of each cycle skips the win demos and VS screens between them.
  for (int cycle = 0; cycle < 56; ++cycle) {
    pads += "1 5A 5\n4 6 5\n";
    for (int i = 0; i < 9; ++i) pads += "1 6C 5\n4 6 5\n";
  }
  // The ending's talk and staff roll sped along; the same presses skip the
  // game clear once its script runs.
  for (int i = 0; i < 150; ++i) pads += "1 5A 5\n9 5 5\n";
  return pads + "600 5 5    # the announcement, the title, the single-player menu\n";
}

// The pictures: the continue countdown, the staff roll over its backdrop,
// demo_b's announcement and the single-player menu with the arcade
// cleared. After a meant change, rewrite them and look at them before
// committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/e2e/e2e_tests --gtest_filter='ArcadeClearRun.*'
TEST(ArcadeClearRun, ALostStageContinuedAndTheRouteWonPlaysTheEndingAndAnnouncesDemoB) {
  const std::string dir = MakeTempDir("arcade_clear");
  // Every hit at its most damage keeps the battles short; the saved
  // options (set on the page above) give the rest of the rules.
  std::filesystem::create_directories(dir + "/Save");
  std::ofstream(dir + "/Save/zavpw.ini", std::ios::binary) << "[Battle]\r\nDamageLevel=4\r\n";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--verbose", "--seed", "1",
                               "--pads", WritePadsFile(dir, ArcadeRoad()), "--print-screen-at",
                               "2130,5480,6530,6710", "--scene-log", dir + "/scenes.txt", "--frames", "6720"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The arcade route from the single-player menu: demo_a's opening talk in
  // the battle held for it, then the VS screen; the first stage lost and
  // continued, fought again and won, the last stage won, then the ending,
  // the game clear, the new fighter announced and the title.
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  EXPECT_EQ(ScenePath(scenes),
            (std::vector<int>{2, 10, 3, 5, 47, 42, 6, 15, 1, 15, 1, 12, 15, 1, 12, 15, 1, 12, 11, 19, 20, 3, 47}))
      << scenes;
  EXPECT_EQ(BattleLines(scenes), (std::vector<std::string>{"battle start demo_a demo_b arcade", "battle end winner 2P",
                                                          "battle start demo_a demo_b arcade", "battle end winner 1P",
                                                          "battle start demo_a demo_a arcade", "battle end winner 1P"}))
      << scenes;
  EXPECT_EQ(NotBuiltScenesReached(run.err), std::vector<int>{}) << run.err;
  // Its script alone holds the game clear for 240 frames.
  const long long clear = FirstFrameOf(scenes, "scene 19");
  ASSERT_GT(clear, 0) << scenes;
  EXPECT_LT(FirstFrameOf(scenes, "scene 20") - clear, 240) << "a press skips the game clear\n" << scenes;
  EXPECT_EQ(run.err.find("ending:"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("unlock message:"), std::string::npos) << run.err;
  // The opening talk's pass prepared its battle, the first stage's was
  // lost and fought again, then the route's last stage.
  std::vector<std::string> matches;
  for (size_t at = run.err.find("] Demo Fighter A [0] vs "); at != std::string::npos;
       at = run.err.find("] Demo Fighter A [0] vs ", at + 1)) {
    const size_t from = at + 24;
    matches.push_back(run.err.substr(from, run.err.find(" [", from) - from));
  }
  EXPECT_EQ(matches, (std::vector<std::string>{"Demo Fighter B", "Demo Fighter B", "Demo Fighter B", "Demo Fighter A"}))
      << run.err;

  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/e2e/data/";
  const char* refs[] = {"arcade_continue.png", "arcade_staff_roll.png", "arcade_unlock_demo_b.png",
                        "arcade_cleared_single_menu.png"};
  for (int i = 0; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%08d.bmp", i);
    const std::string bmp = ReadWholeFile(dir + "/ScreenShot/" + name);
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << name;
    std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
    // The key guide turns between pad and keyboard glyphs on a clock of its
    // own: its band is left out.
    for (size_t p = static_cast<size_t>(170) * gfx::kRefW; p < small.size(); ++p) small[p] = 0xFF000000u;
    EXPECT_EQ(gfx::CompareWithReference(small, data + refs[i]), 0) << refs[i];
  }
}

}  // namespace

namespace {

// The other way out of a lost arcade stage: the player lets the continue
// count run out. demo_a's arcade set on its option page as in the run
// above (the computer's easiest play, one round of 45 seconds, every hit
// at its most damage); the player walks into demo_b and is knocked out,
// skips the win demo and presses nothing while the count runs from 9 to
// 0. Game over follows, then the title, which hands the player back to the
// single-player menu. Nothing is drawn: the countdown's and the game
// over's pictures are the match tests' (win_demo_picture_test.cpp).
TEST(ArcadeDeclinedRun, ALostStageLeftToCountDownEndsInGameOverAndTheTitle) {
  const std::string dir = MakeTempDir("arcade_declined");
  std::filesystem::create_directories(dir + "/Save");
  std::ofstream(dir + "/Save/zavpw.ini", std::ios::binary) << "[Battle]\r\nDamageLevel=4\r\n";
  std::string pads = ArcadeRoad();
  pads = pads.substr(0, pads.find("50 5 5\n1 5A 5     # continue\n")) + "1000 5 5   # no press: the count runs out\n";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--verbose", "--seed", "1",
                               "--pads", WritePadsFile(dir, pads), "--scene-log", dir + "/scenes.txt", "--frames",
                               "3000"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string scenes = ReadWholeFile(dir + "/scenes.txt");
  // One battle, lost; the win demo with its countdown, game over and the
  // title: no second battle preparation.
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 5, 47, 42, 6, 15, 1, 15, 1, 12, 18, 3, 47})) << scenes;
  EXPECT_EQ(BattleLines(scenes), (std::vector<std::string>{"battle start demo_a demo_b arcade", "battle end winner 2P"}))
      << scenes;
  // The count ran its ten seconds before the game over: the win demo was
  // not left for it at once.
  const long long demo = FirstFrameOf(scenes, "scene 12");
  const long long over = FirstFrameOf(scenes, "scene 18");
  ASSERT_GT(demo, 0) << scenes;
  EXPECT_GE(over - demo, 600) << scenes;
  EXPECT_EQ(NotBuiltScenesReached(run.err), std::vector<int>{}) << run.err;
}

}  // namespace
