// The backends an online test run puts in front of its link: the shaped
// link (loss and delay on what this side sends), the peer group (one
// member per peer) and a UDP peer named by its id alone that connects in.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace storefront {
namespace {

// Three tests put a backend under a Client and check what reaches the other side through the
// ordinary send, poll and read calls. The first two join their clients through an in-memory hub,
// and the third uses real UDP sockets on 127.0.0.1. Each backend is moved into its Client, so a
// test that needs the backend later keeps a raw pointer taken before the move. Polling matters
// even where its result is ignored, because the sending side is polled to get its packets moving.
constexpr uint64_t kShapedA = 0x0110000100000D01ull;
constexpr uint64_t kShapedB = 0x0110000100000D02ull;
constexpr uint64_t kShapedC = 0x0110000100000D03ull;

// Counts packets by reading until the channel is empty. A failed read also ends the loop, so a
// packet too large for the 64-byte buffer would cut the count short; the tests here send one byte
// each.
int32_t DrainChannel(Client& client, int32_t channel) {
  int32_t n = 0;
  uint8_t buffer[64];
  uint32_t size = 0;
  uint64_t sender = 0;
  while (client.IsP2PPacketAvailable(&size, channel) && client.ReadP2PPacket(buffer, sizeof buffer, &size, &sender, channel)) {
    ++n;
  }
  return n;
}

TEST(StorefrontShapedLink, LosesItsShareOfUnreliablePacketsAndDelaysTheRest) {
  LocalHub hub;
  int64_t now = 0;
  LinkConditions shape;
  shape.loss_percent = 20;
  shape.delay_ms = 100;
  // The clock is a lambda over the local variable now, so the test moves time by assignment and
  // never sleeps. Since now is declared before the client that owns the link, it outlives the
  // lambda's reference.
  auto shaped = std::make_unique<ShapedLinkBackend>(hub.MakeBackend(kShapedA), shape, 9, [&now] { return now; });
  ShapedLinkBackend* link = shaped.get();
  Client a(std::move(shaped));
  Client b(hub.MakeBackend(kShapedB));
  ASSERT_TRUE(a.Init({}));
  ASSERT_TRUE(b.Init({}));
  b.AcceptP2PSessionWithUser(kShapedA);
  const uint8_t byte = 7;
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(a.SendP2PPacket(kShapedB, &byte, 1, P2PSend::kUnreliable, 1));
  ASSERT_TRUE(a.SendP2PPacket(kShapedB, &byte, 1, P2PSend::kReliable, 10));
  EXPECT_EQ(DrainChannel(b, 1), 0) << "nothing leaves before its delay";
  now = 99;
  uint32_t size = 0;
  // Polled for its side effect: a's link gets a turn at time 99, one millisecond short of the 100
  // ms delay, so b must still find nothing.
  a.IsP2PPacketAvailable(&size, 1);
  EXPECT_EQ(DrainChannel(b, 1), 0);
  now = 100;
  a.IsP2PPacketAvailable(&size, 1);
  const int32_t arrived = DrainChannel(b, 1);
  // Every unreliable packet must be accounted for, as either arrived or lost. At 20 percent of
  // 1000 about 200 should be lost, and the bounds leave 50 either way.
  EXPECT_EQ(arrived + link->lost(), 1000);
  EXPECT_GT(link->lost(), 150);
  EXPECT_LT(link->lost(), 250);
  EXPECT_EQ(DrainChannel(b, 10), 1) << "reliable packets are delayed, never lost";
}

TEST(StorefrontPeerGroup, EachPeersPacketsGoThroughItsOwnMember) {
  LocalHub hub;
  auto group = std::make_unique<PeerGroupBackend>();
  group->Add(kShapedB, hub.MakeBackend(kShapedA));
  // This member has an id of its own, so c knows a as kShapedA + 100 and must accept and answer
  // that id, while b uses kShapedA.
  group->Add(kShapedC, hub.MakeBackend(kShapedA + 100));
  Client a(std::move(group));
  Client b(hub.MakeBackend(kShapedB));
  Client c(hub.MakeBackend(kShapedC));
  ASSERT_TRUE(a.Init({}) && b.Init({}) && c.Init({}));
  EXPECT_EQ(a.UserId(), kShapedA);
  // The members have talked with their peers before: packets are taken
  // without a session request.
  EXPECT_TRUE(a.AcceptP2PSessionWithUser(kShapedB));
  EXPECT_TRUE(a.AcceptP2PSessionWithUser(kShapedC));
  b.AcceptP2PSessionWithUser(kShapedA);
  c.AcceptP2PSessionWithUser(kShapedA + 100);
  const uint8_t byte = 1;
  ASSERT_TRUE(a.SendP2PPacket(kShapedB, &byte, 1, P2PSend::kReliable, 1));
  ASSERT_TRUE(a.SendP2PPacket(kShapedC, &byte, 1, P2PSend::kReliable, 1));
  ASSERT_TRUE(a.SendP2PPacket(kShapedC, &byte, 1, P2PSend::kReliable, 1));
  EXPECT_FALSE(a.SendP2PPacket(0x999, &byte, 1, P2PSend::kReliable, 1)) << "no member for that peer";
  EXPECT_EQ(DrainChannel(b, 1), 1);
  EXPECT_EQ(DrainChannel(c, 1), 2) << "both of c's packets went through the member named for it";
  ASSERT_TRUE(b.SendP2PPacket(kShapedA, &byte, 1, P2PSend::kReliable, 2));
  ASSERT_TRUE(c.SendP2PPacket(kShapedA + 100, &byte, 1, P2PSend::kReliable, 2));
  // One reply came in through each member, and a single drain of the group's client collects both.
  EXPECT_EQ(DrainChannel(a, 2), 2);
}

TEST(StorefrontUdpPeer, PeerNamedByIdAloneIsTakenWhenItConnectsIn) {
  UdpPeerConfig named;
  named.local_user_id = kShapedA;
  named.bind_address = "127.0.0.1";
  named.peer_user_id = kShapedB;
  UdpPeerConfig unnamed = named;
  unnamed.local_user_id = kShapedB;
  unnamed.peer_user_id = kShapedA;
  auto a_owned = std::make_unique<UdpPeerBackend>(named);
  auto b_owned = std::make_unique<UdpPeerBackend>(unnamed);
  UdpPeerBackend* a_backend = a_owned.get();
  UdpPeerBackend* b_backend = b_owned.get();
  Client a(std::move(a_owned));
  Client b(std::move(b_owned));
  ASSERT_TRUE(a.Init({}) && b.Init({}));
  // Only the side with the smaller id knows where the other is.
  a_backend->SetPeer("127.0.0.1", b_backend->bound_port(), kShapedB);
  const uint8_t hello[2] = {4, 2};
  ASSERT_TRUE(a.SendP2PPacket(kShapedB, hello, 2, P2PSend::kReliable, 1));
  uint32_t size = 0;
  bool got = false;
  // Both sides are polled each round, since a has to keep working for its packet to reach b. The
  // wait is bounded at 3000 rounds with a 1 ms sleep in each.
  for (int i = 0; i < 3000 && !got; ++i) {
    a.IsP2PPacketAvailable(&size, 1);
    got = b.IsP2PPacketAvailable(&size, 1);
    if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(got);
  uint8_t buffer[8];
  uint64_t sender = 0;
  ASSERT_TRUE(b.ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 1));
  EXPECT_EQ(sender, kShapedA);
  EXPECT_TRUE(b_backend->IsConnected());
  // And back the other way, now that b knows a's address.
  ASSERT_TRUE(b.SendP2PPacket(kShapedA, hello, 2, P2PSend::kReliable, 1));
  // Without this reset got would still be true from the first wait, the loop would not run, and
  // the last check would pass without a reply.
  got = false;
  for (int i = 0; i < 3000 && !got; ++i) {
    b.IsP2PPacketAvailable(&size, 1);
    got = a.IsP2PPacketAvailable(&size, 1);
    if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(got);
}

}  // namespace
}  // namespace storefront
