// Rules of the character select's screen parts that do not depend on their
// pictures: the time digits (with their red blink over the last seconds)
// and which arrow flashes when a side steps its colour. The plain screen
// (chara_select_view.cpp) draws by them.
#pragma once

#include <cstdint>

namespace selection {

// What the time display shows for a time value t (seconds): nothing at 99
// or more (the scene passes 1000 before the time is to show), the infinity
// mark below 0, otherwise two digits: 0 at exactly 0, else the whole part
// of t plus one, modulo 100. From 1 to 8 the digits blink red (0xFF8080)
// and white every 4 frames.
struct CSelTimeDigits {
  bool shown = false;
  bool infinity = false;
  int32_t tens = 0;
  int32_t ones = 0;
  uint32_t rgb = 0xFFFFFFu;
};
CSelTimeDigits CSel_TimeDigits(float t);

// The arrow a colour step flashes: +1 right for a rise, -1 left for a fall,
// 0 for no change. From colour 0 to 2 or more is a fall and from 2 or more
// to 0 a rise: the list wrapped round.
int32_t CSel_ArrowFlash(int32_t previous, int32_t color);

}  // namespace selection
