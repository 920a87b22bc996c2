// Whole runs of the game binary, headless, through its command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_game.h"

namespace {

// Keeps the part after the prefix of each trace line, in the order the game printed them, so a
// position in the result stands for a moment in the run. The line "step: CreateWindow" becomes
// "CreateWindow"; other output is dropped.
std::vector<std::string> Steps(const std::string& out) {
  std::vector<std::string> steps;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; 6 is the length of "step: ".
    if (line.rfind("step: ", 0) == 0) steps.push_back(line.substr(6));
  }
  return steps;
}

int CountOf(const std::vector<std::string>& steps, const std::string& step) {
  return static_cast<int>(std::count(steps.begin(), steps.end(), step));
}

// Gives the first occurrence, or -1 for a step that never ran. Since -1 sorts before every real
// position, a less-than check alone would pass with its left step missing; callers must check
// presence separately.
int IndexOf(const std::vector<std::string>& steps, const std::string& step) {
  auto it = std::find(steps.begin(), steps.end(), step);
  return it == steps.end() ? -1 : static_cast<int>(it - steps.begin());
}

// Runtime and save directory are the same, so two runs given one directory meet at the same lock
// file.
std::vector<std::string> ShellArgs(const std::string& runtime_dir) {
  return {"--runtime-dir", runtime_dir, "--save", runtime_dir};
}

// True once some process holds the instance lock in dir.
bool LockHeld(const std::string& dir) {
  // Opened without O_CREAT: until the lock file exists this fails and counts as not held, and the
  // probe never creates the file itself.
  const int fd = open((dir + "/VELDARIN_II_Sys_Orrin.lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // LOCK_NB makes the probe return at once instead of waiting for the holder. If it succeeds, the
  // probe itself has taken the lock and must give it back.
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (!held) flock(fd, LOCK_UN);
  close(fd);
  return held;
}

TEST(ShellRun, SecondStartSaysAlreadyRunningAndFirstKeepsRunning) {
  const std::string dir = MakeTempDir("single");
  std::vector<std::string> first_args = ShellArgs(dir);
  first_args.insert(first_args.end(), {"--frames", "0", "--trace-steps"});
  RunningGame first(first_args);
  // The first copy holds the lock once it is past its first start-up step.
  while (!LockHeld(dir)) {
    // Ends the test if the first copy dies before taking the lock; otherwise this loop would never
    // finish.
    ASSERT_TRUE(first.Alive()) << first.Wait().err;
    usleep(10000);
  }
  // The second start gives way, and says so in its exit code too.
  const GameRun second = RunGame(ShellArgs(dir));
  EXPECT_EQ(second.exit_code, 6);
  EXPECT_NE(second.err.find("Error! Already running."), std::string::npos) << second.err;
  EXPECT_TRUE(first.Alive());

  // The first copy was asked to come forward; it closes normally on SIGTERM
  // (and says in its exit code that the signal ended it).
  first.Signal(SIGTERM);
  const GameRun first_run = first.Wait();
  EXPECT_EQ(first_run.exit_code, 128 + SIGTERM) << first_run.err;
  const std::vector<std::string> steps = Steps(first_run.out);
  // The raise is logged by the first copy, once for the one second start, while the first copy
  // itself never went down the already-running path.
  EXPECT_EQ(CountOf(steps, "WndProc: raise"), 1) << first_run.out;
  EXPECT_EQ(CountOf(steps, "AlreadyRunning"), 0);
}

TEST(ShellRun, ClosingTheWindowStopsTheGameThreadBeforeAnyTeardown) {
  const std::string dir = MakeTempDir("close");
  std::vector<std::string> args = ShellArgs(dir);
  args.insert(args.end(), {"--trace-steps"});
  RunningGame game(args);
  while (!LockHeld(dir)) {
    ASSERT_TRUE(game.Alive());
    usleep(10000);
  }
  // SIGTERM is a close request, the same path as the close button; the exit
  // code tells the signal ended the run.
  game.Signal(SIGTERM);
  const GameRun run = game.Wait();
  ASSERT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
  const std::vector<std::string> steps = Steps(run.out);
  const int close = IndexOf(steps, "WndProc: close");
  const int ended = IndexOf(steps, "GameThread: ended");
  const int joined = IndexOf(steps, "GameThread: joined");
  // Each check builds on the one before: close is present, so a larger index for ended proves that
  // it is present too, and likewise for joined.
  ASSERT_GE(close, 0) << run.out;
  ASSERT_GT(ended, close);
  ASSERT_GT(joined, ended);
  for (const char* teardown : {"ShutdownGameSystems", "ReleaseDirect3D", "InputDeviceManager_Finalize",
                               "SaveSettingsFile", "DestroyWindow", "DeleteStatsObject"}) {
    const int at = IndexOf(steps, teardown);
    // Also proves that the step ran at all: joined is above 0 here, so a missing step's -1 fails.
    // The pairwise order checks below rely on this.
    EXPECT_GT(at, joined) << teardown;
  }
  EXPECT_LT(IndexOf(steps, "ShutdownGameSystems"), IndexOf(steps, "ReleaseDirect3D"));
  EXPECT_LT(IndexOf(steps, "ReleaseDirect3D"), IndexOf(steps, "InputDeviceManager_Finalize"));
  EXPECT_LT(IndexOf(steps, "InputDeviceManager_Finalize"), IndexOf(steps, "SaveSettingsFile"));
  EXPECT_LT(IndexOf(steps, "SaveSettingsFile"), IndexOf(steps, "DestroyWindow"));
  EXPECT_LT(IndexOf(steps, "DestroyWindow"), IndexOf(steps, "DeleteStatsObject"));
  // And the settings were written on the way out.
  EXPECT_EQ(access((dir + "/Save/zavpw.ini").c_str(), R_OK), 0);
}

struct StorefrontFailCase {
  const char* mode;
};

// GoogleTest finds this overload by the parameter's type and uses it to print the case in failure
// messages.
void PrintTo(const StorefrontFailCase& c, std::ostream* os) { *os << "fails at " << c.mode; }

class StorefrontFailure : public ::testing::TestWithParam<StorefrontFailCase> {};

TEST_P(StorefrontFailure, ShowsTheMessageAndExitsMinusOneBeforeAnyWindow) {
  const std::string dir = MakeTempDir("store");
  std::vector<std::string> args = ShellArgs(dir);
  args.insert(args.end(), {"--storefront-fail", GetParam().mode, "--trace-steps", "--frames", "5"});
  const GameRun run = RunGame(args);
  // An exit status keeps only its low eight bits, so -1 arrives as 255.
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_NE(run.err.find("Failure! Steam initialized."), std::string::npos) << run.err;
  EXPECT_EQ(CountOf(Steps(run.out), "CreateWindow"), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, StorefrontFailure,
                         ::testing::Values(StorefrontFailCase{"init"}, StorefrontFailCase{"stats"}),
                         [](const ::testing::TestParamInfo<StorefrontFailCase>& info) {
                           // Becomes the test name's suffix, so each mode must be unique and made
                           // of letters, digits or underscores.
                           return std::string(info.param.mode);
                         });

struct LineCase {
  const char* name;
  std::vector<std::string> game_args;
  bool test_mode;
  // Serves as both the expected joins of lobby 123 and the expected joins in total.
  int joins_of_123;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  const char* gap = "";
  for (const std::string& arg : c.game_args) {
    *os << gap << arg;
    gap = " ";
  }
}

class GameCommandLineRun : public ::testing::TestWithParam<LineCase> {};

TEST_P(GameCommandLineRun, TestModeAndLobbyJoin) {
  const std::string dir = MakeTempDir("line");
  std::vector<std::string> args = ShellArgs(dir);
  // The three frames set the UpdateScene count expected below for a run outside test mode.
  args.insert(args.end(), {"--frames", "3", "--trace-steps"});
  args.insert(args.end(), GetParam().game_args.begin(), GetParam().game_args.end());
  const GameRun run = RunGame(args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> steps = Steps(run.out);
  EXPECT_EQ(CountOf(steps, "TestMode"), GetParam().test_mode ? 1 : 0);
  EXPECT_EQ(CountOf(steps, "JoinLobbyById 123"), GetParam().joins_of_123);
  int joins = 0;
  // Counts joins by prefix, whatever the id: if "abc" led to "JoinLobbyById 0", the count for 123
  // would stay 0 but this one would be 1.
  for (const std::string& s : steps) joins += s.rfind("JoinLobbyById", 0) == 0 ? 1 : 0;
  EXPECT_EQ(joins, GetParam().joins_of_123);
  // Test mode runs no scene dispatcher.
  EXPECT_EQ(CountOf(steps, "UpdateScene"), GetParam().test_mode ? 0 : 3);
}

// The pairs differ in one point each: "/T" takes effect as the first game argument but not after
// "x", and "+connect_lobby" joins only with a number behind it. The combined case shows that test
// mode doesn't suppress the join.
INSTANTIATE_TEST_SUITE_P(
    Lines, GameCommandLineRun,
    ::testing::Values(LineCase{"TestModeAtStart", {"/T"}, true, 0}, LineCase{"TestModeLater", {"x", "/T"}, false, 0},
                      LineCase{"Lobby123", {"+connect_lobby", "123"}, false, 1},
                      LineCase{"TestModeAndLobby", {"/T", "+connect_lobby", "123"}, true, 1},
                      LineCase{"LobbyLast", {"+connect_lobby"}, false, 0},
                      LineCase{"LobbyNotANumber", {"+connect_lobby", "abc"}, false, 0}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
