// The network layer's start and stop, the online status it follows, the
// sign-in dialog and the sign-in result codes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/profile_requests.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace network_layer_test {

// Drives the network layer without a real network: the fixture puts a storefront client on an
// in-process hub, an online layer on that client and a CNetwork on that layer. The tests up to the
// last build this stack, call into it and check return codes, status words and flag bits. The link
// state comes from the fixture's own field through a query callback, while storefront events
// arrive only when a test runs the client's callbacks. Session requests end only if whole frames
// are pumped meanwhile. The last test checks the held link query alone, on a clock it moves by
// hand.
struct Net {
  explicit Net(storefront::LocalHub& hub) : client(hub.MakeBackend(0x0110000100000A01ull)) {
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    network = std::make_unique<CNetwork>(*layer);
    // The query captures the fixture's address, so the network must not ask once the fixture is
    // gone; the destructor therefore resets the network first.
    network->set_network_query([this] { return os; });
  }
  ~Net() {
    // Taken down in the reverse order of building: the network was built on the layer and the
    // layer on the client. The client is a plain member, so it goes after both resets.
    network.reset();
    layer.reset();
  }
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
  // The link answer given to the network: the tests expect 1 to read as online and 0 as offline,
  // while -1 leaves the status and flags as they were.
  int32_t os = 1;
};

TEST(OnlineNetworkLayer, StartsOnceAndStopsCleanly) {
  storefront::LocalHub hub;
  Net n(hub);
  CNetwork& net = *n.network;
  EXPECT_EQ(net.context(), nullptr);
  ASSERT_EQ(net.StartOnlineServices(), 0);
  EXPECT_EQ(net.context(), n.layer.get());
  EXPECT_TRUE(net.objects_initialised());
  EXPECT_EQ(net.online_status(), kOnlineUnknown);
  // Start gives this same code whatever stopped it, so a caller who needs the reason has to ask
  // InitOnlineServiceObjects or IsOnlineServicesStarted.
  EXPECT_EQ(net.StartOnlineServices(), kServicesStartFailed) << "a second start";
  EXPECT_EQ(net.InitOnlineServiceObjects(), kServicesAlreadyStarted);
  EXPECT_EQ(net.context(), n.layer.get()) << "the running services keep working";
  // A busy slot refuses a second request.
  EXPECT_EQ(net.NewGetRankingRequest(2), 0);
  // The ranking request was only made, not started, and that already takes slot 2.
  EXPECT_EQ(net.NewRecordScoreRequest(2), CNpRequestSlotTable::kSlotBusy);
  // The session operations through the layer, with their codes.
  EXPECT_EQ(net.SelectRoomToJoin(), kNoSearchPick) << "no result list";
  EXPECT_EQ(net.GetInvitationSessionId(0), nullptr);
  EXPECT_EQ(net.StartRoomSearch(), -998) << "no search prepared";
  EXPECT_EQ(net.LeaveGameSession(), 0);
  EXPECT_EQ(net.GetGameSessionError(), kJoinedNoSession);
  // Posted straight to the manager, with no session joined, so both reasons for an error are
  // present at once and the order in which they are looked at shows.
  net.session().GetJoinedRoomManager().PostEvent(kEventFailed, kNpRefused);
  EXPECT_EQ(net.GetGameSessionError(), kNpRefused) << "a posted failure comes first";
  ASSERT_EQ(net.ShutdownOnlineServiceObjects(), 0);
  EXPECT_EQ(net.context(), nullptr);
  EXPECT_FALSE(net.objects_initialised());
  // The ranking request made above was still in slot 2; the stop has to drop it along with the
  // context.
  EXPECT_EQ(net.leaderboard_slots().SlotRequest(2), nullptr);
  EXPECT_EQ(net.StartOnlineServices(), 0) << "started again after a stop";
}

TEST(OnlineNetworkLayer, TheStatusFollowsTheNetworkAndTheServerLink) {
  storefront::LocalHub hub;
  Net n(hub);
  CNetwork& net = *n.network;
  ASSERT_EQ(net.StartOnlineServices(), 0);
  // The link already answers 1 here, so the unknown status comes from the missing watch and not
  // from the link.
  net.UpdateOnlineServices();
  EXPECT_EQ(net.online_status(), kOnlineUnknown) << "not watched yet";
  net.StartOnlineStatusWatch();
  struct Step {
    int32_t os;
    int32_t status;
    uint32_t flags;
  };
  // 3 -> 1 -> 3: online again, the lost bit kept.
  for (const Step& s : {Step{1, 3, 1}, Step{0, 1, 2}, Step{1, 3, 3}, Step{-1, 3, 3}}) {
    // The rows build on each other, since the flags carry over. Link 1 sets bit 0 (1), link 0
    // trades it for bit 1 (2), link 1 adds bit 0 beside the kept bit 1 (3), and -1 changes neither
    // the status nor the flags.
    n.os = s.os;
    net.UpdateOnlineServices();
    EXPECT_EQ(net.online_status(), s.status) << s.os;
    EXPECT_EQ(net.online_flags(), s.flags) << s.os;
  }
  // The storefront link lost and not back: unavailable whatever the system says.
  storefront::CallbackData d;
  d.id = kServersDisconnectedCallback;
  // Queue only stores the callback and RunCallbacks delivers it, so both are needed before the
  // answer can change. The link answer is still -1 and the status still 3, so only the server link
  // moves here.
  n.client.Queue(d);
  n.client.RunCallbacks();
  EXPECT_FALSE(net.IsNetworkAvailable());
  d.id = kServersConnectedCallback;
  n.client.Queue(d);
  n.client.RunCallbacks();
  EXPECT_TRUE(net.IsNetworkAvailable());
  // A disconnect while already down marks no loss.
  net.ResetServerLinkFlags();
  d.id = kServerConnectFailureCallback;
  n.client.Queue(d);
  n.client.RunCallbacks();
  EXPECT_TRUE(net.IsNetworkAvailable());
}

TEST(OnlineNetworkLayer, SignInSucceedsOnTheThirdUpdate) {
  storefront::LocalHub hub;
  Net n(hub);
  CNetwork& net = *n.network;
  ASSERT_EQ(net.StartOnlineServices(), 0);
  net.dialog().Update();
  EXPECT_EQ(net.dialog().step(), 0u) << "never opened: nothing";
  ASSERT_EQ(net.OpenSignInDialog(), 0);
  // True means the dialog goes on. The result stays 0 until the update that returns false, so a
  // caller reads it only after that one.
  EXPECT_TRUE(net.UpdateSignInDialog());
  EXPECT_TRUE(net.UpdateSignInDialog());
  EXPECT_EQ(net.GetSignInResult(), 0);
  EXPECT_FALSE(net.UpdateSignInDialog());
  EXPECT_EQ(net.GetSignInResult(), 1) << "signed in on the third update";

  n.os = 0;
  // Opening again starts a new run, although the last one ended signed in: the result becomes -999
  // and the old 1 does not linger.
  ASSERT_EQ(net.OpenSignInDialog(), 0);
  EXPECT_FALSE(net.UpdateSignInDialog());
  EXPECT_EQ(net.GetSignInResult(), -999) << "offline: on the first";

  n.os = 1;
  // The entry is added before the dialog opens and outlives the opening; it ends the run on the
  // first update even though the link is back at 1.
  net.dialog().AddEntry(1);
  ASSERT_EQ(net.OpenSignInDialog(), 0);
  EXPECT_FALSE(net.UpdateSignInDialog());
  EXPECT_EQ(net.GetSignInResult(), -998) << "an entry above no limit";

  // A separate dialog, because the network's own has already been through three runs and its state
  // would hide what an unused one answers.
  CPSNLogInDialog fresh(net);
  EXPECT_FALSE(fresh.PollSignInRequest()) << "polled before any restart";
  EXPECT_EQ(fresh.result(), -998);
}

TEST(OnlineNetworkLayer, ResolvedNamesGoToTheUserCache) {
  storefront::LocalHub hub;
  Net n(hub);
  CUserProfileAccountIdToOnlineId resolver;
  // From here on the resolver's results are stored in the layer's user table, which is where the
  // checks below look.
  ASSERT_EQ(n.network->BindProfileResolver(resolver), 0);
  resolver.OnResult({});  // nothing: nobody to store
  // One answer carries both kinds of account, so the empty name must be passed over without
  // spoiling the good one beside it.
  resolver.OnResult({{7001, "Zed"}, {7002, ""}});
  SortedUserTable& users = n.layer->users();
  int32_t at = 0;
  ASSERT_TRUE(users.Find(7001, &at));
  EXPECT_EQ(users.entry(at).state, 2u);
  EXPECT_STREQ(users.entry(at).name, "Zed");
  // 14,400 seconds in microseconds is 14,400,000,000, more than 32 bits hold, hence the 64-bit
  // factors.
  EXPECT_EQ(users.entry(at).validity_us, 14400ull * 1000000ull);
  // The table may hold an entry for the nameless account or none; both are accepted, as long as it
  // is not in state 2 like the resolved one.
  if (users.Find(7002, &at)) {
    EXPECT_NE(users.entry(at).state, 2u) << "an empty name resolves nothing";
  }
}

TEST(OnlineNetworkLayer, SignInCodesAsTabled) {
  storefront::LocalHub hub;
  Net n(hub);
  struct Case {
    uint32_t code;
    int32_t result;
    bool fault;
  };
  // The fault mark cannot be worked out from the result: 0x80550013 gives -999 just as 0x80550018
  // does, but only the latter raises the fault.
  for (const Case& c : {Case{0, 0, false}, Case{0x804101E2u, -999, true}, Case{0x80550018u, -999, true},
                        Case{0x80550006u, -998, false}, Case{0x8055000Au, -998, false},
                        Case{0x8055000Cu, -998, false}, Case{0x8055000Bu, -997, false},
                        Case{0x8055000Du, -996, false}, Case{0x8055000Eu, -996, false},
                        Case{0x8055000Fu, -995, false}, Case{0x80550010u, -995, false},
                        Case{0x80550012u, -994, false}, Case{0x80550013u, -999, false}}) {
    // Cleared for each row, so that the fault raised by 0x80550018 cannot show up in the next row,
    // which expects none.
    n.network->ClearServiceFault();
    EXPECT_EQ(MapSignInResult(*n.network, c.code), c.result) << std::hex << c.code;
    EXPECT_EQ(n.network->service_fault(), c.fault) << std::hex << c.code;
  }
  CNpBandWidthTest b;
  // The test is over when Start returns: nothing polls it between the two starts, and no speed is
  // measured, so the upload figure reads -1.
  EXPECT_TRUE(b.Start());
  EXPECT_FALSE(b.Start());
  EXPECT_EQ(b.state(), 2) << "the second start leaves it done";
  EXPECT_EQ(b.UploadBitsPerSecond(), -1);
}

TEST(OnlineNetworkLayer, PushEventRegistrationEndsAtItsFirstPoll) {
  storefront::LocalHub hub;
  Net n(hub);
  CNetwork& net = *n.network;
  ASSERT_EQ(net.StartOnlineServices(), 0);
  using P = PushEventRegistration;
  // A reference to the network's own object, so calls made through the network show up here and
  // the other way round.
  P& push = net.push_events();
  EXPECT_FALSE(net.PollPushEventRegistration()) << "idle: nothing to poll";
  net.StartPushEventRegistration();
  EXPECT_EQ(push.state(), P::kRunning);
  EXPECT_EQ(push.poll_budget(), 18000);
  EXPECT_EQ(push.first_id(), 0);
  ASSERT_EQ(push.events().size(), 1u);
  EXPECT_EQ(push.events()[0], "psn:sessionManager:gs:sessionMessage:created");
  // The poll that ends the registration still returns true and only the next one returns false, so
  // a caller looping on it makes one call more than the work needs.
  EXPECT_TRUE(net.PollPushEventRegistration());
  EXPECT_EQ(push.state(), P::kDone);
  EXPECT_EQ(net.GetPushEventRegistrationResult(), 0);
  EXPECT_TRUE(push.finished());
  EXPECT_EQ(push.first_id(), -1);
  EXPECT_FALSE(net.PollPushEventRegistration()) << "ended";
  net.StartPushEventRegistration();
  EXPECT_EQ(push.state(), P::kDone) << "once finished, a start is done at once";

  // A start with settings of the caller's own needs all of them.
  net.ResetPushEventRegistration();
  EXPECT_EQ(push.state(), P::kIdle);
  EXPECT_FALSE(push.finished());
  // The empty event list is refused before anything runs: the state goes straight to failed and
  // there is nothing to poll.
  push.StartChecked(n.layer.get(), {}, &net);
  EXPECT_EQ(push.state(), P::kFailed);
  EXPECT_EQ(push.result(), P::kRefused);
  EXPECT_FALSE(net.PollPushEventRegistration());
  push.StartChecked(n.layer.get(), {"event"}, &net);
  EXPECT_EQ(push.state(), P::kRunning);
  // A checked start leaves the poll budget at 0, where the network's own start above set 18000.
  EXPECT_EQ(push.poll_budget(), 0);
  EXPECT_TRUE(net.PollPushEventRegistration());
  EXPECT_EQ(push.state(), P::kFailed) << "the earlier refusal stays its result";
  // The reset drops the old refusal as well as the state; the same start and poll that just ended
  // in kFailed now end in kDone.
  net.ResetPushEventRegistration();
  push.StartChecked(n.layer.get(), {"event"}, &net);
  EXPECT_TRUE(net.PollPushEventRegistration());
  EXPECT_EQ(push.state(), P::kDone);

  // The stop resets it.
  ASSERT_EQ(net.ShutdownOnlineServiceObjects(), 0);
  EXPECT_EQ(push.state(), P::kIdle);
  EXPECT_FALSE(push.finished());
}

TEST(OnlineNetworkLayer, TheStartGateLibraryAndStatusWords) {
  storefront::LocalHub hub;
  Net n(hub);
  CNetwork& net = *n.network;
  // Only its address matters: owners are told apart by pointer, and the value is not used.
  int other = 0;
  // Another owner holds the services: the start fails, the words stay.
  EXPECT_EQ(net.ClaimOnlineServices(&other), 0);
  EXPECT_EQ(net.ClaimOnlineServices(&n), kServicesOwned);
  EXPECT_EQ(net.StartOnlineServices(), kServicesStartFailed);
  EXPECT_EQ(net.IsOnlineServicesStarted(), kServicesOwned);
  // The start sets up the library before it reaches the gate, and does not undo that when the gate
  // refuses. The later start must therefore accept a library that is already initialised.
  EXPECT_EQ(net.online_library_state(), 0) << "the first steps ran all the same";
  net.ReleaseOnlineServices(&n);
  EXPECT_EQ(net.StartOnlineServices(), kServicesStartFailed) << "released only by its owner";
  net.ReleaseOnlineServices(&other);
  ASSERT_EQ(net.StartOnlineServices(), 0);
  EXPECT_EQ(net.IsOnlineServicesStarted(), 0);
  EXPECT_EQ(net.ClaimOnlineServices(&other), kServicesOwned) << "held while started";
  EXPECT_EQ(net.InitOnlineLibrary(), 1) << "already initialised";

  // The online flags: bit 0 online, bit 1 lost after having been online.
  EXPECT_FALSE(net.IsOnline());
  // Loss is marked only if bit 0 is set, so a network that was never up does not report a lost
  // connection.
  EXPECT_FALSE(net.MarkOnlineLost()) << "never online: nothing lost";
  net.SetOnline();
  EXPECT_TRUE(net.IsOnline());
  // Kind 2 trades bit 0 for bit 1, turning 1 into 2, and kind 3 adds bit 0 without touching bit 1,
  // turning 2 into 3. These are the same moves the watched status makes.
  net.ApplyOnlineStatusEvent(2);
  EXPECT_EQ(net.online_flags(), 2u);
  net.ApplyOnlineStatusEvent(7);
  EXPECT_EQ(net.online_flags(), 2u) << "other kinds change nothing";
  net.ApplyOnlineStatusEvent(3);
  EXPECT_EQ(net.online_flags(), 3u);
  // Takes away bit 0 alone, 3 to 2, so the record of the loss outlives it; only ClearOnlineFlags
  // empties the whole word.
  net.ClearOnline();
  EXPECT_EQ(net.online_flags(), 2u);
  net.OrOnlineFlags(4);
  EXPECT_EQ(net.online_flags(), 6u);
  net.ClearOnlineFlags();
  EXPECT_EQ(net.online_flags(), 0u);
  net.SetOnlineStatusAvailable();
  EXPECT_EQ(net.online_status(), kNetworkAvailable);

  // The sign-in flags, the same family.
  net.OrSignInFlags(1);
  EXPECT_TRUE(net.IsSignInActive());
  net.MarkSignInLostIfNull(&other);
  EXPECT_EQ(net.sign_in_flags(), 1u) << "a pointer: nothing lost";
  net.MarkSignInLostIfNull(nullptr);
  EXPECT_EQ(net.sign_in_flags(), 2u);
  EXPECT_FALSE(net.IsSignInActive());
  EXPECT_TRUE(net.SetSignedIn());
  EXPECT_TRUE(net.signed_in());
  net.ClearSignedIn();
  EXPECT_FALSE(net.signed_in());
  // The word still holds 2 from the loss above, so this makes it 3, and clearing the active bit
  // brings it back to 2.
  net.OrSignInFlags(1);
  net.ClearSignInActive();
  EXPECT_EQ(net.sign_in_flags(), 2u);
  net.ClearSignInFlags();
  EXPECT_EQ(net.sign_in_flags(), 0u);
  net.ClearServiceFault2();
  EXPECT_FALSE(net.service_fault2());

  // The stop clears the gate, the library state and the request handles.
  net.set_request_handle(0, 7);
  net.SetNetworkValueA(5);
  ASSERT_EQ(net.ShutdownOnlineServiceObjects(), 0);
  // The same code as when another owner held the gate, although nobody holds it now, as the claim
  // below proves. It says only that this network has not started the services.
  EXPECT_EQ(net.IsOnlineServicesStarted(), kServicesOwned);
  EXPECT_EQ(net.online_library_state(), -1);
  EXPECT_EQ(net.request_handle(0), -1);
  EXPECT_EQ(net.GetNetworkValueA(), 5) << "the menus' word is theirs";
  EXPECT_EQ(net.ClaimOnlineServices(&other), 0) << "free again";
  net.ReleaseOnlineServices(&other);
  EXPECT_EQ(net.InitOnlineLibrary(), 0);
  EXPECT_EQ(net.TermOnlineLibrary(), 0);
  EXPECT_EQ(net.online_library_state(), -1);
}

TEST(OnlineNetworkLayer, InvitationsNeverArrive) {
  storefront::LocalHub hub;
  Net n(hub);
  CNetwork& net = *n.network;
  ASSERT_EQ(net.StartOnlineServices(), 0);
  EXPECT_EQ(net.GetInvitationEntry(0), nullptr);
  // An index below zero gets null like one past the entries, so callers need no range check of
  // their own.
  EXPECT_EQ(net.GetInvitationEntry(-1), nullptr);
  CNpCppWebApiSessionManagerGetPlayerSessionInvitations& r = net.invitations();
  EXPECT_FALSE(r.Start(n.layer.get())) << "no owner set";
  EXPECT_EQ(r.result(), kNpRefused);
  r.SetOwner(&net);
  ASSERT_TRUE(r.Start(n.layer.get()));
  // Bounded to 1000 polls of at least a millisecond each, so a worker that never ends fails the
  // checks below instead of hanging the run.
  for (int i = 0; i < 1000 && r.Poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(r.result(), kNpNone) << "nothing done";
  EXPECT_EQ(r.count(), 0);
  EXPECT_EQ(net.GetInvitationSessionId(0), nullptr);
  net.EndInvitationsRequest();
  EXPECT_EQ(r.result(), kNpNone);
}

TEST(OnlineNetworkLayer, TheSessionOperationsByTheLayersNames) {
  storefront::LocalHub hub;
  Net n(hub);
  CNetwork& net = *n.network;
  ASSERT_EQ(net.StartOnlineServices(), 0);
  // The setters go through the network and the checks read the session's own record, which shows
  // that the values get there.
  CSessionStatusWorker& match = net.session().match_status();
  // The match record's limits: A the player time-out, B the expiry.
  EXPECT_TRUE(net.SetMatchTimeLimitA(600));
  // 86400 is the largest value taken, as the call after next shows. A refused value changes
  // nothing, so the 600 is still in force.
  EXPECT_FALSE(net.SetMatchTimeLimitA(86401));
  EXPECT_EQ(match.player_timeout(), 600u) << "the earlier limit stays";
  EXPECT_TRUE(net.SetMatchTimeLimitA(86400));
  EXPECT_FALSE(net.SetMatchTimeLimitB(2678401));
  EXPECT_TRUE(net.SetMatchTimeLimitB(7200));
  EXPECT_EQ(match.match_expiry(), 7200u);
  // 128 characters is the longest text taken; one more is refused whole, not cut, and the earlier
  // text stays.
  EXPECT_TRUE(net.StoreNetText128(std::string(128, 'x')));
  EXPECT_FALSE(net.StoreNetText128(std::string(129, 'x')));
  EXPECT_EQ(match.name(), std::string(128, 'x'));
  EXPECT_TRUE(net.InitMatchPlayers());
  EXPECT_EQ(net.GetMatchPlayerCount(), 2);
  // The players are numbered from 0, so with two of them 2 is the first number out of range.
  EXPECT_FALSE(net.SetMatchPlayer(2, "7", 7)) << "past the players";
  EXPECT_TRUE(net.SetMatchPlayer(0, "7", 7));
  EXPECT_FALSE(net.IsMatchBusy());
  EXPECT_FALSE(net.HasMatchId());

  // The join pick: cleared, then the entry's id.
  SessionEntry entry;
  entry.session_id = "12345";
  net.SetJoinSessionId(&entry);
  EXPECT_EQ(net.GetJoinSessionId(), "12345");
  // A null entry still clears the pick, which makes it the way to take one back.
  net.SetJoinSessionId(nullptr);
  EXPECT_EQ(net.GetJoinSessionId(), "");
  EXPECT_EQ(net.RoomList_GetSearchEntry(0), nullptr) << "no search held";

  // Without a session of its own nothing is prepared in the slots.
  EXPECT_FALSE(net.NewSearchAttributesRequest());
  EXPECT_FALSE(net.NewSessionPropertiesRequestA());
  EXPECT_EQ(net.GetSearchAttributesRequest(), nullptr);
  EXPECT_FALSE(net.AnyPropertyRequestRunning());
  EXPECT_FALSE(net.IsPropertySlotDone(1));
  EXPECT_FALSE(net.HasGameSessionId());
  EXPECT_FALSE(net.IsPlayerSessionBusy());
  EXPECT_FALSE(net.HasPlayerSessionId());
  EXPECT_EQ(net.GetRoomMemberLimitValue(), 0);
}

// One frame of the game thread for the network layer's session.
void Frame(Net& n) {
  // The callbacks come first, so that the updates after them already see this frame's answers; the
  // pause at the end lets the workers run between frames.
  n.client.RunCallbacks();
  n.network->session().UpdateJoinedRoom();
  n.network->session().Update();
  n.network->UpdateOnlineServices();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

template <typename Done>
bool Frames(Net& n, Done done, int frames = 3000) {
  // The condition is tested before each frame and once more on return, so it runs again after it
  // has first held. One that polls a request, as the patch wait below does, must keep giving the
  // same answer.
  for (int f = 0; f < frames && !done(); ++f) Frame(n);
  return done();
}

TEST(OnlineNetworkLayer, AttributeFlagsReachTheLobbyAndPushedMessagesTheSession) {
  storefront::LocalHub hub;
  Net n(hub);
  CNetwork& net = *n.network;
  ASSERT_EQ(net.StartOnlineServices(), 0);
  // The workers' answers come only when a frame runs the callbacks, so their waits need room for
  // many frames.
  n.layer->set_wait_timeout_ms(5000);
  net.FillLocalUser();
  CSessionManager& s = net.session();
  using J = CGameSessionJoinedRoomManager;
  EXPECT_FALSE(net.SessionFlagRecord_SetOnce()) << "no create prepared";
  EXPECT_FALSE(net.MarkSearchAttributesChanged()) << "no put prepared";
  EXPECT_EQ(CNetwork::GetAttributeFlag(nullptr), 0);
  EXPECT_EQ(net.NewPatchSearchAttributesRequest(), kJoinedSlotMissing) << "no session of our own";

  ASSERT_TRUE(s.PrepareCreate());
  CNpCppWebApiSessionManagerCreateGameSession* create = s.GetCreateRequest();
  create->SetKind(3);
  create->SetMaxMembers(2);
  create->SetRoomType("RANK_MATCH");
  // Set to 1 so that the clearing by SessionFlagRecord_SetOnce can be seen: the finished lobby
  // shows "0" under this attribute's key.
  create->PrepareBoolAttributes().value[0] = 1;
  EXPECT_TRUE(net.SessionFlagRecord_SetOnce());
  EXPECT_FALSE(net.SessionFlagRecord_SetOnce()) << "once";
  EXPECT_EQ(CNetwork::GetAttributeFlag(create->bool_attributes()), 0) << "the second flag byte cleared";
  ASSERT_TRUE(s.StartCreate());
  ASSERT_TRUE(Frames(n, [&] { return s.GetJoinedRoomManager().state() == J::kInSession; }));
  const uint64_t lobby = n.layer->sessions().GetCurrentLobby();
  const std::string key = BoolAttributeKey(0);
  EXPECT_EQ(n.layer->sessions().LobbyGetData(lobby, key), "0");

  ASSERT_TRUE(s.GetJoinedRoomManager().PreparePutAttributes());
  EXPECT_TRUE(net.MarkSearchAttributesChanged());
  EXPECT_FALSE(net.MarkSearchAttributesChanged()) << "answers true once per request";

  // Making the request also starts it; the frames below only have to poll until it stops running.
  ASSERT_EQ(net.NewPatchSearchAttributesRequest(), 0);
  ASSERT_TRUE(Frames(n, [&] { return s.GetJoinedRoomManager().SessionRequests_Poll(J::kSlotPatch) == 0; }));
  EXPECT_EQ(s.GetJoinedRoomManager().slot_result(J::kSlotPatch), 1);
  EXPECT_EQ(n.layer->sessions().LobbyGetData(lobby, key), "1") << "the patch's flag bytes";

  // A pushed game-session message for this session: its value, as event -2.
  const std::string session = s.GetJoinedRoomManager().session_id();
  EXPECT_NE(net.OnPushEvent("1", "000:7"), 0) << "another session";
  EXPECT_NE(net.OnPushEvent(session, "001:7"), 0) << "another type";
  EXPECT_EQ(s.GetJoinedRoomManager().GetEventStatus(), 1) << "in the session, no event";
  // An accepted message returns the value after the colon, here 7. That is non-zero like the
  // refusals above, so the event status is what tells them apart.
  EXPECT_EQ(net.OnPushEvent(session, "000:7"), 7);
  EXPECT_EQ(s.GetJoinedRoomManager().GetEventStatus(), kEventMessage);
  int32_t length = 0;
  const int32_t* value = s.GetReceivedMessage(&length);
  ASSERT_NE(value, nullptr);
  // The length is in bytes: one 32-bit value.
  EXPECT_EQ(length, 4);
  EXPECT_EQ(*value, 7);
}

// The system's answer on the link is asked again only once it is a hold old:
// within the hold a changed answer is not seen, after it it is.
TEST(OnlineNetworkLayer, TheSystemsLinkAnswerIsKeptForItsHold) {
  int asked = 0;
  int32_t link = 1;
  int64_t now = 5000;
  // Both the link and the clock are captured by reference, so the test changes either one between
  // questions without waiting.
  HeldNetworkQuery held([&] { ++asked; return link; }, [&] { return now; }, 1000);
  EXPECT_EQ(held.Ask(), 1);
  EXPECT_EQ(asked, 1) << "the first question is always asked";
  link = 0;
  now += 999;
  EXPECT_EQ(held.Ask(), 1) << "a cable pulled within the hold is not seen yet";
  EXPECT_EQ(asked, 1);
  // 999 + 1 makes the answer exactly 1000 old, so the hold's end itself already counts as expired.
  now += 1;
  EXPECT_EQ(held.Ask(), 0) << "at the hold's end the system is asked again";
  EXPECT_EQ(asked, 2);
  link = 1;
  // 59 frames of 16 come to 944, still inside the hold that began with the last question; the 100
  // added afterwards make 1044 and bring the third question.
  for (int frame = 0; frame < 59; ++frame) {
    now += 16;
    EXPECT_EQ(held.Ask(), 0);
  }
  EXPECT_EQ(asked, 2) << "a second of frames asks once";
  now += 100;
  EXPECT_EQ(held.Ask(), 1);
  EXPECT_EQ(asked, 3);
}

}  // namespace network_layer_test
}  // namespace online
