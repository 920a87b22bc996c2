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
struct BtlCarriedRecords;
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
  // The frames the network session delays the input by (never below 0).
  int32_t InputDelay() const;
  // The battle's replay mode (kReplayModeRecord, kReplayModePlayback or 0).
  int32_t ReplayMode() const;
  // The character table's number of the side's pick as the battle holds it
  // (negative: none), and the battle's music number.
  int32_t CharaNo(int32_t side) const;
  int32_t Music() const;
  bool Talking() const;
  const BtlResultRecord& Result() const;
  // The records the battle carries from one match to the next
  // (battle/battle_setup.h): the sides' team records, settings, the
  // choices made for the battle and the sides' names.
  const BtlCarriedRecords& Carried() const;
  // The battle is fought online, and its network kind (1 matchmaking, 2 a
  // room's battle; 0 offline).
  bool Online() const;
  int32_t NetworkKind() const;
  // A challenger's versus match (a player joined an arcade run).
  bool VersusChallenge() const;
  // The side's rating points as its last decided match left them.
  int32_t RatingPoints(int32_t side) const;
  // The whole record, for the readers that have not been given a narrower
  // look yet.
  const BattleState& Record() const { return *state_; }

 private:
  const BattleState* state_;
};

}  // namespace battle
