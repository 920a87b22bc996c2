/*
 * Turns 2D vectors into angles, in degrees or in turns, answering axis-aligned vectors without
 * trigonometry.
 */
#include "core/vec_angle.h"

#include <cmath>

namespace core {

void VecNormalizeAngle(int32_t x, int32_t y, float* angle, float* second) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float len = std::sqrt(fx * fx + fy * fy);
  float a;
  if (y == 0) {
    a = x >= 0 ? 0.0f : 180.0f;
  } else if (x == 0) {
    a = y > 0 ? 90.0f : 270.0f;
  } else {
    float turns = std::atan((fy / len) / (fx / len)) / 3.1415f * 0.5f;
    const bool tn = turns < 0, yn = y < 0;
    // atan covers only half the circle, so the signs pick the quadrant: (-1, 1) gives about
    // -0.125, then 0.375 turns, or 135 degrees.
    if (tn != yn) turns += 0.5f;
    else if (tn && yn) turns += 1.0f;
    a = turns * 360.0f;
  }
  if (angle != nullptr) *angle = a;
  if (second != nullptr) *second = x != 0 ? std::atan(0.0f / (fx / len)) / 3.1415f * 180.0f : 0.0f;
}

float VecAngleTurns(float x, float y) {
  if (x == 0.0f) return y > 0 ? 0.5f : 0.0f;
  if (y == 0.0f) return x >= 0 ? 0.25f : 0.75f;
  float t = std::acos(x / std::sqrt(x * x + y * y)) / 3.1415f * 0.5f;
  // acos ignores the sign of y, so the lower half is mirrored.
  if (y < 0) t = 1.0f - t;
  double r = static_cast<double>(t) + 0.25;
  if (r >= 1.0) r -= 1.0;
  return static_cast<float>(r);
}

}  // namespace core
