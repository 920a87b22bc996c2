// The online match flow between game processes, through a vrkgame-server
// this test starts on loopback. Two accounts each hold an earlier standing
// in their cloud data (class 8: a rank match between them is rated). Their
// games go online through the online mode flow, read that standing, meet
// in a tagged lobby, link through the network session, cross their
// set-ups and records, agree, record the match's start, fight a 600-frame
// CPU-against-CPU rank match over rollback and upload its end. After the
// server restarts over its folder, each account's cloud counters say one
// match played and none left unfinished, its record holds the ratings,
// counts and class the fought match gave, both games started again (only
// signing in) load that record from the cloud, and the boards hold the
// match's uploads. Two games meet through the root menu's lobby, one of
// them waiting for the match in a training battle. A host that
// never answers ends its guest's join with the session's join time-out, and
// two battles set up otherwise end before their first frame. Each game runs
// --no-draw (a few CPU-seconds under the sanitizers).
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/lobby_match.h"
#include "battle/base/replay_file.h"
#include "core/gzip_file.h"
#include "gfx/image_codec.h"
#include "online/cloud_storage.h"
#include "online/game_session_requests.h"
#include "online/leaderboards.h"
#include "online/net_profile_messages.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "online/online_record_store.h"
#include "online/online_standing.h"
#include "online/result_uploads.h"
#include "save/replay_store.h"
#include "storefront/call_wait.h"
#include "storefront/storefront.h"
#include "support/callback_pump.h"
#include "support/online_accounts.h"
#include "support/online_game.h"
#include "support/reference_image.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace online {
namespace match_e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using ServerProcess = testsupport::VrkgameServerProcess;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One game process over a save folder of its own whose settings name the
// server and trust it.
std::unique_ptr<RunningGame> StartGame(const ServerProcess& server, const fs::path& save,
                                       const std::vector<std::string>& args, bool draw = false) {
  testsupport::OnlineGameStart how;
  how.draw = draw;
  return testsupport::StartOnlineGame(server, save, args, how);
}

// Everything a game has said so far, its stdout before its stderr.
std::string All(const RunningGame& game) { return game.OutputSoFar() + game.ErrorsSoFar(); }
std::string All(const GameRun& run) { return run.out + run.err; }

// A signed-in client of the test's own over a save folder, and the earlier
// standings its accounts are given.
using Player = testsupport::AccountClient;
using testsupport::EarlierStanding;
using testsupport::GiveTwoAccountsEarlierStandings;

// The fighters' character-table indices and the winner's side from a
// game's "--lobby: result: winner 1P, fighters A,B; ..." line.
bool ReadResult(const std::string& line, int32_t* winner, int32_t chara[2]) {
  char side = 0;
  if (std::sscanf(line.c_str(), "--lobby: result: winner %cP, fighters %d,%d", &side, &chara[0], &chara[1]) != 3) {
    return false;
  }
  *winner = side == '1' ? 0 : side == '2' ? 1 : -1;
  return *winner >= 0;
}

std::string Line(const std::string& text, const std::string& head) {
  const size_t at = text.find(head);
  return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

std::vector<std::string> RunArgs(const std::string& fighters, int side, const std::string& tag, bool rank = false) {
  std::vector<std::string> args = {"--battle", fighters, "--cpu", "1,2", "--side", std::to_string(side),
                                   "--lobby",  tag,      "--frames", "600"};
  if (rank) args.push_back("--rank");
  return args;
}

TEST(OnlineMatchEndToEnd, TwoGamesLinkAgreeFightAndUploadTheMatch) {
  const fs::path root = MakeTempDir("online-match");
  ASSERT_FALSE(root.empty());
  std::unique_ptr<ServerProcess> server = std::make_unique<ServerProcess>(root / "server");
  VRK_REQUIRE_SERVER(*server);
  // Each account's earlier standing, in its cloud data (the device key in
  // its save folder is the account the game signs in with).
  uint64_t ids[2] = {0, 0};
  for (int32_t k = 0; k < 2; ++k) {
    Player p(*server, root / ("s" + std::to_string(k)));
    ASSERT_TRUE(p.signed_in);
    ids[k] = p.client->UserId();
    ASSERT_EQ(p.Store(*EarlierStanding(ids[k], k == 0 ? "Host" : "Guest")), kNpOk);
  }
  const auto deadline = Clock::now() + std::chrono::seconds(240);
  int host_code = -1, guest_code = -1;
  std::string host_out, guest_out, host_ending, guest_ending;
  {
    const std::unique_ptr<RunningGame> host = StartGame(*server, root / "s0", RunArgs("demo_a,demo_b", 0, "match_1", true));
    const std::unique_ptr<RunningGame> guest =
        StartGame(*server, root / "s1", RunArgs("demo_a,demo_b", 1, "match_1", true));
    const GameRun host_run = host->WaitUntil(deadline);
    const GameRun guest_run = guest->WaitUntil(deadline);
    host_code = host_run.exit_code;
    guest_code = guest_run.exit_code;
    host_out = All(host_run);
    guest_out = All(guest_run);
    host_ending = host_run.Ending();
    guest_ending = guest_run.Ending();
  }
  EXPECT_EQ(host_code, 0) << host_ending << "\n" << host_out;
  EXPECT_EQ(guest_code, 0) << guest_ending << "\n" << guest_out;
  EXPECT_NE(host_out.find("--lobby: online; matches on record 0, left unfinished 0\n"), std::string::npos) << host_out;
  const std::string host_link = Line(host_out, "--lobby: linked as side ");
  const std::string guest_link = Line(guest_out, "--lobby: linked as side ");
  ASSERT_FALSE(host_link.empty()) << host_out;
  ASSERT_FALSE(guest_link.empty()) << guest_out;
  // One side each, one match seed for both.
  EXPECT_NE(host_link.substr(24, 1), guest_link.substr(24, 1));
  EXPECT_EQ(host_link.substr(25), guest_link.substr(25));
  const std::string summary = Line(host_out, "battle: ");
  EXPECT_EQ(summary.rfind("battle: frames 600, ", 0), 0u) << host_out;
  EXPECT_EQ(summary, Line(guest_out, "battle: ")) << "both fought the same battle";
  int32_t winner = -1;
  int32_t chara[2] = {-1, -1};
  for (const std::string* out : {&host_out, &guest_out}) {
    EXPECT_NE(out->find("--lobby: player record from the cloud, class 8, rating 1500\n"), std::string::npos) << *out;
    EXPECT_NE(out->find("--lobby: a rank match, rated\n"), std::string::npos) << *out;
    EXPECT_NE(out->find("--lobby: match end: "), std::string::npos) << *out;
    EXPECT_NE(out->find("cloud counters done, player record done\n"), std::string::npos) << *out;
    EXPECT_EQ(out->find(", upload "), std::string::npos) << "no upload failed: " << *out;
  }
  // The lobby itself: the guest found it by its room search number and
  // joined, each side heard both chat lines, and once the host left the
  // lobby passed to the guest.
  const std::string host_met = Line(host_out, "--lobby: met ");
  const std::string guest_met = Line(guest_out, "--lobby: met ");
  ASSERT_EQ(host_met.size(), 55u) << host_out;
  ASSERT_EQ(guest_met.size(), 55u) << guest_out;
  const std::string guest_id = host_met.substr(13, 16), host_id = guest_met.substr(13, 16);
  const std::string lobby = host_met.substr(39);
  EXPECT_EQ(guest_met.substr(39), lobby);
  EXPECT_NE(host_out.find("--lobby: member " + guest_id + " entered (506)\n"), std::string::npos) << host_out;
  // The link put each side's opponent into its online user cache.
  EXPECT_NE(host_out.find("--lobby: opponent " + guest_id + " in the user cache as "), std::string::npos) << host_out;
  EXPECT_NE(guest_out.find("--lobby: opponent " + host_id + " in the user cache as "), std::string::npos) << guest_out;
  for (const std::string* out : {&host_out, &guest_out}) {
    EXPECT_NE(out->find("--lobby: chat from " + host_id + ": hello from side 0 (507)\n"), std::string::npos) << *out;
    EXPECT_NE(out->find("--lobby: chat from " + guest_id + ": hello from side 1 (507)\n"), std::string::npos) << *out;
  }
  // The host's game closes right after its leave: the service may see its
  // link go before the leave arrives, and tells of a disconnection then.
  EXPECT_TRUE(guest_out.find("--lobby: member " + host_id + " left (506)\n") != std::string::npos ||
              guest_out.find("--lobby: member " + host_id + " disconnected (506)\n") != std::string::npos)
      << guest_out;
  EXPECT_NE(guest_out.find("--lobby: the owner left; lobby " + lobby + " is this side's now\n"), std::string::npos)
      << guest_out;
  // Both judged the one battle alike.
  const std::string result = Line(host_out, "--lobby: result: ");
  ASSERT_TRUE(ReadResult(result, &winner, chara)) << host_out;
  ASSERT_EQ(result.substr(0, result.find(';')), Line(guest_out, "--lobby: result: ").substr(0, result.find(';')));
  // The seeds decided the sides: the accounts by the battle's sides.
  const int32_t host_side = host_link[24] - '0';
  const int32_t account_of[2] = {host_side == 0 ? 0 : 1, host_side == 0 ? 1 : 0};
  const int32_t loser = 1 - winner;

  // The server again over its folder: what the games left is read back.
  server->Stop();
  server = std::make_unique<ServerProcess>(root / "server");
  ASSERT_TRUE(server->why_not.empty()) << server->why_not;
  // Both games again, each only signing in: without the copies beside the
  // save data, what they load is what the cloud kept of the match.
  std::string again_out[2];
  {
    for (int32_t k = 0; k < 2; ++k) fs::remove(OnlineRecordPathIn((root / ("s" + std::to_string(k))).string()));
    const auto again_deadline = Clock::now() + std::chrono::seconds(120);
    const std::unique_ptr<RunningGame> a =
        StartGame(*server, root / "s0", {"--battle", "demo_a,demo_b", "--side", "0", "--lobby", "match_2", "--sign-in-only"});
    const std::unique_ptr<RunningGame> b =
        StartGame(*server, root / "s1", {"--battle", "demo_a,demo_b", "--side", "1", "--lobby", "match_2", "--sign-in-only"});
    const GameRun a_run = a->WaitUntil(again_deadline);
    const GameRun b_run = b->WaitUntil(again_deadline);
    EXPECT_EQ(a_run.exit_code, 0) << a_run.Ending() << "\n" << All(a_run);
    EXPECT_EQ(b_run.exit_code, 0) << b_run.Ending() << "\n" << All(b_run);
    again_out[0] = All(a_run);
    again_out[1] = All(b_run);
  }
  std::unique_ptr<OnlinePlayerRecord> records[2];
  for (int32_t k = 0; k < 2; ++k) {
    Player again(*server, root / ("s" + std::to_string(k)));
    ASSERT_TRUE(again.signed_in);
    ASSERT_EQ(again.client->UserId(), ids[k]);
    // One match on record and its start mark cleared again.
    CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser get;
    get.PrepareEntries(3);
    get.SetVariableId(0, kCloudVarMatchOpen);
    get.SetVariableId(1, kCloudVarMatchCountA);
    get.SetVariableId(2, kCloudVarMatchCountB);
    ASSERT_EQ(again.Run(get), kNpOk);
    ASSERT_TRUE(get.entries()[0].found);
    EXPECT_EQ(get.entries()[0].value, 0) << k << ": the match finished";
    EXPECT_EQ(get.entries()[1].value, 0) << k << ": none left unfinished";
    EXPECT_EQ(get.entries()[2].value, 1) << k << ": one match on record";
    get.Terminate();
    records[k] = std::make_unique<OnlinePlayerRecord>();
    ASSERT_TRUE(again.Load(records[k].get())) << k;
  }
  // The rated match's ratings (1500 overall and 1600 with the character on
  // both sides, twelve games each), counts and class points.
  const OnlinePlayerRecord& w = *records[account_of[winner]];
  const OnlinePlayerRecord& l = *records[account_of[loser]];
  EXPECT_EQ(w.overall, 1508);
  EXPECT_EQ(l.overall, 1492);
  EXPECT_EQ(w.entries[chara[winner]].w[kWRating], 1612);
  EXPECT_EQ(l.entries[chara[loser]].w[kWRating], 1588);
  EXPECT_EQ(w.entries[chara[winner]].w[kWGames], 13);
  EXPECT_EQ(l.entries[chara[loser]].w[kWGames], 13);
  EXPECT_EQ(w.entries[chara[winner]].w[kWMatches + chara[loser]], 1);
  EXPECT_EQ(w.entries[chara[winner]].w[kWWins + chara[loser]], 1);
  EXPECT_EQ(l.entries[chara[loser]].w[kWMatches + chara[winner]], 1);
  EXPECT_EQ(l.entries[chara[loser]].w[kWWins + chara[winner]], 0);
  EXPECT_EQ(w.entries[kEntryAll].w[kWMatches + kEntryAll], 13);
  EXPECT_EQ(w.class_level, 8u);
  EXPECT_EQ(w.class_points, 70);
  EXPECT_EQ(l.class_points, 30);
  EXPECT_GT(w.Points(chara[winner]), 20000);
  // What the games loaded again is the same record.
  for (int32_t k = 0; k < 2; ++k) {
    const OnlinePlayerRecord& r = *records[k];
    const std::string& out = again_out[k];
    EXPECT_NE(out.find("--lobby: player record from the cloud, class 8, rating " + std::to_string(r.overall) + "\n"),
              std::string::npos)
        << out;
    const int32_t c = chara[k == account_of[winner] ? winner : loser];
    char fighter[64];
    std::snprintf(fighter, sizeof fighter, "; fighter %d rating %d, 13 games", c, r.entries[c].w[kWRating]);
    const std::string record = Line(out, "--lobby: record: ");
    EXPECT_EQ(record.rfind("--lobby: record: class 8 (" + std::to_string(r.class_points) + " points), rating " +
                               std::to_string(r.overall) + ", matches 13",
                           0),
              0u)
        << out;
    EXPECT_NE(record.find(fighter), std::string::npos) << out;
    EXPECT_EQ(out.find("--lobby: met "), std::string::npos) << "no lobby, no battle: " << out;
  }

  // The boards on the server, read by a third account.
  Player reader(*server, root / "reader");
  ASSERT_TRUE(reader.signed_in);
  const LeaderboardRow wins_w = reader.BoardRowOf(kBoardRankWins, ids[account_of[winner]]);
  const LeaderboardRow wins_l = reader.BoardRowOf(kBoardRankWins, ids[account_of[loser]]);
  ASSERT_TRUE(wins_w.valid);
  ASSERT_TRUE(wins_l.valid);
  EXPECT_EQ(wins_w.score, 1);
  EXPECT_EQ(wins_l.score, 0);
  const LeaderboardRow best_w = reader.BoardRowOf(kBoardBestCharacter, ids[account_of[winner]]);
  ASSERT_TRUE(best_w.valid);
  EXPECT_EQ(best_w.score, 1612);
  ASSERT_GE(best_w.data.game_info.size(), 10u);
  EXPECT_EQ(best_w.data.game_info[9], chara[winner]) << "the block names its character";
  const LeaderboardRow points_w = reader.BoardRowOf(CharacterPointsBoard(chara[winner]), ids[account_of[winner]]);
  ASSERT_TRUE(points_w.valid);
  EXPECT_EQ(points_w.score, w.Points(chara[winner]));
  server->Stop();
}

// The scene numbers a game's --scene-log lists, in order.
std::vector<int> Scenes(const std::string& log) {
  std::vector<int> scenes;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    long frame = 0;
    int scene = 0;
    if (std::sscanf(line.c_str(), "%ld scene %d", &frame, &scene) == 2) scenes.push_back(scene);
  }
  return scenes;
}

// What two games of the root menus' lobby said and the scenes they went
// through.
struct MenuRun {
  std::string outs[2], scenes[2];
};

// The pads from the plain start to the root menu: the title, the main
// menu, three steps down to the network entry and the sign-in (until the
// top menu opens, and a few seconds more); the second game's 300 frames
// later, once the first one's lobby is open.
std::string PadsToRootMenu(int side) {
  return std::string(kSkipBootPads) + "60 5 5\n1 5A 5\n46 5 5\n" +
         "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 5A 5\n? network top menu open\n" +
         std::to_string(testsupport::kTopMenuSettleFrames) + " 5 5\n" + (side == 1 ? "300 5 5\n" : "");
}

// A game of a pair: its pads and its further arguments.
struct PairedGame {
  std::string pads;
  std::vector<std::string> args;
  // Drawn, for the pictures its pads take.
  bool draw = false;
};

// Two games over the save folders m0 and m1, each with its pads and scene
// log, stopped once `done` holds for what both have said (or at the
// deadline, or when one ends).
MenuRun RunGamePair(const ServerProcess& server, const fs::path& root, std::chrono::seconds limit,
                    const std::function<PairedGame(int)>& game, const std::function<bool(const std::string&)>& done) {
  const auto deadline = Clock::now() + limit;
  MenuRun run;
  std::vector<std::unique_ptr<RunningGame>> games;
  for (int side = 0; side < 2; ++side) {
    const fs::path save = root / ("m" + std::to_string(side));
    const PairedGame g = game(side);
    const std::string pads = (save / "pads.txt").string();
    std::ofstream(pads, std::ios::binary) << g.pads;
    std::vector<std::string> args = {"--pads", pads, "--scene-log", (save / "scenes.txt").string()};
    args.insert(args.end(), g.args.begin(), g.args.end());
    games.push_back(StartGame(server, save, args, g.draw));
  }
  const auto said = [&](int side) { return done(games[static_cast<size_t>(side)]->OutputSoFar()); };
  while (Clock::now() < deadline && !(said(0) && said(1)) && games[0]->Alive() && games[1]->Alive())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int side = 0; side < 2; ++side) {
    games[static_cast<size_t>(side)]->Stop();
    run.outs[side] = All(*games[static_cast<size_t>(side)]);
    run.scenes[side] = ReadText(root / ("m" + std::to_string(side)) / "scenes.txt");
  }
  return run;
}

// Two games from the plain start: each goes through the main menu's
// network entry to the root menu and chooses the lobby of `kind` (its row;
// the ranked one is the second), then the lobby list on the lobby's panel.
// Then each decides every 30 frames for a while: the matching screen's
// accept once the two have met (in the battle a step of no harm); the
// first game holds right and taps Start too. Stopped once both are back in
// that lobby after their battle.
// cpu: the computer plays each game's side (a match that is decided);
// frames: where each battle ends.
// panel: the pads on the lobby's panel (its start row: the lobby list);
// back_line: what each says once back (by default back in that lobby);
// second_after_panel: the second game's pads after the panel instead of
// its decides; first_after_accept: the first game's after its decides;
// second_draws: the second is drawn, for the pictures its pads take.
MenuRun RunRootMenuMatch(const ServerProcess& server, const fs::path& root, const std::string& kind, bool cpu,
                         const std::string& frames, const std::string& panel = "1 5A 5     # the lobby list\n",
                         const std::string& back_line = "", const std::string& first_after_panel = "",
                         const std::string& second_after_panel = "", const std::string& first_after_accept = "",
                         bool second_draws = false) {
  const bool ranked = kind == "ranked";
  const auto game = [&](int side) {
    std::string accept;
    for (int i = 0; i < 60; ++i) accept += side == 0 ? "28 6 5\n1 6A 5\n1 6P 5\n" : "29 5 5\n1 5A 5\n";
    if (side == 1 && !second_after_panel.empty()) accept = second_after_panel;
    PairedGame g;
    g.pads = PadsToRootMenu(side) + (ranked ? "1 2 5\n10 5 5\n" : "") + "1 5A 5     # the lobby's row\n20 5 5\n" +
             panel + (side == 0 ? first_after_panel : "") + accept + (side == 0 ? first_after_accept : "");
    g.args = {"--online-battle-frames", frames, "--frames", "3600"};
    if (cpu) g.args.push_back("--online-battle-cpu");
    g.draw = side == 1 && second_draws;
    return g;
  };
  const auto back = [&](const std::string& out) {
    const size_t at = out.find("online battle: back to the network menu");
    return at != std::string::npos &&
           out.find(back_line.empty() ? "network menu: back into the " + kind + " lobby" : back_line, at) !=
               std::string::npos;
  };
  return RunGamePair(server, root, std::chrono::seconds(240), game, back);
}

// Two games through the ranked row and the lobby list, each battle ending
// at battle frame 300. The first game's side is the computer's; the
// second's pads only press decide, so the first wins every battle. Both
// keep decide held but for one frame a second: the matching screen's
// accept and, in a battle of a set that stands at two wins, the held
// buttons that ask for a player match. The set leads the two into a room
// of their own; the one of them who comes in as a guest (whoever made the
// lobby they last met in owns it: the searches' waits are random) leaves
// it with cancel as soon as it is in, and keeps a picture of where that
// takes it. Stopped once the guest is back there and the owner's room
// holds the owner alone.
constexpr const char* kLeaveTheSetsRoom =
    "> room entered as a guest\n"
    "240 5 5\n"
    "1 5B 5     # in the room: cancel leaves it\n"
    "150 5 5\n"
    "!\n"
    "30 5 5\n";
MenuRun RunRankedSet(const ServerProcess& server, const fs::path& root) {
  const auto game = [](int side) {
    std::string held;
    for (int i = 0; i < 150; ++i) held += "59 5A 5\n1 5 5\n";
    PairedGame g;
    g.pads = PadsToRootMenu(side) + "1 2 5\n10 5 5\n1 5A 5     # the ranked row\n20 5 5\n" +
             "1 5A 5     # the lobby list\n" + held + kLeaveTheSetsRoom;
    g.args = {"--online-battle-frames", "300", "--frames", "10800"};
    if (side == 0) g.args.push_back("--online-battle-cpu");
    // Each match played out is kept as a replay, to be played back.
    g.args.push_back("--online-battle-replays");
    g.draw = true;
    return g;
  };
  // The guest's picture is kept a while after its leave.
  const auto pictured = [root]() {
    for (int k = 0; k < 2; ++k) {
      std::error_code ec;
      const uintmax_t size = fs::file_size(root / ("m" + std::to_string(k)) / "ScreenShot" / "00000000.bmp", ec);
      if (!ec && size >= 1280u * 720u * 3u) return true;
    }
    return false;
  };
  const auto in_room = [pictured](const std::string& out) {
    const size_t in = out.find("network menu: in the room as ");
    if (in == std::string::npos) return false;
    const size_t two = out.find("network menu: the room holds 2 members\n", in);
    if (two == std::string::npos) return false;
    if (out.compare(in, std::strlen("network menu: in the room as its owner"), "network menu: in the room as its owner") == 0)
      return out.find("network menu: the room holds 1 members\n", two) != std::string::npos;
    const size_t left = out.find("network menu: the player leaves the room\n", two);
    return left != std::string::npos &&
           out.find("network menu: the player-match search menu opens\n", left) != std::string::npos && pictured();
  };
  return RunGamePair(server, root, std::chrono::seconds(280), game, in_room);
}

// The winners' sides of a game's battles, in order, as the game's own side
// (0) or the other's (1); -1 for a battle without a winner.
std::vector<int> WinnersBySide(const std::string& out) {
  std::vector<int> winners;
  int own = -1;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    int side = -1;
    if (std::sscanf(line.c_str(), "online battle: side %d against", &side) == 1) own = side;
    const size_t at = line.find("online battle: the match is over at battle frame ");
    if (at != 0) continue;
    const bool one = line.find(", winner 1P,") != std::string::npos;
    const bool two = line.find(", winner 2P,") != std::string::npos;
    winners.push_back(!one && !two ? -1 : (one ? 0 : 1) == own ? 0 : 1);
  }
  return winners;
}

// The match checksum the end line of a game's last battle printed.
std::string PrintedMatchChecksum(const std::string& out) {
  const size_t from = out.rfind("online battle: the match is over at battle frame ");
  if (from == std::string::npos) return {};
  const std::string over = out.substr(from, out.find('\n', from) - from);
  const size_t at = over.find(", match checksum ");
  return at == std::string::npos ? std::string() : over.substr(at + std::strlen(", match checksum "));
}

// After each ranked match both players' replays go to the replay board
// (its total board and the fighters' board), the newest kept. The second
// player's game opens the replay board from the root menu, picks the
// first player's match and keeps it in its replay store; what it keeps
// plays back to the match checksum both battles printed at their last
// frame (the replay's frame n + 1 is the battle's frame n).
void TheRankedReplayIsOnTheBoardAndPlaysBack(const ServerProcess& server, const fs::path& root, const MenuRun& ranked) {
  const std::string printed = PrintedMatchChecksum(ranked.outs[0]);
  ASSERT_FALSE(printed.empty()) << ranked.outs[0];
  EXPECT_EQ(PrintedMatchChecksum(ranked.outs[1]), printed);
  uint64_t ids[2] = {0, 0};
  for (int32_t k = 0; k < 2; ++k) {
    EXPECT_NE(ranked.outs[k].find("online battle: the match's replay is on the replay board (boards 2099, 2000)\n"),
              std::string::npos)
        << ranked.outs[k];
    Player p(server, root / ("m" + std::to_string(k)));
    ASSERT_TRUE(p.signed_in);
    ids[k] = p.client->UserId();
  }
  // Where the first player's match ranks on the total board (the newer
  // match first).
  int32_t rank = 0;
  {
    Player p(server, root / "m1");
    ASSERT_TRUE(p.signed_in);
    for (const int32_t board : {GetLeaderboardTotalId(kRankMatchReplayKind), GetLeaderboardId(kRankMatchReplayKind, 0)}) {
      const LeaderboardRow row = p.BoardRowOf(board, ids[0]);
      ASSERT_TRUE(row.valid) << board;
      EXPECT_NE(row.content_handle_text, "") << board;
      if (board == GetLeaderboardTotalId(kRankMatchReplayKind)) rank = static_cast<int32_t>(row.rank);
    }
  }
  ASSERT_GE(rank, 1);
  ASSERT_LE(rank, 2);
  const fs::path second = root / "m1";
  std::string pads = testsupport::PadsToNetworkMenu();
  for (int i = 0; i < 6; ++i) pads += "1 2 5\n10 5 5\n";
  pads += "1 5A 5     # the replay board\n240 5 5\n";
  for (int i = 1; i < rank; ++i) pads += "1 2 5\n10 5 5\n";
  pads += "1 5A 5     # the first player's match: downloaded and kept\n180 5 5\n1 5A 5\n30 5 5\n$\n";
  std::ofstream(second / "pads.txt", std::ios::binary) << pads;
  // The run ends with its pads, however long the sign-in took.
  std::unique_ptr<RunningGame> game = StartGame(
      server, second,
      {"--pads", (second / "pads.txt").string(), "--frames", std::to_string(FramesOf(pads) + testsupport::kMarkWaitFrames)});
  const GameRun board = game->Wait();
  ASSERT_EQ(board.exit_code, 0) << All(board);
  // The store's next free slot (the set's battles are kept there too).
  const std::string kept = Line(board.out, "network menu: the replay of rank " + std::to_string(rank) + " is kept in slot ");
  ASSERT_FALSE(kept.empty()) << All(board);
  const int32_t slot = std::atoi(kept.substr(kept.rfind(' ') + 1).c_str());
  ASSERT_GE(slot, 0);
  std::string packed;
  for (const auto& folder : fs::directory_iterator(second / "Save"))
    if (fs::exists(folder.path() / "REP-DATA")) packed = ReadText(folder.path() / "REP-DATA");
  ASSERT_FALSE(packed.empty()) << "no replay store";
  std::vector<uint8_t> image(::save::kRepDataBytes);
  ASSERT_TRUE(::core::DecodeGzipStore(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), image.data(),
                                    static_cast<uint32_t>(image.size())));
  ::battle::ReplayHeader header;
  ::battle::ReplayInputData replay;
  std::string why;
  ASSERT_LT(static_cast<size_t>(slot + 1) * ::save::kRepDataSlotBytes, image.size() + 1);
  ASSERT_TRUE(::save::RepData_ReadSlotReplay(image.data() + static_cast<size_t>(slot) * ::save::kRepDataSlotBytes,
                                             &header, &replay, nullptr, &why))
      << why;
  const std::vector<uint8_t> stored = ::battle::ReplayFile_Serialize(header, replay);
  const std::string played = (root / "kept.rep").string();
  std::ofstream(played, std::ios::binary)
      .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
  // The last battle's last frame, and the replay's frame for it.
  const size_t over = ranked.outs[0].rfind("online battle: the match is over at battle frame ");
  ASSERT_NE(over, std::string::npos);
  const std::string frames =
      std::to_string(std::atoi(ranked.outs[0].c_str() + over + std::strlen("online battle: the match is over at battle frame ")) + 1);
  const std::string sums = (root / "kept_sums.txt").string();
  const GameRun playback = RunGame({"--runtime-dir", second.string(), "--save", second.string(), "--headless", "--no-draw",
                                    "--battle", "demo_a,demo_a", "--versus", "--replay", played, "--match-checksums",
                                    sums, "--frames", frames});
  ASSERT_EQ(playback.exit_code, 0) << All(playback);
  const std::string lines = ReadText(sums);
  EXPECT_NE(lines.find("\n" + frames + " " + printed + "\n"), std::string::npos)
      << "the kept replay does not come to the battle's match checksum " << printed << " at its frame " << frames;
}

// Two games from the plain start, driven by scripted pads: each goes
// through the main menu's network entry to the root menu and chooses the
// casual match, then the lobby list on the lobby's panel. The first makes
// the casual lobby and waits there; the second, a few seconds later, finds
// it and joins, and the network session links the two. The menu's battle
// exit makes the battle from the session's hand-over (each side's pick),
// loads it through the battle preparation, fights it over rollback until
// the limit both judge alike, records it, runs the END exchange and the
// uploads, and comes back into the network menu, whose way back after a
// matchmaking match leads into that lobby again. One player holds right
// all along and keeps tapping A and Start: the battle's first frame, which
// no session carries, reads no pads on either machine, and an online match
// takes no pause, so the two battles stay one battle. Then the same two
// accounts meet again through the ranked row on the same server and fight
// a set there: its matches are rated, and both records on the server hold
// them. Between its battles both come back at once, both find no lobby
// and both make one; the first whose wait runs out finds the other's and
// joins it. Once the first game has won two, both ask for a player match
// in the next battle, and back from it the network menu enters the room of
// the two (entry kind 10) over the lobby they met in: its maker owns it.
TEST(OnlineMatchEndToEnd, TwoGamesMeetThroughTheRootMenusLobbyFightAndComeBackIntoTheMenu) {
  const fs::path root = MakeTempDir("online-menu");
  ASSERT_FALSE(root.empty());
  ServerProcess server(root / "server");
  VRK_REQUIRE_SERVER(server);
  // Each account has ranking points to be graded by: a member the lobby's
  // scan cannot grade is never linked.
  ASSERT_NO_FATAL_FAILURE(GiveTwoAccountsEarlierStandings(server, root, "m", "Host", "Guest"));
  const MenuRun casual = RunRootMenuMatch(server, root, "casual", false, "300");
  const std::string(&outs)[2] = casual.outs;
  const std::string(&scenes)[2] = casual.scenes;
  int32_t battle_sides = 0;
  int32_t made = 0;
  for (int k = 0; k < 2; ++k) {
    const std::string& out = outs[k];
    // One makes the lobby, the other joins it (what the pads do back in
    // the lobby after the battle is not looked at).
    const std::string before = out.substr(0, out.find("online battle: back to the network menu"));
    made += CountOf(before, "network menu: no casual lobby open: making one\n") == 1 ? 1 : 0;
    EXPECT_EQ(CountOf(before, "network menu: in lobby "), 1u) << out;
    // The panel's start row handed its conditions on with the first
    // entry's level (the first, any grade): every grade let in.
    EXPECT_EQ(CountOf(before, "network menu: the lobby's conditions: lobby list, level 0, grades 0 to 9, 2 rounds, "
                               "connection 0, any fighter, any player\n"), 1u)
        << out;
    // The session decides the sides; each machine plays the one it was given.
    const std::string side = Line(out, "online battle: side ");
    EXPECT_FALSE(side.empty()) << out;
    if (side.empty()) continue;
    battle_sides |= 1 << (side[std::strlen("online battle: side ")] - '0');
    EXPECT_NE(side.find(", demo_a [0] vs demo_a [0], a casual match"), std::string::npos) << side;
    // The battle itself was set up as the casual match the hand-over gave.
    EXPECT_EQ(CountOf(before, "online battle: the battle is fought as a casual match\n"), 1u) << out;
    // Both judge the same confirmed frame: the limit, with the life left.
    EXPECT_NE(out.find("online battle: the match is over at battle frame 300, winner "), std::string::npos) << out;
    EXPECT_EQ(Line(out, "online battle: the match is over"), Line(outs[1 - k], "online battle: the match is over"));
    // The online battle drew its ping bar, with the session's measure of
    // the round trip (on one machine's loopback it may take under a
    // millisecond: not below 0).
    const std::string ping = Line(out, "online battle: the ping bar shows ");
    EXPECT_FALSE(ping.empty()) << out;
    if (!ping.empty()) {
      EXPECT_GE(std::atoi(ping.c_str() + std::strlen("online battle: the ping bar shows ")), 0) << ping;
    }
    EXPECT_NE(Line(out, "online battle: match end: ").find("cloud counters done, player record done"),
              std::string::npos)
        << out;
    // The way back after a lobby's match leads into that lobby again.
    const size_t back_at = out.find("online battle: back to the network menu (entry 2)\n");
    EXPECT_NE(back_at, std::string::npos) << out;
    EXPECT_NE(out.find("network menu: back into the casual lobby\n", back_at), std::string::npos) << out;
    EXPECT_EQ(CountOf(out, "network menu: top menu open, signed in as "), 1u) << out;
    EXPECT_EQ(out.find("desync"), std::string::npos) << out;
    EXPECT_EQ(out.find("--lobby:"), std::string::npos) << "the menus' lines are their own: " << out;
    // The plain start, the network menu, the battle preparation, the
    // battle, the network menu again.
    const std::vector<int> path = Scenes(scenes[k]);
    const auto menu = std::find(path.begin(), path.end(), 49);
    ASSERT_NE(menu, path.end()) << scenes[k];
    EXPECT_EQ(std::vector<int>(menu, path.end()), (std::vector<int>{49, 15, 1, 49})) << scenes[k];
    // The screens' cues and their wait, in order: the match is on, the END
    // exchange and the uploads are waited on over the battle, and the
    // match played out is taken on the way back.
    const std::vector<std::string> marks = {"online cue 275 played", "online wait on", "online wait off",
                                            "online cue 156 played"};
    size_t at = 0;
    for (const std::string& mark : marks) {
      at = scenes[k].find(" " + mark + "\n", at);
      ASSERT_NE(at, std::string::npos) << mark << " missing or out of order\n" << scenes[k];
    }
    EXPECT_EQ(scenes[k].find("online cue 151"), std::string::npos) << scenes[k];
  }
  EXPECT_EQ(made, 1) << "one lobby, made by the first";
  EXPECT_EQ(battle_sides, 3) << "one side each";

  // The ranked set between the same two accounts on the same server: its
  // matches are rated, and both records the server keeps say so.
  std::unique_ptr<OnlinePlayerRecord> before[2];
  for (int32_t k = 0; k < 2; ++k) {
    Player p(server, root / ("m" + std::to_string(k)));
    ASSERT_TRUE(p.signed_in);
    before[k] = std::make_unique<OnlinePlayerRecord>();
    ASSERT_TRUE(p.Load(before[k].get())) << k;
  }
  const MenuRun ranked = RunRankedSet(server, root);
  made = 0;
  for (int k = 0; k < 2; ++k) {
    const std::string& out = ranked.outs[k];
    const std::string first = out.substr(0, out.find("online battle: back to the network menu"));
    made += CountOf(first, "network menu: no ranked lobby open: making one\n") == 1 ? 1 : 0;
    EXPECT_NE(out.find("network menu: the ranked lobby opens\n"), std::string::npos) << out;
    EXPECT_NE(Line(out, "online battle: side ").find(", a rank match"), std::string::npos) << out;
    EXPECT_NE(out.find("online battle: a rank match, rated\n"), std::string::npos) << out;
    EXPECT_NE(out.find("online battle: the battle is fought as a ranked match\n"), std::string::npos) << out;
    // The computer on the first game's side: a winner by the life left.
    const std::string over = Line(out, "online battle: the match is over at battle frame 300, winner ");
    EXPECT_FALSE(over.empty()) << out;
    EXPECT_EQ(over.find("winner none"), std::string::npos) << out;
    EXPECT_NE(Line(out, "online battle: match end: ").find("cloud counters done, player record done"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("network menu: back into the ranked lobby\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("--lobby:"), std::string::npos) << "the menus' lines are their own: " << out;
    EXPECT_EQ(out.find("desync"), std::string::npos) << out;
  }
  EXPECT_EQ(made, 1) << "one ranked lobby, made by the first";
  // Three battles, each won by the first game's computer: the ask went
  // both ways in the third (the set stood at two) and no earlier.
  const auto up_to_the_ask = [](const std::string& out) {
    return out.substr(0, out.find("online battle: both players ask for a player match\n"));
  };
  const std::vector<int> won[2] = {WinnersBySide(up_to_the_ask(ranked.outs[0])),
                                   WinnersBySide(up_to_the_ask(ranked.outs[1]))};
  EXPECT_EQ(won[0], (std::vector<int>{0, 0, 0})) << ranked.outs[0];
  EXPECT_EQ(won[1], (std::vector<int>{1, 1, 1})) << ranked.outs[1];
  const int32_t battles = static_cast<int32_t>(won[0].size());
  int owner = -1;
  std::string lobby_met[2];
  for (int k = 0; k < 2; ++k) {
    const std::string& out = ranked.outs[k];
    const size_t asked = out.find("online battle: both players ask for a player match\n");
    ASSERT_NE(asked, std::string::npos) << out;
    EXPECT_EQ(CountOf(out, "online battle: both players ask for a player match\n"), 1u) << out;
    EXPECT_EQ(CountOf(out.substr(0, asked), "online battle: the match is over at "), 3u) << out;
    // The last lobby the two met in, and who made it.
    const size_t met = out.rfind("network menu: in lobby ", asked);
    ASSERT_NE(met, std::string::npos) << out;
    const std::string line = out.substr(met, out.find('\n', met) - met);
    lobby_met[k] = line.substr(std::strlen("network menu: in lobby "), 16);
    if (line.find(", waiting for an opponent") != std::string::npos) owner = owner == -1 ? k : 2;
    // Back from that battle: the room of the two, straight from the
    // battle, not the lobby again.
    const size_t back = out.find("online battle: back to the network menu (entry 2)\n", asked);
    ASSERT_NE(back, std::string::npos) << out;
    EXPECT_EQ(out.find("network menu: back into the ranked lobby\n", back), std::string::npos) << out;
    EXPECT_NE(out.find("network menu: the room holds 2 members\n", back), std::string::npos) << out;
    // The network menu, then three times the battle preparation, the
    // battle and the network menu again.
    const std::vector<int> path = Scenes(ranked.scenes[k]);
    const auto menu = std::find(path.begin(), path.end(), 49);
    ASSERT_NE(menu, path.end()) << ranked.scenes[k];
    EXPECT_EQ(std::vector<int>(menu, path.end()), (std::vector<int>{49, 15, 1, 49, 15, 1, 49, 15, 1, 49}))
        << ranked.scenes[k];
  }
  ASSERT_TRUE(owner == 0 || owner == 1) << "one of the two made the lobby they last met in";
  EXPECT_EQ(lobby_met[0], lobby_met[1]);
  const uint64_t lobby = std::stoull(lobby_met[0], nullptr, 16);
  const std::string& own = ranked.outs[owner];
  const std::string& guest = ranked.outs[1 - owner];
  EXPECT_NE(own.find("network menu: the room of the battle's two players, its owner, "), std::string::npos) << own;
  EXPECT_NE(own.find("network menu: hosting the battle's room " + std::to_string(lobby) + " of 2 slots\n"),
            std::string::npos)
      << own;
  EXPECT_NE(own.find("network menu: in the room as its owner\n"), std::string::npos) << own;
  EXPECT_NE(guest.find("network menu: the room of the battle's two players, a guest, "), std::string::npos) << guest;
  EXPECT_NE(guest.find("network menu: in room " + std::to_string(lobby) + " of 2 slots, owner "), std::string::npos)
      << guest;
  EXPECT_NE(guest.find("network menu: in the room as a guest\n"), std::string::npos) << guest;
  // The guest left the set's room as soon as it was in: it is back on the
  // search menu (the player-match menu a guest comes back to), and the
  // owner's room holds the owner alone, who stays in it.
  const size_t guest_in = guest.find("network menu: in the room as a guest\n");
  const size_t guest_left = guest.find("network menu: the player leaves the room\n", guest_in);
  ASSERT_NE(guest_left, std::string::npos) << guest;
  EXPECT_NE(guest.find("network menu: leaving the room\n", guest_left), std::string::npos) << guest;
  EXPECT_NE(guest.find("network menu: the player-match search menu opens\n", guest_left), std::string::npos) << guest;
  const size_t own_two = own.find("network menu: the room holds 2 members\n", own.find("in the room as its owner"));
  ASSERT_NE(own_two, std::string::npos) << own;
  EXPECT_NE(own.find("network menu: the room holds 1 members\n", own_two), std::string::npos) << own;
  EXPECT_EQ(own.find("network menu: the player leaves the room\n"), std::string::npos) << own;
  // Each scene log has the room; the guest's has it left, the owner's not.
  const std::string& guest_scenes = ranked.scenes[1 - owner];
  const size_t logged_in = guest_scenes.find(" room entered as a guest\n");
  EXPECT_NE(logged_in, std::string::npos) << guest_scenes;
  EXPECT_NE(guest_scenes.find(" room left\n", logged_in == std::string::npos ? 0 : logged_in), std::string::npos)
      << guest_scenes;
  EXPECT_NE(ranked.scenes[owner].find(" room entered as its owner\n"), std::string::npos) << ranked.scenes[owner];
  EXPECT_EQ(ranked.scenes[owner].find(" room left\n"), std::string::npos) << ranked.scenes[owner];
  // Where the leave took the guest, the one picture of the run.
  {
    const std::string bmp = ReadText(root / ("m" + std::to_string(1 - owner)) / "ScreenShot" / "00000000.bmp");
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << guest;
    std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
    // The notice bar's key glyphs turn on a clock of their own.
    for (size_t p = static_cast<size_t>(166) * gfx::kRefW; p < static_cast<size_t>(180) * gfx::kRefW; ++p)
      small[p] = 0xFF000000u;
    EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/online/data/set_room_left.png"),
              0);
    EXPECT_FALSE(fs::exists(root / ("m" + std::to_string(owner)) / "ScreenShot" / "00000000.bmp"));
  }
  // The computer's side is the battle's own on both machines, from its
  // first frame: the set's first match, kept as a replay on each, plays
  // back, the computer on the first game's side again, to the life both
  // machines ended on (the replay's frame n + 1 is the online battle's
  // frame n, whose first frame ran before the session). Left with its side
  // handed over in the input words alone, the replay's computer stood still.
  for (int k = 0; k < 2; ++k) {
    const std::string& out = ranked.outs[k];
    const std::string head = "online battle: the match is written as ";
    // "... as PATH (battle frame F, life L1 L2)": the frame the set's
    // battles are cut at.
    const std::string written = Line(out, head);
    ASSERT_FALSE(written.empty()) << out;
    const size_t open = written.find(" (battle frame ");
    ASSERT_NE(open, std::string::npos) << written;
    int frame = 0;
    ASSERT_EQ(std::sscanf(written.c_str() + open, " (battle frame %d, life", &frame), 1) << written;
    EXPECT_NE(out.find("online battle: the match is over at battle frame " + std::to_string(frame) + ", "),
              std::string::npos)
        << out;
    const size_t life_at = written.find("life ", open);
    ASSERT_NE(life_at, std::string::npos) << written;
    const std::string life = written.substr(life_at, written.size() - 1 - life_at);
    // Written in the game's save folder.
    const fs::path file = root / ("m" + std::to_string(k)) / written.substr(head.size(), open - head.size());
    const fs::path played = root / ("replay" + std::to_string(k));
    fs::create_directories(played);
    const std::string frames = std::to_string(frame + 1);
    const GameRun playback =
        RunGame({"--runtime-dir", played.string(), "--save", played.string(), "--headless", "--no-draw", "--battle",
                 "demo_a,demo_a", "--versus", "--replay", file.string(), "--frames", frames});
    ASSERT_EQ(playback.exit_code, 0) << playback.err;
    EXPECT_NE(playback.out.find("battle: frames " + frames + ", "), std::string::npos) << playback.out;
    EXPECT_NE(playback.out.find(", " + life + ", checksum "), std::string::npos) << written << "\n" << playback.out;
  }
  int32_t delta[2] = {0, 0};
  for (int32_t k = 0; k < 2; ++k) {
    Player p(server, root / ("m" + std::to_string(k)));
    ASSERT_TRUE(p.signed_in);
    OnlinePlayerRecord after;
    ASSERT_TRUE(p.Load(&after)) << k;
    // One more rated match on each record for each battle, its rating
    // moved.
    EXPECT_EQ(after.entries[kEntryAll].w[kWMatches + kEntryAll],
              before[k]->entries[kEntryAll].w[kWMatches + kEntryAll] + battles)
        << k;
    delta[k] = after.overall - before[k]->overall;
    EXPECT_NE(after.class_points, before[k]->class_points) << k;
  }
  EXPECT_NE(delta[0], 0) << ranked.outs[0] << ranked.outs[1];
  EXPECT_EQ(delta[0], -delta[1]) << "what one won the other lost";
  ASSERT_NO_FATAL_FAILURE(TheRankedReplayIsOnTheBoardAndPlaysBack(server, root, ranked));
  server.Stop();
}

// Two games from the plain start both choose a direct match of three
// rounds on the ranked lobby's panel (its "match with" row turned twice,
// its rounds row once), which their searches ask of each other: each
// searches at once, without the lobby list, its curtain or a dialog, while
// it picks its fighter on the character select (the first game's pads
// move to the next fighter there, the second's do not: two fighters) and
// its stage (the first game's the first stage, the second's the random
// entry; the maker's is fought on by both): the first makes the lobby
// under its select, the second joins it; each select shows the search
// line; back in the menu with its pick each begins the matching, passes
// the name view with a press; the second, while the first still picks,
// leaves for a training of its fighter with the search (and its line)
// going on under it, whose matching screen asks over the training, which
// fades out into the match through the title. Linked, the two pick on one
// select: each holds its own side (the battle's) with its pad, its cursor
// starting on the fighter it brought, and sees the other's cursor start on
// that one's and move as the other moves it (the first game waits, then
// moves to the next fighter and the next colour; the second decides at
// once); the second keeps a picture of it before either moves (drawn only
// for that frame). The computer fights both sides to a winner with the
// picks both agreed on, each on its own side on both machines (the same
// checksum at the end), and back in the menu each closes the direct match
// through its fade to the root menu. The pictures, one for each side the
// second may be given, are regenerated with
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='OnlineMatchEndToEnd.*Direct*'
// (run until both are written; look at tests/online/data/shared_select_side*.png
// before committing them).
TEST(OnlineMatchEndToEnd, TwoGamesMeetByADirectMatchAndComeBackThroughItsFade) {
  const fs::path root = MakeTempDir("online-direct");
  ASSERT_FALSE(root.empty());
  ServerProcess server(root / "server");
  VRK_REQUIRE_SERVER(server);
  ASSERT_NO_FATAL_FAILURE(GiveTwoAccountsEarlierStandings(server, root, "m", "Host", "Guest"));
  const MenuRun run = RunRootMenuMatch(
      server, root, "ranked", true, "300",
      "1 2 5\n10 5 5\n1 6 5\n10 5 5\n1 6 5\n10 5 5     # a direct match\n"
      "1 2 5\n10 5 5\n1 6 5\n10 5 5\n1 8 5\n10 5 5     # of three rounds\n"
      "1 8 5\n10 5 5\n1 5A 5\n",
      "network menu: top menu open",
      // On the select, once it takes input: the first game past the
      // random cell to the next fighter, decided with its colour, then on
      // the stage select past the random entry to the first stage.
      // It takes its time, so that the second, which picks at once, waits
      // for it in the lobby.
      "600 5 5\n1 6 5\n10 5 5\n1 6 5\n10 5 5\n1 5A 5\n10 5 5\n1 5A 5\n"
      "90 5 5\n1 6 5\n10 5 5\n1 5A 5\n",
      // The second decides as the first, and pushes C (the training
      // button) between: C is asked only while its search waits, so it
      // trains once its pick is in while the first still picks. On the
      // shared select it keeps a picture before anybody's input is read,
      // then decides its fighter and colour.
      [] {
        std::string pads;
        for (int i = 0; i < 120; ++i) pads += "14 5 5\n1 5C 5\n14 5 5\n1 5A 5\n";
        pads += "> online select shared\n150 5 5\n!\n";
        for (int i = 0; i < 80; ++i) pads += "14 5 5\n1 5A 5\n";
        return pads;
      }(),
      // The first, on the shared select, waits for the second's decision
      // (after its picture), then moves on to the next fighter and its
      // next colour.
      [] {
        std::string pads = "> online select shared\n? online select peer decided\n"
                           "30 5 5\n1 6 5\n10 5 5\n1 5A 5\n30 5 5\n1 6 5\n10 5 5\n1 5A 5\n";
        for (int i = 0; i < 60; ++i) pads += "28 6 5\n1 6A 5\n1 6P 5\n";
        return pads;
      }(),
      true);
  int32_t made = 0, trained = 0;
  // Each game's pick, by the side it fought on.
  std::string picked_by_side[2];
  std::string fighters[2];
  // The stage each chose, the maker's first; the stage each fought on.
  std::string stage_of[2], fought_on[2];
  // On the shared select, by side: the peer's pick its cursor started on,
  // the side's own decision and the peer's as it was seen; by game: the
  // agreed picks and the peer's cursor's moves seen.
  std::string peer_start[2], own_decided[2], peer_decided[2], agreed[2];
  size_t peer_moves[2] = {0, 0};
  int second_side = -1;
  for (int k = 0; k < 2; ++k) {
    const std::string& out = run.outs[k];
    const size_t back_at = out.find("online battle: back to the network menu");
    ASSERT_NE(back_at, std::string::npos) << out;
    const std::string before = out.substr(0, back_at);
    // The fighter is picked on the select before the search.
    const std::string pick = Line(before, "character select: the network menu's match fights ");
    ASSERT_FALSE(pick.empty()) << out;
    const size_t picked_at = before.find(pick);
    EXPECT_LT(picked_at, before.find("network menu: back from the character select: the direct match searches\n"))
        << out;
    const size_t left_at =
        before.find("network menu: the direct match's fighter is picked on the character select while it searches\n");
    EXPECT_LT(left_at, picked_at) << out;
    // The select shows the search going on under it.
    const size_t line_at = before.find(
        "character select: the search line reads \"Searching for a ranked match...\" by the turning mark\n");
    EXPECT_LT(left_at, line_at) << out;
    EXPECT_LT(line_at, picked_at) << out;
    // The lobby is searched for from the panel on, under the select; the
    // matching waits for the pick.
    EXPECT_LT(left_at, before.find("network menu: in lobby ")) << out;
    EXPECT_LT(picked_at, before.find("network menu: the name view shows ")) << out;
    if (CountOf(before, "network menu: no ranked lobby open: making one\n") == 1) {
      // The maker's select takes the longer: its lobby is made under it.
      EXPECT_LT(before.find("network menu: in lobby "), picked_at) << out;
    }
    const std::string side = Line(before, "online battle: side ");
    ASSERT_FALSE(side.empty()) << out;
    const int s = side[std::strlen("online battle: side ")] - '0';
    ASSERT_TRUE(s == 0 || s == 1) << side;
    picked_by_side[s] = pick.substr(std::strlen("character select: the network menu's match fights "));
    if (k == 1) second_side = s;
    // Linked, both pick on one select, each on the battle's side, before
    // the battle is made of their picks.
    const char* shared_head = "character select: both players pick on one select, this machine's side ";
    const std::string shared = Line(before, shared_head);
    ASSERT_FALSE(shared.empty()) << out;
    EXPECT_EQ(shared[std::strlen(shared_head)] - '0', s) << shared;
    EXPECT_LT(picked_at, before.find(shared)) << out;
    EXPECT_LT(before.find(shared), before.find("online battle: side ")) << out;
    peer_start[s] = shared.substr(shared.find(" against ") + std::strlen(" against "));
    const auto tail_of = [&before](const char* head) {
      const std::string line = Line(before, head);
      return line.empty() ? std::string("(none)") : line.substr(std::strlen(head));
    };
    own_decided[s] = tail_of("character select: this side decided ");
    peer_decided[s] = tail_of("character select: the peer's cursor decided ");
    agreed[k] = tail_of("character select: the agreed picks are ");
    peer_moves[k] = CountOf(before, "character select: the peer's cursor is on ");
    EXPECT_LT(before.find("character select: the agreed picks are "), before.find("online battle: side ")) << out;
    // The first game chose the first stage, the second the random entry
    // (its taps, or the stage select's time): the maker's is fought on.
    const std::string stage = Line(before, "character select: its stage is ");
    stage_of[CountOf(before, "network menu: no ranked lobby open: making one\n") == 1 ? 0 : 1] = stage;
    fought_on[k] = side.substr(side.rfind(" on stage "));
    // "side S against ID, A [c] vs B [c], a ... match": the fighters by side.
    const size_t from = side.find(", ") + 2;
    fighters[k] = side.substr(from, side.find(", a ") - from);
    made += CountOf(before, "network menu: no ranked lobby open: making one\n") == 1 ? 1 : 0;
    // The panel's rows go with the search: both asked for three rounds.
    EXPECT_EQ(CountOf(before, "network menu: the lobby's conditions: direct match, level 0, grades 0 to 9, 3 rounds, "
                              "connection 0, any fighter, any player\n"),
              1u)
        << out;
    EXPECT_EQ(CountOf(before, "network menu: in lobby "), 1u) << out;
    // No join dialog and no lobby list's message over a direct match.
    EXPECT_EQ(CountOf(before, "network menu: back in the lobby, message"), 0u) << out;
    // The one that trains: back from its pick it leaves for a training
    // of its fighter, the search and its line over the training, which
    // fades out once the match is made and hands over to the match.
    const size_t training_at = before.find("training wait: the ranked search goes on under a training battle of ");
    const bool trains = training_at != std::string::npos;
    // The name view first, passed by a press, then the matching screen;
    // not over a training (the menu is not on screen there).
    if (trains) {
      EXPECT_EQ(before.find("network menu: the name view shows ", training_at), std::string::npos) << out;
    } else {
      EXPECT_EQ(CountOf(before, "network menu: the name view shows "), 1u) << out;
      const size_t passed_at = before.find("network menu: the name view is passed\n");
      ASSERT_NE(passed_at, std::string::npos) << out;
      EXPECT_NE(before.find("network menu: a match is found: ", passed_at), std::string::npos) << out;
    }
    EXPECT_NE(Line(out, "online battle: side ").find(", a rank match"), std::string::npos) << out;
    const std::string over = Line(out, "online battle: the match is over at battle frame 300, winner ");
    EXPECT_FALSE(over.empty()) << out;
    EXPECT_EQ(over, Line(run.outs[1 - k], "online battle: the match is over"));
    // Back in the menu the direct match ends through its fade and the root
    // menu opens again, not the lobby's panel.
    // (The pads' decide goes on tapping there: what follows the root
    // menu is not looked at.)
    const std::string tail = out.substr(back_at);
    const size_t top_at = tail.find("network menu: top menu open, signed in as ");
    ASSERT_NE(top_at, std::string::npos) << out;
    const std::string after = tail.substr(0, top_at);
    EXPECT_NE(after.find("network menu: the direct match is over\n"), std::string::npos) << out;
    EXPECT_EQ(after.find("network menu: the ranked lobby opens"), std::string::npos) << out;
    EXPECT_EQ(after.find("network menu: the direct match failed"), std::string::npos) << out;
    EXPECT_EQ(out.find("desync"), std::string::npos) << out;
    // Only a training's versus screen shows the line: not the match's.
    EXPECT_EQ(CountOf(out, "versus screen: the search line reads "), trains ? 1u : 0u) << out;
    trained += trains ? 1 : 0;
    if (trains) {
      size_t at = before.find("network menu: back from the character select: the direct match searches\n");
      // The line shows over the training's versus screen first, then over
      // the training.
      for (const char* line : {"training wait: the ranked search goes on under a training battle of ",
                               "versus screen: the search line reads \"Searching for a ranked match...\" by the "
                               "turning mark\n",
                               "training wait: the search line reads \"Searching for a ranked match...\" by the "
                               "turning mark\n",
                               "training wait: the match is made; the training fades out\n",
                               "training wait: to the match\n", "online battle: side "}) {
        const size_t next = before.find(line, at);
        ASSERT_NE(next, std::string::npos) << line << " missing or out of order\n" << out;
        at = next;
      }
    }
    const std::vector<int> path = Scenes(run.scenes[k]);
    const auto menu = std::find(path.begin(), path.end(), 49);
    ASSERT_NE(menu, path.end()) << run.scenes[k];
    // The select between the panel and the search; the training (through
    // its versus screen) and the title between the search and the match.
    // What follows the root menu is not looked at: the pads' decides go on
    // there, and a game stopped late may have gone on to another select.
    const std::vector<int> expected = trains ? std::vector<int>{49, 24, 49, 15, 1, 3, 24, 15, 1, 49}
                                             : std::vector<int>{49, 24, 49, 24, 15, 1, 49};
    std::vector<int> walked(menu, path.end());
    if (walked.size() > expected.size()) walked.resize(expected.size());
    EXPECT_EQ(walked, expected) << run.scenes[k];
  }
  EXPECT_EQ(made, 1) << "one ranked lobby, made by the first";
  EXPECT_EQ(trained, 1) << "the second trains while the first picks";
  const auto name = [](const std::string& pick) { return pick.substr(0, pick.find(" [")); };
  EXPECT_NE(name(picked_by_side[0]), name(picked_by_side[1])) << "the two players picked two fighters";
  // Each saw the other's cursor start on the fighter the other brought,
  // and the other's decision as the other made it; the second saw the
  // first's cursor move (to a fighter, then a colour) and the first saw
  // at least where the second stood.
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(peer_start[s], picked_by_side[1 - s]) << run.outs[0] << run.outs[1];
    EXPECT_EQ(peer_decided[s], own_decided[1 - s]) << run.outs[0] << run.outs[1];
  }
  EXPECT_GE(peer_moves[1], 3u) << run.outs[1];
  EXPECT_GE(peer_moves[0], 1u) << run.outs[0];
  // Both machines agreed on the same picks, which both fight, each on its
  // own side: side 0's as it decided, side 1's fighter as it decided (its
  // colour parted when both took the same fighter in the same colour).
  EXPECT_EQ(agreed[0], agreed[1]);
  EXPECT_EQ(fighters[0], fighters[1]);
  EXPECT_EQ(fighters[0], agreed[0]) << run.outs[0] << run.outs[1];
  EXPECT_EQ(agreed[0].substr(0, agreed[0].find(" vs ")), own_decided[0]);
  EXPECT_EQ(name(agreed[0].substr(agreed[0].find(" vs ") + 4)), name(own_decided[1]));
  // The second's picture of the shared select: its side and the peer's,
  // each cursor on the fighter its player brought, before either moves.
  ASSERT_TRUE(second_side == 0 || second_side == 1);
  {
    const std::string bmp = ReadText(root / "m1" / "ScreenShot" / "00000000.bmp");
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << run.outs[1];
    const std::string reference = "shared_select_side" + std::to_string(second_side) + ".png";
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                        std::string(GAME_SOURCE_DIR) + "/tests/online/data/" + reference),
              0)
        << reference;
    EXPECT_FALSE(fs::exists(root / "m0" / "ScreenShot" / "00000000.bmp"));
  }
  // The maker's stage is the match's on both machines.
  EXPECT_EQ(stage_of[0], "character select: its stage is 1") << run.outs[0] << run.outs[1];
  EXPECT_EQ(stage_of[1], "character select: its stage is 0") << run.outs[0] << run.outs[1];
  EXPECT_EQ(fought_on[0], " on stage 1");
  EXPECT_EQ(fought_on[1], " on stage 1");
  server.Stop();
}

// Two games from the plain start through the ranked row: the first starts
// its panel on the lobby list, makes the ranked lobby and waits; the
// second, later, turns its panel's "match with" row to a room: the room
// choice searches the ranked rooms and lists the first one's on the lobby
// member screen (its picture, drawn), the second turns the rows to what
// the rooms ask and back, searches again, picks the room, joins, and the
// two fight (the computer on both sides) and come back into the lobby.
// The list's picture is regenerated with
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='OnlineMatchEndToEnd.*Room*'
// (look at tests/online/data/lobby_room_list.png and lobby_room_list_info.png
// before committing them).
// Two players new to the service, with no standing of any kind: each
// answers the first online entry's question on the ranked row, and the two
// meet in a ranked lobby and fight. A new player's record has no ranking
// points yet, and every rank range must still take it.
TEST(OnlineMatchEndToEnd, TwoNewPlayersAnswerTheFirstEntryAndMeetInARankedLobby) {
  const fs::path root = MakeTempDir("online-new");
  ASSERT_FALSE(root.empty());
  ServerProcess server(root / "server");
  VRK_REQUIRE_SERVER(server);
  // The question's first level, confirmed; then the panel's lobby list.
  const std::string first_entry =
      "12 5 5\n1 2 5\n4 5 5\n1 5A 5     # the first level: asked to confirm\n"
      "12 5 5\n1 8 5\n4 5 5\n1 5A 5     # yes: the lobby's panel\n"
      "40 5 5\n1 5A 5     # the lobby list\n";
  for (const char* folder : {"m0", "m1"}) fs::create_directories(root / folder);
  const MenuRun run = RunRootMenuMatch(server, root, "ranked", true, "300", first_entry);
  int32_t made = 0;
  for (int k = 0; k < 2; ++k) {
    const std::string& out = run.outs[k];
    EXPECT_EQ(CountOf(out, "network menu: first online entry: level 0 chosen\n"), 1u) << out;
    const std::string before = out.substr(0, out.find("online battle: back to the network menu"));
    made += CountOf(before, "network menu: no ranked lobby open: making one\n") == 1 ? 1 : 0;
    EXPECT_EQ(CountOf(before, "network menu: in lobby "), 1u) << "one join, not a search again: " << out;
    EXPECT_NE(Line(out, "online battle: side ").find(", a rank match"), std::string::npos) << out;
    EXPECT_NE(out.find("online battle: the match is over at battle frame 300, winner "), std::string::npos) << out;
    EXPECT_EQ(Line(out, "online battle: the match is over"), Line(run.outs[1 - k], "online battle: the match is over"));
    EXPECT_NE(out.find("network menu: back into the ranked lobby\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("desync"), std::string::npos) << out;
  }
  EXPECT_EQ(made, 1) << "one ranked lobby, made by the first";
}

TEST(OnlineMatchEndToEnd, TheRoomChoiceListsAWaitingPlayersRoomAndJoinsIt) {
  const fs::path root = MakeTempDir("online-room");
  ASSERT_FALSE(root.empty());
  ServerProcess server(root / "server");
  VRK_REQUIRE_SERVER(server);
  ASSERT_NO_FATAL_FAILURE(GiveTwoAccountsEarlierStandings(server, root, "m", "Host", "Guest"));
  const std::string head = std::string(kSkipBootPads) + "60 5 5\n1 5A 5\n46 5 5\n" +
                           "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 5A 5\n600 5 5\n";
  const std::string to_panel = "1 2 5\n10 5 5\n1 5A 5     # the ranked row\n20 5 5\n";
  std::string maker_accept, seeker_accept;
  for (int i = 0; i < 60; ++i) maker_accept += "28 6 5\n1 6A 5\n1 6P 5\n";
  for (int i = 0; i < 60; ++i) seeker_accept += "29 5 5\n1 5A 5\n";
  const std::string seeker_to_list = head + "300 5 5\n" + to_panel +
                                     "1 2 5\n10 5 5\n1 6 5\n10 5 5\n1 8 5\n10 5 5\n1 5A 5     # a room\n";
  // The search and the list's rows take this long at most on loopback;
  // the first decide after it picks the room under the cursor.
  constexpr int kListWait = 180;
  const int list_frame = FramesOf(seeker_to_list) + kListWait - 10;
  // Three frames after the first face button: the rows' info.
  const int info_frame = FramesOf(seeker_to_list) + kListWait + 4;
  const fs::path maker_save = root / "m0";
  const fs::path seeker_save = root / "m1";
  fs::create_directories(maker_save);
  fs::create_directories(seeker_save);
  std::ofstream(maker_save / "pads.txt", std::ios::binary)
      << head + to_panel + "1 5A 5     # the lobby list\n" + maker_accept;
  // On the list the seeker turns the rows to what the rooms ask and back,
  // and searches again before the accept's decide picks the room.
  std::ofstream(seeker_save / "pads.txt", std::ios::binary)
      << seeker_to_list + std::to_string(kListWait) + " 5 5\n" + "1 5C 5\n5 5 5\n1 5C 5\n5 5 5\n1 5P 5\n" +
             seeker_accept;
  std::vector<std::unique_ptr<RunningGame>> games;
  games.push_back(StartGame(server, maker_save,
                            {"--pads", (maker_save / "pads.txt").string(), "--online-battle-frames", "300",
                             "--online-battle-cpu", "--frames", "3000"}));
  // The seeker is drawn for its picture.
  testsupport::WriteServerSettings(seeker_save, server, true);
  games.push_back(std::make_unique<RunningGame>(
      std::vector<std::string>{"--headless", "--save", seeker_save.string(), "--runtime-dir", seeker_save.string(),
                               "--pads", (seeker_save / "pads.txt").string(), "--online-battle-frames", "300",
                               "--online-battle-cpu", "--print-screen-at",
                               std::to_string(list_frame) + "," + std::to_string(info_frame), "--frames",
                               "3000"},
      [&] {
        GameStart start;
        start.output_folder = seeker_save.string();
        return start;
      }()));
  const auto deadline = Clock::now() + std::chrono::seconds(240);
  const auto back = [&](int side) {
    const std::string out = games[static_cast<size_t>(side)]->OutputSoFar();
    const size_t at = out.find("online battle: back to the network menu");
    return at != std::string::npos && out.find("network menu: back into the ranked lobby", at) != std::string::npos;
  };
  while (Clock::now() < deadline && !(back(0) && back(1)) && games[0]->Alive() && games[1]->Alive())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string outs[2];
  for (int side = 0; side < 2; ++side) {
    games[static_cast<size_t>(side)]->Stop();
    outs[side] = All(*games[static_cast<size_t>(side)]);
  }
  server.Stop();
  const std::string& maker = outs[0];
  const std::string& seeker = outs[1];
  EXPECT_EQ(CountOf(maker, "network menu: no ranked lobby open: making one\n"), 1u) << maker;
  EXPECT_EQ(CountOf(seeker, "network menu: the lobby's conditions: room, level 0, grades 0 to 9, 2 rounds, connection 0, "
                              "any fighter, any player\n"), 1u) << seeker;
  EXPECT_EQ(CountOf(seeker, "network menu: 1 ranked room listed\n"), 2u) << "listed, then again: " << seeker;
  const size_t info_at = seeker.find("network menu: the room choice shows what each room asks\n");
  const size_t makers_at = seeker.find("network menu: the room choice shows the rooms' makers\n");
  const size_t again_at = seeker.find("network menu: the room choice searches again\n");
  EXPECT_LT(info_at, makers_at) << seeker;
  EXPECT_LT(makers_at, again_at) << seeker;
  EXPECT_LT(again_at, seeker.find("network menu: joining the ranked room ")) << seeker;
  EXPECT_EQ(CountOf(seeker, "network menu: joining the ranked room "), 1u) << seeker;
  EXPECT_EQ(CountOf(seeker, "network menu: making one"), 0u) << seeker;
  for (int k = 0; k < 2; ++k) {
    const std::string& out = outs[k];
    EXPECT_EQ(CountOf(out.substr(0, out.find("online battle: back to the network menu")), "network menu: in lobby "),
              1u)
        << out;
    EXPECT_NE(Line(out, "online battle: side ").find(", a rank match"), std::string::npos) << out;
    const std::string over = Line(out, "online battle: the match is over at battle frame 300, winner ");
    EXPECT_FALSE(over.empty()) << out;
    EXPECT_EQ(over, Line(outs[1 - k], "online battle: the match is over"));
    EXPECT_TRUE(back(k)) << out;
    EXPECT_EQ(out.find("desync"), std::string::npos) << out;
  }
  // The member screen with the maker's room on it, the cursor on it; then
  // the same row showing what that room asks.
  const std::pair<const char*, const char*> shots[] = {{"00000000.bmp", "lobby_room_list.png"},
                                                       {"00000001.bmp", "lobby_room_list_info.png"}};
  for (const auto& [file, reference] : shots) {
    const std::string bmp = ReadText(seeker_save / "ScreenShot" / file);
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << file << seeker;
    std::vector<uint32_t> small = gfx::QuarterSize(shot.pixels);
    // The notice bar's key glyphs turn on a clock of their own: its line
    // is left out.
    for (size_t p = static_cast<size_t>(166) * gfx::kRefW; p < static_cast<size_t>(180) * gfx::kRefW; ++p)
      small[p] = 0xFF000000u;
    EXPECT_EQ(gfx::CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/online/data/" + reference), 0)
        << reference;
  }
}

// Two games from the plain start both search ranked through the root
// menu. The first, the lobby's maker, pushes the training button while its
// search waits: the network menu leaves for a training battle of its
// fighter and the search goes on under it. The second comes in later and
// joins; the matching screen opens over the first one's training and both
// accept with the pads' A. The training fades out, the title hands the
// player to the match, and the match battle is fought over rollback to its
// limit, judged alike on both machines. The second never trains.
TEST(OnlineMatchEndToEnd, OneWaitsInTrainingBothAcceptAndTheBattleStartsFromTheTrainingWait) {
  const fs::path root = MakeTempDir("online-training");
  ASSERT_FALSE(root.empty());
  ServerProcess server(root / "server");
  VRK_REQUIRE_SERVER(server);
  ASSERT_NO_FATAL_FAILURE(GiveTwoAccountsEarlierStandings(server, root, "t", "Trainer", "Searcher"));
  const auto deadline = Clock::now() + std::chrono::seconds(240);
  std::string outs[2], scenes[2];
  {
    std::vector<std::unique_ptr<RunningGame>> games;
    for (int side = 0; side < 2; ++side) {
      const fs::path save = root / ("t" + std::to_string(side));
      // The title, the main menu, down to the network entry, the sign-in,
      // the root menu's second row (the ranked match) and the panel's
      // lobby list. Then the first pushes C (the training button) and A
      // in turn: C is asked only while its search waits, A answers the
      // matching screen over the training; the second, once the first's
      // scene log has its training battle begun (however far apart a
      // loaded machine puts their frames), keeps tapping A.
      std::string after;
      for (int i = 0; i < 70; ++i) after += side == 0 ? "14 5 5\n1 5C 5\n14 5 5\n1 5A 5\n" : "29 5 5\n1 5A 5\n";
      const std::string pads = (save / "pads.txt").string();
      std::ofstream(pads, std::ios::binary) << std::string(kSkipBootPads) + "60 5 5\n1 5A 5\n46 5 5\n" +
                             "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 5A 5\n600 5 5\n" +
                             (side == 1 ? "& battle start\n" : "") + "1 2 5\n10 5 5\n1 5A 5     # ranked match\n" +
                             "20 5 5\n1 5A 5     # the lobby list\n" + after;
      std::vector<std::string> args = {"--pads", pads, "--online-battle-frames", "300", "--frames", "3600",
                                       "--scene-log", (save / "scenes.txt").string()};
      // The second's wait on the first holds its frames: its limit only
      // bounds a run that goes wrong.
      if (side == 1) {
        args[5] = "6000";
        args.insert(args.end(), {"--follow-scene-log", (root / "t0" / "scenes.txt").string()});
      }
      games.push_back(StartGame(server, save, args));
    }
    // Over once the match is judged, or once it cannot be (a desync).
    const auto over = [&](int side) {
      const std::string out = All(*games[static_cast<size_t>(side)]);
      return out.find("online battle: the match is over") != std::string::npos ||
             out.find("desync") != std::string::npos;
    };
    while (Clock::now() < deadline && !(over(0) && over(1)) && games[0]->Alive() && games[1]->Alive())
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int side = 0; side < 2; ++side) {
      games[static_cast<size_t>(side)]->Stop();
      outs[side] = All(*games[static_cast<size_t>(side)]);
      scenes[side] = ReadText(root / ("t" + std::to_string(side)) / "scenes.txt");
    }
  }
  const std::string& trainer = outs[0];
  // The training, its wait and the way out of it, in order.
  const std::vector<std::string> lines = {
      "network menu: the ranked lobby opens\n",
      "training wait: the ranked search goes on under a training battle of ",
      "training wait: the match is made; the training fades out\n",
      "training wait: faded out; the title hands over to the match\n",
      "training wait: to the match\n",
      "online battle: side ",
      "online battle: the match is over at battle frame 300, winner ",
  };
  size_t at = 0;
  for (const std::string& line : lines) {
    at = trainer.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " missing or out of order\n" << trainer;
  }
  EXPECT_EQ(CountOf(trainer, "training wait: to the match\n"), 1u) << "handed over once";
  // The match window over the training says the training-wait table's
  // search line and guide.
  EXPECT_NE(trainer.find("training wait: the match window says \"Searching for a match\" (\"Press a button to hide\")\n"),
            std::string::npos)
      << trainer;
  EXPECT_EQ(outs[1].find("training wait:"), std::string::npos) << outs[1];
  for (int k = 0; k < 2; ++k) {
    EXPECT_NE(outs[k].find("online battle: the match is over at battle frame 300, winner "), std::string::npos)
        << outs[k];
    EXPECT_NE(Line(outs[k], "online battle: side ").find("a rank match"), std::string::npos) << outs[k];
    EXPECT_EQ(outs[k].find("desync"), std::string::npos) << outs[k];
  }
  EXPECT_EQ(Line(outs[0], "online battle: the match is over"), Line(outs[1], "online battle: the match is over"));
  // The trainer: the network menu, the training's preparation and battle,
  // the title, the match's preparation and battle.
  const std::vector<int> path = Scenes(scenes[0]);
  const auto menu = std::find(path.begin(), path.end(), 49);
  ASSERT_NE(menu, path.end()) << scenes[0];
  const std::vector<int> from_menu(menu, path.end());
  ASSERT_GE(from_menu.size(), 6u) << scenes[0];
  EXPECT_EQ(std::vector<int>(from_menu.begin(), from_menu.begin() + 6), (std::vector<int>{49, 15, 1, 3, 15, 1}))
      << scenes[0];
  server.Stop();
}

TEST(OnlineMatchEndToEnd, AHostThatNeverAnswersEndsTheJoinAfterSixHundredFrames) {
  const fs::path root = MakeTempDir("online-silent");
  ASSERT_FALSE(root.empty());
  ServerProcess server(root / "server");
  VRK_REQUIRE_SERVER(server);
  // The "host" is this test's own client: it makes the tagged lobby and
  // stays in it, but never reads or answers a game packet.
  Player host(server, root / "host");
  ASSERT_TRUE(host.signed_in);
  storefront::Lobbies& lobbies = host.client->lobbies();
  const auto made = storefront::AwaitResult(*host.client, lobbies.CreateLobby(storefront::LobbyType::kPublic, 2));
  ASSERT_TRUE(host.Pump([&] { return made->id != -1; }, 20000));
  ASSERT_NE(made->lobby_id, 0u);
  ASSERT_TRUE(lobbies.SetLobbyData(made->lobby_id, "vrkrun", "silent_1"));
  ASSERT_TRUE(lobbies.SetLobbyData(made->lobby_id, online::IntAttributeKey(0),
                                   std::to_string(app::LobbyTagNumber("silent_1"))));
  const auto deadline = Clock::now() + std::chrono::seconds(180);
  const std::unique_ptr<RunningGame> guest = StartGame(server, root / "s1", RunArgs("demo_a,demo_b", 1, "silent_1"));
  const GameRun run = guest->WaitUntil(deadline, [&] { host.client->RunCallbacks(); });
  const int code = run.exit_code;
  const std::string out = All(run);
  EXPECT_EQ(code, 4) << run.Ending() << "\n" << out;
  EXPECT_NE(out.find("--lobby: met "), std::string::npos) << out;
  EXPECT_NE(out.find("--lobby: the match did not start: error -991, detail 0 (no link with the other side in 600 "
                     "frames)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("--lobby: linked as side"), std::string::npos) << out;
  server.Stop();
}

TEST(OnlineMatchEndToEnd, BattlesSetUpOtherwiseEndBeforeTheirFirstFrame) {
  const fs::path root = MakeTempDir("online-differ");
  ASSERT_FALSE(root.empty());
  ServerProcess server(root / "server");
  VRK_REQUIRE_SERVER(server);
  const auto deadline = Clock::now() + std::chrono::seconds(180);
  int codes[2] = {-1, -1};
  std::string outs[2], endings[2];
  {
    const std::unique_ptr<RunningGame> host = StartGame(server, root / "s0", RunArgs("demo_a,demo_b", 0, "differ_1"));
    const std::unique_ptr<RunningGame> guest = StartGame(server, root / "s1", RunArgs("demo_b,demo_a", 1, "differ_1"));
    const GameRun runs[2] = {host->WaitUntil(deadline), guest->WaitUntil(deadline)};
    for (int i = 0; i < 2; ++i) {
      codes[i] = runs[i].exit_code;
      outs[i] = All(runs[i]);
      endings[i] = runs[i].Ending();
    }
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(codes[i], 5) << endings[i] << "\n" << outs[i];
    EXPECT_NE(outs[i].find("--netplay: the other side's battle is set up otherwise (fighters, data files "
                             "differ): no battle\n"),
              std::string::npos)
        << outs[i];
    EXPECT_EQ(outs[i].find("--lobby: linked as side"), std::string::npos) << "never in session: " << outs[i];
  }
  // Given up before the match-start record: nothing counts as begun.
  Player again(server, root / "s0");
  ASSERT_TRUE(again.signed_in);
  CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser get;
  get.PrepareEntries(1);
  get.SetVariableId(0, kCloudVarMatchOpen);
  ASSERT_TRUE(get.Start(again.layer.get()));
  again.Pump([&] { return !get.Poll(); }, 30000);
  EXPECT_FALSE(get.result() == kNpOk && get.entries()[0].found && get.entries()[0].value == 1);
  get.Terminate();
  server.Stop();
}

}  // namespace match_e2e
}  // namespace online
