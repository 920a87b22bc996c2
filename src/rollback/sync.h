// Public header of src/rollback (namespace rollback).
// The part of a session that owns time: the frame counter, the ring of saved
// states, one input queue per player with its prediction, and the rollback
// that reloads an earlier state and steps forward to the present again.
#pragma once

#include <cstdint>
#include <vector>

#include "rollback/frame_input.h"
#include "rollback/rollback.h"

namespace rollback {

constexpr int32_t kInputQueueLength = 128;
constexpr int32_t kMaxPredictionFrames = 15;
// The prediction limit plus the frame being simulated plus one spare: a
// rollback target is never older than the ring.
constexpr int32_t kSavedFrames = kMaxPredictionFrames + 2;

// One player's inputs by frame, with the prediction used while his real
// input has not arrived yet.
class PlayerInputQueue {
 public:
  void Init(int32_t id, int32_t input_size);
  // Adds the input of the player's frame input.frame (delay applied); on
  // return input.frame is the frame it landed on, or -1 when it was dropped.
  void AddInput(FrameInput& input);
  // The input of frame n: the real one when it arrived, else the prediction
  // (the last real input repeated). Returns whether it is the real one.
  bool GetInput(int32_t frame, FrameInput* out);
  void DiscardConfirmedFrames(int32_t frame);
  // Copies a kept real input of `frame`; false when it is not in the ring.
  bool GetConfirmedInput(int32_t frame, FrameInput* out) const;
  void ResetPrediction();
  void SetFrameDelay(int32_t frames) { frame_delay_ = frames; }

  int32_t first_incorrect_frame() const { return first_incorrect_frame_; }
  int32_t last_added_frame() const { return last_added_frame_; }
  int32_t length() const { return length_; }
  int32_t frame_delay() const { return frame_delay_; }
  // Inputs refused because taking them would have overrun the ring.
  int32_t overflow_drops() const { return overflow_drops_; }

 private:
  void AddDelayedInput(const FrameInput& input, int32_t frame);
  int32_t PreviousSlot(int32_t slot) const { return slot == 0 ? kInputQueueLength - 1 : slot - 1; }

  int32_t id_ = 0;
  int32_t head_ = 0;
  int32_t tail_ = 0;
  int32_t length_ = 0;
  bool first_frame_ = true;
  int32_t last_user_added_frame_ = kNullFrame;
  int32_t last_added_frame_ = kNullFrame;
  int32_t first_incorrect_frame_ = kNullFrame;
  int32_t last_frame_requested_ = kNullFrame;
  int32_t frame_delay_ = 0;
  int32_t overflow_drops_ = 0;
  FrameInput inputs_[kInputQueueLength];
  FrameInput prediction_;
};

struct SavedFrame {
  uint8_t* buffer = nullptr;
  int32_t length = 0;
  int32_t frame = kNullFrame;
  int32_t checksum = 0;
};

class Sync {
 public:
  struct Config {
    const SessionCallbacks* callbacks = nullptr;
    int32_t num_players = kMaxPlayers;
    int32_t input_size = 0;  // bytes per player
    int32_t prediction_frames = kMaxPredictionFrames;
    RollbackStats* stats = nullptr;
    const ConnectStatus* connect_status = nullptr;  // the owner's, one per player
  };

  ~Sync();
  void Init(const Config& config);

  void SaveCurrentFrame();
  void IncrementFrame();
  // False at the prediction threshold. On return input.frame is where it
  // landed (-1 when the frame delay dropped it).
  bool AddLocalInput(int32_t queue, FrameInput& input);
  void AddRemoteInput(int32_t queue, FrameInput& input);
  // Inputs of the current frame for every player (predicted where needed)
  // into `size` bytes; returns the mask of players past their disconnection.
  int32_t SynchronizeInputs(void* buffer, int32_t size);
  // Real inputs of `frame` (no prediction); false when a player's is gone.
  bool GetConfirmedInputs(void* buffer, int32_t size, int32_t frame, int32_t* mask) const;
  void SetLastConfirmedFrame(int32_t frame);
  void SetFrameDelay(int32_t queue, int32_t frames);
  // Loads a saved frame; false when it is not in the ring.
  bool LoadFrame(int32_t frame, int32_t reason);
  void AdjustSimulation(int32_t seek_to, int32_t reason);
  void CheckSimulation(int32_t reason);
  // The smallest first incorrect frame of all queues, or -1.
  int32_t FirstIncorrectFrame() const;

  bool InRollback() const { return rolling_back_; }
  int32_t frame_count() const { return frame_count_; }
  int32_t last_confirmed_frame() const { return last_confirmed_frame_; }
  PlayerInputQueue& queue(int32_t i) { return queues_[static_cast<size_t>(i)]; }
  const SavedFrame& saved(int32_t slot) const { return saved_[slot]; }

 private:
  Config config_;
  SavedFrame saved_[kSavedFrames];
  int32_t head_ = 0;
  bool rolling_back_ = false;
  int32_t last_confirmed_frame_ = kNullFrame;
  int32_t frame_count_ = 0;
  std::vector<PlayerInputQueue> queues_;
};

}  // namespace rollback
