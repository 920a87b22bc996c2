// src/tutorial (namespace tutorial): the lesson launcher, the one object
// every way into a lesson set goes through (the tutorial menu scene, the
// challenge entries, the single-play menus and continue screens), and the
// lesson calls the tutorial menu scene makes.
//
// The lesson sets' files and the lesson menu are not built yet: the launcher
// passes its two load states with nothing to load, binds the (empty) set to
// the manager and then, unless it starts at once, opens the lesson menu,
// which reports that it is not built and stays open until cancel leaves it
// (result 2): the scene waits there.
// Game thread.
#pragma once

#include <cstdint>

namespace tutorial {

class CTutorialMenuLesson {
 public:
  // Set by the caller before Start.
  int32_t lesson_set = -1;  // -1 the common tutorial, -2 to -4 the hint sets, 0+ a character
  int32_t priority = 999;   // draw priority of its background and fades
  int32_t play_kind = 0;    // 0 lessons, 1 challenges, 2 hints
  int32_t fade_kind = 0;    // 0 none, 1 black cover, 2 dimmed menu backdrop
  uint8_t start_at_once = 0;  // no menu: the result is 1 once loading is done
  // The launcher's own words.
  int32_t state = 0;   // 0 idle, 1 start, 2 and 3 the two loads, 100 lesson menu open
  int32_t frames = 0;  // frames in the current state
  int32_t result = 0;  // 0 none yet, 1 a lesson was chosen, 2 the menu was left

  // Result 0, state 1.
  void Start();
  // One step a game frame.
  void Update();
  void DrawFade();
  // Back to idle; with `reset_all` every lesson ends too (Tutorial_ResetAll).
  void Release(int32_t reset_all);
  bool IsLoading() const { return state >= 1 && state <= 3; }
};
// The process's launcher.
CTutorialMenuLesson& LessonLauncher();

// Starts the selected lesson.
void TutorialLesson_Begin();
// Prepares the lesson's battle (`restart` 1 from the menu).
void Tutorial_SetupBattle(int32_t restart);
// The tutorial is left: every lesson ends.
void Tutorial_ReleaseOnExit();
// The battle's lesson timer word, set when the tutorial menu starts.
void SetLessonTimer(int32_t frames);
int32_t LessonTimer();

}  // namespace tutorial
