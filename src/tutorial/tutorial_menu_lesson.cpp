#include "tutorial/tutorial_menu_lesson.h"

#include "input/pad_input.h"
#include "scene/not_built.h"
#include "tutorial/tutorial_manager.h"

namespace tutorial {
namespace {

constexpr int32_t kMenuOpen = 100;

CTutorialMenuLesson g_launcher;
int32_t g_lesson_timer = 0;

}  // namespace

void CTutorialMenuLesson::Start() {
  result = 0;
  state = 1;
}

void CTutorialMenuLesson::Update() {
  switch (state) {
    case 1:
    case 2:
      // The set's two loads: no lesson set has files to load yet.
      ++state;
      break;
    case 3:
      TutorialManager().Reset();
      if (start_at_once != 0) {
        result = 1;
      } else {
        state = kMenuOpen;
        frames = 0;
      }
      break;
    case kMenuOpen: {
      scene::ReportNotBuiltOnce("TutorialMenu_Update");
      // The menu is not there to choose from, but it can be left: a fresh
      // cancel reports it left, as its back item would.
      input::CPadSnapshot snap;
      if (frames > 0 && snap.ReadAllPads() && snap.IsCancelPushed(1)) result = 2;
      break;
    }
    default:
      break;
  }
  ++frames;
}

void CTutorialMenuLesson::DrawFade() {}

void CTutorialMenuLesson::Release(int32_t reset_all) {
  state = 0;
  frames = 0;
  fade_kind = 0;
  if (reset_all != 0) Tutorial_ResetAll();
}

CTutorialMenuLesson& LessonLauncher() { return g_launcher; }

void TutorialLesson_Begin() { scene::ReportNotBuiltOnce("TutorialLesson_Begin"); }
void Tutorial_SetupBattle(int32_t) { scene::ReportNotBuiltOnce("Tutorial_SetupBattle"); }
void Tutorial_ReleaseOnExit() { Tutorial_ResetAll(); }

void SetLessonTimer(int32_t frames) { g_lesson_timer = frames; }
int32_t LessonTimer() { return g_lesson_timer; }

}  // namespace tutorial
