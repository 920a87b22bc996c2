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

#include "battle/score_bonus_list.h"

namespace battle_view {

// The list itself and its steps are the battle's (battle/score_bonus_list.h);
// this draws it.
void ScoreBonus_Draw();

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

}  // namespace battle_view
