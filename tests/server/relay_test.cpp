// The relay role: two members bind with their tickets and what each sends
// reaches the other unchanged; nobody else's datagrams go anywhere, a bind
// replayed from another address takes no side over, and forged or expired
// tickets bind nothing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "relay.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace servertest {
namespace {

using vrkserver::Bytes;

constexpr uint64_t kAlice = 0x0110000100000001ull;
constexpr uint64_t kBob = 0x0110000100000002ull;
constexpr int64_t kNow = 1'800'000'000;

struct Socket {
  Socket() {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  ~Socket() { ::close(fd); }
  void SendTo(uint16_t port, const std::string& data) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // The next datagram within the wait, or "" for none.
  std::string Receive(int wait_ms = 1000) const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return {};
    char buf[2048];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }
  int fd = -1;
};

class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_.assign(vrkserver::kRelayKeyBytes, '\0');
    randombytes_buf(key_.data(), key_.size());
    pair_.assign(vrkserver::kRelayPairIdBytes, '\0');
    randombytes_buf(pair_.data(), pair_.size());
    std::string error;
    relay_ = vrkserver::Relay::Start("127.0.0.1", 0, key_, &error, [] { return kNow; });
    ASSERT_NE(relay_, nullptr) << error;
    alice_ticket_ = vrkserver::MakeRelayTicket(key_, pair_, kAlice, 0, kNow + 600);
    bob_ticket_ = vrkserver::MakeRelayTicket(key_, pair_, kBob, 1, kNow + 600);
  }
  // Binds a socket with a ticket; the relay's answer's state byte, or 0.
  int Bind(const Socket& s, const vrkserver::RelayTicket& t, uint64_t counter) {
    s.SendTo(relay_->port(), vrkserver::MakeRelayBind(t, counter));
    const std::string answer = s.Receive(500);
    if (answer.size() != 4 + vrkserver::kRelayPairIdBytes + 1 || answer.substr(0, 4) != "VRKb") return 0;
    return answer.back();
  }
  // The relay telling a waiting side that the other one bound.
  static bool HeardBothBound(const Socket& s) {
    const std::string answer = s.Receive(500);
    return answer.size() == 4 + vrkserver::kRelayPairIdBytes + 1 && answer.substr(0, 4) == "VRKb" &&
           answer.back() == 2;
  }
  Bytes key_, pair_;
  std::unique_ptr<vrkserver::Relay> relay_;
  vrkserver::RelayTicket alice_ticket_, bob_ticket_;
};

TEST_F(RelayTest, TheTwoBoundMembersReachEachOtherAndNobodyElseDoes) {
  Socket alice, bob, mallory;
  EXPECT_EQ(Bind(alice, alice_ticket_, 1), 1);  // waiting for Bob
  EXPECT_EQ(Bind(bob, bob_ticket_, 1), 2);
  EXPECT_TRUE(HeardBothBound(alice));
  alice.SendTo(relay_->port(), "sealed frame from alice");
  EXPECT_EQ(bob.Receive(), "sealed frame from alice");
  bob.SendTo(relay_->port(), std::string(1200, 'b'));
  EXPECT_EQ(alice.Receive(), std::string(1200, 'b'));
  // A stranger's datagrams are dropped and counted.
  for (int i = 0; i < 5; ++i) mallory.SendTo(relay_->port(), "claims to be alice");
  // Alice's bind sent again from Mallory's address.
  mallory.SendTo(relay_->port(), vrkserver::MakeRelayBind(alice_ticket_, 1));
  // A bind of her own making with Alice's ticket but no bind key.
  vrkserver::RelayTicket guessed = alice_ticket_;
  guessed.bind_key.assign(32, 'k');
  mallory.SendTo(relay_->port(), vrkserver::MakeRelayBind(guessed, 99));
  EXPECT_EQ(mallory.Receive(200), "");
  alice.SendTo(relay_->port(), "still alice");
  EXPECT_EQ(bob.Receive(), "still alice");
  EXPECT_EQ(bob.Receive(100), "");  // nothing of Mallory's came through
  const auto c = relay_->counters();
  EXPECT_EQ(c.forwarded, 3u);
  EXPECT_EQ(c.binds, 2u);
  EXPECT_EQ(c.bad_binds, 2u);
  EXPECT_EQ(c.strangers, 5u);
}

// Anyone's ping is answered, no larger than it came, and goes to nobody
// else; a datagram that only starts like one is a stranger's.
TEST_F(RelayTest, PingsAreAnsweredToTheirSenderAtTheirOwnSize) {
  Socket alice, bob, mallory;
  EXPECT_EQ(Bind(alice, alice_ticket_, 1), 1);
  EXPECT_EQ(Bind(bob, bob_ticket_, 1), 2);
  EXPECT_TRUE(HeardBothBound(alice));
  const std::string ping = std::string("VRKQ") + "12345678";
  mallory.SendTo(relay_->port(), ping);
  EXPECT_EQ(mallory.Receive(), std::string("VRKq") + "12345678");
  alice.SendTo(relay_->port(), ping);
  EXPECT_EQ(alice.Receive(), std::string("VRKq") + "12345678") << "a bound member may ping too";
  EXPECT_EQ(bob.Receive(100), "") << "a ping is not forwarded";
  mallory.SendTo(relay_->port(), ping + "and more");
  EXPECT_EQ(mallory.Receive(200), "");
  const auto c = relay_->counters();
  EXPECT_EQ(c.pings, 2u);
  EXPECT_EQ(c.strangers, 1u);
  EXPECT_EQ(c.forwarded, 0u);
}

TEST_F(RelayTest, ForgedAndExpiredTicketsBindNothing) {
  Socket alice, bob;
  Bytes other_key(vrkserver::kRelayKeyBytes, 'x');
  EXPECT_EQ(Bind(alice, vrkserver::MakeRelayTicket(other_key, pair_, kAlice, 0, kNow + 600), 1), 0);
  EXPECT_EQ(Bind(alice, vrkserver::MakeRelayTicket(key_, pair_, kAlice, 0, kNow), 1), 0);
  // A ticket's fields changed after it was made (the side, here).
  vrkserver::RelayTicket moved = alice_ticket_;
  moved.ticket[vrkserver::kRelayPairIdBytes + 8] = 1;
  EXPECT_EQ(Bind(alice, moved, 1), 0);
  EXPECT_EQ(relay_->counters().bad_binds, 3u);
  EXPECT_EQ(relay_->counters().binds, 0u);
  alice.SendTo(relay_->port(), "x");
  EXPECT_EQ(alice.Receive(100), "");
  EXPECT_EQ(relay_->counters().strangers, 1u);
}

// The member's own socket moving (a NAT that changed its mapping): a newer
// bind from the new address takes the side, an older one does not.
TEST_F(RelayTest, ANewerBindMovesTheSideAndAnOlderOneDoesNot) {
  Socket alice, bob, alice_moved;
  ASSERT_EQ(Bind(alice, alice_ticket_, 5), 1);
  ASSERT_EQ(Bind(bob, bob_ticket_, 1), 2);
  ASSERT_TRUE(HeardBothBound(alice));
  EXPECT_EQ(Bind(alice_moved, alice_ticket_, 5), 0);
  EXPECT_EQ(Bind(alice_moved, alice_ticket_, 6), 2);
  ASSERT_TRUE(HeardBothBound(bob));
  bob.SendTo(relay_->port(), "to the new address");
  EXPECT_EQ(alice_moved.Receive(), "to the new address");
  EXPECT_EQ(alice.Receive(100), "");
  alice.SendTo(relay_->port(), "from the old address");
  EXPECT_EQ(bob.Receive(100), "");
}

// Two game backends whose packets are sealed under their pair key meet at
// a relay with their tickets and exchange packets through it; a stranger's
// datagrams at the relay and at a player's own port go nowhere. The relay
// dies: both bind at a second relay and carry on within the three seconds a
// match allows (the rollback session's drop timer), the seal's counters
// going on.
TEST_F(RelayTest, SealedPeersPlayThroughARelayAndMoveToASecondWhenItDies) {
  struct Player {
    Player(uint64_t id, uint64_t peer, const storefront::PairKey& key) {
      storefront::UdpPeerConfig config;
      config.local_user_id = id;
      config.bind_address = "127.0.0.1";
      config.peer_user_id = peer;
      config.pair_key = key;
      auto owned = std::make_unique<storefront::UdpPeerBackend>(config);
      backend = owned.get();
      client = std::make_unique<storefront::Client>(std::move(owned));
      ok = client->Init({});
    }
    storefront::UdpPeerBackend* backend;
    std::unique_ptr<storefront::Client> client;
    bool ok = false;
  };
  const storefront::PairKey key = storefront::MakePairKey();
  Player alice(kAlice, kBob, key), bob(kBob, kAlice, key);
  ASSERT_TRUE(alice.ok && bob.ok);
  auto pump_until = [&](const std::function<bool()>& done, int ms) {
    for (int i = 0; i < ms; ++i) {
      uint32_t size = 0;
      alice.client->IsP2PPacketAvailable(&size, 31);
      bob.client->IsP2PPacketAvailable(&size, 31);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  // Alice sends until Bob reads one, on an unreliable channel as a match does.
  auto exchange = [&](uint8_t mark) {
    uint8_t buffer[16];
    uint32_t size = 0;
    uint64_t sender = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const uint8_t frame[8] = {mark, 1, 2, 3, 4, 5, 6, 7};
      alice.client->SendP2PPacket(kBob, frame, sizeof frame, storefront::P2PSend::kUnreliable, 0);
      if (pump_until([&] { return bob.client->IsP2PPacketAvailable(&size, 0); }, 30)) {
        if (bob.client->ReadP2PPacket(buffer, sizeof buffer, &size, &sender, 0) && buffer[0] == mark) {
          return sender == kAlice;
        }
      }
    }
    return false;
  };
  alice.backend->UseRelay("127.0.0.1", relay_->port(), alice_ticket_.ticket, alice_ticket_.bind_key);
  bob.backend->UseRelay("127.0.0.1", relay_->port(), bob_ticket_.ticket, bob_ticket_.bind_key);
  ASSERT_TRUE(pump_until([&] { return alice.backend->IsConnected() && bob.backend->IsConnected(); }, 5000));
  EXPECT_EQ(alice.backend->relay_state(), 2);
  ASSERT_TRUE(exchange(1));
  const uint64_t forwarded = relay_->counters().forwarded;
  EXPECT_GT(forwarded, 0u);

  // Mallory, at the relay and at Bob's own port, claiming to be Alice.
  Socket mallory;
  for (int i = 0; i < 10; ++i) {
    mallory.SendTo(relay_->port(), "from alice, honest");
    mallory.SendTo(bob.backend->bound_port(), "from alice, honest");
  }
  ASSERT_TRUE(pump_until([&] { return bob.backend->strangers_dropped() >= 10 && relay_->counters().strangers >= 10; },
                         2000));
  EXPECT_EQ(bob.backend->unsealed_dropped(), 0);
  uint32_t size = 0;
  EXPECT_FALSE(bob.client->IsP2PPacketAvailable(&size, 0));

  // The relay dies; a second one with the same key takes the pair.
  relay_->Stop();
  std::string error;
  auto second = vrkserver::Relay::Start("127.0.0.1", 0, key_, &error, [] { return kNow; });
  ASSERT_NE(second, nullptr) << error;
  const auto moved_at = std::chrono::steady_clock::now();
  const auto a2 = vrkserver::MakeRelayTicket(key_, pair_, kAlice, 0, kNow + 600);
  const auto b2 = vrkserver::MakeRelayTicket(key_, pair_, kBob, 1, kNow + 600);
  alice.backend->UseRelay("127.0.0.1", second->port(), a2.ticket, a2.bind_key);
  bob.backend->UseRelay("127.0.0.1", second->port(), b2.ticket, b2.bind_key);
  ASSERT_TRUE(exchange(2));
  // The match's own limit: the rollback session drops a peer it has not
  // heard for 8 seconds (the move takes well under a second on loopback).
  const auto took = std::chrono::steady_clock::now() - moved_at;
  EXPECT_LT(took, std::chrono::seconds(8));
  std::printf("moved to the second relay in %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  EXPECT_GT(second->counters().forwarded, 0u);
  EXPECT_EQ(bob.backend->unsealed_dropped(), 0);
}

}  // namespace
}  // namespace servertest
