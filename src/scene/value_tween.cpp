#include "scene/value_tween.h"

#include <cstring>

namespace scene {

namespace {

// The difference is taken in 64 bits so a run across the whole int32 range
// does not overflow before it is scaled.
int32_t Step(int32_t from, int32_t to, float t) {
  const int64_t span = static_cast<int64_t>(to) - static_cast<int64_t>(from);
  return static_cast<int32_t>(from + static_cast<int64_t>(static_cast<float>(span) * t));
}

}  // namespace

void CValueTween::Bind(int32_t* outA, int32_t* outB) {
  outA_ = outA;
  outB_ = outB;
}

void CValueTween::Set(int32_t a, int32_t b) {
  currentA_ = a;
  currentB_ = b;
  active_ = 0;
  Write();
}

void CValueTween::Start(int32_t endA, int32_t endB, uint32_t frames) {
  startA_ = currentA_;
  startB_ = currentB_;
  endA_ = endA;
  endB_ = endB;
  frame_ = 0;
  frames_ = frames;
  active_ = 1;
}

void CValueTween::Update() {
  if (!active_) return;
  ++frame_;
  if (frame_ < frames_) {
    const float t = static_cast<float>(frame_) / static_cast<float>(frames_);
    currentA_ = Step(startA_, endA_, t);
    currentB_ = Step(startB_, endB_, t);
    Write();
    return;
  }
  currentA_ = endA_;
  currentB_ = endB_;
  Write();
  active_ = 0;
}

void CValueTween::Write() {
  if (outA_) *outA_ = currentA_;
  if (outB_) *outB_ = currentB_;
}

float CValueTween::GetProgress() const {
  // A run of no frames is complete rather than a division by zero.
  if (frames_ == 0) return 1.0f;
  return static_cast<float>(frame_) / static_cast<float>(frames_);
}

ColourSlot::ColourSlot() {
  std::memset(bytes, 0, sizeof(bytes));
  for (int i = 1; i <= 4; ++i) bytes[i] = 255;
}

int32_t LerpInt(int32_t a, int32_t b, float t) { return Step(a, b, t); }

float LerpFloat(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace scene
