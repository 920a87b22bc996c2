/*
 * Moves a row-and-scroll selection through a scrolling list from one frame's pad input. Update
 * passes the input to MoveUp or MoveDown, then lets Clamp pull the result into range, compare it
 * with the old position and play the sound. upCounter and downCounter hold how long a direction
 * has been pressed, and a frame without one clears them, so the idle frames must be handed in too.
 * MoveBy and BounceStep step without a press and leave those counters alone.
 */
#include "netwidgets/list_cursor.h"

#include <algorithm>

#include "audio/se_manager.h"

namespace netwidgets {

void SeManagerSounds::PlayNormal(int32_t element) { manager_.PlayNormal(element); }

ListCursorInput ListCursorInput::FromSnapshot(const input::CPadSnapshot& snapshot) {
  ListCursorInput in;
  in.direction = snapshot.Direction();
  in.pageDownHeld = (snapshot.buttons[input::kPadRightShoulder] & input::kPadHeld) != 0;
  in.pageUpHeld = (snapshot.buttons[input::kPadLeftShoulder] & input::kPadHeld) != 0;
  return in;
}

// The page flags stay false, so a cursor in kPageButtons mode does not move on this input.
ListCursorInput ListCursorInput::FromMenuPad(const scene::MenuPad& pad) {
  ListCursorInput in;
  in.direction = pad.direction;
  return in;
}

// held reports the repeat case alone: count 1 returns true with held false, which is how the moves
// tell a wrap from a stop at the end.
bool IsRepeatStep(int32_t count, bool* held) {
  bool repeat = count > 20 && count % 3 == 0;
  if (held) *held = repeat;
  return count == 1 || repeat;
}

// Set the pad, the top margin and waitForRelease after this call, since it puts them back to their
// defaults. It also undoes DisableInput.
void CListCursor::Init(int32_t m) {
  mode = m;
  pad = -1;
  inputDisabled = false;
  downCounter = upCounter = lastDirection = 0;
  blockedCount = 0;
  soundOn = true;
  waitForRelease = false;
  releaseSeen = false;
  topMargin = 0;
}

// Keypad directions: 2 and 8 vertically, 6 and 4 horizontally. The -1 of the other modes never
// equals an unsigned direction.
int32_t CListCursor::GetNextKey() const { return mode == kVertical ? 2 : mode == kHorizontal ? 6 : -1; }
int32_t CListCursor::GetPrevKey() const { return mode == kVertical ? 8 : mode == kHorizontal ? 4 : -1; }

void CListCursor::MoveUp(int32_t visible, int32_t items, bool forced) {
  if (!forced) ++upCounter;
  bool held = false;
  if (!IsRepeatStep(upCounter, &held) && !forced) return;
  row -= 1;
  if (row >= topMargin) return;
  scroll -= 1;
  if (scroll >= 0) {
    row = topMargin;
    return;
  }
  // No row is left above the window here. A held repeat stops on the first item.
  if (held) {
    row = 0;
    scroll = 0;
  } else if (row >= 0) {
    // With a top margin the cursor may enter the margin rows once the list is scrolled fully up.
    scroll = 0;
  } else {
    // A fresh press on the first item wraps to the last.
    row = std::min(visible, items) - 1;
    // With 5 visible rows and 12 items the wrap gives row 4 and scroll 7, which is item 11.
    scroll = std::max(items - visible, 0);
  }
}

void CListCursor::MoveDown(int32_t visible, int32_t items, bool forced) {
  if (!forced) ++downCounter;
  bool held = false;
  if (!IsRepeatStep(downCounter, &held) && !forced) return;
  int32_t r = row;
  row = r + 1;
  // The item test matters for a list shorter than the window: with 3 items in 5 rows, a step from
  // row 2 must not land on the empty row 3.
  if (r < visible - 1 && row <= items - 1) return;
  scroll += 1;
  row = visible - 1;
  if (scroll <= items - visible) return;
  if (held) {
    // A held repeat stops on the last item.
    row = std::min(visible, items) - 1;
    scroll = std::max(items - visible, 0);
  } else {
    row = 0;
    scroll = 0;
  }
}

bool CListCursor::Clamp(int32_t visible, int32_t items, int32_t old_row, int32_t old_scroll, MenuSounds* sounds) {
  if (row + scroll < 0) {
    row = 0;
    scroll = 0;
  }
  // An empty list ends at row -1 and scroll 0, so Selected() is -1. Later calls give the same
  // values and stay silent.
  if (row + scroll > items - 1) {
    row = std::min(visible, items) - 1;
    scroll = std::max(items - visible, 0);
  }
  if (row > visible - 1) row = visible - 1;
  if (row == old_row && scroll == old_scroll) return true;
  if (sounds) sounds->PlayNormal(kSeCursorMove);
  return false;
}

bool CListCursor::MoveBy(int32_t step, int32_t visible, int32_t items) {
  int32_t old_row = row, old_scroll = scroll;
  if (step > 0) MoveDown(visible, items, true);
  else if (step < 0) MoveUp(visible, items, true);
  if (Clamp(visible, items, old_row, old_scroll, nullptr)) {
    ++blockedCount;
    return true;
  }
  blockedCount = 0;
  return false;
}

bool CListCursor::BounceStep(int32_t visible, int32_t items) {
  // Three steps in a row that moved nothing bring blockedCount to 3 and turn the direction.
  if (blockedCount > 2) lastDirection = -lastDirection;
  if (items == 0) return true;
  return MoveBy(lastDirection, visible, items);
}

void CListCursor::HandleDirection(int32_t visible, int32_t items, const ListCursorInput& in) {
  uint8_t dir = inputDisabled ? 0 : in.direction;
  // A direction still held from before is ignored until one frame without a direction has been
  // seen.
  if (waitForRelease) {
    if (dir == 0) releaseSeen = true;
    else if (!releaseSeen) dir = 0;
  }
  int32_t move = 0;
  if (dir != 0 && dir == GetNextKey()) move = 1;
  else if (dir != 0 && dir == GetPrevKey()) move = -1;
  if (move > 0) {
    MoveDown(visible, items, false);
    lastDirection = 1;
  } else if (move < 0) {
    MoveUp(visible, items, false);
    lastDirection = -1;
  } else {
    lastDirection = upCounter = downCounter = 0;
  }
}

void CListCursor::HandleInput(int32_t visible, int32_t items, const ListCursorInput& in) {
  if (mode == kVertical || mode == kHorizontal) {
    HandleDirection(visible, items, in);
    return;
  }
  if (mode != kPageButtons) return;
  bool down = !inputDisabled && in.pageDownHeld;
  bool up = !inputDisabled && in.pageUpHeld;
  // Each step moves one row, with the same repeat as a direction, and down wins when both buttons
  // are held.
  if (down) {
    MoveDown(visible, items, false);
    lastDirection = 1;
  } else if (up) {
    MoveUp(visible, items, false);
    lastDirection = -1;
  } else {
    lastDirection = upCounter = downCounter = 0;
  }
}

bool CListCursor::Update(int32_t visible, int32_t items, const ListCursorInput& in, MenuSounds& sounds) {
  int32_t old_row = row, old_scroll = scroll;
  HandleInput(visible, items, in);
  return Clamp(visible, items, old_row, old_scroll, soundOn ? &sounds : nullptr);
}

}  // namespace netwidgets
