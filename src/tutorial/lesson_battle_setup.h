// src/tutorial (namespace tutorial): a lesson's battle. A lesson is fought
// in an ordinary battle whose fighters come from the lesson entry instead
// of a select screen: the player's fighter (the lesson's in the tutorial,
// the chosen character in a challenge) against the lesson's enemy, the
// opponent in a free colour of its side, under the lesson's own AI file
// when it brings one.
//
// The selection records and the CPU slots belong to the layers above (the
// select, the CPU opponent): whoever starts a lesson's battle hands in the
// host that writes them (the shell builds the select's once and gives it
// to the screens that start lessons). Game thread.
#pragma once

#include <cstdint>
#include <vector>

namespace tutorial {

class TutorialBattleHost {
 public:
  virtual ~TutorialBattleHost() = default;
  // The selection record of `slot` (0, 1 the sides' picks; 2, 3 their
  // partners): its character (-1 unused) and colour.
  virtual int32_t SelectionChara(int32_t slot) = 0;
  virtual int32_t SelectionColor(int32_t slot) = 0;
  // Writes the record: who controls it (0 a player, 1 the computer), its
  // colour, character and side; input 0.
  virtual void SetSelection(int32_t slot, int32_t kind, int32_t color, int32_t chara, int32_t team) = 0;
  // A colour of `side` no other side wears, `wanted` when it is free.
  virtual int32_t PickFreeColor(int32_t side, int32_t wanted) = 0;
  // The record's character and colour where they stand (who controls it
  // and its side kept): a pick changed outside the select, which the battle
  // preparation then loads.
  virtual void SetSelectionPick(int32_t slot, int32_t chara, int32_t color) = 0;
  // `wanted` for `chara` when it does not look like `taken_color` on
  // `taken_chara`, else the next colour that does not.
  virtual int32_t ResolveFreeColor(int32_t taken_chara, int32_t taken_color, int32_t chara, int32_t wanted) = 0;
  // The opponent's CPU slot plays this AI text.
  virtual void LoadOpponentAi(const std::vector<uint8_t>& text) = 0;
  // The fighters are loaded anew: the battle preparation scene.
  virtual void GoToBattlePreparation() = 0;
};

// What the set-up asks of the battle.
inline constexpr int32_t kLessonSetupKeep = 0;         // the round restarts with the same fighters
inline constexpr int32_t kLessonSetupReload = 1;       // the fighters are loaded again
inline constexpr int32_t kLessonSetupLessonAi = 255;   // the lesson's own AI file into the opponent
inline constexpr int32_t kLessonSetupCommonAi = 254;   // the set's common AI file into the opponent

// Fills the selection records and the battle's per-player entries for the
// current lesson and tells what must be reloaded; `restart` 1 forces a
// reload (the lesson menu's start).
int32_t Tutorial_SetupBattle(TutorialBattleHost& host, int32_t restart);

}  // namespace tutorial
