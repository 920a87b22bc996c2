/*
 * Works out the local member's role from the member order and starts the matching battle session.
 * LaunchRoomBattle copies the room's order into a list and supplies an address lookup;
 * StartRoomBattle finds the local position, builds a player or spectator configuration, and passes
 * it to the start callback through a starter block. Positions in the order, not slot numbers,
 * decide who plays.
 */
#include "online/room_launch.h"

#include <cstdio>

#include "online/room_layer.h"
#include "online/session_members.h"

namespace online {

// A count of 1 still searches two positions, so a local member in second place is found. The -1
// for an absent member makes StartRoomBattle take the spectator path.
int32_t NetplayOwnPosition(const NetplayMemberList& list) {
  if (list.local == kRoomNoSlot) return -1;
  const int32_t n = list.count == 1 ? 2 : list.count;
  for (int32_t k = 0; k < n && k < kRoomSlots; ++k) {
    if (list.ids[k] == list.local) return k;
  }
  return -1;
}

// Clearing first means each early return leaves an entry with port -1, which callers test. The
// 64-bit id is handed over as its low half, then its high half.
void BuildNetplayEntry(uint16_t member, const NetplayAddressOf& address, battle::CNetPlayerEntry* out) {
  out->Clear();
  NetplayPeerAddress a;
  if (member == kRoomNoSlot || !address || !address(member, &a)) return;
  char text[20];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a.ipv4 & 0xFF, (a.ipv4 >> 8) & 0xFF, (a.ipv4 >> 16) & 0xFF,
                (a.ipv4 >> 24) & 0xFF);
  out->Set(text, a.port, static_cast<uint32_t>(a.id), static_cast<uint32_t>(a.id >> 32));
}

namespace {

void Fill(battle::CNetSessionInfo* out, int32_t own, int32_t input_delay, const battle::CNetPlayerEntry& remote,
          const battle::CNetPlayerEntry* spectators, int32_t count) {
  // Input delay is held to 0 through 4: -1 becomes 0 and 7 becomes 4.
  out->Set(0, own, input_delay < 0 ? 0 : input_delay > 4 ? 4 : input_delay, -1, remote, spectators, count);
  out->mode = 1;
  out->local_port = battle::kNetBattleDefaultPort;
}

}  // namespace

void BuildPlayerMatchConfig(const NetplayMemberList& list, const NetplayAddressOf& address, int32_t input_delay,
                            battle::CNetSessionInfo* out) {
  const int32_t own = NetplayOwnPosition(list);
  battle::CNetPlayerEntry remote;
  BuildNetplayEntry(list.ids[own == 0 ? 1 : 0], address, &remote);
  battle::CNetPlayerEntry spectators[battle::kNetSessionSpectatorEntries];
  int32_t count = 0;
  // Only position 0 registers spectators, so the second player passes none.
  if (own == 0 && list.owner != kRoomNoSlot) {
    for (int32_t k = 2; k < kRoomSlots && k < list.count && count < battle::kNetSessionSpectatorEntries; ++k) {
      const uint16_t member = list.ids[k];
      if (member == kRoomNoSlot) break;
      battle::CNetPlayerEntry e;
      BuildNetplayEntry(member, address, &e);
      // Ends the list here, leaving out later members even if they have addresses; a member of
      // another kind is merely passed over.
      if (e.port < 0) break;
      if (list.kind[k] == kLaunchSpectatorKind) spectators[count++] = e;
    }
  }
  Fill(out, own, input_delay, remote, spectators, count);
}

void BuildSpectatorConfig(const NetplayMemberList& list, const NetplayAddressOf& address, int32_t input_delay,
                          battle::CNetSessionInfo* out) {
  const int32_t own = NetplayOwnPosition(list);
  battle::CNetPlayerEntry host;
  BuildNetplayEntry(list.ids[own == 0 ? 1 : 0], address, &host);
  Fill(out, own, input_delay, host, nullptr, 0);
}

void NetplayStarterSet::Clear() {
  for (battle::RollbackSessionConfig& b : blocks_) battle::RollbackSessionConfig_Clear(&b);
}

bool NetplayStarterSet::StartRoomBattle(const NetplayMemberList& list, const NetplayAddressOf& address,
                                        int32_t input_delay, const Start& start) {
  Clear();
  const int32_t own = NetplayOwnPosition(list);
  const bool player = own == 0 || own == 1;
  battle::CNetSessionInfo config;
  if (player) {
    BuildPlayerMatchConfig(list, address, input_delay, &config);
  } else {
    BuildSpectatorConfig(list, address, input_delay, &config);
  }
  last_ = config;
  // The block only borrows the local config, so the callback must copy what it needs before
  // returning. last_ is a separate copy.
  battle::RollbackSessionConfig& block = blocks_[player ? 1 : 2];
  block.info = &config;
  // An empty callback counts as a refusal.
  const bool started = start ? start(&block) : false;
  // The configuration dies with this frame: the block must not outlive it.
  block.info = nullptr;
  return started;
}

bool LaunchRoomBattle(const RoomLayer& room, const SessionMemberTable* members, NetplayStarterSet& starters,
                      int32_t input_delay, const NetplayStarterSet::Start& start) {
  const uint16_t local = room.local_index();
  if (local == kRoomNoSlot) return false;
  const RoomMemberOrder order = room.order();
  NetplayMemberList list;
  list.count = order.count();
  uint64_t ids[kRoomSlots] = {};
  // Here k serves twice: as a position in the order for list.ids and kind, and as a slot number
  // for ids, which the lookup indexes by member.
  for (int32_t k = 0; k < kRoomSlots; ++k) {
    list.ids[k] = order.At(k);
    // Everyone past the seats watches.
    list.kind[k] = k >= 2 ? kLaunchSpectatorKind : 0;
    if (room.link_state(k) != kRoomMemberFree) ids[k] = room.slot(k).id;
  }
  list.local = local;
  list.owner = room.owner_index();
  // Captures ids by reference, so it must not be kept beyond this call.
  const NetplayAddressOf address = [members, &ids](uint16_t m, NetplayPeerAddress* out) {
    if (m >= kRoomSlots || ids[m] == 0 || members == nullptr) return false;
    const int32_t index = members->FindById(ids[m]);
    if (index < 0) return false;
    const uint8_t* a = members->members()[index].peer.address;
    out->id = ids[m];
    // Byte 8 goes lowest, which makes it the first number printed in the entry. The port is stored
    // high byte first: 0x1F, 0x90 gives 8080.
    out->ipv4 = static_cast<uint32_t>(a[8]) | static_cast<uint32_t>(a[9]) << 8 | static_cast<uint32_t>(a[10]) << 16 |
                static_cast<uint32_t>(a[11]) << 24;
    out->port = static_cast<uint16_t>(a[12] << 8 | a[13]);
    return true;
  };
  return starters.StartRoomBattle(list, address, input_delay, start);
}

}  // namespace online
