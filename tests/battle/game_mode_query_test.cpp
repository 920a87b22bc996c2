/*
 * Checks the queries that turn mode numbers, a player's stage route, match records and the
 * character table into answers for the rest of the battle code. Most tests write straight into
 * global battle state and then call queries that take few or no arguments. The route tests share a
 * fixture that makes player 1 active and gives that player a known five-entry route; the queries
 * find the record through the active player's number. The mode, player table and auto-battle tests
 * stand apart from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_setup.h"
#include "battle/game_mode_query.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

// One row of the kind table: the two arguments, the two arcade variant settings in force during
// the call, and the kind expected back, where -1 means the pair has none.
struct ModeCase {
  int32_t mode, sub, variant0, variant1, kind;
};

TEST(GameModeQuery, KindsByModeAndSubMode) {
  // The variants matter only for mode 0, sub-mode 0: the first gives 6, the second 7, and the
  // first wins when both are set. Sub-modes 2 and -1 keep kinds 1 and 0 although the first variant
  // is on.
  const ModeCase cases[] = {
      {0, 3, 0, 0, 2},  {2, 7, 0, 0, 0},  {7, 0, 0, 0, -1}, {0, 1, 0, 0, -1}, {0, 0, 0, 0, 0},
      {0, 0, 1, 0, 6},  {0, 0, 0, 1, 7},  {0, 0, 1, 1, 6},  {0, 2, 1, 0, 1},  {0, 4, 0, 0, 4},
      {0, 5, 0, 0, 5},  {0, -1, 1, 0, 0}, {5, 99, 0, 0, 0}, {-1, 0, 0, 0, -1}, {6, 0, 0, 0, -1},
  };
  const CBtlSetting saved = g_BtlSetting;
  for (const ModeCase& c : cases) {
    g_BtlSetting.arcade_variant[0] = c.variant0;
    g_BtlSetting.arcade_variant[1] = c.variant1;
    EXPECT_EQ(GameMode_GetKind(c.mode, c.sub), c.kind) << c.mode << "," << c.sub;
  }
  g_BtlSetting = saved;
}

TEST(GameModeQuery, PrefixesAndFlagsByKind) {
  const std::vector<std::pair<int32_t, std::string>> prefixes = {{0, ""}, {3, ""}, {5, "cs_st_"}, {6, "br_"}, {8, ""}};
  for (const auto& [kind, prefix] : prefixes) {
    // Starting from a text no kind has shows that the call writes the pointer even for kind 8,
    // where the result is an empty prefix.
    const char* got = "unset";
    GameMode_GetKindEntry(kind, &got);
    EXPECT_EQ(got, prefix) << kind;
  }
  // The prefix pointer is optional; with null the call still returns the kind's flag.
  EXPECT_EQ(GameMode_GetKindEntry(0, nullptr), 1);
  EXPECT_EQ(GameMode_GetKindEntry(6, nullptr), 1);
  EXPECT_EQ(GameMode_GetKindEntry(5, nullptr), 0);
  EXPECT_STREQ(GameMode_GetSpecialPrefix(), "br_");
}

// Gives player 1 character 3 and a loaded route whose entry i has number i + 1 and enemy 10 + i,
// so a wrong index shows in either value. Tests change the live record directly, and may call
// SetUp again to rebuild the route.
class RouteQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = BtlState().BtlPcInfo[1];
    saved_active_ = g_BtlSceneWords.active_player;
    g_BtlSceneWords.active_player = 1;
    CBtlPcInfo& info = BtlState().BtlPcInfo[1];
    info.chara_no = 3;
    info.stage_route.loaded = 1;
    info.stage_route.count = 5;
    for (int32_t i = 0; i < 5; ++i) {
      info.stage_route.entries[i].Init();
      info.stage_route.entries[i].number = i + 1;
      info.stage_route.entries[i].enemy = 10 + i;
    }
    info.route_index = 0;
  }
  void TearDown() override {
    BtlState().BtlPcInfo[1] = saved_;
    g_BtlSceneWords.active_player = saved_active_;
  }
  CBtlPcInfo saved_;
  int32_t saved_active_ = 0;
};

TEST_F(RouteQueries, CurrentStageFollowsTheActivePlayersRoute) {
  EXPECT_EQ(GameMode_GetCurrentStageNumber(), 1);
  EXPECT_EQ(GameMode_GetCurrentStageId(), 10);
  EXPECT_FALSE(GameMode_IsStagePassed(10));  // index 0: nothing passed yet
  BtlState().BtlPcInfo[1].route_index = 3;
  EXPECT_EQ(GameMode_GetCurrentStageNumber(), 4);
  EXPECT_EQ(GameMode_GetCurrentStageId(), 13);
  // With the index at 3, entries 0 to 2 (enemies 10 to 12) are passed; 13 is the current stage and
  // not yet passed.
  EXPECT_TRUE(GameMode_IsStagePassed(12));
  EXPECT_FALSE(GameMode_IsStagePassed(13));
  EXPECT_EQ(GameMode_GetActiveChara(), 3);
  // Past the end, or no route: no current entry.
  BtlState().BtlPcInfo[1].route_index = 5;
  EXPECT_EQ(GameMode_GetCurrentStageId(), -1);
  // The count is still 5 and index 1 lies inside it, so the cleared loaded flag alone must make
  // the queries refuse the route.
  BtlState().BtlPcInfo[1].stage_route.loaded = 0;
  BtlState().BtlPcInfo[1].route_index = 1;
  EXPECT_EQ(GameMode_GetCurrentStageId(), -1);
  EXPECT_FALSE(GameMode_IsStagePassed(10));
}

// Undoes the fixture's offset of 10, giving each entry's original position in its present order.
std::vector<int32_t> RouteOrder(const CBtlPcInfo& info) {
  std::vector<int32_t> order;
  for (int32_t i = 0; i < info.stage_route.count; ++i) order.push_back(info.stage_route.entries[i].enemy - 10);
  return order;
}

TEST_F(RouteQueries, RotatingKeepsTheLastEntryLast) {
  CBtlPcInfo& info = BtlState().BtlPcInfo[1];
  // Only the first four entries turn: 0 1 2 3 becomes 2 3 0 1, and entry 4 keeps its place.
  info.RotateRoute(2);
  EXPECT_EQ(RouteOrder(info), (std::vector<int32_t>{2, 3, 0, 1, 4}));
  EXPECT_EQ(info.stage_route.entries[0].number, 3);  // entries keep their numbers
  SetUp();
  info.RotateRoute(1);
  EXPECT_EQ(RouteOrder(info), (std::vector<int32_t>{1, 2, 3, 0, 4}));
  // A start at the last entry, past the end or negative leaves the order alone.
  for (int32_t start : {4, 5, -1}) {
    SetUp();
    info.RotateRoute(start);
    EXPECT_EQ(RouteOrder(info), (std::vector<int32_t>{0, 1, 2, 3, 4})) << start;
  }
  SetUp();
  // With four entries, 3 is the last position, so the limit follows the count and not the
  // fixture's five.
  info.stage_route.count = 4;
  info.RotateRoute(3);
  EXPECT_EQ(RouteOrder(info), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(RouteQueries, DefaultRouteIsOneEntryAlwaysAtItsEnd) {
  CBtlPcInfo& info = BtlState().BtlPcInfo[1];
  EXPECT_FALSE(info.IsLastEntry());
  info.route_index = 4;
  EXPECT_TRUE(info.IsLastEntry());
  info.RouteForWin();  // no battle table: the default route
  EXPECT_EQ(info.stage_route.loaded, 1);
  EXPECT_EQ(info.stage_route.count, 1);
  EXPECT_EQ(info.route_index, 0);
  EXPECT_EQ(info.stage_route.entries[0].bgm, -1);
  EXPECT_TRUE(info.IsLastEntry());
  EXPECT_TRUE(info.LoadRoute(3));
  info.chara_no = -1;
  info.DefaultRoute();
  // Without a character the default route is empty, and index 0 still counts as its end.
  EXPECT_EQ(info.stage_route.count, 0);
  EXPECT_TRUE(info.IsLastEntry());
}

TEST_F(RouteQueries, StreaksAndBest) {
  CBtlPcInfo& info = BtlState().BtlPcInfo[1];
  info.ClearStreaks();
  std::vector<int32_t> streaks;
  // A miss returns 0 and restarts the running streak, but the longest stays 2 and the miss still
  // counts as an attempt.
  for (bool hit : {true, true, false, true}) streaks.push_back(info.CountStreak(hit));
  EXPECT_EQ(streaks, (std::vector<int32_t>{1, 2, 0, 1}));
  EXPECT_EQ(info.streak_longest, 2);
  EXPECT_EQ(info.streak_attempts, 4);
  EXPECT_EQ(info.streak_successes, 3);
  info.best_counter = info.best_count = info.best_value = 0;
  info.CountBest(-1);
  EXPECT_EQ(info.best_count, 1);
  EXPECT_EQ(info.best_value, 3);  // negative: the character number
  info.CountBest(42);
  EXPECT_EQ(info.best_value, 42);
}

TEST_F(RouteQueries, ANewMatchClearsTheRouteAndTotalsAndOnRequestTheWins) {
  CBtlPcInfo& info = BtlState().BtlPcInfo[1];
  info.route_index = 2;
  info.round_total = 4;
  info.match_total = 9;
  info.win_count = 3;
  // The argument decides only about the wins: 0 keeps them, 1 clears them too.
  info.ResetMatch(0);
  EXPECT_EQ(info.stage_route.loaded, 0);
  EXPECT_EQ(info.stage_route.count, 0);
  EXPECT_EQ(info.route_index, 0);
  EXPECT_EQ(info.round_total, 0);
  EXPECT_EQ(info.match_total, 0);
  EXPECT_EQ(info.win_count, 3);
  EXPECT_EQ(info.chara_no, 3);  // the character stays
  info.ResetMatch(1);
  EXPECT_EQ(info.win_count, 0);
}

TEST_F(RouteQueries, BetweenMatchesTheRouteAndCharacterStay) {
  CBtlPcInfo& info = BtlState().BtlPcInfo[1];
  info.route_index = 2;
  info.match_total = 9;
  info.total_score = 1234;
  info.stage_scores[3] = 50;
  info.round_history[7] = 1;
  // Unlike ResetMatch, this keeps the route and the place in it while clearing scores, totals and
  // round history.
  info.ClearForNextMatch();
  EXPECT_EQ(info.match_total, 0);
  EXPECT_EQ(info.total_score, 0);
  EXPECT_EQ(info.stage_scores[3], 0);
  EXPECT_EQ(info.round_history[7], 0);
  EXPECT_EQ(info.route_index, 2);
  EXPECT_EQ(info.stage_route.count, 5);
  EXPECT_EQ(info.chara_no, 3);
}

TEST_F(RouteQueries, TalkModeByFlagAndTheCharactersEntry) {
  const CBtlCharaTable saved = BtlCharaTable();
  // Four entries are just enough for character 3 to have one, which leaves 9 outside the table.
  BtlCharaTable().entries.assign(4, CBtlCharaTable::Entry{});
  BtlCharaTable().entries[3].cpart_flag = 1;
  EXPECT_EQ(CurrentChara_GetTalkMode(1), 2);
  EXPECT_EQ(CurrentChara_GetTalkMode(0), 1);
  BtlCharaTable().entries[3].cpart_flag = 0;
  EXPECT_EQ(CurrentChara_GetTalkMode(0), 0);
  // A character the table lacks: no further talk.
  BtlState().BtlPcInfo[1].chara_no = 9;
  EXPECT_EQ(CurrentChara_GetTalkMode(0), 0);
  BtlState().BtlPcInfo[1].chara_no = -1;
  EXPECT_EQ(CurrentChara_GetTalkMode(0), 0);
  // A set flag gives 2 without needing a valid character; the entry's cpart_flag decides only when
  // the flag is 0.
  EXPECT_EQ(CurrentChara_GetTalkMode(1), 2);
  BtlCharaTable() = saved;
}

TEST(GameModeQuery, PlayerIdOfTheCurrentUsersEntry) {
  BtlPlayerTable table;
  table.entries = {{"first", 11}, {"second", 22}, {"third", 33}};
  // Slots count from 0, so 2 picks the third entry.
  table.slot[0] = 2;
  BtlInfo_SetPlayerId(table);
  EXPECT_EQ(BtlInfo_GetPlayerId(), 33);
  table.slot[0] = 1;  // the second byte names the slot
  table.slot[1] = 0;
  BtlInfo_SetPlayerId(table);
  EXPECT_EQ(BtlInfo_GetPlayerId(), 11);
  // A slot past the table keeps the word.
  table.slot[1] = 7;
  BtlInfo_SetPlayerId(table);
  EXPECT_EQ(BtlInfo_GetPlayerId(), 11);
}

TEST(GameModeQuery, AutoBattleFlags) {
  AutoBattleSelection record;
  record.colors[3] = 5;
  record.stage = 7;
  // A chosen colour and stage are plain values; only the random flags count.
  EXPECT_FALSE(AutoBattleFlags_Any(record));
  record.random_stage = 1;
  EXPECT_TRUE(AutoBattleFlags_Any(record));
  // Cleared so that the character flag alone has to give the next true result.
  record.random_stage = 0;
  record.random_chara[11] = 1;
  EXPECT_TRUE(AutoBattleFlags_Any(record));
}

}  // namespace
