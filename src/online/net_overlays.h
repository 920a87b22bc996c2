// Public header of src/online (namespace online): the small pieces the
// online screens and the battle share around a match: the network
// now-loading overlay and its switch, the five menu cues of the online
// screens, and the debug colour tile record (the mark that ends an online
// battle as interrupted is the battle's: battle/net_battle_start.h). Game
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/now_loading.h"

namespace online {

// The now-loading overlay as the online screens show it over a wait: its
// loading animation at once, at full strength, over the screen as it is
// (no black cover: the screen behind it is the state being waited on).
class NetLoadingOverlay {
 public:
  // The frame counter an overlay switched on starts at: past its fade-in.
  static constexpr int32_t kShownFrame = scene::CNowLoading::kShownFrame;

  explicit NetLoadingOverlay(scene::CNowLoading& overlay) : overlay_(overlay) {}
  // The overlay's update, then its drawing.
  void UpdateAndDraw();
  // Only a switch from off to on starts the overlay again (its animation
  // from its first frame when it is loaded); on again while on changes
  // nothing. The value is kept.
  void Switch(bool on);
  bool on() const { return on_; }

 private:
  scene::CNowLoading& overlay_;
  bool on_ = false;
};

// The online screens' menu cues, each one element of the "normal_se" list;
// false when the list or its element is missing.
inline constexpr int32_t kNetCueDecide = 156;
inline constexpr int32_t kNetCueReady = 275;
inline constexpr int32_t kNetCueCursor = 150;
inline constexpr int32_t kNetCueSystem = 151;
bool NetSound_Decide();
// The same cue as a decision, for the second screen that plays it.
bool NetSound_Accept();
bool NetSound_Ready();
bool NetSound_Cursor();
bool NetSound_System();

// The debug colour tile record: made at start-up, emptied, its count reset
// and destroyed at exit; nothing in the game adds tiles to it.
class CDebugColorTile {
 public:
  virtual ~CDebugColorTile() = default;
  // The tiles go and the count is 0.
  void Clear();
  void ResetCount() { count_ = 0; }
  size_t size() const { return tiles_.size(); }
  size_t count() const { return count_; }

 private:
  std::vector<uint32_t> tiles_;
  size_t count_ = 0;
};

}  // namespace online
