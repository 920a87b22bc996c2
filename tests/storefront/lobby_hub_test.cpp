// Lobbies, lobby chat and personas through the in-process hub, row by row
// of what the game asks of a lobby service; and the offline backend's plain
// "not online" answers to the same calls.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace storefront {
namespace lobby_table {

// User ids shared by the tests. kA and kB also serve as ids that name no lobby.
constexpr uint64_t kA = 0x0110000100000A01ull;
constexpr uint64_t kB = 0x0110000100000B02ull;
constexpr uint64_t kC = 0x0110000100000C03ull;

// One hub user: its client and every callback and call result it was given.
struct User {
  // Subscribes to each kind of callback the tests look at and files them all in seen. The handlers
  // capture this, so a User must stay where it was built; tests that keep many hold them through
  // unique_ptr.
  User(LocalHub& hub, uint64_t id) : client(hub.MakeBackend(id)) {
    EXPECT_TRUE(client.Init({}));
    for (int32_t cb : {kLobbyEnter, kLobbyDataUpdate, kLobbyChatUpdate, kLobbyChatMsg, kLobbyInvite,
                       kGameLobbyJoinRequested}) {
      client.Subscribe(cb, [this](const CallbackData& d) { seen.push_back(d); });
    }
  }
  // Runs the callbacks; the call's result, when one was asked for.
  CallbackData Result(CallHandle call) {
    CallbackData out;
    // Stays -1 when the call gives no result, so the id checks in Create, Join and List fail
    // instead of passing on a default.
    out.id = -1;
    // The handler writes into a local, so the answer has to arrive within the RunCallbacks below.
    // Subscribed callbacks delivered in the same run go to seen and wait for Take.
    client.OnCallResult(call, [&](const CallbackData& d) { out = d; });
    client.RunCallbacks();
    return out;
  }
  // Removes and returns the callbacks of one kind, in the order they came; the other kinds stay in
  // seen for a later Take. Tests also call it with the result dropped, to clear what earlier steps
  // caused before counting new ones.
  std::vector<CallbackData> Take(int32_t id) {
    client.RunCallbacks();
    std::vector<CallbackData> taken, rest;
    for (CallbackData& d : seen) (d.id == id ? taken : rest).push_back(std::move(d));
    seen.swap(rest);
    return taken;
  }
  uint64_t Create(LobbyType type = LobbyType::kPublic, int32_t limit = 4) {
    const CallbackData r = Result(client.lobbies().CreateLobby(type, limit));
    EXPECT_EQ(r.id, kLobbyCreated);
    EXPECT_EQ(r.result, kResultOk);
    return r.lobby_id;
  }
  // Returns the enter code, so a refused join is an ordinary value for the test to compare, not a
  // failure here.
  int32_t Join(uint64_t lobby) {
    const CallbackData r = Result(client.lobbies().JoinLobby(lobby));
    EXPECT_EQ(r.id, kLobbyEnter);
    return r.value;
  }
  // The result carries only the number of lobbies found; their ids are then read by index from the
  // client. Filters have to be added before this call.
  std::vector<uint64_t> List() {
    const CallbackData r = Result(client.lobbies().RequestLobbyList());
    EXPECT_EQ(r.id, kLobbyMatchList);
    std::vector<uint64_t> ids;
    for (int32_t i = 0; i < r.value; ++i) ids.push_back(client.lobbies().GetLobbyByIndex(i));
    return ids;
  }
  Lobbies& lobbies() { return client.lobbies(); }
  Client client;
  std::vector<CallbackData> seen;
};

TEST(StorefrontLobbies, CreateGivesAStoreLobbyIdItsResultAndAnEntry) {
  LocalHub hub;
  User a(hub, kA);
  const uint64_t lobby = a.Create();
  EXPECT_TRUE(IsLobbyIdValue(lobby));
  // Creating also enters the lobby: besides the call's own result, the creator gets an enter
  // callback, which Create's run left in seen.
  const std::vector<CallbackData> entered = a.Take(kLobbyEnter);
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0].lobby_id, lobby);
  EXPECT_EQ(entered[0].value, kEnterSuccess);
  EXPECT_EQ(a.lobbies().GetLobbyOwner(lobby), kA);
  EXPECT_EQ(a.lobbies().GetNumLobbyMembers(lobby), 1);
  EXPECT_EQ(a.lobbies().GetLobbyMemberLimit(lobby), 4);
  EXPECT_NE(a.Create(), lobby);  // every lobby its own id
}

TEST(StorefrontLobbies, MemberLimitIsOneTo250) {
  LocalHub hub;
  User a(hub, kA);
  // Both sides of the range: 0 and -1 lie below it and 251 is one above. The accepted edges, 250
  // and 1, follow the loop.
  for (int32_t limit : {0, -1, 251}) {
    const CallbackData r = a.Result(a.lobbies().CreateLobby(LobbyType::kPublic, limit));
    EXPECT_EQ(r.result, kResultInvalidParam) << limit;
    EXPECT_EQ(r.lobby_id, 0u) << limit;
  }
  EXPECT_TRUE(IsLobbyIdValue(a.Create(LobbyType::kPublic, 250)));
  EXPECT_TRUE(IsLobbyIdValue(a.Create(LobbyType::kPublic, 1)));
}

TEST(StorefrontLobbies, JoinAnswersAsTheStoreAndOnlyOthersSeeTheEntry) {
  LocalHub hub;
  User a(hub, kA), b(hub, kB), c(hub, kC);
  // A limit of two, so that a and b fill it and c's join below is turned away for lack of room.
  const uint64_t open = a.Create(LobbyType::kPublic, 2);
  EXPECT_EQ(b.Join(open), kEnterSuccess);
  const std::vector<CallbackData> at_a = a.Take(kLobbyChatUpdate);
  ASSERT_EQ(at_a.size(), 1u);
  EXPECT_EQ(at_a[0].lobby_id, open);
  EXPECT_EQ(at_a[0].user_id, kB);
  EXPECT_EQ(at_a[0].value, kMemberEntered);
  // The one who enters learns of it from its own join result, not from a chat update.
  EXPECT_TRUE(b.Take(kLobbyChatUpdate).empty());
  // Members are indexed in the order they came, the creator first; an index past the last gives 0.
  EXPECT_EQ(b.lobbies().GetLobbyMemberByIndex(open, 0), kA);
  EXPECT_EQ(b.lobbies().GetLobbyMemberByIndex(open, 1), kB);
  EXPECT_EQ(b.lobbies().GetLobbyMemberByIndex(open, 2), 0u);

  EXPECT_EQ(c.Join(open), kEnterFull) << "full";
  EXPECT_EQ(c.Join(open + 1000), kEnterDoesntExist) << "no such lobby";
  EXPECT_EQ(c.Join(kB), kEnterDoesntExist) << "a user's id is no lobby";
  User d(hub, 0x0110000100000D04ull);
  // A lobby with an owner of its own, so the refusal below comes from its type and not from the
  // full lobby above.
  const uint64_t hidden = d.Create(LobbyType::kPrivate);
  EXPECT_EQ(c.Join(hidden), kEnterNotAllowed) << "private, not invited";
  ASSERT_TRUE(d.lobbies().InviteUserToLobby(hidden, kC));
  const std::vector<CallbackData> invites = c.Take(kLobbyInvite);
  ASSERT_EQ(invites.size(), 1u);
  EXPECT_EQ(invites[0].lobby_id, hidden);
  EXPECT_EQ(invites[0].user_id, d.client.UserId());
  // The invitation alone asks no join: the player answers it first, and
  // an accepted one is the join request for that lobby and inviter.
  EXPECT_TRUE(c.Take(kGameLobbyJoinRequested).empty());
  // Names both the lobby and the inviter, and both come back in the join request. Accepting does
  // not enter the lobby; c still has to join it.
  c.client.AcceptLobbyInvite(hidden, d.client.UserId());
  const std::vector<CallbackData> joins = c.Take(kGameLobbyJoinRequested);
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].lobby_id, hidden);
  EXPECT_EQ(joins[0].user_id, d.client.UserId());
  // The same user and lobby were refused above, so the invitation is what makes the difference.
  EXPECT_EQ(c.Join(hidden), kEnterSuccess) << "private, invited";
  EXPECT_FALSE(c.lobbies().SetLobbyJoinable(hidden, false)) << "only the owner";
  User e(hub, 0x0110000100000E05ull);
  const uint64_t closed = e.Create(LobbyType::kPublic);
  ASSERT_TRUE(e.lobbies().SetLobbyJoinable(closed, false));
  // This lobby is public and has three free places, so only the joinable flag can be the reason.
  EXPECT_EQ(b.Join(closed), kEnterNotAllowed) << "not joinable";
}

TEST(StorefrontLobbies, AUserIsInOneLobbyAtATime) {
  LocalHub hub;
  User a(hub, kA), b(hub, kB), c(hub, kC);
  const uint64_t first = a.Create();
  const uint64_t second = c.Create();
  ASSERT_EQ(b.Join(first), kEnterSuccess);
  // Drops the notice of b's entry, so the next Take holds only what joining the second lobby
  // caused.
  a.Take(kLobbyChatUpdate);
  // b never calls LeaveLobby; joining the second lobby alone takes it out of the first, and a is
  // told as for an ordinary leave.
  ASSERT_EQ(b.Join(second), kEnterSuccess);
  const std::vector<CallbackData> left = a.Take(kLobbyChatUpdate);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].user_id, kB);
  EXPECT_EQ(left[0].value, kMemberLeft);
  EXPECT_EQ(a.lobbies().GetNumLobbyMembers(first), 1);
  // No value at all, rather than an empty string: b is no longer a member and can't read member
  // data there, even a's.
  EXPECT_EQ(b.lobbies().GetLobbyMemberData(first, kA, "k"), std::nullopt);
}

TEST(StorefrontLobbies, DataIsTheOwnersToWriteAndEveryMembersToRead) {
  LocalHub hub;
  User a(hub, kA), b(hub, kB), c(hub, kC);
  const uint64_t lobby = a.Create();
  // Written before b joins, so b can only know it if joining brings the existing data along.
  ASSERT_TRUE(a.lobbies().SetLobbyData(lobby, "RoomSearchKey_MaxMemberNum", "2"));
  ASSERT_EQ(b.Join(lobby), kEnterSuccess);
  // A new member gets everything written before it came.
  EXPECT_EQ(b.lobbies().GetLobbyData(lobby, "RoomSearchKey_MaxMemberNum"), "2");
  EXPECT_EQ(b.lobbies().GetLobbyData(lobby, "missing"), "");
  // Clears the updates so far on both sides; the check for silence after the refused write depends
  // on it.
  a.Take(kLobbyDataUpdate);
  b.Take(kLobbyDataUpdate);
  EXPECT_FALSE(b.lobbies().SetLobbyData(lobby, "RoomSearchKey_MaxMemberNum", "9")) << "not the owner";
  EXPECT_EQ(a.lobbies().GetLobbyData(lobby, "RoomSearchKey_MaxMemberNum"), "2");
  EXPECT_TRUE(a.Take(kLobbyDataUpdate).empty());
  ASSERT_TRUE(a.lobbies().SetLobbyData(lobby, "RoomSearchKey_RoomType", "PLAYER_MATCH"));
  // The owner who wrote the value is told as well, once, just like the other member.
  for (User* u : {&a, &b}) {
    const std::vector<CallbackData> told = u->Take(kLobbyDataUpdate);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].lobby_id, lobby);
    // A member_id equal to the lobby's id marks a change to the lobby's own data; a change to a
    // member's data carries that member's id.
    EXPECT_EQ(told[0].member_id, lobby);
  }
  EXPECT_EQ(c.lobbies().GetLobbyData(lobby, "RoomSearchKey_RoomType"), "") << "not a member, never shown it";
  // The bounds: keys 1..255 bytes, values up to 8,192.
  const struct {
    size_t key, value;
    bool kept;
  } rows[] = {{255, 8192, true}, {256, 1, false}, {0, 1, false}, {1, 8193, false}, {1, 0, true}};
  for (const auto& row : rows) {
    // The rows stand on both sides of each bound: 255 and 256 for the key, 8192 and 8193 for the
    // value, plus an empty key and an empty value.
    const std::string key(row.key, 'k');
    EXPECT_EQ(a.lobbies().SetLobbyData(lobby, key, std::string(row.value, 'v')), row.kept) << row.key << " " << row.value;
    // A refused row must read back empty. That works because no refused key was stored earlier:
    // the one-byte key is first refused with 8193 bytes and only then kept with none. For that
    // last row the size is 0 either way, so only the return value shows it was kept.
    EXPECT_EQ(a.lobbies().GetLobbyData(lobby, key).size(), row.kept ? row.value : 0u);
  }
}

TEST(StorefrontLobbies, MemberDataIsEachMembersOwn) {
  LocalHub hub;
  User a(hub, kA), b(hub, kB), c(hub, kC);
  const uint64_t lobby = a.Create();
  ASSERT_EQ(b.Join(lobby), kEnterSuccess);
  // Drops the updates from creating and joining, so the one counted below is b's write.
  a.Take(kLobbyDataUpdate);
  b.lobbies().SetLobbyMemberData(lobby, "MemberPropertyKey_PingLocation", "hub:2");
  const std::vector<CallbackData> told = a.Take(kLobbyDataUpdate);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].member_id, kB);
  // Three different answers follow: the value for the member who set it, an empty string for a
  // member who never did, and no value for someone who is not a member.
  EXPECT_EQ(a.lobbies().GetLobbyMemberData(lobby, kB, "MemberPropertyKey_PingLocation"), "hub:2");
  EXPECT_EQ(a.lobbies().GetLobbyMemberData(lobby, kA, "MemberPropertyKey_PingLocation"), "");
  EXPECT_EQ(a.lobbies().GetLobbyMemberData(lobby, kC, "MemberPropertyKey_PingLocation"), std::nullopt);
}

TEST(StorefrontLobbies, OwnerPassesOnWhenTheOwnerLeaves) {
  LocalHub hub;
  User a(hub, kA), b(hub, kB), c(hub, kC);
  const uint64_t lobby = a.Create();
  // The order of these joins matters: b enters before c and is therefore the next owner.
  ASSERT_EQ(b.Join(lobby), kEnterSuccess);
  ASSERT_EQ(c.Join(lobby), kEnterSuccess);
  // b saw c enter and c saw nobody enter after itself, so only b has a notice to clear before the
  // leaves are counted.
  b.Take(kLobbyChatUpdate);
  a.lobbies().LeaveLobby(lobby);
  for (User* u : {&b, &c}) {
    const std::vector<CallbackData> left = u->Take(kLobbyChatUpdate);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].user_id, kA);
    EXPECT_EQ(left[0].value, kMemberLeft);
    EXPECT_EQ(u->lobbies().GetLobbyOwner(lobby), kB) << "the longest there";
  }
  // The right to write lobby data moves with the ownership: b may now, c still may not.
  EXPECT_TRUE(b.lobbies().SetLobbyData(lobby, "k", "v"));
  EXPECT_FALSE(c.lobbies().SetLobbyData(lobby, "k", "w"));
  // Having left, a gets 0 instead of the new owner's id.
  EXPECT_EQ(a.lobbies().GetLobbyOwner(lobby), 0u);
  // A member whose client stops is disconnected, not gone quietly.
  b.client.Shutdown();
  const std::vector<CallbackData> gone = c.Take(kLobbyChatUpdate);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].user_id, kB);
  // Reported with a different value than LeaveLobby gives, yet ownership passes on the same way,
  // to c as the last one there.
  EXPECT_EQ(gone[0].value, kMemberDisconnected);
  EXPECT_EQ(c.lobbies().GetLobbyOwner(lobby), kC);
}

TEST(StorefrontLobbies, ChatReachesEveryMemberTheSenderToo) {
  LocalHub hub;
  User a(hub, kA), b(hub, kB), c(hub, kC);
  const uint64_t lobby = a.Create();
  ASSERT_EQ(b.Join(lobby), kEnterSuccess);
  const std::string text = "hello";
  ASSERT_TRUE(b.client.chat().SendLobbyChatMsg(lobby, text.data(), static_cast<int32_t>(text.size())));
  for (User* u : {&a, &b}) {
    const std::vector<CallbackData> got = u->Take(kLobbyChatMsg);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].user_id, kB);
    // The entry type, the same 1 that GetLobbyChatEntry gives through its last argument below.
    EXPECT_EQ(got[0].value, 1);
    EXPECT_EQ(std::string(got[0].bytes.begin(), got[0].bytes.end()), text);
    char buffer[4096];
    uint64_t sender = 0;
    int32_t type = 0;
    // Returns the number of bytes written, 5 for "hello".
    EXPECT_EQ(u->client.chat().GetLobbyChatEntry(lobby, got[0].entry, &sender, buffer, sizeof buffer, &type), 5);
    EXPECT_EQ(sender, kB);
    EXPECT_EQ(type, 1);
    // A buffer of 4 is one byte short of the message, so nothing is returned instead of the first
    // four bytes.
    EXPECT_EQ(u->client.chat().GetLobbyChatEntry(lobby, got[0].entry, &sender, buffer, 4, &type), 0)
        << "never cut short";
  }
  EXPECT_FALSE(c.client.chat().SendLobbyChatMsg(lobby, text.data(), 5)) << "not a member";
  // Exactly the limit goes through and one byte more does not; a length of 0 is refused as well,
  // whatever the pointer.
  const std::string most(kMaxLobbyChatBytes, 'x');
  EXPECT_TRUE(a.client.chat().SendLobbyChatMsg(lobby, most.data(), static_cast<int32_t>(most.size())));
  const std::string over(kMaxLobbyChatBytes + 1, 'x');
  EXPECT_FALSE(a.client.chat().SendLobbyChatMsg(lobby, over.data(), static_cast<int32_t>(over.size())));
  EXPECT_FALSE(a.client.chat().SendLobbyChatMsg(lobby, over.data(), 0));
  // The loop already took "hello", so this one is the message of the greatest length; none of the
  // refused ones arrived.
  EXPECT_EQ(b.Take(kLobbyChatMsg).size(), 1u);
}

// A lobby made public with the given numbers under key "n" and "m".
uint64_t Room(User& owner, int32_t limit, const std::map<std::string, std::string>& data) {
  const uint64_t lobby = owner.Create(LobbyType::kPublic, limit);
  for (const auto& [k, v] : data) EXPECT_TRUE(owner.lobbies().SetLobbyData(lobby, k, v));
  return lobby;
}

TEST(StorefrontLobbies, SearchKeepsWhatEachFilterKindSays) {
  LocalHub hub;
  std::vector<std::unique_ptr<User>> owners;
  // One owner for each lobby, because a user is in only one lobby at a time.
  for (uint64_t i = 1; i <= 6; ++i) owners.push_back(std::make_unique<User>(hub, 0x0110000100001000ull + i));
  const uint64_t l5 = Room(*owners[0], 4, {{"n", "5"}, {"s", "RANK_MATCH"}});
  const uint64_t l7 = Room(*owners[1], 4, {{"n", "7"}, {"s", "PLAYER_MATCH"}});
  const uint64_t l9 = Room(*owners[2], 4, {{"n", "9"}, {"s", "PLAYER_MATCH"}});
  const uint64_t lx = Room(*owners[3], 4, {{"n", "x"}});  // not a number
  // With a limit of one its owner already fills it. Both this and the friends-only lobby carry "n"
  // = 7, so they would show up in the rows that accept 7 if they were ever listed.
  const uint64_t full = Room(*owners[4], 1, {{"n", "7"}});
  const uint64_t priv = owners[5]->Create(LobbyType::kFriendsOnly);
  ASSERT_TRUE(owners[5]->lobbies().SetLobbyData(priv, "n", "7"));
  User seeker(hub, kA);

  using C = LobbyComparison;
  // The lobbies each comparison should leave when held against 7, in the order they were created.
  // The comparison reads as lobby value against filter value: kLessThan keeps 5 and kGreaterThan
  // keeps 9. lx, whose "n" is no number, fails every one, kNotEqual too.
  const struct {
    C comparison;
    std::vector<uint64_t> expected;
  } numeric[] = {
      {C::kEqualToOrLessThan, {l5, l7}}, {C::kLessThan, {l5}},         {C::kEqual, {l7}},
      {C::kGreaterThan, {l9}},           {C::kEqualToOrGreaterThan, {l7, l9}}, {C::kNotEqual, {l5, l9}},
  };
  for (const auto& row : numeric) {
    seeker.lobbies().AddRequestLobbyListNumericalFilter("n", 7, row.comparison);
    EXPECT_EQ(seeker.List(), row.expected) << static_cast<int>(row.comparison);
  }
  seeker.lobbies().AddRequestLobbyListStringFilter("s", "PLAYER_MATCH", C::kEqual);
  EXPECT_EQ(seeker.List(), (std::vector<uint64_t>{l7, l9}));
  seeker.lobbies().AddRequestLobbyListStringFilter("s", "PLAYER_MATCH", C::kNotEqual);
  // Unlike the numeric filter, the string one keeps a lobby without the key when asked for not
  // equal: lx has no "s" and stays.
  EXPECT_EQ(seeker.List(), (std::vector<uint64_t>{l5, lx}));
  // Filters go with the request that took them: the next lists all open ones.
  EXPECT_EQ(seeker.List(), (std::vector<uint64_t>{l5, l7, l9, lx})) << "full and friends-only never listed";
  // Nearest first; a lobby without a number after every one with it.
  seeker.lobbies().AddRequestLobbyListNearValueFilter("n", 8);
  EXPECT_EQ(seeker.List(), (std::vector<uint64_t>{l7, l9, l5, lx}));
  ASSERT_TRUE(owners[1]->lobbies().SetLobbyData(l7, "m", "1"));
  ASSERT_TRUE(owners[2]->lobbies().SetLobbyData(l9, "m", "0"));
  seeker.lobbies().AddRequestLobbyListNearValueFilter("n", 8);  // the first weighs most
  // Decides only where the first filter ties: l9 has "m" at distance 0 and l7 at 1, so l9 now
  // leads. l5 stays behind them although it has no "m", since "n" already placed it.
  seeker.lobbies().AddRequestLobbyListNearValueFilter("m", 0);
  EXPECT_EQ(seeker.List(), (std::vector<uint64_t>{l9, l7, l5, lx}));
  // Cuts the list to its first two. The near-value filters went with the earlier request, so the
  // order is that of creation again.
  seeker.lobbies().AddRequestLobbyListResultCountFilter(2);
  seeker.lobbies().AddRequestLobbyListDistanceFilter(LobbyDistance::kWorldwide);
  EXPECT_EQ(seeker.List(), (std::vector<uint64_t>{l5, l7}));
  ASSERT_EQ(seeker.Join(l5), kEnterSuccess);
  ASSERT_EQ(User(hub, kB).Join(l5), kEnterSuccess);
  // A lobby of four holding only its owner has exactly three places free and stays. l5 also holds
  // the seeker, which leaves it two at most.
  seeker.lobbies().AddRequestLobbyListFilterSlotsAvailable(3);
  EXPECT_EQ(seeker.List(), (std::vector<uint64_t>{l7, l9, lx})) << "l5 has two of four taken";
  // A listed lobby's data reads without joining it.
  EXPECT_EQ(seeker.lobbies().GetLobbyData(l9, "s"), "PLAYER_MATCH");
  EXPECT_EQ(seeker.lobbies().GetLobbyData(full, "n"), "") << "never listed, never asked";
}

TEST(StorefrontLobbies, SearchGivesAtMostFiftyLobbies) {
  LocalHub hub;
  std::vector<std::unique_ptr<User>> owners;
  // Sixty lobbies, ten more than a search may give, so the cut shows.
  for (uint64_t i = 1; i <= 60; ++i) {
    owners.push_back(std::make_unique<User>(hub, 0x0110000100002000ull + i));
    owners.back()->Create();
  }
  User seeker(hub, kA);
  EXPECT_EQ(seeker.List().size(), 50u);
  // The count filter can lower the number of results but not lift it past fifty.
  seeker.lobbies().AddRequestLobbyListResultCountFilter(500);
  EXPECT_EQ(seeker.List().size(), 50u);
}

TEST(StorefrontLobbies, RequestLobbyDataAnswersForLobbiesThatAreThere) {
  LocalHub hub;
  User a(hub, kA), b(hub, kB);
  const uint64_t lobby = a.Create();
  ASSERT_TRUE(a.lobbies().SetLobbyData(lobby, "RoomSearchKey_RoomType", "RANK_MATCH"));
  // b is not a member and never listed the lobby, so it is this request that brings the data to
  // it. True means only that the request was taken; the answer comes as a data update.
  ASSERT_TRUE(b.lobbies().RequestLobbyData(lobby));
  std::vector<CallbackData> told = b.Take(kLobbyDataUpdate);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].member_id, lobby);
  EXPECT_EQ(told[0].result, kResultOk);
  EXPECT_EQ(b.lobbies().GetLobbyData(lobby, "RoomSearchKey_RoomType"), "RANK_MATCH");
  // a was the only member, so the lobby ends with its leaving.
  a.lobbies().LeaveLobby(lobby);
  // Still accepted, since the id has the form of a lobby's; that the lobby is gone shows only in
  // the result. A user's id is refused at once, without a callback.
  ASSERT_TRUE(b.lobbies().RequestLobbyData(lobby));
  told = b.Take(kLobbyDataUpdate);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].result, kResultFail) << "the lobby is gone";
  EXPECT_FALSE(b.lobbies().RequestLobbyData(kA)) << "not a lobby id";
}

TEST(StorefrontLobbies, PersonasAreCutOnACharacterBoundary) {
  LocalHub hub;
  User a(hub, kA), b(hub, kB);
  EXPECT_TRUE(a.client.friends().BLoggedOn());
  ASSERT_TRUE(a.client.friends().SetPersonaName("Ryo"));
  EXPECT_EQ(b.client.friends().GetFriendPersonaName(kA), "Ryo");
  // One byte below the limit, so the two-byte character appended next makes the name one byte too
  // long. A cut at the limit would keep half of that character; the whole of it is dropped
  // instead.
  std::string long_name(kMaxPersonaNameBytes - 1, 'a');
  long_name += "\xC3\xA9";  // two bytes across the limit
  ASSERT_TRUE(a.client.friends().SetPersonaName(long_name));
  EXPECT_EQ(a.client.friends().GetPersonaName(), std::string(kMaxPersonaNameBytes - 1, 'a'));
  // A user the hub has never met has an empty name.
  EXPECT_EQ(b.client.friends().GetFriendPersonaName(0x0110000100000999ull), "");
}

TEST(StorefrontLobbies, OfflineBackendAnswersNotOnline) {
  Client offline(MakeOfflineBackend());
  ASSERT_TRUE(offline.Init({}));
  struct Row {
    const char* what;
    CallHandle call;
    int32_t id;
  };
  // The calls are made while this table is built and their handlers are attached later, in the
  // loop. That works because a result is handed out only by RunCallbacks.
  const Row rows[] = {
      {"create", offline.lobbies().CreateLobby(LobbyType::kPublic, 2), kLobbyCreated},
      {"join", offline.lobbies().JoinLobby(0x0184000000000001ull), kLobbyEnter},
      {"list", offline.lobbies().RequestLobbyList(), kLobbyMatchList},
  };
  for (const Row& row : rows) {
    // Being offline is not a refusal: the call still gets a handle, and the failure arrives
    // through its result.
    ASSERT_NE(row.call, 0u) << row.what;
    CallbackData got;
    // Tells a result that came from one that never did, which the fields of a default CallbackData
    // could not show for certain.
    bool answered = false;
    offline.OnCallResult(row.call, [&](const CallbackData& d) {
      got = d;
      answered = true;
    });
    offline.RunCallbacks();
    ASSERT_TRUE(answered) << row.what << ": never silence";
    EXPECT_EQ(got.id, row.id) << row.what;
    EXPECT_TRUE(got.io_failure) << row.what;
    EXPECT_EQ(got.result, kResultNoConnection) << row.what;
    EXPECT_EQ(got.lobby_id, 0u) << row.what;
    // The fields particular to a kind fit the failure too: a join reports an enter error and a
    // list reports no lobbies.
    if (row.id == kLobbyEnter) {
      EXPECT_EQ(got.value, kEnterError);
    }
    if (row.id == kLobbyMatchList) {
      EXPECT_EQ(got.value, 0);
    }
  }
  EXPECT_FALSE(offline.friends().BLoggedOn());
  EXPECT_EQ(offline.net_utils().GetRelayNetworkStatus(), kRelayCannotTry);
  EXPECT_FALSE(offline.chat().SendLobbyChatMsg(1, "x", 1));
  EXPECT_EQ(offline.lobbies().GetLobbyData(1, "k"), "");
  // Filled beforehand so that the check below proves the call empties it; the negative return says
  // there is no location.
  std::string location = "stale";
  EXPECT_LT(offline.net_utils().GetLocalPingLocation(&location), 0.0f);
  EXPECT_EQ(location, "");
  // A client that is not running refuses at once: no handle.
  offline.Shutdown();
  // The same call got a handle while the client was running; 0 means that no result will follow.
  EXPECT_EQ(offline.lobbies().CreateLobby(LobbyType::kPublic, 2), 0u);
  EXPECT_FALSE(offline.friends().BLoggedOn());
}

}  // namespace lobby_table
}  // namespace storefront
