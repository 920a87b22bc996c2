// The title from the plain start, which reaches it by itself after the
// start-up and the boot sequence: left alone it runs the demonstration,
// whose preparation names its match in the battle log. That a press there leads to the
// main menu is the main menu run's own first step, and the title's picture
// is taken in that run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run_game.h"

namespace {

std::string TitleRunWritePads(const std::string& dir, const std::string& text) {
  const std::string path = dir + "/pads.txt";
  std::ofstream(path) << text;
  return path;
}

TEST(TitleRun, LeftAloneTheTitleRunsTheDemonstration) {
  const std::string dir = MakeTempDir("title_idle");
  // Nothing is pressed from the plain start: the start-up, the caution,
  // both logos and the opening movie play through (about 520 frames), then
  // the title waits 1,801 frames once it is interactive and fades out over
  // 16: a few frames of loading on top.
  // --verbose: the battle log on stderr names the demonstration's match.
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--verbose", "--pads",
                               TitleRunWritePads(dir, "2600 5 5\n"), "--frames", "2600"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("] vs "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("scene 32: "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("title: cannot load"), std::string::npos) << run.err;
}

}  // namespace
