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

namespace online {

// Starts leaving; returns the leave status (0 started, 1 already leaving).
int32_t LeaveNetworkSession();
// Set by LeaveNetworkSession until the online state is reset
// (ResetNetOnlineState).
bool NetworkSessionLeaving();

}  // namespace online
