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
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/room_finder.h"
#include "online/session_manager.h"
#include "online/session_tasks.h"
#include "storefront/storefront.h"
#include "support/callback_pump.h"
#include "support/vrkgame_server_process.h"

namespace online {
namespace room_search_e2e {

namespace fs = std::filesystem;

struct NoScreens : SessionTaskEnvironment {
  bool NetworkOff() override { return false; }
  bool StepRoomSearch() override { return false; }
  bool PingMeasuring() override { return false; }
  void UpdateSearchFrame() override {}
  bool StepTextEntries() override { return false; }
};

struct ServicePlayer {
  ServicePlayer(const testsupport::VrkgameServerProcess& server, const fs::path& save, const std::string& name) {
    storefront::ServiceConfig config;
    config.address = server.address;
    config.fingerprint = server.fingerprint;
    config.persona_name = name;
    client = std::make_unique<storefront::Client>(storefront::MakeServiceBackend(config));
    storefront::Config c;
    c.save_dir = save.string();
    signed_in = client->Init(c) && Frames([&] { return client->friends().BLoggedOn(); }, 20000);
    layer = std::make_unique<OnlineLayer>(*client);
    layer->set_wait_timeout_ms(10000);
    network = std::make_unique<CNetwork>(*layer);
    network->set_network_query([] { return 1; });
    network->StartOnlineServices();
    network->FillLocalUser();
    network->session().ActivateSessionSignaling();
    tasks = std::make_unique<SessionTasks>(*network, screens, 12);
    finder = std::make_unique<RoomFinder>(*network);
  }
  ~ServicePlayer() {
    finder.reset();
    tasks.reset();
    network.reset();
    layer.reset();
    client->Shutdown();
  }
  // Frames of the game thread until done holds.
  bool Frames(const std::function<bool()>& done, int ms = 30000) {
    return testsupport::PumpCallbacks(
        *client,
        [&] {
          if (network) {
            network->session().Update();
            tasks->UpdateFrame();
            finder->UpdateFrame();
          }
          return done();
        },
        ms);
  }
  // Hosts a rank-match room through the set-up flow; its lobby.
  uint64_t Host(const RankMatchKeys& keys) {
    tasks->StartHostFlow(RankMatchPublication(keys, std::to_string(client->UserId()), RoomGlobals()));
    if (!Frames([&] { return !tasks->UpdateFlow(); }) || tasks->flow_state() != SessionTasks::kFlowSucceeded) return 0;
    return layer->sessions().GetCurrentLobby();
  }
  NoScreens screens;
  std::unique_ptr<storefront::Client> client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
  std::unique_ptr<SessionTasks> tasks;
  std::unique_ptr<RoomFinder> finder;
  bool signed_in = false;
};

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
      const uint64_t lobby = seeders.back()->Host(seeds[i].keys);
      ASSERT_TRUE(storefront::IsLobbyIdValue(lobby)) << i;
      if (seeds[i].allowed) allowed.insert(std::to_string(lobby));
    }
    ServicePlayer searcher(server, root / "searcher", "Searcher");
    ASSERT_TRUE(searcher.signed_in);
    const uint64_t own = searcher.Host(Keys(121, 1640, 1000, 2000));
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
  }
  fs::remove_all(root);
}

}  // namespace room_search_e2e
}  // namespace online
