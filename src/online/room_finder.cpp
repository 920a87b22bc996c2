/*
 * Joins search, pings and room list into one frame step: peer events reach the ping manager before
 * it updates, and the list follows.
 */
#include "online/room_finder.h"

#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/session_manager.h"

namespace online {

RoomFinder::RoomFinder(CNetwork& network)
    : network_(network),
      search_(network, conditions_),
      path_(network.layer().sessions(), network.layer().client()),
      source_(network),
      rooms_(source_, ping_, conditions_) {
  // Bound in the body because path_ is declared after ping_ and is built by now.
  ping_.Bind(&path_, this);
}

// Clears while path_ still exists; members are destroyed afterwards.
RoomFinder::~RoomFinder() { ping_.Clear(); }

bool RoomFinder::IsHosting() {
  SteamSessionManager& sessions = network_.layer().sessions();
  const uint64_t lobby = sessions.GetCurrentLobby();
  return storefront::IsLobbyIdValue(lobby) &&
         network_.layer().client().lobbies().GetLobbyOwner(lobby) == network_.layer().client().UserId();
}

void RoomFinder::UpdatePingFrame() {
  path_.Pump(ping_);
  ping_.Update();
}

void RoomFinder::UpdateFrame() {
  search_.TickFrame();
  UpdatePingFrame();
  if (rooms_.display_state() != CNetworkRoomList::kDisplayNone) rooms_.Update();
}

}  // namespace online
