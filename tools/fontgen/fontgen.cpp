/*
 * Turns outline fonts into pictures by two routes that share one face wrapper and one way of
 * placing the baseline. The packed route cleans the list of code points, renders them in ascending
 * order, lays them out in rows on as many pages as needed and records where each one went; a
 * second step then writes the description and the pages to disk. The grid route gives each
 * printable ASCII character a fixed cell and hands back the widths instead of a description. Page
 * names are made during generation, and the writing step derives the font file's name from them.
 */
#include "fontgen.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace fontgen {

namespace {

// Owns the FreeType library and face for one font. The face is released before the library it
// belongs to, and the null checks let the destructor run after an Open that stopped halfway.
struct Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  bool Open(const std::string& pattern, int32_t pixels, std::string* file, std::string* error) {
    int32_t index = 0;
    *file = FindFontFile(pattern, &index);
    if (file->empty()) {
      *error = "no font matches " + pattern;
      return false;
    }
    // FreeType returns nonzero on error, so the chain stops at the first call that fails. A width
    // of 0 makes the pixel width equal to the height.
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, file->c_str(), index, &face) ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels))) {
      *error = "cannot open " + *file;
      return false;
    }
    return true;
  }
  // Renders one code point; false when the face has no glyph for it.
  bool Render(uint32_t cp) {
    FT_UInt g = FT_Get_Char_Index(face, cp);
    // Index 0 is the glyph a font shows for characters it lacks, so such code points are refused.
    // The space goes through even then, because text needs its advance.
    if (g == 0 && cp != ' ') return false;
    return FT_Load_Glyph(face, g, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0;
  }
};

bool SavePng(const std::string& path, const gfx::DecodedImage& img) {
  std::vector<uint8_t> bytes = gfx::EncodePng(img.width, img.height, img.pixels.data());
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

}  // namespace

// fontconfig picks the closest font it has, so an uninstalled family usually yields a substitute
// rather than an empty result. The path belongs to the matched pattern and is copied before that
// pattern is destroyed.
std::string FindFontFile(const std::string& pattern, int32_t* face_index) {
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!p) return {};
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r;
  FcPattern* m = FcFontMatch(nullptr, p, &r);
  std::string file;
  if (m) {
    FcChar8* f = nullptr;
    int idx = 0;
    if (FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch) file = reinterpret_cast<const char*>(f);
    if (FcPatternGetInteger(m, FC_INDEX, 0, &idx) == FcResultMatch && face_index) *face_index = idx;
    FcPatternDestroy(m);
  }
  FcPatternDestroy(p);
  return file;
}

void Shutdown() { FcFini(); }

void AppendUtf8CodePoints(const std::string& text, std::vector<uint32_t>* out) {
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    // The lead byte gives the number of continuation bytes, -1 for an invalid lead. Bytes E3 81 82
    // give n = 2 and start at 3, then become 0xC1 and finally 0x3042.
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + static_cast<size_t>(n) >= text.size()) {
      ++i;
      continue;
    }
    uint32_t cp = n == 0 ? b : n == 1 ? (b & 0x1Fu) : n == 2 ? (b & 0x0Fu) : (b & 0x07u);
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
      uint8_t c = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (ok) out->push_back(cp);
    // A broken sequence moves on by one byte only, so a good character right after a stray lead
    // byte is still found.
    i += ok ? static_cast<size_t>(n) + 1 : 1;
  }
}

void AppendRange(uint32_t first, uint32_t last, std::vector<uint32_t>* out) {
  for (uint32_t c = first; c <= last; ++c) out->push_back(c);
}

// Sorting has to come before unique, which removes neighbouring duplicates only.
void Normalise(std::vector<uint32_t>* cps) {
  cps->erase(std::remove_if(cps->begin(), cps->end(), [](uint32_t c) { return c < 32 || (c >= 0x7F && c < 0xA0); }),
             cps->end());
  std::sort(cps->begin(), cps->end());
  cps->erase(std::unique(cps->begin(), cps->end()), cps->end());
}

bool GenerateFont(const FontRequest& req, GeneratedFont* out, std::string* error) {
  Face face;
  if (!face.Open(req.pattern, req.pixel_size, &out->font_file, error)) return false;
  FT_Face f = face.face;
  const int32_t size = req.pixel_size;
  const double asc = static_cast<double>(f->ascender), desc = static_cast<double>(-f->descender);
  // Splits the pixel size in the ratio of ascender to descender; FreeType's descender is normally
  // negative, hence the sign change. Size 20 with 800 above and 200 below puts the baseline at 16.
  const int32_t base = static_cast<int32_t>(std::lround(size * asc / std::max(1.0, asc + desc)));
  gfx::BMFontFileData& file = out->file;
  file = gfx::BMFontFileData{};
  file.font_size = static_cast<uint16_t>(size);
  file.font_name = f->family_name ? f->family_name : "";
  file.line_height = static_cast<uint16_t>(size);
  file.base = static_cast<uint16_t>(base);
  file.scale_w = file.scale_h = static_cast<uint16_t>(req.page_size);
  file.padding[0] = 0;
  out->pages.clear();
  const int32_t page = req.page_size;
  const int32_t gap = 2;  // glyphs are sampled one texel wider and taller than stored
  int32_t px = gap, py = gap, row_h = 0;
  auto new_page = [&]() {
    gfx::DecodedImage img;
    img.width = img.height = static_cast<uint32_t>(page);
    img.pixels.assign(static_cast<size_t>(page) * static_cast<size_t>(page), 0x00FFFFFFu);
    out->pages.push_back(std::move(img));
    px = py = gap;
    row_h = 0;
  };
  new_page();
  std::vector<uint32_t> cps = req.code_points;
  Normalise(&cps);
  for (uint32_t cp : cps) {
    if (!face.Render(cp)) continue;
    FT_GlyphSlot g = f->glyph;
    const int32_t w = static_cast<int32_t>(g->bitmap.width), h = static_cast<int32_t>(g->bitmap.rows);
    // A glyph that cannot fit even on an empty page is left out; starting a new page would not
    // help it.
    if (w + 2 * gap > page || h + 2 * gap > page) continue;
    if (px + w + gap > page) {
      px = gap;
      py += row_h + gap;
      row_h = 0;
    }
    // Tested after the row change, since that moves py. On a 512 page a glyph 22 high at py = 490
    // needs 514, so it starts a new page at (2, 2).
    if (py + h + gap > page) new_page();
    // Taken after new_page, because adding a page can move the vector's elements.
    gfx::DecodedImage& img = out->pages.back();
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint32_t a = g->bitmap.buffer[y * g->bitmap.pitch + x];
        img.pixels[static_cast<size_t>(py + y) * static_cast<size_t>(page) + static_cast<size_t>(px + x)] =
            (a << 24) | 0x00FFFFFFu;
      }
    gfx::BMFontCharRecord c;
    c.id = cp;
    c.x = static_cast<uint16_t>(px);
    c.y = static_cast<uint16_t>(py);
    c.width = static_cast<uint16_t>(w);
    c.height = static_cast<uint16_t>(h);
    c.xoffset = static_cast<int16_t>(g->bitmap_left);
    // Distance from the top of the line down to the bitmap: baseline 16 and a bitmap reaching 12
    // above it give 4.
    c.yoffset = static_cast<int16_t>(base - g->bitmap_top);
    // The advance is in 1/64 pixel and is rounded to the nearest pixel: 650 becomes 682 >> 6 = 10.
    c.xadvance = static_cast<int16_t>((g->advance.x + 32) >> 6);
    c.page = static_cast<uint8_t>(out->pages.size() - 1);
    c.channel = 15;
    file.chars.push_back(c);
    px += w + gap;
    row_h = std::max(row_h, h);
  }
  for (size_t i = 0; i < out->pages.size(); ++i) file.pages.push_back(req.name + "_" + std::to_string(i) + ".png");
  return true;
}

bool WriteFont(const std::string& folder, const GeneratedFont& font, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::vector<uint8_t> bytes = gfx::WriteBMFontFile(font.file);
  // Cuts at the last underscore because the name may hold others: "NewCezanne-B_18_0.png" gives
  // "NewCezanne-B_18".
  std::string name = font.file.pages.empty() ? "font" : font.file.pages[0].substr(0, font.file.pages[0].rfind('_'));
  std::ofstream f(folder + "/" + name + ".fnt", std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) {
    *error = "cannot write " + folder + "/" + name + ".fnt";
    return false;
  }
  for (size_t i = 0; i < font.pages.size(); ++i) {
    if (!SavePng(folder + "/" + font.file.pages[i], font.pages[i])) {
      *error = "cannot write " + font.file.pages[i];
      return false;
    }
  }
  return true;
}

gfx::DecodedImage RenderGrid(const std::string& pattern, int32_t cell, int32_t columns, int32_t width,
                             int32_t height, int32_t advances[256], std::string* error) {
  gfx::DecodedImage img;
  Face face;
  std::string file;
  // On failure the picture comes back without pixels, which is how callers detect it; the advances
  // are then left unset.
  if (!face.Open(pattern, cell, &file, error)) return img;
  img.width = static_cast<uint32_t>(width);
  img.height = static_cast<uint32_t>(height);
  img.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0x00FFFFFFu);
  FT_Face f = face.face;
  const double asc = static_cast<double>(f->ascender), desc = static_cast<double>(-f->descender);
  const int32_t base = static_cast<int32_t>(std::lround(cell * asc / std::max(1.0, asc + desc)));
  for (int32_t b = 0; b < 256; ++b) advances[b] = 0;
  for (uint32_t c = 32; c < 127; ++c) {
    if (!face.Render(c)) continue;
    FT_GlyphSlot g = f->glyph;
    int32_t i = static_cast<int32_t>(c) - 32;
    // With 16 columns and 16-pixel cells, 'A' (65) has index 33 and lands at x = 16, y = 32.
    int32_t cx = (i % columns) * cell, cy = (i / columns) * cell;
    advances[c] = static_cast<int32_t>((g->advance.x + 32) >> 6);
    for (int32_t y = 0; y < static_cast<int32_t>(g->bitmap.rows); ++y)
      for (int32_t x = 0; x < static_cast<int32_t>(g->bitmap.width); ++x) {
        int32_t tx = cx + g->bitmap_left + x, ty = cy + base - g->bitmap_top + y;
        // Clips to the cell as well as the picture, so a wide glyph cannot spill into its
        // neighbour.
        if (tx < cx || ty < cy || tx >= cx + cell || ty >= cy + cell || tx >= width || ty >= height) continue;
        uint32_t a = g->bitmap.buffer[y * g->bitmap.pitch + x];
        img.pixels[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)] =
            (a << 24) | 0x00FFFFFFu;
      }
  }
  return img;
}

}  // namespace fontgen
