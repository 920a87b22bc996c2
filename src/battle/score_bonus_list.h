// Public header of src/battle (namespace battle).
// The score bonus rows of a won score-attack round: the list of the round's
// bonuses (each row starts 14 frames after the one before), a separator and
// the total. The round finish sequence builds the list when it reaches its
// stage-result state, adds the total to the winner's score while the list is
// active, steps it once per battle step and moves on once it is done (300
// frames after it started). The battle view draws it (score_bonus_rows.h).
//
// The list is battle state: the stage-result state moves on when the list is
// done, so a frame rolled back into that state must find the list as it was.
// It travels in the round result's block of the battle state image (the
// bonus values it shows travel with the sides' score fields). Game thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace battle {

inline constexpr int32_t kScoreBonusMaxRows = 10;

// Row kinds: 1 the heading picture, 2 to 7 the bonuses (life, time, combo,
// straight victory, perfect, finish), 8 the separator, 9 the total.
struct ScoreBonusRow {
  int32_t kind = 0;
  int32_t value = 0;
  int32_t delay = 0;  // frames before the row starts
  int32_t timer = 0;  // frames since it started
};

struct ScoreBonusList {
  int32_t rowsActive = 0;
  int32_t rowsDone = 0;
  int32_t rowFrames = 0;
  int32_t rowCount = 0;
  ScoreBonusRow rows[kScoreBonusMaxRows];
};

ScoreBonusList& ScoreBonus_Get();
// The rows apply to this round: a round that did not decide the match, won
// by side 0 or 1, in the score attack (game mode 0, single-play kind 2).
bool ScoreBonus_Applies();
// The list for the winning side's six bonus values (bonus 1 to bonus 6 in
// order): the list is cleared (done, inactive), and with `applies` the rows
// are built, the list becomes active and not done, and 1 is returned; else 0.
int32_t BuildStageResultList(bool applies, const int32_t bonus[6]);
// The same for the round just decided: ScoreBonus_Applies and the winner's
// round bonus record.
int32_t BuildStageResultList();
// The sum of the six bonus values.
int64_t ScoreBonus_Total(const int32_t bonus[6]);
// Adds the sum of the winner's six bonus values to its score.
void ScoreBonus_AddTotal();
// One step: the rows count their delays down and then their timers up; a
// bonus or total row that reaches 8 frames plays "normal_se" 152. Done once
// 300 frames have passed.
void ScoreBonus_Update();
// Done, inactive, counters 0.
void ScoreBonus_Stop();
// Not done, inactive, frame count 0.
void ScoreBonus_Reset();

// The list's part of the battle state image, big-endian: active, done, frame
// count, row count, then the ten rows' kind, value, delay and timer (176
// bytes). A load with a row count outside 0..10 refuses (returns 0) and
// changes nothing.
inline constexpr int32_t kScoreBonusImageSize = 16 + 16 * kScoreBonusMaxRows;
int32_t ScoreBonus_SaveState(uint8_t* out);
int32_t ScoreBonus_LoadState(const uint8_t* in);
// What a load would read from `available` bytes, changing nothing: 176, or
// 0 when it would refuse.
int32_t ScoreBonus_CheckState(const uint8_t* in, size_t available);

}  // namespace battle
