/*
 * Runs the lesson launcher on behalf of the character select: Start fills in its settings before
 * starting it, Step updates it and turns its result into an answer, and Draw draws its fade with
 * the text ops.
 */
#include "tutorial/select_lessons.h"

#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu_lesson.h"

namespace tutorial {

namespace {

// Over the select and its panels.
constexpr int32_t kSelectLessonPriority = 999;
constexpr int32_t kPlayChallenges = 1;

}  // namespace

void SelectLessonLauncher::Start(int32_t chara) {
  // The challenges of the fighter chosen, fought with it.
  manager_.chosenCharacter = chara;
  launcher_.lesson_set = chara;
  launcher_.priority = kSelectLessonPriority;
  launcher_.play_kind = kPlayChallenges;
  launcher_.fade_kind = 0;
  launcher_.start_at_once = 0;
  launcher_.stage_panel = &stage_panel_;
  launcher_.Start();
}

int32_t SelectLessonLauncher::Step() {
  launcher_.Update();
  // The launcher is released in the same step that reports the choice or the cancel.
  switch (launcher_.result) {
    case 0: return kRunning;
    case 1:
      launcher_.Release(0);
      return kChosen;
    case 2:
      launcher_.Release(1);
      return kCancelled;
    default:
      launcher_.Release(0);
      return kRunning;
  }
}

void SelectLessonLauncher::Draw() { launcher_.DrawFade(text_); }

}  // namespace tutorial
