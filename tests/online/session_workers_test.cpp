// The session manager's other workers over the in-process hub: the player
// session, the match record and the room search.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/online_layer.h"
#include "online/online_session.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace session_workers_test {

constexpr uint64_t kOwner = 0x0110000100000B01ull;
constexpr uint64_t kGuest = 0x0110000100000B02ull;

// One player with the whole stack: client, layer and session manager, advanced together by Frame.
struct Player {
  Player(storefront::LocalHub& hub, uint64_t id) : client(hub.MakeBackend(id)) {
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    layer->set_wait_timeout_ms(5000);
    sessions = std::make_unique<CSessionManager>(*layer);
    sessions->SetUserContext(layer.get());
  }
  // The manager goes first because it was built on the layer and has it as its user context; the
  // layer goes before its client.
  ~Player() {
    sessions.reset();
    layer.reset();
  }
  // Callbacks run first, so answers that have come in are there when the workers update. The sleep
  // makes a frame last at least 1 ms.
  void Frame() {
    client.RunCallbacks();
    sessions->UpdateJoinedRoom();
    sessions->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Runs frames until done() is true, for at least 3 seconds by default before giving up. The
  // predicate is called after every frame, so it may also gather what it sees on the way.
  template <typename Done>
  bool Frames(Done done, int n = 3000) {
    for (int i = 0; i < n; ++i) {
      Frame();
      if (done()) return true;
    }
    return done();
  }
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CSessionManager> sessions;
};

TEST(OnlinePlayerSession, JoinReadAndALeaveThatWaitsForTheRead) {
  storefront::LocalHub hub;
  Player p(hub, kOwner);
  CPlayerSessionWorker& w = p.sessions->player_session();
  ASSERT_TRUE(w.PrepareGet());
  // A refused step still returns true here; the refusal shows only in error(), so both have to be
  // checked.
  EXPECT_TRUE(w.StartJoin());
  EXPECT_EQ(w.error(), -995) << "a join with a get prepared";
  ASSERT_TRUE(w.PrepareJoin());
  w.SetJoinSessionId("77");
  ASSERT_TRUE(w.StartJoin());
  ASSERT_TRUE(p.Frames([&] { return w.IsJoined(); }));
  EXPECT_EQ(w.session_id(), "77");
  EXPECT_TRUE(w.PrepareJoin()) << "refused with its code, not false";
  EXPECT_EQ(w.error(), -996);
  // The worker now reads as failed, but the join isn't undone: the Leave below still finds a
  // session to leave.
  EXPECT_EQ(w.state(), CPlayerSessionWorker::kFailed);

  int reads = 0;
  ASSERT_TRUE(p.sessions->PrepareGetPlayerSession());
  p.sessions->SetPlayerSessionCallback([&](CPlayerSessionWorker&) { ++reads; });
  ASSERT_TRUE(w.StartGet());
  EXPECT_EQ(w.state(), CPlayerSessionWorker::kReading);
  // A leave asked for during a read is neither refused nor run at once. It is kept as pending
  // until the read has ended, even if that fails.
  ASSERT_TRUE(w.Leave());
  EXPECT_TRUE(w.leave_pending());
  // The get names no room here and fails with its code; the leave runs next.
  bool failed_read = false;
  ASSERT_TRUE(p.Frames([&] {
    // The failed state lasts only until the leave takes over, so it is noted in passing rather
    // than checked afterwards.
    failed_read = failed_read || (w.state() == CPlayerSessionWorker::kFailed && w.error() == -982);
    return w.state() == CPlayerSessionWorker::kLeft;
  }));
  EXPECT_TRUE(failed_read);
  EXPECT_EQ(reads, 0) << "a failed read calls nobody";
  EXPECT_EQ(w.error(), 0);
  EXPECT_FALSE(w.HasSession());
  EXPECT_TRUE(w.Leave());
  EXPECT_EQ(w.error(), -981) << "nothing to leave";
}

// Each way to fail has its own code, so error() tells which request failed and whether it had been
// started at all.
TEST(OnlineMatchStatus, LimitsAndTheCodesOfRequestsThatGetNoAnswer) {
  storefront::LocalHub hub;
  Player p(hub, kOwner);
  CSessionStatusWorker& m = p.sessions->match_status();
  EXPECT_FALSE(m.CreateMatch()) << "no players, no name";
  EXPECT_EQ(m.error(), -10000);
  EXPECT_TRUE(m.SetName(std::string(128, 'm')));
  EXPECT_FALSE(m.SetName(std::string(129, 'm')));
  // One above the limit already held, so the refusal has to leave match_expiry alone.
  EXPECT_FALSE(m.SetTimeLimit(2678401));
  EXPECT_EQ(m.match_expiry(), 2678400u) << "kept as it was";
  EXPECT_TRUE(m.SetTimeLimit(600));
  EXPECT_FALSE(m.SetReportLimit(86401));
  ASSERT_TRUE(m.AllocPlayers());
  // There are two players, so 1 is the last index.
  EXPECT_FALSE(m.SetPlayer(2, "x", kGuest));
  EXPECT_FALSE(m.SetPlayer(0, "", kGuest)) << "no id text";
  ASSERT_TRUE(m.SetPlayer(0, "owner", kOwner));
  // One player missing is enough to refuse the match, though the name and the first player are
  // set.
  EXPECT_FALSE(m.CreateMatch()) << "the second player is not set";
  ASSERT_TRUE(m.SetPlayer(1, "guest", kGuest));
  ASSERT_TRUE(m.CreateMatch());
  EXPECT_TRUE(m.IsBusy());
  // Only the finish, status 4, is kept for later while a request runs. Status 2 is refused with
  // -9996.
  EXPECT_TRUE(m.ReportMatchStatus(4)) << "a finish asked while it runs waits";
  EXPECT_FALSE(m.ReportMatchStatus(2)) << "another status does not";
  EXPECT_EQ(m.error(), -9996);
  // The create never gets an answer here: it fails with its code.
  m.Reset();
  // Nothing is set again after Reset, so the name and both players must have survived it.
  ASSERT_TRUE(m.CreateMatch());
  ASSERT_TRUE(p.Frames([&] { return !m.IsBusy(); }));
  EXPECT_EQ(m.state(), CSessionStatusWorker::kFailed);
  EXPECT_EQ(m.error(), -9997);
  // Without a match: a finish rests, results fail.
  m.Reset();
  // With no match to finish, the worker goes to kFinished at once, without a request or a frame.
  // Any other status and the results fail instead, with codes of their own.
  EXPECT_TRUE(m.ReportMatchStatus(4));
  EXPECT_EQ(m.state(), CSessionStatusWorker::kFinished);
  EXPECT_FALSE(m.SetResults({1, 0}));
  EXPECT_EQ(m.error(), -9992);
  EXPECT_FALSE(m.ReportMatchStatus(2));
  EXPECT_EQ(m.error(), -9995);
  // With a match id the status and results requests fail with theirs.
  struct Case {
    bool results;
    int32_t code;
  };
  // These codes differ from the -9995 and -9992 above, which stand for requests refused for want
  // of a match.
  for (const Case& c : {Case{false, -9993}, Case{true, -9990}}) {
    m.Reset();
    m.SetMatchId("42");
    ASSERT_TRUE(c.results ? m.SetResults({1, 2}) : m.ReportMatchStatus(2));
    ASSERT_TRUE(p.Frames([&] { return !m.IsBusy(); }));
    EXPECT_EQ(m.error(), c.code);
  }
}

TEST(OnlineRoomSearch, FindsOthersRoomsAndPicksNoneOfItsOwn) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner), guest(hub, kGuest);
  ASSERT_TRUE(owner.sessions->PrepareCreate());
  CNpCppWebApiSessionManagerCreateGameSession* c = owner.sessions->GetCreateRequest();
  c->SetKind(3);
  c->SetMaxMembers(4);
  c->SetRoomType("PLAYER_MATCH");
  IntAttributes& ints = c->PrepareIntAttributes();
  ints.set[0] = true;
  ints.value[0] = 4242;
  ASSERT_TRUE(owner.sessions->StartCreate());
  // The search must not begin before the owner's room is up, so the test waits for state 5.
  ASSERT_TRUE(owner.Frames([&] { return owner.sessions->GetJoinedRoomManager().state() == 5; }));

  // Runs one whole search for a player: prepare, filter, range, start, then poll until PollSearch
  // returns false. A refused start returns its code without polling.
  const auto search = [](Player& p, int32_t value, int32_t capacity) {
    RoomSearch& r = p.sessions->room_search();
    r.PrepareSearch();
    CNpCppWebApiSessionManagerPostGameSessionsSearch* s = r.GetSearchRequest();
    s->SetIntFilter(0, 0, 1, value);
    s->SetRoomType("PLAYER_MATCH");
    r.SetSearchRange(CNpCppWebApiSessionManagerGetGameSessions::kOwner |
                         CNpCppWebApiSessionManagerGetGameSessions::kMaxMembers,
                     capacity);
    if (!r.StartSearch()) return r.result();
    p.Frames([&] { return !r.PollSearch(); });
    return r.result();
  };
  EXPECT_EQ(search(guest, 4242, 0), -998) << "a read capacity of 0";
  // The 1 means that the search is done, not that one room was found: the search for 999 below
  // returns 1 with no results.
  ASSERT_EQ(search(guest, 4242, 4), 1);
  RoomSearch& r = guest.sessions->room_search();
  ASSERT_EQ(r.GetSearchResultCount(), 1);
  EXPECT_EQ(r.GetSearchResult(0)->owner.id, kOwner);
  EXPECT_EQ(r.GetSearchResult(1), nullptr);
  // The pick returns the result's index and keeps its session id as the pending one.
  ASSERT_EQ(guest.sessions->PickSearchResult(), 0);
  EXPECT_EQ(guest.sessions->GetPendingSessionId(), owner.sessions->GetJoinedRoomManager().session_id());
  EXPECT_FALSE(r.PollSearch()) << "done: no more polling";
  ASSERT_EQ(search(owner, 4242, 4), 1);
  EXPECT_EQ(owner.sessions->room_search().GetSearchResultCount(), 0) << "the search skips the owner's own";
  EXPECT_EQ(owner.sessions->PickSearchResult(), kNoSearchPick);
  // The two entries are ruled out for different reasons: the first is the session the owner has
  // joined, the second is only owned by it.
  EXPECT_EQ(owner.sessions->PickSearchResult({owner.sessions->GetJoinedRoomManager().session_id(), "5"},
                                             {kOwner, kOwner}),
            kNoSearchPick)
      << "its joined session and its own rooms are never picked";

  ASSERT_EQ(search(guest, 999, 4), 1) << "nothing found is done too";
  // r still refers to the guest's search object, so it shows the new search and not the room found
  // before.
  EXPECT_EQ(r.GetSearchResultCount(), 0);
  EXPECT_EQ(guest.sessions->PickSearchResult(), kNoSearchPick);
  EXPECT_EQ(guest.sessions->GetPendingSessionId(), owner.sessions->GetJoinedRoomManager().session_id())
      << "unchanged";
}

}  // namespace session_workers_test
}  // namespace online
