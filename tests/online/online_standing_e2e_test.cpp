// A player's online standing through a vrkgame-server this test starts on
// loopback. Two accounts each hold an earlier standing in their cloud data
// (class level 8, an established character); a rank match between them is
// handed in as its result (the match itself is the online match flow's),
// both games apply it to both sides' records, upload their own record and
// post their board results. After both games and the server restart over
// the same folders, each account's record reads back from the cloud with
// the ratings, counts and class the match gave, and the boards hold the
// uploads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/leaderboards.h"
#include "online/online_layer.h"
#include "online/online_record_store.h"
#include "online/online_standing.h"
#include "storefront/storefront.h"
#include "support/vrkgame_server_process.h"

namespace online {
namespace standing_e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class NoGameData : public StandingGameData {
 public:
  bool GetCustomColorEntry(int32_t, int32_t, int32_t[kColourWords]) override { return false; }
  bool IsCharaSelectable(int32_t) override { return true; }
  bool IsColourAvailable(int32_t, int32_t) override { return true; }
  void UnlockItemsByPoints(int32_t, int32_t) override {}
  uint32_t LocalPanelFigure(int32_t) override { return 0; }
};

// One game: a client of the server over a save folder, its online layer
// and its standing.
struct Game {
  Game(const testsupport::VrkgameServerProcess& server, const fs::path& save, const std::string& name)
      : save_dir(save) {
    storefront::ServiceConfig config;
    config.address = server.address;
    config.fingerprint = server.fingerprint;
    config.persona_name = name;
    client = std::make_unique<storefront::Client>(storefront::MakeServiceBackend(config));
    storefront::Config c;
    c.save_dir = save.string();
    signed_in = client->Init(c) && Pump([&] { return client->friends().BLoggedOn(); }, 20000);
    layer = std::make_unique<OnlineLayer>(*client);
    layer->set_wait_timeout_ms(10000);
    standing = std::make_unique<OnlineStanding>(layer.get(), &game_data);
  }
  ~Game() {
    standing.reset();
    layer.reset();
    client->Shutdown();
  }
  bool Pump(const std::function<bool()>& done, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      client->RunCallbacks();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  int32_t Run(CNpCppWebApiBase& r) {
    if (!r.Start(layer.get())) return r.result();
    Pump([&] { return !r.Poll(); }, 30000);
    return r.result();
  }
  uint32_t Now() const { return client->ServerRealTime(); }
  std::string LocalCopy() const { return OnlineRecordPathIn(save_dir.string()); }
  // The own record from the cloud (and the local copy); 1 when the cloud's.
  int32_t LoadOwn() {
    OnlineRecordTransfer t;
    if (!t.StartDownload(layer.get())) return -1;
    Pump([&] { return !t.Poll(); }, 30000);
    if (t.result() != kNpOk) return -1;
    std::string why;
    return LoadOwnRecord(t.DownloadedBytes(), LocalCopy(), &game_data, &standing->own(), &why);
  }
  int32_t StoreOwn() {
    const uint32_t now = Now();
    if (!SaveOnlineRecordFile(LocalCopy(), standing->own(), now)) return -1;
    OnlineRecordTransfer t;
    if (!t.StartUpload(layer.get(), standing->own(), now)) return t.result();
    Pump([&] { return !t.Poll(); }, 30000);
    return t.result();
  }
  bool UploadsDone() {
    return Pump(
        [&] {
          bool running = false;
          for (int32_t slot = 0; slot < kUploadSlots; ++slot) running |= standing->uploads().LeaderboardRequest_Poll(slot) == 1;
          return !running;
        },
        30000);
  }
  LeaderboardRow BoardRowOf(int32_t board, uint64_t user) {
    CNpCppWebApiLeaderboardsGetRanking g;
    g.SetBoardId(board);
    g.RankingBuffer_SetUserList({user});
    g.RankingBuffer_Allocate(1);
    LeaderboardRow row;
    if (Run(g) == kNpOk && !g.Rows().empty()) row = g.Rows()[0];
    g.Terminate();
    return row;
  }

  fs::path save_dir;
  NoGameData game_data;
  std::unique_ptr<storefront::Client> client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<OnlineStanding> standing;
  bool signed_in = false;
};

constexpr int32_t kAliceChara = 3;
constexpr int32_t kBobChara = 5;

// The standing a player earned before: class 8, twelve rated games with
// its character at 1600, 20,000 ranking points.
void EarlierStanding(Game& g, const std::string& name, int32_t chara) {
  OnlinePlayerRecord& own = g.standing->own();
  own.ResetStats();
  own.SetClass(8, 1, 50);
  own.entries[chara].w[kWGames] = 12;
  own.SetCharaRating(chara, 1600);
  own.SetRankingPoints(chara, 20000);
  own.entries[chara].w[kWMatches + kEntryAll] = 12;
  own.entries[kEntryAll].w[kWMatches + kEntryAll] = 12;
  own.select.Set(chara, 1, 0, 0, false, 0, 0);
  LocalCardSettings card;
  card.user_id = g.client->UserId();
  card.name = name;
  card.panel_kinds[0] = 1;
  BuildLocalSummary(card, &g.game_data, &own);
}

// One side's set-up from the other's messages, as the room exchange hands
// them over.
void SetUpSides(Game& me, int32_t my_side, Game& other) {
  OnlineStanding& s = *me.standing;
  s.session().session_type = 1;
  s.session().sub_kind = 1;
  s.session().local_side = my_side;
  s.CopyOwnToSide(my_side);
  uint8_t summary[kMemberSummaryBytes];
  std::vector<uint8_t> profile(kProfileMessageBytes);
  WriteMemberSummary(other.standing->own(), false, summary);
  WriteProfileMessage(other.standing->own(), profile.data());
  s.ResetSide(1 - my_side);
  ASSERT_TRUE(ReadMemberSummary(summary, sizeof summary, &s.side(1 - my_side)));
  ASSERT_TRUE(ReadProfileMessage(profile.data(), profile.size(), &s.side(1 - my_side)));
  s.SnapshotRankingPoints();
  s.NetRankFlag_BeginOnline();
  ASSERT_TRUE(s.session().rated);
}

TEST(OnlineStandingEndToEnd, ARankMatchResultIsStoredInTheCloudAndOnTheBoards) {
  const fs::path root = fs::temp_directory_path() / ("vrk-standing-e2e-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  uint64_t alice_id = 0, bob_id = 0;
  {
    testsupport::VrkgameServerProcess server(root / "server");
    if (!server.why_not.empty()) {
      if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true") FAIL() << server.why_not;
      GTEST_SKIP() << server.why_not;
    }
    Game alice(server, root / "alice", "Alice");
    Game bob(server, root / "bob", "Bob");
    ASSERT_TRUE(alice.signed_in);
    ASSERT_TRUE(bob.signed_in);
    alice_id = alice.client->UserId();
    bob_id = bob.client->UserId();
    // The earlier standing, in each account's cloud data.
    EarlierStanding(alice, "Alice", kAliceChara);
    EarlierStanding(bob, "Bob", kBobChara);
    ASSERT_EQ(alice.StoreOwn(), kNpOk);
    ASSERT_EQ(bob.StoreOwn(), kNpOk);
    // This run's sign-in reads it back.
    ASSERT_EQ(alice.LoadOwn(), 1);
    ASSERT_EQ(bob.LoadOwn(), 1);
    SetUpSides(alice, 0, bob);
    SetUpSides(bob, 1, alice);

    // Alice (side 0) wins; both games apply the same result.
    for (Game* g : {&alice, &bob}) {
      g->standing->PushFrameRate(60);
      g->standing->ApplyOnlineMatchResult(0, kAliceChara, kBobChara, true, g->Now());
      EXPECT_EQ(g->standing->upload_status(kUploadStatusBestChara), 1);
      ASSERT_TRUE(g->UploadsDone());
      EXPECT_EQ(g->standing->uploads().LeaderboardRequest_GetResult(5), kNpOk);
      g->standing->StartPostMatchUploads();
      ASSERT_TRUE(g->UploadsDone());
      for (int32_t slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(g->standing->uploads().LeaderboardRequest_GetResult(slot), kNpOk) << slot;
      }
      ASSERT_EQ(g->StoreOwn(), kNpOk);
    }
    // Both games agree on both sides.
    for (int32_t k = 0; k < 2; ++k) {
      EXPECT_EQ(alice.standing->side(k).overall, bob.standing->side(k).overall) << k;
      EXPECT_EQ(alice.standing->side(k).class_points, bob.standing->side(k).class_points) << k;
    }
  }
  // Everything again: the server over its folder, both games over theirs.
  testsupport::VrkgameServerProcess server(root / "server");
  ASSERT_TRUE(server.why_not.empty()) << server.why_not;
  Game alice(server, root / "alice", "Alice");
  Game bob(server, root / "bob", "Bob");
  ASSERT_TRUE(alice.signed_in);
  ASSERT_TRUE(bob.signed_in);
  EXPECT_EQ(alice.client->UserId(), alice_id);
  EXPECT_EQ(bob.client->UserId(), bob_id);
  // The cloud's copy is read: the local copies go first, so the cloud's is
  // the only one there.
  fs::remove(alice.LocalCopy());
  fs::remove(bob.LocalCopy());
  ASSERT_EQ(alice.LoadOwn(), 1);
  ASSERT_EQ(bob.LoadOwn(), 1);
  const OnlinePlayerRecord& a = alice.standing->own();
  const OnlinePlayerRecord& b = bob.standing->own();
  EXPECT_EQ(a.overall, 1508);
  EXPECT_EQ(b.overall, 1492);
  EXPECT_EQ(a.entries[kAliceChara].w[kWRating], 1612);
  EXPECT_EQ(b.entries[kBobChara].w[kWRating], 1588);
  EXPECT_EQ(a.entries[kAliceChara].w[kWGames], 13);
  EXPECT_EQ(b.entries[kBobChara].w[kWGames], 13);
  EXPECT_EQ(a.entries[kAliceChara].w[kWMatches + kBobChara], 1);
  EXPECT_EQ(a.entries[kAliceChara].w[kWWins + kBobChara], 1);
  EXPECT_EQ(b.entries[kBobChara].w[kWMatches + kAliceChara], 1);
  EXPECT_EQ(b.entries[kBobChara].w[kWWins + kAliceChara], 0);
  EXPECT_EQ(a.entries[kEntryAll].w[kWMatches + kEntryAll], 13);
  EXPECT_EQ(a.class_level, 8u);
  EXPECT_EQ(a.class_points, 70);
  EXPECT_EQ(b.class_points, 30);
  EXPECT_GT(a.Points(kAliceChara), 20000);
  EXPECT_EQ(a.frame_grade, 5u);
  EXPECT_STREQ(a.stored.name, "Alice");

  // The boards, read by the other player.
  const LeaderboardRow best_a = bob.BoardRowOf(kBoardBestCharacter, alice_id);
  const LeaderboardRow best_b = alice.BoardRowOf(kBoardBestCharacter, bob_id);
  ASSERT_TRUE(best_a.valid);
  ASSERT_TRUE(best_b.valid);
  EXPECT_EQ(best_a.score, 1612);
  EXPECT_EQ(best_b.score, 1588);
  ASSERT_GE(best_a.data.game_info.size(), 10u);
  EXPECT_EQ(best_a.data.game_info[3], 4);                        // the block's format
  EXPECT_EQ(best_a.data.game_info[9], kAliceChara);              // its character
  const LeaderboardRow chara_a = bob.BoardRowOf(kBoardCharacterBase + kAliceChara, alice_id);
  ASSERT_TRUE(chara_a.valid);
  EXPECT_EQ(chara_a.score, 1612);
  const LeaderboardRow wins_a = bob.BoardRowOf(kBoardRankWins, alice_id);
  const LeaderboardRow wins_b = alice.BoardRowOf(kBoardRankWins, bob_id);
  ASSERT_TRUE(wins_a.valid);
  ASSERT_TRUE(wins_b.valid);
  EXPECT_EQ(wins_a.score, 1);
  EXPECT_EQ(wins_b.score, 0);
  const LeaderboardRow points_a = bob.BoardRowOf(CharacterPointsBoard(kAliceChara), alice_id);
  ASSERT_TRUE(points_a.valid);
  EXPECT_EQ(points_a.score, a.Points(kAliceChara));
  fs::remove_all(root);
}

}  // namespace standing_e2e
}  // namespace online
