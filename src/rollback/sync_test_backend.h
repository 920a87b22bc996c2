// Public header of src/rollback (namespace rollback).
// The self-test session: a determinism check that needs no peer. Every frame
// is saved as usual; every `check_distance` frames the session loads the last
// verified frame, steps forward again through the game's advance_frame with
// the inputs it recorded, and compares each re-simulated frame's checksum
// with the one saved the first time. A game that reads anything the saved
// state does not hold (a clock, a counter outside the state) shows here.
//
// Both players are local: SubmitLocalInput takes handle 0 (player 1) and 1
// (player 2); a frame's input is whatever was submitted since the last
// EndFrame. The first PollSession reports 1003 (running); inputs submitted
// before it are refused with 6, like any session before it runs.
//
// On the first mismatch the session stops checking and keeps the message
// (sync_error); EndFrame then answers kSyncError every time, so the caller
// ends in order instead of the process breaking into a debugger. When a log
// folder is set, the two states of a mismatched frame are written there
// through log_game_state as state-NNNN-original.log and state-NNNN-replay.log.
// The game's describe_mismatch, when given, names the differing fields: its
// lines follow the message in sync_error and go to state-NNNN-fields.txt.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "rollback/frame_input.h"
#include "rollback/rollback.h"
#include "rollback/sync.h"

namespace rollback {

// What EndFrame answers once the self-test found a mismatch.
constexpr int32_t kSyncError = 12;
constexpr int32_t kMaxCheckDistance = kMaxPredictionFrames;

class SyncTestBackend : public Session {
 public:
  SyncTestBackend(const SessionCallbacks& callbacks, const char* game, int32_t check_distance);
  ~SyncTestBackend() override;

  int32_t PollSession(bool timeout, int32_t reason) override;
  int32_t RegisterPlayer(const RollbackPlayer& player, int32_t* handle) override;
  int32_t SubmitLocalInput(int32_t handle, const void* bits, int32_t size) override;
  int32_t ReadFrameInputs(void* buffer, int32_t size, int32_t* disconnect_flags) override;
  int32_t EndFrame() override;
  bool IsSynchronizing() const override { return !running_; }
  // The self-test plays against itself: there is nobody to tell.
  int32_t SayLeaving() override { return kOk; }

  // Where mismatched states are written (empty: nowhere).
  void SetLogFolder(const std::string& folder) { log_folder_ = folder; }
  const std::string& sync_error() const { return sync_error_; }
  // Frames whose re-simulation was compared and matched.
  int32_t frames_verified() const { return frames_verified_; }
  int32_t check_distance() const { return check_distance_; }
  int32_t frame_count() const { return sync_.frame_count(); }

 private:
  struct SavedInfo {
    int32_t frame = 0;
    FrameInput input;
    std::unique_ptr<uint8_t[]> buffer;
    int32_t length = 0;
    int32_t checksum = 0;
  };
  const SavedFrame* LastSaved() const;
  void RaiseSyncError(const SavedInfo& info, const SavedFrame* replay, const std::string& message);

  SessionCallbacks callbacks_;
  Sync sync_;
  ConnectStatus connect_status_[kStatusEntries];
  int32_t check_distance_ = 1;
  int32_t last_verified_ = 0;
  bool rolling_back_ = false;
  bool running_ = false;
  std::string game_;
  FrameInput current_input_;
  FrameInput last_input_;
  std::deque<SavedInfo> saved_frames_;
  std::string log_folder_;
  std::string sync_error_;
  int32_t frames_verified_ = 0;
};

// A self-test session with check distance 1..kMaxCheckDistance; null when the
// distance is out of range.
std::unique_ptr<SyncTestBackend> StartSyncTestSession(const SessionCallbacks& callbacks, const char* game,
                                                      int32_t check_distance);

}  // namespace rollback
