// Who sits where in a room: joins, leaves, rests, rotations after a set,
// seat swaps and the select keys drawn when both players are ready.
#include "online/room_order.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace online {
namespace {

std::vector<uint16_t> Order(const RoomMemberOrder& o) {
  std::vector<uint16_t> v;
  for (int32_t k = 0; k < o.count(); ++k) v.push_back(o.At(k));
  return v;
}

const RoomMemberOrder::LinkGone kNoneGone = [](uint16_t) { return false; };

TEST(RoomMemberOrder, MembersQueueInJoinOrderAndLookUpTwoSeatsForACountOfOne) {
  RoomMemberOrder o;
  EXPECT_TRUE(o.Add(4, kNoneGone));
  EXPECT_FALSE(o.Add(4, kNoneGone));
  EXPECT_EQ(o.PositionOf(4), 0);
  EXPECT_TRUE(o.Add(2, kNoneGone));
  EXPECT_TRUE(o.Add(7, kNoneGone));
  EXPECT_EQ(Order(o), (std::vector<uint16_t>{4, 2, 7}));
  EXPECT_EQ(o.SideOf(2), 1);
  EXPECT_EQ(o.SideOf(7), -1);
  EXPECT_EQ(o.PositionOf(9), -1);
}

TEST(RoomMemberOrder, AJoinIntoARoomWithOnlyPlayerTwoSeatedTakesSeatOne) {
  RoomMemberOrder o;
  o.Add(0, kNoneGone);
  o.Add(1, kNoneGone);
  // Player 1 leaves a room of two: the seat stays empty, player 2 stays.
  EXPECT_EQ(o.Remove(0, kNoneGone), 0);
  EXPECT_EQ(o.count(), 1);
  EXPECT_EQ(o.At(0), kRoomNoSlot);
  EXPECT_EQ(o.PositionOf(1), 1);
  o.Add(3, kNoneGone);
  EXPECT_EQ(o.count(), 2);
  EXPECT_EQ(o.PositionOf(3), 0);
  EXPECT_EQ(o.PositionOf(1), 1);
}

TEST(RoomMemberOrder, ALeavingPlayerIsReplacedByTheFirstWaitingMemberNotResting) {
  RoomMemberOrder o;
  for (uint16_t s : {0, 1, 2, 3}) o.Add(s, kNoneGone);
  o.ToggleRest(2, kNoneGone);
  EXPECT_EQ(o.Remove(1, kNoneGone), 1);
  // Member 3 takes seat 2; the resting member 2 keeps waiting.
  EXPECT_EQ(Order(o), (std::vector<uint16_t>{0, 3, 2}));
  // A waiting member leaves: -1.
  EXPECT_EQ(o.Remove(2, kNoneGone), -1);
  EXPECT_EQ(o.Remove(2, kNoneGone), -2);
  EXPECT_EQ(Order(o), (std::vector<uint16_t>{0, 3}));
}

TEST(RoomMemberOrder, ALostPlayerIsReplacedEvenByARestingMember) {
  RoomMemberOrder o;
  for (uint16_t s : {0, 1, 2}) o.Add(s, kNoneGone);
  o.ToggleRest(2, kNoneGone);
  const RoomMemberOrder::LinkGone gone = [](uint16_t s) { return s == 1; };
  o.Remove(1, gone);
  EXPECT_EQ(Order(o), (std::vector<uint16_t>{0, 2}));
}

TEST(RoomMemberOrder, ANewcomerPassesRestingMembersButNeverIntoASeat) {
  RoomMemberOrder o;
  for (uint16_t s : {0, 1, 2, 3}) o.Add(s, kNoneGone);
  o.ToggleRest(2, kNoneGone);
  o.ToggleRest(3, kNoneGone);
  o.Add(4, kNoneGone);
  EXPECT_EQ(Order(o), (std::vector<uint16_t>{0, 1, 4, 2, 3}));
  EXPECT_EQ(o.second_count(), 2);
  EXPECT_EQ(o.second(0), 2);
  EXPECT_EQ(o.second(1), 3);
}

TEST(RoomMemberOrder, ARestingPlayerGivesUpItsSeatWhenSomeoneWaitsWhoDoesNotRest) {
  RoomMemberOrder o;
  o.Add(0, kNoneGone);
  o.Add(1, kNoneGone);
  o.ToggleRest(0, kNoneGone);
  o.ToggleRest(1, kNoneGone);
  EXPECT_EQ(Order(o), (std::vector<uint16_t>{0, 1}));
  // Only one player per call, player 1 first.
  o.Add(5, kNoneGone);
  EXPECT_EQ(Order(o), (std::vector<uint16_t>{5, 1, 0}));
}

TEST(RoomMemberOrder, RotationAfterASetFollowsTheSideMarksAndOnlyOnceTheSetIsOver) {
  RoomMemberOrder o;
  for (uint16_t s : {0, 1, 2, 3}) o.Add(s, kNoneGone);
  o.set_set_end(false);
  o.set_side_marks(0, 1);
  EXPECT_FALSE(o.RotatePlayers(-1, 0, kNoneGone));
  o.set_set_end(true);
  // Without a pending rotation the side marks do nothing.
  EXPECT_FALSE(o.RotatePlayers(-1, 0, kNoneGone));
  o.set_rotation_pending(1);
  EXPECT_TRUE(o.RotatePlayers(-1, 0, kNoneGone));
  EXPECT_EQ(Order(o), (std::vector<uint16_t>{0, 2, 3, 1}));
  EXPECT_EQ(o.rotation_pending(), 0);
}

TEST(RoomMemberOrder, TheSetsInARowLimitReplacesAPlayerEvenAfterWinning) {
  RoomMemberOrder o;
  for (uint16_t s : {0, 1, 2}) o.Add(s, kNoneGone);
  o.CountSides(2);
  o.CountSides(2);
  // Both have played two sets in a row: both give up their seats.
  EXPECT_TRUE(o.RotatePlayers(0, 2, kNoneGone));
  EXPECT_EQ(o.At(0), 2);
  EXPECT_NE(o.At(1), 1);
  EXPECT_EQ(o.side_count(0), 0);
}

TEST(RoomMemberOrder, SelectKeysAreNeverZeroNorOneOfTheLastSixteen) {
  RoomMemberOrder o;
  o.Seed(12345);
  o.Add(0, kNoneGone);
  o.Add(1, kNoneGone);
  for (int round = 0; round < 300; ++round) {
    std::set<uint32_t> history;
    for (int32_t i = 0; i < kSelectKeyHistory; ++i) history.insert(o.key_history(i));
    ASSERT_TRUE(o.SetSideReady(0, true));
    ASSERT_TRUE(o.SetSideReady(1, true));
    EXPECT_NE(o.select_key(), 0u);
    EXPECT_EQ(history.count(o.select_key()), 0u) << "round " << round;
    // Both ready: nothing more changes until a flag is cleared.
    EXPECT_FALSE(o.SetSideReady(0, false));
    o.clear_side_flag(0);
    o.clear_side_flag(1);
  }
  // A source that keeps giving the same values: 0 becomes 1, and a key
  // seen lately is stepped past.
  uint32_t raw = 0;
  o.set_draw([&raw] { return raw; });
  std::vector<uint32_t> keys;
  for (int round = 0; round < 4; ++round) {
    o.SetSideReady(0, true);
    o.SetSideReady(1, true);
    keys.push_back(o.select_key());
    o.clear_side_flag(0);
    o.clear_side_flag(1);
  }
  EXPECT_EQ(keys, (std::vector<uint32_t>{1, 2, 3, 4}));
  // A waiting member has no side to mark.
  o.Add(2, kNoneGone);
  EXPECT_FALSE(o.SetSideReady(2, true));
}

TEST(RoomMemberOrder, TheRoomStatusCarriesTheOrderBothWays) {
  RoomMemberOrder a;
  for (uint16_t s : {3, 1, 4}) a.Add(s, kNoneGone);
  a.ToggleRest(4, kNoneGone);
  a.SetSideReady(3, true);
  a.SetPositionState(1, true, false, false);
  RoomStatusMessage m;
  a.Write(m);
  RoomMemberOrder b;
  b.Read(m);
  EXPECT_EQ(Order(b), Order(a));
  EXPECT_TRUE(b.side_flag(0));
  EXPECT_EQ(b.state(1), kPositionPlaying);
  EXPECT_TRUE(b.IsBattleStatePresent());
  EXPECT_EQ(b.second(0), 4);
}

}  // namespace
}  // namespace online
