// Public header of src/netmenu (namespace netmenu): the room's fixed chat
// and its log.
//
// `RoomChoiceWindow`: a member picks one of the prepared messages of the
// message table (message.csv), one category a page: up and down choose
// the message, left and right turn the pages (the first frame of a press
// goes round past either end), decide sends it, cancel or the chat button
// again closes the window. The window itself sends nothing: the room
// screen takes the choice and sends it to every member, this one too.
// While another member still owes this machine acknowledgements a decide
// is refused with the network dialog's message of it (the message would
// not reach that member alike); the window stays open.
//
// `RoomChat` holds what the room screen keeps of the room's talk: the
// table, the window and the room's log (netwidgets/net_member_log.h):
// one line when the player comes into the room, one for each member who
// comes after, one for each message a member sends. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "netwidgets/net_member_log.h"
#include "netwidgets/net_message_table.h"
#include "scene/scene_step.h"

namespace netwidgets {
struct NetworkWidgetSet;
}

namespace netmenu {

class RoomExtraDialogs;
class RoomScreenLink;

class RoomChoiceWindow {
 public:
  enum State : int32_t { kIdle = 0, kOpening = 1, kChoosing = 2, kClosing = 3, kClosed = 4 };
  static constexpr int32_t kSlideFrames = 7;
  static constexpr int32_t kVisibleRows = 12;
  static constexpr int32_t kLayer = 1106;

  explicit RoomChoiceWindow(const netwidgets::NetMessageTable& messages) : messages_(messages) {}

  // Nothing while it is open: the first page, its first message.
  void Open();
  // One frame of the pad, with the chat button's push and whether another
  // member is busy (see above); false while idle or closed.
  bool Update(const scene::MenuPad& pad, bool chat_pushed, RoomScreenLink& link, bool others_busy = false);
  // Where the refusal is said (null: the decide is refused without words).
  void set_dialogs(RoomExtraDialogs* dialogs) { dialogs_ = dialogs; }
  // The refusal's dialog is up: it takes the pad.
  bool refusing() const { return refusing_; }
  // False unless a message was chosen; then its category and index, once.
  bool TakeChoice(int32_t* category, int32_t* index);
  void Draw(netwidgets::NetworkWidgetSet& widgets) const;

  bool open() const { return open_; }
  int32_t state() const { return state_; }
  int32_t page() const { return page_; }
  // The message under the cursor (row + scroll).
  int32_t index() const { return row_ + scroll_; }
  int32_t scroll() const { return scroll_; }

 private:
  int32_t Count() const;
  void Close(RoomScreenLink& link);

  const netwidgets::NetMessageTable& messages_;
  RoomExtraDialogs* dialogs_ = nullptr;
  bool refusing_ = false;
  int32_t state_ = kIdle;
  bool open_ = false;
  int32_t frames_ = 0;
  int32_t page_ = 0;
  int32_t row_ = 0;
  int32_t scroll_ = 0;
  bool chosen_ = false;
  int32_t chosen_page_ = 0;
  int32_t chosen_index_ = 0;
};

struct RoomChat {
  netwidgets::NetMessageTable messages;
  netwidgets::NetMemberLog log;
  RoomChoiceWindow window{messages};
  bool messages_loaded = false;
  // The log is shown in the member list's place.
  bool log_shown = false;
  // The log has begun (the player is in the room), and the members it has
  // had a line for, by slot (0 none).
  bool started = false;
  std::array<uint64_t, 9> known{};
};

}  // namespace netmenu
