/*
 * Keeps the single message window record and answers for the other battle widgets as idle ones:
 * empty texts, no drawing, and a turn notice that reports false at once.
 */
#include "netmenu/net_menu.h"

namespace netmenu {

namespace {

NetMessageWindow g_message_window;

}  // namespace

battle::BtlNetMenuView BattleNetMenuView() { return {}; }

void UpdateNetRoomBattleNotice() {}
void DrawNetRoomBattleNotice() {}
void NetRoomBattleNotice_Release() {}
void NetRoomBattleNotice_Reset() {}

std::string FormatNetWinCountText(int32_t /*side*/) { return {}; }

void PlayerMatchExtraMenu_Draw() {}

void BattleStateAnimes_Update() {}
void DrawBattleStateMessage() {}

bool RoomTurnNotice_Update() { return false; }

NetMessageWindow& MessageWindow() { return g_message_window; }
void MessageWindow_Reset() { g_message_window = NetMessageWindow{}; }
// Only the open flag drops; the kind stays readable until MessageWindow_Reset puts both back to 0.
void MessageWindow_Release() { g_message_window.open = 0; }
bool MessageWindow_IsOpen() { return g_message_window.open != 0; }
int32_t MessageWindow_Kind() { return g_message_window.kind; }
void MessageWindow_DrawSlideText() {}
void DrawNetMessageOverlay() {}

}  // namespace netmenu
