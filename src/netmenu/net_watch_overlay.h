// Public header of src/netmenu (namespace netmenu): what a member of a
// player-match room who is not one of the two fighters sees over the
// room's battle while watching it: a key guide line at the bottom of the
// screen and, in a room whose watch mode offers it, the fighters' input
// display (the one the room's battle shares, its rows from the battle's
// state), each switched on a fresh press of its button.
//
// Its owner opens it when a watched battle begins, hands it the pad's
// fresh presses and draws it once a battle frame, and resets it when the
// battle is let go. The switches are the watcher's own: nothing of them
// goes into the battle, whose frames run alike on every machine.
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace netmenu {

inline constexpr int32_t kWatchOverlayLayer = 1106;
inline constexpr int32_t kWatchGuideY = 600;
// "normal_se": a switch turned on, and one turned off.
inline constexpr int32_t kWatchSwitchOnSe = 156;
inline constexpr int32_t kWatchSwitchOffSe = 143;
// key.csv's guide line when only the input display can be switched.
inline constexpr int32_t kWatchGuideInputDisplayRow = 85;

// The pad's fresh presses this frame: decide switches the input display,
// cancel the guide line.
struct WatchOverlayPad {
  bool input_display = false;
  bool guide = false;
};

class WatchOverlay {
 public:
  // sound plays a "normal_se" number; guide_text gives key.csv's row (an
  // empty text draws no line).
  WatchOverlay(std::function<void(int32_t se)> sound, std::function<std::string(int32_t row)> guide_text)
      : sound_(std::move(sound)), guide_text_(std::move(guide_text)) {}

  // A watched room battle begins: on (once: an open overlay stays as it
  // is), the input display's switch offered when the room's watch mode
  // offers it, the display shown unless the watcher hid it before.
  void Open(int32_t watch_mode);
  // Off: the input display shown again at the next open, the guide as the
  // watcher left it.
  void Reset();

  bool active() const { return active_; }
  bool offers_input_display() const { return offers_input_display_; }
  // Whether the fighters' input display is drawn.
  bool ShowsInputDisplay() const { return active_ && offers_input_display_ && show_input_display_; }
  bool guide_shown() const { return show_guide_; }
  // Whether anything can be switched at all.
  bool CanSwitch() const { return offers_input_display_; }

  // One battle frame's presses; the switch that changed, said for the
  // log ("" when none did).
  std::string Update(const WatchOverlayPad& pad);
  // The key guide line (centred at y 600) while it is shown and something
  // can be switched; the owner draws the input display itself while
  // ShowsInputDisplay says so.
  void DrawGuide(int32_t frame_counter) const;

 private:
  void Switched(bool on);

  std::function<void(int32_t)> sound_;
  std::function<std::string(int32_t)> guide_text_;
  bool active_ = false;
  bool offers_input_display_ = false;
  bool show_input_display_ = true;
  bool show_guide_ = true;
  // The watcher's own choice, kept from one watched battle to the next.
  bool hide_input_display_ = false;
};

}  // namespace netmenu
