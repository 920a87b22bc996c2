#include "hudsheets_writers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <utility>

#include "canvas.h"

namespace hudsheets {
namespace {

// The frame over a life bar (the bar stands at (20, 5), 440 x 18).
void LifeCover(Canvas& c, int32_t y, bool mirrored) {
  c.Frame(18, y + 3, 444, 22, 2, kGold);
  c.Fill(16, y + 1, 448, 1, kInk);
  c.Fill(16, y + 26, 448, 1, kInk);
  const int32_t cap = mirrored ? 462 : 2;
  c.Fill(cap, y + 3, 16, 22, kSteel);
  c.Frame(cap, y + 3, 16, 22, 1, kGold);
}

// The frame under an EXM bar (the bar stands at (bar_x, 12), 296 x 14).
void ExmFrame(Canvas& c, int32_t x, int32_t y, int32_t bar_x) {
  c.Fill(x + bar_x - 2, y + 10, 300, 18, 0xC0000000u);
  c.Frame(x + bar_x - 2, y + 10, 300, 18, 2, kSteel);
}

// A GRV cell: a flat diamond 32 x 18, lit along its upper edges.
void GrvDiamond(Canvas& c, int32_t x, int32_t y, uint32_t colour) {
  for (int32_t j = 0; j < 18; ++j)
    for (int32_t i = 0; i < 32; ++i) {
      const int32_t dx = std::abs(2 * i - 31), dy = std::abs(2 * j - 17);
      const int32_t d = dx * 9 + dy * 16;  // 9 * 31 + 16 * 17 at the tips
      if (d > 279 + 9) continue;
      const bool edge = d > 279 - 40;
      c.Put(x + i, y + j, edge ? (j < 9 ? kWhite : kInk) : Mix(colour, 0xFF000000u | (colour & 0xFFFFFFu) / 2, j, 17));
    }
}

// A broken cell: the diamond's outline in grey with a crack across it.
void GrvBroken(Canvas& c, int32_t x, int32_t y, int32_t kind) {
  for (int32_t j = 0; j < 18; ++j)
    for (int32_t i = 0; i < 32; ++i) {
      const int32_t dx = std::abs(2 * i - 31), dy = std::abs(2 * j - 17);
      const int32_t d = dx * 9 + dy * 16;
      if (d > 279 + 9) continue;
      const bool crack = kind == 0 ? std::abs(i - 16 - (j - 9) / 2) < 1 : std::abs(i - 16 + (j - 9) / 2) < 1;
      c.Put(x + i, y + j, d > 279 - 40 ? 0xFF909090u : crack ? 0xFF202020u : 0x80303030u);
    }
}

// A flat lens 92 x 30 about (cx, cy): a white rim round a grey middle, so
// the judge's tint shows as a coloured rim on a darker plate.
void JudgeLens(Canvas& c, int32_t cx, int32_t cy) {
  constexpr int32_t kA = 46, kB = 15;
  for (int32_t j = -kB; j <= kB; ++j)
    for (int32_t i = -kA; i <= kA; ++i) {
      // Inside when (i / a)^2 + (j / b)^2 <= 1, in integers.
      const int32_t d = i * i * kB * kB + j * j * kA * kA, r = kA * kA * kB * kB;
      if (d > r) continue;
      const bool rim = d * 100 > r * 78;
      c.Put(cx + i, cy + j, rim ? 0xFFFFFFFFu : Mix(0xFF707070u, 0xFF383838u, j + kB, 2 * kB));
    }
}

// The GRV gauge's pieces on sheet 0: cells, broken pieces, side plates,
// caps, break bars, the centre piece and the judge dial.
void GrvSheet0(Canvas& c) {
  GrvDiamond(c, 84, 139, 0xFFE130C8u);
  GrvDiamond(c, 124, 139, 0xFF1999FFu);
  GrvBroken(c, 164, 139, 0);
  GrvBroken(c, 204, 139, 1);
  const uint32_t side_colour[2] = {0xFFE130C8u, 0xFF1999FFu};
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t px = 136 * side;
    // The plate is drawn over the cells: a frame round the half, open where
    // the cells stand, with a strip for the label under them.
    c.Frame(px, 160, 136, 36, 2, side_colour[side]);
    c.Gradient(px, 160 + 36, 136, 12, 0xE0202838u, 0xE0080C14u);
    c.Outlined(px + (side == 0 ? 6 : 136 - 6 - Canvas::TextWidth("GRV", 1)), 160 + 38, "GRV", 1, kGold);
    // The caps beside the row: plain, in a break, and the converted
    // break's (shorter on side 0).
    const int32_t cy = 272 + 16 * side;
    c.Gradient(192, cy, 112, 16, 0xFF505868u, 0xFF202430u);
    c.Frame(192, cy, 112, 16, 1, side_colour[side]);
    c.Gradient(304, cy, side == 0 ? 104 : 112, 16, 0xFF686868u, 0xFF303030u);
    c.Frame(304, cy, side == 0 ? 104 : 112, 16, 1, kWhite);
  }
  // The converted break's timer bars (cut from the left on side 0, from the
  // right on side 1).
  c.Gradient(424, 272, 86, 16, 0xFFFFE080u, 0xFFE08020u);
  c.Gradient(418, 288, 86, 16, 0xFF80E0FFu, 0xFF2080E0u);
  // The centre piece between the halves: a thin bar in the lower part of
  // its cell, whose top stands at the fighters' feet.
  c.Gradient(464, 256 + 6, 48, 10, 0xFFE8C060u, 0xFF806020u);
  c.Frame(464, 256 + 6, 48, 10, 1, kInk);
  // The judge dial (drawn tinted by the last judge) stands in a square cell
  // whose middle is the gauge's middle, 32 px under the ground line: a disc
  // that filled it would cover the fighters' feet whenever they meet in the
  // middle of the stage. So it is a flat lens under the clock, its top
  // 15 px under the ground, and the rest of the cell is clear.
  JudgeLens(c, 416 + 48, 64 + 48);
}

gfx::DecodedImage Sheet0() {
  Canvas c(512, 512);
  GrvSheet0(c);
  LifeCover(c, 0, false);
  LifeCover(c, 32, true);
  ExmFrame(c, 0, 64, 16);
  ExmFrame(c, 96, 96, 8);
  // Block separators.
  c.Fill(3, 128 + 10, 2, 18, kWhite);
  c.Fill(8 + 3, 128 + 10, 2, 18, kWhite);
  // Timer digits and the no-limit cell.
  for (int32_t d = 0; d < 10; ++d) {
    const char text[2] = {static_cast<char>('0' + d), 0};
    c.InCell(32 * d, 208, 32, 40, text, 4, kWhite);
  }
  c.Ring(320 + 22, 228, 10, 3, kWhite);
  c.Ring(320 + 42, 228, 10, 3, kWhite);
  // Round-win frame and the timer's header.
  c.InCell(384, 208, 48, 24, "WIN", 2, kGold);
  c.InCell(384, 232, 32, 16, "TIME", 1, kGold);
  // Round number, ordinal suffix, the word and the final round.
  for (int32_t r = 0; r < 9; ++r) {
    const char text[2] = {static_cast<char>('1' + r), 0};
    c.Outlined((r + 17) * 16 + 1, 305, text, 2, kWhite);
  }
  const char* suffixes[4] = {"st", "nd", "rd", "th"};
  for (int32_t f = 0; f < 4; ++f) c.Outlined((f + 11) * 32 + 7, 200, suffixes[f], 1, kWhite);
  c.Outlined(192 + 3, 305, "ROUND", 2, kWhite);
  c.InCell(352, 176, 114, 16, "FINAL ROUND", 1, kGold);
  // The EXM digits: large, small and the point.
  for (int32_t d = 0; d < 10; ++d) {
    const char text[2] = {static_cast<char>('0' + d), 0};
    c.InCell(24 * d, 400, 24, 32, text, 3, 0xFFB0F0FFu);
    c.InCell(24 * d, 432, 24, 24, text, 2, 0xFFB0F0FFu);
  }
  c.Disc(24 * 11 + 6, 432 + 16, 2, 0xFFB0F0FFu);
  // Win marks: the empty mark and the kinds of win.
  c.Ring(12, 484, 9, 2, kSteel);
  const uint32_t kinds[7] = {0, 0xFFF0D040u, 0xFF40C0F0u, 0xFFF06040u, 0xFF60E060u, 0, 0xFFE070F0u};
  for (int32_t m = 1; m < 7; ++m) {
    if (kinds[m] == 0) continue;
    c.Disc(24 * m + 12, 484, 9, kinds[m]);
    c.Ring(24 * m + 12, 484, 9, 1, kInk);
  }
  // The unleash labels.
  c.InCell(336, 408, 152, 32, "UNLEASH", 3, 0xFFFF80F0u);
  c.InCell(336, 440, 152, 32, "UNLEASH+", 3, 0xFFC080FFu);
  return c.Take();
}

// The GRV gauge's pieces on sheet 2: partial cells, the large side frames
// and glows, and the 32 steps of the judge clock's quarter ring.
void GrvSheet2(Canvas& c) {
  GrvDiamond(c, 341, 309, 0xFFF070E0u);
  GrvDiamond(c, 341, 332, 0xFF60C0FFu);
  for (int32_t side = 0; side < 2; ++side) {
    c.Frame(248 * side, 256, 248, 48, 3, kWhite);
    c.Frame(248 * side + 4, 256 + 4, 240, 40, 1, 0x80FFFFFFu);
    for (int32_t j = 0; j < 32; ++j)
      c.Fill(0, 304 + 32 * side + j, 128, 1, Mix(0x00FFFFFFu, 0xA0FFFFFFu, 16 - std::abs(j - 16), 16));
  }
  // Step f fills f + 1 32nds of a quarter ring turning clockwise from
  // twelve o'clock about the cell's lower left corner.
  for (int32_t f = 0; f < 32; ++f) {
    const int32_t x0 = 32 * (f % 16), y0 = 32 * (14 + f / 16);
    for (int32_t j = 0; j < 32; ++j)
      for (int32_t i = 0; i < 32; ++i) {
        const int32_t dx = i, dy = 32 - j;  // from the corner, up is positive
        const int32_t r2 = dx * dx + dy * dy;
        // A small ring (radius 9 to 14): the clock stays inside the judge
        // lens, under the ground line.
        if (r2 > 14 * 14 || r2 < 9 * 9) continue;
        // Clockwise from straight up: the angle's tangent dx / dy against
        // the step's share of the quarter.
        const double share = std::atan2(static_cast<double>(dx), static_cast<double>(dy)) / (3.14159265358979 / 2);
        if (share * 32.0 <= f + 1) c.Put(x0 + i, y0 + j, r2 > 12 * 12 ? kWhite : 0xFFC0D8F0u);
      }
  }
}

gfx::DecodedImage Sheet2() {
  Canvas c(512, 512);
  GrvSheet2(c);
  c.Gradient(0, 0, 512, 16, 0xFFFFF080u, 0xFFE0A020u);   // a full life bar
  c.Gradient(0, 16, 512, 16, 0xFFB0F060u, 0xFF40A020u);  // life
  c.Gradient(0, 32, 512, 16, 0xFFFFB060u, 0xFFD05010u);  // the alternate colour
  c.Gradient(0, 48, 512, 16, 0xFFFF6050u, 0xFFA01010u);  // the trailing damage
  c.Gradient(0, 64, 512, 16, 0xFFFF90F0u, 0xFFC020B0u);  // unleash
  c.Gradient(0, 80, 512, 16, 0xFFD0A0FFu, 0xFF7030D0u);  // unleash of the second kind
  c.Gradient(0, 96, 512, 16, 0xFF5070A0u, 0xFF284060u);  // a block filling
  c.Gradient(0, 112, 512, 16, 0xFF70C0FFu, 0xFF2070D0u); // full blocks
  c.Gradient(0, 128, 512, 16, 0xFFC0F8FFu, 0xFF40B0F0u); // every block full
  // The moving sheen over the life bars (drawn adding).
  for (int32_t y = 160; y < 200; ++y)
    for (int32_t x = 0; x < 512; ++x)
      if ((x + y) % 64 < 10) c.Put(x, y, 0x60303030u);
  return c.Take();
}

// A side's band behind the top of the screen, darker towards the corner.
void TopBand(Canvas& c, int32_t y, bool mirrored) {
  for (int32_t j = 0; j < 100; ++j) {
    const int32_t reach = 512 - j / 2;
    for (int32_t i = 0; i < reach; ++i) c.Put(mirrored ? 511 - i : i, y + j, Mix(kBand, 0x40101828u, j, 100));
  }
}

gfx::DecodedImage Sheet3() {
  Canvas c(512, 512);
  TopBand(c, 0, false);
  TopBand(c, 128, true);
  // Lines under the life gauges.
  c.Fill(100, 240 + 24, 412, 2, kGold);
  c.Fill(0, 296 + 24, 412, 2, kGold);
  return c.Take();
}

}  // namespace

gfx::DecodedImage MakeGaugeSheet(int32_t sheet) {
  switch (sheet) {
    case 0:
      return Sheet0();
    case 2:
      return Sheet2();
    case 3:
      return Sheet3();
    default:
      return gfx::DecodedImage{};
  }
}

gfx::DecodedImage MakePortraitSheet(const std::string& name, uint32_t colour) {
  Canvas c(256, 256);
  // The emblems keep clear of the life bars (which pass under the portraits
  // from x 152 on the left, before x 104 on the right).
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t cx = side == 0 ? 78 : 256 - 78, cy = side * 112 + 52;
    c.Disc(cx, cy, 44, kInk);
    c.Disc(cx, cy, 41, colour);
    c.Ring(cx, cy, 41, 3, kGold);
    const char initial[2] = {name.empty() ? '?' : name.back(), 0};
    c.InCell(cx - 30, cy - 30, 60, 60, initial, 6, kWhite);
  }
  c.Outlined(2, 224 + 2, name.c_str(), 2, kWhite);
  c.Outlined(128 + 126 - Canvas::TextWidth(name.c_str(), 2), 224 + 2, name.c_str(), 2, kWhite);
  c.Fill(64, 240, 32, 16, colour);
  c.Frame(64, 240, 32, 16, 1, kGold);
  // The special gauge's pips: empty, plain and highlighted.
  c.Fill(0, 240, 6, 16, kInk);
  c.Frame(0, 240, 6, 16, 1, kWhite);
  c.Fill(8, 240, 6, 16, colour);
  c.Fill(16, 240, 6, 16, kGold);
  return c.Take();
}

gfx::DecodedImage MakeScoreBonusSheet() {
  Canvas c(256, 256);
  // The separator: a gold line across the middle of its cell with a soft
  // edge above and below, so that it reads as a line at any width.
  c.Fill(0, 120, 24, 24, 0x00000000u);
  c.Fill(0, 129, 24, 2, 0x80E8C060u);
  c.Fill(0, 131, 24, 2, kGold);
  c.Fill(0, 133, 24, 2, 0x80E8C060u);
  // The heading: a dark plate with a gold edge and its word.
  c.Gradient(0, 216, 128, 40, 0xE0182848u, 0xE0080C18u);
  c.Frame(0, 216, 128, 40, 2, kGold);
  c.InCell(0, 216, 128, 40, "BONUS", 3, kGold);
  return c.Take();
}

}  // namespace hudsheets
