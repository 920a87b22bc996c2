// Public header of src/battle (namespace battle).
// The round outcome decisions: which sides have knocked-out fighters, who
// won the round and by how much, whether the round ended the match and how
// the battle goes on, which win mark each side gets, when the fighters are
// at rest, and the winners' result motions. The finish sequence
// (battle/battle_finish.h) asks them and writes their answers into the
// round-result record (battle/battle_result.h).
//
// A side's main fighter is its active fighter (Btl_GetActiveFighter). Of a
// fighter they read: its KO type (the first `ko_state` word: 0 standing,
// 1 an ordinary knock-out, higher a special one set by its scripts), its
// finisher value and finish value (the second and third words), its
// key-check byte (`work_byte_9`: while set the fighter's input is not read,
// so once the finish owns the fighters no pad or CPU moves them) and its
// round-flow bits (battle/hits/chara_calls.h: round end = its result pose is
// over).
//
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace battle {

struct CBtlStageEntry;
struct PLAYER_DATA;

inline constexpr int32_t kKoStateType = 0;
inline constexpr int32_t kKoStateFinisher = 1;
inline constexpr int32_t kKoStateFinish = 2;

// What one side brought to the end of the round.
struct BtlSideResult {
  int32_t chara = -1;
  int32_t fighters = 0;
  int32_t knocked_out = 0;
  int32_t finish_value = 0;
};
// One entry per side (at least two); also writes the record's side flags.
void BtlRound_CollectSideResults(std::vector<BtlSideResult>* list);
// The finish kind of this moment: 1 one side knocked out, 3 more than one,
// 4 a fighter's script set its finish value, 2 the round timer ran out
// (in training the timer starts again instead and the answer is 0), else 0.
int32_t BtlRound_DetectFinishKind();

// The standing main fighters' best life ratio decides; a tie is -1. Sets
// the perfect flag and the winner's life percent.
int32_t BtlRound_PickWinnerByLife();
// Decides the round for the record's finish kind: winner, characters, the
// main side's loss, and the match result (flag and code).
int32_t BtlRound_DecideWinner();
// The match result of the stored winner.
void BtlRound_DecideMatchResult();
// The wins in a row that end a versus session, by the settings' versus win
// limit: 2 → 3, 3 → 5, 4 → 8, 5 → 10; any other setting none (0).
int32_t GetVsWinLimit();
// The versus type setting's one-match session ("1 MATCH"): every decided
// versus match ends the session.
bool IsGameSettingFlagSet();

int32_t BtlRound_GetSideCharacter(int32_t side);
// Largest KO type among knocked-out main fighters, at least 1.
int32_t BtlRound_GetKoGrade();
// The finisher value of the first knocked-out main fighter, 0 without one.
int32_t BtlRound_GetFinisherValue();
// The KO type of the first fighter whose KO type is set, else 0.
int32_t Btl_IsKoFinishType();

// The winner's match-won flag: this win wins the match.
bool BtlRound_WinnerWinsMatch(int32_t side);
// A drawn round now decides the match as a draw (both sides one win short).
bool BtlRound_DrawEndsMatch();
bool BtlRound_IsMatchDecided();
// 0 next round, 1 the match is over, 2 over without a winner.
int32_t BtlRound_GetNextAction();
// The main side's route entry being fought (its route loaded and its
// position within it); null without one.
const CBtlStageEntry* BtlRound_CurrentRouteEntry(int32_t side);
// A route entry whose opponent kind is this one is an event stage: in the
// arcade (with the first arcade flag set) a round that decides its match ends
// into the event (a white fade, no KO call, no skip) instead of the usual
// finish, unless side 1 won (`kind` 1) under a set-up kind.
inline constexpr int32_t kRouteEntryEvent = 2;
bool BtlRound_IsArcadeEvent(int32_t kind);

// The round's win marks: 4 for a drawn time-up, 6 for a double KO, else 1
// to each side still short of the match; the winner's mark (3 perfect, 2 a
// special knock-out of the loser, 4 time up, else 1). Returns 1.
int32_t BtlRound_RecordWinMarks();

// Every main fighter's key-check byte (1 when `skip` is 0; with `skip`,
// knocked-out fighters are left alone and the others get 0); with `mark`,
// knocked-out fighters get the knocked-out-at-end bit. Returns 1.
int32_t Btl_SetAllKeyCheck(int32_t skip, int32_t mark);
// Main fighters still moving (or newly marked): the count.
int32_t Btl_MarkPlayersForResult();
bool BtlRound_AllKoMotionsDone();
int32_t BtlRound_CountStandingBusy();
// Starts the winners' result motions once every one of them can take one;
// the number handled, 0 while not yet possible.
int32_t BtlRound_StartResultMotions();

// The round-end bit of a fighter's round-flow bits.
bool BtlRound_ResultPoseDone(const PLAYER_DATA* fighter);

}  // namespace battle
