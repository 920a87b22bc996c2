// A battle run whose fighter does not load whole, inside this process: the
// run names the file and why, starts no battle and ends within a few frames
// instead of waiting on its loading screen. (Each damage the loader reports
// has its own case in the select tests; this is the way out of the run.)
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/battle_runner.h"
#include "app/command_line.h"
#include "app/game_main.h"
#include "core/game_file.h"
#include "platform/window.h"
#include "storefront/steam_achievements.h"

namespace {

namespace fs = std::filesystem;

// A run points the process's data and save roots into its case's folder,
// which the case removes afterwards: a later test of this process that
// writes below a root it did not set itself would make that folder again.
// Each case puts the roots back as it found them.
class KeepRoots {
 public:
  KeepRoots() : data_(core::GetDataRoot()), save_(core::GetSaveRoot()) {}
  ~KeepRoots() {
    core::SetDataRoot(data_);
    core::SetSaveRoot(save_);
  }

 private:
  std::string data_;
  std::string save_;
};

TEST(BattleRunLoad, ABrokenFighterEndsTheRunWithItsFileNamed) {
  char templ[] = "/tmp/vrk_run_load_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string dir = templ;
  // A copy of the demo data root with a syntax error in demo_b's move list.
  fs::copy(GAME_DATA_ROOT, dir + "/root", fs::copy_options::recursive);
  std::ofstream(dir + "/root/data/demo_b/demo_b_mv_0.txt", std::ios::app) << "\nfunction {{ this is not a script\n";

  const std::string root = dir + "/root";
  std::vector<const char*> argv = {"vrkgame",        "--data",  root.c_str(), "--runtime-dir", dir.c_str(),
                                   "--save",         dir.c_str(), "--headless", "--battle",    "demo_a,demo_b",
                                   "--frames",       "600"};
  app::CommandLine line;
  line.options.data_root = GAME_DATA_ROOT;
  line.options.headless = true;
  ASSERT_TRUE(app::ReadCommandLine(static_cast<int>(argv.size()), argv.data(), &line)) << line.error;
  line.options.frames = line.battle_frames;

  KeepRoots keep_roots;
  ::testing::internal::CaptureStderr();
  const int code = app::GameMain(line.options);
  vrk::ShutdownVideo();
  std::FILE* summary = std::tmpfile();
  app::FinishBattleRun(summary);
  vrk::ShutdownStorefrontLayer();
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(code, 0) << err;
  EXPECT_TRUE(app::BattleRunLoadFailed()) << err;
  EXPECT_NE(err.find("slot 1: ./data/demo_b/demo_b_mv_0.txt: does not run"), std::string::npos) << err;
  EXPECT_NE(err.find("no battle"), std::string::npos) << err;
  // No battle started: no summary line. That GameMain came back at all is
  // the run ending on its own: nothing else closes the window here.
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(std::ftell(summary), 0);
  std::fclose(summary);
  EXPECT_FALSE(app::BattleRunActive());
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The files that decide what a battle is: with one missing, emptied or
// zero-filled the run would play another battle, so it names the file and
// plays none (the main then ends with the bad-run exit code).
TEST(BattleRunLoad, DamagedBattleFilesEndTheRunWithTheFileNamed) {
  struct Case {
    const char* what;
    const char* file;  // below the data root
    enum { kRemove, kEmpty, kZeros } damage;
    const char* said;
  } cases[] = {
      {"rules file missing", "data/BattleInfo.txt", Case::kRemove, "./data/BattleInfo.txt: the battle rules file is missing"},
      {"rules file empty", "data/BattleInfo.txt", Case::kEmpty, "./data/BattleInfo.txt: the battle rules file does not run"},
      {"rules file zero-filled", "data/BattleInfo.txt", Case::kZeros, "./data/BattleInfo.txt: the battle rules file does not run"},
      {"AI file zero-filled", "data/demo_b/demo_b_com_0.txt", Case::kZeros, "./data/demo_b/demo_b_com_0.txt: the AI file does not run"},
      {"command file zero-filled", "data/demo_a/demo_a_cmd_0.txt", Case::kZeros, "demo_a_cmd_0.txt"},
  };
  for (const Case& c : cases) {
    char templ[] = "/tmp/vrk_run_damage_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string dir = templ;
    fs::copy(GAME_DATA_ROOT, dir + "/root", fs::copy_options::recursive);
    const std::string file = dir + "/root/" + c.file;
    const auto size = fs::file_size(file);
    fs::remove(file);
    if (c.damage != Case::kRemove) std::ofstream(file, std::ios::binary) << std::string(c.damage == Case::kZeros ? size : 0, '\0');

    const std::string root = dir + "/root";
    std::vector<const char*> argv = {"vrkgame", "--data", root.c_str(), "--runtime-dir", dir.c_str(), "--save",
                                     dir.c_str(), "--headless", "--battle", "demo_a,demo_b", "--cpu", "1,2",
                                     "--frames", "600"};
    app::CommandLine line;
    line.options.data_root = GAME_DATA_ROOT;
    line.options.headless = true;
    ASSERT_TRUE(app::ReadCommandLine(static_cast<int>(argv.size()), argv.data(), &line)) << line.error;
    line.options.frames = line.battle_frames;

    KeepRoots keep_roots;
    ::testing::internal::CaptureStderr();
    app::GameMain(line.options);
    vrk::ShutdownVideo();
    std::FILE* summary = std::tmpfile();
    app::FinishBattleRun(summary);
    vrk::ShutdownStorefrontLayer();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(app::BattleRunLoadFailed()) << c.what << "\n" << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << c.what << "\n" << err;
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(std::ftell(summary), 0) << c.what << ": a battle was played";
    std::fclose(summary);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}

}  // namespace
