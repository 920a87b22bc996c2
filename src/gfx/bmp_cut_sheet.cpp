/*
 * Turns a sheet file of sprite cells into textures. LoadBmpCutSheet reads the file and Parse
 * checks it, keeping the cells, their pieces and a copy of their pixels; damaged cells are dropped
 * and the others stay. CreatePages lays the pieces out on page images, converts the pixels to each
 * page's format and makes the page and palette textures. SetSheetFormatFacts has to come before
 * it, since the formats are chosen there. PieceRect is the one rule for where a piece lies and
 * serves both Parse and CreatePages. The caller owns the sheet; Release empties it without
 * deleting it.
 */
#include "gfx/bmp_cut_sheet.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "chardata/chardata_bytes.h"
#include "core/file_buffer.h"
#include "core/game_file.h"
#include "gfx/dx_texture.h"

using namespace core;

namespace gfx {

using chardata::ByteCursor;

namespace {

bool g_effects_loaded = true;
bool g_display16 = false;

// Sheets with more pages than this do not exist; the bound keeps a hostile
// header from asking for gigabytes of pages.
constexpr int32_t kMaxPages = 1024;
// A cell's rectangle lies around the sprite origin (128, 224) and its pieces
// sit at 16-bit positions; edges far beyond that are damage, and keeping them
// out lets every draw and cache step do its edge arithmetic in 32 bits.
constexpr int32_t kMaxCellEdge = 1 << 20;

int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// Keeps the top bits but never lets a nonzero value become 0. In 4 bits, 200 gives 12 and 5 gives
// 1 instead of 0, so faint alpha does not vanish.
uint8_t Reduce(uint8_t v, int bits) {
  uint8_t r = static_cast<uint8_t>(v >> (8 - bits));
  return (v != 0 && r == 0) ? 1 : r;
}

int32_t PaletteEntryCount(int32_t type) { return (type == 2 || type == 4) ? 256 : type == 3 ? 1 : 0; }

void GreyRamp(SheetPalette* p) {
  for (int i = 0; i < 256; ++i) {
    (*p)[i * 4 + 0] = (*p)[i * 4 + 1] = (*p)[i * 4 + 2] = static_cast<uint8_t>(i);
    (*p)[i * 4 + 3] = i == 0 ? 0 : 0xFF;
  }
}

}  // namespace

int32_t BmpCutCell::type() const { return ReadI32(header + 32); }
int32_t BmpCutCell::bits_per_pixel() const { return ReadI32(header + 44); }
int32_t BmpCutCell::left() const { return ReadI32(header + 48); }
int32_t BmpCutCell::top() const { return ReadI32(header + 52); }
int32_t BmpCutCell::right() const { return ReadI32(header + 56); }
int32_t BmpCutCell::bottom() const { return ReadI32(header + 60); }
std::string BmpCutCell::name() const {
  const char* p = reinterpret_cast<const char*>(header);
  return std::string(p, strnlen(p, 32));
}

int32_t SheetBytesPerPixel(int32_t type) {
  switch (type) {
    case 0: case 2: case 3: return 1;
    case 1: return 4;
    // Types 4 and 5 store two bytes per pixel, as a whole index plane followed by an alpha plane.
    case 4: case 5: return 2;
    default: return 0;
  }
}

int32_t SheetBytesPerTexel(uint32_t format) {
  switch (format) {
    case kFmtA8R8G8B8: return 4;
    case kFmtA1R5G5B5: case kFmtA4R4G4B4: return 2;
    case kFmtA8: return 1;
    default: return 0;
  }
}

// These facts are read when CreatePages picks the formats; pages made earlier keep theirs until it
// runs again.
void SetSheetFormatFacts(bool effects_loaded, bool display16) {
  g_effects_loaded = effects_loaded;
  g_display16 = display16;
}
// With effects the page keeps palette indexes, one byte each; without them the palette's colours
// are converted into the page itself.
uint32_t SheetIndexedFormat() { return g_effects_loaded ? kFmtA8 : kFmtA1R5G5B5; }
uint32_t SheetColourFormat() { return g_display16 ? kFmtA4R4G4B4 : kFmtA8R8G8B8; }

// bytes holds h rows packed without gaps. They are copied row by row because the locked texture's
// pitch may be wider than w * tb.
gfx::CDxTex** SheetMakeTexture(uint32_t format, int32_t w, int32_t h, const uint8_t* bytes) {
  const int32_t tb = SheetBytesPerTexel(format);
  if (w <= 0 || h <= 0 || tb == 0 || bytes == nullptr) return nullptr;
  gfx::DxTexHandle t = gfx::CreateManagedTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), format);
  if (t == nullptr) return nullptr;
  // Nothing reads a sheet's texels back: a run that draws nothing never
  // makes them, and a drawn one keeps only the device's copy.
  if (vrk::DrawlessDevices()) return t;
  if (vrk::GpuTexture* texture = gfx::GetDxTexTexture(t)) texture->DropCpuCopyOnceUploaded();
  auto* bits = static_cast<uint8_t*>(gfx::LockDxTex(t));
  const int32_t pitch = gfx::GetDxTexPitch(t);
  if (bits != nullptr && pitch >= w * tb) {
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(bits + static_cast<size_t>(y) * pitch, bytes + static_cast<size_t>(y) * w * tb,
                  static_cast<size_t>(w) * tb);
  }
  gfx::UnlockDxTex(t);
  return t;
}
void SheetReleaseTexture(gfx::CDxTex** texture) { gfx::DeleteDxTexture(texture); }

CBmpCutSheet::CBmpCutSheet() {
  std::fill(std::begin(cell_index), std::end(cell_index), -1);
  GreyRamp(&palette_a);
  GreyRamp(&palette_b);
}

CBmpCutSheet::~CBmpCutSheet() {
  for (SheetPageImage& p : pages) SheetReleaseTexture(p.texture);
  SheetReleaseTexture(palette_texture);
}

// An entry of -1 in cell_index marks a number without a cell. The pointer goes into the cells
// vector and is valid until Release clears it.
const BmpCutCell* CBmpCutSheet::CellAt(int32_t number) const {
  if (number < 0 || number >= kSheetCells) return nullptr;
  int32_t i = cell_index[number];
  if (i < 0 || static_cast<size_t>(i) >= cells.size()) return nullptr;
  return &cells[static_cast<size_t>(i)];
}

// Chips are numbered down each column, then across, page after page. With 16-pixel chips, 16 to a
// column and 256 to a page, chip 293 is on page 1 with r = 37, so x = 16 * 2 = 32 and y = 16 * 5 =
// 80. A positive strip is one chip wide and strip chips tall; a negative one is -strip chips wide
// and one tall.
void CBmpCutSheet::PieceRect(const BmpCutPiece& p, int32_t* page, int32_t* x, int32_t* y, int32_t* w,
                             int32_t* h) const {
  const int32_t cpp = chips_per_page(), cpr = chips_per_row();
  if (cpp <= 0 || p.chip < 0) {
    *page = -1;
    *x = *y = *w = *h = 0;
    return;
  }
  *page = p.chip / cpp;
  const int32_t r = p.chip % cpp;
  *x = chip * (r / cpr);
  *y = chip * (r % cpr);
  if (p.strip > 0) {
    *w = chip;
    *h = chip * p.strip;
  } else {
    *w = chip * -p.strip;
    *h = chip;
  }
}

CBmpCutSheet* CBmpCutSheet::Parse(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kSheetHeaderSize || std::memcmp(data, "BMP Cutter3", 11) != 0) {
    std::fprintf(stderr, "image-cut sheet: not a sheet file\n");
    return nullptr;
  }
  const int32_t max_page = ReadI32(data + 8212);
  const int32_t chip = ReadI32(data + 8228);
  // The chip size must divide the page side so that a page is a whole grid of chips, which
  // PieceRect's arithmetic needs.
  if (max_page < 0 || max_page >= kMaxPages || chip <= 0 || chip > kSheetPageSide || kSheetPageSide % chip != 0) {
    std::fprintf(stderr, "image-cut sheet: page count %lld or chip size %d unusable\n", static_cast<long long>(max_page) + 1, chip);
    return nullptr;
  }
  // A table outside the file counts as 0 pieces: cells that need pieces are dropped later, and the
  // sheet itself still loads.
  const int64_t piece_table = ReadI32(data + 20260);
  const int64_t pieces_in_file = (piece_table >= 0 && static_cast<uint64_t>(piece_table) <= size)
                                     ? static_cast<int64_t>((size - static_cast<size_t>(piece_table)) / 24)
                                     : 0;
  auto* s = new CBmpCutSheet();
  s->page_count = max_page + 1;
  s->chip = chip;
  std::memcpy(s->palette_a.data(), data + 20, 1024);
  int32_t dropped = 0;
  // A failed check leaves this number's cell_index at -1 and goes on with the next. Nothing is
  // added to the sheet until all checks have passed, so a dropped cell leaves no pieces or colours
  // behind.
  for (int32_t n = 0; n < kSheetCells; ++n) {
    const int64_t off = ReadI32(data + 8260 + 4 * n);
    if (off == -1) continue;
    auto drop = [&](const char* why) {
      if (++dropped <= 8) std::fprintf(stderr, "image-cut sheet: cell %d dropped (%s)\n", n, why);
    };
    if (off < 0 || static_cast<uint64_t>(off) + 72 > size) {
      drop("header outside the file");
      continue;
    }
    BmpCutCell cell;
    std::memcpy(cell.header, data + off, 72);
    const int32_t type = cell.type();
    const int32_t first = ReadI32(cell.header + 64);
    // The count is unsigned in the file: 0x9C40 means 40000, not -25536.
    const int32_t count = static_cast<uint16_t>(ReadI16(cell.header + 68));
    if (first < 0 || static_cast<int64_t>(first) + count > pieces_in_file) {
      drop("pieces outside the piece table");
      continue;
    }
    if (std::max({std::abs(int64_t{cell.left()}), std::abs(int64_t{cell.top()}), std::abs(int64_t{cell.right()}),
                  std::abs(int64_t{cell.bottom()})}) > kMaxCellEdge) {
      drop("rectangle out of range");
      continue;
    }
    const bool has_data = cell.bits_per_pixel() != 0;
    const int32_t bpp = SheetBytesPerPixel(type);
    if (has_data && (type < 0 || type > 5)) {
      drop("unknown cell type");
      continue;
    }
    // Convert the pieces and check each against its page and its pixels.
    std::vector<BmpCutPiece> converted;
    converted.reserve(static_cast<size_t>(count));
    uint64_t bytes = 0;
    bool ok = true;
    int32_t lowest_page = 0x7FFFFFFF;
    for (int32_t k = 0; k < count && ok; ++k) {
      const uint8_t* p = data + piece_table + 24 * static_cast<int64_t>(first + k);
      const int32_t w = ReadI32(p + 8), h = ReadI32(p + 12);
      const int32_t px = ReadI16(p + 16), py = ReadI16(p + 18), page = ReadI16(p + 20);
      BmpCutPiece piece;
      piece.x = ReadI16(p);
      piece.y = ReadI16(p + 4);
      piece.shared = p[22];
      if (w <= 0 || h <= 0 || px < 0 || py < 0 || page < 0 || page >= s->page_count) {
        ok = false;
        break;
      }
      // The sign stores the direction. With 16-pixel chips, 16 wide by 64 high gives 4 and 64 wide
      // by 16 high gives -4. A 32 by 32 piece gives 2, which PieceRect reads as 16 by 32, so a
      // cell with pixels is dropped for it.
      const int32_t len = h >= w ? h / chip : -(w / chip);
      if (len < -128 || len > 127) {
        ok = false;
        break;
      }
      piece.strip = static_cast<int8_t>(len);
      // The inverse of PieceRect's numbering; the two must change together.
      piece.chip = (px / chip) * s->chips_per_row() + (py / chip) + page * s->chips_per_page();
      int32_t rp, rx, ry, rw, rh;
      s->PieceRect(piece, &rp, &rx, &ry, &rw, &rh);
      // The strip must be the piece's own size and lie on its page.
      if (has_data && (rw != w || rh != h || rx + rw > kSheetPageSide || ry + rh > kSheetPageSide || rp != page)) {
        ok = false;
        break;
      }
      // Shared pieces are counted as well, since their pixels occupy the block; CreatePages steps
      // over them.
      bytes += static_cast<uint64_t>(w) * h * static_cast<uint64_t>(bpp);
      lowest_page = std::min(lowest_page, page);
      // Positions become relative to the sprite origin, here or, for cells with pixels, further
      // down: (128, 224) turns into (0, 0).
      if (!has_data) {
        piece.x = static_cast<int16_t>(piece.x - 128);
        piece.y = static_cast<int16_t>(piece.y - 224);
      }
      converted.push_back(piece);
    }
    if (!ok) {
      drop("a piece does not fit its page");
      continue;
    }
    const int32_t entries = has_data ? PaletteEntryCount(type) : 0;
    // Header, the cell's own colours, then pixels. A type 2 cell with one 16 by 64 piece needs 72
    // + 1024 + 1024 = 2120 bytes.
    const uint64_t need = 72 + static_cast<uint64_t>(entries) * 4 + bytes;
    if (has_data && static_cast<uint64_t>(off) + need > size) {
      drop("pixels outside the file");
      continue;
    }
    // Renumbered for the sheet's own list, because pieces of dropped cells are not in it. The size
    // has to be read before the insert below.
    cell.first_piece = static_cast<int32_t>(s->pieces.size());
    cell.piece_count = count;
    std::vector<uint8_t> pixels;
    if (!has_data) {
      cell.palette_index = -1;
      cell.data_flag = -1;
    } else {
      const uint8_t* src = data + off + 72;
      cell.palette_index = entries > 0 ? static_cast<int32_t>(s->palette_entries.size()) : -1;
      for (int32_t e = 0; e < entries; ++e, src += 4) s->palette_entries.push_back({src[0], src[1], src[2], src[3]});
      // Copied, because the file image belongs to the caller and LoadBmpCutSheet lets go of it on
      // return.
      pixels.assign(src, src + bytes);
      for (BmpCutPiece& piece : converted) {
        piece.x = static_cast<int16_t>(piece.x - 128);
        piece.y = static_cast<int16_t>(piece.y - 224);
      }
      cell.data_flag = 0;
      // Types 1 to 5 bring their own colours or alpha, which an indexed page cannot hold. All
      // pages from the lowest such page on get the colour format, and type 0 pixels there go
      // through palette_a. A cell with no pieces leaves the value as it is.
      if (type >= 1 && type <= 5) s->first_colour_page = std::min(s->first_colour_page, lowest_page);
    }
    s->pieces.insert(s->pieces.end(), converted.begin(), converted.end());
    s->cell_index[n] = static_cast<int32_t>(s->cells.size());
    s->cells.push_back(cell);
    s->cell_pixels.push_back(std::move(pixels));
  }
  if (dropped > 8) std::fprintf(stderr, "image-cut sheet: %d cells dropped in all\n", dropped);
  s->loaded = true;
  return s;
}

CBmpCutSheet* LoadBmpCutSheet(const char* path) {
  std::vector<uint8_t> image;
  if (path == nullptr || !ReadGameFileWhole(path, &image)) return nullptr;
  CBmpCutSheet* s = CBmpCutSheet::Parse(image.data(), image.size());
  if (s == nullptr) std::fprintf(stderr, "image-cut sheet refused: %s\n", path);
  return s;
}

// Each palette is 1024 bytes; without b both copies come from a. Pages already made keep their
// colours until CreatePages runs again.
bool CBmpCutSheet::SetPalettes(CBmpCutSheet* sheet, const uint8_t* a, const uint8_t* b) {
  if (sheet == nullptr || a == nullptr) return false;
  std::memcpy(sheet->palette_a.data(), a, 1024);
  std::memcpy(sheet->palette_b.data(), b != nullptr ? b : a, 1024);
  return true;
}

// Source pixels are packed, while the rows of dst are pitch bytes apart. Argb sources are stored
// blue, green, red, alpha; palettes are red, green, blue, alpha.
void ConvertSheetPixels(SheetSource kind, const uint8_t* src, const uint8_t* palette, int32_t w, int32_t h,
                        uint32_t format, uint8_t* dst, size_t pitch) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = dst + static_cast<size_t>(y) * pitch;
    for (int32_t x = 0; x < w; ++x) {
      uint8_t r, g, b, a;
      uint8_t index = 0;
      if (kind == SheetSource::kArgb) {
        const uint8_t* p = src + (static_cast<size_t>(y) * w + x) * 4;
        b = p[0];
        g = p[1];
        r = p[2];
        a = p[3];
      } else {
        index = src[static_cast<size_t>(y) * w + x];
        const uint8_t* e = palette + index * 4;
        r = e[0];
        g = e[1];
        b = e[2];
        // A plain index ignores the palette's fourth byte: index 0 is transparent and every other
        // index opaque.
        a = kind == SheetSource::kIndexedAlpha ? e[3] : (index == 0 ? 0 : 0xFF);
      }
      switch (format) {
        case kFmtA8R8G8B8: {
          uint8_t* o = row + x * 4;
          o[0] = b;
          o[1] = g;
          o[2] = r;
          o[3] = a;
          break;
        }
        case kFmtA4R4G4B4: {
          uint8_t a4 = kind == SheetSource::kIndexed ? (index == 0 ? 0 : 15) : Reduce(a, 4);
          // Opaque red 255, green 128, blue 5 packs to 0xFF81: alpha 15, then 15, 8 and 1.
          uint16_t v = static_cast<uint16_t>(a4 << 12 | Reduce(r, 4) << 8 | Reduce(g, 4) << 4 | Reduce(b, 4));
          row[x * 2] = static_cast<uint8_t>(v);
          row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
        case kFmtA1R5G5B5: {
          if (kind != SheetSource::kIndexed) break;
          uint16_t v = static_cast<uint16_t>((index == 0 ? 0 : 0x8000) | Reduce(r, 5) << 10 | Reduce(g, 5) << 5 |
                                             Reduce(b, 5));
          row[x * 2] = static_cast<uint8_t>(v);
          row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
        case kFmtA8:
          if (kind == SheetSource::kIndexed) row[x] = index;
          break;
        default:
          break;
      }
    }
  }
}

// The first half of the palettes takes rows 0, 8, 16 and so on, the second half rows 4, 12, 20.
// With n = 16, palette 1 lands on row 8, palette 8 on row 4 and palette 15 on row 60. A null
// palette leaves its row zero, and entry 0 is transparent in every palette.
std::vector<uint32_t> BuildPaletteImage(uint8_t** palettes, int32_t n) {
  std::vector<uint32_t> img(256 * 64, 0);
  if (palettes == nullptr || n <= 0) return img;
  const int32_t half = n / 2;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* pal = palettes[i];
    if (pal == nullptr) continue;
    const int32_t row = i < half ? 8 * i : 8 * (i - half) + 4;
    if (row < 0 || row >= 64) continue;
    for (int e = 0; e < 256; ++e) {
      const uint8_t* c = pal + e * 4;
      uint32_t a = e == 0 ? 0 : c[3];
      img[static_cast<size_t>(row) * 256 + e] = a << 24 | static_cast<uint32_t>(c[0]) << 16 |
                                                  static_cast<uint32_t>(c[1]) << 8 | c[2];
    }
  }
  return img;
}

bool CBmpCutSheet::CreatePages(CBmpCutSheet* sheet, uint8_t** palettes, int32_t n) {
  // More than eight palettes per half do not fit the palette picture.
  if (sheet == nullptr || !sheet->loaded || n <= 0 || n > 16 || palettes == nullptr) return false;
  // Old textures go first, because the assign below forgets their handles. This lets the call be
  // repeated to rebuild a sheet.
  for (SheetPageImage& p : sheet->pages) SheetReleaseTexture(p.texture);
  sheet->pages.assign(static_cast<size_t>(sheet->page_count), SheetPageImage());
  for (int32_t i = 0; i < sheet->page_count; ++i) {
    SheetPageImage& page = sheet->pages[static_cast<size_t>(i)];
    page.format = i < sheet->first_colour_page ? SheetIndexedFormat() : SheetColourFormat();
    // Zero bytes mean index 0 or a transparent pixel, so places that no piece covers stay empty.
    page.bytes.assign(static_cast<size_t>(kSheetPageSide) * kSheetPageSide * SheetBytesPerTexel(page.format), 0);
  }
  // Palettes: copies first, then the colour-key preparation in place.
  if (palettes[0] != nullptr) {
    std::memcpy(sheet->palette_a.data(), palettes[0], 1024);
    const uint8_t* b = palettes[n / 2] != nullptr ? palettes[n / 2] : palettes[0];
    std::memcpy(sheet->palette_b.data(), b, 1024);
  }
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* pal = palettes[i];
    if (pal == nullptr) continue;
    // This changes the caller's palettes. Entry 0 becomes the only pure black; any other black is
    // raised to 1, 1, 1. palette_a and palette_b were copied before and keep the original colours.
    pal[0] = pal[1] = pal[2] = 0;
    for (int e = 1; e < 256; ++e) {
      uint8_t* c = pal + e * 4;
      if (c[0] == 0 && c[1] == 0 && c[2] == 0) c[0] = c[1] = c[2] = 1;
    }
  }
  // Null palettes are replaced in a copy of the list, so the caller's pointers remain as they
  // were.
  std::vector<uint8_t*> pals(palettes, palettes + n);
  if (pals[0] == nullptr) pals[0] = sheet->palette_a.data();
  if (pals[static_cast<size_t>(n / 2)] == nullptr) pals[static_cast<size_t>(n / 2)] = sheet->palette_b.data();
  sheet->palette_image = BuildPaletteImage(pals.data(), n);
  SheetReleaseTexture(sheet->palette_texture);
  sheet->palette_texture = SheetMakeTexture(kFmtA8R8G8B8, 256, 64,
                                            reinterpret_cast<const uint8_t*>(sheet->palette_image.data()));

  std::vector<uint8_t> expanded;
  for (size_t ci = 0; ci < sheet->cells.size(); ++ci) {
    const BmpCutCell& cell = sheet->cells[ci];
    if (cell.data_flag != 0) continue;
    const int32_t type = cell.type();
    const int32_t bpp = SheetBytesPerPixel(type);
    const uint8_t* block = sheet->cell_pixels[ci].data();
    uint8_t cell_pal[1024];
    const uint8_t* pal = sheet->palette_a.data();
    if (cell.palette_index >= 0) {
      const int32_t count = type == 3 ? 1 : 256;
      for (int32_t e = 0; e < count; ++e)
        std::memcpy(cell_pal + e * 4, sheet->palette_entries[static_cast<size_t>(cell.palette_index + e)].data(), 4);
      // Pixel byte 128 then finds the cell's one colour with alpha 128.
      if (type == 3) {
        // One colour; the pixel byte is its alpha.
        for (int e = 255; e >= 0; --e) {
          std::memcpy(cell_pal + e * 4, cell_pal, 3);
          cell_pal[e * 4 + 3] = static_cast<uint8_t>(e);
        }
      }
      pal = cell_pal;
    }
    for (int32_t k = 0; k < cell.piece_count; ++k) {
      const BmpCutPiece& piece = sheet->pieces[static_cast<size_t>(cell.first_piece + k)];
      int32_t page, x, y, w, h;
      sheet->PieceRect(piece, &page, &x, &y, &w, &h);
      const size_t block_size = static_cast<size_t>(w) * h * bpp;
      const uint8_t* src = block;
      // Advances before the skip below, so the next piece's pixels are found even when this one is
      // shared.
      block += block_size;
      if (piece.shared != 0 || page < 0 || page >= sheet->page_count) continue;
      SheetPageImage& img = sheet->pages[static_cast<size_t>(page)];
      const int32_t tb = SheetBytesPerTexel(img.format);
      uint8_t* dst = img.bytes.data() + (static_cast<size_t>(y) * kSheetPageSide + x) * tb;
      const size_t pitch = static_cast<size_t>(kSheetPageSide) * tb;
      SheetSource kind = SheetSource::kIndexed;
      if (type == 1) {
        kind = SheetSource::kArgb;
      } else if (type == 3) {
        kind = SheetSource::kIndexedAlpha;
      } else if (type == 4 || type == 5) {
        // Index plane through the palette, alpha from the alpha plane.
        const size_t plane = static_cast<size_t>(w) * h;
        // A 16 by 16 piece has 256 indexes from src[0] and its 256 alpha bytes from src[256]. The
        // result is in the blue, green, red, alpha order of an Argb source.
        expanded.resize(plane * 4);
        for (size_t i = 0; i < plane; ++i) {
          const uint8_t* e = pal + src[i] * 4;
          expanded[i * 4 + 0] = e[2];
          expanded[i * 4 + 1] = e[1];
          expanded[i * 4 + 2] = e[0];
          expanded[i * 4 + 3] = src[plane + i];
        }
        src = expanded.data();
        kind = SheetSource::kArgb;
      }
      ConvertSheetPixels(kind, src, pal, w, h, img.format, dst, pitch);
    }
  }
  for (SheetPageImage& img : sheet->pages)
    img.texture = SheetMakeTexture(img.format, kSheetPageSide, kSheetPageSide, img.bytes.data());
  return true;
}

// With loaded false CreatePages refuses the emptied sheet, and the cleared cell_index makes CellAt
// answer null.
void CBmpCutSheet::Release(CBmpCutSheet* sheet) {
  if (sheet == nullptr) return;
  for (SheetPageImage& p : sheet->pages) SheetReleaseTexture(p.texture);
  sheet->pages.clear();
  SheetReleaseTexture(sheet->palette_texture);
  sheet->palette_texture = nullptr;
  sheet->cells.clear();
  sheet->pieces.clear();
  sheet->palette_entries.clear();
  sheet->cell_pixels.clear();
  sheet->palette_image.clear();
  std::fill(std::begin(sheet->cell_index), std::end(sheet->cell_index), -1);
  sheet->loaded = false;
}

// Sixteen grey palettes of 1024 bytes each, built at the first call and shared by all callers;
// palette k starts at k * 1024. Entry 0 has alpha 255 here, but BuildPaletteImage makes it
// transparent.
const uint8_t* DefaultPaletteSet() {
  static const std::vector<uint8_t> set = [] {
    std::vector<uint8_t> v(16 * 1024);
    for (int k = 0; k < 16; ++k)
      for (int i = 0; i < 256; ++i) {
        uint8_t* e = v.data() + k * 1024 + i * 4;
        e[0] = e[1] = e[2] = static_cast<uint8_t>(i);
        e[3] = 255;
      }
    return v;
  }();
  return set.data();
}

}  // namespace gfx
