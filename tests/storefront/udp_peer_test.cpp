// The UDP peer backend: two endpoints on 127.0.0.1 exchange reliable and
// unreliable packets, and a third is turned away; two more over a slow
// wire of the test's own. Bounded waits only.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace storefront {
namespace {

constexpr uint64_t kPeerA = 0x0110000100000A01ull;
constexpr uint64_t kPeerB = 0x0110000100000B02ull;
constexpr uint64_t kStranger = 0x0110000100000C03ull;

struct Endpoint {
  explicit Endpoint(uint64_t id, uint64_t peer) {
    UdpPeerConfig config;
    config.local_user_id = id;
    config.bind_address = "127.0.0.1";
    config.peer_user_id = peer;
    auto owned = std::make_unique<UdpPeerBackend>(config);
    backend = owned.get();
    client = std::make_unique<Client>(std::move(owned));
    ok = client->Init({});
  }
  UdpPeerBackend* backend = nullptr;
  std::unique_ptr<Client> client;
  bool ok = false;
};

// Polls until `done` or about two seconds have passed.
template <typename Done>
bool PumpUntil(std::vector<Endpoint*> endpoints, Done done) {
  for (int i = 0; i < 2000; ++i) {
    uint32_t size = 0;
    for (Endpoint* e : endpoints) e->client->IsP2PPacketAvailable(&size, 31);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A and B on 127.0.0.1, each told where the other is (under the pair's key
// when one is given), once both say they are connected; ok is false when
// either could not start or they did not connect within the pump's bound.
struct ConnectedPair {
  explicit ConnectedPair(const std::optional<PairKey>& key = std::nullopt) : a(kPeerA, kPeerB), b(kPeerB, kPeerA) {
    if (!a.ok || !b.ok) return;
    a.backend->SetPeer("127.0.0.1", b.backend->bound_port(), kPeerB, key);
    b.backend->SetPeer("127.0.0.1", a.backend->bound_port(), kPeerA, key);
    ok = PumpUntil({&a, &b}, [&] { return a.backend->IsConnected() && b.backend->IsConnected(); });
  }
  Endpoint a, b;
  bool ok = false;
};

TEST(StorefrontUdpPeer, TwoEndpointsExchangeReliableAndUnreliablePackets) {
  Endpoint a(kPeerA, kPeerB);
  Endpoint b(kPeerB, kPeerA);
  ASSERT_TRUE(a.ok && b.ok);
  ASSERT_NE(a.backend->bound_port(), 0);
  a.backend->SetPeer("127.0.0.1", b.backend->bound_port(), kPeerB);
  b.backend->SetPeer("127.0.0.1", a.backend->bound_port(), kPeerA);
  // Sent before the connection exists: kept until it does.
  const std::vector<uint8_t> reliable(32, 0x5A);
  ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, reliable.data(), 32, P2PSend::kReliable, 10));
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.backend->IsConnected() && b.backend->IsConnected(); }));

  uint32_t size = 0;
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client->IsP2PPacketAvailable(&size, 10); }));
  uint8_t buffer[64] = {};
  uint64_t sender = 0;
  EXPECT_FALSE(b.client->IsP2PPacketAvailable(&size, 11));
  ASSERT_TRUE(b.client->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 10));
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(sender, kPeerA);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 32), reliable);

  // Unreliable on loopback arrives; resend a few times in case one is lost.
  const uint8_t ping[3] = {1, 2, 3};
  bool got = false;
  for (int attempt = 0; attempt < 5 && !got; ++attempt) {
    ASSERT_TRUE(b.client->SendP2PPacket(kPeerA, ping, 3, P2PSend::kUnreliable, 1));
    got = PumpUntil({&a, &b}, [&] { return a.client->IsP2PPacketAvailable(&size, 1); });
  }
  ASSERT_TRUE(got);
  ASSERT_TRUE(a.client->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 1));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(sender, kPeerB);

  // Oversize for the reader: dropped, not cut.
  const std::vector<uint8_t> big(100, 7);
  ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, big.data(), 100, P2PSend::kReliable, 10));
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client->IsP2PPacketAvailable(&size, 10); }));
  EXPECT_FALSE(b.client->ReadP2PPacket(buffer, 16, &size, &sender, 10));
  EXPECT_EQ(size, 100u);
  EXPECT_FALSE(b.client->IsP2PPacketAvailable(&size, 10));

  // Only the configured peer may be addressed, and only on known channels.
  EXPECT_FALSE(a.client->SendP2PPacket(kStranger, ping, 3, P2PSend::kReliable, 10));
  EXPECT_FALSE(a.client->SendP2PPacket(kPeerB, ping, 3, P2PSend::kReliable, 32));
}

TEST(StorefrontUdpPeer, AStrangersPacketsAreDropped) {
  ConnectedPair pair;
  ASSERT_TRUE(pair.ok);
  Endpoint& a = pair.a;
  Endpoint& b = pair.b;
  // A third endpoint on the same machine connects to b and sends to it.
  Endpoint stranger(kStranger - 0x200, kPeerB);  // smaller id than b's: it starts the connection
  ASSERT_TRUE(stranger.ok);
  stranger.backend->SetPeer("127.0.0.1", b.backend->bound_port(), kPeerB);
  const uint8_t lie[4] = {9, 9, 9, 9};
  stranger.client->SendP2PPacket(kPeerB, lie, 4, P2PSend::kReliable, 10);
  ASSERT_TRUE(PumpUntil({&a, &b, &stranger}, [&] { return b.backend->strangers_dropped() > 0; }));
  uint32_t size = 0;
  for (int i = 0; i < 50; ++i) {
    PumpUntil({&a, &b, &stranger}, [] { return true; });
    EXPECT_FALSE(b.client->IsP2PPacketAvailable(&size, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(b.backend->IsConnected());
  // b still talks to a.
  const uint8_t hello = 1;
  ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, &hello, 1, P2PSend::kReliable, 10));
  ASSERT_TRUE(PumpUntil({&a, &b, &stranger}, [&] { return b.client->IsP2PPacketAvailable(&size, 10); }));
  uint8_t buffer[8] = {};
  uint64_t sender = 0;
  ASSERT_TRUE(b.client->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 10));
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(sender, kPeerA);
}

// A stranger's flood of random datagrams at a connected endpoint's port is
// dropped as it comes off the socket: the endpoint drains it all, counts it,
// and still hears its peer and stays connected.
TEST(StorefrontUdpPeer, AStrangersFloodIsDroppedAndThePeerStillHeard) {
  ConnectedPair pair;
  ASSERT_TRUE(pair.ok);
  Endpoint& a = pair.a;
  Endpoint& b = pair.b;
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(b.backend->bound_port());
  std::mt19937 random(8);
  uint8_t junk[128];
  int32_t sent = 0;
  for (int burst = 0; burst < 40; ++burst) {
    for (int i = 0; i < 500; ++i) {
      for (uint8_t& byte : junk) byte = static_cast<uint8_t>(random());
      if (sendto(fd, junk, 1 + random() % sizeof junk, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0)
        ++sent;
    }
    uint32_t size = 0;
    b.client->IsP2PPacketAvailable(&size, 10);
  }
  close(fd);
  uint32_t size = 0;
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.backend->strangers_dropped() >= sent * 9 / 10; }))
      << b.backend->strangers_dropped() << " of " << sent;
  EXPECT_TRUE(b.backend->IsConnected());
  const uint8_t hello = 2;
  ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, &hello, 1, P2PSend::kReliable, 10));
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client->IsP2PPacketAvailable(&size, 10); }));
}

// A port that waits for a peer it knows by id alone (a host's spectator
// port): a stranger's datagrams sent while it waits reach no reader; once
// the peer connects they count as a stranger's, and the first is named.
TEST(StorefrontUdpPeer, AStrangerAtAWaitingPortIsCountedAndNamedOnceThePeerComes) {
  Endpoint a(kPeerA, kPeerB);
  Endpoint b(kPeerB, kPeerA);  // the larger id: it waits to be connected to
  ASSERT_TRUE(a.ok && b.ok);
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(b.backend->bound_port());
  std::mt19937 random(3);
  uint8_t junk[64];
  constexpr int kSent = 20;  // below the rate a waiting port lets through
  for (int i = 0; i < kSent; ++i) {
    for (uint8_t& byte : junk) byte = static_cast<uint8_t>(random());
    ASSERT_GT(sendto(fd, junk, sizeof junk, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
  }
  sockaddr_in from{};
  socklen_t length = sizeof from;
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&from), &length), 0);
  uint32_t size = 0;
  PumpUntil({&b}, [] { return false; });
  EXPECT_FALSE(b.client->IsP2PPacketAvailable(&size, 10));
  EXPECT_EQ(b.backend->first_stranger(), "") << "nobody is a stranger before the peer is known";
  a.backend->SetPeer("127.0.0.1", b.backend->bound_port(), kPeerB);
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.backend->IsConnected() && b.backend->IsConnected(); }));
  EXPECT_EQ(b.backend->strangers_dropped(), kSent);
  EXPECT_EQ(b.backend->first_stranger(), "127.0.0.1:" + std::to_string(ntohs(from.sin_port)));
  EXPECT_EQ(a.backend->strangers_dropped(), 0);
  // Once known, the peer alone gets through.
  ASSERT_GT(sendto(fd, junk, sizeof junk, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
  close(fd);
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.backend->strangers_dropped() == kSent + 1; }));
  const uint8_t hello = 3;
  ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, &hello, 1, P2PSend::kReliable, 10));
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client->IsP2PPacketAvailable(&size, 10); }));
}

TEST(StorefrontUdpPeer, InitRefusesAPeerWithOurOwnId) {
  Endpoint self(kPeerA, kPeerA);
  EXPECT_FALSE(self.ok);
}

}  // namespace
}  // namespace storefront

namespace storefront {
namespace {

// With the pair's key, packets travel sealed and open on the other side with
// the sender the key belongs to, on the channel they were sent on.
TEST(StorefrontUdpPeer, SealedPacketsCrossWithTheKeysSender) {
  const PairKey key = MakePairKey();
  Endpoint a(kPeerA, kPeerB);
  Endpoint b(kPeerB, kPeerA);
  ASSERT_TRUE(a.ok && b.ok);
  a.backend->SetPeer("127.0.0.1", b.backend->bound_port(), kPeerB, key);
  b.backend->SetPeer("127.0.0.1", a.backend->bound_port(), kPeerA, key);
  const std::vector<uint8_t> signal(32, 0x21);
  ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, signal.data(), 32, P2PSend::kReliable, 20));
  ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, signal.data(), 8, P2PSend::kReliable, 11));
  uint32_t size = 0;
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client->IsP2PPacketAvailable(&size, 11); }));
  uint8_t buffer[64] = {};
  uint64_t sender = 0;
  ASSERT_TRUE(b.client->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 20));
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(sender, kPeerA);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 32), signal);
  ASSERT_TRUE(b.client->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 11));
  EXPECT_EQ(size, 8u);
  // The largest unreliable packet still goes in one piece.
  const std::vector<uint8_t> frame(kMaxUnreliablePacketBytes, 0x33);
  bool got = false;
  for (int attempt = 0; attempt < 5 && !got; ++attempt) {
    ASSERT_TRUE(b.client->SendP2PPacket(kPeerA, frame.data(), kMaxUnreliablePacketBytes, P2PSend::kUnreliable, 0));
    got = PumpUntil({&a, &b}, [&] { return a.client->IsP2PPacketAvailable(&size, 0); });
  }
  ASSERT_TRUE(got);
  std::vector<uint8_t> read(2000);
  ASSERT_TRUE(a.client->ReadP2PPacket(read.data(), 2000, &size, &sender, 0));
  EXPECT_EQ(size, kMaxUnreliablePacketBytes);
  EXPECT_EQ(sender, kPeerB);
  EXPECT_EQ(a.backend->unsealed_dropped(), 0);
  EXPECT_EQ(b.backend->unsealed_dropped(), 0);
}

// Someone at the peer's own address (a relay, a host behind the same NAT, a
// spoofer) without the pair's key: its datagrams get through the address
// check but none holds the pair's check, not even the transport's own, so
// it can neither connect nor send; every one is dropped and counted and no
// reader sees anything.
TEST(StorefrontUdpPeer, APeerAddressWithoutThePairKeyIsNotHeard) {
  Endpoint a(kPeerA, kPeerB);
  Endpoint b(kPeerB, kPeerA);
  ASSERT_TRUE(a.ok && b.ok);
  a.backend->SetPeer("127.0.0.1", b.backend->bound_port(), kPeerB, MakePairKey());
  b.backend->SetPeer("127.0.0.1", a.backend->bound_port(), kPeerA, MakePairKey());
  const uint8_t lie[16] = {7};
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(b.client->SendP2PPacket(kPeerA, lie, sizeof lie, P2PSend::kReliable, 10));
  EXPECT_FALSE(PumpUntil({&a, &b}, [&] { return a.backend->IsConnected() || b.backend->IsConnected(); }))
      << "a connection made without the key";
  EXPECT_GT(a.backend->unsealed_dropped() + b.backend->unsealed_dropped(), 0);
  uint32_t size = 0;
  EXPECT_FALSE(a.client->IsP2PPacketAvailable(&size, 10));
  // The same holds the other way, for unsealed datagrams at a sealing peer.
  Endpoint plain(kPeerB, kPeerA);
  ASSERT_TRUE(plain.ok);
  Endpoint sealed(kPeerA, kPeerB);
  ASSERT_TRUE(sealed.ok);
  sealed.backend->SetPeer("127.0.0.1", plain.backend->bound_port(), kPeerB, MakePairKey());
  plain.backend->SetPeer("127.0.0.1", sealed.backend->bound_port(), kPeerA);
  ASSERT_TRUE(plain.client->SendP2PPacket(kPeerA, lie, sizeof lie, P2PSend::kReliable, 10));
  EXPECT_FALSE(PumpUntil({&plain, &sealed}, [&] { return sealed.backend->IsConnected() || plain.backend->IsConnected(); }))
      << "a connection made between a sealing side and a plain one";
  EXPECT_FALSE(sealed.client->IsP2PPacketAvailable(&size, 10));
}

// A connected pair under one key: a datagram from the peer's own address
// that does not hold the key's check (a forged disconnect, say) is dropped
// and counted before the transport reads it, and the connection stays.
TEST(StorefrontUdpPeer, AForgedTransportDatagramFromThePeersAddressIsDropped) {
  ConnectedPair pair(MakePairKey());
  ASSERT_TRUE(pair.ok);
  Endpoint& a = pair.a;
  Endpoint& b = pair.b;
  // The spoofer sends from b's own address and port: a raw socket writes
  // the datagram's header itself (root only).
  const int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_UDP);
  if (fd < 0) GTEST_SKIP() << "a raw socket needs root, which this run has not";
  // peer id 0, no sent time, a zero check, then a disconnect command.
  const uint8_t forged[] = {0x00, 0x00, 0, 0, 0, 0, 0x04, 0xFF, 0x00, 0x01, 0, 0, 0, 0};
  std::vector<uint8_t> datagram(8 + sizeof forged);
  const uint16_t from_port = b.backend->bound_port(), to_port = a.backend->bound_port();
  const uint16_t length = static_cast<uint16_t>(datagram.size());
  const uint8_t header[8] = {static_cast<uint8_t>(from_port >> 8), static_cast<uint8_t>(from_port),
                             static_cast<uint8_t>(to_port >> 8),   static_cast<uint8_t>(to_port),
                             static_cast<uint8_t>(length >> 8),    static_cast<uint8_t>(length),
                             0, 0};  // no UDP checksum
  std::memcpy(datagram.data(), header, 8);
  std::memcpy(datagram.data() + 8, forged, sizeof forged);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < 3; ++i) {
    ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  ::close(fd);
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.backend->unsealed_dropped() >= 3; }));
  const uint8_t word[4] = {9, 9, 9, 9};
  ASSERT_TRUE(b.client->SendP2PPacket(kPeerA, word, 4, P2PSend::kReliable, 10));
  uint32_t size = 0;
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.client->IsP2PPacketAvailable(&size, 10); }));
  EXPECT_TRUE(a.backend->IsConnected());
  EXPECT_TRUE(b.backend->IsConnected());
}

}  // namespace
}  // namespace storefront

namespace storefront {
namespace {

// Naming the same peer again under the same key (its path moved) keeps the
// seal's counters going: a side that started them over would repeat its
// nonces, and the peer would refuse every packet as a replay.
TEST(StorefrontUdpPeer, RenamingTheSamePeerKeepsTheSealsCountersGoing) {
  const PairKey key = MakePairKey();
  Endpoint a(kPeerA, kPeerB);
  Endpoint b(kPeerB, kPeerA);
  ASSERT_TRUE(a.ok && b.ok);
  a.backend->SetPeer("127.0.0.1", b.backend->bound_port(), kPeerB, key);
  b.backend->SetPeer("127.0.0.1", a.backend->bound_port(), kPeerA, key);
  const uint8_t first[4] = {1, 1, 1, 1};
  ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, first, 4, P2PSend::kReliable, 10));
  uint32_t size = 0;
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client->IsP2PPacketAvailable(&size, 10); }));
  uint8_t buffer[8];
  uint64_t sender = 0;
  ASSERT_TRUE(b.client->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 10));
  // Both sides name each other again (the path moved); the connection is
  // made anew, the seals stay.
  a.backend->SetPeer("127.0.0.1", b.backend->bound_port(), kPeerB, key);
  b.backend->SetPeer("127.0.0.1", a.backend->bound_port(), kPeerA, key);
  const uint8_t second[4] = {2, 2, 2, 2};
  ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, second, 4, P2PSend::kReliable, 10));
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client->IsP2PPacketAvailable(&size, 10); }));
  ASSERT_TRUE(b.client->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 10));
  EXPECT_EQ(buffer[0], 2);
  EXPECT_EQ(b.backend->unsealed_dropped(), 0);
  // The second packet took the second counter, not the first again.
  EXPECT_EQ(a.backend->seal_counters().sealed, 2u);
  EXPECT_EQ(b.backend->seal_counters().opened, 2u);
}

// A link that judged its one way dead names the peer there again, while
// the peer's connection still stands: the connection is kept, so what is
// sent next arrives at once (made anew, the peer would turn it away as a
// second connection until its own timed out).
TEST(StorefrontUdpPeer, NamingThePeerAgainWhereItIsKeepsAStandingConnection) {
  const PairKey key = MakePairKey();
  for (const bool initiator_names : {true, false}) {
    SCOPED_TRACE(initiator_names ? "the side that connects names it again" : "the side connected to names it again");
    ConnectedPair pair(key);
    ASSERT_TRUE(pair.ok);
    Endpoint& a = pair.a;
    Endpoint& b = pair.b;
    Endpoint& again = initiator_names ? a : b;
    Endpoint& other = initiator_names ? b : a;
    const uint64_t other_id = initiator_names ? kPeerB : kPeerA;
    const uint64_t again_id = initiator_names ? kPeerA : kPeerB;
    again.backend->SetPeer("127.0.0.1", other.backend->bound_port(), other_id, key);
    EXPECT_TRUE(again.backend->IsConnected());
    const uint8_t next[4] = {7, 7, 7, 7};
    ASSERT_TRUE(again.client->SendP2PPacket(other_id, next, 4, P2PSend::kReliable, 10));
    ASSERT_TRUE(other.client->SendP2PPacket(again_id, next, 4, P2PSend::kReliable, 10));
    uint32_t size = 0;
    EXPECT_TRUE(PumpUntil({&a, &b}, [&] { return other.client->IsP2PPacketAvailable(&size, 10); }));
    EXPECT_TRUE(PumpUntil({&a, &b}, [&] { return again.client->IsP2PPacketAvailable(&size, 10); }));
    EXPECT_EQ(other.backend->strangers_dropped(), 0);
    EXPECT_EQ(again.backend->strangers_dropped(), 0);
  }
}

// A port on 127.0.0.1 that takes datagrams and never answers: where a NAT
// that mapped a flow elsewhere lets the datagrams sent to the port the
// service saw go.
struct DeafPort {
  DeafPort() {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len) == 0) {
      port = ntohs(at.sin_port);
    }
  }
  ~DeafPort() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
  uint16_t port = 0;
};

// The peer's flow comes from another port than the one each side was told
// (a NAT that found its own mapping taken gave the flow a new one): the
// side that hears the peer's keyed datagrams from the new port takes it,
// whichever side that is, and the pair connects and carries packets. A
// that starts the connection (the smaller id) is told a deaf port for B in
// one case and B is told one for A in the other.
TEST(StorefrontUdpPeer, APeerWhoseNatMovedItsPortIsTakenAtThePortItSendsFrom) {
  for (const bool a_told_wrong : {false, true}) {
    SCOPED_TRACE(a_told_wrong ? "A, which connects, was told the wrong port" : "B, which punches, was told the wrong port");
    const PairKey key = MakePairKey();
    DeafPort deaf;
    ASSERT_NE(deaf.port, 0);
    Endpoint a(kPeerA, kPeerB);
    Endpoint b(kPeerB, kPeerA);
    ASSERT_TRUE(a.ok && b.ok);
    a.backend->SetPeer("127.0.0.1", a_told_wrong ? deaf.port : b.backend->bound_port(), kPeerB, key);
    b.backend->SetPeer("127.0.0.1", a_told_wrong ? a.backend->bound_port() : deaf.port, kPeerA, key);
    const uint8_t word[4] = {4, 3, 2, 1};
    ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, word, sizeof word, P2PSend::kReliable, 10));
    uint32_t size = 0;
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client->IsP2PPacketAvailable(&size, 10); }))
        << "connected: " << a.backend->IsConnected() << b.backend->IsConnected();
    uint8_t buffer[8] = {};
    uint64_t sender = 0;
    ASSERT_TRUE(b.client->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 10));
    EXPECT_EQ(sender, kPeerA);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(a.backend->unsealed_dropped() + b.backend->unsealed_dropped(), 0);
  }
}

// Only the pair's key moves the peer: from the peer's host but under
// another key (or with no key at all between the two), datagrams from a
// port nobody was told stay a stranger's, and no connection is made. The
// peer itself, once it comes from there, still gets in.
TEST(StorefrontUdpPeer, AMovedPortIsTakenOnlyUnderThePairsKey) {
  const PairKey key = MakePairKey();
  DeafPort deaf;
  ASSERT_NE(deaf.port, 0);
  Endpoint b(kPeerB, kPeerA);
  ASSERT_TRUE(b.ok);
  b.backend->SetPeer("127.0.0.1", deaf.port, kPeerA, key);
  Endpoint other_key(kPeerA, kPeerB);
  ASSERT_TRUE(other_key.ok);
  other_key.backend->SetPeer("127.0.0.1", b.backend->bound_port(), kPeerB, MakePairKey());
  const uint8_t word[4] = {7, 7, 7, 7};
  ASSERT_TRUE(other_key.client->SendP2PPacket(kPeerB, word, sizeof word, P2PSend::kReliable, 10));
  EXPECT_FALSE(PumpUntil({&b, &other_key}, [&] { return b.backend->IsConnected() || other_key.backend->IsConnected(); }))
      << "a connection made under another key";
  EXPECT_GT(b.backend->strangers_dropped(), 0);
  uint32_t size = 0;
  EXPECT_FALSE(b.client->IsP2PPacketAvailable(&size, 10));
  // Two plain sides (no key between them) keep to the ports they were told.
  Endpoint plain_b(kPeerB, kPeerA);
  Endpoint plain_a(kPeerA, kPeerB);
  ASSERT_TRUE(plain_a.ok && plain_b.ok);
  plain_b.backend->SetPeer("127.0.0.1", deaf.port, kPeerA);
  plain_a.backend->SetPeer("127.0.0.1", plain_b.backend->bound_port(), kPeerB);
  EXPECT_FALSE(PumpUntil({&plain_a, &plain_b}, [&] { return plain_b.backend->IsConnected(); }))
      << "a plain side took a port it was not told";
  // The real peer, with the key, from its own port.
  Endpoint a(kPeerA, kPeerB);
  ASSERT_TRUE(a.ok);
  a.backend->SetPeer("127.0.0.1", b.backend->bound_port(), kPeerB, key);
  ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, word, sizeof word, P2PSend::kReliable, 10));
  ASSERT_TRUE(PumpUntil({&a, &b, &other_key}, [&] { return b.client->IsP2PPacketAvailable(&size, 10); }));
}

}  // namespace
}  // namespace storefront

namespace storefront {
namespace {

// A plain socket on 127.0.0.1 that reads what comes and sends what it is
// given: where a stranger who caught a peer's datagram sends it again from
// (on the peer's own host, from a port of its own).
struct LoosePort : DeafPort {
  // The first datagram that comes within about a second and a half,
  // while the endpoints are pumped; empty if none.
  std::vector<uint8_t> Catch(std::vector<Endpoint*> endpoints) {
    std::vector<uint8_t> got(2048);
    for (int i = 0; i < 1500; ++i) {
      uint32_t size = 0;
      for (Endpoint* e : endpoints) e->client->IsP2PPacketAvailable(&size, 31);
      const ssize_t n = ::recv(fd, got.data(), got.size(), MSG_DONTWAIT);
      if (n > 0) {
        got.resize(static_cast<size_t>(n));
        return got;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
  }
  // A keyed punch (the name "VRKH" and more): the transport's own
  // datagrams that come meanwhile are passed over.
  std::vector<uint8_t> CatchPunch(std::vector<Endpoint*> endpoints) {
    for (int i = 0; i < 8; ++i) {
      std::vector<uint8_t> got = Catch(endpoints);
      if (got.size() > 4 && std::memcmp(got.data(), "VRKH", 4) == 0) return got;
    }
    return {};
  }
  void SendTo(uint16_t to_port, const std::vector<uint8_t>& bytes) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(to_port);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
};

// A stranger on the peer's host sends a keyed punch it caught, from a port
// of its own, to A, whose peer (B) is told to be at a port that hears
// nothing, as when B's NAT moved it. A punch A already took, or an older
// one, is a replay: A stays where it was and sends the stranger nothing. A
// fresh one is taken (that is how a moved port is learnt) and A sends its
// datagrams there. A punch of an earlier pairing (another key between the
// same two ids) moves nothing either, fresh or not.
TEST(StorefrontUdpPeer, AReplayedPunchMovesNothingAndAFreshOneMovesThePeer) {
  const PairKey key = MakePairKey();
  DeafPort deaf;
  LoosePort catcher;
  ASSERT_NE(deaf.port, 0);
  ASSERT_NE(catcher.port, 0);
  Endpoint a(kPeerA, kPeerB);
  Endpoint b(kPeerB, kPeerA);
  ASSERT_TRUE(a.ok && b.ok);
  // B's punches go where they are caught, never to A.
  b.backend->SetPeer("127.0.0.1", catcher.port, kPeerA, key);
  const std::vector<uint8_t> older = catcher.CatchPunch({&b});
  const std::vector<uint8_t> taken = catcher.CatchPunch({&b});
  const std::vector<uint8_t> fresh = catcher.CatchPunch({&b});
  ASSERT_FALSE(older.empty() || taken.empty() || fresh.empty());
  ASSERT_NE(older, taken);
  ASSERT_NE(taken, fresh);
  a.backend->SetPeer("127.0.0.1", deaf.port, kPeerB, key);
  const auto moved_to = [&](LoosePort& port, const std::vector<uint8_t>& punch) {
    port.SendTo(a.backend->bound_port(), punch);
    return !port.Catch({&a}).empty();
  };
  // An earlier attempt of this pairing: A took B's punch then.
  {
    LoosePort first;
    ASSERT_TRUE(moved_to(first, taken)) << "a fresh punch was not taken";
  }
  // A tries again at the port it was told (a path retried).
  a.backend->SetPeer("127.0.0.1", deaf.port, kPeerB, key);
  {
    LoosePort again, older_one;
    EXPECT_FALSE(moved_to(again, taken)) << "a replayed punch moved the peer";
    EXPECT_FALSE(moved_to(older_one, older)) << "a punch older than one taken moved the peer";
  }
  {
    LoosePort later;
    EXPECT_TRUE(moved_to(later, fresh)) << "a fresh keyed punch did not move the peer";
  }
  // The next pairing of the same two players: a key of its own.
  const PairKey next_key = MakePairKey();
  Endpoint a2(kPeerA, kPeerB);
  ASSERT_TRUE(a2.ok);
  a2.backend->SetPeer("127.0.0.1", deaf.port, kPeerB, next_key);
  const auto moved_a2 = [&](LoosePort& port, const std::vector<uint8_t>& punch) {
    port.SendTo(a2.backend->bound_port(), punch);
    return !port.Catch({&a2}).empty();
  };
  {
    LoosePort stale;
    EXPECT_FALSE(moved_a2(stale, fresh)) << "a punch of an earlier pairing moved the peer";
  }
  EXPECT_GT(a2.backend->strangers_dropped(), 0);
  Endpoint b2(kPeerB, kPeerA);
  ASSERT_TRUE(b2.ok);
  LoosePort catcher2;
  b2.backend->SetPeer("127.0.0.1", catcher2.port, kPeerA, next_key);
  const std::vector<uint8_t> new_pairing = catcher2.CatchPunch({&b2});
  ASSERT_FALSE(new_pairing.empty());
  LoosePort now;
  EXPECT_TRUE(moved_a2(now, new_pairing)) << "the new pairing's punch did not move the peer";
}

}  // namespace
}  // namespace storefront

namespace storefront {
namespace {

// A slow wire between two endpoints on 127.0.0.1: each side is told the
// port of the wire's end that faces it, and what comes in at one end
// leaves the other after the wire's delay, short of the share it loses
// (a fixed draw, so a run loses the same datagrams). Its delay can change
// while it runs, as a queue on the way builds.
class SlowWire {
 public:
  SlowWire(uint16_t a_port, uint16_t b_port, int32_t delay_ms, int32_t loss_percent)
      : delay_ms_(delay_ms), loss_percent_(loss_percent) {
    ends_[0].to_port = b_port;  // what A sends goes out of B's end
    ends_[1].to_port = a_port;
    for (End& e : ends_) {
      e.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
      sockaddr_in at = Loopback(0);
      socklen_t len = sizeof at;
      if (e.fd < 0 || ::bind(e.fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
          ::getsockname(e.fd, reinterpret_cast<sockaddr*>(&at), &len) != 0) {
        return;
      }
      e.port = ntohs(at.sin_port);
    }
    running_ = true;
    thread_ = std::thread([this] { Run(); });
  }
  ~SlowWire() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    for (End& e : ends_) {
      if (e.fd >= 0) ::close(e.fd);
    }
  }
  SlowWire(const SlowWire&) = delete;
  SlowWire& operator=(const SlowWire&) = delete;

  bool ok() const { return ends_[0].port != 0 && ends_[1].port != 0; }
  uint16_t port_facing_a() const { return ends_[0].port; }
  uint16_t port_facing_b() const { return ends_[1].port; }
  void set_delay_ms(int32_t ms) { delay_ms_ = ms; }

 private:
  struct End {
    int fd = -1;
    uint16_t port = 0;
    uint16_t to_port = 0;  // the endpoint beyond the other end
  };
  struct Datagram {
    int out_fd = -1;
    uint16_t to_port = 0;
    std::vector<uint8_t> bytes;
  };
  using WireClock = std::chrono::steady_clock;

  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(port);
    return at;
  }

  void Run() {
    std::mt19937 draw(156);
    std::multimap<WireClock::time_point, Datagram> on_the_wire;
    std::vector<uint8_t> buffer(4096);
    while (running_) {
      pollfd fds[2] = {{ends_[0].fd, POLLIN, 0}, {ends_[1].fd, POLLIN, 0}};
      ::poll(fds, 2, 1);
      const WireClock::time_point now = WireClock::now();
      for (int side = 0; side < 2; ++side) {
        for (ssize_t n; (n = ::recv(ends_[side].fd, buffer.data(), buffer.size(), 0)) > 0;) {
          if (static_cast<int32_t>(draw() % 100) < loss_percent_) continue;
          Datagram d{ends_[1 - side].fd, ends_[side].to_port,
                     std::vector<uint8_t>(buffer.begin(), buffer.begin() + n)};
          on_the_wire.emplace(now + std::chrono::milliseconds(delay_ms_.load()), std::move(d));
        }
      }
      while (!on_the_wire.empty() && on_the_wire.begin()->first <= now) {
        const Datagram& d = on_the_wire.begin()->second;
        const sockaddr_in to = Loopback(d.to_port);
        ::sendto(d.out_fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        on_the_wire.erase(on_the_wire.begin());
      }
    }
  }

  End ends_[2];
  std::atomic<int32_t> delay_ms_;
  const int32_t loss_percent_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

// Pumps both endpoints until `done`, sending each side's reliable packet
// (whose acknowledgements are the round trip's samples) every few
// milliseconds; false after `ms`.
template <typename Done>
bool PumpWithTraffic(Endpoint& a, Endpoint& b, int32_t ms, Done done) {
  const uint8_t word[8] = {};
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    a.client->SendP2PPacket(kPeerB, word, sizeof word, P2PSend::kReliable, 10);
    b.client->SendP2PPacket(kPeerA, word, sizeof word, P2PSend::kReliable, 10);
    uint8_t buffer[16];
    uint32_t size = 0;
    uint64_t sender = 0;
    for (Endpoint* e : {&a, &b}) {
      while (e->client->IsP2PPacketAvailable(&size, 10)) e->client->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 10);
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  return false;
}

// A connection's round trip rises (a queue builds on the way, or either
// machine stalls): every unreliable packet still goes out, short of what
// the wire loses. A battle's inputs are such packets, each repeating what
// the peer has not acknowledged; thinning them out while the round trip
// is high leaves the other side waiting for inputs that never leave.
TEST(StorefrontUdpPeer, ARisingRoundTripThinsNoUnreliablePacketsOut) {
  Endpoint a(kPeerA, kPeerB);
  Endpoint b(kPeerB, kPeerA);
  ASSERT_TRUE(a.ok && b.ok);
  SlowWire wire(a.backend->bound_port(), b.backend->bound_port(), 5, 5);
  ASSERT_TRUE(wire.ok());
  a.backend->SetPeer("127.0.0.1", wire.port_facing_a(), kPeerB);
  b.backend->SetPeer("127.0.0.1", wire.port_facing_b(), kPeerA);
  int32_t share[2] = {-1, -1}, lowest[2] = {-1, -1}, round_trip[2] = {-1, -1};
  const auto measured = [&] {
    return a.backend->Throttle(&share[0], &lowest[0], &round_trip[0]) &&
           b.backend->Throttle(&share[1], &lowest[1], &round_trip[1]);
  };
  // The round trip settles on the short wire, then the wire slows down.
  ASSERT_TRUE(PumpWithTraffic(a, b, 8000, [&] { return measured() && round_trip[0] < 40 && round_trip[1] < 40; }))
      << "round trips " << round_trip[0] << " and " << round_trip[1] << " ms";
  wire.set_delay_ms(120);
  ASSERT_TRUE(PumpWithTraffic(a, b, 8000, [&] { return measured() && round_trip[0] > 200 && round_trip[1] > 200; }))
      << "round trips " << round_trip[0] << " and " << round_trip[1] << " ms";
  EXPECT_EQ(share[0], 32);
  EXPECT_EQ(share[1], 32);
  EXPECT_EQ(lowest[0], 32) << "A's connection thinned its unreliable packets out";
  EXPECT_EQ(lowest[1], 32) << "B's connection thinned its unreliable packets out";
  // A battle's worth of inputs each way, one every few milliseconds.
  constexpr int kSent = 100;
  int got[2] = {0, 0};
  const auto drain = [&] {
    uint8_t buffer[16];
    uint32_t size = 0;
    uint64_t sender = 0;
    Endpoint* at[2] = {&a, &b};
    for (int side = 0; side < 2; ++side) {
      while (at[side]->client->IsP2PPacketAvailable(&size, 1)) {
        if (at[side]->client->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 1)) ++got[side];
      }
    }
  };
  const uint8_t input[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < kSent; ++i) {
    ASSERT_TRUE(a.client->SendP2PPacket(kPeerB, input, sizeof input, P2PSend::kUnreliable, 1));
    ASSERT_TRUE(b.client->SendP2PPacket(kPeerA, input, sizeof input, P2PSend::kUnreliable, 1));
    drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  // The wire loses 5 in 100 each way; a thinned connection lets out a
  // fraction of what is left.
  PumpUntil({&a, &b}, [&] {
    drain();
    return got[0] >= kSent * 4 / 5 && got[1] >= kSent * 4 / 5;
  });
  EXPECT_GE(got[1], kSent * 4 / 5) << "A's inputs that reached B";
  EXPECT_GE(got[0], kSent * 4 / 5) << "B's inputs that reached A";
}

}  // namespace
}  // namespace storefront
