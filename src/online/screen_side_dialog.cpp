/*
 * Runs a notice as a small state machine, stepped once per Update call. Open arms it, Update moves
 * the slide percent and the hold count, and Draw turns that percent into a left edge without
 * changing any state. Close and Clear cut in from outside: the first still slides out, the second
 * goes idle at once.
 */
#include "online/screen_side_dialog.h"

#include <algorithm>

#include "netwidgets/net_text.h"

namespace online {

int32_t ScreenSideHoldFrames(int32_t dialog_type) {
  if (dialog_type == 4 || dialog_type < 0 || dialog_type > 5) return -1;
  return 90;
}

// With a widest line of 200, percent 0 gives 1328, 50 gives 1196 and 100 gives 1064.
int32_t ScreenSideLineX(int32_t widest, int32_t percent) { return 1328 - (widest + 64) * percent / 100; }

void CScreenSideDialog::Open(int32_t top, const std::vector<std::string>& lines, int32_t hold_frames,
                             int32_t layer) {
  hold_frames_ = hold_frames;
  layer_ = layer;
  lines_ = lines;
  top_ = top;
  percent_ = 0;
  hold_count_ = 0;
  finished_ = false;
  state_ = kSlidingIn;
}

bool CScreenSideDialog::Update() {
  switch (state_) {
    case kSlidingIn:
      percent_ += 10;
      if (percent_ >= 100) {
        percent_ = 100;
        hold_count_ = 0;
        state_ = kHolding;
      }
      return true;
    case kHolding:
      // A negative hold is never counted, so the notice stays until another call ends it; a hold
      // of 0 ends on the first holding step.
      if (hold_frames_ >= 0 && ++hold_count_ >= hold_frames_) {
        percent_ = 100;
        state_ = kSlidingOut;
      }
      return true;
    case kSlidingOut:
      percent_ -= 10;
      if (percent_ <= 0) {
        percent_ = 0;
        // This last step still returns true; the next Update returns false.
        finished_ = true;
        state_ = kDone;
      }
      return true;
    default: return false;
  }
}

void CScreenSideDialog::Close() {
  percent_ = 100;
  state_ = kSlidingOut;
}

void CScreenSideDialog::Clear() {
  state_ = kIdle;
  percent_ = hold_count_ = hold_frames_ = 0;
  finished_ = false;
  lines_.clear();
  top_ = 0;
}

int32_t CScreenSideDialog::Draw(netwidgets::NetworkText* text) const {
  if (state_ < kSlidingIn || state_ > kSlidingOut || text == nullptr) return 0;
  int32_t widest = 0;
  for (const std::string& line : lines_) widest = std::max(widest, text->GetNetworkTextWidth(line.c_str()));
  const int32_t x = ScreenSideLineX(widest, percent_);
  for (size_t i = 0; i < lines_.size(); ++i) {
    text->DrawNetworkText(x, top_ + 50 + 32 * static_cast<int32_t>(i), lines_[i].c_str(), layer_ + 1);
  }
  return static_cast<int32_t>(lines_.size());
}

}  // namespace online
