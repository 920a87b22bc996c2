// Public header of src/core (namespace core).
// Angles of integer and float vectors, shared by the battle (homing moves)
// and battle drawing (stage lights, sprites). They use 3.1415 as their
// half-turn constant, and stored data and results were made against that
// constant, so it stays.
#pragma once

#include <cstdint>

namespace core {

// Angle in degrees [0, 360) from +x towards +y; the second angle is 0.
void VecNormalizeAngle(int32_t x, int32_t y, float* angle, float* second);
// Angle in turns [0, 1): (1, 0) 0.25, (0, 1) 0.5, (-1, 0) 0.75, (0, -1) 0.
float VecAngleTurns(float x, float y);

}  // namespace core
