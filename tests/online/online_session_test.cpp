// The session manager and the joined game session over the in-process hub:
// create, join and leave through their states, the member tables of both
// players, the removal notice, the room messages and the keep-alive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "online/online_layer.h"
#include "online/online_session.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace online_session_test {

// The owner creates the room in each test that has one. The guest and the third are players only
// where a test builds a Player for them; elsewhere their ids are just passed to handlers as
// somebody without a client on the hub.
constexpr uint64_t kOwner = 0x0110000100000F01ull;
constexpr uint64_t kGuest = 0x0110000100000F02ull;
constexpr uint64_t kThird = 0x0110000100000F03ull;

// One player on the shared hub: a client, the layer over it and the session manager over that, all
// stepped from the test's thread by Frame. The members are declared in the order they are built,
// each resting on the one before.
struct Player {
  Player(storefront::LocalHub& hub, uint64_t id) : client(hub.MakeBackend(id)) {
    // An EXPECT, because the return inside gtest's ASSERT macros does not compile in a
    // constructor. A failed Init is reported, and the rest of the set-up still runs.
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    layer->set_wait_timeout_ms(5000);
    sessions = std::make_unique<CSessionManager>(*layer);
    // Starting a request needs this context: with a null one StartCreate ends in kJoinedNoContext,
    // as RefusalsAndTheirCodes checks.
    sessions->SetUserContext(layer.get());
    UserRecord me;
    me.user = CNpUserId::FromU64WithPlatform(id, kLocalPlatformKind);
    sessions->SetLocalUser(0, me);
    sessions->ActivateSessionSignaling();
  }
  ~Player() {
    // Taken down from the top: the manager was built over the layer and the layer over the client.
    // The client is a plain member, so it goes after this body has run.
    sessions.reset();
    layer.reset();
  }
  // One frame of the game thread.
  void Frame() {
    // Callbacks run first, so the updates below work on what has just arrived. The sleep makes a
    // limit in frames a least time as well: each player sleeps 1 ms per round, so 500 rounds of
    // three players take at least 1.5 s.
    client.RunCallbacks();
    sessions->UpdateJoinedRoom();
    sessions->Update();
    sessions->PumpSignalling();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int32_t state() { return sessions->GetJoinedRoomManager().state(); }
  bool Create() {
    // The order is fixed: prepare makes the request, the setters fill it, start sends it off. A
    // true result does not mean success, since a refused start returns true too and leaves its
    // code in the joined room manager's error().
    if (!sessions->PrepareCreate()) return false;
    CNpCppWebApiSessionManagerCreateGameSession* c = sessions->GetCreateRequest();
    c->SetKind(3);
    c->SetMaxMembers(4);
    c->SetRoomType("PLAYER_MATCH");
    return sessions->StartCreate();
  }
  bool Join(const std::string& session) {
    if (!sessions->PrepareJoin()) return false;
    sessions->GetJoinRequest()->SetSessionId(session);
    return sessions->StartJoin();
  }
  std::set<uint64_t> MemberIds() const {
    // A set hides a member entered twice, so the tests compare GetMemberCount() as well where each
    // member must appear once.
    std::set<uint64_t> ids;
    for (int32_t i = 0; i < kSessionMemberSlots; ++i) {
      if (!sessions->table().members()[i].IsFree()) ids.insert(sessions->table().members()[i].member_id);
    }
    return ids;
  }
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CSessionManager> sessions;
};

// Steps every player once per round and only then asks done, so a predicate sees all of them after
// the same number of frames. Predicates may count or act, as several below do: they run once a
// round, and once more when the frames run out.
template <typename Done>
bool RunFrames(std::vector<Player*> players, Done done, int frames = 3000) {
  for (int f = 0; f < frames; ++f) {
    for (Player* p : players) p->Frame();
    if (done()) return true;
  }
  return done();
}

TEST(OnlineJoinedSession, CreateAndJoinGiveBothPlayersTheSameMembers) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner), guest(hub, kGuest);
  ASSERT_TRUE(owner.Create());
  // Checked before any frame runs: StartCreate itself moves the state to kPreparing, and the event
  // status reads busy at once.
  EXPECT_EQ(owner.state(), CGameSessionJoinedRoomManager::kPreparing);
  EXPECT_EQ(owner.sessions->GetJoinedRoomManager().GetEventStatus(), 3) << "busy";
  ASSERT_TRUE(RunFrames({&owner}, [&] { return owner.state() == CGameSessionJoinedRoomManager::kInSession; }));
  const std::string session = owner.sessions->GetJoinedRoomManager().session_id();
  ASSERT_FALSE(session.empty());
  EXPECT_TRUE(owner.sessions->GetJoinedRoomManager().created_by_me());
  EXPECT_EQ(owner.sessions->GetJoinedRoomManager().GetEventStatus(), 1) << "in the session";
  EXPECT_EQ(owner.MemberIds(), std::set<uint64_t>{kOwner});
  EXPECT_EQ(owner.sessions->GetRoomMemberLimit(), 4);

  ASSERT_TRUE(guest.Join(session));
  // Waits for both ends. The guest's own state says nothing about whether the owner has taken in
  // the new member yet.
  ASSERT_TRUE(RunFrames({&owner, &guest}, [&] {
    return guest.state() == CGameSessionJoinedRoomManager::kInSession && owner.MemberIds().size() == 2;
  }));
  EXPECT_FALSE(guest.sessions->GetJoinedRoomManager().created_by_me());
  const std::set<uint64_t> both{kOwner, kGuest};
  EXPECT_EQ(owner.MemberIds(), both);
  EXPECT_EQ(guest.MemberIds(), both);
  // Met through the entry event and the refresh alike, each member once.
  EXPECT_EQ(owner.sessions->GetMemberCount(), 2);
  EXPECT_EQ(guest.sessions->GetMemberCount(), 2);
  EXPECT_EQ(owner.sessions->table().host_id(), kOwner);
  EXPECT_EQ(guest.sessions->table().host_id(), kOwner);
  MemberHandle self;
  ASSERT_TRUE(guest.sessions->GetSelfMemberHandle(&self));
  EXPECT_EQ(self.id, kGuest);

  // The hello makes each the other's connected peer; the broadcast then
  // measures the line.
  MemberHandle other{kGuest};
  // The handle starts with the id alone; this call completes it from the owner's table, so the
  // guest has to be a member there already.
  ASSERT_TRUE(owner.sessions->MakeMemberHandle(&other));
  // The predicate drives the exchange too: both sides broadcast after every round of frames, until
  // the owner sees the guest as ready.
  ASSERT_TRUE(RunFrames({&owner, &guest}, [&] {
    owner.sessions->MemberTable_BroadcastConnect();
    guest.sessions->MemberTable_BroadcastConnect();
    return owner.sessions->IsMemberReady(other);
  }));
  EXPECT_EQ(owner.sessions->GetMemberTableError(), 0);

  // A second create while in the session is refused with its code.
  EXPECT_TRUE(owner.sessions->PrepareCreate());
  // PrepareCreate returned true all the same; the refusal shows only in the state and the error.
  // It does not stop the member table from following the room: the guest's leave below still takes
  // it from two members to one.
  EXPECT_EQ(owner.state(), CGameSessionJoinedRoomManager::kFailed);
  EXPECT_EQ(owner.sessions->GetJoinedRoomManager().error(), kJoinedHasSession);

  // The guest leaves: the owner's tables drop it.
  ASSERT_TRUE(guest.sessions->Leave());
  EXPECT_EQ(guest.state(), CGameSessionJoinedRoomManager::kLeaving);
  ASSERT_TRUE(RunFrames({&owner, &guest}, [&] {
    return guest.state() == CGameSessionJoinedRoomManager::kLeft && owner.MemberIds().size() == 1;
  }));
  // A handle does not outlive its member's record, so one kept across frames has to be checked
  // again before use.
  EXPECT_FALSE(owner.sessions->IsMemberHandleValid(other)) << "the guest's record was cleared";
  EXPECT_EQ(guest.sessions->GetJoinedRoomManager().previous_session_id(), "");
}

TEST(OnlineJoinedSession, ALeaveAskedDuringTheCreateRunsOnceItIsDone) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner);
  ASSERT_TRUE(owner.Create());
  ASSERT_TRUE(owner.sessions->Leave());
  EXPECT_TRUE(owner.sessions->GetJoinedRoomManager().leave_pending());
  std::vector<int32_t> states;
  ASSERT_TRUE(RunFrames({&owner}, [&] {
    // Adds a state only when it differs from the last one noted, which gives the path in order
    // without repeats. It samples once per frame, after the updates.
    const int32_t s = owner.state();
    if (states.empty() || states.back() != s) states.push_back(s);
    return s == CGameSessionJoinedRoomManager::kLeft;
  }));
  // Through the whole create, then the leave.
  EXPECT_EQ(states.back(), CGameSessionJoinedRoomManager::kLeft);
  // Passing through kRefreshing shows that the waiting leave did not cut the create short.
  EXPECT_NE(std::find(states.begin(), states.end(), CGameSessionJoinedRoomManager::kRefreshing), states.end());
  EXPECT_NE(std::find(states.begin(), states.end(), CGameSessionJoinedRoomManager::kLeaving), states.end());
  EXPECT_FALSE(owner.sessions->GetJoinedRoomManager().leave_pending());
  EXPECT_FALSE(owner.sessions->HasGameSession());
  EXPECT_EQ(owner.layer->sessions().GetCurrentLobby(), 0u) << "the lobby was left";
  EXPECT_EQ(owner.sessions->GetJoinedRoomManager().error(), 0);
}

TEST(OnlineJoinedSession, ARefreshAMemberLeftDuringIsRepeatedThirtyTimesAtMost) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner);
  CGameSessionJoinedRoomManager& j = owner.sessions->GetJoinedRoomManager();
  ASSERT_TRUE(owner.Create());
  int32_t refreshes = 0;
  int32_t last_retry = -1;
  // Someone leaves while every refresh runs: each result is set aside.
  ASSERT_TRUE(RunFrames({&owner}, [&] {
    if (j.state() == CGameSessionJoinedRoomManager::kRefreshing) {
      // The retry count tells one refresh from the next, however many frames each lasts. Starting
      // from -1 makes the first refresh, with count 0, a change too: with a limit of 30 the counts
      // 0 to 30 make 31 refreshes.
      if (j.refresh_retries() != last_retry) {
        last_retry = j.refresh_retries();
        ++refreshes;
      }
      // Called in every frame of a refresh, so no refresh can end without a departure during it.
      // The id need not belong to a member: kThird was never in the room.
      j.OnMemberLeft(kThird);
    }
    return j.state() == CGameSessionJoinedRoomManager::kInSession;
  }));
  // At the limit the manager stops repeating and enters the session anyway. The flag and the empty
  // table are what tell this from a refresh that was applied.
  EXPECT_EQ(j.refresh_retries(), kMaxRefreshRetries);
  EXPECT_EQ(refreshes, kMaxRefreshRetries + 1) << "the first and thirty more";
  EXPECT_NE(j.flags() & kFlagRefreshSetAside, 0u);
  EXPECT_EQ(owner.sessions->GetMemberCount(), 0) << "the last result was not applied either";
}

// Notes only which handler ran, not its ids, so a test can compare the calls and their order in
// one go.
struct OtherPeers : CSessionManagerSignalingP2PCallbackFuncs {
  void OnSignalingNotice(uint64_t, uint64_t) override { calls.push_back("notice"); }
  void OnPeerContact(uint64_t, uint64_t, uint64_t) override { calls.push_back("contact"); }
  void OnPeerUnavailable(uint64_t, uint64_t, uint64_t) override { calls.push_back("unavailable"); }
  void OnPeerAvailable(uint64_t, uint64_t, uint64_t) override { calls.push_back("available"); }
  void OnPeerSessionStarted(uint64_t, uint64_t, uint64_t) override { calls.push_back("session"); }
  std::vector<std::string> calls;
};

TEST(OnlineSessionManagerRouting, EventsOfAnotherLobbyGoToTheListenerAndStartsEmptyTheTable) {
  storefront::LocalHub hub;
  Player p(hub, kOwner);
  CSessionManager& sm = *p.sessions;
  // No session of ours: nothing reaches the table; without a listener the
  // events are dropped, with one they go to it.
  sm.OnPeerSessionStarted(1, 12345, kGuest);
  OtherPeers others;
  sm.SetSignalingListener(&others);
  sm.OnPeerSessionStarted(1, 12345, kGuest);
  sm.OnPeerAvailable(1, 12345, kGuest);
  sm.OnPeerUnavailable(1, 12345, kGuest);
  sm.OnSignalingNotice(1, kGuest);
  // No frame runs between the calls and this check, so the events must reach the listener from
  // inside the handlers, in the order raised.
  EXPECT_EQ(others.calls, (std::vector<std::string>{"session", "available", "unavailable", "notice"}));
  // Our session's events stay with the table; an id not among the members
  // changes nothing.
  ASSERT_TRUE(p.Create());
  ASSERT_TRUE(RunFrames({&p}, [&] { return p.state() == CGameSessionJoinedRoomManager::kInSession; }));
  // The lobby id decides the route: 12345 above was not ours, while the same event with the id of
  // the lobby we are in stays away from the listener.
  const uint64_t lobby = p.layer->sessions().GetCurrentLobby();
  others.calls.clear();
  sm.OnPeerSessionStarted(1, lobby, kGuest);
  EXPECT_TRUE(others.calls.empty());
  EXPECT_EQ(sm.table().FindByConnectedId(kGuest), -1);
  // A start refused (a session is held) still empties the table first.
  ASSERT_GT(sm.GetMemberCount(), 0);
  EXPECT_TRUE(sm.StartJoin());
  // No join was prepared either, yet the code is that of the held session: that check comes before
  // the one for a missing request.
  EXPECT_EQ(sm.GetJoinedRoomManager().error(), kJoinedHasSession);
  EXPECT_EQ(sm.GetMemberCount(), 0);
  EXPECT_EQ(sm.GetRoomMemberLimit(), 0);
}

TEST(OnlineJoinedSession, RefusalsAndTheirCodes) {
  storefront::LocalHub hub;
  Player p(hub, kOwner);
  CGameSessionJoinedRoomManager& j = p.sessions->GetJoinedRoomManager();
  struct Case {
    const char* what;
    std::function<bool()> call;
    bool returns;
    int32_t error;
    int32_t state;
  };
  // Each call returns true although it is refused, so the code and the state carry the outcome. A
  // prepared create does not serve a join, which gets kJoinedNoRequest. Only the leave ends in
  // state 7; the others end in 8.
  const std::vector<Case> cases = {
      {"start without prepare", [&] { return p.sessions->StartCreate(); }, true, kJoinedNoRequest, 8},
      {"join started after a create prepared", [&] { return j.PrepareCreate() && p.sessions->StartJoin(); }, true,
       kJoinedNoRequest, 8},
      {"leave without a session", [&] { return p.sessions->Leave(); }, true, kJoinedNoSession, 7},
      {"refresh without a session", [&] { return j.Refresh(false); }, true, kJoinedRefreshNoSession, 8},
  };
  for (const Case& c : cases) {
    // Without the reset a case could pass on the error and state left by the one before it.
    j.ResetToIdle();
    EXPECT_EQ(c.call(), c.returns) << c.what;
    EXPECT_EQ(j.error(), c.error) << c.what;
    EXPECT_EQ(j.state(), c.state) << c.what;
  }
  j.ResetToIdle();
  // Preparing works without a context; only the start refuses. The context stays null for the rest
  // of this test.
  p.sessions->SetUserContext(nullptr);
  ASSERT_TRUE(j.PrepareCreate());
  EXPECT_TRUE(p.sessions->StartCreate());
  EXPECT_EQ(j.error(), kJoinedNoContext);
  struct Status {
    int32_t state;
    int32_t status;
  };
  // Each state is reached by hand from idle: 8 through Fail, 7 through a leave with no session,
  // and 0 is the reset itself.
  for (const Status& s : {Status{0, 4}, Status{5, 1}, Status{7, 2}, Status{8, -3}}) {
    j.ResetToIdle();
    if (s.state == 8) j.Fail(-1);
    if (s.state == 7) p.sessions->Leave();
    if (s.state == 5) continue;  // reached by a real create above
    EXPECT_EQ(j.GetEventStatus(), s.status) << s.state;
  }
  // A message event holds until the next create, join or leave.
  j.ResetToIdle();
  j.RaiseMessageEvent(7);
  EXPECT_EQ(j.GetEventStatus(), kEventMessage);
  j.RaiseMessageEvent(8);
  int32_t length = 0;
  // Reading does not use the event up: the second read below still finds the 7, and the 8 raised
  // after it was dropped.
  ASSERT_NE(j.GetReceivedMessage(&length), nullptr);
  EXPECT_EQ(*j.GetReceivedMessage(&length), 7) << "a pending event is not replaced";
  EXPECT_EQ(length, 4);
}

TEST(OnlineJoinedSession, OnlyTheOwnersRemovalNoticeRemoves) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner), guest(hub, kGuest), third(hub, kThird);
  ASSERT_TRUE(owner.Create());
  ASSERT_TRUE(RunFrames({&owner}, [&] { return owner.state() == CGameSessionJoinedRoomManager::kInSession; }));
  const std::string session = owner.sessions->GetJoinedRoomManager().session_id();
  ASSERT_TRUE(guest.Join(session));
  ASSERT_TRUE(third.Join(session));
  ASSERT_TRUE(RunFrames({&owner, &guest, &third}, [&] {
    return guest.state() == CGameSessionJoinedRoomManager::kInSession &&
           third.state() == CGameSessionJoinedRoomManager::kInSession && owner.MemberIds().size() == 3;
  }));
  const CGameSessionJoinedRoomManager& g = guest.sessions->GetJoinedRoomManager();
  // The third member posts the notice naming the guest: nothing happens.
  ASSERT_EQ(third.sessions->SendRoomMessage(CNpUserId::FromU64WithPlatform(kGuest, kLobbyMemberPlatform), 0, 1), 0);
  // Waiting for the counter shows that the notice arrived and was turned down. Without it, the
  // state of 0 below could just mean a message still on its way.
  RunFrames({&owner, &guest, &third}, [&] { return g.forged_notices() > 0; }, 500);
  EXPECT_EQ(g.forged_notices(), 1);
  EXPECT_EQ(g.removal_notice().state, 0);
  // The owner's does.
  ASSERT_EQ(owner.sessions->SendRoomMessage(CNpUserId::FromU64WithPlatform(kGuest, kLobbyMemberPlatform), 0, 1), 0);
  // The same message with the same arguments; only the sender differs, and now the guest's notice
  // is set.
  ASSERT_TRUE(RunFrames({&owner, &guest, &third}, [&] { return g.removal_notice().state != 0; }, 500));
  EXPECT_EQ(g.removal_notice().state, -2);
  EXPECT_EQ(g.removal_notice().error, kRemovedFromRoom);
}

TEST(OnlineJoinedSession, MessagesRepeatFiveTimesAndTheKeepAliveTouchesLate) {
  EXPECT_EQ(FormatSessionMessage(12), "000:12");
  int32_t v = 0;
  EXPECT_TRUE(ParseSessionMessage("000:12", &v));
  EXPECT_EQ(v, 12);
  EXPECT_FALSE(ParseSessionMessage("001:12", &v));

  storefront::LocalHub hub;
  Player owner(hub, kOwner), guest(hub, kGuest);
  ASSERT_TRUE(owner.Create());
  ASSERT_TRUE(RunFrames({&owner}, [&] { return owner.state() == CGameSessionJoinedRoomManager::kInSession; }));
  ASSERT_TRUE(guest.Join(owner.sessions->GetJoinedRoomManager().session_id()));
  ASSERT_TRUE(RunFrames({&owner, &guest}, [&] {
    return guest.state() == CGameSessionJoinedRoomManager::kInSession && owner.MemberIds().size() == 2;
  }));
  int32_t notices = 0;
  guest.layer->sessions().AddListener(SteamSessionManager::kListenChatMessage,
                                      [&](const storefront::CallbackData&) { ++notices; });
  CGameSessionJoinedRoomManager& j = owner.sessions->GetJoinedRoomManager();
  const CNpUserId to = CNpUserId::FromU64WithPlatform(kGuest, kLobbyMemberPlatform);
  uint64_t join_value = 0;
  {
    // The member list is read under the manager's mutex, and the block releases it before the
    // sends below enter the manager again. The join value found here goes with the user id to name
    // the addressee, in the send and in the flag check alike.
    std::lock_guard<std::mutex> lock(j.mutex());
    const int32_t i = j.members().Find(to, nullptr);
    ASSERT_GE(i, 0);
    join_value = j.members().entry(i).join_value;
  }
  ASSERT_EQ(owner.sessions->SendRoomMessage(to, join_value, 12), 0);
  // A repeat of a message still under way reports success but takes no second entry, so the active
  // count stays at one.
  EXPECT_EQ(owner.sessions->SendRoomMessage(to, join_value, 12), 0) << "the same message is under way";
  EXPECT_EQ(j.messages().active_count(), 1);
  // Five sends 121 polls apart, then the member is marked.
  for (int f = 0; f < 5 * 121 + 200 && j.messages().HasPending(); ++f) {
    // One owner frame is one poll, so the loop allows 5 * 121 = 605 polls for the sends and 200 to
    // spare. The guest only takes in callbacks; its session manager is not updated here.
    owner.Frame();
    guest.client.RunCallbacks();
  }
  // The loop ends when the owner has nothing pending, which may be before the guest has taken in
  // the last send, so its callbacks run a little longer before the count.
  for (int f = 0; f < 5; ++f) guest.client.RunCallbacks();
  EXPECT_EQ(notices, 5);
  EXPECT_TRUE(j.IsRoomMemberFlagged(to, join_value));
  // The only message sent sits in the last entry, and its result can still be read there after the
  // sender has finished with it.
  EXPECT_EQ(j.messages().entry(CGameSessionMessageSender::kEntries - 1).result, kJoinedMessageGivenUp);

  // The keep-alive of the created session: its first touch after 10,800 polls.
  GameSessionKeepAlive& k = j.keep_alive();
  // Starts the count afresh, so polls from the frames above do not shift it. Step is then called
  // directly, without frames or sleeps: kInterval calls only count, and the one after them
  // touches.
  k.Restart();
  for (int i = 0; i < GameSessionKeepAlive::kInterval; ++i) ASSERT_EQ(k.Step(), 0);
  EXPECT_EQ(k.state(), GameSessionKeepAlive::kCounting);
  const int32_t before = k.touches();
  EXPECT_EQ(k.Step(), 0);
  EXPECT_EQ(k.touches(), before + 1);
  EXPECT_EQ(k.state(), GameSessionKeepAlive::kTouching);
  // A touch that cannot start stops it with its code.
  GameSessionKeepAlive none;
  none.Start(owner.layer.get(), "");
  for (int i = 0; i < GameSessionKeepAlive::kInterval; ++i) none.Step();
  // The failure shows only when the touch is due: the counting steps run as usual, and the step
  // after kInterval returns the code and turns the keep-alive off.
  EXPECT_EQ(none.Step(), kJoinedKeepAliveStopped);
  EXPECT_EQ(none.state(), GameSessionKeepAlive::kOff);
}

}  // namespace online_session_test
}  // namespace online
