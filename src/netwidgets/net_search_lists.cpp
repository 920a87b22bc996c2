/*
 * Animates two lists of up to eight rows, where each row has its own small state machine and
 * movers and the list steps its rows. `Open` staggers the arrivals, and the list moves on once its
 * rows in use have reached the state it waits for. `Close` just latches a flag, which is read when
 * the list is shown and then handed to the rows as `closing`. A list opened with no rows still
 * passes through the same states, because a test over zero rows holds.
 */
#include "netwidgets/net_search_lists.h"

namespace netwidgets {

namespace {

constexpr int32_t kRowFrames = 4;
constexpr int32_t kRowSlide = 30;
constexpr int32_t kRowDelayStep = 2;
constexpr int32_t kSelectFrames = 5;
constexpr float kSelectShift = 15.0f;
constexpr int32_t kMatchingLayer = 103;

int32_t Clamp255(float v) {
  // The fraction is dropped, so 127.9 gives 127. The limits matter because the result is shifted
  // into the top byte of a colour, where 256 would wrap round to a transparent 0.
  const int32_t a = static_cast<int32_t>(v);
  return a < 0 ? 0 : a > 255 ? 255 : a;
}

// Waits out the delay, then moves both movers: true once both stopped.
bool Arrive(int32_t& delay_counter, CPosMoverBase& x, CPosMoverBase& alpha) {
  // A delay of 4 makes four calls that just count down, and the fifth makes the first move; a
  // delay of 0 moves at once.
  if (delay_counter > 0) {
    --delay_counter;
    return false;
  }
  x.Update();
  alpha.Update();
  return x.IsStopped() && alpha.IsStopped();
}

}  // namespace

void SearchWindowEntry::Clear() {
  state = delay = delayCounter = x = y = kind = 0;
  closing = selected = false;
  xMover.Clear();
  alpha.Clear();
  selectOffset.Clear();
}

void SearchWindowEntry::Open(int32_t delay_frames, int32_t px, int32_t py, int32_t chip_kind) {
  // Clears flags and movers left from an earlier use; otherwise an old `closing` would fade the
  // row as soon as it arrived.
  Clear();
  delay = delayCounter = delay_frames;
  x = px;
  y = py;
  kind = chip_kind;
  // For a chip at x 130 the slide runs from 100 to 130.
  xMover.SetTargetInt(px - kRowSlide, px, kRowFrames, 1.0f);
  alpha.SetTarget(0.0f, 255.0f, kRowFrames, 1.0f);
  state = kArriving;
}

void SearchWindowEntry::Update() {
  switch (state) {
    case kArriving:
      // `closing` and `selected` may be set while the row is still arriving; they are acted on
      // from the next update, once it is shown.
      if (Arrive(delayCounter, xMover, alpha)) state = kShown;
      return;
    case kShown:
      // Closing wins over a selection, so a chip asked for both fades without stepping aside.
      if (closing) {
        alpha.StartBack();
        state = kFading;
      } else if (selected) {
        selectOffset.SetTarget(0.0f, kSelectShift, kSelectFrames, 1.0f);
        state = kSelecting;
      }
      return;
    case kSelecting:
      // A close or a deselection during the step is not looked at until the step has finished.
      selectOffset.Update();
      if (selectOffset.IsStopped()) state = kSelected;
      return;
    case kSelected:
      // `selectOffset` is left alone here, so a chosen chip fades where it stands, still shifted
      // to the right.
      if (closing) {
        alpha.StartBack();
        state = kFading;
      } else if (!selected) {
        selectOffset.StartBack();
        state = kDeselecting;
      }
      return;
    case kDeselecting:
      selectOffset.Update();
      if (selectOffset.IsStopped()) state = kShown;
      return;
    case kFading:
      alpha.Update();
      if (alpha.IsStopped()) state = kGone;
      return;
    default:
      return;
  }
}

void SearchWindowEntry::Draw(NetSheetPainter& sheets, bool grey) const {
  if (state < kArriving || state > kFading || kind < 0 || kind > 7) return;
  // The two positions are truncated separately before they are added: 130 and 7.5 give 137.
  const int32_t px = static_cast<int32_t>(xMover.position) + static_cast<int32_t>(selectOffset.position);
  // Greyed out, the first three choices show opaque whatever their fade.
  const uint32_t colour = grey && kind <= 2 ? kSearchChipGrey
                                            : static_cast<uint32_t>(Clamp255(alpha.position)) << 24 | 0xFFFFFFu;
  sheets.DrawListChip(px, y, kind, colour);
}

void SearchWindowList::ClearEntries() {
  for (SearchWindowEntry& e : entries_) e.Clear();
}

void SearchWindowList::Clear() {
  ClearEntries();
  state_ = kIdle;
  count_ = 0;
  closeRequest_ = false;
}

void SearchWindowList::Open(int32_t count) {
  // Also drops a close asked before the opening, so `Close` has to follow `Open` to count.
  Clear();
  count_ = count < 0 ? 0 : count > kSearchListRows ? kSearchListRows : count;
  // Row 3, for example, waits 6 frames and goes to y 212 with chip kind 3, while row 0 starts at
  // once with kind 2.
  for (int32_t n = 0; n < count_; ++n)
    entries_[static_cast<size_t>(n)].Open(kRowDelayStep * n, SearchRowX(n), SearchRowY(n), kRowKinds[n]);
  state_ = kOpening;
}

bool SearchWindowList::AllIn(std::initializer_list<int32_t> states) const {
  for (int32_t n = 0; n < count_; ++n) {
    bool in = false;
    for (int32_t s : states) in = in || entries_[static_cast<size_t>(n)].state == s;
    if (!in) return false;
  }
  return true;
}

void SearchWindowList::Update() {
  if (state_ < kOpening || state_ > kClosing) return;
  for (int32_t n = 0; n < count_; ++n) entries_[static_cast<size_t>(n)].Update();
  if (state_ == kOpening) {
    // A chip chosen early can already be `kSelected` when the last row arrives, so that state
    // counts as in. One caught in the middle of its step keeps the list opening until it settles.
    if (AllIn({SearchWindowEntry::kShown, SearchWindowEntry::kSelected})) state_ = kShown;
  } else if (state_ == kShown) {
    if (closeRequest_) {
      // Rows in the middle of a selection step finish it before fading, so they may go at
      // different times; the list closes when the last is gone.
      for (int32_t n = 0; n < count_; ++n) entries_[static_cast<size_t>(n)].closing = true;
      state_ = kClosing;
    }
  } else if (AllIn({SearchWindowEntry::kGone})) {
    state_ = kClosed;
  }
}

void SearchWindowList::Draw(NetSheetPainter& sheets, bool grey) const {
  if (state_ < kOpening || state_ > kClosing) return;
  for (int32_t n = 0; n < count_; ++n) entries_[static_cast<size_t>(n)].Draw(sheets, grey);
}

void SearchWindowList::SetSelected(int32_t n, bool on) {
  // Rows beyond the count are refused. For the others just the flag changes, and the row reacts in
  // its own `Update`.
  if (n < 0 || n >= count_) return;
  entries_[static_cast<size_t>(n)].selected = on;
}

void MatchingWinEntry::Clear() {
  state = delay = delayCounter = x = y = 0;
  dimmed = closing = false;
  text.clear();
  xMover.Clear();
  alpha.Clear();
}

void MatchingWinEntry::Open(int32_t delay_frames, const std::string& line, int32_t px, int32_t py) {
  Clear();
  delay = delayCounter = delay_frames;
  // Cut by bytes of the string; a shorter or empty line is kept whole.
  text = line.substr(0, kMatchingLineChars);
  x = px;
  y = py;
  xMover.SetTargetInt(px - kRowSlide, px, kRowFrames, 1.0f);
  alpha.SetTarget(0.0f, 255.0f, kRowFrames, 1.0f);
  state = kArriving;
}

void MatchingWinEntry::Update() {
  switch (state) {
    case kArriving:
      if (Arrive(delayCounter, xMover, alpha)) state = kShown;
      return;
    case kShown:
      if (closing) {
        alpha.StartBack();
        state = kFading;
      }
      return;
    case kFading:
      alpha.Update();
      if (alpha.IsStopped()) state = kGone;
      return;
    default:
      return;
  }
}

void MatchingWinEntry::Draw(NetTextFonts& fonts, int32_t slot) const {
  if (state < kArriving || state > kFading) return;
  int32_t a = Clamp255(alpha.position);
  // Halves whatever the fade gives (255 becomes 127), so a dimmed line still fades in and out with
  // the rest.
  if (dimmed) a /= 2;
  fonts.DrawFont(nullptr, slot, kAlignLeft, static_cast<int32_t>(xMover.position), y, text.c_str(),
                 static_cast<uint32_t>(a) << 24 | 0xFFFFFFu, kMatchingLayer, 100, 100, false);
}

void MatchingWinList::ClearEntries() {
  for (MatchingWinEntry& e : entries_) e.Clear();
}

void MatchingWinList::Clear() {
  ClearEntries();
  state_ = kIdle;
  count_ = 0;
  closeRequest_ = false;
}

void MatchingWinList::Open(int32_t count, const std::vector<std::string>& lines) {
  Clear();
  count_ = count < 0 ? 0 : count > kSearchListRows ? kSearchListRows : count;
  for (int32_t n = 0; n < count_; ++n) {
    const std::string line = static_cast<size_t>(n) < lines.size() ? lines[static_cast<size_t>(n)] : std::string();
    entries_[static_cast<size_t>(n)].Open(kRowDelayStep * n, line, MatchingRowX(n), MatchingRowY(n));
  }
  state_ = kOpening;
}

void MatchingWinList::Update() {
  auto all = [this](int32_t s) {
    for (int32_t n = 0; n < count_; ++n)
      if (entries_[static_cast<size_t>(n)].state != s) return false;
    return true;
  };
  // Lines are stepped while opening and closing but not while shown, since a resting line has
  // nothing to move. Their `closing` flag is therefore first read in the update after it is set.
  switch (state_) {
    case kOpening:
      for (int32_t n = 0; n < count_; ++n) entries_[static_cast<size_t>(n)].Update();
      if (all(MatchingWinEntry::kShown)) state_ = kShown;
      return;
    case kShown:
      // A close asked while the lines came in is taken up here, once all
      // of them have arrived.
      if (closeRequest_) {
        for (int32_t n = 0; n < count_; ++n) entries_[static_cast<size_t>(n)].closing = true;
        state_ = kClosing;
      }
      return;
    case kClosing:
      for (int32_t n = 0; n < count_; ++n) entries_[static_cast<size_t>(n)].Update();
      if (all(MatchingWinEntry::kGone)) state_ = kClosed;
      return;
    default:
      return;
  }
}

void MatchingWinList::Draw(NetTextFonts& fonts, int32_t slot) const {
  if (state_ < kOpening || state_ > kClosing || !fonts.HasFont(slot)) return;
  for (int32_t n = 0; n < count_; ++n) entries_[static_cast<size_t>(n)].Draw(fonts, slot);
}

void MatchingWinList::Highlight(int32_t n) {
  for (int32_t i = 0; i < count_; ++i) entries_[static_cast<size_t>(i)].dimmed = n >= 0 && i != n;
}

}  // namespace netwidgets
