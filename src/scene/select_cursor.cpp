/*
 * Draws the moving parts of a menu screen: the animated selection cursor, the scroll bar and the
 * key-guide line at fixed 1280-wide screen positions. The cursor takes its cells from one shared
 * data pointer, which has to be set before SetKind builds an animation; after that, Update copies
 * the cursor's public fields into the animation each time and Render draws it. The guide functions
 * measure a text first, place it, then draw a bar from the glyph sheet and the text one priority
 * above it.
 */
#include "scene/select_cursor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gfx/draw_list.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/glyph_text.h"
#include "scene/sys_window.h"

namespace scene {

namespace {

// Shared by every cursor and borrowed: nothing below frees it, so it must outlive the animations
// built from it.
CPaniData* g_cursor_data = nullptr;

// The guide line's font slot (slot 0 stands in when it is empty).
constexpr int32_t kGuideFont = 3;

struct CursorKind {
  int32_t kind;
  const char* prefix;
  int32_t frames;
  int32_t width;
};
constexpr CursorKind kCursorKinds[] = {
    {0, "cursor384_ac_", 4, 384},   {1, "cursor576_ac_", 4, 576},   {2, "cursor768_ac_", 4, 768},
    {3, "cursor960_ac_", 4, 960},   {4, "comm_cursor_ac_", 4, 960}, {10, "shiori_ac_", 1, 100},
    {11, "Rcursor800_ac_", 4, 800}, {12, "Rcursor848_ac_", 4, 848},
};
constexpr float kCursorFrameSeconds = 0.33333334f;
constexpr float kSingleFrameSeconds = 8.333334f;

void Quad(gfx::DxTexHandle sheet, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
          int32_t sh, uint32_t colour, int32_t priority) {
  // Without the glyph sheet a textureless quad would paint a white bar.
  if (sheet == nullptr) return;
  gfx::DrawTexQuad(nullptr, sheet, x, y, w, h, sx, sy, sw, sh, colour, 0, priority, 1);
}

}  // namespace

void SetCursorCutData(CPaniData* data) { g_cursor_data = data; }
CPaniData* GetCursorCutData() { return g_cursor_data; }
gfx::DxTexHandle GetGuideGlyphSheet() { return GetGuideIconTexture(); }

// ---- Cursor ----

bool CSelectCursor::KindFrames(int32_t kind, const char** prefix, int32_t* frames, int32_t* width) {
  for (const CursorKind& k : kCursorKinds) {
    if (k.kind != kind) continue;
    if (prefix) *prefix = k.prefix;
    if (frames) *frames = k.frames;
    if (width) *width = k.width;
    return true;
  }
  return false;
}

// The old animation goes first. An unknown kind leaves cursor_width as it was and builds nothing;
// a known kind sets the width even while no cut data is set, because KindFrames is evaluated
// first. Setting the data later builds no animation until SetKind is called again. The cursor ends
// up hidden, so a caller sets visible after this call, not before.
void CSelectCursor::SetKind(int32_t new_kind) {
  manager.Finalize();
  const char* prefix = nullptr;
  int32_t frames = 0;
  if (KindFrames(new_kind, &prefix, &frames, &cursor_width) && g_cursor_data != nullptr) {
    CPaniData_Anime* a = manager.Add(g_cursor_data, "0");
    const float seconds = frames == 1 ? kSingleFrameSeconds : kCursorFrameSeconds;
    char cell[64];
    // Cell numbers start at 100: kind 0 plays cursor384_ac_100 to cursor384_ac_103, and kind 10
    // has shiori_ac_100 alone.
    for (int32_t i = 0; i < frames; ++i) {
      std::snprintf(cell, sizeof cell, "%s%d", prefix, 100 + i);
      a->AddFrame(cell, seconds);
    }
    a->AddModeJump(0, 0, 0);
    a->visible = visible;
    a->priority = priority;
    // Only the top byte is replaced: 0xFFFFFFFF with alpha 128 becomes 0x80FFFFFF.
    a->colour = (a->colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) & 0xFFu) << 24;
    a->SetPosition(x, y);
    a->x_scale = x_scale;
  }
  kind = new_kind;
  visible = 0;
}

void CSelectCursor::Update() {
  // Synced before the manager's update, so fields changed since the last frame take effect in this
  // one.
  SyncAnimations();
  manager.Update();
}

void CSelectCursor::SyncAnimations() {
  for (CPaniData_Anime* a : manager.animations) {
    a->visible = visible;
    a->priority = priority;
    a->colour = (a->colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) & 0xFFu) << 24;
    a->SetPosition(x, y);
    a->x_scale = x_scale;
  }
}

void CSelectCursor::Render() { manager.Render(); }

// ---- Scroll bar ----

int32_t CosPulse(int32_t high, int32_t low, int32_t period, int32_t t) {
  // A zero period would divide by zero below. The half-period shift makes the pulse start at low:
  // with high 255, low 128 and period 60, t 0 gives 128, t 15 gives 191 and t 30 gives 255.
  if (period == 0) return low;
  const float phase = static_cast<float>((t + period / 2) % period) / (static_cast<float>(period) * 0.5f);
  return low + static_cast<int32_t>((std::cos(phase * 3.14159f) + 1.0f) * 0.5f * static_cast<float>(high - low));
}

int32_t ScrollBarKnobBrightness(int32_t frame_counter) {
  const float phase = static_cast<float>((frame_counter + 60) % 120) / 60.0f;
  // Runs the other way from CosPulse: 255 at frame 0, down to 128 at frame 60, and back by frame
  // 120.
  return 255 - static_cast<int32_t>((std::cos(phase * 3.14159f) + 1.0f) * 0.5f * 127.0f);
}

// The knob's share of the bar is the visible share of the rows. The last page is placed from the
// bar's end, since division rounds down: with 10 of 30 rows on a length of 100 the knob is 33, and
// first 20 gives offset 67, where 20 * 100 / 30 would stop at 66, a pixel short.
void ScrollBarKnob(int32_t first, int32_t visible, int32_t total, int32_t length, int32_t* offset, int32_t* knob) {
  if (visible < total) {
    // total > visible >= ... so total is positive here unless visible is
    // negative; a non-positive total has nothing to divide.
    if (total <= 0) {
      *knob = length;
      *offset = first;
      return;
    }
    *knob = visible * length / total;
    *offset = first + visible >= total ? length - *knob : first * length / total;
  } else {
    *knob = length;
    *offset = first;
  }
}

void DrawScrollBar(int32_t x, int32_t y, int32_t first, int32_t visible, int32_t total, int32_t length, int32_t alpha,
                   int32_t frame_counter, int32_t priority) {
  if (length < 0) return;
  const uint32_t v = static_cast<uint32_t>(ScrollBarKnobBrightness(frame_counter)) & 0xFFu;
  const uint32_t a = (static_cast<uint32_t>(alpha) & 0xFFu) << 24;
  int32_t offset = 0, knob = 0;
  ScrollBarKnob(first, visible, total, length, &offset, &knob);
  const uint32_t knob_colour = a | v << 16 | v << 8 | v;
  gfx::DrawColorQuad(nullptr, x, y + offset, 4, knob, knob_colour, knob_colour, knob_colour, knob_colour, priority, 1);
  // The alpha alone as a colour is black. This track reaches one pixel past the bar at both ends,
  // and the outline two.
  gfx::DrawColorQuad(nullptr, x, y - 1, 4, length + 2, a, a, a, a, priority, 1);
  const uint32_t outline = a | 0xE6E6E6u;
  gfx::DrawColorQuad(nullptr, x, y - 2, 4, length + 4, outline, outline, outline, outline, priority, 1);
}

void DrawScrollBarRight(float t, int32_t first, int32_t visible, int32_t total, int32_t alpha) {
  const int32_t length = static_cast<int32_t>(t * 492.0f);
  // The bar grows both ways from y 384: t 0.5 gives length 246 starting at y 261. The fixed frame
  // counter of 1 holds the knob at brightness 255.
  DrawScrollBar(1220, 384 - length / 2, first, visible, total, length, alpha, 1, 22);
}

// ---- Key-guide line ----

bool GuideText_FitLine(int32_t* x, int32_t* y, int32_t alignment, const char* text, int32_t frame_counter,
                       uint32_t* width, int32_t x_scale, int32_t y_scale, int32_t font) {
  (void)y;
  const uint32_t w = MeasureGlyphText(text, x_scale, y_scale, font);
  if (width) *width = w;
  const int32_t wi = static_cast<int32_t>(w);
  int32_t start;
  // The margins leave room for the bar's end pieces, 32 wide on the left and 64 on the right.
  // Right-aligned at 1280, a text 300 wide starts at 916 and ends at 1216, where the right piece
  // begins.
  if (alignment == 0) {
    start = *x + 32;
  } else if (alignment == 1) {
    start = *x - wi - 64;
  } else {
    start = *x - wi / 2;
  }
  if (start >= 40) {
    *x = start;
    return false;
  }
  *x = 40;
  if (wi + 40 > 1240) {
    // A text too wide for the screen rests 120 frames at x 40, slides left one pixel a frame for d
    // pixels, rests 120 more and jumps back. Width 1250 gives d 114, so it stops at x -74. The
    // double remainder keeps the phase from going negative with a negative counter.
    int32_t d = std::abs(1176 - wi);
    if (wi <= 1280) d += 40;
    const int32_t cycle = d + 240;
    const int32_t phase = ((frame_counter % cycle) + cycle) % cycle;
    if (phase >= 120) *x = 40 - std::min(phase - 120, d);
  }
  return true;
}

void DrawFramedBar(gfx::DxTexHandle sheet, int32_t x, int32_t y, int32_t width, uint32_t colour, int32_t priority) {
  Quad(sheet, x - 32, y, 32, 32, 96, 96, 32, 32, colour, priority);
  Quad(sheet, x, y, width, 32, 128, 96, 64, 32, colour, priority);
  Quad(sheet, x + width, y, 64, 32, 192, 96, 64, 32, colour, priority);
}

void DrawGuideLine(int32_t x, int32_t y, int32_t alignment, const char* text, uint32_t colour, int32_t priority,
                   int32_t frame_counter) {
  if (text == nullptr || text[0] == '\0') return;
  uint32_t width = 0;
  const bool moved = GuideText_FitLine(&x, &y, alignment, text, frame_counter, &width, 100, 100, kGuideFont);
  const gfx::DxTexHandle sheet = GetGuideGlyphSheet();
  // A text pinned to the left edge may be sliding, so its bar stays still and fills the screen
  // from 0 to 1280 instead of following x.
  if (moved) {
    Quad(sheet, 0, y, 1216, 32, 128, 96, 64, 32, colour, priority);
    Quad(sheet, 1216, y, 64, 32, 192, 96, 64, 32, colour, priority);
  } else {
    DrawFramedBar(sheet, x, y, static_cast<int32_t>(width), colour, priority);
  }
  DrawGlyphTextAligned(x, y + 4, text, sheet, colour, priority + 1, false, 100, 100, kGuideFont);
}

void DrawGuideLineRight(int32_t y, const char* text, uint32_t colour, int32_t priority, int32_t frame_counter) {
  DrawGuideLine(1280, y, 1, text, colour, priority, frame_counter);
}

int32_t DrawGuideText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t priority) {
  const int32_t width = static_cast<int32_t>(MeasureGlyphText(text, 100, 100, kGuideFont));
  // A negative priority only measures: the width is returned whether or not anything is drawn.
  if (priority >= 0 && text != nullptr && text[0] != '\0')
    DrawGlyphTextAligned(x, y, text, GetGuideGlyphSheet(), colour, priority + 1, false, 100, 100, kGuideFont);
  return width;
}

namespace {

// While the glyph override forces the default pictures, the shoulder button
// is centred in a 32 x 44 cell at (x, y) by the size of its picture.
void DrawShoulderGlyph(int32_t x, int32_t y, const char* tag, int32_t glyph, int32_t priority) {
  if (GetGlyphOverride() != 0) {
    if (const GlyphRect* r = GetGlyphRect(glyph)) {
      // A picture 28 x 36 moves by 2 and 4; a glyph without a rectangle stays at (x, y).
      x += (32 - r->width) / 2;
      y += (44 - r->height) / 2;
    }
  }
  DrawGlyphTextAligned(x, y, tag, GetGuideGlyphSheet(), 0xFFFFFFFFu, priority, false, 100, 100, kGuideFont);
}

}  // namespace

void DrawGlyphR1(int32_t x, int32_t y, uint32_t /*colour*/, int32_t priority) {
  // The tag selects what is drawn and the number only the rectangle used for centring, so the two
  // must be changed together.
  DrawShoulderGlyph(x, y, "%R1%", 11, priority);
}

void DrawGlyphL1(int32_t x, int32_t y, uint32_t /*colour*/, int32_t priority) {
  DrawShoulderGlyph(x, y, "%L1%", 8, priority);
}

int32_t GuideRightX(const char* text) {
  // The x at which a text ends at 1184, for callers that place it themselves.
  return 1184 - static_cast<int32_t>(MeasureGlyphText(text, 100, 100, kGuideFont));
}

}  // namespace scene
