// The online ranking board in the running game against a vrkgame-server
// this test starts on loopback: six accounts put their entries on the
// overall points board (one of them the game's own account, whose device
// key the test makes in the game's save folder), two of them are the
// player's friends; the game signs in from the main menu, opens the
// rankings from the root menu and shows the global range with the
// player's own rank, then (the pad's second face button) the friends with
// their global ranks, and leaves the board with cancel. One game process,
// with a picture of each list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/replay_file.h"
#include "core/gzip_file.h"
#include "gfx/image_codec.h"
#include "netmenu/net_board_entries.h"
#include "netmenu/net_board_online.h"
#include "netmenu/net_board_replays.h"
#include "online/leaderboards.h"
#include "online/online_layer.h"
#include "online/online_player_record.h"
#include "online/online_record_store.h"
#include "online/result_uploads.h"
#include "save/replay_store.h"
#include "storefront/storefront.h"
#include "support/callback_pump.h"
#include "support/online_accounts.h"
#include "support/reference_image.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace {

namespace fs = std::filesystem;

struct BoardPlayer : testsupport::AccountClient {
  BoardPlayer(const testsupport::VrkgameServerProcess& server, const fs::path& save, const std::string& name)
      : AccountClient(server, save, name) {}
  // The entry as a ranked result puts it: layout A behind the points.
  int32_t PutPoints(int32_t points, int32_t chara, const std::string& name) {
    uint8_t data[netmenu::kBoardLayoutBytes] = {};
    data[3] = 4;  // the data tag
    data[9] = static_cast<uint8_t>(chara);
    std::memcpy(data + 18, name.data(), std::min<size_t>(name.size(), netmenu::kBoardNameBytes - 1));
    online::CNpCppWebApiLeaderboardsRecordScore r;
    r.SetBoardId(netmenu::GetOverallBoardNumber(0, 0));
    r.SetScore(points);
    r.SetGameInfo(data, static_cast<int32_t>(sizeof data));
    if (!r.Start(layer.get())) return r.result();
    Pump([&] { return !r.Poll(); }, 30000);
    return r.result();
  }
  // A match on the replay board: its record and the replay file shared
  // with it.
  int32_t PutReplay(int32_t score, const netmenu::ReplayEntry& entry, const std::string& file) {
    uint8_t record[netmenu::kReplayRecordBytes];
    netmenu::EncodeReplayRecord(entry, record);
    online::CNpCppWebApiLeaderboardsRecordScore r;
    r.SetBoardId(netmenu::GetOverallBoardNumber(1, 0));
    r.SetScore(score);
    r.SetGameInfo(record, static_cast<int32_t>(sizeof record));
    std::memcpy(r.SetAttachedData(static_cast<int32_t>(file.size())), file.data(), file.size());
    if (!r.Start(layer.get())) return r.result();
    Pump([&] { return !r.Poll(); }, 30000);
    return r.result();
  }
  // A ranked match's replay as the game sends it: the match report with
  // the replay file, to the total board and both fighters' boards; true
  // once every upload has finished well.
  bool UploadMatchReplay(const online::MatchReport& report) {
    online::LeaderboardUploads uploads(layer.get());
    std::string why;
    const int32_t started = uploads.StartReplayUploads(report, online::kRankMatchReplayKind, &why);
    EXPECT_EQ(started, 3) << why;
    Pump(
        [&] {
          bool running = false;
          for (int32_t slot = 0; slot < online::kReplayUploadSlots; ++slot)
            running |= uploads.LeaderboardRequest_Poll(slot) != 0;
          return !running;
        },
        30000);
    bool ok = started == 3;
    for (int32_t slot = 0; slot < online::kReplayUploadSlots; ++slot)
      ok = ok && uploads.LeaderboardRequest_GetResult(slot) == online::kNpOk;
    return ok;
  }
  // A board's first rows as the game's boards download them.
  std::vector<netmenu::BoardDownloadRow> Rows(netmenu::OnlineBoardDownloads& downloads, int32_t board) {
    std::vector<netmenu::BoardDownloadRow> rows;
    int32_t total = 0;
    if (!downloads.Start(0, board, netmenu::BoardQuery::kRange, 1, netmenu::kBoardPageRows)) return rows;
    Pump([&] { return !downloads.Running(0); }, 30000);
    EXPECT_TRUE(downloads.Take(0, &rows, &total)) << board;
    return rows;
  }
  // An entry's shared file, at most max_bytes; false when refused.
  bool File(netmenu::OnlineBoardDownloads& downloads, int32_t board, uint64_t ugc, std::vector<uint8_t>* bytes) {
    if (!downloads.StartFile(board, ugc, netmenu::kBoardReplayMaxBytes)) return false;
    Pump([&] { return !downloads.FileRunning(); }, 30000);
    return downloads.TakeFile(bytes);
  }
  // The player's online record, kept on the service as the game keeps it.
  int32_t PutRecord(const online::OnlinePlayerRecord& record) {
    online::OnlineRecordTransfer up;
    if (!up.StartUpload(layer.get(), record, 1766223200u)) return up.result();
    Pump([&] { return !up.Poll(); }, 30000);
    return up.result();
  }
};

// The run's screenshots, in the order taken, against their pictures in
// tests/online/data.
void ExpectShotsMatch(const std::string& dir, std::initializer_list<const char*> references) {
  int i = 0;
  for (const char* reference : references) {
    const std::string bmp = ReadWholeFile(dir + "/ScreenShot/0000000" + std::to_string(i++) + ".bmp");
    gfx::DecodedImage shot;
    ASSERT_TRUE(gfx::DecodeBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), &shot)) << reference;
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot.pixels),
                                        std::string(GAME_SOURCE_DIR) + "/tests/online/data/" + reference),
              0)
        << reference;
  }
}

netmenu::ReplayEntry MatchOf(const char* first, const char* second) {
  netmenu::ReplayEntry e;
  e.tag = 4;
  std::strncpy(e.players[0].name, first, netmenu::kBoardNameBytes);
  std::strncpy(e.players[1].name, second, netmenu::kBoardNameBytes);
  e.players[0].chara = 0;
  e.players[1].chara = 1;
  e.winner = 0;
  return e;
}

// The game's own account and five others; the points decide the ranks.
struct Seed {
  const char* name;
  int32_t points;
  bool friend_of_player;
};
constexpr Seed kSeeds[] = {
    {"Kaede", 1900, false}, {"Ren", 1750, true}, {"Sora", 1500, false}, {"Mio", 1400, true}, {"Haru", 1200, false}};
constexpr int32_t kPlayerPoints = 1600;

constexpr const char* kToRankings =
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
    "1 5A 5     # online rankings\n";
// The board's first page and own entry arrive while it waits; then the
// friends, then cancel back to the root menu.
constexpr int kBoardWait = 240;

TEST(NetBoardsEndToEnd, TheRankingBoardShowsTheGlobalRangeTheOwnRankAndTheFriends) {
  const std::string dir = MakeTempDir("net_boards");
  testsupport::VrkgameServerProcess server(fs::path(dir) / "server");
  VRK_REQUIRE_SERVER(server);
  {
    // The game's own account, made through its save folder's device key.
    BoardPlayer ayumi(server, dir, "Ayumi");
    ASSERT_TRUE(ayumi.signed_in);
    ASSERT_EQ(ayumi.PutPoints(kPlayerPoints, 0, "Ayumi"), online::kNpOk);
    const uint64_t ayumi_id = ayumi.client->UserId();
    for (const Seed& s : kSeeds) {
      BoardPlayer p(server, fs::path(dir) / "seed" / s.name, s.name);
      ASSERT_TRUE(p.signed_in) << s.name;
      ASSERT_EQ(p.PutPoints(s.points, s.points % 2, s.name), online::kNpOk) << s.name;
      if (s.friend_of_player) {
        // Friends ask each other.
        ASSERT_TRUE(p.client->friends().AddFriend(ayumi_id)) << s.name;
        ASSERT_TRUE(ayumi.client->friends().AddFriend(p.client->UserId())) << s.name;
      }
    }
  }
  const std::string menu_pads = std::string(kSkipBootPads) +
                                "60 5 5     # the title loads and waits\n"
                                "1 5A 5     # the main menu\n"
                                "46 5 5\n"
                                "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
                                "1 5A 5     # network: the sign-in\n"
                                "600 5 5    # signed in: the root menu\n";
  const std::string board_pads = std::string(kToRankings) + std::to_string(kBoardWait) + " 5 5\n" +
                                 "1 5D 5     # the friends\n" + std::to_string(kBoardWait) + " 5 5\n" +
                                 "1 5B 5     # back to the root menu\n"
                                 "60 5 5\n";
  const std::string pads = WritePadsFile(dir, menu_pads + board_pads);
  const int opened = FramesOf(menu_pads) + FramesOf(kToRankings);
  const int global_picture = opened + kBoardWait - 10;
  const int friends_picture = opened + kBoardWait + 1 + kBoardWait - 10;
  fs::create_directories(fs::path(dir) / "Save");
  std::ofstream(fs::path(dir) / "Save" / "zavpw.ini")
      << "[Online]\nFingerprint=" << server.fingerprint << "\nName=Ayumi\n";
  const GameRun run =
      RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads, "--server", server.address,
               "--print-screen-at", std::to_string(global_picture) + "," + std::to_string(friends_picture), "--frames",
               std::to_string(FramesOf(menu_pads) + FramesOf(board_pads))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(CountOf(run.out, "network menu: the ranking board opens\n"), 1u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: the ranking board shows 6 entries (everyone), board 27\n"), 1u)
      << run.out << run.err;
  EXPECT_EQ(CountOf(run.out, "network menu: the ranking board shows 3 entries (friends), board 27\n"), 1u)
      << run.out << run.err;
  // Back on the root menu after the board: it opened twice.
  EXPECT_EQ(CountOf(run.out, "network menu: top menu open, signed in as Ayumi"), 2u) << run.out;
  EXPECT_EQ(run.err.find("could not be downloaded"), std::string::npos) << run.err;
  ExpectShotsMatch(dir, {"net_ranking_board_global.png", "net_ranking_board_friends.png"});
}

constexpr const char* kSignIn =
    "60 5 5     # the title loads and waits\n"
    "1 5A 5     # the main menu\n"
    "46 5 5\n"
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
    "1 5A 5     # network: the sign-in\n"
    "600 5 5    # signed in: the root menu\n";

// The match's first round (it ends at frame 880): a replay cut there plays
// back frame for frame.
constexpr const char* kRecordedFrames = "880";
// A replay entry's score is the time its match was recorded (2025-12-20
// 09:33:20 UTC, shown in the game's local time: the test runs it in UTC).
constexpr int32_t kKeptRecorded = 1766223200;
// The run ends on the versus screen of the replay the menu handed over.
constexpr const char* kPlaybackBegins = "last scene 15 VS screen\n";

// One account records a match and puts it on the replay board beside a
// damaged one of another account; the game's account opens the replay
// board from the root menu, downloads the damaged one (refused with its
// message, the store left as it was), then the first: checked, it opens
// the board's information window, whose first item keeps it in the
// replay store; the window shows again, and its second item plays the
// kept replay: the board leaves and the playback begins. What the store
// keeps plays back to the recorded match's checksums. Pictures of the
// board and of the information window.
TEST(NetBoardsEndToEnd, AReplayOnTheBoardIsDownloadedKeptAndPlaysBackAsRecorded) {
  const std::string dir = MakeTempDir("net_board_replays");
  testsupport::VrkgameServerProcess server(fs::path(dir) / "server");
  VRK_REQUIRE_SERVER(server);
  const std::string rec = dir + "/kaede";
  fs::create_directories(rec);
  const std::string inputs = std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt";
  const GameRun recording = RunGame({"--runtime-dir", rec, "--save", rec, "--headless", "--no-draw", "--battle",
                                     "demo_a,demo_b", "--versus", "--inputs", inputs, "--record", rec + "/match.rep",
                                     "--match-checksums", rec + "/sums.txt", "--frames", kRecordedFrames});
  ASSERT_EQ(recording.exit_code, 0) << recording.err;
  const std::string file = ReadWholeFile(rec + "/match.rep");
  ASSERT_FALSE(file.empty());
  {
    BoardPlayer kaede(server, rec, "Kaede");
    ASSERT_TRUE(kaede.signed_in);
    // Kaede's match goes up as a ranked match's replay does.
    online::MatchReport report;
    report.valid = 1;
    report.chara[0] = 0;
    report.chara[1] = 1;
    std::strncpy(report.text[0], "Kaede", online::kUploadTextBytes);
    std::strncpy(report.text[1], "Sora", online::kUploadTextBytes);
    report.winner = 0;
    report.server_time = kKeptRecorded;
    report.binary.assign(file.begin(), file.end());
    ASSERT_TRUE(kaede.UploadMatchReplay(report));
    // On the replay board's total board and on both fighters' boards, the
    // row the report's and the file the replay's, byte for byte.
    netmenu::OnlineBoardDownloads downloads(*kaede.layer);
    for (const int32_t board : {netmenu::GetOverallBoardNumber(1, 0), netmenu::GetCharacterBoardNumber(1, 0, 0),
                                netmenu::GetCharacterBoardNumber(1, 0, 1)}) {
      const std::vector<netmenu::BoardDownloadRow> rows = kaede.Rows(downloads, board);
      ASSERT_EQ(rows.size(), 1u) << board;
      EXPECT_EQ(rows[0].user, kaede.client->UserId()) << board;
      EXPECT_EQ(rows[0].score, kKeptRecorded) << board;
      // The entry's data is the report's block (then the service's padding).
      const std::vector<uint8_t> block = online::MatchReportBlock(report);
      ASSERT_GE(rows[0].data.size(), block.size()) << board;
      EXPECT_EQ(std::vector<uint8_t>(rows[0].data.begin(), rows[0].data.begin() + static_cast<std::ptrdiff_t>(block.size())),
                block)
          << board;
      std::vector<uint8_t> got;
      ASSERT_TRUE(kaede.File(downloads, board, rows[0].ugc, &got)) << board;
      EXPECT_EQ(got, report.binary) << board;
    }
    // A replay longer than the board takes is refused before anything is
    // sent, said why; what is on the board stays.
    online::MatchReport longer = report;
    longer.server_time = kKeptRecorded + 60;
    longer.binary.assign(online::kMatchReplayMaxBytes + 1, 0x5A);
    {
      online::LeaderboardUploads uploads(kaede.layer.get());
      std::string why;
      EXPECT_EQ(uploads.StartReplayUploads(longer, online::kRankMatchReplayKind, &why), 0);
      EXPECT_EQ(why, "its replay is 31369 bytes, more than the replay board's 31368");
      for (int32_t slot = 0; slot < online::kReplayUploadSlots; ++slot) EXPECT_FALSE(uploads.IsPending(slot)) << slot;
    }
    const std::vector<netmenu::BoardDownloadRow> kept = kaede.Rows(downloads, netmenu::GetOverallBoardNumber(1, 0));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].score, kKeptRecorded);
    // And one put there all the same (past the game's uploads) is not read
    // past the board's bound.
    online::CNpCppWebApiLeaderboardsRecordScore over;
    over.SetBoardId(netmenu::GetCharacterBoardNumber(1, 0, 5));
    over.SetScore(kKeptRecorded);
    const std::vector<uint8_t> record = online::MatchReportBlock(report);
    over.SetGameInfo(record.data(), static_cast<int32_t>(record.size()));
    std::memcpy(over.SetAttachedData(static_cast<int32_t>(longer.binary.size())), longer.binary.data(),
                longer.binary.size());
    ASSERT_EQ(kaede.Run(over), online::kNpOk);
    const std::vector<netmenu::BoardDownloadRow> over_rows =
        kaede.Rows(downloads, netmenu::GetCharacterBoardNumber(1, 0, 5));
    ASSERT_EQ(over_rows.size(), 1u);
    std::vector<uint8_t> cut;
    EXPECT_FALSE(kaede.File(downloads, netmenu::GetCharacterBoardNumber(1, 0, 5), over_rows[0].ugc, &cut));
    EXPECT_TRUE(cut.empty());
    BoardPlayer ren(server, fs::path(dir) / "ren", "Ren");
    ASSERT_TRUE(ren.signed_in);
    std::string damaged = file.substr(0, file.size() / 2);
    ASSERT_EQ(ren.PutReplay(kKeptRecorded - 86400, MatchOf("Ren", "Mio"), damaged), online::kNpOk);
  }
  const std::string board_pads =
      "1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
      "1 5A 5     # the replay board\n"
      "240 5 5\n"
      "1 2 5      # the damaged one\n"
      "10 5 5\n"
      "1 5A 5\n"
      "180 5 5\n"
      "1 5A 5     # its message answered\n"
      "30 5 5\n"
      "1 8 5      # the first match: downloaded and checked\n"
      "10 5 5\n"
      "1 5A 5\n"
      "120 5 5    # its information window\n"
      "1 5A 5     # keep it\n"
      "120 5 5\n"
      "1 5A 5     # the message answered: the window again\n"
      "40 5 5\n"
      "1 2 5      # down onto play\n"
      "10 5 5\n"
      "1 5A 5     # play it: the board leaves\n"
      "240 5 5    # the playback begins\n";
  const std::string menu_pads = std::string(kSkipBootPads) + kSignIn;
  const std::string pads = WritePadsFile(dir, menu_pads + board_pads);
  // Six rows down and decide, then the board's first page; the window a
  // while after it opened.
  const int picture = FramesOf(menu_pads) + 6 * 11 + 1 + 240 - 10;
  const int window_picture = picture + 10 + 11 + 181 + 31 + 11 + 1 + 100;
  fs::create_directories(fs::path(dir) / "Save");
  std::ofstream(fs::path(dir) / "Save" / "zavpw.ini")
      << "[Online]\nFingerprint=" << server.fingerprint << "\nName=Ayumi\n";
  ::setenv("TZ", "UTC", 1);
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads, "--server",
                               server.address, "--print-screen-at",
                               std::to_string(picture) + "," + std::to_string(window_picture), "--frames",
                               std::to_string(FramesOf(menu_pads) + FramesOf(board_pads))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(CountOf(run.out, "network menu: the replay board shows 2 entries (everyone), board 2099\n"), 1u)
      << run.out << run.err;
  EXPECT_EQ(CountOf(run.err, "network menu: the replay of rank 2 is not kept: it does not read whole"), 1u) << run.err;
  EXPECT_EQ(CountOf(run.out, "network menu: the replay of rank 2 is downloaded and checked\n"), 0u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: the replay of rank 1 is downloaded and checked\n"), 1u) << run.out;
  // Kept once: the play after the keep plays the slot it went into.
  EXPECT_EQ(CountOf(run.out, "network menu: the replay of rank 1 is kept in slot 0\n"), 1u) << run.out << run.err;
  const size_t to_play = run.out.find("network menu: the replay in slot 0 is to be played\n");
  ASSERT_NE(to_play, std::string::npos) << run.out;
  EXPECT_NE(run.out.find(kPlaybackBegins, to_play), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("cannot be played"), std::string::npos) << run.err;
  EXPECT_EQ(CountOf(run.out, "network menu: top menu open, signed in as Ayumi"), 1u) << run.out;

  // The store holds the downloaded match, and nothing after it.
  // The store lies in the save folder of the player's profile.
  std::string packed;
  for (const auto& folder : fs::directory_iterator(fs::path(dir) / "Save"))
    if (fs::exists(folder.path() / "REP-DATA")) packed = ReadWholeFile((folder.path() / "REP-DATA").string());
  ASSERT_FALSE(packed.empty()) << "no replay store";
  std::vector<uint8_t> image(save::kRepDataBytes);
  ASSERT_TRUE(core::DecodeGzipStore(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), image.data(),
                                    static_cast<uint32_t>(image.size())));
  EXPECT_FALSE(save::RepDataSlot_IsUsed(image.data() + save::kRepDataSlotBytes)) << "the damaged one was kept";
  battle::ReplayHeader header;
  battle::ReplayInputData replay;
  std::string why;
  ASSERT_TRUE(save::RepData_ReadSlotReplay(image.data(), &header, &replay, nullptr, &why)) << why;
  const std::vector<uint8_t> stored = battle::ReplayFile_Serialize(header, replay);
  const std::string played = dir + "/stored.rep";
  std::ofstream(played, std::ios::binary)
      .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
  const GameRun playback =
      RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--battle", "demo_a,demo_b", "--versus",
               "--replay", played, "--match-checksums", dir + "/sums.txt", "--frames", kRecordedFrames});
  ASSERT_EQ(playback.exit_code, 0) << playback.err;
  const std::string recorded_sums = ReadWholeFile(rec + "/sums.txt");
  const std::string played_sums = ReadWholeFile(dir + "/sums.txt");
  EXPECT_EQ(CountOf(recorded_sums, "\n"), 880u);
  EXPECT_EQ(played_sums, recorded_sums);

  ExpectShotsMatch(dir, {"net_replay_board.png", "net_replay_board_info.png"});
}

// The player's record on the service keeps demo_b as her pick (two ranked
// battles with it): the root menu shows demo_b's illustration and her card
// with demo_b's points, and her own board, which the root menu's first
// face button opens and closes, names demo_b as her main character. Kaede
// keeps an online record on the service (a few ranked matches with two
// fighters), Ren none; the game's account opens the rankings, decides on
// Kaede's entry (rank 1) and sees her player board: the profile, the
// characters page, then on to the information page with her last three
// battles; cancel closes it, and Ren's board (rank 2) says there is no
// record. Pictures of the own board and four of Kaede's pages.
TEST(NetBoardsEndToEnd, TheOwnBoardAndARankingEntrysPlayerBoardOpenFromTheMenus) {
  const std::string dir = MakeTempDir("net_member_board");
  testsupport::VrkgameServerProcess server(fs::path(dir) / "server");
  VRK_REQUIRE_SERVER(server);
  {
    BoardPlayer ayumi(server, dir, "Ayumi");
    ASSERT_TRUE(ayumi.signed_in);
    online::OnlinePlayerRecord own;
    own.ResetStats();
    own.SetStoredId(ayumi.client->UserId());
    own.SetName("Ayumi");
    for (int i = 0; i < 2; ++i) own.AddRankStats(1, false, 0, false, i == 0, 2026, 12);
    own.SetRankingPoints(1, 1640);
    own.casual[1] = 3;
    own.select.valid = 1;
    own.select.chara = 1;
    own.select.colour = 0;
    ASSERT_EQ(ayumi.PutRecord(own), online::kNpOk);
    BoardPlayer kaede(server, fs::path(dir) / "seed" / "Kaede", "Kaede");
    ASSERT_TRUE(kaede.signed_in);
    ASSERT_EQ(kaede.PutPoints(1900, 1, "Kaede"), online::kNpOk);
    online::OnlinePlayerRecord record;
    record.ResetStats();
    record.SetStoredId(kaede.client->UserId());
    record.SetName("Kaede");
    for (int i = 0; i < 7; ++i) record.AddRankStats(1, false, i % 2, false, i != 3, 2026, 12);
    for (int i = 0; i < 3; ++i) record.AddRankStats(0, false, 1, false, i == 0, 2026, 12);
    record.SetRankingPoints(1, 1900);
    // Her last three battles, for the information page (the newest a loss).
    for (int i = 0; i < 3; ++i) {
      const int32_t rows[][2] = {{online::kLogYear, 2026}, {online::kLogMonth, 12}, {online::kLogDay, 18 + i},
                                 {online::kLogHour, 21},   {online::kLogMinute, 30}, {online::kLogChara, 1}};
      for (const auto& row : rows) record.log.Push(row[0], static_cast<uint16_t>(row[1]));
      record.log.Push(online::kLogResult, static_cast<uint16_t>(i == 2 ? 1 : 0));
    }
    ASSERT_EQ(kaede.PutRecord(record), online::kNpOk);
    BoardPlayer ren(server, fs::path(dir) / "seed" / "Ren", "Ren");
    ASSERT_TRUE(ren.signed_in);
    ASSERT_EQ(ren.PutPoints(1750, 0, "Ren"), online::kNpOk);
  }
  constexpr int kOpenWait = 150;
  // From the characters page on to the information page (the last).
  const std::string to_information = "1 6 5\n5 5 5\n1 6 5\n5 5 5\n1 6 5\n5 5 5\n1 6 5      # the information page\n"
                                     "20 5 5\n";
  const std::string menu_pads = std::string(kSkipBootPads) + kSignIn;
  const std::string own_pads = "1 5C 5     # the own board\n"
                               "40 5 5\n"
                               "1 5C 5     # closed\n"
                               "30 5 5\n";
  const std::string board_pads = own_pads + kToRankings + std::to_string(kBoardWait) + " 5 5\n" +
                                 "1 5A 5     # Kaede's entry\n" + std::to_string(kOpenWait) + " 5 5\n" +
                                 "1 6 5      # the characters page\n"
                                 "20 5 5\n" + to_information +
                                 "1 5B 5     # closed\n"
                                 "30 5 5\n"
                                 "1 2 5\n10 5 5\n"
                                 "1 5A 5     # Ren's entry\n" +
                                 std::to_string(kOpenWait) + " 5 5\n" +
                                 "1 5B 5     # closed\n"
                                 "30 5 5\n"
                                 "1 5B 5     # back to the root menu\n"
                                 "60 5 5\n";
  const std::string pads = WritePadsFile(dir, menu_pads + board_pads);
  // The root menu with the illustration and the card come in.
  const int root_picture = FramesOf(menu_pads) - 5;
  const int own_picture = FramesOf(menu_pads) + 1 + 30;
  const int opened = FramesOf(menu_pads) + FramesOf(own_pads) + FramesOf(kToRankings) + kBoardWait + 1;
  const int profile_picture = opened + kOpenWait - 10;
  const int chara_picture = opened + kOpenWait + 1 + 15;
  // The matchup page, on the way: Kaede's first fighter and whom it met.
  const int matchup_picture = opened + kOpenWait + 1 + 20 + 1 + 4;
  const int info_picture = opened + kOpenWait + 1 + 20 + FramesOf(to_information) - 5;
  fs::create_directories(fs::path(dir) / "Save");
  std::ofstream(fs::path(dir) / "Save" / "zavpw.ini")
      << "[Online]\nFingerprint=" << server.fingerprint << "\nName=Ayumi\n";
  const GameRun run =
      RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--pads", pads, "--server", server.address,
               "--print-screen-at",
               std::to_string(root_picture) + "," + std::to_string(own_picture) + "," +
                   std::to_string(profile_picture) + "," +
                   std::to_string(chara_picture) + "," + std::to_string(matchup_picture) + "," +
                   std::to_string(info_picture),
               "--frames",
               std::to_string(FramesOf(menu_pads) + FramesOf(board_pads))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The menus take the record's pick once and keep it.
  EXPECT_EQ(CountOf(run.out, "network menu: the player's fighter is"), 1u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: the player's fighter is demo_b\n"), 1u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: the player's own board opens (Ayumi)\n"), 1u) << run.out << run.err;
  EXPECT_EQ(CountOf(run.out, "network menu: the player's own board closes\n"), 1u) << run.out;
  EXPECT_EQ(CountOf(run.out, "network menu: the member board of rank 1 opens\n"), 1u) << run.out << run.err;
  EXPECT_EQ(CountOf(run.out, "network menu: the member board shows Kaede (ready)\n"), 1u) << run.out << run.err;
  EXPECT_EQ(CountOf(run.out, "network menu: the member board of rank 2 opens\n"), 1u) << run.out << run.err;
  EXPECT_EQ(CountOf(run.out, "network menu: the member board shows - (no data)\n"), 1u) << run.out << run.err;
  EXPECT_EQ(CountOf(run.out, "network menu: the member board closes\n"), 2u) << run.out;
  // The information page shows its lines for 20 frames: they go into the
  // list's texture once.
  EXPECT_EQ(CountOf(run.out, "network menu: the information list is drawn into its texture (3 lines)\n"), 1u)
      << run.out;
  // The characters page shows Kaede's two fighters for 20 frames: its list
  // goes into its texture once.
  EXPECT_EQ(CountOf(run.out, "network menu: page 1's list is drawn into its texture (2 rows)\n"), 1u) << run.out;
  // Cancel on a member board closes it, not the rankings: they are left
  // with the third.
  EXPECT_EQ(CountOf(run.out, "network menu: top menu open, signed in as Ayumi"), 2u) << run.out;
  ExpectShotsMatch(dir, {"net_root_menu_kept_pick.png", "net_own_board_profile.png", "net_member_board_profile.png", "net_member_board_characters.png",
                         "net_member_board_matchup.png", "net_member_board_information.png"});
}

}  // namespace
