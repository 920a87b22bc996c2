#include "netsheets.h"

#include <cstddef>

namespace netsheets {
namespace {

void Fill(Picture& p, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  for (int32_t j = y; j < y + h && j < p.height; ++j)
    for (int32_t i = x; i < x + w && i < p.width; ++i) p.argb[static_cast<size_t>(j * p.width + i)] = colour;
}

// A diamond of half-width r centred at (cx, cy).
void Diamond(Picture& p, int32_t cx, int32_t cy, int32_t r, uint32_t colour) {
  for (int32_t dy = -r; dy <= r; ++dy) {
    const int32_t half = r - (dy < 0 ? -dy : dy);
    Fill(p, cx - half, cy + dy, 2 * half + 1, 1, colour);
  }
}

// The grades from the lowest up: dull to bright, the top one gold.
constexpr uint32_t kGradeColours[10] = {
    0xFF707070, 0xFF8C6A4A, 0xFF4E9A4E, 0xFF3AA6A6, 0xFF3F6FD8,
    0xFF8A4FD8, 0xFFD84FB0, 0xFFE0703A, 0xFFE8B838, 0xFFFFE070,
};

}  // namespace

Picture MakeNetworkIconSheet() {
  Picture p;
  p.width = 256;
  p.height = 128;
  p.argb.assign(static_cast<size_t>(p.width * p.height), 0u);
  for (int32_t k = 0; k < 10; ++k) {
    const int32_t x = 32 * (k % 8), y = 32 + 32 * (k / 8);
    const bool upper = k >= 5;
    if (upper) Diamond(p, x + 16, y + 16, 15, 0xFFFFFFFF);
    Diamond(p, x + 16, y + 16, 13, 0xFF202020);
    Diamond(p, x + 16, y + 16, 11, kGradeColours[k]);
    // Pips 1..5 along the middle row.
    const int32_t pips = k % 5 + 1;
    const int32_t left = x + 16 - (pips * 4 - 1) / 2;
    for (int32_t i = 0; i < pips; ++i) Fill(p, left + i * 4, y + 15, 3, 3, 0xFFFFFFFF);
  }
  return p;
}

}  // namespace netsheets
