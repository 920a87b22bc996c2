// Public header of src/select (namespace selection).
// The control-type windows of the character select, one per side, and the
// four button layouts a control type maps the logical buttons to. The
// chosen type ends in bits 4-7 of the selection record's input word. The
// select hands over type 0 for now: a window entering its running state
// starts at 0 whatever the remembered pick said. Game thread only.
#pragma once

#include <cstdint>

namespace selection {

struct ControlTypeWindow {
  int32_t side = 0;
  int32_t word1 = 0;
  int32_t state = 6;
  int32_t frames = 0;
  int32_t word4 = 0;
  int32_t controlType = 0;
  int32_t entered = 0;
  int32_t reserved[5] = {};
  int32_t direction = 0;
  int32_t decide = 0;
  int32_t cancel = 0;
};
inline constexpr int32_t kControlTypeRunning = 5;
inline constexpr int32_t kControlTypeCount = 4;

// The two windows, created at start-up (state 6) and freed at exit.
ControlTypeWindow* ControlTypeWindows_Create();
void ControlTypeWindows_Free();
// The window of a side; null before creation.
ControlTypeWindow* ControlTypeWindows_Get(int32_t side);

void ControlTypeWindow_Init(ControlTypeWindow* window, int32_t side);
void ControlTypeWindow_Reset(ControlTypeWindow* window);
void ControlTypeWindow_Advance(ControlTypeWindow* window);
// Both windows (null pair: nothing). Returns 1.
int32_t ControlTypeSelect_Advance(ControlTypeWindow* pair);
bool ControlTypeWindow_IsRunning(const ControlTypeWindow* window);

// A type above 3 becomes 0.
void ControlType_Clamp(int32_t* controlType);
// The pad bit mask for logical buttons 1, 2, 4 and 8 (higher bits ignored).
uint32_t ControlType_MapButtons(int32_t controlType, uint32_t logical);
int32_t ControlType_GetValue(int32_t controlType);

}  // namespace selection
