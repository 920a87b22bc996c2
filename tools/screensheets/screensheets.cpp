#include "screensheets.h"

#include <cstdio>
#include <cstring>

#include "gfx/pat_file.h"

using namespace gfx;

namespace screensheets {
namespace {

void Fill(Picture& p, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  for (int32_t j = y; j < y + h && j < p.height; ++j)
    for (int32_t i = x; i < x + w && i < p.width; ++i) p.argb[static_cast<size_t>(j * p.width + i)] = colour;
}

// A frame: a border of `edge` pixels around a filled inside.
void Box(Picture& p, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t edge_colour, uint32_t inside, int32_t edge) {
  Fill(p, x, y, w, h, edge_colour);
  Fill(p, x + edge, y + edge, w - 2 * edge, h - 2 * edge, inside);
}

// A solid triangle pointing left or right inside a square.
void Arrow(Picture& p, int32_t x, int32_t y, int32_t size, bool right, uint32_t colour) {
  for (int32_t j = 0; j < size; ++j) {
    const int32_t half = j < size / 2 ? j : size - 1 - j;
    for (int32_t i = 0; i <= half; ++i) {
      const int32_t px = right ? x + size / 4 + i : x + size - size / 4 - 1 - i;
      if (px >= 0 && px < p.width) p.argb[static_cast<size_t>((y + j) * p.width + px)] = colour;
    }
  }
}

// Vertical bars standing for a number n (1..4), so each label differs.
void Tally(Picture& p, int32_t x, int32_t y, int32_t h, int32_t n, uint32_t colour) {
  for (int32_t k = 0; k < n; ++k) Fill(p, x + k * 10, y, 6, h, colour);
}

Picture Blank(int32_t w, int32_t h) {
  Picture p;
  p.width = w;
  p.height = h;
  p.argb.assign(static_cast<size_t>(w * h), 0u);
  return p;
}

}  // namespace

CPatData* MakeSettingCursorPicture() {
  constexpr int32_t kCell = 24, kFrames = 6;
  auto* d = new CPatData();
  auto* page = new PatPage();
  std::strcpy(page->name, "cursor");
  page->width = kCell * kFrames;
  page->height = kCell;
  Picture pic = Blank(kCell * kFrames, kCell);
  for (int32_t f = 0; f < kFrames; ++f) {
    // The arrow brightens and dims over the six frames.
    const uint32_t level = 0x80u + static_cast<uint32_t>(f < 3 ? f : kFrames - f) * 0x28u;
    const uint32_t colour = 0xFF000000u | level << 16 | level << 8 | 0x20u;
    Arrow(pic, f * kCell, 0, kCell, true, colour);
  }
  page->pixels = pic.argb;
  d->pages.push_back(page);
  for (int32_t f = 0; f < kFrames; ++f) {
    auto* part = new PatPart();
    std::snprintf(part->name, sizeof part->name, "cursor%d", f);
    part->u = f * kCell;
    part->w = part->h = part->draw_w = part->draw_h = kCell;
    d->parts.push_back(part);
    d->part_slots[f] = f;
    auto* pat = new PatPattern();
    std::snprintf(pat->name, sizeof pat->name, "Cursor_%02d", f);
    auto* pl = new PatPlacement();
    pl->part_slot = f;
    pl->x = -kCell / 2;
    pl->y = -kCell / 2;
    pat->placements[0] = pl;
    d->patterns[static_cast<size_t>(f)] = pat;
  }
  return d;
}

Picture MakeControllerPanelSheet() {
  Picture p = Blank(1024, 512);
  const uint32_t edge = 0xFFD0D8F0u, inside = 0xC0203050u;
  Box(p, 0, 0, 448, 352, edge, inside, 4);    // side frame (drawn mirrored for the right side)
  Box(p, 447, 0, 448, 352, edge, inside, 4);  // the same frame for the mirrored draw
  Box(p, 0, 352, 384, 48, 0xFF3060E0u, 0xFF1838A0u, 3);  // "1P" side label
  Tally(p, 16, 362, 28, 1, 0xFFFFFFFFu);
  Box(p, 0, 400, 384, 48, 0xFFE04040u, 0xFFA02020u, 3);  // "2P" side label
  Tally(p, 16, 410, 28, 2, 0xFFFFFFFFu);
  Arrow(p, 0, 448, 64, false, 0xFFFFFFFFu);
  Arrow(p, 64, 448, 64, true, 0xFFFFFFFFu);
  return p;
}

Picture MakeControllerSheet(bool playstation_style) {
  // The decided picture runs to row 320, so the sheet is 512 high.
  Picture p = Blank(512, 512);
  const uint32_t body = playstation_style ? 0xFF303848u : 0xFF404040u;
  for (int32_t decided = 0; decided < 2; ++decided) {
    const int32_t y = decided * 160;
    // The pad's label goes under the picture's clear lower part and its tag
    // shows through a window at the top, so the body leaves both open.
    Box(p, 0, y, 256, 92, decided ? 0xFFFFE800u : 0xFFA0A0A0u, body, 4);
    Fill(p, 104, y + 8, 48, 16, 0);
    // Two grips and four face buttons.
    Fill(p, 40, y + 40, 40, 12, 0xFFE0E0E0u);
    Fill(p, 54, y + 26, 12, 40, 0xFFE0E0E0u);
    const uint32_t face[4] = {0xFF40C040u, 0xFFE04040u, 0xFF4060E0u, 0xFFE0C040u};
    const int32_t fx[4] = {196, 214, 178, 196}, fy[4] = {26, 44, 44, 62};
    for (int32_t b = 0; b < 4; ++b) Fill(p, fx[b], y + fy[b], 12, 12, face[b]);
  }
  for (int32_t pad = 0; pad < 4; ++pad) {
    Box(p, 256, 48 * pad, 160, 48, 0xFFFFFFFFu, 0xFF202020u, 2);
    Tally(p, 270, 48 * pad + 10, 28, pad + 1, 0xFFFFFFFFu);
    Box(p, 416, 16 * pad, 48, 16, 0xFFFFFFFFu, 0xFF606060u, 1);
    Tally(p, 420, 16 * pad + 3, 10, pad + 1, 0xFFFFFFFFu);
  }
  Box(p, 256, 192, 160, 48, 0xFFFFE800u, 0xFF404000u, 2);  // the side left to the other player
  return p;
}

}  // namespace screensheets
