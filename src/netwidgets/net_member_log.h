// A room's member log (namespace netwidgets): one line for each thing that
// happens in the room (a member joined, left, became ready, sent a fixed
// chat message), "[hh:mm] name : message". The log keeps the 64 newest
// lines; the room screen shows 8 in a window that follows the newest line
// while it shows the end, and stays where a player scrolled it otherwise.
// The newest line starts cyan and fades to white over 34 frames.
//
// The log is an object the network menu keeps (in its widget set), so the
// room protocol can add lines while no room screen is built; the panel is
// the room screen's part that draws it, scrolls it and plays the chat
// sound a member's message carries. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "netwidgets/list_cursor.h"
#include "netwidgets/movers.h"
#include "netwidgets/net_chat_queue.h"
#include "netwidgets/net_message_table.h"
#include "netwidgets/net_names.h"
#include "netwidgets/net_resources.h"
#include "scene/part_anime_manager.h"

namespace netwidgets {

inline constexpr int32_t kMemberLogRows = 64;
inline constexpr int32_t kMemberLogVisible = 8;
inline constexpr int32_t kMemberLogHighlightFrames = 34;

// When an event happened, as the room protocol gives it (local time).
struct NetLogTime {
  bool valid = false;
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct NetMemberLogRow {
  bool used = false;
  NetLogTime time;
  NetNameItem name;      // a member's name (user id not 0)
  std::string nameText;  // a system line's name
  int32_t category = -1;
  int32_t index = -1;
};

class NetMemberLog {
 public:
  NetMemberLog() { Clear(); }
  // Every row empty, no rows, the window at the top.
  void Clear();
  // A system line (name text, message (category, index); -1 none).
  void AddTextRow(const NetLogTime& time, const char* name, int32_t category, int32_t index);
  // A member's line; its message's chat sound (from `messages`) goes to
  // `queue` for the member's slot when there is one and the slot is 0..8.
  void AddMemberRow(const NetLogTime& time, const NetNameItem& member, int32_t slot, int32_t sound_set,
                    int32_t category, int32_t index, const NetMessageTable& messages, CChatSeQueue* queue);
  // Scrolls the window by d rows (kept within the rows); true when it moved.
  bool Scroll(int32_t d);
  // The highlight's frame.
  void Update() { highlight_.Update(); }

  int32_t RowCount() const { return count_; }
  int32_t FirstVisible() const { return first_; }
  const NetMemberLogRow& Row(int32_t i) const { return rows_[static_cast<size_t>(i < 0 || i >= kMemberLogRows ? 0 : i)]; }
  // The newest line's colour this frame (cyan fading to white).
  uint32_t HighlightColour() const;

 private:
  NetMemberLogRow& NextRow();
  void Added();

  std::array<NetMemberLogRow, kMemberLogRows> rows_{};
  int32_t count_ = 0;
  int32_t first_ = 0;
  CPosMover highlight_;
};

// The room screen's part that shows the log: its box ("room_info00" of
// the menu's part data), the eight visible lines and the scroll bar, the
// scrolling by the pad's repeat direction and the members' chat sounds.
class MemberLogPanel {
 public:
  MemberLogPanel(NetMemberLog& log, NetworkText& text, NetNameDrawer& names, const NetworkMenuTextCells& cells,
                 const NetMessageTable& messages, CNetworkMenuResourceData& resources, CChatSeQueue& queue,
                 MenuSounds& sounds);
  ~MemberLogPanel() { Release(); }
  MemberLogPanel(const MemberLogPanel&) = delete;
  MemberLogPanel& operator=(const MemberLogPanel&) = delete;

  void Open();
  void Release();
  void Update();
  // Down 2 and up 8, the pad's repeat direction; others do nothing.
  void HandleScroll(int32_t repeat_direction);
  void Draw(int32_t pulse);
  void DrawVisibleRows();
  void DrawRow(int32_t i, int32_t line);
  // The message column's text of a row: the table's message, or the
  // fallback line when the row names none.
  const char* MessageOf(const NetMemberLogRow& row) const;
  CChatSeQueue& Queue() { return queue_; }
  bool FrameLoaded() const { return frameLoaded_; }

 private:
  int32_t NameColumnWidth();

  NetMemberLog& log_;
  NetworkText& text_;
  NetNameDrawer& names_;
  const NetworkMenuTextCells& cells_;
  const NetMessageTable& messages_;
  CNetworkMenuResourceData& resources_;
  CChatSeQueue& queue_;
  MenuSounds& sounds_;
  scene::CPaniData_AnimeManager frame_;
  bool frameLoaded_ = false;
};

}  // namespace netwidgets
