// The game's channel 0 over the in-process hub: the pings to a linked peer
// and what they add up to, a peer that goes silent, and the connection
// update's resends, probes and checker.
#include "online/net_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rollback/peer_message.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace net_channel_test {
namespace {

constexpr uint64_t kA = 0x0110000100000B01ull;
constexpr uint64_t kB = 0x0110000100000B02ull;
constexpr uint64_t kStranger = 0x0110000100000B03ull;

// A room that is up or not, and counts the update's calls.
struct FakeRoom : NetRoomLayer {
  bool IsUp() override { return up; }
  void RequestPump() override { calls.push_back("pump"); }
  void StepJobs() override { calls.push_back("jobs"); }
  void ConnectionStep() override { calls.push_back("connection"); }
  void StepCountdown() override { calls.push_back("countdown"); }
  bool OnMemberQueuePacket(uint64_t, const uint8_t*, size_t) override { return true; }
  void OnJoinRequest(const RoomJoinRequest&) override {}
  void OnJoinResponse(const RoomJoinResponse&) override {}
  void OnRoomSignal(uint64_t) override {}
  void OnKeepAlive(uint64_t) override {}
  void OnPacketFrom(uint64_t) override {}
  bool up = false;
  std::vector<std::string> calls;
};

struct Machine {
  Machine(storefront::LocalHub& hub, uint64_t id) : client(hub.MakeBackend(id)) {
    EXPECT_TRUE(client.Init({}));
    channel = std::make_unique<NetChannel>(client, nullptr, peers);
    channel->set_clock([this] { return now_us; });
    channel->receive().set_sleep([] {});
  }
  ~Machine() {
    channel.reset();
    client.Shutdown();
  }
  // Reads and handles everything waiting; the count.
  int32_t PollAll() {
    int32_t n = 0;
    while (channel->receive().PollOnce()) ++n;
    return n;
  }
  // Reads everything waiting and throws it away: a lost packet.
  void DropAll() {
    uint8_t buf[kReceiveBufferBytes];
    uint64_t from = 0;
    while (ReadPeerPacket(client, &from, buf, sizeof buf) != 0) {
    }
  }
  storefront::Client client;
  rollback::PeerTable peers;
  uint64_t now_us = 1'000'000;
  std::unique_ptr<NetChannel> channel;
};

struct Pair {
  Pair() : a(hub, kA), b(hub, kB) {
    a.client.AcceptP2PSessionWithUser(kB);
    b.client.AcceptP2PSessionWithUser(kA);
  }
  // One frame of a's pings to b: a pings, b answers (when it hears it), the
  // answer comes back 5 ms later unless it is lost.
  void Frame(bool answered) {
    a.now_us += 16'667;
    a.channel->SendPing(kB);
    b.PollAll();
    a.now_us += 5'000;
    if (answered) {
      a.PollAll();
    } else {
      a.DropAll();
    }
  }
  storefront::LocalHub hub;
  Machine a;
  Machine b;
};

// A session that only says its state.
struct StateSession : SessionChannel {
  void OnLinkRequest(const LinkRequest&) override {}
  void OnLinkResponse(const LinkResponse&) override {}
  void OnRelayBatch(const RelayBatch&) override {}
  void OnRelayControl(const RelayControl&) override {}
  void OnEndPacket(const EndPacket&) override {}
  bool IsFromLinkedHost(uint64_t) override { return false; }
  void OnQueuePacket(uint64_t, const uint8_t*, size_t) override {}
  int32_t LinkState() const override { return state; }
  bool BeginRoomLink(int32_t, uint64_t, uint32_t) override { return ++links > 0; }
  int32_t state = 0;
  int32_t links = 0;
};

// A room battle waits on the link of the session attached to the channel:
// none attached is not linking, and a detached one is not asked.
TEST(OnlineNetChannel, TheLinkStateIsTheAttachedSessions) {
  storefront::LocalHub hub;
  Machine a(hub, kA);
  EXPECT_EQ(a.channel->SessionLinkState(), 0);
  StateSession session;
  session.state = 9;
  a.channel->AttachSession(&session);
  EXPECT_EQ(a.channel->SessionLinkState(), 9);
  session.state = 11;
  EXPECT_EQ(a.channel->SessionLinkState(), 11);
  a.channel->AttachSession(nullptr);
  EXPECT_EQ(a.channel->SessionLinkState(), 0);
}

TEST(OnlineNetChannel, PingFiguresPerThirtyAndASilentPeerIsLostAfterThreeHundred) {
  Pair p;
  // Before a period has ended there are no figures.
  EXPECT_EQ(p.a.channel->ping_stats().average_us, -1);
  for (int f = 0; f < 60; ++f) p.Frame(true);
  NetPingStats s = p.a.channel->ping_stats();
  EXPECT_EQ(s.average_us, 5'000) << "every answer 5 ms after its ping";
  EXPECT_EQ(s.jitter_us, 0);
  EXPECT_EQ(s.loss_percent, 0);
  EXPECT_EQ(s.no_answer, 0);

  // Every third answer lost: 10 of each 30 counted pings, 33 %.
  for (int f = 0; f < 60; ++f) p.Frame(f % 3 != 0);
  s = p.a.channel->ping_stats();
  EXPECT_EQ(s.loss_percent, 10 * 100 / 30);
  EXPECT_EQ(s.average_us, 5'000);
  // The newest 30 pings have not had their time: 30 answered ones later
  // the figures still read the lossy ones, 30 more and they are clean.
  for (int f = 0; f < 30; ++f) p.Frame(true);
  EXPECT_EQ(p.a.channel->ping_stats().loss_percent, 33);
  for (int f = 0; f < 29; ++f) p.Frame(true);
  EXPECT_EQ(p.a.channel->ping_stats().loss_percent, 33) << "the figures change only at the end of a period";
  p.Frame(true);
  EXPECT_EQ(p.a.channel->ping_stats().loss_percent, 0);

  // The peer goes silent: the 300th unanswered ping makes it lost.
  for (int f = 0; f < 299; ++f) p.Frame(false);
  s = p.a.channel->ping_stats();
  EXPECT_EQ(s.no_answer, 299);
  EXPECT_FALSE(s.host_lost);
  p.Frame(false);
  s = p.a.channel->ping_stats();
  EXPECT_TRUE(s.host_lost);
  EXPECT_EQ(s.loss_percent, 100);
  // It stays lost, counted no further.
  for (int f = 0; f < 10; ++f) p.Frame(false);
  EXPECT_EQ(p.a.channel->ping_stats().no_answer, 300);
  // One answer again and it is back.
  p.Frame(true);
  EXPECT_FALSE(p.a.channel->ping_stats().host_lost);
}

TEST(OnlineNetChannel, OnlyThePingedPeersAnswerCounts) {
  Pair p;
  Machine stranger(p.hub, kStranger);
  stranger.client.AcceptP2PSessionWithUser(kA);
  p.a.client.AcceptP2PSessionWithUser(kStranger);
  for (int f = 0; f < 20; ++f) p.Frame(false);
  ASSERT_EQ(p.a.channel->ping_stats().no_answer, 20);
  // A stranger answers every sequence the peer was sent.
  for (uint32_t seq = 0; seq < 20; ++seq) {
    uint8_t out[kPingBytes];
    const size_t n = EncodePing(NET_REQUEST_TYPE__PING_RESPONSE, seq, out);
    stranger.client.SendP2PPacket(kA, out, static_cast<uint32_t>(n), storefront::P2PSend::kUnreliable, 0);
  }
  EXPECT_EQ(p.a.PollAll(), 20);
  EXPECT_EQ(p.a.channel->ping_stats().no_answer, 20) << "a stranger's reply keeps no silent peer alive";
  stranger.channel.reset();
}

TEST(OnlineNetChannel, InARoomThatIsUpTheSilenceIsNotCountedAndStoppedPingsAreNotSent) {
  Pair p;
  FakeRoom room;
  room.up = true;
  p.a.channel->AttachRoom(&room);
  for (int f = 0; f < 50; ++f) p.Frame(false);
  EXPECT_EQ(p.a.channel->ping_stats().no_answer, 0) << "a room keeps its members by their keep-alives";
  p.a.channel->AttachRoom(nullptr);

  // Stopped: nothing is sent, nothing answered, the silence stands still.
  for (int f = 0; f < 5; ++f) p.Frame(false);
  ASSERT_EQ(p.a.channel->ping_stats().no_answer, 5);
  p.a.channel->NetPing_Stop();
  p.b.channel->NetPing_Stop();
  p.a.channel->SendPing(kB);
  EXPECT_EQ(p.b.PollAll(), 0) << "no ping went out";
  p.a.channel->ClearPingTable();
  p.a.channel->SendPing(kB);
  EXPECT_EQ(p.b.PollAll(), 1);
  EXPECT_EQ(p.a.PollAll(), 0) << "a peer whose pings are stopped does not answer";
  EXPECT_EQ(p.a.channel->ping_stats().no_answer, 1) << "the clear started the count again";
}

TEST(OnlineNetChannel, TheUpdateResendsQueueTwoProbesTheBulkAndRunsTheRoomSteps) {
  Pair p;
  FakeRoom room;
  p.a.channel->AttachRoom(&room);
  CNetPacketQueue& out = p.a.channel->queue2_out();
  out.ResetForPeer(PeerInfoForId(kB));
  const uint8_t message[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(out.PushSend(message, sizeof message));
  EXPECT_EQ(p.b.PollAll(), 1) << "sent at once";
  // b has no incoming peer set: the packet is not taken, so no answer.
  for (int f = 0; f < kSmallQueueResendTicks - 1; ++f) p.a.channel->UpdateNetworkConnection();
  EXPECT_EQ(p.b.PollAll(), 0);
  p.a.channel->UpdateNetworkConnection();
  EXPECT_EQ(p.b.PollAll(), 1) << "resent after six frames";
  // Now b's incoming queue listens to a: it takes the next resend and
  // acknowledges it; a's outgoing queue lets it go.
  p.b.channel->queue2_in().ResetForPeer(PeerInfoForId(kA));
  for (int f = 0; f < kSmallQueueResendTicks; ++f) p.a.channel->UpdateNetworkConnection();
  EXPECT_EQ(p.b.PollAll(), 1);
  EXPECT_EQ(p.a.PollAll(), 1) << "the acknowledgement";
  EXPECT_EQ(out.resend_count(), 0);
  uint8_t got[48];
  ASSERT_EQ(p.b.channel->queue2_in().PopReceived(got, sizeof got), static_cast<int32_t>(sizeof message));
  EXPECT_EQ(got[7], 8);

  // The room's steps, once each a frame, in their order.
  room.calls.clear();
  p.a.channel->UpdateNetworkConnection();
  EXPECT_EQ(room.calls, (std::vector<std::string>{"pump", "jobs", "connection", "countdown"}));
  // The alternate-port mode leaves the room's request pump alone.
  p.a.channel->set_alternate_port(true);
  room.calls.clear();
  p.a.channel->UpdateNetworkConnection();
  EXPECT_EQ(room.calls, (std::vector<std::string>{"jobs", "connection", "countdown"}));
  p.a.channel->AttachRoom(nullptr);

  // The bulk sender probes every ten frames while it sends.
  NetBulkTransfer& bulk = p.a.channel->bulk();
  bulk.SetPeer(PeerInfoForId(kB));
  bulk.SetSendSource(100);
  bulk.StartSend();
  p.b.DropAll();
  for (int f = 0; f < kBulkRetryTicks; ++f) p.a.channel->UpdateNetworkConnection();
  EXPECT_GE(p.b.PollAll(), 1) << "a probe";
  EXPECT_GE(bulk.retry_count(), 1);
}

TEST(OnlineNetChannel, TheCheckerLatchesTheFirstErrorOfAStoppedLayer) {
  Pair p;
  NetChannel& c = *p.a.channel;
  c.UpdateNetworkConnection();
  EXPECT_EQ(c.connection_error(), 0) << "inactive";
  c.connection_check().Start();
  c.UpdateNetworkConnection();
  EXPECT_EQ(c.connection_error(), kConnCheckStopped) << "no network layer runs";
  c.UpdateNetworkConnection();
  EXPECT_EQ(c.connection_error(), kConnCheckStopped);
  c.connection_check().Reset();
  c.UpdateNetworkConnection();
  EXPECT_EQ(c.connection_error(), 0);
}

TEST(OnlineNetChannel, TheReceiveThreadStartsOnceAndReportsTheSocketsFailure) {
  storefront::LocalHub hub;
  Machine m(hub, kA);
  NetChannel& c = *m.channel;
  int32_t opened = 0;
  int32_t fail_with = 0;
  c.set_socket_opener([&](bool alternate) {
    ++opened;
    EXPECT_FALSE(alternate);
    return fail_with;
  });
  fail_with = -1000;
  EXPECT_EQ(c.StartReceiveThread(), -1000);
  EXPECT_FALSE(c.receive_thread_running());
  fail_with = 0;
  EXPECT_EQ(c.StartReceiveThread(), 0);
  EXPECT_TRUE(c.receive_thread_running());
  EXPECT_EQ(c.port_word(), kGamePortWord);
  EXPECT_EQ(c.StartReceiveThread(), 0) << "already running";
  c.StopReceiveThread();
  EXPECT_FALSE(c.receive_thread_running());
  c.StopReceiveThread();
  c.set_socket_opener(nullptr);
  c.set_alternate_port(true);
  EXPECT_EQ(c.StartReceiveThread(), 0);
  EXPECT_EQ(c.port_word(), kGamePortWordAlternate);
  EXPECT_EQ(opened, 3);
}

}  // namespace
}  // namespace net_channel_test
}  // namespace online
