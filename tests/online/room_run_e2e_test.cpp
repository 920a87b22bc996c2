// A player-match room between three game processes through a vrkgame-server
// this test starts on loopback: one game makes a room of three slots
// (--room-host 3) and says its lobby, two more join it by that id
// (--room-join), one after the other. Each reaches the idle room (phase
// 19) in its own slot, 0 to 2, with the same member order as the owner;
// nothing any of them heard was malformed or from a sender its type does
// not allow. Each game runs --no-draw and leaves the room at its own frame
// limit (the owner last).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/vrkgame_server_process.h"

extern char** environ;

namespace online {
namespace room_run_e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One game process over a save folder of its own whose settings trust the
// server; its output in files beside it; killed by its pid if it outlives
// the test.
class Game {
 public:
  Game(const testsupport::VrkgameServerProcess& server, const fs::path& save, const std::string& name,
       const std::vector<std::string>& args)
      : save_(save) {
    fs::create_directories(save / "Save");
    std::ofstream(save / "Save" / "zavpw.ini", std::ios::binary)
        << "[Online]\r\nFingerprint=" << server.fingerprint << "\r\nName=" << name << "\r\n";
    std::vector<std::string> argv = {std::string(GAME_BINARY_DIR) + "/src/app/vrkgame",
                                     "--headless", "--no-draw", "--save", save.string(), "--runtime-dir",
                                     save.string(), "--server", server.address};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (save / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (save / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Game() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Waits until its output holds what `found` looks for (true), or it ends
  // or the deadline passes (false).
  bool WaitFor(const std::regex& found, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
      if (std::regex_search(Out(), found)) return true;
      if (!Alive()) return std::regex_search(Out(), found);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Its exit code, or -1 (and killed) past the deadline.
  int Wait(Clock::time_point deadline) {
    while (pid_ > 0) {
      if (!Alive()) return code_;
      if (Clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return code_;
  }
  std::string Out() const { return ReadText(save_ / "out.txt"); }
  std::string All() const { return Out() + ReadText(save_ / "err.txt"); }

 private:
  bool Alive() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  fs::path save_;
  pid_t pid_ = -1;
  int code_ = -1;
};

TEST(RoomRunEndToEnd, AnOwnerAndTwoGuestsInThreeGamesReachTheIdleRoomInSlotsZeroToTwoWithOneOrder) {
  const fs::path root = fs::temp_directory_path() / ("vrk-room-run-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  {
    testsupport::VrkgameServerProcess server(root / "server");
    VRK_REQUIRE_SERVER(server);
    const auto deadline = Clock::now() + std::chrono::seconds(240);
    // The owner stays long enough for both guests to come and see the
    // room whole; each guest leaves at its own limit.
    Game owner(server, root / "owner", "Owner", {"--room-host", "3", "--frames", "1800"});
    std::smatch m;
    const std::regex hosting("--room: hosting room ([0-9]+) of 3 slots\n");
    ASSERT_TRUE(owner.WaitFor(hosting, deadline)) << owner.All();
    const std::string out = owner.Out();
    ASSERT_TRUE(std::regex_search(out, m, hosting));
    const std::string lobby = m[1];
    Game guest1(server, root / "guest1", "Guest1", {"--room-join", lobby, "--frames", "1200"});
    ASSERT_TRUE(guest1.WaitFor(std::regex("--room: in the room in slot 1, owner slot 0, order 0,1\n"), deadline))
        << guest1.All();
    Game guest2(server, root / "guest2", "Guest2", {"--room-join", lobby, "--frames", "600"});
    const std::regex whole(
        "--room: in the room in slot ([0-2]), owner slot 0, order 0,1,2\n");
    Game* games[3] = {&owner, &guest1, &guest2};
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(games[i]->WaitFor(whole, deadline)) << i << "\n" << games[i]->All();
      const std::string text = games[i]->Out();
      ASSERT_TRUE(std::regex_search(text, m, whole));
      EXPECT_EQ(m[1], std::to_string(i)) << text;
    }
    for (int i = 2; i >= 0; --i) {
      EXPECT_EQ(games[i]->Wait(deadline), 0) << i << "\n" << games[i]->All();
      const std::string text = games[i]->Out();
      EXPECT_NE(text.find("--room: phase 19\n"), std::string::npos) << text;
      // Nothing anyone heard was refused as malformed or from the wrong
      // sender: the protocol's own traffic passes its checks.
      EXPECT_TRUE(std::regex_search(text, std::regex("--room: messages [1-9][0-9]*, malformed 0, wrong sender 0, "
                                                     "other types 0, join packets refused 0\n")))
          << text;
    }
    // The guests join by way of phase 4 (the join request) and 5 (the
    // announcement); the owner's room is idle from its opening.
    EXPECT_NE(guest2.Out().find("--room: phase 4\n--room: phase 5\n--room: phase 19\n"), std::string::npos);
    EXPECT_EQ(owner.Out().find("--room: phase 4\n"), std::string::npos);
  }
  fs::remove_all(root);
}

}  // namespace room_run_e2e
}  // namespace online
