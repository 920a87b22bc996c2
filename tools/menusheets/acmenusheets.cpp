#include "acmenusheets.h"

#include <algorithm>

#include "canvas.h"

using hudsheets::Canvas;
using hudsheets::Mix;

namespace menusheets {
namespace {

constexpr int32_t kRowW = 720, kRowH = 80;
constexpr int32_t kCellW = 76, kCellH = 400, kCellsPerRow = 13;
constexpr uint32_t kLabel = 0xFFF4F0E0u;
constexpr uint32_t kRowTop = 0xF0283850u, kRowBottom = 0xF0101828u;
constexpr uint32_t kAccent = 0xFFE8C060u;
constexpr uint32_t kSky = 0xFFB8E0FFu;

// A figure standing in its cell: head, shoulders and body, in one colour.
void Figure(Canvas& c, int32_t x, int32_t y, uint32_t colour) {
  c.Disc(x + kCellW / 2, y + 120, 20, colour);
  c.Fill(x + 16, y + 146, kCellW - 32, 20, colour);
  c.Fill(x + 22, y + 166, kCellW - 44, 120, colour);
  c.Fill(x + 24, y + 286, 10, 80, colour);
  c.Fill(x + kCellW - 34, y + 286, 10, 80, colour);
}

}  // namespace

gfx::DecodedImage MakeArcadeMenuOptions(const std::vector<std::string>& rows) {
  Canvas c(1024, 512);
  for (size_t i = 0; i < rows.size() && i < 4; ++i) {
    const int32_t y = static_cast<int32_t>(i) * kRowH;
    c.Gradient(0, y + 4, kRowW, kRowH - 8, kRowTop, kRowBottom);
    // A slanted cut at the left end, as the rows lean into the screen.
    for (int32_t j = 0; j < kRowH - 8; ++j) c.Fill(0, y + 4 + j, (kRowH - 8 - j) / 3, 1, hudsheets::kClear);
    c.Fill(28, y + kRowH - 10, kRowW - 40, 2, kAccent);
    c.Fill(kRowW - 12, y + 4, 12, kRowH - 8, Mix(kAccent, kRowBottom, 1, 2));
    c.Outlined(44, y + 24, rows[i].c_str(), 4, kLabel);
  }
  // The band over the row under the cursor: light at the edges, clear inside.
  for (int32_t j = 0; j < kRowH - 8; ++j) {
    const int32_t edge = std::min(j, kRowH - 9 - j);
    const uint32_t a = static_cast<uint32_t>(std::max(0, 160 - edge * 8));
    c.Fill(0, 320 + 4 + j, kRowW, 1, a << 24 | 0x70B0FFu);
  }
  c.Frame(0, 324, kRowW, kRowH - 8, 3, 0xFFB8E0FFu);
  // The picker's frame round the first portrait.
  c.Frame(736, 0, 96, 416, 6, kAccent);
  c.Frame(742, 6, 84, 404, 2, hudsheets::kInk);
  // The arrow, pointing left (mirrored for the right).
  for (int32_t j = 0; j < 32; ++j) {
    c.Fill(848 + 32 - j, j, j, 1, kSky);
    c.Fill(848 + j, 32 + j, 32 - j, 1, kSky);
  }
  // The step marks: a dark ring for a stage to come, a lit disc for the one
  // picked.
  c.Disc(880 + 24, 24, 22, 0xFF182030u);
  c.Ring(880 + 24, 24, 22, 4, kSky);
  c.Disc(880 + 24, 48 + 24, 22, kAccent);
  c.Ring(880 + 24, 48 + 24, 22, 4, 0xFFF4F0E0u);
  return c.Take();
}

gfx::DecodedImage MakeArcadeMenuLabels(const std::vector<std::string>& texts) {
  Canvas c(512, 512);
  for (size_t i = 0; i < texts.size() && i < 8; ++i) {
    const int32_t y = static_cast<int32_t>(i) * 64;
    c.Gradient(0, y + 8, 512, 48, 0xC0101828u, 0x60101828u);
    c.Fill(0, y + 54, 512, 2, kAccent);
    c.Outlined(16, y + 25, texts[i].c_str(), 2, kSky);
  }
  return c.Take();
}

gfx::DecodedImage MakeArcadeMenuPortraits(const std::vector<std::string>& names) {
  Canvas c(kCellW * kCellsPerRow, 2 * kCellH);
  static constexpr uint32_t kTints[] = {0xFFC83C28u, 0xFF325AC8u, 0xFF3C9650u, 0xFF9650B4u, 0xFFC8961Eu};
  for (int32_t n = 0; n < 2 * kCellsPerRow; ++n) {
    const int32_t x = n % kCellsPerRow * kCellW, y = n / kCellsPerRow * kCellH;
    const bool known = n < static_cast<int32_t>(names.size()) && !names[n].empty();
    const uint32_t tint = known ? kTints[n % 5] : 0xFF485060u;
    c.Gradient(x + 1, y, kCellW - 2, kCellH, Mix(tint, 0xFF000000u, 1, 3), 0xFF080C14u);
    Figure(c, x, y, known ? Mix(tint, 0xFFFFFFFFu, 1, 3) : 0xFF202630u);
    c.Frame(x + 1, y, kCellW - 2, kCellH, 2, known ? kAccent : 0xFF707880u);
    if (known) {
      const char* name = names[n].c_str();
      c.InCell(x, y + 366, kCellW, 20, name, Canvas::TextWidth(name, 2) <= kCellW - 4 ? 2 : 1, kLabel);
    } else {
      c.InCell(x, y + 100, kCellW, 60, "?", 6, 0xFF8890A0u);
    }
  }
  return c.Take();
}

gfx::DecodedImage MakeArcadeMenuHeader() {
  Canvas c(512, 56);
  c.Gradient(0, 0, 512, 56, 0xF0305080u, 0xF0182840u);
  c.Fill(0, 50, 512, 4, kAccent);
  for (int32_t j = 0; j < 56; ++j) c.Fill(512 - (56 - j) / 2, j, (56 - j) / 2, 1, hudsheets::kClear);
  c.Outlined(32, 14, "SINGLE PLAY", 4, kLabel);
  return c.Take();
}

}  // namespace menusheets
