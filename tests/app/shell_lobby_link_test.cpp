// The lobby flow's online side over the shell's own session, in one
// process without a service: a maker whose wait ran out is given another
// wait rather than left waiting on a search nobody runs; the session's
// ends read as the flow's results; a record that names no fighter is
// graded by the menu's pick; the two lobby kinds are searched and
// published apart, each letting in every rating; and the way back after a
// battle reads how that battle ended, once.
#include "app/shell_lobby_link.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/linked_battle.h"
#include "app/shell_net_session.h"
#include "app/shell_online.h"
#include "battle/data/chara_table.h"
#include "online/net_session.h"
#include "online/network_services.h"
#include "online/online_player_record.h"
#include "online/online_standing.h"
#include "online/room_finder.h"
#include "online/room_search_task.h"
#include "online/session_tasks.h"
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

TEST(ShellLobbyLink, AMakerWhoseWaitRanOutWaitsAgainAndTheSessionsEndsAreTheFlowsResults) {
  LobbyLinkFixture f;
  online::NetSession& session = ShellNetSession();
  // A maker's quick start runs its wait out on the first frame: its
  // matchmaking task is asked to search.
  online::MatchmakingWait wait;
  wait.host = true;
  wait.quick_start = true;
  BeginShellMatchmakingWait(wait);
  session.UpdateNetworkSession();
  ASSERT_EQ(session.Tick().state, online::kNetSessionMatchWait);
  ASSERT_EQ(session.Tick().host_task_state, online::kHostTaskStart);
  // The lobby's answer: another wait, the lobby kept open.
  const netmenu::LobbyMatchingView waiting = f.link.Matching();
  EXPECT_EQ(waiting.state, online::kNetSessionMatchWait);
  EXPECT_EQ(waiting.error, 0);
  EXPECT_EQ(session.Tick().host_task_state, online::kHostTaskRetry);
  session.UpdateNetworkSession();
  EXPECT_EQ(session.Tick().state, online::kNetSessionMatchWait);
  EXPECT_EQ(session.Tick().host_task_state, online::kHostTaskIdle) << "a fresh wait";
  EXPECT_EQ(session.Tick().sub_state, 3);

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

TEST(ShellLobbyLink, TheTwoKindsAreSearchedApartAndEachLetsEveryRatingIn) {
  for (int32_t option = 0; option < 2; ++option) {
    const int32_t code = option != 0 ? kLobbyRoomCodeRanked : kLobbyRoomCodeCasual;
    for (const int32_t searcher : {0, 1500, 30000}) {
      const online::MatchSearchConditions c = LobbySearchConditions(option, searcher);
      EXPECT_EQ(c.match_type, online::kOnlineMatchRank);
      EXPECT_EQ(c.rank.room_code, code);
      for (const int32_t maker : {0, 1500, 30000}) {
        const online::SessionPublication p = LobbyPublication(option, maker, 77);
        EXPECT_EQ(p.max_members, 2);
        ASSERT_TRUE(p.ints.set[0] && p.ints.set[2] && p.ints.set[3] && p.ints.set[4]);
        // Attribute 7 the kind; 9 the maker's rating inside the search's
        // window; 10 and 11 the lobby's window around the searcher's.
        EXPECT_EQ(p.ints.value[0], c.rank.room_code);
        EXPECT_GE(p.ints.value[2], c.rank.lower_bound);
        EXPECT_LE(p.ints.value[2], c.rank.upper_bound);
        EXPECT_LE(p.ints.value[3], searcher);
        EXPECT_GE(p.ints.value[4], searcher);
        EXPECT_EQ(p.text27, "77");
      }
    }
  }
  EXPECT_NE(kLobbyRoomCodeCasual, kLobbyRoomCodeRanked);
}

}  // namespace
}  // namespace app
