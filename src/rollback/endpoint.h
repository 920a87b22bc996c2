// Public header of src/rollback (namespace rollback).
// One link to a peer: the five-round-trip handshake, then the stream of
// local inputs the peer has not acknowledged (bit-packed differences), quality
// reports for round trip and frame advantage, keep-alives, and the detection
// of interruptions and disconnections.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>

#include "rollback/frame_input.h"
#include "rollback/message.h"
#include "rollback/rollback.h"
#include "rollback/time_sync.h"

namespace rollback {

class Udp;

constexpr int32_t kNumSyncPackets = 5;
constexpr int32_t kSyncFirstRetryMs = 500;
constexpr int32_t kSyncRetryMs = 2000;
constexpr int32_t kRunningRetryMs = 200;
constexpr int32_t kKeepAliveMs = 200;
constexpr int32_t kQualityReportMs = 1000;
constexpr int32_t kStatsIntervalMs = 1000;
constexpr int32_t kShutdownTimerMs = 5000;
constexpr int32_t kMaxPendingOutput = 127;
constexpr int32_t kUdpHeaderBytes = 28;  // counted into the sent rate
// Messages waiting out the test latency; more are dropped (they are
// unreliable anyway, and inputs go out again with the next message).
constexpr size_t kSendQueueLength = 64;
// Events not yet drained by the session. An input message carrying more new
// frames than this leaves the rest for the next copy instead of overwriting.
constexpr size_t kMaxEndpointEvents = 256;
// A quality reply whose round trip is beyond this answers no report of ours.
constexpr int64_t kMaxRoundTripMs = 60000;

struct EndpointEvent {
  enum Type : int32_t {
    kUnknown = -1,
    kConnected = 0,
    kSynchronizing = 1,
    kSynchronized = 2,
    kInput = 3,
    kDisconnected = 4,
    kNetworkInterrupted = 5,
    kNetworkResumed = 6,
    kSetupMismatch = 7,   // count: the mask of digests that differ
    kChecksum = 8,        // frame and checksum the peer reported
  };
  Type type = kUnknown;
  FrameInput input;
  int32_t frame = 0;
  uint64_t checksum = 0;
  int32_t total = 0;
  int32_t count = 0;
  int32_t disconnect_timeout = 0;
};

// What an endpoint needs of its session: clock, random, test switches.
struct EndpointContext {
  const SessionEnvironment* environment = nullptr;
  int64_t Now() const { return environment->now_ms(); }
  uint32_t Random() const { return environment->random(); }
};

class UdpProtocol {
 public:
  enum State { kSyncing = 0, kRunning = 2, kDisconnected = 3 };

  UdpProtocol();
  ~UdpProtocol();

  // input_size: bytes of one input this link carries (what a peer must send).
  void Init(Udp* udp, const EndpointContext& context, int32_t queue, const char* ip, uint16_t port,
            uint64_t user_id, ConnectStatus* local_connect_status, int32_t input_size);
  bool IsInitialized() const { return udp_ != nullptr; }
  bool IsSynchronized() const { return state_ == kRunning; }
  bool IsRunning() const { return state_ == kRunning; }
  void Synchronize();
  // False when the frame was not queued: the link is not running, or the
  // peer has left this many frames unacknowledged (kMaxPendingOutput).
  bool SendInput(const FrameInput& input);
  void SendInputAck();
  // The last input frame the owner has room for: later frames are left
  // unread and unacknowledged, so the peer sends them again. A spectator
  // sets it from the frames it has not stepped yet, so that a burst (a late
  // handshake, a stall) waits at the host instead of overwriting its ring.
  void SetReceiveLimit(int32_t last_frame) { receive_limit_ = last_frame; }
  // A confirmed frame's state checksum for the peer to compare.
  void SendChecksum(int32_t frame, uint64_t checksum);
  void Disconnect();
  // This side leaves for good: a running peer is told so at once (three
  // copies, against loss) instead of finding out at its drop time-out.
  void SayLeaving();
  // Timers: handshake retries, resends, reports, keep-alives, time-outs.
  void OnLoopPoll();
  // A decoded message from this endpoint's peer. False when it was refused.
  bool OnMsg(const UdpProtocolMsg& msg, int32_t length);
  bool GetEvent(EndpointEvent* event);
  void SetLocalFrameNumber(int32_t frame);
  int32_t RecommendFrameDelay() const { return time_sync_.RecommendFrameWaitDuration(); }
  void GetNetworkStats(PeerStats* stats) const;
  bool GetPeerConnectStatus(int32_t id, int32_t* frame) const;

  void SetSyncTimeout(int32_t ms) { sync_timeout_ = ms; }
  void SetDisconnectTimeout(int32_t ms) { disconnect_timeout_ = ms; }
  void SetDisconnectNotifyStart(int32_t ms) { disconnect_notify_start_ = ms; }

  uint64_t user_id() const { return user_id_; }
  uint16_t magic() const { return magic_; }
  State state() const { return state_; }
  int32_t rejected_inputs() const { return rejected_inputs_; }
  int32_t send_queue_drops() const { return send_queue_drops_; }
  int32_t round_trip_ms() const { return round_trip_time_; }
  // What the peer sent, by message type (1 .. 9; 0 for any other), and
  // what of it this link refused; and where its handshake stands.
  int32_t received_of_type(int32_t type) const { return received_by_type_[TypeSlot(type)]; }
  int32_t refused_of_type(int32_t type) const { return refused_by_type_[TypeSlot(type)]; }
  int32_t sync_round_trips_left() const { return sync_round_trips_remaining_; }
  bool setup_matched() const { return setup_matched_; }
  uint16_t remote_magic() const { return remote_magic_; }

 private:
  struct QueueEntry {
    int64_t queue_time = 0;
    std::unique_ptr<UdpProtocolMsg> msg;
  };

  std::unique_ptr<UdpProtocolMsg> NewMsg(uint8_t type) const;
  void SendMsg(std::unique_ptr<UdpProtocolMsg> msg);
  void PumpSendQueue();
  // A new round trip draws a new number; a retry repeats the last one.
  void SendSyncRequest(bool new_round_trip);
  void SendPendingOutput();
  void QueueEvent(const EndpointEvent& event);
  void RemoveAckedInputs(int32_t ack_frame);

  bool TakeMsg(const UdpProtocolMsg& msg, int32_t length);
  bool OnSyncRequest(const UdpProtocolMsg& msg);
  bool OnSyncReply(const UdpProtocolMsg& msg);
  bool OnInput(const UdpProtocolMsg& msg);
  bool OnQualityReport(const UdpProtocolMsg& msg);
  bool OnQualityReply(const UdpProtocolMsg& msg);
  bool OnInputAck(const UdpProtocolMsg& msg);
  bool OnSetup(const UdpProtocolMsg& msg);
  void SendSetup();

  Udp* udp_ = nullptr;
  EndpointContext context_;
  uint64_t user_id_ = 0;
  char ip_[32] = {};
  uint16_t port_ = 0;
  uint16_t magic_ = 0;
  int32_t queue_ = -1;
  uint16_t remote_magic_ = 0;
  bool connected_ = false;
  int32_t input_size_ = 0;

  int32_t send_latency_ = 0;
  int32_t oop_percent_ = 0;
  int64_t oop_send_time_ = 0;
  std::unique_ptr<UdpProtocolMsg> oop_msg_;
  std::deque<QueueEntry> send_queue_;
  int32_t send_queue_drops_ = 0;

  int32_t round_trip_time_ = 0;
  // A quality reply has measured the round trip: before it the time above
  // is only the frame advantage's starting guess, and the stats say -1.
  bool round_trip_measured_ = false;
  int32_t packets_sent_ = 0;
  int64_t bytes_sent_ = 0;
  int32_t kbps_sent_ = 0;
  int64_t stats_start_time_ = 0;

  ConnectStatus* local_connect_status_ = nullptr;
  ConnectStatus peer_connect_status_[kStatusEntries];

  State state_ = kSyncing;
  int32_t sync_round_trips_remaining_ = 0;
  uint32_t sync_random_ = 0;
  int64_t last_quality_report_time_ = 0;
  int64_t last_network_stats_interval_ = 0;
  int64_t last_input_packet_recv_time_ = 0;

  int32_t local_frame_advantage_ = 0;
  int32_t remote_frame_advantage_ = 0;

  std::deque<FrameInput> pending_output_;
  FrameInput last_received_input_;
  FrameInput last_sent_input_;
  FrameInput last_acked_input_;
  int64_t last_send_time_ = 0;
  int64_t last_recv_time_ = 0;
  int64_t sync_start_time_ = 0;
  int32_t sync_timeout_ = 0;
  int64_t shutdown_timeout_ = 0;
  int32_t disconnect_timeout_ = 0;
  int32_t disconnect_notify_start_ = 0;
  bool disconnect_notify_sent_ = false;
  bool disconnect_event_sent_ = false;
  uint16_t next_send_seq_ = 0;
  uint16_t next_recv_seq_ = 0;
  int32_t rejected_inputs_ = 0;
  static int32_t TypeSlot(int32_t type) { return type >= 1 && type <= 9 ? type : 0; }
  int32_t received_by_type_[10] = {};
  int32_t refused_by_type_[10] = {};
  int32_t receive_limit_ = std::numeric_limits<int32_t>::max();
  // The handshake waits for the peer's set-up digests to match ours.
  bool setup_matched_ = false;
  bool setup_refused_ = false;

  TimeSync time_sync_;
  std::deque<EndpointEvent> event_queue_;
};

}  // namespace rollback
