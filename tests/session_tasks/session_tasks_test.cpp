// The session tasks over the in-process hub: create, join and leave with
// their codes, the set-up flow and its unwinding, the busy check, the
// lobby connection and the room property task.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/session_manager.h"
#include "online/session_tasks.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace session_tasks_test {

// Tests here put one or two Players on a LocalHub, so a room made by one can be found and joined
// by the other inside the same process. A test starts a task or flow, and RunFrames then pumps
// callbacks, the session manager and the tasks of the listed players until a step function says it
// has ended. The test then reads the task's state, result and detail, the joined-room manager and
// the lobby data on the hub. Players share only the hub; the environment and the session words
// belong to each Player.
constexpr uint64_t kOwner = 0x0110000100001101ull;
constexpr uint64_t kGuest = 0x0110000100001102ull;
constexpr int32_t kVersion = 12;

// Answers the tasks' questions with fixed values and counts the calls, so a test can tell whether
// the busy check really stepped a part. Tests flip off and text_open directly.
struct Quiet : SessionTaskEnvironment {
  bool NetworkOff() override { return off; }
  bool StepRoomSearch() override {
    ++search_steps;
    return false;
  }
  bool PingMeasuring() override { return false; }
  void UpdateSearchFrame() override {}
  // The answer goes into the busy check: with text_open set, IsNetworkTaskBusy reports busy
  // although no session task runs.
  bool StepTextEntries() override {
    ++text_steps;
    return text_open;
  }
  // Wins over text_open: with both set, the busy check answers false.
  bool off = false;
  bool text_open = false;
  int search_steps = 0;
  int text_steps = 0;
};

// One player's whole stack. Each layer is built on the one before it: client, OnlineLayer,
// CNetwork, SessionTasks. The tasks also receive env and the addresses of running and leaving, so
// a Player has to stay where it was built.
struct Player {
  Player(storefront::LocalHub& hub, uint64_t id, int32_t version = kVersion) : client(hub.MakeBackend(id)) {
    // EXPECT is used because gtest's fatal assertions return from the function, which a
    // constructor does not allow. A failed start is therefore reported, but the test goes on.
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    layer->set_wait_timeout_ms(5000);
    network = std::make_unique<CNetwork>(*layer);
    network->set_network_query([] { return 1; });
    // Services, local user and signalling are brought up before the tasks exist, so a test can
    // start a task straight after construction.
    EXPECT_EQ(network->StartOnlineServices(), 0);
    network->FillLocalUser();
    network->session().ActivateSessionSignaling();
    tasks = std::make_unique<SessionTasks>(*network, env, version, SessionStateWords{&running, &leaving});
  }
  // Tears down from the top, because each object was built on the next one in this list. The
  // client goes last, as a member, after this body has run.
  ~Player() {
    tasks.reset();
    network.reset();
    layer.reset();
  }
  // The frame's part that is not the tasks': callbacks and the session
  // manager's workers.
  void Frame() {
    // Callbacks are delivered first, so the session manager and the tasks see this frame's results
    // in the same frame.
    client.RunCallbacks();
    network->session().Update();
    network->session().PumpSignalling();
    tasks->UpdateFrame();
    // Gives work outside this thread time to move on. It also sets the pace of RunFrames: 4000
    // frames last at least 4 seconds with one player and 8 with two, since each player sleeps in
    // turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  SteamSessionManager& sm() { return layer->sessions(); }
  CGameSessionJoinedRoomManager& joined() { return network->session().GetJoinedRoomManager(); }
  Quiet env;
  // The session words this player's tasks keep.
  int32_t running = -1;
  // Both words start at -1, a value the tests never expect to be written, so "not touched" can be
  // told from a written 0 or 1.
  int32_t leaving = -1;
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
  std::unique_ptr<SessionTasks> tasks;
};

// Pumps every listed player once, then asks done, so done is never asked before a first frame.
// Players left out of the list get no callbacks during the wait.
bool RunFrames(const std::vector<Player*>& players, const std::function<bool()>& done, int frames = 4000) {
  for (int f = 0; f < frames; ++f) {
    for (Player* p : players) p->Frame();
    if (done()) return true;
  }
  // Asked once more after the last frame. When done steps a task, as in RunTask, that is one extra
  // step with no frame before it.
  return done();
}

// Steps a task until it reports that it no longer runs.
bool RunTask(const std::vector<Player*>& players, const std::function<bool()>& step) {
  bool running = true;
  // The sense is turned round here: a step answers true while it runs, but RunFrames stops on
  // true.
  return RunFrames(players, [&] {
    running = step();
    return !running;
  });
}

// Every value differs, so a key published under the wrong attribute shows up. Mode 1 with rule 5
// is the pair that yields 6 for attribute 12.
RankMatchKeys Keys() {
  RankMatchKeys k;
  k.room_code = 121;
  k.match_key = 7;
  k.own_rating = 1640;
  k.lower_bound = 1400;
  k.upper_bound = 1900;
  k.mode_value = 1;
  k.rule_value = 5;
  k.option_value = 3;
  return k;
}

// A valid player-match publication with a single integer attribute set. Tests copy it and spoil
// one field when they need a refusal.
SessionPublication Room(int32_t members = 4) {
  IntAttributes ints;
  ints.set[0] = true;
  ints.value[0] = 161;
  return PlayerMatchPublication(members, ints, "Open room", RoomGlobals());
}

// Creates a player-match room through the task and waits for it.
void CreateRoom(Player& p) {
  p.tasks->StartCreate(Room());
  // ASSERT leaves only this helper, so a calling test carries on after a failure here and its own
  // later checks may fail as well.
  ASSERT_TRUE(RunTask({&p}, [&] { return p.tasks->StepCreate(); }));
  ASSERT_EQ(p.tasks->create().state, SessionTasks::kCreateDone);
  ASSERT_EQ(p.tasks->create().result, 0);
}

TEST(SessionTasks, ARankCreatePublishesItsKeys) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner);
  owner.tasks->StartCreate(RankMatchPublication(Keys(), "own-id-1101", RoomGlobals()));
  // StartCreate only enters the running state; the outcome arrives through StepCreate, which
  // RunTask calls once per frame.
  EXPECT_EQ(owner.tasks->create().state, SessionTasks::kCreating);
  ASSERT_TRUE(RunTask({&owner}, [&] { return owner.tasks->StepCreate(); }));
  EXPECT_EQ(owner.tasks->create().state, SessionTasks::kCreateDone);
  EXPECT_EQ(owner.tasks->create().result, 0);
  EXPECT_TRUE(owner.joined().created_by_me());

  const uint64_t lobby = owner.sm().GetCurrentLobby();
  ASSERT_TRUE(storefront::IsLobbyIdValue(lobby));
  EXPECT_EQ(owner.sm().LobbyGetData(lobby, "RoomSearchKey_RoomType"), "RANK_MATCH");
  EXPECT_EQ(owner.sm().LobbyGetData(lobby, "RoomSearchKey_MaxMemberNum"), "2");
  // In order of attributes 7 to 13: room code, match key, own rating, lower bound, upper bound,
  // the value derived from mode and rule, and the option. Attribute 12 is read at index 12 - 7 = 5
  // and must be 6.
  const int32_t expected[] = {121, 7, 1640, 1400, 1900, 6, 3};
  for (int32_t n = 7; n <= 13; ++n) {
    EXPECT_EQ(owner.sm().LobbyGetIntData(lobby, "RoomSearchKey_SearchAttributes_Int_" + std::to_string(n)),
              expected[n - 7])
        << n;
  }
  EXPECT_EQ(owner.sm().LobbyGetData(lobby, "RoomSearchKey_SearchAttributes_Int_14"), "") << "not set";
  // Unlike the unset integer above, this flag is written out, as "0".
  EXPECT_EQ(owner.sm().LobbyGetData(lobby, "RoomSearchKey_SearchAttributes_Bool_26"), "0");
  uint8_t text[kAttributeStringBytes];
  // The string is published as hex text of the whole fixed-size block, so decoding must fill the
  // buffer completely. The comparison below then stops at the first zero byte.
  ASSERT_EQ(HexTextToBytes(text, sizeof text, owner.sm().LobbyGetData(lobby, "RoomSearchKey_SearchAttributes_String_27")),
            static_cast<int32_t>(kAttributeStringBytes));
  EXPECT_STREQ(reinterpret_cast<const char*>(text), "own-id-1101");
  EXPECT_NE(owner.sm().LobbyGetData(lobby, "RoomSearchKey_CustomData1"), "") << "the room information";
  EXPECT_EQ(owner.sm().LobbyGetData(lobby, "RoomSearchKey_CustomData2"), "") << "empty: not published";
  // Attribute 12 is 6 only for mode 0 or 1 with rule 5.
  RankMatchKeys other = Keys();
  other.mode_value = 2;
  // Index 5 is attribute 12, counting from 7. The two cases break one condition each: mode 2 with
  // rule 5, then mode 0 with rule 4, and both give 0.
  EXPECT_EQ(RankMatchPublication(other, "x", RoomGlobals()).ints.value[5], 0);
  other.mode_value = 0;
  other.rule_value = 4;
  EXPECT_EQ(RankMatchPublication(other, "x", RoomGlobals()).ints.value[5], 0);
}

TEST(SessionTasks, CreateRefusalsAndCodes) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner);
  // Neither a rank nor a player match.
  SessionPublication bad = Room();
  // Refused inside StartCreate, before any step; detail stays 0 because no worker code goes with
  // this refusal.
  bad.match_type = 3;
  owner.tasks->StartCreate(bad);
  EXPECT_EQ(owner.tasks->create().state, SessionTasks::kCreateFailed);
  EXPECT_EQ(owner.tasks->create().result, kTaskCannotStart);
  EXPECT_EQ(owner.tasks->create().detail, 0);
  EXPECT_FALSE(owner.tasks->StepCreate()) << "an ended task does not run";

  // The worker is busy with the first create.
  owner.tasks->StartCreate(Room());
  ASSERT_EQ(owner.tasks->create().state, SessionTasks::kCreating);
  // One step and no frame: the first create is under way but its result has not been collected,
  // which is what the second start must run into.
  owner.tasks->StepCreate();
  owner.tasks->StartCreate(Room());
  EXPECT_EQ(owner.tasks->create().state, SessionTasks::kCreateFailed);
  EXPECT_EQ(owner.tasks->create().result, kTaskStartRefused);
  EXPECT_EQ(owner.tasks->create().detail, kJoinedBusy);
  // A leave asked meanwhile is pending in the worker.
  ASSERT_TRUE(owner.network->session().Leave());
  // From here a start is refused with kJoinedLeavePending instead of kJoinedBusy, so the detail
  // tells the two situations apart.
  ASSERT_TRUE(owner.joined().leave_pending());
  owner.tasks->StartCreate(Room());
  EXPECT_EQ(owner.tasks->create().result, kTaskStartRefused);
  EXPECT_EQ(owner.tasks->create().detail, kJoinedLeavePending);
  ASSERT_TRUE(RunFrames({&owner}, [&] {
    // The failed task no longer steps the worker, so the test drives it by hand until the pending
    // leave has been carried out.
    owner.network->UpdateGameSession();
    return owner.joined().state() == CGameSessionJoinedRoomManager::kLeft;
  }));

  // With a session held the task enters state 1 and fails on its step.
  CreateRoom(owner);
  owner.tasks->StartCreate(Room());
  EXPECT_EQ(owner.tasks->create().state, SessionTasks::kCreating);
  // The step that records the failure still answers true; only the next one answers false. Callers
  // must read the state, not just the return value.
  EXPECT_TRUE(owner.tasks->StepCreate());
  EXPECT_EQ(owner.tasks->create().state, SessionTasks::kCreateFailed);
  EXPECT_EQ(owner.tasks->create().result, kTaskWorkerCode);
  EXPECT_EQ(owner.tasks->create().detail, kJoinedHasSession);
  EXPECT_FALSE(owner.tasks->StepCreate());
}

TEST(SessionTasks, DirectJoinCodesAndAJoinThatWorks) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner), guest(hub, kGuest);
  CreateRoom(owner);
  const std::string session = owner.joined().session_id();

  // Busy: refused on the same call.
  guest.tasks->SetJoinTarget(session);
  guest.tasks->StartJoin(SessionTasks::kJoinDirect);
  ASSERT_EQ(guest.tasks->join().state, SessionTasks::kJoiningGameSession);
  guest.tasks->StepJoin();
  // The same task object under another name: the new start overwrites the state of the join
  // already begun.
  SessionTasks& second = *guest.tasks;
  second.StartJoin(SessionTasks::kJoinDirect);
  EXPECT_EQ(second.join().state, SessionTasks::kJoinFailed);
  // A busy worker gives a join kTaskCannotStart, whereas a create gets kTaskStartRefused. The
  // detail, kJoinedBusy, is the same for both.
  EXPECT_EQ(second.join().result, kTaskCannotStart);
  EXPECT_EQ(second.join().detail, kJoinedBusy);
  // The first join goes on in the worker; a fresh start once it is idle
  // now finds the session held.
  ASSERT_TRUE(RunFrames({&owner, &guest}, [&] {
    // The join's task has been overwritten by the refusal, so the test itself drives the worker
    // until it reaches kInSession.
    guest.network->UpdateGameSession();
    return guest.joined().state() == CGameSessionJoinedRoomManager::kInSession;
  }));
  EXPECT_EQ(owner.sm().LobbyGetMemberCount(owner.sm().GetCurrentLobby()), 2);
  // The target set earlier is still in place. This start is accepted because the worker is idle,
  // and the held session is reported only by a later step.
  guest.tasks->StartJoin(SessionTasks::kJoinDirect);
  ASSERT_TRUE(RunTask({&owner, &guest}, [&] { return guest.tasks->StepJoin(); }));
  EXPECT_EQ(guest.tasks->join().result, kTaskJoinFailed);
  EXPECT_EQ(guest.tasks->join().detail, kJoinedHasSession);
}

// On this route the room's version is read first, and the game join begins only if it equals the
// guest's. The cases pair the owner's version 12 with guests of 12, 13, and 13 while already in a
// room.
TEST(SessionTasks, ThePlayerSessionRouteJoinsOnlyRoomsOfItsVersion) {
  struct Case {
    const char* name;
    int32_t guest_version;
    bool guest_in_lobby;
    int32_t state;
    int32_t result;
  };
  const Case cases[] = {
      {"same version", kVersion, false, SessionTasks::kJoinDone, 0},
      {"other version", kVersion + 1, false, SessionTasks::kJoinFailed, kTaskVersionMismatch},
      {"other version from a lobby", kVersion + 1, true, SessionTasks::kJoinFailed, kTaskVersionMismatchInLobby},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new hub for each case keeps lobbies and members of the previous case out of the counts
    // below.
    storefront::LocalHub hub;
    Player owner(hub, kOwner), guest(hub, kGuest, c.guest_version);
    CreateRoom(owner);
    const uint64_t lobby = owner.sm().GetCurrentLobby();
    uint64_t own_lobby = 0;
    if (c.guest_in_lobby) {
      CreateRoom(guest);
      own_lobby = guest.sm().GetCurrentLobby();
      // As an invitation's answer leaves it.
      guest.sm().SetLobbyToJoin(lobby);
    }
    // "+connect_lobby <id>": the storefront side stores the id.
    guest.sm().JoinLobbyById(lobby);
    // Start(1) takes the stored id at once, without a frame. The join then gets its target from
    // here, as SetJoinTarget is not called in this test.
    guest.tasks->lobby_connect().Start(1);
    ASSERT_TRUE(guest.tasks->lobby_connect().IsLobbyIdReady());
    guest.tasks->StartJoin(SessionTasks::kJoinByPlayerSession);
    EXPECT_EQ(guest.tasks->join().state, SessionTasks::kJoiningPlayerSession);
    ASSERT_TRUE(RunTask({&owner, &guest}, [&] { return guest.tasks->StepJoin(); }));
    EXPECT_EQ(guest.tasks->join().state, c.state);
    EXPECT_EQ(guest.tasks->join().result, c.result);
    // Stays 12 in the mismatch cases too, where the guest itself is 13, so the value cannot be the
    // guest's own.
    EXPECT_EQ(guest.tasks->joined_room_version(), kVersion) << "read from the room";
    EXPECT_EQ(guest.tasks->join_target(), std::to_string(lobby));
    if (c.result == 0) {
      EXPECT_EQ(guest.joined().session_id(), std::to_string(lobby));
      EXPECT_EQ(owner.sm().LobbyGetMemberCount(lobby), 2);
    } else if (c.guest_in_lobby) {
      EXPECT_EQ(guest.joined().session_id(), std::to_string(own_lobby)) << "its own room is kept";
      EXPECT_EQ(guest.sm().LobbyToJoin(), 0u) << "the lobby it was asked to join is dropped";
      // Only the owner is counted, so the refused guest is not left behind as a member.
      EXPECT_EQ(owner.sm().LobbyGetMemberCount(lobby), 1);
    } else {
      EXPECT_FALSE(guest.joined().HasSession()) << "no game join was started";
      EXPECT_EQ(guest.joined().state(), CGameSessionJoinedRoomManager::kIdle);
      EXPECT_EQ(owner.sm().LobbyGetMemberCount(lobby), 1);
    }
  }
}

TEST(SessionTasks, AFailedCreateUnwindsAndTheBusyCheckSettles) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner);
  CreateRoom(owner);
  // A second host flow fails at its create: the session held is left.
  owner.tasks->StartHostFlow(Room());
  // Starting a flow leaves no failed step set; it is filled in only when a step fails.
  EXPECT_EQ(owner.tasks->failed_step(), SessionTasks::kStepNone);
  ASSERT_TRUE(RunTask({&owner}, [&] { return owner.tasks->UpdateFlow(); }));
  EXPECT_EQ(owner.tasks->flow_state(), SessionTasks::kFlowFailed);
  EXPECT_EQ(owner.tasks->failed_step(), SessionTasks::kStepCreate);
  EXPECT_EQ(owner.tasks->failure_code(), kTaskWorkerCode);
  // The flow has ended, but the two leaves it started have not. Someone must keep stepping them,
  // which the busy check below does.
  EXPECT_EQ(owner.tasks->leave().state, SessionTasks::kLeaving) << "leaving in the background";
  EXPECT_NE(owner.tasks->leave_player_session().state, SessionTasks::kLeaveIdle);
  EXPECT_FALSE(owner.tasks->UpdateFlow()) << "an ended flow stays ended";

  EXPECT_TRUE(owner.tasks->IsNetworkTaskBusy());
  // IsNetworkTaskBusy is more than a query: it steps the tasks as it asks. Polling it once per
  // frame is what brings the leaves to their end.
  ASSERT_TRUE(RunFrames({&owner}, [&] { return !owner.tasks->IsNetworkTaskBusy(); }));
  EXPECT_FALSE(owner.joined().HasSession());
  EXPECT_EQ(owner.tasks->leave().state, SessionTasks::kLeaveIdle) << "an ended leave goes back to idle";
  EXPECT_FALSE(storefront::IsLobbyIdValue(owner.sm().GetCurrentLobby()));

  // Idle: nothing runs, every task was stepped once, and the text entries
  // were asked.
  owner.env.search_steps = owner.env.text_steps = 0;
  // The counters were just cleared, so the 1s below come from this single call.
  EXPECT_FALSE(owner.tasks->IsNetworkTaskBusy());
  EXPECT_EQ(owner.env.search_steps, 1);
  EXPECT_EQ(owner.env.text_steps, 1);
  owner.env.text_open = true;
  EXPECT_TRUE(owner.tasks->IsNetworkTaskBusy()) << "a text entry is open";
  owner.env.off = true;
  EXPECT_FALSE(owner.tasks->IsNetworkTaskBusy()) << "the network-off switch";

  // A new flow starts clean and runs its placeholder steps.
  owner.env.off = owner.env.text_open = false;
  // The failed flow makes UpdateFlow answer false, so here it is the second half that holds: the
  // state is still kFlowFailed, not idle.
  EXPECT_TRUE(owner.tasks->UpdateFlow() || owner.tasks->flow_state() != SessionTasks::kFlowIdle);
  owner.tasks->StartCheckFlow();
  EXPECT_EQ(owner.tasks->failed_step(), 0);
  EXPECT_EQ(owner.tasks->failure_code(), 0);
  // Counts only the calls that answer true, so the call that ends the flow is not among the 5. No
  // frames are pumped, since the check flow does not wait for callbacks.
  int frames = 0;
  while (owner.tasks->UpdateFlow()) ++frames;
  EXPECT_EQ(owner.tasks->flow_state(), SessionTasks::kFlowSucceeded);
  EXPECT_EQ(frames, 5) << "A: 1, 2, 3; B: 1, 2, 3";
  owner.tasks->ResetFlow();
  EXPECT_EQ(owner.tasks->flow_state(), SessionTasks::kFlowIdle);
  // A true answer therefore does not prove that a flow was started; flow_state tells the
  // difference.
  EXPECT_TRUE(owner.tasks->UpdateFlow()) << "state 0 answers running";

  // And a host flow that works ends with the room up.
  owner.tasks->StartHostFlow(Room());
  // The same create that failed at the top of this test now succeeds, because the earlier session
  // has been left.
  ASSERT_TRUE(RunTask({&owner}, [&] { return owner.tasks->UpdateFlow(); }));
  EXPECT_EQ(owner.tasks->flow_state(), SessionTasks::kFlowSucceeded);
  EXPECT_TRUE(owner.joined().created_by_me());
}

// The online state's session words: a flow that made or joined a game
// session says a session runs (and that it can be left again); its leave
// and a failed flow say none does, so a later battle is not taken for one
// under a session.
TEST(SessionTasks, ASessionMadeOrJoinedRunsUntilItsLeaveBegins) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner), guest(hub, kGuest);
  owner.tasks->StartCheckFlow();
  while (owner.tasks->UpdateFlow()) {
  }
  ASSERT_EQ(owner.tasks->flow_state(), SessionTasks::kFlowSucceeded);
  EXPECT_EQ(owner.running, -1) << "a check makes no session";

  // Both words are preset to the opposite of what is expected, so the success must write each one:
  // running from 0 to 1, leaving from 1 to 0.
  owner.running = 0;
  owner.leaving = 1;  // an earlier session was left
  owner.tasks->StartHostFlow(Room());
  ASSERT_TRUE(RunTask({&owner}, [&] { return owner.tasks->UpdateFlow(); }));
  ASSERT_EQ(owner.tasks->flow_state(), SessionTasks::kFlowSucceeded);
  EXPECT_EQ(owner.running, 1);
  EXPECT_EQ(owner.leaving, 0) << "the new session can be left again";

  guest.running = 0;
  guest.tasks->SetJoinTarget(owner.joined().session_id());
  guest.tasks->StartJoinFlow(SessionTasks::kJoinDirect);
  ASSERT_TRUE(RunTask({&owner, &guest}, [&] { return guest.tasks->UpdateFlow(); }));
  ASSERT_EQ(guest.tasks->flow_state(), SessionTasks::kFlowSucceeded);
  EXPECT_EQ(guest.running, 1) << "a joined session runs";
  // A second flow of the guest's fails at its create and leaves.
  guest.tasks->StartHostFlow(Room());
  // The guest still holds the joined session, so its create fails. The failed flow then takes
  // running from 1 back to 0.
  ASSERT_TRUE(RunTask({&guest}, [&] { return guest.tasks->UpdateFlow(); }));
  ASSERT_EQ(guest.tasks->flow_state(), SessionTasks::kFlowFailed);
  EXPECT_EQ(guest.running, 0);

  owner.tasks->LeaveNetworkSession();
  // Checked before any frame has run: the word drops on the call itself, not when the leave
  // completes.
  EXPECT_EQ(owner.running, 0) << "the leave has begun";
  ASSERT_TRUE(RunFrames({&owner, &guest}, [&] {
    // The && asks for the guest only once the owner is no longer busy, so the wait ends only when
    // both have settled.
    return !owner.tasks->IsNetworkTaskBusy() && !guest.tasks->IsNetworkTaskBusy();
  }));
  EXPECT_EQ(owner.running, 0);
}

TEST(SessionTasks, LeaveWithoutASessionEndsOnItsStart) {
  storefront::LocalHub hub;
  Player p(hub, kOwner);
  p.tasks->StartLeave();
  // With nothing to leave, the start goes straight to kLeaveDone and no step reports running.
  EXPECT_EQ(p.tasks->leave().state, SessionTasks::kLeaveDone);
  EXPECT_FALSE(p.tasks->StepLeave());
  p.tasks->StartLeavePlayerSession();
  EXPECT_EQ(p.tasks->leave_player_session().state, SessionTasks::kLeaveDone);
  // LeaveNetworkSession starts both and needs no match report.
  p.tasks->ResetFlow();
  EXPECT_TRUE(p.tasks->LeaveNetworkSession());
  // Already finished on the first call, with no frame pumped, and the ended leave is put back to
  // idle.
  EXPECT_FALSE(p.tasks->NetMemberTask_Update());
  EXPECT_EQ(p.tasks->leave().state, SessionTasks::kLeaveIdle);
}

TEST(SessionTasks, TheLobbyConnectionByIdAndByOverlay) {
  storefront::LocalHub hub;
  Player p(hub, kOwner);
  // No such lobby exists on the hub. The call only stores the id, which is all the connection
  // needs here.
  p.sm().JoinLobbyById(123);
  ASSERT_TRUE(p.sm().IsConnectLobbyPending());
  LobbyConnect& lc = p.tasks->lobby_connect();
  lc.Start(1);
  EXPECT_EQ(lc.state(), LobbyConnect::kIdReady);
  EXPECT_EQ(lc.lobby_id_text(), "123");
  EXPECT_FALSE(p.sm().IsConnectLobbyPending()) << "the invitation is taken";
  EXPECT_FALSE(lc.Update());

  // Kind 0: the overlay opens; busy while the storefront says it is up.
  lc.Start(0);
  EXPECT_EQ(lc.state(), LobbyConnect::kOverlayOpen);
  // Starting again clears the id text left by the previous start.
  EXPECT_EQ(lc.lobby_id_text(), "");
  storefront::CallbackData shown;
  // In this test the callback carries value 1 while the overlay is up and 0 once it closes. Queue
  // only stores it; RunCallbacks delivers it.
  shown.id = 331;
  shown.value = 1;
  p.client.Queue(shown);
  p.client.RunCallbacks();
  EXPECT_TRUE(lc.Update());
  EXPECT_EQ(lc.state(), LobbyConnect::kOverlayOpen);
  EXPECT_TRUE(p.tasks->IsNetworkTaskBusy());
  shown.value = 0;
  p.client.Queue(shown);
  p.client.RunCallbacks();
  // As with the create task, the step that reaches the end still answers true and the next one
  // answers false.
  EXPECT_TRUE(lc.Update()) << "the frame it closes";
  EXPECT_EQ(lc.state(), LobbyConnect::kEnded);
  // The text was empty while the overlay was open and is filled again at the close, though no new
  // id was given in between.
  EXPECT_EQ(lc.lobby_id_text(), "123");
  EXPECT_FALSE(lc.Update());
  EXPECT_FALSE(p.tasks->IsNetworkTaskBusy());
}

TEST(SessionTasks, TheRoomPropertyTask) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner), guest(hub, kGuest);
  CreateRoom(owner);
  IntAttributes ints;
  ints.set[1] = true;
  ints.value[1] = 5;
  const std::vector<uint8_t> one{1, 2, 3}, none;
  RoomPropertyTask& task = owner.tasks->room_property();

  // An empty second block is skipped; the task still succeeds.
  task.Prepare(true, ints, "Room", one, none);
  EXPECT_EQ(task.state(), RoomPropertyTask::kRunning);
  EXPECT_TRUE(task.sent());
  // Request 2 carries the second block. An empty block is not sent, and that does not count as a
  // failure.
  EXPECT_EQ(task.request_state(2), RoomPropertyTask::kSkipped);
  ASSERT_TRUE(RunTask({&owner}, [&] { return task.Poll(); }));
  EXPECT_EQ(task.state(), RoomPropertyTask::kDone);
  // One bit per succeeded request: 1 for request 0 plus 2 for request 1 gives 3. The skipped
  // request 2 leaves its bit, 4, clear.
  EXPECT_EQ(task.DoneMask(), 3);

  // Without a context every start fails: -999, each slot with -994.
  owner.network->session().SetUserContext(nullptr);
  // Passing true drops the earlier successes, so all three requests are tried again and the mask
  // falls from 3 to 0.
  task.Prepare(true, ints, "Room", one, one);
  // The slot's code is there right after Prepare, but the task as a whole turns to kFailed only
  // through Poll.
  EXPECT_EQ(owner.joined().slot_result(1), kJoinedNoContext);
  ASSERT_TRUE(RunTask({&owner}, [&] { return task.Poll(); }));
  EXPECT_EQ(task.state(), RoomPropertyTask::kFailed);
  EXPECT_EQ(task.result(), kTaskStartRefused);
  EXPECT_EQ(task.DoneMask(), 0);
  // Kept (resetAll false): the failed ones are sent again, and then none.
  owner.network->session().SetUserContext(owner.layer.get());
  task.Prepare(false, ints, "Room", one, one);
  // All three failed before, so all three go out again. Block two is no longer empty, so the mask
  // reaches 1 + 2 + 4 = 7.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(task.request_state(i), RoomPropertyTask::kSending) << i;
  ASSERT_TRUE(RunTask({&owner}, [&] { return task.Poll(); }));
  EXPECT_EQ(task.DoneMask(), 7);
  task.Prepare(false, ints, "Room", one, one);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(task.request_state(i), RoomPropertyTask::kSucceeded) << i;
    EXPECT_FALSE(owner.joined().IsSlotRunning(i)) << "not sent again";
  }
  // Even with nothing to send, the task finishes through Poll, which answers true on the call that
  // sets kDone.
  EXPECT_TRUE(task.Poll());
  EXPECT_EQ(task.state(), RoomPropertyTask::kDone);

  // A guest's room is not its own to write.
  guest.tasks->SetJoinTarget(owner.joined().session_id());
  guest.tasks->StartJoin(SessionTasks::kJoinDirect);
  ASSERT_TRUE(RunTask({&owner, &guest}, [&] { return guest.tasks->StepJoin(); }));
  ASSERT_EQ(guest.tasks->join().result, 0);
  RoomPropertyTask& theirs = guest.tasks->room_property();
  theirs.Prepare(true, ints, "Room", one, one);
  // Refused inside Prepare, since the guest joined this room and did not create it: nothing is
  // sent, and Poll answers false from the first call.
  EXPECT_EQ(theirs.state(), RoomPropertyTask::kFailed);
  EXPECT_EQ(theirs.result(), kTaskCannotStart);
  EXPECT_FALSE(theirs.sent());
  EXPECT_FALSE(theirs.Poll());
}

}  // namespace session_tasks_test
}  // namespace online
