// The lesson manager as the computer opponent sees it: the current lesson
// entry's orders to the opponent (its stance, whether it guards, its
// recoveries), the dummy control words a lesson's stance is written into,
// and the step the lesson is at, which lesson AI files ask for.
//
// The lessons themselves (lesson sets, steps, talks, recording) are not
// built yet: until they are, no lesson entry is current and only tests set
// one. Game thread only.
#pragma once

#include <cstdint>

namespace training {

// The orders of one lesson entry to the computer opponent: "enemytype" (1
// jump, 2 crouch, 11 to 15 and 19 a CPU level, 255 keep the control words,
// else stand), "enemyguard" (2 by the stance's posture, 3 half the time)
// and the recoveries (as the training recovery settings).
struct TutorialLessonEntry {
  int32_t enemytype = 0;
  int32_t enemyguard = 0;
  int32_t recover_air = 0;
  int32_t recover_ground = 0;
  int32_t recover_emergency = 0;
};

// The opponent's control words a lesson's stance gives: command (-1 none),
// stick, buttons, guard flag.
struct TutorialDummyControl {
  int32_t command = -1;
  int32_t stick = 0;
  int32_t buttons = 0;
  int32_t guard = 0;
};

class CTutorialManager {
 public:
  // Clears the lesson state: no current entry, the first step. The dummy
  // control words are kept (a new lesson's stance rewrites them).
  void Reset();

  // The current lesson entry; null when no lesson runs.
  const TutorialLessonEntry* GetCurrentEntry() const { return hasEntry_ ? &entry_ : nullptr; }
  // The lesson code makes an entry current (null: none).
  void SetCurrentEntry(const TutorialLessonEntry* entry);

  // The step item the lesson is at (0 after a reset): the skill position
  // lesson AI files read through BCom.Tutorial_GetSkillPos.
  uint32_t GetSkillPos() const { return stepIndex_; }
  void SetStepIndex(uint32_t step) { stepIndex_ = step; }

  TutorialDummyControl dummyControl;

 private:
  TutorialLessonEntry entry_;
  bool hasEntry_ = false;
  uint32_t stepIndex_ = 0;
};

// The one manager of the program.
CTutorialManager& TutorialManager();

// Ends every lesson: the manager back to no lesson (a battle left for any
// scene but the talk and the battle preparation, the tutorial left for
// training). The lesson sets' loaded data joins it with the lessons.
void Tutorial_ResetAll();

}  // namespace training
