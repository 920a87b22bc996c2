/*
 * Runs a one-line notice with an optional sliding header. The opening calls store the kind or
 * text, measure it and start the fade; Update then moves the state from opening to shown, and
 * after Close through closing to closed, waiting for both fade and header at each end. A queued
 * kind makes a shown bar close and reopen with the new notice. Draw composes the line afresh and
 * places it as a strip or as plain text, with frameCounter_ driving the scroll of lines that are
 * too wide.
 */
#include "netwidgets/net_notice_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"

namespace netwidgets {

namespace {

constexpr int32_t kOffScreenX = 1280;
constexpr int32_t kStripY = 688;
constexpr int32_t kStripFont = 3;
constexpr int32_t kLineFloor = 40;
constexpr int32_t kScrollWidth = 1200;
constexpr int32_t kHoldFrames = 120;
constexpr int32_t kStepBound = 65535;
constexpr int32_t kHeaderY = 70;
constexpr int32_t kHeaderX = 644;

}  // namespace

void CNetworkHeaderSlide::Clear() {
  mover.Clear();
  state = 0;
  layer = 0;
  closeRequest = false;
}

void CNetworkHeaderSlide::Open() {
  Clear();
  mover.SetTargetInt(200, 0, 7, 0.9f);
  state = 1;
}

// State 1 slides in, 2 rests, 3 slides back and 4 is finished. A close request made during state 1
// stays set and is acted on once state 2 is reached.
void CNetworkHeaderSlide::Update() {
  auto moving = [this] {
    return mover.state == CPosMoverBase::kIn || mover.state == CPosMoverBase::kBack ||
           mover.state == CPosMoverBase::kOut;
  };
  switch (state) {
    case 1:
      mover.Update();
      if (!moving()) state = 2;
      break;
    case 2:
      if (closeRequest) {
        mover.StartBack();
        state = 3;
      }
      break;
    case 3:
      mover.Update();
      if (!moving()) state = 4;
      break;
    default:
      break;
  }
}

// Maps a kind to its text row, stepping over rows that do not belong to this numbering: 3 stays 3,
// 4 becomes 5, 41 becomes 47 and 56 becomes 63. Kinds outside 0 to 69 give -1.
int32_t NoticeKindRow(int32_t kind) {
  if (kind >= 0 && kind <= 3) return kind;
  if (kind >= 4 && kind <= 40) return kind + 1;
  if (kind >= 41 && kind <= 55) return kind + 6;
  if (kind >= 56 && kind <= 65) return kind + 7;
  switch (kind) {
    case 66: return 82;
    case 67: return 79;
    case 68: return 87;
    case 69: return 88;
    default: return -1;
  }
}

// These kinds have a number in the middle of their text, and the following kind supplies the words
// after it. Kind 15 therefore uses the rows of kinds 15 and 16.
bool IsNumberNoticeKind(int32_t kind) {
  switch (kind) {
    case 15: case 17: case 20: case 27: case 29: case 31: case 33: case 59: case 64: return true;
    default: return false;
  }
}

// Turns an anchor in x into the line's left edge and returns true when the line had to be pinned
// at 40. With x 1280, alignment 1 and width 300 the edge is 1280 - 300 - 64 = 916; at width 1190
// it would be 26, so the line is pinned but does not scroll.
bool FitNoticeLine(int32_t* x, int32_t alignment, int32_t width, int32_t frame_counter) {
  int32_t start;
  if (alignment == 0) start = *x + 32;
  else if (alignment == 1) start = *x - width - 64;
  else start = *x - width / 2;
  if (start >= kLineFloor) {
    *x = start;
    return false;
  }
  *x = kLineFloor;
  if (width > kScrollWidth) {
    // Width 1300 gives a distance of 124 and a cycle of 364 frames: 120 held at x 40, a move of
    // one pixel a frame to -84, then a hold until the cycle restarts. Widths here exceed 1200, so
    // the distance is positive and the cycle is not zero.
    const int32_t distance = width <= 1280 ? width - 1136 : width - 1176;
    const int32_t cycle = distance + 2 * kHoldFrames;
    // The second remainder keeps the phase non-negative even for a negative counter.
    const int32_t phase = ((frame_counter % cycle) + cycle) % cycle;
    if (phase >= kHoldFrames) *x = kLineFloor - std::min(phase - kHoldFrames, distance);
  }
  return true;
}

CNoticeBar::CNoticeBar(NetworkText& text, NetQuadSink& quads, const NetworkMenuTextCells& cells,
                       const NetInputDelaySource& delay, GuideSheet guide_sheet)
    : text_(text), quads_(quads), cells_(cells), delay_(delay), guideSheet_(guide_sheet) {
  fade_.Clear();
  ResetFields();
}

// Leaves the fade, the header and the stored texts alone; callers reset those they need to.
void CNoticeBar::ResetFields() {
  state_ = kIdle;
  mode_ = 0;
  kind_ = 1;
  numberTextWidth_ = 0;
  queuedKind_ = 1;
  queued_ = hidden_ = false;
  layer_ = 0;
  stripStyle_ = true;
  x_ = 0;
  y_ = 692;
  isOpen_ = false;
  frameCounter_ = 0;
  kindCount_ = 0;
  scaleX_ = scaleY_ = 100;
  colour_ = 0xFFFFFFFF;
}

void CNoticeBar::Reset() {
  header_.Clear();
  ResetFields();
}

void CNoticeBar::Clear() {
  ResetFields();
  ownText_.clear();
  fade_.Clear();
  header_.Clear();
}

// Comes last in each opening call. It drops any queued kind and hidden flag, so a kind queued
// before an opening call is lost.
void CNoticeBar::StartOpen() {
  frameCounter_ = 0;
  queued_ = hidden_ = false;
  RestartFade();
  state_ = kOpening;
  isOpen_ = true;
}

void CNoticeBar::RestartFade() {
  x_ = kOffScreenX;
  fade_.Start(kOffScreenX, kOffScreenX, 1);
}

void CNoticeBar::Open(int32_t kind, int32_t layer, bool strip_style, int32_t mode) {
  // isOpen_ turns false as soon as closing begins, so a new notice may take over a bar that is
  // still closing.
  if (isOpen_) return;
  kind_ = kind;
  layer_ = layer;
  stripStyle_ = strip_style;
  mode_ = mode;
  ownText_.clear();
  headerText_.clear();
  headerActive_ = false;
  BuildText();
  StartOpen();
}

void CNoticeBar::OpenWithHeader(int32_t kind, int32_t layer) {
  if (isOpen_) return;
  kind_ = kind;
  layer_ = layer;
  stripStyle_ = true;
  mode_ = 3;
  ownText_.clear();
  headerText_.clear();
  headerActive_ = true;
  // The header must be started whenever headerActive_ is set, because Update waits for its state 2
  // before the bar counts as shown.
  header_.Open();
  BuildText();
  StartOpen();
}

void CNoticeBar::OpenText(const std::string& text) {
  if (isOpen_) return;
  ownText_ = text;
  kind_ = 0;
  mode_ = 3;
  stripStyle_ = true;
  layer_ = 0;
  headerText_.clear();
  headerActive_ = false;
  BuildText();
  StartOpen();
}

void CNoticeBar::OpenTextWithHeader(const std::string& text, const std::string& header_text) {
  if (isOpen_) return;
  kind_ = 0;
  mode_ = 0;
  stripStyle_ = true;
  layer_ = 210;
  ownText_ = text;
  headerText_ = header_text;
  headerActive_ = true;
  header_.Open();
  BuildText();
  StartOpen();
}

// Holds one kind, so a later call replaces an earlier one. It takes effect once the bar is shown
// or finishes closing.
void CNoticeBar::QueueKind(int32_t kind) {
  queuedKind_ = kind;
  queued_ = true;
}

// Swaps the notice in place without a new fade, and the scroll counter runs on.
void CNoticeBar::ChangeKind(int32_t kind, int32_t layer) {
  if (!isOpen_) return;
  kind_ = kind;
  BuildText();
  layer_ = layer;
  stripStyle_ = true;
  mode_ = 3;
}

void CNoticeBar::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  // A real change restarts the scroll from its first hold; repeating the same value returns
  // earlier and leaves it running.
  frameCounter_ = 0;
}

void CNoticeBar::Close() {
  if (!isOpen_) return;
  fade_.StartBack();
  if (headerActive_) header_.closeRequest = true;
  frameCounter_ = 0;
  state_ = kClosing;
  // Both draw paths test this flag, so the bar disappears at once while Update still steps the
  // closing state.
  isOpen_ = false;
}

// Unhides the bar in any state, but returns true only when it restarts a closing or closed one
// with its stored notice.
bool CNoticeBar::Reshow() {
  if (hidden_) {
    hidden_ = false;
    frameCounter_ = 0;
  }
  if (isOpen_ || (state_ != kClosing && state_ != kClosed)) return false;
  isOpen_ = true;
  queued_ = hidden_ = false;
  RestartFade();
  if (headerActive_) header_.Open();
  state_ = kOpening;
  return true;
}

void CNoticeBar::Update() {
  switch (state_) {
    case kOpening:
      if (headerActive_) header_.Update();
      fade_.Update();
      if (fade_.state == CDestinationMover::kShown && (!headerActive_ || header_.state == 2)) state_ = kShown;
      break;
    case kShown:
      if (queued_) {
        Close();
        break;
      }
      if (headerActive_) header_.Update();
      ++frameCounter_;
      break;
    case kClosing:
      if (headerActive_) header_.Update();
      fade_.Update();
      if (fade_.state == CDestinationMover::kHidden && (!headerActive_ || header_.state == 4)) {
        // Open is accepted because Close has already cleared isOpen_, and its StartOpen clears the
        // queued flag.
        if (queued_) Open(queuedKind_, layer_, stripStyle_, mode_);
        else state_ = kClosed;
      }
      break;
    default:
      break;
  }
}

void CNoticeBar::SkipAnimation() {
  // The bound ends the loop when the state cannot be reached, such as for an idle bar, whose
  // Update does nothing.
  for (int32_t i = 0; i < kStepBound && state_ != kShown; ++i) Update();
}

// Call Close first: a shown bar with nothing queued stays shown, and the loop would run to its
// bound.
void CNoticeBar::RunUntilClosed() {
  for (int32_t i = 0; i < kStepBound && state_ != kClosed; ++i) Update();
}

std::string CNoticeBar::KindRowText(int32_t kind) const {
  const char* cell = cells_.TableCell(kKeyTable, NoticeKindRow(kind));
  return cell ? cell : "";
}

std::string CNoticeBar::FormatKindText() const {
  if (!IsNumberNoticeKind(kind_)) return "";
  char buffer[kNoticeTextSize];
  std::snprintf(buffer, sizeof buffer, "%s%d%s", KindRowText(kind_).c_str(), static_cast<int>(delay_.InputDelay()),
                KindRowText(kind_ + 1).c_str());
  return buffer;
}

void CNoticeBar::BuildText() {
  // The width doubles as a flag: a non-zero value tells CurrentText to compose the number text.
  numberTextWidth_ = IsNumberNoticeKind(kind_) ? text_.Fonts().MeasureGlyph(FormatKindText().c_str(), 100, 100, 0) : 0;
}

std::string CNoticeBar::CurrentText() const {
  // A caller's own text wins over the kind.
  if (!ownText_.empty()) return ownText_;
  if (kind_ == 0) return "";
  // Composed at draw time: a changed input delay shows at once.
  if (numberTextWidth_ != 0) return FormatKindText();
  return KindRowText(kind_);
}

void CNoticeBar::AddKind(int32_t kind) {
  if (kindCount_ >= kNoticeKindListSize) return;
  kindList_[static_cast<size_t>(kindCount_++)] = kind;
}

void CNoticeBar::Draw() {
  const std::string line = CurrentText();
  if (stripStyle_) DrawStrip(line);
  else DrawPlain(line);
}

void CNoticeBar::DrawStrip(const std::string& line) {
  if (!isOpen_) return;
  NetTextFonts& fonts = text_.Fonts();
  const gfx::DxTexHandle sheet = guideSheet_ ? guideSheet_() : nullptr;
  if (!hidden_) {
    // Measured in the font it is drawn with: a line measured in a missing
    // font would be placed as if it had no width.
    const int32_t font = fonts.HasFont(kStripFont) ? kStripFont : fonts.HasFont(0) ? 0 : -1;
    const int32_t width = font >= 0 ? fonts.MeasureGlyph(line.c_str(), 100, 100, font) : 0;
    int32_t x = fade_.position;
    const bool moved = FitNoticeLine(&x, mode_ == 1 ? 0 : 1, width, frameCounter_);
    if (sheet != nullptr) {
      if (moved) {
        // A pinned line gets a strip across the full 1280 pixels, 1216 of body and 64 of end
        // piece, while the text scrolls over it.
        quads_.Quad(nullptr, sheet, 0, kStripY, 1216, 32, 128, 96, 64, 32, 0xFFFFFFFF, layer_);
        quads_.Quad(nullptr, sheet, 1216, kStripY, 64, 32, 192, 96, 64, 32, 0xFFFFFFFF, layer_);
      } else if (width != 0) {
        // The strip follows the text: for x 916 and width 300 the pieces cover 884 to 916, 916 to
        // 1216 and 1216 to 1280.
        quads_.Quad(nullptr, sheet, x - 32, kStripY, 32, 32, 96, 96, 32, 32, 0xFFFFFFFF, layer_);
        quads_.Quad(nullptr, sheet, x, kStripY, width, 32, 128, 96, 64, 32, 0xFFFFFFFF, layer_);
        quads_.Quad(nullptr, sheet, x + width, kStripY, 64, 32, 192, 96, 64, 32, 0xFFFFFFFF, layer_);
      }
    }
    if (font >= 0 && !line.empty())
      fonts.DrawGlyph(nullptr, kAlignLeft, x, y_, line.c_str(), colour_, layer_ + 3, false, 100, 100, font);
  }
  // This stands outside the hidden test, so hiding the line leaves the header visible.
  if (headerActive_) {
    header_.layer = layer_;
    text_.DrawNetworkText(kHeaderX + static_cast<int32_t>(header_.mover.position), kHeaderY, headerText_.c_str(),
                          layer_ + 1);
  }
}

void CNoticeBar::DrawPlain(const std::string& line) {
  if (!isOpen_ || hidden_ || line.empty()) return;
  NetTextFonts& fonts = text_.Fonts();
  // Mode 2 centres the line on x_, mode 3 ends it 64 pixels before x_, and other modes start it 32
  // pixels after.
  const int32_t alignment = mode_ == 2 ? 2 : mode_ == 3 ? 1 : 0;
  const int32_t width = fonts.MeasureGlyph(line.c_str(), scaleX_, scaleY_, 0);
  int32_t x = x_;
  FitNoticeLine(&x, alignment, width, frameCounter_);
  fonts.DrawGlyph(nullptr, kAlignLeft, x, y_, line.c_str(), colour_, layer_ + 3, true, scaleX_, scaleY_, 0);
}

}  // namespace netwidgets
