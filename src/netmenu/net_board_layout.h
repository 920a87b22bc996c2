// Public header of src/netmenu (namespace netmenu): the parts of a board's
// frame that come and go with it (the index window, the sort window, the
// row cursor, the eight board dots and the title strip) and when the
// frame as a whole counts as open or closed.
//
// Each part fades in over 7 frames as the frame opens and out the same way
// once it is asked to close; a close asked while a part still fades in is
// taken once it is shown. The cursor stands at x 640 on the centre line of
// its row (60 r + 192): it starts there at once, and a row change slides
// it over 5 frames, but only once the frame is shown: a change asked
// while it opens waits for the first shown frame. The replay board
// (mode 1) has no board dots. Game thread only; it only counts frames.
#pragma once

#include <cstdint>

#include "netwidgets/movers.h"

namespace netmenu {

class BoardLayoutParts {
 public:
  enum State : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4 };
  static constexpr int32_t kFadeFrames = 7;
  static constexpr int32_t kSlideFrames = 5;
  static constexpr int32_t kCursorX = 640;
  static constexpr int32_t kDots = 8;
  static int32_t RowCentreY(int32_t row) { return 60 * row + 192; }

  // One fading part: 1 fading in, 2 shown, 3 fading out, 4 gone.
  struct Part {
    int32_t state = kIdle;
    bool close = false;
    netwidgets::CPosMover alpha;
    void Open();
    void Update();
    void Clear();
    bool Settled() const { return state == kShown || state == kClosed; }
    bool Drawn() const { return state >= kOpening && state <= kClosing; }
    int32_t Alpha() const;
  };

  // Mode 0 the ranking, 1 the replay board; the cursor on `row`.
  void Open(int32_t mode, int32_t row);
  void SetCursorRow(int32_t row);
  // Every part fades out; the frame is closed once all are gone.
  void BeginClose();
  void Update();
  void Clear();

  int32_t state() const { return state_; }
  int32_t mode() const { return mode_; }
  int32_t cursor_row() const { return cursor_row_; }
  bool cursor_moved() const { return cursor_moved_; }
  int32_t CursorX() const;
  int32_t CursorY() const;
  const Part& cursor() const { return cursor_; }
  const Part& index_window() const { return index_; }
  const Part& sort_window() const { return sort_; }
  const Part& dots() const { return dots_; }
  const Part& title_strip() const { return strip_; }
  bool HasDots() const { return mode_ == 0; }

 private:
  void UpdateParts();
  bool DotsSettled() const { return !HasDots() || dots_.Settled(); }

  int32_t mode_ = 0;
  int32_t state_ = kIdle;
  int32_t cursor_row_ = 0;
  bool cursor_moved_ = false;
  netwidgets::CPosMover cursor_x_, cursor_y_;
  Part cursor_, index_, sort_, dots_, strip_;
};

}  // namespace netmenu
