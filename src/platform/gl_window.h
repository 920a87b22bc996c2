// Public header of src/platform (namespace vrk).
// A window with an OpenGL surface, for runs and tests that have no window
// layer of their own (tools, device tests). The game's window comes from the
// window layer, which must create it with OpenGL support.
#pragma once

#include <vector>

#include "platform/gl_types.h"

namespace vrk {

// Initialises SDL video when needed and makes a window of the given client
// size; hidden windows are for headless drawing. Null on failure (the reason
// is printed to stderr).
NativeWindow* CreateGlWindow(const char* title, int width, int height, bool hidden);
void DestroyGlWindow(NativeWindow* window);
// Ends SDL video once no window of ours is left (tests and tools).
void ShutdownGlVideo();
void ResizeGlWindow(NativeWindow* window, int width, int height);

}  // namespace vrk

namespace vrk {

// The desktop's display mode and the 32-bit modes of the first display;
// false / empty when video is not available.
bool QueryDesktopDisplayMode(DisplayMode* out);
std::vector<DisplayMode> QueryDisplayModes();
// Initialises SDL video when needed; false when there is none.
bool IsVideoAvailable();

}  // namespace vrk
