/*
 * Passes the battle preparation's calls on to the tutorial code, which starts the lesson and
 * supplies its stage and music.
 */
#include "app/lesson_stage_panel.h"

#include "tutorial/lesson_battle_setup.h"
#include "tutorial/tutorial_menu.h"
#include "tutorial/tutorial_menu_lesson.h"

namespace app {

void LessonMenuBattleStart::Begin() {
  tutorial::TutorialLesson_Begin();
  tutorial::Tutorial_SetupBattle(lessons_, 1);
}

bool LessonMenuBattleStart::StageAndMusic(int32_t* stage, int32_t* music) {
  const tutorial::LessonStageChoice& choice = tutorial::TutorialMenu_StageChoice();
  if (choice.stage < 0 && choice.music == 0) return false;
  // Stage -1 with music 5 leaves the caller's stage alone; stage 3 with music 0 writes both.
  if (choice.stage >= 0) *stage = choice.stage;
  *music = choice.music;
  return true;
}

}  // namespace app
