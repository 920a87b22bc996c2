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
};

// The select's own lesson screen is not built yet: the lesson the tutorial
// menu chose before the select stands, so the first step answers that it is
// chosen and the select goes on to the lesson battle.
class SelectLessonsNotBuilt : public SelectLessons {
 public:
  void Start(int32_t /*chara*/) override {}
  int32_t Step() override { return kChosen; }
};

}  // namespace tutorial
