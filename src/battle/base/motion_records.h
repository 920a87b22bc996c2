// Public header of src/battle/base (namespace battle).
// The two motion records a battle object carries: the movement vector set
// it copies from a knock-back vector's row and steps every frame, and the
// oscillation record its bounces run on. They are plain words so that the
// vector table (which fills them and writes their state-image encoding)
// and the object records (which hold them) both stand on this alone.
#pragma once

#include <cstdint>

namespace battle {

// A movement vector set: x and y speed and acceleration words (24 bytes).
struct CHARA_VECTOR_SET {
  int32_t words[6] = {};
};

struct CHARA_BOUND_REC {
  uint8_t active = 0;
  int32_t words[4] = {};
};

}  // namespace battle
