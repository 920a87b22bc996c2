// Public header of src/tutorial (namespace tutorial).
// The lesson select the character select opens in the lesson modes, once
// the fighter is chosen: started with that fighter, then stepped each frame
// until a lesson is chosen or the player backs out. The select takes one at
// construction (select/chara_select.h). Game thread only.
#pragma once

#include <cstdint>

namespace tutorial {

class SelectLessons {
 public:
  virtual ~SelectLessons() = default;
  static constexpr int32_t kRunning = 0;
  static constexpr int32_t kChosen = 1;
  static constexpr int32_t kCancelled = 2;
  virtual void Start(int32_t chara) = 0;
  // kRunning, kChosen or kCancelled.
  virtual int32_t Step() = 0;
  // Drawn over the select each frame the lesson select runs.
  virtual void Draw() = 0;
};

class CTutorialManager;
class CTutorialMenuLesson;
class LessonStagePanel;
class MessageTextOps;

// The lesson select of the character select: the lesson launcher opens the
// chosen fighter's challenges over the select, and its lesson menu decides.
// A lesson chosen leaves the launcher's set bound for the battle; backing
// out of the menu ends every lesson and the select chooses again.
class SelectLessonLauncher : public SelectLessons {
 public:
  SelectLessonLauncher(CTutorialMenuLesson& launcher, CTutorialManager& manager, LessonStagePanel& stage_panel,
                       MessageTextOps& text)
      : launcher_(launcher), manager_(manager), stage_panel_(stage_panel), text_(text) {}
  void Start(int32_t chara) override;
  int32_t Step() override;
  void Draw() override;

 private:
  CTutorialMenuLesson& launcher_;
  CTutorialManager& manager_;
  LessonStagePanel& stage_panel_;
  MessageTextOps& text_;
};

}  // namespace tutorial
