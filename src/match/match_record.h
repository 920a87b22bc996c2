// Public header of src/match (namespace match): what a battle's rounds and
// decided matches write into the records above the battle.
//
// The battle records a decided match once (battle/battle_round.h) and keeps
// what it asks of the players' records for the match flow: after each
// battle step the frame calls RecordBattleResults, which takes the rounds
// that ended and the decided match and writes them into the save data's
// round bookkeeping (save/play_records.h), the sides' profile slots
// (save/player_result.h: match counts, session counters, ratings), the
// online match's outcome for the network exchange (online/net_result.h) and
// the arcade result records of score attack, time attack and survival. Game
// thread only.
#pragma once

#include <cstdint>

namespace battle {
class BattleView;
struct BtlCarriedRecords;
}  // namespace battle

namespace match {

// Takes what the battle left since the last call and records it: the
// battle's view is read, and the records it carries to the next match
// (the same battle's) take the match's play points and its new-record
// mark. Returns 1 when a decided match was recorded, else 0.
int32_t RecordBattleResults(const battle::BattleView& battle, battle::BtlCarriedRecords& carried);

// Keeps the play record's versus stopwatch running while an offline
// versus match is played here (`battle_on_screen`: the battle scene is the
// current one); a replay watched, an online match and a challenger's match
// in a single-play run (whose side's stopwatch runs already) are not.
void FollowVersusPlayTime(const battle::BattleView& battle, bool battle_on_screen);

// The arcade result record of `side` for `kind` (0 score attack, 1 time
// attack, 2 survival) from the side's battle information (its team record
// as the battle carries it): the character's
// best in the side's profile slot is replaced when beaten (score: a higher
// sort key; time: a shorter cleared run, only when the run was cleared;
// survival: more wins), the mode is marked played with the character, and
// the overall best over characters 0 to 38 follows. True when a best was
// replaced; nothing is stored when the slot holds no profile.
bool AcResult_ComputeRecord(const battle::BtlCarriedRecords& carried, int32_t side, int32_t kind);

}  // namespace match
