/*
 * Moves the SDL window between windowed, exclusive and borderless full screen, and sets its size,
 * place, drag limits and cursor. Every call fetches the window anew from MainSdlWindow, so no
 * state is kept here; without a window only the desktop query can still answer, using display 0.
 */
#include "platform/window_display.h"

#include <SDL.h>

#include "platform/window.h"

namespace vrk {

bool SetMainWindowDisplayMode(int32_t mode, int32_t width, int32_t height) {
  SDL_Window* w = MainSdlWindow();
  if (!w) return false;
  if (mode == kDisplayExclusive) {
    SDL_DisplayMode want{}, got{};
    want.w = width;
    want.h = height;
    int display = SDL_GetWindowDisplayIndex(w);
    // The nearest mode the display offers is stored on the window before the switch, because SDL
    // takes the stored mode when it enters full screen.
    if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, &got)) SDL_SetWindowDisplayMode(w, &got);
    return SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) == 0;
  }
  if (mode == kDisplayBorderless) {
    SDL_SetWindowBordered(w, SDL_FALSE);
    return SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  }
  bool ok = SDL_SetWindowFullscreen(w, 0) == 0;
  // The border comes back even when leaving full screen failed; borderless mode had removed it.
  SDL_SetWindowBordered(w, SDL_TRUE);
  return ok;
}

void SetMainWindowClientSize(int32_t width, int32_t height) {
  if (SDL_Window* w = MainSdlWindow()) SDL_SetWindowSize(w, width, height);
}

void SetMainWindowPosition(int32_t x, int32_t y) {
  SDL_Window* w = MainSdlWindow();
  if (!w) return;
  int top = 0, left = 0;
  SDL_GetWindowBordersSize(w, &top, &left, nullptr, nullptr);
  // SDL places the client area, so the frame's borders are added: with a left border of 8, x = 100
  // puts the client at 108.
  SDL_SetWindowPosition(w, x + left, y + top);
}

bool GetDesktopRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  SDL_Window* w = MainSdlWindow();
  int display = w ? SDL_GetWindowDisplayIndex(w) : 0;
  SDL_Rect r;
  if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &r) != 0) return false;
  *x = r.x;
  *y = r.y;
  *width = r.w;
  *height = r.h;
  return true;
}

void SetMainWindowSizeLimits(int32_t min_w, int32_t min_h, int32_t max_w, int32_t max_h) {
  SDL_Window* w = MainSdlWindow();
  if (!w) return;
  SDL_SetWindowMinimumSize(w, min_w, min_h);
  SDL_SetWindowMaximumSize(w, max_w, max_h);
}

void ShowMainCursor(bool show) {
  if (MainSdlWindow()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace vrk
