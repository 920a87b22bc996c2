// Icons, atlas pieces and rating digits of the network menus (namespace
// netwidgets).
//
// Every piece the network screens cut from their sheets is a row of one
// rectangle table (191 rows); `NetSheetPainter` draws the pieces, icons,
// the nine-piece frame and the bitmap rating digits from the sheets of the
// resource set, queuing textured quads through a `NetQuadSink`. A drawer
// whose sheet is not loaded draws nothing, so a screen whose pictures are
// missing goes on plain. Kinds, variants and rows outside their ranges
// draw nothing: several come from peers.
#pragma once

#include <cstdint>

#include "gfx/dx_texture.h"

namespace gfx {
class CDrawList;
}

namespace netwidgets {

struct NetResourceSlots;

struct NetRect {
  int32_t x, y, w, h;
};
inline constexpr int32_t kNetRectCount = 191;
// Row i of the table; a zero rectangle outside it.
NetRect NetRectAt(int32_t i);
// Icon rectangles (grade icons 0..9 and two more) start here.
inline constexpr int32_t kNetIconRectFirst = 179;
inline constexpr int32_t kNetIconRectCount = 12;

// Where the quads go (the game's: gfx's draw lists, screen scaling on).
class NetQuadSink {
 public:
  virtual ~NetQuadSink() = default;
  // The source rectangle (sx, sy, sw, sh) of the sheet stretched to the
  // destination (x, y, w, h).
  virtual void Quad(gfx::CDrawList* list, gfx::DxTexHandle sheet, int32_t x, int32_t y, int32_t w, int32_t h,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t colour, int32_t layer) = 0;
};

class GfxQuadSink final : public NetQuadSink {
 public:
  void Quad(gfx::CDrawList* list, gfx::DxTexHandle sheet, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
            int32_t sy, int32_t sw, int32_t sh, uint32_t colour, int32_t layer) override;
};

// The rating digits' layout: 18 x 18 cells drawn 9 pixels apart, a band of
// 18 rows a grade.
int32_t GetRatingNumberWidth(int32_t value);
int32_t GetRatingValueWidth(int32_t value);
// The digit band (source y) of a point count and of a rating.
int32_t RatingNumberBand(int32_t value);
int32_t RatingValueBand(int32_t value);

class NetSheetPainter {
 public:
  NetSheetPainter(const NetResourceSlots& sheets, NetQuadSink& sink) : sheets_(sheets), sink_(sink) {}

  // Cell 4 kind + variant (kind 0..9, variant 0..3) of the icon cells sheet,
  // 32 x 32, 8 a row. Variant -1 draws nothing.
  void DrawNetworkIcon(gfx::CDrawList* list, int32_t x, int32_t y, int32_t kind, int32_t variant, uint32_t colour,
                       int32_t layer);
  // Icon rectangle 0..11 of the icons sheet in its own size, drawn twice
  // (the second quad doubles the blend).
  void DrawNetworkIconRect(int32_t x, int32_t y, int32_t icon, uint32_t colour, int32_t layer);
  static int32_t GetNetworkIconRectWidth(int32_t icon);
  // Status icons: kinds 0..5 (6 and 7 draw nothing), variant 0 or 1;
  // returns x + 32 whatever it drew.
  int32_t DrawStatusIcon32(int32_t x, int32_t y, int32_t kind, int32_t variant, uint32_t colour, int32_t layer);
  // Connection level 0..5 (6 draws nothing); returns x + 16.
  int32_t DrawStatusIcon16(int32_t x, int32_t y, int32_t level, uint32_t colour, int32_t layer);
  int32_t DrawStatusIconPair(int32_t x, int32_t y, int32_t status_kind, int32_t variant, uint32_t colour,
                             int32_t layer, int32_t level_kind, bool shifted);
  // The 80 x 80 room icon 0..27 centred on (x, y).
  void DrawStatusIconByKind(int32_t x, int32_t y, int32_t kind, uint32_t colour, int32_t layer);
  // Any row of the table from a sheet at (x, y), in the row's size or
  // stretched to (w, h).
  void DrawAtlasTableRect(int32_t x, int32_t y, gfx::DxTexHandle sheet, int32_t row, uint32_t colour, int32_t layer);
  void DrawAtlasTableRectSized(int32_t x, int32_t y, int32_t w, int32_t h, gfx::DxTexHandle sheet, int32_t row,
                               uint32_t colour, int32_t layer);
  // List chip kind 0..7 of the list chips sheet (kinds 5 and 6 swapped).
  void DrawListChip(int32_t x, int32_t y, int32_t kind, uint32_t colour);
  // The stage sample strip (stage 90 shows 31, a negative one 0) centred on x.
  void DrawStageSample(int32_t x, int32_t y, int32_t stage, uint32_t colour, int32_t layer);
  // The nine rows (top-left, top, top-right, left, centre, right,
  // bottom-left, bottom, bottom-right) as a frame from x 0 at y.
  void DrawNineSliceFrame(int32_t y, int32_t width, int32_t height, gfx::DxTexHandle sheet, const int32_t rows[9],
                          uint32_t colour);
  // Point counts: the badge (36 x 18) then the digits 48 pixels right of x.
  void DrawRatingNumber(int32_t x, int32_t y, int32_t value, uint32_t colour, int32_t layer, bool badge,
                        bool digits);
  // Ratings: "-,---" for a negative value, the grade's band otherwise.
  void DrawRatingValue(int32_t x, int32_t y, int32_t value, uint32_t colour, int32_t layer, bool badge);
  void DrawRatingRightAligned(int32_t x, int32_t y, int32_t value, uint32_t colour, int32_t layer);
  void DrawRatingNumberRightAligned(int32_t x, int32_t y, int32_t value, uint32_t colour, int32_t layer);
  void DrawRatingNumberCentred(int32_t x, int32_t y, int32_t value, uint32_t colour, int32_t layer);

  const NetResourceSlots& Sheets() const { return sheets_; }
  // A w x h piece at (sx, sy) of icon sheet 0 (the grade icon sheet, which
  // also holds the room rows' character box and random mark).
  void DrawIconSheet0Piece(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h, uint32_t colour,
                           int32_t layer);
  // The same of icon sheet `sheet` (0..4); another number draws nothing.
  void DrawIconSheetPiece(int32_t sheet, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h,
                          uint32_t colour, int32_t layer);

 private:
  void Piece(gfx::CDrawList* list, gfx::DxTexHandle sheet, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
             int32_t sy, int32_t sw, int32_t sh, uint32_t colour, int32_t layer);
  void Digits(int32_t right_x, int32_t y, uint32_t magnitude, int32_t band, uint32_t colour, int32_t layer);

  const NetResourceSlots& sheets_;
  NetQuadSink& sink_;
};

}  // namespace netwidgets
