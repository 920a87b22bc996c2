// Public header of src/netmenu (namespace netmenu): what a member of a
// player-match room who is not one of the two fighters sees over the
// room's battle while watching it: a key guide line at the bottom of the
// screen; in a room whose watch mode offers it, the fighters' input
// display (the one the room's battle shares, its rows from the battle's
// state); and, where the replay store can take replays, a switch that
// keeps the watched battle's replay, each change of it told by a small
// window that slides in from the right edge, stays a second and slides
// out again. Each switch acts on a fresh press of its button.
//
// Its owner opens it when a watched battle begins, hands it the pad's
// fresh presses and draws it once a battle frame, asks it after the battle
// whether the replay is to be kept, and resets it when the battle is let
// go. The switches are the watcher's own: nothing of them goes into the
// battle, whose frames run alike on every machine. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "scene/part_anime_manager.h"

namespace scene {
class CPaniData;
}

namespace netmenu {

inline constexpr int32_t kWatchOverlayLayer = 1106;
inline constexpr int32_t kWatchGuideY = 600;
// "normal_se": a switch turned on, and one turned off.
inline constexpr int32_t kWatchSwitchOnSe = 156;
inline constexpr int32_t kWatchSwitchOffSe = 143;
// key.csv's guide lines by what can be switched: the input display only,
// both it and the replay, the replay only; and the window's two texts.
inline constexpr int32_t kWatchGuideInputDisplayRow = 85;
inline constexpr int32_t kWatchGuideBothRow = 84;
inline constexpr int32_t kWatchGuideReplayRow = 86;
inline constexpr int32_t kWatchReplayKeptRow = 89;
inline constexpr int32_t kWatchReplayNotKeptRow = 90;

// The reservation window: its picture, the frames it slides in over and
// the frames it stays once in, its x while in and its texts' line.
inline constexpr const char* kWatchWindowPicturePath = "grpdat/Network/new/network00.pat";
inline constexpr int32_t kWatchWindowSlideFrames = 8;
inline constexpr int32_t kWatchWindowStayFrames = 60;
inline constexpr int32_t kWatchWindowWidth = 420;
inline constexpr int32_t kWatchWindowX = 860;
inline constexpr int32_t kWatchWindowY = 496;
inline constexpr int32_t kWatchWindowTextY = 512;
inline constexpr int32_t kWatchWindowOffX = 1285;

// The window's x for its counters (slide frames 0 to 8 taken so far,
// frames counted once in): sliding in towards 860, in for 60 frames,
// sliding out over 8 and off the screen after.
int32_t WatchWindowX(int32_t slide_frames, int32_t shown_frames);

// The pad's fresh presses this frame: decide switches the input display,
// cancel the guide line, the right shoulder the replay's reservation.
struct WatchOverlayPad {
  bool input_display = false;
  bool guide = false;
  bool reserve = false;
};

class WatchOverlay {
 public:
  // sound plays a "normal_se" number; text gives key.csv's row (an empty
  // text draws no line).
  WatchOverlay(std::function<void(int32_t se)> sound, std::function<std::string(int32_t row)> text)
      : sound_(std::move(sound)), text_(std::move(text)) {}
  ~WatchOverlay();
  WatchOverlay(const WatchOverlay&) = delete;
  WatchOverlay& operator=(const WatchOverlay&) = delete;

  // A watched room battle begins: on (once: an open overlay stays as it
  // is), the input display's switch offered when the room's watch mode
  // offers it, the display shown unless the watcher hid it before. With a
  // replay store that can take replays the reservation's switch is
  // offered and its window made; the replay starts reserved when the
  // replay options say so (else as it was left).
  void Open(int32_t watch_mode, bool replay_store = false, bool reserve_by_default = false);
  // Off, the reservation and its window let go: the input display shown
  // again at the next open, the guide as the watcher left it.
  void Reset();

  bool active() const { return active_; }
  bool offers_input_display() const { return offers_input_display_; }
  bool offers_reservation() const { return replay_store_ && reservation_loaded_; }
  // Whether the fighters' input display is drawn.
  bool ShowsInputDisplay() const { return active_ && offers_input_display_ && show_input_display_; }
  bool guide_shown() const { return show_guide_; }
  // Whether anything can be switched at all.
  bool CanSwitch() const { return offers_input_display_ || replay_store_; }
  // The watched battle's replay is to be kept when the battle ends.
  bool reserved() const { return reserved_; }
  // The guide line's key.csv row for what can be switched (-1: none).
  int32_t GuideRow() const;
  // The window's text row (-1 before the first switch) and counters.
  int32_t window_text_row() const { return window_text_row_; }
  int32_t slide_frames() const { return slide_frames_; }
  int32_t shown_frames() const { return shown_frames_; }
  // The hide choices as the system save keeps them.
  bool hides_input_display() const { return hide_input_display_; }
  bool hides_guide() const { return !show_guide_; }
  // The kept choices taken back (the system save's, at start-up).
  void TakeHideChoices(bool hide_input_display, bool hide_guide);
  // Called whenever the watcher switches the display or the guide, with
  // the choices to keep.
  void set_on_choices(std::function<void(bool hide_input_display, bool hide_guide)> on) { on_choices_ = std::move(on); }

  // One battle frame's presses; the switches that changed, said for the
  // log ("" when none did).
  std::string Update(const WatchOverlayPad& pad);
  // The key guide line (centred at y 600) while it is shown and something
  // can be switched; the owner draws the input display itself while
  // ShowsInputDisplay says so.
  void DrawGuide(int32_t frame_counter) const;
  // The reservation window, once a battle frame while it is offered: the
  // slide steps on, the text and window at its x.
  void DrawWindow();

 private:
  void Switched(bool on);
  void ReleasePictures();
  void LoadPictures();

  std::function<void(int32_t)> sound_;
  std::function<std::string(int32_t)> text_;
  std::function<void(bool, bool)> on_choices_;
  bool active_ = false;
  bool offers_input_display_ = false;
  bool show_input_display_ = true;
  bool show_guide_ = true;
  // The watcher's own choice, kept from one watched battle to the next.
  bool hide_input_display_ = false;
  // The reservation.
  bool replay_store_ = false;
  bool reservation_loaded_ = false;
  bool reserved_ = false;
  int32_t window_text_row_ = -1;
  int32_t slide_frames_ = 0;
  int32_t shown_frames_ = 0;
  bool pictures_due_ = false;
  scene::CPaniData* pictures_ = nullptr;  // owned
  scene::CPaniData_AnimeManager animations_;
  scene::CPaniData_Anime* windows_[2] = {nullptr, nullptr};
};

}  // namespace netmenu
