// Public header of src/online (namespace online): the network receive step
// on the game's channel 0 and the per-frame work that keeps its replies
// and resends moving.
//
// NetReceive reads one channel-0 packet at a time into a 5,120-byte buffer
// (a larger one is dropped whole by the storefront read, never copied),
// takes its receive mutex and hands the packet by its first byte to the
// layer that reads it: link, relay and end kinds to the session, join,
// signal and keep-alive kinds to the room, queued data and bulk kinds to
// the transfer layer, kinds 160 and 161 to the peer message table (whose
// messages go to the session message store, and whose acknowledgements go
// back out on channel 0). It answers echoes and pings itself. A packet
// that fails its kind's reader is dropped and counted, as are kinds no one
// reads (8 to 63, 162, ...).
//
// The sender every layer is handed is the id the storefront delivered the
// packet from: the only identity the packets have. Each layer compares it
// with the peer it expects before it takes a packet (a ping reply, the
// member whose time-out any packet refreshes, the linked host).
//
// Threads: Routine() is the receive thread's body for
// NetReceiveThreadControl (net_receive_control.h): PollOnce until the
// control asks it to stop. Without the thread the owner may call PollOnce
// itself (tests, a lockstep driver); only one caller reads at a time. The
// providers are called on that thread with the receive mutex held; they
// take their own locks inside it (receive mutex first, always). FrameStep
// runs on the game thread, which must not hold any of those locks when it
// takes the receive mutex.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "online/msg_store.h"
#include "online/net_game_packets.h"
#include "online/net_receive_control.h"

namespace storefront {
class Client;
}
namespace rollback {
class PeerTable;
}

namespace online {

inline constexpr uint32_t kReceiveBufferBytes = 5120;
inline constexpr int32_t kEmptyPollsPerSleep = 10;
// The port word every address record built for sending carries; it never
// reaches the wire.
inline constexpr uint16_t kGamePortWord = 1123;
inline constexpr uint16_t kGamePortWordAlternate = 2123;

// The session tick's kinds (link, relay, end).
class SessionPackets {
 public:
  virtual ~SessionPackets() = default;
  virtual void OnLinkRequest(const LinkRequest& packet) = 0;
  virtual void OnLinkResponse(const LinkResponse& packet) = 0;
  virtual void OnRelayBatch(const RelayBatch& batch) = 0;
  virtual void OnRelayControl(const RelayControl& packet) = 0;
  virtual void OnEndPacket(const EndPacket& packet) = 0;
  // True when sender is the host this machine is linked to in a running
  // online battle.
  virtual bool IsFromLinkedHost(uint64_t sender) = 0;
};

// The network session's share of channel 0: the kinds above and the
// packets of its session queue. The channel hands them to it through this
// alone, so that the channel's module needs nothing of the session's.
class SessionChannel : public SessionPackets {
 public:
  virtual void OnQueuePacket(uint64_t sender, const uint8_t* data, size_t size) = 0;
  // The session's state (net_session.h): what a room battle waits on while
  // its two players link.
  virtual int32_t LinkState() const = 0;
  // A room battle's two players link: side 0 waits for the other's link
  // request, side 1 sends them; the room's battle serial is the seed.
  // False when the session cannot begin a link now.
  virtual bool BeginRoomLink(int32_t side, uint64_t opponent, uint32_t seed) = 0;
};

// The room layer's kinds, and the time-out refresh any packet gives.
class RoomPackets {
 public:
  virtual ~RoomPackets() = default;
  virtual void OnJoinRequest(const RoomJoinRequest& packet) = 0;
  virtual void OnJoinResponse(const RoomJoinResponse& packet) = 0;
  virtual void OnRoomSignal(uint64_t sender) = 0;
  virtual void OnKeepAlive(uint64_t sender) = 0;
  // Any other packet from sender: the room refreshes the time-out of the
  // connected member that is sender (none when no member is).
  virtual void OnPacketFrom(uint64_t sender) = 0;
};

// The packet queues' and the bulk transfer's kinds; they read their own.
class TransferPackets {
 public:
  virtual ~TransferPackets() = default;
  virtual void OnQueuePacket(uint64_t sender, const uint8_t* data, size_t size) = 0;
  virtual void OnBulkPacket(uint64_t sender, const uint8_t* data, size_t size) = 0;
};

// The channel-0 ping table's side.
class PingPackets {
 public:
  virtual ~PingPackets() = default;
  // A reply; the table takes it only from the peer it pinged.
  virtual void OnPingReply(uint64_t sender, uint32_t sequence) = 0;
  // While pings are stopped, a packet from the linked host stands in for
  // an answer.
  virtual void ClearNoAnswer() = 0;
};

// Who reads what; a missing provider's kinds are dropped.
struct ReceiveProviders {
  SessionPackets* session = nullptr;
  RoomPackets* room = nullptr;
  TransferPackets* transfer = nullptr;
  PingPackets* ping = nullptr;
  // The room's state word lies outside -2..0 (a room is up): only then
  // does any packet refresh a member's time-out.
  std::function<bool()> room_is_up;
};

struct ReceiveCounters {
  int32_t packets = 0;
  int32_t dropped = 0;  // failed its reader, or a kind no one reads
  int32_t empty_polls = 0;
  int32_t sleeps = 0;
  int32_t messages_accepted = 0;
  int32_t messages_refused = 0;
};

class NetReceive {
 public:
  // The peer table's messages go to `store` and its acknowledgements out
  // through `client` while this record lives.
  NetReceive(storefront::Client& client, MsgStore& store, rollback::PeerTable& peers, ReceiveProviders providers);
  ~NetReceive();
  NetReceive(const NetReceive&) = delete;
  NetReceive& operator=(const NetReceive&) = delete;

  // Where the empty polls sleep (1 ms each); tests count instead.
  void set_sleep(std::function<void()> sleep) { sleep_ = std::move(sleep); }

  // One pass: reads and handles one packet (true), or counts an empty poll
  // (false): one sleep after the 11th empty poll in a row, then after every
  // 10th.
  bool PollOnce();
  // Handles one packet under the receive mutex.
  void Dispatch(uint64_t sender, const uint8_t* data, size_t size);

  // The receive thread's body: PollOnce until the control's endpoints close.
  NetReceiveThreadControl::Routine Routine();

  std::mutex& receive_mutex() { return receive_mutex_; }
  // Under the receive mutex: pings are neither answered nor sent.
  void StopPings();
  void ResumePings();
  bool pings_stopped() const { return pings_stopped_.load(); }

  // The game thread's share, once a frame: the peer table's resends, then
  // the handled messages released.
  void FrameStep();

  ReceiveCounters counters() const;
  int32_t empty_poll_counter() const { return empty_polls_; }

 private:
  void DispatchLocked(uint64_t sender, const uint8_t* data, size_t size);
  bool OnReliableMessage(uint64_t sender, int32_t message_id, int32_t sequence, int32_t extra,
                         const uint8_t* payload, int32_t length, int32_t* last_accepted);
  void Send(uint64_t to, const uint8_t* data, size_t size);
  void Drop();

  storefront::Client& client_;
  MsgStore& store_;
  rollback::PeerTable& peers_;
  ReceiveProviders providers_;
  std::function<void()> sleep_;
  std::mutex receive_mutex_;
  std::atomic<bool> pings_stopped_{false};
  int32_t empty_polls_ = 0;
  mutable std::mutex counters_mutex_;
  ReceiveCounters counters_;
  uint8_t buffer_[kReceiveBufferBytes] = {};
};

}  // namespace online
