/*
 * Holds the shared words and records of online play and the two ways back to their offline values:
 * ending a battle restores only the five battle words, while the full reset also clears the room,
 * session, worker and training state.
 */
#include "online/online_state.h"

namespace online {

int32_t NetOnlineFlag = 0;
int32_t NetLocalSide = 0;
int32_t NetRemoteSide = 1;
int32_t NetOnlineMode = 0;
int32_t NetOnlineSubMode = 0;
int32_t NetRoomSessionActive = 0;
int32_t NetSceneKind = 0;
int32_t NetSessionRunning = 0;
int32_t NetSessionLeaving = 0;
int32_t NetSessionBroken = 0;
NetRoomState g_NetRoom;
NetStatusWorkerState g_NetStatusWorker;
NetTrainingWaitState g_NetTrainingWait;

bool Net_IsWaitingRoomActive() {
  return NetOnlineMode == 2 && g_NetRoom.waiting_flags[0] != 0 && g_NetRoom.waiting_flags[1] != 0;
}

void NetOnline_BeginBattle(int32_t mode, int32_t sub_mode, int32_t local_side) {
  NetOnlineFlag = 1;
  NetOnlineMode = mode;
  NetOnlineSubMode = mode == 1 ? sub_mode : 0;
  // Any side other than 0 or 1 becomes -1 in both words, so a watcher matches neither side; side 1
  // gives 1 and 0.
  NetLocalSide = local_side == 0 || local_side == 1 ? local_side : -1;
  NetRemoteSide = NetLocalSide < 0 ? -1 : 1 - NetLocalSide;
}

void NetOnline_EndBattle() {
  NetOnlineFlag = 0;
  NetLocalSide = 0;
  NetRemoteSide = 1;
  NetOnlineMode = 0;
  NetOnlineSubMode = 0;
}

void ResetNetOnlineState() {
  NetOnline_EndBattle();
  NetRoomSessionActive = 0;
  NetSceneKind = 0;
  NetSessionRunning = 0;
  NetSessionLeaving = 0;
  NetSessionBroken = 0;
  g_NetRoom = NetRoomState{};
  g_NetStatusWorker = NetStatusWorkerState{};
  g_NetTrainingWait = NetTrainingWaitState{};
}

}  // namespace online
