#include "netmenu/net_board_layout.h"

#include <cmath>

namespace netmenu {

void BoardLayoutParts::Part::Open() {
  alpha.Clear();
  alpha.SetTarget(0.0f, 255.0f, kFadeFrames, 1.0f);
  close = false;
  state = kOpening;
}

void BoardLayoutParts::Part::Clear() {
  alpha.Clear();
  close = false;
  state = kIdle;
}

void BoardLayoutParts::Part::Update() {
  switch (state) {
    case kOpening:
      alpha.Update();
      if (alpha.IsStopped()) state = kShown;
      return;
    case kShown:
      if (!close) return;
      close = false;
      alpha.StartBack();
      state = kClosing;
      return;
    case kClosing:
      alpha.Update();
      if (alpha.IsStopped()) state = kClosed;
      return;
    default:
      return;
  }
}

int32_t BoardLayoutParts::Part::Alpha() const {
  const long a = std::lround(alpha.position);
  return static_cast<int32_t>(a < 0 ? 0 : a > 255 ? 255 : a);
}

void BoardLayoutParts::Clear() {
  mode_ = 0;
  state_ = kIdle;
  cursor_row_ = 0;
  cursor_moved_ = false;
  cursor_x_.Clear();
  cursor_y_.Clear();
  for (Part* p : {&cursor_, &index_, &sort_, &dots_, &strip_}) p->Clear();
}

void BoardLayoutParts::Open(int32_t mode, int32_t row) {
  Clear();
  mode_ = mode == 1 ? 1 : 0;
  cursor_row_ = row;
  cursor_x_.SetTargetInt(kCursorX, kCursorX, 1, 1.0f);
  cursor_y_.SetTargetInt(RowCentreY(row), RowCentreY(row), 1, 1.0f);
  for (Part* p : {&cursor_, &index_, &sort_, &strip_}) p->Open();
  if (HasDots()) dots_.Open();
  state_ = kOpening;
}

void BoardLayoutParts::SetCursorRow(int32_t row) {
  if (row == cursor_row_) return;
  cursor_row_ = row;
  cursor_moved_ = true;
}

void BoardLayoutParts::BeginClose() {
  if (state_ == kIdle || state_ == kClosed) return;
  for (Part* p : {&cursor_, &index_, &sort_, &strip_}) p->close = true;
  if (HasDots()) dots_.close = true;
  state_ = kClosing;
}

void BoardLayoutParts::UpdateParts() {
  index_.Update();
  sort_.Update();
  cursor_.Update();
  if (HasDots()) dots_.Update();
  strip_.Update();
  cursor_x_.Update();
  cursor_y_.Update();
}

void BoardLayoutParts::Update() {
  switch (state_) {
    case kOpening:
      UpdateParts();
      if (index_.Settled() && sort_.Settled() && cursor_.state == kShown && DotsSettled() && strip_.Settled())
        state_ = kShown;
      return;
    case kShown:
      UpdateParts();
      if (cursor_moved_) {
        cursor_y_.SetTarget(cursor_y_.position, static_cast<float>(RowCentreY(cursor_row_)), kSlideFrames, 0.0f);
        cursor_moved_ = false;
      }
      return;
    case kClosing:
      UpdateParts();
      if (index_.Settled() && sort_.Settled() && cursor_.state == kClosed && DotsSettled() && strip_.Settled())
        state_ = kClosed;
      return;
    default:
      return;
  }
}

int32_t BoardLayoutParts::CursorX() const { return static_cast<int32_t>(std::lround(cursor_x_.position)); }
int32_t BoardLayoutParts::CursorY() const { return static_cast<int32_t>(std::lround(cursor_y_.position)); }

}  // namespace netmenu
