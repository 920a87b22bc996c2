// Public header of src/netmenu (namespace netmenu): the network menus over a
// running battle, called by the battle's online host at its fixed points:
// the spectators' match windows, the room battle notice, the matchmaking win
// counts, the in-session pop-up with the in-room extra menu, the
// battle-state display and the room's turn notice. Each
// acts only in its online mode and does nothing otherwise; they read the
// shared online state (online/online_state.h). Game thread only.
#pragma once

#include <cstdint>

namespace netmenu {

// ---- room match (NetOnlineMode 2), while watching ----
// Loads the two match windows once, when the room shows them.
void NetMatchWindow_Prepare();
// Frees the match windows and releases the room battle notice.
void NetMatchWindow_Release();
void NetRoomBattleNotice_Step();

// ---- matchmaking ----
// Draws the side's win count with the system graphic font: side 0 ends at
// x 580 (its width counted up to 570), side 1 starts at x 710.
void NetBattle_DrawWinCount(int32_t side, int32_t y, uint32_t colour);
int32_t NetWinCountX(int32_t side, int32_t text_width);

// ---- session and overlays ----
// In a room match or a room session: steps the in-session pop-up (its menu
// button held 20 frames with the popup-hold option, else 1) and draws the
// in-room extra menu while the room has it open.
void NetSessionPopup_Step();
void NetBattleState_Draw();

// ---- room turn notice (NetRoomSessionActive required) ----
struct RoomTurnNoticeState {
  int32_t state = 0;  // 0 idle, 1 to 13
  int32_t timer = 0;
  uint8_t started = 0;
  uint8_t fade_flag = 0;
  int32_t word_a = 0xFFFF;
  int32_t word_b = -1;
};
RoomTurnNoticeState& GetRoomTurnNotice();
void RoomTurnNotice_Reset();
bool RoomTurnNotice_IsWaiting();
void RoomTurnNotice_RunInBattle();

// Tests: back to the state at load.
void ResetBattleOverlays();

}  // namespace netmenu
