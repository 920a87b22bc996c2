// Public header of src/netmenu (namespace netmenu): the room's pop-up menu
// called up over the scenes a room's members go through besides the room
// screen (the versus screen, the battle).
//
// The scenes step it once a frame with the menu button's bits: the menu
// opens once the button has been held for the frames the caller asks (one:
// the push itself), a push while it is up closes it, and while it is up it
// takes the frame's pad. It is never opened while the room waits on a
// member event, and while the training wait runs a quiet caller reads no
// pad at all; with the sides restricted and the training wait on only a
// button held with left or right counts. A leave chosen in it is recorded
// with the reason the room's leave gives (the owner's or a guest's) for the
// owner of the popup to carry out. Game thread only.
#pragma once

#include <cstdint>

#include "scene/scene_step.h"

namespace netwidgets {
struct NetworkWidgetSet;
}

namespace netmenu {

class RoomExtraMenu;
class RoomScreenLink;

// The session end reasons of a leave taken through the menu.
inline constexpr int32_t kPopupLeaveReasonOwner = 8;
inline constexpr int32_t kPopupLeaveReasonGuest = 9;

// One frame of what the popup reads: the menu button's push and hold, the
// direction held, the menu pad, and whether another window holds the input.
struct RoomPopupInput {
  bool menu_pushed = false;
  bool menu_held = false;
  uint8_t direction = 5;
  scene::MenuPad pad;
  bool input_taken = false;
};

class RoomSessionPopup {
 public:
  enum State : int32_t { kNothing = 0, kOpenNow = 1, kCloseNow = 2, kCloseAll = 3 };

  RoomSessionPopup(RoomExtraMenu& menu, RoomScreenLink& link) : menu_(menu), link_(link) {}

  // One frame: quiet (the room list's own steps), allow_open (the menu may
  // be called up), hold_frames (at least 1) and restrict_to_sides. The
  // chosen action (-1 none).
  int32_t Update(bool quiet, bool allow_open, int32_t hold_frames, bool restrict_to_sides,
                 const RoomPopupInput& input);
  // Takes the menu down at once (a scene ends).
  void Close();
  void Draw(netwidgets::NetworkWidgetSet& widgets);

  // The training wait runs (its leave ends the wait rather than the room).
  void set_training_wait(bool on) { training_wait_ = on; }
  bool shown() const;
  int32_t hold() const { return hold_; }
  // A leave was chosen: its end reason (0 while the training wait ran,
  // which leaves with none); true once.
  bool TakeLeave(int32_t* reason);

 private:
  RoomExtraMenu& menu_;
  RoomScreenLink& link_;
  int32_t state_ = kNothing;
  int32_t hold_ = 0;
  bool training_wait_ = false;
  bool leave_ = false;
  int32_t leave_reason_ = 0;
};

}  // namespace netmenu
