// The network menus' animated cursor parts (namespace netwidgets), over
// the menu's part data:
//   - `CursorPart`: seven small "Cursor" animations (appear, select-in,
//     selected loop, dim-in, dimmed, dim-out, select-out) played as a
//     state machine of two flags, on and dim. A slot that is not built
//     never holds the machine up: it counts as played out at once;
//   - `MovingCursorPart`: a `CursorPart` at a y that jumps or slides;
//   - `CursorParts`: a cursor of three mover groups (a sliding cursor and
//     two marks placed at once and faded there) with its own open, move
//     and close states;
//   - `MemberCursor`: the member list's cursor, one animation per row it
//     has stood on (nine rows at most): the row it stands on plays its
//     intro and loops, a row it left plays its leaving frames once and
//     holds the last.
// A screen builds the animations once the part data is loaded, restarts
// them as it opens and releases them before the part data goes. Game
// thread only.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "netwidgets/movers.h"
#include "scene/part_anime_manager.h"

namespace netwidgets {

class CursorPart {
 public:
  // The slots, as the state numbers that play them.
  enum State : int32_t {
    kNone = 0,
    kAppear = 1,
    kSelectIn = 2,
    kSelected = 3,
    kDimIn = 4,
    kDimmed = 5,
    kDimOut = 6,
    kSelectOut = 7,
  };
  static constexpr int32_t kSlots = 7;

  CursorPart() = default;
  ~CursorPart() { Release(); }
  CursorPart(const CursorPart&) = delete;
  CursorPart& operator=(const CursorPart&) = delete;

  // Each builder replaces its slot. The tabs' cursors take
  // "Lcursor384_ac_%03d"; the list cursors "Rcursor288_ac_%03d".
  void BuildIdle(scene::CPaniData* parts);
  void BuildSelectIn(scene::CPaniData* parts, const char* pattern);
  void BuildLoop(scene::CPaniData* parts, const char* pattern);
  void BuildSelectOut(scene::CPaniData* parts, const char* pattern);
  void BuildDimSet(scene::CPaniData* parts);
  void Release();
  void Reset();

  void SetOn(bool on) { on_ = on; }
  void SetDim(bool dim) { dim_ = dim; }
  // Both flags off, the appear slot from its first frame.
  void Restart();
  void Update();
  void Draw(int32_t x, int32_t y, int32_t priority);

  int32_t state() const { return state_; }
  bool on() const { return on_; }
  bool dim() const { return dim_; }
  bool Loaded(int32_t state) const;

 private:
  struct Slot {
    scene::CPaniData_AnimeManager set;
    bool loaded = false;
  };
  Slot& SlotOf(int32_t state) { return slots_[static_cast<size_t>(state - 1)]; }
  const Slot& SlotOf(int32_t state) const { return slots_[static_cast<size_t>(state - 1)]; }
  void Build(int32_t state, scene::CPaniData* parts, const char* pattern, int32_t first, int32_t count,
             int32_t frames, bool loop);
  void Advance(int32_t state);
  bool Ended(int32_t state) const;
  void Play(int32_t state);

  std::array<Slot, kSlots> slots_{};
  int32_t state_ = kNone;
  bool on_ = false;
  bool dim_ = false;
};

class MovingCursorPart {
 public:
  static constexpr int32_t kX = 406;
  static constexpr int32_t kSlideFrames = 5;

  void Build(scene::CPaniData* parts, int32_t y);
  void Update();
  void Draw(int32_t priority) { cursor_.Draw(kX, Y(), priority); }
  void JumpTo(int32_t y);
  void SlideTo(int32_t y);
  void SetOn(bool on) { cursor_.SetOn(on); }
  // Rounded: a mover that stands still may sit a hair off its place.
  int32_t Y() const { return static_cast<int32_t>(std::lround(y_.position)); }
  const CursorPart& cursor() const { return cursor_; }

 private:
  CPosMover y_;
  CursorPart cursor_;
};

class CursorParts {
 public:
  enum State : int32_t {
    kIdle = 0,
    kOpening = 1,
    kShown = 2,
    kClosing = 3,
    kMoving = 4,
    kShowing = 5,
    kShownAt = 6,
    kClosed = 7,
  };
  static constexpr int32_t kPriority = 102;
  static constexpr int32_t kSlideFrames = 5;
  static constexpr int32_t kFadeFrames = 4;

  struct Group {
    int32_t priority = 0;
    CPosMover x, y, alpha;
    void PlaceAt(int32_t px, int32_t py);
    void SlideX(int32_t px);
    void SlideY(int32_t py);
    void FadeIn();
    void Update();
    void Clear();
  };

  void Reset();
  // The cursor and its companion mark at (x, y), fading in.
  void Open(int32_t x, int32_t y);
  // The cursor slides to (x, y) and the second mark shows there.
  void ShowAt(int32_t x, int32_t y, int32_t priority);
  // The cursor slides to (x, y), the companion is placed there and the
  // second mark fades out.
  void MoveBoth(int32_t x, int32_t y);
  void RequestClose() { close_ = true; }
  void RequestCloseAll() {
    close_ = true;
    close_third_ = true;
  }
  // One frame (only once the shared animations are there).
  void Update(bool animations_loaded);

  int32_t state() const { return state_; }
  const Group& group(int32_t i) const { return groups_[static_cast<size_t>(i < 0 || i > 2 ? 0 : i)]; }

 private:
  void UpdateAll();
  bool Settled(int32_t companion) const;

  int32_t state_ = kIdle;
  bool close_ = false;
  bool close_third_ = false;
  std::array<Group, 3> groups_{};
};

class MemberCursor {
 public:
  enum State : int32_t { kIdle = 0, kFadingIn = 1, kShown = 2, kFadingOut = 3, kHidden = 4 };
  static constexpr int32_t kRowSlots = 9;
  static constexpr int32_t kFadeFrames = 7;
  static constexpr int32_t kSlideFrames = 5;

  MemberCursor() = default;
  ~MemberCursor() { Release(); }
  MemberCursor(const MemberCursor&) = delete;
  MemberCursor& operator=(const MemberCursor&) = delete;

  // The part data the rows' animations are made from (null: none).
  void Attach(scene::CPaniData* parts);
  void Release();
  // Every row's animation dropped; the cursor at (x, key) at once, fading
  // in. A row's key is its y.
  void Open(int32_t x, int32_t key);
  // The row it leaves plays out; the cursor slides to the row in 5 frames.
  void MoveTo(int32_t key);
  void RequestClose() { close_ = true; }
  void Update();
  void Draw(int32_t x_offset, int32_t priority);

  int32_t state() const { return state_; }
  int32_t key() const { return key_; }
  int32_t X() const { return static_cast<int32_t>(std::lround(x_.position)); }
  int32_t Y() const { return static_cast<int32_t>(std::lround(y_.position)); }
  int32_t Alpha() const { return static_cast<int32_t>(std::lround(alpha_.position)); }
  // The rows that have an animation, and whether a row's one has played
  // its leaving frames out.
  int32_t UsedSlots() const;
  bool RowLeft(int32_t key) const;
  bool RowLooping(int32_t key) const;
  int32_t AnimationCount() const { return static_cast<int32_t>(set_.Count()); }

 private:
  struct Slot {
    bool used = false;
    int32_t key = 0;
    scene::CPaniData_Anime* anime = nullptr;
    bool leaving = false;
  };
  const Slot* Find(int32_t key) const;
  void Bind(int32_t key);
  void Start(Slot& slot, bool leaving);

  scene::CPaniData* parts_ = nullptr;
  scene::CPaniData_AnimeManager set_;
  bool loaded_ = false;
  std::array<Slot, kRowSlots> slots_{};
  int32_t state_ = kIdle;
  bool close_ = false;
  int32_t key_ = 0;
  CPosMover x_, y_, alpha_;
};

}  // namespace netwidgets
