/*
 * Turns null strings into empty ones, then prints and flushes the text before a dialog can open,
 * so it is already on stderr while the box blocks; an empty caption drops the prefix.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/window.h"

namespace vrk {

void ShowMessageBox(const char* text, const char* caption, bool owned) {
  const char* safe_text = text != nullptr ? text : "";
  const char* safe_caption = caption != nullptr ? caption : "";
  if (safe_caption[0] != '\0') {
    std::fprintf(stderr, "%s: %s\n", safe_caption, safe_text);
  } else {
    std::fprintf(stderr, "%s\n", safe_text);
  }
  std::fflush(stderr);
  if (IsHeadless()) return;
  SDL_Window* parent = owned ? MainSdlWindow() : nullptr;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, safe_caption, safe_text, parent);
}

}  // namespace vrk
