// The boot sequence from the plain start with a damaged opening movie: the
// movie is named on stderr, the sequence goes on to the title, and nothing
// hangs. (That the start plays through to the title by itself is the
// title's own left-alone run.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_game.h"

namespace {

TEST(BootRun, ADamagedOpeningMovieIsNamedAndTheTitleFollows) {
  const std::string dir = MakeTempDir("boot_movie");
  const std::string root = MirrorDataRoot(GAME_DATA_ROOT, dir);
  const std::string movie = root + "/Movie/demo.wmv";
  std::filesystem::remove(movie);
  std::ofstream(movie, std::ios::binary) << std::string(4096, '\x5a');
  const std::string pads = dir + "/pads.txt";
  // The press during the first logo ends the logos; no press skips the
  // movie, which cannot play.
  std::ofstream(pads) << "190 5 5\n1 5A 5\n30 5 5\n";
  const GameRun run = RunGame({"--data", root, "--runtime-dir", dir, "--save", dir, "--headless", "--no-draw",
                               "--pads", pads, "--frames", "222"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("movie: cannot"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("demo.wmv"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("boot sequence: the opening movie \"Movie/demo\" cannot be played; on to the title"),
            std::string::npos)
      << run.err;
}

}  // namespace
