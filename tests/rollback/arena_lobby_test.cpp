// The arena finds its opponent through a lobby of the online service: a
// vrkgame-server this test starts on loopback, and two arena processes.
// Side 0's player types the room name in the text entry (a keyboard
// script: Shift for the capital and the underscore, Backspace for a slip),
// side 1 is given it; they meet in the lobby, play the session over the
// service's peer path and end on the same state.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/vrkgame_server_process.h"

namespace {

namespace fs = std::filesystem;

// A process of the test, its stdout in a file, stopped by its pid.
class ArenaProcess {
 public:
  ArenaProcess(const std::vector<std::string>& args, const fs::path& out) : out_(out) {
    std::vector<std::string> argv = {std::string(GAME_BINARY_DIR) + "/tools/arena/arena"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ArenaProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Its exit code, or -1 when it had to be stopped at the end of the time.
  int Wait(int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  std::string Output() const {
    std::ifstream in(out_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  pid_t pid_ = -1;
  fs::path out_;
};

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
  ArenaProcess host(with({"--type-lobby", "--keys", keys.string(), "--side", "0", "--save", (root / "s0").string()}),
                    root / "host.out");
  ArenaProcess guest(with({"--lobby", "Room_1", "--side", "1", "--save", (root / "s1").string()}), root / "guest.out");
  const int host_code = host.Wait(120);
  const int guest_code = guest.Wait(30);
  const std::string host_out = host.Output(), guest_out = guest.Output();
  EXPECT_EQ(host_code, 0) << host_out;
  EXPECT_EQ(guest_code, 0) << guest_out;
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
