/*
 * Wraps SDL windows that can carry an OpenGL context behind the opaque NativeWindow pointer, and
 * reads the modes of the first display. The handle is the SDL_Window pointer itself under another
 * type, so it must come from SDL; destroying or resizing a null one does nothing. Video starts on
 * first need and stays up until it is shut down explicitly.
 */
#include "platform/gl_window.h"

#include <SDL.h>

#include <cstdio>

namespace vrk {

NativeWindow* CreateGlWindow(const char* title, int width, int height, bool hidden) {
  if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "video: %s\n", SDL_GetError());
    return nullptr;
  }
  // The GL driver stays loaded for the life of the process: windows and
  // contexts come and go with display changes and tests, and reloading the
  // driver each time costs time and leaves its allocations unaccounted.
  static const bool driver_loaded = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)driver_loaded;
  Uint32 flags = SDL_WINDOW_OPENGL | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  SDL_Window* w = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w) std::fprintf(stderr, "video: %s\n", SDL_GetError());
  return reinterpret_cast<NativeWindow*>(w);
}

void DestroyGlWindow(NativeWindow* window) {
  if (window) SDL_DestroyWindow(reinterpret_cast<SDL_Window*>(window));
}

void ShutdownGlVideo() {
  // SDL counts the starts of a subsystem. The WasInit checks in this code keep it from adding a
  // second start while video is up, so one quit balances its own.
  if (SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void ResizeGlWindow(NativeWindow* window, int width, int height) {
  if (window) SDL_SetWindowSize(reinterpret_cast<SDL_Window*>(window), width, height);
}

}  // namespace vrk

namespace vrk {

bool IsVideoAvailable() {
  if (SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) return true;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool QueryDesktopDisplayMode(DisplayMode* out) {
  SDL_DisplayMode m;
  if (!IsVideoAvailable() || SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
  *out = {static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h), static_cast<uint32_t>(m.refresh_rate), kFmtX8R8G8B8};
  return true;
}

std::vector<DisplayMode> QueryDisplayModes() {
  std::vector<DisplayMode> modes;
  if (!IsVideoAvailable()) return modes;
  int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    // SDL counts X8R8G8B8 as 24 bits, leaving out the unused byte, so the limit is 24 and not 32.
    if (SDL_GetDisplayMode(0, i, &m) != 0 || SDL_BITSPERPIXEL(m.format) < 24) continue;
    modes.push_back({static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h), static_cast<uint32_t>(m.refresh_rate), kFmtX8R8G8B8});
  }
  return modes;
}

}  // namespace vrk
