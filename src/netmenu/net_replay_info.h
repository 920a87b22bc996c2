// Public header of src/netmenu (namespace netmenu): the replay board's
// information window, shown once a chosen replay has been downloaded and
// checked: when it was recorded, its two players with their fighters, and
// a menu of three items (keep it in the replay store, play it, back). The
// window fades in and out over ten frames; decide on an item or cancel
// closes it, and the owner reads the item chosen once it has closed.
//
// The middle item (play) may be left out: the cursor then never rests on
// it, stepping over it in the way it moves, and wraps from an end to the
// other only on a fresh push, not while the direction is held. Game thread
// only.
#pragma once

#include <cstdint>

#include "netmenu/net_board_entries.h"

namespace netwidgets {
class MenuSounds;
}

namespace netmenu {

// The window's texts, rows of replay_info.csv (the network menu's tables).
enum : int32_t {
  kReplayInfoRowSave = 0,
  kReplayInfoRowPlay = 1,
  kReplayInfoRowBack = 2,
  kReplayInfoRowRecorded = 3,
  kReplayInfoRowHelp = 4,
  kReplayInfoRows = 5,
};

class ReplayInfoWindow {
 public:
  enum State : int32_t { kIdle = 0, kOpening = 1, kOpen = 2, kClosing = 3, kFinished = 4 };
  enum Item : int32_t { kKeep = 0, kPlay = 1, kBack = 2 };
  static constexpr int32_t kItems = 3;
  static constexpr int32_t kFadeFrames = 10;

  // Opens on the entry (copied); the cursor stays on the item last used
  // (on the first one the first time), moved off the play item when that
  // is left out.
  void Open(const ReplayEntry& entry, bool allow_play);
  // One frame: the held direction (8 up, 2 down, 0 none), the direction
  // entered this frame (the pad's repeat) and decide and cancel as pushed.
  void Update(uint8_t held, uint8_t entered, bool decide, bool cancel, netwidgets::MenuSounds& sounds);
  // Back to idle once its choice was read.
  void Reset() { state_ = kIdle; }

  int32_t state() const { return state_; }
  bool running() const { return state_ == kOpening || state_ == kOpen || state_ == kClosing; }
  bool finished() const { return state_ == kFinished; }
  // The item chosen, read once finished: kKeep, kPlay, or kBack for back
  // and cancel.
  int32_t chosen() const { return chosen_; }
  int32_t cursor() const { return cursor_; }
  bool allow_play() const { return allow_play_; }
  // 0 closed .. 255 shown.
  int32_t alpha() const { return 255 * frames_ / kFadeFrames; }
  const ReplayEntry& entry() const { return entry_; }

 private:
  bool Shown(int32_t item) const { return item != kPlay || allow_play_; }

  ReplayEntry entry_;
  int32_t state_ = kIdle;
  int32_t frames_ = 0;
  int32_t cursor_ = kKeep;
  int32_t chosen_ = kBack;
  bool allow_play_ = false;
  uint8_t last_held_ = 0;
};

}  // namespace netmenu
