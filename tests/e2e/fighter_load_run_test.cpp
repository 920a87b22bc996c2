// The battle runner with a fighter that does not load whole: the run names
// the file and why, starts no battle and ends instead of waiting on its
// loading screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "run_game.h"

namespace {

namespace fs = std::filesystem;

// A copy of the demo data root with one of demo_b's files damaged.
std::string DataRootWithDamagedFighter(const std::string& tag, const std::string& file, bool remove) {
  const std::string dir = MakeTempDir(tag);
  fs::copy(GAME_DATA_ROOT, dir + "/root", fs::copy_options::recursive);
  const fs::path path = fs::path(dir) / "root" / "data" / "demo_b" / file;
  if (remove) {
    fs::remove(path);
  } else {
    std::ofstream(path, std::ios::app) << "\nfunction {{ this is not a script\n";
  }
  return dir;
}

TEST(FighterLoadRun, BrokenFighterEndsTheRunWithItsFileNamed) {
  struct Case {
    const char* file;
    bool remove;
    const char* message;
  };
  const Case cases[] = {
      {"demo_b_mv_0.txt", false, "slot 1: ./data/demo_b/demo_b_mv_0.txt: does not run"},
      {"demo_b.pal", true, "slot 1: ./data/demo_b/demo_b.pal: missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string dir = DataRootWithDamagedFighter("fighter_run", c.file, c.remove);
    RunningGame game({"--data", dir + "/root", "--runtime-dir", dir, "--save", dir, "--headless", "--battle",
                      "demo_a,demo_b", "--frames", "600"});
    // It ends on its own, well before the frames it was given would have run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (game.Alive() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool ended = !game.Alive();
    if (!ended) game.Signal(9);
    const GameRun run = game.Wait();
    ASSERT_TRUE(ended) << "still on its loading screen";
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("battle:"), std::string::npos) << run.out;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}

}  // namespace
