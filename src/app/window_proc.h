// Public header of src/app (namespace app).
// The game window's procedure: focus, close, Alt+Enter, mouse buttons, the
// keyboard snapshot the game thread asks for before each frame, and movie
// events. Runs on the UI thread.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace app {

// Private messages of the game window.
inline constexpr uint32_t kMsgMovieGraphEvent = vrk::kMsgUser + 2;
inline constexpr uint32_t kMsgKeyboardSnapshot = vrk::kMsgApp + 3;

int64_t WndProc(const vrk::UiMessage& msg);

// The display request Alt+Enter makes from the settings: the other display
// mode (window and borderless go exclusive, exclusive goes back to a
// window), with the resolution, vertical sync and antialias kept.
void MakeDisplayToggleRequest(int32_t full_screen, int32_t resolution, int32_t vsync, int32_t antialias,
                              int request[4]);

// Set while the window has the keyboard focus (initially set).
bool WindowHasFocus();
void SetWindowFocusFlag(bool focus);

}  // namespace app
