/*
 * Asks a two-line question in a zooming window and gives the answer when the zoom back has ended.
 * Open takes the texts and starts the zoom, Update drives the states, and HandleInput, reached
 * only while choosing, records a decision in pending_; Update copies it to answer_ when the close
 * is complete. GiveWay skips that path and answers at once. Draw places the box by scale_, the
 * cursor by choice_ and the drawing order by layer_.
 */
#include "netmenu/net_result_window.h"

#include <algorithm>
#include <string>

#include "gfx/draw_list.h"
#include "netwidgets/list_cursor.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_style.h"

namespace netmenu {

namespace {

constexpr int32_t kWindowCueMove = 150;
constexpr int32_t kWindowCueDecide = 156;
constexpr int32_t kWindowCueCancel = 143;
// The window: 400 by 192 around the screen's centre; the guide line across
// the bottom of the screen.
constexpr int32_t kCentreX = 640;
constexpr int32_t kCentreY = 360;
constexpr int32_t kWindowW = 400;
constexpr int32_t kWindowH = 192;
constexpr int32_t kGuideY = 688;
constexpr int32_t kTitleY = 280;
constexpr int32_t kFirstLineY = 379;
constexpr int32_t kLineStep = 32;
constexpr int32_t kLabelX = 740;
constexpr int32_t kNumberX = 840;
constexpr int32_t kCountdownY = 339;
constexpr int32_t kHalfFontHeight = 12;
// The countdown pulses below this many frames.
constexpr int32_t kPulseBelow = 300;
constexpr uint32_t kGrey = 0xFF969696u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kWindowColour = 0x00101828u;

// Bytes other than 8 and 2 count as no direction, which also releases held_ for the next move.
int32_t WindowDirOf(uint8_t byte) { return byte == 8 ? -1 : byte == 2 ? 1 : 0; }

}  // namespace

void NetResultWindow::Clear() {
  cursor_.Finalize();
  texts_ = NetResultTexts();
  state_ = kClosed;
  answer_ = pending_ = kOpen;
  zoom_ = 0;
  zoom_state_ = kZoomClosed;
  scale_ = 0.0f;
  layer_ = kClosedLayer;
  choice_ = countdown_ = close_delay_ = held_ = 0;
}

void NetResultWindow::Open(const NetResultTexts& texts) {
  cursor_.Finalize();
  texts_ = texts;
  choice_ = countdown_ = close_delay_ = 0;
  held_ = 0;
  layer_ = kOpenLayer;
  answer_ = pending_ = kOpen;
  cursor_.SetKind(0);
  // A window still zooming keeps its size and grows on from there; only a fully closed one starts
  // at zero.
  if (zoom_state_ == kZoomClosed) {
    zoom_ = 0;
    scale_ = 0.0f;
  }
  zoom_state_ = kZoomOpening;
  state_ = kOpening;
}

void NetResultWindow::StepZoom() {
  const int32_t step = kZoomTarget / 10;
  if (zoom_state_ == kZoomOpening) {
    zoom_ += step;
    scale_ += 0.1f;
    if (zoom_ >= kZoomTarget) {
      zoom_ = kZoomTarget;
      scale_ = 1.0f;
      zoom_state_ = kZoomOpen;
    }
  } else if (zoom_state_ == kZoomClosing) {
    zoom_ -= step;
    scale_ -= 0.1f;
    // Tested below zero, not at it: from 100 in steps of 10 the tenth step gives 0 and the
    // eleventh closes, while opening needs ten.
    if (zoom_ < 0) {
      zoom_ = 0;
      scale_ = 0.0f;
      zoom_state_ = kZoomClosed;
    }
  }
}

void NetResultWindow::GiveWay() {
  // An answer already given is kept, and a closed window gets none.
  if (state_ == kClosed || state_ == kAnswered) return;
  choice_ = 1;
  pending_ = answer_ = kSecond;
  zoom_state_ = kZoomClosed;
  scale_ = 0.0f;
  state_ = kAnswered;
}

void NetResultWindow::StartClose() {
  if (zoom_state_ != kZoomClosed) {
    zoom_state_ = kZoomClosing;
    scale_ = 1.0f;
  }
}

void NetResultWindow::HandleInput(const scene::MenuInput& input) {
  StepZoom();
  --countdown_;
  // The time is checked before the buttons, so a decide on the very frame it runs out is ignored
  // and the second line stands.
  if (countdown_ <= 0) {
    countdown_ = 0;
    choice_ = 1;
    pending_ = kSecond;
    close_delay_ = kCloseDelayFrames;
    state_ = kTimedOut;
    sounds_.PlayNormal(kWindowCueDecide);
    return;
  }
  const int32_t dir = WindowDirOf(input.all.direction);
  // Changing straight from up to down counts as a new press too, while a held direction moves
  // once.
  if (dir != 0 && dir != held_) {
    // Two lines: up and down each go to the other one.
    choice_ = 1 - choice_;
    sounds_.PlayNormal(kWindowCueMove);
  }
  held_ = dir;
  if (input.all.decide) {
    pending_ = choice_ == 0 ? kFirst : kSecond;
    StartClose();
    sounds_.PlayNormal(kWindowCueDecide);
    state_ = kClosing;
  } else if (input.all.cancel) {
    pending_ = kSecond;
    StartClose();
    sounds_.PlayNormal(kWindowCueCancel);
    state_ = kClosing;
  }
}

bool NetResultWindow::Update(const scene::MenuInput& input) {
  if (state_ == kClosed || state_ == kAnswered) return false;
  cursor_.Update();
  switch (state_) {
    case kOpening:
      StepZoom();
      if (zoom_state_ == kZoomOpen) {
        countdown_ = kCountdownFrames;
        state_ = kChoosing;
      }
      break;
    case kChoosing: HandleInput(input); break;
    case kTimedOut:
      if (--close_delay_ <= 0) {
        StartClose();
        state_ = kClosing;
      }
      break;
    case kClosing:
      StepZoom();
      if (zoom_state_ == kZoomClosed) {
        // Published only now: answer() stays kOpen through the closing zoom, and Update still
        // returns true on this frame, false from the next.
        answer_ = pending_;
        state_ = kAnswered;
      }
      break;
    default: break;
  }
  return true;
}

uint32_t NetResultWindow::CountdownColour() const {
  if (countdown_ >= kPulseBelow) return 0;
  // Green and blue fall together from 248 to 0 every 32 frames over full red: at 299 the remainder
  // 11 gives 88, so 0xFFFF5858.
  const uint32_t c = static_cast<uint32_t>(countdown_ % 32) * 8;
  return 0xFFFF0000u | c << 8 | c;
}

void NetResultWindow::Draw() {
  if (state_ < kOpening || state_ > kClosing) return;
  const float s = scale_ < 0.0f ? 0.0f : scale_ > 1.0f ? 1.0f : scale_;
  const uint32_t alpha = static_cast<uint32_t>(s * 255.0f);
  // The fill's opacity stops at 230, so the window at full size stays slightly see-through:
  // 0xE6101828.
  const uint32_t fill = kWindowColour | std::min<uint32_t>(alpha, 230u) << 24;
  const int32_t w = static_cast<int32_t>(kWindowW * s);
  const int32_t h = static_cast<int32_t>(kWindowH * s);
  gfx::DrawColorQuad(nullptr, kCentreX - w / 2, kCentreY - h / 2, w, h, fill, fill, fill, fill, layer_, 1);
  if (text_ == nullptr) return;
  const int32_t text_layer = layer_ + 2;
  if (!texts_.guide.empty()) text_->DrawNetTextCentered(kCentreX, kGuideY, texts_.guide.c_str(), text_layer);
  // Only the box and the guide line are drawn while zooming; the other texts have fixed positions
  // that do not scale with the box.
  if (state_ != kChoosing && state_ != kTimedOut) return;
  netwidgets::CNetworkTextStyle style;
  if (state_ == kTimedOut) {
    style.MarkColour(kGrey);
  } else {
    style.MarkColour(kWhite);
  }
  style.Apply(*text_);
  text_->DrawNetTextCentered(kCentreX, kTitleY, texts_.title.c_str(), text_layer);
  for (int32_t k = 0; k < 2; ++k)
    text_->DrawNetTextCentered(kCentreX, kFirstLineY + kLineStep * k, texts_.lines[k].c_str(), text_layer);
  style.Restore(*text_);
  cursor_.x = kCentreX;
  cursor_.y = kFirstLineY + kLineStep * choice_ + kHalfFontHeight;
  cursor_.visible = 1;
  cursor_.priority = layer_ + 1;
  cursor_.SyncAnimations();
  cursor_.Render();
  if (state_ != kChoosing) return;
  text_->DrawNetworkText(kLabelX, kCountdownY, texts_.label.c_str(), text_layer);
  const uint32_t colour = CountdownColour();
  netwidgets::CNetworkTextStyle number;
  // Zero means the text's own colour, so the style is neither applied nor restored.
  if (colour != 0) {
    number.MarkColour(colour);
    number.Apply(*text_);
  }
  text_->DrawNumberText(kNumberX, kCountdownY, SecondsShown(), text_layer);
  if (colour != 0) number.Restore(*text_);
}

}  // namespace netmenu
