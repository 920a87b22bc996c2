// Public header of src/rollback (namespace rollback).
// The spectator session: watches a host's battle over one link to the host
// (the host registered this machine as one of its spectator links). It
// receives the confirmed inputs of both players, frame by frame, and the
// game replays them; nothing is ever predicted, so nothing rolls back.
//
// Each frame: PollSession, then ReadFrameInputs: 0 with both players'
// inputs of the next frame, 4 while that frame has not arrived (the caller
// waits and tries again next frame), -1 when the host ran more than 64
// frames ahead and the frame is lost, 6 while the handshake runs. After the
// frame is simulated, EndFrame.
//
// The host passes on the state checksums the players report every
// kChecksumInterval confirmed frames; the spectator takes its own at the
// same frames (through save_game_state, as it reads the frame's inputs) and
// raises kEventDesync once, writing its state of that frame as the players
// do, at the first that differs: the battle it shows is no longer theirs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "rollback/endpoint.h"
#include "rollback/frame_input.h"
#include "rollback/rollback.h"
#include "rollback/transport.h"

namespace rollback {

constexpr int32_t kSpectatorFrameRing = 64;
// ReadFrameInputs: the next frame has not arrived yet.
constexpr int32_t kSpectatorFrameNotYet = kPredictionThreshold;

struct SpectatorHost {
  const char* ip_address = "";
  uint16_t port = 0;
  uint64_t user_id = 0;
};

class SpectatorBackend : public Session, public Udp::Callbacks {
 public:
  // input_size is one player's bytes; frames carry both players'.
  SpectatorBackend(const SessionCallbacks& callbacks, const SessionEnvironment& environment, const char* game,
                   int32_t input_size, const SpectatorHost& host);
  ~SpectatorBackend() override;

  int32_t PollSession(bool timeout, int32_t reason) override;
  int32_t RegisterPlayer(const RollbackPlayer&, int32_t*) override { return kNotSupported; }
  int32_t SubmitLocalInput(int32_t, const void*, int32_t) override { return kOk; }
  int32_t ReadFrameInputs(void* buffer, int32_t size, int32_t* disconnect_flags) override;
  int32_t EndFrame() override;
  int32_t SayLeaving() override;
  int32_t SetDropTimeout(int32_t ms) override;
  int32_t SetSyncTimeout(int32_t ms) override;
  bool IsSynchronizing() const override { return synchronizing_; }
  const TransportStats* transport_stats() const override { return &transport_stats_; }

  void DeliverMessage(uint64_t sender, const UdpProtocolMsg& msg, int32_t length) override;

  int32_t next_input_frame() const { return next_input_frame_; }
  // The next frame's inputs are here: ReadFrameInputs hands them out.
  bool NextFrameArrived() const {
    return !synchronizing_ && inputs_[next_input_frame_ % kSpectatorFrameRing].frame == next_input_frame_;
  }
  // Frames here in a row from the next one: how far the replay lags the
  // inputs the host has sent (at most the ring).
  int32_t FramesWaiting() const;
  UdpProtocol& host() { return host_; }

 private:
  void HandleHostEvents();
  void SendEvent(int32_t code, int32_t word1 = 0, int32_t word2 = 0);
  // Takes this machine's checksum of the state at the start of frame (the
  // frame's inputs about to be handed out) and compares it.
  void TakeChecksum(int32_t frame);
  void CompareChecksums(int32_t frame);

  struct Sum {
    int32_t frame = kNullFrame;
    uint64_t checksum = 0;
  };
  // The host's reports run ahead of the replay by at most the input ring.
  static constexpr size_t kKeptSums = kSpectatorFrameRing / kChecksumInterval + 2;
  std::array<Sum, kKeptSums> local_sums_;
  std::array<Sum, kKeptSums> remote_sums_;
  // The state of the latest frame checked here, kept for the log.
  std::vector<uint8_t> local_state_;
  int32_t local_state_frame_ = kNullFrame;
  bool desynced_ = false;

  SessionCallbacks callbacks_;
  SessionEnvironment environment_;
  EndpointContext context_;
  TransportStats transport_stats_;
  Udp udp_;
  UdpProtocol host_;
  ConnectStatus connect_status_[kStatusEntries];
  uint64_t host_id_ = 0;
  bool synchronizing_ = true;
  int32_t input_size_ = 0;
  int32_t num_players_ = kMaxPlayers;
  int32_t next_input_frame_ = 0;
  FrameInput inputs_[kSpectatorFrameRing];
};

// Null when the environment lacks its storefront, clock or random, or the
// input size is out of range.
std::unique_ptr<SpectatorBackend> StartSpectatorSession(const SessionCallbacks& callbacks,
                                                        const SessionEnvironment& environment, const char* game,
                                                        int32_t input_size, const SpectatorHost& host);

}  // namespace rollback
