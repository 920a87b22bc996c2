// Public header of src/gfx (namespace gfx).
// Bitmap fonts: a binary BMFont (version 3) description plus up to 32 page
// pictures. Every text that is not a pre-drawn picture is measured and drawn
// with one of these, named by its slot in the process-wide font table.
//
// Game text is byte text in the code page of the font's kind; the glyph table
// is indexed by the code-page code of each character (lead x 256 + trail for
// double-byte characters), so the font file's Unicode ids are converted once
// at load.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"

namespace gfx {

class CDrawList;

// Lead bytes of double-byte characters by the font code-page kind: Shift-JIS
// for kinds 0 and 1, Big5 for 2, GBK for 3, Korean for 4; kinds 5 to 8 (the
// Latin fonts) and every other kind have none. This is the fonts' own table:
// the Latin kinds must never pair an accented letter with the next byte.
bool IsLeadByte(uint8_t byte, int32_t kind);

// ---- The file format ----

struct BMFontCharRecord {  // 20 bytes in the file
  uint32_t id = 0;
  uint16_t x = 0, y = 0, width = 0, height = 0;
  int16_t xoffset = 0, yoffset = 0, xadvance = 0;
  uint8_t page = 0, channel = 0;
};

struct BMFontFileData {
  // info
  uint16_t font_size = 0;
  uint8_t bit_field = 0;
  uint8_t char_set = 0;
  uint16_t stretch_h = 100;
  uint8_t anti_alias = 1;
  uint8_t padding[4] = {0, 0, 0, 0};  // up, right, down, left
  uint8_t spacing[2] = {0, 0};        // horizontal, vertical
  uint8_t outline = 0;
  std::string font_name;
  // common
  uint16_t line_height = 0, base = 0, scale_w = 0, scale_h = 0;
  uint8_t common_bits = 0;
  uint8_t channels[4] = {0, 0, 0, 0};  // alpha, red, green, blue
  // pages (the page count of the common block is the size of this list)
  std::vector<std::string> pages;
  // chars
  std::vector<BMFontCharRecord> chars;
};

// Reads a whole font file. Every block length is bounded by the bytes given;
// false for anything that is not "BMF" version 3 with the info, common,
// pages and chars blocks inside the image. Kerning blocks are ignored.
bool ParseBMFontFile(const uint8_t* data, size_t size, BMFontFileData* out);
// Writes the four blocks in the reader's order (no kerning block).
std::vector<uint8_t> WriteBMFontFile(const BMFontFileData& font);

// ---- Word replacement ----

// A list of keys written "<key>" inside texts and their replacement texts.
class CReplaceWordListBase {
 public:
  virtual ~CReplaceWordListBase() = default;
  virtual const char* Find(const char* key) = 0;
  // text starts at the '<' of a tag; answers the replacement (or null) and
  // the bytes the whole tag occupies.
  virtual const char* ReplaceTag(const char* text, int32_t* consumed);
};

// While 1 every lookup answers null (set around texts typed by users).
extern uint8_t g_ReplaceSwitch;

void SetReplaceWordList(CReplaceWordListBase* list);
CReplaceWordListBase* GetReplaceWordList();
// While set no key is replaced in measuring or drawing.
void SetReplaceSuspended(bool suspended);
bool IsReplaceSuspended();

// ---- The font ----

struct BMGlyph {
  uint32_t id;
  int32_t x, y, width, height;  // width and height as drawn (stored + 1 unless 0)
  int32_t xoffset, yoffset, xadvance;
  uint8_t page, channel;
};

class CBMFont {
 public:
  static constexpr int kMaxPages = 32;

  CBMFont();
  virtual ~CBMFont();
  CBMFont(const CBMFont&) = delete;
  CBMFont& operator=(const CBMFont&) = delete;

  virtual void Unload();
  // Reads the file through the game-file layer, then its page pictures from
  // the file's folder. 0 when the file is missing or not a version-3 font.
  virtual int32_t LoadFile(const char* path);
  // The same from an image in memory; page pictures from `folder`
  // (with a trailing separator, or empty); with_pages false loads none.
  int32_t LoadFromMemory(const uint8_t* data, size_t size, const std::string& folder, bool with_pages);
  virtual uint32_t ConvertCharCode(uint32_t id) const;

  bool IsLoaded() const { return loaded_ != 0; }
  bool IsKind5To8() const { return kind_ >= 5 && kind_ <= 8; }
  // The glyph of a code-page code, or null.
  bool GetGlyph(uint32_t code, BMGlyph* out) const;
  uint16_t GlyphIndex(uint32_t code) const { return code <= 0xFFFF ? index_[code] : 0xFFFF; }

  uint32_t GetTextWidth(const char* text);
  uint32_t GetTextWidthAtScale(const char* text, int32_t draw_scale_x);
  int32_t DrawText(CDrawList* list, int32_t x, int32_t y, const char* text, uint32_t colour, int32_t priority);
  int32_t DrawTextRight(CDrawList* list, int32_t x, int32_t y, const char* text, uint32_t colour, int32_t priority);
  int32_t DrawTextCentered(CDrawList* list, int32_t x, int32_t y, const char* text, uint32_t colour,
                           int32_t priority);
  int32_t GetScaledLineHeight() const { return draw_scale_y * line_height / 100; }
  int32_t ScaleForHeight(int32_t pixels) const { return line_height ? pixels * 100 / line_height : 0; }
  int32_t SetTextHeight(int32_t pixels);
  void SetVerticalOffset(int32_t n) { vertical_offset = n; }
  void ResetSpacing() { spacing = 1; }
  void AdjustGbkY(int32_t& y) const;
  // The glyph's drawn offsets at the current scales (the quad rule).
  void GlyphDrawOffset(const BMGlyph& g, int32_t* ox, int32_t* oy) const;
  int32_t ScaleX() const { return base_scale_x * draw_scale_x / 100; }
  int32_t ScaleY() const { return base_scale_y * draw_scale_y / 100; }

  const BMFontFileData& File() const { return file_; }
  DxTexHandle PageTexture(int i) const { return i >= 0 && i < kMaxPages ? pages_[i] : nullptr; }

  // Fields callers and the loaders set.
  int32_t owner_slot = -1;
  int32_t kind_ = -1;
  int32_t vertical_offset = 0;
  int32_t draw_scale_x = 100, draw_scale_y = 100;
  int32_t base_scale_x = 100, base_scale_y = 100;
  int32_t spacing = 1;
  int32_t ruby_offset = 0;
  uint8_t option_a = 0, option_b = 0;
  // Info and common values as 32-bit numbers.
  int32_t font_size = 0, font_size_stretched = 0;
  int32_t line_height = 0, base_line = 0, scale_w = 0, scale_h = 0, page_count = 0;
  int32_t padding_up = 0;

 private:
  int32_t Walk(CDrawList* list, float pen, int32_t y, const char* text, uint32_t colour, int32_t priority,
               bool draw);
  bool Parse(const uint8_t* data, size_t size);

  uint8_t loaded_ = 0;
  BMFontFileData file_;
  std::vector<uint16_t> index_;
  std::array<DxTexHandle, kMaxPages> pages_{};
};

// ---- The font table ----

constexpr int32_t kBMFontSlots = 128;
extern int32_t DefaultFontSlot;

// The font of a slot (-1 = the default slot), or null.
CBMFont* GetBMFont(int32_t slot);
CBMFont*& BMFontTable(int32_t slot);
int32_t LoadBMFont(const char* path, int32_t kind, int32_t slot, int32_t owner_slot);
void UnloadBMFont(int32_t slot);
void UnloadAllBMFonts();
void ShareBMFont(int32_t slot, int32_t source_slot);
void FitBMFontLineHeight(int32_t slot, int32_t line_height);
void SetDefaultFontYOffset(int32_t n);
int32_t GetDefaultFontYOffset();

}  // namespace gfx
