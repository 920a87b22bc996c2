// Whole runs through the scene dispatcher: the game starts in a scene that is
// built, stays there and ends cleanly when its frames are up.
#include <gtest/gtest.h>

#include <string>

#include "support/run_game.h"

namespace {

TEST(SceneRun, StartsInABuiltSceneAndEndsCleanly) {
  const std::string dir = MakeTempDir("scene");
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--frames", "30"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // An unbuilt scene would say so on stderr.
  EXPECT_EQ(run.err.find("is not built yet"), std::string::npos) << run.err;
}

}  // namespace
