// The game window's procedure: focus, close, Alt+Enter, mouse buttons, the
// keyboard snapshot the game thread asks for before each frame, and movie
// events. Runs on the UI thread.
#pragma once

#include <cstdint>

#include "platform/window.h"

// Private messages of the game window.
inline constexpr uint32_t kMsgMovieGraphEvent = vrk::kMsgUser + 2;
inline constexpr uint32_t kMsgKeyboardSnapshot = vrk::kMsgApp + 3;

int64_t WndProc(const vrk::UiMessage& msg);

// Set while the window has the keyboard focus (initially set).
bool WindowHasFocus();
void SetWindowFocusFlag(bool focus);
