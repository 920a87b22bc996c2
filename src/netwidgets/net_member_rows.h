// The rows of a room's member list (namespace netwidgets): for each of the
// nine member slots the state icons, the character in its box (the
// member's character sprite, or the random mark), the member's icon and
// name, and the entry date or what the member is doing; an empty slot
// shows its box and a grey line. The room screen prepares the rows from
// the room's members; the drawer only reads them.
#pragma once

#include <cstdint>

#include "netwidgets/net_chara_sprite.h"
#include "netwidgets/net_member_log.h"
#include "netwidgets/net_names.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"

namespace netwidgets {

inline constexpr int32_t kNetRandomChara = 2147483647;
inline constexpr int32_t kNetMemberRows = 9;

struct NetMemberRow {
  int32_t row = 0;
  int32_t stateIconKind = 6;  // 6 and 7 draw no icon
  int32_t stateValues[2] = {0, 6};
  int32_t chara = -1;  // negative none, kNetRandomChara random
  NetColorSelection colour;
  NetIconNameItem name;
  int32_t stateKind = 1;  // 1..7
  NetLogTime entered;     // shown instead of the state when valid
};

class NetMemberRowDrawer {
 public:
  NetMemberRowDrawer(NetworkText& text, NetSheetPainter& sheets, NetNameDrawer& names,
                     const NetworkMenuTextCells& cells)
      : text_(text), sheets_(sheets), names_(names), cells_(cells) {}
  // A member's row with the panel's x offset; `sprite` is the row's own.
  void DrawTexts(const NetMemberRow& row, CNetworkCharaSprite& sprite, int32_t x_offset);
  // An empty slot: its box, the random mark and the "vacant" line.
  void DrawEmpty(int32_t row, int32_t x_offset);
  // The member state line of kinds 1..7 ("" otherwise).
  const char* StateText(int32_t kind) const;

 private:
  void CharaBox(int32_t x, int32_t y, int32_t chara);
  NetworkText& text_;
  NetSheetPainter& sheets_;
  NetNameDrawer& names_;
  const NetworkMenuTextCells& cells_;
};

// The member list's window ("room_memlist00" of the menu's part data),
// drawn at (x offset + 640, 360); without the part data nothing is drawn.
class NetMemberListWindow {
 public:
  explicit NetMemberListWindow(CNetworkMenuResourceData& resources) : resources_(resources) {}
  ~NetMemberListWindow() { Release(); }
  NetMemberListWindow(const NetMemberListWindow&) = delete;
  NetMemberListWindow& operator=(const NetMemberListWindow&) = delete;
  void Open();
  void Release();
  void Update();
  void Draw(int32_t x_offset, int32_t layer);
  bool Loaded() const { return loaded_; }

 private:
  CNetworkMenuResourceData& resources_;
  scene::CPaniData_AnimeManager set_;
  bool loaded_ = false;
};

}  // namespace netwidgets
