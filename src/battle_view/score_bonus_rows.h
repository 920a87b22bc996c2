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
#include <vector>

#include "battle/score_bonus_list.h"
#include "gfx/dx_texture.h"

namespace battle_view {

// The system sheet the heading and the separator are cut from, loaded the
// first time a list shows and released with the battle's resources.
// Without it those rows are left out: a plain white quad in their place
// reads as a fault, not a design.
inline constexpr const char* kSystemSpriteSheetPath = "./grpdat/System/sys_sprite00";
class ScoreBonusSheet {
 public:
  ScoreBonusSheet() = default;
  ScoreBonusSheet(const ScoreBonusSheet&) = delete;
  ScoreBonusSheet& operator=(const ScoreBonusSheet&) = delete;
  ~ScoreBonusSheet() = default;  // the device owns what is left at exit
  gfx::DxTexHandle Get();
  void Release();

 private:
  gfx::DxTexHandle texture_ = nullptr;
  bool tried_ = false;
};

// The list itself and its steps are the battle's (battle/score_bonus_list.h);
// this draws it.
void ScoreBonus_Draw(ScoreBonusSheet& sheet);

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
// The rows drawn as cells of the system sheet ("grpdat/System/sys_sprite00"):
// the heading row (kind 1, its 128 x 40 cell at (0, 216)) and the separator
// bar (kind 8, stretched from the 24 x 24 cell at (0, 120)), each with its
// place on screen and colour.
struct ScoreBonusCell {
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t u = 0, v = 0, uw = 0, vh = 0;
  uint32_t colour = 0;
};
std::vector<ScoreBonusCell> ScoreBonus_Cells(const battle::ScoreBonusList& list);

}  // namespace battle_view
