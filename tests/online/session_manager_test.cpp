// The lobby and peer session manager's own rules over the in-process hub,
// and the player-session, match, profile and store requests.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/game_session_requests.h"
#include "online/online_layer.h"
#include "online/profile_requests.h"
#include "online/session_manager.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace session_manager_test {

// Neither id is in the form of a lobby id. The tests depend on that when they pass kOwner to the
// lobby helpers or kGuest as the lobby of a join request.
constexpr uint64_t kOwner = 0x0110000100000C01ull;
constexpr uint64_t kGuest = 0x0110000100000C02ull;

// One player on the shared hub. The layer is built on client, so client is declared first: it is
// constructed before the layer and destroyed after it.
struct HubPlayer {
  HubPlayer(storefront::LocalHub& hub, uint64_t id, const std::string& name) : client(hub.MakeBackend(id)) {
    // An ASSERT returns from its function and can't stand in a constructor, so a failed Init is
    // recorded and construction goes on.
    EXPECT_TRUE(client.Init({}));
    client.friends().SetPersonaName(name);
    layer = std::make_unique<OnlineLayer>(client);
    layer->set_wait_timeout_ms(5000);
  }
  // Drives a request on the calling thread: Start, then polls and callbacks in turn until Poll
  // returns false or 20 seconds pass. A refused Start returns its result at once. Running out of
  // time isn't reported as such; the caller just gets whatever result() holds then.
  int32_t Run(CNpCppWebApiBase& r) {
    if (!r.Start(layer.get())) return r.result();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (r.Poll() && std::chrono::steady_clock::now() < end) {
      client.RunCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r.result();
  }
  // Makes a lobby through the manager alone and waits for its answer.
  uint64_t MakeLobby() {
    EXPECT_TRUE(layer->sessions().CreateLobby(4));
    // There is no sleep between the rounds, and after 100 of them the current lobby is returned
    // even if the call is still pending, so a caller that needs a real lobby must check the id.
    for (int i = 0; i < 100 && layer->sessions().IsCallPending(); ++i) client.RunCallbacks();
    return layer->sessions().GetCurrentLobby();
  }
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
};

// Events are queued by hand and delivered by the next RunCallbacks, so each rule is seen alone:
// which create answer counts, whose data update clears the pending mark, and which join requests
// are passed on.
TEST(OnlineSessionManager, OnlyTheNewestCreateCountsAndMemberUpdatesLeaveDataPending) {
  storefront::LocalHub hub;
  HubPlayer owner(hub, kOwner, "Owner");
  SteamSessionManager& sm = owner.layer->sessions();
  ASSERT_TRUE(sm.CreateLobby(4));
  ASSERT_TRUE(sm.CreateLobby(4)) << "the first binding is dropped";
  EXPECT_TRUE(sm.IsCallPending());
  for (int i = 0; i < 10 && sm.IsCallPending(); ++i) owner.client.RunCallbacks();
  EXPECT_FALSE(sm.IsCallPending());
  const uint64_t lobby = sm.GetCurrentLobby();
  ASSERT_TRUE(storefront::IsLobbyIdValue(lobby));
  // The first lobby's answer never came through: only the second is ours.
  for (int i = 0; i < 5; ++i) owner.client.RunCallbacks();
  // Had the first create's answer still been taken, these extra rounds would have replaced the id.
  EXPECT_EQ(sm.GetCurrentLobby(), lobby);

  // A member's data update is not the lobby's own.
  storefront::CallbackData member;
  member.id = storefront::kLobbyDataUpdate;
  member.lobby_id = lobby;
  member.member_id = kOwner;
  // The mark is set by hand so that its clearing can be seen. An update that names a member leaves
  // it; one whose member_id equals the lobby id is the lobby's own and clears it.
  sm.SetLobbyDataPending(true);
  owner.client.Queue(member);
  owner.client.RunCallbacks();
  EXPECT_TRUE(sm.IsLobbyDataPending());
  member.member_id = lobby;
  owner.client.Queue(member);
  owner.client.RunCallbacks();
  EXPECT_FALSE(sm.IsLobbyDataPending());

  // A join request for an id that is no lobby is ignored entirely.
  int heard = 0;
  sm.AddListener(SteamSessionManager::kListenJoinRequested, [&](const storefront::CallbackData&) { ++heard; });
  storefront::CallbackData ask;
  ask.id = storefront::kGameLobbyJoinRequested;
  ask.lobby_id = kGuest;
  owner.client.Queue(ask);
  owner.client.RunCallbacks();
  EXPECT_EQ(heard, 0);
  EXPECT_FALSE(sm.IsConnectLobbyPending());
  ask.lobby_id = lobby;
  owner.client.Queue(ask);
  owner.client.RunCallbacks();
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(sm.IsConnectLobbyPending());
  // The connect text is the lobby id in decimal, and LobbyToJoin gives the same id as a number.
  EXPECT_EQ(sm.GetConnectLobbyText(), std::to_string(lobby));
  EXPECT_EQ(sm.LobbyToJoin(), lobby);
  sm.EraseListeners(SteamSessionManager::kListenJoinRequested);
  owner.client.Queue(ask);
  owner.client.RunCallbacks();
  EXPECT_EQ(heard, 1) << "erased with its kind";
}

// The first half passes a user id where a lobby id belongs. The fallbacks differ by helper: -1 for
// counts and numbers, 0 for a member, empty text for data, all bits set for the owner.
TEST(OnlineSessionManager, HelpersFallBackForIdsThatAreNoLobby) {
  storefront::LocalHub hub;
  HubPlayer owner(hub, kOwner, "Owner");
  SteamSessionManager& sm = owner.layer->sessions();
  EXPECT_EQ(sm.LobbyGetMemberCount(kOwner), -1);
  EXPECT_EQ(sm.LobbyGetMemberLimit(kOwner), -1);
  EXPECT_EQ(sm.LobbyGetMemberByIndex(kOwner, 0), 0u);
  EXPECT_EQ(sm.LobbyGetData(kOwner, "k"), "");
  EXPECT_EQ(sm.LobbyGetIntData(kOwner, "k"), -1);
  // A failed owner lookup gives all bits set, while a failed member lookup gives 0, so a check
  // against 0 would miss it.
  EXPECT_EQ(sm.LobbyGetOwnerId(kOwner), ~uint64_t{0});
  EXPECT_FALSE(sm.LobbySetData(kOwner, "k", "v"));
  EXPECT_FALSE(sm.LeaveLobby(kOwner));
  EXPECT_FALSE(sm.LobbyGetMemberPingLocation(kOwner, kOwner).has_value());
  const uint64_t lobby = owner.MakeLobby();
  ASSERT_TRUE(storefront::IsLobbyIdValue(lobby));
  // MakeLobby asks for 4 members, so the indices run from 0 to 3 and 4 is the first one past the
  // limit.
  EXPECT_EQ(sm.LobbyGetMemberByIndex(lobby, 4), 0u) << "at the member limit";
  EXPECT_EQ(sm.LobbyGetMemberByIndex(lobby, 0), kOwner);
  ASSERT_TRUE(sm.LobbySetData(lobby, kRoomOwnerIdKey, "0x10"));
  EXPECT_EQ(sm.LobbyGetOwnerId(lobby), 16u) << "hex by its prefix";
  // Trailing letters spoil the whole text: it isn't read as 12 but gives the same fallback as an
  // id that is no lobby.
  ASSERT_TRUE(sm.LobbySetData(lobby, kRoomOwnerIdKey, "12abc"));
  EXPECT_EQ(sm.LobbyGetOwnerId(lobby), ~uint64_t{0}) << "not a number at all";
  EXPECT_EQ(sm.GetPeerRoomId(kGuest), kOwner) << "not a member: our own id";
  EXPECT_TRUE(sm.LeaveLobby(lobby));
  // Leaving takes effect at once; no callbacks have run since LeaveLobby.
  EXPECT_EQ(sm.GetCurrentLobby(), 0u);
  EXPECT_FALSE(sm.IsSessionActive());
}

// Each client advances only when its own RunCallbacks is called, so the test decides when the
// owner learns that the guest came or went. The same packet is sent before and after the leave to
// compare what the owner can read.
TEST(OnlineSessionManager, ChatUpdatesCloseTheSessionsOfThoseWhoLeave) {
  storefront::LocalHub hub;
  HubPlayer owner(hub, kOwner, "Owner");
  HubPlayer guest(hub, kGuest, "Guest");
  const uint64_t lobby = owner.MakeLobby();
  std::vector<int32_t> changes;
  owner.layer->sessions().AddListener(SteamSessionManager::kListenChatUpdate,
                                      [&](const storefront::CallbackData& d) { changes.push_back(d.value); });
  std::vector<std::string> texts;
  owner.layer->sessions().AddListener(SteamSessionManager::kListenChatMessage, [&](const storefront::CallbackData&) {
    // The callback only says that a message came; its bytes are fetched from the manager.
    const std::vector<uint8_t> entry = owner.layer->sessions().LastChatEntry();
    texts.emplace_back(reinterpret_cast<const char*>(entry.data()));
  });
  ASSERT_TRUE(guest.layer->sessions().JoinLobby(lobby));
  for (int i = 0; i < 10 && guest.layer->sessions().IsCallPending(); ++i) guest.client.RunCallbacks();
  ASSERT_EQ(guest.layer->sessions().GetCurrentLobby(), lobby);
  owner.client.RunCallbacks();
  ASSERT_EQ(changes, std::vector<int32_t>{storefront::kMemberEntered});
  // Entered: the guest may send to us. A packet from it now reads.
  const char hi[] = "hi";
  // sizeof hi is 3, so the closing zero is sent too. The listener above reads the entry as a C
  // string and needs it.
  ASSERT_TRUE(guest.client.chat().SendLobbyChatMsg(lobby, hi, sizeof hi));
  const uint8_t ping[4] = {1, 2, 3, 4};
  ASSERT_TRUE(guest.client.SendP2PPacket(kOwner, ping, 4, storefront::P2PSend::kReliable, 5));
  owner.client.RunCallbacks();
  EXPECT_EQ(texts, std::vector<std::string>{"hi"});
  uint8_t got[8];
  uint32_t size = 0;
  uint64_t from = 0;
  EXPECT_TRUE(owner.client.ReadP2PPacket(got, sizeof got, &size, &from, 5));
  guest.layer->sessions().LeaveLobby(lobby);
  owner.client.RunCallbacks();
  ASSERT_EQ(changes.size(), 2u);
  // The send still succeeds after the leave, so the failed read below comes from the owner's side.
  ASSERT_TRUE(guest.client.SendP2PPacket(kOwner, ping, 4, storefront::P2PSend::kReliable, 5));
  EXPECT_FALSE(owner.client.ReadP2PPacket(got, sizeof got, &size, &from, 5)) << "its session was closed";
}

// A setter that refuses a value returns false and leaves the field unset, which shows up later as
// kNpRefused from Run.
TEST(OnlineProfileRequests, StubsCheckTheirParametersAndAnswerAtOnce) {
  storefront::LocalHub hub;
  HubPlayer owner(hub, kOwner, "Owner");
  CNpCppWebApiSessionManagerCreateMatch match;
  EXPECT_FALSE(match.SetActivity(std::string(129, 'a')));
  match.PreparePlayers(1);
  EXPECT_TRUE(match.SetPlayer(0, "p", 0, "", kOwner));
  EXPECT_EQ(owner.Run(match), kNpRefused) << "the refused activity leaves it empty";
  EXPECT_TRUE(match.SetActivity(std::string(128, 'a')));
  // Kind 0 took the empty team above; kind 1 doesn't.
  EXPECT_FALSE(match.SetPlayer(0, "p", 1, "", kOwner)) << "a team kind needs a team";
  EXPECT_TRUE(match.SetPlayer(0, "p", 1, "red", kOwner));
  EXPECT_EQ(owner.Run(match), kNpNone);
  EXPECT_EQ(owner.Run(match), kNpNone) << "no busy mark: starts again";
  match.Terminate();

  CNpCppWebApiSessionManagerUpdateMatchStatus status;
  EXPECT_FALSE(status.SetMatchId(std::string(37, '1')));
  EXPECT_TRUE(status.SetMatchId("42"));
  EXPECT_FALSE(status.SetStatus(5));
  // The match id is set by now, so it is the missing status that makes the request refuse.
  EXPECT_EQ(owner.Run(status), kNpRefused);
  EXPECT_TRUE(status.SetStatus(3));
  EXPECT_EQ(owner.Run(status), kNpNone);
  status.Terminate();

  CNpCppWebApiSessionManagerPlayerSessionPresence join(true);
  join.SetSessionId("7");
  // This request ends with kNpOk where the two match requests end with kNpNone, so one code can't
  // be tested for all of them.
  EXPECT_EQ(owner.Run(join), kNpOk);
  join.Terminate();

  CStoreCategoryBrowse store(480);
  EXPECT_TRUE(store.Open());
  EXPECT_FALSE(store.Open());
  EXPECT_TRUE(store.retry());
  store.Close();
  // Close has to come first: a second Open on an open store was refused above.
  EXPECT_TRUE(store.Open());
  EXPECT_TRUE(store.Step());
  EXPECT_EQ(store.state(), CStoreCategoryBrowse::kOpening);
}

TEST(OnlineProfileRequests, RoomDataAsARoomMessageAndNamesInListOrder) {
  storefront::LocalHub hub;
  HubPlayer owner(hub, kOwner, "Owner");
  HubPlayer guest(hub, kGuest, "Guest");
  int record = 0;
  CNpCppWebApiSessionManagerCreateGameSession create;
  create.SetOwnerRecord(&record);
  create.SetKind(3);
  create.SetMaxMembers(2);
  create.SetRoomType("PLAYER_MATCH");
  const uint8_t block[3] = {0xaa, 0xbb, 0xcc};
  create.SetCustomData(0, block, 3);
  ASSERT_EQ(owner.Run(create), kNpOk);
  // The id is copied out before Terminate, because the guest's read needs it afterwards.
  const std::string id = create.session_id();
  create.Terminate();
  CNpCppWebApiSessionManagerGetPlayerSession get;
  get.SetSessionId(id);
  get.SetWantData(true);
  EXPECT_FALSE(get.Start(guest.layer.get())) << "no buffer prepared";
  get.PrepareDataBuffer();
  ASSERT_EQ(guest.Run(get), kNpOk);
  // The length is that of the whole 1024-byte buffer, not of the three bytes stored. Those start
  // at index 2, after two leading bytes 0 and 6, so index 4 holds the last one.
  ASSERT_EQ(get.length(), 1024);
  EXPECT_EQ(get.data()[0], 0);
  EXPECT_EQ(get.data()[1], 6);
  EXPECT_EQ(get.data()[2], 0xaa);
  EXPECT_EQ(get.data()[4], 0xcc);
  get.Terminate();

  CNpCppWebApieUserProfileGetPublicProfiles names;
  // The larger id is asked for first, so a result sorted by id would fail the checks below.
  names.SetIds({kGuest, kOwner});
  ASSERT_EQ(guest.Run(names), kNpOk);
  const auto profiles = names.profiles();
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0].name, "Guest");
  EXPECT_EQ(profiles[1].name, "Owner");
  std::vector<std::string> resolved;
  CUserProfileAccountIdToOnlineId resolver;
  // The resolver calls this once for each profile, and once with a null record for an empty list,
  // so r must be checked before it is read.
  resolver.Bind([&](const UserRecord* r, const char* name) {
    resolved.push_back(r == nullptr ? std::string("(none)") : std::string(r->user.text) + ":" + name);
  });
  resolver.OnResult(profiles);
  resolver.OnResult({});
  EXPECT_EQ(resolved, (std::vector<std::string>{std::to_string(kGuest) + ":Guest",
                                                std::to_string(kOwner) + ":Owner", "(none)"}));
  names.Terminate();
}

}  // namespace session_manager_test
}  // namespace online
