/*
 * Runs the cursors' animations and movements as small state machines stepped once per Update call.
 * Setters such as SetOn and RequestClose only leave a flag, which a later Update reads and turns
 * into a state change. Slides are set up at once and walked by later updates. The animations are
 * built from the caller's part data, and Release finalizes them and clears the loaded flags that
 * guard playing and drawing.
 */
#include "netwidgets/net_cursor_parts.h"

#include <cstdio>

namespace netwidgets {

namespace {

constexpr const char* kCpCursorAnime = "Cursor";
constexpr const char* kCpIdlePattern = "Lcursor384_ac_%03d";
constexpr const char* kCpDimPattern = "Lcursor384_na_%03d";
constexpr const char* kCpListPattern = "Rcursor288_ac_%03d";
constexpr const char* kCpMemberPattern = "member_cursor_ac_%03d";
constexpr float kCpMemberPower = 0.9f;

}  // namespace

// ---- CursorPart

bool CursorPart::Loaded(int32_t state) const { return state >= 1 && state <= kSlots && SlotOf(state).loaded; }

// Rebuilds one slot from scratch: an already loaded set is finalized first, and null parts or
// pattern leave the slot unloaded. The room asked for is count + 2, the cells plus a possible jump
// and the end entry.
void CursorPart::Build(int32_t state, scene::CPaniData* parts, const char* pattern, int32_t first, int32_t count,
                       int32_t frames, bool loop) {
  Slot& slot = SlotOf(state);
  if (slot.loaded) slot.set.Finalize();
  slot.loaded = false;
  if (parts == nullptr || pattern == nullptr) return;
  scene::CPaniData_Anime* a = scene::AddNamedAnime(&slot.set, parts, kCpCursorAnime, count + 2);
  scene::AddAnimeFramesByFormat(a, pattern, first, count, frames);
  // The selected loop goes round for ever; every other slot holds its last
  // frame once played.
  if (loop) a->AddJump(0);
  a->AddEnd(true);
  slot.loaded = true;
}

void CursorPart::BuildIdle(scene::CPaniData* parts) { Build(kAppear, parts, kCpIdlePattern, 0, 1, 3, false); }
void CursorPart::BuildSelectIn(scene::CPaniData* parts, const char* pattern) {
  Build(kSelectIn, parts, pattern, 0, 4, 3, false);
}
void CursorPart::BuildLoop(scene::CPaniData* parts, const char* pattern) {
  Build(kSelected, parts, pattern, 100, 4, 20, true);
}
void CursorPart::BuildSelectOut(scene::CPaniData* parts, const char* pattern) {
  Build(kSelectOut, parts, pattern, 200, 4, 3, false);
}
void CursorPart::BuildDimSet(scene::CPaniData* parts) {
  Build(kDimIn, parts, kCpDimPattern, 0, 4, 3, false);
  Build(kDimmed, parts, kCpDimPattern, 100, 1, 20, false);
  Build(kDimOut, parts, kCpDimPattern, 200, 4, 3, false);
  // The three dim slots stand or fall together.
  const bool all = SlotOf(kDimIn).loaded && SlotOf(kDimmed).loaded && SlotOf(kDimOut).loaded;
  for (int32_t s : {kDimIn, kDimmed, kDimOut}) SlotOf(s).loaded = all;
}

void CursorPart::Release() {
  for (Slot& slot : slots_) {
    if (slot.loaded) slot.set.Finalize();
    slot.loaded = false;
  }
}

void CursorPart::Reset() {
  Release();
  state_ = kNone;
  on_ = dim_ = false;
}

// Rewinds the slot's animation and enters its state. The state changes even when the slot is not
// loaded, so the machine can pass through it. The state must be 1 to 7, since SlotOf indexes with
// state - 1 unchecked.
void CursorPart::Play(int32_t state) {
  Slot& slot = SlotOf(state);
  if (slot.loaded) {
    if (scene::CPaniData_Anime* a = slot.set.FindByName(kCpCursorAnime)) a->ResetPlay();
  }
  state_ = state;
}

void CursorPart::Restart() {
  on_ = dim_ = false;
  Play(kAppear);
}

void CursorPart::Advance(int32_t state) {
  Slot& slot = SlotOf(state);
  if (slot.loaded) slot.set.Update();
}

bool CursorPart::Ended(int32_t state) const {
  const Slot& slot = SlotOf(state);
  if (!slot.loaded) return true;
  const scene::CPaniData_Anime* a = slot.set.FindByName(kCpCursorAnime);
  return a == nullptr || a->stopped != 0;
}

// Makes at most one transition per call. on_ and dim_ are read as levels, not used up, so a change
// made during kDimIn, kDimOut or kSelectOut takes effect once that slot has played out.
void CursorPart::Update() {
  switch (state_) {
    case kAppear:
      Advance(kAppear);
      if (on_) Play(kSelectIn);
      return;
    case kSelectIn:
      if (!on_) {
        Play(kSelectOut);
        return;
      }
      Advance(kSelectIn);
      if (Ended(kSelectIn)) Play(kSelected);
      return;
    case kSelected:
      Advance(kSelected);
      // on_ is tested before dim_, so a cursor that is switched off leaves by select-out even if
      // it should also dim.
      if (!on_) {
        Play(kSelectOut);
      } else if (dim_) {
        Play(kDimIn);
      }
      return;
    case kDimIn:
      Advance(kDimIn);
      // The dimmed slot is entered as it stands, not from its start.
      if (Ended(kDimIn)) state_ = kDimmed;
      return;
    case kDimmed:
      Advance(kDimmed);
      if (!on_) {
        Play(kSelectOut);
      } else if (!dim_) {
        Play(kDimOut);
      }
      return;
    case kDimOut:
      Advance(kDimOut);
      if (Ended(kDimOut)) Play(kSelected);
      return;
    case kSelectOut:
      Advance(kSelectOut);
      if (Ended(kSelectOut)) Play(kAppear);
      return;
    default:
      return;
  }
}

void CursorPart::Draw(int32_t x, int32_t y, int32_t priority) {
  // kNone has no slot: SlotOf(0) would index before the array.
  if (state_ < kAppear || state_ > kSelectOut) return;
  Slot& slot = SlotOf(state_);
  if (!slot.loaded) return;
  if (scene::CPaniData_Anime* a = slot.set.FindByName(kCpCursorAnime)) {
    a->SetPosition(x, y);
    a->SetPrio(priority);
    a->SetView(1);
  }
  slot.set.Render();
}

// ---- MovingCursorPart

void MovingCursorPart::Build(scene::CPaniData* parts, int32_t y) {
  // The appear and dim slots stay unbuilt here, so nothing is drawn until SetOn(true) lets Update
  // reach select-in.
  cursor_.BuildSelectIn(parts, kCpListPattern);
  cursor_.BuildLoop(parts, kCpListPattern);
  cursor_.BuildSelectOut(parts, kCpListPattern);
  cursor_.Restart();
  y_.SetTargetInt(y, y, kSlideFrames, 1.0f);
}

void MovingCursorPart::Update() {
  y_.Update();
  cursor_.Update();
}

void MovingCursorPart::JumpTo(int32_t y) {
  // The move is given a single frame, which is run here so that the jump does not wait for the
  // next Update.
  y_.SetTarget(y_.position, static_cast<float>(y), 1, 1.0f);
  y_.Update();
}

// Starting from the current position lets a new target take over in mid-slide: a cursor at 120 on
// its way to 140 and sent to 100 turns round at 120.
void MovingCursorPart::SlideTo(int32_t y) { y_.SetTarget(y_.position, static_cast<float>(y), kSlideFrames, 1.0f); }

// ---- CursorParts

void CursorParts::Group::PlaceAt(int32_t px, int32_t py) {
  x.SetTargetInt(px, px, 1, 0.0f);
  y.SetTargetInt(py, py, 1, 0.0f);
}
void CursorParts::Group::SlideX(int32_t px) { x.SetTarget(x.position, static_cast<float>(px), kSlideFrames, 0.0f); }
void CursorParts::Group::SlideY(int32_t py) { y.SetTarget(y.position, static_cast<float>(py), kSlideFrames, 0.0f); }
void CursorParts::Group::FadeIn() { alpha.SetTarget(0.0f, 255.0f, kFadeFrames, 1.0f); }
void CursorParts::Group::Update() {
  x.Update();
  y.Update();
  alpha.Update();
}
void CursorParts::Group::Clear() {
  x.Clear();
  y.Clear();
  alpha.Clear();
}

void CursorParts::Reset() {
  state_ = kIdle;
  close_ = close_third_ = false;
  for (Group& g : groups_) g.Clear();
}

void CursorParts::Open(int32_t x, int32_t y) {
  Reset();
  for (int32_t i = 0; i < 2; ++i) {
    groups_[static_cast<size_t>(i)].priority = kPriority;
    groups_[static_cast<size_t>(i)].PlaceAt(x, y);
    groups_[static_cast<size_t>(i)].FadeIn();
  }
  state_ = kOpening;
}

// Group 0 slides from where it is, while group 2 is placed at the target and faded in from 0.
// Group 1 keeps its place, and Update reaches kShownAt once Settled(2) holds.
void CursorParts::ShowAt(int32_t x, int32_t y, int32_t priority) {
  Group& cursor = groups_[0];
  cursor.priority = priority;
  cursor.SlideX(x);
  cursor.SlideY(y);
  Group& mark = groups_[2];
  mark.priority = priority;
  mark.PlaceAt(x, y);
  mark.FadeIn();
  state_ = kShowing;
}

void CursorParts::MoveBoth(int32_t x, int32_t y) {
  Group& cursor = groups_[0];
  cursor.priority = kPriority;
  cursor.SlideX(x);
  cursor.SlideY(y);
  groups_[2].alpha.StartBack();
  groups_[1].priority = kPriority;
  groups_[1].PlaceAt(x, y);
  state_ = kMoving;
}

void CursorParts::UpdateAll() {
  for (Group& g : groups_) g.Update();
}

// The positions of group 0 and of the companion must have arrived, whereas the alphas may also be
// idle or stopped: after Open, group 2 has no fade running and must not hold kOpening up.
bool CursorParts::Settled(int32_t companion) const {
  using Mover = CPosMoverBase;
  auto done = [](const CPosMover& m) { return m.state == Mover::kArrived; };
  auto settled = [](const CPosMover& m) {
    return m.state == Mover::kIdle || m.state == Mover::kArrived || m.state == Mover::kStopped;
  };
  const Group& a = groups_[0];
  const Group& b = groups_[static_cast<size_t>(companion)];
  return done(a.x) && done(a.y) && done(b.x) && done(b.y) && settled(groups_[0].alpha) &&
         settled(groups_[1].alpha) && settled(groups_[2].alpha);
}

void CursorParts::Update(bool animations_loaded) {
  if (!animations_loaded) return;
  switch (state_) {
    case kOpening:
    case kMoving:
      UpdateAll();
      if (Settled(1)) state_ = kShown;
      return;
    case kShown:
    case kShownAt:
      // A close request is looked at only in the two shown states, so one made during a slide or
      // fade waits for it to settle. close_ stays set until Reset.
      if (close_) {
        groups_[0].alpha.StartBack();
        if (close_third_) groups_[2].alpha.StartBack();
        state_ = kClosing;
        return;
      }
      UpdateAll();
      return;
    case kClosing:
      UpdateAll();
      if (Settled(1)) state_ = kClosed;
      return;
    case kShowing:
      UpdateAll();
      if (Settled(2)) state_ = kShownAt;
      return;
    default:
      return;
  }
}

// ---- MemberCursor

void MemberCursor::Attach(scene::CPaniData* parts) {
  if (loaded_) set_.Finalize();
  slots_ = {};
  parts_ = parts;
  loaded_ = parts != nullptr;
}

void MemberCursor::Release() {
  parts_ = nullptr;
  if (loaded_) set_.Finalize();
  slots_ = {};
  loaded_ = false;
}

const MemberCursor::Slot* MemberCursor::Find(int32_t key) const {
  for (const Slot& s : slots_)
    if (s.used && s.key == key) return &s;
  return nullptr;
}

// Fills a row's animation for entering or leaving and plays it from the start. The animation is
// created once, named by its key (row 120 is "120"), and reused afterwards; 16 characters hold
// even "-2147483648" and its terminator.
void MemberCursor::Start(Slot& slot, bool leaving) {
  if (!loaded_) return;
  if (slot.anime == nullptr) {
    char name[16];
    std::snprintf(name, sizeof name, "%d", static_cast<int>(slot.key));
    slot.anime = scene::AddNamedAnime(&set_, parts_, name, 16);
  }
  // Without this, a row visited again would append its new frames after the old ones.
  slot.anime->ClearFrame();
  slot.leaving = leaving;
  if (leaving) {
    scene::AddAnimeFramesByFormat(slot.anime, kCpMemberPattern, 200, 4, 5);
    slot.anime->AddEnd(true);
  } else {
    // The intro once, then only the 100 series goes round.
    scene::AddAnimeFramesByFormat(slot.anime, kCpMemberPattern, 0, 4, 5);
    scene::AddAnimeFramesByFormat(slot.anime, kCpMemberPattern, 100, 4, 15);
    // Entries 0 to 3 are the intro, so 4 is the first cell of the 100 series. The intro lasts 4 *
    // 5 = 20 frames, each round 4 * 15 = 60.
    slot.anime->AddJump(4);
  }
  slot.anime->ResetPlay();
}

// The whole table is searched for the key before a free slot is used, so a row never gets two. A
// left row keeps its slot until the table is emptied; with all nine taken, a new row gets no
// animation, though the cursor still moves there.
void MemberCursor::Bind(int32_t key) {
  Slot* free_slot = nullptr;
  for (Slot& s : slots_) {
    if (s.used && s.key == key) {
      Start(s, false);
      return;
    }
    if (!s.used) free_slot = &s;
  }
  if (free_slot == nullptr) return;
  free_slot->used = true;
  free_slot->key = key;
  free_slot->anime = nullptr;
  Start(*free_slot, false);
}

void MemberCursor::Open(int32_t x, int32_t key) {
  slots_ = {};
  if (loaded_) {
    // The rows' animations go with their names; the part data stays.
    set_.Finalize();
  }
  close_ = false;
  x_.Clear();
  y_.Clear();
  alpha_.Clear();
  key_ = key;
  Bind(key);
  x_.SetTargetInt(x, x, 1, kCpMemberPower);
  y_.SetTargetInt(key, key, 1, kCpMemberPower);
  alpha_.SetTarget(0.0f, 255.0f, kFadeFrames, kCpMemberPower);
  state_ = kFadingIn;
}

// Staying on the same row must not restart its intro. Otherwise the old row's leaving frames start
// while key_ still names it, and only then is the new key stored and bound.
void MemberCursor::MoveTo(int32_t key) {
  if (key == key_) return;
  for (Slot& s : slots_)
    if (s.used && s.key == key_) Start(s, true);
  y_.SetTarget(y_.position, static_cast<float>(key), kSlideFrames, kCpMemberPower);
  key_ = key;
  Bind(key);
}

void MemberCursor::Update() {
  if (!loaded_) return;
  switch (state_) {
    case kFadingIn:
      alpha_.Update();
      set_.Update();
      if (alpha_.IsStopped()) state_ = kShown;
      return;
    case kShown:
      if (close_) {
        close_ = false;
        alpha_.StartBack();
        state_ = kFadingOut;
        return;
      }
      // x_ and y_ are stepped only in this state, so a MoveTo during the fade-in switches the
      // rows' animations at once but slides later.
      x_.Update();
      y_.Update();
      set_.Update();
      return;
    case kFadingOut:
      alpha_.Update();
      set_.Update();
      if (alpha_.IsStopped()) state_ = kHidden;
      return;
    default:
      return;
  }
}

void MemberCursor::Draw(int32_t x_offset, int32_t priority) {
  if (!loaded_ || state_ < kFadingIn || state_ > kFadingOut) return;
  // Clamped before the shift into the top byte: -1 would turn into 0xFF and 256 into 0.
  const uint32_t alpha = static_cast<uint32_t>(Alpha() < 0 ? 0 : Alpha() > 255 ? 255 : Alpha());
  for (Slot& s : slots_) {
    if (!s.used || s.anime == nullptr) continue;
    // Each row is drawn at its own key, not at the sliding Y(), so a left row plays out in its
    // place.
    s.anime->SetPosition(x_offset + X(), s.key);
    s.anime->SetPrio(priority);
    s.anime->colour = (s.anime->colour & 0x00FFFFFFu) | alpha << 24;
  }
  set_.Render();
}

int32_t MemberCursor::UsedSlots() const {
  int32_t n = 0;
  for (const Slot& s : slots_) n += s.used ? 1 : 0;
  return n;
}

bool MemberCursor::RowLeft(int32_t key) const {
  const Slot* s = Find(key);
  return s != nullptr && s->leaving && s->anime != nullptr && s->anime->stopped != 0;
}

// Also true during the intro: it tests only that the row is not leaving and its animation has not
// stopped.
bool MemberCursor::RowLooping(int32_t key) const {
  const Slot* s = Find(key);
  return s != nullptr && !s->leaving && s->anime != nullptr && s->anime->stopped == 0;
}

}  // namespace netwidgets
