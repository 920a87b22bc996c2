// Peer-to-peer packets through the in-process hub: channels, senders,
// capacities, session acceptance and the simulated link on a virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace storefront {
namespace {

// Sends packets and messages between clients joined by one in-process hub and checks what arrives,
// in what order and after which acceptance. Pair supplies two clients that have already accepted
// each other, and the tests about sessions build their own so that the request can be seen.
// Packets wait at the receiver by channel until read, and Drain empties one channel. Link settings
// apply to one direction, and their delays pass when a test advances the hub's clock, so no test
// sleeps.
constexpr uint64_t kA = 0x0110000100000A01ull;
constexpr uint64_t kB = 0x0110000100000B02ull;
constexpr uint64_t kC = 0x0110000100000C03ull;

// The hub is declared before the clients because members are built in that order and both backends
// come from it. It is also destroyed after them.
struct Pair {
  explicit Pair(uint64_t seed = 1) : hub(seed), a(hub.MakeBackend(kA)), b(hub.MakeBackend(kB)) {
    a.Init({});
    b.Init({});
    // Both sides have talked before: packets are taken without a request.
    a.AcceptP2PSessionWithUser(kB);
    b.AcceptP2PSessionWithUser(kA);
  }
  LocalHub hub;
  Client a;
  Client b;
};

// Counts up from the first value and wraps past 255: Bytes(8, 50) gives 50 to 57.
std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

// Reads every waiting packet of a channel: first byte of each.
std::vector<int> Drain(Client& c, int32_t channel) {
  std::vector<int> out;
  // A packet over 2048 bytes would make the read return false and end the loop early, so tests
  // that drain a channel send smaller ones.
  uint8_t buffer[2048];
  uint32_t size = 0;
  uint64_t sender = 0;
  while (c.ReadP2PPacket(buffer, sizeof buffer, &size, &sender, channel)) out.push_back(buffer[0]);
  return out;
}

TEST(StorefrontHub, ReliablePacketIsReadOnItsChannelOnlyWithTheSender) {
  Pair p;
  const std::vector<uint8_t> packet = Bytes(32, 1);
  ASSERT_TRUE(p.a.SendP2PPacket(kB, packet.data(), 32, P2PSend::kReliable, 10));
  uint32_t size = 0;
  EXPECT_FALSE(p.b.IsP2PPacketAvailable(&size, 11));
  // The sender's own queue stays empty: a packet waits at its receiver.
  EXPECT_FALSE(p.a.IsP2PPacketAvailable(&size, 10));
  ASSERT_TRUE(p.b.IsP2PPacketAvailable(&size, 10));
  EXPECT_EQ(size, 32u);
  uint8_t buffer[64] = {};
  uint64_t sender = 0;
  ASSERT_TRUE(p.b.ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 10));
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(sender, kA);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 32), packet);
  // The first read took the packet off the queue. The failed one sets size back to 0 from the 32
  // it held.
  EXPECT_FALSE(p.b.ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 10));
  EXPECT_EQ(size, 0u);
}

TEST(StorefrontHub, PacketLargerThanTheCapacityIsDroppedNotCut) {
  Pair p;
  const std::vector<uint8_t> big = Bytes(100, 1);
  const std::vector<uint8_t> next = Bytes(8, 50);
  p.a.SendP2PPacket(kB, big.data(), 100, P2PSend::kReliable, 10);
  p.a.SendP2PPacket(kB, next.data(), 8, P2PSend::kReliable, 10);
  // One byte more than the capacity of 16 passed below, so a write past the end would change the
  // last 0xEE.
  std::vector<uint8_t> buffer(17, 0xEE);
  uint32_t size = 0;
  uint64_t sender = 0;
  EXPECT_FALSE(p.b.ReadP2PPacket(buffer.data(), 16, &size, &sender, 10));
  // The failed read still tells the real size. The packet is gone all the same, so the next read
  // gets the 8 bytes behind it and does not stick on the large one.
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(buffer, std::vector<uint8_t>(17, 0xEE));  // nothing written
  ASSERT_TRUE(p.b.ReadP2PPacket(buffer.data(), 16, &size, &sender, 10));
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(buffer[0], 50);
  EXPECT_EQ(p.hub.counters().oversize_dropped, 1);
}

TEST(StorefrontHub, SendRefusals) {
  Pair p;
  const std::vector<uint8_t> packet = Bytes(kMaxUnreliablePacketBytes + 1, 0);
  EXPECT_FALSE(p.a.SendP2PPacket(kB, packet.data(), kMaxUnreliablePacketBytes + 1, P2PSend::kUnreliable, 1));
  // The same bytes that were just refused as unreliable: this size limit is not applied to
  // reliable packets.
  EXPECT_TRUE(p.a.SendP2PPacket(kB, packet.data(), kMaxUnreliablePacketBytes + 1, P2PSend::kReliable, 1));
  EXPECT_FALSE(p.a.SendP2PPacket(kC, packet.data(), 4, P2PSend::kReliable, 1));  // nobody there
  EXPECT_FALSE(p.a.SendP2PPacket(kA, packet.data(), 4, P2PSend::kReliable, 1));  // ourselves
  EXPECT_FALSE(p.a.SendP2PPacket(kB, packet.data(), 4, P2PSend::kReliable, -1));
  Client offline(MakeOfflineBackend());
  offline.Init({});
  // The offline backend has no peers, so a send that would pass on the hub is refused and nothing
  // waits to be read.
  EXPECT_FALSE(offline.SendP2PPacket(kB, packet.data(), 4, P2PSend::kReliable, 1));
  uint32_t size = 0;
  EXPECT_FALSE(offline.IsP2PPacketAvailable(&size, 1));
}

TEST(StorefrontHub, UnknownSenderWaitsForAcceptanceAndCloseDropsItsPackets) {
  LocalHub hub;
  // Neither side accepts the other here, unlike in Pair, so the first packet has to raise a
  // request.
  Client a(hub.MakeBackend(kA));
  Client c(hub.MakeBackend(kC));
  a.Init({});
  c.Init({});
  std::vector<uint64_t> requests;
  a.Subscribe(kP2PSessionRequest, [&](const CallbackData& d) { requests.push_back(d.user_id); });
  const uint8_t one = 1;
  c.SendP2PPacket(kA, &one, 1, P2PSend::kReliable, 0);
  uint32_t size = 0;
  EXPECT_FALSE(a.IsP2PPacketAvailable(&size, 0));
  EXPECT_TRUE(requests.empty());  // delivered only in the callback run
  a.RunCallbacks();
  EXPECT_EQ(requests, std::vector<uint64_t>{kC});
  // Polls again with the packet still waiting, which must not queue a second request.
  a.IsP2PPacketAvailable(&size, 0);
  a.RunCallbacks();
  EXPECT_EQ(requests.size(), 1u);  // asked once
  ASSERT_TRUE(a.AcceptP2PSessionWithUser(kC));
  // The packet sent before the acceptance was held and is now readable, without being sent again.
  EXPECT_EQ(Drain(a, 0), std::vector<int>{1});
  c.SendP2PPacket(kA, &one, 1, P2PSend::kReliable, 0);
  // This packet came from an accepted sender and was ready to read. Closing the session discards
  // it.
  ASSERT_TRUE(a.CloseP2PSessionWithUser(kC));
  EXPECT_TRUE(Drain(a, 0).empty());
}

TEST(StorefrontHub, FullLossDropsUnreliableButNotReliable) {
  Pair p;
  // The first field is the loss in percent, and 100 drops each unreliable packet sent from kA to
  // kB.
  p.hub.SetLink(kA, kB, {100, 0, 0, 0, 0});
  for (uint8_t i = 0; i < 10; ++i) {
    p.a.SendP2PPacket(kB, &i, 1, P2PSend::kUnreliable, 1);
    // Each send passes the address of the loop counter, so the expected 0 to 9 also show that the
    // bytes are taken at the send and not at the read.
    p.a.SendP2PPacket(kB, &i, 1, P2PSend::kReliable, 2);
  }
  EXPECT_TRUE(Drain(p.b, 1).empty());
  EXPECT_EQ(Drain(p.b, 2), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The other direction is a separate link.
  const uint8_t back = 42;
  p.b.SendP2PPacket(kA, &back, 1, P2PSend::kUnreliable, 1);
  EXPECT_EQ(Drain(p.a, 1), std::vector<int>{42});
}

TEST(StorefrontHub, DelayIsHonouredOnTheVirtualClock) {
  Pair p;
  // The second field is the delay, in the units that Advance takes. At 99 neither packet is there,
  // and one step more reaches 100 and releases both.
  p.hub.SetLink(kA, kB, {0, 100, 0, 0, 0});
  const uint8_t u = 1;
  const uint8_t r = 2;
  p.a.SendP2PPacket(kB, &u, 1, P2PSend::kUnreliable, 1);
  p.a.SendP2PPacket(kB, &r, 1, P2PSend::kReliable, 2);
  p.hub.Advance(99);
  uint32_t size = 0;
  EXPECT_FALSE(p.b.IsP2PPacketAvailable(&size, 1));
  EXPECT_FALSE(p.b.IsP2PPacketAvailable(&size, 2));
  p.hub.Advance(1);
  EXPECT_EQ(Drain(p.b, 1), std::vector<int>{1});
  EXPECT_EQ(Drain(p.b, 2), std::vector<int>{2});
}

// Sends the same 100 numbers on an unreliable and a reliable channel over a disturbed link. It
// checks the reliable ones itself and returns the unreliable ones in order of arrival, for the
// caller to judge.
std::vector<int> ReorderedRun(uint64_t seed) {
  Pair p(seed);
  p.hub.SetLink(kA, kB, {0, 20, 10, 30, 20});
  for (uint8_t i = 0; i < 100; ++i) {
    p.a.SendP2PPacket(kB, &i, 1, P2PSend::kUnreliable, 1);
    p.a.SendP2PPacket(kB, &i, 1, P2PSend::kReliable, 2);
    // One step for each pair of packets spreads the sends over time, so a later packet can
    // overtake an earlier one.
    p.hub.Advance(1);
  }
  // Runs far past the last send, so that packets still under way have arrived before the channels
  // are drained.
  p.hub.Advance(1000);
  std::vector<int> reliable = Drain(p.b, 2);
  std::vector<int> expected(100);
  for (int i = 0; i < 100; ++i) expected[i] = i;
  EXPECT_EQ(reliable, expected);  // reliable: once each, in order
  return Drain(p.b, 1);
}

TEST(StorefrontHub, ReorderAndDuplicationAreSeededAndSpareReliablePackets) {
  const std::vector<int> first = ReorderedRun(5);
  EXPECT_EQ(first, ReorderedRun(5));  // the same seed, the same network
  // 100 packets were sent, so a larger count can come from duplicates alone.
  EXPECT_GT(first.size(), 100u);      // duplicates
  EXPECT_FALSE(std::is_sorted(first.begin(), first.end()));
  std::vector<int> unique = first;
  std::sort(unique.begin(), unique.end());
  // std::unique removes neighbouring equals, so the copy is sorted first. The arrival order stays
  // untouched in first.
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  EXPECT_EQ(unique.size(), 100u);  // nothing lost
}

// Networking messages: a session of their own (asked for once with 1251,
// apart from the packets' accept), their own channels, up to the count asked.
TEST(StorefrontHub, MessagesWaitForTheirOwnSessionAndComeInOrder) {
  LocalHub hub;
  Client a(hub.MakeBackend(kA)), b(hub.MakeBackend(kB));
  ASSERT_TRUE(a.Init({}) && b.Init({}));
  int requests = 0;
  uint64_t asked_by = 0;
  b.Subscribe(kMessagesSessionRequest, [&](const CallbackData& d) {
    ++requests;
    asked_by = d.user_id;
  });
  // An identity is a type, a size and the user id. The rows below show that another type or size
  // is refused.
  const NetIdentity to_b{16, 8, kB};
  struct Bad {
    NetIdentity to;
    int32_t channel;
    uint32_t size;
    int32_t flags;
  };
  // One byte over the unreliable limit and really that long, so the oversized row names bytes that
  // exist.
  const std::vector<uint8_t> big(kMaxUnreliablePacketBytes + 1, 7);
  // Each row breaks one rule: the identity's type, its size, a channel below 0, a channel equal to
  // the count (the last valid one is kMessageChannels - 1), and the unreliable size.
  for (const Bad& bad : std::vector<Bad>{{{1, 8, kB}, 2, 4, kMessageSendReliable},
                                         {{16, 4, kB}, 2, 4, kMessageSendReliable},
                                         {to_b, -1, 4, kMessageSendReliable},
                                         {to_b, kMessageChannels, 4, kMessageSendReliable},
                                         {to_b, 2, kMaxUnreliablePacketBytes + 1, kMessageSendUnreliable}}) {
    EXPECT_EQ(a.messages().SendMessageToUser(bad.to, big.data(), bad.size, bad.flags, bad.channel), kResultInvalidParam)
        << bad.to.type << " " << bad.to.size << " " << bad.channel << " " << bad.size;
  }
  // The identity is well formed but no client has that id, which gives a different result from a
  // malformed call.
  EXPECT_EQ(a.messages().SendMessageToUser({16, 8, kC}, "x", 1, kMessageSendReliable, 2), kResultNoConnection);
  // Sending succeeds before the receiver has accepted anything. The three messages wait on its
  // side.
  for (const char* text : {"one", "two", "three"}) {
    ASSERT_EQ(a.messages().SendMessageToUser(to_b, text, static_cast<uint32_t>(std::strlen(text)),
                                             kMessageSendReliable, 2),
              kResultOk);
  }
  NetMessage got[8];
  EXPECT_EQ(b.messages().ReceiveMessagesOnChannel(2, got, 8), 0) << "no session yet";
  b.RunCallbacks();
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(asked_by, kA);
  EXPECT_EQ(b.messages().ReceiveMessagesOnChannel(2, got, 8), 0);
  b.RunCallbacks();
  EXPECT_EQ(requests, 1) << "asked once";
  uint32_t size = 0;
  b.AcceptP2PSessionWithUser(kA);
  // The packet session is accepted first, so this false cannot come from a missing acceptance: the
  // messages are in a separate queue although the channel number is the same.
  EXPECT_FALSE(b.IsP2PPacketAvailable(&size, 2)) << "messages are no peer-to-peer packets";
  ASSERT_TRUE(b.messages().AcceptSessionWithUser({16, 8, kA}));
  EXPECT_EQ(b.messages().ReceiveMessagesOnChannel(3, got, 8), 0) << "another channel";
  // Asks for two of the three waiting messages. The third must stay queued for the later call,
  // which has room for eight and gets one.
  ASSERT_EQ(b.messages().ReceiveMessagesOnChannel(2, got, 2), 2);
  EXPECT_EQ(std::string(got[0].data.begin(), got[0].data.end()), "one");
  EXPECT_EQ(std::string(got[1].data.begin(), got[1].data.end()), "two");
  EXPECT_EQ(got[0].sender, kA);
  EXPECT_EQ(got[1].channel, 2);
  ASSERT_EQ(b.messages().ReceiveMessagesOnChannel(2, got, 8), 1);
  EXPECT_EQ(std::string(got[0].data.begin(), got[0].data.end()), "three");
  // Closed: what waits from that user goes, and the next message asks again.
  ASSERT_EQ(a.messages().SendMessageToUser(to_b, "four", 4, kMessageSendReliable, 2), kResultOk);
  ASSERT_TRUE(b.messages().CloseSessionWithUser({16, 8, kA}));
  EXPECT_EQ(b.messages().ReceiveMessagesOnChannel(2, got, 8), 0);
  ASSERT_EQ(a.messages().SendMessageToUser(to_b, "five", 4, kMessageSendReliable, 2), kResultOk);
  EXPECT_EQ(b.messages().ReceiveMessagesOnChannel(2, got, 8), 0);
  b.RunCallbacks();
  // Closing also forgot that the user had been asked about, so "five" raises a second request
  // where the repeated poll above raised none.
  EXPECT_EQ(requests, 2);
}

}  // namespace
}  // namespace storefront
