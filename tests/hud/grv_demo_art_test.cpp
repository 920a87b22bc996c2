// The demo data set's GRV gauge art, placed where the gauge draws each
// piece: the fighters stand on the ground line 80 px above the screen's
// bottom edge, right above the gauge, so no piece may reach over the
// ground or the fighters' feet vanish behind it whenever they meet in the
// middle of the stage.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hudsheets_writers.h"

namespace hud {
namespace {

constexpr int32_t kGroundY = 720 - 80;
// The gauge keeps a few rows clear under the ground for the feet's shadow
// and the fighters' lowest frames.
constexpr int32_t kTopmostGaugeRow = kGroundY + 12;

// The highest screen row a sheet rectangle paints (not fully clear) when it
// is drawn unscaled with its top at screen row `screen_y`; -1 when clear.
int32_t TopPaintedRow(const gfx::DecodedImage& sheet, int32_t x, int32_t y, int32_t w, int32_t h, int32_t screen_y) {
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i)
      if ((sheet.pixels[static_cast<size_t>(y + j) * sheet.width + static_cast<size_t>(x + i)] >> 24) != 0)
        return screen_y + j;
  return -1;
}

struct Piece {
  const char* name;
  int32_t sheet, x, y, w, h, screen_y;
};

// The unrotated pieces, each at its draw position with the display in place.
constexpr Piece kPieces[] = {
    {"judge dial", 0, 416, 64, 96, 96, 624},
    {"centre piece", 0, 464, 256, 48, 16, 650},
    {"side plate 1P", 0, 0, 160, 136, 48, 656},
    {"side plate 2P", 0, 136, 160, 136, 48, 656},
    {"cap 1P", 0, 192, 272, 112, 16, 669},
    {"large frame 1P", 2, 0, 256, 248, 48, 652},
};

TEST(GrvDemoArt, NoPieceReachesOverTheGroundLine) {
  for (const Piece& p : kPieces) {
    const gfx::DecodedImage sheet = hudsheets::MakeGaugeSheet(p.sheet);
    const int32_t top = TopPaintedRow(sheet, p.x, p.y, p.w, p.h, p.screen_y);
    EXPECT_NE(top, -1) << p.name << " paints something";
    EXPECT_GE(top, kTopmostGaugeRow) << p.name;
  }
}

// The judge clock's quarters turn about the gauge's middle (640, 672), each
// drawn rotated by a quarter turn more: a step whose paint stays within its
// radius of the turning corner stays under the ground in every quarter.
TEST(GrvDemoArt, TheJudgeClockStaysUnderTheGroundInEveryQuarter) {
  const gfx::DecodedImage sheet = hudsheets::MakeGaugeSheet(2);
  constexpr int32_t kCentreY = 672, kRadius = kCentreY - kTopmostGaugeRow;
  int32_t painted = 0;
  for (int32_t f = 0; f < 32; ++f) {
    const int32_t x0 = 32 * (f % 16), y0 = 32 * (14 + f / 16);
    for (int32_t j = 0; j < 32; ++j)
      for (int32_t i = 0; i < 32; ++i) {
        if ((sheet.pixels[static_cast<size_t>(y0 + j) * sheet.width + static_cast<size_t>(x0 + i)] >> 24) == 0) continue;
        ++painted;
        const int32_t dx = i, dy = 32 - j;
        EXPECT_LE(dx * dx + dy * dy, kRadius * kRadius) << "step " << f << " at (" << i << ", " << j << ")";
      }
  }
  EXPECT_GT(painted, 0);
}

}  // namespace
}  // namespace hud
