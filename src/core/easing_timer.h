// Easing timers: a frame counter with a curve that turns the elapsed
// fraction into an eased value in 0..1, for moves, fades and scales over a
// number of frames (screens and the talk engine).
#pragma once

#include <cstdint>

namespace core {

// Curve kinds: 1 linear, 2 quadratic out, 3 quadratic in, 4 quadratic
// in-out, 5 quadratic out-in; any other kind eases to a constant 1.
struct EasingTimer {
  int32_t kind = 0;
  int32_t frame = 1;
  int32_t length = 1;
  float value = 1.0f;
};

// A finished timer: kind 0, frame 1, length 1, value 1.
void EasingTimer_Reset(EasingTimer* timer);
// Start a quadratic-out (kind 2) or quadratic-in (kind 3) timer; a length
// below 1 finishes it at once. True when the timer is already finished.
bool EasingTimer_StartOut(EasingTimer* timer, int32_t length);
bool EasingTimer_StartIn(EasingTimer* timer, int32_t length);
// Advances one frame; true once the frame has reached the length.
bool EasingTimer_Step(EasingTimer* timer);
// The eased value of curve index (kind - 1, 0 to 4) at t in 0..1; an index
// outside 0 to 4 gives 1.
float CalcEasing(int32_t curve, float t);

}  // namespace core
