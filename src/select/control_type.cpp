/*
 * Owns the pair of control-type windows and turns logical button bits into pad bits through a
 * table of layouts. Create must run before Get returns a window, and Free makes Get return null
 * again. Advance either enters the running state or counts another frame in it. The mapping
 * functions read no window; the caller passes them the type.
 */
#include "select/control_type.h"

#include <memory>

namespace selection {

namespace {

// Pointers from Create and Get dangle once this is reset or a second Create replaces it.
std::unique_ptr<ControlTypeWindow[]> g_windows;

// Pad bit of logical buttons 1, 2, 4 and 8 per type: type 3 turns the
// four buttons one place round.
constexpr int32_t kLayouts[kControlTypeCount][4] = {
    {0, 1, 2, 3},
    {0, 1, 2, 3},
    {0, 1, 2, 3},
    {1, 2, 3, 0},
};
constexpr int32_t kTypeValue = 100;

}  // namespace

ControlTypeWindow* ControlTypeWindows_Create() {
  g_windows = std::make_unique<ControlTypeWindow[]>(2);
  for (int32_t side = 0; side < 2; ++side) ControlTypeWindow_Init(&g_windows[side], side);
  return g_windows.get();
}

void ControlTypeWindows_Free() { g_windows.reset(); }

ControlTypeWindow* ControlTypeWindows_Get(int32_t side) {
  if (!g_windows || side < 0 || side > 1) return nullptr;
  return &g_windows[side];
}

void ControlTypeWindow_Init(ControlTypeWindow* window, int32_t side) {
  *window = ControlTypeWindow{};
  window->side = side;
}

// Leaves side, frames and controlType alone. State 0 is not running, so the next advance enters
// afresh and zeroes the type.
void ControlTypeWindow_Reset(ControlTypeWindow* window) {
  window->state = 0;
  window->word4 = 0;
  window->entered = 0;
  window->direction = 0;
  window->decide = 0;
  window->cancel = 0;
}

void ControlTypeWindow_Advance(ControlTypeWindow* window) {
  if (window->state == kControlTypeRunning) {
    ++window->frames;
    return;
  }
  window->state = kControlTypeRunning;
  window->entered = 1;
  window->controlType = 0;
  window->frames = 1;
}

int32_t ControlTypeSelect_Advance(ControlTypeWindow* pair) {
  if (pair == nullptr) return 1;
  ControlTypeWindow_Advance(&pair[0]);
  ControlTypeWindow_Advance(&pair[1]);
  return 1;
}

bool ControlTypeWindow_IsRunning(const ControlTypeWindow* window) {
  return window != nullptr && window->state == kControlTypeRunning;
}

void ControlType_Clamp(int32_t* controlType) {
  if (*controlType > 3 || *controlType < 0) *controlType = 0;
}

uint32_t ControlType_MapButtons(int32_t controlType, uint32_t logical) {
  // Changes only the local copy and keeps the table index within 0-3.
  ControlType_Clamp(&controlType);
  uint32_t mask = 0;
  for (int32_t i = 0; i < 4; ++i) {
    // Type 3 with logical 9 (bits 0 and 3) sets pad bits 1 and 0, giving 3.
    if ((logical >> i & 1u) != 0) mask |= 1u << kLayouts[controlType][i];
  }
  return mask;
}

int32_t ControlType_GetValue(int32_t controlType) {
  ControlType_Clamp(&controlType);
  return kTypeValue;
}

}  // namespace selection
