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
// same hosts meet the same way (the first of them, on A's host, first
// opens the replay board and keeps the rated match's replay, which then
// plays back to that match's checksum), and some way into their battle
// B's host is cut off the network: both see the other side leave, come
// back to the network menu and search again once the host is back, and
// every record the server and the games keep still holds what it held.
// Each game's --scene-log holds the path from the plain start through
// the network menu, the battle and back.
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

#include "battle/base/replay_file.h"
#include "core/gzip_file.h"
#include "online/leaderboards.h"
#include "online/online_record_store.h"
#include "online/result_uploads.h"
#include "save/replay_store.h"
#include "storefront/storefront.h"
#include "support/net_hosts.h"
#include "support/online_accounts.h"
#include "support/online_game.h"
#include "support/room_menu_pads.h"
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
  // Further arguments (--keys, "+connect_lobby ID").
  std::vector<std::string> args = {};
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
                                   "--frames", std::to_string(FramesOf(p.pads) + testsupport::kMarkWaitFrames)};
  if (!p.server_in_settings) argv.insert(argv.end() - 2, {"--server", net.ServerAddress()});
  argv.insert(argv.end(), p.args.begin(), p.args.end());
  return net.hosts.Start(p.host, argv, save + "/out.txt");
}

// From the root menu: the ranked row, the lobby panel's first row (the
// lobby list); then a decide every 30 frames for 45 seconds (the matching
// screen's accept once the two have met: across the lossy link they meet
// in about 15), and time for the battle and the way back. The first also
// holds right and taps Start: the battle's first frame reads no pads on
// either machine, and an online match takes no pause.
std::string AcceptPresses(int side, int count) {
  std::string accept;
  for (int i = 0; i < count; ++i) accept += side == 0 ? "28 6 5\n1 6A 5\n1 6P 5\n" : "29 5 5\n1 5A 5\n";
  return accept;
}
std::string RankedPadsFromItsRow(int side) {
  return "1 5A 5     # the ranked match\n20 5 5\n1 5A 5     # the lobby list\n" + AcceptPresses(side, 90) + "1200 5 5\n";
}
// The cut pair's: the same search, and presses from the battle's end on
// (or on from the last, when the two met so late that they ran out before
// it): they answer the notice of the other side's leave, and the search
// goes on. The meeting waits on the other's replay board visit, which
// takes the service's time, not the game's frames.
std::string CutRankedPadsFromItsRow(int side) {
  return "1 5A 5     # the ranked match\n20 5 5\n1 5A 5     # the lobby list\n" + AcceptPresses(side, 90) +
         "> battle end\n" + AcceptPresses(side, 60);
}
std::string RankedSearchPads(int side) {
  return testsupport::PadsToNetworkMenu() + (side == 1 ? "600 5 5\n" : "") + "1 2 5\n10 5 5\n" +
         RankedPadsFromItsRow(side);
}

// From the root menu: six rows down to the replay board; its first entry
// downloaded (its information window opens) and kept in the replay store,
// the message answered; the window and the board closed with cancel, and
// back up the root menu onto the ranked row: as long as the searching
// side's wait before its search, a little more.
std::string ReplayBoardVisitPads() {
  std::string pads;
  for (int i = 0; i < 6; ++i) pads += "1 2 5\n10 5 5\n";
  pads +=
      "1 5A 5     # the replay board\n240 5 5\n"
      "1 5A 5     # its first entry: downloaded and checked, its window\n180 5 5\n"
      "1 5A 5     # keep it\n120 5 5\n"
      "1 5A 5     # the message answered: the window again\n40 5 5\n"
      "1 5B 5     # the window closed\n40 5 5\n"
      "1 5B 5     # the board closed\n60 5 5\n";
  for (int i = 0; i < 5; ++i) pads += "1 8 5\n10 5 5\n";
  return pads;
}

// The match checksum the end line of a game's battle printed, and its
// battle frame.
std::string PrintedMatchChecksum(const std::string& out, int* frame) {
  const std::string head = "online battle: the match is over at battle frame ";
  const size_t from = out.find(head);
  if (from == std::string::npos) return {};
  const std::string over = out.substr(from, out.find('\n', from) - from);
  *frame = std::atoi(over.c_str() + head.size());
  const size_t at = over.find(", match checksum ");
  return at == std::string::npos ? std::string() : over.substr(at + std::strlen(", match checksum "));
}

// The cut pair's runs go on this long past their pads (the computer fights
// a battle of 6,000 frames, longer than the test waits for).
constexpr int kCutTail = 7200;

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
    // battle's preparation and the battle, the network menu again: a
    // ranked match has no versus select of its own.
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
  // Their runs outlast what the test waits for by far: the test ends them
  // once both have searched again, however long the leave took to be seen.
  // Chiyo's game first opens the replay board and keeps its first entry,
  // the ranked match between the two others. Daichi, who makes the lobby,
  // waits that much longer for Chiyo there, so its run is that much longer
  // too: else it can run out of frames before it searches again after the
  // cut.
  const std::string chiyo_pads = testsupport::PadsToNetworkMenu() + ReplayBoardVisitPads() +
                                 CutRankedPadsFromItsRow(1) + testsupport::IdlePads(kCutTail);
  const WalkPlayer again[2] = {{"pa", "Chiyo", chiyo_pads, true, "cut0"},
                               {"pb", "Daichi",
                                testsupport::PadsToNetworkMenu() + "1 2 5\n10 5 5\n" + CutRankedPadsFromItsRow(0) +
                                    testsupport::IdlePads(kCutTail + FramesOf(ReplayBoardVisitPads())),
                                false, "cut1"}};
  HostProcess* cut_games[2] = {&StartWalkPlayer(net, dir, again[0], 6000), &StartWalkPlayer(net, dir, again[1], 6000)};
  TESTHOSTS_REQUIRE(net.hosts);
  const auto fighting = [&](int k) {
    return testhosts::ReadText(dir + "/" + again[k].folder + "/scenes.txt").find(" battle start ") != std::string::npos;
  };
  const Clock::time_point cut_deadline = Clock::now() + std::chrono::seconds(240);
  while (Clock::now() < cut_deadline && !(fighting(0) && fighting(1)) && cut_games[0]->Alive() && cut_games[1]->Alive())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(fighting(0) && fighting(1)) << cut_games[0]->Output() << cut_games[1]->Output();
  // The cut comes once both say their rollback session runs (its start
  // takes a second or two across the lossy link, longer at load): a side
  // still waiting for the other's first answer would end with no answer,
  // not with the other side leaving.
  const auto running = [&](int k) {
    return cut_games[k]->Output().find("online battle: the session runs\n") != std::string::npos;
  };
  while (Clock::now() < cut_deadline && !(running(0) && running(1)) && cut_games[0]->Alive() &&
         cut_games[1]->Alive())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(running(0) && running(1)) << cut_games[0]->Output() << cut_games[1]->Output();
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
  // The ranked match's replay went to the replay board from both players'
  // games; the first entry there, one of theirs, downloaded on Chiyo's
  // game across the hosts and kept in its replay store, plays back to the
  // match checksum both battles printed at their last frame (the replay's
  // frame n + 1 is the battle's frame n).
  {
    int frame = 0, other_frame = 0;
    const std::string printed = PrintedMatchChecksum(outs[0], &frame);
    ASSERT_FALSE(printed.empty()) << outs[0];
    EXPECT_EQ(PrintedMatchChecksum(outs[1], &other_frame), printed) << outs[1];
    for (int k = 0; k < 2; ++k) {
      EXPECT_NE(outs[k].find("online battle: the match's replay is on the replay board (boards 2099, 2000)\n"),
                std::string::npos)
          << outs[k];
    }
    const std::string kept = LineOf(cut_outs[0], "network menu: the replay of rank 1 is kept in slot ");
    ASSERT_FALSE(kept.empty()) << cut_outs[0];
    const int slot = std::atoi(kept.c_str() + kept.rfind(' ') + 1);
    ASSERT_GE(slot, 0);
    {
      testhosts::InHost at_server(net.hosts.Ns("srv"));
      ASSERT_TRUE(at_server.entered());
      testsupport::AccountClient account(net.ServerAddress(), net.fingerprint, fs::path(dir) / again[0].folder);
      ASSERT_TRUE(account.signed_in);
      int ranked_first = 0;
      for (int k = 0; k < 2; ++k) {
        const online::LeaderboardRow row =
            account.BoardRowOf(online::GetLeaderboardTotalId(online::kRankMatchReplayKind), ids[k]);
        EXPECT_TRUE(row.valid) << players[k].name << "'s replay is not on the replay board";
        if (row.valid && row.rank == 1) ++ranked_first;
      }
      EXPECT_EQ(ranked_first, 1) << "the replay board's first entry is no ranked player's";
    }
    std::string packed;
    for (const auto& folder : fs::directory_iterator(fs::path(dir) / again[0].folder / "Save"))
      if (fs::exists(folder.path() / "REP-DATA")) packed = testhosts::ReadText((folder.path() / "REP-DATA").string());
    ASSERT_FALSE(packed.empty()) << "no replay store";
    std::vector<uint8_t> image(save::kRepDataBytes);
    ASSERT_TRUE(core::DecodeGzipStore(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), image.data(),
                                      static_cast<uint32_t>(image.size())));
    ASSERT_LE(static_cast<size_t>(slot + 1) * save::kRepDataSlotBytes, image.size());
    battle::ReplayHeader header;
    battle::ReplayInputData replay;
    std::string why;
    ASSERT_TRUE(save::RepData_ReadSlotReplay(image.data() + static_cast<size_t>(slot) * save::kRepDataSlotBytes,
                                             &header, &replay, nullptr, &why))
        << why;
    const std::vector<uint8_t> stored = battle::ReplayFile_Serialize(header, replay);
    const std::string played = dir + "/kept.rep", sums = dir + "/kept_sums.txt";
    std::ofstream(played, std::ios::binary)
        .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    const std::string frames = std::to_string(frame + 1);
    const GameRun playback = RunGame({"--runtime-dir", dir + "/cut0", "--save", dir + "/cut0", "--headless",
                                      "--no-draw", "--battle", "demo_a,demo_a", "--versus", "--replay", played,
                                      "--match-checksums", sums, "--frames", frames});
    ASSERT_EQ(playback.exit_code, 0) << playback.out << playback.err;
    EXPECT_NE(testhosts::ReadText(sums).find("\n" + frames + " " + printed + "\n"), std::string::npos)
        << "the kept replay does not come to the match checksum " << printed << " at its frame " << frames;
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


// The player match between the hosts: B's player makes a room from the
// create menu (named for its maker, its settings as the menu first shows
// them: a set runs until a player has three wins, nobody gives up a seat,
// members may watch), A's player searches for rooms a while later, finds
// it on the room list and joins; a third player, on a plain host of its
// own (so that its way to player 1's machine crosses the network as the
// players' does), finds and joins the room after A and sends the room a
// chat message. The guest gets ready from its join, the owner once the
// watcher is in, until their battle begins, and both again once they are
// back in the room: they fight two of the set's battles (the computer on
// both sides, cut short), the third watches both through player 1's
// spectator session, and all come back into the room after each. Back
// from the second, each answers its result window with cancel; then the
// watcher leaves with cancel, then the guest, and the owner, alone, leaves
// last. The server lists the room with its members while they are in, and
// no room once they have gone. (The pads follow the games' scene logs: the
// guest searches once the owner's game is in its room, the watcher once
// the owner's room holds the guest, each picks once its list shows the
// room; the watcher chats once it is in, the owner readies a while after
// the watcher's game says it is in; each battle's start ends the presses,
// the way back into the room starts the next ones.)
constexpr int kRoomBattleFrames = 300;
constexpr int kRoomBattles = 2;
// The pick a moment after the list shows; the chat once the watcher's
// room screen has surely settled after its join; the owner's readies once
// the chat has surely gone round: the guest's room log hears it across
// the lossy link, and a battle that began first takes the log away.
constexpr int kRoomPickAfterList = 30;
constexpr int kRoomChatAfterJoin = 60;
constexpr int kRoomReadyAfterChat = 200;
// A player presses decide every half second until its battle begins (the
// first press back in the room answers the last battle's result window),
// and again from its way back into the room.
std::string ReadyUntilTheBattle() {
  return testsupport::DecidePresses(200) + "> battle start\n? scene 49 network menu\n";
}
// Back from the last battle, the result window (up 15 seconds untouched) is
// surely up this long after the way back; the watcher answers its own and
// leaves, the guest a while after, the owner, alone, after that.
constexpr int kRoomWindowUp = 200;
constexpr const char* kRoomAnswerPads = "1 5B 5     # cancel: the result window answered\n";
constexpr const char* kRoomLeavePads = "1 5B 5     # cancel: out of the room\n";
constexpr int kRoomWatcherLeaves = 90;
constexpr int kRoomGuestAfterWatcher = 120;
constexpr int kOwnerLeavesAfterGuest = 240;
// The watcher's VS screen lasts about 35 frames (it shows 720 untouched);
// player 1's battle, from its start to its end, about as long as the
// guest's (a watcher's link dropped at its time-out kept it some 280
// frames longer).
constexpr int kWatcherVsFrames = 240;
constexpr int kOwnerLaterFrames = 120;
// Each run outlasts the owner's leave; the test ends them then. The
// watcher's frames, which its waits take, run that much longer for each
// battle it waits out (a battle there and back takes 700 to 1,000 frames
// across these links), and for its waits before it is in.
constexpr int kRoomTail = 1200;
constexpr int kRoomWatchedFrames = 3000;

// Each battle of a scene log, in the log's frames: from its VS screen to
// its battle scene, and from its start line to its end line.
struct BattleSpan {
  int vs = 0;
  int fought = 0;
};

std::vector<BattleSpan> BattleSpans(const std::string& log) {
  std::vector<BattleSpan> spans;
  int vs_at = -1, battle_at = -1, start_at = -1;
  size_t at = 0;
  while (at < log.size()) {
    const size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? log.size() : end + 1;
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const int frame = std::atoi(line.c_str());
    const std::string what = line.substr(space + 1);
    if (what == "scene 15 VS screen") vs_at = frame;
    if (what == "scene 1 battle") battle_at = frame;
    if (what.rfind("battle start ", 0) == 0) start_at = frame;
    if (what.rfind("battle end ", 0) == 0 && start_at >= 0) {
      spans.push_back({vs_at >= 0 && battle_at >= vs_at ? battle_at - vs_at : -1, frame - start_at});
      vs_at = battle_at = start_at = -1;
    }
  }
  return spans;
}

std::string RoomOverLine(const std::string& out, int n) {
  const std::string head = "online battle: the room's battle is over at ";
  size_t at = 0;
  for (int k = 0; k < n; ++k) {
    at = out.find(head, k == 0 ? 0 : at + 1);
    if (at == std::string::npos) return std::string();
  }
  return out.substr(at + head.size(), out.find('\n', at) - at - head.size());
}

TEST(WalkBetweenHosts, APlayerMatchRoomIsMadeFoundJoinedWatchedAndItsSetIsFoughtAndLeft) {
  const std::string dir = MakeTempDir("walk_room");
  ASSERT_FALSE(dir.empty());
  testhosts::PlayerNetwork net("r", dir);
  if (std::string(WALK_GAME).empty()) net.hosts.why_not = "this tree builds no game or no server";
  const std::vector<testhosts::PlayerNetwork::Plain> plain = {{"pc", "10.231.0.12"}};
  net.hosts.why_not.empty() && net.Build(false, false, plain) &&
      net.StartServer(WALK_SERVER, {"--disconnect-grace", "0"}) && net.ServerReachableFrom("pc");
  TESTHOSTS_REQUIRE(net.hosts);
  constexpr int kOwner = 0, kGuest = 1, kWatcher = 2;
  constexpr int count = 3;
  constexpr int chatter = kWatcher;
  const char* const hosts[3] = {"pb", "pa", "pc"};
  const char* const names[3] = {"Eri", "Fumi", "Gen"};
  // Each account signed in once before its game, for its id.
  uint64_t ids[3] = {0, 0, 0};
  {
    testhosts::InHost at_server(net.hosts.Ns("srv"));
    ASSERT_TRUE(at_server.entered());
    for (int k = 0; k < count; ++k) {
      testsupport::AccountClient account(net.ServerAddress(), net.fingerprint, fs::path(dir) / hosts[k], names[k]);
      ASSERT_TRUE(account.signed_in) << k;
      ids[k] = account.client->UserId();
    }
  }
  using testsupport::IdlePads;
  const std::string head = testsupport::PadsToNetworkMenu();
  const std::string seek = std::string(testsupport::kToPlayerMatchPads) + testsupport::kFindRoomPads +
                           "? room list shows 1 rooms\n" + IdlePads(kRoomPickAfterList) + testsupport::kPickRoomPads;
  // Both follow the owner's scene log.
  const std::string guest_in = head + "& room entered as its owner\n" + seek;
  const std::string watcher_in = head + "& room holds 2 members\n" + seek;
  const std::string chatted = watcher_in + "? room holds 3 members\n" + IdlePads(kRoomChatAfterJoin) +
                              testsupport::kRoomChatPads;
  // The owner follows the watcher's scene log.
  const std::string owner_in = head + testsupport::kToPlayerMatchPads + testsupport::kMakeRoomPads +
                               "& room holds 3 members\n" +
                               IdlePads(kRoomChatAfterJoin + FramesOf(testsupport::kRoomChatPads) + kRoomReadyAfterChat);
  std::string sets;
  for (int n = 0; n < kRoomBattles; ++n) sets += ReadyUntilTheBattle();
  const std::string answered = IdlePads(kRoomWindowUp) + kRoomAnswerPads;
  // The owner once the watcher is in, the guest from its join on.
  const std::string owner_pads = owner_in + sets + answered +
                                 IdlePads(kRoomWatcherLeaves + kRoomGuestAfterWatcher + kOwnerLeavesAfterGuest) +
                                 kRoomLeavePads + IdlePads(kRoomTail);
  const std::string guest_pads = guest_in + sets + answered + IdlePads(kRoomWatcherLeaves + kRoomGuestAfterWatcher) +
                                 kRoomLeavePads + IdlePads(kRoomTail);
  // The watcher follows the battles it watches back into the room.
  std::string watched;
  for (int n = 0; n < kRoomBattles; ++n) watched += "? scene 49 network menu\n";
  const std::string watcher_pads = chatted + watched + answered + IdlePads(kRoomWatcherLeaves) + kRoomLeavePads +
                                   IdlePads(kRoomTail + (kRoomBattles + 1) * kRoomWatchedFrames);
  const std::vector<std::string> follow_owner = {"--follow-scene-log", dir + "/" + hosts[kOwner] + "/scenes.txt"};
  const std::vector<std::string> follow_watcher = {"--follow-scene-log",
                                                   dir + "/" + hosts[kWatcher] + "/scenes.txt"};
  const WalkPlayer players[3] = {{hosts[kOwner], names[kOwner], owner_pads, false, "", follow_watcher},
                                 {hosts[kGuest], names[kGuest], guest_pads, true, "", follow_owner},
                                 {hosts[kWatcher], names[kWatcher], watcher_pads, true, "", follow_owner}};
  HostProcess* games[3] = {nullptr, nullptr, nullptr};
  for (int k = 0; k < count; ++k) games[k] = &StartWalkPlayer(net, dir, players[k], kRoomBattleFrames);
  TESTHOSTS_REQUIRE(net.hosts);
  const auto out_of = [&](int k) { return games[k]->Output(); };
  const std::string full = "network menu: the room holds " + std::to_string(count) + " members\n";
  // While all are in, the server lists the room: the owner's, of all its
  // members.
  std::vector<testsupport::AccountClient::ListedRoom> listed;
  bool looked = false;
  const auto owner_alone_left = [&] {
    const std::string m = out_of(kOwner);
    const size_t all_in = m.find(full);
    const size_t alone =
        all_in == std::string::npos ? all_in : m.find("network menu: the room holds 1 members\n", all_in);
    return alone != std::string::npos && m.find("network menu: leaving the room\n", alone) != std::string::npos;
  };
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(300);
  while (Clock::now() < deadline && !owner_alone_left() && games[kOwner]->Alive()) {
    if (!looked && out_of(kOwner).find(full) != std::string::npos) {
      looked = true;
      testhosts::InHost at_server(net.hosts.Ns("srv"));
      testsupport::AccountClient account(net.ServerAddress(), net.fingerprint, fs::path(dir) / "looker");
      if (account.signed_in) listed = account.PlayerMatchRooms();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string outs[3], scenes[3], all;
  for (int k = 0; k < count; ++k) {
    games[k]->Stop(SIGKILL, 5000);
    outs[k] = games[k]->Output();
    scenes[k] = testhosts::ReadText(dir + "/" + hosts[k] + "/scenes.txt");
    all += outs[k] + games[k]->Errors();
  }
  EXPECT_TRUE(owner_alone_left()) << all;
  const std::string& m = outs[kOwner];
  // The room made with its maker's name, found on the list and joined.
  EXPECT_EQ(CountOf(m, std::string("network menu: making the room \"") + names[kOwner] + "\" of 9 members\n"), 1u)
      << m;
  EXPECT_EQ(CountOf(m, "network menu: in the room as its owner\n"), 1u) << m;
  for (int k = 1; k < count; ++k) {
    const std::string& out = outs[k];
    EXPECT_EQ(CountOf(out, "network menu: searching the rooms, keyword \"\"\n"), 1u) << out;
    EXPECT_EQ(CountOf(out, "network menu: the room list shows 1 rooms\n"), 1u) << out;
    EXPECT_EQ(CountOf(out, std::string("network menu: joining the room \"") + names[kOwner] + "\"\n"), 1u) << out;
    EXPECT_EQ(CountOf(out, "network menu: in the room as a guest\n"), 1u) << out;
  }
  EXPECT_EQ(CountOf(all, "the room list failed"), 0u) << all;
  EXPECT_LT(m.find("network menu: the room holds 2 members\n"), m.find(full)) << m;
  // The server listed it with everyone in it.
  ASSERT_EQ(listed.size(), 1u) << "the server's rooms while all were in";
  EXPECT_EQ(listed[0].owner, ids[kOwner]);
  EXPECT_EQ(listed[0].members, count);
  // The chat reached every member's log.
  EXPECT_EQ(CountOf(outs[chatter], "network menu: room screen: chat: message 0 of category 0 sent\n"), 1u)
      << outs[chatter];
  const std::string said =
      "network menu: room screen: log: slot " + std::to_string(chatter) + " says message 0 of category 0\n";
  for (int k = 0; k < count; ++k) EXPECT_EQ(CountOf(outs[k], said), 1u) << names[k] << "\n" << outs[k];
  // The set's two battles: the owner on seat 0, the guest on seat 1 (the
  // third watching); each played to the cut and ended alike on every
  // machine, and each came back into the room after it.
  const size_t battles = CountOf(m, "network menu: the room's battle begins, seat 0\n");
  EXPECT_EQ(battles, static_cast<size_t>(kRoomBattles)) << m;
  EXPECT_EQ(CountOf(outs[kGuest], "network menu: the room's battle begins, seat 1\n"), battles) << outs[kGuest];
  EXPECT_EQ(CountOf(outs[kWatcher], "network menu: the room's battle begins, seat -1\n"), battles)
      << outs[kWatcher];
  EXPECT_EQ(CountOf(outs[kWatcher], "online battle: watching, the input display shown"), battles)
      << outs[kWatcher];
  for (int n = 1; n <= static_cast<int>(battles); ++n) {
    const std::string over = RoomOverLine(m, n);
    ASSERT_FALSE(over.empty()) << n << "\n" << all;
    EXPECT_EQ(over.rfind("battle frame " + std::to_string(kRoomBattleFrames) + ",", 0), 0u) << over;
    for (int k = 1; k < count; ++k) EXPECT_EQ(RoomOverLine(outs[k], n), over) << names[k] << " battle " << n;
  }
  // The watcher holds neither player back. It decides nothing on its VS
  // screen and goes to the battle as soon as it is loaded, well before
  // the screen's own twelve seconds; and it tells player 1 at once that
  // it has the battle's last frame, so player 1, which stays in the battle
  // until its watchers have gone, comes back into the room as the guest
  // does rather than a drop time later (the room's next battle waits for
  // both players).
  const std::vector<BattleSpan> owner_spans = BattleSpans(scenes[kOwner]);
  const std::vector<BattleSpan> guest_spans = BattleSpans(scenes[kGuest]);
  const std::vector<BattleSpan> watcher_spans = BattleSpans(scenes[kWatcher]);
  ASSERT_EQ(owner_spans.size(), battles) << scenes[kOwner];
  ASSERT_EQ(guest_spans.size(), battles) << scenes[kGuest];
  ASSERT_EQ(watcher_spans.size(), battles) << scenes[kWatcher];
  for (size_t n = 0; n < battles; ++n) {
    EXPECT_GE(watcher_spans[n].vs, 0) << "battle " << n + 1 << "\n" << scenes[kWatcher];
    EXPECT_LT(watcher_spans[n].vs, kWatcherVsFrames) << "battle " << n + 1 << "\n" << scenes[kWatcher];
    EXPECT_LT(owner_spans[n].fought, guest_spans[n].fought + kOwnerLaterFrames)
        << "battle " << n + 1 << ": player 1 stayed for its watcher\n"
        << scenes[kOwner] << "\n"
        << scenes[kGuest];
  }
  // The two players pick on the room's versus select before each battle;
  // the watcher goes to the battle at once.
  std::vector<int> path = {2, 10, 3, 5, 49}, player_path = path;
  for (size_t n = 0; n < battles; ++n) {
    path.insert(path.end(), {15, 1, 49});
    player_path.insert(player_path.end(), {24, 15, 1, 49});
  }
  for (int k = 0; k < count; ++k) {
    EXPECT_EQ(CountOf(outs[k], "network menu: the room's battle is over (played out), winner "), battles) << outs[k];
    EXPECT_EQ(CountOf(outs[k], "network menu: back from the room's battle (return 0)\n"), battles) << outs[k];
    EXPECT_EQ(outs[k].find("desync"), std::string::npos) << outs[k];
    // Then each left: the guests first, the owner alone after them.
    EXPECT_EQ(CountOf(outs[k], "network menu: the player leaves the room\n"), 1u) << names[k] << "\n" << outs[k];
    EXPECT_EQ(CountOf(outs[k], "network menu: leaving the room\n"), 1u) << names[k] << "\n" << outs[k];
    // The plain start to the network menu, each battle through its
    // preparation and back into the menu; the same battles on every
    // machine.
    EXPECT_EQ(ScenePath(scenes[k]), k == kWatcher ? path : player_path) << scenes[k];
    const std::vector<std::string> fought = BattleLines(scenes[k]);
    EXPECT_EQ(fought.size(), 2 * battles) << scenes[k];
    EXPECT_EQ(fought, BattleLines(scenes[kOwner])) << names[k];
  }
  // Once all have gone, the server lists no room.
  testhosts::InHost at_server(net.hosts.Ns("srv"));
  ASSERT_TRUE(at_server.entered());
  testsupport::AccountClient account(net.ServerAddress(), net.fingerprint, fs::path(dir) / "looker");
  ASSERT_TRUE(account.signed_in);
  EXPECT_TRUE(account.PlayerMatchRooms().empty());
}

// An invitation between the hosts: the two players are friends on the
// service. B's player makes a room from the create menu and, in it, opens
// the invitation window with F6 and invites its friend with Return. The
// friend is not playing yet: its storefront hears the invitation, and the
// friend accepts it the way a storefront starts the game for an accepted
// invitation, with "+connect_lobby ID" on the command line. Its game, on
// A's host over the lossy link, goes from the plain start to the network
// menu, whose root menu closes for the room the command line named and
// joins it as a guest, with no create or search menu on the way. Both get
// ready and fight the room's battle (the computer on both sides, cut
// short), which ends alike on both, and both come back into the room. The
// server lists the room, the inviter's, with both in it. (The pads follow
// the games' scene logs, and the inviter's keys its pads: the invitation
// window opens a while after the inviter's game is in its room; each gets
// ready once its own log says the two are in, until the battle begins.)
constexpr int kInviteBattleFrames = 300;
// The room screen settles this long after its entry before F6 opens the
// invitation window over it.
constexpr int kInviteRoomSettles = 60;
// The window is closed this long before the inviter waits for its friend.
constexpr int kInviteAfterKeys = 30;
// A press is taken a moment after a player's own log says the two are in.
constexpr int kInviteReadyAfterIn = 30;
constexpr int kInviteReadyPresses = 100;
// Each run outlasts its pads by what their waits held (the friend's game
// is started only once the invitation came; the test ends both once both
// are back from the battle).
constexpr int kInviteTail = 3000;

TEST(WalkBetweenHosts, AFriendInvitedToARoomComesInThroughTheCommandLineAndBothFight) {
  const std::string dir = MakeTempDir("walk_invite");
  ASSERT_FALSE(dir.empty());
  testhosts::PlayerNetwork net("i", dir);
  if (std::string(WALK_GAME).empty()) net.hosts.why_not = "this tree builds no game or no server";
  net.hosts.why_not.empty() && net.Build(false, false) && net.StartServer(WALK_SERVER, {"--disconnect-grace", "0"});
  TESTHOSTS_REQUIRE(net.hosts);
  constexpr int kHost = 0, kFriend = 1;
  const char* const hosts[2] = {"pb", "pa"};
  const char* const names[2] = {"Hiro", "Iku"};
  uint64_t ids[2] = {0, 0};
  {
    testhosts::InHost at_server(net.hosts.Ns("srv"));
    ASSERT_TRUE(at_server.entered());
    ASSERT_TRUE(testsupport::MakeFriends(net.ServerAddress(), net.fingerprint, dir + "/" + hosts[kHost], names[kHost],
                                         dir + "/" + hosts[kFriend], names[kFriend]));
    for (int k = 0; k < 2; ++k) {
      testsupport::AccountClient account(net.ServerAddress(), net.fingerprint, fs::path(dir) / hosts[k]);
      ASSERT_TRUE(account.signed_in) << k;
      ids[k] = account.client->UserId();
    }
  }
  // The friend's storefront, signed in from the server's host (a test's
  // own client stands in for it), hears the invitation.
  testhosts::InHost at_server(net.hosts.Ns("srv"));
  ASSERT_TRUE(at_server.entered());
  auto storefront_of_friend = std::make_unique<testsupport::AccountClient>(
      net.ServerAddress(), net.fingerprint, fs::path(dir) / hosts[kFriend]);
  ASSERT_TRUE(storefront_of_friend->signed_in);
  uint64_t invited_to = 0, inviter = 0;
  storefront_of_friend->client->Subscribe(storefront::kLobbyInvite, [&](const storefront::CallbackData& d) {
    invited_to = d.lobby_id;
    inviter = d.user_id;
  });
  using testsupport::IdlePads;
  const std::string head = testsupport::PadsToNetworkMenu();
  // Each presses decide until its battle begins; then the pads are done.
  const std::string ready = IdlePads(kInviteReadyAfterIn) + testsupport::DecidePresses(kInviteReadyPresses) +
                            "> battle start\n" + IdlePads(kInviteTail);
  const std::string host_to_room = head + testsupport::kToPlayerMatchPads + testsupport::kMakeRoomPads +
                                   "? room entered as its owner\n" + IdlePads(kInviteRoomSettles);
  // The keys play on the pads' frames.
  const int invite_frame = FramesOf(host_to_room);
  const std::string host_pads = host_to_room + IdlePads(FramesOf(testsupport::kInviteKeys) + kInviteAfterKeys) +
                                "? room holds 2 members\n" + ready;
  const std::string host_keys = std::to_string(invite_frame) + " -\n" + testsupport::kInviteKeys;
  fs::create_directories(dir + "/" + hosts[kHost]);
  std::ofstream(dir + "/" + hosts[kHost] + "/keys.txt", std::ios::binary) << host_keys;
  const WalkPlayer host = {hosts[kHost], names[kHost], host_pads, false, "", {"--keys", dir + "/pb/keys.txt"}};
  HostProcess* games[2] = {&StartWalkPlayer(net, dir, host, kInviteBattleFrames), nullptr};
  TESTHOSTS_REQUIRE(net.hosts);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(240);
  while (Clock::now() < deadline && invited_to == 0 && games[kHost]->Alive()) {
    storefront_of_friend->Pump([] { return false; }, 100);
  }
  storefront_of_friend.reset();
  ASSERT_NE(invited_to, 0u) << games[kHost]->Output() << games[kHost]->Errors();
  EXPECT_EQ(inviter, ids[kHost]);
  // Accepted: the friend's game starts for the room.
  // Its root menu joins the room once it is signed in: the pads wait for
  // that from the network entry on.
  const std::string friend_pads = std::string(kSkipBootPads) + testsupport::kTitleToNetworkPads +
                                  "? room entered as a guest\n" + ready;
  const WalkPlayer invitee = {hosts[kFriend], names[kFriend], friend_pads, true, "",
                              {"+connect_lobby", std::to_string(invited_to)}};
  games[kFriend] = &StartWalkPlayer(net, dir, invitee, kInviteBattleFrames);
  TESTHOSTS_REQUIRE(net.hosts);
  const auto back = [&](int k) {
    return games[k]->Output().find("network menu: back from the room's battle (return 0)\n") != std::string::npos;
  };
  std::vector<testsupport::AccountClient::ListedRoom> listed;
  bool looked = false;
  while (Clock::now() < deadline && !(back(0) && back(1)) && games[0]->Alive() && games[1]->Alive()) {
    if (!looked && games[kHost]->Output().find("network menu: the room holds 2 members\n") != std::string::npos) {
      looked = true;
      testsupport::AccountClient account(net.ServerAddress(), net.fingerprint, fs::path(dir) / "looker");
      if (account.signed_in) listed = account.PlayerMatchRooms();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string outs[2], scenes[2];
  for (int k = 0; k < 2; ++k) {
    games[k]->Stop(SIGKILL, 5000);
    outs[k] = games[k]->Output();
    scenes[k] = testhosts::ReadText(dir + "/" + hosts[k] + "/scenes.txt");
    std::printf("%s:\n%s%s\n", names[k], scenes[k].c_str(), games[k]->Errors().c_str());
  }
  const std::string& h = outs[kHost];
  const std::string& g = outs[kFriend];
  EXPECT_EQ(CountOf(h, "network menu: in the room as its owner\n"), 1u) << h;
  EXPECT_EQ(CountOf(h, "network menu: the invitation window opens with 1 friends\n"), 1u) << h;
  EXPECT_EQ(CountOf(h, std::string("network menu: ") + names[kFriend] + " is invited to room " +
                           std::to_string(invited_to) + "\n"),
            1u)
      << h;
  EXPECT_EQ(CountOf(h, "network menu: the room holds 2 members\n"), 1u) << h;
  // The command line's room, joined from the root menu: no question in
  // the game, no create or search menu.
  EXPECT_EQ(CountOf(g, "network menu: joining the room the player was invited to\n"), 1u) << g;
  EXPECT_EQ(CountOf(g, "network menu: in the room as a guest\n"), 1u) << g;
  EXPECT_EQ(CountOf(g, " invites the player to room "), 0u) << g;
  EXPECT_EQ(CountOf(g, "the player-match"), 0u) << g;
  EXPECT_EQ(CountOf(h + g, "the room list failed"), 0u) << h << g;
  ASSERT_EQ(listed.size(), 1u) << "the server's rooms while both were in";
  EXPECT_EQ(listed[0].lobby, invited_to);
  EXPECT_EQ(listed[0].owner, ids[kHost]);
  EXPECT_EQ(listed[0].members, 2);
  // They fought: the inviter on seat 0, its friend on seat 1, one ending.
  EXPECT_EQ(CountOf(h, "network menu: the room's battle begins, seat 0\n"), 1u) << h;
  EXPECT_EQ(CountOf(g, "network menu: the room's battle begins, seat 1\n"), 1u) << g;
  const std::string over = RoomOverLine(h, 1);
  ASSERT_FALSE(over.empty()) << h << games[kHost]->Errors();
  EXPECT_EQ(over.rfind("battle frame " + std::to_string(kInviteBattleFrames) + ",", 0), 0u) << over;
  EXPECT_EQ(RoomOverLine(g, 1), over) << g << games[kFriend]->Errors();
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(back(k)) << outs[k];
    EXPECT_EQ(outs[k].find("desync"), std::string::npos) << outs[k];
    // The room's versus select before the battle, then the battle.
    EXPECT_EQ(ScenePath(scenes[k]), (std::vector<int>{2, 10, 3, 5, 49, 24, 15, 1, 49})) << scenes[k];
    const std::vector<std::string> battle = BattleLines(scenes[k]);
    EXPECT_EQ(battle.size(), 2u) << scenes[k];
    EXPECT_EQ(battle, BattleLines(scenes[kHost])) << names[k];
  }
}

}  // namespace
}  // namespace walk
