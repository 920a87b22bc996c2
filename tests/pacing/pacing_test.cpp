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

TEST(ShellRun, SixHundredFramesAtSixtyHertzThenExitZero) {
  const std::string dir = MakeTempDir("fps");
  std::vector<std::string> args = {"--runtime-dir", dir, "--save", dir};
  args.insert(args.end(), {"--frames", "600", "--print-fps"});
  const GameRun run = RunGame(args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ValueAfter(run.out, "frames: "), 600);
  // One value per whole second of the run. A busy machine can stretch a
  // single second, so the run is judged by its typical second: the median.
  std::vector<int> rates;
  const size_t list = run.out.find("frame rates:");
  ASSERT_NE(list, std::string::npos) << run.out;
  std::istringstream in(run.out.substr(list + 12));
  for (int rate = 0; in >> rate;) rates.push_back(rate);
  ASSERT_GE(rates.size(), 8u) << run.out;
  std::sort(rates.begin(), rates.end());
  const int median = rates[rates.size() / 2];
  EXPECT_GE(median, 59) << run.out;
  EXPECT_LE(median, 61) << run.out;
}

}  // namespace
