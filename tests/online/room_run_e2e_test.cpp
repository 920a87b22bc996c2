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
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/online_game.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace online {
namespace room_run_e2e {

using Clock = std::chrono::steady_clock;

// One game process over a save folder of its own whose settings trust the
// server and name its player; the server is named on its command line.
std::unique_ptr<RunningGame> StartGame(const testsupport::VrkgameServerProcess& server, const std::string& save,
                                       const std::string& name, const std::vector<std::string>& args) {
  testsupport::OnlineGameStart how;
  how.address_in_settings = false;
  how.name = name;
  return testsupport::StartOnlineGame(server, save, args, how);
}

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
  const std::string root = MakeTempDir("room-run");
  ASSERT_FALSE(root.empty());
  {
    testsupport::VrkgameServerProcess server(root + "/server");
    VRK_REQUIRE_SERVER(server);
    const auto deadline = Clock::now() + std::chrono::seconds(240);
    // Each run leaves on its own once its battles are over; the frame
    // limits only bound a run that goes wrong.
    const std::vector<std::string> battles = {"--room-battles", "2", "--online-battle-frames", "120", "--frames",
                                              "7200"};
    std::vector<std::string> args = {"--room-host", "3"};
    args.insert(args.end(), battles.begin(), battles.end());
    const std::unique_ptr<RunningGame> owner = StartGame(server, root + "/owner", "Owner", args);
    std::smatch m;
    const std::regex hosting("--room: hosting room ([0-9]+) of 3 slots\n");
    ASSERT_TRUE(owner->WaitForOutput(hosting, deadline)) << owner->Report();
    const std::string out = owner->OutputSoFar();
    ASSERT_TRUE(std::regex_search(out, m, hosting));
    const std::string lobby = m[1];
    args = {"--room-join", lobby};
    args.insert(args.end(), battles.begin(), battles.end());
    const std::unique_ptr<RunningGame> guest1 = StartGame(server, root + "/guest1", "Guest1", args);
    ASSERT_TRUE(
        guest1->WaitForOutput(std::regex("--room: in the room in slot 1, owner slot 0, order 0,1\n"), deadline))
        << guest1->Report();
    const std::unique_ptr<RunningGame> guest2 = StartGame(server, root + "/guest2", "Guest2", args);
    const std::regex whole("--room: in the room in slot ([0-2]), owner slot 0, order 0,1,2\n");
    RunningGame* games[3] = {owner.get(), guest1.get(), guest2.get()};
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(games[i]->WaitForOutput(whole, deadline)) << i << "\n" << games[i]->Report();
      const std::string text = games[i]->OutputSoFar();
      ASSERT_TRUE(std::regex_search(text, m, whole));
      EXPECT_EQ(m[1], std::to_string(i)) << text;
    }
    GameRun runs[3];
    for (int i = 2; i >= 0; --i) {
      runs[i] = games[i]->WaitUntil(deadline);
      EXPECT_EQ(runs[i].exit_code, 0) << i << ": " << runs[i].Ending() << "\n" << runs[i].out << runs[i].err;
    }
    std::string texts[3];
    for (int i = 0; i < 3; ++i) texts[i] = runs[i].out;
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
      ASSERT_FALSE(first.empty()) << n << "\n" << owner->Report() << guest1->Report() << guest2->Report();
      EXPECT_NE(first.find("frame 120,"), std::string::npos) << first;
      for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(BattleLine(texts[i], n), first) << i << " battle " << n << "\n" << games[i]->Report();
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
}

}  // namespace room_run_e2e
}  // namespace online
