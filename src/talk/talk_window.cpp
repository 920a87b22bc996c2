/*
 * Fills the part animations of the talk's screen with cells and follows them to their end. Simple
 * objects are built by Play and PlayOut through their frame builders, while Update steps the fade
 * and writes its opacity into the animation's colour. The cinema-scope bars and the message window
 * run state machines of their own: a call such as Open or PlayOut sets a state and queues cells,
 * and a later Update moves on when the animation reports it has stopped.
 */
#include "talk/talk_window.h"

#include <cstdio>

#include "scene/part_anime.h"

namespace talk {

namespace {

constexpr float kEighth = 0.125f;

void SetAlpha(scene::CPaniData_Anime* a, int32_t opacity) {
  if (a == nullptr) return;
  a->colour = static_cast<uint32_t>(opacity & 0xFF) << 24 | (a->colour & 0x00FFFFFFu);
}

bool Items(const scene::CPaniData_Anime* a) { return a != nullptr && !a->items.empty(); }

}  // namespace

// The ends are clamped, since steps of 8 do not meet them exactly: from 255 down, 31 steps leave 7
// and the 32nd gives -1, stored as 0; from 0 up, the 32nd gives 256, stored as 255. A finished
// fade goes back to idle, so true is returned once for it.
bool TalkObjectFade::Step() {
  if (state == 1) {
    opacity -= step;
    if (opacity <= 0) {
      opacity = 0;
      state = 0;
      return true;
    }
  } else if (state == 2) {
    opacity += step;
    if (opacity > 254) {
      opacity = 255;
      state = 0;
      return true;
    }
  }
  return false;
}

// ---- the base ----

void CTalkPAniObjectBase::Reset() {
  fade.Reset();
  anime = nullptr;
}

void CTalkPAniObjectBase::Stop() {
  fade.Reset();
  if (anime != nullptr) anime->ClearFrame();
}

void CTalkPAniObjectBase::FadeIn(bool no_fade) {
  if (no_fade) return;
  fade.state = 2;
  fade.step = 8;
}

void CTalkPAniObjectBase::FadeOut(bool no_fade) {
  if (no_fade) return;
  fade.state = 1;
  fade.step = 8;
}

void CTalkPAniObjectBase::ApplyOpacity() { SetAlpha(anime, fade.opacity); }

void CTalkPAniObjectBase::Update() {
  fade.Step();
  ApplyOpacity();
}

void CTalkPAniObjectBase::SetHidden(bool hidden) {
  if (Items(anime)) anime->SetView(hidden ? 0 : 1);
}

bool CTalkPAniObjectBase::HasItems() const { return Items(anime); }

bool CTalkPAniObjectBase::AtEnd() const { return anime != nullptr && anime->stopped != 0; }

bool CTalkPAniObjectBase::IsPlaying() const { return Items(anime) && fade.state == 0 && anime->stopped == 0; }

void CTalkPAniObjectBase::SetPosition(int32_t x, int32_t y) {
  if (anime == nullptr) return;
  anime->position_x = x;
  anime->position_y = y;
}

void CTalkPAniObjectSimple::Play() {
  fade.Reset();
  if (anime == nullptr) return;
  anime->ClearFrame();
  BuildFrames();
  anime->AddEnd(true);
  anime->SetPrio(priority);
}

void CTalkPAniObjectSimple::PlayOut() {
  fade.Reset();
  if (anime != nullptr) anime->ClearFrame();
  // Called even without an animation, because the background board clears its started flag in this
  // builder; an override therefore has to cope with a null animation.
  BuildOutFrames();
  if (Items(anime)) {
    anime->AddEnd(true);
    anime->SetPrio(priority);
  }
}

// ---- marks, title, board ----

void CTalkMessageKeyWaitMark::ApplyVisibility() {
  if (Items(anime)) anime->SetView(Visible() ? 1 : 0);
}

void CTalkMessageKeyWaitMark::SetHidden(bool hidden) {
  hiddenRequest = hidden;
  ApplyVisibility();
}

void CTalkMessageKeyWaitMark::SetSuppressed(bool value) {
  suppressed = value;
  ApplyVisibility();
}

void CTalkMessageKeyWaitMark::BuildFrames() {
  if (anime == nullptr) return;
  anime->AddFrameSequence("icon", 0, 4, 1, 0, 1.0f / 6.0f);
  anime->AddModeTagJump("icon000", 0, 0);
  // SetView is skipped while the animation has no frames, so a request made then takes effect
  // here, once the cells exist.
  ApplyVisibility();
}

void CTalkMessageKeyWaitMarkAuto::BuildFrames() {
  if (anime == nullptr) return;
  anime->AddFrameSequence("icon", 100, 4, 1, 0, 1.0f / 6.0f);
  anime->AddModeTagJump("icon100", 0, 0);
}

void CTalkTitle::BuildFrames() {
  if (anime != nullptr) anime->AddFrameSequence("title_st", 0, 7, 1, 0, 1.0f / 7.0f);
}

void CTalkTitle::BuildOutFrames() {
  if (anime != nullptr) anime->AddFrameSequence("title_st", 6, 7, -1, 0, 1.0f / 7.0f);
}

void CTalkStageBgBoard::Reset() {
  CTalkPAniObjectSimple::Reset();
  started = 0;
}

void CTalkStageBgBoard::UpdateWith(bool stage_shown) {
  CTalkPAniObjectBase::Update();
  const bool hidden = !stage_shown;
  // The board is played once when a stage first appears. If the stage goes away, started stays 1
  // and the board is merely hidden, so it comes back without being built again; PlayOut or Reset
  // clears the flag.
  if (started == 0 && !hidden) {
    Play();
    // Has to follow Play, whose BuildFrames sets started back to 0; set earlier, it would be lost
    // and the board would restart at the next update.
    started = 1;
  }
  SetHidden(hidden);
}

void CTalkStageBgBoard::BuildFrames() {
  started = 0;
  if (anime != nullptr) anime->AddFrame("mes_bgkakushi_000", 1.0f / 60.0f);
}

// ---- the cinema-scope bars ----

namespace {

// Shared by the bars' states, which differ in their cells: coming uses 000 to 005, held the single
// cell 100, going and hiding 200 to 205.
void Bars(scene::CPaniData_Anime* a, int32_t first, int32_t count, int32_t priority) {
  if (a == nullptr) return;
  a->ClearFrame();
  a->AddFrameSequence("mes_cinesco", first, count, 1, 0, kEighth);
  a->AddEnd(true);
  a->SetPrio(priority);
}

}  // namespace

void CTalkCinemaScape::Reset() {
  state = kStopped;
  shown = 0;
  fade.Reset();
  anime = nullptr;
  disabled = 0;
}

void CTalkCinemaScape::Stop() {
  if (disabled == 2) return;
  state = kStopped;
  shown = 0;
  fade.Reset();
  if (anime != nullptr) anime->ClearFrame();
}

void CTalkCinemaScape::Play() {
  if (disabled == 2) return;
  state = kComing;
  shown = 0;
  fade.Reset();
  Bars(anime, 0, 6, priority);
}

void CTalkCinemaScape::PlayOut() {
  if (disabled == 2) return;
  state = kGoing;
  shown = 1;
  fade.Reset();
  Bars(anime, 200, 6, priority);
}

void CTalkCinemaScape::Hide() {
  if (disabled == 2) return;
  state = kHiding;
  shown = 0;
  Bars(anime, 200, 6, priority);
}

void CTalkCinemaScape::Hold() {
  if (disabled == 2) return;
  state = kHeld;
  shown = 1;
  Bars(anime, 100, 1, priority);
}

void CTalkCinemaScape::FadeIn(bool no_fade) {
  if (disabled == 2) return;
  state = kFadingIn;
  // With no_fade the state changes all the same, and Update then goes to kDone as soon as it finds
  // no fade running.
  if (!no_fade) {
    fade.state = 2;
    fade.step = 8;
  }
}

void CTalkCinemaScape::FadeOut(bool no_fade) {
  if (disabled == 2) return;
  state = kFadingOut;
  if (!no_fade) {
    fade.state = 1;
    fade.step = 8;
  }
}

void CTalkCinemaScape::Update() {
  // The range test leans on the order of State: kStopped lies below it and kDone above. While the
  // animation is not visible the state waits, and IsPlaying keeps its answer.
  if (disabled == 2 || anime == nullptr || anime->visible == 0 || state < kComing || state > kFadingOut) return;
  switch (state) {
    case kComing:
      if (anime->stopped != 0) {
        if (disabled != 0) {
          state = kDone;
        } else {
          Hold();
        }
      }
      break;
    case kFadingIn:
    case kFadingOut:
      fade.Step();
      ApplyOpacity();
      if (fade.state == 0) state = kDone;
      break;
    default:
      if (anime->stopped != 0) state = kDone;
      break;
  }
}

bool CTalkCinemaScape::IsPlaying() const {
  if (disabled == 2) return false;
  return anime != nullptr && state != kStopped && state != kDone;
}

// ---- the message window ----

void TalkMessageWindow::Init() {
  state = kStopped;
  savedState = 0;
  kind = 0;
  window = sub = tail = nullptr;
  fade.Reset();
  number = side = previousNumber = previousSide = kNone;
}

void TalkMessageWindow::Attach(scene::CPaniData_Anime* window_anime, scene::CPaniData_Anime* sub_anime,
                               scene::CPaniData_Anime* tail_anime, int32_t window_kind) {
  window = window_anime;
  sub = sub_anime;
  tail = tail_anime;
  kind = window_kind;
  priority = kPriority;
}

void TalkMessageWindow::Open() {
  if (!Attached()) return;
  state = kOpening;
  window->ClearFrame();
  fade.Reset();
  window->AddFrameSequence("tk_win", 0, 4, 1, 0, kEighth);
  window->AddEnd(true);
  window->SetPrio(kPriority);
  number = side = -1;
}

void TalkMessageWindow::Loop() {
  if (!Attached()) return;
  state = kIdle;
  window->ClearFrame();
  window->AddTag("loop");
  window->AddFrameSequence("tk_win", 100, 4, 1, 0, 20.0f);
  window->AddTagJump("loop");
  window->SetPrio(kPriority);
}

// Keeps the old number and side to find what has changed. An immediate call goes straight to the
// idle loop; otherwise a new number plays its opening, and with the same number the window is left
// as it is.
void TalkMessageWindow::SetWindow(int32_t new_number, int32_t new_side, bool immediate) {
  if (!Attached()) return;
  previousNumber = number;
  previousSide = side;
  number = new_number;
  side = new_side;
  bool want_tail = false;
  bool wait = false;
  if (immediate) {
    Loop();
    if (tail != nullptr) tail->ClearFrame();
    fade.Reset();
    want_tail = kind == 1 && side >= 0;
  } else {
    const bool changed = number != previousNumber;
    if (changed) {
      state = kOpening;
      window->ClearFrame();
      fade.Reset();
      char prefix[32];
      if (kind == 1) {
        // Numbers count from 0 and the cells from 1: window 0 opens with mes_win1_000 to
        // mes_win1_005.
        std::snprintf(prefix, sizeof prefix, "mes_win%d_", number + 1);
        window->AddFrameSequence(prefix, 0, 6, 1, 0, kEighth);
      } else if (kind == 2) {
        window->AddFrameSequence("ed_win", 0, 6, 1, 0, kEighth);
      }
      window->AddEnd(true);
      window->SetPrio(kPriority);
    }
    if (kind == 1) {
      // The tail is always built again for a message window.
      previousSide = kNone;
      want_tail = side >= 0;
      wait = changed;
    } else {
      side = -1;
    }
  }
  if (previousSide == side || tail == nullptr) return;
  tail->ClearFrame();
  if (!want_tail) return;
  // After a new window the tail waits until the window has opened.
  if (wait) tail->AddFrame("", 0.5f);
  // Room for two full ints, so an optimising build can prove no cut.
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, "win%d_sippo%dp_", number + 1, side + 1);
  tail->AddFrameSequence(prefix, 0, 3, 1, 0, kEighth);
  tail->AddEnd(true);
  tail->SetPrio(kTailPriority);
}

// Closing runs in two parts: the sub animation plays first, and when it has stopped Update clears
// it and plays the window's last cells under kClosingEnd. CloseNow goes straight to that second
// part. Both finish in kIdle, not kStopped.
void TalkMessageWindow::Close() {
  if (!Attached()) return;
  state = kClosing;
  sub->ClearFrame();
  fade.Reset();
  sub->AddFrameSequence("tk_win", 300, 2, 1, 0, 1.0f / 6.0f);
  sub->AddEnd(true);
  sub->SetPrio(kPriority);
}

void TalkMessageWindow::CloseNow() {
  if (!Attached()) return;
  state = kClosingEnd;
  sub->ClearFrame();
  window->ClearFrame();
  window->AddFrameSequence("tk_win", 301, 4, 1, 0, 0.2f);
  window->AddEnd(true);
  window->SetPrio(kPriority);
}

void TalkMessageWindow::FadeOut() {
  if (!Attached()) return;
  state = kFadingOut;
  fade.state = 1;
  fade.step = 8;
}

void TalkMessageWindow::FadeIn() {
  if (!Attached()) return;
  state = kFadingIn;
  fade.state = 2;
  fade.step = 8;
}

void TalkMessageWindow::SetHidden(bool hidden) {
  if (!Attached()) return;
  if (hidden) {
    // One state is remembered, so a hide has to be answered by a show before the next hide. Under
    // kHidden the state machine waits, and a show takes it up again in the saved state.
    savedState = state;
    state = kHidden;
  } else {
    state = savedState;
    savedState = 0;
  }
  for (scene::CPaniData_Anime* a : {window, sub, tail})
    if (Items(a)) a->SetView(hidden ? 0 : 1);
}

void TalkMessageWindow::Update() {
  if (window == nullptr) return;
  switch (state) {
    case kOpening:
      if (window->stopped != 0) Loop();
      break;
    case kClosing:
      if (sub != nullptr && sub->stopped != 0) {
        state = kClosingEnd;
        sub->ClearFrame();
        window->ClearFrame();
        window->AddFrameSequence("tk_win", 301, 4, 1, 0, 0.2f);
        window->AddEnd(true);
        window->SetPrio(kPriority);
      }
      break;
    case kClosingEnd:
      if (window->stopped != 0) state = kIdle;
      break;
    case kFadingIn:
    case kFadingOut:
      fade.Step();
      SetAlpha(window, fade.opacity);
      if (fade.state == 0) state = kIdle;
      break;
    default: break;
  }
  // The step comes after the switch, so cells that run out here are acted on at the next Update.
  window->Update();
}

void TalkMessageWindow::Stop() {
  if (!Attached()) return;
  state = kStopped;
  for (scene::CPaniData_Anime* a : {window, sub, tail})
    if (a != nullptr) a->ClearFrame();
  fade.Reset();
  number = side = previousNumber = previousSide = kNone;
}

}  // namespace talk
