// The headless run keeps its 60 Hz frame and ends after the frames asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "run_game.h"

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
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--frames", "600", "--print-fps"});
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

TEST(ShellRun, SixHundredFramesAtSixtyHertzThenExitZero) {
  // A machine busy with other work can stretch single frames; the run is
  // judged by its typical second (the median), and a run spoiled by outside
  // load is tried again, up to five times. Wrong pacing fails every try.
  std::string report;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const PacedRun run = RunPaced();
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ASSERT_EQ(run.frames, 600) << run.output;
    ASSERT_GE(run.rates.size(), 8u) << run.output;
    const int median = Median(run.rates);
    if (median >= 59 && median <= 61) return;
    report += run.output;
  }
  ADD_FAILURE() << "no run kept 60 +- 1 frames a second:\n" << report;
}

}  // namespace
