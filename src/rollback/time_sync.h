// Public header of src/rollback (namespace rollback).
// Frame-advantage windows of one link: how far each side thinks the other is
// ahead, averaged over the last 40 inputs sent, turned into a number of wait
// frames for the machine that runs ahead.
#pragma once

#include <cstdint>

#include "rollback/frame_input.h"

namespace rollback {

constexpr int32_t kFrameWindowSize = 40;
constexpr int32_t kMinFrameAdvantage = 3;   // a smaller gap is left alone
constexpr int32_t kMaxFrameAdvantage = 9;
constexpr int32_t kRecommendationInterval = 240;  // frames between recommendations

class TimeSync {
 public:
  // Called for every local input sent while the link runs.
  void AdvanceFrame(const FrameInput& input, int32_t local_advantage, int32_t remote_advantage);
  // 0, or 3 to 9 wait frames when the peer sees this side further ahead.
  int32_t RecommendFrameWaitDuration() const;

 private:
  int32_t local_[kFrameWindowSize] = {};
  int32_t remote_[kFrameWindowSize] = {};
  // Kept for a later look at the inputs around a recommendation; unused now.
  FrameInput last_inputs_[10];
};

}  // namespace rollback
