/*
 * Runs one notice bar through a state machine that alternates it between the status notice and a
 * second one. Requests are latched flags: a state reads just those it handles, so one set at
 * another moment waits for a state that does. `Update` makes at most one state change a call, and
 * a frame that opens, closes or requeues the bar does not also step it. `Start` drops earlier
 * requests, so they must come after it.
 */
#include "netwidgets/net_room_notice.h"

namespace netwidgets {

void CRoomNoticeSequence::Clear() {
  state_ = kIdle;
  layer_ = 0;
  bar_.Clear();
  statusRequest_ = secondRequest_ = openRequest_ = closeRequest_ = finishRequest_ = false;
  secondSet_ = false;
}

void CRoomNoticeSequence::Start(bool second_set) {
  Clear();
  secondSet_ = second_set;
  layer_ = kRoomNoticeLayer;
  state_ = kWaiting;
}

void CRoomNoticeSequence::Update() {
  switch (state_) {
    case kWaiting:
      // A closed bar waits without being stepped.
      if (openRequest_) {
        openRequest_ = false;
        OpenBar(status_.StatusNoticeKind());
        state_ = kOpening;
      }
      return;
    case kOpening:
      bar_.Update();
      if (bar_.state() == CNoticeBar::kShown) state_ = kStatus;
      return;
    case kStatus:
      // A switch asked in the same frame as a close wins over it.
      if (secondRequest_) {
        secondRequest_ = false;
        bar_.QueueKind(SecondKind());
        state_ = kToSecond;
      } else if (closeRequest_) {
        closeRequest_ = false;
        bar_.Close();
        state_ = kClosing;
      } else if (finishRequest_) {
        // The flag stays set, and it is tested last, so a pending switch or close goes first.
        bar_.Close();
        state_ = kFinishing;
      } else {
        bar_.Update();
      }
      return;
    case kToSecond:
      bar_.Update();
      if (!bar_.kindQueued()) state_ = kSecond;
      return;
    case kSecond:
      if (statusRequest_) {
        statusRequest_ = false;
        if (closeRequest_) {
          // Going back and closing at once: the bar just closes.
          closeRequest_ = false;
          bar_.Close();
          // `kClosing` rather than `kClosingSecond`: it leads to `kWaiting`, so the next opening
          // shows the status notice.
          state_ = kClosing;
        } else {
          bar_.QueueKind(status_.StatusNoticeKind());
          state_ = kToStatus;
        }
      } else if (closeRequest_) {
        closeRequest_ = false;
        bar_.Close();
        // Leads to `kWaitingSecond`, which is how the sequence remembers to reopen with the second
        // notice.
        state_ = kClosingSecond;
      } else if (finishRequest_) {
        bar_.Close();
        state_ = kFinishing;
      } else {
        bar_.Update();
      }
      return;
    case kClosingSecond:
      bar_.Update();
      if (bar_.state() == CNoticeBar::kClosed) state_ = kWaitingSecond;
      return;
    case kWaitingSecond:
      if (openRequest_) {
        openRequest_ = false;
        OpenBar(SecondKind());
        // Unlike the first opening there is no wait for the bar to report itself shown, so
        // requests are read from the next frame on.
        state_ = kSecond;
      } else {
        bar_.Update();
      }
      return;
    case kToStatus:
      bar_.Update();
      if (!bar_.kindQueued()) state_ = kStatus;
      return;
    case kClosing:
      bar_.Update();
      if (bar_.state() == CNoticeBar::kClosed) state_ = kWaiting;
      return;
    case kFinishing:
      bar_.Update();
      if (bar_.state() == CNoticeBar::kClosed) state_ = kFinished;
      return;
    default:
      return;
  }
}

void CRoomNoticeSequence::Draw() {
  if (IsBusy()) bar_.Draw();
}

}  // namespace netwidgets
