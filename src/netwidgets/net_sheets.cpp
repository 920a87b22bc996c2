/*
 * Turns requests for icons, rating numbers, chips and frames into textured quads, which the
 * painter sends through `Piece` to its sink. Source rectangles come from the shared table `kRects`
 * or from grid arithmetic on a cell number. Most draws ignore a kind outside their range. Rating
 * digits are laid out from the right, and the width functions have to agree with `Digits`, because
 * aligned and centred draws subtract the width before drawing.
 */
#include "netwidgets/net_sheets.h"

#include <algorithm>

#include "gfx/draw_list.h"
#include "netwidgets/net_resources.h"

namespace netwidgets {

namespace {

// Rows are addressed by number, from the icon rows counted from `kNetIconRectFirst` to the chip
// rows in `DrawListChip`, so inserting or reordering one shifts what other code draws. A row does
// not say which sheet it belongs to; the caller has to pair them.
constexpr NetRect kRects[kNetRectCount] = {
    {368, 144, 128, 48}, {496, 144, 32, 48}, {528, 144, 128, 48}, {368, 272, 128, 32}, {496, 272, 32, 32},
    {528, 272, 128, 32}, {368, 384, 128, 48}, {496, 384, 32, 48}, {528, 384, 128, 48}, {768, 0, 192, 144},
    {624, 336, 256, 48}, {880, 336, 64, 48}, {944, 336, 80, 48}, {400, 192, 80, 48}, {480, 192, 64, 48},
    {544, 192, 80, 48}, {400, 240, 80, 32}, {480, 240, 64, 32}, {544, 240, 80, 32}, {400, 272, 80, 48},
    {480, 272, 64, 48}, {544, 272, 80, 48}, {400, 352, 80, 32}, {480, 352, 64, 32}, {544, 352, 80, 32},
    {0, 605, 48, 48}, {48, 605, 32, 48}, {80, 605, 48, 48}, {0, 653, 48, 32}, {48, 653, 32, 32},
    {80, 653, 48, 32}, {0, 685, 48, 48}, {48, 685, 32, 48}, {80, 685, 48, 48}, {0, 32, 32, 32},
    {0, 0, 32, 32}, {96, 176, 32, 32}, {384, 112, 96, 16}, {384, 440, 272, 8}, {0, 432, 512, 80},
    {512, 432, 32, 80}, {544, 432, 32, 80}, {0, 97, 512, 32}, {512, 97, 32, 32}, {544, 97, 32, 32},
    {0, 129, 512, 16}, {512, 129, 32, 16}, {544, 129, 32, 16}, {0, 145, 512, 32}, {512, 145, 32, 32},
    {544, 145, 32, 32}, {224, 193, 32, 31}, {256, 193, 32, 31}, {0, 96, 32, 32}, {32, 96, 32, 32},
    {64, 96, 32, 32}, {0, 736, 640, 64}, {0, 800, 544, 64}, {224, 64, 160, 32}, {224, 96, 160, 32},
    {224, 128, 80, 16}, {224, 144, 80, 16}, {320, 0, 64, 32}, {192, 96, 32, 32}, {0, 64, 224, 32},
    {0, 96, 224, 32}, {0, 128, 224, 32}, {288, 192, 224, 32}, {0, 864, 64, 64}, {64, 864, 16, 64},
    {80, 864, 64, 64}, {0, 928, 64, 16}, {64, 928, 16, 16}, {80, 928, 64, 16}, {0, 944, 64, 64},
    {64, 944, 16, 64}, {80, 944, 64, 64}, {0, 64, 192, 80}, {192, 64, 128, 80}, {320, 64, 192, 80},
    {0, 144, 192, 32}, {192, 144, 128, 32}, {320, 144, 192, 32}, {0, 176, 192, 48}, {192, 176, 128, 48},
    {320, 176, 192, 48}, {224, 160, 64, 32}, {288, 160, 32, 32}, {320, 160, 32, 32}, {0, 0, 80, 40},
    {160, 0, 80, 40}, {384, 64, 128, 48}, {0, 176, 92, 80}, {336, 0, 48, 32}, {0, 0, 128, 64},
    {0, 64, 128, 64}, {448, 32, 64, 32}, {0, 160, 224, 32}, {0, 192, 224, 32}, {160, 880, 432, 64},
    {160, 928, 432, 64}, {160, 975, 496, 48}, {128, 96, 32, 32}, {0, 0, 256, 32}, {0, 32, 256, 32},
    {0, 64, 256, 32}, {0, 96, 256, 32}, {0, 128, 256, 32}, {0, 160, 256, 32}, {0, 192, 256, 32},
    {0, 224, 256, 32}, {256, 0, 256, 32}, {256, 32, 256, 32}, {256, 64, 256, 32}, {0, 160, 256, 8},
    {224, 496, 32, 8}, {0, 504, 224, 8}, {256, 504, 224, 8}, {384, 96, 112, 16}, {0, 96, 176, 16},
    {176, 96, 112, 16}, {288, 96, 96, 16}, {80, 128, 48, 24}, {0, 0, 512, 64}, {0, 176, 160, 48},
    {160, 176, 160, 48}, {0, 0, 192, 64}, {0, 64, 192, 64}, {0, 128, 192, 64}, {0, 192, 192, 64},
    {0, 0, 192, 64}, {0, 64, 192, 64}, {0, 128, 192, 64}, {0, 192, 192, 64}, {0, 144, 64, 32},
    {64, 144, 64, 32}, {128, 144, 64, 32}, {196, 144, 64, 32}, {256, 144, 64, 32}, {64, 128, 16, 16},
    {48, 128, 16, 16}, {496, 496, 16, 16}, {480, 496, 16, 16}, {158, 740, 32, 8}, {190, 740, 48, 8},
    {238, 740, 32, 8}, {0, 160, 256, 8}, {0, 128, 48, 32}, {0, 0, 128, 64}, {0, 64, 128, 64},
    {0, 128, 128, 32}, {0, 128, 128, 64}, {128, 0, 32, 128}, {160, 0, 64, 128}, {224, 0, 32, 128},
    {0, 448, 512, 48}, {464, 48, 48, 32}, {0, 64, 32, 32}, {464, 0, 48, 48}, {416, 48, 48, 48},
    {288, 64, 32, 32}, {416, 0, 48, 48}, {0, 112, 72, 24}, {72, 112, 72, 24}, {768, 768, 256, 32},
    {768, 800, 256, 32}, {0, 0, 80, 80}, {0, 128, 256, 32}, {0, 0, 32, 48}, {32, 0, 448, 48},
    {480, 0, 32, 48}, {0, 0, 1024, 64}, {0, 64, 1024, 32}, {0, 128, 1024, 8}, {128, 96, 64, 32},
    {192, 96, 64, 32}, {224, 96, 32, 32}, {128, 128, 48, 32}, {160, 96, 32, 32}, {0, 32, 32, 32},
    {32, 32, 32, 32}, {64, 32, 32, 32}, {96, 32, 32, 32}, {128, 32, 32, 32}, {160, 32, 32, 32},
    {192, 32, 32, 32}, {224, 32, 32, 32}, {0, 64, 32, 32}, {32, 64, 32, 32}, {64, 64, 32, 32},
    {0, 0, 16, 32},
};

// The digits sheet: cells of 18 x 18, drawn 9 pixels apart.
constexpr int32_t kDigitCell = 18;
constexpr int32_t kDigitStep = 9;
// The separator follows the ten digits (10 x 18 = 180), the badge follows the separator, and the
// dash follows the 36 pixels of the badge.
constexpr int32_t kSeparatorX = 180;
constexpr int32_t kNumberBadgeX = 198;
constexpr int32_t kDashX = 234;

int32_t DecimalDigits(int64_t value) {
  // Starts at one, so 0 counts as one digit, and so does a negative value, which never enters the
  // loop.
  int32_t d = 1;
  for (int64_t v = value; v >= 10; v /= 10) ++d;
  return d;
}

}  // namespace

// An index outside the table gives an empty rectangle, which adds no width or height to a frame
// built from it.
NetRect NetRectAt(int32_t i) { return i >= 0 && i < kNetRectCount ? kRects[i] : NetRect{0, 0, 0, 0}; }

void GfxQuadSink::Quad(gfx::CDrawList* list, gfx::DxTexHandle sheet, int32_t x, int32_t y, int32_t w, int32_t h,
                       int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t colour, int32_t layer) {
  gfx::DrawTexQuad(list, sheet, x, y, w, h, sx, sy, sw, sh, colour, 0, layer, 1);
}

int32_t GetRatingNumberWidth(int32_t value) {
  const int32_t d = DecimalDigits(value);
  // One step for each digit and each thousands separator: 1234567 has 7 digits and 2 separators,
  // so 81 pixels.
  return kDigitStep * (d + (d - 1) / 3);
}

// A negative value is drawn as "-,---", five places of 9 pixels.
int32_t GetRatingValueWidth(int32_t value) { return value < 0 ? 45 : GetRatingNumberWidth(value); }

int32_t RatingNumberBand(int32_t value) {
  // The result is a y offset into the digits sheet, whose coloured rows are 18 pixels high. Lower
  // limits are inclusive: 999999 gives 18 and 1000000 gives 36.
  if (value < 500000) return 0;
  if (value < 1000000) return 18;
  if (value < 1500000) return 36;
  if (value < 2000000) return 54;
  return 72;
}

int32_t RatingValueBand(int32_t value) {
  // The same rows with other limits: 1599 gives 0 and 1600 gives 18. Negative values use the first
  // row, from which their dashes are taken.
  if (value < 0 || value < 1600) return 0;
  if (value < 1700) return 18;
  if (value < 1800) return 36;
  if (value < 1900) return 54;
  return 72;
}

void NetSheetPainter::Piece(gfx::CDrawList* list, gfx::DxTexHandle sheet, int32_t x, int32_t y, int32_t w, int32_t h,
                            int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t colour, int32_t layer) {
  // A sheet that is null draws nothing, while the positions callers return or compute stay the
  // same.
  if (sheet == nullptr) return;
  sink_.Quad(list, sheet, x, y, w, h, sx, sy, sw, sh, colour, layer);
}

void NetSheetPainter::DrawIconSheetPiece(int32_t sheet, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w,
                                         int32_t h, uint32_t colour, int32_t layer) {
  if (sheet < 0 || sheet >= kNetIconSheetCount) return;
  Piece(nullptr, sheets_.iconSheets[static_cast<size_t>(sheet)], x, y, w, h, sx, sy, w, h, colour, layer);
}

void NetSheetPainter::DrawIconSheet0Piece(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h,
                                          uint32_t colour, int32_t layer) {
  Piece(nullptr, sheets_.iconSheets[0], x, y, w, h, sx, sy, w, h, colour, layer);
}

void NetSheetPainter::DrawNetworkIcon(gfx::CDrawList* list, int32_t x, int32_t y, int32_t kind, int32_t variant,
                                      uint32_t colour, int32_t layer) {
  if (variant < 0 || variant > 3 || kind < 0 || kind > 9) return;
  const int32_t cell = kind * 4 + variant;
  Piece(list, sheets_.iconSheets[2], x, y, 32, 32, 32 * (cell % 8), 32 * (cell / 8), 32, 32, colour, layer);
}

void NetSheetPainter::DrawNetworkIconRect(int32_t x, int32_t y, int32_t icon, uint32_t colour, int32_t layer) {
  if (icon < 0 || icon >= kNetIconRectCount) return;
  const NetRect r = kRects[kNetIconRectFirst + icon];
  // The same quad goes out twice, so the sink receives two calls for one icon.
  for (int i = 0; i < 2; ++i) Piece(nullptr, sheets_.iconSheets[1], x, y, r.w, r.h, r.x, r.y, r.w, r.h, colour, layer);
}

int32_t NetSheetPainter::GetNetworkIconRectWidth(int32_t icon) {
  return icon >= 0 && icon < kNetIconRectCount ? kRects[kNetIconRectFirst + icon].w : 0;
}

int32_t NetSheetPainter::DrawStatusIcon32(int32_t x, int32_t y, int32_t kind, int32_t variant, uint32_t colour,
                                          int32_t layer) {
  static constexpr int32_t kColumn[6] = {1, 2, 3, 4, 5, 0};
  static constexpr int32_t kU[6] = {1, 2, 0, 1, 2, 0};
  static constexpr int32_t kV[6] = {0, 0, 1, 1, 1, 0};
  // The advance of 32 is returned even when nothing is drawn, which keeps what follows in its
  // place.
  if (kind < 0 || kind > 5) return x + 32;
  // Kind 2 reads (96, 0) as variant 0 and (96, 208) as variant 1; other variants draw nothing.
  if (variant == 0) {
    Piece(nullptr, sheets_.iconSheets[1], x, y, 32, 32, 32 * kColumn[kind], 0, 32, 32, colour, layer);
  } else if (variant == 1) {
    Piece(nullptr, sheets_.iconSheets[1], x, y, 32, 32, (kU[kind] + 3) * 32, 176 + kV[kind] * 32, 32, 32, colour,
          layer);
  }
  return x + 32;
}

int32_t NetSheetPainter::DrawStatusIcon16(int32_t x, int32_t y, int32_t level, uint32_t colour, int32_t layer) {
  static constexpr int32_t kCell[6] = {1, 2, 3, 4, 5, 0};
  if (level < 0 || level > 5) return x + 16;
  const int32_t n = kCell[level];
  // Cells 0 to 3 lie on the first line and 4 and 5 on the second, at y 32. Level 2 is cell 3 at
  // (48, 0), level 3 is cell 4 at (0, 32), and level 5 comes back to cell 0.
  const int32_t sx = n < 4 ? 16 * n : 16 * n - 64, sy = n < 4 ? 0 : 32;
  Piece(nullptr, sheets_.frameRateIcons, x, y, 16, 32, sx, sy, 16, 32, colour, layer);
  return x + 16;
}

int32_t NetSheetPainter::DrawStatusIconPair(int32_t x, int32_t y, int32_t status_kind, int32_t variant,
                                            uint32_t colour, int32_t layer, int32_t level_kind, bool shifted) {
  // Kinds 1..6 read 0..4 and 6; anything else 5 (-1, for the status, 7).
  auto map = [](int32_t k, int32_t other) {
    // The results 6 and 7 lie outside what both icon draws accept, so kind 6 leaves its icon blank
    // while its space is kept. A kind such as 0 or 9 falls to `other`, which is a real icon.
    if (k >= 1 && k <= 5) return k - 1;
    if (k == 6) return 6;
    return other;
  };
  if (shifted) x += 6;
  // The level icon covers x - 8 to x + 8, so it overlaps the left quarter of the status icon,
  // which is drawn after it.
  DrawStatusIcon16(x - 8, y, map(level_kind, 5), colour, layer);
  return DrawStatusIcon32(x, y, status_kind == -1 ? 7 : map(status_kind, 5), variant, colour, layer);
}

void NetSheetPainter::DrawStatusIconByKind(int32_t x, int32_t y, int32_t kind, uint32_t colour, int32_t layer) {
  if (kind < 0 || kind > 27) return;
  Piece(nullptr, sheets_.roomIconSheet, x - 40, y - 40, 80, 80, 80 * (kind % 6), 80 * (kind / 6), 80, 80, colour,
        layer);
}

void NetSheetPainter::DrawAtlasTableRect(int32_t x, int32_t y, gfx::DxTexHandle sheet, int32_t row, uint32_t colour,
                                         int32_t layer) {
  if (row < 0 || row >= kNetRectCount) return;
  const NetRect r = kRects[row];
  Piece(nullptr, sheet, x, y, r.w, r.h, r.x, r.y, r.w, r.h, colour, layer);
}

void NetSheetPainter::DrawAtlasTableRectSized(int32_t x, int32_t y, int32_t w, int32_t h, gfx::DxTexHandle sheet,
                                              int32_t row, uint32_t colour, int32_t layer) {
  if (row < 0 || row >= kNetRectCount) return;
  const NetRect r = kRects[row];
  // The source keeps the table's size while the target is w by h, so the piece is stretched or
  // shrunk to fit.
  Piece(nullptr, sheet, x, y, w, h, r.x, r.y, r.w, r.h, colour, layer);
}

void NetSheetPainter::DrawListChip(int32_t x, int32_t y, int32_t kind, uint32_t colour) {
  // Kinds 5 and 6 are swapped against the sheet's order: kind 5 takes row 109 (source y 192) and
  // kind 6 row 108 (source y 160).
  static constexpr int32_t kRows[8] = {103, 104, 105, 106, 107, 109, 108, 110};
  if (kind < 0 || kind > 7) return;
  DrawAtlasTableRect(x, y, sheets_.listSheet, kRows[kind], colour, 300);
}

void NetSheetPainter::DrawStageSample(int32_t x, int32_t y, int32_t stage, uint32_t colour, int32_t layer) {
  if (stage < 0) stage = 0;
  // Stage 90 uses the last cell, 31, and a negative stage the first; 32 to 89 and anything above
  // 90 draw nothing.
  if (stage == 90) stage = 31;
  if (stage > 31) return;
  // Sixteen samples a column: stage 17 reads from (512, 64). x is the middle of the sample and y
  // its top.
  Piece(nullptr, sheets_.stageSample, x - 256, y, 512, 64, 512 * (stage / 16), 64 * (stage % 16), 512, 64, colour,
        layer);
}

void NetSheetPainter::DrawNineSliceFrame(int32_t y, int32_t width, int32_t height, gfx::DxTexHandle sheet,
                                         const int32_t rows[9], uint32_t colour) {
  NetRect r[9];
  // The nine rows run left to right, then top to bottom, so 0, 2, 6 and 8 are the corners.
  for (int i = 0; i < 9; ++i) r[i] = NetRectAt(rows[i]);
  // The middle takes what the corners leave: with corners 128 wide, a width of 640 gives 384. A
  // width or height too small for the corners gives 0, and the frame then comes out larger than
  // asked, since corners are not shrunk.
  const int32_t extra_w = std::max(0, width - r[2].w - r[0].w);
  const int32_t extra_h = std::max(0, height - r[6].h - r[0].h);
  int32_t pen_x = 0, pen_y = y;
  for (int i = 0; i < 9; ++i) {
    const bool middle_row = i >= 3 && i <= 5;
    const bool middle_column = i % 3 == 1;
    // The middle row is left out when there is no height for it.
    if (!(middle_row && extra_h == 0)) {
      const int32_t w = middle_column ? extra_w : r[i].w;
      const int32_t h = middle_row ? extra_h : r[i].h;
      Piece(nullptr, sheet, pen_x, pen_y, w, h, r[i].x, r[i].y, r[i].w, r[i].h, colour, 798);
    }
    if (i % 3 == 2) {
      pen_x = 0;
      // Goes down by the top row's height, then by the stretched height; with no stretched height
      // the bottom row sits directly under the top one.
      pen_y += i == 5 ? extra_h : (i == 2 ? r[2].h : 0);
    } else {
      pen_x += middle_column ? extra_w : r[i].w;
    }
  }
}

void NetSheetPainter::Digits(int32_t right_x, int32_t y, uint32_t magnitude, int32_t band, uint32_t colour,
                             int32_t layer) {
  const gfx::DxTexHandle sheet = sheets_.systemFontSheet;
  const int32_t d = DecimalDigits(magnitude);
  int32_t separators = (d - 1) / 3;
  // The left edge of the units cell; the digits go leftwards from it. 1234 puts 4, 3 and 2 at 0,
  // -9 and -18 from here, the separator at -27 and the 1 at -36.
  int32_t place = right_x;
  uint32_t v = magnitude;
  for (int32_t i = 0; i < d; ++i) {
    Piece(nullptr, sheet, place, y, kDigitCell, kDigitCell, kDigitCell * static_cast<int32_t>(v % 10), band, kDigitCell,
          kDigitCell, colour, layer);
    v /= 10;
    place -= kDigitStep;
    // A separator after each third digit, in the next place.
    if (i % 3 == 2 && separators > 0) {
      Piece(nullptr, sheet, place, y, kDigitCell, kDigitCell, kSeparatorX, band, kDigitCell, kDigitCell, colour, layer);
      place -= kDigitStep;
      --separators;
    }
  }
}

void NetSheetPainter::DrawRatingNumber(int32_t x, int32_t y, int32_t value, uint32_t colour, int32_t layer,
                                       bool badge, bool digits) {
  // Clamped before the band and width are worked out; the cast to unsigned further down relies on
  // it.
  if (value < 0) value = 0;
  const int32_t band = RatingNumberBand(value);
  const int32_t w = GetRatingNumberWidth(value);
  if (badge) Piece(nullptr, sheets_.systemFontSheet, x, y + 2, 36, 18, kNumberBadgeX, band, 36, 18, colour, layer);
  // `right_x` is the units cell, one step short of the number's end. With the badge the digits
  // start 48 pixels after x, and 48 - 9 is the 39 here.
  if (digits) Digits(badge ? x + w + 39 : x + w - kDigitStep, y, static_cast<uint32_t>(value), band, colour, layer);
}

void NetSheetPainter::DrawRatingValue(int32_t x, int32_t y, int32_t value, uint32_t colour, int32_t layer,
                                      bool badge) {
  const int32_t band = RatingValueBand(value);
  const gfx::DxTexHandle sheet = sheets_.systemFontSheet;
  int32_t start = x;
  if (badge) {
    x += 30;
    Piece(nullptr, sheet, x, y + 2, 5, 18, 211, band, 5, 18, colour, layer);
    Piece(nullptr, sheet, x + 6, y + 2, 10, 18, 200, band, 10, 18, colour, layer);
    // x has already moved by 30, so the digits begin 58 pixels after the x passed in: for 100 the
    // badge pieces go at 130 and 136 and the first digit at 158.
    start = x + 28;
  }
  const int32_t end = start + GetRatingValueWidth(value);
  if (value >= 0) {
    Digits(end - kDigitStep, y, static_cast<uint32_t>(value), band, colour, layer);
    return;
  }
  // "-,---" from the right.
  static constexpr int32_t kCells[5] = {kDashX, kDashX, kDashX, kSeparatorX, kDashX};
  // Five places from the right, laid out like a four-digit number, so an unknown value lines up
  // with 1500 in a column.
  for (int32_t i = 0; i < 5; ++i)
    Piece(nullptr, sheet, end - kDigitStep * (i + 1), y, kDigitCell, kDigitCell, kCells[i], band, kDigitCell,
          kDigitCell, colour, layer);
}

void NetSheetPainter::DrawRatingRightAligned(int32_t x, int32_t y, int32_t value, uint32_t colour, int32_t layer) {
  // x is where the last 9-pixel step ends: for x 500 and value 1500 the width is 45, the number
  // starts at 455 and its units cell is placed at 491.
  DrawRatingValue(x - GetRatingValueWidth(value), y, value, colour, layer, false);
}

void NetSheetPainter::DrawRatingNumberRightAligned(int32_t x, int32_t y, int32_t value, uint32_t colour,
                                                   int32_t layer) {
  // A negative value measures as one digit and is drawn as 0, so the width still matches.
  DrawRatingNumber(x - GetRatingNumberWidth(value), y, value, colour, layer, false, true);
}

void NetSheetPainter::DrawRatingNumberCentred(int32_t x, int32_t y, int32_t value, uint32_t colour, int32_t layer) {
  // The 48 is the room the badge takes before the digits. For 12345 the width is 54, the whole
  // 102, and the drawing starts 51 pixels left of x.
  DrawRatingNumber(x - (GetRatingNumberWidth(value) + 48) / 2, y, value, colour, layer, true, true);
}

}  // namespace netwidgets
