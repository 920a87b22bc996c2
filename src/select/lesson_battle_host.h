// src/select (namespace selection): the lessons' battle set-up writes the
// selection records, picks the opponent's free colour, loads a lesson's AI
// into the opponent's CPU slot and sends the game to the battle
// preparation through this host (tutorial/lesson_battle_setup.h). The
// shell builds one and hands it to the screens that start lessons. Game
// thread.
#pragma once

#include <cstdint>
#include <vector>

#include "select/select_colors.h"
#include "tutorial/lesson_battle_setup.h"
#include "tutorial/tutorial_menu.h"

namespace battle {
struct BattleState;
}  // namespace battle
namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace selection {

class LessonSelectionHost : public tutorial::TutorialBattleHost {
 public:
  // `rules`: the colour rules the opponent's free colour is picked by;
  // `battle`: the battle whose CPU slot takes the lesson's AI.
  LessonSelectionHost(SelectRules& rules, battle::BattleState& battle) : rules_(rules), battle_(battle) {}
  int32_t SelectionChara(int32_t slot) override;
  int32_t SelectionColor(int32_t slot) override;
  void SetSelection(int32_t slot, int32_t kind, int32_t color, int32_t chara, int32_t team) override;
  int32_t PickFreeColor(int32_t side, int32_t wanted) override;
  void SetSelectionPick(int32_t slot, int32_t chara, int32_t color) override;
  int32_t ResolveFreeColor(int32_t taken_chara, int32_t taken_color, int32_t chara, int32_t wanted) override;
  void LoadOpponentAi(const std::vector<uint8_t>& text) override;
  void GoToBattlePreparation() override;

 private:
  SelectRules& rules_;
  battle::BattleState& battle_;
};

// The lesson menus' stage and music choice on the select's stage and music
// panel, in its free layout (no time limit, cancel allowed), read from the
// players' pads as in the select. The shell builds one and hands it to the
// screens that open a lesson menu.
class LessonStageMusicPanel : public tutorial::LessonStagePanel {
 public:
  // The panel's ignore marks are those of `sysdata`.
  explicit LessonStageMusicPanel(save::sysdata::SysSaveData& sysdata) : sysdata_(sysdata) {}
  bool Open(int32_t stage, int32_t music, int32_t chara, int32_t priority) override;
  int32_t Step(int32_t* stage, int32_t* music) override;
  void Draw() override;
  void Release() override;
  void PlayMusic(int32_t music) override;

 private:
  save::sysdata::SysSaveData& sysdata_;
};

}  // namespace selection
