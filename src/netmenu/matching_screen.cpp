/*
 * Runs the matching screen: two player cards around a VS mark, a question and a wait display.
 * Update opens the VS and confirm windows, then asks; an accept leads to waiting, a refusal to
 * closing and a final result, and Withdraw leads from waiting back to the question. BuildDrawData
 * gathers the current values into drawData_, which the ready marks and the drawing read. A notice
 * bar lent by the caller is held either by the screen or by the confirm window, and whichever
 * holds it updates and draws it.
 */
#include "netmenu/matching_screen.h"

#include <algorithm>
#include <cstdio>

#include "gfx/draw_list.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"

namespace netmenu {

namespace {

constexpr float kSlidePower = 0.9f;
constexpr float kAlphaPower = 1.0f;
constexpr int32_t kVsCellSize = 32;
constexpr int32_t kVsRows = 11;
constexpr int32_t kCardWidth = 400;
constexpr int32_t kCardHeight = 160;
constexpr int32_t kCardTop = 263;

// An empty size draws nothing, so a window at the very start of its opening needs no test of its
// own.
void Quad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t layer) {
  if (w <= 0 || h <= 0) return;
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, layer, 1);
}

// Alpha is clamped before the shift so that it cannot spill into other bits, and a high byte in
// rgb is dropped: 0x101828 with alpha 300 gives 0xFF101828.
uint32_t WithAlpha(uint32_t rgb, int32_t alpha) {
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  return (a << 24) | (rgb & 0xFFFFFFu);
}

int32_t MoverValue(const netwidgets::CPosMoverBase& m) { return static_cast<int32_t>(m.position); }

bool MoversStopped(const netwidgets::CPosMoverBase& a, const netwidgets::CPosMoverBase& b) {
  return a.IsStopped() && b.IsStopped();
}

}  // namespace

// Negative numbers share strip 0 and 90 is moved to 31; 12 stays 12. There is no upper limit here,
// so other large numbers pass through unchanged.
int32_t MatchBannerStrip(int32_t banner) {
  if (banner < 0) return 0;
  if (banner == 90) return 31;
  return banner;
}

// Kinds 1 to 5 move down by one, so 3 gives 2, while 6 stays 6. Level 5 takes everything else,
// including the 0 that a reset screen starts with.
int32_t MatchStatusLevel(int32_t status_kind) {
  if (status_kind >= 1 && status_kind <= 5) return status_kind - 1;
  if (status_kind == 6) return 6;
  return 5;
}

// Follows the same pattern as MatchStatusLevel, with one more case: -1 gives 7, while 0 still
// falls to 5.
int32_t MatchGradeIconKind(int32_t grade) {
  if (grade >= 1 && grade <= 5) return grade - 1;
  if (grade == 6) return 6;
  if (grade == -1) return 7;
  return 5;
}

// ---- the mover pair

void MatchingMoverPair::Open(int32_t px, int32_t py, int32_t cell_size, int32_t row_count) {
  // Both movers are cleared first, so a reopened window starts from the beginning and not from
  // where the last closing stopped.
  slide.Clear();
  alpha.Clear();
  x = px;
  y = py;
  cellSize = cell_size;
  rows = row_count;
  slide.SetTargetInt(0, 100, kMatchMoverFrames, kSlidePower);
  alpha.SetTargetInt(0, 255, kMatchMoverFrames, kAlphaPower);
  state = kOpening;
}

// Opening and closing share this step. The state changes only when both movers have stopped, so
// the slower of the two decides.
void MatchingMoverPair::Update() {
  if (state != kOpening && state != kClosing) return;
  slide.Update();
  alpha.Update();
  if (MoversStopped(slide, alpha)) state = state == kOpening ? kOpen : kClosed;
}

// Position and size are kept, because the window is still drawn while it closes; Clear is what
// zeroes them.
void MatchingMoverPair::Close() {
  slide.StartBack();
  alpha.StartBack();
  state = kClosing;
}

void MatchingMoverPair::Clear() {
  state = kIdle;
  slide.Clear();
  alpha.Clear();
  x = y = cellSize = rows = 0;
}

// Called once per update of the open VS window, so frames counts the updates since the side became
// ready. State 0 ignores the call.
void MatchingReadyMark::Play(bool ready) {
  if (state == 0) return;
  if (!ready) {
    // A withdrawn accept takes the mark back to its rest.
    state = 1;
    frames = 0;
    return;
  }
  state = 2;
  ++frames;
}

// ---- the VS window

void MatchingVsWindow::Clear() {
  for (MatchingReadyMark& m : marks) m.Stop();
  movers.Clear();
  state = kIdle;
  roomKind = 0;
  closeRequest = false;
}

// Returns true while the window is opening, open or closing. The ready flags come from the record
// that BuildDrawData filled last.
bool MatchingVsWindow::Update(const MatchPairRecord& draw) {
  switch (state) {
    case kOpening:
      movers.Update();
      if (movers.state == MatchingMoverPair::kOpen) state = kOpen;
      return true;
    case kOpen:
      // A close request is looked at only here, so one made during the opening waits until the
      // window is fully open. The marks stop advancing from this update on.
      if (closeRequest) {
        movers.Close();
        state = kClosing;
        return true;
      }
      movers.Update();
      marks[0].Play(draw.player1.a != 0);
      marks[1].Play(draw.player2.a != 0);
      return true;
    case kClosing:
      movers.Update();
      if (movers.state == MatchingMoverPair::kClosed) state = kClosed;
      return true;
    default: return false;
  }
}

// ---- the confirm window

void MatchingConfirmWindow::Clear() {
  // Leaves mode, closing and both notice bar pointers alone, so the screen can still take a lent
  // bar back after a Clear.
  state = kIdle;
  answer = pendingAnswer = 0;
  cursor = netwidgets::CListCursor();
  slide.Clear();
  alpha.Clear();
  fade = 0;
  closeRequest = false;
  delaySteps = 0;
}

void MatchingConfirmWindow::Reset() {
  Clear();
  ownNoticeBar.Clear();
  // With closing at 1 a decision slides the window out before its answer shows; at 0 the answer
  // shows at once and the window stays.
  closing = 1;
}

void MatchingConfirmWindow::Open(int32_t window_mode, netwidgets::CNoticeBar* bar) {
  Reset();
  borrowedNoticeBar = bar;
  // noticeBar is the bar in use, lent or own. Close and Update compare it with borrowedNoticeBar
  // to tell whose it is.
  noticeBar = bar != nullptr ? bar : &ownNoticeBar;
  mode = window_mode;
  answer = pendingAnswer = kNoAnswer;
  cursor.Init(netwidgets::CListCursor::kVertical);
  cursor.SetRow(0);
  // The slide value is added to the y of the drawn choices, so 720 stands for a full screen height
  // below their place and 0 for the place itself.
  slide.SetTargetInt(720, 0, kMatchMoverFrames, kSlidePower);
  alpha.SetTargetInt(0, 255, kMatchMoverFrames, kAlphaPower);
  // A bar already on screen only changes its words: the player sees no
  // second opening.
  if (noticeBar->isOpen()) {
    noticeBar->ChangeKind(kMatchNoticeQuestion, noticeBar->layer());
  } else {
    noticeBar->Open(kMatchNoticeQuestion, noticeBar->layer(), true, 3);
  }
  state = kOpening;
}

void MatchingConfirmWindow::Close() {
  slide.StartBack();
  alpha.StartBack();
  // A lent bar stays with its owner, which goes on showing it; the own one
  // closes with the window.
  if (noticeBar != nullptr && noticeBar != borrowedNoticeBar) noticeBar->Close();
  state = kClosing;
}

// Returns true while there is nothing to read yet. False means that answer holds the player's
// choice, or that the window is idle; MatchingScreen::Update looks at answer only then.
bool MatchingConfirmWindow::Update(bool allow_second, const scene::MenuInput& input, netwidgets::MenuSounds& sounds) {
  if (noticeBar != nullptr && (state == kOpening || state == kAsking || state == kFinished || state == kClosing))
    noticeBar->Update();
  switch (state) {
    case kOpening: {
      slide.Update();
      alpha.Update();
      fade = fade < kMatchFadeMax ? std::min(fade + kMatchFadeStep, kMatchFadeMax) : kMatchFadeMax;
      // A bar that is not opening any more (shown, or never to be shown)
      // lets the question begin.
      const bool bar_ready = noticeBar == nullptr || noticeBar->state() != netwidgets::CNoticeBar::kOpening;
      if (MoversStopped(slide, alpha) && bar_ready) state = kAsking;
      return true;
    }
    case kAsking: {
      // Without the second choice the cursor is pinned to row 0, so a decide press can only mean
      // the first one.
      if (allow_second) {
        cursor.Update(2, 2, netwidgets::ListCursorInput::FromMenuPad(input.all), sounds);
      } else {
        cursor.SetRow(0);
      }
      // Keeps a net count from 0 at each opening, with no limit here: entering 6, 6 and 4 leaves
      // 1.
      if (input.all.entered == 4) --delaySteps;
      if (input.all.entered == 6) ++delaySteps;
      if (input.all.decide) {
        if (cursor.Selected() == 0) {
          // The choice is held in pendingAnswer and reaches answer later, so the caller does not
          // act before the window is ready for it.
          pendingAnswer = kFirst;
          sounds.PlayNormal(kMatchSeReady);
          closing = 1;
        } else {
          pendingAnswer = kSecond;
          sounds.PlayNormal(kMatchSeCancel);
          closing = 0;
        }
        state = kDecided;
      } else if (input.all.cancel) {
        pendingAnswer = kCancel;
        sounds.PlayNormal(kMatchSeCancel);
        // In mode 0 a cancel moves the cursor to the second row and passes through kDecided like a
        // chosen second row. In other modes it skips that state and the answer can be read on the
        // next update.
        if (mode == 0) {
          cursor.SetRow(1);
          closing = 0;
          state = kDecided;
        } else {
          answer = kCancel;
          state = kFinished;
        }
      }
      return true;
    }
    case kDecided:
      // After the second choice or a cancel the window stays up in kFinished until the screen asks
      // it to close. After the first choice it slides out, and its answer appears at the end of
      // that.
      if (closing == 0) {
        answer = pendingAnswer;
        state = kFinished;
      } else {
        Close();
      }
      return true;
    case kFinished:
      // The answer stays readable here for as long as no close is requested.
      if (closeRequest) Close();
      return false;
    case kClosing: {
      slide.Update();
      alpha.Update();
      // The dark backdrop lifts only on a requested close. An accept closes the window without
      // one, so the backdrop keeps its strength behind the wait display.
      if (closeRequest) fade = std::max(fade - kMatchFadeStep, 0);
      // A lent bar is not closed by this window, so waiting for it to go could last forever; only
      // the own bar has to be closed or idle.
      const bool bar_gone = noticeBar == nullptr || noticeBar == borrowedNoticeBar ||
                            noticeBar->state() == netwidgets::CNoticeBar::kClosed ||
                            noticeBar->state() == netwidgets::CNoticeBar::kIdle;
      if (MoversStopped(slide, alpha) && bar_gone) {
        answer = pendingAnswer;
        state = kClosed;
        return false;
      }
      return true;
    }
    default: return false;
  }
}

// ---- the wait window

void MatchingWaitWindow::Clear() {
  state = kIdle;
  closeRequest = false;
  layerOffset = 0;
  slide.Clear();
  alpha.Clear();
  barA.Clear();
  barB.Clear();
}

void MatchingWaitWindow::Open(bool second_bar_flag, int32_t layer_offset) {
  Clear();
  layerOffset = layer_offset;
  slide.SetTargetInt(720, 0, kMatchMoverFrames, kSlidePower);
  alpha.SetTargetInt(0, 255, kMatchMoverFrames, kAlphaPower);
  // Both bars are opened here, but barA gets its first update only in kShown, so it starts moving
  // after barB has finished opening.
  barA.Open(kMatchNoticeWaitA, 0, false, 3);
  barB.Open(kMatchNoticeWaitB, 0, true, second_bar_flag ? 2 : 0);
  state = kOpening;
}

bool MatchingWaitWindow::Update() {
  switch (state) {
    case kOpening:
      barB.Update();
      slide.Update();
      alpha.Update();
      if (MoversStopped(slide, alpha) && barB.state() != netwidgets::CNoticeBar::kOpening) state = kShown;
      return true;
    case kShown:
      barA.Update();
      barB.Update();
      // A close request made during the opening is kept and acted on here, once the window is
      // shown.
      if (closeRequest) {
        slide.StartBack();
        alpha.StartBack();
        barB.Close();
        state = kClosing;
      }
      return true;
    case kClosing: {
      barB.Update();
      slide.Update();
      alpha.Update();
      const int32_t b = barB.state();
      // The end depends on the two movers and barB alone; barA has no part in it.
      if (MoversStopped(slide, alpha) &&
          (b == netwidgets::CNoticeBar::kClosed || b == netwidgets::CNoticeBar::kIdle)) {
        state = kClosed;
      }
      return true;
    }
    default: return false;
  }
}

// ---- the screen

MatchingScreen::MatchingScreen(const MatchingScreenParts& parts)
    : look_(parts.look),
      sounds_(parts.sounds),
      confirm_(*parts.look.text, parts.quads, *parts.look.cells, parts.delay, parts.guide),
      wait_(*parts.look.text, parts.quads, *parts.look.cells, parts.delay, parts.guide) {}

// Forgets the lent bar in the screen and in the confirm window without touching the bar itself,
// which belongs to the caller. The screen's state is left alone, so opening follows this with
// Reset.
void MatchingScreen::ResetMovers() {
  borrowedNoticeBar_ = nullptr;
  drawData_ = MatchPairRecord();
  wait_.Clear();
  vs_.Clear();
  confirm_.Clear();
  confirm_.borrowedNoticeBar = nullptr;
  confirm_.noticeBar = nullptr;
  side_[0].memberId = side_[1].memberId = online::CNetMemberId();
}

void MatchingScreen::Reset() {
  state_ = kIdle;
  variant_ = 0;
  result_ = pendingResult_ = kNone;
  // The centre of the 1280 by 720 picture the windows are laid out for.
  centreX_ = 640;
  centreY_ = 360;
  grade_ = 0;
  // A negative ping means no value, and DrawVsWindow skips it.
  ping_[0] = ping_[1] = ping_[2] = -1;
  ready_[0] = ready_[1] = 0;
  shownOpponentReady_ = 0;
  ownSide_ = 0;
  banner_ = gradeVariant_ = statusKind_ = 0;
  matchKind_ = 0;
  side_[0] = side_[1] = MatchingSideInfo();
  readyFrames_ = totalFrames_ = 0;
  liveKnown_ = false;
  room_ = MatchingRoomView();
  vs_.Clear();
  confirm_.Clear();
  wait_.Clear();
  drawData_ = MatchPairRecord();
}

void MatchingScreen::OpenCommon(int32_t match_kind, const MatchingSideInfo& side0, const MatchingSideInfo& side1) {
  // Both resets run before the new data is stored, since they would wipe it. They also clear
  // liveKnown_, so SetOwnCardLive counts only when called after the opening.
  ResetMovers();
  Reset();
  matchKind_ = match_kind;
  side_[0] = side0;
  side_[1] = side1;
  for (MatchingSideInfo& s : side_) {
    // The shown copies start equal to the card, giving RefreshOwnCard something to compare the
    // live values with.
    std::copy(s.card.items, s.card.items + 3, s.cardShown);
    std::copy(s.card.extra, s.card.extra + 2, s.cardExtra);
  }
  vs_.Clear();
  state_ = kLoading;
}

void MatchingScreen::OpenMatchmaking(int32_t match_kind, const MatchingSideInfo& side0, const MatchingSideInfo& side1,
                                     netwidgets::CNoticeBar* bar, int32_t banner) {
  OpenCommon(match_kind, side0, side1);
  // Set after OpenCommon, which drops any bar held before.
  borrowedNoticeBar_ = bar;
  variant_ = 0;
  banner_ = banner;
  vs_.roomKind = 0;
}

void MatchingScreen::Open(int32_t match_kind, const MatchingSideInfo& side0, const MatchingSideInfo& side1) {
  OpenCommon(match_kind, side0, side1);
  side_[0].value2 = side_[1].value2 = -1;
  // The variant becomes the confirm window's mode. Here 1 makes a cancel end as kCancelledInRoom,
  // where matchmaking's 0 makes it kDeclined.
  variant_ = 1;
  banner_ = 0;
  vs_.roomKind = 1;
}

// Only stores the values; they reach the card through RefreshOwnCard while the question is being
// asked.
void MatchingScreen::SetOwnCardLive(const int32_t items[3], const int32_t extra[2]) {
  std::copy(items, items + 3, liveItems_);
  std::copy(extra, extra + 2, liveExtra_);
  liveKnown_ = true;
}

void MatchingScreen::OpenConfirm() {
  if (variant_ != 0 && variant_ != 1) return;
  // On the first opening the screen still holds the lent bar. After a withdrawal the confirm
  // window has it, so it is taken back from there and handed in again.
  netwidgets::CNoticeBar* bar = borrowedNoticeBar_ != nullptr ? borrowedNoticeBar_ : confirm_.TakeBorrowedBar();
  // Dropping the pointer keeps the bar from being updated and drawn twice a frame, once by the
  // screen and once by the window.
  borrowedNoticeBar_ = nullptr;
  confirm_.Open(variant_, bar);
}

void MatchingScreen::OpenVsWindow() {
  vs_.movers.Open(centreX_, centreY_, kVsCellSize, kVsRows);
  vs_.marks[0].Init(0);
  vs_.marks[1].Init(1);
  vs_.state = MatchingVsWindow::kOpening;
}

void MatchingScreen::OpenWait() {
  // The accept is visible to the caller at once, although the screen goes on running; LobbyMatchUp
  // sends its answer on this.
  result_ = pendingResult_ = kAccepted;
  const bool lent = confirm_.borrowedNoticeBar != nullptr;
  // With a lent bar this passes false and offset 3, and barB opens with 0 as its last argument;
  // without one it passes true and 0, and barB gets 2.
  wait_.Open(!lent, lent ? 3 : 0);
  state_ = kWaiting;
}

void MatchingScreen::RefreshOwnCard() {
  if (!liveKnown_ || (ownSide_ != 0 && ownSide_ != 1)) return;
  MatchingSideInfo& own = side_[ownSide_];
  // Nothing is written while the shown values already match. On a change the shown copies and the
  // card are written together so that they stay alike.
  const bool same = std::equal(liveItems_, liveItems_ + 3, own.cardShown) &&
                    std::equal(liveExtra_, liveExtra_ + 2, own.cardExtra);
  if (same) return;
  std::copy(liveItems_, liveItems_ + 3, own.cardShown);
  std::copy(liveExtra_, liveExtra_ + 2, own.cardExtra);
  std::copy(liveItems_, liveItems_ + 3, own.card.items);
  std::copy(liveExtra_, liveExtra_ + 2, own.card.extra);
}

void MatchingScreen::BuildDrawData() {
  MatchPairPlayer* players[2] = {&drawData_.player1, &drawData_.player2};
  for (int32_t i = 0; i < 2; ++i) {
    players[i]->a = ready_[i];
    players[i]->b = side_[i].memberIndex;
    players[i]->member_id = side_[i].memberId;
  }
  const int32_t values[8] = {ownSide_, grade_, ping_[0], ping_[1], ping_[2], banner_, gradeVariant_, statusKind_};
  std::copy(values, values + 8, drawData_.values);
  // The opponent's index is 1 - ownSide_, so any own side but 0 or 1 has to leave before the array
  // is read.
  if (ownSide_ != 0 && ownSide_ != 1) return;
  const uint8_t opponent = ready_[1 - ownSide_];
  // This runs from both Update and Draw, so the last value seen is kept to play one sound per
  // change: the opponent's flag going from 0 to 1 sounds once, and repeated calls stay silent.
  if (opponent == shownOpponentReady_) return;
  shownOpponentReady_ = opponent;
  sounds_.PlayNormal(opponent != 0 ? kMatchSeReady : kMatchSeCancel);
}

// The result of a refusal is published only here, after the VS window has closed; until then it
// waits in pendingResult_.
void MatchingScreen::Finish() {
  result_ = pendingResult_;
  state_ = kFinished;
  // The caller's bar comes back to the screen record, wherever it was.
  if (netwidgets::CNoticeBar* bar = confirm_.TakeBorrowedBar()) borrowedNoticeBar_ = bar;
}

// One frame of the screen. Apart from kAsking, the states hand the confirm window an empty input,
// so presses made then cannot answer the question.
void MatchingScreen::Update(const scene::MenuInput& input) {
  if (borrowedNoticeBar_ != nullptr && running()) borrowedNoticeBar_->Update();
  const scene::MenuInput none;
  switch (state_) {
    case kLoading:
      // The plates are drawn from the records at hand: nothing to wait for.
      if (variant_ != 0 && variant_ != 1) return;
      OpenVsWindow();
      OpenConfirm();
      state_ = kOpening;
      break;
    case kOpening:
      confirm_.Update(AllowSecond(), none, sounds_);
      vs_.Update(drawData_);
      // This state lasts one update. The confirm window may still be sliding in during kAsking,
      // but it reads no buttons until its own opening is over.
      confirm_.cursor.SetRow(0);
      state_ = kAsking;
      break;
    case kAsking: {
      RefreshOwnCard();
      vs_.Update(drawData_);
      // True means the player has not answered or the window is still on its way out.
      if (confirm_.Update(AllowSecond(), input, sounds_)) break;
      switch (confirm_.answer) {
        case MatchingConfirmWindow::kFirst: OpenWait(); break;
        case MatchingConfirmWindow::kSecond:
        case MatchingConfirmWindow::kCancel:
          pendingResult_ = confirm_.answer == MatchingConfirmWindow::kCancel && variant_ == 1 ? kCancelledInRoom
                                                                                              : kDeclined;
          // Both windows are told to close together: the VS window starts on its next update, and
          // the confirm window leaves kFinished.
          vs_.closeRequest = true;
          confirm_.closeRequest = true;
          state_ = kClosing;
          break;
        default: break;
      }
      break;
    }
    // Nothing in this state ends it; it lasts until Withdraw, a reset or a new opening.
    case kWaiting:
      confirm_.Update(AllowSecond(), none, sounds_);
      vs_.Update(drawData_);
      wait_.Update();
      break;
    case kWithdrawing:
      vs_.Update(drawData_);
      wait_.Update();
      // The question comes back only after the wait display has closed, so the two do not overlap.
      // The VS window stays open throughout.
      if (wait_.state == MatchingWaitWindow::kClosed) {
        OpenConfirm();
        confirm_.cursor.SetRow(0);
        state_ = kAsking;
      }
      break;
    case kClosing:
      confirm_.Update(AllowSecond(), none, sounds_);
      vs_.Update(drawData_);
      // The VS window alone decides the end of the closing.
      if (vs_.state == MatchingVsWindow::kClosed) Finish();
      break;
    default: return;
  }
  // Relies on the order of the state values, with the running states lying between kOpening and
  // kClosing. After Finish the state is outside that range and the record is left as it is.
  if (state_ >= kOpening && state_ <= kClosing) BuildDrawData();
}

// Clears the result so the caller no longer reads an accept, and zeroes the counts so IsBothReady
// starts afresh after the next one.
void MatchingScreen::Withdraw() {
  if (state_ != kWaiting) return;
  result_ = pendingResult_ = kNone;
  sounds_.PlayNormal(kMatchSeCancel);
  readyFrames_ = totalFrames_ = 0;
  wait_.closeRequest = true;
  state_ = kWithdrawing;
}

// Every call counts as a frame, so it should be called once per frame. It turns true once both
// marks have played for more than kMatchReadyFrames calls, or after kMatchTotalFrames calls in all
// even if a mark has not played. The ready calls need not follow one another.
bool MatchingScreen::IsBothReady() {
  ++totalFrames_;
  if (vs_.IsMarkPlaying(0) && vs_.IsMarkPlaying(1)) ++readyFrames_;
  return readyFrames_ > kMatchReadyFrames || totalFrames_ > kMatchTotalFrames;
}

// ---- drawing

const char* MatchingScreen::Text(int32_t row) const {
  // A missing table or cell gives an empty string, so the drawing calls always receive a valid
  // pointer.
  const char* text = look_.cells != nullptr ? look_.cells->TableCell(netwidgets::kRankMatchTable, row) : nullptr;
  return text != nullptr ? text : "";
}

void MatchingScreen::Draw(int32_t layer) {
  // Drawn before the state test, so a bar the screen holds still shows before the opening and
  // after the finish.
  if (borrowedNoticeBar_ != nullptr) borrowedNoticeBar_->Draw();
  if (state_ < kOpening || state_ > kClosing) return;
  // Built again here so that a flag set after this frame's Update is already in the picture.
  BuildDrawData();
  DrawWindows(layer);
}

void MatchingScreen::DrawWindows(int32_t layer) {
  if (vs_.state >= MatchingVsWindow::kOpening && vs_.state <= MatchingVsWindow::kClosing) DrawVsWindow(layer);
  if (netwidgets::NetworkText* text = look_.text) {
    const netwidgets::NetworkTextState saved = text->State();
    // The VS window is 11 * 32 + 128 = 480 high, so with the centre at 360 its top is at 120 and
    // the title sits 80 below, at 200.
    const int32_t y = centreY_ - (kVsRows * kVsCellSize + 128) / 2 + 80;
    // The text state is shared, so it is saved first and put back afterwards; otherwise this
    // colour would carry over into later text.
    text->State().textColour = WithAlpha(0xFFFFFF, MoverValue(vs_.movers.alpha));
    text->DrawNetTextCentered(centreX_, y, Text(kMatchTitleRow), layer + 3);
    text->State() = saved;
  }
  DrawConfirm(layer);
  if (wait_.state >= MatchingWaitWindow::kOpening && wait_.state <= MatchingWaitWindow::kClosing) DrawWait(layer);
}

void MatchingScreen::DrawVsWindow(int32_t layer) {
  const MatchingMoverPair& m = vs_.movers;
  const int32_t x = m.x;
  const int32_t alpha = MoverValue(m.alpha);
  // Clamped so that the frame is never taller than its full height or less than nothing.
  const int32_t open = std::clamp(MoverValue(m.slide), 0, 100);
  const int32_t height = (m.rows + 4) * m.cellSize;
  // The window frame opens from its centre line.
  const int32_t shown = height * open / 100;
  Quad(x - 640, m.y - shown / 2, 1280, shown, WithAlpha(0x101828, alpha * 220 / 255), layer);
  // The edge lines are 4 high but never higher than the part shown, so they stay inside a window
  // that has barely opened.
  Quad(x - 640, m.y - shown / 2, 1280, std::min(shown, 4), WithAlpha(0xC8D0DC, alpha), layer + 1);
  Quad(x - 640, m.y + shown / 2 - std::min(shown, 4), 1280, std::min(shown, 4), WithAlpha(0xC8D0DC, alpha), layer + 1);
  const int32_t k = layer + 1;
  netwidgets::NetworkText* text = look_.text;
  for (int32_t i = 0; i < 2; ++i) {
    // Around a centre of 640 the left card spans 192 to 592 and the right one 688 to 1088, leaving
    // a gap of 96 for the VS text.
    const int32_t card_x = i == 0 ? x - 48 - kCardWidth : x + 48;
    Quad(card_x, kCardTop, kCardWidth, kCardHeight, WithAlpha(i == 0 ? 0x30507C : 0x7C3040, alpha), k);
    if (text != nullptr) {
      const netwidgets::NetworkTextState saved = text->State();
      text->State().textColour = WithAlpha(0xFFFFFF, alpha);
      const netwidgets::TypedTextScope typed(*text);
      text->DrawNetTextCentered(card_x + kCardWidth / 2, kCardTop + 64, side_[i].card.name.c_str(), k + 1);
      text->State() = saved;
    }
    // The ready plate: grey until the side accepts, then lit.
    const bool ready = (i == 0 ? drawData_.player1.a : drawData_.player2.a) != 0;
    const int32_t plate_x = i == 0 ? x - 392 : x + 200;
    Quad(plate_x, 227, 192, 32, WithAlpha(ready ? 0xF0C040 : 0x505860, alpha), k + 2);
    if (vs_.marks[i].playing()) {
      const int32_t mx = i == 0 ? x - 296 : x + 296;
      // The mark widens by 1 on each side per counted frame and stops after 12: 5 frames give a
      // width of 34, and 12 or more give 48.
      const int32_t grow = std::min(vs_.marks[i].frames, 12);
      Quad(mx - 12 - grow, 252 - 4, 24 + 2 * grow, 8, WithAlpha(0xFFF0A0, alpha), k + 3);
    }
    if (i == ownSide_) {
      const int32_t centre = i == 0 ? x - 48 - kCardWidth / 2 : x + 48 + kCardWidth / 2;
      Quad(centre - 24, 437, 48, 8, WithAlpha(0xF0C040, alpha), k + 1);
    }
  }
  if (text != nullptr) {
    const netwidgets::NetworkTextState saved = text->State();
    text->State().textColour = WithAlpha(0xFFE060, alpha);
    text->DrawNetTextCentered(x, 323 + 24, "VS", k);
    text->State() = saved;
  }
  const uint32_t colour = WithAlpha(0xFFFFFF, alpha);
  if (look_.sheets != nullptr) {
    look_.sheets->DrawStatusIcon16(x - 109, 439, MatchStatusLevel(statusKind_), colour, k + 1);
    look_.sheets->DrawStatusIcon32(x - 101, 439, MatchGradeIconKind(grade_), gradeVariant_, colour, k + 1);
  }
  if (text != nullptr) {
    const netwidgets::NetworkTextState saved = text->State();
    text->State().textColour = colour;
    // The first ping starts at 640 - 101 + 32 + 8 = 579, to the right of the 32 wide icon.
    int32_t px = x - 101 + 32 + 8;
    for (int32_t p : ping_) {
      if (p < 0) continue;
      char line[16];
      // Capped at 9999, so the number is at most four characters and fits the buffer.
      std::snprintf(line, sizeof line, "%d", static_cast<int>(std::min(p, 9999)));
      // The position moves only for a ping that is drawn, so 80, -1, 95 puts the 95 right after
      // the 80 with no hole between.
      px += text->DrawNetworkText(px, 439, line, k + 1) + 12;
    }
    text->State() = saved;
  }
}

void MatchingScreen::DrawConfirm(int32_t layer) {
  const MatchingConfirmWindow& c = confirm_;
  // kClosed is included because the backdrop must stay behind the wait display after an accept.
  if (c.state < MatchingConfirmWindow::kOpening || c.state > MatchingConfirmWindow::kClosed) return;
  const int32_t d = running() ? 3 : 0;
  const int32_t alpha = MoverValue(c.alpha);
  const int32_t dy = MoverValue(c.slide);
  bool bar_drawn = false;
  int32_t bar_layer = 0;
  if (c.state == MatchingConfirmWindow::kAsking || c.state == MatchingConfirmWindow::kDecided) {
    const int32_t k = layer + 1;
    const bool allow_second = AllowSecond();
    if (netwidgets::NetworkText* text = look_.text) {
      const netwidgets::NetworkTextState saved = text->State();
      const int32_t row = c.cursor.Selected();
      if (row == 0) Quad(640 - 160, 518 - 16 + dy, 320, 32, WithAlpha(0x3060C0, alpha), k);
      if (row == 1) Quad(640 - 160, 550 - 16 + dy, 320, 32, WithAlpha(0x3060C0, alpha), k);
      text->State().textColour = WithAlpha(0xFFFFFF, alpha);
      text->DrawNetTextCentered(640, 507 + dy, Text(kMatchFirstChoiceRow), k + 1);
      // Only mode 1 greys out the second choice when it is not allowed, and that grey is fully
      // opaque whatever the window's alpha.
      const bool grey = c.mode == 1 && !allow_second;
      text->State().textColour = grey ? 0xFF646464u : WithAlpha(0xFFFFFF, alpha);
      text->DrawNetTextCentered(640, 539 + dy, Text(c.mode == 0 ? kMatchSecondChoiceRow : kMatchRoomSecondChoiceRow),
                                k + 1);
      text->State() = saved;
    }
    if (c.noticeBar != nullptr) {
      c.noticeBar->Draw();
      bar_drawn = true;
    }
    // The backdrop goes deeper when a bar is drawn. For layer 600 with the screen running it lands
    // on 601 - 3 - 3 = 595 with a bar and on 598 without.
    bar_layer = bar_drawn ? k - d - 3 : k - 3;
  } else {
    // Outside the question only a lent bar is drawn; the window's own bar shows just while asking
    // or decided.
    if (c.borrowedNoticeBar != nullptr) {
      c.borrowedNoticeBar->Draw();
      bar_drawn = true;
    }
    bar_layer = bar_drawn ? layer - d - 3 : layer - 3;
  }
  // Covers the whole picture, and at fade 0 it is fully transparent.
  Quad(0, 0, 1280, 720, WithAlpha(0x000000, c.fade), bar_layer);
}

// The layer is not used: the two bars draw with the settings given when they were opened.
void MatchingScreen::DrawWait(int32_t /*layer*/) {
  wait_.barA.Draw();
  wait_.barB.Draw();
}

}  // namespace netmenu
