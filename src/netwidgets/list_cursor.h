// List cursor (namespace netwidgets).
//
// `CListCursor` is the selection of a scrolling list: a cursor row inside a
// window of visible rows and a scroll offset of the window over the items
// (the selected item is scroll + row). The owner keeps the list and its
// drawing; once a frame it hands the cursor the frame's pad as a value with
// the number of visible rows and of items, and reads the row and scroll
// back. A held direction moves on its first frame and then on frames 21, 24,
// 27, ...; the ends wrap on a fresh press and stop a held repeat; the cursor
// sound plays once on each frame the selection changed.
#pragma once

#include <cstdint>

#include "input/pad_input.h"
#include "scene/scene_step.h"

namespace audio {
class CSoundEffect_Manager;
}

namespace netwidgets {

// The menu sounds a widget plays: elements of the "normal_se" list.
class MenuSounds {
 public:
  virtual ~MenuSounds() = default;
  virtual void PlayNormal(int32_t element) = 0;
};

// The game's: through the sound-effect manager the screens are built with.
class SeManagerSounds final : public MenuSounds {
 public:
  explicit SeManagerSounds(audio::CSoundEffect_Manager& manager) : manager_(manager) {}
  void PlayNormal(int32_t element) override;

 private:
  audio::CSoundEffect_Manager& manager_;
};

inline constexpr int32_t kSeCursorMove = 150;

// What the cursor reads of one pad in a frame.
struct ListCursorInput {
  uint8_t direction = 0;  // numeric keypad, 0 none
  bool pageDownHeld = false;  // pad button 4
  bool pageUpHeld = false;    // pad button 5

  static ListCursorInput FromSnapshot(const input::CPadSnapshot& snapshot);
  // A menu pad has no page buttons.
  static ListCursorInput FromMenuPad(const scene::MenuPad& pad);
};

// The repeat rule: true when count is 1 (a fresh press) or above 20 and a
// multiple of 3 (a held repeat, told through held).
bool IsRepeatStep(int32_t count, bool* held);

class CListCursor {
 public:
  enum Mode : int32_t { kOff = 0, kVertical = 1, kHorizontal = 2, kPageButtons = 3 };

  // Mode and defaults; row and scroll stay.
  void Init(int32_t m = kOff);
  void SetRow(int32_t r = 0) {
    row = r;
    scroll = 0;
  }
  void SetPad(int32_t p) { pad = p; }
  void SetTopMargin(int32_t rows) { topMargin = rows; }
  void DisableInput() { inputDisabled = true; }

  // One frame: the input, then the clamp against the item count. True when
  // the selection did not change.
  bool Update(int32_t visible, int32_t items, const ListCursorInput& in, MenuSounds& sounds);
  void HandleInput(int32_t visible, int32_t items, const ListCursorInput& in);
  void HandleDirection(int32_t visible, int32_t items, const ListCursorInput& in);
  // An automatic scroll that turns back at the ends.
  bool BounceStep(int32_t visible, int32_t items);

  // The movement core: one step with key repeat (forced steps do not count
  // the frame and always act).
  void MoveUp(int32_t visible, int32_t items, bool forced);
  void MoveDown(int32_t visible, int32_t items, bool forced);
  // Back into range; true when (row, scroll) equals the old values, else the
  // cursor sound when sound is set.
  bool Clamp(int32_t visible, int32_t items, int32_t old_row, int32_t old_scroll, MenuSounds* sounds);
  // A forced step (down for step > 0, up for < 0, none for 0) and a clamp
  // without sound; true (and one more blocked count) when nothing moved.
  bool MoveBy(int32_t step, int32_t visible, int32_t items);
  // The direction that moves on or back for the mode, or -1.
  int32_t GetNextKey() const;
  int32_t GetPrevKey() const;
  int32_t Selected() const { return scroll + row; }

  int32_t mode = kOff;
  int32_t pad = -1;  // the pad the owner reads for this cursor; -1 the menu pad
  bool inputDisabled = false;
  int32_t row = 0;
  int32_t scroll = 0;
  int32_t downCounter = 0;
  int32_t upCounter = 0;
  int32_t lastDirection = 0;
  int32_t blockedCount = 0;
  bool soundOn = true;
  bool waitForRelease = false;
  bool releaseSeen = false;
  int32_t topMargin = 0;
};

}  // namespace netwidgets
