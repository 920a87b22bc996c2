/*
 * Feeds CListCursor one Update per frame, with hand-built input, and checks which item ends up
 * selected. The cursor keeps a row inside the visible window and a scroll offset, and their sum is
 * the selected item. Update takes the window height, the item count, the input and a sound player,
 * and returns false on a frame that changed the cursor. The held-frame counters live in the cursor
 * between calls, so each test depends on the exact number and order of its updates. Forced steps
 * through MoveBy and BounceStep move the same row and scroll without any input.
 */
#include "netwidgets/list_cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_sounds.h"

namespace netwidgets {
namespace {

// Directions follow the number pad: 2 down, 8 up, 4 left, 6 right, and 0 for nothing pressed. The
// page button flags keep their defaults.
ListCursorInput Dir(uint8_t d) {
  ListCursorInput in;
  in.direction = d;
  return in;
}

struct Frame {
  int32_t row, scroll;
};

TEST(ListCursor, HeldDownRepeatsOnFrames1And21And24AndStopsAtTheEnd) {
  CListCursor c;
  c.Init(CListCursor::kVertical);
  c.SetRow();
  CountingSounds sounds;
  std::vector<int32_t> moved_on;
  for (int32_t frame = 1; frame <= 60; ++frame) {
    // False means the cursor moved, so the list collects the moving frames and skips the idle
    // ones.
    if (!c.Update(5, 10, Dir(2), sounds)) moved_on.push_back(frame);
  }
  // Nine moves reach the last item: frames 1, 21, 24, ..., 42.
  EXPECT_EQ(moved_on, std::vector<int32_t>({1, 21, 24, 27, 30, 33, 36, 39, 42}));
  // Four moves take the row to the bottom of the window, then five more scroll it: 4 + 5 is item
  // 9, the last of ten.
  EXPECT_EQ(c.row, 4);
  EXPECT_EQ(c.scroll, 5);
  // One sound per move; the held repeats after frame 42 are blocked at the end and stay silent.
  EXPECT_EQ(sounds.played, std::vector<int32_t>(9, kSeCursorMove));
  // Released, then a fresh press wraps to the top.
  c.Update(5, 10, Dir(0), sounds);
  // The release restarted the count, so this is a frame 1 press, which may wrap where a held
  // repeat may not.
  c.Update(5, 10, Dir(2), sounds);
  EXPECT_EQ(c.row, 0);
  EXPECT_EQ(c.scroll, 0);
}

TEST(ListCursor, UpOnTheFirstItemWrapsOnAPressAndStopsWhenHeld) {
  CListCursor c;
  c.Init(CListCursor::kVertical);
  CountingSounds sounds;
  c.Update(5, 10, Dir(8), sounds);
  EXPECT_EQ(c.row, 4);
  EXPECT_EQ(c.scroll, 5);
  // Held from the last item up to the first, it stops there.
  for (int32_t frame = 2; frame <= 80; ++frame) c.Update(5, 10, Dir(8), sounds);
  // Nine repeats, on frames 21 to 45, climb from item 9 to item 0; the later ones must not wrap.
  EXPECT_EQ(c.row, 0);
  EXPECT_EQ(c.scroll, 0);
}

// Three items in a window of five never scroll, so wrapping and stopping both have to be decided
// from the row alone.
TEST(ListCursor, ShortListWrapsOnAPressAndStaysWhenHeld) {
  CountingSounds sounds;
  CListCursor c;
  c.Init(CListCursor::kVertical);
  c.row = 2;  // the third of three items
  c.Update(5, 3, Dir(2), sounds);
  EXPECT_EQ(c.row, 0);
  EXPECT_EQ(c.scroll, 0);

  CListCursor held;
  held.Init(CListCursor::kVertical);
  held.row = 2;
  held.downCounter = 20;  // the next frame is the held repeat of frame 21
  held.Update(5, 3, Dir(2), sounds);
  EXPECT_EQ(held.row, 2);
  EXPECT_EQ(held.scroll, 0);
}

TEST(ListCursor, EmptyListLeavesRowMinusOne) {
  CountingSounds sounds;
  CListCursor c;
  c.Init(CListCursor::kVertical);
  c.Update(5, 0, Dir(0), sounds);
  EXPECT_EQ(c.row, -1);
  EXPECT_EQ(c.scroll, 0);
  // True reports that the forced step changed nothing, as there is no item to step to.
  EXPECT_TRUE(c.BounceStep(5, 0));
}

TEST(ListCursor, EachModeReadsOnlyItsOwnInputs) {
  struct Case {
    int32_t mode;
    ListCursorInput in;
    int32_t selected;  // from item 3 of 10
  };
  ListCursorInput page_down;
  page_down.pageDownHeld = true;
  ListCursorInput page_up;
  page_up.pageUpHeld = true;
  ListCursorInput both = page_down;
  both.pageUpHeld = true;
  // Item 3 as the result means the input was ignored. Diagonals such as 3 and 1 do not count as
  // down or left, page down wins when both page buttons are held, and the unknown mode 7 acts like
  // kOff.
  const Case cases[] = {
      {CListCursor::kVertical, Dir(2), 4},   {CListCursor::kVertical, Dir(8), 2},
      {CListCursor::kVertical, Dir(6), 3},   {CListCursor::kVertical, Dir(3), 3},
      {CListCursor::kHorizontal, Dir(6), 4}, {CListCursor::kHorizontal, Dir(4), 2},
      {CListCursor::kHorizontal, Dir(2), 3}, {CListCursor::kHorizontal, Dir(1), 3},
      {CListCursor::kPageButtons, page_down, 4}, {CListCursor::kPageButtons, page_up, 2},
      {CListCursor::kPageButtons, both, 4},  {CListCursor::kPageButtons, Dir(2), 3},
      {CListCursor::kOff, Dir(2), 3},        {7, Dir(2), 3},
  };
  for (const Case& k : cases) {
    CountingSounds sounds;
    CListCursor c;
    c.Init(k.mode);
    c.row = 3;
    c.Update(5, 10, k.in, sounds);
    EXPECT_EQ(c.Selected(), k.selected) << "mode " << k.mode << " dir " << int{k.in.direction};
    // A sound is due exactly when the selection left item 3.
    EXPECT_EQ(sounds.played.size(), k.selected == 3 ? 0u : 1u);
  }
}

TEST(ListCursor, WaitForReleaseIgnoresADirectionHeldFromBefore) {
  CountingSounds sounds;
  CListCursor c;
  c.Init(CListCursor::kVertical);
  c.waitForRelease = true;
  // Thirty frames cover the press on frame 1 and the repeats on 21, 24, 27 and 30, and none of
  // them may move the cursor.
  for (int i = 0; i < 30; ++i) c.Update(5, 10, Dir(2), sounds);
  EXPECT_EQ(c.Selected(), 0);
  c.Update(5, 10, Dir(0), sounds);
  EXPECT_TRUE(c.releaseSeen);
  c.Update(5, 10, Dir(2), sounds);
  EXPECT_EQ(c.Selected(), 1);
}

TEST(ListCursor, DisabledInputOnlyClamps) {
  CountingSounds sounds;
  CListCursor c;
  c.Init(CListCursor::kVertical);
  c.DisableInput();
  c.row = 4;
  c.scroll = 8;
  // Six items in five rows allow a scroll of at most 1, so 8 is cut to 1 while row 4 still fits.
  // The correction counts as a change, hence false; the second call finds nothing to correct and
  // returns true.
  EXPECT_FALSE(c.Update(5, 6, Dir(2), sounds));  // the list shrank under it
  EXPECT_EQ(c.row, 4);
  EXPECT_EQ(c.scroll, 1);
  EXPECT_TRUE(c.Update(5, 6, Dir(2), sounds));
}

TEST(ListCursor, TopMarginScrollsInsteadOfMovingTheRow) {
  CountingSounds sounds;
  CListCursor c;
  c.Init(CListCursor::kVertical);
  c.SetTopMargin(2);
  c.row = 2;
  c.scroll = 4;
  // Row 2 already sits on the margin and there is list above the window, so the scroll gives way:
  // item 6 becomes item 5.
  c.Update(5, 20, Dir(8), sounds);
  EXPECT_EQ(c.row, 2);
  EXPECT_EQ(c.scroll, 3);
}

TEST(ListCursor, ForcedStepsCountBlockedMovesAndBounceBack) {
  CListCursor c;
  c.Init(CListCursor::kVertical);
  EXPECT_TRUE(c.MoveBy(0, 5, 10));
  EXPECT_EQ(c.blockedCount, 1);
  EXPECT_FALSE(c.MoveBy(1, 5, 10));
  EXPECT_EQ(c.blockedCount, 0);
  // Bouncing along a list: once three forced steps found nothing to do, it
  // turns back. Forced steps count no frame: with the down counter at a held
  // repeat they stop at the end, with the up counter at 0 they wrap at the
  // top.
  c.SetRow();
  c.lastDirection = 1;
  c.downCounter = 21;
  std::vector<int32_t> path;
  for (int i = 0; i < 16; ++i) {
    c.BounceStep(5, 6);
    path.push_back(c.Selected());
  }
  // Five steps reach item 5, three blocked ones stay there, and the ninth turns back. Step 13
  // reaches item 0, step 14 wraps to 5, and the walk goes on upwards.
  EXPECT_EQ(path, std::vector<int32_t>({1, 2, 3, 4, 5, 5, 5, 5, 4, 3, 2, 1, 0, 5, 4, 3}));
}

TEST(ListCursor, RepeatRule) {
  bool held = true;
  EXPECT_TRUE(IsRepeatStep(1, &held));
  EXPECT_FALSE(held);
  EXPECT_FALSE(IsRepeatStep(2, nullptr));
  EXPECT_FALSE(IsRepeatStep(20, nullptr));
  // 18 is a multiple of three like 21 and 24, but it falls inside the initial delay, so it must
  // not repeat.
  EXPECT_FALSE(IsRepeatStep(18, nullptr));
  EXPECT_TRUE(IsRepeatStep(21, &held));
  EXPECT_TRUE(held);
  EXPECT_FALSE(IsRepeatStep(22, nullptr));
  EXPECT_TRUE(IsRepeatStep(24, nullptr));
}

TEST(ListCursor, ReadsTheSnapshotsDirectionAndPageButtons) {
  input::CPadSnapshot snap;
  snap.dir = input::MakeDirWord(6, 6, 0);
  // The right shoulder button stands for page down and must leave page up unset.
  snap.buttons[input::kPadRightShoulder] = input::kPadHeld;
  ListCursorInput in = ListCursorInput::FromSnapshot(snap);
  EXPECT_EQ(in.direction, 6);
  EXPECT_TRUE(in.pageDownHeld);
  EXPECT_FALSE(in.pageUpHeld);
  EXPECT_EQ(ListCursorInput::FromSnapshot(input::CPadSnapshot{}).direction, 0);
}

}  // namespace
}  // namespace netwidgets
