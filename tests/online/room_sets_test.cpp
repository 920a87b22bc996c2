// A room's sets: counting a battle, when a set ends, who gives up the seat
// and the idle clock that warns a slow player before taking the seat.
#include "online/room_sets.h"

#include <gtest/gtest.h>

#include <vector>

namespace online {
namespace {

// Stands in for the link check that Add and RotatePlayers take. It answers false for any slot, so
// no member counts as gone and seat changes in these tests come from the rules alone.
const RoomMemberOrder::LinkGone kNobodyLeft = [](uint16_t) { return false; };

TEST(RoomSets, ADrawCountsABattleForBothButNoSetWinsAndBreaksBothStreaks) {
  NetRoomMemberInfo a, b;
  // A fresh record holds -1 in battles and wins, which counting leaves alone, so both are set to 0
  // here to make them count. The streaks start above 0 so that the draw has something to break.
  a.battles = a.wins = b.battles = b.wins = 0;
  a.win_streak = 2;
  b.win_streak = 1;
  RoomMemberOrder order;
  EXPECT_EQ(CountBattleResult(kBattleDraw, a, b, order), 3);
  EXPECT_EQ(a.battles, 1);
  EXPECT_EQ(b.battles, 1);
  EXPECT_EQ(a.wins + b.wins, 0);
  EXPECT_EQ(a.set_wins + b.set_wins + a.set_losses + b.set_losses, 0);
  EXPECT_EQ(a.win_streak + b.win_streak, 0);
  EXPECT_FALSE(order.set_end());

  // The same records and order carry on from the draw: player 2's streak restarts from 0, so this
  // win makes it 1, not 2.
  EXPECT_EQ(CountBattleResult(kBattlePlayer2Won, a, b, order), 2);
  EXPECT_EQ(b.wins, 1);
  EXPECT_EQ(b.set_wins, 1);
  EXPECT_EQ(a.set_losses, 1);
  EXPECT_EQ(b.win_streak, 1);
  EXPECT_EQ(order.highest_set_wins(), 1);
  // Numbers not counted (-1) stay uncounted.
  NetRoomMemberInfo c, d;
  CountBattleResult(kBattlePlayer1Won, c, d, order);
  EXPECT_EQ(c.battles, -1);
  EXPECT_EQ(c.wins, -1);
  EXPECT_EQ(c.set_wins, 1);
}

TEST(RoomSets, TheSetLengthCodeGivesItsTarget) {
  struct Case {
    int32_t code;
    int32_t highest;
    bool over;
  };
  // Codes 1 and 9 end the set one win above the code, at 2 and 10. Code 10 has no end, even at a
  // million wins. Codes outside that range (0, 11, -1) count as over with no win at all.
  for (const Case& c : {Case{1, 1, false}, Case{1, 2, true}, Case{9, 10, true}, Case{9, 9, false},
                        Case{10, 1000000, false}, Case{0, 0, true}, Case{11, 0, true}, Case{-1, 0, true}}) {
    RoomMemberOrder order;
    order.set_highest_set_wins(c.highest);
    EXPECT_EQ(SetIsOver(order, c.code), c.over) << "code " << c.code << " highest " << c.highest;
  }
}

TEST(RoomSets, TheRotationRuleMarksWhoGivesUpTheSeat) {
  struct Case {
    int32_t rule, outcome, drawn;
    uint8_t m0, m1;
  };
  // Rule 0 marks the side that trails, or both when level; rule 1 marks the leader; rules 2 and 7
  // mark nobody; rule 3 marks both. In the rule 4 rows the mark falls on the side that was drawn.
  for (const Case& c : {Case{0, kSetPlayer1Leads, 0, 0, 1}, Case{0, kSetPlayer2Leads, 0, 1, 0},
                        Case{1, kSetPlayer1Leads, 0, 1, 0}, Case{1, kSetPlayer2Leads, 0, 0, 1},
                        Case{2, kSetLevel, 0, 0, 0}, Case{2, kSetPlayer1Leads, 0, 0, 0},
                        Case{3, kSetPlayer1Leads, 0, 1, 1}, Case{0, kSetLevel, 0, 1, 1},
                        Case{4, kSetPlayer1Leads, 1, 0, 1}, Case{4, kSetPlayer2Leads, 0, 1, 0},
                        Case{7, kSetPlayer1Leads, 0, 0, 0}}) {
    // No case expects 9, so a mark the function forgot to write would show, even where 0 is the
    // right answer.
    uint8_t marks[2] = {9, 9};
    ComputeSideMarks(c.rule, c.outcome, [&c] { return c.drawn; }, marks);
    EXPECT_EQ(marks[0], c.m0) << "rule " << c.rule << " outcome " << c.outcome;
    EXPECT_EQ(marks[1], c.m1) << "rule " << c.rule << " outcome " << c.outcome;
  }
}

TEST(RoomSets, AnIdlePlayerIsWarnedAtOneAndThreeHundredOneFramesAndLosesTheSeatAtTheLimit) {
  RoomMemberOrder order;
  // Slots 0 and 1 get the two seats and slot 2 waits. The third member matters, because the clock
  // runs only while somebody is waiting.
  for (uint16_t s : {0, 1, 2}) order.Add(s, kNobodyLeft);
  order.set_side_marks(0, 0);
  int32_t levels[kRoomSlots] = {};
  std::vector<int32_t> rotated;
  const auto rotate = [&](int32_t side) {
    rotated.push_back(side);
    return order.RotatePlayers(side, 0, kNobodyLeft);
  };
  // Player 2 is ready; player 1 idles.
  order.SetSideReady(1, true);
  std::vector<std::pair<int32_t, int32_t>> changes;  // frame, level of slot 0
  bool timed_out = false;
  // One call is one frame, and it returns true only when a warning level changes. The change is
  // stored before the timeout ends the loop, otherwise the third one, at frame 600, would be lost.
  for (int32_t frame = 1; frame <= 600; ++frame) {
    if (StepIdleClock(order, levels, 1, rotate, &timed_out)) changes.push_back({frame, levels[0]});
    if (timed_out) break;
    ASSERT_EQ(order.idle(1), 0) << "a ready player's clock stays at 0";
  }
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0], std::make_pair(1, 1));
  EXPECT_EQ(changes[1], std::make_pair(301, 2));
  EXPECT_EQ(changes[2].first, 600);
  EXPECT_TRUE(timed_out);
  EXPECT_EQ(rotated, (std::vector<int32_t>{0}));
  EXPECT_EQ(order.At(0), 2) << "the waiting member takes the idle player's seat";
  EXPECT_FALSE(order.side_flag(1)) << "new seats, new ready marks";

  // Nobody waiting: the clock does not run.
  RoomMemberOrder two;
  two.Add(0, kNobodyLeft);
  two.Add(1, kNobodyLeft);
  int32_t quiet[kRoomSlots] = {};
  // With only two members, one step leaves the clock at 0, where the same step with a third
  // waiting raised the first warning.
  EXPECT_FALSE(StepIdleClock(two, quiet, 1, rotate, &timed_out));
  EXPECT_EQ(two.idle(0), 0);
  // No limit code: no clock.
  EXPECT_FALSE(StepIdleClock(order, quiet, 0, rotate, &timed_out));
  EXPECT_FALSE(StepIdleClock(order, quiet, 9, rotate, &timed_out));
}

}  // namespace
}  // namespace online
