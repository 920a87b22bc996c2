// src/app (namespace app): the battle preparation's way to the lesson menu's
// stage and music choice and the lesson it starts. Game thread.
#pragma once

#include <cstdint>

#include "vs_screen/battle_prep.h"

namespace tutorial {
class TutorialBattleHost;
}

namespace app {

// The battle preparation's lessons: the chosen lesson set up through
// `lessons` (the select's records; it outlives this), fought on the stage
// and music the lesson menu chose.
class LessonMenuBattleStart : public vs_screen::LessonBattleStart {
 public:
  explicit LessonMenuBattleStart(tutorial::TutorialBattleHost& lessons) : lessons_(lessons) {}
  void Begin() override;
  bool StageAndMusic(int32_t* stage, int32_t* music) override;

 private:
  tutorial::TutorialBattleHost& lessons_;
};

}  // namespace app
