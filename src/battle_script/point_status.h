// The script class `CPointStatus`: the length and direction of a vector, as
// the effect table's geometry queries answer them.
#pragma once

#include <cstdint>

#include "battle_script/script_bindings.h"

namespace battle_script {

struct CPointStatus {
  int32_t distance = 0;    // length, in the units of the vector, truncated
  int32_t distance_x = 0;  // |dx|
  int32_t distance_y = 0;  // |dy|
  int32_t pos_x = 0;       // dx
  int32_t pos_y = 0;       // dy
  float angle = 0.0f;      // half-turns clockwise from up, 0..2 (up itself is 2.0)
};

// The status of (dx, dy); all zero for the zero vector. The bound-capture
// steering measures its vector the same way.
CPointStatus PointStatus_FromVector(int32_t dx, int32_t dy);

BATTLE_SCRIPT_RECORD(CPointStatus);

}  // namespace battle_script
