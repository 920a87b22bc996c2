/*
 * Reads and writes bitmap-font descriptions, and measures and draws code-page text with them. A
 * load runs from LoadFile through LoadFromMemory to Parse, which fills the records and a table
 * from character code to record; the page pictures follow. Measuring and drawing share Walk, so a
 * width and a drawn extent come from the same steps. The kind must be set before a load, because
 * the code table is built for it and Walk splits bytes by it. The slot table and the replacement
 * list are process-wide; a font may sit in several slots, and its owner slot decides when it is
 * freed.
 */
#include "gfx/bmfont.h"

#include <iconv.h>

#include <cmath>
#include <cstring>

#include "core/game_file.h"
#include "gfx/draw_list.h"

using namespace core;

namespace gfx {

namespace {

bool InRange(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// A block: type byte and 32-bit body length, the body inside the image.
bool ReadBlock(const uint8_t* data, size_t size, size_t* pos, const uint8_t** body, uint32_t* length) {
  // *pos stays at or below size, so neither subtraction here wraps, and a huge length cannot
  // overflow into a passing test.
  if (size - *pos < 5) return false;
  uint8_t type = data[*pos];
  if (type > 5) return false;
  uint32_t len = Get32(data + *pos + 1);
  *pos += 5;
  if (len > size - *pos) return false;
  *body = data + *pos;
  *length = len;
  *pos += len;
  return true;
}

std::string BoundedString(const uint8_t* p, size_t n) {
  size_t k = 0;
  while (k < n && p[k] != 0) ++k;
  return std::string(reinterpret_cast<const char*>(p), k);
}

const char* CodePageOfFontKind(int32_t kind) {
  switch (kind) {
    case 0: case 1: return "CP932";
    case 2: return "CP950";
    case 3: return "CP936";
    case 4: return "CP949";
    case 5: return "ISO-8859-15";
    case 6: case 7: case 8: return "ISO-8859-1";
    default: return nullptr;
  }
}

// One UTF-16 unit to the kind's code page with an open conversion.
uint32_t ConvertWith(iconv_t cd, int32_t kind, uint32_t id) {
  // An id that cannot be converted comes back unchanged; Parse then files the glyph under its raw
  // id.
  if (kind < 0 || kind > 8 || cd == reinterpret_cast<iconv_t>(-1)) return id;
  if (id > 0xFFFF || (id >= 0xD800 && id <= 0xDFFF)) return id;
  uint8_t in[2] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
  char out[8] = {};
  char* src = reinterpret_cast<char*>(in);
  size_t src_left = 2;
  char* dst = out;
  size_t dst_left = 2;
  // The call with null buffers resets the conversion state, so one glyph cannot affect the next
  // while Parse reuses the descriptor.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  size_t produced = 2 - dst_left;
  if (r == static_cast<size_t>(-1) || produced == 0) return id;
  uint8_t b0 = static_cast<uint8_t>(out[0]);
  // For kind 0, U+3042 becomes the bytes 82 A0 and the code 0x82 * 256 + 0xA0 = 0x82A0, the same
  // number Walk forms from the text.
  if (IsLeadByte(b0, kind)) {
    if (produced < 2) return id;
    return b0 * 256u + static_cast<uint8_t>(out[1]);
  }
  // Single-byte results count only from A0 to DF and only for kinds 0, 1 and 5 to 8: U+FF71
  // becomes B1 in CP932, U+20AC becomes A4 in ISO-8859-15. Other single bytes, such as ASCII, keep
  // id.
  bool half_width_kind = kind <= 1 || kind >= 5;
  if (produced == 1 && half_width_kind && b0 >= 0xA0 && b0 <= 0xDF) return b0;
  return id;
}

iconv_t OpenKindConversion(int32_t kind) {
  const char* cp = CodePageOfFontKind(kind);
  if (!cp) return reinterpret_cast<iconv_t>(-1);
  return iconv_open(cp, "UTF-16LE");
}

CReplaceWordListBase* g_replace_list = nullptr;
bool g_replace_suspended = false;
CBMFont* g_fonts[kBMFontSlots] = {};

// Replacements in a row without reaching a character: a key whose text
// starts with itself would otherwise never end.
constexpr int kMaxChainedReplacements = 16;

}  // namespace

// For kinds 0 and 1 the gap from A0 to DF holds the single-byte half-width katakana. ConvertWith
// and Walk must agree on it, so both ask here.
bool IsLeadByte(uint8_t b, int32_t kind) {
  switch (kind) {
    case 0: case 1: return InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFE);
    case 2: return InRange(b, 0xA1, 0xC6) || InRange(b, 0xC9, 0xF9);
    case 3: case 4: return InRange(b, 0x81, 0xFE);
    default: return false;
  }
}

// ---- File format ----

bool ParseBMFontFile(const uint8_t* data, size_t size, BMFontFileData* out) {
  if (!data || size < 4 || std::memcmp(data, "BMF", 3) != 0 || data[3] != 3) return false;
  // Everything is gathered in a local and moved to *out at the end, so a failed read leaves the
  // caller's data as it was.
  BMFontFileData f;
  size_t pos = 4;
  const uint8_t* b = nullptr;
  uint32_t n = 0;
  if (!ReadBlock(data, size, &pos, &b, &n) || n < 14) return false;
  f.font_size = Get16(b);
  f.bit_field = b[2];
  f.char_set = b[3];
  f.stretch_h = Get16(b + 4);
  f.anti_alias = b[6];
  for (int i = 0; i < 4; ++i) f.padding[i] = b[7 + i];
  f.spacing[0] = b[11];
  f.spacing[1] = b[12];
  f.outline = b[13];
  f.font_name = BoundedString(b + 14, n - 14);
  if (!ReadBlock(data, size, &pos, &b, &n) || n < 15) return false;
  f.line_height = Get16(b);
  f.base = Get16(b + 2);
  f.scale_w = Get16(b + 4);
  f.scale_h = Get16(b + 6);
  uint16_t page_count = Get16(b + 8);
  f.common_bits = b[10];
  for (int i = 0; i < 4; ++i) f.channels[i] = b[11 + i];
  if (!ReadBlock(data, size, &pos, &b, &n)) return false;
  uint32_t at = 0;
  for (uint16_t i = 0; i < page_count; ++i) {
    // Names follow one another, each ended by a zero byte. In a 4-byte body with two one-letter
    // names they start at 0 and 2; then at reaches 4 and further pages get an empty name, so the
    // list still has page_count entries.
    std::string name = at < n ? BoundedString(b + at, n - at) : std::string();
    at = at < n ? at + static_cast<uint32_t>(name.size()) + 1 : n;
    f.pages.push_back(std::move(name));
  }
  if (!ReadBlock(data, size, &pos, &b, &n)) return false;
  uint32_t count = n / 20;
  f.chars.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = b + static_cast<size_t>(i) * 20;
    BMFontCharRecord& c = f.chars[i];
    c.id = Get32(r);
    c.x = Get16(r + 4);
    c.y = Get16(r + 6);
    c.width = Get16(r + 8);
    c.height = Get16(r + 10);
    c.xoffset = static_cast<int16_t>(Get16(r + 12));
    c.yoffset = static_cast<int16_t>(Get16(r + 14));
    c.xadvance = static_cast<int16_t>(Get16(r + 16));
    c.page = r[18];
    c.channel = r[19];
  }
  *out = std::move(f);
  return true;
}

std::vector<uint8_t> WriteBMFontFile(const BMFontFileData& f) {
  std::vector<uint8_t> v = {'B', 'M', 'F', 3};
  v.push_back(1);
  // The 14 fixed bytes, the name and its zero byte: a five-letter name gives 20. Each length must
  // match the bytes pushed after it, or the reader looks for the next block in the wrong place.
  Put32(v, static_cast<uint32_t>(14 + f.font_name.size() + 1));
  Put16(v, f.font_size);
  v.push_back(f.bit_field);
  v.push_back(f.char_set);
  Put16(v, f.stretch_h);
  v.push_back(f.anti_alias);
  for (uint8_t p : f.padding) v.push_back(p);
  v.push_back(f.spacing[0]);
  v.push_back(f.spacing[1]);
  v.push_back(f.outline);
  v.insert(v.end(), f.font_name.begin(), f.font_name.end());
  v.push_back(0);
  v.push_back(2);
  Put32(v, 15);
  Put16(v, f.line_height);
  Put16(v, f.base);
  Put16(v, f.scale_w);
  Put16(v, f.scale_h);
  Put16(v, static_cast<uint16_t>(f.pages.size()));
  v.push_back(f.common_bits);
  for (uint8_t c : f.channels) v.push_back(c);
  size_t pages_size = 0;
  for (const auto& p : f.pages) pages_size += p.size() + 1;
  v.push_back(3);
  Put32(v, static_cast<uint32_t>(pages_size));
  for (const auto& p : f.pages) {
    v.insert(v.end(), p.begin(), p.end());
    v.push_back(0);
  }
  v.push_back(4);
  Put32(v, static_cast<uint32_t>(f.chars.size() * 20));
  for (const auto& c : f.chars) {
    Put32(v, c.id);
    Put16(v, c.x);
    Put16(v, c.y);
    Put16(v, c.width);
    Put16(v, c.height);
    Put16(v, static_cast<uint16_t>(c.xoffset));
    Put16(v, static_cast<uint16_t>(c.yoffset));
    Put16(v, static_cast<uint16_t>(c.xadvance));
    v.push_back(c.page);
    v.push_back(c.channel);
  }
  return v;
}

// ---- Word replacement ----

uint8_t g_ReplaceSwitch = 0;

// A null answer makes Walk treat the bracket as an ordinary character. consumed is set only with a
// non-null answer and counts both brackets, so <ab> gives 4.
const char* CReplaceWordListBase::ReplaceTag(const char* text, int32_t* consumed) {
  if (g_ReplaceSwitch == 1 || !text || text[0] != '<') return nullptr;
  const char* close = std::strchr(text + 1, '>');
  if (!close || close == text + 1) return nullptr;
  size_t len = static_cast<size_t>(close - (text + 1));
  if (len > 1023) return nullptr;  // no key is that long
  char key[1024];
  std::memcpy(key, text + 1, len);
  key[len] = 0;
  const char* r = Find(key);
  if (!r) return nullptr;
  if (consumed) *consumed = static_cast<int32_t>(len + 2);
  return r;
}

void SetReplaceWordList(CReplaceWordListBase* list) { g_replace_list = list; }
CReplaceWordListBase* GetReplaceWordList() { return g_replace_list; }
void SetReplaceSuspended(bool s) { g_replace_suspended = s; }
bool IsReplaceSuspended() { return g_replace_suspended; }

// ---- CBMFont ----

CBMFont::CBMFont() : index_(65536, 0xFFFF) {}

CBMFont::~CBMFont() { Unload(); }

// Empties the font and deletes its page textures, but leaves kind_, owner_slot, spacing and
// vertical_offset alone. LoadBMFont relies on this: it sets the first two before LoadFile, which
// unloads first.
void CBMFont::Unload() {
  file_ = BMFontFileData{};
  loaded_ = 0;
  std::fill(index_.begin(), index_.end(), 0xFFFF);
  for (auto& p : pages_) {
    DeleteDxTexture(p);
    p = nullptr;
  }
  draw_scale_x = draw_scale_y = 100;
  base_scale_x = base_scale_y = 100;
  font_size = font_size_stretched = 0;
  line_height = base_line = scale_w = scale_h = page_count = padding_up = 0;
}

uint32_t CBMFont::ConvertCharCode(uint32_t id) const {
  iconv_t cd = OpenKindConversion(kind_);
  uint32_t r = ConvertWith(cd, kind_, id);
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return r;
}

bool CBMFont::Parse(const uint8_t* data, size_t size) {
  if (!ParseBMFontFile(data, size, &file_)) return false;
  font_size = file_.font_size;
  // Both are 16-bit fields of the file: their product needs more than 32 bits.
  font_size_stretched = static_cast<int32_t>(int64_t{font_size} * file_.stretch_h / 100);
  line_height = file_.line_height;
  base_line = file_.base;
  scale_w = file_.scale_w;
  scale_h = file_.scale_h;
  page_count = static_cast<int32_t>(file_.pages.size());
  padding_up = file_.padding[0];
  std::fill(index_.begin(), index_.end(), 0xFFFF);
  iconv_t cd = OpenKindConversion(kind_);
  // The table holds 16-bit indexes; 0xFFFF means no glyph.
  size_t n = std::min<size_t>(file_.chars.size(), 0xFFFF);
  for (size_t i = 0; i < n; ++i) {
    // When two ids convert to one code the later record wins. A code above 0xFFFF gets no entry,
    // so GetGlyph cannot reach its record.
    uint32_t code = ConvertWith(cd, kind_, file_.chars[i].id);
    if (code <= 0xFFFF) index_[code] = static_cast<uint16_t>(i);
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return true;
}

int32_t CBMFont::LoadFromMemory(const uint8_t* data, size_t size, const std::string& folder, bool with_pages) {
  Unload();
  if (!Parse(data, size)) {
    Unload();
    return 0;
  }
  loaded_ = 1;
  if (with_pages) {
    for (int i = 0; i < page_count && i < kMaxPages; ++i) {
      std::string name = file_.pages[static_cast<size_t>(i)];
      size_t dot = name.find_last_of('.');
      size_t sep = name.find_last_of("/\\");
      // The extension is cut only if the dot comes after the last separator: font_0.png becomes
      // font_0, while the dot in v1.2/page stays.
      if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) name.resize(dot);
      pages_[static_cast<size_t>(i)] = LoadTextureFromFile((folder + name).c_str());
    }
  }
  return 1;
}

int32_t CBMFont::LoadFile(const char* path) {
  Unload();
  if (!path) return 0;
  std::vector<uint8_t> image;
  if (!ReadGameFileWhole(path, &image) || image.empty()) return 0;
  std::string p(path);
  size_t sep = p.find_last_of("/\\");
  std::string folder = sep == std::string::npos ? std::string() : p.substr(0, sep + 1);
  return LoadFromMemory(image.data(), image.size(), folder, true);
}

// *out is untouched when the code has no glyph. A stored width of 15 becomes 16, while 0 stays 0
// so that blank characters remain empty.
bool CBMFont::GetGlyph(uint32_t code, BMGlyph* out) const {
  uint16_t i = GlyphIndex(code);
  if (i == 0xFFFF || i >= file_.chars.size()) return false;
  const BMFontCharRecord& c = file_.chars[i];
  out->id = c.id;
  out->x = c.x;
  out->y = c.y;
  out->width = c.width ? c.width + 1 : 0;
  out->height = c.height ? c.height + 1 : 0;
  out->xoffset = c.xoffset;
  out->yoffset = c.yoffset;
  out->xadvance = c.xadvance;
  out->page = c.page;
  out->channel = c.channel;
  return true;
}

// Scales the glyph's offsets in percent. The half-size terms shift to a centre and back, so apart
// from rounding they leave offset * scale / 100. Below 100 the x offset takes in spacing too:
// spacing 1 and xoffset 3 at 50 give 2. Below 100 y is rounded before the cast: yoffset 5 at 50
// gives 2.5, which the default rounding mode takes to 2.
void CBMFont::GlyphDrawOffset(const BMGlyph& g, int32_t* ox, int32_t* oy) const {
  const float sx = static_cast<float>(ScaleX()), sy = static_cast<float>(ScaleY());
  const float a = static_cast<float>(g.xadvance), h = static_cast<float>(g.height);
  const float L = static_cast<float>(line_height);
  float fx, fy;
  if (sx < 100)
    fx = static_cast<float>(spacing + g.xoffset) * sx / 100.0f;
  else
    fx = (static_cast<float>(g.xoffset) - a / 2) * sx / 100.0f + sx * (a / 2) / 100.0f;
  if (sy < 100)
    fy = std::nearbyint((static_cast<float>(g.yoffset) - h / 2) * sy / 100.0f + sy * (h / 2) / 100.0f);
  else
    fy = (static_cast<float>(g.yoffset) - L / 2) * sy / 100.0f + sy * (L / 2) / 100.0f;
  *ox = static_cast<int32_t>(fx);
  *oy = static_cast<int32_t>(fy);
}

// Returns the final pen position: the width when pen starts at 0, the right end when it starts at
// x. With draw false the list is not used, so GetTextWidth can pass null.
int32_t CBMFont::Walk(CDrawList* list, float pen, int32_t y, const char* text, uint32_t colour, int32_t priority,
                      bool draw) {
  const int32_t sx = ScaleX(), sy = ScaleY();
  const bool double_byte = kind_ >= 0 && kind_ <= 8;
  const char* cur = text;
  const char* resume = nullptr;
  int chained = 0;
  for (;;) {
    if (*cur == 0) {
      if (!resume) break;
      cur = resume;
      resume = nullptr;
      continue;
    }
    if (*cur == '<' && !g_replace_suspended && g_replace_list && chained < kMaxChainedReplacements) {
      int32_t consumed = 0;
      const char* r = g_replace_list->ReplaceTag(cur, &consumed);
      if (r) {
        resume = cur + consumed;
        cur = r;
        ++chained;
        continue;
      }
    }
    chained = 0;
    uint8_t b = static_cast<uint8_t>(*cur);
    uint32_t code = b;
    int step = 1;
    // A lead byte right before the terminator stands alone; taking two bytes there would step over
    // the end of the text.
    if (double_byte && IsLeadByte(b, kind_) && cur[1] != 0) {
      code = b * 256u + static_cast<uint8_t>(cur[1]);
      step = 2;
    }
    BMGlyph g{};
    // A character without a glyph shows the font's asterisk. If that is missing too, nothing is
    // drawn and only spacing moves the pen.
    bool has = GetGlyph(code, &g) || GetGlyph('*', &g);
    int32_t advance = has ? g.xadvance : 0;
    if (draw && has) {
      int32_t ox = 0, oy = 0;
      GlyphDrawOffset(g, &ox, &oy);
      int32_t qw = sx * g.width / 100, qh = sy * g.height / 100;
      DxTexHandle tex = g.page < kMaxPages ? pages_[g.page] : nullptr;
      DrawTexQuad(list, tex, static_cast<int32_t>(pen + static_cast<float>(ox)), y + oy + vertical_offset, qw, qh,
                  g.x, g.y, g.width, g.height, colour, 0, priority, 1);
    }
    float t = static_cast<float>(sx) * static_cast<float>(advance) / 100.0f;
    pen = pen + t + static_cast<float>(spacing);
    // Rounds the pen up to a whole pixel, with 0.001 of slack for float error. From 0, an advance
    // of 15 at scale 50 with spacing 1 gives 8.5, so the next character starts at 9.
    float whole = std::trunc(pen);
    pen = (pen - whole > 0.001f) ? whole + 1 : whole;
    cur += step;
  }
  return static_cast<int32_t>(pen);
}

uint32_t CBMFont::GetTextWidth(const char* text) {
  if (!loaded_ || !text) return 0;
  return static_cast<uint32_t>(Walk(nullptr, 0.0f, 0, text, 0, 0, false));
}

uint32_t CBMFont::GetTextWidthAtScale(const char* text, int32_t scale_x) {
  int32_t keep_x = draw_scale_x, keep_y = draw_scale_y;
  draw_scale_x = scale_x;
  uint32_t w = GetTextWidth(text);
  draw_scale_x = keep_x;
  draw_scale_y = keep_y;
  return w;
}

int32_t CBMFont::DrawText(CDrawList* list, int32_t x, int32_t y, const char* text, uint32_t colour,
                          int32_t priority) {
  if (!loaded_ || !text) return 0;
  AdjustGbkY(y);
  // A product from 10000 to 10099 is a scale of exactly 100 after the integer division in ScaleX
  // and ScaleY. Base 100 with draw scale 101 gives 100 here and so selects filter 2.
  int32_t px = base_scale_x * draw_scale_x - 10000, py = base_scale_y * draw_scale_y - 10000;
  if (px < 0 || px > 99 || py < 0 || py > 99) SetDrawFilter(2);
  int32_t end = Walk(list, static_cast<float>(x), y, text, colour, priority, true);
  SetDrawFilter(1);
  return end - x;
}

int32_t CBMFont::DrawTextRight(CDrawList* list, int32_t x, int32_t y, const char* text, uint32_t colour,
                               int32_t priority) {
  int32_t w = static_cast<int32_t>(GetTextWidth(text));
  return DrawText(list, x - w, y, text, colour, priority);
}

int32_t CBMFont::DrawTextCentered(CDrawList* list, int32_t x, int32_t y, const char* text, uint32_t colour,
                                  int32_t priority) {
  uint32_t w = GetTextWidth(text);
  return DrawText(list, x - static_cast<int32_t>(w / 2), y, text, colour, priority);
}

// Both axes take the same scale, which keeps the proportions. Line height 32 and 16 pixels give
// 50; an empty font has line height 0 and gives 0.
int32_t CBMFont::SetTextHeight(int32_t pixels) {
  int32_t v = ScaleForHeight(pixels);
  draw_scale_x = draw_scale_y = v;
  return v;
}

void CBMFont::AdjustGbkY(int32_t& y) const {
  if (kind_ == 3 && line_height == 33) y -= 5;
}

// ---- Table ----

int32_t DefaultFontSlot = 0;

// Gives a reference so that callers can set a slot. Out of range it refers to a dummy that is
// cleared at each such call, so a write there is lost.
CBMFont*& BMFontTable(int32_t slot) {
  static CBMFont* none = nullptr;
  if (slot < 0 || slot >= kBMFontSlots) {
    none = nullptr;
    return none;
  }
  return g_fonts[slot];
}

CBMFont* GetBMFont(int32_t slot) {
  if (slot == -1) slot = DefaultFontSlot;
  if (slot < 0 || slot >= kBMFontSlots) return nullptr;
  return g_fonts[slot];
}

// An existing font object is reloaded in place, so slots sharing it keep a valid pointer. The
// result 1 means that the slot has a font object, not that the file was read; IsLoaded tells that.
int32_t LoadBMFont(const char* path, int32_t kind, int32_t slot, int32_t owner_slot) {
  if (slot < 0 || slot >= kBMFontSlots) return 0;
  if (!g_fonts[slot]) g_fonts[slot] = new CBMFont();
  CBMFont* f = g_fonts[slot];
  f->kind_ = kind;
  f->owner_slot = owner_slot;
  f->LoadFile(path);
  return 1;
}

// The slot is emptied in every case, but the font is deleted only if it has no owner or this slot
// owns it. With owner slot 0 and slot 4 sharing, unloading 4 clears just that pointer, while
// unloading 0 clears both and deletes.
void UnloadBMFont(int32_t slot) {
  if (slot < 0 || slot >= kBMFontSlots) return;
  CBMFont* f = g_fonts[slot];
  g_fonts[slot] = nullptr;
  if (!f || (f->owner_slot != -1 && f->owner_slot != slot)) return;
  // Slots that share the font would be left pointing at freed memory.
  for (auto& other : g_fonts)
    if (other == f) other = nullptr;
  f->Unload();
  delete f;
}

void UnloadAllBMFonts() {
  for (int32_t i = 0; i < kBMFontSlots; ++i) UnloadBMFont(i);
}

// Shares only into an empty slot, and only a font with an owner: without one, unloading any of its
// slots would delete it.
void ShareBMFont(int32_t slot, int32_t source_slot) {
  if (slot < 0 || slot >= kBMFontSlots || source_slot < 0 || source_slot >= kBMFontSlots) return;
  CBMFont* src = g_fonts[source_slot];
  if (src && src->owner_slot != -1 && !g_fonts[slot]) g_fonts[slot] = src;
}

// Sets the line height, then shifts the text by the top position most common among glyphs that
// would overrun it. With value 20, a glyph at top 4 and height 18 reaches 22 and votes for 4; if 4
// wins, vertical_offset becomes -4. The smallest top wins a tie. Fonts with a line height above
// 100 are left alone.
void FitBMFontLineHeight(int32_t slot, int32_t value) {
  CBMFont* f = GetBMFont(slot);
  if (!f || f->line_height > 100) return;
  f->line_height = value;
  int32_t votes[101] = {};
  const auto& chars = f->File().chars;
  for (size_t i = 0; i < chars.size(); ++i) {
    const BMFontCharRecord& c = chars[i];
    BMGlyph g{c.id, c.x, c.y, c.width ? c.width + 1 : 0, c.height ? c.height + 1 : 0, c.xoffset, c.yoffset,
              c.xadvance, c.page, c.channel};
    int32_t ox = 0, oy = 0;
    f->GlyphDrawOffset(g, &ox, &oy);
    int32_t top = oy + f->padding_up;
    if (top >= 0 && top <= 100 && top + g.height > value) ++votes[top];
  }
  int32_t best = 0;
  for (int32_t t = 1; t <= 100; ++t)
    if (votes[t] > votes[best]) best = t;
  f->vertical_offset = f->IsKind5To8() ? 0 : -best;
}

// Works on slot 0, whatever DefaultFontSlot says. The value is stored negated, so a positive n
// lowers the y that Walk draws at.
void SetDefaultFontYOffset(int32_t n) {
  if (g_fonts[0]) g_fonts[0]->vertical_offset = -n;
}

int32_t GetDefaultFontYOffset() { return g_fonts[0] ? g_fonts[0]->vertical_offset : 0; }

}  // namespace gfx
