// Drawing the rollback test game: a Renderer draws the state with the
// player table and a status text. GDIRenderer is the window one: it opens a
// window of its own and draws through the game's device layer (coloured
// quads, lines, the debug glyph font). Without a display the game runs
// headless and nothing draws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "arena_game.h"

namespace text_entry {
class CIme;
}

namespace arena {

// The text the renderer shows, line by line: each player's status line,
// then "Hits: N" per ship, the periodic and current checksum lines. The
// window adds the status text below them.
std::vector<std::string> StatusLines(const ArenaGame& game);
// One player's status line ("Local Player", "Connecting...", ...; empty
// while the player runs).
std::string PlayerStatusLine(const PlayerStatus& player);

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Draw(const ArenaGame& game) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // A frame of a text entry under a prompt (the room name to meet in).
  virtual void DrawEntry(const std::string& prompt, const text_entry::CIme& ime) = 0;
  // False once the player closed the window.
  virtual bool Open() const = 0;
};

// Whether a display to open a window on exists (an X or Wayland display,
// and SDL not told to draw off screen).
bool DisplayAvailable();
// The window renderer; null when the window or its device cannot be made
// (the reason goes to stderr and the game runs headless).
std::unique_ptr<Renderer> CreateGDIRenderer();

}  // namespace arena
