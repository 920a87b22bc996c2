// The title from the plain start, which reaches it by itself after the
// start-up and the boot sequence: left alone it runs the demonstration,
// whose preparation names its match in the battle log. That a press there leads to the
// main menu is the main menu run's own first step, and the title's picture
// is taken in that run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_game.h"

namespace {

TEST(TitleRun, LeftAloneTheTitleRunsTheDemonstration) {
  const std::string dir = MakeTempDir("title_idle");
  const std::string log = dir + "/scenes.txt";
  // Nothing is pressed from the plain start, as a player who only watches
  // (no pad script: the run a newcomer starts with no display): the
  // start-up, the caution, both logos and the opening movie play through
  // (about 520 frames), then the title waits 1,801 frames once it is
  // interactive and fades out over 16, and the demonstration's VS screen
  // comes up.
  // --verbose: the battle log on stderr names the demonstration's match.
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--verbose",
                               "--scene-log", log, "--frames", "3000"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("] vs "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("scene 32: "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("title: cannot load"), std::string::npos) << run.err;
  // The log follows it: the start-up, the opening (no language reload:
  // with no locale set the storefront and the settings both say English)
  // and the title, then the demonstration's VS screen (its battle
  // starts after twelve seconds of it).
  const std::string scenes = ReadWholeFile(log);
  EXPECT_EQ(ScenePath(scenes), (std::vector<int>{2, 10, 3, 32})) << scenes;
  EXPECT_TRUE(BattleLines(scenes).empty()) << scenes;
  // At exit a headless run says how far it got: its frames and the scene
  // it was in, the log's last.
  EXPECT_NE(run.out.find("game: frames 3000, last scene 32 demonstration VS screen\n"), std::string::npos)
      << run.out;
}

}  // namespace
