// A room's information window (namespace netwidgets): while a player looks
// at a room before joining it, a window slides in from the right with the
// room's name, its host (icon, name and character), the day the room was
// made and, six a page, every setting that differs from its default (a
// summary line after them while some setting is at its default). Left and
// right turn the pages; every showing starts on the first.
//
// The screen that owns it opens it, asks it to show, hide or close, steps
// it once a frame with the room's settings and draws it with what it shows
// of the room; after a close request it waits for `Closed`. Game thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include "netwidgets/list_cursor.h"
#include "netwidgets/movers.h"
#include "netwidgets/net_chara_sprite.h"
#include "netwidgets/net_csv.h"
#include "netwidgets/net_names.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_room_info.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"

namespace netwidgets {

// What the window shows of the room under the cursor.
struct NetRoomInfoView {
  NetEntryName name;
  NetIconNameItem host;
  bool dateValid = false;
  NetDateTime date{};
  int32_t hostChara = -1;  // negative: no character drawn
  NetColorSelection hostColour;
  NetRoomSettings settings;
};

// The texts and sheets the window draws with (all outlive it).
struct NetRoomInfoLook {
  NetworkText* text = nullptr;
  NetSheetPainter* sheets = nullptr;
  NetNameDrawer* names = nullptr;
  const NetworkMenuTextCells* cells = nullptr;
  const NetworkCsvTables* tables = nullptr;
};

// The rows of player_match.csv the window reads.
inline constexpr int32_t kRoomInfoSummaryRow = 55;
inline constexpr int32_t kRoomInfoPageRows[3] = {58, 59, 60};
inline constexpr int32_t kRoomInfoNoDateRow = 34;

class RoomInfoWindow {
 public:
  enum State : int32_t { kIdle = 0, kHidden = 1, kSlidingIn = 2, kShown = 3, kSlidingOut = 4, kClosed = 5 };

  // The host's character is drawn from the resource set's dot faces with
  // `parts` (may be null) for its custom colours.
  RoomInfoWindow(CNetworkMenuResourceData& resources, const chardata::ColorEditPartLists* parts, MenuSounds& sounds);
  ~RoomInfoWindow() { Clear(); }
  RoomInfoWindow(const RoomInfoWindow&) = delete;
  RoomInfoWindow& operator=(const RoomInfoWindow&) = delete;

  // Waits off-screen at the right (hidden) with its frame built; the page
  // stays until the next show request.
  void Open();
  // Lets the frame and the sprite go; state idle.
  void Clear();
  void RequestShow();
  void RequestHide() { hideRequest_ = true; }
  void RequestClose() { closeRequest_ = true; }

  // One frame; false while idle or closed.
  bool Update(const NetRoomSettings& settings, const ListCursorInput& pad);
  void Draw(const NetRoomInfoView& view, const NetRoomInfoLook& look);

  int32_t GetState() const { return state_; }
  bool Closed() const { return closed_; }
  bool Visible() const { return visible_; }
  int32_t Page() const { return cursor_.row; }
  int32_t XOffset() const { return static_cast<int32_t>(slide_.position); }
  bool FrameLoaded() const { return frameLoaded_; }
  // "page p of n" as the window writes it (p counted from 1).
  static std::string PageText(const NetworkMenuTextCells& cells, int32_t page, int32_t pages);

 private:
  struct Pen {
    int32_t x = 0, y = 0, advance = 0, step = 0;
  };
  void DrawPage(const NetRoomInfoView& view, const NetRoomInfoLook& look, int32_t x_offset);
  void DrawSettingLine(const NetRoomInfoView& view, const NetRoomInfoLook& look, int32_t item, Pen& pen);
  void StepFrame();

  CNetworkMenuResourceData& resources_;
  MenuSounds& sounds_;
  CNetworkCharaSprite sprite_;
  scene::CPaniData_AnimeManager frame_;
  bool frameLoaded_ = false;
  CNetworkMenuCommonMover slide_;
  CListCursor cursor_;
  int32_t state_ = kIdle;
  bool closed_ = false, showRequest_ = false, hideRequest_ = false, closeRequest_ = false, visible_ = false;
};

}  // namespace netwidgets
