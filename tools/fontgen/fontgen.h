// Bitmap-font generation with FreeType from fonts found through fontconfig:
// each glyph is rasterised once, packed into page pictures (white with the
// glyph's coverage as alpha) and described by a BMFont version-3 file whose
// character ids are Unicode code points, as the game's reader expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/image_codec.h"

namespace fontgen {

struct FontRequest {
  std::string pattern;  // fontconfig pattern, e.g. "Noto Sans CJK JP:style=Bold"
  int32_t pixel_size = 16;
  std::vector<uint32_t> code_points;
  int32_t page_size = 512;
  std::string name;  // the font file's base name; pages are name_N.png
};

struct GeneratedFont {
  gfx::BMFontFileData file;
  std::vector<gfx::DecodedImage> pages;
  std::string font_file;  // the face file fontconfig chose
};

// The file of the best match for a fontconfig pattern ("" when none).
std::string FindFontFile(const std::string& pattern, int32_t* face_index);
bool GenerateFont(const FontRequest& request, GeneratedFont* out, std::string* error);
// Writes folder/name.fnt and its pages as PNG files (folders created).
bool WriteFont(const std::string& folder, const GeneratedFont& font, std::string* error);

// Code points of UTF-8 text (malformed bytes skipped), appended in order.
void AppendUtf8CodePoints(const std::string& text, std::vector<uint32_t>* out);
void AppendRange(uint32_t first, uint32_t last, std::vector<uint32_t>* out);
// Sorted, without duplicates or control characters.
void Normalise(std::vector<uint32_t>* code_points);

// Frees fontconfig's process-wide configuration (at the end of a tool run).
void Shutdown();

// A grid font picture: cells of cell x cell pixels, `columns` per row,
// starting with the space character; advances[b] gets each byte's width.
gfx::DecodedImage RenderGrid(const std::string& pattern, int32_t cell, int32_t columns, int32_t width,
                             int32_t height, int32_t advances[256], std::string* error);

}  // namespace fontgen
