// Public header of src/rollback (namespace rollback).
// The two-player peer-to-peer session (with up to 32 spectator links): the
// poll that reads the transport, turns link events into session events, rolls
// back on a misprediction, confirms frames and feeds the wait throttle.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rollback/endpoint.h"
#include "rollback/rollback.h"
#include "rollback/sync.h"
#include "rollback/transport.h"

namespace rollback {

// The smallest confirmed frame starts here (above any real frame).
constexpr int32_t kMinConfirmedStart = 0x0EFFFFFF;
constexpr int32_t kDefaultDisconnectTimeoutMs = 5000;
constexpr int32_t kDefaultDisconnectNotifyStartMs = 750;
constexpr int32_t kDefaultSyncTimeoutMs = 5000;

class Peer2PeerBackend : public Session, public Udp::Callbacks {
 public:
  Peer2PeerBackend(const SessionCallbacks& callbacks, const SessionEnvironment& environment, const char* game,
                   uint16_t local_port, int32_t input_size);
  ~Peer2PeerBackend() override;

  int32_t PollSession(bool timeout, int32_t reason) override;
  int32_t RegisterPlayer(const RollbackPlayer& player, int32_t* handle) override;
  int32_t SubmitLocalInput(int32_t handle, const void* bits, int32_t size) override;
  int32_t ReadFrameInputs(void* buffer, int32_t size, int32_t* disconnect_flags) override;
  int32_t EndFrame() override;
  int32_t DropPlayer(int32_t handle) override;
  int32_t SayLeaving() override;
  int32_t GetPeerStats(PeerStats* stats, int32_t handle) override;
  int32_t SetInputDelay(int32_t handle, int32_t frames) override;
  int32_t SetDropTimeout(int32_t ms) override;
  int32_t SetDropNoticeStart(int32_t ms) override;
  int32_t SetSyncTimeout(int32_t ms) override;
  bool IsSynchronizing() const override { return synchronizing_; }
  FrameWaitThrottle* frame_wait_throttle() override { return throttle_; }
  const TransportStats* transport_stats() const override { return &transport_stats_; }

  void DeliverMessage(uint64_t sender, const UdpProtocolMsg& msg, int32_t length) override;

  // The last frame whose inputs every player sent: a player who left stops
  // it at his last frame, where the players' battle ended.
  int32_t LastFrameOfEveryPlayer() const;

  // For tests and the next layers.
  Sync& sync() { return sync_; }
  UdpProtocol& endpoint(int32_t queue) { return endpoints_[static_cast<size_t>(queue)]; }

 private:
  void HandleEndpointEvent(const EndpointEvent& event, int32_t handle);
  void HandlePlayerEndpointEvent(const EndpointEvent& event, int32_t queue);
  void HandleSpectatorEndpointEvent(const EndpointEvent& event, int32_t index);
  void DisconnectPlayerQueue(int32_t queue, int32_t frame);
  void CheckInitialSync();
  int32_t Poll2Players(int32_t current_frame);
  void DropSpectator(int32_t index);
  // -1 for a bad handle; else the player queue.
  int32_t PlayerHandleToQueue(int32_t handle) const;
  void SendEvent(const SessionEvent& event);
  // Reports the checksums of newly confirmed frames and compares them with
  // what the peer reported.
  void ReportConfirmedChecksums(int32_t confirmed);
  void CompareChecksums(int32_t frame);

  // A reported frame of ours, with a copy of its state for the log should
  // the peer's report disagree.
  struct LocalSum {
    int32_t frame = kNullFrame;
    uint64_t checksum = 0;
    std::vector<uint8_t> state;
  };
  struct RemoteSum {
    int32_t frame = kNullFrame;
    uint64_t checksum = 0;
  };
  // Reports cover this many of the latest reported frames on each side: a
  // peer's report arrives a round trip later than ours is made.
  static constexpr size_t kKeptSums = 32;
  std::array<LocalSum, kKeptSums> local_sums_;
  std::array<RemoteSum, kKeptSums> remote_sums_;
  int32_t next_checksum_frame_ = kChecksumInterval;
  bool desynced_ = false;

  SessionCallbacks callbacks_;
  SessionEnvironment environment_;
  EndpointContext context_;
  FrameWaitThrottle own_throttle_;
  FrameWaitThrottle* throttle_ = nullptr;
  RollbackStats own_stats_;
  TransportStats transport_stats_;
  Sync sync_;
  Udp udp_;
  std::array<UdpProtocol, kMaxPlayers> endpoints_;
  std::array<UdpProtocol, kMaxSpectators> spectators_;
  int32_t num_spectators_ = 0;
  int32_t input_size_ = 0;
  bool synchronizing_ = true;
  int32_t num_players_ = kMaxPlayers;
  int32_t next_recommended_sleep_ = 0;
  int32_t next_spectator_frame_ = 0;
  int32_t disconnect_timeout_ = kDefaultDisconnectTimeoutMs;
  int32_t disconnect_notify_start_ = kDefaultDisconnectNotifyStartMs;
  int32_t sync_timeout_ = kDefaultSyncTimeoutMs;
  ConnectStatus local_connect_status_[kStatusEntries];
};

}  // namespace rollback
