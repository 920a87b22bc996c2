/*
 * Turns late or wrongly guessed inputs into a corrected simulation. AddInput shifts each input by
 * the frame delay and stores it; GetInput hands it out, or starts a prediction that
 * AddDelayedInput checks as real inputs arrive. CheckSimulation takes the earliest mismatch of all
 * queues, and AdjustSimulation loads that frame's state, clears the predictions and has the game
 * step back to the present. Those steps must reach IncrementFrame, as nothing else here moves the
 * counter ahead. The pointers in Config are borrowed and must outlive the Sync.
 */
#include "rollback/sync.h"

#include <algorithm>
#include <cstring>

namespace rollback {

// Resets everything, the frame delay included, so SetFrameDelay has to come after this.
void PlayerInputQueue::Init(int32_t id, int32_t input_size) {
  *this = PlayerInputQueue();
  id_ = id;
  for (FrameInput& input : inputs_) input.size = input_size;
  prediction_.size = input_size;
}

void PlayerInputQueue::ResetPrediction() {
  prediction_.frame = kNullFrame;
  first_incorrect_frame_ = kNullFrame;
  last_frame_requested_ = kNullFrame;
}

// Stored frames stay consecutive because gaps are filled. With delay 2 the first input, frame 0,
// has target 2: empty inputs take frames 0 and 1 and it lands on 2. If the delay then drops to 0,
// frame 1 meets expected 3 and is dropped.
void PlayerInputQueue::AddInput(FrameInput& input) {
  last_user_added_frame_ = input.frame;
  const int32_t expected = first_frame_ ? 0 : inputs_[PreviousSlot(head_)].frame + 1;
  const int64_t target = static_cast<int64_t>(input.frame) + frame_delay_;
  if (expected > target) {
    // The delay was lowered: this frame is already taken.
    input.frame = kNullFrame;
    return;
  }
  // A frame far ahead would wrap the ring over inputs still needed for
  // prediction checks; refuse it rather than overwrite them.
  if (length_ + (target - expected + 1) > kInputQueueLength - 1) {
    ++overflow_drops_;
    input.frame = kNullFrame;
    return;
  }
  // The delay was raised (or this is the first input): repeat the previous
  // input over the gap. Before any input that is the empty initial one.
  for (int32_t frame = expected; frame < target; ++frame) {
    const FrameInput filler = inputs_[PreviousSlot(head_)];
    AddDelayedInput(filler, frame);
  }
  AddDelayedInput(input, static_cast<int32_t>(target));
  input.frame = static_cast<int32_t>(target);
}

void PlayerInputQueue::AddDelayedInput(const FrameInput& input, int32_t frame) {
  inputs_[head_] = input;
  inputs_[head_].frame = frame;
  head_ = (head_ + 1) % kInputQueueLength;
  ++length_;
  first_frame_ = false;
  last_added_frame_ = frame;
  // prediction_.frame is the next frame to check. With 11 to 13 predicted, matching inputs move it
  // from 11 to 13, and a matching 13 ends the prediction. If 12 differs, 12 is recorded and the
  // prediction stays on until ResetPrediction, so a later mismatch cannot replace the earliest.
  if (prediction_.frame != kNullFrame) {
    if (first_incorrect_frame_ == kNullFrame && !prediction_.Equal(input)) {
      first_incorrect_frame_ = frame;
    }
    if (prediction_.frame == last_frame_requested_ && first_incorrect_frame_ == kNullFrame) {
      prediction_.frame = kNullFrame;  // caught up: the real inputs take over
    } else {
      ++prediction_.frame;
    }
  }
}

bool PlayerInputQueue::GetInput(int32_t frame, FrameInput* out) {
  last_frame_requested_ = frame;
  // A running prediction answers every request, even for frames whose real input has arrived
  // since.
  if (prediction_.frame == kNullFrame) {
    const int64_t offset = static_cast<int64_t>(frame) - inputs_[tail_].frame;
    if (length_ > 0 && offset >= 0 && offset < length_) {
      *out = inputs_[(tail_ + offset) % kInputQueueLength];
      return true;
    }
    if (frame == 0 || last_added_frame_ == kNullFrame) {
      const int32_t size = prediction_.size;
      prediction_ = FrameInput();
      prediction_.size = size;
    } else {
      prediction_ = inputs_[PreviousSlot(head_)];
    }
    // The copy carries the last real input's frame, so after real input 10 checking starts at 11.
    ++prediction_.frame;
  }
  *out = prediction_;
  out->frame = frame;
  return false;
}

bool PlayerInputQueue::GetConfirmedInput(int32_t frame, FrameInput* out) const {
  if (frame < 0) return false;
  // Frames start at 0 in slot 0 without gaps, so frame 130 sits in slot 2. Discarding only moves
  // the tail: an input stays readable here until the frame 128 later overwrites it.
  const FrameInput& slot = inputs_[frame % kInputQueueLength];
  if (slot.frame != frame) return false;
  *out = slot;
  return true;
}

void PlayerInputQueue::DiscardConfirmedFrames(int32_t frame) {
  if (last_frame_requested_ != kNullFrame) frame = std::min(frame, last_frame_requested_);
  if (frame >= last_added_frame_) {
    tail_ = head_;
    length_ = 0;
    return;
  }
  if (length_ == 0) return;
  const int64_t offset = static_cast<int64_t>(frame) - inputs_[tail_].frame + 1;
  if (offset <= 0) return;
  const int32_t drop = static_cast<int32_t>(std::min<int64_t>(offset, length_));
  tail_ = (tail_ + drop) % kInputQueueLength;
  length_ -= drop;
}

Sync::~Sync() {
  if (!config_.callbacks || !config_.callbacks->free_buffer) return;
  for (SavedFrame& slot : saved_) {
    config_.callbacks->free_buffer(slot.buffer);
    slot.buffer = nullptr;
  }
}

void Sync::Init(const Config& config) {
  config_ = config;
  frame_count_ = 0;
  rolling_back_ = false;
  queues_.assign(static_cast<size_t>(config.num_players), PlayerInputQueue());
  for (int32_t i = 0; i < config.num_players; ++i) queues_[static_cast<size_t>(i)].Init(i, config.input_size);
}

void Sync::SaveCurrentFrame() {
  SavedFrame& slot = saved_[head_];
  if (slot.buffer && config_.callbacks->free_buffer) config_.callbacks->free_buffer(slot.buffer);
  slot = SavedFrame();
  slot.frame = frame_count_;
  if (config_.callbacks->save_game_state) {
    config_.callbacks->save_game_state(&slot.buffer, &slot.length, &slot.checksum, frame_count_);
  }
  head_ = (head_ + 1) % kSavedFrames;
}

void Sync::IncrementFrame() {
  ++frame_count_;
  SaveCurrentFrame();
}

bool Sync::AddLocalInput(int32_t queue, FrameInput& input) {
  // The first test lets the opening frames through while last_confirmed_frame_ is still -1: at
  // frame 14 with limit 15 the difference is already 15. Later, frame 20 is refused with 5
  // confirmed and accepted with 6.
  if (frame_count_ >= config_.prediction_frames &&
      frame_count_ - last_confirmed_frame_ >= config_.prediction_frames) {
    return false;
  }
  if (frame_count_ == 0) SaveCurrentFrame();
  input.frame = frame_count_;
  queues_[static_cast<size_t>(queue)].AddInput(input);
  return true;
}

void Sync::AddRemoteInput(int32_t queue, FrameInput& input) { queues_[static_cast<size_t>(queue)].AddInput(input); }

int32_t Sync::SynchronizeInputs(void* buffer, int32_t size) {
  std::memset(buffer, 0, static_cast<size_t>(std::max(size, 0)));
  int32_t mask = 0;
  for (int32_t i = 0; i < config_.num_players; ++i) {
    const ConnectStatus& status = config_.connect_status[i];
    FrameInput input;
    // A player past his last frame keeps the zero bytes from the memset: index 1, gone after frame
    // 100, gives mask 2 at frame 101.
    if (status.disconnected() && frame_count_ > status.last_frame()) {
      mask |= 1 << i;
      continue;
    }
    queues_[static_cast<size_t>(i)].GetInput(frame_count_, &input);
    const int32_t offset = i * config_.input_size;
    const int32_t n = std::min(config_.input_size, size - offset);
    if (n > 0) std::memcpy(static_cast<uint8_t*>(buffer) + offset, input.bits, static_cast<size_t>(n));
  }
  return mask;
}

// On false the buffer and mask may be partly filled, so they count only on true.
bool Sync::GetConfirmedInputs(void* buffer, int32_t size, int32_t frame, int32_t* mask) const {
  std::memset(buffer, 0, static_cast<size_t>(std::max(size, 0)));
  *mask = 0;
  for (int32_t i = 0; i < config_.num_players; ++i) {
    const ConnectStatus& status = config_.connect_status[i];
    if (status.disconnected() && frame > status.last_frame()) {
      *mask |= 1 << i;
      continue;
    }
    FrameInput input;
    if (!queues_[static_cast<size_t>(i)].GetConfirmedInput(frame, &input)) return false;
    const int32_t offset = i * config_.input_size;
    const int32_t n = std::min(config_.input_size, size - offset);
    if (n > 0) std::memcpy(static_cast<uint8_t*>(buffer) + offset, input.bits, static_cast<size_t>(n));
  }
  return true;
}

void Sync::SetLastConfirmedFrame(int32_t frame) {
  last_confirmed_frame_ = frame;
  if (frame > 0) {
    // The confirmed frame itself is kept: with 50 confirmed, inputs up to 49 may go.
    for (PlayerInputQueue& q : queues_) q.DiscardConfirmedFrames(frame - 1);
  }
}

void Sync::SetFrameDelay(int32_t queue, int32_t frames) { queues_[static_cast<size_t>(queue)].SetFrameDelay(frames); }

bool Sync::LoadFrame(int32_t frame, int32_t reason) {
  if (frame == frame_count_) return true;
  for (int32_t i = 0; i < kSavedFrames; ++i) {
    const SavedFrame& slot = saved_[i];
    if (slot.frame != frame) continue;
    if (config_.callbacks->load_game_state) {
      config_.callbacks->load_game_state(slot.buffer, slot.length, frame_count_ - slot.frame, reason);
    }
    frame_count_ = slot.frame;
    // Saves made while stepping forward again then overwrite the slots of the replayed frames.
    head_ = (i + 1) % kSavedFrames;
    return true;
  }
  return false;
}

void Sync::AdjustSimulation(int32_t seek_to, int32_t reason) {
  const int32_t frame_count = frame_count_;
  if (seek_to > frame_count) return;
  rolling_back_ = true;
  // A frame older than the ring cannot be loaded; stepping on from the
  // present would only hide the fault, so nothing is re-simulated.
  if (!LoadFrame(seek_to, reason)) {
    rolling_back_ = false;
    return;
  }
  // Without the reset GetInput would repeat the wrong guesses during the replay, and
  // CheckSimulation would find the same frame again.
  for (PlayerInputQueue& q : queues_) q.ResetPrediction();
  const int32_t count = frame_count - seek_to;
  // From 20 back to 17 this makes three calls, for frames 17, 18 and 19.
  for (int32_t i = 0; i < count; ++i) {
    if (config_.callbacks->advance_frame) config_.callbacks->advance_frame(0);
  }
  if (config_.stats) config_.stats->Add(count);
  if (config_.callbacks->rollback_finished) config_.callbacks->rollback_finished();
  rolling_back_ = false;
}

int32_t Sync::FirstIncorrectFrame() const {
  int32_t first = kNullFrame;
  for (const PlayerInputQueue& q : queues_) {
    const int32_t f = q.first_incorrect_frame();
    if (f != kNullFrame && (first == kNullFrame || f < first)) first = f;
  }
  return first;
}

void Sync::CheckSimulation(int32_t reason) {
  const int32_t first = FirstIncorrectFrame();
  if (first != kNullFrame) AdjustSimulation(first, reason);
}

void RollbackStats::Add(int32_t frames) {
  total += frames;
  rollbacks += 1;
}

void RollbackStats::UpdateAverage() {
  if (rollbacks > 0) average = total / rollbacks;
}

void RollbackStats::WindowTick() {
  UpdateAverage();
  const int32_t before = tick;
  ++tick;
  // Folds the past into one rollback of average length, so newer ones weigh more: 10 rollbacks
  // totalling 45 frames become 1 of 4, the division dropping the remainder.
  if (before % 60 == 0 && rollbacks > 0) {
    rollbacks = 1;
    total = average;
  }
}

void RollbackStats::Restart() {
  if (rollbacks > 0) {
    rollbacks = 1;
    total = average;
  }
}

void RollbackStats::Reset() { *this = RollbackStats(); }

}  // namespace rollback
