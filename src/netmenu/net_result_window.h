// Public header of src/netmenu (namespace netmenu): the small window that
// asks the player a two-way question after an online battle, with a
// countdown that answers for the player when it runs out.
//
// It opens with a zoom (a tenth of the way a frame), lets the pads move a
// cursor between its two lines (up and down, each wrapping) and decide or
// cancel, counts 900 frames (15 seconds) down once it is open and, when the
// time is up, takes the second line, shows the lines grey for 120 frames
// and closes. Its answer, once closed: 2 the first line, 3 the second line,
// a cancel or the time run out. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "scene/scene_step.h"
#include "scene/select_cursor.h"

namespace netwidgets {
class MenuSounds;
class NetworkText;
}  // namespace netwidgets

namespace netmenu {

// The window's texts: its title, the countdown's label, the two lines and
// the guide line under the screen (an empty text draws nothing).
struct NetResultTexts {
  std::string title;
  std::string label;
  std::string lines[2];
  std::string guide;
};

class NetResultWindow {
 public:
  enum State : int32_t { kClosed = 0, kOpening = 1, kChoosing = 2, kTimedOut = 3, kClosing = 4, kAnswered = 5 };
  enum Answer : int32_t { kOpen = 1, kFirst = 2, kSecond = 3 };
  static constexpr int32_t kCountdownFrames = 900;
  static constexpr int32_t kCloseDelayFrames = 120;
  static constexpr int32_t kZoomTarget = 100;
  static constexpr int32_t kOpenLayer = 930;
  static constexpr int32_t kClosedLayer = 500;

  NetResultWindow(netwidgets::MenuSounds& sounds, netwidgets::NetworkText* text) : sounds_(sounds), text_(text) {}

  void Open(const NetResultTexts& texts);
  // One frame: false when closed or answered.
  bool Update(const scene::MenuInput& input);
  void Draw();
  void Clear();
  // The window goes at once, answered as its time running out answers it
  // (the second line): something that does not wait for the player's
  // answer has come.
  void GiveWay();

  int32_t state() const { return state_; }
  int32_t answer() const { return answer_; }
  int32_t choice() const { return choice_; }
  int32_t countdown() const { return countdown_; }
  int32_t zoom() const { return zoom_; }
  float scale() const { return scale_; }
  int32_t layer() const { return layer_; }
  // The countdown as shown (seconds left, from 15 down to 1) and the
  // colour its number is drawn in (0: the text's own).
  int32_t SecondsShown() const { return countdown_ / 60 + 1; }
  uint32_t CountdownColour() const;

 private:
  enum Zoom : int32_t { kZoomClosed = 0, kZoomOpening = 1, kZoomOpen = 2, kZoomClosing = 3 };
  void StepZoom();
  void StartClose();
  void HandleInput(const scene::MenuInput& input);

  netwidgets::MenuSounds& sounds_;
  netwidgets::NetworkText* text_;
  NetResultTexts texts_;
  scene::CSelectCursor cursor_;
  int32_t state_ = kClosed;
  int32_t answer_ = kOpen;
  int32_t pending_ = kOpen;
  int32_t zoom_ = 0;
  int32_t zoom_state_ = kZoomClosed;
  float scale_ = 0.0f;
  int32_t layer_ = kClosedLayer;
  int32_t choice_ = 0;
  int32_t countdown_ = 0;
  int32_t close_delay_ = 0;
  // The direction held last frame: a move takes a fresh press.
  int32_t held_ = 0;
};

}  // namespace netmenu
