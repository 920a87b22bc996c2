// The select screen parts' time digits and arrow flashes.
#include "select/select_screen_parts.h"

namespace selection {

namespace {

constexpr float kTimeHidden = 99.0f;
constexpr int32_t kBlinkFirst = 1;
constexpr int32_t kBlinkLast = 8;
// t x 15 changes its whole part every 4 frames at 60 frames a second.
constexpr float kBlinkRate = 15.0f;
constexpr uint32_t kBlinkRgb = 0xFF8080u;

}  // namespace

CSelTimeDigits CSel_TimeDigits(float t) {
  CSelTimeDigits d;
  if (t >= kTimeHidden) return d;
  d.shown = true;
  if (t < 0.0f) {
    d.infinity = true;
    return d;
  }
  const int32_t n = t == 0.0f ? 0 : (static_cast<int32_t>(t) + 1) % 100;
  if (n >= kBlinkFirst && n <= kBlinkLast && static_cast<int32_t>(t * kBlinkRate) % 2 == 0) d.rgb = kBlinkRgb;
  d.tens = n / 10;
  d.ones = n % 10;
  return d;
}

int32_t CSel_ArrowFlash(int32_t previous, int32_t color) {
  if (previous < 0 || color == previous) return 0;
  if (previous == 0 && color >= 2) return -1;
  if (previous >= 2 && color == 0) return 1;
  return color > previous ? 1 : -1;
}

}  // namespace selection
