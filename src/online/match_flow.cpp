#include "online/match_flow.h"

#include "online/online_state.h"

namespace online {

namespace {

constexpr int32_t kSessionActive = 6;
constexpr int32_t kSessionIdle = 7;
constexpr int32_t kSessionEnded = 8;

NetSessionPopupState g_popup;

}  // namespace

// No room protocol yet: the room's words are reset by the end-of-battle
// check itself (online_hooks.h), nothing is sent to the members.
void FinishNetworkBattle() {}

void ReportMatchStatus(int32_t status) { g_NetStatusWorker.reported_status = status; }

bool NetRoom_IsBattleRequested() { return g_NetRoom.battle_requested != 0; }

void NetSession_EnterState(int32_t flag) {
  int32_t& state = g_NetTrainingWait.session_state;
  const int32_t target = flag != 0 ? kSessionActive : kSessionIdle;
  if (state == kSessionEnded || state == target) return;
  state = target;
}

// The session workers' mark, kept until the broken session is left. A peer
// the rollback session gives up in an online battle is not such a break:
// the battle the network menu handed over sees its peer go and leads back
// its own way (a matchmaking match through its END exchange into the
// network menu, a room's players and watchers back into the room), where
// the scenes' check would take them to the title. The session tick reads
// that drop for its problem code (MatchmakingWatch::ProblemCode).
bool IsNetworkSessionBroken() { return NetSessionBroken != 0; }

void UpdateNetSessionPopup(int32_t /*a*/, int32_t /*b*/, int32_t hold_frames, int32_t /*d*/) {
  g_popup.stepped = 1;
  g_popup.hold_frames = hold_frames;
}

void CloseNetSessionPopup() { g_popup = NetSessionPopupState{}; }

const NetSessionPopupState& NetSessionPopup() { return g_popup; }

void DrawMatchingWindow() {}
void DrawNetTrainingWaitOverlay(int32_t /*flag*/) {}
void SubmitPlayerBoardRequests() {}

void ResetMatchFlow() { g_popup = NetSessionPopupState{}; }

}  // namespace online
