// A player's online standing through a vrkgame-server this test starts on
// loopback. Two accounts each hold an earlier standing in their cloud data
// (class level 8, an established character). They meet in a lobby of the
// server and link as the online match flow links them: the network
// session's set-up exchange decides the sides and carries each player's
// record to the other in its bulk block, over the server's peer path. The
// rank match's result is then handed over as the battle result flow hands
// it (the battle itself is the match flow's): both games apply it to both
// sides' records and refresh the card panels, side 0 sends the result
// words to its match record, both upload their own record and post their
// board results. After both games and the server restart over the same
// folders, each account's record reads back from the cloud with the
// ratings, counts, class and panels the match gave, and the boards hold
// the uploads.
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
#include "online/net_bulk_transfer.h"
#include "online/net_end_stage.h"
#include "online/net_game_packets.h"
#include "online/net_session.h"
#include "online/net_status_report.h"
#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "online/online_match_end.h"
#include "online/online_record_store.h"
#include "online/online_standing.h"
#include "online/peer_packet.h"
#include "online/session_workers.h"
#include "storefront/call_wait.h"
#include "storefront/storefront.h"
#include "support/callback_pump.h"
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
  bool Pump(const std::function<bool()>& done, int ms) { return testsupport::PumpCallbacks(*client, done, ms); }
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

// The network services' host, with nothing to play. The services' receive
// thread is never started: the frame reads the packets.
struct ServicesHost : NetServicesHost {
  int32_t SetupLeaderboardRequests() override { return 0; }
  void CancelLeaderboardRequests() override {}
  void PlaySystemSound(int32_t) override {}
  void OnCloudDataDownloaded(const std::vector<uint8_t>&, uint16_t) override {}
  void CloseRollbackSession() override {}
  int32_t RoomBattleLinkState() override { return kBattleLinkInSession; }
};

// One game's end of the network session: its network services (a rank
// match is on record in the cloud before it is fought), the storefront's
// peer path, and its channel-0 packets read and handed on in the frame, as
// the receive thread hands them.
struct Link : NetSessionHost {
  Link(Game& g, uint32_t seed)
      : game(g),
        network(std::make_unique<CNetwork>(*g.layer)),
        services(MakeServices(*network, services_host)),
        peer_link(*g.client),
        session(peer_link, *this, services.get(), nullptr) {
    draw_seed = seed;
    session.SetSessionType(1, 1);
    uint32_t words[kSetUpWords] = {};
    session.SetLocalSetUp(words);
    bulk.Init(&peer_link);
    session.set_records(&bulk, g.standing.get());
    end = std::make_unique<NetEndStage>(*services, *g.standing, session);
    session.set_end_stage(end.get());
  }
  static std::unique_ptr<NetworkServices> MakeServices(CNetwork& network, NetServicesHost& host) {
    network.set_network_query([] { return 1; });
    auto services = std::make_unique<NetworkServices>(network, host);
    EXPECT_EQ(services->InitNetworkServices(), 0);
    network.FillLocalUser();
    return services;
  }
  uint32_t DrawSeed() override { return draw_seed; }
  bool CancelPushed() override { return false; }
  bool DisconnectRequested() override { return false; }
  void PlaySystemSound(int32_t) override {}
  void Frame() {
    game.client->RunCallbacks();
    if (session.state() == kNetSessionStartExchange && session.sub_state() == 8) session.SetAgreeStage(2);
    session.UpdateNetworkSession();
    end->Update();
    uint8_t buffer[kMaxGamePacketBytes];
    uint64_t from = 0;
    for (uint32_t n; (n = ReadPeerPacket(*game.client, &from, buffer, sizeof buffer)) > 0;) Receive(from, buffer, n);
  }
  void Receive(uint64_t from, const uint8_t* p, uint32_t n) {
    switch (p[0]) {
      case NET_REQUEST_TYPE__LINK_REQUEST: {
        LinkRequest r;
        if (DecodeLinkRequest(p, n, from, &r)) session.OnLinkRequest(r);
        return;
      }
      case NET_REQUEST_TYPE__LINK_RESPONSE: {
        LinkResponse r;
        if (DecodeLinkResponse(p, n, from, &r)) session.OnLinkResponse(r);
        return;
      }
      case NET_REQUEST_TYPE__END_REQUEST:
      case NET_REQUEST_TYPE__END_RESPONSE: {
        EndPacket e;
        if (DecodeEndPacket(p, n, from, &e)) session.OnEndPacket(e);
        return;
      }
      case kPacketKindBulkChunk:
      case kPacketKindBulkAnswer: session.OnBulkPacket(from, p, n); return;
      default: session.OnQueuePacket(from, p, n);
    }
  }
  Game& game;
  uint32_t draw_seed = 0;
  ServicesHost services_host;
  std::unique_ptr<CNetwork> network;
  std::unique_ptr<NetworkServices> services;
  StorefrontPeerLink peer_link;
  NetBulkTransfer bulk;
  NetSession session;
  std::unique_ptr<NetEndStage> end;
};

// Alice makes a lobby, Bob joins it; each takes the other's packets.
bool MeetInALobby(Game& alice, Game& bob) {
  const int64_t deadline = storefront::SteadyNowMs() + 20000;
  const auto made = storefront::AwaitResult(*alice.client,
                                            alice.client->lobbies().CreateLobby(storefront::LobbyType::kPublic, 2));
  if (!storefront::PumpUntil(*alice.client, deadline, [&] { return made->id != -1; }) || made->lobby_id == 0) {
    return false;
  }
  const auto entered = storefront::AwaitResult(*bob.client, bob.client->lobbies().JoinLobby(made->lobby_id));
  if (!storefront::PumpUntil(*bob.client, deadline, [&] { return entered->id != -1; }) ||
      entered->value != storefront::kEnterSuccess) {
    return false;
  }
  const bool both = storefront::PumpUntil(*alice.client, deadline, [&] {
    return alice.client->lobbies().GetNumLobbyMembers(made->lobby_id) == 2;
  });
  alice.client->AcceptP2PSessionWithUser(bob.client->UserId());
  bob.client->AcceptP2PSessionWithUser(alice.client->UserId());
  return both;
}

// Frames until both end stages are done.
bool EndBoth(Link& a, Link& b) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end && !(a.end->IsEndStageDone() && b.end->IsEndStageDone())) {
    a.Frame();
    b.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return a.end->IsEndStageDone() && b.end->IsEndStageDone();
}

// The first packets wait while the peer path opens: a packet each way.
bool OpenPeerPath(Game& a, Game& b) {
  const uint8_t hello[1] = {0xFF};
  bool heard[2] = {false, false};
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end && !(heard[0] && heard[1])) {
    for (int32_t i = 0; i < 2; ++i) {
      Game& from = i == 0 ? a : b;
      Game& to = i == 0 ? b : a;
      from.client->SendP2PPacket(to.client->UserId(), hello, 1, storefront::P2PSend::kUnreliable, kGamePacketChannel);
      to.client->RunCallbacks();
      uint8_t buffer[kMaxGamePacketBytes];
      uint64_t sender = 0;
      while (ReadPeerPacket(*to.client, &sender, buffer, sizeof buffer) > 0) heard[i] = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return heard[0] && heard[1];
}

// Links the two sessions until both are in session (their records crossed).
bool LinkSessions(Link& a, Link& b) {
  a.session.BeginNetLink(0, b.game.client->UserId());
  b.session.BeginNetLink(1, a.game.client->UserId());
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    a.Frame();
    b.Frame();
    if (a.session.state() >= kNetSessionInSession && b.session.state() >= kNetSessionInSession) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return a.session.state() == kNetSessionInSession && b.session.state() == kNetSessionInSession &&
         a.session.records_exchanged() && b.session.records_exchanged();
}

TEST(OnlineStandingEndToEnd, ARankMatchResultIsStoredInTheCloudAndOnTheBoards) {
  const fs::path root = fs::temp_directory_path() / ("vrk-standing-e2e-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  // The folder goes however the case ends.
  struct Cleanup {
    fs::path root;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } cleanup{root};
  uint64_t alice_id = 0, bob_id = 0;
  {
    testsupport::VrkgameServerProcess server(root / "server");
    VRK_REQUIRE_SERVER(server);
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
    // They meet and link; the smaller seed makes Alice side 0.
    ASSERT_TRUE(MeetInALobby(alice, bob));
    ASSERT_TRUE(OpenPeerPath(alice, bob));
    Link alice_link(alice, 1000), bob_link(bob, 2000);
    ASSERT_TRUE(LinkSessions(alice_link, bob_link))
        << alice_link.session.state() << "/" << alice_link.session.end_reason() << "/"
        << alice_link.session.error_code() << " " << bob_link.session.state() << "/"
        << bob_link.session.end_reason() << "/" << bob_link.session.error_code();
    ASSERT_EQ(alice_link.session.local_side(), 0);
    ASSERT_EQ(bob_link.session.local_side(), 1);
    EXPECT_EQ(alice.standing->side(1).stored.id, bob_id) << "Bob's record crossed";
    EXPECT_EQ(bob.standing->side(0).stored.id, alice_id) << "Alice's record crossed";
    for (Link* l : {&alice_link, &bob_link}) {
      BeginOnlineMatchStanding(*l->game.standing, l->session.local_side(), OnlineMatchKind{});
      ASSERT_TRUE(l->game.standing->session().rated);
    }

    // Alice (side 0) wins; both games apply the same result, and only
    // side 0's machine keeps the match record.
    CSessionStatusWorker alice_match, bob_match;
    alice_match.SetUserContext(alice.layer.get());
    bob_match.SetUserContext(bob.layer.get());
    MatchStatusReporter alice_status(alice_match), bob_status(bob_match);
    alice_status.set_local_side(0);
    bob_status.set_local_side(1);
    const WebApiRow row = {"", "", "", "casual", "rank", "player", "3600", "600", "P1", "P2"};
    const uint64_t ids[2] = {alice_id, bob_id};
    EXPECT_TRUE(alice_status.Update(row, 2, ids)) << "the versus screen asks for the match record";
    EXPECT_FALSE(bob_status.Update(row, 2, ids));
    FinishedOnlineMatch result;
    result.winner = 0;
    result.chara[0] = kAliceChara;
    result.chara[1] = kBobChara;
    for (Game* g : {&alice, &bob}) {
      g->standing->PushFrameRate(60);
      FinishOnlineMatch(*g->standing, g == &alice ? &alice_status : &bob_status, result, g->Now());
      EXPECT_EQ(g->standing->upload_status(kUploadStatusBestChara), 1);
    }
    // The END exchange over the session's link, then each game's uploads:
    // the cloud counters, its record as its cloud data, and the boards.
    for (Link* l : {&alice_link, &bob_link}) {
      l->end->set_rank_upload(true);
      l->end->Begin(3);
    }
    ASSERT_TRUE(EndBoth(alice_link, bob_link));
    for (Link* l : {&alice_link, &bob_link}) {
      EXPECT_EQ(l->end->stage(), kEndFinished);
      for (int32_t i = 0; i < kEndUploadStatuses; ++i) EXPECT_EQ(l->end->upload_status(i), kUploadDone) << i;
      EXPECT_EQ(l->end->upload_error_index(), 0);
    }
    // Both games agree on both sides.
    for (int32_t k = 0; k < 2; ++k) {
      EXPECT_EQ(alice.standing->side(k).overall, bob.standing->side(k).overall) << k;
      EXPECT_EQ(alice.standing->side(k).class_points, bob.standing->side(k).class_points) << k;
      EXPECT_EQ(alice.standing->display(k).rating, bob.standing->display(k).rating) << k;
    }
    EXPECT_EQ(alice.standing->display(0).change, 12);
    EXPECT_EQ(alice_match.values(), (std::vector<int32_t>{1, 2})) << "side 0 won";
    EXPECT_TRUE(bob_match.values().empty()) << "no match record on side 1";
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
  // The card's rating panel shows the new rating.
  EXPECT_EQ(a.stored.panel_kinds[0], 1);
  EXPECT_EQ(a.stored.panel_values[0][1], 1612u);
  EXPECT_EQ(b.stored.panel_values[0][1], 1588u);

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
