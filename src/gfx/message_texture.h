// Several lines of rendered text in one render-target texture, one line per
// texture row, drawn whole or revealed cell by cell from the left (the
// typewriter effect of messages). The owner decides each frame how many
// cells show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/draw_list.h"
#include "gfx/font_texture.h"

namespace gfx {

// Two tables describe the text: rows_ maps a texture row to the line id it holds, and line_widths_
// maps a line id to its width in pixels. The two numbers part once rows are erased and reused, so
// keep row and line arguments apart.
class CMessageTexture {
 public:
  CMessageTexture();
  virtual ~CMessageTexture();
  // Not copyable: Release deletes the texture handles and the draw list, and a copy would delete
  // them a second time.
  CMessageTexture(const CMessageTexture&) = delete;
  CMessageTexture& operator=(const CMessageTexture&) = delete;

  virtual void Rebuild();
  virtual void Release();
  virtual bool RecreateTexture();

  void Create(uint8_t mode, int32_t width, int32_t height);
  void Reset();
  // previous_count, if given, receives the number of rows before any growth, even when the call
  // returns false.
  bool EnsureLineSlots(int32_t* previous_count = nullptr);
  void AllocRow(int32_t* x, int32_t* y);
  void PushLineWidth(int32_t width, bool replace_last);
  void ClearLineWidths() { line_widths_.clear(); }
  void ReserveLineWidths() { line_widths_.reserve(1024); }
  int32_t GetLineCount() const { return static_cast<int32_t>(line_widths_.size()); }
  void SetRowAlpha(int32_t line_id, uint8_t alpha);
  void ResetRowAlpha();
  void EraseLines(const int32_t* ids, int32_t count);
  int32_t GetRevealLength() const;
  // count is in cells of cell_width_, and a negative count draws every line whole. Returns the
  // number of lines drawn, where lines of zero width don't count.
  int32_t Draw(int32_t count);
  bool StepScroll();
  // Call before each new scroll; otherwise the speed carries on from where the last one left it.
  void ResetScroll() {
    scroll_percent_ = 0;
    scroll_speed_ = 2;
  }
  void GetLineScreenPos(int32_t row, int32_t* x, int32_t* y) const;
  void GetRowTexturePos(int32_t row, int32_t* x, int32_t* y) const;
  void CopyLayoutTo(CMessageTexture* other) const;

  void SetColour(uint32_t c) { colour_ = c; }
  void SetSecondColour(uint32_t c) { second_colour_ = c; }
  void SetPriority(int32_t p) { priority_ = p; }
  void SetDrawPos(int32_t x, int32_t y) {
    draw_x_ = x;
    draw_y_ = y;
  }
  void SetOrigins(int32_t x_origin, int32_t y_origin, int32_t line_height);
  void SetCellWidth(int32_t w) { cell_width_ = w; }
  // While frozen, pushed widths are ignored and CopyLayoutTo leaves this object's widths alone.
  void SetFrozen(bool f) { frozen_ = f; }
  // The id must not be negative, as -1 marks a free row.
  void SetNextLineId(int32_t id) { next_line_id_ = id; }

  DxTexHandle Texture() const { return text_texture_; }
  int32_t LineHeight() const { return line_height_; }
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  // The index is not checked: row must be from 0 to RowCount() - 1.
  int32_t RowLine(int32_t row) const { return rows_[static_cast<size_t>(row)]; }
  int32_t NextLineId() const { return next_line_id_; }
  int32_t ScrollPercent() const { return scroll_percent_; }
  bool Frozen() const { return frozen_; }
  const std::vector<int32_t>& LineWidths() const { return line_widths_; }
  int32_t Priority() const { return priority_; }

 private:
  void DrawLineQuads(int32_t row, int32_t line, int32_t width, int32_t cells, bool whole, CDrawList* list,
                     int32_t x, int32_t y, int32_t priority, uint32_t colour);

  DxTexHandle text_texture_ = nullptr;
  // Created only in mode 1, where Draw composes the scrolling lines in it.
  DxTexHandle second_texture_ = nullptr;
  int32_t draw_x_ = 0, draw_y_ = 0;
  int32_t line_height_ = 0;
  // The offset of the text inside its row, in pixels; x also moves the line on screen.
  int32_t x_origin_ = 0, y_origin_ = 0;
  uint32_t colour_ = 0xFFFFFFFFu;
  uint32_t second_colour_ = 0xFF000000u;
  int32_t priority_ = 0;
  // The width in pixels of one reveal step.
  int32_t cell_width_ = 24;
  std::vector<int32_t> line_widths_;
  bool frozen_ = false;
  std::vector<int32_t> rows_;
  // Same length as rows_ after each growth; multiplied with the alpha of colour_ when drawing.
  std::vector<uint8_t> row_alpha_;
  int32_t next_line_id_ = 0;
  CDrawList list_;
  bool list_created_ = false;
  uint8_t mode_ = 0;
  int32_t scroll_percent_ = 0, scroll_speed_ = 2;
  // The texture size from the last successful Create; RecreateTexture and the row count depend on
  // it.
  int32_t width_ = 0, height_ = 0;
};

// The input of a rendering: three font descriptions and their table slots.
struct MessageTextRecord {
  FontDesc main, ruby, emphasis;
  int32_t emphasis_position = 0;
  int32_t main_slot = -1, ruby_slot = 0, emphasis_slot = 0;
};

void InitMessageFontDesc(FontDesc* d, const char* face, int32_t height, bool bold);
void SetMessageMainFont(MessageTextRecord* r, const char* face, int32_t slot, int32_t height, bool bold);
void SetMessageRubyFont(MessageTextRecord* r, const char* face, int32_t height);
void SetMessageEmphasisFont(MessageTextRecord* r, const char* face, int32_t height, int32_t position);

// Joins a message texture with the font renderer. Call CreateDefault and SetLayout first, then
// RenderText once per text, and Draw as often as needed; derived classes change the arrangement by
// overriding Layout and calling LayoutLine.
class CSimpleMessageTexture {
 public:
  CSimpleMessageTexture() { tex.Rebuild(); }
  virtual ~CSimpleMessageTexture() { tex.Release(); }
  virtual void Release() { tex.Release(); }
  virtual bool IsReady() { return true; }
  virtual int32_t Draw(int32_t count) { return tex.Draw(count); }
  // Lays the lines out; message screens supply their own. This one lays
  // each line in order as its own line id.
  virtual void Layout(CD3DXFontManageEx* renderer, const std::vector<std::string>& lines);

  void RenderText(const MessageTextRecord& record, const std::vector<std::string>& lines);
  void LayoutLine(CD3DXFontManageEx* renderer, int32_t line_id, const char* text);
  void SetLayout(int32_t x, int32_t y, int32_t x_origin, int32_t y_origin, int32_t line_height, uint32_t colour,
                 uint32_t second_colour);
  // Mode 0, so there is no second texture and StepScroll returns false at once.
  void CreateDefault() { tex.Create(0, 1280, 512); }
  void SetDefaultPriority() { tex.SetPriority(100); }

  CMessageTexture tex;
};

}  // namespace gfx
