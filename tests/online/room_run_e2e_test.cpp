// A player-match room between three game processes through a vrkgame-server
// this test starts on loopback: one game makes a room of three slots
// (--room-host 3) and says its lobby, two more join it by that id
// (--room-join), one after the other. Each reaches the idle room (phase
// 19) in its own slot, 0 to 2, with the same member order as the owner;
// nothing any of them heard was malformed or from a sender its type does
// not allow.
//
// Then the room's two battles of one set (--room-battles 2, each cut at
// battle frame 120): the owner and the first guest fight, the second guest
// watches player 1 through the rollback's spectator session, and all three
// end each battle on the same frame with the same winner and checksum and
// come back to the room; after the second, all three count the same set
// and have met the other two. Each game runs --no-draw; the guests leave
// after the last battle, the owner once they have gone.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// What a game said of battle n: "over (played out): frame F, winner W,
// checksum C", from F on; empty when it said nothing.
std::string BattleLine(const std::string& out, int n) {
  std::smatch m;
  const std::regex line("--room: battle " + std::to_string(n) + " over \\(played out\\): (frame [0-9]+, winner [^,]+, "
                        "checksum [0-9a-f]+)\n");
  return std::regex_search(out, m, line) ? m[1].str() : std::string();
}

// The sets and recent players a game said after its last battle.
std::string SetLines(const std::string& out) {
  std::string lines;
  const std::regex line("--room: (slot [0-9]: set battles [^\n]*|recent players [^\n]*)\n");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
    lines += (*it)[1].str() + "\n";
  }
  return lines;
}

TEST(RoomRunEndToEnd, ThreeGamesMeetInARoomAndPlayTwoBattlesOfASetWithTheThirdWatching) {
  const fs::path root = fs::temp_directory_path() / ("vrk-room-run-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  {
    testsupport::VrkgameServerProcess server(root / "server");
    VRK_REQUIRE_SERVER(server);
    const auto deadline = Clock::now() + std::chrono::seconds(240);
    // Each run leaves on its own once its battles are over; the frame
    // limits only bound a run that goes wrong.
    const std::vector<std::string> battles = {"--room-battles", "2", "--online-battle-frames", "120", "--frames",
                                              "7200"};
    std::vector<std::string> args = {"--room-host", "3"};
    args.insert(args.end(), battles.begin(), battles.end());
    Game owner(server, root / "owner", "Owner", args);
    std::smatch m;
    const std::regex hosting("--room: hosting room ([0-9]+) of 3 slots\n");
    ASSERT_TRUE(owner.WaitFor(hosting, deadline)) << owner.All();
    const std::string out = owner.Out();
    ASSERT_TRUE(std::regex_search(out, m, hosting));
    const std::string lobby = m[1];
    args = {"--room-join", lobby};
    args.insert(args.end(), battles.begin(), battles.end());
    Game guest1(server, root / "guest1", "Guest1", args);
    ASSERT_TRUE(guest1.WaitFor(std::regex("--room: in the room in slot 1, owner slot 0, order 0,1\n"), deadline))
        << guest1.All();
    Game guest2(server, root / "guest2", "Guest2", args);
    const std::regex whole("--room: in the room in slot ([0-2]), owner slot 0, order 0,1,2\n");
    Game* games[3] = {&owner, &guest1, &guest2};
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(games[i]->WaitFor(whole, deadline)) << i << "\n" << games[i]->All();
      const std::string text = games[i]->Out();
      ASSERT_TRUE(std::regex_search(text, m, whole));
      EXPECT_EQ(m[1], std::to_string(i)) << text;
    }
    for (int i = 2; i >= 0; --i) EXPECT_EQ(games[i]->Wait(deadline), 0) << i << "\n" << games[i]->All();
    std::string texts[3];
    for (int i = 0; i < 3; ++i) texts[i] = games[i]->Out();
    for (int i = 0; i < 3; ++i) {
      const std::string& text = texts[i];
      EXPECT_NE(text.find("--room: phase 19\n"), std::string::npos) << text;
      // Nothing anyone heard was refused as malformed or from the wrong
      // sender: the protocol's own traffic passes its checks.
      EXPECT_TRUE(std::regex_search(text, std::regex("--room: messages [1-9][0-9]*, malformed 0, wrong sender 0, "
                                                     "other types 0, join packets refused 0\n")))
          << text;
    }
    // The guests join by way of phase 4 (the join request) and 5 (the
    // announcement); the owner's room is idle from its opening.
    EXPECT_NE(texts[2].find("--room: phase 4\n--room: phase 5\n--room: phase 19\n"), std::string::npos);
    EXPECT_EQ(texts[0].find("--room: phase 4\n"), std::string::npos);
    // The seats: the owner and the first guest play, the second watches.
    EXPECT_NE(texts[0].find("--room: ready as player 1 for battle 1\n"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("--room: ready as player 2 for battle 2\n"), std::string::npos) << texts[1];
    EXPECT_EQ(texts[2].find("--room: ready as"), std::string::npos) << texts[2];
    EXPECT_NE(texts[0].find("online battle: the room's battle, seat 0, against "), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(", 1 watching here\n"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("online battle: the room's battle, seat 1, against "), std::string::npos) << texts[1];
    EXPECT_NE(texts[2].find("online battle: the room's battle, seat -1, watching "), std::string::npos) << texts[2];
    // Both battles end alike everywhere: the same frame, winner and state.
    for (int n = 1; n <= 2; ++n) {
      const std::string first = BattleLine(texts[0], n);
      ASSERT_FALSE(first.empty()) << n << "\n" << owner.All() << guest1.All() << guest2.All();
      EXPECT_NE(first.find("frame 120,"), std::string::npos) << first;
      for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(BattleLine(texts[i], n), first) << i << " battle " << n << "\n" << games[i]->All();
      }
    }
    // Each came back to the room after each battle: the way back ends in
    // phase 19 again, twice.
    const std::regex back("--room: battle [12] over [^\n]*\n(--room: phase [0-9]+\n)*--room: phase 19\n");
    for (int i = 0; i < 3; ++i) {
      const auto begin = std::sregex_iterator(texts[i].begin(), texts[i].end(), back);
      EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 2) << i << "\n" << texts[i];
    }
    // One set of two battles, counted alike on all three, and each met the
    // other two (the spectator sat out both).
    const std::string sets = SetLines(texts[0]);
    EXPECT_NE(sets.find("slot 0: set battles 2,"), std::string::npos) << sets;
    EXPECT_NE(sets.find("slot 1: set battles 2,"), std::string::npos) << sets;
    // A report takes the players it names off the list: of the two met,
    // the first went at once, the other waits for the next.
    EXPECT_NE(sets.find("recent players 1, reports 1\n"), std::string::npos) << sets;
    for (int i = 1; i < 3; ++i) EXPECT_EQ(SetLines(texts[i]), sets) << i << "\n" << texts[i];
  }
  fs::remove_all(root);
}

}  // namespace room_run_e2e
}  // namespace online
