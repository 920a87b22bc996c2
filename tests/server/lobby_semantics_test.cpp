// The lobby semantics the game relies on, against an in-process server
// (SQLite, loopback gRPC with TLS).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "ids.h"
#include "server.h"
#include "search_table.h"
#include "support/service_client.h"
#include "storefront/storefront.h"

namespace servertest {
namespace {

// Runs a whole server inside the test process and drives it with signed-in clients, checking both
// the answer a call gets and the events other members hear. Before a test the fixture starts a
// server without rate limits on a new temporary directory; NewClient and NewLobby then build the
// accounts and lobbies on it. A typical test makes a call, checks its result code and waits for
// the matching event at another client before going on. Clients take the port and certificate of
// the running server when they are made, so a server must be up first.
class LobbyTest : public ::testing::Test {
 protected:
  void SetUp() override { StartServer(vrkserver::RateLimits::Unlimited()); }
  void TearDown() override {
    // Clients go before the server they are connected to, and the directory last, since the server
    // keeps its data there.
    clients_.clear();
    server_.reset();
    std::filesystem::remove_all(dir_);
  }
  // May be called again within a test once server_ is reset: the directory is made only once, so a
  // later server starts on the earlier one's data. The ASSERTs return from this function only, so
  // after a failed start a test that called it itself runs on with server_ null.
  void StartServer(const vrkserver::RateLimits& limits) {
    if (dir_.empty()) {
      // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
      // pointer to a literal.
      char tmpl[] = "/tmp/vrkserver-test-XXXXXX";
      ASSERT_NE(mkdtemp(tmpl), nullptr);
      dir_ = tmpl;
    }
    vrkserver::ServerConfig config;
    config.data_dir = dir_;
    // Port 0 lets the system choose a free port, which NewClient then reads from the server.
    config.listen = "127.0.0.1:0";
    config.limits = limits;
    config.disconnect_grace_ms = 0;
    std::string error;
    server_ = vrkserver::Server::Start(config, &error);
    ASSERT_NE(server_, nullptr) << error;
  }
  // The reference stays good while more clients are added, because the vector moves its pointers
  // and not the clients; it ends with clients_.clear(). A failed sign-in is recorded as a test
  // failure, but the client is still returned.
  ServiceClient& NewClient(const std::string& name, bool events = true) {
    clients_.push_back(std::make_unique<ServiceClient>(server_->port(), server_->certificate_pem()));
    EXPECT_TRUE(clients_.back()->SignIn(name, events)) << name;
    return *clients_.back();
  }
  uint64_t NewLobby(ServiceClient& owner, pb::LobbyType type = pb::LOBBY_PUBLIC, int limit = 4) {
    auto reply = owner.Create(type, limit);
    EXPECT_EQ(reply.result(), pb::RESULT_OK);
    return reply.lobby_id();
  }

  // Empty until the first StartServer, which uses that to tell whether the directory has been
  // made.
  std::string dir_;
  std::unique_ptr<vrkserver::Server> server_;
  std::vector<std::unique_ptr<ServiceClient>> clients_;
};

TEST_F(LobbyTest, IdsKeepTheStorefrontLayout) {
  auto& a = NewClient("Alice");
  auto& b = NewClient("Bob");
  EXPECT_TRUE(storefront::IsValidStorefrontId(a.id()));
  EXPECT_TRUE(storefront::IsValidStorefrontId(b.id()));
  EXPECT_NE(a.id(), b.id());
  const uint64_t lobby = NewLobby(a);
  EXPECT_TRUE(storefront::IsLobbyIdValue(lobby));
  // Both kinds of id are 64-bit numbers, so the value itself has to tell an account from a lobby.
  EXPECT_FALSE(storefront::IsLobbyIdValue(a.id()));
}

TEST_F(LobbyTest, CreateChecksTypeAndMemberLimit) {
  auto& a = NewClient("Alice");
  // Limits from 1 to 250 are accepted, both ends included, so 0 and 251 are the nearest refusals.
  struct Case {
    // A plain int, so that the table can hold 4 and -1, which are cast to the enum below and must
    // be refused.
    int type;
    int limit;
    pb::Result want;
  } cases[] = {
      {pb::LOBBY_PUBLIC, 0, pb::RESULT_INVALID_PARAM},  {pb::LOBBY_PUBLIC, 1, pb::RESULT_OK},
      {pb::LOBBY_PUBLIC, 250, pb::RESULT_OK},           {pb::LOBBY_PUBLIC, 251, pb::RESULT_INVALID_PARAM},
      {pb::LOBBY_PRIVATE, 8, pb::RESULT_OK},            {pb::LOBBY_FRIENDS_ONLY, 8, pb::RESULT_OK},
      {pb::LOBBY_INVISIBLE, 8, pb::RESULT_OK},          {4, 8, pb::RESULT_INVALID_PARAM},
      {-1, 8, pb::RESULT_INVALID_PARAM},
  };
  for (const auto& c : cases) {
    auto reply = a.Create(static_cast<pb::LobbyType>(c.type), c.limit);
    EXPECT_EQ(reply.result(), c.want) << "type " << c.type << " limit " << c.limit;
    if (c.want == pb::RESULT_OK) {
      EXPECT_TRUE(storefront::IsLobbyIdValue(reply.lobby_id()));
      EXPECT_EQ(reply.lobby().owner_id(), a.id());
      // The creator is a member from the start, without a join. This is an ASSERT because the next
      // line reads member 0.
      ASSERT_EQ(reply.lobby().members_size(), 1);
      EXPECT_EQ(reply.lobby().members(0).account_id(), a.id());
    }
  }
}

TEST_F(LobbyTest, JoinAnswersWithTheStorefrontsResponses) {
  auto& owner = NewClient("Owner");
  auto& guest = NewClient("Guest");
  auto& other = NewClient("Other");
  // The limit of 2 counts the owner, so a single guest fills this lobby.
  const uint64_t open = NewLobby(owner, pb::LOBBY_PUBLIC, 2);
  // Each lobby has an owner of its own: an account that creates a second lobby leaves its first,
  // which would close it.
  auto& owner2 = NewClient("Owner2");
  const uint64_t closed = NewLobby(owner2, pb::LOBBY_PUBLIC, 4);
  ASSERT_EQ(owner2.Settings(closed, false), pb::RESULT_OK);
  auto& owner3 = NewClient("Owner3");
  const uint64_t priv = NewLobby(owner3, pb::LOBBY_PRIVATE, 4);
  auto& owner4 = NewClient("Owner4");
  const uint64_t friends = NewLobby(owner4, pb::LOBBY_FRIENDS_ONLY, 4);

  // The order of the first three cases matters. The guest takes the last place, joins again and is
  // still answered with success although the lobby is full, and only then is another account
  // refused as full.
  struct Case {
    const char* what;
    ServiceClient* who;
    uint64_t lobby;
    pb::JoinResponse want;
  } cases[] = {
      {"open lobby", &guest, open, pb::JOIN_SUCCESS},
      {"again while a member", &guest, open, pb::JOIN_SUCCESS},
      {"now full", &other, open, pb::JOIN_FULL},
      {"not joinable", &other, closed, pb::JOIN_NOT_ALLOWED},
      {"private, no invitation", &other, priv, pb::JOIN_NOT_ALLOWED},
      {"friends only, no invitation", &other, friends, pb::JOIN_NOT_ALLOWED},
      {"no such lobby", &other, vrkserver::LobbyIdOf(0x7FFFFFF0u), pb::JOIN_DOES_NOT_EXIST},
      {"not a lobby id", &other, other.id(), pb::JOIN_DOES_NOT_EXIST},
  };
  for (const auto& c : cases) {
    auto reply = c.who->Join(c.lobby);
    EXPECT_EQ(reply.response(), c.want) << c.what;
    EXPECT_EQ(reply.has_lobby(), c.want == pb::JOIN_SUCCESS) << c.what;
  }
  // Refused joins left nobody behind.
  EXPECT_EQ(owner2.Get(closed).lobby().members_size(), 1);
  EXPECT_EQ(owner3.Get(priv).lobby().members_size(), 1);
}

TEST_F(LobbyTest, InvitationOpensAPrivateLobby) {
  auto& owner = NewClient("Owner");
  auto& guest = NewClient("Guest");
  const uint64_t priv = NewLobby(owner, pb::LOBBY_PRIVATE, 4);
  EXPECT_EQ(guest.Get(priv).result(), pb::RESULT_ACCESS_DENIED);
  EXPECT_EQ(guest.Invite(priv, owner.id()), pb::RESULT_ACCESS_DENIED);  // not a member
  // The id has the form of an account's, but no client here has signed in under it.
  EXPECT_EQ(owner.Invite(priv, vrkserver::AccountIdOf(0x7FFFFFF0u)), pb::RESULT_INVALID_PARAM);
  ASSERT_EQ(owner.Invite(priv, guest.id()), pb::RESULT_OK);
  pb::Event e;
  ASSERT_TRUE(guest.WaitFor([](const pb::Event& ev) { return ev.has_invite(); }, &e));
  EXPECT_EQ(e.invite().lobby_id(), priv);
  EXPECT_EQ(e.invite().inviter_id(), owner.id());
  // Without the invitation a private lobby answers JOIN_NOT_ALLOWED, as the join table above
  // shows.
  EXPECT_EQ(guest.Join(priv).response(), pb::JOIN_SUCCESS);
}

// Clients that drop their event streams while the server stops: the
// streams' last steps race the queue's end, and a step started on a queue
// already shut down aborts the whole server.
TEST_F(LobbyTest, TheServerStopsCleanlyWhileClientsDropTheirStreams) {
  // Whether the two sides collide depends on timing, so one round that passes says little.
  for (int round = 0; round < 12; ++round) {
    // The first round uses the server from SetUp; later rounds start a new one on the same
    // directory.
    if (!server_) StartServer(vrkserver::RateLimits::Unlimited());
    auto& owner = NewClient("Owner");
    const uint64_t lobby = NewLobby(owner, pb::LOBBY_PUBLIC, 8);
    for (int i = 0; i < 4; ++i) {
      auto& c = NewClient("Guest" + std::to_string(i));
      ASSERT_EQ(c.Join(lobby).response(), pb::JOIN_SUCCESS);
    }
    // Every member's stream has events in flight when the clients go.
    ASSERT_EQ(owner.Leave(lobby), pb::RESULT_OK);
    // Nothing may wait between these two steps: the streams must still be closing when the server
    // begins to stop.
    clients_.clear();
    server_.reset();
  }
}

TEST_F(LobbyTest, MembersHearOfEntriesDeparturesKicksAndDisconnections) {
  auto& owner = NewClient("Owner");
  auto& b = NewClient("Bee");
  auto& c = NewClient("Cee");
  const uint64_t lobby = NewLobby(owner, pb::LOBBY_PUBLIC, 8);

  ASSERT_EQ(b.Join(lobby).response(), pb::JOIN_SUCCESS);
  pb::Event e;
  ASSERT_TRUE(owner.WaitFor(MemberChanged(lobby, b.id(), pb::MEMBER_ENTERED), &e));
  EXPECT_EQ(e.member().member().persona_name(), "Bee");
  // The one who joins gets its answer, not an event about itself.
  EXPECT_TRUE(b.NoneWithin(MemberChanged(lobby, b.id(), pb::MEMBER_ENTERED)));

  ASSERT_EQ(c.Join(lobby).response(), pb::JOIN_SUCCESS);
  ASSERT_TRUE(b.WaitFor(MemberChanged(lobby, c.id(), pb::MEMBER_ENTERED)));
  ASSERT_EQ(c.Leave(lobby), pb::RESULT_OK);
  ASSERT_TRUE(owner.WaitFor(MemberChanged(lobby, c.id(), pb::MEMBER_LEFT)));
  ASSERT_TRUE(b.WaitFor(MemberChanged(lobby, c.id(), pb::MEMBER_LEFT)));

  EXPECT_EQ(b.Kick(lobby, owner.id()), pb::RESULT_ACCESS_DENIED);
  ASSERT_EQ(owner.Kick(lobby, b.id()), pb::RESULT_OK);
  // Unlike an entry, a kick is told to the member it concerns as well, and the event names who did
  // it.
  ASSERT_TRUE(b.WaitFor(MemberChanged(lobby, b.id(), pb::MEMBER_KICKED), &e));
  EXPECT_EQ(e.member().changed_by_id(), owner.id());
  ASSERT_TRUE(owner.WaitFor(MemberChanged(lobby, b.id(), pb::MEMBER_KICKED)));

  ASSERT_EQ(c.Join(lobby).response(), pb::JOIN_SUCCESS);
  c.CloseEvents();  // the client is gone
  ASSERT_TRUE(owner.WaitFor(MemberChanged(lobby, c.id(), pb::MEMBER_DISCONNECTED)));
  // Bee was kicked and Cee disconnected, so of three members only the owner is left.
  EXPECT_EQ(owner.Get(lobby).lobby().members_size(), 1);
}

TEST_F(LobbyTest, AnAccountIsInOneLobbyAtATime) {
  auto& a = NewClient("A");
  auto& b = NewClient("B");
  auto& c = NewClient("C");
  const uint64_t first = NewLobby(a);
  const uint64_t second = NewLobby(b);
  ASSERT_EQ(c.Join(first).response(), pb::JOIN_SUCCESS);
  // There is no call to Leave here: joining the second lobby takes the account out of the first,
  // whose members hear an ordinary MEMBER_LEFT.
  ASSERT_EQ(c.Join(second).response(), pb::JOIN_SUCCESS);
  ASSERT_TRUE(a.WaitFor(MemberChanged(first, c.id(), pb::MEMBER_LEFT)));
  EXPECT_EQ(a.Get(first).lobby().members_size(), 1);
  // Creating a lobby leaves the one the account was in too.
  const uint64_t third = NewLobby(c);
  ASSERT_TRUE(b.WaitFor(MemberChanged(second, c.id(), pb::MEMBER_LEFT)));
  EXPECT_EQ(c.Get(third).lobby().members_size(), 1);
}

TEST_F(LobbyTest, OwnershipPassesOnAndTheLastOneOutClosesTheLobby) {
  auto& a = NewClient("A");
  auto& b = NewClient("B");
  auto& c = NewClient("C");
  const uint64_t lobby = NewLobby(a);
  ASSERT_EQ(b.Join(lobby).response(), pb::JOIN_SUCCESS);
  ASSERT_EQ(c.Join(lobby).response(), pb::JOIN_SUCCESS);
  ASSERT_EQ(a.Leave(lobby), pb::RESULT_OK);
  pb::Event e;
  // The new owner is told through a lobby data event. Passing the lobby's id twice asks for data
  // about the lobby itself; a member's id in second place asks for that member's data.
  ASSERT_TRUE(c.WaitFor(DataOf(lobby, lobby), &e));
  EXPECT_EQ(e.data().lobby().owner_id(), b.id());  // the first to enter after the owner
  EXPECT_EQ(b.Get(lobby).lobby().owner_id(), b.id());
  // Exactly one owner: the old one can no longer write.
  EXPECT_EQ(a.SetData(lobby, "k", "v"), pb::RESULT_ACCESS_DENIED);
  EXPECT_EQ(b.SetData(lobby, "k", "v"), pb::RESULT_OK);
  ASSERT_EQ(b.Leave(lobby), pb::RESULT_OK);
  ASSERT_EQ(c.Leave(lobby), pb::RESULT_OK);
  EXPECT_EQ(a.Join(lobby).response(), pb::JOIN_DOES_NOT_EXIST);
}

TEST_F(LobbyTest, LobbyDataIsTheOwnersToWriteAndEveryMembersToHear) {
  auto& owner = NewClient("Owner");
  auto& member = NewClient("Member");
  const uint64_t lobby = NewLobby(owner);
  ASSERT_EQ(member.Join(lobby).response(), pb::JOIN_SUCCESS);

  // Keys may have 1 to 255 bytes and values 0 to 8192, so an empty value is allowed but an empty
  // key is not.
  struct Case {
    size_t key_bytes;
    size_t value_bytes;
    pb::Result want;
  } cases[] = {
      {1, 0, pb::RESULT_OK},      {255, 8192, pb::RESULT_OK}, {256, 1, pb::RESULT_INVALID_PARAM},
      {0, 1, pb::RESULT_INVALID_PARAM}, {8, 8193, pb::RESULT_INVALID_PARAM},
  };
  for (const auto& c : cases) {
    const std::string key(c.key_bytes, 'k');
    EXPECT_EQ(owner.SetData(lobby, key, std::string(c.value_bytes, 'v')), c.want)
        << c.key_bytes << "/" << c.value_bytes;
    if (c.want == pb::RESULT_OK) {
      pb::Event e;
      // Each accepted write is waited for here, so that an event found by the check after the loop
      // could only come from a refused write.
      ASSERT_TRUE(member.WaitFor(DataOf(lobby, lobby), &e));
      EXPECT_EQ(ValueOf(e.data().lobby(), key).size(), c.value_bytes);
    }
  }
  EXPECT_TRUE(member.NoneWithin(DataOf(lobby, lobby)));  // refusals tell nobody

  // A member who is not the owner cannot write, and nothing is stored.
  EXPECT_EQ(member.SetData(lobby, "RoomSearchKey_RoomType", "RANK_MATCH"), pb::RESULT_ACCESS_DENIED);
  const auto snap = member.Get(lobby).lobby();
  EXPECT_EQ(ValueOf(snap, "RoomSearchKey_RoomType"), "");
  // An empty value can be stored, so the comparison above cannot tell it from a missing key;
  // counting the entries can.
  EXPECT_EQ(std::count_if(snap.data().begin(), snap.data().end(),
                          [](const pb::KeyValue& kv) { return kv.key() == "RoomSearchKey_RoomType"; }),
            0);
  EXPECT_TRUE(member.NoneWithin(AnyData()));

  // A new member gets all of it at once.
  ASSERT_EQ(owner.SetData(lobby, "RoomSearchKey_MaxMemberNum", "2"), pb::RESULT_OK);
  auto& late = NewClient("Late");
  auto joined = late.Join(lobby);
  ASSERT_EQ(joined.response(), pb::JOIN_SUCCESS);
  EXPECT_EQ(ValueOf(joined.lobby(), "RoomSearchKey_MaxMemberNum"), "2");
  // The 255-byte key comes from the table above, so the join reply must carry older data as well
  // as the latest write.
  EXPECT_EQ(ValueOf(joined.lobby(), std::string(255, 'k')).size(), 8192u);

  // Member data: each member's own, told to all.
  ASSERT_EQ(member.SetMemberData(lobby, "MemberPropertyKey_Side", "1"), pb::RESULT_OK);
  pb::Event e;
  ASSERT_TRUE(owner.WaitFor(DataOf(lobby, member.id()), &e));
  for (const auto& m : e.data().lobby().members()) {
    if (m.account_id() == member.id()) {
      ASSERT_EQ(m.data_size(), 1);
      EXPECT_EQ(m.data(0).value(), "1");
    }
  }
  // A lobby that does not exist gives RESULT_FAIL here, not RESULT_ACCESS_DENIED.
  EXPECT_EQ(late.SetMemberData(vrkserver::LobbyIdOf(0x7FFFFFF0u), "k", "v"), pb::RESULT_FAIL);
}

TEST_F(LobbyTest, ChatReachesEveryMemberTheSenderToo) {
  auto& a = NewClient("A");
  auto& b = NewClient("B");
  auto& outsider = NewClient("Out");
  const uint64_t lobby = NewLobby(a);
  ASSERT_EQ(b.Join(lobby).response(), pb::JOIN_SUCCESS);

  // 4096 bytes is the longest message accepted; 4097 bytes and the empty message are refused
  // below.
  const std::string longest(4096, 'x');
  ASSERT_EQ(b.Chat(lobby, longest), pb::RESULT_OK);
  for (ServiceClient* who : {&a, &b}) {
    pb::Event e;
    ASSERT_TRUE(who->WaitFor(ChatFrom(lobby, b.id()), &e));
    EXPECT_EQ(e.chat().message(), longest);
    EXPECT_EQ(e.chat().chat_id(), 1u);
  }
  EXPECT_EQ(b.Chat(lobby, std::string(4097, 'x')), pb::RESULT_INVALID_PARAM);
  EXPECT_EQ(b.Chat(lobby, ""), pb::RESULT_INVALID_PARAM);
  EXPECT_EQ(outsider.Chat(lobby, "hi"), pb::RESULT_ACCESS_DENIED);
  EXPECT_TRUE(a.NoneWithin(AnyChat()));
  // The refused ones took no chat number.
  ASSERT_EQ(a.Chat(lobby, "next"), pb::RESULT_OK);
  pb::Event e;
  ASSERT_TRUE(b.WaitFor(ChatFrom(lobby, a.id()), &e));
  // Three messages were refused since number 1, yet this one is number 2 and not 5.
  EXPECT_EQ(e.chat().chat_id(), 2u);
}

TEST_F(LobbyTest, SearchFiltersAsTheStorefrontDoes) {
  // The return type must be spelled out: without it the lambda would return a ServiceClient by
  // value instead of a reference to the one the fixture owns.
  CheckSearchFilters([this](const std::string& name) -> ServiceClient& { return NewClient(name); });
}

TEST_F(LobbyTest, SearchReturnsAtMostFifty) {
  auto& owner = NewClient("Owner");
  // One account holds one lobby; so many accounts, signed in without streams.
  for (int i = 0; i < 52; ++i) {
    // All 52 share one name but must be separate accounts, or each new lobby would close the one
    // before and the search could not find 50.
    auto& o = NewClient("O", false);
    NewLobby(o, pb::LOBBY_PUBLIC, 2);
  }
  EXPECT_EQ(owner.List({}).lobbies_size(), 50);
  // Asking for 51 is not an error: the answer is cut to 50, while a smaller number such as 20 is
  // kept to.
  EXPECT_EQ(owner.List({}, 51).lobbies_size(), 50);
  EXPECT_EQ(owner.List({}, 20).lobbies_size(), 20);
}

TEST_F(LobbyTest, RateLimitsAnswerWithTheirCodes) {
  // SetUp has already started a server without limits. No client exists yet, so it can be replaced
  // at once.
  server_.reset();
  vrkserver::RateLimits limits{{}, {}, {}, {}, {}, {}, {}, {}};
  // The first number is how many calls pass before a refusal: with 2, the third join below is
  // turned away.
  limits.join = {2, 0.001};
  limits.chat = {2, 0.001};
  limits.create = {1, 0.001};
  StartServer(limits);
  auto& a = NewClient("A");
  auto& b = NewClient("B");
  const uint64_t lobby = NewLobby(a);
  // NewLobby has already used the single create allowed.
  EXPECT_EQ(a.Create(pb::LOBBY_PUBLIC, 4).result(), pb::RESULT_RATE_LIMITED);
  EXPECT_EQ(b.Join(lobby).response(), pb::JOIN_SUCCESS);
  // Joining again as a member changes nothing in the lobby but still uses up the budget, which is
  // why the third call is refused.
  EXPECT_EQ(b.Join(lobby).response(), pb::JOIN_SUCCESS);
  EXPECT_EQ(b.Join(lobby).response(), pb::JOIN_RATE_LIMITED);
  EXPECT_EQ(a.Chat(lobby, "1"), pb::RESULT_OK);
  EXPECT_EQ(a.Chat(lobby, "2"), pb::RESULT_OK);
  EXPECT_EQ(a.Chat(lobby, "3"), pb::RESULT_RATE_LIMITED);
  // One account's budget is its own.
  EXPECT_EQ(b.Chat(lobby, "b"), pb::RESULT_OK);
}

}  // namespace
}  // namespace servertest
