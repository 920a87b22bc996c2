/*
 * Keeps lines of text in a render-target texture and draws them back as quads, whole or up to a
 * number of cells. Create and SetOrigins together size the row table, so both must come before
 * text is laid out. RenderText clears the texture, then lays out each line through AllocRow, which
 * ties a line id to a free row, and PushLineWidth, which records its width. Draw reads both
 * tables: the row tells where a line lies in the texture, the id where it goes on screen.
 * EraseLines blanks rows and frees them.
 */
#include "gfx/message_texture.h"

#include <algorithm>
#include <cstring>

#include "gfx/dx_device.h"

namespace gfx {

namespace {

// Clears one texture and puts the caller's render targets back, so it can run in the middle of
// other drawing. A null handle is ignored, which Reset relies on for second_texture_ outside mode
// 1.
void ClearBound(DxTexHandle h) {
  if (!h || !GetD3DDevice()) return;
  CDxTargetArray saved;
  GetRenderTargets(3, &saved, true);
  // Cleared only if the bind worked; otherwise the clear would wipe whatever target is still
  // bound.
  if (SetRenderTargetTexture(h)) ClearTarget(vrk::kClearTarget, 0);
  SetRenderTargets(&saved, true);
  saved.ReleaseAll();
}

}  // namespace

CMessageTexture::CMessageTexture() {
  line_widths_.reserve(16);
  rows_.reserve(16);
  // Inside a constructor the virtual call reaches this class's own Rebuild, not an override.
  Rebuild();
}

CMessageTexture::~CMessageTexture() { Release(); }

void CMessageTexture::Rebuild() {
  Release();
  draw_x_ = draw_y_ = 0;
  line_height_ = 0;
  x_origin_ = y_origin_ = 0;
  priority_ = 0;
  next_line_id_ = 0;
  mode_ = 0;
  scroll_percent_ = 0;
  scroll_speed_ = 2;
  colour_ = 0xFFFFFFFFu;
  second_colour_ = 0xFF000000u;
  cell_width_ = 24;
  width_ = height_ = 0;
  line_widths_.clear();
}

// Drops the textures and the row table but keeps origins, line height and widths, so a following
// Create can size the rows again from the same layout.
void CMessageTexture::Release() {
  DeleteDxTexture(text_texture_);
  text_texture_ = nullptr;
  DeleteDxTexture(second_texture_);
  second_texture_ = nullptr;
  rows_.clear();
  row_alpha_.clear();
  row_alpha_.shrink_to_fit();
  // The flag keeps the list from being released twice or before it was created, as Release also
  // runs from Rebuild, Create and the destructor.
  if (list_created_) {
    CDrawList::Release(&list_);
    list_created_ = false;
  }
}

// Replaces only the text texture, at the same size. Rows and widths still describe the old lines,
// whose pixels are gone, so they have to be rendered again.
bool CMessageTexture::RecreateTexture() {
  if (!text_texture_) return false;
  DeleteDxTexture(text_texture_);
  text_texture_ = CreateRenderTargetTexture(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                            vrk::kFmtA8R8G8B8);
  return true;
}

// A width or height of zero or less leaves the object released, and Reset, Draw and EraseLines
// then do nothing.
void CMessageTexture::Create(uint8_t mode, int32_t width, int32_t height) {
  Release();
  if (width <= 0 || height <= 0) return;
  text_texture_ = CreateRenderTargetTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                            vrk::kFmtA8R8G8B8);
  mode_ = mode;
  width_ = width;
  height_ = height;
  if (mode == 1)
    second_texture_ = CreateRenderTargetTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                vrk::kFmtA8R8G8B8);
  // Makes rows only if SetOrigins has already given a line height; otherwise SetOrigins makes them
  // later.
  EnsureLineSlots();
  if (!list_created_) {
    CDrawList::Create(&list_, 2, 16);
    list_created_ = true;
  }
}

void CMessageTexture::Reset() {
  if (!text_texture_) return;
  line_widths_.clear();
  std::fill(rows_.begin(), rows_.end(), -1);
  next_line_id_ = 0;
  ClearBound(text_texture_);
  ClearBound(second_texture_);
}

// Grows the row table and returns true only when it grew. Rows in use keep their line ids, but
// growth sets every row alpha back to 255.
bool CMessageTexture::EnsureLineSlots(int32_t* previous) {
  if (previous) *previous = static_cast<int32_t>(rows_.size());
  if (!text_texture_ || line_height_ <= 0) return false;
  // Only full rows count: a height of 512 with a line height of 40 gives 12 rows and leaves 32
  // pixels over.
  const size_t want = static_cast<size_t>(height_ / line_height_);
  if (rows_.size() >= want) return false;
  rows_.resize(want, -1);
  row_alpha_.assign(want, 255);
  return true;
}

// Gives next_line_id_ the first free row and moves on to the next id. With y_origin_ 4 and a line
// height of 40, free row 2 gives y = 84. If the id already has a row, or no row is free, the
// position stays at the origin and the id does not advance.
void CMessageTexture::AllocRow(int32_t* x, int32_t* y) {
  *x = x_origin_;
  *y = y_origin_;
  if (std::find(rows_.begin(), rows_.end(), next_line_id_) != rows_.end()) return;
  auto free_row = std::find(rows_.begin(), rows_.end(), -1);
  if (free_row == rows_.end()) {
    EnsureLineSlots();
    free_row = std::find(rows_.begin(), rows_.end(), -1);
    if (free_row == rows_.end()) return;
  }
  *free_row = next_line_id_;
  *y = y_origin_ + static_cast<int32_t>(free_row - rows_.begin()) * line_height_;
  ++next_line_id_;
}

void CMessageTexture::PushLineWidth(int32_t width, bool replace_last) {
  if (frozen_) return;
  if (replace_last && !line_widths_.empty())
    line_widths_.back() = width;
  else
    line_widths_.push_back(width);
}

void CMessageTexture::SetRowAlpha(int32_t line_id, uint8_t alpha) {
  for (size_t r = 0; r < rows_.size(); ++r)
    if (rows_[r] == line_id && r < row_alpha_.size()) row_alpha_[r] = alpha;
}

void CMessageTexture::ResetRowAlpha() { std::fill(row_alpha_.begin(), row_alpha_.end(), 255); }

// The smallest Draw count that shows all lines with a recorded width. The sum is rounded up once,
// not per line: widths 100 and 50 with cells of 24 give (150 + 23) / 24 = 7.
int32_t CMessageTexture::GetRevealLength() const {
  if (cell_width_ == 0) return 0;
  int64_t sum = 0;
  for (int32_t line : rows_)
    if (line >= 0 && line < static_cast<int32_t>(line_widths_.size())) sum += line_widths_[static_cast<size_t>(line)];
  return static_cast<int32_t>((sum + cell_width_ - 1) / cell_width_);
}

void CMessageTexture::GetLineScreenPos(int32_t row, int32_t* x, int32_t* y) const {
  *x = draw_x_ + x_origin_;
  *y = draw_y_ + y_origin_ + row * line_height_;
}

void CMessageTexture::GetRowTexturePos(int32_t row, int32_t* x, int32_t* y) const {
  *x = x_origin_;
  *y = y_origin_ + row * line_height_;
}

// A frozen target keeps its own widths. Origins and colours are not copied, and the rows are
// checked last because they depend on the copied line height.
void CMessageTexture::CopyLayoutTo(CMessageTexture* other) const {
  if (!other->frozen_) other->line_widths_ = line_widths_;
  other->draw_x_ = draw_x_;
  other->draw_y_ = draw_y_;
  other->line_height_ = line_height_;
  other->EnsureLineSlots();
}

void CMessageTexture::SetOrigins(int32_t x_origin, int32_t y_origin, int32_t line_height) {
  x_origin_ = x_origin;
  y_origin_ = y_origin;
  line_height_ = line_height;
  EnsureLineSlots();
}

// The speed grows by 4 per call, so from a reset the percentage runs 6, 16, 30, 48, 70, 96; the
// seventh call stops at 100 and returns false.
bool CMessageTexture::StepScroll() {
  if (mode_ != 1) return false;
  scroll_speed_ += 4;
  scroll_percent_ += scroll_speed_;
  if (scroll_percent_ > 100) {
    scroll_percent_ = 100;
    return false;
  }
  return true;
}

void CMessageTexture::DrawLineQuads(int32_t row, int32_t, int32_t width, int32_t cells, bool whole, CDrawList* list,
                                   int32_t x, int32_t y, int32_t priority, uint32_t colour) {
  // The strip starts at the row's top without y_origin_, since the text was laid out that far
  // below the top.
  const int32_t v = row * line_height_;
  if (whole) {
    DrawTexQuad(list, text_texture_, x, y, width + x_origin_, line_height_, x_origin_, v, width + x_origin_,
                line_height_, colour, second_colour_, priority, 1);
    return;
  }
  // Each cell is a quad of full width, so the last one may reach past the line: 5 cells of 24
  // cover 120 pixels for a width of 100.
  for (int32_t i = 0; i < cells; ++i) {
    const int32_t off = i * cell_width_;
    DrawTexQuad(list, text_texture_, x + off, y, cell_width_, line_height_, x_origin_ + off, v, cell_width_,
                line_height_, colour, second_colour_, priority, 1);
  }
}

int32_t CMessageTexture::Draw(int32_t count) {
  if (!text_texture_) return 0;
  CDrawList temp;
  CDrawList* list = nullptr;
  CDxTargetArray saved;
  // In mode 1 the lines are first composed in second_texture_, which is then drawn as one quad
  // shifted by the scroll.
  const bool scrolled = mode_ == 1 && second_texture_;
  if (scrolled) {
    GetRenderTargets(3, &saved, true);
    SetRenderTargetTexture(second_texture_);
    ClearTarget(vrk::kClearTarget, 0);
    CDrawList::Create(&temp, 2, 1024);
    list = &temp;
  }
  const uint8_t filter = SetDrawFilter(1);
  const bool everything = count < 0;
  // The budget is in pixels and is spent in texture row order, not in line id order.
  int64_t budget = everything ? 0 : static_cast<int64_t>(count) * cell_width_;
  const int32_t cell = cell_width_ > 0 ? cell_width_ : 1;
  int32_t drawn = 0;
  for (size_t r = 0; r < rows_.size() && (everything || budget > 0); ++r) {
    const int32_t line = rows_[r];
    if (line < 0) continue;
    const bool known = line < static_cast<int32_t>(line_widths_.size());
    // A line without a recorded width is taken as 1024 wide. It is drawn in full and uses none of
    // the budget.
    const int32_t w = known ? line_widths_[static_cast<size_t>(line)] : 1024;
    if (w <= 0) continue;
    // Multiplies the two alphas on a scale of 255: 128 with a row alpha of 128 gives 64.
    const uint32_t alpha = ((colour_ >> 24) * (r < row_alpha_.size() ? row_alpha_[r] : 255u)) / 255u;
    const uint32_t colour = (alpha << 24) | (colour_ & 0xFFFFFFu);
    const int32_t x = scrolled ? x_origin_ : draw_x_ + x_origin_;
    // The place comes from the line id, so a line stays put whichever texture row it was given.
    const int32_t y = scrolled ? line * line_height_ : draw_y_ + line * line_height_;
    const int32_t priority = scrolled ? 0 : priority_;
    const int32_t row = static_cast<int32_t>(r);
    if (everything) {
      DrawLineQuads(row, line, w, 0, true, list, x, y, priority, colour);
    } else if (!known) {
      DrawLineQuads(row, line, w, (w + cell - 1) / cell, false, list, x, y, priority, colour);
    } else if (budget >= w) {
      DrawLineQuads(row, line, w, (w + cell - 1) / cell, false, list, x, y, priority, colour);
      budget -= w;
    } else {
      const int32_t c = w / cell;
      const float ratio = static_cast<float>(budget) / static_cast<float>(w);
      int32_t cells = 0;
      if (c > 0) {
        const float inv = 1.0f / static_cast<float>(c);
        // Equals (c - 1) * ratio + 1, cut to a whole number, so one cell shows as soon as any
        // budget reaches the line. A width of 240 in cells of 24 with 120 left gives 9 * 0.5 + 1 =
        // 5.5, so 5 cells.
        cells = static_cast<int32_t>(((1.0f - inv) * ratio + inv) * static_cast<float>(c));
      }
      DrawLineQuads(row, line, w, cells, false, list, x, y, priority, colour);
      budget = 0;
    }
    ++drawn;
  }
  SetDrawFilter(filter);
  if (scrolled) {
    // The queued quads must be rendered while second_texture_ is still the target, before the
    // saved ones return.
    CDrawList::Render(&temp);
    SetRenderTargets(&saved, true);
    saved.ReleaseAll();
    const int32_t h = line_height_ * drawn;
    // The source moves down with the scroll: three lines of 40 make h = 120, so 50 percent starts
    // at 60 and 100 percent starts below the last line.
    DrawTexQuad(nullptr, second_texture_, draw_x_, draw_y_, width_, h, 0, scroll_percent_ * h / 100, width_, h,
                0xFFFFFFFFu, 0, priority_, 1);
  }
  return drawn;
}

void CMessageTexture::EraseLines(const int32_t* ids, int32_t count) {
  if (!text_texture_ || !ids || count <= 0) return;
  std::vector<int32_t> found;
  for (int32_t i = 0; i < count; ++i)
    for (size_t r = 0; r < rows_.size(); ++r)
      if (rows_[r] == ids[i]) found.push_back(static_cast<int32_t>(r));
  if (found.empty()) return;
  // Sorted and without repeats, so neighbouring rows merge into one quad: rows 2, 3 and 5 need two
  // quads.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  CDxTargetArray saved;
  GetRenderTargets(3, &saved, true);
  SetRenderTargetTexture(text_texture_);
  SetDrawBlendMode(5);
  if (!list_created_) {
    CDrawList::Create(&list_, 2, 16);
    list_created_ = true;
  }
  CDrawList::Reset(&list_);
  QueueAlphaTestState(&list_, 1, 1);
  for (size_t i = 0; i < found.size();) {
    size_t j = i + 1;
    while (j < found.size() && found[j] == found[j - 1] + 1) ++j;
    const int32_t run = static_cast<int32_t>(j - i);
    DrawColorQuad(&list_, 0, found[i] * line_height_, width_, run * line_height_, 0, 0, 0, 0, 1, 1);
    i = j;
  }
  QueueAlphaTestState(&list_, 0, 0);
  CDrawList::Render(&list_);
  CDrawList::Reset(&list_);
  // Set to 1, not to the mode found on entry, so a caller using another blend mode must set it
  // again.
  SetDrawBlendMode(1);
  SetRenderTargets(&saved, true);
  saved.ReleaseAll();
  // Frees the rows for AllocRow. The widths stay, because removing one would shift the widths of
  // later line ids.
  for (int32_t r : found) rows_[static_cast<size_t>(r)] = -1;
}

// ---- CSimpleMessageTexture ----

void InitMessageFontDesc(FontDesc* d, const char* face, int32_t height, bool bold) {
  *d = FontDesc{};
  d->device = GetD3DDevice();
  d->height = height;
  d->width = 0;
  d->weight = bold ? 700 : 400;
  d->mip_levels = 1;
  d->italic = 0;
  d->char_set = 128;
  d->out_precision = 0;
  d->quality = 4;
  d->pitch_family = 0x30;
  d->format = vrk::kFmtA8R8G8B8;
  if (face) {
    std::strncpy(d->face, face, sizeof d->face - 1);
    // strncpy writes no terminator when the name fills the buffer, so the last byte is set here.
    d->face[sizeof d->face - 1] = 0;
  }
}

void SetMessageMainFont(MessageTextRecord* r, const char* face, int32_t slot, int32_t height, bool bold) {
  InitMessageFontDesc(&r->main, face, height, bold);
  r->main_slot = slot;
}

void SetMessageRubyFont(MessageTextRecord* r, const char* face, int32_t height) {
  InitMessageFontDesc(&r->ruby, face, height, false);
  r->ruby_slot = 0;
}

void SetMessageEmphasisFont(MessageTextRecord* r, const char* face, int32_t height, int32_t position) {
  InitMessageFontDesc(&r->emphasis, face, height, false);
  r->emphasis_position = position;
  r->emphasis_slot = 0;
}

void CSimpleMessageTexture::RenderText(const MessageTextRecord& record, const std::vector<std::string>& lines) {
  CD3DXFontManageEx renderer(record.main);
  renderer.ruby_pen.size = record.ruby.height;
  renderer.ruby_pen.slot = record.ruby_slot;
  renderer.SetEmphasisFont(record.emphasis, record.emphasis_slot, record.emphasis_position);
  renderer.main_pen.slot = record.main_slot;
  renderer.SetTexture(tex.Texture());
  renderer.BeginRender();
  // Has to come before Layout: with the old ids still in rows_, AllocRow would find each id taken
  // and put the lines on top of each other at the origin.
  tex.Reset();
  Layout(&renderer, lines);
  renderer.EndRender();
}

void CSimpleMessageTexture::Layout(CD3DXFontManageEx* renderer, const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) LayoutLine(renderer, static_cast<int32_t>(i), lines[i].c_str());
}

void CSimpleMessageTexture::LayoutLine(CD3DXFontManageEx* renderer, int32_t line_id, const char* text) {
  tex.SetNextLineId(line_id);
  int32_t x = 0, y = 0;
  tex.AllocRow(&x, &y);
  renderer->LayoutText(x, y, text, 0xFFFFFFFFu, 0);
  // widest_extent is read right after this line's layout, so it has to be taken before the next
  // line is laid out.
  if (!tex.Frozen()) tex.PushLineWidth(renderer->widest_extent, false);
}

void CSimpleMessageTexture::SetLayout(int32_t x, int32_t y, int32_t x_origin, int32_t y_origin, int32_t line_height,
                                      uint32_t colour, uint32_t second_colour) {
  tex.SetDrawPos(x, y);
  tex.SetColour(colour);
  tex.SetSecondColour(second_colour);
  // Comes with a positive line height before RenderText, or there are no rows to hand out.
  tex.SetOrigins(x_origin, y_origin, line_height);
}

}  // namespace gfx
