/*
 * Lays out marked-up text and draws it glyph by glyph into a texture. LayoutText copies the string
 * and RunLayout walks the copy through OneStep, which handles escapes and tags, calls the On...
 * hooks and has the pen draw each glyph through one shared draw list. Layout belongs between
 * BeginRender and EndRender; outside them RunLayout does nothing except in a dry run. A texture
 * that is not a render target is drawn by way of an intermediate one, which EndRender copies back.
 * CreateTextDrawList has to run before any glyph can appear.
 */
#include "gfx/font_texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/draw_list.h"
#include "gfx/dx_device.h"

namespace gfx {

namespace {

CDrawList* g_text_list = nullptr;

// Binds a render-target texture, clears it to transparent black and puts the
// previous targets back.
void ClearRenderTexture(DxTexHandle h) {
  if (!h || !GetD3DDevice()) return;
  CDxTargetArray saved;
  GetRenderTargets(3, &saved, true);
  if (SetRenderTargetTexture(h)) ClearTarget(vrk::kClearTarget, 0);
  SetRenderTargets(&saved, true);
  saved.ReleaseAll();
}

bool IsRenderTarget(DxTexHandle h) {
  vrk::GpuTexture* t = GetDxTexTexture(h);
  return t && (t->Usage() & vrk::kUsageRenderTarget) != 0;
}

}  // namespace

void CreateTextDrawList() {
  if (g_text_list) return;
  g_text_list = new CDrawList();
  CDrawList::Create(g_text_list, 2, 16);
}

void ReleaseTextDrawList() {
  delete g_text_list;
  g_text_list = nullptr;
}

CDrawList* GetTextDrawList() { return g_text_list; }

// ---- Pen ----

void CFontPen::Init() { *this = CFontPen{}; }

// Measuring and drawing share this code, so both give the same advance; without a loaded font it
// is 0. Though const, it changes scale and spacing on the font object itself, so no return may be
// added before the restoring lines at the end.
int32_t CFontPen::Glyph(uint32_t code, int32_t x, int32_t y, bool draw, std::vector<PlacedGlyph>* placed) const {
  CBMFont* f = Font();
  if (!f || !f->IsLoaded() || f->line_height <= 0) return 0;
  const uint32_t lh = static_cast<uint32_t>(f->line_height);
  const uint32_t sz = static_cast<uint32_t>(std::max(size, 0));
  // Percentage that brings the font's line height to the pen size: size 24, scale_y 100 and line
  // height 32 give 75. Negative values are clamped to 0 first because the product is unsigned.
  f->draw_scale_y = static_cast<int32_t>(static_cast<uint32_t>(std::max(scale_y, 0)) * sz / lh);
  f->draw_scale_x = static_cast<int32_t>(static_cast<uint32_t>(std::max(scale_x, 0)) * sz / lh);
  const int32_t keep_spacing = f->spacing;
  f->spacing += code < 256 ? spacing_single : spacing_double;
  char s[3] = {0, 0, 0};
  if (code >= 256) {
    s[0] = static_cast<char>(code >> 8);
    s[1] = static_cast<char>(code & 0xFF);
  } else {
    s[0] = static_cast<char>(code);
  }
  int32_t advance = static_cast<int32_t>(f->GetTextWidth(s));
  // Recorded even when there is no draw list, so the placed glyphs do not depend on one.
  if (draw && placed) placed->push_back({code, x, y, size, Colour()});
  if (draw && g_text_list) {
    SetDrawBlendMode(5);
    // The list is shared by all pens, so it is emptied before and after and holds one glyph at a
    // time.
    CDrawList::Reset(g_text_list);
    f->DrawText(g_text_list, x, y, s, Colour(), 0);
    CDrawList::Render(g_text_list);
    CDrawList::Reset(g_text_list);
    SetDrawBlendMode(1);
  }
  f->spacing = keep_spacing;
  f->draw_scale_x = f->draw_scale_y = 100;
  return advance;
}

int32_t CFontPen::MeasureGlyph(uint32_t code) const { return Glyph(code, 0, 0, false, nullptr); }

int32_t CFontPen::DrawGlyph(uint32_t code, int32_t x, int32_t y, std::vector<PlacedGlyph>* placed) const {
  return Glyph(code, x, y, true, placed);
}

// Measures the first line only: it stops at a "\n" escape, at a lone backslash at the end and at a
// tag with no closing '>'. Closed tags and other escapes add no width.
int32_t CFontPen::MeasureText(const char* text) const {
  if (!text) return 0;
  CBMFont* f = Font();
  const int32_t kind = f ? f->kind_ : -1;
  int32_t sum = 0;
  const char* p = text;
  while (*p) {
    uint8_t b = static_cast<uint8_t>(*p);
    if (b == '\\') {
      if (p[1] == 'n' || p[1] == 0) break;
      if (p[1] == '@') {
        const char* close = std::strchr(p + 2, '>');
        if (!close) break;
        p = close + 1;
        continue;
      }
      p += 2;
      continue;
    }
    // Both bytes are taken together, because the second byte of a Shift-JIS character can be 0x5C
    // and would otherwise be read as a backslash.
    if (IsLeadByte(b, kind) && p[1] != 0) {
      sum += MeasureGlyph(b * 256u + static_cast<uint8_t>(p[1]));
      p += 2;
    } else {
      sum += MeasureGlyph(b);
      ++p;
    }
  }
  return sum;
}

// ---- CD3DXFontManage ----

CD3DXFontManage::CD3DXFontManage() { main_pen.Init(); }

CD3DXFontManage::CD3DXFontManage(const FontDesc& desc) : CD3DXFontManage() { CreateTexture(desc); }

CD3DXFontManage::~CD3DXFontManage() { Release(); }

// Puts the caller's targets back before the textures go, in case rendering is still under way.
// device_ and the pen are kept; CreateTexture relies on this, as it sets device_ before calling
// here.
void CD3DXFontManage::Release() {
  if (bound_) {
    SetRenderTargets(&saved_, true);
    saved_.ReleaseAll();
    bound_ = false;
  }
  if (!not_owned_) DeleteDxTexture(texture_);
  texture_ = nullptr;
  not_owned_ = true;
  // The intermediate is made by SetTexture itself, so it is deleted whoever owns the main texture.
  DeleteDxTexture(intermediate_);
  intermediate_ = nullptr;
  tex_width_ = tex_height_ = 0;
}

void CD3DXFontManage::CreateTexture(const FontDesc& desc) {
  device_ = desc.device ? desc.device : GetD3DDevice();
  Release();
  if (desc.tex_width && desc.tex_height) {
    DxTexHandle t = CreateRenderTargetTexture(desc.tex_width, desc.tex_height, vrk::kFmtA8R8G8B8);
    ClearRenderTexture(t);
    // SetTexture marks its texture as not owned, so ownership can only be claimed after this call.
    SetTexture(t);
    // The renderer made it, so it is the renderer's to free.
    not_owned_ = t == nullptr;
  }
  main_pen.size = desc.height;
}

void CD3DXFontManage::SetTexture(DxTexHandle texture) {
  if (!device_) device_ = GetD3DDevice();
  Release();
  texture_ = texture;
  not_owned_ = true;
  if (!texture) return;
  tex_width_ = GetDxTexWidth(texture);
  tex_height_ = GetDxTexHeight(texture);
  // A texture that cannot be a render target gets a stand-by target of the same size for the
  // glyphs to be drawn into.
  if (!IsRenderTarget(texture) && tex_width_ > 0 && tex_height_ > 0) {
    intermediate_ = CreateRenderTargetTexture(static_cast<uint32_t>(tex_width_), static_cast<uint32_t>(tex_height_),
                                              vrk::kFmtA8R8G8B8);
    ClearRenderTexture(intermediate_);
  }
}

// The plain text and placed glyphs of the last pass are dropped even when binding then fails,
// which also makes them readable after EndRender until the next call.
void CD3DXFontManage::BeginRender() {
  plain_.clear();
  placed_.clear();
  // A second call while bound must stop here, or it would overwrite saved_ with this object's own
  // target and lose the caller's.
  if (!texture_ || bound_ || !device_ || !GetD3DDevice()) return;
  DxTexHandle target = intermediate_ ? intermediate_ : texture_;
  if (!GetDxTexSurface(target)) return;
  GetRenderTargets(3, &saved_, true);
  if (!SetRenderTargetTexture(target)) {
    SetRenderTargets(&saved_, true);
    saved_.ReleaseAll();
    return;
  }
  // Targets the caller had in these slots, and its depth buffer, are detached for the text pass;
  // EndRender restores them from saved_.
  SetRenderTargetSurface(1, nullptr);
  SetRenderTargetSurface(2, nullptr);
  SetDepthOff();
  bound_ = true;
}

void CD3DXFontManage::EndRender() {
  if (!bound_) return;
  SetRenderTargets(&saved_, true);
  saved_.ReleaseAll();
  bound_ = false;
  vrk::Device* d = GetD3DDevice();
  if (intermediate_ && d) {
    std::vector<uint32_t> px;
    if (d->ReadSurface(GetDxTexSurface(intermediate_), &px)) {
      auto* bits = static_cast<uint8_t*>(LockDxTex(texture_));
      if (bits) {
        const int32_t pitch = GetDxTexPitch(texture_);
        // The copy is limited to the smaller of the logical and the real size, while source rows
        // are stepped by the intermediate's real width, which may differ from w.
        const int32_t w = std::min(tex_width_, GetDxTexRealWidth(texture_));
        const int32_t h = std::min(tex_height_, GetDxTexRealHeight(texture_));
        const int32_t src_w = GetDxTexRealWidth(intermediate_);
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x)
            vrk::EncodePixel(GetDxTexFormat(texture_), px[static_cast<size_t>(y) * static_cast<size_t>(src_w) +
                                                           static_cast<size_t>(x)],
                             bits + static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x) * 4);
        UnlockDxTex(texture_);
      }
    }
    // Emptied for the next pass, so each pass replaces the texture's picture. A render-target
    // texture is not cleared between passes and keeps what was drawn before.
    ClearRenderTexture(intermediate_);
  }
}

// Cuts the text to size - 1 bytes and always terminates it. The result is the byte count without
// the terminator, and a cut can fall inside a two-byte character.
uint32_t CD3DXFontManage::GetPlainText(char* buffer, uint32_t size) const {
  if (!buffer || size == 0) return 0;
  uint32_t n = std::min<uint32_t>(size - 1, static_cast<uint32_t>(plain_.size()));
  std::memcpy(buffer, plain_.data(), n);
  buffer[n] = 0;
  return n;
}

void CD3DXFontManage::OnPlainChar(LayoutCursor& c) { c.copy = 1; }

// Returns the pen to the line's start and moves it down by the current pen size, not by the font's
// line height.
const char* CD3DXFontManage::OnLineFeed(int32_t& px, int32_t& py, int32_t lx, int32_t, const char* after) {
  px = lx;
  py += main_pen.size;
  return after;
}

// Expects "<r,g,b" with an optional alpha, then '>'. Without '<' the colour stays as it is and the
// tag is skipped. An unclosed tag swallows the rest of the text.
const char* CD3DXFontManage::OnColorTag(int32_t&, int32_t&, int32_t, int32_t, const char* after) {
  if (*after != '<') {
    const char* close = std::strchr(after, '>');
    return close ? close + 1 : after + std::strlen(after);
  }
  CTextTokenizer t;
  t.Init(main_pen.Font() ? main_pen.Font()->kind_ : -1, after + 1);
  int32_t r = 0, g = 0, b = 0, a = 0;
  if (t.GetInt(&r, true) && t.GetInt(&g, true) && t.GetInt(&b, true)) t.GetInt(&a, false);
  // Packed as ARGB: 255, 128, 0, 255 gives 0xFFFF8000. Each value is cut to its low byte, so 256
  // becomes 0, and an alpha left out stays 0.
  main_pen.SetColour((static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
                     (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF));
  const char* close = std::strchr(t.Cursor(), '>');
  return close ? close + 1 : t.Cursor() + std::strlen(t.Cursor());
}

// Returning the position unchanged consumes the backslash alone, so the '@' and what follows are
// laid out as ordinary text.
const char* CD3DXFontManage::OnTagHook(int32_t&, int32_t&, int32_t, int32_t, const char* at, LayoutCursor&) {
  return at;
}

const char* CD3DXFontManage::OnEscape(int32_t&, int32_t&, int32_t, int32_t, const char* after, LayoutCursor&) {
  return after;
}

void CD3DXFontManage::SetLayoutRecord(LayoutCursor&) {}
void CD3DXFontManage::OnBeginGlyph(LayoutCursor&) {}
void CD3DXFontManage::OnBeforeDraw(LayoutCursor&) {}
void CD3DXFontManage::OnAfterGlyph(LayoutCursor&) {}
int32_t CD3DXFontManage::OnCollectGlyph(LayoutCursor&) { return 0; }
// 0 means "not a symbol" and lets OneStep go on; any other result is the number of bytes the
// symbol takes up.
int32_t CD3DXFontManage::OnSymbolGlyph(int32_t&, int32_t&, int32_t, int32_t, const char*, uint32_t, LayoutCursor&) {
  return 0;
}

// Handles one character, escape or tag at c.pos, then moves the pen by c.advance and the position
// by c.consumed. The hooks get the cursor by reference and can change either before it is applied.
void CD3DXFontManage::OneStep(LayoutCursor& c) {
  char* at = c.text + c.pos;
  const uint8_t b = static_cast<uint8_t>(*at);
  c.code = b;
  c.advance = 0;
  c.consumed = 1;
  c.draw = true;
  c.literal = false;
  c.copy = 0;
  CBMFont* f = main_pen.Font();
  const int32_t kind = f ? f->kind_ : -1;
  if (IsLeadByte(b, kind) && at[1] != 0) {
    c.code = b * 256u + static_cast<uint8_t>(at[1]);
    c.consumed = 2;
    c.copy = 2;
    int32_t r = OnSymbolGlyph(c.pen_x, c.pen_y, c.line_x, c.line_y, at, c.code, c);
    if (r != 0) {
      c.consumed = r;
      c.draw = c.literal;
    }
  } else {
    int32_t r = OnSymbolGlyph(c.pen_x, c.pen_y, c.line_x, c.line_y, at, c.code, c);
    // The symbol hook is asked before escapes are looked at, so it can claim a backslash too. A
    // claimed character is drawn only if the hook sets c.literal.
    if (r != 0) {
      c.consumed = r;
      c.draw = c.literal;
    } else if (b == '\\') {
      const char* after = at + 1;
      const char* next = after;
      if (*after == 'n') {
        next = OnLineFeed(c.pen_x, c.pen_y, c.line_x, c.line_y, after + 1);
        plain_.push_back('\n');
      } else if (std::strncmp(after, "@COLOR@", 7) == 0) {
        next = OnColorTag(c.pen_x, c.pen_y, c.line_x, c.line_y, after + 7);
      } else if (*after == '@') {
        next = OnTagHook(c.pen_x, c.pen_y, c.line_x, c.line_y, after, c);
      } else if (std::strncmp(after, "'-'", 3) == 0) {
        // Read next as one character: the Shift-JIS full-width dash.
        at[2] = static_cast<char>(0x81);
        // Only the backslash and first quote are consumed; the two bytes written over "-'" form
        // the dash for the next step. The text keeps its length, so RunLayout's count still holds.
        at[3] = static_cast<char>(0x5C);
        next = after + 1;
      } else if (*after == '\'') {
        next = after;
      } else {
        next = OnEscape(c.pen_x, c.pen_y, c.line_x, c.line_y, after, c);
      }
      c.consumed = static_cast<int32_t>(next - at);
      c.draw = false;
    } else {
      OnPlainChar(c);
    }
  }
  // Tags and escapes leave copy at 0 unless a hook sets it, which keeps markup out of the plain
  // text.
  if (c.copy > 0) plain_.append(at, static_cast<size_t>(std::min<int32_t>(c.copy, c.consumed)));
  OnBeginGlyph(c);
  if (c.draw) {
    if (collect_mode) {
      c.advance = OnCollectGlyph(c);
    } else {
      OnBeforeDraw(c);
      c.advance = main_pen.DrawGlyph(c.code, c.pen_x, c.pen_y, &placed_);
    }
  }
  OnAfterGlyph(c);
  c.pen_x += c.advance;
  // At least one byte is passed each time, so a hook that consumes nothing cannot stall the loop.
  c.pos += std::max(c.consumed, 1);
}

void CD3DXFontManage::RunLayout(LayoutCursor& c) {
  if (!bound_ && !dry_run_) return;
  const int32_t length = static_cast<int32_t>(std::strlen(c.text));
  while (c.pos < length && c.text[c.pos] != 0) OneStep(c);
}

int32_t CD3DXFontManage::LayoutText(int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags) {
  if (!text) return 0;
  if (flags == 0) flags = 0x100;
  // With bit 0 set, x is the width to centre in, not a position: x = 200 and a 60-pixel text start
  // at 70. Later lines start there too, whatever their own width.
  if (flags & 1) x = (x - main_pen.MeasureText(text)) / 2;
  main_pen.SetColour(colour);
  // OneStep writes into the text, so it works on a private copy.
  std::vector<char> copy(text, text + std::strlen(text));
  copy.resize(copy.size() + 4, 0);  // zeros behind the end for look-ahead
  LayoutCursor c;
  c.text = copy.data();
  c.line_x = c.pen_x = x;
  c.line_y = c.pen_y = y;
  // Reset before SetLayoutRecord, which may turn collecting on for this run.
  collect_mode = 0;
  SetLayoutRecord(c);
  RunLayout(c);
  return 0;
}

// ---- CG image font ----

bool CD3DXFontManageCgImageFontData::Load(int32_t cw, int32_t ch) {
  Release();
  texture = LoadTextureFromFile("BattleRes/win_mes/cg/cg_image_font");
  if (!texture) return false;
  cell_width = cw;
  cell_height = ch;
  return true;
}

void CD3DXFontManageCgImageFontData::Release() {
  DeleteDxTexture(texture);
  texture = nullptr;
  cell_width = cell_height = 0;
}

void CD3DXFontManageCgImageFontData::DrawCell(int32_t n, CDrawList* list, int32_t x, int32_t y, int32_t size,
                                              uint32_t colour) const {
  // With no usable cell, a quad without a texture is still drawn in the glyph's place.
  if (!texture || cell_width <= 0 || cell_height <= 0 || n < 0) {
    DrawTexQuad(list, nullptr, x, y, size, size, 0, 0, 0, 0, colour, 0, 0, 1);
    return;
  }
  // At least 1, so a texture narrower than a cell does not cause a division by zero. A 256-pixel
  // texture with 32-pixel cells has 8 per row, and n = 10 is column 2, row 1.
  int32_t per_row = std::max(1, GetDxTexWidth(texture) / cell_width);
  DrawTexQuad(list, texture, x, y, size, size, (n % per_row) * cell_width, (n / per_row) * cell_height, cell_width,
              cell_height, colour, 0, 0, 1);
}

}  // namespace gfx
