// One link driven by hand: the test plays the peer through a second hub
// client and writes or reads the raw channel-1 packets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rollback/endpoint.h"
#include "rollback/transport.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace rollback {
namespace {

constexpr uint64_t kLocalId = 0x0110000100000001ull;
constexpr uint64_t kPeerId = 0x0110000100000002ull;

// Holds a real endpoint on the local side and plays the peer itself. Packets cross the in-memory
// hub in encoded form, and time moves only when a test advances the hub, so timeouts can be
// checked to the millisecond. Tests use the members directly.
class EndpointRig : public Udp::Callbacks {
 public:
  EndpointRig() : local_(hub_.MakeBackend(kLocalId)), peer_(hub_.MakeBackend(kPeerId)) {
    hub_.Advance(1000);
    local_.Init({});
    peer_.Init({});
    environment_.storefront = &local_;
    environment_.now_ms = [this] { return hub_.Now(); };
    // A counter instead of real randomness: runs repeat exactly, and two successive draws differ,
    // which lets a test tell a new sync question from a repeated one.
    environment_.random = [this] { return next_random_++; };
    udp_.Init(&local_, this, &stats_);
    EndpointContext context;
    context.environment = &environment_;
    // The final 4 is the input size in bytes that this link carries. Input messages of another
    // size are refused, so the tests build their frames with size 4.
    endpoint_.Init(&udp_, context, 1, "", 0, kPeerId, status_, 4);
    endpoint_.SetDisconnectTimeout(5000);
    endpoint_.SetDisconnectNotifyStart(750);
    peer_.AcceptP2PSessionWithUser(kLocalId);
  }

  // Called back from udp_.Poll() for an arriving message. last_handled_ keeps the endpoint's
  // verdict on the latest one from the peer and stays unchanged when nothing arrives.
  void DeliverMessage(uint64_t sender, const UdpProtocolMsg& msg, int32_t length) override {
    if (sender == kPeerId) last_handled_ = endpoint_.OnMsg(msg, length);
  }

  // Arrived packets are delivered before the timers run, so a message already waiting counts
  // against the silence limits in the same poll.
  void Poll() {
    udp_.Poll();
    endpoint_.OnLoopPoll();
  }

  // Everything the endpoint sent so far, as the peer reads it.
  std::vector<UdpProtocolMsg> Sent() {
    // Reading removes the packets, so a second call returns only what was sent since the first.
    // Tests also call this just to empty the queue.
    std::vector<UdpProtocolMsg> out;
    uint8_t buffer[kReceiveBufferBytes];
    uint32_t size = 0;
    uint64_t sender = 0;
    while (peer_.ReadP2PPacket(buffer, sizeof buffer, &size, &sender, kRollbackChannel)) {
      auto msg = std::make_unique<UdpProtocolMsg>();
      int32_t frames = 0;
      EXPECT_EQ(DecodeMessage(buffer, size, msg.get(), &frames), DecodeError::kNone);
      out.push_back(*msg);
    }
    return out;
  }

  // Encodes, sends and polls at once, so last_handled_, the events and any answer are ready when
  // this returns. A failed ASSERT leaves only this helper, and the calling test goes on.
  void SendToLocal(const UdpProtocolMsg& msg) {
    uint8_t buffer[kReceiveBufferBytes];
    const size_t n = EncodeMessage(msg, buffer, sizeof buffer);
    ASSERT_GT(n, 0u);
    ASSERT_TRUE(peer_.SendP2PPacket(kLocalId, buffer, static_cast<uint32_t>(n), storefront::P2PSend::kUnreliable,
                                    kRollbackChannel));
    Poll();
  }

  // Each message built takes the next sequence number, so messages should be sent in the order
  // they are built, or a test must set the sequence itself.
  UdpProtocolMsg Reply(uint32_t random) {
    UdpProtocolMsg msg;
    msg.type = kMsgSyncReply;
    msg.magic = kPeerMagic;
    msg.sequence = peer_seq_++;
    msg.random = random;
    return msg;
  }

  UdpProtocolMsg FromPeer(uint8_t type) {
    UdpProtocolMsg msg;
    msg.type = type;
    msg.magic = kPeerMagic;
    msg.sequence = peer_seq_++;
    return msg;
  }

  std::vector<EndpointEvent> Events() {
    std::vector<EndpointEvent> out;
    EndpointEvent e;
    while (endpoint_.GetEvent(&e)) out.push_back(e);
    return out;
  }

  // Brings the link to the running state by answering the newest request in each round. The events
  // and packets of the handshake are thrown away at the end, so a test sees only what it causes
  // itself. No time passes here, so silence is counted from the moment of this call.
  void Synchronize() {
    endpoint_.Synchronize();
    for (int i = 0; i < kNumSyncPackets; ++i) {
      const std::vector<UdpProtocolMsg> sent = Sent();
      ASSERT_FALSE(sent.empty());
      SendToLocal(Reply(sent.back().random));
    }
    ASSERT_TRUE(endpoint_.IsRunning());
    Events();
    Sent();
  }

  static constexpr uint16_t kPeerMagic = 0x7777;
  // Declared before the two clients because their backends are made from it in the initializer
  // list, and members are initialized in declaration order.
  storefront::LocalHub hub_;
  storefront::Client local_;
  storefront::Client peer_;
  SessionEnvironment environment_;
  uint32_t next_random_ = 100;
  TransportStats stats_;
  // The endpoint is given this array at Init, so it is declared ahead of endpoint_ and is
  // destroyed after it.
  ConnectStatus status_[kStatusEntries];
  Udp udp_;
  UdpProtocol endpoint_;
  uint16_t peer_seq_ = 0;
  bool last_handled_ = false;
};

TEST(RollbackEndpoint, WrongRandomIsIgnoredAndTheFifthReplySynchronizes) {
  EndpointRig rig;
  rig.endpoint_.Synchronize();
  std::vector<UdpProtocolMsg> sent = rig.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, kMsgSyncRequest);
  EXPECT_LE(sent[0].random, 0xFFFFu);

  // Flipping the lowest bit gives a number that is certain to differ from the one asked. The
  // refusal must also send no new request, so sent still holds the open question when the loop
  // below starts.
  rig.SendToLocal(rig.Reply(sent[0].random ^ 1));
  EXPECT_FALSE(rig.last_handled_);
  EXPECT_TRUE(rig.Events().empty());
  EXPECT_TRUE(rig.Sent().empty());

  std::vector<EndpointEvent::Type> types;
  for (int i = 0; i < kNumSyncPackets; ++i) {
    rig.SendToLocal(rig.Reply(sent.back().random));
    EXPECT_TRUE(rig.last_handled_);
    for (const EndpointEvent& e : rig.Events()) types.push_back(e.type);
    sent = rig.Sent();
    EXPECT_EQ(rig.endpoint_.IsRunning(), i == kNumSyncPackets - 1);
  }
  // The first good reply yields two events, kConnected and kSynchronizing, the next three yield
  // one kSynchronizing each, and the fifth yields kSynchronized: 2 + 3 + 1 = 6.
  const std::vector<EndpointEvent::Type> expected = {
      EndpointEvent::kConnected,     EndpointEvent::kSynchronizing, EndpointEvent::kSynchronizing,
      EndpointEvent::kSynchronizing, EndpointEvent::kSynchronizing, EndpointEvent::kSynchronized};
  EXPECT_EQ(types, expected);
}

// What the peer sent is counted by message type, with what the link
// refused of it, and the handshake says how far it is: what a failed
// battle's report reads.
TEST(RollbackEndpoint, WhatThePeerSentIsCountedByTypeWithWhatWasRefused) {
  EndpointRig rig;
  rig.endpoint_.Synchronize();
  std::vector<UdpProtocolMsg> sent = rig.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(rig.endpoint_.sync_round_trips_left(), kNumSyncPackets);
  rig.SendToLocal(rig.Reply(sent[0].random ^ 1));
  rig.SendToLocal(rig.Reply(sent[0].random));
  EXPECT_EQ(rig.endpoint_.received_of_type(kMsgSyncReply), 2);
  EXPECT_EQ(rig.endpoint_.refused_of_type(kMsgSyncReply), 1) << "the wrong number";
  EXPECT_EQ(rig.endpoint_.sync_round_trips_left(), kNumSyncPackets - 1);
  // Before the handshake is done the peer's other messages are refused.
  rig.SendToLocal(rig.FromPeer(kMsgKeepAlive));
  EXPECT_EQ(rig.endpoint_.received_of_type(kMsgKeepAlive), 1);
  EXPECT_EQ(rig.endpoint_.refused_of_type(kMsgKeepAlive), 1);
  // Starts at 1 because one good reply has already been counted, so four more finish the
  // handshake.
  for (int i = 1; i < kNumSyncPackets; ++i) rig.SendToLocal(rig.Reply(rig.Sent().back().random));
  ASSERT_TRUE(rig.endpoint_.IsRunning());
  EXPECT_EQ(rig.endpoint_.sync_round_trips_left(), 0);
  EXPECT_EQ(rig.endpoint_.remote_magic(), EndpointRig::kPeerMagic);
  rig.SendToLocal(rig.FromPeer(kMsgKeepAlive));
  EXPECT_EQ(rig.endpoint_.received_of_type(kMsgKeepAlive), 2);
  EXPECT_EQ(rig.endpoint_.refused_of_type(kMsgKeepAlive), 1) << "taken once the magic is known";
  // Five good replies and the one with the wrong number: a refused message is counted as received
  // too.
  EXPECT_EQ(rig.endpoint_.received_of_type(kMsgSyncReply), kNumSyncPackets + 1);
  EXPECT_EQ(rig.endpoint_.refused_of_type(kMsgSyncReply), 1);
  EXPECT_EQ(rig.endpoint_.received_of_type(200), 0) << "no type of its own";
}

TEST(RollbackEndpoint, SyncRequestsRepeatAfter500MsThenEvery2000Ms) {
  EndpointRig rig;
  rig.endpoint_.Synchronize();
  std::vector<UdpProtocolMsg> sent = rig.Sent();
  // The wait must be exceeded, not just reached: nothing goes out at exactly 500 ms, and the
  // request is repeated at 501 ms.
  rig.hub_.Advance(500);
  rig.Poll();
  EXPECT_TRUE(rig.Sent().empty());
  rig.hub_.Advance(1);
  rig.Poll();
  sent = rig.Sent();
  ASSERT_EQ(sent.size(), 1u);
  // One round trip done: the next retry waits 2,000 ms.
  rig.SendToLocal(rig.Reply(sent[0].random));
  // A good reply triggers the next request at once, without waiting for a timer, and the 2,000 ms
  // are counted from that one.
  ASSERT_EQ(rig.Sent().size(), 1u);
  rig.hub_.Advance(2000);
  rig.Poll();
  EXPECT_TRUE(rig.Sent().empty());
  rig.hub_.Advance(1);
  rig.Poll();
  EXPECT_EQ(rig.Sent().size(), 1u);
}

// On a link slower than the retry interval the answer to the first request
// arrives after a retry went out: it is still the answer to the question
// being asked, or a slow link could never finish its handshake.
TEST(RollbackEndpoint, LateReplyToARetriedRequestStillCounts) {
  EndpointRig rig;
  rig.endpoint_.Synchronize();
  const std::vector<UdpProtocolMsg> first = rig.Sent();
  ASSERT_EQ(first.size(), 1u);
  for (int retry = 0; retry < 3; ++retry) {
    // The rig polls once after each jump, so one retry goes out per pass. The reply below
    // therefore comes 501 + 2001 + 2001 = 4503 ms after the first request.
    rig.hub_.Advance(retry == 0 ? 501 : 2001);
    rig.Poll();
    const std::vector<UdpProtocolMsg> again = rig.Sent();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].random, first[0].random) << "a retry asks the same question";
  }
  rig.SendToLocal(rig.Reply(first[0].random));
  EXPECT_TRUE(rig.last_handled_);
  const std::vector<EndpointEvent> events = rig.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, EndpointEvent::kConnected);
  EXPECT_EQ(events[1].type, EndpointEvent::kSynchronizing);
  // The next round trip asks a new question.
  const std::vector<UdpProtocolMsg> next = rig.Sent();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_NE(next[0].random, first[0].random);
}

TEST(RollbackEndpoint, SilenceInterruptsAfter750MsAndDisconnectsAfter5000Ms) {
  EndpointRig rig;
  rig.Synchronize();
  rig.hub_.Advance(750);
  rig.Poll();
  EXPECT_TRUE(rig.Events().empty());
  rig.hub_.Advance(1);
  rig.Poll();
  std::vector<EndpointEvent> events = rig.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, EndpointEvent::kNetworkInterrupted);
  // The time left until the disconnect, from the two settings: 5000 - 750 = 4250, although 751 ms
  // have already passed.
  EXPECT_EQ(events[0].disconnect_timeout, 4250);
  // Brings the silence to exactly 5000 ms, which is still allowed. The next millisecond ends the
  // link.
  rig.hub_.Advance(5000 - 751);
  rig.Poll();
  EXPECT_TRUE(rig.Events().empty());
  rig.hub_.Advance(1);
  rig.Poll();
  events = rig.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, EndpointEvent::kDisconnected);
}

TEST(RollbackEndpoint, APacketAfterAnInterruptionResumes) {
  EndpointRig rig;
  rig.Synchronize();
  rig.hub_.Advance(800);
  rig.Poll();
  // Takes the interruption event out of the queue, so that the check after the keep-alive sees
  // only the resume.
  ASSERT_EQ(rig.Events().size(), 1u);
  rig.SendToLocal(rig.FromPeer(kMsgKeepAlive));
  const std::vector<EndpointEvent> events = rig.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, EndpointEvent::kNetworkResumed);
}

TEST(RollbackEndpoint, SequenceMoreThanHalfTheRangeAheadIsOutOfOrder) {
  EndpointRig rig;
  rig.Synchronize();
  UdpProtocolMsg msg = rig.FromPeer(kMsgKeepAlive);
  msg.sequence = 100;
  // Calls the endpoint directly, past the encoder and the hub, to control the sequence number.
  // This first message makes 100 the number that later ones are measured from.
  EXPECT_TRUE(rig.endpoint_.OnMsg(msg, 5));
  msg.sequence = static_cast<uint16_t>(100 + 0x8001);
  EXPECT_FALSE(rig.endpoint_.OnMsg(msg, 5));
  // A distance of exactly 0x8000 is still taken. It also shows that the refused message left the
  // reference at 100: measured from 100 + 0x8001 this one would be 0xFFFF ahead and refused.
  msg.sequence = static_cast<uint16_t>(100 + 0x8000);
  EXPECT_TRUE(rig.endpoint_.OnMsg(msg, 5));
}

TEST(RollbackEndpoint, KeepAliveWithTheWrongMagicNeitherCountsNorRefreshes) {
  EndpointRig rig;
  rig.Synchronize();
  rig.hub_.Advance(700);
  UdpProtocolMsg msg = rig.FromPeer(kMsgKeepAlive);
  msg.magic = EndpointRig::kPeerMagic + 1;
  rig.SendToLocal(msg);
  EXPECT_FALSE(rig.last_handled_);
  // Makes 751 ms since the last message that counted. Had the wrong magic refreshed the link, the
  // silence would be only 51 ms and no interruption would come.
  rig.hub_.Advance(51);
  rig.Poll();
  const std::vector<EndpointEvent> events = rig.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, EndpointEvent::kNetworkInterrupted);
}

TEST(RollbackEndpoint, QualityReportClampsTheAdvantageToOneSignedByte) {
  EndpointRig rig;
  rig.Synchronize();
  // The peer's last frame is far ahead of ours: advantage 300.
  UdpProtocolMsg input = rig.FromPeer(kMsgInput);
  input.start_frame = 300;
  input.input_size = 4;
  input.ack_frame = -1;
  BitWriter writer(input.bits, 64);
  FrameInput zero;
  zero.size = 4;
  // The frame equals its reference, so it carries no change. Only its number, 300, matters for the
  // advantage.
  ASSERT_TRUE(EncodeFrame(writer, zero, zero));
  input.num_bits = static_cast<uint16_t>(writer.position());
  rig.SendToLocal(input);
  // With the local side at frame 0 the difference is 300 - 0 = 300, beyond what a signed byte
  // holds, so the report must carry 127.
  rig.endpoint_.SetLocalFrameNumber(0);
  rig.hub_.Advance(1001);
  rig.Poll();
  bool reported = false;
  for (const UdpProtocolMsg& m : rig.Sent()) {
    if (m.type != kMsgQualityReport) continue;
    reported = true;
    EXPECT_EQ(m.frame_advantage, 127);
  }
  // Without this the test would pass with no report sent at all, because the loop would check
  // nothing.
  EXPECT_TRUE(reported);
}

TEST(RollbackEndpoint, TheRoundTripIsUnmeasuredUntilTheFirstQualityReply) {
  EndpointRig rig;
  rig.Synchronize();
  PeerStats stats;
  rig.endpoint_.GetNetworkStats(&stats);
  EXPECT_EQ(stats.ping, -1);
  rig.hub_.Advance(1001);
  rig.Poll();
  uint32_t sent_at = 0;
  bool reported = false;
  for (const UdpProtocolMsg& m : rig.Sent()) {
    if (m.type != kMsgQualityReport) continue;
    reported = true;
    // The report's ping field carries its sending time. The peer echoes it in the reply, and the
    // round trip is the current time minus that value.
    sent_at = m.ping;
  }
  ASSERT_TRUE(reported);
  // Still none answered.
  rig.endpoint_.GetNetworkStats(&stats);
  EXPECT_EQ(stats.ping, -1);
  // An answer within the same millisecond is a measure of 0, not "none".
  UdpProtocolMsg reply = rig.FromPeer(kMsgQualityReply);
  reply.ping = sent_at;
  rig.SendToLocal(reply);
  rig.endpoint_.GetNetworkStats(&stats);
  EXPECT_EQ(stats.ping, 0);
  rig.hub_.Advance(40);
  reply = rig.FromPeer(kMsgQualityReply);
  // Echoes the same sending time again, now 40 ms old, so the newer reply replaces the measured 0
  // with 40.
  reply.ping = sent_at;
  rig.SendToLocal(reply);
  rig.endpoint_.GetNetworkStats(&stats);
  EXPECT_EQ(stats.ping, 40);
}

TEST(RollbackEndpoint, InputOfAnotherSizeIsRefusedAndAppliesNothing) {
  EndpointRig rig;
  rig.Synchronize();
  UdpProtocolMsg input = rig.FromPeer(kMsgInput);
  input.start_frame = 0;
  input.input_size = 3;  // the link carries 4
  input.ack_frame = -1;
  BitWriter writer(input.bits, 64);
  FrameInput zero;
  zero.size = 3;
  FrameInput one = zero;
  // Bit 20 lies within the 24 bits of a 3-byte input, so the frame is well formed for its own size
  // and only the mismatch with the link is wrong.
  one.SetBit(20, true);
  ASSERT_TRUE(EncodeFrame(writer, zero, one));
  input.num_bits = static_cast<uint16_t>(writer.position());
  rig.SendToLocal(input);
  // The replies in Synchronize() left this true, so false here comes from the refused input.
  EXPECT_FALSE(rig.last_handled_);
  EXPECT_EQ(rig.endpoint_.rejected_inputs(), 1);
  EXPECT_TRUE(rig.Events().empty());
}

TEST(RollbackEndpoint, InputFramesAreTakenOnceInOrderAndAcknowledged) {
  EndpointRig rig;
  rig.Synchronize();
  FrameInput frames[3];
  for (int i = 0; i < 3; ++i) {
    frames[i].size = 4;
    frames[i].frame = i;
    frames[i].SetBit(i * 5, true);
  }
  // Builds an input message for the frames first to last. Each frame is encoded as the change from
  // the one before it, so a message starting at 1 uses frame 0 as its reference, and one starting
  // at 0 uses an all-zero input.
  auto message = [&](int first, int last) {
    UdpProtocolMsg msg = rig.FromPeer(kMsgInput);
    msg.start_frame = first;
    msg.input_size = 4;
    msg.ack_frame = -1;
    BitWriter writer(msg.bits, 1024);
    FrameInput reference;
    reference.size = 4;
    if (first > 0) reference = frames[first - 1];
    for (int f = first; f <= last; ++f) {
      EXPECT_TRUE(EncodeFrame(writer, reference, frames[f]));
      reference = frames[f];
    }
    msg.num_bits = static_cast<uint16_t>(writer.position());
    return msg;
  };
  rig.SendToLocal(message(0, 1));
  rig.SendToLocal(message(0, 2));  // a resend that overlaps
  rig.SendToLocal(message(1, 2));  // a duplicate
  std::vector<int32_t> taken;
  for (const EndpointEvent& e : rig.Events()) {
    ASSERT_EQ(e.type, EndpointEvent::kInput);
    EXPECT_TRUE(e.input.Equal(frames[e.input.frame]));
    taken.push_back(e.input.frame);
  }
  // The first message gives frames 0 and 1, the overlapping one adds only 2, and the duplicate
  // adds nothing.
  EXPECT_EQ(taken, (std::vector<int32_t>{0, 1, 2}));
  rig.endpoint_.SendInputAck();
  const std::vector<UdpProtocolMsg> sent = rig.Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().type, kMsgInputAck);
  // The acknowledgement names the newest frame taken, and the duplicate does not move it.
  EXPECT_EQ(sent.back().ack_frame, 2);
}

}  // namespace
}  // namespace rollback
