// The lobby flow's online side over the shell's own session, in one
// process: a maker whose wait ran out looks for another player's lobby
// over the in-process hub and leaves its own for one it finds, or waits
// again; the session's ends read as the flow's results; a record that names no fighter is
// graded by the menu's pick; the two lobby kinds are searched and
// published apart; the players' levels and grade rows decide who meets;
// and the way back after a battle reads how that battle ended, once.
#include "app/shell_lobby_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/linked_battle.h"
#include "app/shell_net_session.h"
#include "app/shell_online.h"
#include "battle/data/chara_table.h"
#include "online/net_session.h"
#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/session_manager.h"
#include "online/network_services.h"
#include "online/online_player_record.h"
#include "online/online_standing.h"
#include "online/room_finder.h"
#include "online/room_search_task.h"
#include "online/session_tasks.h"
#include "select/random_chara.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"
#include "support/idle_session_tasks.h"
#include "support/two_fighter_table.h"

namespace app {
namespace {

struct LobbyLinkFixture {
  LobbyLinkFixture()
      : tasks(ShellNetworkServices().network(), environment, 0),
        finder(ShellNetworkServices().network()),
        link(ShellLobbyPieces{ShellNetworkServices().dialog(), ShellNetworkServices().network(), tasks, finder,
                              ShellNetSession(), ShellStanding()}) {
    ShellNetSession().MatchingState_Reset();
  }
  ~LobbyLinkFixture() { ShellNetSession().MatchingState_Reset(); }
  testsupport::IdleSessionTasks environment;
  online::SessionTasks tasks;
  online::RoomFinder finder;
  ShellLobbyLink link;
};

// A player of the in-process hub with the online layer, network, session
// tasks and room finder over it, and the shell's lobby link over those.
struct HubPlayer {
  HubPlayer(storefront::LocalHub& hub, uint64_t id) : client(hub.MakeBackend(id)) {
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<online::OnlineLayer>(client);
    layer->set_wait_timeout_ms(5000);
    network = std::make_unique<online::CNetwork>(*layer);
    network->set_network_query([] { return 1; });
    EXPECT_EQ(network->StartOnlineServices(), 0);
    network->FillLocalUser();
    network->session().ActivateSessionSignaling();
    tasks = std::make_unique<online::SessionTasks>(*network, env, 12);
    finder = std::make_unique<online::RoomFinder>(*network);
    link = std::make_unique<ShellLobbyLink>(ShellLobbyPieces{ShellNetworkServices().dialog(), *network, *tasks,
                                                             *finder, ShellNetSession(), ShellStanding()});
  }
  ~HubPlayer() {
    link.reset();
    finder.reset();
    tasks.reset();
    network.reset();
    layer.reset();
  }
  void Frame() {
    client.RunCallbacks();
    network->session().Update();
    tasks->UpdateFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void MakeLobby(const online::SessionPublication& room) {
    tasks->StartCreate(room);
    for (int f = 0; f < 4000 && tasks->StepCreate(); ++f) Frame();
    ASSERT_EQ(tasks->create().state, online::SessionTasks::kCreateDone);
  }
  testsupport::IdleSessionTasks env;
  storefront::Client client;
  std::unique_ptr<online::OnlineLayer> layer;
  std::unique_ptr<online::CNetwork> network;
  std::unique_ptr<online::SessionTasks> tasks;
  std::unique_ptr<online::RoomFinder> finder;
  std::unique_ptr<ShellLobbyLink> link;
};

constexpr uint64_t kMakerId = 0x0110000100003101ull;
constexpr uint64_t kOtherId = 0x0110000100003102ull;

// The maker's quick start runs its wait out on the first frame; then the
// link is asked each frame until its matchmaking task has answered.
int32_t RunOutTheMakersWait(HubPlayer& maker) {
  online::NetSession& session = ShellNetSession();
  online::MatchmakingWait wait;
  wait.host = true;
  wait.quick_start = true;
  BeginShellMatchmakingWait(wait);
  session.UpdateNetworkSession();
  EXPECT_EQ(session.Tick().host_task_state, online::kHostTaskStart);
  for (int f = 0; f < 4000; ++f) {
    maker.link->Matching();
    const int32_t task = session.Tick().host_task_state;
    if (task != online::kHostTaskStart && task != online::kHostTaskRunning) return task;
    maker.Frame();
  }
  return session.Tick().host_task_state;
}

TEST(ShellLobbyLink, AMakerWhoseWaitRanOutLeavesItsLobbyForAnotherPlayersOrWaitsAgain) {
  struct Reset {
    Reset() { ShellNetSession().MatchingState_Reset(); }
    ~Reset() { ShellNetSession().MatchingState_Reset(); }
  } reset;
  online::NetSession& session = ShellNetSession();
  storefront::LocalHub hub;
  HubPlayer maker(hub, kMakerId);
  HubPlayer other(hub, kOtherId);
  netmenu::LobbyConditions asked;
  ASSERT_NO_FATAL_FAILURE(maker.MakeLobby(LobbyPublication(1, asked, kMakerId)));
  maker.finder->conditions() = LobbySearchConditions(1, asked);

  // Only its own lobby is open: another wait, the lobby kept.
  EXPECT_EQ(RunOutTheMakersWait(maker), online::kHostTaskRetry);
  session.UpdateNetworkSession();
  EXPECT_EQ(session.Tick().state, online::kNetSessionMatchWait);
  EXPECT_EQ(session.Tick().host_task_state, online::kHostTaskIdle) << "a fresh wait";
  EXPECT_EQ(session.Tick().sub_state, 3);

  // Another player made a lobby of the kind (two back from one battle who
  // found none at once): the maker's search finds it and the wait ends as
  // matched, which the flow answers by searching and joining again.
  const uint64_t others = [&] {
    other.MakeLobby(LobbyPublication(1, asked, kOtherId));
    return other.layer->sessions().GetCurrentLobby();
  }();
  ASSERT_NE(others, 0u);
  EXPECT_EQ(RunOutTheMakersWait(maker), online::kHostTaskMatched);
  EXPECT_EQ(maker.network->GetJoinSessionId(), std::to_string(others));
  session.UpdateNetworkSession();
  const netmenu::LobbyMatchingView matched = maker.link->Matching();
  EXPECT_EQ(matched.state, online::kNetSessionEnded);
  EXPECT_EQ(matched.result, online::kEndMatched);
  EXPECT_EQ(matched.error, 0);

  // A casual lobby is no ranked one: the ranked maker waits again.
  session.MatchingState_Reset();
  other.tasks->StartLeave();
  for (int f = 0; f < 4000 && other.tasks->StepLeave(); ++f) other.Frame();
  ASSERT_NO_FATAL_FAILURE(other.MakeLobby(LobbyPublication(0, asked, kOtherId)));
  EXPECT_EQ(RunOutTheMakersWait(maker), online::kHostTaskRetry);
}

// A battle leaves the two machines' generators alike: the same raw steps
// still give the two players seeds, and so makers' waits, of their own.
TEST(ShellLobbyLink, TwoPlayersFromOneBattleDrawWaitsApart) {
  int32_t same_wait = 0;
  for (uint32_t raw = 0; raw < 64; ++raw) {
    const uint32_t a = ShellSessionSeed(raw * 0x01000193u, kMakerId);
    const uint32_t b = ShellSessionSeed(raw * 0x01000193u, kOtherId);
    EXPECT_NE(a, b) << raw;
    EXPECT_EQ(a, ShellSessionSeed(raw * 0x01000193u, kMakerId)) << "a seed is the step's and the id's alone";
    // The retry wait's four lengths (the session's r mod 4).
    if ((a & 0x7FFFFFFFu) % 4 == (b & 0x7FFFFFFFu) % 4) ++same_wait;
  }
  EXPECT_LT(same_wait, 32) << "the two waits fall apart on most draws";
}

TEST(ShellLobbyLink, TheSessionsEndsAreTheFlowsResults) {
  LobbyLinkFixture f;
  online::NetSession& session = ShellNetSession();
  // One who joined a lobby with nobody else in it: no opponent, the
  // flow's result 0 (back to the lobby list).
  f.link.ResetNetworkSession();
  EXPECT_EQ(session.Tick().state, online::kNetSessionIdle);
  f.link.BeginMatchingSearch(false);
  session.UpdateNetworkSession();
  const netmenu::LobbyMatchingView ended = f.link.Matching();
  EXPECT_EQ(ended.state, online::kNetSessionEnded);
  EXPECT_EQ(ended.result, online::kEndNoOpponent);
  EXPECT_EQ(ended.error, 0);
}

TEST(ShellLobbyLink, ARecordThatNamesNoFighterIsGradedByTheMenusPick) {
  testsupport::TwoFighterTable table;
  LobbyLinkFixture f;
  online::OnlinePlayerRecord& own = ShellStanding().own();
  const online::VsSelectEntry saved = own.select;
  own.select = online::VsSelectEntry{};
  f.link.BeginMatchingSearch(false);
  EXPECT_EQ(own.select.valid, 1);
  EXPECT_EQ(own.select.chara, ShellMenuMatchPick().chara);
  EXPECT_GE(own.select.chara, 0);
  // A fighter the record names is kept.
  own.select.chara = 1;
  f.link.BeginMatchingSearch(false);
  EXPECT_EQ(own.select.chara, 1);
  own.select = saved;
}

// The fighter the player picked in this run is the one the record keeps
// from the next search on, over the one it kept before (in its first
// colour when the select gave none for it); without a pick of this run
// the record's stays as it is.
TEST(ShellLobbyLink, ThePlayersPickOfTheRunIsTheFighterTheRecordKeeps) {
  testsupport::TwoFighterTable table;
  LobbyLinkFixture f;
  online::OnlinePlayerRecord& own = ShellStanding().own();
  const online::VsSelectEntry saved = own.select;
  const selection::NetCharaSelectChoice choice = selection::g_NetCharaSelectChoice;
  selection::NetCharaSelect_Reset();
  own.select = online::VsSelectEntry{};
  own.select.valid = 1;
  own.select.chara = 0;
  own.select.colour = 2;
  online::VsSelectEntry probe = own.select;
  EXPECT_FALSE(KeepShellPlayerPick(&probe));
  f.link.BeginMatchingSearch(false);
  EXPECT_EQ(own.select.chara, 0);
  EXPECT_EQ(own.select.colour, 2);
  selection::NetCharaSelect_SetPlayerChoice(1);
  f.link.BeginMatchingSearch(false);
  EXPECT_EQ(own.select.valid, 1);
  EXPECT_EQ(own.select.chara, 1);
  EXPECT_EQ(own.select.colour, 0);
  // The same fighter picked again keeps the colour the record has for it.
  own.select.colour = 4;
  f.link.BeginMatchingSearch(false);
  EXPECT_EQ(own.select.colour, 4);
  // A record that names no fighter takes the pick too.
  own.select = online::VsSelectEntry{};
  f.link.BeginMatchingSearch(false);
  EXPECT_EQ(own.select.valid, 1);
  EXPECT_EQ(own.select.chara, 1);
  own.select = saved;
  selection::g_NetCharaSelectChoice = choice;
}

TEST(ShellLobbyLink, TheWayBackAfterABattleReadsHowItEnded) {
  struct Case {
    bool battle;
    int32_t outcome, wait_state;
  };
  // Outcomes: 0 none, 1 played out, 2 lost, 3 apart, 4 never started.
  const Case cases[] = {{false, 0, 0}, {false, 2, 0}, {false, 4, 0}, {true, 0, 0},
                        {true, 1, 0},  {true, 2, 4},  {true, 3, 4},  {true, 4, 4}};
  for (const Case& c : cases)
    EXPECT_EQ(LobbyBattleWaitState(c.battle, c.outcome), c.wait_state) << c.battle << " " << c.outcome;
  // No match since the search began (a failed search's way back): the
  // entry settles at once on the next opponent, without a dialog.
  LobbyLinkFixture f;
  online::NetBattleEntry& entry = f.link.BattleEntry();
  entry.Reset();
  entry.OpenDialog(1, online::kEntryAfterBattle, true);
  EXPECT_EQ(entry.state(), online::NetBattleEntry::kFinished);
  EXPECT_EQ(entry.result(), 0);
  EXPECT_FALSE(f.link.OnlineBattleBegun());
}

// Whether a search takes a lobby, by the filters the search writes: the
// maker's grade (9) inside the search's window, the searcher's grade
// inside the lobby's (10 and 11), the same kind (7).
bool SearchTakes(const online::MatchSearchConditions& c, const online::SessionPublication& p) {
  return p.ints.value[0] == c.rank.room_code && p.ints.value[2] >= c.rank.lower_bound &&
         p.ints.value[2] <= c.rank.upper_bound && p.ints.value[3] <= c.rank.own_rating &&
         p.ints.value[4] >= c.rank.own_rating;
}

netmenu::LobbyConditions Asked(int32_t grade, int32_t level, int32_t lowest = 0, int32_t highest = 9) {
  netmenu::LobbyConditions a;
  a.own_grade = grade;
  a.level = level;
  a.lowest_grade = lowest;
  a.highest_grade = highest;
  return a;
}

TEST(ShellLobbyLink, TheTwoKindsAreSearchedApartAndLevelZeroLetsEveryGradeIn) {
  for (int32_t option = 0; option < 2; ++option) {
    const int32_t code = option != 0 ? kLobbyRoomCodeRanked : kLobbyRoomCodeCasual;
    for (const int32_t searcher : {0, 1, 5}) {
      const online::MatchSearchConditions c = LobbySearchConditions(option, Asked(searcher, 0));
      EXPECT_EQ(c.match_type, online::kOnlineMatchRank);
      EXPECT_EQ(c.rank.room_code, code);
      for (const int32_t maker : {0, 1, 5}) {
        const online::SessionPublication p = LobbyPublication(option, Asked(maker, 0), 77);
        EXPECT_EQ(p.max_members, 2);
        ASSERT_TRUE(p.ints.set[0] && p.ints.set[2] && p.ints.set[3] && p.ints.set[4]);
        EXPECT_EQ(p.ints.value[2], maker);
        EXPECT_TRUE(SearchTakes(c, p)) << searcher << " " << maker;
        EXPECT_FALSE(SearchTakes(LobbySearchConditions(1 - option, Asked(searcher, 0)), p));
        EXPECT_EQ(p.text27, "77");
      }
    }
  }
  EXPECT_NE(kLobbyRoomCodeCasual, kLobbyRoomCodeRanked);
}

// Both players' levels and grade rows hold: whoever asks for less is
// still kept from a player who asks for more.
TEST(ShellLobbyLink, TheLevelAndTheGradeRowsOfBothPlayersDecideWhoMeets) {
  struct Case {
    netmenu::LobbyConditions searcher, maker;
    bool meet;
  };
  const Case cases[] = {
      {Asked(3, 4), Asked(3, 0), true},         // the same grade only: the same grade
      {Asked(3, 4), Asked(4, 0), false},        // ... not one near
      {Asked(3, 2), Asked(4, 0), true},         // near: one either side
      {Asked(3, 2), Asked(2, 0), true},
      {Asked(3, 2), Asked(5, 0), false},        // two away
      {Asked(1, 0), Asked(3, 4), false},        // the maker asks for its own grade
      {Asked(3, 0), Asked(1, 2), false},        // the maker asks for near ones
      {Asked(0, 2), Asked(1, 2), true},         // no points yet: grade 0, 1 is near
      {Asked(0, 4), Asked(0, 4), true},
      {Asked(3, 0, 2, 3), Asked(4, 0), false},  // the rows: grades 2 to 3
      {Asked(3, 0, 2, 3), Asked(2, 0), true},
      {Asked(3, 0, 4, 9), Asked(2, 0), false},  // a row past the own grade holds it
  };
  for (const Case& c : cases) {
    for (int32_t option = 0; option < 2; ++option) {
      const bool meets = SearchTakes(LobbySearchConditions(option, c.searcher), LobbyPublication(option, c.maker, 5));
      EXPECT_EQ(meets, c.meet) << "searcher grade " << c.searcher.own_grade << " level " << c.searcher.level
                               << ", maker grade " << c.maker.own_grade << " level " << c.maker.level;
    }
  }
}

TEST(ShellLobbyLink, ARecordsGradeCountsUpFromTheFewestPoints) {
  online::OnlinePlayerRecord own;
  own.select = online::VsSelectEntry{};
  EXPECT_EQ(LobbyOwnGrade(own), 0) << "no fighter named";
  own.select.valid = 1;
  own.select.chara = 2;
  struct Case {
    int32_t points, grade;
  };
  for (const Case c : {Case{0, 0}, Case{20, 1}, Case{20 * 1599, 1}, Case{20 * 1600, 2}, Case{20 * 8300, 5}}) {
    own.SetRankingPoints(2, c.points);
    EXPECT_EQ(LobbyOwnGrade(own), c.grade) << c.points;
  }
}

}  // namespace
}  // namespace app

// The panel's other rows go with the search and with the lobby made: the
// rounds as a count, the fighter row as the own fighter only, the ranked
// row as rated players only, the connection as the room list's condition
// (the searcher's) and the room information's (the maker's).
TEST(ShellLobbyLink, ThePanelsOtherRowsGoWithTheSearchAndTheLobbyMade) {
  struct Case {
    int32_t rounds, connection, same, ranked;
    int32_t want_rounds;
  };
  const LobbyPlayer me{6, true};
  for (const Case c : {Case{0, 0, 0, 0, 2}, Case{1, 3, 1, 1, 3}, Case{1, 4, 0, 1, 3}, Case{0, 1, 1, 0, 2}}) {
    netmenu::LobbyConditions asked = Asked(2, 0);
    asked.rounds = c.rounds;
    asked.connection = c.connection;
    asked.same_character = c.same;
    asked.ranked_only = c.ranked;
    const online::MatchSearchConditions s = LobbySearchConditions(1, asked, me);
    EXPECT_TRUE(s.rank.lobby.used);
    EXPECT_EQ(s.rank.lobby.rounds, c.want_rounds);
    EXPECT_EQ(s.rank.lobby.fighter, 6);
    EXPECT_EQ(s.rank.lobby.same_fighter, c.same != 0);
    EXPECT_EQ(s.rank.lobby.rated_only, c.ranked != 0);
    EXPECT_TRUE(s.rank.lobby.rated);
    EXPECT_EQ(s.rank.connection, c.connection);
    const online::SessionPublication p = LobbyPublication(1, asked, 5, me);
    auto attribute = [&](int32_t key) {
      EXPECT_TRUE(p.ints.set[key - online::kIntKeyBase]) << key;
      return p.ints.value[key - online::kIntKeyBase];
    };
    EXPECT_EQ(attribute(online::kLobbyRoundsKey), c.want_rounds);
    EXPECT_EQ(attribute(online::kLobbyFighterKey), 6);
    EXPECT_EQ(attribute(online::kLobbyFighterLowKey), c.same != 0 ? 6 : online::kLobbyAnyFighterLow);
    EXPECT_EQ(attribute(online::kLobbyFighterHighKey), c.same != 0 ? 6 : online::kLobbyAnyFighterHigh);
    EXPECT_EQ(attribute(online::kLobbyRatedKey), 1);
    EXPECT_EQ(attribute(online::kLobbyRatedOnlyKey), c.ranked);
    EXPECT_EQ(p.room_info.word_b, c.connection);
  }
}
