/*
 * Runs an integer value along a straight line and queues it as the alpha of a 1280 x 720 quad.
 * Starting a fade sets the range, the step count and the active flag; each step then moves a
 * counter, and the value is worked out afresh from counter and range. The fade must be stepped for
 * the picture to change, since drawing only reads the state.
 */
#include "gfx/screen_fade.h"

#include "gfx/draw_list.h"

namespace gfx {

void CLinearFader::Reset() {
  active = 0;
  red = green = blue = 0;
  start = 0;
  delta = 0;
  total = 1;
  current = 1;
}

void CLinearFader::Start(int32_t from, int32_t to, int32_t steps) {
  active = 1;
  red = green = blue = 0;
  SetRange(from, to);
  SetSteps(steps);
}

void CLinearFader::SetRange(int32_t from, int32_t to) {
  start = from;
  delta = to - from;
}

void CLinearFader::SetSteps(int32_t steps) {
  // Zero or negative steps give 1 of 1, a fade already at its end value.
  total = steps <= 0 ? 1 : steps;
  current = steps <= 0 ? 1 : 0;
}

void CLinearFader::SetColour(int32_t r, int32_t g, int32_t b) {
  red = r;
  green = g;
  blue = b;
}

void CLinearFader::ClearColour() { red = green = blue = 0; }

void TalkMessage_SetSpeedKind(CLinearFader* f, int32_t kind) {
  static const int32_t kSteps[6] = {180, 135, 90, 60, 40, 20};
  if (kind >= 0 && kind <= 5) {
    f->total = kSteps[kind];
    f->current = 0;
  } else if (kind == 6) {
    f->total = 1;
    f->current = 1;
  }
}

// Unlike Start, this keeps the colour, so one set beforehand still applies.
void CLinearFader::StartFadeOut(int32_t kind) {
  active = 1;
  start = 0;
  delta = 255;
  TalkMessage_SetSpeedKind(this, kind);
}

void CLinearFader::StartFadeIn(int32_t kind) {
  active = 1;
  start = 255;
  delta = -255;
  TalkMessage_SetSpeedKind(this, kind);
}

void CLinearFader::Step() {
  if (active && current < total) ++current;
}

int32_t CLinearFader::GetValue() const {
  int32_t t = total ? total : 1;
  // Multiplying in 64 bits before dividing keeps precision: a fade-in at 5 of 20 gives -1275 / 20
  // = -63, plus 255 = 192.
  return static_cast<int32_t>(static_cast<int64_t>(current) * delta / t) + start;
}

void CDrawScreenFade::Init(int32_t p) {
  // -1 keeps the priority already set.
  if (p != -1) priority = p;
  auto_reset = 0;
  fader.Reset();
}

void CDrawScreenFade::Clear() {
  priority = 0;
  auto_reset = 0;
  fader.Reset();
}

int32_t CDrawScreenFade::Step() {
  if (!fader.IsActive() || fader.current >= fader.total) return 0;
  fader.Step();
  // The reset clears the active flag, so Draw queues nothing from here on, yet this last step
  // still returns 1.
  if (fader.IsDone() && auto_reset) {
    auto_reset = 0;
    fader.Reset();
  }
  return 1;
}

uint32_t CDrawScreenFade::Colour() const {
  // The parts are added unmasked, so each must stay within 0..255 or it carries into its
  // neighbour.
  return (static_cast<uint32_t>(fader.GetValue()) << 24) + (static_cast<uint32_t>(fader.red) << 16) +
         (static_cast<uint32_t>(fader.green) << 8) + static_cast<uint32_t>(fader.blue);
}

void CDrawScreenFade::Draw() {
  if (!fader.IsActive()) return;
  uint32_t c = Colour();
  DrawColorQuad(nullptr, 0, 0, 1280, 720, c, c, c, c, priority, 1);
}

}  // namespace gfx
