// Public header of src/netmenu (namespace netmenu): the header panel over
// a player's board: its caption line and page line on two notice bars and
// two movers the board reads (a slide of 0 to 100 and an alpha of 0 to
// 255, both over 7 frames), opened and closed together; and the rule of
// which message row the caption line shows. The bars are the board's (may
// be null: that part is left out). Game thread only.
#pragma once

#include <cstdint>

#include "netwidgets/movers.h"

namespace netwidgets {
class CNoticeBar;
}

namespace netmenu {

// The caption's message row: board kind 1 gives 41 .. 44 and kind 2 gives
// 46 .. 49 by the page flag (+1) and the alternative title (+2); any
// other kind 44.
int32_t BoardHeaderMessageRow(int32_t board_kind, bool page_flag, bool alternative_title);

class BoardHeaderPanel {
 public:
  enum State : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kClosing = 3, kClosed = 4 };
  static constexpr int32_t kFrames = 7;
  static constexpr int32_t kCaptionKind = 41;
  static constexpr int32_t kPageKind = 51;
  static constexpr int32_t kBarLayer = 2;

  BoardHeaderPanel(netwidgets::CNoticeBar* caption, netwidgets::CNoticeBar* page) : caption_(caption), page_(page) {}

  void Open();
  void Update();
  void BeginClose();
  void Clear();

  int32_t state() const { return state_; }
  int32_t slide() const { return open_.position; }
  int32_t alpha() const { return alpha_.position; }

 private:
  bool CaptionIs(int32_t bar_state) const;

  netwidgets::CNoticeBar* caption_;
  netwidgets::CNoticeBar* page_;
  netwidgets::CDestinationMover open_;
  netwidgets::CDestinationMover alpha_;
  int32_t state_ = kIdle;
};

}  // namespace netmenu
