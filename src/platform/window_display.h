// Public header of src/platform (namespace vrk).
// Display modes of the game window: windowed at a client size and position,
// exclusive full screen at a mode, or a borderless window over the desktop.
// UI thread only; every call does nothing without a main window.
#pragma once

#include <cstdint>

namespace vrk {

enum WindowDisplayMode : int32_t { kDisplayWindowed = 0, kDisplayExclusive = 1, kDisplayBorderless = 2 };

// Switches the mode; in exclusive mode the display takes width x height.
bool SetMainWindowDisplayMode(int32_t mode, int32_t width, int32_t height);
// Client size and the outer frame's top-left corner.
void SetMainWindowClientSize(int32_t width, int32_t height);
void SetMainWindowPosition(int32_t x, int32_t y);
// The desktop rectangle of the window's display (the first display without
// a window); false when video is not available.
bool GetDesktopRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
void ShowMainCursor(bool show);
// The smallest and largest client size the player may drag the window to.
void SetMainWindowSizeLimits(int32_t min_w, int32_t min_h, int32_t max_w, int32_t max_h);

}  // namespace vrk
