/*
 * Turns the player table, scores and checksums into text lines without changing the game or
 * drawing anything.
 */
#include <cstdio>

#include "arena_renderer.h"

namespace arena {

// The local test comes first, so this machine's player reads the same in whatever state. State 2
// reaches the default and gives no text.
std::string PlayerStatusLine(const PlayerStatus& p) {
  if (p.local) return "Local Player";
  char line[64];
  switch (p.state) {
    case 0: return "Connecting...";
    case 1:
      std::snprintf(line, sizeof line, "Synchronizing... %d%%", p.progress);
      return line;
    case 3: return "Disconnected";
    case 4: return "Waiting for player...";
    default: return "";
  }
}

std::vector<std::string> StatusLines(const ArenaGame& game) {
  std::vector<std::string> lines;
  char line[96];
  for (int32_t i = 0; i < kShips; ++i) {
    std::snprintf(line, sizeof line, "P%d: %s", i + 1, PlayerStatusLine(game.players[i]).c_str());
    lines.emplace_back(line);
  }
  for (int32_t i = 0; i < kShips; ++i) {
    std::snprintf(line, sizeof line, "Hits: %d", game.state.ships[i].score);
    lines.emplace_back(line);
  }
  // This pair holds still between multiples of 90 frames, while the next line sums the live state
  // on each call.
  std::snprintf(line, sizeof line, "Frame: %04d  Checksum: %08x", game.periodic_frame, game.periodic_sum);
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "Frame: %04d  Checksum: %08x", game.state.frame, Checksum(game.state));
  lines.emplace_back(line);
  return lines;
}

}  // namespace arena
