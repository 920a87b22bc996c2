// Public header of src/scene (namespace scene).
// The screen colour fade: one full-screen colour overlay that menus and
// network screens fade in (a cover between screens) and out (a reveal after
// loading). Screens start it, step it once per update and queue it in their
// draw; some program the record's fields directly. It is the screens' own,
// over a battle too: the battle keeps a screen fade of its own in its state
// image, in this fade's 22-byte form (ScreenFade_SaveState /
// ScreenFade_LoadState).
#pragma once

#include <cstddef>
#include <cstdint>

namespace scene {

struct ScreenColorFadeRecord {
  uint8_t active = 0;
  uint32_t colour = 0xFF000000u;  // ARGB drawn this frame
  uint8_t red = 0, green = 0, blue = 0;
  int32_t priority = 1000;  // draw-priority bucket
  uint8_t start_alpha = 0, end_alpha = 0;
  int32_t frame = 0;   // frames stepped since the start
  int32_t length = 0;  // frames of the fade
};

// The process-wide fade (reset values at load).
extern ScreenColorFadeRecord ScreenColorFade;

inline constexpr int32_t kScreenFadeDefaultPriority = 1000;
inline constexpr int32_t kScreenFadeStateSize = 22;

// Inactive, colour opaque black, base colour black, priority 1000.
ScreenColorFadeRecord* ScreenFade_Reset();
// The record back to its values at load, as the battle preparation leaves
// it: a battle starts with no fade of the screens before it in its state.
void ScreenFade_Stop();
void ScreenFade_SetBlack();
void ScreenFade_SetPriority(int32_t priority);
void ScreenFade_ResetPriority();

// Cover: alpha 0 -> 255 over n updates (a fade of 0 frames stays at 0).
void StartColorFade(int32_t n);
// Reveal: alpha 255 -> 0 over n updates (a fade of 0 frames stays at 0).
void StartColorFadeFrom(int32_t n);
// One frame; ends the fade once its length is reached. 0 when inactive.
int32_t UpdateColorFade();
// Queues the 1280 x 720 overlay in its current colour at its priority into
// the default draw list, active or not (an ended cover keeps the screen
// covered).
void DrawColorFade();
bool IsColorFadeActive();

// The 22-byte big-endian image: active, colour, red, green, blue, priority,
// start alpha, end alpha, frame, length. Save returns 22, or 0 when the
// block has less room. Load returns 22, or 0 (fade untouched) for a null or
// short block; every field, the active flag too, comes back as saved.
int32_t ScreenFade_SaveState(uint8_t* block, size_t capacity);
int32_t ScreenFade_LoadState(const uint8_t* block, size_t size);

}  // namespace scene
