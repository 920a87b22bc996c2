// Public header of src/online (namespace online): a room's sets. The two
// seated players fight until one has won as many battles as the room's
// set length asks; the rotation rule then says which of them gives up the
// seat. While members wait, a player who takes too long to get ready is
// warned and then loses the seat.
//
// Plain functions over the member information entries and the member
// order; the room layer sends what they decide. No locks, no state.
#pragma once

#include <cstdint>
#include <functional>

#include "online/room_messages.h"
#include "online/room_order.h"

namespace online {

// The last battle as a player reported it.
inline constexpr int32_t kBattlePlayer1Won = 0;
inline constexpr int32_t kBattlePlayer2Won = 1;
inline constexpr int32_t kBattleDraw = -1;

// Set outcomes: who leads once the set is scored.
inline constexpr int32_t kSetPlayer1Leads = 1;
inline constexpr int32_t kSetPlayer2Leads = 2;
inline constexpr int32_t kSetLevel = 3;

// Wins a set asks for by its length code: 1..9 give code + 1, 10 no limit,
// any other code 0 (every result ends the set).
int32_t SetTarget(int32_t length_code);
// Idle limit in frames by its code (1..8); 0 for none.
int32_t IdleLimitFrames(int32_t code);

// Counts one battle into both players' numbers (a count of -1 stays -1)
// and their set wins and losses: the last result kind (1 player 1 won,
// 2 player 2 won, 3 a draw). The order's highest set win count follows and
// its set-end mark clears.
int32_t CountBattleResult(int32_t result, NetRoomMemberInfo& player1, NetRoomMemberInfo& player2,
                          RoomMemberOrder& order);
// 1, 2 or 3 by the players' set wins.
int32_t ScoreSet(const NetRoomMemberInfo& player1, const NetRoomMemberInfo& player2);
bool SetIsOver(const RoomMemberOrder& order, int32_t length_code);

// The side marks of the rotation rule (0 loser leaves, 1 winner leaves,
// 2 nobody, 3 both, 4 one by the draw) for a set outcome; `draw` gives 0
// or 1 for rule 4.
void ComputeSideMarks(int32_t rule, int32_t outcome, const std::function<int32_t()>& draw, uint8_t marks[2]);

// The owner's idle clock for one frame. `levels` are the nine slots'
// warning levels; `rotate(side)` hands an idle player's seat on and says
// whether it ran. Returns true when a level changed (the levels are to be
// sent); *timed_out when a player lost its seat this frame.
bool StepIdleClock(RoomMemberOrder& order, int32_t (&levels)[kRoomSlots], int32_t limit_code,
                   const std::function<bool(int32_t side)>& rotate, bool* timed_out);

}  // namespace online
