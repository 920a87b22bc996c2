// Small helpers both menu sheet makers place their cells with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pat_builder.h"

namespace menusheets {

// A cell name: the stem and a three-digit number ("menu_bg" 3 -> "menu_bg003").
inline std::string Three(const char* stem, int32_t n) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%03d", stem, n);
  return text;
}

// A part stretched over the screen rectangle (x, y, w, h) of a 1280 x 720
// screen, its pivot at the part's centre, scaled from its page size.
inline patbuild::PatBuilder::Place Spot(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t page_w,
                                        int32_t page_h, uint32_t colour) {
  patbuild::PatBuilder::Place p{slot};
  p.x = x + w / 2 - 640;
  p.y = y + h / 2 - 360;
  p.sx = static_cast<float>(w) / static_cast<float>(page_w);
  p.sy = static_cast<float>(h) / static_cast<float>(page_h);
  p.colour = colour;
  return p;
}

}  // namespace menusheets
