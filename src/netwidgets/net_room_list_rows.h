// A row of a list of player-match rooms (namespace netwidgets): its
// cursor frame, the host's character, state and connection, the host's
// icon and name, the room's name and how many members it holds. A list
// keeps one `RoomListRow` a visible row (its sprite and cursor frames) and
// draws it from what it knows of the room; rows are 100 pixels apart.
// Game thread only.
#pragma once

#include <cstdint>

#include "netwidgets/net_chara_sprite.h"
#include "netwidgets/net_names.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"

namespace netwidgets {

inline constexpr int32_t kRoomRowPitch = 100;
inline constexpr uint32_t kRoomRowGrey = 0xFF646464u;

// What a list knows of one room for its row.
struct NetRoomListRowValues {
  int32_t cursorX = 0, rowX = 0, cursorY = 0;
  int32_t row = 0;
  int32_t stateIconKind = 0;
  int64_t pingUs = -1;  // the host's round trip; negative unknown
  int32_t stateIconValue = 0;
  bool greyed = false;
  int32_t chara = -1;  // negative: none drawn
  NetColorSelection colour;
  NetIconNameItem host;
  int32_t connectionLevel = 6;  // 1..5 bars, 6 none
  NetEntryName name;
  int32_t members = 0, maxMembers = 0;
  bool selected = false;
};

// The texts and sheets a row draws with.
struct NetRoomListRowLook {
  NetworkText* text = nullptr;
  NetSheetPainter* sheets = nullptr;
  NetNameDrawer* names = nullptr;
};

class RoomListRow {
 public:
  // The host's character from the resource set's dot faces, `parts` (may
  // be null) for its custom colours; the cursor frames from its cursor
  // effects (pattern set 3).
  RoomListRow(CNetworkMenuResourceData& resources, const chardata::ColorEditPartLists* parts);
  ~RoomListRow() { Release(); }
  RoomListRow(const RoomListRow&) = delete;
  RoomListRow& operator=(const RoomListRow&) = delete;

  // The cursor frames built afresh; nothing without the cursor effects.
  void LoadCursor();
  // As LoadCursor, with the sprite cleared first.
  void Open();
  void Update();
  void Release();
  void ClearSprite() { sprite_.Clear(); }
  bool CursorLoaded() const { return loaded_; }
  const CNetworkCharaSprite& Sprite() const { return sprite_; }

  void Draw(const NetRoomListRowValues& v, const NetRoomListRowLook& look);
  // The pieces, each alone.
  void DrawCursor(const NetRoomListRowValues& v);
  void DrawStateAndPing(const NetRoomListRowValues& v, const NetRoomListRowLook& look);
  void DrawChara(const NetRoomListRowValues& v);
  void DrawHost(const NetRoomListRowValues& v, const NetRoomListRowLook& look);
  void DrawRoomName(const NetRoomListRowValues& v, const NetRoomListRowLook& look);
  void DrawMemberCount(const NetRoomListRowValues& v, const NetRoomListRowLook& look);

 private:
  CNetworkMenuResourceData& resources_;
  CNetworkCharaSprite sprite_;
  scene::CPaniData_AnimeManager cursor_;
  bool loaded_ = false;
};

}  // namespace netwidgets
