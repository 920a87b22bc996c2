/*
 * Builds and draws the list menus' cursors from named animations in a pattern file. The sliding
 * cursor fades in, follows its row and fades out: Open starts it, Update steps the motions and the
 * animation set, and the draw calls copy position, priority and alpha onto the animations before
 * rendering. The replay kind adds a mark for each row to the same set. The row cursor has no
 * motion of its own and shows one of two animations, depending on whether its row is selected.
 */
#include "netwidgets/net_list_cursors.h"

#include <cstdio>

namespace netwidgets {

namespace {

constexpr int32_t kCursorFadeFrames = 7;
constexpr int32_t kCursorSlideFrames = 5;

void SetAlpha(scene::CPaniData_Anime* a, int32_t alpha) {
  // Clamped first, because only eight bits survive the shift: an alpha of 256 would come out as 0.
  // Colour 0xFF102030 with alpha 128 becomes 0x80102030.
  const uint32_t v = static_cast<uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
  a->colour = (a->colour & 0x00FFFFFFu) | v << 24;
}

}  // namespace

// The old set goes first, so building again does not add to it. Without a pattern file the cursor
// stays unloaded, and updating and drawing do nothing.
void SlidingCursorAnims::Build(SlidingCursorKind kind, scene::CPaniData* parts) {
  Release();
  if (parts == nullptr) return;
  const bool replay = kind == SlidingCursorKind::kReplay;
  scene::CPaniData_Anime* c = scene::AddNamedAnime(&set_, parts, "Cursor", 5);
  scene::AddAnimeFramesByFormat(c, replay ? "replay_cursor_ac_%03d" : "ranking_cursor_ac_%03d", 100, 4, 15);
  c->AddJump(0);
  if (replay) {
    for (int32_t i = 0; i < kReplayRowMarks; ++i) {
      // The prefix takes 10 characters, which leaves room for five digits and the terminator.
      char name[16];
      std::snprintf(name, sizeof name, "Cursor_Na_%d", static_cast<int>(i));
      scene::CPaniData_Anime* mark = scene::AddNamedAnime(&set_, parts, name, 1);
      scene::AddAnimeFramesByFormat(mark, "replay_cursor_na_%03d", 0, 1, 1);
    }
  }
  loaded_ = true;
}

void SlidingCursorAnims::Release() {
  if (loaded_) set_.Finalize();
  loaded_ = false;
}

void CSlidingCursor::Reset() {
  x_.Clear();
  y_.Clear();
  alpha_.Clear();
  state_ = priority_ = 0;
  closeRequest_ = false;
}

// Reset zeroes the priority, so the old one is saved first for callers that do not set it. Both
// motions start and end at the same point: the cursor fades in on its row instead of sliding to
// it.
void CSlidingCursor::Open(int32_t y, bool set_priority) {
  const int32_t keep = priority_;
  Reset();
  x_.SetTargetInt(kX, kX, 1, 1.0f);
  y_.SetTargetInt(y, y, 1, 1.0f);
  priority_ = set_priority ? kPriority : keep;
  alpha_.SetTarget(0.0f, 255.0f, kCursorFadeFrames, 1.0f);
  state_ = kFadingIn;
}

// Starts from where the cursor is now, so a new row chosen in mid-slide bends the path without a
// jump. The motion is stepped only in the shown state; a slide asked for during the fade-in waits
// for its end.
void CSlidingCursor::SlideY(int32_t y) { y_.SetTarget(y_.position, static_cast<float>(y), kCursorSlideFrames, 0.0f); }

void CSlidingCursor::BeginClose() {
  alpha_.StartBack();
  state_ = kFadingOut;
}

void CSlidingCursor::Update() {
  if (!anims_.Loaded()) return;
  switch (state_) {
    case kFadingIn:
      alpha_.Update();
      anims_.Set().Update();
      if (alpha_.IsStopped()) state_ = kShown;
      return;
    case kShown:
      // A close request is looked at only here, so one made during the fade-in is held until the
      // cursor is fully shown. The fade-out takes its first step on the next frame.
      if (closeRequest_) {
        closeRequest_ = false;
        BeginClose();
        return;
      }
      x_.Update();
      y_.Update();
      anims_.Set().Update();
      return;
    case kFadingOut:
      alpha_.Update();
      anims_.Set().Update();
      if (alpha_.IsStopped()) state_ = kHidden;
      return;
    default:
      return;
  }
}

void CSlidingCursor::PlaceCursor(int32_t priority) {
  if (scene::CPaniData_Anime* c = anims_.Set().FindByName("Cursor")) {
    c->SetPosition(X(), Y());
    c->SetPrio(priority);
    SetAlpha(c, Alpha());
  }
}

void CSlidingCursor::Draw() {
  if (!anims_.Loaded() || state_ < kFadingIn || state_ > kFadingOut) return;
  PlaceCursor(priority_);
  anims_.Set().Render();
}

// The marks go one priority step from the cursor and share its alpha, so they fade together. Their
// visibility is set on each draw because it follows the row count; their positions come from
// PlaceRowMark, not from here.
void CSlidingCursor::DrawReplay(int32_t priority) {
  if (!anims_.Loaded() || state_ < kFadingIn || state_ > kFadingOut) return;
  PlaceCursor(priority);
  for (int32_t i = 0; i < kReplayRowMarks; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Cursor_Na_%d", static_cast<int>(i));
    if (scene::CPaniData_Anime* mark = anims_.Set().FindByName(name)) {
      mark->SetPrio(priority - 1);
      SetAlpha(mark, Alpha());
      mark->SetView(i < rowCount_ ? 1 : 0);
    }
  }
  anims_.Set().Render();
}

void CSlidingCursor::PlaceRowMark(int32_t y, int32_t i) {
  if (i < 0 || i >= kReplayRowMarks) return;
  char name[16];
  std::snprintf(name, sizeof name, "Cursor_Na_%d", static_cast<int>(i));
  if (scene::CPaniData_Anime* mark = anims_.Set().FindByName(name)) mark->SetPosition(kX, y);
}

void CSlidingCursor::PlaceRowMarks() {
  // Rows are 60 pixels apart: mark 0 at 147, mark 1 at 207, mark 2 at 267.
  for (int32_t i = 0; i < kReplayRowMarks; ++i) PlaceRowMark(147 + 60 * i, i);
}

void RowCursorSlot::Build(RowCursorKind kind, scene::CPaniData* parts, int32_t value) {
  Release();
  // Stored after Release, which zeroes it, and before the null check, so the slot keeps its value
  // even with nothing to draw.
  value_ = value;
  if (parts == nullptr) return;
  struct Frames {
    const char* off;
    const char* on;
    int32_t onFirst, onFrames;
  };
  static constexpr Frames kFrames[3] = {{"rank_cursor_na_%03d", "rank_cursor_ac_%03d", 0, 20},
                                        {"start_cursor_na_%03d", "start_cursor_ac_%03d", 100, 15},
                                        {"match_cursor_na_%03d", "match_cursor_ac_%03d", 100, 15}};
  // The kind is used directly as the index, so the table's order must match the enumeration's
  // values.
  const Frames& f = kFrames[static_cast<size_t>(kind)];
  scene::AddAnimeFramesByFormat(scene::AddNamedAnime(&set_, parts, "CursorOff", 1), f.off, 0, 1, 1);
  scene::AddAnimeFramesByFormat(scene::AddNamedAnime(&set_, parts, "CursorOn", 4), f.on, f.onFirst, 4, f.onFrames);
  loaded_ = true;
}

void RowCursorSlot::Release() {
  if (loaded_) set_.Finalize();
  loaded_ = false;
  value_ = 0;
}

void RowCursorSlot::Draw(int32_t x, int32_t y, int32_t priority, bool selected) {
  if (!loaded_) return;
  // Both animations are placed each time and exactly one is made visible, so a change of selection
  // shows at once in the same spot.
  for (const auto& [name, shown] : {std::pair{"CursorOff", !selected}, std::pair{"CursorOn", selected}}) {
    if (scene::CPaniData_Anime* a = set_.FindByName(name)) {
      a->SetPosition(x, y);
      a->SetPrio(priority);
      a->SetView(shown ? 1 : 0);
    }
  }
  set_.Render();
}

}  // namespace netwidgets
