#include "tutorial/lesson_battle_setup.h"

#include "battle/battle_state.h"
#include "core/battle_setting.h"
#include "tutorial/tutorial_manager.h"

namespace tutorial {

int32_t Tutorial_SetupBattle(TutorialBattleHost& host, int32_t restart) {
  CTutorialManager& m = TutorialManager();
  const CTutorialInfo_Item* lesson = m.GetCurrentLesson();
  const core::CBtlSetting& setting = BtlSetting(m.Battle());
  const int32_t side = setting.GetMainSide();
  const int32_t other = 1 - side;
  battle::CBtlPcInfo* entries = m.Battle().BtlPcInfo;
  // 1. The player's fighter: the lesson's in the tutorial, the chosen
  // character (in the colour it has) in a challenge.
  const bool tutorial = setting.GetGameMode() == 4;
  int32_t chara = 0;
  int32_t color = 0;
  if (tutorial) {
    chara = lesson != nullptr ? lesson->player : 0;
  } else {
    chara = m.chosenCharacter >= 0 ? m.chosenCharacter : 0;
    color = entries[side].colour;
  }
  // 2. The opponent, and whether its AI comes from the lesson set.
  const int32_t enemy = lesson != nullptr ? lesson->enemy : kDefaultLessonEnemy;
  const int32_t enemytype = lesson != nullptr ? lesson->enemytype : 0;
  const bool ai_setup = enemytype == kEnemyTypeOwnAi || m.previousEnemyType == kEnemyTypeOwnAi;
  m.previousEnemyType = enemytype;
  // 3.-5. The records; a changed fighter or colour loads the fighters anew.
  if (host.SelectionChara(side) != chara) restart = 1;
  host.SetSelection(side, 0, color, chara, side);
  const int32_t enemy_color = host.PickFreeColor(other, 0);
  if (host.SelectionChara(other) != enemy || host.SelectionColor(other) != enemy_color) restart = 1;
  host.SetSelection(other, 1, enemy_color, enemy, other);
  // No partners in a lesson.
  host.SetSelection(side + 2, 0, 0, -1, side);
  host.SetSelection(other + 2, 0, 0, -1, other);
  entries[other].chara_no = enemy;
  entries[other].colour = enemy_color;
  entries[side].chara_no = chara;
  entries[side].colour = color;
  if (restart != 0) return kLessonSetupReload;
  if (ai_setup) return enemytype == kEnemyTypeOwnAi || lesson == nullptr ? kLessonSetupLessonAi : kLessonSetupCommonAi;
  return kLessonSetupKeep;
}

}  // namespace tutorial
