// Two light kinds of list cursor of the network menus (namespace
// netwidgets), over the menu's part data:
//   - sliding cursors: one looping "Cursor" animation in a shared set,
//     drawn where an x and a y mover stand with the alpha of a third; it
//     fades in, follows the chosen row and fades out. The replay list's
//     also shows a dim mark beside each of its rows;
//   - row cursor slots: a row's pair "CursorOff" / "CursorOn", one of them
//     shown as the row is chosen or not; both keep playing.
// The screen that owns a list builds the shared set once the part data is
// loaded and lets it go before the part data goes. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "netwidgets/movers.h"
#include "scene/part_anime_manager.h"

namespace netwidgets {

enum class SlidingCursorKind : int32_t { kSort = 0, kReplay = 1 };
inline constexpr int32_t kReplayRowMarks = 10;

class SlidingCursorAnims {
 public:
  SlidingCursorAnims() = default;
  ~SlidingCursorAnims() { Release(); }
  SlidingCursorAnims(const SlidingCursorAnims&) = delete;
  SlidingCursorAnims& operator=(const SlidingCursorAnims&) = delete;

  // Built afresh: "Cursor" looping over its four frames, and for the
  // replay list ten row marks "Cursor_Na_0" .. "Cursor_Na_9".
  void Build(SlidingCursorKind kind, scene::CPaniData* parts);
  void Release();
  bool Loaded() const { return loaded_; }
  scene::CPaniData_AnimeManager& Set() { return set_; }

 private:
  scene::CPaniData_AnimeManager set_;
  bool loaded_ = false;
};

class CSlidingCursor {
 public:
  enum State : int32_t { kIdle = 0, kFadingIn = 1, kShown = 2, kFadingOut = 3, kHidden = 4 };
  static constexpr int32_t kX = 640;
  static constexpr int32_t kPriority = 108;

  explicit CSlidingCursor(SlidingCursorAnims& anims) : anims_(anims) {}

  void Reset();
  // At once at (640, y), fading in over 7 frames; the replay list's keeps
  // the priority it had.
  void Open(int32_t y, bool set_priority = true);
  // To another row over 5 frames at an even speed.
  void SlideY(int32_t y);
  // Taken up once the cursor is shown.
  void RequestClose() { closeRequest_ = true; }
  void BeginClose();
  void SetState(int32_t n) {
    if (n == kShown || n == kHidden) state_ = n;
  }
  void Update();
  void Draw();
  // The replay list's: the cursor and the first `row count` marks a step
  // behind it, in the cursor's alpha.
  void DrawReplay(int32_t priority);
  void SetRowCount(int32_t n) { rowCount_ = n < 0 ? 0 : n > kReplayRowMarks ? kReplayRowMarks : n; }
  void PlaceRowMarks();
  void PlaceRowMark(int32_t y, int32_t i);
  void SetPriority(int32_t p) { priority_ = p; }

  int32_t GetState() const { return state_; }
  int32_t X() const { return static_cast<int32_t>(x_.position); }
  int32_t Y() const { return static_cast<int32_t>(y_.position); }
  int32_t Alpha() const { return static_cast<int32_t>(alpha_.position); }
  int32_t RowCount() const { return rowCount_; }

 private:
  void PlaceCursor(int32_t priority);
  SlidingCursorAnims& anims_;
  int32_t state_ = kIdle;
  int32_t priority_ = 0;
  bool closeRequest_ = false;
  int32_t rowCount_ = 0;
  CPosMover x_, y_, alpha_;
};

// The rows a slot's frame sets are made for.
enum class RowCursorKind : int32_t { kRanking = 0, kStart = 1, kMatch = 2 };

class RowCursorSlot {
 public:
  RowCursorSlot() = default;
  ~RowCursorSlot() { Release(); }
  RowCursorSlot(const RowCursorSlot&) = delete;
  RowCursorSlot& operator=(const RowCursorSlot&) = delete;

  void Build(RowCursorKind kind, scene::CPaniData* parts, int32_t value = 0);
  void Release();
  void Update() {
    if (loaded_) set_.Update();
  }
  // The pair at (x, y) and the priority, the one for `selected` shown.
  void Draw(int32_t x, int32_t y, int32_t priority, bool selected);
  // The places of the three kinds of row.
  void DrawRankingRow(int32_t row, bool selected) { Draw(392, 70 * row + 128, 102, selected); }
  void DrawStartRow(int32_t priority, bool selected) { Draw(384, 128, priority, selected); }
  void DrawMatchSlot(int32_t slot, int32_t priority, bool selected) { Draw(384, 40 * slot + 148, priority, selected); }

  bool Loaded() const { return loaded_; }
  int32_t Value() const { return value_; }
  scene::CPaniData_AnimeManager& Set() { return set_; }

 private:
  int32_t value_ = 0;
  scene::CPaniData_AnimeManager set_;
  bool loaded_ = false;
};

}  // namespace netwidgets
