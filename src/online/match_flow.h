// Public header of src/online (namespace online): what the online match flow
// does for a battle at its fixed points: the end of a room's battle, the
// session status report, the waiting session of training, the in-session
// pop-up (the in-room extra menu's hold-to-open handler), the matching and
// training-wait windows and the player-board requests.
//
// Until the room protocol, the session workers and their windows are built
// these are their plain implementation: the words the battle and the menus
// read are kept here, nothing is sent and nothing is drawn. Game thread only.
#pragma once

#include <cstdint>

namespace online {

// The room protocol's end of a network battle.
void FinishNetworkBattle();
// Hands a match status (2 to 4) to the session status worker
// (g_NetStatusWorker.reported_status).
void ReportMatchStatus(int32_t status);
// True when the room asks for another battle (g_NetRoom.battle_requested).
bool NetRoom_IsBattleRequested();
// Moves the training wait's session to state 6 (flag 1, active) or 7 (flag
// 0); nothing once it has ended (state 8) or when it is there already.
void NetSession_EnterState(int32_t flag);
// True when the network session broke: the session workers marked it. A
// peer the battle's rollback session lost is the battle's own to end.
bool IsNetworkSessionBroken();

// The in-session pop-up: (a, b, hold frames, d) steps it; the menu opens
// when its button is held for the hold frames. Close closes it.
struct NetSessionPopupState {
  uint8_t stepped = 0;  // stepped since it was last closed
  int32_t hold_frames = 0;
};
void UpdateNetSessionPopup(int32_t a, int32_t b, int32_t hold_frames, int32_t d);
void CloseNetSessionPopup();
const NetSessionPopupState& NetSessionPopup();

// Overlays and requests of the waiting flows; nothing to draw or send yet.
void DrawMatchingWindow();
void DrawNetTrainingWaitOverlay(int32_t flag);
void SubmitPlayerBoardRequests();

// Tests: back to the state at load.
void ResetMatchFlow();

}  // namespace online
