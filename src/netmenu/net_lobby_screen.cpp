/*
 * Runs a member list as two state machines stepped together: LobbyScreen handles input and the
 * owner's requests, while LobbyListVisual slides, fades and draws the rows. The screen hands the
 * visual one-shot request flags and then watches its state to learn when a slide or an ending is
 * over. A usual visit goes from Attach to the idle list, through RequestList and the slide-in to
 * the active list, then to waiting after a decide or back to idle after a slide-out. The table and
 * the notice bar are held by pointer and read every frame, so they must outlive their binding.
 */
#include "netmenu/net_lobby_screen.h"

#include <cstdio>
#include <cstring>

#include "gfx/draw_list.h"
#include "netmenu/net_draw_bits.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_text.h"
#include "scene/color_fade.h"

namespace netmenu {

namespace {

constexpr int32_t kLobbyListCueMove = 150;
constexpr int32_t kLobbyListCueDecide = 156;
constexpr int32_t kLobbyListCueCancel = 143;
// The help line the open list shows on the owner's bar.
constexpr int32_t kLobbyListNoticeKind = 6;
constexpr int32_t kLobbyListNoticeLayer = 110;

// Rows: 70 apart from y 158 (the underline bar's line), the plate above
// it; the scroll bar's track at x 890 from y 94, 560 high.
constexpr int32_t kLobbyRowPitch = 70;
constexpr int32_t kLobbyRowLine = 158;
constexpr int32_t kLobbyPlateH = 60;
constexpr int32_t kLobbyPlateW = 480;
constexpr int32_t kLobbyScrollX = 890;
constexpr int32_t kLobbyScrollY = 94;
constexpr int32_t kLobbyScrollH = 560;
constexpr int32_t kLobbyScreenBlackLayer = 1000;

}  // namespace

void LobbyListEntry::SetName(const char* text) {
  // Clearing the whole buffer and copying one byte less than its size keeps the name terminated
  // even when strncpy cuts it; null leaves it empty.
  std::memset(name, 0, sizeof(name));
  if (text == nullptr) return;
  std::strncpy(name, text, sizeof(name) - 1);
}

void LobbyListEntry::SetInfo(const char* text) {
  std::memset(info, 0, sizeof(info));
  if (text == nullptr) return;
  std::strncpy(info, text, sizeof(info) - 1);
}

// The extra button is not copied here, so extra stays false until the caller sets it.
LobbyScreenInput LobbyScreenInput::FromMenu(const scene::MenuInput& input) {
  LobbyScreenInput in;
  in.direction = input.all.direction;
  in.decide = input.all.decide;
  in.cancel = input.all.cancel;
  return in;
}

// ---- the list's look

void LobbyListVisual::Reset() {
  // The look and the info switch are not reset, so the info setting outlives a reopening.
  attached_ = nullptr;
  slide_.Clear();
  state_ = kIdle;
  list_kind_ = 0;
  opened_ = false;
  slide_in_request_ = slide_out_request_ = end_request_ = fade_request_ = false;
  end_value_ = 0;
  drawn_ = DrawnRows{};
}

// Resets first, so requests left from the previous run are dropped; the rows then wait at the
// slide's start for a slide-in request.
void LobbyListVisual::Start(int32_t list_kind, netwidgets::CNoticeBar* attached) {
  Reset();
  list_kind_ = list_kind;
  attached_ = attached;
  slide_.SetPosition(kSlideFrom);
  state_ = kStarted;
}

void LobbyListVisual::CloseNotice() {
  // The owner's bar stays its own: only its message goes.
  if (attached_ != nullptr) attached_->ChangeKind(0, attached_->layer());
}

bool LobbyListVisual::MoversStopped() const {
  return slide_.state == netwidgets::CDestinationMover::kIdle || slide_.state == netwidgets::CDestinationMover::kShown ||
         slide_.state == netwidgets::CDestinationMover::kHidden;
}

// Takes at most one state change per call. A request the current state does not serve stays set: a
// slide-out asked for during the slide-in waits until the rows are shown.
void LobbyListVisual::Update() {
  if (attached_ != nullptr) attached_->Update();
  switch (state_) {
    case kStarted:
      opened_ = true;
      state_ = kReady;
      return;
    case kReady:
      // A slide-in wins over an end, an end over a fade.
      if (slide_in_request_) {
        slide_in_request_ = false;
        slide_.Start(kSlideFrom, kSlideTo, kSlideFrames);
        state_ = kSlidingIn;
      } else if (end_request_) {
        end_request_ = false;
        state_ = kEnding;
      } else if (fade_request_) {
        fade_request_ = false;
        scene::StartColorFade(kFadeFrames);
        state_ = kFading;
      }
      return;
    case kSlidingIn:
      slide_.Update();
      if (MoversStopped()) state_ = kShown;
      return;
    case kShown:
      // A slide-out wins over a fade, a fade over an end.
      if (slide_out_request_) {
        slide_out_request_ = false;
        slide_.StartBack();
        state_ = kSlidingOut;
      } else if (fade_request_) {
        fade_request_ = false;
        scene::StartColorFade(kFadeFrames);
        state_ = kFading;
      } else if (end_request_) {
        end_request_ = false;
        state_ = kEnding;
      }
      return;
    case kSlidingOut:
      slide_.Update();
      if (MoversStopped()) state_ = kReady;
      return;
    case kEnding:
      slide_.Update();
      if (MoversStopped()) state_ = kEnded;
      return;
    case kFading:
      if (scene::IsColorFadeActive()) {
        scene::UpdateColorFade();
        return;
      }
      state_ = kFaded;
      return;
    default: return;
  }
}

// Draws at most eight rows starting at entry first, placed by the slide's position and faded by
// its alpha. drawn_ is mutable so that this const method can record what it drew.
void LobbyListVisual::DrawRows(int32_t selected, int32_t first, const LobbyListTable* table) const {
  drawn_ = DrawnRows{};
  const int32_t n = table != nullptr ? table->Count() : 0;
  if (n <= 0) return;
  const int32_t alpha = slide_.alpha;
  // With the slide at 480 the plates run from x 381 to 861, left of the scroll bar at 890.
  const int32_t x = slide_.position - 99;
  const uint32_t bar = ScaleAlpha(0xFFFFFFFFu, alpha);
  if (first > 0) {
    FlatQuad(x, kLobbyRowLine - kLobbyRowPitch, kLobbyPlateW, 2, bar, kLayer);
    drawn_.bar_above = true;
  }
  netwidgets::NetworkText* text = look_.text;
  netwidgets::NetworkTextState saved;
  if (text != nullptr) {
    saved = text->State();
    text->SetTextDrawSize(26);
  }
  for (int32_t j = 0; j < kLobbyVisibleRows; ++j) {
    const int32_t i = first + j;
    if (i < 0 || i >= n) break;
    const LobbyListEntry& e = table->entries[i];
    const int32_t line = kLobbyRowLine + kLobbyRowPitch * j;
    const bool on = i == selected;
    const uint32_t plate = on ? 0xFF3A5C8Cu : e.not_selectable ? 0xFF202428u : 0xFF1C2C44u;
    // Row 0 has its line at 158, so its plate covers y 96 to 156; row 7 has its line at 648 and
    // its plate starts at 586.
    FlatQuad(x, line - kLobbyPlateH - 2, kLobbyPlateW, kLobbyPlateH, ScaleAlpha(plate, alpha), kLayer - 1);
    if (on) FlatQuad(x - 6, line - kLobbyPlateH - 2, 6, kLobbyPlateH, ScaleAlpha(0xFFFFE070u, alpha), kLayer);
    if (text != nullptr) {
      text->State().textColour = ScaleAlpha(e.not_selectable ? 0xFF808890u : 0xFFFFFFFFu, alpha);
      const bool info = info_shown_ && e.info[0] != '\0';
      {
        const netwidgets::TypedTextScope typed(*text);
        text->DrawNetworkText(x + 70, line - kLobbyPlateH + 14, info ? e.info : e.name, kLayer + 1);
      }
      if (e.grade >= 1 && e.grade <= 9) text->DrawGradeTagIcon(x + 16, line - kLobbyPlateH + 10, e.grade, kLayer + 1);
      if (e.rating >= 0 && !info) {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(e.rating));
        text->DrawNetTextRightAligned(x + kLobbyPlateW - 20, line - kLobbyPlateH + 14, digits, kLayer + 1);
      }
    }
    ++drawn_.rows;
    // The table's last entry gets no bar, so a bar count below the row count means the end of the
    // list is in view.
    if (i != n - 1) {
      FlatQuad(x, line, kLobbyPlateW, 2, bar, kLayer);
      ++drawn_.bars;
    }
  }
  if (text != nullptr) text->State() = saved;
  // The scroll bar: the track, and the shown block's share of it.
  if (n > kLobbyVisibleRows) {
    FlatQuad(kLobbyScrollX, kLobbyScrollY, 8, kLobbyScrollH, ScaleAlpha(0x60FFFFFFu, alpha), kLayer);
    // For 20 entries the knob is 560 * 8 / 20 = 224 high; with first at 12, the last block, it
    // starts at 94 + 336 = 430 and ends at 654, the track's end. The divisor below is above zero
    // because n exceeds eight here.
    const int32_t knob = kLobbyScrollH * kLobbyVisibleRows / n;
    const int32_t top = kLobbyScrollY + (kLobbyScrollH - knob) * first / (n - kLobbyVisibleRows);
    FlatQuad(kLobbyScrollX, top, 8, knob, ScaleAlpha(0xFFFFFFFFu, alpha), kLayer);
  }
}

void LobbyListVisual::Draw(int32_t selected, int32_t first, const LobbyListTable* table) const {
  switch (state_) {
    case kSlidingIn:
    case kShown:
    case kSlidingOut:
      if (attached_ != nullptr) attached_->Draw();
      DrawRows(selected, first, table);
      return;
    case kFading: scene::DrawColorFade(); return;
    case kFaded:
      FlatQuad(0, 0, 1280, 720, 0xFF000000u, kLobbyScreenBlackLayer);
      return;
    default:
      if (attached_ != nullptr) attached_->Draw();
      return;
  }
}

// ---- the screen

void LobbyScreen::Reset() {
  // table_ is kept, so an OpenList after a Reset reopens the last bound table.
  state_ = kOff;
  result_ = finish_code_ = 0;
  finished_ = ended_from_wait_ = false;
  cursor_row_ = top_row_ = repeat_count_ = 0;
  finish_request_ = list_request_ = wait_request_ = close4_request_ = false;
  release_request_ = fade_end_request_ = close5_request_ = false;
  finish_param_ = 0;
  close_reason_ = 0;
  list_opened_ = refresh_pending_ = false;
  selected_member_ = -1;
  notice_ = nullptr;
  visual_.Reset();
}

// Reset must come first because it clears notice_, and OpenList last because it hands the bar to
// the visual and looks at the table.
void LobbyScreen::Attach(netwidgets::CNoticeBar* notice, const LobbyListTable* table) {
  Reset();
  notice_ = notice;
  table_ = table;
  OpenList();
}

// The new table is counted and drawn from this call on, while the cursor keeps its row. Without
// now, the refresh waits for the next ServeReady or the end of a closing.
void LobbyScreen::Rebind(const LobbyListTable* table, bool now) {
  table_ = table;
  refresh_pending_ = true;
  if (now) ServeReady();
}

void LobbyScreen::OpenList() {
  if (table_ != nullptr) visual_.Start(1, notice_);
  state_ = kOpening;
}

// Goes idle, or serves a pending table: an open list is closed with kCloseRefresh, otherwise the
// visual is started afresh.
void LobbyScreen::ServeReady() {
  if (!refresh_pending_) {
    state_ = kIdleList;
    return;
  }
  refresh_pending_ = false;
  if (list_opened_) {
    Close(kCloseRefresh);
  } else {
    OpenList();
  }
}

// Only asks for the slide-out. The closing completes in Update once the visual is back at kReady,
// and kClosed is returned then.
void LobbyScreen::Close(int32_t reason) {
  if (netwidgets::CNoticeBar* bar = visual_.notice()) bar->ChangeKind(0, bar->layer());
  visual_.RequestSlideOut();
  close_reason_ = reason;
  state_ = kListClosing;
}

void LobbyScreen::StartEnding() {
  finish_request_ = false;
  visual_.RequestEnd(finish_param_);
  state_ = kEnding;
}

// Directions 2 and 8 step down and up; another value clears the repeat count. One count serves
// both, so going straight from 2 to 8 is not a fresh press.
void LobbyScreen::MoveCursor(uint8_t direction) {
  const int32_t count = MemberCount();
  if (direction != 2 && direction != 8) {
    repeat_count_ = 0;
    return;
  }
  ++repeat_count_;
  const bool fresh = repeat_count_ == 1;
  // A held direction moves on frames 1, 24, 28, 32 and so on.
  if (!fresh && !(repeat_count_ > kRepeatAfter && repeat_count_ % kRepeatEvery == 0)) return;
  // The highest top row that still fills the block: 20 entries give 12, eight or fewer give 0.
  const int32_t last_top = count - kLobbyVisibleRows > 0 ? count - kLobbyVisibleRows : 0;
  const int32_t row = cursor_row_;
  const int32_t top = top_row_;
  if (direction == 2) {
    ++cursor_row_;
    if (cursor_row_ >= count) {
      // A fresh press wraps; a held one stays on the last row.
      if (fresh) {
        cursor_row_ = 0;
        top_row_ = 0;
      } else {
        cursor_row_ = count - 1;
        top_row_ = last_top;
      }
    }
    // From row 7 with top row 0, the cursor goes to 8 and the block shifts to rows 1 to 8.
    if (cursor_row_ >= top_row_ + kLobbyVisibleRows) ++top_row_;
  } else {
    --cursor_row_;
    if (cursor_row_ < 0) {
      if (fresh) {
        cursor_row_ = count - 1;
        top_row_ = last_top;
      } else {
        cursor_row_ = 0;
        top_row_ = 0;
      }
    }
    if (cursor_row_ < top_row_) --top_row_;
    if (top_row_ < 0) top_row_ = 0;
    if (cursor_row_ >= top_row_ + kLobbyVisibleRows) ++top_row_;
  }
  // No cue when nothing moved, as when a held press rests at an end or the table has one row.
  if (cursor_row_ != row || top_row_ != top) sounds_.PlayNormal(kLobbyListCueMove);
}

// Owner requests are served before the player's input, one a frame, in the order wait, finish,
// close 5, close 4.
int32_t LobbyScreen::UpdateList(const LobbyScreenInput& input) {
  visual_.Update();
  if (wait_request_) {
    wait_request_ = false;
    visual_.CloseNotice();
    state_ = kWaiting;
    return kNothing;
  }
  if (finish_request_) {
    // finish_request_ stays set through the closing, so kIdleList finds it afterwards and starts
    // the ending.
    Close(kCloseCancel);
    return kNothing;
  }
  if (close5_request_) {
    close5_request_ = false;
    Close(kCloseOwner5);
    sounds_.PlayNormal(kLobbyListCueDecide);
    return kNothing;
  }
  if (close4_request_) {
    close4_request_ = false;
    visual_.CloseNotice();
    Close(kCloseOwner4);
    return kNothing;
  }
  const int32_t count = MemberCount();
  // An empty table takes no input, not even cancel; the requests above are still served.
  if (count == 0) return kNothing;
  // The list's help line on the owner's bar.
  if (netwidgets::CNoticeBar* bar = visual_.notice()) {
    // A bar that is open but not yet kShown is left alone; a shown one with another message is
    // switched back to the help line.
    if (bar->state() != netwidgets::CNoticeBar::kShown) {
      if (!bar->isOpen()) bar->OpenWithHeader(kLobbyListNoticeKind, kLobbyListNoticeLayer);
    } else if (bar->kind() != kLobbyListNoticeKind) {
      bar->ChangeKind(kLobbyListNoticeKind, bar->layer());
    }
  }
  MoveCursor(input.direction);
  // The range check is needed because Rebind can bind a shorter table under an unchanged cursor.
  if (input.decide && cursor_row_ >= 0 && cursor_row_ < count) {
    const LobbyListEntry& e = table_->entries[cursor_row_];
    if (!e.not_selectable) {
      selected_member_ = e.id;
      visual_.CloseNotice();
      state_ = kWaiting;
      return kDecided;
    }
  } else if (input.extra) {
    Close(kCloseExtra);
    sounds_.PlayNormal(kLobbyListCueDecide);
    visual_.CloseNotice();
    return kNothing;
  }
  if (input.cancel) {
    // After the slide-out, the finish request leads to the ending, and only there does this code
    // become result().
    finish_code_ = 2;
    finish_request_ = true;
    Close(kCloseCancel);
    visual_.CloseNotice();
    sounds_.PlayNormal(kLobbyListCueCancel);
    return kCancelled;
  }
  return kNothing;
}

int32_t LobbyScreen::Update(const LobbyScreenInput& input) {
  switch (state_) {
    case kOpening:
      if (finish_request_) {
        StartEnding();
        return kNothing;
      }
      visual_.Update();
      if (visual_.opened()) ServeReady();
      return kNothing;
    case kIdleList:
      visual_.Update();
      if (wait_request_) {
        wait_request_ = false;
        state_ = kWaiting;
      } else if (list_request_) {
        list_request_ = false;
        cursor_row_ = top_row_ = 0;
        visual_.RequestSlideIn();
        list_opened_ = true;
        state_ = kListOpening;
      } else if (finish_request_) {
        StartEnding();
      }
      return kNothing;
    case kListOpening:
      visual_.Update();
      if (visual_.state() == LobbyListVisual::kShown) {
        cursor_row_ = top_row_ = 0;
        selected_member_ = -1;
        // With the count at zero, a direction still held from the slide-in counts as a fresh
        // press.
        repeat_count_ = 0;
        state_ = kListActive;
      }
      return kNothing;
    case kListActive: return UpdateList(input);
    case kWaiting:
      visual_.Update();
      // Release leads to the idle list or a pending table, finish slides the rows out first, and
      // the fade starts with them still in place.
      if (release_request_) {
        release_request_ = false;
        ServeReady();
      } else if (finish_request_) {
        Close(kCloseCancel);
      } else if (fade_end_request_) {
        fade_end_request_ = false;
        visual_.RequestFade();
        state_ = kEndingFromWait;
      }
      return kNothing;
    case kListClosing:
      visual_.Update();
      if (visual_.state() != LobbyListVisual::kReady) return kNothing;
      if (refresh_pending_) {
        refresh_pending_ = false;
        if (list_opened_) {
          // The next close completes with the same reason.
          Close(kCloseRefresh);
        } else {
          OpenList();
        }
      } else {
        state_ = kIdleList;
      }
      // Cleared only after the branch above has read it.
      list_opened_ = false;
      return kClosed;
    case kEnding:
      visual_.Update();
      if (!visual_.IsRunning()) {
        result_ = finish_code_;
        finished_ = true;
        state_ = kEnded;
      }
      return kNothing;
    case kEndingFromWait:
      visual_.Update();
      if (!visual_.IsRunning()) {
        // This path leaves finished_ and result_ untouched, so the owner has to watch this flag as
        // well.
        ended_from_wait_ = true;
        state_ = kEndedFromWait;
      }
      return kNothing;
    default: return kNothing;
  }
}

void LobbyScreen::Draw() const {
  if (state_ < kOpening || state_ > kEndedFromWait) return;
  visual_.Draw(cursor_row_, top_row_, table_);
}

}  // namespace netmenu
