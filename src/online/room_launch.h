// Public header of src/online (namespace online): the start of a room's
// battle session from its member list. The two players at the front of
// the member order start a peer-to-peer session with each other (player 1
// also registers the room's spectators); everyone else watches through a
// spectator session on player 1.
//
// The configuration lives only for the call: the session start copies
// what it needs, and the starter block forgets the configuration before
// the call returns, so nothing is left pointing at a dead stack frame.
//
// Game thread only; no locks.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/net_battle_start.h"
#include "online/room_messages.h"

namespace online {

// A member's kind byte in the list: a spectator gets a spectator entry.
inline constexpr uint8_t kLaunchSpectatorKind = 3;

// The member list as the room's battle launch reads it.
struct NetplayMemberList {
  uint16_t count = 0;
  uint16_t ids[kRoomSlots] = {kRoomNoSlot, kRoomNoSlot, kRoomNoSlot, kRoomNoSlot, kRoomNoSlot,
                              kRoomNoSlot, kRoomNoSlot, kRoomNoSlot, kRoomNoSlot};
  uint16_t local = kRoomNoSlot;
  uint16_t owner = kRoomNoSlot;
  uint8_t kind[kRoomSlots] = {};
};

// A member's peer address: IPv4 (lowest byte first in the text), port and
// storefront id.
struct NetplayPeerAddress {
  uint32_t ipv4 = 0;
  uint16_t port = 0;
  uint64_t id = 0;
};
// False when the member's session record is stale or gone.
using NetplayAddressOf = std::function<bool(uint16_t member, NetplayPeerAddress* out)>;

// The first position holding the local member (two positions when the
// count is 1); -1 when absent.
int32_t NetplayOwnPosition(const NetplayMemberList& list);

// The entry of one member; cleared (port -1) without a current address.
void BuildNetplayEntry(uint16_t member, const NetplayAddressOf& address, battle::CNetPlayerEntry* out);

// A player's configuration: the other player as its remote, and for
// player 1 (with an owner set) the spectators from position 2 on, at most
// seven, up to the first member without an address.
void BuildPlayerMatchConfig(const NetplayMemberList& list, const NetplayAddressOf& address, int32_t input_delay,
                            battle::CNetSessionInfo* out);
// A spectator's: the first player (the second when the local member is
// player 1) as its host, no spectators, its own position as its index.
void BuildSpectatorConfig(const NetplayMemberList& list, const NetplayAddressOf& address, int32_t input_delay,
                          battle::CNetSessionInfo* out);

// The four starter blocks the launches use: 0 the rank match, 1 the room's
// players, 2 the spectators, 3 kept clear.
class NetplayStarterSet {
 public:
  static constexpr int32_t kBlocks = 4;
  using Start = std::function<bool(battle::RollbackSessionConfig* config)>;

  void Clear();
  // Builds the configuration the local member's role asks for and starts
  // it: a player of the room through block 1, anyone else through block 2.
  // False when the start refused.
  bool StartRoomBattle(const NetplayMemberList& list, const NetplayAddressOf& address, int32_t input_delay,
                       const Start& start);
  const battle::RollbackSessionConfig& block(int32_t i) const { return blocks_[i < 0 || i >= kBlocks ? 0 : i]; }
  // The configuration the last start was given (copied for read-outs).
  const battle::CNetSessionInfo& last_config() const { return last_; }

 private:
  battle::RollbackSessionConfig blocks_[kBlocks];
  battle::CNetSessionInfo last_;
};

class RoomLayer;
class SessionMemberTable;

// The battle session for the local member's seat in the room, built from
// the room's member order and the session members' peer records: the
// players play each other, everyone past the seats watches player 1.
bool LaunchRoomBattle(const RoomLayer& room, const SessionMemberTable* members, NetplayStarterSet& starters,
                      int32_t input_delay, const NetplayStarterSet::Start& start);

}  // namespace online
