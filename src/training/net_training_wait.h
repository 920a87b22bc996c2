// Public header of src/training (namespace training): the training's side of
// online play, called by the battle's online host: the input display a room's
// spectators see, and the upkeep of the network training wait (training
// while waiting for an online match), which keeps the waiting session active
// unless the training menu or the in-battle dialog block it.
//
// The input display, the training menu's wait-block word and the in-battle
// dialog's words are their plain implementation until the training menu and
// the dialog are built: the words stay 0 unless their owners write them.
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {
struct BattleState;
}

namespace training {

// The training input display (its rings are not kept yet).
struct InputDisplayState {
  uint8_t active = 0;
  uint8_t room_records = 0;  // the side entries point at the room's battle records
};
InputDisplayState& InputDisplay();
void InputDisplay_Clear();
void InputDisplay_Activate();
// Steps the display one frame; the result is whether it is active.
int32_t InputDisplay_Update();
// The side record shown (0 none, 1 while active).
int32_t InputDisplay_GetActive();

// What the training menu and the in-battle dialog tell the waiting session.
struct TrainingWaitWords {
  int32_t menu_wait_block = 0;  // 1: the training menu blocks the wait
  int32_t dialog_kind = 0;
  int32_t dialog_sub_state = 0;
  uint32_t dialog_flags = 0;
  // The match the wait searches for (kNetMatchRanked, kNetMatchCasual),
  // written by the wait as it begins: the menu names its exit by it.
  int32_t match_kind = 0;
  // 1: the training menu's exit was taken during the wait, which then
  // gives the search up; the wait clears it.
  int32_t menu_left_search = 0;
};
TrainingWaitWords& WaitWords();

// ---- room match (NetOnlineMode 2), when this machine is listed ----
// Clears the input display twice and activates it on the room's records.
void NetRoomBattle_InitInputDisplay();
// With update, steps the input display (its result becomes the value); with
// ask, the shown record when the room's watch mode is 3 and the match
// windows' input-display switch is on, else the watch mode.
int32_t NetRoomBattle_UpdateInputDisplay(bool update, bool ask);

// The session upkeep of the network training wait; only while the wait is
// on, no network hold is current and no network battle runs; the hold
// waits while `battle` loads its training slot.
void NetSession_UpdateTransfer(const battle::BattleState& battle);

// Tests: back to the state at load.
void ResetNetTrainingWait();

}  // namespace training
