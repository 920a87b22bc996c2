/*
 * Renders lines of talk text once into a texture, then draws them as tinted quads, whole or cut
 * after a number of glyphs. The texture has to be created and prepared before text goes in. Each
 * line records where it lies in the texture, where it belongs on screen and the right edge of its
 * glyphs; these give the later cuts and widths. Without a device the lines are still measured, so
 * layout works the same. The name plate and the easy message build on this and place themselves by
 * the measured width.
 */
#include "talk/talk_simple_text.h"

#include <algorithm>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "talk/message_config.h"

namespace talk {

namespace {

// Empties a render-target texture (transparent black), the previous targets
// put back.
void ClearTalkTexture(gfx::DxTexHandle h) {
  if (h == nullptr || gfx::GetD3DDevice() == nullptr) return;
  gfx::CDxTargetArray saved;
  gfx::GetRenderTargets(3, &saved, true);
  if (gfx::SetRenderTargetTexture(h)) gfx::ClearTarget(vrk::kClearTarget, 0);
  gfx::SetRenderTargets(&saved, true);
  saved.ReleaseAll();
}

// The text as the renderer reads it, with its own markup characters made
// plain: the talk's reader has already taken the script's codes out.
std::string PlainForRenderer(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A price such as 5$ goes out as 5$$, and a backslash also gets a $ in front.
    if (c == '$' || c == '\\') out += '$';
    out += c;
  }
  return out;
}

// The font's kind 3 (the large double-byte set) draws below its cell: a
// name plate in it needs 12 more pixels.
int32_t NamePlateExtraHeight() {
  const gfx::CBMFont* f = gfx::GetBMFont(-1);
  return f != nullptr && f->kind_ == 3 ? 12 : 0;
}

}  // namespace

void CTalkSimpleTextMessageFontManage::OnAfterGlyph(gfx::LayoutCursor& c) {
  gfx::CD3DXFontManageEx::OnAfterGlyph(c);
  // The edge is kept relative to the line's start: a pen at 40 with an advance of 20, on a line
  // starting at 0, stores 60.
  if (c.draw && collect_mode == 0) glyphEnds.push_back(c.pen_x + c.advance - c.line_x);
}

CTalkSimpleTextMessage::~CTalkSimpleTextMessage() { ReleaseTexture(); }

void CTalkSimpleTextMessage::ReleaseTexture() {
  if (texture_ != nullptr) gfx::DeleteDxTexture(texture_);
  texture_ = nullptr;
  created_ = false;
}

void CTalkSimpleTextMessage::Reset() {
  ReleaseTexture();
  lines_.clear();
  glyphCount = 0;
  pen_y_ = texture_y_ = top_;
}

void CTalkSimpleTextMessage::SetupFonts(int32_t slot, int32_t normal, int32_t sub, int32_t emphasis,
                                        int32_t emphasis_offset) {
  fonts_.slot = slot;
  fonts_.normal = normal;
  fonts_.sub = sub;
  fonts_.emphasis = emphasis;
  fonts_.emphasisOffset = emphasis_offset;
}

void CTalkSimpleTextMessage::CreateTexture(int32_t width, int32_t height) {
  ReleaseTexture();
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  // Set even when there is no device and so no texture: the other methods test this flag, and
  // lines can then still be measured.
  created_ = true;
  if (gfx::GetD3DDevice() != nullptr)
    texture_ = gfx::CreateRenderTargetTexture(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                              vrk::kFmtA8R8G8B8);
  ClearTalkTexture(texture_);
  SetPosition(0, 0);
}

// Has to follow CreateTexture; before it, the call returns and the top and pitch given are lost.
void CTalkSimpleTextMessage::PrepareTexture(int32_t top, int32_t line_pitch) {
  if (!created_) return;
  top_ = top;
  pitch_ = line_pitch;
  ClearText();
}

bool CTalkSimpleTextMessage::ClearText() {
  if (!created_) return false;
  ClearTalkTexture(texture_);
  lines_.clear();
  glyphCount = 0;
  pen_y_ = texture_y_ = top_;
  return true;
}

// An empty text makes one empty line and a trailing newline adds another; each still moves the
// pens down.
void CTalkSimpleTextMessage::DrawText(const std::string& text) {
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    DrawLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), fonts_, pitch_);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void CTalkSimpleTextMessage::DrawLine(const std::string& text, const TalkFontSet& fonts, int32_t pitch) {
  if (!created_) return;
  CTalkSimpleTextMessageFontManage renderer;
  renderer.main_pen.slot = fonts.slot;
  renderer.main_pen.size = fonts.normal;
  renderer.main_pen.scale_x = fonts.scaleX;
  renderer.main_pen.scale_y = fonts.scaleY;
  renderer.ruby_pen.slot = fonts.slot;
  renderer.ruby_pen.size = fonts.sub;
  // With a height of 100 and a normal size of 30, a line at 70 is rendered, while one at 72 would
  // end at 102 and is only measured.
  if (texture_ != nullptr && texture_y_ + fonts.normal <= height_) {
    renderer.SetTexture(texture_);
  } else {
    // Measured only: no device, or the line would fall off the texture.
    renderer.SetDryRun(true);
    renderer.SetTextureSize(width_, height_);
  }
  renderer.BeginRender();
  renderer.LayoutText(0, texture_y_, PlainForRenderer(text).c_str(), 0xFFFFFFFFu, 0);
  renderer.EndRender();
  TalkTextLine line;
  line.y = texture_y_;
  line.screenY = pen_y_;
  line.height = std::max(pitch, fonts.normal) + line_spare_;
  line.glyphEnds = std::move(renderer.glyphEnds);
  // The farthest edge is taken, not the last one, so the width holds even if the last glyph does
  // not reach farthest right.
  line.width = line.glyphEnds.empty() ? 0 : *std::max_element(line.glyphEnds.begin(), line.glyphEnds.end());
  line.width = std::min(line.width, width_);
  glyphCount += static_cast<int32_t>(line.glyphEnds.size());
  pen_y_ += pitch;
  // Screen and texture positions part here: with a pitch of 40 and a spare of 8, lines lie 40
  // apart on screen but 48 apart in the texture. A negative pitch moves the screen position up,
  // never the texture position.
  texture_y_ += std::max(pitch, 0) + line_spare_;
  lines_.push_back(std::move(line));
}

int32_t CTalkSimpleTextMessage::WidestLine() const {
  int32_t w = 0;
  for (const TalkTextLine& l : lines_) w = std::max(w, l.width);
  return w;
}

void CTalkSimpleTextMessage::Draw(int32_t priority, uint32_t colour, int32_t glyphs) const {
  if (texture_ == nullptr) return;
  int32_t left = glyphs;
  for (const TalkTextLine& l : lines_) {
    if (glyphs >= 0 && left <= 0) break;
    int32_t w = l.width;
    const int32_t count = static_cast<int32_t>(l.glyphEnds.size());
    // A negative count draws everything. With 7 glyphs asked and lines of 5 and 4, the first line
    // is drawn whole, 2 are left, and the second is cut at glyphEnds[1]. The break above keeps
    // left at 1 or more, so the index is valid.
    if (glyphs >= 0 && left < count) w = std::min(w, l.glyphEnds[static_cast<size_t>(left - 1)]);
    if (glyphs >= 0) left -= count;
    // The glyphs' outlines reach a little past their advance.
    const int32_t h = std::min(l.height, height_ - l.y);
    if (w <= 0 || h <= 0) continue;
    const int32_t shown = std::min(w + 2, width_);
    gfx::DrawTexQuad(nullptr, texture_, x_, y_ + l.screenY, shown, h, 0, l.y, shown, h, colour, 0, priority, 1);
  }
}

// ---- the name plate ----

void CTalkCharaName::Setup() {
  const int32_t normal = GetTalkConfigInt(kCfgName, kKeyNameNormalFontH);
  const int32_t sub = GetTalkConfigInt(kCfgName, kKeyNameSubFontH);
  const int32_t emphasis = GetTalkConfigInt(kCfgName, kKeyNameEmphasisFontH);
  textHeight_ = normal + sub;
  // A later call refreshes textHeight_ but keeps the existing texture, its fonts and its pitch.
  if (Created()) return;
  const int32_t line = NamePlateExtraHeight() + textHeight_;
  CreateTexture(512, line);
  SetupFonts(2, normal, sub, emphasis, 0);
  PrepareTexture(0, line);
}

int32_t CTalkCharaName::Layout(const std::string& text, int32_t style, const TalkParamPair& params) {
  ClearText();
  if (!Created()) return Y();
  DrawText(text);
  const TalkPoint p = TalkNamePlatePosition(params, style, FirstLineWidth(), textHeight_);
  SetPosition(p.x, p.y);
  return p.y;
}

// ---- the easy message ----

void CTalkEasyMessage::Reset() {
  mainHeight = subHeight = lineOffset = 0;
  CTalkSimpleTextMessage::Reset();
}

TalkPoint TalkEasyMessagePosition(int32_t placement, int32_t x, int32_t y, int32_t width, int32_t line_offset,
                                  int32_t player_side) {
  TalkPoint p;
  p.y = y + line_offset;
  // The result is the text's left edge. For x 300 and width 200, placement 1 gives 400, 102 gives
  // 100 and 103 gives 200. The 111 to 113 group mirrors across the 1280-pixel screen for side 1:
  // 111 gives 780, 112 gives 980 and 113 gives 880. An unknown placement also drops the y worked
  // out above.
  switch (placement) {
    case 1:
    case 2: p.x = x + width / 2; break;
    case 3:
    case 101: p.x = x; break;
    case 102: p.x = x - width; break;
    case 103: p.x = x - width / 2; break;
    case 111: p.x = player_side == 1 ? 1280 - width - x : x; break;
    case 112: p.x = player_side == 0 ? x - width : player_side == 1 ? 1280 - x : x; break;
    case 113: p.x = player_side == 0 ? x - width / 2 : player_side == 1 ? 1280 - width / 2 - x : x; break;
    default: return TalkPoint{};
  }
  return p;
}

void CTalkEasyMessage::Layout(const std::string& text, int32_t placement, int32_t x, int32_t y,
                              int32_t player_side) {
  if (!Created()) return;
  ClearText();
  DrawText(text);
  // Has to come after DrawText, which measures the lines that WidestLine compares.
  const TalkPoint p = TalkEasyMessagePosition(placement, x, y, WidestLine(), lineOffset, player_side);
  SetPosition(p.x, p.y);
}

}  // namespace talk
