// The demo battle as the player sees it: stage, fighters and effects, read
// back headless at frames 31 (the first out of the round's fade in from
// black), 120 and 600 of a fixed input
// file, a frame after a 3-hit combo with its counter and damage shown, a
// lunge's line trail, a power-up's glow and a fireball in flight, against the
// reference pictures in
// tests/battle_view/data (quarter size). After a meant change of the drawing,
// rewrite them with
//   GFX_WRITE_REFERENCE=1 build/dev/tests/e2e/e2e_tests --gtest_filter='BattleView*'
// and look at them before committing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/reference_image.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

namespace {

std::string ReadShot(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// How much the brightness varies over the stage's part of a quarter-size
// picture (below the head-up display, above the gauges at the bottom), as
// its standard deviation in 0..255 steps. The demo stage's checkered floor
// and walls give plenty; a stage drawn flat (one colour over the whole
// scene, as a broken glow pass once drew it) next to none, whatever the
// fighters in front of it add.
double StageBrightnessSpread(const std::vector<uint32_t>& small) {
  double sum = 0.0, squares = 0.0;
  int n = 0;
  for (int y = 30; y < 150; ++y) {
    for (int x = 0; x < gfx::kRefW; ++x) {
      const uint32_t c = small[static_cast<size_t>(y) * gfx::kRefW + static_cast<size_t>(x)];
      const double luma = 0.299 * ((c >> 16) & 255) + 0.587 * ((c >> 8) & 255) + 0.114 * (c & 255);
      sum += luma;
      squares += luma * luma;
      ++n;
    }
  }
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

// Well under the demo stage's spread in any of its pictures.
constexpr double kLeastStageSpread = 8.0;

// Runs the demo battle in a fresh folder; the three pictures' bytes.
std::vector<std::string> RunDemoBattle(const std::string& dir) {
  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/battle_view/data/";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--battle", "demo_a,demo_b",
                               "--inputs", data + "demo_battle_inputs.txt", "--frames", "600", "--screenshot-at",
                               "31,120,600"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> shots;
  for (const char* frame : {"000031", "000120", "000600"})
    shots.push_back(ReadShot(dir + "/ScreenShot/battle_" + frame + ".bmp"));
  return shots;
}

TEST(BattleViewRun, DemoBattleFramesMatchTheReferencesOnEveryRun) {
  const std::vector<std::string> first = RunDemoBattle(MakeTempDir("battle_view_a"));
  const char* names[] = {"demo_battle_0031.png", "demo_battle_0120.png", "demo_battle_0600.png"};
  for (size_t i = 0; i < first.size(); ++i) {
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(first[i].data()), first[i].size(), &shot)) << names[i];
    ASSERT_EQ(shot.width, 1280u);
    ASSERT_EQ(shot.height, 720u);
    const std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
    // Checked before the reference, which a rewrite would otherwise take
    // from a flat frame as readily as from a good one.
    EXPECT_GT(StageBrightnessSpread(small), kLeastStageSpread) << names[i] << ": the stage is drawn flat";
    EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/battle_view/data/" + names[i]), 0)
        << names[i];
  }
  // The same inputs draw the same pictures again.
  const std::vector<std::string> second = RunDemoBattle(MakeTempDir("battle_view_b"));
  for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i] == second[i]) << names[i] << " differs on a second run";
}

// Player 1's three punches in a row land as one combo; a frame later the
// counter shows 3 hits and the combo's damage.
TEST(BattleViewRun, ComboCounterShowsAfterAThreeHitCombo) {
  const std::string dir = MakeTempDir("battle_view_combo");
  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/battle_view/data/";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--battle", "demo_a,demo_b",
                               "--inputs", data + "combo_inputs.txt", "--frames", "393", "--screenshot-at", "393"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string bytes = ReadShot(dir + "/ScreenShot/battle_000393.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &shot));
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels), data + "combo_0180.png"), 0);
}

// A lunge leaves its line trail: a streak behind the fighter, drawn as a
// ribbon through its last ten positions (frame 32 after the round call
// lets the fighters go, in a short input file).
TEST(BattleViewRun, ALungeDrawsItsLineTrail) {
  const std::string dir = MakeTempDir("battle_view_trail");
  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/battle_view/data/";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--battle", "demo_a,demo_b",
                               "--inputs", data + "line_trail_inputs.txt", "--frames", "245", "--screenshot-at", "245"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string bytes = ReadShot(dir + "/ScreenShot/battle_000245.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &shot));
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels), data + "line_trail_0032.png"), 0);
}

// A power-up glows: the fighter's frame blurred into a halo behind it in
// the aura's colour, with motes rising from it (frame 45 after the round
// call lets the fighters go, where the pulse is at its widest).
TEST(BattleViewRun, APowerUpDrawsTheFightersGlow) {
  const std::string dir = MakeTempDir("battle_view_aura");
  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/battle_view/data/";
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--battle", "demo_a,demo_b",
                               "--inputs", data + "aura_inputs.txt", "--frames", "258", "--screenshot-at", "258"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string bytes = ReadShot(dir + "/ScreenShot/battle_000258.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &shot));
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels), data + "aura_0045.png"), 0);
}

// A fireball in flight: player 1's quarter circle forward and B, the
// fireball halfway across to player 2 (frame 50 of the move list's
// projectile battle, whose whole-battle test starts it once the first
// round's call has let the fighters go: here the run stands through the
// call's 213 frames first).
TEST(BattleViewRun, AFireballFliesAcrossTheScreen) {
  const std::string dir = MakeTempDir("battle_view_fireball");
  const std::string inputs = dir + "/inputs.txt";
  {
    std::ofstream out(inputs, std::ios::binary);
    out << "213 5 5\n" << ReadShot(std::string(GAME_SOURCE_DIR) + "/tests/battle/data/moves_projectile.txt");
  }
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--battle", "demo_a,demo_b",
                               "--inputs", inputs, "--frames", "263", "--screenshot-at", "263"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string bytes = ReadShot(dir + "/ScreenShot/battle_000263.bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &shot));
  const std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
  EXPECT_GT(StageBrightnessSpread(small), kLeastStageSpread) << "the stage is drawn flat";
  EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/battle_view/data/fireball_0050.png"),
            0);
}

}  // namespace
