#include "gfx/draw_list.h"
#include "gfx/dx_texture.h"
#include "text_entry/ime.h"

namespace text_entry {

namespace {

constexpr float kScale = 2.0f;
constexpr int32_t kAdvance = 12;  // the debug font's 6 pixels at kScale
constexpr int32_t kLine = 20;
constexpr int32_t kPadding = 6;
constexpr uint32_t kBoxColour = 0xE0202838u;
constexpr uint32_t kTextColour = 0xFFF0F0F0u;
constexpr uint32_t kCursorColour = 0xFFFFC040u;

}  // namespace

void DrawIme(const CIme& ime, int32_t x, int32_t y, int32_t priority) {
  // The box is as wide as the longest text the entry takes, so that the
  // player sees the room left.
  const int32_t width = ime.MaxChars() * kAdvance + 2 * kPadding;
  gfx::DrawColorQuad(nullptr, x, y, width, kLine + 2 * kPadding, kBoxColour, kBoxColour, kBoxColour, kBoxColour,
                     priority, 0);
  gfx::DrawDebugTextBackground(x + kPadding, y + kPadding, ime.Text().c_str(), kScale, kScale, kTextColour,
                               priority + 1);
  if (!ime.IsActive()) return;
  const int32_t cx = x + kPadding + ime.GetCursor() * kAdvance;
  gfx::DrawColorQuad(nullptr, cx - 1, y + kPadding - 2, 2, kLine + 2, kCursorColour, kCursorColour, kCursorColour,
                     kCursorColour, priority + 2, 0);
}

}  // namespace text_entry
