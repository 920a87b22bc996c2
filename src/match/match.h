// Match flow: what the frame asks of the online match each frame.
//
// The frame calls these on the game thread, once per frame, in this order:
// UpdateOnlineTiming and UpdateNetworkConnection before the pads are read,
// UpdateNetworkSession after. Until online matches are built no match is
// online, so the frame's online steps have nothing to do but the delay
// notice's hide request of a matchmaking battle (online/net_result.h).
#pragma once

namespace battle {
class BattleView;
}
namespace online {
class NetworkServices;
}

namespace match {

// True while an online battle runs (the frame's network clock and the
// rollback wait frames only act then).
bool IsOnlineBattle();

// The network clock's pending tick against the send ring; only while online.
void UpdateOnlineTiming();
// The connection update of the game's channel 0 (online/net_channel.h):
// the storefront services and session workers, the room layer's steps, the
// connection checker, the resends and probes, the peer messages; nothing
// while the services are not started.
void UpdateNetworkConnection(online::NetworkServices& services);
// The session's frame step, the network room's and the training wait's; in
// a matchmaking battle (the battle's view tells its frame delay), the
// local player's held buttons put the frame-delay notice away.
void UpdateNetworkSession(const battle::BattleView& battle);

}  // namespace match
