// Public header of src/online (namespace online).
// The shared online state that battle code, the play records and the online
// battle hooks read: whether a network battle runs, which side this machine
// and its peer control, the kind of online play, the room session and the
// network scene kind. The online match flow and the network menus write
// these words; everything else only reads them.
#pragma once

#include <cstdint>

namespace online {

// A network battle runs.
extern int32_t NetOnlineFlag;
// The side this machine controls; negative while it only watches.
extern int32_t NetLocalSide;
// The side the peer controls.
extern int32_t NetRemoteSide;
// 1 matchmaking, 2 room match.
extern int32_t NetOnlineMode;
// With mode 1: kNetMatchRanked or kNetMatchCasual (battle/battle_words.h),
// the same numbers as the battle's match words.
extern int32_t NetOnlineSubMode;
// A room is up on this machine (its phase above 0): the game's room
// (NetworkServices' RoomLayer) sets it on entry and clears it when the room
// fails, is left or is reset.
extern int32_t NetRoomSessionActive;
// The network scene kind: the game's room keeps its phase here (24 its
// battle; 6, 7, 19, 20, 26 the states the end-of-battle check reads and
// writes), so the hooks read and write the room's own phase. 0 no room.
extern int32_t NetSceneKind;

// The network hold request (hold value 10) and the reason a network battle
// is being left (11 or 16; 0 none) are the battle's own words, with one owner:
// the battle's hold words (battle/battle_words.h) and its proc record
// (battle/battle_proc.h). The battle keeps the overlay rules' answer as the
// request; its peer wait sets the reason, and a new match starts both
// afresh.
// A network session runs: the session set-up flow sets it once it has made
// or joined a game session, and it is cleared when that session's leave
// begins (the session tasks' and LeaveNetworkSession). Battle-time changes
// that reach beyond the battle wait 60 frames while it is set.
extern int32_t NetSessionRunning;
// LeaveNetworkSession ran (online/network_session.h).
extern int32_t NetSessionLeaving;
// The session workers found the network session broken.
extern int32_t NetSessionBroken;

// The room of a room match, as the room protocol keeps it.
struct NetRoomState {
  static constexpr int32_t kMemberIdCapacity = 16;
  static constexpr int32_t kMemberSlots = 9;
  uint16_t member_ids[kMemberIdCapacity] = {};
  uint16_t member_count = 0;      // the id list's length
  uint16_t local_member_id = 0;
  int32_t battle_end_flag = 0;
  int32_t state_pair[2] = {0, 0};
  int32_t ready[kMemberSlots] = {};
  int32_t request_flags[2] = {0, 0};
  int32_t request_kind = 0;
  int32_t waiting_flags[2] = {0, 0};
  int32_t scene_sub_state = 0;    // sub-state of NetSceneKind
  int32_t watch_mode = 0;
  int32_t window_state = 0;       // the room window; 0 and 9 are closed
  uint8_t extra_menu_open = 0;
  int32_t extra_menu_priorities[2] = {0, 0};
  int32_t extra_menu_page = 0;
  uint8_t match_window_flag = 0;  // spectators show the match windows
  uint8_t input_display_off = 0;  // spectators do not see the input display
  uint8_t notice_hold_flag = 0;   // the battle-state display is held
  uint8_t battle_requested = 0;   // the room asks for another battle
};
extern NetRoomState g_NetRoom;

// The session status worker's state word and its pending flag.
struct NetStatusWorkerState {
  int32_t state = 0;
  uint8_t pending = 0;
  // The match status last handed to the worker (2 to 4; 0 none), which it
  // reports for the current match.
  int32_t reported_status = 0;
};
extern NetStatusWorkerState g_NetStatusWorker;

// Training while waiting for an online match.
struct NetTrainingWaitState {
  int32_t on = 0;
  int32_t state = 0;
  int32_t request_word = 0;
  int32_t hold_flag = 0;
  int32_t session_state = 0;  // the waiting session: active in 2 and 6; 8 = ended
  int32_t spare_word = 0;     // cleared by NetTrainingWait_ClearWord
};
extern NetTrainingWaitState g_NetTrainingWait;

// A room match whose waiting room is up for both members (both waiting
// records active): the battle's plates show even during a replay then.
bool Net_IsWaitingRoomActive();

// An online battle is made on this machine: mode 1 a matchmaking battle
// (sub_mode kNetMatchRanked or kNetMatchCasual), 2 a room's battle (sub-mode
// 0); local_side 0 or 1 for a player, -1 for a watcher, who controls no
// side and has no peer side. The words hold until NetOnline_EndBattle.
void NetOnline_BeginBattle(int32_t mode, int32_t sub_mode, int32_t local_side);
// The battle is over and the player is back in the menus: the five words
// take their offline values again; the room's and the session's own state
// is the menus' to keep.
void NetOnline_EndBattle();

// Back to the offline values (tests, and the network menu when it leaves).
void ResetNetOnlineState();

}  // namespace online
