// The score bonus rows: after a won round of the score attack mode, the
// result scene lists the round's bonuses one row after another (each slides
// in from the left over 20 frames, 14 frames after the one before), then a
// separator bar and the total. The round finish sequence builds the list
// and adds the total to the winner's score while the list is active, and
// moves on once the list is done (300 frames after it started).
//
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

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
// The list for the winning side's six bonus values (bonus 1 to bonus 6 in
// order) when the bonus applies: the list is cleared (done, inactive), and
// with `applies` the rows are built, the list becomes active and not done,
// and 1 is returned; else 0.
int32_t BuildStageResultList(bool applies, const int32_t bonus[6]);
// The sum of the six bonus values.
int64_t ScoreBonus_Total(const int32_t bonus[6]);
// One frame of the result scene: the rows count their delays down and then
// their timers up; a bonus or total row that reaches 8 frames plays its
// sound. Done once 300 frames have passed.
void ScoreBonus_Update();
void ScoreBonus_Draw();
// Done, inactive, counters 0.
void ScoreBonus_Stop();
// Not done, inactive, frame count 0.
void ScoreBonus_Reset();

// How a row is drawn this frame: x and alpha of its slide-in.
struct ScoreBonusRowLook {
  int32_t x = 0;
  int32_t alpha = 0;
};
ScoreBonusRowLook ScoreBonus_RowLook(int32_t timer);
// The nine digit places of an amount, highest place first (the amount is
// shown times 100), and how many of the leading places are grey leading
// zeros.
struct ScoreBonusDigits {
  char places[9] = {};
  int32_t grey = 0;
};
ScoreBonusDigits ScoreBonus_Digits(int32_t amount);
