/*
 * Keeps score of a set and decides who gives up a seat. CountBattleResult updates both players and
 * the order's highest win count, SetIsOver compares that count with SetTarget, and
 * ComputeSideMarks turns an outcome such as ScoreSet's into the sides that leave. StepIdleClock
 * works apart from these, counting frames per side and keeping its state in the order and the
 * caller's levels.
 */
#include "online/room_sets.h"

#include <algorithm>
#include <limits>

namespace online {
namespace {

void Bump(int32_t& v) {
  if (v != -1) ++v;
}

void CountPlayer(NetRoomMemberInfo& e, bool won) {
  Bump(e.battles);
  if (won) {
    Bump(e.wins);
    ++e.win_streak;
  } else {
    // A draw comes through here for both players, so it ends both streaks.
    e.win_streak = 0;
  }
  Bump(e.set_battles);
}

}  // namespace

int32_t SetTarget(int32_t code) {
  if (code >= 1 && code <= 9) return code + 1;
  // The largest int stands for no limit, since SetIsOver tests with >=; the 0 below is met at
  // once.
  if (code == 10) return std::numeric_limits<int32_t>::max();
  return 0;
}

int32_t IdleLimitFrames(int32_t code) {
  static constexpr int32_t kLimits[8] = {600, 900, 1800, 2700, 3600, 5400, 7200, 10800};
  return code >= 1 && code <= 8 ? kLimits[code - 1] : 0;
}

int32_t CountBattleResult(int32_t result, NetRoomMemberInfo& p1, NetRoomMemberInfo& p2, RoomMemberOrder& order) {
  int32_t kind = 3;
  if (result == kBattleDraw) {
    CountPlayer(p1, false);
    CountPlayer(p2, false);
  } else {
    const bool first = result == kBattlePlayer1Won;
    kind = first ? 1 : 2;
    NetRoomMemberInfo& winner = first ? p1 : p2;
    NetRoomMemberInfo& loser = first ? p2 : p1;
    CountPlayer(winner, true);
    CountPlayer(loser, false);
    ++winner.set_wins;
    ++loser.set_losses;
  }
  order.set_highest_set_wins(std::max(p1.set_wins, p2.set_wins));
  order.set_set_end(false);
  return kind;
}

int32_t ScoreSet(const NetRoomMemberInfo& p1, const NetRoomMemberInfo& p2) {
  // As unsigned numbers, a set_wins of -1 ranks above every count from 0 up.
  const uint32_t a = static_cast<uint32_t>(p1.set_wins);
  const uint32_t b = static_cast<uint32_t>(p2.set_wins);
  return a > b ? kSetPlayer1Leads : a < b ? kSetPlayer2Leads : kSetLevel;
}

bool SetIsOver(const RoomMemberOrder& order, int32_t length_code) {
  return order.highest_set_wins() >= SetTarget(length_code);
}

void ComputeSideMarks(int32_t rule, int32_t outcome, const std::function<int32_t()>& draw, uint8_t marks[2]) {
  marks[0] = marks[1] = 0;
  if (rule == 2) return;
  // Comes after rule 2, which marks nobody even on a level set.
  if (outcome == kSetLevel || rule == 3) {
    marks[0] = marks[1] = 1;
    return;
  }
  if (rule == 0) {
    if (outcome == kSetPlayer1Leads) marks[1] = 1;
    if (outcome == kSetPlayer2Leads) marks[0] = 1;
  } else if (rule == 1) {
    if (outcome == kSetPlayer1Leads) marks[0] = 1;
    if (outcome == kSetPlayer2Leads) marks[1] = 1;
  } else if (rule == 4) {
    marks[(draw ? draw() : 0) == 0 ? 0 : 1] = 1;
  }
}

bool StepIdleClock(RoomMemberOrder& order, int32_t (&levels)[kRoomSlots], int32_t limit_code,
                   const std::function<bool(int32_t side)>& rotate, bool* timed_out) {
  *timed_out = false;
  bool nobody_waits = order.count() <= 2;
  if (!nobody_waits) {
    // The first two in the order are seated; a member from index 2 on counts as waiting only while
    // rest is 0.
    nobody_waits = true;
    for (int32_t k = 2; k < order.count(); ++k) nobody_waits = nobody_waits && order.rest(k) != 0;
  }
  if (nobody_waits) {
    order.set_idle(0, 0);
    order.set_idle(1, 0);
    for (int32_t& l : levels) l = 0;
    return false;
  }
  const int32_t limit = IdleLimitFrames(limit_code);
  if (limit == 0) return false;
  bool changed = false;
  for (int32_t side = 0; side < 2; ++side) {
    if (order.side_flag(side)) {
      order.set_idle(side, 0);
      continue;
    }
    order.set_idle(side, order.idle(side) + 1);
    if (order.idle(side) != limit) continue;
    if (rotate) rotate(side);
    order.set_idle(side, 0);
    // Read after rotate, so the level cleared is that of whoever holds the seat now.
    const uint16_t slot = order.player(side);
    if (slot < kRoomSlots) {
      levels[slot] = 0;
      *timed_out = true;
      changed = true;
    }
  }
  for (int32_t side = 0; side < 2; ++side) {
    const uint16_t slot = order.player(side);
    if (slot >= kRoomSlots) continue;
    // With a limit of 900, level 1 starts at idle 301 (599 left) and level 2 at 601 (299 left).
    const uint32_t remaining = static_cast<uint32_t>(limit) - static_cast<uint32_t>(order.idle(side));
    const int32_t level = remaining < 300 ? 2 : remaining < 600 ? 1 : 0;
    if (levels[slot] != level) {
      levels[slot] = level;
      changed = true;
    }
  }
  return changed;
}

}  // namespace online
