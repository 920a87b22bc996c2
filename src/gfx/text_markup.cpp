// The inline markup of texts rendered into textures: escapes, tags with
// argument lists, and the symbols that give ruby and emphasis marks.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gfx/draw_list.h"
#include "gfx/font_ex_image.h"
#include "gfx/font_texture.h"

namespace gfx {

// ---- CTextTokenizer ----

int32_t CTextTokenizer::NextTagArg() {
  // Skips what is left of the current argument. The result is 1 when a comma was passed and
  // another argument follows, 0 when the cursor rests on the closing '>', and -1 when the text
  // ended first.
  while (*cur_ && *cur_ != ',' && *cur_ != '>') {
    // The second byte of a two-byte character is passed over without being compared with the
    // delimiters. The test for 0 keeps a lead byte at the very end from carrying the cursor past
    // the terminator.
    if (IsLeadByte(static_cast<uint8_t>(*cur_), kind_) && cur_[1] != 0) ++cur_;
    ++cur_;
  }
  if (*cur_ == ',') {
    ++cur_;
    return 1;
  }
  return *cur_ == '>' ? 0 : -1;
}

// With step set, the result says whether another argument follows; without it the cursor stays on
// the delimiter and the result is true.
bool CTextTokenizer::StepAfter(bool step) { return step ? NextTagArg() > 0 : true; }

// The value is stored before the step, so the last argument gives both a number and false. On
// "3,5>" with step set, the first call yields 3 and true, the second 5 and false. An empty
// argument stores 0 over the caller's default, and blanks are dropped, so "1 2" reads as 12.
bool CTextTokenizer::GetInt(int32_t* out, bool step) {
  char buf[256];
  size_t n = 0;
  while (*cur_ && *cur_ != '>' && *cur_ != ',') {
    if (*cur_ != ' ' && n < sizeof buf - 1) buf[n++] = *cur_;
    ++cur_;
  }
  buf[n] = 0;
  if (out) *out = std::atoi(buf);
  return StepAfter(step);
}

// Looks for an opening quote within the current argument; when there is none the result is an
// empty string. Between the quotes ',' and '>' are plain text. The length counts the bytes stored
// in the buffer, so it is cut with the text and is 0 for a null buffer.
bool CTextTokenizer::GetQuotedString(char* buffer, uint32_t size, bool step, int32_t* length) {
  uint32_t n = 0;
  if (!IsArgEnd()) {
    while (*cur_ && *cur_ != '"' && *cur_ != '>' && *cur_ != ',') {
      if (IsLeadByte(static_cast<uint8_t>(*cur_), kind_) && cur_[1] != 0) ++cur_;
      ++cur_;
    }
    if (*cur_ == '"') {
      ++cur_;
      while (*cur_ && *cur_ != '"') {
        // Both bytes of a two-byte character are taken together, so its second byte is not tested
        // as the closing quote.
        int w = IsLeadByte(static_cast<uint8_t>(*cur_), kind_) && cur_[1] != 0 ? 2 : 1;
        for (int i = 0; i < w; ++i) {
          if (buffer && n + 1 < size) buffer[n++] = *cur_;
          ++cur_;
        }
      }
      if (*cur_ == '"') ++cur_;
    }
  }
  if (buffer && size) buffer[std::min(n, size - 1)] = 0;
  if (length) *length = static_cast<int32_t>(n);
  return StepAfter(step);
}

// Stops on the '-', ',' or '>' without passing it, and drops blanks. The result is true even when
// nothing was read.
bool CTextTokenizer::ReadUntilDash(char* buffer, uint32_t size) {
  uint32_t n = 0;
  while (*cur_ && *cur_ != '-' && *cur_ != '>' && *cur_ != ',') {
    if (*cur_ != ' ' && buffer && n + 1 < size) buffer[n++] = *cur_;
    ++cur_;
  }
  if (buffer && size) buffer[n] = 0;
  return true;
}

// Leaves the cursor just after c, or on the terminator with false when c does not occur.
bool CTextTokenizer::SkipTo(char c) {
  if (*cur_ == c) {
    ++cur_;
    return true;
  }
  while (*cur_ && *cur_ != c) ++cur_;
  if (*cur_ == c) {
    ++cur_;
    return true;
  }
  return false;
}

bool CTextTokenizer::SkipPast(const char* pattern) {
  const char* p = std::strstr(cur_, pattern);
  if (!p) {
    SkipToEnd();
    return false;
  }
  cur_ = p + std::strlen(pattern);
  return true;
}

bool CTextTokenizer::ConsumeOpen() {
  if (*cur_ != '<') return false;
  ++cur_;
  return true;
}

// The cursor moves only on a full match, so a caller can try several literals in turn.
bool CTextTokenizer::ConsumeLiteral(const char* s) {
  size_t n = std::strlen(s);
  if (std::strncmp(cur_, s, n) != 0) return false;
  cur_ += n;
  return true;
}

// Walks up to n instead of indexing directly, so a short text gives 0 and nothing past the
// terminator is read: PeekAt(3) on "ab" is 0.
uint8_t CTextTokenizer::PeekAt(int32_t n) const {
  for (int32_t i = 0; i < n; ++i)
    if (cur_[i] == 0) return 0;
  return static_cast<uint8_t>(cur_[n]);
}

// No check for the end of the text: the caller must know that n bytes are left.
int32_t CTextTokenizer::Advance(int32_t n) {
  cur_ += n;
  return n;
}

// A "\r\n" pair counts as one break of two bytes; either byte alone is a break of one.
int32_t CTextTokenizer::LineBreakLength() const {
  if (cur_[0] == '\r') return cur_[1] == '\n' ? 2 : 1;
  return cur_[0] == '\n' ? 1 : 0;
}

// Returns 1 for a line break byte, 3 for the lead byte of a two-byte character and 2 for other
// bytes. A kind outside 0 to 8 has no lead bytes.
int32_t CTextTokenizer::CharClass(uint8_t b) const {
  if (b == '\n' || b == '\r') return 1;
  if (kind_ >= 0 && kind_ <= 8 && IsLeadByte(b, kind_)) return 3;
  return 2;
}

// ---- CD3DXFontManageEx ----

namespace {

// Each value is lead byte * 256 + second byte, the form in which OnSymbolGlyph receives its code.
struct Symbols {
  uint32_t escape, ruby, emphasis, separator, close;
};

// Kinds 5 to 8 have no table because OnSymbolGlyph reads "#>0" to "#>4" for them; the null result
// must be tested before use.
const Symbols* SymbolsOfKind(int32_t kind) {
  static const Symbols kJp = {0x8190, 0x8173, 0x819C, 0x8183, 0x8184};
  static const Symbols kTc = {0xA243, 0xA16D, 0xA1B4, 0xA1D5, 0xA1D6};
  static const Symbols kSc = {0xA1E7, 0xA1B6, 0xA1F1, 0xA3BC, 0xA3BE};
  static const Symbols kKr = {0xA3A4, 0xA1B6, 0xA1DC, 0xA3BC, 0xA3BE};
  switch (kind) {
    case 0: case 1: return &kJp;
    case 2: return &kTc;
    case 3: return &kSc;
    case 4: return &kKr;
    default: return nullptr;
  }
}

// The tag ends at the first '>' after it, or at the end of the text.
const char* AfterTagEnd(const char* p) {
  const char* close = std::strchr(p, '>');
  return close ? close + 1 : p + std::strlen(p);
}

}  // namespace

CD3DXFontManageEx::CD3DXFontManageEx() { Clear(); }

CD3DXFontManageEx::CD3DXFontManageEx(const FontDesc& desc) : CD3DXFontManage(desc) { Clear(); }

// Also drops the image font, the tag callback with its user pointer and the layout cursor, so they
// have to be set again afterwards.
void CD3DXFontManageEx::Clear() {
  ruby_pen.Init();
  emphasis_pen.Init();
  emphasis_desc = FontDesc{};
  emphasis_desc_height = emphasis_position = 0;
  ruby_count = ruby_total = 0;
  ruby_base_x = ruby_base_y = ruby_dx = ruby_dy = 0;
  saved_collect_mode = 0;
  recording = false;
  base_count = 0;
  emphasis = false;
  emphasis_mark = 0;
  emphasis_vertical = 0;
  symbol_ruby = symbol_emphasis = false;
  widest_extent = rightmost_x = 0;
  cg_image_font_ = nullptr;
  tag_callback_ = nullptr;
  tag_user_ = nullptr;
  cursor_ = nullptr;
}

// The height and position are kept apart from the description because EmphasisStart uses them as
// mark size and vertical offset for type 2.
void CD3DXFontManageEx::SetEmphasisFont(const FontDesc& desc, int32_t slot, int32_t position) {
  emphasis_pen.slot = slot;
  emphasis_desc = desc;
  emphasis_desc_height = desc.height;
  emphasis_position = position;
}

// A ruby symbol left open by the last text would keep collect_mode on, and the next text would be
// gathered as ruby and not drawn. Ruby opened by the @RUBY_S@ tag does not set symbol_ruby and is
// not ended here.
void CD3DXFontManageEx::ResetExtents() {
  if (symbol_ruby) {
    symbol_ruby = false;
    collect_mode = 0;
    recording = false;
    ruby_count = ruby_total = 0;
  }
  widest_extent = rightmost_x = 0;
}

// Keeps two maxima: the right edge in texture coordinates, and the widest line measured from its
// own start.
void CD3DXFontManageEx::Extend(int32_t right, int32_t line_x) {
  rightmost_x = std::max(rightmost_x, right);
  widest_extent = std::max(widest_extent, right - line_x);
}

int32_t CD3DXFontManageEx::LayoutText(int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags) {
  ResetExtents();
  saved_collect_mode = 0;
  ruby_count = ruby_total = 0;
  ruby_pen.SetColour(colour);
  return CD3DXFontManage::LayoutText(x, y, text, colour, flags);
}

// Only the pointer is kept, and RubyDraw reads line_x through it, so the cursor must outlive the
// layout that uses it.
void CD3DXFontManageEx::SetLayoutRecord(LayoutCursor& c) { cursor_ = &c; }

// A '$' makes the next byte an ordinary character: "$$" draws one '$' and uses up two bytes. A '$'
// at the end of the text stands for itself.
void CD3DXFontManageEx::OnPlainChar(LayoutCursor& c) {
  const char* at = c.text + c.pos;
  if (at[0] == '$' && at[1] != 0) {
    c.code = static_cast<uint8_t>(at[1]);
    c.consumed = 2;
    c.copy = 2;
    return;
  }
  c.copy = 1;
}

void CD3DXFontManageEx::OnAfterGlyph(LayoutCursor& c) {
  const bool drawn = c.draw && !collect_mode;
  // Glyphs after the 64th are drawn but not recorded. RubyDraw needs only the first one's x.
  if (recording && drawn && base_count < 64) base[base_count++] = {c.pen_x, c.advance};
  if (emphasis && drawn && c.code != 32) {
    CBMFont* f = main_pen.Font();
    const bool latin = f && f->IsKind5To8();
    // Centres the mark over the glyph: an advance of 24 and a mark of 8 put it 8 pixels in. Its
    // bottom edge lies emphasis_vertical below the glyph's top.
    int32_t x = c.pen_x + (c.advance - emphasis_pen.size) / 2;
    int32_t y = c.pen_y + emphasis_vertical - emphasis_pen.size;
    if (latin) {
      x += 5;
      y += 2;
    }
    emphasis_pen.DrawGlyph(emphasis_mark, x, y, &placed_);
  }
  // Collected ruby is left out because it takes no room on the line; RubyDraw extends the limits
  // once the ruby is placed.
  if (!collect_mode) Extend(c.pen_x + c.advance, c.line_x);
}

// Stores ruby characters until the base text's width is known. The main pen's colour is stored
// with each one, so colour changes inside the ruby survive until RubyDraw. Characters beyond 64
// are dropped and not counted in ruby_total.
int32_t CD3DXFontManageEx::OnCollectGlyph(LayoutCursor& c) {
  if (collect_mode && ruby_count < 64) {
    int32_t a = ruby_pen.MeasureGlyph(c.code);
    ruby[ruby_count++] = {c.code, main_pen.Colour(), a};
    ruby_total += a;
    OnRubyGlyph(c);
  }
  return 0;
}

// With tags the ruby text comes first: RubyStart collects it, RubyBase marks where the base text
// begins, and RubyDraw places the ruby over it. The symbols in OnSymbolGlyph give the base first
// and the ruby second.
void CD3DXFontManageEx::RubyStart(int32_t dx, int32_t dy) {
  collect_mode = 1;
  ruby_count = ruby_total = 0;
  recording = false;
  base_count = 0;
  ruby_dx = dx;
  ruby_dy = dy;
  OnRubyStart();
}

// The pen position kept here is what RubyDraw subtracts from its own px to get the base width.
void CD3DXFontManageEx::RubyBase(int32_t px, int32_t py) {
  collect_mode = 0;
  recording = true;
  base_count = 0;
  ruby_base_x = px;
  ruby_base_y = py;
  OnRubyBase();
}

void CD3DXFontManageEx::RubyDraw(int32_t mode, int32_t k, int32_t px, int32_t line_x, int32_t line_y) {
  recording = false;
  OnRubyDraw();
  // Besides skipping empty ruby, this keeps n from being 0 in the division below.
  if (ruby_count <= 0) return;
  if (mode != 1 && mode != 2) mode = 0;
  const int32_t W = px - ruby_base_x, R = ruby_total, n = ruby_count, S = ruby_pen.size;
  CBMFont* rf = ruby_pen.Font();
  int32_t y = ruby_base_y + ruby_dy - S + (rf ? rf->ruby_offset : 0);
  const int32_t line_start = cursor_ ? cursor_->line_x : line_x;
  // Ruby wider than its base is set solid and centred, so it hangs over on both sides: a base of
  // 40 under ruby of 60 starts the ruby 10 pixels to the left. Mode 1 then shifts it by k half
  // ruby sizes.
  if (W < R) {
    int32_t x = ruby_base_x + ruby_dx + (W - R) / 2;
    if (mode == 1) x += (S / 2) * k;
    x = std::max(x, line_start);
    if (mode != 2) x = std::max(x, 0);
    // Mode 2 may rise at most one ruby size above line_y, though not above the texture; other
    // modes stop only at the texture's top.
    y = mode == 2 ? std::max(y, std::max(0, line_y - S)) : std::max(y, 0);
    // The right and bottom limits come last and win over the earlier ones, so ruby wider than the
    // texture starts at a negative x.
    if (x + R > tex_width_) x = tex_width_ - R;
    if (y + S > tex_height_) y = tex_height_ - S;
    for (int32_t i = 0; i < n; ++i) {
      ruby_pen.SetColour(ruby[i].colour);
      ruby_pen.DrawGlyph(ruby[i].code, x, y, &placed_);
      x += ruby[i].advance;
    }
    Extend(x, line_start);
  } else {
    // Narrower ruby is spread over the base in n equal cells. A base of 50 with 3 characters gives
    // step 16 and remainder 2: the first cell starts 1 pixel in, and a character 10 wide sits 3
    // further.
    const int32_t step = W / n, r = W - step * n;
    const int32_t first = base_count > 0 ? base[0].x : ruby_base_x;
    int32_t end = 0;
    for (int32_t i = 0; i < n; ++i) {
      int32_t x = first + ruby_dx + r / 2 + i * step + (step - ruby[i].advance) / 2;
      ruby_pen.SetColour(ruby[i].colour);
      ruby_pen.DrawGlyph(ruby[i].code, x, y, &placed_);
      end = x + ruby[i].advance;
    }
    Extend(end, line_start);
  }
}

// Takes either the text after a tag's '<' or, with null args, a ready mark of type 2. The emphasis
// flag is set only in the last line, so a tag cut short does not switch emphasis on, though the
// pen's size and colour may already have changed.
void CD3DXFontManageEx::EmphasisStart(const char* args, const char* mark) {
  CBMFont* mf = main_pen.Font();
  const bool latin = mf && mf->IsKind5To8();
  CTextTokenizer t;
  t.Init(mf ? mf->kind_ : -1, args ? args : "");
  int32_t type = 2;
  // False here means that no argument follows the type, so there is no mark to read.
  if (args && !t.GetInt(&type, true)) return;
  int32_t size = 8;
  bool size_given = true;
  switch (type) {
    case 0: size = ruby_pen.size; break;
    case 1: size = main_pen.size; break;
    case 2: size = emphasis_desc_height; break;
    case 3:
      size_given = t.GetInt(&size, true);
      if (!size_given) size = 0;
      break;
    default: size = 8; break;
  }
  // The fonts of kinds 5 to 8 use marks three times as large: 8 becomes 24.
  if (latin && size_given) size *= 3;
  emphasis_pen.size = size;
  emphasis_pen.SetColour(main_pen.Colour());
  if (type == 3 && !size_given) return;
  int32_t vertical = 0;
  CBMFont* rf = ruby_pen.Font();
  switch (type) {
    case 0: vertical = 1; break;
    // 40 percent of the text size in whole pixels, so 24 gives 9.
    case 1: vertical = main_pen.size * 40 / 100; break;
    case 2:
      vertical = (rf && rf->kind_ >= 2 && rf->kind_ <= 4) ? 2 : emphasis_position;
      break;
    case 3:
      if (!t.GetInt(&vertical, true)) {
        emphasis_vertical = vertical;
        return;
      }
      break;
    default: vertical = 0; break;
  }
  emphasis_vertical = vertical;
  char text[256] = {};
  if (args) {
    t.GetQuotedString(text, sizeof text, false, nullptr);
    mark = text;
  }
  if (!mark) return;
  const int32_t mark_kind = rf ? rf->kind_ : (mf ? mf->kind_ : -1);
  const uint8_t m0 = static_cast<uint8_t>(mark[0]);
  // Joins a two-byte mark into one code, so the bytes 0x81 and 0x9C become 0x819C. A lead byte
  // with nothing after it is used alone.
  emphasis_mark = (IsLeadByte(m0, mark_kind) && mark[1] != 0) ? m0 * 256u + static_cast<uint8_t>(mark[1]) : m0;
  emphasis = true;
}

void CD3DXFontManageEx::DrawSquare(DxTexHandle tex, int32_t u, int32_t v, int32_t w, int32_t h, int32_t x, int32_t y,
                                   int32_t size, uint32_t colour) {
  // Recorded before the list is checked, so the square is among the placed items even when there
  // is nothing to draw into.
  placed_.push_back({kImageCellCode, x, y, size, colour});
  CDrawList* list = GetTextDrawList();
  if (!list) return;
  uint8_t filter = SetDrawFilter(2);
  SetDrawBlendMode(5);
  // The list is emptied before and after, so Render draws this square alone, under the filter and
  // blend mode set here. The caller's filter is put back, while the blend mode goes to 1.
  CDrawList::Reset(list);
  DrawTexQuad(list, tex, x, y, size, size, u, v, w, h, colour, 0, 0, 1);
  CDrawList::Render(list);
  CDrawList::Reset(list);
  SetDrawBlendMode(1);
  SetDrawFilter(filter);
}

bool CD3DXFontManageEx::DrawCgImageTag(int32_t n, int32_t& px, int32_t py) {
  if (!cg_image_font_) return false;
  const int32_t size = main_pen.size;
  const CD3DXFontManageCgImageFontData& cg = *cg_image_font_;
  if (cg.texture && cg.cell_width > 0 && cg.cell_height > 0 && n >= 0) {
    // A texture narrower than one cell still counts as one per row, which keeps the divisions
    // below valid. With 8 cells a row, n = 10 is column 2, row 1.
    int32_t per_row = std::max(1, GetDxTexWidth(cg.texture) / cg.cell_width);
    DrawSquare(cg.texture, (n % per_row) * cg.cell_width, (n / per_row) * cg.cell_height, cg.cell_width,
               cg.cell_height, px, py, size, main_pen.Colour());
  } else {
    // An unusable number or texture still takes a square of the text size, so the text after it
    // keeps its place.
    DrawSquare(nullptr, 0, 0, 0, 0, px, py, size, main_pen.Colour());
  }
  px += size;
  return true;
}

// Receives the text just after a backslash and returns where reading goes on, or `at` itself when
// no tag matched. Built-in tags are tried before the callback, so it cannot replace them, but it
// can claim the @WARNING@ pair.
const char* CD3DXFontManageEx::OnTagHook(int32_t& px, int32_t& py, int32_t lx, int32_t ly, const char* at,
                                         LayoutCursor& c) {
  CBMFont* f = main_pen.Font();
  const int32_t kind = f ? f->kind_ : -1;
  const char* backslash = at - 1;
  auto copied = [&](const char* next) {
    // Counted from the backslash, so the whole tag is included.
    c.copy = static_cast<int32_t>(next - backslash);
    return next;
  };
  auto starts = [&](const char* tag) { return std::strncmp(at, tag, std::strlen(tag)) == 0; };
  if (starts("@RUBY_S@")) {
    const char* p = at + 8;
    int32_t dx = 0, dy = 0;
    if (*p == '<') {
      CTextTokenizer t;
      t.Init(kind, p + 1);
      if (t.GetInt(&dx, true)) t.GetInt(&dy, false);
    }
    RubyStart(dx, dy);
    return copied(AfterTagEnd(p));
  }
  if (starts("@RUBY_E@")) {
    RubyBase(px, py);
    return copied(AfterTagEnd(at + 8));
  }
  if (starts("@RUBY_D@")) {
    const char* p = at + 8;
    int32_t mode = 0, k = 0;
    if (*p == '<') {
      CTextTokenizer t;
      t.Init(kind, p + 1);
      // The shift k is read only for mode 1 and only when a further argument follows.
      if (t.GetInt(&mode, true) && mode == 1) t.GetInt(&k, false);
    }
    RubyDraw(mode, k, px, lx, ly);
    return copied(AfterTagEnd(p));
  }
  if (starts("@TXE_S@")) {
    const char* p = at + 7;
    if (*p == '<') EmphasisStart(p + 1, nullptr);
    return copied(AfterTagEnd(p));
  }
  if (starts("@TXE_E@")) {
    const char* p = at + 7;
    // Without a '<' the tag is passed over and emphasis goes on.
    if (*p == '<') {
      emphasis = false;
      symbol_emphasis = false;
    }
    return copied(AfterTagEnd(p));
  }
  if (starts("@CG_IMAGE@")) {
    const char* p = at + 10;
    if (*p == '<') {
      CTextTokenizer t;
      t.Init(kind, p + 1);
      int32_t first = -1, n = 0;
      // Draws only when the first argument is 0 and a second one follows; other forms are skipped
      // without moving the pen.
      if (t.GetInt(&first, true) && first == 0) {
        t.GetInt(&n, false);
        DrawCgImageTag(n, px, py);
      }
    }
    return copied(AfterTagEnd(p));
  }
  if (tag_callback_) {
    const char* cursor = at;
    if (tag_callback_(tag_user_, this, px, py, lx, ly, cursor)) return cursor;
  }
  if (starts("@WARNING@")) {
    // When the end marker is missing, the rest of the text is dropped.
    const char* end = std::strstr(at + 9, "@WARNING_END@");
    return end ? end + 13 : at + std::strlen(at);
  }
  if (starts("@WARNING_END@")) return at + 13;
  return at;
}

// Handles "sf" with three characters after it: "sf012" draws cell 12 as a square of the text size.
// The five characters are skipped even without an image set, but then the pen does not move. The
// copy length of 6 includes the backslash.
const char* CD3DXFontManageEx::OnEscape(int32_t& px, int32_t& py, int32_t, int32_t, const char* after,
                                        LayoutCursor& c) {
  if (after[0] == 's' && after[1] == 'f' && after[2] && after[3] && after[4]) {
    char digits[4] = {after[2], after[3], after[4], 0};
    int32_t n = std::atoi(digits);
    CFontExImageSet* set = GetFontExImageSet();
    if (set) {
      const int32_t size = main_pen.size;
      int32_t u = 0, v = 0, w = 0, h = 0;
      DxTexHandle t = set->GetCell(n, size, &u, &v, &w, &h);
      DrawSquare(t, u, v, w, h, px, py, size, main_pen.Colour());
      px += size;
      c.copy = 6;
    }
    return after + 5;
  }
  return after;
}

// Returns the number of bytes taken, or 0 when the text is no symbol or the symbol has no meaning
// at this point, such as a separator without open ruby.
int32_t CD3DXFontManageEx::OnSymbolGlyph(int32_t& px, int32_t& py, int32_t lx, int32_t ly, const char* text,
                                         uint32_t code, LayoutCursor& c) {
  CBMFont* f = main_pen.Font();
  const int32_t kind = f ? f->kind_ : -1;
  const Symbols* s = SymbolsOfKind(kind);
  const bool latin = kind >= 5 && kind <= 8;
  int which = -1;  // 0 escape, 1 ruby, 2 emphasis, 3 separator, 4 close
  int32_t width = 2;
  if (s && code >= 256) {
    // The order must match the numbers of `which`, since the index found is used in the switch.
    const uint32_t codes[5] = {s->escape, s->ruby, s->emphasis, s->separator, s->close};
    for (int i = 0; i < 5; ++i)
      if (code == codes[i]) which = i;
  } else if (latin && text[0] == '#' && text[1] == '>' && text[2] >= '0' && text[2] <= '4') {
    which = text[2] - '0';
    width = 3;
  }
  if (which < 0) return 0;
  // A symbol made of three one-byte characters is copied as it stands.
  auto handled = [&](int32_t consumed) {
    if (latin) c.copy = consumed;
    return consumed;
  };
  auto next_is_separator = [&](const char* p) {
    if (latin) return p[0] == '#' && p[1] == '>' && p[2] == '3';
    return p[0] != 0 && p[1] != 0 &&
           static_cast<uint32_t>(static_cast<uint8_t>(p[0]) * 256u + static_cast<uint8_t>(p[1])) == s->separator;
  };
  switch (which) {
    case 0: {
      // An escape needs two bytes after it, which are joined into one literal code. Symbol and
      // character together take 4 bytes, or 5 with the three-byte form.
      if (text[width] == 0 || text[width + 1] == 0) return 0;
      c.code = static_cast<uint8_t>(text[width]) * 256u + static_cast<uint8_t>(text[width + 1]);
      c.literal = true;
      c.copy = width + 2;
      return width + 2;
    }
    case 1:
      // Opens the base text at the pen. The ruby is collected only from the separator on, and the
      // close symbol draws it.
      symbol_ruby = true;
      ruby_count = ruby_total = 0;
      ruby_dx = ruby_dy = 0;
      ruby_base_x = px;
      ruby_base_y = py;
      recording = true;
      base_count = 0;
      OnRubyBase();
      return handled(width);
    case 3:
      if (!symbol_ruby) return 0;
      recording = false;
      collect_mode = 1;
      OnRubyStart();
      return handled(width);
    case 4:
      if (symbol_ruby) {
        // Must come before the counters are cleared, since it draws the collected characters. The
        // base then moves to the pen.
        RubyDraw(0, 0, px, lx, ly);
        collect_mode = 0;
        ruby_count = ruby_total = 0;
        symbol_ruby = false;
        ruby_base_x = px;
        ruby_base_y = py;
        return handled(width);
      }
      // Ruby is tested first, so with both open the first close symbol ends the ruby and the next
      // one ends the emphasis.
      if (symbol_emphasis) {
        emphasis = false;
        symbol_emphasis = false;
        return handled(width);
      }
      return 0;
    case 2:
      // Emphasis opens only when a separator follows directly; both symbols are taken together, 4
      // bytes or 6.
      if (!next_is_separator(text + width)) return 0;
      EmphasisStart(nullptr, latin ? "." : "\x81\x9C");
      if (!latin && kind != 0 && kind != 1) {
        // The mark is the kind's own filled circle.
        emphasis_mark = s->emphasis;
      }
      symbol_emphasis = true;
      if (latin) c.copy = width * 2;
      else c.copy = 4;
      return width * 2;
    default:
      return 0;
  }
}

}  // namespace gfx
