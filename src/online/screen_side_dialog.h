// Public header of src/online (namespace online): the screen-side notice,
// the second presentation of the network screens' messages.
//
// A few lines of text slide in from the right edge of the 1280 x 720
// screen (10 frames), hold (90 frames, or until closed), and slide out
// again (10 frames), taking no input. The lines share one left edge; the
// widest decides how far the block slides in (at full slide it ends at x
// 1264). Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace netwidgets {
class NetworkText;
}

namespace online {

// The screen-side hold of a network dialog type: 90 frames, until closed
// (-1) for type 4 and any type outside 0 .. 5.
int32_t ScreenSideHoldFrames(int32_t dialog_type);
// Where the lines start at a slide of percent (0 outside the screen, 100
// in) for the widest line's width.
int32_t ScreenSideLineX(int32_t widest, int32_t percent);

class CScreenSideDialog {
 public:
  enum State : int32_t { kIdle = 0, kSlidingIn = 1, kHolding = 2, kSlidingOut = 3, kDone = 4 };
  virtual ~CScreenSideDialog() = default;
  void Open(int32_t top, const std::vector<std::string>& lines, int32_t hold_frames, int32_t layer);
  // True while sliding in, holding or sliding out.
  bool Update();
  // The slide-out from fully in (again, when already sliding out).
  void Close();
  void Clear();
  void set_layer(int32_t layer) { layer_ = layer; }
  // The lines (text may be null: nothing drawn), on the layer above the
  // notice's; their number.
  int32_t Draw(netwidgets::NetworkText* text) const;

  int32_t state() const { return state_; }
  int32_t percent() const { return percent_; }
  bool finished() const { return finished_; }
  int32_t layer() const { return layer_; }
  int32_t top() const { return top_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  int32_t state_ = kIdle;
  int32_t percent_ = 0;
  int32_t hold_count_ = 0;
  int32_t hold_frames_ = 0;
  bool finished_ = false;
  int32_t layer_ = 0;
  int32_t top_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace online
