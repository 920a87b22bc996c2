// The end of an online match: the END exchange, the uploads after it (the
// cloud counters, the player's record, the boards of a rank match) and the
// error the result screens read, over an offline player's layer.
#include "online/net_end_stage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "online/cloud_service.h"
#include "online/net_game_packets.h"
#include "online/net_select_entry.h"
#include "online/net_session.h"
#include "online/network_layer.h"
#include "online/network_services.h"
#include "online/online_layer.h"
#include "online/online_standing.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace end_stage_test {

struct Host : NetServicesHost {
  int32_t SetupLeaderboardRequests() override { return 0; }
  void CancelLeaderboardRequests() override {}
  void PlaySystemSound(int32_t) override {}
  void OnCloudDataDownloaded(const std::vector<uint8_t>&, uint16_t) override {}
  void CloseRollbackSession() override {}
  int32_t RoomBattleLinkState() override { return kBattleLinkInSession; }
};

// Notes the frame of each END request. RunToEnd raises the frame after Update, so the n-th Update
// runs at frame n - 1 and anything sent from Begin is also noted at 0.
struct Link : NetEndStageLink {
  void SendEndRequest() override { sent_at.push_back(frame); }
  void EndLinkQueues() override { ++link_ends; }
  int32_t frame = 0;
  std::vector<int32_t> sent_at;
  int32_t link_ends = 0;
};

struct Game : StandingGameData {
  bool GetCustomColorEntry(int32_t, int32_t, int32_t*) override { return false; }
  bool IsCharaSelectable(int32_t) override { return true; }
  bool IsColourAvailable(int32_t, int32_t) override { return true; }
  void UnlockItemsByPoints(int32_t, int32_t) override {}
  uint32_t LocalPanelFigure(int32_t) override { return 0; }
};

// A backend that keeps nothing: every cloud write fails.
class NoStorageBackend final : public storefront::PeerOnlyBackend {
 public:
  bool Init(const storefront::Config&, storefront::Client&) override { return true; }
  void Shutdown() override {}
  uint64_t UserId() const override { return 0x0110000100000A01ull; }
  uint32_t ServerRealTime() const override { return 0; }
};

// An offline player with the real layer, network, services and standing, built in that order
// because each takes the ones before it by reference or pointer. The setup uses EXPECT because a
// fatal gtest assertion cannot be used in a constructor.
struct Player {
  explicit Player(std::unique_ptr<storefront::Backend> backend = storefront::MakeOfflineBackend())
      : client(std::move(backend)) {
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    layer->set_wait_timeout_ms(3000);
    network = std::make_unique<CNetwork>(*layer);
    network->set_network_query([] { return 1; });
    services = std::make_unique<NetworkServices>(*network, host);
    EXPECT_EQ(services->InitNetworkServices(), 0);
    network->FillLocalUser();
    standing = std::make_unique<OnlineStanding>(layer.get(), &game);
    end = std::make_unique<NetEndStage>(*services, *standing, link);
  }
  // Tears down in reverse order of building, so nothing outlives what it refers to. The layer is
  // left to member destruction, which drops it before the client because it is declared later.
  ~Player() {
    end.reset();
    standing.reset();
    services.reset();
    network.reset();
  }
  // Frames until the stage is done (callbacks pumped for the requests).
  int32_t RunToEnd() {
    // The deadline turns a stuck stage into a failed assertion in the calling test instead of a
    // hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!end->IsEndStageDone() && std::chrono::steady_clock::now() < deadline) {
      // Callbacks run before Update, so a request they complete can be noticed in the same frame.
      client.RunCallbacks();
      end->Update();
      ++link.frame;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A running total: the frame is not reset between calls.
    return link.frame;
  }
  // Reads a counter's cloud file as eight bytes, lowest first: 0A followed by seven zeros gives
  // 10. Any other read length gives -1, which the tests take as never written. The cast comes
  // before the shift because shifting an int by 32 or more is undefined.
  int64_t Variable(int32_t id) {
    uint8_t b[8] = {};
    if (client.remote_storage().FileRead(CloudVariableFileName(id, false), b, 8) != 8) return -1;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return static_cast<int64_t>(v);
  }

  Host host;
  Link link;
  Game game;
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
  std::unique_ptr<NetworkServices> services;
  std::unique_ptr<OnlineStanding> standing;
  std::unique_ptr<NetEndStage> end;
};

TEST(OnlineEndStage, AtMostTwoRequestsGradeTimesTwoApartThenTheUploads) {
  for (int32_t grade : {0, 3, 7}) {
    Player p;
    p.end->Begin(grade);
    EXPECT_EQ(p.end->stage(), kEndRequesting);
    p.end->Begin(grade);  // only from stage 0
    p.RunToEnd();
    ASSERT_EQ(p.link.sent_at.size(), 2u) << grade;
    EXPECT_EQ(p.link.sent_at[0], 0) << grade;
    // Grade 3 sends its second request in the sixth Update, frame 5, and grade 7 at frame 13.
    // Grade 0 would give -1, so the bound is 0 and both requests fall on the first frame.
    EXPECT_EQ(p.link.sent_at[1], std::max(grade * 2 - 1, 0)) << grade;
    EXPECT_EQ(p.end->stage(), kEndFinished) << grade;
    EXPECT_EQ(p.link.link_ends, 1) << "the link ends once, before the uploads";
  }
}

// The argument 1 is the opponent's confirmation and 0 its own request. Grade 30 keeps the second
// request some 60 frames away, so only the answers can move the stage, and the last one does so
// without another Update.
TEST(OnlineEndStage, TheOpponentsAnswersMoveItOnEarly) {
  Player p;
  p.end->Begin(30);
  p.end->OnEndExchange(1);
  p.end->Update();
  EXPECT_EQ(p.end->stage(), kEndRequesting) << "a confirmation alone is not the end";
  p.end->OnEndExchange(0);
  EXPECT_EQ(p.end->stage(), kEndReadyToUpload);
  EXPECT_EQ(p.end->requests_sent(), 1);
  // A battle still running answers the opponent's request as refused.
  p.end->set_battle_running(true);
  EXPECT_FALSE(p.end->AcceptsEndRequest());
}

// Asking for the rank upload is not enough: without the recorded match Finish goes straight to the
// finished stage and leaves the count at 4.
TEST(OnlineEndStage, WithoutAMatchStartRecordNothingIsUploaded) {
  Player p;
  p.services->CloudMatchCountB = 4;
  p.end->set_rank_upload(true);
  p.end->Finish();
  EXPECT_EQ(p.end->stage(), kEndFinished);
  for (int32_t i = 0; i < kEndUploadStatuses; ++i) EXPECT_EQ(p.end->upload_status(i), kUploadNone) << i;
  EXPECT_EQ(p.services->CloudMatchCountB, 4);
  EXPECT_EQ(p.Variable(kCloudVarMatchCountB), -1) << "no counter written";
  EXPECT_FALSE(p.standing->uploads().IsPending(0));
}

// Finish is called without Begin, so no END exchange comes first. Count B starts one behind A and
// is raised from 9 to 10, while A is written unchanged.
TEST(OnlineEndStage, ARecordedRankMatchUploadsCountersRecordAndBoards) {
  Player p;
  p.services->CloudMatchCountA = 10;
  p.services->CloudMatchCountB = 9;
  p.end->set_match_recorded(true);
  p.end->set_rank_upload(true);
  p.end->Finish();
  EXPECT_EQ(p.end->stage(), kEndUploading);
  p.RunToEnd();
  EXPECT_EQ(p.end->stage(), kEndFinished);
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(p.end->upload_status(i), kUploadDone) << i;
  EXPECT_EQ(p.end->upload_status(7), kUploadNone) << "no rank record";
  EXPECT_EQ(p.end->upload_error_index(), 0);
  // A 0 here proves the write, since a missing file would read as -1.
  EXPECT_EQ(p.Variable(kCloudVarMatchOpen), 0);
  EXPECT_EQ(p.Variable(kCloudVarMatchCountA), 10);
  EXPECT_EQ(p.Variable(kCloudVarMatchCountB), 10) << "this match counted once";
  EXPECT_EQ(p.services->CloudMatchCountB, 10);
  for (int32_t slot = 0; slot < 8; ++slot) EXPECT_FALSE(p.standing->uploads().IsRunning(slot)) << slot;
}

TEST(OnlineEndStage, AFailedUploadIsReportedNotRetried) {
  Player p(std::make_unique<NoStorageBackend>());
  p.end->set_match_recorded(true);
  p.end->Finish();
  p.RunToEnd();
  EXPECT_EQ(p.end->stage(), kEndFinished);
  EXPECT_EQ(p.end->upload_status(0), kUploadFailed);
  // The error index is one-based, because 0 means no error: status slot 0 failing is reported as
  // 1.
  EXPECT_EQ(p.end->upload_error_index(), 1) << "the counters' write, the first to fail";
  EXPECT_LT(p.end->upload_error_result(), 0);
  EXPECT_EQ(p.end->CountRunningUploads(), 0);
}

// Two machines whose sessions carry the END exchange to each other's end
// stage: each asks, each confirms, and both go on to the uploads.
struct Linked : PeerPacketLink, NetSessionHost {
  // The session serves as the stage's link, so it must exist first; the stage is then handed back
  // to it. This stage is the one under test, not the one inside the player, which uses the
  // recording link.
  explicit Linked(uint64_t id) : id(id), session(*this, *this, nullptr, nullptr) {
    end = std::make_unique<NetEndStage>(*p.services, *p.standing, session);
    session.set_end_stage(end.get());
    session.SetSessionType(2, 0);
  }
  uint64_t LocalId() const override { return id; }
  // The bytes are copied and wait for Deliver, so sending never re-enters the other session in the
  // middle of its update.
  int32_t SendPeerPacket(uint64_t to, const uint8_t* data, uint32_t length) override {
    outbox.push_back(std::vector<uint8_t>(data, data + length));
    (void)to;
    return kPeerSendOk;
  }
  uint32_t DrawSeed() override { return 5; }
  bool CancelPushed() override { return false; }
  bool DisconnectRequested() override { return false; }
  void PlaySystemSound(int32_t) override {}
  // Sorts packets by their first byte and drops those that fail to decode. Replies land in the
  // receiver's own outbox, so this loop's vector does not change while it is walked; a machine
  // must not deliver to itself.
  void Deliver(Linked& to) {
    for (const auto& b : outbox) {
      if (b[0] == NET_REQUEST_TYPE__LINK_REQUEST) {
        LinkRequest r;
        if (DecodeLinkRequest(b.data(), b.size(), id, &r)) to.session.OnLinkRequest(r);
      } else if (b[0] == NET_REQUEST_TYPE__LINK_RESPONSE) {
        LinkResponse r;
        if (DecodeLinkResponse(b.data(), b.size(), id, &r)) to.session.OnLinkResponse(r);
      } else if (b[0] == NET_REQUEST_TYPE__END_REQUEST || b[0] == NET_REQUEST_TYPE__END_RESPONSE) {
        EndPacket e;
        if (DecodeEndPacket(b.data(), b.size(), id, &e)) to.session.OnEndPacket(e);
        ++end_packets;
      } else {
        to.session.OnQueuePacket(id, b.data(), b.size());
      }
    }
    outbox.clear();
  }
  uint64_t id;
  Player p;
  NetSession session;
  std::unique_ptr<NetEndStage> end;
  std::vector<std::vector<uint8_t>> outbox;
  int32_t end_packets = 0;
};

// Because a delivers first, b's replies travel back in the same frame, while a's replies to b wait
// for the next one. The tests therefore allow a few frames for an exchange.
void Frame(Linked& a, Linked& b) {
  a.session.UpdateNetworkSession();
  b.session.UpdateNetworkSession();
  a.end->Update();
  b.end->Update();
  a.Deliver(b);
  b.Deliver(a);
}

// The fatal assertion leaves only this helper; the calling test carries on after a failed link.
void LinkRoom(Linked& a, Linked& b) {
  a.session.BeginNetLink(0, b.id);
  b.session.BeginNetLink(1, a.id);
  // The room's start crosses the players' records before it is in session.
  for (int i = 0; i < 5 && b.session.state() != kNetSessionInSession; ++i) Frame(a, b);
  ASSERT_EQ(b.session.state(), kNetSessionInSession);
}

TEST(OnlineEndStage, TheEndExchangeGoesThroughTheSession) {
  // Both battles over: each asks once, each confirms, both go on at once
  // (long before a second request would go).
  Linked a(0x500), b(0x400);
  LinkRoom(a, b);
  a.end->Begin(100);
  b.end->Begin(100);
  for (int i = 0; i < 4; ++i) Frame(a, b);
  EXPECT_EQ(a.end->stage(), kEndFinished) << "no match-start record: nothing to upload";
  EXPECT_EQ(b.end->stage(), kEndFinished);
  EXPECT_EQ(a.end->requests_sent(), 1);
  EXPECT_EQ(b.end->requests_sent(), 1);
  EXPECT_EQ(b.session.queue().peer().peer_id, 0u) << "the link's queue was emptied";

  // A stranger's END request is answered but changes nothing.
  EndPacket stray;
  stray.sender = 0x999;
  a.session.OnEndPacket(stray);
  // The count of one also relies on the earlier frames having left the outbox empty.
  ASSERT_EQ(a.outbox.size(), 1u);
  EXPECT_EQ(a.outbox[0][0], NET_REQUEST_TYPE__END_RESPONSE);

  // A battle still running answers "not yet" and records nothing.
  Linked c(0x500), d(0x400);
  LinkRoom(c, d);
  d.end->set_battle_running(true);
  c.end->Begin(100);
  for (int i = 0; i < 4; ++i) Frame(c, d);
  EXPECT_EQ(c.end->stage(), kEndRequesting);
  EXPECT_EQ(d.end->stage(), kEndIdle);
  // d's battle ends and it asks: c's early request was not recorded, so
  // both wait for c's second one, grade x 2 frames after its first.
  d.end->Begin(100);
  for (int i = 0; i < 4; ++i) Frame(c, d);
  EXPECT_EQ(c.end->stage(), kEndRequesting);
  EXPECT_EQ(d.end->stage(), kEndRequesting);
  // Eight frames have passed since c began, and its second request is due around the 200th, so 200
  // more leave room for the answers.
  for (int i = 0; i < 200 && !(c.end->IsEndStageDone() && d.end->IsEndStageDone()); ++i) Frame(c, d);
  EXPECT_EQ(c.end->stage(), kEndFinished);
  EXPECT_EQ(d.end->stage(), kEndFinished);
  EXPECT_EQ(c.end->requests_sent(), 2);
}

}  // namespace end_stage_test
}  // namespace online
