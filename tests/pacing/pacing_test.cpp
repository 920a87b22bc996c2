// The headless run keeps its 60 Hz frame and ends after the frames asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_game.h"

namespace {

int ValueAfter(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  if (at == std::string::npos) return -1;
  return std::atoi(out.c_str() + at + label.size());
}

// One run: its exit code, frame count and once-a-second frame-rate values.
struct PacedRun {
  int exit_code = -1;
  int frames = -1;
  std::vector<int> rates;
  std::string output;
};

PacedRun RunPaced() {
  PacedRun paced;
  const std::string dir = MakeTempDir("fps");
  // Its frames run and pace undrawn: the frame wait is the same either way,
  // and drawing 600 frames of the software rasteriser was most of the run's
  // CPU (and a slow machine's late frames).
  const GameRun run =
      RunGame({"--runtime-dir", dir, "--save", dir, "--no-draw", "--frames", "600", "--print-fps"});
  paced.exit_code = run.exit_code;
  paced.output = run.out + run.err;
  paced.frames = ValueAfter(run.out, "frames: ");
  const size_t list = run.out.find("frame rates:");
  if (list != std::string::npos) {
    std::istringstream in(run.out.substr(list + 12));
    for (int rate = 0; in >> rate;) paced.rates.push_back(rate);
  }
  return paced;
}

int Median(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The wait to each frame boundary is tested on a fake clock (tests/app's
// FramePacingTest); here the whole program runs its 600 frames in real time
// and ends cleanly. A busy machine can only make frames late, never early, so
// the run is held to its ceiling: its typical second has at most 61 frames,
// and no second makes up for a late one with a burst (a second counted across
// a boundary may hold one frame more). How
// close to 60 an idle machine gets is measured by bench/shell's pacing run.
TEST(ShellRun, SixHundredFramesAtSixtyHertzThenExitZero) {
  const PacedRun run = RunPaced();
  ASSERT_EQ(run.exit_code, 0) << run.output;
  ASSERT_EQ(run.frames, 600) << run.output;
  // At 60 a second, 600 frames span ten whole seconds at least.
  ASSERT_GE(run.rates.size(), 9u) << run.output;
  EXPECT_LE(*std::max_element(run.rates.begin(), run.rates.end()), 62) << run.output;
  EXPECT_LE(Median(run.rates), 61) << run.output;
}

// A scripted headless start keeps its frames, not the clock: its start-up
// and boot sequence run unpaced (their scene changes at the frames a paced
// run makes them), so it reaches the title as soon as its frames allow, and
// from the title on it keeps time again.
TEST(ShellRun, AScriptedStartRunsItsBootUnpacedAndKeepsTimeFromTheTitle) {
  const std::string dir = MakeTempDir("fps-boot");
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--no-draw", "--pads", WritePadsFile(dir, "1 5 5\n"),
                               "--scene-log", dir + "/scenes.txt", "--frames", "700", "--print-fps"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(dir + "/scenes.txt"), "1 scene 2 start-up\n106 scene 10 boot sequence\n520 scene 3 title\n");
  const size_t list = run.out.find("frame rates:");
  ASSERT_NE(list, std::string::npos) << run.out;
  std::istringstream in(run.out.substr(list + 12));
  std::vector<int> rates;
  for (int rate = 0; in >> rate;) rates.push_back(rate);
  ASSERT_GE(rates.size(), 2u) << run.out;
  // The boot's 520 frames fill no second at 60 a second; the title's 180
  // are paced (the last whole second of them at most 62).
  EXPECT_GT(*std::max_element(rates.begin(), rates.end()), 62) << run.out;
  EXPECT_LE(rates.back(), 62) << run.out;
}

}  // namespace
