// The packet ring and the reliable queue: wire bytes, the window, the
// resend list, loopback, and what a peer may not make it do.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "channel_test_link.h"
#include "online/net_packet_queue.h"
#include "online/net_packet_ring.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace queuetest {

using channeltest::LossyLink;
using channeltest::RecordingLink;

// Checks a reliable, ordered message queue between two peers, the sequence window it rests on, and
// the addressing and link beneath it. A push gives a message the next sequence, sends it and keeps
// it for resending until its acknowledgement comes; the receiving queue acknowledges the data it
// accepts and hands messages out strictly in sequence. Packets are built by hand or taken from a
// test link, parsed with ParseQueuePacket, and passed to OnData or OnAck. Configure and
// ResetForPeer come before the first push, since a queue without a peer refuses it.
constexpr uint64_t kMe = 0x0110000100000A01ull;
constexpr uint64_t kPeer = 0x0110000100000B02ull;
constexpr uint64_t kStranger = 0x0110000100000C03ull;

// The other fields keep their defaults, which matter too: NetPeer_Equals also compares the port.
PeerSource From(uint64_t id) {
  PeerSource s;
  s.sender = id;
  return s;
}

// Builds a packet with every number highest byte first: the kind at byte 0, the sender at 1 to 8,
// the queue at 9 and 10, the sequence at 11 to 14, then the payload. A payload of "AB" thus makes
// 17 bytes.
std::vector<uint8_t> DataPacket(uint64_t sender, uint16_t queue, uint32_t seq, const std::string& payload) {
  std::vector<uint8_t> p = {kPacketKindData};
  for (int s = 56; s >= 0; s -= 8) p.push_back(static_cast<uint8_t>(sender >> s));
  p.push_back(static_cast<uint8_t>(queue >> 8));
  p.push_back(static_cast<uint8_t>(queue));
  for (int s = 24; s >= 0; s -= 8) p.push_back(static_cast<uint8_t>(seq >> s));
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

// An acknowledgement is the same 15-byte header with another kind and no payload; ParseQueuePacket
// refuses one with a tail.
std::vector<uint8_t> AckPacket(uint64_t sender, uint16_t queue, uint32_t seq) {
  std::vector<uint8_t> p = DataPacket(sender, queue, seq, "");
  p[0] = kPacketKindAck;
  return p;
}

// A member queue to kPeer that records what it sends.
struct MemberQueue {
  MemberQueue() : link(kMe) {
    // The queue keeps using the link given here, so link is declared before queue and outlives it.
    queue.Configure(kMemberQueueId, kMemberQueueSlotBytes, kMemberQueueResendTicks, &link);
    queue.ResetForPeer(PeerInfoForId(kPeer));
  }
  // Parses a packet as from kPeer and hands it to the queue as the
  // receive thread would; false when the parse or the queue refused it.
  bool Deliver(const std::vector<uint8_t>& packet, uint64_t transport = kPeer) {
    QueuePacketHeader h;
    if (!ParseQueuePacket(packet.data(), static_cast<uint32_t>(packet.size()), transport, &h)) return false;
    // The parse lets only data and acknowledgements through, so whatever isn't data is an
    // acknowledgement.
    return h.kind == kPacketKindData ? queue.OnData(From(transport), h) : queue.OnAck(From(transport), h);
  }
  std::string Pop() {
    uint8_t out[kMemberQueueSlotBytes];
    const int32_t n = queue.PopReceived(out, sizeof out);
    return n < 0 ? "<none>" : std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
  }
  RecordingLink link;
  CNetPacketQueue queue;
};

bool Push(CNetPacketQueue& q, const std::string& s) {
  return q.PushSend(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
}

TEST(NetPacketRing, ClassifiesAgainstTheWindowAcrossTheWrap) {
  PacketRing ring;
  EXPECT_EQ(ring.count(), 8u);
  EXPECT_EQ(ring.window_low(), -4);
  // The window runs from minus half the slot count to half of it less one: -4 to 3 for 8 slots,
  // -64 to 63 for 128.
  EXPECT_EQ(ring.window_high(), 3);
  ring.Init(128, 16);
  EXPECT_EQ(ring.window_low(), -64);
  EXPECT_EQ(ring.window_high(), 63);
  // Move the next sequence to just below the wrap.
  for (int i = 0; i < 10; ++i) ring.Advance();
  // Ten advances from 0 leave n at 10, so n - 64 wraps round to 0xFFFFFFCA. The ring must go by
  // the signed distance from n, not by comparing the raw numbers.
  const uint32_t n = ring.sequence();
  struct Case {
    uint32_t seq;
    PacketClass want;
  } cases[] = {{n, kPacketNext},          {n + 1, kPacketAhead},     {n + 63, kPacketAhead},
               {n + 64, kPacketOutside},  {n - 1, kPacketBehind},    {n - 64, kPacketBehind},
               {n - 65, kPacketOutside},  {n + 0x80000000u, kPacketOutside}};
  for (const Case& c : cases) EXPECT_EQ(ring.Classify(c.seq), c.want) << c.seq - n;

  PacketRing wrapped;
  wrapped.Init(128, 16);
  for (uint32_t i = 0; i < 3; ++i) wrapped.Advance();
  // The next sequence is 3, and 0xFFFFFFFF less 3 is -4 as a signed distance, well inside the
  // window.
  EXPECT_EQ(wrapped.Classify(0xFFFFFFFFu), kPacketBehind) << "behind across the wrap";
}

TEST(NetPacketRing, StoreKeepsTheFirstCopyAndRefusesWhatDoesNotFit) {
  PacketRing ring;
  ring.Init(128, 4);
  const uint8_t a[] = {1, 2, 3}, b[] = {9, 9, 9}, big[] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(ring.Store(5, a, 3));
  // A duplicate counts as a success although its bytes are dropped.
  EXPECT_TRUE(ring.Store(5, b, 3));
  EXPECT_EQ(ring.At(5)->buffer[0], 1) << "the first copy stays";
  EXPECT_FALSE(ring.Store(6, big, 5)) << "more than a slot";
  // The next sequence is still 0, so 64 is one past the window's upper end of 63.
  EXPECT_FALSE(ring.Store(64, a, 3)) << "outside the window";
  EXPECT_FALSE(ring.HeadReady());
  EXPECT_TRUE(ring.Store(0, a, 3));
  EXPECT_TRUE(ring.HeadReady());
  // Clears the head and also slot 5, which was stored ahead of the gap.
  ring.ClearRange();
  EXPECT_FALSE(ring.HeadReady());
  EXPECT_FALSE(ring.At(5)->used);
}

TEST(NetPacketQueue, AMessageGoesOutWithItsHeaderAndItsAckIsFifteenBytes) {
  MemberQueue sender;
  ASSERT_TRUE(Push(sender.queue, "AB"));
  ASSERT_EQ(sender.link.sent.size(), 1u);
  // Spelled out byte by byte, so the wire format is held to fixed values and not to the DataPacket
  // helper: kind, eight sender bytes, queue 1, sequence 0, then "AB".
  const std::vector<uint8_t> want = {0xFF, 0x01, 0x10, 0x00, 0x01, 0x00, 0x00, 0x0A, 0x01, 0x00,
                                     0x01, 0x00, 0x00, 0x00, 0x00, 0x41, 0x42};
  EXPECT_EQ(sender.link.sent[0].bytes, want);
  EXPECT_EQ(sender.link.sent[0].to, kPeer);
  EXPECT_EQ(sender.queue.resend_count(), 1);

  // The other side: its queue's peer is the sender.
  RecordingLink back(kPeer);
  CNetPacketQueue receiver;
  receiver.Configure(kMemberQueueId, kMemberQueueSlotBytes, kMemberQueueResendTicks, &back);
  receiver.ResetForPeer(PeerInfoForId(kMe));
  QueuePacketHeader h;
  // Parsed as coming from kMe, which has to agree with both the sender in the header and the
  // receiver's peer.
  ASSERT_TRUE(ParseQueuePacket(want.data(), static_cast<uint32_t>(want.size()), kMe, &h));
  EXPECT_TRUE(receiver.OnData(From(kMe), h));
  ASSERT_EQ(back.sent.size(), 1u);
  EXPECT_EQ(back.sent[0].bytes, AckPacket(kPeer, kMemberQueueId, 0));
  EXPECT_EQ(back.sent[0].bytes.size(), 15u);
  uint8_t out[kMemberQueueSlotBytes];
  EXPECT_EQ(receiver.PopReceived(out, sizeof out), 2);
  EXPECT_EQ(std::memcmp(out, "AB", 2), 0);
  EXPECT_EQ(receiver.PopReceived(out, sizeof out), -1);

  // The acknowledgement goes back by hand and takes sequence 0 off the resend list.
  EXPECT_TRUE(sender.Deliver(back.sent[0].bytes));
  EXPECT_EQ(sender.queue.resend_count(), 0);
}

TEST(NetPacketQueue, TheSixtyThirdUnacknowledgedPushIsRefusedUntilAnAckComes) {
  MemberQueue q;
  for (int i = 0; i < kResendEntries; ++i) ASSERT_TRUE(Push(q.queue, "m" + std::to_string(i))) << i;
  EXPECT_FALSE(Push(q.queue, "one too many"));
  EXPECT_EQ(q.link.sent.size(), static_cast<size_t>(kResendEntries)) << "a refused push sends nothing";
  // Frees the entry for message 7 alone. Acknowledgements are not cumulative, so 0 to 6 stay
  // listed, as the count below shows.
  EXPECT_TRUE(q.Deliver(AckPacket(kPeer, kMemberQueueId, 7)));
  EXPECT_TRUE(q.Deliver(AckPacket(kPeer, kMemberQueueId, 7))) << "an ack seen twice changes nothing more";
  EXPECT_EQ(q.queue.resend_count(), kResendEntries - 1);
  EXPECT_TRUE(Push(q.queue, "now"));
  EXPECT_FALSE(Push(q.queue, "full again"));
}

TEST(NetPacketQueue, AnOldUnacknowledgedMessageKeepsItsSlot) {
  // Everything but message 0 is acknowledged: the queue stops once message
  // 0 is a window behind, and its resend is still message 0.
  MemberQueue q;
  int pushed = 0;
  // Message 0 is left unacknowledged and each later one is answered at once, so the resend list
  // stays nearly empty and can't be what stops the pushes. The limit of 200 only ends the loop if
  // nothing does.
  while (pushed < 200 && Push(q.queue, "x" + std::to_string(pushed))) {
    if (pushed > 0) q.Deliver(AckPacket(kPeer, kMemberQueueId, static_cast<uint32_t>(pushed)));
    ++pushed;
  }
  // Sequences 0 to 63 went out; 64 would be a full window away from message 0 and is refused.
  EXPECT_EQ(pushed, 64);
  q.link.sent.clear();
  // One whole interval of ticks brings exactly one resend, as only message 0 is still waiting.
  for (int t = 0; t < kMemberQueueResendTicks; ++t) q.queue.TickResend();
  ASSERT_EQ(q.link.sent.size(), 1u);
  EXPECT_EQ(q.link.sent[0].bytes, DataPacket(kMe, kMemberQueueId, 0, "x0"));
  q.Deliver(AckPacket(kPeer, kMemberQueueId, 0));
  EXPECT_TRUE(Push(q.queue, "free"));
}

TEST(NetPacketQueue, MessagesLeaveInOrderAndDuplicatesAreAckedNotStored) {
  MemberQueue q;
  EXPECT_TRUE(q.Deliver(DataPacket(kPeer, 1, 0, "zero")));
  EXPECT_TRUE(q.Deliver(DataPacket(kPeer, 1, 2, "two")));
  EXPECT_TRUE(q.Deliver(DataPacket(kPeer, 1, 3, "three")));
  // The second copy has other text, so the later pop shows which of the two was kept.
  EXPECT_TRUE(q.Deliver(DataPacket(kPeer, 1, 3, "THREE")));
  EXPECT_EQ(q.Pop(), "zero");
  EXPECT_EQ(q.Pop(), "<none>") << "a gap blocks what follows";
  EXPECT_FALSE(q.queue.head_ready());
  EXPECT_TRUE(q.Deliver(DataPacket(kPeer, 1, 1, "one")));
  EXPECT_TRUE(q.queue.head_ready());
  // Already handed out, yet acknowledged again, because the sender may have missed the first
  // answer and would go on resending.
  EXPECT_TRUE(q.Deliver(DataPacket(kPeer, 1, 0, "zero again")));
  EXPECT_EQ(q.Pop(), "one");
  EXPECT_EQ(q.Pop(), "two");
  EXPECT_EQ(q.Pop(), "three") << "the first copy of a duplicate stays";
  EXPECT_EQ(q.Pop(), "<none>");
  // Every packet in the window was acknowledged, the late duplicate too.
  std::vector<uint32_t> acked;
  // Byte 14 is the lowest byte of the sequence, enough to identify these small numbers.
  for (const auto& p : q.link.sent) acked.push_back(p.bytes[14]);
  EXPECT_EQ(acked, (std::vector<uint32_t>{0, 2, 3, 3, 1, 0}));

  // Expected is now 4: 4 + 63 is taken, 4 + 64 and 4 - 65 get no answer.
  q.link.sent.clear();
  EXPECT_TRUE(q.Deliver(DataPacket(kPeer, 1, 4 + 63, "far")));
  EXPECT_EQ(q.link.sent.size(), 1u);
  EXPECT_TRUE(q.Deliver(DataPacket(kPeer, 1, 4 + 64, "too far")));
  // Wraps to 0xFFFFFFC3, a distance of -65 from 4 and one below the window's lower end. Deliver
  // still returns true, since the packet is the peer's own.
  EXPECT_TRUE(q.Deliver(DataPacket(kPeer, 1, 4u - 65u, "too old")));
  EXPECT_EQ(q.link.sent.size(), 1u) << "outside the window: no acknowledgement, the sender resends later";
}

TEST(NetPacketQueue, ResendsComeEveryIntervalAndTheirCountStopsAt255) {
  for (const auto& [id, interval] : {std::pair{kSessionQueueId, kSessionQueueResendTicks},
                                     std::pair{kMemberQueueId, kMemberQueueResendTicks}}) {
    RecordingLink link(kMe);
    CNetPacketQueue q;
    q.Configure(id, kSessionQueueSlotBytes, interval, &link);
    q.ResetForPeer(PeerInfoForId(kPeer));
    ASSERT_TRUE(Push(q, "hi"));
    for (int t = 1; t <= 3 * interval; ++t) {
      q.TickResend();
      // The first send plus one for each full interval: 2, 3 and 4 packets at the ends of the
      // first three, and nothing new in between.
      EXPECT_EQ(link.sent.size(), 1u + static_cast<size_t>(t / interval)) << "tick " << t;
    }
    EXPECT_EQ(link.sent.back().bytes, link.sent.front().bytes);
    // Makes 303 resends in all. A byte that wrapped would read 47, so 255 shows that the count
    // holds at its top.
    for (int t = 0; t < 300 * interval; ++t) q.TickResend();
    ResendEntry e;
    ASSERT_TRUE(q.FindResend(0, &e));
    EXPECT_EQ(e.resend_count, 255);
  }
}

TEST(NetPacketQueue, WhatIsNotThePeersOrDoesNotFitIsDroppedUnanswered) {
  MemberQueue q;
  // The 497 payload bytes and the 15 of the header make 512.
  const std::string longest(q.queue.max_payload(), 'a');
  ASSERT_EQ(longest.size(), 497u);
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    uint64_t transport;
    bool parses;
    // What OnData returns, which is looked at only when the packet parses. The oversize packet is
    // the peer's own and gives true, but is neither stored nor acknowledged.
    bool ours;
  } cases[] = {
      {"a short header", [] {
         auto p = DataPacket(kPeer, 1, 0, "");
         p.pop_back();
         return p;
       }(), kPeer, false, false},
      {"a payload past the slot", DataPacket(kPeer, 1, 0, longest + "b"), kPeer, true, true},
      {"a stranger", DataPacket(kStranger, 1, 0, "x"), kStranger, true, false},
      {"a header naming the peer from a stranger", DataPacket(kPeer, 1, 0, "x"), kStranger, false, false},
      {"another queue id", DataPacket(kPeer, 2, 0, "x"), kPeer, true, false},
      {"an ack with a tail", [] {
         auto p = AckPacket(kPeer, 1, 0);
         p.push_back(0);
         return p;
       }(), kPeer, false, false},
      {"another kind", [] {
         auto p = DataPacket(kPeer, 1, 0, "x");
         p[0] = 253;
         return p;
       }(), kPeer, false, false},
  };
  for (const Case& c : cases) {
    QueuePacketHeader h;
    const bool parsed = ParseQueuePacket(c.packet.data(), static_cast<uint32_t>(c.packet.size()), c.transport, &h);
    EXPECT_EQ(parsed, c.parses) << c.what;
    if (parsed) {
      EXPECT_EQ(q.queue.OnData(From(c.transport), h), c.ours) << c.what;
    }
  }
  EXPECT_TRUE(q.link.sent.empty()) << "nothing was acknowledged";
  EXPECT_EQ(q.Pop(), "<none>");
  // The refused packets used sequence 0 as well, so this one could be stored and popped only if
  // none of them had taken the slot.
  EXPECT_TRUE(q.Deliver(DataPacket(kPeer, 1, 0, longest)));
  EXPECT_EQ(q.Pop(), longest) << "the longest payload fits";
  EXPECT_FALSE(Push(q.queue, longest + "b")) << "nor is an oversize message sent";
}

TEST(NetPacketQueue, LoopbackFillsTheForwardWindowAndResetStartsAtZero) {
  MemberQueue q;
  // PushReceived puts messages straight into the receive ring at sequences 0 to 63, the forward
  // half of the window; the next would be 64 away from the head.
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(q.queue.PushReceived(reinterpret_cast<const uint8_t*>("L"), 1)) << i;
  EXPECT_FALSE(q.queue.PushReceived(reinterpret_cast<const uint8_t*>("L"), 1));
  EXPECT_EQ(q.Pop(), "L");
  EXPECT_TRUE(q.link.sent.empty()) << "loopback touches no network";

  ASSERT_TRUE(Push(q.queue, "a"));
  ASSERT_TRUE(Push(q.queue, "b"));
  // Drops the two unacknowledged sends and the 63 loopback messages not yet popped.
  q.queue.ResetForPeer(PeerInfoForId(kPeer));
  EXPECT_EQ(q.queue.resend_count(), 0);
  EXPECT_EQ(q.Pop(), "<none>");
  q.link.sent.clear();
  ASSERT_TRUE(Push(q.queue, "c"));
  EXPECT_EQ(q.link.sent[0].bytes, DataPacket(kMe, 1, 0, "c")) << "the first after a reset carries sequence 0";
  q.queue.Reset();
  EXPECT_FALSE(Push(q.queue, "d")) << "no peer after a plain reset";
}

TEST(NetPacketQueue, UnsequencedPacketsGoOutOnceAndParseBack) {
  MemberQueue q;
  ASSERT_TRUE(q.queue.SendUnsequenced(reinterpret_cast<const uint8_t*>("hey"), 3));
  ASSERT_EQ(q.link.sent.size(), 1u);
  const std::vector<uint8_t>& p = q.link.sent[0].bytes;
  // Ten header bytes and three of payload. There is no sequence, so nothing can be acknowledged or
  // resent.
  EXPECT_EQ(p.size(), 13u);
  EXPECT_EQ(p[0], kPacketKindPlain);
  EXPECT_EQ(p[1], 0);
  uint64_t sender = 0;
  const uint8_t* payload = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(ParsePlainPacket(p.data(), 13, kMe, &sender, &payload, &length));
  EXPECT_EQ(sender, kMe);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload), length), "hey");
  EXPECT_FALSE(ParsePlainPacket(p.data(), 13, kStranger, &sender, &payload, &length));
  // Nine bytes are fewer than the header alone.
  EXPECT_FALSE(ParsePlainPacket(p.data(), 9, kMe, &sender, &payload, &length));
  for (int t = 0; t < 20; ++t) q.queue.TickResend();
  EXPECT_EQ(q.link.sent.size(), 1u) << "never resent";
}

// Two queues over a poor link both ways: every message once, in order.
TEST(NetPacketQueue, APoorLinkDeliversEveryMessageOnceInOrder) {
  LossyLink ab(kMe, 11, 10, 10, 10), ba(kPeer, 12, 10, 10, 10);
  CNetPacketQueue a, b;
  a.Configure(kSessionQueueId, kSessionQueueSlotBytes, kSessionQueueResendTicks, &ab);
  b.Configure(kSessionQueueId, kSessionQueueSlotBytes, kSessionQueueResendTicks, &ba);
  a.ResetForPeer(PeerInfoForId(kPeer));
  b.ResetForPeer(PeerInfoForId(kMe));
  // Moves the link on a step and hands whatever arrived to the other queue. Answers go out on that
  // queue's own link, so the one being emptied doesn't fill up again while the loop runs.
  auto carry = [](LossyLink& link, CNetPacketQueue& to) {
    link.Step();
    while (!link.wire.empty()) {
      const auto p = link.wire.front();
      link.wire.pop_front();
      QueuePacketHeader h;
      if (!ParseQueuePacket(p.bytes.data(), static_cast<uint32_t>(p.bytes.size()), link.LocalId(), &h)) continue;
      if (h.kind == kPacketKindData) {
        to.OnData(From(link.LocalId()), h);
      } else {
        to.OnAck(From(link.LocalId()), h);
      }
    }
  };
  constexpr uint32_t kCount = 3000;
  uint32_t next_send = 0, next_want = 0;
  // The step limit ends the loop if the queues stall, and the count check at the end then fails.
  for (int step = 0; step < 100000 && next_want < kCount; ++step) {
    for (int k = 0; k < 4 && next_send < kCount; ++k) {
      uint8_t m[4] = {static_cast<uint8_t>(next_send >> 24), static_cast<uint8_t>(next_send >> 16),
                      static_cast<uint8_t>(next_send >> 8), static_cast<uint8_t>(next_send)};
      // A refused push leaves next_send as it is, so the same number is tried again in the next
      // step once acknowledgements have made room.
      if (!a.PushSend(m, 4)) break;
      ++next_send;
    }
    a.TickResend();
    // Data travels before acknowledgements, so an answer to what arrived can get back within the
    // same step.
    carry(ab, b);
    carry(ba, a);
    uint8_t out[kSessionQueueSlotBytes];
    int32_t n;
    while ((n = b.PopReceived(out, sizeof out)) >= 0) {
      ASSERT_EQ(n, 4);
      const uint32_t v = static_cast<uint32_t>(out[0]) << 24 | out[1] << 16 | out[2] << 8 | out[3];
      // Each number must be exactly the next one wanted, which rules out a lost, repeated or
      // reordered message at once.
      ASSERT_EQ(v, next_want);
      ++next_want;
    }
  }
  EXPECT_EQ(next_want, kCount);
}

TEST(PeerPacket, AddressesFromAHandleNoLongerMatchAfterARefill) {
  MemberHandle h{kPeer, 7, 3};
  PeerAddress a;
  PeerPacketHeader_Init(&a, h, 2);
  EXPECT_EQ(a.length, 24);
  EXPECT_EQ(a.family, 2);
  EXPECT_EQ(a.port, 3);
  EXPECT_EQ(a.peer_id, kPeer);
  EXPECT_TRUE(PeerAddress_MatchesHandle(a, h));
  MemberHandle refilled = h;
  // The peer is the same and only the generation moves from 7 to 8, so matching by id alone would
  // let the old address pass.
  refilled.generation = 8;
  EXPECT_FALSE(PeerAddress_MatchesHandle(a, refilled));
  PeerAddress copy;
  PeerAddress_CopyWithPort(&copy, a, 9);
  // The copy changes the virtual port and keeps the generation, so it still belongs to the handle.
  EXPECT_TRUE(PeerAddress_MatchesHandle(copy, h));
  EXPECT_EQ(copy.virtual_port, 9);
  PeerAddress set;
  PeerAddress_Set(&set, 0x1234, 1);
  // Reads the bytes as they lie in memory, because comparing the value would depend on the
  // machine's byte order.
  const uint8_t* port = reinterpret_cast<const uint8_t*>(&set.port);
  EXPECT_EQ(port[0], 0x12) << "network order";
  EXPECT_EQ(set.address, 0u);

  PeerSocket s;
  PeerSocket_Init(&s);
  EXPECT_EQ(s.handle, -1);
  EXPECT_EQ(PeerSocket_Open(&s, 5810, 1), 0);
  // 0 is a valid open handle, which is why a closed socket holds -1.
  EXPECT_EQ(s.handle, 0);
  PeerSocket_Close(&s);
  EXPECT_EQ(s.handle, -1);
}

TEST(PeerPacket, ChannelZeroPacketsGoThroughTheStorefrontAndReadWithTheBuffersOwnRoom) {
  storefront::LocalHub hub;
  storefront::Client a(hub.MakeBackend(kMe)), b(hub.MakeBackend(kPeer));
  a.Init({});
  b.Init({});
  // Each side accepts the other first, so that packets can pass both ways.
  a.AcceptP2PSessionWithUser(kPeer);
  b.AcceptP2PSessionWithUser(kMe);
  StorefrontPeerLink link(a);
  EXPECT_EQ(link.LocalId(), kMe);
  EXPECT_EQ(link.SendPeerPacket(kPeer, nullptr, 4), kPeerSendNoData);
  const std::vector<uint8_t> big(kMaxGamePacketBytes + 1, 7);
  EXPECT_EQ(link.SendPeerPacket(kPeer, big.data(), static_cast<uint32_t>(big.size())), kPeerSendRefused)
      << "a refusal is told, not counted as sent";

  // A marker value that shows whether a read wrote the sender.
  uint64_t sender = 42;
  uint8_t buffer[16];
  EXPECT_EQ(ReadPeerPacket(b, &sender, buffer, sizeof buffer), 0u);
  EXPECT_EQ(sender, 42u) << "nothing read, sender untouched";
  const std::vector<uint8_t> hundred(100, 1);
  ASSERT_EQ(link.SendPeerPacket(kPeer, hundred.data(), 100), kPeerSendOk);
  ASSERT_EQ(link.SendPeerPacket(kPeer, reinterpret_cast<const uint8_t*>("ok"), 2), kPeerSendOk);
  // This read uses up the large packet, and the next one gets "ok". A return of 0 therefore
  // doesn't prove that nothing is waiting.
  EXPECT_EQ(ReadPeerPacket(b, &sender, buffer, sizeof buffer), 0u) << "larger than the buffer: dropped whole";
  EXPECT_EQ(sender, 42u);
  EXPECT_EQ(ReadPeerPacket(b, &sender, buffer, sizeof buffer), 2u);
  EXPECT_EQ(sender, kMe);
  EXPECT_EQ(std::memcmp(buffer, "ok", 2), 0);
  uint8_t other[8];
  // The last argument is the channel; the game reads channel 0.
  ASSERT_TRUE(b.SendP2PPacket(kMe, "x", 1, storefront::P2PSend::kUnreliable, 1));
  EXPECT_EQ(ReadPeerPacket(a, &sender, other, sizeof other), 0u) << "another channel is not the game's";
}

TEST(PeerPacket, MemberRecordsGiveTheQueueItsPeer) {
  SessionMemberInfo m;
  m.member_id = kPeer;
  NetPeerInfo info;
  CopyPeerInfo(m, &info);
  EXPECT_EQ(info.peer_id, kPeer);
  EXPECT_EQ(info.send_to, kPeer) << "no connected id yet: sent to the member";
  m.connected_id = kStranger;
  CopyPeerInfo(m, &info);
  EXPECT_EQ(info.send_to, kStranger);
  PeerSource src = From(kPeer);
  // Still matches by the member's id although sends now go to the connected one: peer_id says who
  // a packet is from, send_to where answers go.
  EXPECT_TRUE(NetPeer_Equals(info, src));
  src.port = 1;
  EXPECT_FALSE(NetPeer_Equals(info, src)) << "another port";
  ClearSessionMemberInfo(&info);
  // An id of 0 must not match a cleared record, or a source without a sender would pass as the
  // peer.
  EXPECT_FALSE(NetPeer_Equals(info, From(0))) << "a cleared record is nobody's";
}

}  // namespace queuetest
}  // namespace online
