// Public header of src/scene (namespace scene).
// The menus' drawing kit: the animated selection cursor, the vertical
// scroll bar and the key-guide line at the bottom of the screen with its
// button glyphs. Everything but the cursor is stateless: each call queues
// its quads into the default draw list for this frame. Coordinates are
// those of the 1280 x 720 target.
#pragma once

#include <cstdint>

#include "gfx/dx_texture.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"

namespace scene {

// ---- Shared sheets (the system-window set installs them) ----

// The cursor cut data every cursor animates over (the system sheets load
// it from "grpdat/System/cursor_ef00.pat"); null: cursors draw nothing.
void SetCursorCutData(CPaniData* data);
CPaniData* GetCursorCutData();

// The key-guide glyph sheet in use (the button pictures of "%OK%" and the
// guide bar pieces): the system sheets' button sheet of the glyph style.
// Null until the system sheets load: tags then take no room.
gfx::DxTexHandle GetGuideGlyphSheet();

// ---- Cursor ----

class CSelectCursor {
 public:
  CSelectCursor() = default;
  ~CSelectCursor() { Finalize(); }
  CSelectCursor(const CSelectCursor&) = delete;
  CSelectCursor& operator=(const CSelectCursor&) = delete;

  // Rebuilds the animation for a cursor kind (0..4, 10, 11, 12; any other
  // kind leaves it empty) and hides the cursor until its owner shows it.
  void SetKind(int32_t kind);
  // Hands visibility, priority, alpha, position and x-scale to the
  // animation and advances it by one frame.
  void Update();
  // Hands the cursor's fields to the animation without advancing it (for
  // owners that place the cursor just before rendering).
  void SyncAnimations();
  void Render();
  void Finalize() { manager.Finalize(); }

  // Cell-name prefix and frame count of a kind's animation, and its pixel
  // width; false for a kind without one.
  static bool KindFrames(int32_t kind, const char** prefix, int32_t* frames, int32_t* width);

  int32_t kind = 0;
  int32_t x = 0, y = 0;
  int32_t priority = 0;
  uint8_t visible = 0;
  int32_t alpha = 255;
  int32_t x_scale = 1000;  // per mille
  // Width of the current kind's frame set: owners scale the cursor to w
  // pixels with x_scale = w / cursor_width x 1000.
  int32_t cursor_width = 0;
  CPaniData_AnimeManager manager;
};

// ---- Scroll bar ----

// A 4-pixel bar of length L at (x, y): knob, black track, light outline.
// Nothing when L < 0.
void DrawScrollBar(int32_t x, int32_t y, int32_t first, int32_t visible, int32_t total, int32_t length, int32_t alpha,
                   int32_t frame_counter, int32_t priority);
// The bar at the right edge, its length opened by t (0..1).
void DrawScrollBarRight(float t, int32_t first, int32_t visible, int32_t total, int32_t alpha);
// Knob position of DrawScrollBar: offset from y and length.
void ScrollBarKnob(int32_t first, int32_t visible, int32_t total, int32_t length, int32_t* offset, int32_t* knob);
// Grey pulse of the knob for a frame counter (128..255 over 120 frames).
int32_t ScrollBarKnobBrightness(int32_t frame_counter);
int32_t CosPulse(int32_t high, int32_t low, int32_t period, int32_t t);

// ---- Key-guide line ----

// Where a guide line of this text starts: alignment 0 left of x + 32,
// 1 right-aligned to x - 64, other centred. Lines that would start left of
// 40 are moved to 40 and, when wider than the screen, scroll on a cycle.
// Answers whether the line was moved; width receives the measured width.
bool GuideText_FitLine(int32_t* x, int32_t* y, int32_t alignment, const char* text, int32_t frame_counter,
                       uint32_t* width, int32_t x_scale, int32_t y_scale, int32_t font);
void DrawGuideLine(int32_t x, int32_t y, int32_t alignment, const char* text, uint32_t colour, int32_t priority,
                   int32_t frame_counter);
void DrawGuideLineRight(int32_t y, const char* text, uint32_t colour, int32_t priority, int32_t frame_counter);
// Measures the text at scale 100 and, unless priority is negative, draws it
// at (x, y) at priority + 1. Answers the width.
int32_t DrawGuideText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t priority);
// The rounded bar behind a guide text of that width.
void DrawFramedBar(gfx::DxTexHandle sheet, int32_t x, int32_t y, int32_t width, uint32_t colour, int32_t priority);
// The R1 and L1 button pictures in font slot 3, always in white (the
// colour argument is kept for the callers' symmetry with other glyphs).
// While the glyph override is active the picture is centred in a 32 x 44
// cell at (x, y).
void DrawGlyphR1(int32_t x, int32_t y, uint32_t colour, int32_t priority);
void DrawGlyphL1(int32_t x, int32_t y, uint32_t colour, int32_t priority);

// Layout helpers.
int32_t GuideRightX(const char* text);
inline int32_t WindowLeftX(int32_t x, int32_t w) { return x - w / 2 - 80; }
inline int32_t HalfPlus344(int32_t v) { return v / 2 + 344; }

}  // namespace scene
