// Public header of src/gfx (namespace gfx).
// Display set-up at start and display changes later (window, exclusive full
// screen, borderless; resolution, vertical sync, antialiasing). Changes and
// losses are applied on the UI thread under the frame lock and always go
// through ResetD3DDevice, so every registered resource is released and
// restored.
#pragma once

#include <atomic>
#include <cstdint>

namespace gfx {

// A display request: full-screen mode, resolution index, vertical-sync flag,
// antialias value; -1 in a word: not given.
struct DisplayRect {
  int32_t left, top, right, bottom;
};

// Set by the UI thread while it applies a display change under the frame
// lock; the frame renders nothing meanwhile, and the change clears it.
extern std::atomic<int> DisplayChangeInProgress;

int32_t SetUpInitialDisplay();
int32_t ApplyDisplaySettings(const int32_t request[4]);
bool ApplyRequestToSettings(const int32_t request[4]);
void PlaceWindow(int32_t x, int32_t y);
DisplayRect CentreOnDesktop(int32_t w, int32_t h);
void BuildDisplayRequestFromSettings(int32_t request[4]);
// The screen size for the current settings (modes 1 and 2: the desktop).
void GetDisplayScreenSize(int32_t* w, int32_t* h);

}  // namespace gfx
