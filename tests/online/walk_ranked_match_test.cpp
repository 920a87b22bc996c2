// The online game as two players on two machines walk it: test hosts made
// as network namespaces (a server host; player A on a link of 100 ms each
// way and 5 % loss; player B behind a NAT host), a vrkgame-server on its
// host, and two games from the plain start driven by scripted pads. Both
// go through the main menu's network entry, sign in (A's game finds the
// server in its settings file, B's on its command line), and choose the
// ranked match: B finds no lobby and makes one, A searches and joins it.
// The computer fights both sides over rollback across the lossy link to
// the battle's limit; both judge the same frame, the match is rated and
// uploaded. The server's records then hold both new ratings and records
// and both players on the ranking board. Then two more players on the
// same hosts meet the same way, and some way into their battle B's host is
// cut off the network: both see the other side leave, come back to the
// network menu and search again once the host is back, and every record
// the server and the games keep still holds what it held. Each game's
// --scene-log holds the path from the plain start through the network
// menu, the battle and back.
// Without namespace rights or the link tools the case skips, saying why;
// under CI=true it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/leaderboards.h"
#include "online/online_record_store.h"
#include "online/result_uploads.h"
#include "support/net_hosts.h"
#include "support/online_accounts.h"
#include "support/online_game.h"
#include "support/run_game.h"

// The game and the server of this build (none in a tree without either).
#if !defined(WALK_GAME) || !defined(WALK_SERVER)
#define WALK_GAME ""
#define WALK_SERVER ""
#endif

namespace walk {
namespace {

namespace fs = std::filesystem;
using testhosts::Clock;
using testhosts::HostProcess;

std::string LineOf(const std::string& text, const std::string& head) {
  const size_t at = text.find(head);
  return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

// A player's game on its host: its own save folder, whose settings trust
// the server (and name it, or the command line does), its pads, its scene
// log; the computer plays its side of each online battle, cut at
// `battle_frames`.
struct WalkPlayer {
  std::string host;
  std::string name;
  std::string pads;
  bool server_in_settings = true;
  // Its save folder under the case's; the host's name when empty.
  std::string folder;
};

HostProcess& StartWalkPlayer(testhosts::PlayerNetwork& net, const std::string& dir, const WalkPlayer& p,
                             int battle_frames) {
  const std::string save = dir + "/" + (p.folder.empty() ? p.host : p.folder);
  fs::create_directories(save + "/Save");
  {
    std::ofstream ini(save + "/Save/zavpw.ini", std::ios::binary);
    ini << "[Online]\r\n";
    if (p.server_in_settings) ini << "Server=" << net.ServerAddress() << "\r\n";
    ini << "Fingerprint=" << net.fingerprint << "\r\nName=" << p.name << "\r\n";
  }
  std::vector<std::string> argv = {WALK_GAME, "--headless", "--no-draw", "--save", save, "--runtime-dir", save,
                                   "--pads", WritePadsFile(save, p.pads), "--scene-log", save + "/scenes.txt",
                                   "--online-battle-cpu", "--online-battle-frames", std::to_string(battle_frames),
                                   "--frames", std::to_string(FramesOf(p.pads))};
  if (!p.server_in_settings) argv.insert(argv.end() - 2, {"--server", net.ServerAddress()});
  return net.hosts.Start(p.host, argv, save + "/out.txt");
}

// From the root menu: the ranked row, the lobby panel's first row (the
// lobby list); then a decide every 30 frames for 45 seconds (the matching
// screen's accept once the two have met: across the lossy link they meet
// in about 15), and time for the battle and the way back. The first also
// holds right and taps Start: the battle's first frame reads no pads on
// either machine, and an online match takes no pause.
std::string RankedSearchPads(int side) {
  std::string accept;
  for (int i = 0; i < 90; ++i) accept += side == 0 ? "28 6 5\n1 6A 5\n1 6P 5\n" : "29 5 5\n1 5A 5\n";
  return testsupport::PadsToNetworkMenu() + (side == 1 ? "600 5 5\n" : "") +
         "1 2 5\n10 5 5\n1 5A 5     # the ranked match\n20 5 5\n1 5A 5     # the lobby list\n" + accept +
         "1200 5 5\n";
}

TEST(WalkBetweenHosts, ARankedMatchIsFoughtOverALossyLinkAndRatedAndACutOneEndsOnBothSides) {
  const std::string dir = MakeTempDir("walk_ranked");
  ASSERT_FALSE(dir.empty());
  testhosts::PlayerNetwork net("w", dir);
  if (std::string(WALK_GAME).empty()) net.hosts.why_not = "this tree builds no game or no server";
  net.hosts.why_not.empty() && net.Build(false, false) && net.StartServer(WALK_SERVER, {"--disconnect-grace", "0"});
  TESTHOSTS_REQUIRE(net.hosts);
  // The two accounts' earlier standings (a rank match between them is
  // rated), kept from the server's own host.
  uint64_t ids[2] = {0, 0};
  std::unique_ptr<online::OnlinePlayerRecord> before[2];
  {
    testhosts::InHost at_server(net.hosts.Ns("srv"));
    ASSERT_TRUE(at_server.entered());
    for (int k = 0; k < 2; ++k) {
      testsupport::AccountClient account(net.ServerAddress(), net.fingerprint, fs::path(dir) / (k == 0 ? "pa" : "pb"));
      ASSERT_TRUE(account.signed_in) << k;
      ids[k] = account.client->UserId();
      before[k] = testsupport::EarlierStanding(ids[k], k == 0 ? "Aoi" : "Botan");
      ASSERT_EQ(account.Store(*before[k]), online::kNpOk) << k;
    }
  }
  // B, on the quick link, makes the lobby; A searches ten seconds later,
  // once the lobby's data is on the server.
  const WalkPlayer players[2] = {{"pa", "Aoi", RankedSearchPads(1), true, ""},
                                 {"pb", "Botan", RankedSearchPads(0), false, ""}};
  constexpr int kMaker = 1, kSeeker = 0;
  HostProcess* games[2] = {&StartWalkPlayer(net, dir, players[0], 600), &StartWalkPlayer(net, dir, players[1], 600)};
  TESTHOSTS_REQUIRE(net.hosts);
  const auto back = [&](int k) {
    const std::string out = games[k]->Output();
    const size_t at = out.find("online battle: back to the network menu");
    return at != std::string::npos && out.find("network menu: back into the ranked lobby", at) != std::string::npos;
  };
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(240);
  while (Clock::now() < deadline && !(back(0) && back(1)) && games[0]->Alive() && games[1]->Alive())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string outs[2], scenes[2];
  for (int k = 0; k < 2; ++k) {
    games[k]->Stop(SIGKILL, 5000);
    outs[k] = games[k]->Output() + games[k]->Errors();
    scenes[k] = testhosts::ReadText(dir + "/" + players[k].host + "/scenes.txt");
  }
  // B made the ranked lobby, A found it by its search and joined (what
  // the pads do back in the lobby after the battle is not looked at).
  std::string first[2];
  for (int k = 0; k < 2; ++k) first[k] = outs[k].substr(0, outs[k].find("online battle: back to the network menu"));
  EXPECT_EQ(CountOf(first[kMaker], "network menu: no ranked lobby open: making one\n"), 1u) << outs[kMaker];
  EXPECT_EQ(CountOf(first[kSeeker], "network menu: no ranked lobby open"), 0u) << outs[kSeeker];
  EXPECT_EQ(CountOf(first[kSeeker], "network menu: joining the ranked lobby "), 1u) << outs[kSeeker];
  for (int k = 0; k < 2; ++k) {
    const std::string& out = outs[k];
    EXPECT_NE(out.find("network menu: top menu open, signed in as " + players[k].name), std::string::npos) << out;
    EXPECT_NE(LineOf(out, "online battle: side ").find(", a rank match"), std::string::npos) << out;
    EXPECT_NE(out.find("online battle: a rank match, rated\n"), std::string::npos) << out;
    // Both judge the same confirmed frame, the computer's winner by the
    // life left.
    const std::string over = LineOf(out, "online battle: the match is over at battle frame 600, winner ");
    EXPECT_FALSE(over.empty()) << out;
    EXPECT_EQ(over.find("winner none"), std::string::npos) << out;
    EXPECT_EQ(over, LineOf(outs[1 - k], "online battle: the match is over")) << outs[1 - k];
    // The battle's ping bar showed the session's measured round trip: over
    // the link's 100 ms each way, 200 ms at least.
    const std::string ping = LineOf(out, "online battle: the ping bar shows ");
    ASSERT_FALSE(ping.empty()) << out;
    const int ms = std::atoi(ping.c_str() + std::strlen("online battle: the ping bar shows "));
    EXPECT_GE(ms, 200) << ping;
    EXPECT_LT(ms, 999) << ping;
    std::printf("%s: %s\n", players[k].name.c_str(), ping.c_str());
    EXPECT_NE(LineOf(out, "online battle: match end: ").find("cloud counters done, player record done"),
              std::string::npos)
        << out;
    EXPECT_TRUE(back(k)) << out;
    EXPECT_EQ(out.find("desync"), std::string::npos) << out;
    // The plain start, the title, the main menu, the network menu, the
    // battle's preparation and the battle, the network menu again.
    EXPECT_EQ(ScenePath(scenes[k]), (std::vector<int>{2, 10, 3, 5, 49, 15, 1, 49})) << scenes[k];
    // The match's start and end (cut by the limit, the battle itself
    // names no winner: the life left judges it above).
    const std::vector<std::string> battle = BattleLines(scenes[k]);
    ASSERT_EQ(battle.size(), 2u) << scenes[k];
    EXPECT_EQ(battle[0], "battle start demo_a demo_a versus") << scenes[k];
    EXPECT_EQ(battle[1].rfind("battle end winner ", 0), 0u) << scenes[k];
    EXPECT_EQ(battle, BattleLines(scenes[1 - k])) << "one battle on both machines";
    // The end exchange and the uploads are waited on over the battle.
    const std::vector<std::string> marks = {"online cue 275 played", "scene 1 battle", "online wait on",
                                            "online wait off", "online cue 156 played"};
    size_t at = 0;
    for (const std::string& mark : marks) {
      at = scenes[k].find(" " + mark + "\n", at);
      ASSERT_NE(at, std::string::npos) << mark << " missing or out of order\n" << scenes[k];
    }
  }
  // What the server keeps: one more rated match on each record, what one
  // won the other lost, and both players on the points board the rankings
  // open on.
  online::OnlinePlayerRecord rated[2];
  {
    testhosts::InHost at_server(net.hosts.Ns("srv"));
    ASSERT_TRUE(at_server.entered());
    int32_t delta[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      testsupport::AccountClient account(net.ServerAddress(), net.fingerprint, fs::path(dir) / players[k].host);
      ASSERT_TRUE(account.signed_in) << k;
      ASSERT_EQ(account.client->UserId(), ids[k]);
      online::OnlinePlayerRecord& after = rated[k];
      ASSERT_TRUE(account.Load(&after)) << k;
      EXPECT_EQ(after.entries[online::kEntryAll].w[online::kWMatches + online::kEntryAll],
                before[k]->entries[online::kEntryAll].w[online::kWMatches + online::kEntryAll] + 1)
          << k;
      EXPECT_NE(after.class_points, before[k]->class_points) << k;
      delta[k] = after.overall - before[k]->overall;
      // The rating the game showed at the match's end is the one kept.
      const std::string result = LineOf(outs[k], "online battle: result: ");
      EXPECT_NE(result.find(", rating " + std::to_string(after.overall)), std::string::npos) << result;
      const online::LeaderboardRow row = account.BoardRowOf(online::kBoardBestPoints, ids[k]);
      EXPECT_TRUE(row.valid) << players[k].name << " is not on the ranking board";
      const online::LeaderboardRow other = account.BoardRowOf(online::kBoardBestPoints, ids[1 - k]);
      EXPECT_TRUE(other.valid) << players[1 - k].name << " is not on the ranking board";
    }
    EXPECT_NE(delta[0], 0) << outs[0] << outs[1];
    EXPECT_EQ(delta[0], -delta[1]) << "what one won the other lost";
  }

  // Two more players on the same hosts meet from the plain start; some
  // way into their battle B's host is cut off the network. Both see the
  // other side leave (the broken session's ending), come back to the
  // network menu, and once the host is back each one's next search goes
  // through.
  {
    testhosts::InHost at_server(net.hosts.Ns("srv"));
    ASSERT_TRUE(at_server.entered());
    ASSERT_NO_FATAL_FAILURE(
        testsupport::GiveTwoAccountsEarlierStandings(net.ServerAddress(), net.fingerprint, dir, "cut", "Chiyo", "Daichi"));
  }
  const WalkPlayer again[2] = {{"pa", "Chiyo", RankedSearchPads(1), true, "cut0"},
                               {"pb", "Daichi", RankedSearchPads(0), false, "cut1"}};
  HostProcess* cut_games[2] = {&StartWalkPlayer(net, dir, again[0], 6000), &StartWalkPlayer(net, dir, again[1], 6000)};
  TESTHOSTS_REQUIRE(net.hosts);
  const auto fighting = [&](int k) {
    return testhosts::ReadText(dir + "/" + again[k].folder + "/scenes.txt").find(" battle start ") != std::string::npos;
  };
  const Clock::time_point cut_deadline = Clock::now() + std::chrono::seconds(240);
  while (Clock::now() < cut_deadline && !(fighting(0) && fighting(1)) && cut_games[0]->Alive() && cut_games[1]->Alive())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(fighting(0) && fighting(1)) << cut_games[0]->Output() << cut_games[1]->Output();
  // Past the rollback session's start (a second or two across the lossy
  // link): the battle runs.
  std::this_thread::sleep_for(std::chrono::seconds(6));
  ASSERT_TRUE(net.SetConnected("nat", false)) << net.hosts.why_not;
  const std::string left = "online battle: the other side left at battle frame ";
  const auto saw_leave = [&](int k) { return cut_games[k]->Errors().find(left) != std::string::npos; };
  while (Clock::now() < cut_deadline && !(saw_leave(0) && saw_leave(1)) && cut_games[0]->Alive() &&
         cut_games[1]->Alive())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(net.SetConnected("nat", true)) << net.hosts.why_not;
  // (The leave is told on stderr; the way back and the search on stdout.)
  const auto searched_again = [&](int k) {
    const std::string out = cut_games[k]->Output();
    const size_t at = out.find("online battle: back to the network menu");
    return saw_leave(k) && at != std::string::npos && out.find("network menu: in lobby ", at) != std::string::npos;
  };
  while (Clock::now() < cut_deadline && !(searched_again(0) && searched_again(1)) && cut_games[0]->Alive() &&
         cut_games[1]->Alive())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string cut_outs[2];
  for (int k = 0; k < 2; ++k) {
    cut_games[k]->Stop(SIGKILL, 5000);
    cut_outs[k] = cut_games[k]->Output() + cut_games[k]->Errors();
    const std::string log = testhosts::ReadText(dir + "/" + again[k].folder + "/scenes.txt");
    EXPECT_TRUE(saw_leave(k)) << cut_outs[k];
    std::printf("%s: %s\n", again[k].name.c_str(), LineOf(cut_outs[k], left).c_str());
    EXPECT_TRUE(searched_again(k)) << cut_outs[k];
    EXPECT_EQ(cut_outs[k].find("desync"), std::string::npos) << cut_outs[k];
    const std::vector<int> path = ScenePath(log);
    ASSERT_GE(path.size(), 8u) << log;
    EXPECT_EQ(std::vector<int>(path.begin(), path.begin() + 8), (std::vector<int>{2, 10, 3, 5, 49, 15, 1, 49})) << log;
    const std::vector<std::string> battle = BattleLines(log);
    ASSERT_GE(battle.size(), 2u) << log;
    EXPECT_EQ(battle[1], "battle end winner none") << log;
  }
  // Nothing kept is lost: the server's records still hold the rated
  // match's players' results and the cut match's players' earlier
  // standings, and so does each game's copy beside its save data.
  testhosts::InHost at_server(net.hosts.Ns("srv"));
  ASSERT_TRUE(at_server.entered());
  const auto matches_of = [](const online::OnlinePlayerRecord& r) {
    return r.entries[online::kEntryAll].w[online::kWMatches + online::kEntryAll];
  };
  const std::string folders[4] = {"pa", "pb", "cut0", "cut1"};
  for (int k = 0; k < 4; ++k) {
    testsupport::AccountClient account(net.ServerAddress(), net.fingerprint, fs::path(dir) / folders[k]);
    ASSERT_TRUE(account.signed_in) << folders[k];
    online::OnlinePlayerRecord now;
    ASSERT_TRUE(account.Load(&now)) << folders[k];
    const int32_t kept = k < 2 ? matches_of(rated[k]) : 12;
    EXPECT_GE(matches_of(now), kept) << folders[k];
    if (k < 2) {
      EXPECT_EQ(now.overall, rated[k].overall) << folders[k];
    } else {
      online::OnlinePlayerRecord local;
      std::string why;
      ASSERT_EQ(online::LoadOnlineRecordFile(online::OnlineRecordPathIn(dir + "/" + folders[k]), &local, &why),
                online::RecordLoad::kLoaded)
          << why;
      EXPECT_GE(matches_of(local), kept) << folders[k];
      std::printf("%s: the server's record %d matches, rating %d; the copy's %d, %d\n", folders[k].c_str(),
                  matches_of(now), now.overall, matches_of(local), local.overall);
    }
  }
}

}  // namespace
}  // namespace walk
