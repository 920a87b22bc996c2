// Public header of src/netmenu (namespace netmenu): the steps the room
// list runs the player-match create and search menus through (an outside
// lobby join while no session runs closes them first), and the modes the
// room list and the player-match screen are started in. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "netmenu/net_player_match_menus.h"
#include "netmenu/network_menu.h"

namespace netmenu {

// The create menu run for the room list: opened at once with its input, it
// ends with 2 (a room to make), 3 (cancelled), 4 (any other end), 5 (a
// lobby join asked from outside the game arrived while no session runs)
// or 6 (the owner aborted); the menu has closed before the step ends.
class PlayerMatchCreateFlowStep {
 public:
  enum State : int32_t { kOff = 0, kRunning = 1, kEndingForJoin = 2, kEndingForAbort = 3, kFinished = 4 };
  enum Result : int32_t { kMake = 2, kCancelled = 3, kOther = 4, kLobbyJoin = 5, kAborted = 6 };

  PlayerMatchCreateFlowStep(NetMenuOnline& online, const PlayerMatchMenuParts& parts, netwidgets::MenuSounds& sounds)
      : online_(online), menu_(parts, sounds) {}
  void Begin();
  // One frame: false once finished.
  bool Update(const scene::MenuInput& input);
  void Draw() { menu_.Draw(); }
  void RequestAbort() { abort_ = true; }
  void Reset();
  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  PlayerMatchCreateMenu& menu() { return menu_; }

 private:
  // The menu's own outcome once it has one: 2, 3, or 0 while it runs.
  int32_t MenuOutcome() const;

  NetMenuOnline& online_;
  PlayerMatchCreateMenu menu_;
  int32_t state_ = kOff;
  int32_t result_ = 1;
  int32_t pending_ = 1;
  bool abort_ = false;
};

// The search menu run for the room list: it ends with 2 (a search, its
// conditions and keyword copied on the frame it was decided), 3
// (cancelled), 4 (a lobby join arrived while no session runs), 5 (the
// owner aborted) or 6 (any other end).
class PlayerMatchSearchFlowStep {
 public:
  enum State : int32_t { kOff = 0, kRunning = 1, kEndingForJoin = 2, kEndingForAbort = 3, kFinished = 4 };
  enum Result : int32_t { kSearch = 2, kCancelled = 3, kLobbyJoin = 4, kAborted = 5, kOther = 6 };

  PlayerMatchSearchFlowStep(NetMenuOnline& online, const PlayerMatchMenuParts& parts, netwidgets::MenuSounds& sounds)
      : online_(online), menu_(parts, sounds, published_) {}
  void Begin();
  bool Update(const scene::MenuInput& input);
  void Draw() { menu_.Draw(); }
  void RequestAbort() { abort_ = true; }
  void Reset();
  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  // The conditions and keyword of the decided search (zero and empty
  // otherwise).
  const int32_t* conditions() const { return conditions_; }
  const std::string& keyword() const { return keyword_; }
  PlayerMatchSearchMenu& menu() { return menu_; }
  CPlayerMatchSearchMenuResult& published() { return published_; }

 private:
  NetMenuOnline& online_;
  CPlayerMatchSearchMenuResult published_;
  PlayerMatchSearchMenu menu_;
  int32_t state_ = kOff;
  int32_t result_ = 1;
  int32_t pending_ = 1;
  bool abort_ = false;
  bool copied_ = false;
  int32_t conditions_[CPlayerMatchSearchMenuResult::kValues] = {};
  std::string keyword_;
};

// The screen's modes are the room process's arguments (network_menu.h).

}  // namespace netmenu
