// Public header of src/gfx (namespace gfx).
// Text rendered once into a texture with bitmap-font glyphs: the renderer
// binds a texture as the render target, walks the text character by
// character and draws each glyph with a pen, offering a hook at every step.
// The extended renderer uses the hooks for the inline markup (colour, ruby,
// emphasis marks, image cells, hidden text) and tracks how far it drew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/dx_texture.h"

namespace gfx {

class CDrawList;
class CFontExImageSet;

struct FontDesc {
  void* device = nullptr;
  uint32_t tex_width = 0, tex_height = 0;
  uint32_t format = 21;  // A8R8G8B8
  int32_t height = 0;
  int32_t width = 0, weight = 400, mip_levels = 1, italic = 0;
  uint8_t char_set = 0, out_precision = 0, quality = 0, pitch_family = 0;
  char face[32] = {};
};

// Where a layout put one glyph or one image cell (code kImageCellCode):
// pen position, size and colour.
constexpr uint32_t kImageCellCode = 0xFFFFFFFFu;
struct PlacedGlyph {
  uint32_t code;
  int32_t x, y, size;
  uint32_t colour;
};

// One drawing role's font, size, spacing, scale and colour.
struct CFontPen {
  int32_t slot = -1;
  int32_t spacing_single = 0, spacing_double = 0;
  int32_t size = 0;
  int32_t scale_x = 100, scale_y = 100;
  uint32_t rgb = 0xFFFFFF, alpha = 0xFF000000u;

  void Init();
  void SetColour(uint32_t argb) {
    rgb = argb & 0xFFFFFFu;
    alpha = argb & 0xFF000000u;
  }
  uint32_t Colour() const { return alpha | rgb; }
  CBMFont* Font() const { return GetBMFont(slot); }
  int32_t MeasureGlyph(uint32_t code) const;
  // Draws into the render target bound now; answers the advance. A glyph
  // the pen's font can draw is noted in *placed when that is given.
  int32_t DrawGlyph(uint32_t code, int32_t x, int32_t y, std::vector<PlacedGlyph>* placed = nullptr) const;
  // The sum of advances up to a line feed, markup skipped as the layout does.
  int32_t MeasureText(const char* text) const;
  void SetFromDescription(const FontDesc& d) { size = d.height; }

 private:
  int32_t Glyph(uint32_t code, int32_t x, int32_t y, bool draw, std::vector<PlacedGlyph>* placed) const;
};

struct LayoutCursor {
  char* text = nullptr;
  int32_t pos = 0;
  int32_t line_x = 0, line_y = 0;
  int32_t pen_x = 0, pen_y = 0;
  uint32_t code = 0;
  int32_t advance = 0;
  int32_t consumed = 0;
  bool draw = false;
  bool literal = false;  // a symbol asked for code to be drawn as it stands
  int32_t copy = 0;
};

// The shared list every pen draws through (2 buckets, 16 blocks).
void CreateTextDrawList();
void ReleaseTextDrawList();
CDrawList* GetTextDrawList();

class CD3DXFontManage {
 public:
  CD3DXFontManage();
  explicit CD3DXFontManage(const FontDesc& desc);
  virtual ~CD3DXFontManage();
  CD3DXFontManage(const CD3DXFontManage&) = delete;
  CD3DXFontManage& operator=(const CD3DXFontManage&) = delete;

  void CreateTexture(const FontDesc& desc);
  void SetTexture(DxTexHandle texture);
  void BeginRender();
  void EndRender();
  void Release();
  uint32_t GetPlainText(char* buffer, uint32_t size) const;
  uint32_t GetPlainTextLength() const { return static_cast<uint32_t>(plain_.size()); }
  const std::string& PlainText() const { return plain_; }
  // Beside the plain text, the layout's other result: every glyph and image
  // cell it drew since BeginRender, in drawing order, with its place. A dry
  // run fills it too, which is how markup is checked without a device.
  const std::vector<PlacedGlyph>& PlacedGlyphs() const { return placed_; }
  DxTexHandle Texture() const { return texture_; }
  bool IsBound() const { return bound_; }
  // Walks texts without a bound target: the layout, the hooks and the plain
  // text run, and the pens only measure (checking markup without a device).
  void SetDryRun(bool on) { dry_run_ = on; }
  // The texture size the layout clamps to (set from the texture; dry runs set it).
  void SetTextureSize(int32_t w, int32_t h) {
    tex_width_ = w;
    tex_height_ = h;
  }
  int32_t TextureWidth() const { return tex_width_; }
  int32_t TextureHeight() const { return tex_height_; }

  virtual void OnPlainChar(LayoutCursor& c);
  virtual const char* OnLineFeed(int32_t& px, int32_t& py, int32_t lx, int32_t ly, const char* after);
  virtual const char* OnColorTag(int32_t& px, int32_t& py, int32_t lx, int32_t ly, const char* after);
  virtual const char* OnTagHook(int32_t& px, int32_t& py, int32_t lx, int32_t ly, const char* at, LayoutCursor& c);
  virtual const char* OnEscape(int32_t& px, int32_t& py, int32_t lx, int32_t ly, const char* after,
                               LayoutCursor& c);
  virtual int32_t LayoutText(int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags);
  virtual void SetLayoutRecord(LayoutCursor& c);
  virtual void OnBeginGlyph(LayoutCursor& c);
  virtual void OnBeforeDraw(LayoutCursor& c);
  virtual void OnAfterGlyph(LayoutCursor& c);
  virtual int32_t OnCollectGlyph(LayoutCursor& c);
  virtual int32_t OnSymbolGlyph(int32_t& px, int32_t& py, int32_t lx, int32_t ly, const char* text, uint32_t code,
                                LayoutCursor& c);

  CFontPen main_pen;
  int32_t collect_mode = 0;

 protected:
  // The layout walk shared by both forms.
  void RunLayout(LayoutCursor& c);
  void OneStep(LayoutCursor& c);

  std::string plain_;
  std::vector<PlacedGlyph> placed_;
  void* device_ = nullptr;
  DxTexHandle texture_ = nullptr;
  bool not_owned_ = true;
  bool bound_ = false;
  bool dry_run_ = false;
  int32_t tex_width_ = 0, tex_height_ = 0;
  DxTexHandle intermediate_ = nullptr;
  CDxTargetArray saved_;
};

class CD3DXFontManageCgImageFontData {
 public:
  virtual ~CD3DXFontManageCgImageFontData() { Release(); }
  bool Load(int32_t cell_width, int32_t cell_height);
  void Release();
  void DrawCell(int32_t n, CDrawList* list, int32_t x, int32_t y, int32_t size, uint32_t colour) const;
  DxTexHandle texture = nullptr;
  int32_t cell_width = 0, cell_height = 0;
};

class CD3DXFontManageEx : public CD3DXFontManage {
 public:
  using TagCallback = int32_t (*)(void* user, CD3DXFontManageEx* renderer, int32_t& px, int32_t& py, int32_t lx,
                                  int32_t ly, const char*& cursor);

  CD3DXFontManageEx();
  explicit CD3DXFontManageEx(const FontDesc& desc);

  void OnPlainChar(LayoutCursor& c) override;
  const char* OnTagHook(int32_t& px, int32_t& py, int32_t lx, int32_t ly, const char* at, LayoutCursor& c) override;
  const char* OnEscape(int32_t& px, int32_t& py, int32_t lx, int32_t ly, const char* after, LayoutCursor& c) override;
  int32_t LayoutText(int32_t x, int32_t y, const char* text, uint32_t colour, uint32_t flags) override;
  void SetLayoutRecord(LayoutCursor& c) override;
  void OnAfterGlyph(LayoutCursor& c) override;
  int32_t OnCollectGlyph(LayoutCursor& c) override;
  int32_t OnSymbolGlyph(int32_t& px, int32_t& py, int32_t lx, int32_t ly, const char* text, uint32_t code,
                        LayoutCursor& c) override;

  virtual void ResetExtents();
  virtual void OnRubyStart() {}
  virtual void OnRubyBase() {}
  virtual void OnRubyGlyph(LayoutCursor&) {}
  virtual void OnRubyDraw() {}

  void SetRubyFont(const FontDesc& desc, int32_t slot) {
    ruby_pen.size = desc.height;
    ruby_pen.slot = slot;
  }
  void SetEmphasisFont(const FontDesc& desc, int32_t slot, int32_t position);
  void SetCgImageFont(CD3DXFontManageCgImageFontData* f) { cg_image_font_ = f; }
  CD3DXFontManageCgImageFontData* GetCgImageFont() const { return cg_image_font_; }
  void SetTagCallback(void* user, TagCallback cb) {
    tag_user_ = user;
    tag_callback_ = cb;
  }
  void Clear();

  // Markup handlers.
  void RubyStart(int32_t dx, int32_t dy);
  void RubyBase(int32_t px, int32_t py);
  void RubyDraw(int32_t mode, int32_t k, int32_t px, int32_t line_x, int32_t line_y);
  // Emphasis from a tag's argument list (null: the symbol form with `mark`).
  void EmphasisStart(const char* args, const char* mark);
  bool DrawCgImageTag(int32_t n, int32_t& px, int32_t py);

  // Read directly by the message textures as the width of a laid-out line.
  int32_t widest_extent = 0;
  int32_t rightmost_x = 0;

  CFontPen ruby_pen;
  CFontPen emphasis_pen;
  FontDesc emphasis_desc;
  int32_t emphasis_desc_height = 0;
  int32_t emphasis_position = 0;

  struct RubyGlyph {
    uint32_t code;
    uint32_t colour;
    int32_t advance;
  };
  RubyGlyph ruby[64] = {};
  int32_t ruby_count = 0;
  int32_t ruby_total = 0;
  int32_t ruby_base_x = 0, ruby_base_y = 0, ruby_dx = 0, ruby_dy = 0;
  int32_t saved_collect_mode = 0;
  bool recording = false;
  int32_t base_count = 0;
  struct BaseGlyph {
    int32_t x, advance;
  };
  BaseGlyph base[64] = {};
  bool emphasis = false;
  uint32_t emphasis_mark = 0;
  int32_t emphasis_vertical = 0;
  bool symbol_ruby = false;
  bool symbol_emphasis = false;

 private:
  void Extend(int32_t right, int32_t line_x);
  void DrawSquare(DxTexHandle tex, int32_t u, int32_t v, int32_t w, int32_t h, int32_t x, int32_t y, int32_t size,
                  uint32_t colour);

  LayoutCursor* cursor_ = nullptr;
  CD3DXFontManageCgImageFontData* cg_image_font_ = nullptr;
  TagCallback tag_callback_ = nullptr;
  void* tag_user_ = nullptr;
};

// The argument reader of tags and of other subsystems' script readers.
class CTextTokenizer {
 public:
  void Init(int32_t kind, const char* text) {
    kind_ = kind;
    cur_ = text;
  }
  bool IsArgEnd() const { return *cur_ == '>' || *cur_ == ','; }
  int32_t NextTagArg();
  bool GetInt(int32_t* out, bool step);
  bool GetQuotedString(char* buffer, uint32_t buffer_size, bool step, int32_t* length);
  bool ReadUntilDash(char* buffer, uint32_t buffer_size);
  bool SkipTo(char c);
  bool SkipToTagEnd() { return SkipTo('>'); }
  bool SkipPast(const char* pattern);
  bool ConsumeOpen();
  bool ConsumeLiteral(const char* s);
  bool IsSpace() const { return *cur_ == ' '; }
  bool IsDash() const { return *cur_ == '-'; }
  void SkipToEnd() {
    while (*cur_) ++cur_;
  }
  int32_t OffsetFrom(const char* start) const { return static_cast<int32_t>(cur_ - start); }
  // The byte n ahead, or 0 when the text ends before it.
  uint8_t PeekAt(int32_t n) const;
  int32_t Advance(int32_t n);
  int32_t LineBreakLength() const;
  int32_t CharClass(uint8_t b) const;
  const char* Cursor() const { return cur_; }
  int32_t Kind() const { return kind_; }

 private:
  bool StepAfter(bool step);
  int32_t kind_ = -1;
  const char* cur_ = "";
};

}  // namespace gfx
