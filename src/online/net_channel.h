// Public header of src/online (namespace online): the game's channel 0 while
// online play lasts, and the per-frame connection update that keeps it
// moving.
//
// NetChannel is the one record of one machine's channel-0 traffic: the
// receive step with its thread, the session message store and the peer
// table it feeds, the incoming and outgoing queue-2 queues, the bulk
// transfer, the channel-0 ping table and the connection checker. It reads
// every kind itself or hands it to the layer that reads it: the network
// session (link, relay, end and session-queue kinds) and the room layer
// (join, signal, keep-alive and member-queue kinds), each attached while it
// lives. Nothing of it is process-wide: the network services own the game's
// (NetworkServices::channel()), and a test makes as many as it has players.
//
// UpdateNetworkConnection runs once a frame on the game thread, after the
// storefront's callbacks: the storefront-side services (signalling, the
// networking messages' hellos, the network status) and the session
// manager's workers, the room layer's request pump, jobs, connection step
// and countdown, the connection checker, the queue-2 resends, the bulk
// sender's probes, then the peer messages' resends and the handled session
// messages released. With the alternate-port mode on the storefront
// services, the workers and the room's request pump are left alone and the
// checker makes no periodic queries.
//
// Threads: the receive thread reads channel 0 and handles each packet under
// the receive mutex, taking the session's, the room's, the queues' and the
// bulk transfer's locks inside it. The game thread attaches and detaches
// the session and the room layer, sends pings and stops them under the
// receive mutex, holding none of the others then.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "online/msg_store.h"
#include "online/net_bulk_transfer.h"
#include "online/net_connection.h"
#include "online/net_packet_queue.h"
#include "online/net_receive.h"
#include "online/net_receive_control.h"
#include "online/net_timers.h"
#include "online/peer_packet.h"

namespace storefront {
class Client;
}
namespace rollback {
class PeerTable;
}

namespace online {

class CNetwork;

// The game sockets' words: the two ports and the virtual port, per mode.
inline constexpr uint16_t kGamePortFirst = 1122;
inline constexpr uint16_t kGamePortSecond = 1123;
inline constexpr uint32_t kGameVirtualPort = 3658;
inline constexpr uint16_t kGamePortFirstAlternate = 2122;
inline constexpr uint16_t kGamePortSecondAlternate = 2123;

// The room layer's share of channel 0 and of the connection update.
class NetRoomLayer : public RoomPackets {
 public:
  // The room's state word lies outside -2..0 (a room is up).
  virtual bool IsUp() = 0;
  // The request pump, unless the request mode word is 1 (mode 2 becomes 3
  // first).
  virtual void RequestPump() = 0;
  // The job worker: a finished job leaves the list and the next one starts.
  virtual void StepJobs() = 0;
  virtual void ConnectionStep() = 0;
  // The frame countdown the room layer sets falls by one when nonzero.
  virtual void StepCountdown() = 0;
  // The member queues' packets (queue 1): true when a member's queue took
  // it.
  virtual bool OnMemberQueuePacket(uint64_t sender, const uint8_t* data, size_t size) = 0;
};

// The channel's ping statistics as the menus show them.
struct NetPingStats {
  int64_t average_us = -1;
  int64_t jitter_us = -1;
  int32_t loss_percent = 0;
  int32_t no_answer = 0;
  bool host_lost = false;
};

class NetChannel : private SessionPackets, private RoomPackets, private TransferPackets, private PingPackets {
 public:
  // network (may be null: no storefront services are pumped and the checker
  // reads a stopped layer) is the network layer whose session manager and
  // status the update pumps; peers takes the reliable peer messages.
  NetChannel(storefront::Client& client, CNetwork* network, rollback::PeerTable& peers);
  ~NetChannel() override;
  NetChannel(const NetChannel&) = delete;
  NetChannel& operator=(const NetChannel&) = delete;

  // ---- the receive thread
  // Chooses the port word, opens the game sockets (their failure code is
  // returned) and starts the thread unless it already runs: 0, or -998 when
  // it could not be made.
  int32_t StartReceiveThread();
  // Closes the sockets and waits for the thread; nothing when none runs.
  void StopReceiveThread();
  bool receive_thread_running() const { return thread_.running(); }
  // What opens the game sockets: 0, or -1000 / -999 for the one that
  // failed. The storefront's peer-to-peer channel needs no socket of ours,
  // so by default nothing can fail.
  void set_socket_opener(std::function<int32_t(bool alternate)> opener) { socket_opener_ = std::move(opener); }
  void set_alternate_port(bool on) { alternate_port_ = on; }
  bool alternate_port() const { return alternate_port_; }
  // 1123, or 2123 in the alternate-port mode; never on the wire.
  uint16_t port_word() const { return port_word_; }

  // ---- who reads what (game thread, under the receive mutex)
  void AttachSession(SessionChannel* session);
  void AttachRoom(NetRoomLayer* room);
  // The attached session's state; 0 (idle, not linking) when none is.
  // Game thread.
  int32_t SessionLinkState();
  // The attached session begins a room battle's link (false with none).
  // Game thread.
  bool BeginRoomBattleLink(int32_t side, uint64_t opponent, uint32_t seed);

  // ---- the per-frame update
  void UpdateNetworkConnection();

  // ---- pings to the linked peer
  // Unless pings are stopped: the next ping to peer (a new peer clears the
  // table first), then the statistics step. 0.
  int32_t SendPing(uint64_t peer);
  // Pings are neither sent nor answered; a packet from the linked host
  // stands in for an answer.
  void NetPing_Stop();
  // Every record empty, the statistics back to their start, pings on.
  void ClearPingTable();
  NetPingStats ping_stats() const;

  // ---- the parts
  NetReceive& receive() { return receive_; }
  MsgStore& store() { return store_; }
  PeerPacketLink& link() { return link_; }
  CNetPacketQueue& queue2_out() { return queue2_out_; }
  CNetPacketQueue& queue2_in() { return queue2_in_; }
  NetBulkTransfer& bulk() { return bulk_; }
  NetConnCheck& connection_check() { return check_; }
  // The checker's last answer (0 while all is well).
  int32_t connection_error() const { return check_error_; }
  // The microsecond clock of the pings (the machine's steady clock unless
  // set).
  void set_clock(std::function<uint64_t()> now_us) { now_us_ = std::move(now_us); }

 private:
  // SessionPackets, forwarded to the attached session.
  void OnLinkRequest(const LinkRequest& packet) override;
  void OnLinkResponse(const LinkResponse& packet) override;
  void OnRelayBatch(const RelayBatch& batch) override;
  void OnRelayControl(const RelayControl& packet) override;
  void OnEndPacket(const EndPacket& packet) override;
  bool IsFromLinkedHost(uint64_t sender) override;
  // RoomPackets, forwarded to the attached room layer.
  void OnJoinRequest(const RoomJoinRequest& packet) override;
  void OnJoinResponse(const RoomJoinResponse& packet) override;
  void OnRoomSignal(uint64_t sender) override;
  void OnKeepAlive(uint64_t sender) override;
  void OnPacketFrom(uint64_t sender) override;
  // TransferPackets: queue 0 to the session, 1 to the room's members, 2 to
  // the queue-2 pair; bulk packets to the bulk transfer.
  void OnQueuePacket(uint64_t sender, const uint8_t* data, size_t size) override;
  void OnBulkPacket(uint64_t sender, const uint8_t* data, size_t size) override;
  // PingPackets.
  void OnPingReply(uint64_t sender, uint32_t sequence) override;
  void ClearNoAnswer() override;

  bool RoomIsUp();
  NetLayerStatus LayerStatus() const;
  uint64_t NowUs() const;

  storefront::Client& client_;
  CNetwork* network_;
  StorefrontPeerLink link_;
  MsgStore store_;
  CNetPacketQueue queue2_out_;
  CNetPacketQueue queue2_in_;
  NetBulkTransfer bulk_;
  NetConnCheck check_;
  int32_t check_error_ = 0;
  // Under the receive mutex.
  ChannelPingTable ping_;
  uint64_t ping_peer_ = 0;
  SessionChannel* session_ = nullptr;
  NetRoomLayer* room_ = nullptr;

  bool alternate_port_ = false;
  uint16_t port_word_ = kGamePortWord;
  std::function<int32_t(bool)> socket_opener_;
  std::function<uint64_t()> now_us_;
  // Last: made after every part it hands packets to, and stopped before
  // they go.
  NetReceive receive_;
  NetReceiveThreadControl thread_;
};

}  // namespace online
