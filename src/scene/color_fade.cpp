#include "scene/color_fade.h"

#include "core/byte_order.h"
#include "gfx/draw_list.h"

namespace scene {

using namespace core;

ScreenColorFadeRecord ScreenColorFade;

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;

uint32_t BaseColour(const ScreenColorFadeRecord& f) {
  return static_cast<uint32_t>(f.red) << 16 | static_cast<uint32_t>(f.green) << 8 | f.blue;
}

}  // namespace

ScreenColorFadeRecord* ScreenFade_Reset() {
  ScreenColorFadeRecord& f = ScreenColorFade;
  f.active = 0;
  f.colour = 0xFF000000u;
  f.red = f.green = f.blue = 0;
  f.priority = kScreenFadeDefaultPriority;
  return &f;
}

void ScreenFade_Stop() { ScreenColorFade = ScreenColorFadeRecord{}; }

void ScreenFade_SetBlack() { ScreenColorFade.red = ScreenColorFade.green = ScreenColorFade.blue = 0; }

void ScreenFade_SetPriority(int32_t priority) { ScreenColorFade.priority = priority; }

void ScreenFade_ResetPriority() { ScreenColorFade.priority = kScreenFadeDefaultPriority; }

void StartColorFade(int32_t n) {
  ScreenColorFadeRecord& f = ScreenColorFade;
  f.start_alpha = 0;
  f.end_alpha = n > 0 ? 255 : 0;
  f.frame = 0;
  f.length = n;
  f.active = 1;
  f.colour = BaseColour(f);
}

void StartColorFadeFrom(int32_t n) {
  ScreenColorFadeRecord& f = ScreenColorFade;
  f.start_alpha = n > 0 ? 255 : 0;
  f.end_alpha = 0;
  f.frame = 0;
  f.length = n;
  f.active = 1;
  f.colour = static_cast<uint32_t>(f.start_alpha) << 24 | BaseColour(f);
}

int32_t UpdateColorFade() {
  ScreenColorFadeRecord& f = ScreenColorFade;
  if (!f.active) return 0;
  // Wraps instead of overflowing when a loaded image holds the largest count.
  f.frame = static_cast<int32_t>(static_cast<uint32_t>(f.frame) + 1u);
  if (f.frame >= f.length) f.active = 0;
  const int32_t range = static_cast<int32_t>(f.end_alpha) - static_cast<int32_t>(f.start_alpha);
  int64_t step = 0;
  if (range != 0 && f.length != 0) {
    // Single precision as the fade always had, truncated toward zero. Going
    // through 64 bits keeps a frame count from a loaded image that is far
    // past the length from overflowing; only the low byte counts anyway.
    const float ratio = static_cast<float>(f.frame) / static_cast<float>(f.length);
    step = static_cast<int64_t>(ratio * static_cast<float>(range));
  }
  const uint8_t alpha = static_cast<uint8_t>(f.start_alpha + step);
  f.colour = static_cast<uint32_t>(alpha) << 24 | BaseColour(f);
  return 1;
}

void DrawColorFade() {
  const ScreenColorFadeRecord& f = ScreenColorFade;
  gfx::DrawTexQuad(nullptr, nullptr, 0, 0, kScreenWidth, kScreenHeight, 0, 0, kScreenWidth, kScreenHeight, f.colour,
                   0, f.priority, 1);
}

bool IsColorFadeActive() { return ScreenColorFade.active != 0; }

int32_t ScreenFade_SaveState(uint8_t* block, size_t capacity) {
  if (block == nullptr || capacity < static_cast<size_t>(kScreenFadeStateSize)) return 0;
  const ScreenColorFadeRecord& f = ScreenColorFade;
  block[0] = f.active ? 1 : 0;
  PutBe32(block + 1, f.colour);
  block[5] = f.red;
  block[6] = f.green;
  block[7] = f.blue;
  PutBe32(block + 8, static_cast<uint32_t>(f.priority));
  block[12] = f.start_alpha;
  block[13] = f.end_alpha;
  PutBe32(block + 14, static_cast<uint32_t>(f.frame));
  PutBe32(block + 18, static_cast<uint32_t>(f.length));
  return kScreenFadeStateSize;
}

int32_t ScreenFade_LoadState(const uint8_t* block, size_t size) {
  if (block == nullptr || size < static_cast<size_t>(kScreenFadeStateSize)) return 0;
  ScreenColorFadeRecord& f = ScreenColorFade;
  // The flag comes back as saved, like every other field: the image is part
  // of the battle state a rollback reloads, and a fade started on the frames
  // being replayed must not outlive the load.
  f.active = block[0] != 0 ? 1 : 0;
  f.colour = GetBe32(block + 1);
  f.red = block[5];
  f.green = block[6];
  f.blue = block[7];
  f.priority = static_cast<int32_t>(GetBe32(block + 8));
  f.start_alpha = block[12];
  f.end_alpha = block[13];
  f.frame = static_cast<int32_t>(GetBe32(block + 14));
  f.length = static_cast<int32_t>(GetBe32(block + 18));
  return kScreenFadeStateSize;
}

}  // namespace scene
