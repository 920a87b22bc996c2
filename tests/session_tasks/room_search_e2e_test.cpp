// The room search, its pings and the room list against a vrkgame-server
// this test starts: twelve rank-match rooms are seeded through the session
// tasks (each by a player of its own), the searching player hosts a room of
// its own that the filters would let through, and the search lists the
// rooms its filters allow, in the list's order, each with a ping measured
// through the rooms' ping locations; the row it picks is the room it joins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/room_finder.h"
#include "online/session_manager.h"
#include "online/session_tasks.h"
#include "session_tasks/service_player.h"
#include "storefront/storefront.h"
#include "support/callback_pump.h"
#include "support/vrkgame_server_process.h"

namespace online {
namespace room_search_e2e {

namespace fs = std::filesystem;

using session_tasks_support::ServicePlayer;

// Hosts a rank-match room through the set-up flow; its lobby.
uint64_t Host(ServicePlayer& p, const RankMatchKeys& keys) {
  p.tasks->StartHostFlow(RankMatchPublication(keys, std::to_string(p.client->UserId()), RoomGlobals()));
  if (!p.Frames([&] { return !p.tasks->UpdateFlow(); }) || p.tasks->flow_state() != SessionTasks::kFlowSucceeded)
    return 0;
  return p.layer->sessions().GetCurrentLobby();
}

RankMatchKeys Keys(int32_t code, int32_t rating, int32_t lower, int32_t upper) {
  RankMatchKeys k;
  k.room_code = code;
  k.own_rating = rating;
  k.lower_bound = lower;
  k.upper_bound = upper;
  return k;
}

TEST(RoomSearchEndToEnd, TwelveRoomsListWhatTheFiltersAllowWithTheirPingsAndNeverTheOwnRoom) {
  const fs::path root = fs::temp_directory_path() / ("vrk-room-search-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  {
    testsupport::VrkgameServerProcess server(root / "server");
    VRK_REQUIRE_SERVER(server);
    // The searcher looks for room code 121, ratings 1400..1900, with its
    // own rating 1640 inside each room's range.
    struct Seed {
      RankMatchKeys keys;
      bool allowed;
    };
    const std::vector<Seed> seeds = {
        {Keys(121, 1500, 1000, 2000), true},  {Keys(122, 1500, 1000, 2000), false},
        {Keys(121, 1400, 1400, 1700), true},  {Keys(121, 1300, 1000, 2000), false},
        {Keys(121, 1900, 1600, 1900), true},  {Keys(121, 1650, 1000, 1500), false},
        {Keys(121, 1640, 1640, 1640), true},  {Keys(121, 2000, 1000, 2000), false},
        {Keys(121, 1700, 1200, 2200), true},  {Keys(122, 1640, 1000, 2000), false},
        {Keys(121, 1450, 1000, 1800), true},  {Keys(121, 1800, 1700, 2400), false},
    };
    std::vector<std::unique_ptr<ServicePlayer>> seeders;
    std::set<std::string> allowed;
    for (size_t i = 0; i < seeds.size(); ++i) {
      seeders.push_back(
          std::make_unique<ServicePlayer>(server, root / ("seed" + std::to_string(i)), "Seed" + std::to_string(i)));
      ASSERT_TRUE(seeders.back()->signed_in) << i;
      const uint64_t lobby = Host(*seeders.back(), seeds[i].keys);
      ASSERT_TRUE(storefront::IsLobbyIdValue(lobby)) << i;
      if (seeds[i].allowed) allowed.insert(std::to_string(lobby));
    }
    ServicePlayer searcher(server, root / "searcher", "Searcher");
    ASSERT_TRUE(searcher.signed_in);
    const uint64_t own = Host(searcher, Keys(121, 1640, 1000, 2000));
    ASSERT_TRUE(storefront::IsLobbyIdValue(own));

    MatchSearchConditions& c = searcher.finder->conditions();
    c.match_type = kOnlineMatchRank;
    c.rank.room_code = 121;
    c.rank.own_rating = 1640;
    c.rank.lower_bound = 1400;
    c.rank.upper_bound = 1900;
    c.rank.wide_search = true;
    // No connection condition: the rooms that fit show at once, and the
    // ping pass measures each of them (a loaded machine's loopback pings
    // are far too uneven for a band).
    RoomSearchTask& search = searcher.finder->search();
    search.Request(1);
    ASSERT_TRUE(searcher.Frames([&] { return !search.Step(); }));
    ASSERT_EQ(search.result(), 0) << search.detail();
    EXPECT_TRUE(search.found());
    EXPECT_NE(searcher.network->GetJoinSessionId(), std::to_string(own));
    EXPECT_EQ(allowed.count(searcher.network->GetJoinSessionId()), 1u) << "the join target is an allowed room";

    CNetworkRoomList& list = searcher.finder->rooms();
    list.Reset(0);
    ASSERT_TRUE(searcher.Frames([&] { return list.pass_state() == CNetworkRoomList::kPassWaiting; }));
    RoomListEntryView views[kRoomListRooms];
    const int32_t n = list.GetEntries(views);
    std::set<std::string> listed;
    for (int32_t i = 0; i < n; ++i) {
      const SessionEntry* e = searcher.network->RoomList_GetSearchEntry(views[i].room);
      ASSERT_NE(e, nullptr);
      listed.insert(e->session_id);
      EXPECT_NE(e->session_id, std::to_string(own)) << "the own room never shows";
      EXPECT_GT(list.PingOf(views[i].room), 0) << e->session_id << ": its ping was measured";
      EXPECT_EQ(list.room_state(views[i].room), 3) << e->session_id;
      EXPECT_EQ(views[i].unavailable, 0);
      // Shown in the search's order.
      if (i > 0) {
        EXPECT_GT(views[i].room, views[i - 1].room);
      }
    }
    EXPECT_EQ(listed, allowed);
    ASSERT_EQ(n, static_cast<int32_t>(allowed.size()));

    // The player picks the last row: out of its own room and into that one.
    const SessionEntry* picked = searcher.network->RoomList_GetSearchEntry(views[n - 1].room);
    ASSERT_NE(picked, nullptr);
    const std::string target = picked->session_id;
    EXPECT_FALSE(searcher.finder->SetJoinTarget(kRoomListRooms)) << "no room there";
    EXPECT_EQ(searcher.tasks->join_target(), "");
    searcher.tasks->LeaveNetworkSession();
    ASSERT_TRUE(searcher.Frames([&] { return !searcher.tasks->IsNetworkTaskBusy(); }));
    ASSERT_TRUE(searcher.finder->SetJoinTarget(views[n - 1].room));
    searcher.tasks->StartJoinFlow(SessionTasks::kJoinDirect);
    ASSERT_TRUE(searcher.Frames([&] { return !searcher.tasks->UpdateFlow(); }));
    ASSERT_EQ(searcher.tasks->flow_state(), SessionTasks::kFlowSucceeded)
        << searcher.tasks->failed_step() << " " << searcher.tasks->failure_code();
    EXPECT_EQ(std::to_string(searcher.layer->sessions().GetCurrentLobby()), target);

    // The lobbies of the lobby match flow: one maker each, every one but
    // the first differing from what the searcher asks in one row.
    struct Lobby {
      const char* what;
      int32_t rounds, fighter;
      bool same, rated, rated_only;
      bool found_asking_all, found_asking_nothing;
    };
    const std::vector<Lobby> lobbies = {
        {"every row holds", 3, 4, false, true, false, true, true},
        {"two rounds", 2, 4, false, true, false, false, false},
        {"another fighter", 3, 5, false, true, false, false, true},
        {"not rated", 3, 4, false, false, false, false, true},
        {"rated players only", 3, 4, false, true, true, false, false},
        {"its own fighter only, the searcher's", 3, 4, true, true, false, true, true},
        {"its own fighter only, another", 3, 5, true, true, false, false, false},
    };
    RankMatchKeys lobby_keys = Keys(131, 0, 0, 9);
    std::vector<std::unique_ptr<ServicePlayer>> makers;
    std::map<std::string, const Lobby*> lobby_of;
    for (size_t i = 0; i < lobbies.size(); ++i) {
      const Lobby& l = lobbies[i];
      makers.push_back(
          std::make_unique<ServicePlayer>(server, root / ("maker" + std::to_string(i)), "Maker" + std::to_string(i)));
      ServicePlayer& m = *makers.back();
      ASSERT_TRUE(m.signed_in) << l.what;
      LobbyRows rows;
      rows.used = true;
      rows.rounds = l.rounds;
      rows.fighter = l.fighter;
      rows.same_fighter = l.same;
      rows.rated = l.rated;
      rows.rated_only = l.rated_only;
      m.tasks->StartHostFlow(LobbyMatchPublication(lobby_keys, rows, 0, std::to_string(m.client->UserId())));
      ASSERT_TRUE(m.Frames([&] { return !m.tasks->UpdateFlow(); })) << l.what;
      ASSERT_EQ(m.tasks->flow_state(), SessionTasks::kFlowSucceeded) << l.what;
      lobby_of[std::to_string(m.layer->sessions().GetCurrentLobby())] = &l;
    }
    // A searcher of three rounds with fighter 4, not rated itself.
    for (const bool asking_all : {true, false}) {
      c = MatchSearchConditions();
      c.match_type = kOnlineMatchRank;
      c.rank.room_code = 131;
      c.rank.lower_bound = 0;
      c.rank.upper_bound = 9;
      c.rank.wide_search = true;
      c.rank.lobby.used = true;
      c.rank.lobby.rounds = 3;
      c.rank.lobby.fighter = 4;
      c.rank.lobby.same_fighter = asking_all;
      c.rank.lobby.rated_only = asking_all;
      search.Reset(true);
      search.Request(1);
      ASSERT_TRUE(searcher.Frames([&] { return !search.Step(); }));
      ASSERT_EQ(search.result(), 0) << search.detail();
      std::set<std::string> found;
      for (int32_t i = 0; i < searcher.network->GetRoomSearchCount(); ++i) {
        const SessionEntry* e = searcher.network->RoomList_GetSearchEntry(i);
        ASSERT_NE(e, nullptr);
        found.insert(e->session_id);
      }
      for (const auto& [id, l] : lobby_of) {
        EXPECT_EQ(found.count(id), (asking_all ? l->found_asking_all : l->found_asking_nothing) ? 1u : 0u)
            << l->what << (asking_all ? ", asking every row" : ", asking nothing more");
      }
    }
  }
  fs::remove_all(root);
}

}  // namespace room_search_e2e
}  // namespace online
