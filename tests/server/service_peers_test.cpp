// The service backend's peer calls against an in-process server and two
// in-process relays on loopback: two players in one lobby find each other
// through the server, packets and networking messages travel sealed, the
// first word from a new user waits for the game to accept it, nothing goes
// to anyone outside the lobby, a hidden address goes through a relay, and a
// relay that dies mid-exchange hands the pair to the next one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "relay.h"
#include "server.h"
#include "storefront/storefront.h"
#include "tls.h"

namespace servertest {
namespace {

using Clock = std::chrono::steady_clock;
using storefront::CallbackData;

struct Player {
  Player(const storefront::ServiceConfig& config, const std::string& save) {
    auto backend = storefront::MakeServiceBackend(config);
    raw = backend.get();
    client = std::make_unique<storefront::Client>(std::move(backend));
    storefront::Config c;
    c.save_dir = save;
    ok = client->Init(c);
    for (int32_t id : {storefront::kP2PSessionRequest, storefront::kP2PSessionConnectFail,
                       storefront::kMessagesSessionRequest, storefront::kMessagesSessionFailed}) {
      client->Subscribe(id, [this](const CallbackData& d) { seen.push_back(d); });
    }
  }
  ~Player() { client->Shutdown(); }

  bool Pump(const std::function<bool()>& done, int ms = 10000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      client->RunCallbacks();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    client->RunCallbacks();
    return done();
  }
  CallbackData Await(storefront::CallHandle call) {
    CallbackData out;
    out.id = -1;
    client->OnCallResult(call, [&](const CallbackData& d) { out = d; });
    Pump([&] { return out.id != -1; });
    return out;
  }
  bool Seen(int32_t id, uint64_t user) const {
    for (const CallbackData& d : seen) {
      if (d.id == id && d.user_id == user) return true;
    }
    return false;
  }
  bool Send(uint64_t to, const std::string& text, int32_t channel,
            storefront::P2PSend type = storefront::P2PSend::kReliable) {
    return client->SendP2PPacket(to, text.data(), static_cast<uint32_t>(text.size()), type, channel);
  }
  // The next packet of the channel within the wait; "" and sender 0 for none.
  std::string Read(int32_t channel, uint64_t* sender, int ms = 10000) {
    std::string got;
    *sender = 0;
    Pump(
        [&] {
          char buffer[2048];
          uint32_t size = 0;
          if (!client->ReadP2PPacket(buffer, sizeof buffer, &size, sender, channel)) return false;
          got.assign(buffer, size);
          return true;
        },
        ms);
    return got;
  }
  storefront::PeerPathInfo Path(uint64_t user) {
    storefront::PeerPathInfo info;
    raw->DescribePeerPath(user, &info);
    return info;
  }

  storefront::Backend* raw = nullptr;
  std::unique_ptr<storefront::Client> client;
  bool ok = false;
  std::vector<CallbackData> seen;
};

class ServicePeersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vrk-service-peers-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::string error;
    vrkserver::Bytes key;
    ASSERT_TRUE(vrkserver::LoadOrCreateRelayKey(dir_ + "/relay.key", &key, &error)) << error;
    vrkserver::ServerConfig config;
    for (int i = 0; i < 2; ++i) {
      relays_.push_back(vrkserver::Relay::Start("127.0.0.1", 0, key, &error));
      ASSERT_NE(relays_.back(), nullptr) << error;
      config.relays.push_back("127.0.0.1:" + std::to_string(relays_.back()->port()));
    }
    config.data_dir = dir_;
    config.listen = "127.0.0.1:0";
    config.limits = vrkserver::RateLimits::Unlimited();
    config.disconnect_grace_ms = 0;
    server_ = vrkserver::Server::Start(config, &error);
    ASSERT_NE(server_, nullptr) << error;
  }
  void TearDown() override {
    players_.clear();
    server_.reset();
    relays_.clear();
    std::filesystem::remove_all(dir_);
  }

  Player& NewPlayer(const std::string& name, bool hide = false) {
    storefront::ServiceConfig config;
    config.address = "127.0.0.1:" + std::to_string(server_->port());
    config.fingerprint = vrkserver::FingerprintText(server_->fingerprint());
    config.persona_name = name;
    config.hide_address = hide;
    const std::string save = dir_ + "/" + name;
    std::filesystem::create_directories(save);
    players_.push_back(std::make_unique<Player>(config, save));
    Player& p = *players_.back();
    EXPECT_TRUE(p.ok);
    EXPECT_TRUE(p.Pump([&] { return p.client->friends().BLoggedOn(); })) << name << " never signed in";
    return p;
  }

  // a creates a lobby, b joins; both see the two of them.
  uint64_t Together(Player& a, Player& b) {
    const CallbackData created = a.Await(a.client->lobbies().CreateLobby(storefront::LobbyType::kPublic, 4));
    EXPECT_EQ(created.result, storefront::kResultOk);
    const CallbackData joined = b.Await(b.client->lobbies().JoinLobby(created.lobby_id));
    EXPECT_EQ(joined.value, storefront::kEnterSuccess);
    EXPECT_TRUE(a.Pump([&] { return a.client->lobbies().GetNumLobbyMembers(created.lobby_id) == 2; }));
    return created.lobby_id;
  }

  std::string dir_;
  std::vector<std::unique_ptr<vrkserver::Relay>> relays_;
  std::unique_ptr<vrkserver::Server> server_;
  std::vector<std::unique_ptr<Player>> players_;
};

TEST_F(ServicePeersTest, LobbyMembersTalkDirectlyAfterTheFirstWordIsAccepted) {
  Player& a = NewPlayer("Alice");
  Player& b = NewPlayer("Bob");
  const uint64_t ida = a.client->UserId(), idb = b.client->UserId();
  // Nobody to talk to outside a lobby.
  EXPECT_FALSE(a.Send(idb, "too early", 10));
  Together(a, b);

  // What the game may not send, refused at once.
  const std::string big_unreliable(storefront::kMaxUnreliablePacketBytes + 1, 'x');
  EXPECT_FALSE(a.Send(idb, big_unreliable, 0, storefront::P2PSend::kUnreliable));
  EXPECT_FALSE(a.Send(idb, "bad channel", 32));
  EXPECT_FALSE(a.Send(idb, "bad channel", -1));
  EXPECT_FALSE(a.Send(ida, "to myself", 10));
  EXPECT_FALSE(a.Send(0x0110000100FFFFFFull, "to a stranger", 10)) << "not a member of the lobby";

  ASSERT_TRUE(a.Send(idb, "hello", 10));
  // Bob reads nothing until he accepts Alice; he is asked once.
  ASSERT_TRUE(b.Pump([&] { return b.Seen(storefront::kP2PSessionRequest, ida); })) << "no session request";
  uint64_t sender = 0;
  uint32_t size = 0;
  EXPECT_FALSE(b.client->IsP2PPacketAvailable(&size, 10));
  ASSERT_TRUE(b.client->AcceptP2PSessionWithUser(ida));
  EXPECT_EQ(b.Read(10, &sender), "hello");
  EXPECT_EQ(sender, ida);
  int requests = 0;
  for (const CallbackData& d : b.seen) requests += d.id == storefront::kP2PSessionRequest;
  EXPECT_EQ(requests, 1);

  // Unreliable both ways, each on its own channel.
  ASSERT_TRUE(b.Send(ida, "state 1", 1, storefront::P2PSend::kUnreliable));
  EXPECT_EQ(a.Read(1, &sender), "state 1");
  EXPECT_EQ(sender, idb);
  EXPECT_EQ(a.Read(0, &sender, 50), "") << "nothing crosses to another channel";

  // A packet larger than the reader's room is taken off and dropped.
  ASSERT_TRUE(a.Send(idb, std::string(100, 'y'), 11));
  char small[10];
  ASSERT_TRUE(b.Pump([&] { return b.client->IsP2PPacketAvailable(&size, 11); }));
  EXPECT_FALSE(b.client->ReadP2PPacket(small, sizeof small, &size, &sender, 11));
  EXPECT_EQ(size, 100u);
  EXPECT_FALSE(b.client->IsP2PPacketAvailable(&size, 11));

  const storefront::PeerPathInfo path = a.Path(idb);
  EXPECT_EQ(path.kind, 1) << "loopback reaches the peer directly";
  EXPECT_TRUE(path.connected);
  EXPECT_GT(path.sealed, 0u);
  EXPECT_EQ(path.dropped, 0u);
  for (const auto& relay : relays_) EXPECT_EQ(relay->counters().forwarded, 0u);

  // Networking messages: a session of their own, asked for once, accepted.
  storefront::NetIdentity to_b{16, 8, idb};
  EXPECT_EQ(a.client->messages().SendMessageToUser(to_b, "hi", 2, storefront::kMessageSendReliable, 40),
            storefront::kResultInvalidParam);
  storefront::NetIdentity bad = to_b;
  bad.type = 1;
  EXPECT_EQ(a.client->messages().SendMessageToUser(bad, "hi", 2, storefront::kMessageSendReliable, 2),
            storefront::kResultInvalidParam);
  ASSERT_EQ(a.client->messages().SendMessageToUser(to_b, "hi", 2, storefront::kMessageSendReliable, 2),
            storefront::kResultOk);
  ASSERT_EQ(a.client->messages().SendMessageToUser(to_b, "again", 5, storefront::kMessageSendReliable, 2),
            storefront::kResultOk);
  ASSERT_TRUE(b.Pump([&] { return b.Seen(storefront::kMessagesSessionRequest, ida); }));
  storefront::NetMessage got[8];
  EXPECT_EQ(b.client->messages().ReceiveMessagesOnChannel(2, got, 8), 0) << "not accepted yet";
  ASSERT_TRUE(b.client->messages().AcceptSessionWithUser({16, 8, ida}));
  int32_t n = 0;
  ASSERT_TRUE(b.Pump([&] {
    n += b.client->messages().ReceiveMessagesOnChannel(2, got + n, 8 - n);
    return n >= 2;
  }));
  EXPECT_EQ(std::string(got[0].data.begin(), got[0].data.end()), "hi");
  EXPECT_EQ(std::string(got[1].data.begin(), got[1].data.end()), "again");
  EXPECT_EQ(got[0].sender, ida);
  EXPECT_EQ(got[0].channel, 2);
  uint64_t p2p_sender = 0;
  EXPECT_EQ(b.Read(2, &p2p_sender, 50), "") << "messages are not peer-to-peer packets";
}

TEST_F(ServicePeersTest, AHiddenAddressGoesThroughARelayAndADeadRelayHandsOver) {
  Player& a = NewPlayer("Alice", true);
  Player& b = NewPlayer("Bob");
  const uint64_t ida = a.client->UserId(), idb = b.client->UserId();
  Together(a, b);
  ASSERT_TRUE(a.Send(idb, "through the relay", 10));
  ASSERT_TRUE(b.client->AcceptP2PSessionWithUser(ida));
  uint64_t sender = 0;
  EXPECT_EQ(b.Read(10, &sender), "through the relay");
  EXPECT_EQ(sender, ida);
  storefront::PeerPathInfo path = a.Path(idb);
  EXPECT_EQ(path.kind, 2);
  EXPECT_EQ(path.relay_index, 0);
  EXPECT_GT(relays_[0]->counters().forwarded, 0u);
  EXPECT_EQ(b.Path(ida).kind, 2) << "the other side follows: it has no address to reach";

  // The relay dies mid-exchange: within three seconds the pair is on the
  // second one, and what is sent after arrives.
  relays_[0]->Stop();
  const auto stopped = Clock::now();
  int32_t round = 0;
  std::string got;
  while (Clock::now() - stopped < std::chrono::seconds(6)) {
    a.Send(idb, "tick " + std::to_string(round++), 0, storefront::P2PSend::kUnreliable);
    got = b.Read(0, &sender, 16);
    if (!got.empty() && b.Path(ida).relay_index == 1 && a.Path(idb).relay_index == 1) break;
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopped).count();
  path = a.Path(idb);
  EXPECT_EQ(path.relay_index, 1);
  EXPECT_GE(path.path_changes, 1);
  EXPECT_FALSE(got.empty());
  EXPECT_LE(took, 3000) << "the second relay took over after " << took << " ms";
  EXPECT_GT(relays_[1]->counters().forwarded, 0u);
  EXPECT_FALSE(a.Seen(storefront::kP2PSessionConnectFail, idb)) << "a path that came back is no failure";
  ASSERT_TRUE(a.Send(idb, "still here", 10));
  EXPECT_EQ(b.Read(10, &sender), "still here");
}

// A game whose frame stalls (a long load) makes no call into the
// storefront for a while, both sessions open. The link's own thread keeps
// the path alive meanwhile: the peer is still heard and answered, so the
// path stays where it was and what is sent after the stall arrives.
TEST_F(ServicePeersTest, APathStaysPutWhileBothGamesStallForTwoSeconds) {
  Player& a = NewPlayer("Alice");
  Player& b = NewPlayer("Bob");
  const uint64_t ida = a.client->UserId(), idb = b.client->UserId();
  Together(a, b);
  // Both sessions open both ways, as in a battle.
  ASSERT_TRUE(a.Send(idb, "before", 10));
  ASSERT_TRUE(b.Pump([&] { return b.Seen(storefront::kP2PSessionRequest, ida); }));
  ASSERT_TRUE(b.client->AcceptP2PSessionWithUser(ida));
  uint64_t sender = 0;
  ASSERT_EQ(b.Read(10, &sender), "before");
  ASSERT_TRUE(b.Send(ida, "back", 10));
  ASSERT_EQ(a.Read(10, &sender), "back");
  const storefront::NetIdentity to_b{16, 8, idb}, to_a{16, 8, ida};
  ASSERT_EQ(a.client->messages().SendMessageToUser(to_b, "hi", 2, storefront::kMessageSendReliable, 2),
            storefront::kResultOk);
  ASSERT_TRUE(b.Pump([&] { return b.Seen(storefront::kMessagesSessionRequest, ida); }));
  ASSERT_TRUE(b.client->messages().AcceptSessionWithUser(to_a));
  ASSERT_EQ(b.client->messages().SendMessageToUser(to_a, "hi", 2, storefront::kMessageSendReliable, 2),
            storefront::kResultOk);
  ASSERT_TRUE(a.Pump([&] { return a.Path(idb).connected && b.Path(ida).connected; }));
  ASSERT_EQ(a.Path(idb).kind, 1);
  // Neither game calls in for two seconds (the link's own give-up is far
  // off; its silence rule is one second).
  std::this_thread::sleep_for(std::chrono::seconds(2));
  for (Player* p : {&a, &b}) {
    const storefront::PeerPathInfo path = p->Path(p == &a ? idb : ida);
    EXPECT_EQ(path.kind, 1) << p->client->friends().GetPersonaName() << " left the direct path";
    EXPECT_EQ(path.path_changes, 0) << p->client->friends().GetPersonaName();
    EXPECT_TRUE(path.connected) << p->client->friends().GetPersonaName();
  }
  for (const auto& relay : relays_) EXPECT_EQ(relay->counters().forwarded, 0u);
  ASSERT_TRUE(a.Send(idb, "after", 10));
  EXPECT_EQ(b.Read(10, &sender, 2000), "after");
  EXPECT_FALSE(a.Seen(storefront::kP2PSessionConnectFail, idb));
}

TEST_F(ServicePeersTest, AMemberWhoLeavesEndsTheSession) {
  Player& a = NewPlayer("Alice");
  Player& b = NewPlayer("Bob");
  const uint64_t idb = b.client->UserId();
  const uint64_t lobby = Together(a, b);
  ASSERT_TRUE(a.Send(idb, "hello", 10));
  ASSERT_TRUE(a.Pump([&] { return a.Path(idb).connected; }));
  b.client->lobbies().LeaveLobby(lobby);
  EXPECT_TRUE(a.Pump([&] { return a.Seen(storefront::kP2PSessionConnectFail, idb); })) << "no 1203";
  EXPECT_FALSE(a.Send(idb, "gone", 10)) << "no longer a member";
}

// Three members: each keeps a socket per peer, so each pair must meet at
// the sockets that pair's own links were probed from, not at whichever of
// a member's sockets the service saw last.
TEST_F(ServicePeersTest, ThreeMembersEachReachBothOthersDirectly) {
  Player& a = NewPlayer("Alice");
  Player& b = NewPlayer("Bob");
  Player& c = NewPlayer("Carol");
  const uint64_t lobby = Together(a, b);
  const CallbackData joined = c.Await(c.client->lobbies().JoinLobby(lobby));
  ASSERT_EQ(joined.value, storefront::kEnterSuccess);
  std::vector<Player*> all = {&a, &b, &c};
  for (Player* p : all) {
    ASSERT_TRUE(p->Pump([&] { return p->client->lobbies().GetNumLobbyMembers(lobby) == 3; }));
  }
  for (Player* from : all) {
    for (Player* to : all) {
      if (from == to) continue;
      from->client->AcceptP2PSessionWithUser(to->client->UserId());
      ASSERT_TRUE(from->Send(to->client->UserId(), "hi", 10));
    }
  }
  for (Player* from : all) {
    for (Player* to : all) {
      if (from == to) continue;
      const uint64_t id = to->client->UserId();
      EXPECT_TRUE(from->Pump([&] {
        for (Player* p : all) p->client->RunCallbacks();
        const storefront::PeerPathInfo path = from->Path(id);
        return path.connected && path.kind == 1;
      })) << from->client->friends().GetPersonaName() << " never reached " << to->client->friends().GetPersonaName()
          << " directly";
    }
  }
  for (const auto& relay : relays_) EXPECT_EQ(relay->counters().forwarded, 0u);
}

// Ping locations: each player's best round trip to every relay; two
// players' estimate goes through the relay they both reach best.
TEST_F(ServicePeersTest, PingLocationsAreMeasuredAgainstTheRelays) {
  Player& a = NewPlayer("Alice");
  Player& b = NewPlayer("Bob");
  storefront::NetUtils& na = a.client->net_utils();
  storefront::NetUtils& nb = b.client->net_utils();
  ASSERT_TRUE(a.Pump([&] { return na.GetRelayNetworkStatus() == storefront::kRelayCurrent; }));
  ASSERT_TRUE(b.Pump([&] { return nb.GetRelayNetworkStatus() == storefront::kRelayCurrent; }));
  EXPECT_TRUE(na.CheckPingDataUpToDate(60.0f));
  std::string la, lb;
  const float age = na.GetLocalPingLocation(&la);
  EXPECT_GE(age, 0.0f);
  ASSERT_GE(nb.GetLocalPingLocation(&lb), 0.0f);
  for (const auto& relay : relays_) {
    EXPECT_NE(la.find("127.0.0.1:" + std::to_string(relay->port()) + "="), std::string::npos) << la;
    EXPECT_GT(relay->counters().pings, 0u);
  }
  EXPECT_LE(la.size(), storefront::kMaxPingLocationBytes);
  const int32_t estimate = na.EstimatePingTimeFromLocalHost(lb);
  EXPECT_GE(estimate, 0);
  EXPECT_LT(estimate, 1000) << "loopback";
  const std::string other = "127.0.0.1:" + std::to_string(relays_[0]->port());
  struct Case {
    std::string location;
    bool known;
  };
  for (const Case& c : std::vector<Case>{
           {"vrk1;" + other + "=40", true},             // only one relay in common
           {"vrk1;10.9.9.9:1=5", false},                // no relay in common
           {"vrk1;", false},                            // none measured
           {"vrk1;" + other + "=x", false},             // not a number
           {"vrk1;" + other + "=999999", false},        // beyond any round trip
           {"vrk1;" + other, false},                    // no round trip
           {"garbage", false},
           {"vrk1;" + std::string(2000, 'a') + "=1", false},  // too long
       }) {
    const int32_t ms = na.EstimatePingTimeFromLocalHost(c.location);
    if (c.known) {
      EXPECT_GE(ms, 40) << c.location;
    } else {
      EXPECT_EQ(ms, -1) << c.location;
    }
  }
}

}  // namespace
}  // namespace servertest
