/*
 * Moves a slide mover, an alpha mover and up to two notice bars as one unit. Open resets them and
 * starts them forward, Update steps them while the panel opens or closes, and BeginClose turns the
 * movers back. A phase ends once both movers and the caption bar have arrived; the page bar is
 * stepped along but its state is not waited for.
 */
#include "netmenu/net_board_header_panel.h"

#include "netwidgets/net_notice_bar.h"

namespace netmenu {

int32_t BoardHeaderMessageRow(int32_t board_kind, bool page_flag, bool alternative_title) {
  // Without the alternative title the base drops by 2: kind 1 with neither flag gives 43 - 2 = 41,
  // with both 43 + 1 = 44.
  const int32_t base = (page_flag ? 1 : 0) - (alternative_title ? 0 : 2);
  switch (board_kind) {
    case 1: return base + 43;
    case 2: return base + 48;
    default: return 44;
  }
}

void BoardHeaderPanel::Clear() {
  state_ = kIdle;
  open_.Clear();
  alpha_.Clear();
  if (caption_ != nullptr) caption_->Clear();
  if (page_ != nullptr) page_->Clear();
}

void BoardHeaderPanel::Open() {
  Clear();
  open_.Start(0, 100, kFrames);
  alpha_.Start(0, 255, kFrames);
  if (caption_ != nullptr) caption_->Open(kCaptionKind, kBarLayer, true, 3);
  if (page_ != nullptr) page_->Open(kPageKind, kBarLayer, false, 1);
  state_ = kOpening;
}

void BoardHeaderPanel::BeginClose() {
  open_.StartBack();
  alpha_.StartBack();
  if (caption_ != nullptr) caption_->Close();
  state_ = kClosing;
}

bool BoardHeaderPanel::CaptionIs(int32_t bar_state) const {
  // Without a caption bar there is nothing to wait for.
  return caption_ == nullptr || caption_->state() == bar_state;
}

void BoardHeaderPanel::Update() {
  // While shown, nothing is stepped, the bars included, until BeginClose changes the state.
  if (state_ != kOpening && state_ != kClosing) return;
  open_.Update();
  alpha_.Update();
  if (caption_ != nullptr) caption_->Update();
  if (page_ != nullptr) page_->Update();
  using Mover = netwidgets::CDestinationMover;
  if (state_ == kOpening) {
    if (open_.state == Mover::kShown && alpha_.state == Mover::kShown && CaptionIs(netwidgets::CNoticeBar::kShown))
      state_ = kShown;
    return;
  }
  // Closed only once the caption has slid out, whatever the movers did.
  if (open_.state == Mover::kHidden && alpha_.state == Mover::kHidden && CaptionIs(netwidgets::CNoticeBar::kClosed))
    state_ = kClosed;
}

}  // namespace netmenu
