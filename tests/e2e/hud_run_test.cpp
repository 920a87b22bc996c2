// The head-up display over a whole demo battle: player 1's punch takes 1000
// of player 2's 10000 life (tests/battle/data/hit_trace_inputs.txt), and a
// frame a little after the hit is read back headless against the reference
// picture in tests/hud/data (quarter size). After a meant change of the HUD,
// rewrite it with
//   GFX_WRITE_REFERENCE=1 build/dev/tests/e2e/e2e_tests --gtest_filter='HudRun*'
// and look at it before committing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/reference_image.h"
#include "gfx/image_codec.h"
#include "support/run_game.h"

namespace {

// The hit inputs start as the fighters are let go; here the runner plays
// them after the first round's call (213 frames of standing).
constexpr int kRoundCallFrames = 213;
constexpr int kHudShotFrame = kRoundCallFrames + 110;

std::string ReadHudShot(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pixels of one screen row between two x, counted by a test of their colour.
template <typename F>
int CountInRow(const gfx::DecodedImage& shot, int y, int x0, int x1, F test) {
  int n = 0;
  for (int x = x0; x < x1; ++x) n += test(shot.pixels[static_cast<size_t>(y) * shot.width + static_cast<size_t>(x)]);
  return n;
}

TEST(HudRun, AHitShortensTheLifeBarAndLeavesTheDamageBar) {
  const std::string dir = MakeTempDir("hud_run");
  std::ifstream hits(std::string(GAME_SOURCE_DIR) + "/tests/battle/data/hit_trace_inputs.txt");
  std::stringstream hit_text;
  hit_text << hits.rdbuf();
  const std::string inputs = dir + "/in.txt";
  std::ofstream(inputs) << kRoundCallFrames << " 5 5\n" << hit_text.str();
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--battle", "demo_a,demo_b",
                               "--inputs", inputs, "--frames", std::to_string(kHudShotFrame), "--screenshot-at",
                               std::to_string(kHudShotFrame)});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("life 10000 9000"), std::string::npos) << run.out;
  const std::string bytes = ReadHudShot(dir + "/ScreenShot/battle_000" + std::to_string(kHudShotFrame) + ".bmp");
  gfx::DecodedImage shot;
  ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &shot));
  ASSERT_EQ(shot.width, 1280u);
  ASSERT_EQ(shot.height, 720u);

  // Player 2's bar (from x 696, 440 pixels at full life) is 396 pixels of
  // the life colour, and the 44 that the hit took show as damage (red) until
  // the combo ends; player 1's bar is whole.
  auto red = [](uint32_t p) { return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 100 ? 1 : 0; };
  auto green = [](uint32_t p) { return (p >> 8 & 0xFF) > 120 && (p >> 16 & 0xFF) < 150 ? 1 : 0; };
  auto gold = [](uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 120 && (p & 0xFF) < 120 ? 1 : 0; };
  constexpr int kBarRow = 68;
  EXPECT_EQ(CountInRow(shot, kBarRow, 696, 1136, green), 396);
  EXPECT_EQ(CountInRow(shot, kBarRow, 696, 1136, red), 44);
  EXPECT_EQ(CountInRow(shot, kBarRow, 144, 584, gold), 440);

  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                      std::string(GAME_SOURCE_DIR) + "/tests/hud/data/hud_hit_0110.png"),
            0);
}

}  // namespace
