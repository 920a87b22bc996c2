#include "hudsheets_writers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "gfx/debug_font_glyphs.h"

namespace hudsheets {
namespace {

constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kInk = 0xFF101018u;
constexpr uint32_t kGold = 0xFFE8C060u;
constexpr uint32_t kSteel = 0xFF8090A8u;
constexpr uint32_t kBand = 0xB0101828u;

uint32_t Mix(uint32_t a, uint32_t b, int32_t t, int32_t n) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int32_t ca = static_cast<int32_t>(a >> shift & 0xFF), cb = static_cast<int32_t>(b >> shift & 0xFF);
    out |= static_cast<uint32_t>(ca + (cb - ca) * t / n) << shift;
  }
  return out;
}

class Canvas {
 public:
  Canvas(uint32_t w, uint32_t h) {
    img_.width = w;
    img_.height = h;
    img_.pixels.assign(static_cast<size_t>(w) * h, kClear);
  }
  void Put(int32_t x, int32_t y, uint32_t c) {
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(img_.width) || y >= static_cast<int32_t>(img_.height)) return;
    img_.pixels[static_cast<size_t>(y) * img_.width + static_cast<size_t>(x)] = c;
  }
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) {
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) Put(i, j, c);
  }
  // Top to bottom from one colour to another.
  void Gradient(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top, uint32_t bottom) {
    for (int32_t j = 0; j < h; ++j) Fill(x, y + j, w, 1, Mix(top, bottom, j, std::max(h - 1, 1)));
  }
  void Frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, uint32_t c) {
    Fill(x, y, w, t, c);
    Fill(x, y + h - t, w, t, c);
    Fill(x, y, t, h, c);
    Fill(x + w - t, y, t, h, c);
  }
  void Disc(int32_t cx, int32_t cy, int32_t r, uint32_t c) {
    for (int32_t j = -r; j <= r; ++j)
      for (int32_t i = -r; i <= r; ++i)
        if (i * i + j * j <= r * r) Put(cx + i, cy + j, c);
  }
  void Ring(int32_t cx, int32_t cy, int32_t r, int32_t t, uint32_t c) {
    for (int32_t j = -r; j <= r; ++j)
      for (int32_t i = -r; i <= r; ++i) {
        const int32_t d = i * i + j * j;
        if (d <= r * r && d >= (r - t) * (r - t)) Put(cx + i, cy + j, c);
      }
  }
  // Text in the 5 x 7 font; each character advances 6 x scale.
  void Text(int32_t x, int32_t y, const char* s, int32_t scale, uint32_t c) {
    for (; *s; ++s, x += 6 * scale) {
      const int code = static_cast<unsigned char>(*s) - 32;
      if (code < 0 || code >= gfx::kDebugGlyphCount) continue;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (gfx::kDebugGlyphs[code][row] & (0x10 >> col)) Fill(x + col * scale, y + row * scale, scale, scale, c);
    }
  }
  // Text with a dark outline, readable over any background.
  void Outlined(int32_t x, int32_t y, const char* s, int32_t scale, uint32_t c) {
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) Text(x + dx, y + dy, s, scale, kInk);
    Text(x, y, s, scale, c);
  }
  static int32_t TextWidth(const char* s, int32_t scale) {
    const int32_t n = static_cast<int32_t>(std::strlen(s));
    return n > 0 ? n * 6 * scale - scale : 0;
  }
  // Centred in a cell.
  void InCell(int32_t x, int32_t y, int32_t w, int32_t h, const char* s, int32_t scale, uint32_t c) {
    Outlined(x + (w - TextWidth(s, scale)) / 2, y + (h - 7 * scale) / 2, s, scale, c);
  }
  gfx::DecodedImage Take() { return std::move(img_); }

 private:
  gfx::DecodedImage img_;
};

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

gfx::DecodedImage Sheet0() {
  Canvas c(512, 512);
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

gfx::DecodedImage Sheet2() {
  Canvas c(512, 256);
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

}  // namespace hudsheets
