/*
 * Runs timers that count frames and store the eased fraction after each change. Starting and
 * stepping share one calculation, and both report whether the frame has reached the length; a
 * finished timer can be stepped further without moving.
 */
#include "core/easing_timer.h"

namespace core {

namespace {

constexpr int32_t kQuadraticOut = 2;
constexpr int32_t kQuadraticIn = 3;

float Eased(const EasingTimer& t) {
  // Kinds count from 1 and curves from 0. The division needs a length of at least 1, which Start
  // and EasingTimer_Step set up beforehand.
  if (t.kind < 1 || t.kind > 5) return 1.0f;
  return CalcEasing(t.kind - 1, static_cast<float>(t.frame) / static_cast<float>(t.length));
}

bool Start(EasingTimer* timer, int32_t kind, int32_t length) {
  timer->kind = kind;
  if (length < 1) {
    timer->frame = 1;
    timer->length = 1;
  } else {
    timer->frame = 0;
    timer->length = length;
  }
  timer->value = Eased(*timer);
  return timer->frame >= timer->length;
}

}  // namespace

void EasingTimer_Reset(EasingTimer* timer) {
  timer->kind = 0;
  timer->frame = 1;
  timer->length = 1;
  timer->value = 1.0f;
}

bool EasingTimer_StartOut(EasingTimer* timer, int32_t length) { return Start(timer, kQuadraticOut, length); }
bool EasingTimer_StartIn(EasingTimer* timer, int32_t length) { return Start(timer, kQuadraticIn, length); }

bool EasingTimer_Step(EasingTimer* timer) {
  if (timer->length < 1) timer->length = 1;
  if (timer->frame < timer->length) ++timer->frame;
  timer->value = Eased(*timer);
  return timer->frame >= timer->length;
}

float CalcEasing(int32_t curve, float t) {
  switch (curve) {
    case 0:
      return t;
    case 1:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case 2:
      return t * t;
    case 3:
      // At t 0.25 this gives 0.125, and at 0.75 the other half gives 0.875; curve 4 gives 0.375
      // and 0.625.
      if (t <= 0.5f) return (2.0f * t) * (2.0f * t) * 0.5f;
      {
        float u = 1.0f - 2.0f * (t - 0.5f);
        return (1.0f - u * u) * 0.5f + 0.5f;
      }
    case 4:
      if (t <= 0.5f) {
        float u = 1.0f - 2.0f * t;
        return (1.0f - u * u) * 0.5f;
      }
      {
        float u = 2.0f * (t - 0.5f);
        return u * u * 0.5f + 0.5f;
      }
    default:
      return 1.0f;
  }
}

}  // namespace core
