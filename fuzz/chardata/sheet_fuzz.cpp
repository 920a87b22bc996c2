#include "gfx/bmp_cut_sheet.h"
#include "gfx/cell_texture_cache.h"
#include "seeded_input.h"
#include "writers.h"

using namespace gfx;

namespace {
std::vector<uint8_t> Seed() {
  chardata::SheetSource src;
  src.chip = 8;
  for (int type : {0, 1, 3, 4}) {
    chardata::SheetCellSource c;
    c.number = type * 10;
    c.type = type;
    c.left = 120;
    c.top = 200;
    c.width = 16;
    c.height = 8;
    const size_t bpp = type == 1 ? 4 : type == 4 ? 2 : 1;
    c.pixels.assign(16 * 8 * bpp, static_cast<uint8_t>(type + 1));
    if (type == 3) c.palette = {{1, 2, 3, 4}};
    if (type == 4) c.palette.assign(256, {5, 6, 7, 8});
    src.cells.push_back(c);
  }
  return chardata::WriteBmpCutSheet(src);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> seed = Seed();
  // Changes aimed at the header fields and the tables behind it.
  std::vector<uint8_t> b = MutateSeed(seed, data, size);
  for (const std::vector<uint8_t>* img : {&b}) {
    CBmpCutSheet* s = CBmpCutSheet::Parse(img->data(), img->size());
    if (s != nullptr) {
      uint8_t pal[1024] = {};
      uint8_t* pals[2] = {pal, nullptr};
      CBmpCutSheet::CreatePages(s, pals, 2);
      delete s;
    }
  }
  // The raw bytes as a sheet, each cell built as the cell cache builds its
  // picture: every edge a cell keeps must survive that arithmetic.
  if (CBmpCutSheet* s = CBmpCutSheet::Parse(data, size)) {
    uint8_t pal[1024] = {};
    uint8_t* pals[2] = {pal, nullptr};
    CBmpCutSheet::CreatePages(s, pals, 2);
    for (int32_t n = 0; n < kSheetCells; ++n) {
      CellImage image;
      if (s->CellAt(n) != nullptr) Mrv6_BuildCellImage(s, n, &image);
    }
    delete s;
  }
  return 0;
}
