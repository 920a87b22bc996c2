// The arena finds its opponent through a lobby of the online service: a
// vrkgame-server this test starts on loopback, and two arena processes.
// Side 0's player types the room name in the text entry (a keyboard
// script: Shift for the capital and the underscore, Backspace for a slip),
// side 1 is given it; they meet in the lobby, play the session over the
// service's peer path and end on the same state.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace {

namespace fs = std::filesystem;

// An arena process, its output in files in its own folder below `root`,
// stopped by its pid.
std::unique_ptr<RunningGame> StartArena(const std::vector<std::string>& args, const fs::path& folder) {
  GameStart start;
  start.program = std::string(GAME_BINARY_DIR) + "/tools/arena/arena";
  start.output_folder = folder.string();
  return std::make_unique<RunningGame>(args, start);
}

std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(ArenaLobby, ARoomNameTypedWithShiftAndBackspaceMeetsTheOtherSide) {
  const fs::path root = fs::temp_directory_path() / ("vrk-arena-lobby-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  testsupport::VrkgameServerProcess server(root / "server");
  if (!server.why_not.empty()) {
    fs::remove_all(root);
    if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true") FAIL() << server.why_not;
    GTEST_SKIP() << server.why_not;
  }
  // "Room", then a slip (x) taken back, then "_1": each key down a frame
  // and up the next.
  const fs::path keys = root / "keys.txt";
  std::ofstream(keys) << "1 LeftShift R\n1 -\n1 O\n1 -\n1 O\n1 -\n1 M\n1 -\n1 X\n1 -\n1 Back\n1 -\n"
                         "1 LeftShift Minus\n1 -\n1 1\n1 -\n1 Return\n";
  const std::vector<std::string> common = {"--server", server.address, "--fingerprint", server.fingerprint,
                                           "--frames", "200",          "--headless"};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), common.begin(), common.end());
    return args;
  };
  const std::unique_ptr<RunningGame> host = StartArena(
      with({"--type-lobby", "--keys", keys.string(), "--side", "0", "--save", (root / "s0").string()}), root / "host");
  const std::unique_ptr<RunningGame> guest =
      StartArena(with({"--lobby", "Room_1", "--side", "1", "--save", (root / "s1").string()}), root / "guest");
  const GameRun host_run = host->WaitUntil(RunningGame::Clock::now() + std::chrono::seconds(120));
  const GameRun guest_run = guest->WaitUntil(RunningGame::Clock::now() + std::chrono::seconds(30));
  const std::string& host_out = host_run.out;
  const std::string& guest_out = guest_run.out;
  EXPECT_EQ(host_run.exit_code, 0) << host_run.Ending() << "\n" << host_out << host_run.err;
  EXPECT_EQ(guest_run.exit_code, 0) << guest_run.Ending() << "\n" << guest_out << guest_run.err;
  EXPECT_NE(host_out.find("arena: room name Room_1\n"), std::string::npos) << host_out;
  EXPECT_NE(host_out.find("arena: met "), std::string::npos);
  EXPECT_NE(guest_out.find("arena: met "), std::string::npos);
  const std::string ending = LastLine(host_out);
  EXPECT_EQ(ending.rfind("arena: 200 frames, checksum ", 0), 0u) << ending;
  EXPECT_EQ(ending, LastLine(guest_out)) << "both sides end on the same state";
  server.Stop();
  fs::remove_all(root);
}

}  // namespace
