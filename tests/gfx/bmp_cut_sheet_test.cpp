/*
 * Checks cut sheets, pictures stored as small square chips that cells put together from pieces. A
 * source sheet is written to bytes and parsed, its pages are created from a palette, and their
 * texels are compared with the source pixels. The order matters: the format facts are set and the
 * sheet parsed before the pages are made, and a released sheet makes no more pages. The other
 * tests take the parts alone: where a chip lies on its page, how pixels and palettes convert, and
 * what the parser does with damaged or shortened bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/bmp_cut_sheet.h"
#include "writers.h"

using namespace gfx;

namespace {

// Only for pages with four bytes to a texel. Pages are 256 texels wide, and the bytes run blue,
// green, red, alpha, so putting the first one lowest gives 0xAARRGGBB.
uint32_t PageArgb(const CBmpCutSheet& s, int32_t page, int32_t x, int32_t y) {
  const SheetPageImage& img = s.pages[static_cast<size_t>(page)];
  const uint8_t* p = img.bytes.data() + (static_cast<size_t>(y) * 256 + x) * 4;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Three cells: an indexed figure, a colour cell that repeats one chip, and a
// one-colour alpha cell.
chardata::SheetSource MakeSource() {
  chardata::SheetSource src;
  src.chip = 16;
  // Entry 0 is (0, 255, 7), deliberately not black, so that the round trip can see page creation
  // blacken it.
  for (int i = 0; i < 256; ++i) {
    src.palette[i * 4 + 0] = static_cast<uint8_t>(i);
    src.palette[i * 4 + 1] = static_cast<uint8_t>(255 - i);
    src.palette[i * 4 + 2] = 7;
    src.palette[i * 4 + 3] = 255;
  }
  chardata::SheetCellSource a;
  a.number = 5;
  a.type = 0;
  a.left = 100;
  a.top = 180;
  a.width = 32;
  a.height = 48;
  a.name = "stand";
  a.pixels.resize(32 * 48);
  // Every fifth pixel is index 0, since i * 7 divides by 5 just when i does. The others run from 2
  // to 200, so a misplaced chip shows up as a mismatch.
  for (size_t i = 0; i < a.pixels.size(); ++i) a.pixels[i] = static_cast<uint8_t>((i * 7) % 5 == 0 ? 0 : i % 200 + 1);
  chardata::SheetCellSource b;
  b.number = 2999;
  b.type = 1;
  b.left = 0;
  b.top = 0;
  b.width = 32;
  b.height = 16;
  b.pixels.resize(32 * 16 * 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = &b.pixels[(static_cast<size_t>(y) * 32 + x) * 4];
      p[0] = static_cast<uint8_t>(x % 16);  // both chips alike: shared
      p[1] = static_cast<uint8_t>(y);
      p[2] = 0x40;
      p[3] = 0xFF;
    }
  chardata::SheetCellSource c;
  c.number = 7;
  c.type = 3;
  // The cell sits at (128, 224), the point piece positions are measured from.
  c.left = 128;
  c.top = 224;
  c.width = 16;
  c.height = 16;
  c.palette = {{200, 100, 50, 255}};
  // These bytes are alpha for the single palette colour, not indices: 16 x 16 = 256 of them at
  // 128.
  c.pixels.assign(256, 128);
  src.cells = {a, b, c};
  return src;
}

}  // namespace

TEST(BmpCutSheet, WriterAndReaderRoundTripThroughThePages) {
  chardata::SheetSource src = MakeSource();
  std::vector<uint8_t> bytes = chardata::WriteBmpCutSheet(src);
  CBmpCutSheet* s = CBmpCutSheet::Parse(bytes.data(), bytes.size());
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->loaded);
  EXPECT_EQ(s->chip, 16);
  EXPECT_EQ(s->cells.size(), 3u);
  const BmpCutCell* a = s->CellAt(5);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "stand");
  EXPECT_EQ(a->left(), 100);
  // The bottom edge is inclusive: 48 rows from 180 end at 227.
  EXPECT_EQ(a->bottom(), 180 + 47);
  EXPECT_EQ(a->data_flag, 0);
  EXPECT_EQ(s->CellAt(6), nullptr);
  // The colour cell's two chips are one on the page.
  const BmpCutCell* b = s->CellAt(2999);
  ASSERT_EQ(b->piece_count, 2);
  EXPECT_EQ(s->pieces[static_cast<size_t>(b->first_piece)].chip, s->pieces[static_cast<size_t>(b->first_piece + 1)].chip);
  EXPECT_EQ(s->pieces[static_cast<size_t>(b->first_piece + 1)].shared, 1);
  // Pieces are placed relative to x 128, so the cell's left edge at 0 becomes -128.
  EXPECT_EQ(s->pieces[static_cast<size_t>(b->first_piece)].x, -128);
  // Indexed chips fill page 0, and both colour cells go to the page after it.
  EXPECT_EQ(s->first_colour_page, 1);

  uint8_t pal[1024];
  // A copy, because creating the pages changes the palette it is given.
  std::memcpy(pal, src.palette.data(), 1024);
  uint8_t* pals[1] = {pal};
  SetSheetFormatFacts(true, false);
  ASSERT_TRUE(CBmpCutSheet::CreatePages(s, pals, 1));
  ASSERT_EQ(s->pages.size(), 2u);
  EXPECT_EQ(s->pages[0].format, kFmtA8);
  EXPECT_EQ(s->pages[1].format, kFmtA8R8G8B8);
  // Every piece of the indexed cell carries its source indices on page 0.
  for (int32_t k = 0; k < a->piece_count; ++k) {
    const BmpCutPiece& p = s->pieces[static_cast<size_t>(a->first_piece + k)];
    int32_t page, x, y, w, h;
    s->PieceRect(p, &page, &x, &y, &w, &h);
    ASSERT_EQ(page, 0);
    // Goes from the piece's position back to a pixel of the cell by undoing the (128, 224) origin
    // and taking off the cell's left and top. A piece at x -12 gives -12 + 128 - 100 = 16, the
    // second chip column.
    const int32_t cx = p.x + 128 - 100, cy = p.y + 224 - 180;
    for (int32_t yy = 0; yy < h; ++yy)
      for (int32_t xx = 0; xx < w; ++xx)
        ASSERT_EQ(s->pages[0].bytes[static_cast<size_t>(y + yy) * 256 + x + xx],
                  src.cells[0].pixels[static_cast<size_t>(cy + yy) * 32 + cx + xx]);
  }
  // A one-colour cell: the byte is the alpha of that colour.
  const BmpCutCell* c = s->CellAt(7);
  int32_t page, x, y, w, h;
  s->PieceRect(s->pieces[static_cast<size_t>(c->first_piece)], &page, &x, &y, &w, &h);
  // Alpha 128 is 0x80, and the colour 200, 100, 50 is C8, 64, 32.
  EXPECT_EQ(PageArgb(*s, page, x + 3, y + 3), 0x80C86432u);
  // Palette preparation in place: entry 0 black, black entries lifted.
  EXPECT_EQ(pal[0], 0);
  // Green and blue started as 255 and 7, so these are the bytes that show entry 0 was cleared; its
  // red was 0 already.
  EXPECT_EQ(pal[1] | pal[2], 0);
  // Release empties the sheet but does not free the object. It then counts as not loaded, refuses
  // to make pages, and still has to be deleted.
  CBmpCutSheet::Release(s);
  EXPECT_FALSE(s->loaded);
  EXPECT_FALSE(CBmpCutSheet::CreatePages(s, pals, 1));
  delete s;
}

TEST(BmpCutSheet, ChipIndexGeometry) {
  CBmpCutSheet s;
  s.chip = 32;
  EXPECT_EQ(s.chips_per_row(), 8);
  EXPECT_EQ(s.chips_per_page(), 64);
  struct Case {
    int32_t chip;
    int8_t strip;
    int32_t page, x, y, w, h;
  };
  // Chips are numbered down each column first: 70 is chip 6 of page 1, so x is 0 and y is 6 * 32 =
  // 192. A positive strip runs down (3 gives a height of 96), a negative one runs across (-2 gives
  // a width of 64), and 0 gives no width. The rectangle is not clipped: chip 63 with -2 reaches
  // from 224 to 288, past the page's 256.
  const Case cases[] = {
      {70, 1, 1, 0, 192, 32, 32},
      {9, 3, 0, 32, 32, 32, 96},
      {63, -2, 0, 224, 224, 64, 32},
      {0, 0, 0, 0, 0, 0, 32},
  };
  for (const Case& c : cases) {
    BmpCutPiece p;
    p.chip = c.chip;
    p.strip = c.strip;
    int32_t page, x, y, w, h;
    s.PieceRect(p, &page, &x, &y, &w, &h);
    EXPECT_EQ(page, c.page) << c.chip;
    EXPECT_EQ(x, c.x) << c.chip;
    EXPECT_EQ(y, c.y) << c.chip;
    EXPECT_EQ(w, c.w) << c.chip;
    EXPECT_EQ(h, c.h) << c.chip;
  }
}

TEST(BmpCutSheet, PixelConversionTable) {
  uint8_t pal[1024] = {};
  auto set = [&pal](int i, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    pal[i * 4] = r;
    pal[i * 4 + 1] = g;
    pal[i * 4 + 2] = b;
    pal[i * 4 + 3] = a;
  };
  set(0, 50, 60, 70, 255);
  set(1, 3, 0, 0, 255);
  set(2, 255, 8, 16, 7);
  struct Case {
    SheetSource kind;
    uint8_t src[4];
    uint32_t format;
    uint32_t want;  // texel as read little-endian
    bool written;
  };
  // A channel that is not 0 but would shift down to 0 becomes 1: alpha 7 and green 8 both give 1
  // in four bits, hence 0x1F11. Plain indexed pixels take their alpha from the index, so entry 0
  // is transparent although its palette alpha is 255.
  const Case cases[] = {
      {SheetSource::kIndexed, {1}, kFmtA1R5G5B5, 0x8400, true},  // red 3 stays 1, not 0
      {SheetSource::kIndexed, {0}, kFmtA1R5G5B5, (50u >> 3) << 10 | (60u >> 3) << 5 | (70u >> 3), true},
      {SheetSource::kIndexed, {1}, kFmtA4R4G4B4, 0xF100, true},
      {SheetSource::kIndexed, {0}, kFmtA8R8G8B8, 0x00323C46, true},
      {SheetSource::kIndexed, {2}, kFmtA8, 2, true},
      {SheetSource::kIndexedAlpha, {2}, kFmtA8R8G8B8, 0x07FF0810, true},
      {SheetSource::kIndexedAlpha, {2}, kFmtA4R4G4B4, 0x1F11, true},
      {SheetSource::kIndexedAlpha, {2}, kFmtA1R5G5B5, 0, false},
      {SheetSource::kArgb, {0x10, 0x20, 0x30, 0x40}, kFmtA8R8G8B8, 0x40302010, true},
      {SheetSource::kArgb, {0x10, 0x20, 0x30, 0x40}, kFmtA4R4G4B4, 0x4321, true},
      {SheetSource::kArgb, {0x10, 0x20, 0x30, 0x40}, kFmtA8, 0, false},
  };
  for (const Case& c : cases) {
    // The fill value shows whether anything was written. Pairs of source and format without a
    // conversion must leave the output alone.
    uint8_t out[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    ConvertSheetPixels(c.kind, c.src, pal, 1, 1, c.format, out, 4);
    const int32_t n = SheetBytesPerTexel(c.format);
    uint32_t got = 0;
    for (int i = 0; i < n; ++i) got |= static_cast<uint32_t>(out[i]) << (8 * i);
    if (c.written) {
      EXPECT_EQ(got, c.want) << c.format << " " << static_cast<int>(c.src[0]);
    } else {
      EXPECT_EQ(out[0], 0xAB) << c.format;
    }
  }
}

TEST(BmpCutSheet, PaletteRowsAndDefaultSet) {
  std::vector<std::vector<uint8_t>> pals(4, std::vector<uint8_t>(1024));
  // Red of entry 5 is the mark of each palette, 10 to 13, so a row in the image tells which
  // palette it came from.
  for (int i = 0; i < 4; ++i) pals[i][5 * 4] = static_cast<uint8_t>(10 + i);
  for (auto& p : pals) p[5 * 4 + 3] = 255;
  uint8_t* ptrs[4] = {pals[0].data(), pals[1].data(), pals[2].data(), pals[3].data()};
  std::vector<uint32_t> img = BuildPaletteImage(ptrs, 4);
  // Palettes do not lie in order: the second goes to row 8 and the third to row 4.
  const int rows[4] = {0, 8, 4, 12};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(img[static_cast<size_t>(rows[i]) * 256 + 5], 0xFF000000u | (10u + i) << 16) << i;
  EXPECT_EQ(img[0] >> 24, 0u);  // entry 0 has alpha 0
  const uint8_t* set = DefaultPaletteSet();
  // 11264 is 11 * 1024, so this is entry 200 of the twelfth block of 256 four-byte colours, an
  // opaque grey equal to its index.
  const uint8_t* e = set + 11264 + 200 * 4;
  EXPECT_EQ(e[0], 200);
  EXPECT_EQ(e[1], 200);
  EXPECT_EQ(e[2], 200);
  EXPECT_EQ(e[3], 255);
}

TEST(BmpCutSheet, MalformedSheetsAreRefusedOrLoseTheirBadCells) {
  std::vector<uint8_t> good = chardata::WriteBmpCutSheet(MakeSource());
  auto put = [](std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  // Cell offsets are a table of four-byte values from byte 8260, counted from the start of the
  // file, so the result can be used directly as a place to patch.
  auto cell_off = [&good](int n) {
    const uint8_t* p = &good[8260 + 4 * n];
    return static_cast<size_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
  };
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    bool refused;
    size_t cells;
  };
  // A bad header value refuses the whole sheet. A bad cell is dropped and the other two are kept,
  // while a bad piece table costs all three. The last case is just one past the edge limit of 1 <<
  // 20.
  const Case cases[] = {
      {"chip size not dividing 256", 8228, 48, true, 0},
      {"chip size 0", 8228, 0, true, 0},
      {"page count huge", 8212, 0x7FFFFFFF, true, 0},
      {"cell offset past the end", 8260 + 4 * 5, 0x7FFFFFF0, false, 2},
      {"cell offset negative", 8260 + 4 * 7, -5, false, 2},
      {"first piece past the table", cell_off(5) + 64, 100000, false, 2},
      {"unknown cell type", cell_off(7) + 32, 9, false, 2},
      {"piece table past the end", 20260, 0x7FFFFFF0, false, 0},
      // A flipped top bit of an edge: the draw's edge arithmetic overflowed.
      {"left edge near the lowest int", cell_off(5) + 48, static_cast<int32_t>(0x80000064u), false, 2},
      {"bottom edge near the highest int", cell_off(7) + 60, 0x7FFFFFF0, false, 2},
      {"right edge a little past its bound", cell_off(5) + 56, (1 << 20) + 1, false, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    put(b, c.at, c.value);
    CBmpCutSheet* s = CBmpCutSheet::Parse(b.data(), b.size());
    if (c.refused) {
      EXPECT_EQ(s, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(s, nullptr) << c.what;
    EXPECT_EQ(s->cells.size(), c.cells) << c.what;
    delete s;
  }
  // Shortened input may be refused or may lose cells, but it must not give all three, even when
  // only the last byte is gone.
  for (size_t n : {size_t{0}, size_t{11}, size_t{20271}, good.size() - 1}) {
    CBmpCutSheet* s = CBmpCutSheet::Parse(good.data(), n);
    if (s != nullptr) {
      EXPECT_LT(s->cells.size(), 3u) << n;
    }
    // Deleting null does nothing, so a refused sheet needs no case of its own.
    delete s;
  }
}
