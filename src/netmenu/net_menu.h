// Public header of src/netmenu (namespace netmenu): the network menus'
// widgets that a running battle steps and draws: the room battle notice, the
// win-count texts, the in-room extra menu, the battle-state message, the
// connect dialog, the room turn notice and its message window.
//
// Until the network menus are built these are their plain implementation:
// no widget is open, nothing is drawn, and each answers as an idle widget
// does. The message window keeps its open flag and kind, which the turn
// notice reads. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "battle/battle_hosts.h"

namespace netmenu {

// The network menu as a battle's credit flag reads it: none exists yet.
battle::BtlNetMenuView BattleNetMenuView();

// The in-battle room notice.
void UpdateNetRoomBattleNotice();
void DrawNetRoomBattleNotice();
void NetRoomBattleNotice_Release();
void NetRoomBattleNotice_Reset();

// The side's win-count text of a matchmaking series; empty while no series
// is kept.
std::string FormatNetWinCountText(int32_t side);

// The in-room extra menu (drawn while the room says it is open).
void PlayerMatchExtraMenu_Draw();

// The battle-state display.
void BattleStateAnimes_Update();
void DrawBattleStateMessage();

// The room's turn notice; false once the notice is idle.
bool RoomTurnNotice_Update();

// The message window the turn notice shows.
struct NetMessageWindow {
  uint8_t open = 0;
  int32_t kind = 0;  // 1 to 3 slide their text in
};
NetMessageWindow& MessageWindow();
void MessageWindow_Reset();
void MessageWindow_Release();
bool MessageWindow_IsOpen();
int32_t MessageWindow_Kind();
void MessageWindow_DrawSlideText();
void DrawNetMessageOverlay();

}  // namespace netmenu
