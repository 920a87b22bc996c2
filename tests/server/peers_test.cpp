// The peer directory against an in-process server: pair keys and addresses
// only between two members of one lobby, a fresh key per pair of sessions,
// and the UDP probe that tells a client its public address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "relay.h"
#include "server.h"
#include "storefront/peer_backends.h"
#include "support/service_client.h"
#include "vrkgame_peer.grpc.pb.h"

namespace servertest {
namespace {

namespace ppb = ::vrkgame::peer;

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vrkserver-peer-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    StartServer({});
  }
  void StartServer(const std::vector<std::string>& relays) {
    peer_stub_.reset();
    server_.reset();
    vrkserver::ServerConfig config;
    config.relays = relays;
    config.data_dir = dir_;
    config.listen = "127.0.0.1:0";
    config.limits = vrkserver::RateLimits::Unlimited();
    config.disconnect_grace_ms = 0;
    std::string error;
    server_ = vrkserver::Server::Start(config, &error);
    ASSERT_NE(server_, nullptr) << error;
    peer_stub_ = ppb::PeerService::NewStub(TrustingChannel(server_->port(), server_->certificate_pem()));
  }
  void TearDown() override {
    relay_.reset();
    clients_.clear();
    peer_stub_.reset();
    server_.reset();
    std::filesystem::remove_all(dir_);
  }
  ServiceClient& NewClient(const std::string& name) {
    clients_.push_back(std::make_unique<ServiceClient>(server_->port(), server_->certificate_pem()));
    EXPECT_TRUE(clients_.back()->SignIn(name, false)) << name;
    return *clients_.back();
  }
  ppb::PairReply Pair(const ServiceClient& c, uint64_t lobby, uint64_t peer, std::vector<ppb::Endpoint> local = {},
                      bool hide = false, const std::string& link = {}) {
    ppb::PairRequest req;
    req.set_link_nonce(link);
    *req.mutable_session() = c.session();
    req.set_lobby_id(lobby);
    req.set_peer_id(peer);
    for (auto& e : local) *req.add_local() = e;
    req.set_hide_address(hide);
    ppb::PairReply reply;
    grpc::ClientContext ctx;
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
    EXPECT_TRUE(peer_stub_->Pair(&ctx, req, &reply).ok());
    return reply;
  }
  ppb::ProbeTicketReply Ticket(const ServiceClient& c) {
    ppb::ProbeTicketRequest req;
    *req.mutable_session() = c.session();
    ppb::ProbeTicketReply reply;
    grpc::ClientContext ctx;
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
    EXPECT_TRUE(peer_stub_->ProbeTicket(&ctx, req, &reply).ok());
    return reply;
  }
  static ppb::Endpoint At(const std::string& address, uint32_t port) {
    ppb::Endpoint e;
    e.set_address(address);
    e.set_port(port);
    return e;
  }
  // A lobby with a and b in it.
  uint64_t LobbyOf(ServiceClient& a, ServiceClient& b) {
    const auto created = a.Create(pb::LOBBY_PUBLIC, 4);
    EXPECT_EQ(created.result(), pb::RESULT_OK);
    EXPECT_EQ(b.Join(created.lobby_id()).response(), pb::JOIN_SUCCESS);
    return created.lobby_id();
  }

  std::string dir_;
  std::unique_ptr<vrkserver::Relay> relay_;
  std::unique_ptr<vrkserver::Server> server_;
  std::unique_ptr<ppb::PeerService::Stub> peer_stub_;
  std::vector<std::unique_ptr<ServiceClient>> clients_;
};

TEST_F(PeerTest, TwoMembersGetOneKeyAndEachOthersAddressesOnceBothAsked) {
  auto& a = NewClient("Alice");
  auto& b = NewClient("Bob");
  const uint64_t lobby = LobbyOf(a, b);
  auto first = Pair(a, lobby, b.id(), {At("192.168.7.2", 40001)});
  ASSERT_EQ(first.result(), pb::RESULT_OK);
  EXPECT_FALSE(first.ready());
  EXPECT_TRUE(first.key().empty());
  auto from_b = Pair(b, lobby, a.id(), {At("10.1.0.9", 40002), At("172.16.0.3", 40002)});
  ASSERT_EQ(from_b.result(), pb::RESULT_OK);
  ASSERT_TRUE(from_b.ready());
  EXPECT_EQ(from_b.key().size(), 32u);
  ASSERT_EQ(from_b.peer_local_size(), 1);
  EXPECT_EQ(from_b.peer_local(0).address(), "192.168.7.2");
  EXPECT_EQ(from_b.peer_local(0).port(), 40001u);
  auto from_a = Pair(a, lobby, b.id(), {At("192.168.7.2", 40001)});
  ASSERT_TRUE(from_a.ready());
  EXPECT_EQ(from_a.key(), from_b.key());
  ASSERT_EQ(from_a.peer_local_size(), 2);
  EXPECT_EQ(from_a.peer_local(1).address(), "172.16.0.3");
}

// Only two members of the lobby named, now, are paired: nobody else is given
// a key or an address, whatever they claim.
TEST_F(PeerTest, NobodyOutsideTheLobbyIsGivenAKeyOrAnAddress) {
  auto& a = NewClient("Alice");
  auto& b = NewClient("Bob");
  auto& mallory = NewClient("Mallory");
  const uint64_t lobby = LobbyOf(a, b);
  Pair(a, lobby, b.id(), {At("192.168.7.2", 40001)});
  Pair(a, lobby, mallory.id(), {At("192.168.7.2", 40001)});
  // Not a member: asks for either member.
  for (uint64_t target : {a.id(), b.id()}) {
    auto reply = Pair(mallory, lobby, target);
    EXPECT_EQ(reply.result(), pb::RESULT_ACCESS_DENIED);
    EXPECT_TRUE(reply.key().empty());
    EXPECT_EQ(reply.peer_local_size(), 0);
  }
  // Mallory's own lobby, naming Alice: Alice is not in it.
  const uint64_t other = mallory.Create(pb::LOBBY_PUBLIC, 4).lobby_id();
  EXPECT_EQ(Pair(mallory, other, a.id()).result(), pb::RESULT_ACCESS_DENIED);
  // Another account's session presented under Alice's id.
  pb::Session forged = mallory.session();
  forged.set_account_id(a.id());
  ServiceClient impostor(server_->port(), server_->certificate_pem());
  impostor.set_session(forged);
  EXPECT_EQ(Pair(impostor, lobby, b.id()).result(), pb::RESULT_ACCESS_DENIED);
  // Bad requests.
  EXPECT_EQ(Pair(a, lobby, a.id()).result(), pb::RESULT_INVALID_PARAM);
  EXPECT_EQ(Pair(a, lobby, b.id(), {At("not an address", 1)}).result(), pb::RESULT_INVALID_PARAM);
  EXPECT_EQ(Pair(a, lobby, b.id(), {At("10.0.0.1", 0)}).result(), pb::RESULT_INVALID_PARAM);
  EXPECT_EQ(Pair(a, lobby, b.id(), std::vector<ppb::Endpoint>(9, At("10.0.0.1", 5))).result(),
            pb::RESULT_INVALID_PARAM);
  // A member who left is no longer paired.
  Pair(b, lobby, a.id());
  ASSERT_EQ(b.Leave(lobby), pb::RESULT_OK);
  auto after = Pair(a, lobby, b.id());
  EXPECT_EQ(after.result(), pb::RESULT_ACCESS_DENIED);
  EXPECT_TRUE(after.key().empty());
}

TEST_F(PeerTest, AHiddenAddressIsNeverHandedOnAndANewSessionGetsANewKey) {
  auto& a = NewClient("Alice");
  auto& b = NewClient("Bob");
  const uint64_t lobby = LobbyOf(a, b);
  Pair(a, lobby, b.id(), {At("192.168.7.2", 40001)}, /*hide=*/true);
  auto from_b = Pair(b, lobby, a.id(), {At("10.1.0.9", 40002)});
  ASSERT_TRUE(from_b.ready());
  EXPECT_TRUE(from_b.peer_hides_address());
  EXPECT_EQ(from_b.peer_local_size(), 0);
  EXPECT_FALSE(from_b.has_peer_public());
  // Nor is the other's given to the one who hides (it would reach out).
  auto from_a = Pair(a, lobby, b.id(), {}, true);
  EXPECT_EQ(from_a.peer_local_size(), 0);
  const std::string key = from_a.key();
  ASSERT_EQ(key, from_b.key());
  // Bob signs in again (a restart): the pair's next key is another.
  ASSERT_TRUE(b.SignIn("Bob", false));
  ASSERT_EQ(b.Join(lobby).response(), pb::JOIN_SUCCESS);
  auto again = Pair(b, lobby, a.id());
  ASSERT_TRUE(again.ready());
  EXPECT_NE(again.key(), key);
  EXPECT_EQ(Pair(a, lobby, b.id(), {}, true).key(), again.key());
}

// Bob's game closes and starts again while Alice stays: Alice's link asks
// for Bob first, before Bob's new game has. Bob's request from his last
// sign-in must not answer it (its address and session are gone); once the
// new game asks, both get the new session's key.
TEST_F(PeerTest, ARequestFromThePeersEarlierSignInIsNotPairedWith) {
  auto& a = NewClient("Alice");
  auto& b = NewClient("Bob");
  const uint64_t lobby = LobbyOf(a, b);
  // Bob's first game probed its public address.
  const auto ticket = Ticket(b);
  ASSERT_EQ(ticket.result(), pb::RESULT_OK);
  {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(static_cast<uint16_t>(ticket.probe_port()));
    const std::string body = "VRKP" + ticket.ticket();
    ::sendto(fd, body.data(), body.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
    pollfd p{fd, POLLIN, 0};
    EXPECT_GT(::poll(&p, 1, 2000), 0);
    ::close(fd);
  }
  Pair(a, lobby, b.id(), {At("192.168.7.2", 40001)});
  const auto old_pair = Pair(b, lobby, a.id(), {At("10.1.0.9", 40002)});
  ASSERT_TRUE(old_pair.ready());
  ASSERT_TRUE(Pair(a, lobby, b.id(), {At("192.168.7.2", 40001)}).has_peer_public());
  ASSERT_TRUE(b.SignIn("Bob", false));
  ASSERT_EQ(b.Join(lobby).response(), pb::JOIN_SUCCESS);
  const auto early = Pair(a, lobby, b.id(), {At("192.168.7.2", 40001)});
  EXPECT_EQ(early.result(), pb::RESULT_OK);
  EXPECT_FALSE(early.ready());
  EXPECT_TRUE(early.key().empty());
  EXPECT_EQ(early.peer_local_size(), 0);
  const auto from_b = Pair(b, lobby, a.id(), {At("10.1.0.9", 40003)});
  ASSERT_TRUE(from_b.ready());
  EXPECT_NE(from_b.key(), old_pair.key());
  const auto from_a = Pair(a, lobby, b.id(), {At("192.168.7.2", 40001)});
  ASSERT_TRUE(from_a.ready());
  EXPECT_EQ(from_a.key(), from_b.key());
  ASSERT_EQ(from_a.peer_local_size(), 1);
  EXPECT_EQ(from_a.peer_local(0).port(), 40003u);
  // Bob's new game has not probed: the old game's socket is no address.
  EXPECT_FALSE(from_a.has_peer_public());
}

// Each link asks under a random id of its own. While the two links stand
// they keep one key; a link made anew (Bob left the lobby and came back,
// under the same sign-in) is a new pairing with a new key, which the old
// link's id never gets again. An id longer than 16 bytes is refused.
TEST_F(PeerTest, ALinkMadeAnewGetsANewKey) {
  auto& a = NewClient("Alice");
  auto& b = NewClient("Bob");
  const uint64_t lobby = LobbyOf(a, b);
  const std::string a_link(16, 'a'), b_link(16, 'b'), b_new_link(16, 'c');
  Pair(a, lobby, b.id(), {}, false, a_link);
  const auto first = Pair(b, lobby, a.id(), {}, false, b_link);
  ASSERT_TRUE(first.ready());
  EXPECT_EQ(Pair(a, lobby, b.id(), {}, false, a_link).key(), first.key());
  EXPECT_EQ(Pair(b, lobby, a.id(), {}, false, b_link).key(), first.key());
  const auto anew = Pair(b, lobby, a.id(), {}, false, b_new_link);
  ASSERT_TRUE(anew.ready());
  EXPECT_NE(anew.key(), first.key());
  EXPECT_EQ(Pair(a, lobby, b.id(), {}, false, a_link).key(), anew.key());
  const auto too_long = Pair(b, lobby, a.id(), {}, false, std::string(17, 'd'));
  EXPECT_NE(too_long.result(), pb::RESULT_OK);
  EXPECT_TRUE(too_long.key().empty());
}

// The probe: a ticket from the TLS link, sent from a UDP socket, gives that
// socket's address back and makes it the account's public address, which
// the lobby peer then gets. A made-up or spent ticket gets no answer.
TEST_F(PeerTest, AProbeTellsTheClientItsPublicAddressAndThePeerLearnsIt) {
  auto& a = NewClient("Alice");
  auto& b = NewClient("Bob");
  const uint64_t lobby = LobbyOf(a, b);
  const auto ticket = Ticket(a);
  ASSERT_EQ(ticket.result(), pb::RESULT_OK);
  ASSERT_EQ(ticket.ticket().size(), 16u);
  ASSERT_NE(ticket.probe_port(), 0u);

  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  socklen_t len = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  server.sin_port = htons(static_cast<uint16_t>(ticket.probe_port()));
  auto probe = [&](const std::string& body) -> std::string {
    ::sendto(fd, body.data(), body.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 500) <= 0) return {};
    char buf[64];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  };
  EXPECT_EQ(probe("VRKP" + std::string(16, 'x')), "");
  EXPECT_EQ(probe("VRKP" + ticket.ticket().substr(0, 15)), "");
  const std::string answer = probe("VRKP" + ticket.ticket());
  ASSERT_EQ(answer.size(), 4u + 16u + 6u);
  EXPECT_EQ(answer.substr(0, 4), "VRKA");
  EXPECT_EQ(answer.substr(4, 16), ticket.ticket());
  const auto* ip = reinterpret_cast<const uint8_t*>(answer.data() + 20);
  EXPECT_EQ(std::vector<uint8_t>(ip, ip + 4), (std::vector<uint8_t>{127, 0, 0, 1}));
  EXPECT_EQ((ip[4] << 8) | ip[5], ntohs(local.sin_port));
  // Spent.
  EXPECT_EQ(probe("VRKP" + ticket.ticket()), "");
  ::close(fd);

  Pair(a, lobby, b.id());
  auto from_b = Pair(b, lobby, a.id());
  ASSERT_TRUE(from_b.has_peer_public());
  EXPECT_EQ(from_b.peer_public().address(), "127.0.0.1");
  EXPECT_EQ(from_b.peer_public().port(), ntohs(local.sin_port));
}

// The game's peer backend probes from its own socket, so the address the
// server keeps and hands the lobby peer is the one its packets come from.
TEST_F(PeerTest, ThePeerBackendLearnsItsPublicAddressFromItsOwnSocket) {
  auto& a = NewClient("Alice");
  auto& b = NewClient("Bob");
  const uint64_t lobby = LobbyOf(a, b);
  storefront::UdpPeerConfig config;
  config.local_user_id = a.id();
  config.bind_address = "127.0.0.1";
  config.peer_user_id = b.id();
  auto owned = std::make_unique<storefront::UdpPeerBackend>(config);
  storefront::UdpPeerBackend* backend = owned.get();
  storefront::Client client(std::move(owned));
  ASSERT_TRUE(client.Init({}));
  EXPECT_FALSE(backend->ProbePublicAddress("127.0.0.1", 1, "short"));
  const auto ticket = Ticket(a);
  ASSERT_TRUE(backend->ProbePublicAddress("127.0.0.1", static_cast<uint16_t>(ticket.probe_port()), ticket.ticket()));
  std::string address;
  uint16_t port = 0;
  for (int i = 0; i < 2000 && !backend->public_address(&address, &port); ++i) {
    uint32_t size = 0;
    client.IsP2PPacketAvailable(&size, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(backend->public_address(&address, &port));
  EXPECT_EQ(address, "127.0.0.1");
  EXPECT_EQ(port, backend->bound_port());
  EXPECT_EQ(backend->strangers_dropped(), 0);
  Pair(a, lobby, b.id());
  const auto from_b = Pair(b, lobby, a.id());
  EXPECT_EQ(from_b.peer_public().address(), "127.0.0.1");
  EXPECT_EQ(from_b.peer_public().port(), backend->bound_port());
}

// With relays offered, both members get a ticket for each, for one pair and
// opposite sides, and those tickets bind them at a relay sharing the key:
// what one sends through it reaches the other.
TEST_F(PeerTest, PairedMembersGetTicketsThatBindThemAtTheRelay) {
  vrkserver::Bytes key;
  std::string error;
  ASSERT_TRUE(vrkserver::LoadOrCreateRelayKey(dir_ + "/relay.key", &key, &error)) << error;
  relay_ = vrkserver::Relay::Start("127.0.0.1", 0, key, &error);
  ASSERT_NE(relay_, nullptr) << error;
  StartServer({"127.0.0.1:" + std::to_string(relay_->port()), "127.0.0.1:9"});
  auto& a = NewClient("Alice");
  auto& b = NewClient("Bob");
  const uint64_t lobby = LobbyOf(a, b);
  Pair(a, lobby, b.id());
  const auto from_b = Pair(b, lobby, a.id());
  const auto from_a = Pair(a, lobby, b.id());
  ASSERT_EQ(from_a.relays_size(), 2);
  ASSERT_EQ(from_b.relays_size(), 2);
  EXPECT_EQ(from_a.relays(1).relay().port(), 9u);
  const auto& ta = from_a.relays(0);
  const auto& tb = from_b.relays(0);
  ASSERT_EQ(ta.ticket().size(), vrkserver::kRelayTicketBytes);
  EXPECT_EQ(ta.bind_key().size(), 32u);
  EXPECT_EQ(ta.ticket().substr(0, 16), tb.ticket().substr(0, 16));
  EXPECT_NE(ta.ticket(), tb.ticket());

  auto open_socket = [] {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
  };
  sockaddr_in relay{};
  relay.sin_family = AF_INET;
  relay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  relay.sin_port = htons(relay_->port());
  auto send = [&](int fd, const std::string& data) {
    ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&relay), sizeof relay);
  };
  auto receive = [](int fd) -> std::string {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) return {};
    char buf[256];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  };
  const int fa = open_socket(), fb = open_socket();
  send(fa, vrkserver::MakeRelayBind({ta.ticket(), ta.bind_key()}, 1));
  EXPECT_EQ(receive(fa).substr(0, 4), "VRKb");
  send(fb, vrkserver::MakeRelayBind({tb.ticket(), tb.bind_key()}, 1));
  EXPECT_EQ(receive(fb).substr(0, 4), "VRKb");
  send(fa, "through the relay");
  EXPECT_EQ(receive(fb), "through the relay");
  EXPECT_EQ(relay_->counters().forwarded, 1u);
  ::close(fa);
  ::close(fb);
}

}  // namespace
}  // namespace servertest
