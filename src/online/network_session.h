// Public header of src/online (namespace online): leaving the network
// session.
//
// The battle leaves when the peer's input stays away past the mode's limit
// (the shell's online host hands the battle's request here). Until the
// lobby and session workers exist, leaving means what the match flow's
// clean-up would do for the battle: the rollback session closes, so nothing
// polls a peer that is gone, and battle-time changes are no longer deferred.
// The battle scene then sees the leave reason and the leaving flag.
#pragma once

#include <cstdint>

#include "scene/scene_procedures.h"

namespace online {

// Starts leaving; returns the leave status (0 started, 1 already leaving).
int32_t LeaveNetworkSession();
// Set by LeaveNetworkSession until the online state is reset
// (ResetNetOnlineState).
bool NetworkSessionLeaving();

// Leaves a session the workers found broken (IsNetworkSessionBroken,
// online/match_flow.h): the session is left as above, the broken mark goes
// with it (so the next frame's check does not leave again), a pending
// start-up destination is dropped; the change to the title is handed back.
scene::SceneChange LeaveBrokenNetworkSession();

// The lobby the command line asked to join; the storefront joins it at
// start-up, and while one is pending the start-up destination waits.
void SetPendingLobbyId(uint64_t id);
// Whether the pending id names a lobby (storefront::IsLobbyIdValue).
bool IsLobbyId();

// What the scene dispatcher asks of the online session: the broken-session
// check answers only while the scene allows it (scene::NetSessionCheckSwitch).
class SceneSession : public scene::SceneSessionProvider {
 public:
  bool IsLobbyId() override;
  bool IsNetworkSessionBroken() override;
  scene::SceneChange LeaveBrokenNetworkSession() override;
};
SceneSession& SceneSessionProvider();

}  // namespace online
