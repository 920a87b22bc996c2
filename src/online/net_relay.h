// Public header of src/online (namespace online): the session relay, one per
// network session.
//
// It holds the linked opponent and the two sides of a battle, and keeps an
// ordered, gap-repairing stream of relay records between the two machines
// over the unreliable relay packets of channel 0 (kinds 2 to 5,
// net_game_packets.h). Received records go into a 48-slot ring at their
// sequence (the window -24 .. 23 around the next expected one); every gap
// before a record is asked for again (kind 4), and records are consumed in
// order from the ring's head, their entries appended to the current entry
// list. A record asked for is sent again from the send ring when still
// held, or answered "missing" (kind 5) when its slot is empty. While the
// head stays missing, a stall clock asks for it again once per 20/60 s.
//
// Only the linked opponent's packets with this session's tag are taken.
//
// Threads: the receive thread calls OnData, OnResendRequest and OnMissing
// (inside its receive mutex); the game thread sends, runs StallTick once a
// frame, resets and takes the entries. Each call holds the relay's mutex;
// the entry lists have a mutex of their own, taken inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "online/net_game_packets.h"
#include "online/net_packet_ring.h"
#include "online/net_timers.h"
#include "online/peer_packet.h"

namespace online {

inline constexpr uint32_t kRelaySlots = 48;
inline constexpr uint32_t kRelaySlotBytes = 256;
inline constexpr uint32_t kRelaySmallSlots = 16;
inline constexpr uint32_t kRelaySmallSlotBytes = 128;
inline constexpr size_t kRelaySeedBytes = 12;
inline constexpr size_t kRelayPacketMax = kRelayBatchHeaderBytes + 4 * kRelayRecordMaxBytes;

struct RelayListEntry {
  uint32_t words[3] = {};
  uint8_t flag = 0;
};

class NetRelay {
 public:
  NetRelay(PeerPacketLink* link, const NetClock& clock = SystemNetClock());

  // Rings emptied, sides and list index 0, entries cleared, no stall; the
  // opponent's ids become unset. ResetWithOpponent clears the opponent's
  // whole record first.
  void Reset();
  void ResetWithOpponent();

  void SetOpponent(const NetPeerInfo& opponent, int32_t grade);
  // The match seed is the local seed when local < peer, else the peer's.
  void SetSides(int32_t local, int32_t peer);
  void SetSeeds(uint32_t local_seed, uint32_t peer_seed);
  void set_session_tag(uint8_t tag);
  void set_online_battle(bool on);

  // Sends kind (2 or 3) with the parts one after another to the opponent.
  // Records of a kind-2 batch are kept in the send ring at their sequence
  // so that a resend request finds them. False when nothing was sent.
  bool Send(uint8_t kind, const uint8_t* const* parts, const size_t* lengths, int32_t count);
  bool SendOne(uint8_t kind, const uint8_t* data, size_t length);
  // Kind 4 for a sequence, or for the receive ring's next expected one.
  void RequestResend(uint32_t sequence);
  void RequestHead();

  // The receive thread's calls, with the packet read (sender already the
  // transport's). Packets not from the opponent or with another tag are
  // ignored; false then.
  bool OnData(const RelayBatch& batch);
  bool OnResendRequest(const RelayControl& request);
  bool OnMissing(const RelayControl& packet);

  // Once a frame while the online battle runs.
  void StallTick();

  // The three seeds, big-endian: 12.
  size_t SaveSeeds(uint8_t out[kRelaySeedBytes]) const;
  size_t LoadSeeds(const uint8_t in[kRelaySeedBytes]);

  // The entries consumed since the last take, in order.
  std::vector<RelayListEntry> TakeEntries();

  int32_t local_side() const { return local_side_; }
  int32_t peer_side() const { return peer_side_; }
  uint32_t match_seed() const { return match_seed_; }
  uint32_t expected_sequence() const;
  uint32_t send_sequence() const;
  bool stalled() const;
  NetPeerInfo opponent() const;

 private:
  bool FromOpponentLocked(uint64_t sender, uint8_t tag) const;
  void SendLocked(uint8_t kind, const uint8_t* const* parts, const size_t* lengths, int32_t count);
  void RequestLocked(uint32_t sequence);
  void StartStallLocked();
  void ConsumeLocked();

  PeerPacketLink* link_;
  mutable std::mutex mutex_;
  std::mutex list_mutex_;
  uint8_t state_ = 0;
  PacketRing send_;
  PacketRing receive_;
  PacketRing small_send_;
  PacketRing small_receive_;
  NetPeerInfo opponent_;
  int32_t opponent_grade_ = 0;
  int32_t local_side_ = 0;
  int32_t peer_side_ = 0;
  bool online_battle_ = false;
  uint32_t match_seed_ = 0;
  uint32_t local_seed_ = 0;
  uint32_t peer_seed_ = 0;
  bool stall_ = false;
  CNetworkWaitCounter stall_clock_;
  int32_t list_index_ = 0;
  std::vector<RelayListEntry> lists_[2];
  uint8_t session_tag_ = 0;
};

}  // namespace online
