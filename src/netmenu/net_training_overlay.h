// Public header of src/netmenu (namespace netmenu): what a training battle
// shows of the lobby's search going on under it.
//
// The match window slides in at the bottom right over the battle: the
// training wait's prompt (its main text and a guide line, the second guide
// while the training is paused) and, when a search stops with a message,
// that message for 300 frames. The texts are the training-wait table's of
// the network menu's widget kit (grpdat/Network/csv/training_wait.csv). The
// matching screen the search opens once an opponent is known is drawn over
// it, and once the match is made the battle fades to black. Nothing here
// steps the search: the training wait does. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "netwidgets/net_windows.h"

namespace netwidgets {
class NetworkText;
class CNetworkMenuResourceData;
class NetworkMenuTextCells;
}  // namespace netwidgets

namespace netmenu {

class MatchingScreen;

// Over the battle's own layers and its pause menu.
inline constexpr int32_t kTrainingOverlayLayer = 1034;
inline constexpr int32_t kTrainingFadeLayer = 1054;

class TrainingWaitOverlay {
 public:
  TrainingWaitOverlay(netwidgets::NetworkText& text, netwidgets::CNetworkMenuResourceData& resources,
                      const netwidgets::NetworkMenuTextCells& cells)
      : cells_(cells), window_(text, resources, cells) {}

  // The prompt: no time limit, until the player answers it.
  void OpenPrompt();
  // A stopped search's message by its dialog id (19, 20, 22 and 24 each
  // have a line, any other id the table's last).
  void OpenSearchMessage(int32_t dialog_id);
  void ClosePrompt() { window_.Close(); }
  // One frame of the window's slide and hold.
  void Update() { window_.Update(); }
  // The window (the paused guide while paused), the matching screen when
  // one runs (null: none) and the fade at alpha (0 none, 255 black).
  void Draw(bool paused, MatchingScreen* matching, int32_t fade_alpha);
  void Reset() { window_.Reset(); }

  bool shown() const { return window_.state() != 0; }
  const netwidgets::CMatchWindow& window() const { return window_; }
  // A line of the training-wait table ("" when it is missing).
  std::string Line(int32_t row) const;

 private:
  const netwidgets::NetworkMenuTextCells& cells_;
  netwidgets::CMatchWindow window_;
};

}  // namespace netmenu
