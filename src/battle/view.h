// Public header of src/battle (namespace battle), included by battle.h.
// The battle read, never written: what the drawing, the head-up display and
// the providers above the battle see of it. The battle hands its view to the
// presentation's calls that draw it; a screen holding a battle asks it for
// its view. A view names one battle, whichever record is current.
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BattleState;
struct BtlResultRecord;
struct PLAYER_DATA;

// Valid while the battle lives.
class BattleView {
 public:
  explicit BattleView(const BattleState& state) : state_(&state) {}
  // The side's fighter in play; null before the battle placed one.
  const PLAYER_DATA* Fighter(int32_t side) const;
  // The fighter's life; 0 without a fighter.
  int32_t Life(int32_t side) const;
  bool MatchOver() const;
  // The match's winner once the match is over; -1 before, or for a drawn
  // match.
  int32_t Winner() const;
  int32_t HoldKind() const;
  // A player's pause holds the battle.
  bool Paused() const;
  // Why the battle's network session is being left (11 matchmaking, 16 a
  // room; 0 it is not).
  int32_t LeaveReason() const;
  // The character table's number of the side's pick as the battle holds it
  // (negative: none), and the battle's music number.
  int32_t CharaNo(int32_t side) const;
  int32_t Music() const;
  bool Talking() const;
  const BtlResultRecord& Result() const;
  // The whole record, for the readers that have not been given a narrower
  // look yet.
  const BattleState& Record() const { return *state_; }

 private:
  const BattleState* state_;
};

}  // namespace battle
