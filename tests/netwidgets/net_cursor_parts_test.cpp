// The animated cursor parts without a device (their animations step the
// same without pictures): a cursor part's select-in plays once and its
// loop holds while it stands on the item, the dim path and its way back,
// a slot not built never holds the machine up; the moving cursor jumps and
// slides; the mover cursor's open, mark and close states; the member
// cursor keeps one animation per row it stood on, nine at most.
#include "netwidgets/net_cursor_parts.h"

#include <gtest/gtest.h>

#include <vector>

namespace netwidgets {
namespace {

// A printf pattern: %03d takes the frame number, padded to three digits, as in
// "Lcursor384_ac_001".
constexpr const char* kPattern = "Lcursor384_ac_%03d";

// A cursor part with its slots filled. The part data is declared first so that it outlives the
// cursor whose animations are built in it.
struct Built {
  scene::CPaniData parts;
  CursorPart cursor;
  Built() {
    cursor.BuildIdle(&parts);
    cursor.BuildSelectIn(&parts, kPattern);
    cursor.BuildLoop(&parts, kPattern);
    cursor.BuildSelectOut(&parts, kPattern);
    cursor.BuildDimSet(&parts);
    // Restarted after the slots are built, so the machine begins in its first state with the
    // animations in place.
    cursor.Restart();
  }
  // Steps until the state changes (at most `limit` steps); the steps taken.
  int StepsInState(int limit = 400) {
    const int32_t from = cursor.state();
    // Counts the step on which the state changes, so an animation of 12 frames returns 12. A
    // result of -1 means that the state held for the whole limit, which is how the tests show that
    // a loop does not end.
    for (int i = 1; i <= limit; ++i) {
      cursor.Update();
      if (cursor.state() != from) return i;
    }
    return -1;
  }
};

TEST(CursorPart, SelectInPlaysOnceThenTheLoopHoldsUntilTheCursorLeaves) {
  Built b;
  EXPECT_EQ(b.cursor.state(), CursorPart::kAppear);
  for (int i = 0; i < 30; ++i) b.cursor.Update();
  EXPECT_EQ(b.cursor.state(), CursorPart::kAppear) << "the appear slot waits for the cursor";
  b.cursor.SetOn(true);
  b.cursor.Update();
  ASSERT_EQ(b.cursor.state(), CursorPart::kSelectIn);
  // Four frames of 3/60 s.
  EXPECT_EQ(b.StepsInState(), 12);
  ASSERT_EQ(b.cursor.state(), CursorPart::kSelected);
  EXPECT_EQ(b.StepsInState(600), -1) << "the loop goes round while the cursor stands on it";
  b.cursor.SetOn(false);
  // SetOn() just stores the wish, and the state changes in the next Update(). The 12 steps counted
  // below begin after that change.
  b.cursor.Update();
  ASSERT_EQ(b.cursor.state(), CursorPart::kSelectOut);
  EXPECT_EQ(b.StepsInState(), 12);
  EXPECT_EQ(b.cursor.state(), CursorPart::kAppear);
}

TEST(CursorPart, DimPlaysInHoldsAndPlaysOutBackToTheLoop) {
  Built b;
  b.cursor.SetOn(true);
  while (b.cursor.state() != CursorPart::kSelected) b.cursor.Update();
  b.cursor.SetDim(true);
  b.cursor.Update();
  ASSERT_EQ(b.cursor.state(), CursorPart::kDimIn);
  EXPECT_EQ(b.StepsInState(), 12);
  ASSERT_EQ(b.cursor.state(), CursorPart::kDimmed);
  EXPECT_EQ(b.StepsInState(200), -1) << "dimmed holds while dim stays";
  b.cursor.SetDim(false);
  b.cursor.Update();
  ASSERT_EQ(b.cursor.state(), CursorPart::kDimOut);
  EXPECT_EQ(b.StepsInState(), 12);
  EXPECT_EQ(b.cursor.state(), CursorPart::kSelected);
  // Leaving while dimmed goes straight to select-out.
  b.cursor.SetDim(true);
  while (b.cursor.state() != CursorPart::kDimmed) b.cursor.Update();
  b.cursor.SetOn(false);
  b.cursor.Update();
  EXPECT_EQ(b.cursor.state(), CursorPart::kSelectOut);
}

TEST(CursorPart, ASlotNotBuiltCountsAsPlayedOutAtOnce) {
  CursorPart cursor;  // nothing built
  cursor.Restart();
  cursor.SetOn(true);
  std::vector<int32_t> states;
  // The first step enters select-in and the second finds its empty slot finished and moves on.
  // With nothing built a state thus lasts one step rather than forever.
  for (int i = 0; i < 2; ++i) {
    cursor.Update();
    states.push_back(cursor.state());
  }
  EXPECT_EQ(states, (std::vector<int32_t>{CursorPart::kSelectIn, CursorPart::kSelected}));
  cursor.SetDim(true);
  cursor.Update();
  cursor.Update();
  EXPECT_EQ(cursor.state(), CursorPart::kDimmed);
  cursor.SetDim(false);
  cursor.Update();
  cursor.Update();
  EXPECT_EQ(cursor.state(), CursorPart::kSelected);
  cursor.SetOn(false);
  cursor.Update();
  cursor.Update();
  EXPECT_EQ(cursor.state(), CursorPart::kAppear);
}

TEST(MovingCursorPart, ItJumpsAtOnceAndSlidesInFiveFrames) {
  scene::CPaniData parts;
  MovingCursorPart m;
  m.Build(&parts, 200);
  m.Update();
  EXPECT_EQ(m.Y(), 200);
  m.JumpTo(320);
  // The jump is visible without an Update(), whereas the slide needs five: after four steps it is
  // still on its way, and the fifth lands exactly on 120.
  EXPECT_EQ(m.Y(), 320);
  m.SlideTo(120);
  for (int i = 0; i < 4; ++i) m.Update();
  EXPECT_NE(m.Y(), 120);
  m.Update();
  EXPECT_EQ(m.Y(), 120);
}

TEST(CursorParts, OpenMarkAndCloseRunThroughTheirStates) {
  CursorParts c;
  c.Open(100, 200);
  // The argument says whether the shared animations are there. While it is false the opening does
  // not advance, so the alpha stays at 0.
  c.Update(false);
  EXPECT_EQ(c.group(0).alpha.position, 0.0f) << "nothing moves before the shared animations are there";
  // Ten steps are an upper bound, not the expected length. The check after the loop fails if the
  // state was not left by then.
  for (int i = 0; i < 10 && c.state() == CursorParts::kOpening; ++i) c.Update(true);
  ASSERT_EQ(c.state(), CursorParts::kShown);
  EXPECT_EQ(c.group(0).alpha.position, 255.0f);
  // The three values are x, y and the priority given to the group that marks the spot.
  c.ShowAt(300, 260, 110);
  for (int i = 0; i < 10 && c.state() == CursorParts::kShowing; ++i) c.Update(true);
  ASSERT_EQ(c.state(), CursorParts::kShownAt);
  EXPECT_EQ(c.group(0).x.position, 300.0f);
  EXPECT_EQ(c.group(2).y.position, 260.0f);
  EXPECT_EQ(c.group(2).priority, 110);
  // The request is taken up by the next Update(), so one step comes before the closing state is
  // checked.
  c.RequestCloseAll();
  c.Update(true);
  ASSERT_EQ(c.state(), CursorParts::kClosing);
  for (int i = 0; i < 10 && c.state() == CursorParts::kClosing; ++i) c.Update(true);
  EXPECT_EQ(c.state(), CursorParts::kClosed);
  EXPECT_EQ(c.group(0).alpha.position, 0.0f);
  EXPECT_EQ(c.group(2).alpha.position, 0.0f);
}

TEST(MemberCursor, ItKeepsOneAnimationPerRowAndTheRowsItLeftPlayOut) {
  scene::CPaniData parts;
  MemberCursor m;
  m.Attach(&parts);
  m.Open(40, 200);
  for (int i = 0; i < 8; ++i) m.Update();
  ASSERT_EQ(m.state(), MemberCursor::kShown);
  EXPECT_EQ(m.Alpha(), 255);
  EXPECT_EQ(m.X(), 40);
  // Thirty steps per move give the row just left time to play out before the next move.
  for (int32_t key : {260, 320, 200}) {
    m.MoveTo(key);
    for (int i = 0; i < 30; ++i) m.Update();
  }
  EXPECT_EQ(m.key(), 200);
  EXPECT_EQ(m.Y(), 200);
  // Four stops but three slots: the cursor opened on 200 and came back to it, and the row's slot
  // was used again instead of a new one.
  EXPECT_EQ(m.UsedSlots(), 3);
  EXPECT_EQ(m.AnimationCount(), 3);
  EXPECT_TRUE(m.RowLooping(200)) << "back on its first row, which loops again";
  EXPECT_TRUE(m.RowLeft(260));
  EXPECT_TRUE(m.RowLeft(320));
  // Moving to the current row must not restart its animation or mark the row as left.
  m.MoveTo(200);  // the same row: nothing changes
  EXPECT_TRUE(m.RowLooping(200));
}

TEST(MemberCursor, NineRowsAtMostAndAnOpenDropsThemAll) {
  scene::CPaniData parts;
  MemberCursor m;
  m.Attach(&parts);
  m.Open(40, 100);
  // The opening row 100 and the moves to 150, 200 and so on up to 650 make 12 different rows,
  // three more than there are slots.
  for (int32_t r = 1; r < 12; ++r) m.MoveTo(100 + 50 * r);
  EXPECT_EQ(m.UsedSlots(), MemberCursor::kRowSlots);
  EXPECT_EQ(m.AnimationCount(), MemberCursor::kRowSlots);
  // Opening again drops the nine animations and starts with one slot for the new row. Without
  // that, rows of the previous opening would use up the slots.
  m.Open(40, 150);
  EXPECT_EQ(m.UsedSlots(), 1);
  EXPECT_EQ(m.AnimationCount(), 1);
}

TEST(MemberCursor, WithoutPartDataNothingMoves) {
  MemberCursor m;
  m.Open(40, 100);
  for (int i = 0; i < 10; ++i) m.Update();
  // Without Attach() there is nowhere to build an animation, so the cursor waits in its first
  // state instead of fading in without a picture.
  EXPECT_EQ(m.state(), MemberCursor::kFadingIn);
  EXPECT_EQ(m.AnimationCount(), 0);
}

}  // namespace
}  // namespace netwidgets
