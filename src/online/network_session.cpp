#include "online/network_session.h"

#include "battle/net_battle.h"
#include "online/match_flow.h"
#include "online/online_state.h"
#include "scene/scene_control.h"
#include "storefront/storefront.h"

using namespace battle;

namespace online {

int32_t LeaveNetworkSession() {
  if (NetSessionLeaving != 0) return 1;
  NetSessionLeaving = 1;
  NetSessionRunning = 0;
  CloseRollbackSession();
  return 0;
}

bool NetworkSessionLeaving() { return NetSessionLeaving != 0; }

namespace {
uint64_t g_pending_lobby = 0;
}  // namespace

scene::SceneChange LeaveBrokenNetworkSession() {
  LeaveNetworkSession();
  NetSessionBroken = 0;
  scene::g_SceneControl.startup_option = 0;
  // Replays played from the replay board go back to it; until that board
  // exists every broken session ends at the title.
  return scene::SceneChange::EnterTitle(1);
}

void SetPendingLobbyId(uint64_t id) { g_pending_lobby = id; }
bool IsLobbyId() { return storefront::IsLobbyIdValue(g_pending_lobby); }

bool SceneSession::IsLobbyId() { return online::IsLobbyId(); }
// A scene that must not be taken elsewhere this frame turns the check off.
bool SceneSession::IsNetworkSessionBroken() {
  return scene::NetSessionCheckSwitch != 0 && online::IsNetworkSessionBroken();
}
scene::SceneChange SceneSession::LeaveBrokenNetworkSession() { return online::LeaveBrokenNetworkSession(); }

SceneSession& SceneSessionProvider() {
  static SceneSession session;
  return session;
}

}  // namespace online
