// Public header of src/gfx (namespace gfx).
// Image-cut sheets ("BMP Cutter3"): the sprite cells of one character, each
// cut into square chips packed onto 256 x 256 pages, identical chips shared
// between cells. The parser keeps every cell's pixels so that the pages can
// be rebuilt for another palette; `CBmpCutSheet::CreatePages` converts the
// chips into page pictures (and hands them to the texture layer), the cell
// composer (cell_texture_cache.h) assembles a cell from its pieces.
//
// The parser bounds every offset, count and rectangle by the file: a cell
// whose header, pieces or pixels lie outside the file, whose type is unknown
// or whose pieces do not fit their page is dropped with a message, and the
// rest of the sheet loads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {
struct CDxTex;
}

namespace gfx {

inline constexpr int32_t kSheetCells = 3000;
inline constexpr int32_t kSheetPageSide = 256;
inline constexpr size_t kSheetHeaderSize = 20272;

// Page and texture formats, numbered as the device layer numbers them.
inline constexpr uint32_t kFmtA8R8G8B8 = 21;
inline constexpr uint32_t kFmtA1R5G5B5 = 25;
inline constexpr uint32_t kFmtA4R4G4B4 = 26;
inline constexpr uint32_t kFmtA8 = 28;

using SheetPalette = std::array<uint8_t, 1024>;  // 256 entries: red, green, blue, alpha

struct BmpCutCell {
  uint8_t header[72] = {};
  int32_t palette_index = -1;  // first entry in the sheet's palette entries
  int32_t first_piece = 0;
  int32_t piece_count = 0;
  int32_t data_flag = -1;  // 0 has pixels, -1 none

  int32_t type() const;
  int32_t bits_per_pixel() const;
  int32_t left() const;
  int32_t top() const;
  int32_t right() const;
  int32_t bottom() const;
  std::string name() const;  // the first 32 bytes up to a NUL
};

struct BmpCutPiece {
  int16_t x = 0;  // cell space: file x - 128
  int16_t y = 0;  // file y - 224
  int32_t chip = 0;
  int8_t strip = 0;  // > 0 chips high, <= 0 chips wide
  uint8_t shared = 0;
};

// One converted page picture: 256 x 256 texels of `format`, row-major.
struct SheetPageImage {
  uint32_t format = 0;
  std::vector<uint8_t> bytes;  // 256 * 256 * bytes per texel
  gfx::CDxTex** texture = nullptr;
};

class CBmpCutSheet {
 public:
  bool loaded = false;
  int32_t page_count = 0;
  int32_t first_colour_page = 0x7FFFFFFF;
  SheetPalette palette_a{};
  SheetPalette palette_b{};
  int32_t cell_index[kSheetCells];
  int32_t chip = 0;
  std::vector<BmpCutCell> cells;
  std::vector<BmpCutPiece> pieces;
  std::vector<std::array<uint8_t, 4>> palette_entries;
  std::vector<std::vector<uint8_t>> cell_pixels;  // by cell record
  std::vector<SheetPageImage> pages;
  std::vector<uint32_t> palette_image;  // 256 x 64 A8R8G8B8, after CreatePages
  gfx::CDxTex** palette_texture = nullptr;

  CBmpCutSheet();
  ~CBmpCutSheet();
  CBmpCutSheet(const CBmpCutSheet&) = delete;
  CBmpCutSheet& operator=(const CBmpCutSheet&) = delete;

  // Null (and a message) when the image is not a sheet or its header is
  // unusable; cells that step outside the file are dropped.
  static CBmpCutSheet* Parse(const uint8_t* data, size_t size);
  static bool SetPalettes(CBmpCutSheet* sheet, const uint8_t* a, const uint8_t* b);
  // Rebuilds the page pictures and the palette picture from n palettes
  // (1024 bytes each, null entries allowed); false for a missing or
  // unloaded sheet, n = 0 or more than 16 palettes.
  static bool CreatePages(CBmpCutSheet* sheet, uint8_t** palettes, int32_t n);
  static void Release(CBmpCutSheet* sheet);

  const BmpCutCell* CellAt(int32_t number) const;
  int32_t chips_per_row() const { return chip > 0 ? kSheetPageSide / chip : 0; }
  int32_t chips_per_page() const { return chips_per_row() * chips_per_row(); }
  // Page, place and size of a piece's strip of chips.
  void PieceRect(const BmpCutPiece& p, int32_t* page, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;
};

CBmpCutSheet* LoadBmpCutSheet(const char* path);

// Bytes per pixel of a cell type (0..5), 0 for any other type.
int32_t SheetBytesPerPixel(int32_t type);
int32_t SheetBytesPerTexel(uint32_t format);

// The page format rule: indexed pages are A8 when the effect table holds
// more than one entry, else A1R5G5B5; colour pages A4R4G4B4 on a 16-bit
// display, else A8R8G8B8. The texture layer reports both facts.
void SetSheetFormatFacts(bool effects_loaded, bool display16);
uint32_t SheetIndexedFormat();
uint32_t SheetColourFormat();

// Source kinds of a chip conversion.
enum class SheetSource { kArgb, kIndexed, kIndexedAlpha };
// Converts w x h source pixels (4 bytes each for kArgb, else 1 index byte)
// into `dst` (format texels, `pitch` bytes per row). `palette` is 256
// red, green, blue, alpha entries. Writes nothing where the table says so.
void ConvertSheetPixels(SheetSource kind, const uint8_t* src, const uint8_t* palette, int32_t w, int32_t h,
                        uint32_t format, uint8_t* dst, size_t pitch);

// The 256 x 64 palette picture of n palettes (rows 8i and 8(i - n/2) + 4).
std::vector<uint32_t> BuildPaletteImage(uint8_t** palettes, int32_t n);

// The process-wide default palette set: 16 grey ramps, 16 KiB.
const uint8_t* DefaultPaletteSet();

// A managed device texture of a converted picture (w x h texels of the
// format, rows packed); null without a device, for an unknown format or an
// empty picture: the sheet then keeps only its pictures.
gfx::CDxTex** SheetMakeTexture(uint32_t format, int32_t w, int32_t h, const uint8_t* bytes);
void SheetReleaseTexture(gfx::CDxTex** texture);

}  // namespace gfx
