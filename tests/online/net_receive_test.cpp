/*
 * Checks the receive step against an in-memory peer: a packet goes from one storefront client to
 * another over a LocalHub, one PollOnce reads it, and the test looks at the outcome. That shows in
 * the calls noted by a Recorder that plays all four packet providers, in the replies the peer can
 * read on channel 0, and in the receiver's own counters. Link builds these parts in the order they
 * depend on each other. Polls run on the test's own thread, except in the last test, which hands
 * the routine to the thread control.
 */
#include "online/net_receive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "rollback/peer_message.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace net_receive_test {
namespace {

// The keep-alive packet further down spells kPeer out byte by byte, so a change here must be made
// there too.
constexpr uint64_t kLocal = 0x0110000100000A01ull;
constexpr uint64_t kPeer = 0x0110000100000A02ull;

using Bytes = std::vector<uint8_t>;

// One object stands behind all four provider pointers, so `calls` holds the handlers' order across
// interfaces. Handlers note their name and not their arguments.
struct Recorder : SessionPackets, RoomPackets, TransferPackets, PingPackets {
  void OnLinkRequest(const LinkRequest& p) override { calls.push_back("link request"); }
  void OnLinkResponse(const LinkResponse& p) override { calls.push_back("link response"); }
  void OnRelayBatch(const RelayBatch& b) override { calls.push_back("relay batch"); }
  void OnRelayControl(const RelayControl& p) override { calls.push_back("relay control"); }
  void OnEndPacket(const EndPacket& p) override { calls.push_back("end"); }
  bool IsFromLinkedHost(uint64_t sender) override { return sender == linked_host; }
  void OnJoinRequest(const RoomJoinRequest& p) override { calls.push_back("join request"); }
  void OnJoinResponse(const RoomJoinResponse& p) override { calls.push_back("join response"); }
  void OnRoomSignal(uint64_t sender) override { calls.push_back("signal"); }
  void OnKeepAlive(uint64_t sender) override { calls.push_back("keep-alive"); }
  void OnPacketFrom(uint64_t sender) override { refreshed.push_back(sender); }
  void OnQueuePacket(uint64_t sender, const uint8_t* data, size_t size) override { calls.push_back("queue"); }
  void OnBulkPacket(uint64_t sender, const uint8_t* data, size_t size) override { calls.push_back("bulk"); }
  void OnPingReply(uint64_t sender, uint32_t sequence) override { calls.push_back("ping reply"); }
  void ClearNoAnswer() override { ++no_answer_clears; }

  std::vector<std::string> calls;
  std::vector<uint64_t> refreshed;
  uint64_t linked_host = 0;
  int32_t no_answer_clears = 0;
};

// The hub is declared first because the backends of both clients come from it, and the receiver is
// built last, in the constructor's body, once the clients, store and table it works on exist.
struct Link {
  Link() : local(hub.MakeBackend(kLocal)), peer(hub.MakeBackend(kPeer)) {
    EXPECT_TRUE(local.Init({}));
    EXPECT_TRUE(peer.Init({}));
    local.AcceptP2PSessionWithUser(kPeer);
    peer.AcceptP2PSessionWithUser(kLocal);
    ReceiveProviders p;
    p.session = &rec;
    p.room = &rec;
    p.transfer = &rec;
    p.ping = &rec;
    // Evaluated at each call, so a test can raise `room_up` after the receiver is built; the
    // captured `this` ties the receiver to this Link object.
    p.room_is_up = [this] { return room_up; };
    receive = std::make_unique<NetReceive>(local, store, peers, p);
    receive->set_sleep([this] { ++sleeps; });
  }
  ~Link() {
    receive.reset();
    local.Shutdown();
    peer.Shutdown();
  }
  // The peer sends; the local side reads it.
  bool Deliver(const Bytes& packet, storefront::P2PSend type = storefront::P2PSend::kUnreliable) {
    // The result says only that a packet was read: refused and dropped ones give true as well,
    // while one too large for the buffer gives false.
    peer.SendP2PPacket(kLocal, packet.data(), static_cast<uint32_t>(packet.size()), type, 0);
    return receive->PollOnce();
  }
  // What came back to the peer on channel 0.
  std::vector<Bytes> Replies() {
    std::vector<Bytes> out;
    uint8_t buf[kReceiveBufferBytes];
    uint32_t n = 0;
    uint64_t from = 0;
    while (peer.ReadP2PPacket(buf, sizeof buf, &n, &from, 0)) {
      EXPECT_EQ(from, kLocal);
      out.emplace_back(buf, buf + n);
    }
    return out;
  }

  storefront::LocalHub hub;
  storefront::Client local;
  storefront::Client peer;
  MsgStore store;
  rollback::PeerTable peers;
  Recorder rec;
  bool room_up = false;
  int32_t sleeps = 0;
  std::unique_ptr<NetReceive> receive;
};

Bytes Message(int32_t id, int32_t sequence, int32_t length) {
  rollback::PeerMessage m;
  m.message_id = id;
  m.sequence = sequence;
  // A length over 200 is kept from the encoder, which gets 0, and is written into the finished
  // bytes instead: 201 becomes 0xC9 in b[17]. One byte is patched, so this works up to 255.
  m.length = length <= 200 ? length : 0;
  Bytes b(rollback::kPeerMsgBytes);
  rollback::EncodePeerMessage(m, b.data());
  if (length > 200) b[17] = static_cast<uint8_t>(length);  // the length word's low byte
  return b;
}

TEST(NetReceiveTest, ElevenEmptyPollsSleepOnceThenEveryTenth) {
  Link link;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(link.receive->PollOnce());
  EXPECT_EQ(link.sleeps, 0);
  link.receive->PollOnce();
  EXPECT_EQ(link.sleeps, 1);
  for (int i = 0; i < 9; ++i) link.receive->PollOnce();
  EXPECT_EQ(link.sleeps, 1);
  link.receive->PollOnce();
  EXPECT_EQ(link.sleeps, 2);
  // A packet does not reset the count.
  uint8_t ping[kPingBytes];
  EncodePing(NET_REQUEST_TYPE__PING, 1, ping);
  // Twenty-one empty polls have run; these make thirty. The poll after the ping is then the
  // thirty-first empty one and sleeps, where a count restarted by the packet would leave `sleeps`
  // at 2.
  for (int i = 0; i < 9; ++i) link.receive->PollOnce();
  EXPECT_TRUE(link.Deliver(Bytes(ping, ping + kPingBytes)));
  link.receive->PollOnce();
  EXPECT_EQ(link.sleeps, 3);
}

TEST(NetReceiveTest, EchoesAndPingsAreAnsweredUnlessPingsStop) {
  Link link;
  uint8_t echo[kEchoBytes];
  EncodeEcho(EchoPacket{NET_REQUEST_TYPE__ECHO_REQUEST, 0x1111, 7, 0x2222}, echo);
  ASSERT_TRUE(link.Deliver(Bytes(echo, echo + kEchoBytes)));
  uint8_t ping[kPingBytes];
  EncodePing(NET_REQUEST_TYPE__PING, 0xABCD, ping);
  ASSERT_TRUE(link.Deliver(Bytes(ping, ping + kPingBytes)));
  std::vector<Bytes> replies = link.Replies();
  ASSERT_EQ(replies.size(), 2u);
  EchoPacket back;
  ASSERT_TRUE(DecodeEcho(replies[0].data(), replies[0].size(), &back));
  EXPECT_EQ(back.kind, NET_REQUEST_TYPE__ECHO_RESPONSE);
  EXPECT_EQ(back.a, 0x1111u);
  EXPECT_EQ(back.b, 7);
  EXPECT_EQ(back.c, 0x2222u);
  EXPECT_EQ(replies[1], (Bytes{145, 0, 0, 0xAB, 0xCD}));

  link.receive->StopPings();
  // Both packets are still read, so Deliver gives true, but the ping gets no reply and the ping
  // response does not reach OnPingReply.
  ASSERT_TRUE(link.Deliver(Bytes(ping, ping + kPingBytes)));
  EncodePing(NET_REQUEST_TYPE__PING_RESPONSE, 3, ping);
  ASSERT_TRUE(link.Deliver(Bytes(ping, ping + kPingBytes)));
  EXPECT_TRUE(link.Replies().empty());
  EXPECT_TRUE(link.rec.calls.empty());
}

TEST(NetReceiveTest, AReliableMessageIsStoredAndAcknowledgedOnlyWhenItFits) {
  Link link;
  ASSERT_TRUE(link.Deliver(Message(5, 0, 3)));
  std::vector<Bytes> replies = link.Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], (Bytes{161, 0, 0, 0, 0, 5, 0, 0, 0, 0}));
  std::vector<StoredMessage> got;
  ASSERT_TRUE(link.store.TakeExpected(kPeer, &got));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message_id, 5);
  EXPECT_EQ(got[0].length, 3u);
  // The table keeps what the store has released so far for the sender.
  link.receive->FrameStep();
  ASSERT_TRUE(link.Deliver(Message(6, 1, 0)));
  EXPECT_EQ(link.Replies().size(), 1u);
  // Sequence 0 was taken and sequence 1 is only stored, so the entry holds 1. It follows
  // sequences, not message ids, which have reached 6.
  EXPECT_EQ(link.peers.entry(0).last_accepted_id, 1);

  // Over 200 bytes, a packet one byte short, and a message too far ahead:
  // none is acknowledged, so the sender keeps it.
  ASSERT_TRUE(link.Deliver(Message(7, 2, 201)));
  Bytes cut = Message(8, 2, 3);
  cut.pop_back();
  ASSERT_TRUE(link.Deliver(cut));
  ASSERT_TRUE(link.Deliver(Message(9, 40, 3)));
  EXPECT_TRUE(link.Replies().empty());
  EXPECT_EQ(link.receive->counters().messages_refused, 1);
  EXPECT_EQ(link.receive->counters().dropped, 2);
  got.clear();
  link.store.TakeSequence(kPeer, 2, &got);
  EXPECT_TRUE(got.empty());
}

TEST(NetReceiveTest, UnreadKindsAndPacketsFailingTheirReaderAreDropped) {
  Link link;
  uint8_t end[kEndResponseBytes];
  EndPacket e;
  e.sender = kPeer;
  // Copied out here, as `end` is encoded again below with another sender. The whole packet goes
  // first to show it is accepted, so the cut copy fails for its missing byte alone.
  const Bytes good_end(end, end + EncodeEndPacket(e, end));
  ASSERT_TRUE(link.Deliver(good_end));
  EXPECT_EQ(link.rec.calls, (std::vector<std::string>{"end"}));
  link.rec.calls.clear();
  std::vector<Bytes> bad = {
      Bytes{8, 1, 2},
      Bytes{63},
      Bytes{rollback::kPeerMsgReliableAlt, 0},
      Bytes(good_end.begin(), good_end.end() - 1),
  };
  e.sender = kLocal;  // a body naming another sender than the one it came from
  bad.emplace_back(end, end + EncodeEndPacket(e, end));
  uint8_t join[kRoomJoinResponseBytes];
  bad.emplace_back(join, join + EncodeRoomJoinResponse(RoomJoinResponse{0, kLocal, 0, 1}, join));
  // The encoder runs while the arguments are evaluated, so the bytes are in place before
  // emplace_back copies them. Reusing `join` needs a room signal to be no longer than a join
  // response.
  bad.emplace_back(join, join + EncodeRoomSignal(kLocal, join));
  for (const Bytes& b : bad) ASSERT_TRUE(link.Deliver(b));
  EXPECT_TRUE(link.rec.calls.empty());
  EXPECT_EQ(link.receive->counters().dropped, static_cast<int32_t>(bad.size()));
  EXPECT_TRUE(link.Replies().empty());
}

TEST(NetReceiveTest, APacketLargerThanTheBufferIsDroppedWhole) {
  Link link;
  Bytes huge(kReceiveBufferBytes + 1, 0);
  // Marked as an echo request, so a cut-off read of it could be answered and would show up in the
  // reply count below.
  huge[0] = NET_REQUEST_TYPE__ECHO_REQUEST;
  EXPECT_FALSE(link.Deliver(huge, storefront::P2PSend::kReliable));
  uint8_t echo[kEchoBytes];
  EncodeEcho(EchoPacket{NET_REQUEST_TYPE__ECHO_REQUEST, 1, 2, 3}, echo);
  EXPECT_TRUE(link.Deliver(Bytes(echo, echo + kEchoBytes)));
  EXPECT_EQ(link.Replies().size(), 1u);
}

TEST(NetReceiveTest, TimeOutsAndNoAnswerCountsAreRefreshedByTheirSenderOnly) {
  Link link;
  uint8_t ping[kPingBytes];
  EncodePing(NET_REQUEST_TYPE__PING_RESPONSE, 3, ping);
  const Bytes reply(ping, ping + kPingBytes);
  ASSERT_TRUE(link.Deliver(reply));
  EXPECT_TRUE(link.rec.refreshed.empty());  // no room up
  link.room_up = true;
  ASSERT_TRUE(link.Deliver(reply));
  // A ping reply skips the refresh; a keep-alive is its own refresh.
  EXPECT_TRUE(link.rec.refreshed.empty());
  ASSERT_TRUE(link.Deliver(Bytes{80, 0, 0x01, 0x10, 0x00, 0x01, 0x00, 0x00, 0x0A, 0x02}));
  EXPECT_TRUE(link.rec.refreshed.empty());
  EXPECT_EQ(link.rec.calls.back(), "keep-alive");
  uint8_t signal[kRoomSignalBytes];
  ASSERT_TRUE(link.Deliver(Bytes(signal, signal + EncodeRoomSignal(kPeer, signal))));
  EXPECT_EQ(link.rec.refreshed, (std::vector<uint64_t>{kPeer}));

  // While pings are stopped, only the linked host's packets stand in for
  // an answer.
  link.receive->StopPings();
  // `linked_host` is still 0, so a signal from kPeer does not count as the linked host's and
  // clears nothing.
  ASSERT_TRUE(link.Deliver(Bytes(signal, signal + EncodeRoomSignal(kPeer, signal))));
  EXPECT_EQ(link.rec.no_answer_clears, 0);
  link.rec.linked_host = kPeer;
  ASSERT_TRUE(link.Deliver(Bytes(signal, signal + EncodeRoomSignal(kPeer, signal))));
  EXPECT_EQ(link.rec.no_answer_clears, 1);
}

TEST(NetReceiveTest, TheThreadReadsUntilStopped) {
  Link link;
  link.receive->set_sleep([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  NetReceiveThreadControl control;
  control.set_routine(link.receive->Routine());
  control.SetEndpoints(0, 1122, 1123);
  ASSERT_EQ(control.Start(), 0);
  uint8_t echo[kEchoBytes];
  EncodeEcho(EchoPacket{NET_REQUEST_TYPE__ECHO_REQUEST, 1, 2, 3}, echo);
  link.peer.SendP2PPacket(kLocal, echo, kEchoBytes, storefront::P2PSend::kUnreliable, 0);
  std::vector<Bytes> replies;
  for (int i = 0; i < 2000 && replies.empty(); ++i) {
    replies = link.Replies();
    if (replies.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Stopped before the ASSERT, which can leave the test early, because the thread works on `link`.
  EXPECT_EQ(control.Stop(), 0);
  EXPECT_FALSE(control.running());
  ASSERT_EQ(replies.size(), 1u);
}

}  // namespace
}  // namespace net_receive_test
}  // namespace online
