// The room search's filters and waits, the ping manager and the room list,
// over a scripted peer path and the in-process hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/game_session_requests.h"
#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/ping_manager.h"
#include "online/room_finder.h"
#include "online/room_list.h"
#include "online/room_search_task.h"
#include "online/session_manager.h"
#include "online/session_tasks.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"
#include "support/idle_session_tasks.h"

namespace online {
namespace room_finder_test {

// Exercises the room search from the entries written into a request up to the list a player sees.
// The filter cases compare what WriteRoomSearchFilters writes, entry by entry; the search tests
// run whole client stacks on one LocalHub, where a room made by one Player is looked for by its
// maker or by a guest. For the room list, ScriptedPath answers for the peers, PingManager turns
// each answer into microseconds and CNetworkRoomList decides from that what to show. Waits are
// counted in calls, not by a clock, so a test has to step its own loops, and in ListFixture the
// order is path, ping manager, list.
constexpr uint64_t kOwner = 0x0110000100002101ull;
constexpr uint64_t kGuest = 0x0110000100002102ull;

// ---- the search's filters ----

struct FilterWant {
  // The comparison: 1 asks for equality, 2 for a difference, 5 sets a lower bound and 6 an upper
  // one.
  int32_t code;
  int32_t key;
  int32_t kind;
  // Compared only when the written entry is an integer. The string row on key 27 carries 0 here
  // and its text is checked separately.
  int32_t value;
};

// The match key and the avoided id are filled in whatever the flags say, so a case with a flag off
// also shows that the flag, not the presence of a value, decides whether the entry is written.
MatchSearchConditions Rank(int32_t lower, int32_t upper, bool key, bool avoid) {
  MatchSearchConditions c;
  c.match_type = kOnlineMatchRank;
  c.rank.room_code = 121;
  c.rank.match_key_flag = key;
  c.rank.match_key = 7;
  c.rank.own_rating = 1640;
  c.rank.lower_bound = lower;
  c.rank.upper_bound = upper;
  c.rank.avoid = avoid;
  c.rank.avoided_id = "76561190000000009";
  return c;
}

TEST(RoomSearchFilters, RankAndPlayerConditionsBecomeTheseEntries) {
  struct Case {
    const char* name;
    MatchSearchConditions conditions;
    std::vector<FilterWant> want;
  };
  // Entries are compared by position, so the order of a row matters as much as its content. The
  // own rating 1640 goes out twice, as an upper bound on 10 and a lower bound on 11: a room
  // matches when its 10 is at most 1640 and its 11 at least 1640, that is, when the room's own
  // window holds the searcher.
  const std::vector<Case> cases = {
      {"equal bounds: one equality on 9", Rank(1500, 1500, false, false),
       {{1, 7, 1, 121}, {1, 9, 1, 1500}, {6, 10, 1, 1640}, {5, 11, 1, 1640}}},
      {"a range: two bounds on 9", Rank(1400, 1900, false, false),
       {{1, 7, 1, 121}, {5, 9, 1, 1400}, {6, 9, 1, 1900}, {6, 10, 1, 1640}, {5, 11, 1, 1640}}},
      {"the match key on 8", Rank(1500, 1500, true, false),
       {{1, 7, 1, 121}, {1, 8, 1, 7}, {1, 9, 1, 1500}, {6, 10, 1, 1640}, {5, 11, 1, 1640}}},
      {"the avoided id differs on 27", Rank(1500, 1500, false, true),
       {{1, 7, 1, 121}, {1, 9, 1, 1500}, {6, 10, 1, 1640}, {5, 11, 1, 1640}, {2, 27, 3, 0}}},
  };
  // The lobby rows after the grades: the rounds, the fighter window, then
  // what the searcher asks beyond them.
  auto lobby = [](int32_t fighter, bool same, bool rated, bool rated_only) {
    // The range 1400 to 1900 with both flags off gives the five entries held in grades below;
    // changing these arguments means changing that list too.
    MatchSearchConditions c = Rank(1400, 1900, false, false);
    c.rank.lobby.used = true;
    c.rank.lobby.rounds = 3;
    c.rank.lobby.fighter = fighter;
    c.rank.lobby.same_fighter = same;
    c.rank.lobby.rated = rated;
    c.rank.lobby.rated_only = rated_only;
    return c;
  };
  // What each lobby case begins with: the same five entries as the range case above.
  const std::vector<FilterWant> grades = {
      {1, 7, 1, 121}, {5, 9, 1, 1400}, {6, 9, 1, 1900}, {6, 10, 1, 1640}, {5, 11, 1, 1640}};
  // Works on a copy, so grades stays the same for the next case.
  auto with = [&](std::vector<FilterWant> more) {
    std::vector<FilterWant> all = grades;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  std::vector<Case> all = cases;
  // Fighter 4 is sent like the rating: at most 4 on key 14 and at least 4 on key 15, so a room
  // whose window is 2 to 6 would match.
  all.push_back({"lobby rows, a rated player who asks for nothing more", lobby(4, false, true, false),
                 with({{1, 12, 1, 3}, {6, 14, 1, 4}, {5, 15, 1, 4}})});
  all.push_back({"the same fighter: the maker's on 13", lobby(4, true, true, false),
                 with({{1, 12, 1, 3}, {6, 14, 1, 4}, {5, 15, 1, 4}, {1, 13, 1, 4}})});
  // With fighter -1 the wish for the same fighter adds no entry on 13, while the window rows still
  // go out carrying the -1.
  all.push_back({"the same fighter without one: any", lobby(-1, true, true, false),
                 with({{1, 12, 1, 3}, {6, 14, 1, -1}, {5, 15, 1, -1}})});
  all.push_back({"rated players only: a rated maker on 16", lobby(4, false, true, true),
                 with({{1, 12, 1, 3}, {6, 14, 1, 4}, {5, 15, 1, 4}, {1, 16, 1, 1}})});
  // Key 8 also carries the match key in the rank cases. The lobby conditions leave that flag off,
  // so the two uses do not meet in one request here.
  all.push_back({"not rated: a maker who lets such in on 8", lobby(4, false, false, false),
                 with({{1, 12, 1, 3}, {6, 14, 1, 4}, {5, 15, 1, 4}, {1, 8, 1, 0}})});
  // Five grade entries and six lobby entries. The extra rows come in the order 13, 16, 8,
  // whichever of the wishes are on.
  all.push_back({"every row: all eleven entries", lobby(4, true, false, true),
                 with({{1, 12, 1, 3}, {6, 14, 1, 4}, {5, 15, 1, 4}, {1, 13, 1, 4}, {1, 16, 1, 1}, {1, 8, 1, 0}})});
  for (const Case& c : all) {
    // A new request for each case: the loop below expects the entries past the wanted ones to be
    // unused, which leftovers of a longer case would break.
    CNpCppWebApiSessionManagerPostGameSessionsSearch request;
    // The return value is the number of entries written. The ASSERT also keeps the indexing into
    // want honest, since a wrong count would make the rows below meaningless.
    ASSERT_EQ(WriteRoomSearchFilters(c.conditions, &request), static_cast<int32_t>(c.want.size())) << c.name;
    // Runs over the whole capacity, not just the written part, so a stray entry after the last
    // wanted one is noticed.
    for (int32_t i = 0; i < CNpCppWebApiSessionManagerPostGameSessionsSearch::kFilters; ++i) {
      const SessionSearchFilter* f = request.filter(i);
      ASSERT_NE(f, nullptr);
      if (i >= static_cast<int32_t>(c.want.size())) {
        EXPECT_EQ(f->code, 0) << c.name << ": entry " << i << " unused";
        continue;
      }
      EXPECT_EQ(f->code, c.want[i].code) << c.name << " " << i;
      EXPECT_EQ(f->key, c.want[i].key) << c.name << " " << i;
      EXPECT_EQ(f->kind, c.want[i].kind) << c.name << " " << i;
      if (f->kind == SessionSearchFilter::kInteger) {
        EXPECT_EQ(f->int_value, c.want[i].value) << c.name << " " << i;
      }
    }
  }
  // The avoided id is the string's text.
  CNpCppWebApiSessionManagerPostGameSessionsSearch request;
  WriteRoomSearchFilters(Rank(1, 1, false, true), &request);
  // With equal bounds and no match key the entries are 7, 9, 10 and 11, which puts the avoided id
  // at index 4.
  EXPECT_STREQ(reinterpret_cast<const char*>(request.filter(4)->string_value), "76561190000000009");

  // A player match: the filter writer's entries, then the search text.
  MatchSearchConditions p;
  p.match_type = kOnlineMatchPlayer;
  p.player.search_text = std::string(40, 'r');
  SearchFilterEntry written[7];
  // The expected rows come from the filter writer itself rather than from a table, so this part
  // checks that its entries are carried over in order, not what they are.
  const int32_t n = p.player.filters.BuildFilters(false, written);
  CNpCppWebApiSessionManagerPostGameSessionsSearch player;
  ASSERT_EQ(WriteRoomSearchFilters(p, &player), n + 1);
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(player.filter(i)->key, written[i].attribute) << i;
    EXPECT_EQ(player.filter(i)->code, written[i].comparison) << i;
  }
  // The search text follows directly after the n filter entries. It shares key 27 with a rank
  // search's avoided id, but asks for equality where that one asks for a difference.
  const SessionSearchFilter* text = player.filter(n);
  EXPECT_EQ(text->code, 1);
  EXPECT_EQ(text->key, 27);
  // The 40 characters put in above are cut to 32, and the stored text still ends with a
  // terminator, as building the std::string needs one.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->string_value)), std::string(32, 'r')) << "32 kept";

  MatchSearchConditions neither;
  neither.match_type = 3;
  CNpCppWebApiSessionManagerPostGameSessionsSearch none;
  // -1 tells an unknown match type apart from a search that simply has no entries.
  EXPECT_EQ(WriteRoomSearchFilters(neither, &none), -1);
}

// ---- the search over the hub ----

struct Player {
  // Builds one machine from the bottom up: client, layer, network, then the tasks and the finder,
  // each made from the one before it. The signed-in user and the session signaling have to be in
  // place before the tests create or search rooms.
  Player(storefront::LocalHub& hub, uint64_t id) : client(hub.MakeBackend(id)) {
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    // Sets the layer's wait limit to five seconds, apart from the frame limits that the helpers
    // below keep.
    layer->set_wait_timeout_ms(5000);
    network = std::make_unique<CNetwork>(*layer);
    network->set_network_query([] { return 1; });
    EXPECT_EQ(network->StartOnlineServices(), 0);
    network->FillLocalUser();
    network->session().ActivateSessionSignaling();
    tasks = std::make_unique<SessionTasks>(*network, env, 12);
    finder = std::make_unique<RoomFinder>(*network);
  }
  // Takes the stack down from the top: the finder and the tasks were built on the network, the
  // network on the layer and the layer on the client, so each goes before what it refers to. The
  // client and env, plain members, go last.
  ~Player() {
    finder.reset();
    tasks.reset();
    network.reset();
    layer.reset();
  }
  // Callbacks are delivered first, so that the session and the tasks see this frame's events. The
  // finder's TickFrame is not called here, which is why running frames does not shorten a search's
  // wait. The sleep makes 4000 frames last at least four seconds.
  void Frame() {
    client.RunCallbacks();
    network->session().Update();
    tasks->UpdateFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Steps the search until it no longer runs (the wait is not counted).
  bool Search(int frames = 4000) {
    // Returns true on the first Step that reports the search is over, and false if it still runs
    // when the frames are used up. Callers assert on it so that a stuck search fails instead of
    // hanging.
    for (int f = 0; f < frames; ++f) {
      Frame();
      if (!finder->search().Step()) return true;
    }
    return false;
  }
  // Pumps only this player's frames until the creation no longer runs or 4000 frames have passed.
  // A failed ASSERT leaves just this helper; the calling test carries on.
  void CreateRoom(const SessionPublication& room) {
    tasks->StartCreate(room);
    for (int f = 0; f < 4000 && tasks->StepCreate(); ++f) Frame();
    ASSERT_EQ(tasks->create().state, SessionTasks::kCreateDone);
  }
  // Declared before tasks, which is built with a reference to it, so env is still there when the
  // tasks go.
  testsupport::IdleSessionTasks env;
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
  std::unique_ptr<SessionTasks> tasks;
  std::unique_ptr<RoomFinder> finder;
};

// Serves both as the search and, through IntsMatching, as the pattern for PlayerRoom, so the two
// keep matching when this changes.
MatchSearchConditions PlayerSearch() {
  MatchSearchConditions c;
  c.match_type = kOnlineMatchPlayer;
  c.player.filters.key_number = 10;
  return c;
}

// Integer attributes that every filter of the conditions lets through.
IntAttributes IntsMatching(const MatchSearchConditions& c) {
  // Runs the real filter writer and works backwards: each integer entry narrows a range for its
  // slot, and one value from that range becomes the room's attribute.
  CNpCppWebApiSessionManagerPostGameSessionsSearch request;
  const int32_t n = WriteRoomSearchFilters(c, &request);
  int64_t lo[kAttributeSlots], hi[kAttributeSlots];
  for (int32_t i = 0; i < kAttributeSlots; ++i) {
    // The ends of the int32 range stand for no bound yet, and the choice of a value below tests
    // for exactly these.
    lo[i] = INT32_MIN;
    hi[i] = INT32_MAX;
  }
  IntAttributes ints;
  for (int32_t i = 0; i < n; ++i) {
    const SessionSearchFilter* f = request.filter(i);
    // String entries have no integer slot, so subtracting the key base from their key would give a
    // meaningless index.
    if (f->kind != SessionSearchFilter::kInteger) continue;
    const int32_t slot = f->key - kIntKeyBase;
    ints.set[slot] = true;
    // Equality narrows both ends. Entries of 5 with 1400 and 6 with 1900 on one key leave 1400 to
    // 1900, while a 1 with 121 leaves 121 to 121.
    if (f->code == 1 || f->code == 5) lo[slot] = std::max<int64_t>(lo[slot], f->int_value);
    if (f->code == 1 || f->code == 6) hi[slot] = std::min<int64_t>(hi[slot], f->int_value);
  }
  for (int32_t i = 0; i < kAttributeSlots; ++i) {
    // Takes the lower bound if there is one, else the upper bound, else 0. A range of 1400 to 1900
    // gives 1400, and a lone upper bound of 1640 gives 1640.
    ints.value[i] = static_cast<int32_t>(lo[i] != INT32_MIN ? lo[i] : (hi[i] != INT32_MAX ? hi[i] : 0));
  }
  return ints;
}

SessionPublication PlayerRoom() { return PlayerMatchPublication(4, IntsMatching(PlayerSearch()), "", RoomGlobals()); }

TEST(RoomSearchTask, OnlyOwnRoomsFindNothingAndTheNextSearchWaits300Frames) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner);
  owner.CreateRoom(PlayerRoom());
  // The maker searches with conditions its own room meets, so an empty result must come from
  // leaving out the own room and not from a filter.
  owner.finder->conditions() = PlayerSearch();
  // No search has run yet, so there is no wait to sit out and the request goes straight to
  // searching.
  owner.finder->search().Request(1);
  ASSERT_EQ(owner.finder->search().state(), RoomSearchTask::kSearching);
  ASSERT_TRUE(owner.Search());
  EXPECT_EQ(owner.finder->search().state(), RoomSearchTask::kFinished);
  EXPECT_EQ(owner.finder->search().result(), 0);
  EXPECT_FALSE(owner.finder->search().found()) << "only the own room answered";
  // The wait is set by a finished search even though it found nothing.
  EXPECT_EQ(owner.finder->search().wait(), kSearchWaitFrames);

  // The next request waits out the 300 frames, then searches.
  owner.finder->search().Request(1);
  // 299 ticks, each followed by a Step that reports the task as still running. It is TickFrame
  // that counts the wait down; Step only looks at it.
  for (int f = 0; f < kSearchWaitFrames - 1; ++f) {
    owner.finder->search().TickFrame();
    ASSERT_TRUE(owner.finder->search().Step());
    ASSERT_EQ(owner.finder->search().state(), RoomSearchTask::kWaiting) << f;
  }
  // The 300th tick uses up the wait, and the Step after it starts the search.
  owner.finder->search().TickFrame();
  owner.finder->search().Step();
  EXPECT_EQ(owner.finder->search().state(), RoomSearchTask::kSearching);
  // Lets the second search finish, which sets a new wait; the cancel below depends on it to find
  // the task waiting.
  ASSERT_TRUE(owner.Search());
  // A cancel while waiting finishes without searching.
  owner.finder->search().Request(1);
  // The cancel only marks the task. The next Step acts on it, ends the task and clears the mark.
  owner.finder->search().Cancel();
  owner.finder->search().Step();
  EXPECT_EQ(owner.finder->search().state(), RoomSearchTask::kFinished);
  EXPECT_FALSE(owner.finder->search().cancel_pending());
}

TEST(RoomSearchTask, AGuestFindsTheRoomAsItsJoinTargetWithTheKindsDetails) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner);
  Player guest(hub, kGuest);
  owner.CreateRoom(PlayerRoom());
  // Read from the maker's side, so the guest's join target is compared with the real lobby id. The
  // target itself is kept as decimal text.
  const uint64_t lobby = owner.layer->sessions().GetCurrentLobby();
  guest.finder->conditions() = PlayerSearch();
  guest.finder->search().Request(1);
  ASSERT_TRUE(guest.Search());
  ASSERT_EQ(guest.finder->search().result(), 0) << guest.finder->search().detail();
  EXPECT_TRUE(guest.finder->search().found());
  EXPECT_EQ(guest.network->GetJoinSessionId(), std::to_string(lobby));
  EXPECT_EQ(guest.network->GetRoomSearchRequest(), nullptr) << "the details were read";
  ASSERT_EQ(guest.network->GetRoomSearchCount(), 1);
  const SessionEntry* e = guest.network->RoomList_GetSearchEntry(0);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->has_custom[1]) << "a player match reads custom data 2";
  // The member list is sized by the kind of match, not by who is inside: only the maker is in the
  // room, yet there are nine entries here and two for a rank match.
  EXPECT_EQ(e->members.size(), 9u);

  // A rank search asks five rooms (ten when wide) without custom data 2.
  guest.finder->search().Reset(true);
  guest.finder->conditions() = Rank(0, 0, false, false);
  // StartRequest rather than Request: the request object can be read right after the call, with no
  // frames to count down first.
  guest.finder->search().StartRequest();
  ASSERT_NE(guest.network->GetRoomSearchRequest(), nullptr);
  EXPECT_EQ(guest.network->GetRoomSearchRequest()->max_results(), 5);
  ASSERT_TRUE(guest.Search());
  // The player-match room is no rank room: a rank room is made to look at
  // the rank search's details.
  owner.tasks->StartLeave();
  for (int f = 0; f < 4000 && owner.tasks->StepLeave(); ++f) owner.Frame();
  // 121 is the room code that Rank() asks for, and 2000 keeps the searcher's rating of 1640 under
  // the room's upper bound.
  RankMatchKeys keys;
  keys.room_code = 121;
  keys.upper_bound = 2000;
  owner.CreateRoom(RankMatchPublication(keys, "owner", RoomGlobals()));
  guest.finder->conditions() = Rank(0, 0, false, false);
  guest.finder->search().StartRequest();
  ASSERT_TRUE(guest.Search());
  ASSERT_EQ(guest.network->GetRoomSearchCount(), 1);
  const SessionEntry* rank = guest.network->RoomList_GetSearchEntry(0);
  ASSERT_NE(rank, nullptr);
  EXPECT_FALSE(rank->has_custom[1]) << "a rank match reads no custom data 2";
  EXPECT_TRUE(rank->has_custom[0]);
  EXPECT_EQ(rank->members.size(), 2u);
  guest.finder->conditions().rank.wide_search = true;
  guest.finder->search().StartRequest();
  EXPECT_EQ(guest.network->GetRoomSearchRequest()->max_results(), 10);
  ASSERT_TRUE(guest.Search());
  // Assigning new conditions also drops wide_search, so the ten asked for here belong to the
  // player match and not to the wide setting above.
  guest.finder->conditions() = PlayerSearch();
  guest.finder->search().StartRequest();
  EXPECT_EQ(guest.network->GetRoomSearchRequest()->max_results(), 10);
  ASSERT_TRUE(guest.Search());

  // Neither a rank nor a player match.
  guest.finder->conditions().match_type = 3;
  guest.finder->search().Reset(true);
  // Request itself ends the task with an error; no Step is needed to see it.
  guest.finder->search().Request(1);
  EXPECT_EQ(guest.finder->search().state(), RoomSearchTask::kFinished);
  EXPECT_EQ(guest.finder->search().result(), kTaskCannotStart);
  EXPECT_EQ(guest.finder->search().detail(), 0);
  EXPECT_EQ(guest.finder->search().error_class(), 6);
}

// ---- the ping manager ----

// A peer path whose peers answer as the test says: a known owner is
// activated and established on the next pump with its ping in ms.
struct ScriptedPath : PingPeerPath {
  // Writes down each attempt, so tests can check who was measured and in what order. A peer
  // without a scripted answer gets an id but no events, which leaves the manager to run into its
  // time limit.
  uint64_t ReachPeer(const PingAddress& a) override {
    reached.push_back(a);
    if (answers.count(a.owner) != 0) pending.push_back(a.owner);
    return a.owner;
  }
  // A peer scripted with -1 does have a location; only its estimate fails. The count test comes
  // first so that looking up an unknown id does not add it to the map.
  bool TakeLocation(uint64_t id) override { return answers.count(id) != 0 && answers[id] != -2; }
  int32_t EstimatePingMs(uint64_t id) override { return answers.count(id) != 0 ? answers[id] : -1; }
  void Pump(PingManager& m) {
    // The queue is swapped out first, so a peer reached from within one of these callbacks would
    // be answered on the next pump and not in this loop.
    std::deque<uint64_t> now;
    now.swap(pending);
    for (uint64_t id : now) {
      m.OnPeerActivated(id, id);
      m.OnPeerEstablished(id);
    }
  }
  std::map<uint64_t, int32_t> answers;  // -1 estimate fails, -2 no location
  std::deque<uint64_t> pending;
  std::vector<PingAddress> reached;
};

struct Hosting : PingHostState {
  bool IsHosting() override { return hosting; }
  bool hosting = true;
};

TEST(PingManager, EstimatesBecomeMicrosecondsLess28) {
  // 28 ms are taken off and the rest is turned into microseconds, but never less than 1000: 50
  // gives 22 x 1000, while 29, 28 and 0 all give 1000. A failed estimate of -1 gives 0, so 0 can
  // stand for no ping at all.
  const std::pair<int32_t, uint32_t> cases[] = {{50, 22000}, {29, 1000}, {28, 1000}, {0, 1000}, {30, 2000},
                                                {-1, 0}};
  for (const auto& [ms, us] : cases) EXPECT_EQ(PingEstimateMicroseconds(ms), us) << ms;
}

TEST(PingManager, AMeasurementEndsByPingFailureOrTimeOut) {
  ScriptedPath path;
  Hosting host;
  PingManager m;
  m.Bind(&path, &host);
  path.answers[11] = 50;
  path.answers[12] = -1;
  path.answers[13] = -2;

  struct Case {
    uint64_t owner;
    int32_t failure;
    int32_t ping;
  };
  // Owner 11 is the good case. Owner 12 is reached but its estimate fails, and owner 13 has no
  // location, which is reported with a code of its own. Owner 0 fails within the three frames,
  // whereas the silent owner 77 further down uses up the whole wait.
  for (const Case& c : {Case{11, 0, 22000}, Case{12, kPingFailed, 0}, Case{13, kPingNotEvaluated, 0},
                        Case{0, kPingFailed, 0}}) {
    m.StartMeasure({100 + c.owner, c.owner});
    EXPECT_TRUE(m.IsMeasuring());
    for (int f = 0; f < 3; ++f) {
      path.Pump(m);
      m.Update();
    }
    EXPECT_EQ(m.status(), PingManager::kFinished) << c.owner;
    EXPECT_EQ(m.failure_code(), c.failure) << c.owner;
    // The -5 shows that GetResult writes both outputs even when it returns false: they come back
    // as 0 and do not keep the caller's old values.
    int32_t ping = -5;
    int32_t quality = -5;
    EXPECT_EQ(m.GetResult(&ping, &quality), c.failure == 0) << c.owner;
    EXPECT_EQ(ping, c.ping) << c.owner;
    EXPECT_EQ(quality, c.failure == 0 ? 100 : 0) << c.owner;
  }

  // No activation ever: still measuring after 300 frames, failed on the next.
  m.StartMeasure({1, 77});
  for (int f = 0; f < kPingWaitFrames; ++f) {
    m.Update();
    ASSERT_TRUE(m.IsMeasuring()) << f;
  }
  m.Update();
  EXPECT_FALSE(m.IsMeasuring());
  EXPECT_EQ(m.failure_code(), kPingFailed);
  EXPECT_EQ(m.ping(), 0);

  // A start while measuring forgets the old peer.
  const uint16_t before = m.measurement_count();
  m.StartMeasure({1, 77});
  m.StartMeasure({1, 78});
  // Both starts count, the second one too although it replaces a measurement that was still
  // running.
  EXPECT_EQ(m.measurement_count(), before + 2);
  // Late events for 77 arrive while 78 is being measured. Events are matched by signal id, so they
  // must not complete the new measurement.
  m.OnPeerActivated(77, 77);
  m.OnPeerEstablished(77);
  m.Update();
  EXPECT_TRUE(m.IsMeasuring()) << "events of the forgotten peer change nothing";

  // An unbound manager never hears back.
  PingManager unbound;
  unbound.StartMeasure({1, 11});
  // One update more than the wait, as in the case above: starting without a path is allowed and
  // ends like a peer that never answers.
  for (int f = 0; f <= kPingWaitFrames; ++f) unbound.Update();
  EXPECT_EQ(unbound.failure_code(), kPingFailed);
}

TEST(PingManager, TheTableHolds32PeersWhileHostingAndFreesThem) {
  ScriptedPath path;
  Hosting host;
  PingManager m;
  m.Bind(&path, &host);
  host.hosting = false;
  m.OnPeerRequested({1, 500}, 500);
  EXPECT_EQ(m.table_entry(0).state, PeerPingEntry::kFree) << "not hosting: ignored";
  host.hosting = true;
  // Asks once more than the table holds, with ids 500 to 532. Entries are filled from the front,
  // so entry i gets 500 + i and 532 finds no place.
  for (uint64_t i = 0; i < kPingPeers + 1; ++i) m.OnPeerRequested({1, 500 + i}, 500 + i);
  for (int32_t i = 0; i < kPingPeers; ++i) EXPECT_EQ(m.table_entry(i).signal_id, 500u + i) << i;
  // The 33rd was dropped: no entry names it.
  for (int32_t i = 0; i < kPingPeers; ++i) EXPECT_NE(m.table_entry(i).signal_id, 500u + kPingPeers);

  // The entry is found by the signal id 503, and the second id is stored beside it. The two differ
  // here so that mixing them up would show.
  m.OnPeerActivated(503, 9003);
  EXPECT_EQ(m.table_entry(3).state, PeerPingEntry::kActive);
  EXPECT_EQ(m.table_entry(3).storefront_id, 9003u);
  m.OnPeerDead(504);
  m.Update();
  EXPECT_EQ(m.table_entry(4).state, PeerPingEntry::kFree) << "a closed entry is freed on the next frame";
  // One update has already run above, so this loop brings the total to one short of
  // kPingPeerLifeFrames, and the single update after it frees the entry.
  for (int f = 1; f < kPingPeerLifeFrames - 1; ++f) m.Update();
  EXPECT_EQ(m.table_entry(0).state, PeerPingEntry::kAddressKnown) << "300 frames: still there";
  m.Update();
  EXPECT_EQ(m.table_entry(0).state, PeerPingEntry::kFree) << "freed on the 301st";
  m.ResetMeasure();
  // A request is listed only while the host says it is hosting, so an entry made after the reset
  // shows that the host is still bound. Entry 0 is free again and is the first to be reused.
  m.OnPeerRequested({1, 600}, 600);
  EXPECT_EQ(m.table_entry(0).signal_id, 600u) << "bindings kept";
}

// A player who asks the hosting machine for a peer session is a peer that
// asks to reach it: the game's frame (the path's events, then the manager)
// lists it in the ping table, once however often it asks; its connection
// coming up activates it, a failed session marks it dead and frees it. A
// request while not hosting is not listed. A flood of requests from other
// players is held only up to the path's limit, and the table keeps 32.
TEST(PingManager, PeersAskingToReachTheHostAreListedOnceAndAFloodIsBounded) {
  storefront::LocalHub hub;
  Player owner(hub, kOwner);
  Player guest(hub, kGuest);
  // Only queues an event on the owner's client. It reaches the path when the callbacks run, and
  // the table when UpdatePingFrame runs after that; a test has to do both, in this order.
  const auto ask = [&](uint64_t who, int32_t id, int32_t value = 0) {
    storefront::CallbackData d;
    d.id = id;
    d.user_id = who;
    d.value = value;
    owner.client.Queue(d);
  };
  const char hello = 'h';
  uint32_t size = 0;
  // A real packet sent through the hub while the owner has no room, in contrast to the queued
  // events used below.
  ASSERT_TRUE(guest.client.SendP2PPacket(kOwner, &hello, 1, storefront::P2PSend::kReliable, 0));
  owner.client.IsP2PPacketAvailable(&size, 0);
  owner.Frame();
  owner.finder->UpdatePingFrame();
  EXPECT_EQ(owner.finder->ping().table_entry(0).state, PeerPingEntry::kFree) << "not hosting: not listed";

  owner.CreateRoom(PlayerRoom());
  ASSERT_TRUE(owner.finder->IsHosting());
  // Two different kinds of request from the same player, both delivered before one ping frame,
  // must lead to a single entry.
  ask(kGuest, storefront::kMessagesSessionRequest);
  ask(kGuest, storefront::kP2PSessionRequest);
  owner.client.RunCallbacks();
  owner.finder->UpdatePingFrame();
  // A copy, so the checks on it describe this moment even after the table moves on.
  const PeerPingEntry listed = owner.finder->ping().table_entry(0);
  EXPECT_EQ(listed.state, PeerPingEntry::kAddressKnown);
  EXPECT_EQ(listed.signal_id, kGuest);
  EXPECT_EQ(listed.address.owner, kGuest);
  EXPECT_EQ(owner.finder->ping().table_entry(1).state, PeerPingEntry::kFree) << "asked twice, listed once";
  // A status change alone is not enough: with the value for connecting, the entry stays as it was.
  ask(kGuest, storefront::kNetConnectionStatusChanged, storefront::kNetConnecting);
  owner.client.RunCallbacks();
  owner.finder->UpdatePingFrame();
  EXPECT_EQ(owner.finder->ping().table_entry(0).state, PeerPingEntry::kAddressKnown) << "not up yet";
  ask(kGuest, storefront::kMessagesSessionFailed);
  owner.client.RunCallbacks();
  owner.finder->UpdatePingFrame();
  owner.finder->UpdatePingFrame();
  EXPECT_EQ(owner.finder->ping().table_entry(0).state, PeerPingEntry::kFree) << "dead, then freed";

  // A flood: every request a player id, far more than the path holds.
  const int32_t flood = static_cast<int32_t>(LobbyPingPath::kPeerEventsHeld) + 100;
  for (int32_t i = 0; i < flood; ++i) ask(0x0110000100003000ull + static_cast<uint64_t>(i), storefront::kP2PSessionRequest);
  ask(0, storefront::kP2PSessionRequest);
  owner.client.RunCallbacks();
  // What goes over the limit is dropped on arrival. One ping frame then empties the path, and the
  // table is left with the first 32 players in the order they asked.
  EXPECT_EQ(owner.finder->path().peer_events_held(), LobbyPingPath::kPeerEventsHeld);
  owner.finder->UpdatePingFrame();
  EXPECT_EQ(owner.finder->path().peer_events_held(), 0u);
  for (int32_t i = 0; i < kPingPeers; ++i)
    EXPECT_EQ(owner.finder->ping().table_entry(i).signal_id, 0x0110000100003000ull + static_cast<uint64_t>(i)) << i;
}

// ---- the room list ----

struct ScriptedRooms : RoomListSource {
  int32_t RoomCount() override { return static_cast<int32_t>(rooms.size()); }
  // An index out of range returns false and leaves the output alone.
  bool Room(int32_t i, RoomFacts* out) override {
    if (i < 0 || i >= RoomCount()) return false;
    *out = rooms[static_cast<size_t>(i)];
    return true;
  }
  bool NetworkOff() override { return off; }
  // Makes a room whose owner is kOwner the searcher's own room in the list tests.
  uint64_t OwnId() override { return kOwner; }
  std::vector<RoomFacts> rooms;
  bool off = false;
};

// The owner also goes into the address, and ScriptedPath looks up its answers by that, so a test
// scripts a room's ping by its owner id. By default there is one member in four places, so the
// room is not full.
RoomFacts Facts(uint64_t owner, int32_t members = 1, int32_t capacity = 4) {
  RoomFacts f;
  f.owner = owner;
  f.address = {owner + 1000, owner};
  f.members = members;
  f.capacity = capacity;
  return f;
}

struct ListFixture {
  ListFixture() : list(rooms, ping, conditions) { ping.Bind(&path, &host); }
  // Frames until the ping pass waits for the next sweep.
  void RunPass(int frames = 4000) {
    // Stops when the pass has gone through the rooms. The limit leaves space for silent rooms,
    // each of which uses up the ping manager's full wait before the next one is measured.
    for (int f = 0; f < frames && list.pass_state() != CNetworkRoomList::kPassWaiting; ++f) Frame();
  }
  void Frame() {
    // The order lets an answer travel all the way in one frame: the path reports the peer, the
    // manager finishes the measurement and the list reads it.
    path.Pump(ping);
    ping.Update();
    list.Update();
  }
  std::vector<int32_t> Shown() const { return list.display_order(); }
  ScriptedRooms rooms;
  ScriptedPath path;
  Hosting host;
  PingManager ping;
  MatchSearchConditions conditions;
  // Has to stay the last member: it is built from rooms, ping and conditions, and tests go on
  // changing those after it exists.
  CNetworkRoomList list;
};

TEST(RoomList, OwnAndFullRoomsAndTheDisplayOrder) {
  ListFixture t;
  // By index: 0 is the own room, 1 and 3 have free places, and 2 is full with four of four.
  t.rooms.rooms = {Facts(kOwner), Facts(21), Facts(22, 4, 4), Facts(23)};
  for (uint64_t id : {21, 22, 23}) t.path.answers[id] = 40;
  t.list.Reset(0);
  // No connection condition: fitting rooms show at once, in index order.
  EXPECT_EQ(t.Shown(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(t.list.room_state(0), 4) << "the own room";
  EXPECT_TRUE(t.list.blocked(2));
  // The own room has no scripted answer, so the pass sits out a whole ping wait on it before it
  // comes to room 1.
  t.RunPass();
  EXPECT_EQ(t.Shown(), (std::vector<int32_t>{1, 3})) << "full with show-blocked 0: never";
  ASSERT_EQ(t.path.reached.size(), 3u) << "the full room is not measured";
  EXPECT_EQ(t.path.reached[0].owner, kOwner) << "the own room is measured all the same";
  EXPECT_EQ(t.path.reached[2].owner, 23u);
  EXPECT_EQ(t.list.PingOf(2), 0);

  // Show-blocked 1: the full room is shown once nothing else waits.
  t.conditions.rank.show_blocked = 1;
  // The new setting is tried from a fresh start. One frame is then enough for the full room to
  // join at the end, since it needs no ping.
  t.list.Reset(0);
  t.Frame();
  EXPECT_EQ(t.Shown(), (std::vector<int32_t>{1, 3, 2}));
  RoomListEntryView views[kRoomListRooms];
  ASSERT_EQ(t.list.GetEntries(views), 3);
  // The views follow the display order, so position 2 holds room 2, the full one, which is shown
  // but cannot be entered.
  EXPECT_EQ(views[2].room, 2);
  EXPECT_EQ(views[2].unavailable, 1);
  EXPECT_EQ(views[0].unavailable, 0);
  EXPECT_FALSE(t.list.HasNothingToShow());
}

TEST(RoomList, ConnectionConditionsWaitForThePing) {
  ListFixture t;
  t.conditions.rank.connection = 1;  // allows level 2: grade 5, ping / 20 below 1,600
  t.rooms.rooms = {Facts(61), Facts(62), Facts(63)};
  // 22,000 / 20 is 1,100 and stays below 1,600, while the 92,000 of the next room gives 4,600.
  t.path.answers[61] = 50;   // 22,000 us: fine
  t.path.answers[62] = 120;  // 92,000 us: too far
  // Room 63 never answers: it waits and is never shown.
  t.list.Reset(0);
  EXPECT_TRUE(t.Shown().empty());
  // State 6 waits for a ping. From there a room goes to 7 when the ping is good enough or to 8
  // when it is too far, and without any ping it stays at 6.
  for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(t.list.room_state(r), 6) << r;
  t.RunPass();
  EXPECT_EQ(t.list.PingOf(0), 22000);
  EXPECT_EQ(t.list.room_state(0), 7);
  EXPECT_EQ(t.list.PingOf(1), 92000);
  EXPECT_EQ(t.list.room_state(1), 8);
  EXPECT_TRUE(t.list.IsRoomTooFar(1));
  // The measurement was made and brought nothing, which is kept apart from the room's own state:
  // that one goes on waiting.
  EXPECT_EQ(t.list.PingStateOf(2), 2);
  EXPECT_EQ(t.list.room_state(2), 6);
  EXPECT_EQ(t.Shown(), (std::vector<int32_t>{0, 1}));
  RoomListEntryView views[kRoomListRooms];
  ASSERT_EQ(t.list.GetEntries(views), 2);
  EXPECT_EQ(views[1].warning, 1) << "too far: shown with a warning";
  EXPECT_EQ(views[1].unavailable, 1);
  EXPECT_EQ(views[0].warning, 0);
  // One measurement at a time, in index order.
  ASSERT_EQ(t.path.reached.size(), 3u);
  for (uint64_t i = 0; i < 3; ++i) EXPECT_EQ(t.path.reached[i].owner, 61 + i);
}

// A lobby's maker asks for a connection too: its row travels in the room
// information and holds the searcher who asks for none.
TEST(RoomList, ALobbyMakersConnectionRowHoldsASearcherWhoAsksForNone) {
  RankMatchKeys keys;
  keys.room_code = 901;
  LobbyRows rows;
  rows.used = true;
  rows.rounds = 2;
  rows.fighter = 3;
  const SessionPublication made = LobbyMatchPublication(keys, rows, 1, "5");
  EXPECT_EQ(made.room_info.word_b, 1);
  EXPECT_EQ(LobbyMatchPublication(keys, rows, 9, "5").room_info.word_b, 4) << "out of range: the most asked";
  ListFixture t;
  t.rooms.rooms = {Facts(71), Facts(72), Facts(73)};
  // Two rooms carry the maker's row and the third keeps the default. The searcher's own conditions
  // ask for nothing, so any holding back comes from the rooms.
  t.rooms.rooms[0].connection = made.room_info.word_b;
  t.rooms.rooms[1].connection = made.room_info.word_b;
  t.path.answers[71] = 50;   // fine
  t.path.answers[72] = 120;  // too far for the maker
  t.list.Reset(0);
  EXPECT_EQ(t.Shown(), (std::vector<int32_t>{2})) << "a maker who asks for nothing shows at once";
  t.RunPass();
  EXPECT_EQ(t.list.room_state(0), 7);
  EXPECT_EQ(t.list.room_state(1), 8);
  RoomListEntryView views[kRoomListRooms];
  ASSERT_EQ(t.list.GetEntries(views), 3);
  // Room 2 was shown first because it needed no ping; rooms 0 and 1 follow once theirs are in.
  EXPECT_EQ(views[1].room, 0);
  EXPECT_EQ(views[1].unavailable, 0);
  EXPECT_EQ(views[2].room, 1);
  EXPECT_EQ(views[2].unavailable, 1) << "too far: not to be joined";
}

// The room search's check of a picked room by its maker's connection row
// (its limit) and the ping measured to it: twice the limit is the
// weakest class let in, and past the last class none is.
TEST(RoomList, APickedRoomsPingIsCheckedAgainstItsMakersConnectionRow) {
  struct Case {
    int32_t limit;
    int32_t answer_ms;  // -1 never answers
    bool restricted, over_ratio, own;
    // 0 lets the player join, 1 means that the ping is still missing, 2 that it is too far, 3 that
    // the room refuses the player's ratio, and 4 that it is the own room or there is none.
    int32_t check;
  };
  // Limit 1 lets in classes up to 2, so 42,000 us, class 3, is refused. Limit 2 lets in classes up
  // to 4, and the same ping passes. The restriction refuses only when both halves are true: the
  // room restricts and the player is over the ratio.
  const Case cases[] = {
      {0, -1, false, false, false, 0},     // no row: no ping needed
      {1, -1, false, false, false, 1},     // a row and no ping yet
      {1, 44, false, false, false, 0},     // 16,000 us: class 2
      {1, 48, false, false, false, 0},     // 20,000 us: class 2
      {1, 68, false, false, false, 0},     // 40,000 us: still class 2
      {1, 70, false, false, false, 2},     // 42,000 us: class 3, past twice 1
      {2, 70, false, false, false, 0},
      {4, 328, false, false, false, 2},    // 300,000 us: past the last class at any limit
      {0, 328, false, false, false, 0},    // ... unless no row asks
      {0, -1, true, true, false, 3},       // refuses players over the ratio limit
      {0, -1, true, false, false, 0},
      {0, -1, false, true, false, 0},
      {0, -1, false, false, true, 4},      // the own room
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so that no ping measured for an earlier one can count for the
    // next.
    ListFixture t;
    t.rooms.rooms = {Facts(c.own ? kOwner : 81)};
    t.rooms.rooms[0].connection = c.limit;
    t.rooms.rooms[0].restricted = c.restricted;
    // For -1 no answer is scripted at all, so the measurement times out and the room's ping stays
    // 0.
    if (c.answer_ms >= 0) t.path.answers[t.rooms.rooms[0].owner] = c.answer_ms;
    t.list.Reset(0);
    t.RunPass();
    EXPECT_EQ(t.list.JoinCheck(0, c.over_ratio), c.check)
        << "limit " << c.limit << ", answer " << c.answer_ms << " ms, ping " << t.list.PingOf(0);
  }
  ListFixture none;
  EXPECT_EQ(none.list.JoinCheck(0, false), 4) << "no room there";
}

TEST(RoomList, PingsAreKeptForTenRoomsAndAnEmptySearchGivesUpAt600) {
  ListFixture t;
  // A connection condition makes each room depend on its ping, so the two rooms that get none can
  // be told from the ten that do.
  t.conditions.rank.connection = 2;
  for (uint64_t i = 0; i < 12; ++i) {
    t.rooms.rooms.push_back(Facts(40 + i));
    t.path.answers[40 + i] = 30;
  }
  t.list.Reset(0);
  t.RunPass();
  // Rooms are taken in index order and the pass ends after ten, so rooms 10 and 11 are never
  // reached.
  EXPECT_EQ(t.path.reached.size(), 10u);
  for (int32_t r = 0; r < 10; ++r) EXPECT_EQ(t.list.room_state(r), 7) << r;
  for (int32_t r = 10; r < 12; ++r) {
    EXPECT_EQ(t.list.PingOf(r), 0) << r;
    EXPECT_EQ(t.list.room_state(r), 6) << r << ": no ping, still waiting";
  }
  // The next sweep starts after 300 frames of waiting.
  const size_t measured = t.path.reached.size();
  // Only the list is updated here: what counts is whether it starts a new measurement, and that
  // shows in the path's record without the ping manager running.
  for (int f = 0; f < kRoomSweepFrames; ++f) t.list.Update();
  EXPECT_EQ(t.path.reached.size(), measured);
  t.list.Update();
  EXPECT_EQ(t.path.reached.size(), measured + 1);

  ListFixture empty;
  empty.list.Reset(0);
  EXPECT_EQ(empty.list.pass_state(), CNetworkRoomList::kPassNoRooms);
  // 599 updates leave the display waiting, and the 600th makes it give up. With no rooms, the pass
  // has nothing to measure in the meantime.
  for (int f = 0; f < kRoomDisplayGiveUpFrames - 1; ++f) empty.list.Update();
  EXPECT_EQ(empty.list.display_state(), CNetworkRoomList::kDisplayWaiting);
  empty.list.Update();
  EXPECT_EQ(empty.list.display_state(), CNetworkRoomList::kDisplayGaveUp);
  EXPECT_TRUE(empty.list.HasNothingToShow());
}

TEST(RoomList, MismatchChecksByListKind) {
  struct Case {
    const char* name;
    int32_t kind;
    // Edits the room and the conditions together, and runs before Reset so that the list judges
    // the changed values.
    std::function<void(RoomFacts&, MatchSearchConditions&)> set;
    bool fits;
  };
  // Kind 0 is judged by the rank conditions and kind 1 by the player ones. Each case changes just
  // what it needs on top of a room that fits, so a refusal can be traced to that change.
  const std::vector<Case> cases = {
      {"plain", 0, [](RoomFacts&, MatchSearchConditions&) {}, true},
      {"own room, kind 2", 2, [](RoomFacts& f, MatchSearchConditions&) { f.owner = kOwner; }, false},
      {"rank key differs", 0,
       [](RoomFacts& f, MatchSearchConditions& c) {
         f.key_flag = true;
         f.key_value = 5;
         c.match_key = 6;
       },
       false},
      {"rank key equal", 0,
       [](RoomFacts& f, MatchSearchConditions& c) {
         f.key_flag = true;
         f.key_value = 6;
         c.match_key = 6;
       },
       true},
      {"restricted room, restriction on", 0,
       [](RoomFacts& f, MatchSearchConditions& c) {
         f.restricted = true;
         c.rank.restriction = true;
       },
       false},
      {"room avoids me", 0,
       [](RoomFacts& f, MatchSearchConditions&) {
         // The room names the player it avoids, and here that is the id ScriptedRooms reports as
         // the searcher's own.
         f.user_flag = true;
         f.user_id = kOwner;
       },
       false},
      {"player key switch on", 1,
       [](RoomFacts& f, MatchSearchConditions& c) {
         // With the switch on, the room's key 4 is held against the wanted 3. The room's key_flag,
         // which the rank cases set, is left alone here.
         c.player.key_switch = 1;
         c.match_key = 3;
         f.key_value = 4;
       },
       false},
      {"player rule 2 differs", 1,
       [](RoomFacts& f, MatchSearchConditions& c) {
         c.player.rules[1] = 2;
         f.rules[1] = 3;
       },
       false},
      {"player rule 0 is any", 1,
       [](RoomFacts& f, MatchSearchConditions& c) {
         // A wanted rule of 0 accepts whatever the room has, here 3, whereas the 2 in the case
         // above must be met exactly.
         c.player.rules[0] = 0;
         f.rules[0] = 3;
       },
       true},
  };
  for (const Case& c : cases) {
    ListFixture t;
    t.rooms.rooms = {Facts(51)};
    c.set(t.rooms.rooms[0], t.conditions);
    t.list.Reset(c.kind);
    EXPECT_EQ(!t.list.RoomDoesNotFit(0), c.fits) << c.name;
    // No connection is asked for, so a fitting room goes straight to 3 without waiting for a ping.
    // One that does not fit gets 4, the same state as the own room.
    EXPECT_EQ(t.list.room_state(0), c.fits ? 3 : 4) << c.name;
  }
}

}  // namespace room_finder_test
}  // namespace online
