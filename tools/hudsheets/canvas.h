// The drawing helpers the head-up display's picture writers share: a
// picture in memory with fills, gradients, rings and text in the 5 x 7 debug
// font.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "gfx/debug_font_glyphs.h"
#include "gfx/image_codec.h"

namespace hudsheets {

// Draws simple shapes and text into a picture held in memory, with colours as 0xAARRGGBB. The
// shapes and glyphs all end in Put, which clips to the picture, so callers may draw partly outside
// it. Put overwrites and never blends, alpha included, so the order of calls decides what shows. A
// caller constructs a Canvas, draws back to front and calls Take last to move the picture out.
inline constexpr uint32_t kClear = 0x00000000u;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kInk = 0xFF101018u;
inline constexpr uint32_t kGold = 0xFFE8C060u;
inline constexpr uint32_t kSteel = 0xFF8090A8u;
inline constexpr uint32_t kBand = 0xB0101828u;

// Blends each of the four channels, alpha too, from a at t = 0 to b at t = n. The signed maths
// lets a channel fall: 255 to 0 at 1 of 2 gives 128. Keep t within 0..n and n above zero, or a
// channel could spill into its neighbour.
inline uint32_t Mix(uint32_t a, uint32_t b, int32_t t, int32_t n) {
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
    // The only bounds check, and it relies on width and height matching the pixel array.
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(img_.width) || y >= static_cast<int32_t>(img_.height)) return;
    img_.pixels[static_cast<size_t>(y) * img_.width + static_cast<size_t>(x)] = c;
  }
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) {
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) Put(i, j, c);
  }
  // Top to bottom from one colour to another.
  void Gradient(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top, uint32_t bottom) {
    // Dividing by h - 1 makes the last row exactly the bottom colour; a single row takes the top
    // colour.
    for (int32_t j = 0; j < h; ++j) Fill(x, y + j, w, 1, Mix(top, bottom, j, std::max(h - 1, 1)));
  }
  // The border grows inward by t, so the outer size stays w x h.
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
        // Compares squared distances to avoid roots: r 22 and t 4 keep 324 to 484. Keep t no
        // larger than r, since the squared inner radius would grow again.
        if (d <= r * r && d >= (r - t) * (r - t)) Put(cx + i, cy + j, c);
      }
  }
  // Text in the 5 x 7 font; each character advances 6 x scale.
  void Text(int32_t x, int32_t y, const char* s, int32_t scale, uint32_t c) {
    for (; *s; ++s, x += 6 * scale) {
      const int code = static_cast<unsigned char>(*s) - 32;
      // A character outside the font is skipped but still advances x, leaving a blank cell.
      if (code < 0 || code >= gfx::kDebugGlyphCount) continue;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (gfx::kDebugGlyphs[code][row] & (0x10 >> col)) Fill(x + col * scale, y + row * scale, scale, scale, c);
    }
  }
  // Text with a dark outline, readable over any background.
  void Outlined(int32_t x, int32_t y, const char* s, int32_t scale, uint32_t c) {
    // Eight copies shifted by one pixel go down first, and the text itself must follow to cover
    // their middle.
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) Text(x + dx, y + dy, s, scale, kInk);
    Text(x, y, s, scale, c);
  }
  static int32_t TextWidth(const char* s, int32_t scale) {
    const int32_t n = static_cast<int32_t>(std::strlen(s));
    // Leaves out the gap after the last character: "WIN" at scale 2 is 36 - 2 = 34 wide, so InCell
    // places it 7 pixels into a 48-pixel cell.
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

}  // namespace hudsheets
