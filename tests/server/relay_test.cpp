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

#include <string>

#include "relay.h"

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
  Bytes key_, pair_;
  std::unique_ptr<vrkserver::Relay> relay_;
  vrkserver::RelayTicket alice_ticket_, bob_ticket_;
};

TEST_F(RelayTest, TheTwoBoundMembersReachEachOtherAndNobodyElseDoes) {
  Socket alice, bob, mallory;
  EXPECT_EQ(Bind(alice, alice_ticket_, 1), 1);  // waiting for Bob
  EXPECT_EQ(Bind(bob, bob_ticket_, 1), 2);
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
  EXPECT_EQ(Bind(alice_moved, alice_ticket_, 5), 0);
  EXPECT_EQ(Bind(alice_moved, alice_ticket_, 6), 2);
  bob.SendTo(relay_->port(), "to the new address");
  EXPECT_EQ(alice_moved.Receive(), "to the new address");
  EXPECT_EQ(alice.Receive(100), "");
  alice.SendTo(relay_->port(), "from the old address");
  EXPECT_EQ(bob.Receive(100), "");
}

}  // namespace
}  // namespace servertest
