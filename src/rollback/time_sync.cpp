/*
 * Turns the frame advantages of both sides into a number of wait frames and spreads that number
 * over time. AdvanceFrame files each pair of advantages by frame number, and
 * RecommendFrameWaitDuration compares the averages of the two windows. FrameWaitThrottle takes a
 * count through Set; Tick then returns true whenever a wait frame is due.
 */
#include "rollback/time_sync.h"

#include <algorithm>

namespace rollback {

void TimeSync::AdvanceFrame(const FrameInput& input, int32_t local_advantage, int32_t remote_advantage) {
  if (input.frame < 0) return;
  last_inputs_[input.frame % 10] = input;
  local_[input.frame % kFrameWindowSize] = local_advantage;
  remote_[input.frame % kFrameWindowSize] = remote_advantage;
}

int32_t TimeSync::RecommendFrameWaitDuration() const {
  float local_sum = 0.0f;
  float remote_sum = 0.0f;
  for (int32_t i = 0; i < kFrameWindowSize; ++i) {
    local_sum += static_cast<float>(local_[i]);
    remote_sum += static_cast<float>(remote_[i]);
  }
  // Slots not yet written count as 0, which keeps both averages low until 40 frames are in.
  const float local_average = local_sum / static_cast<float>(kFrameWindowSize);
  const float remote_average = remote_sum / static_cast<float>(kFrameWindowSize);
  if (remote_average <= local_average) return 0;
  // The fraction is cut: averages of 9.9 and 4.0 give 5, and a difference of 2.9 falls below the
  // minimum.
  const int32_t gap = static_cast<int32_t>(remote_average - local_average);
  if (gap < kMinFrameAdvantage) return 0;
  return std::min(gap, kMaxFrameAdvantage);
}

void FrameWaitThrottle::Set(uint32_t frames) {
  // A lower value pulls the recommendation only halfway down: Set(0) after 8 gives 4, so four
  // waits with 240 / 4 = 60 idle ticks between them.
  if (frames < recommendation_) frames = (frames + recommendation_) / 2;
  recommendation_ = frames;
  if (frames == 1 || frames == 2) {
    // Too few to spread: one wait frame after two seconds.
    wait_frames_left_ = 1;
    interval_ = 0;
    countdown_ = 120;
  } else {
    wait_frames_left_ = static_cast<int32_t>(frames);
    interval_ = frames == 0 ? 0 : kRecommendationInterval / static_cast<int32_t>(frames);
    countdown_ = 0;
  }
}

bool FrameWaitThrottle::Tick() {
  if (wait_frames_left_ == 0) return false;
  if (countdown_ > 0) {
    --countdown_;
    return false;
  }
  --wait_frames_left_;
  if (wait_frames_left_ > 0) {
    countdown_ = interval_;
  } else if (recommendation_ < 2) {
    recommendation_ = 0;
    countdown_ = 0;
  } else {
    // The series decays: the next one has half as many wait frames.
    Set(0);
  }
  return true;
}

void FrameWaitThrottle::Reset() { *this = FrameWaitThrottle(); }

}  // namespace rollback
