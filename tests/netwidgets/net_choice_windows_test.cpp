/*
 * Steps the yes/no window and the four-row menu one frame at a time with made-up keys. Both are
 * state machines advanced by their Update functions, and results are read from the window or menu
 * afterwards. The menu opens a yes/no window of its own to confirm a row, and just a yes writes
 * the row's value to the match condition. Most tests set the state directly to skip the opening
 * frames, and loops are bounded so that a stuck state fails instead of hanging.
 */
#include "netwidgets/net_choice_windows.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_sounds.h"

namespace netwidgets {
namespace {

// Directions are numbered as on a numeric keypad: 8 is up, 2 is down, 6 is right and 0 is none.
NetWindowKeys Keys(uint8_t direction, bool decide = false, bool cancel = false) { return {direction, decide, cancel}; }

// Frames until the window closes, the keys given on its first open frame.
int32_t FramesToClose(NetYesNoWindow& w, const NetWindowKeys& first, MenuSounds& sounds) {
  // The first call counts as frame 1, so the total includes the frame on which the key was
  // pressed.
  int32_t answer = NetYesNoWindow_Update(w, first, sounds);
  int32_t frames = 1;
  while (!NetYesNoWindow_IsClosed(w) && frames < 100) {
    // The answer must stay 0 during the closing frames, so a caller can act on the first non-zero
    // value knowing the window has gone.
    EXPECT_EQ(answer, 0) << "answered before closing";
    answer = NetYesNoWindow_Update(w, Keys(0), sounds);
    ++frames;
  }
  EXPECT_NE(answer, 0);
  return frames;
}

TEST(NetYesNoWindow, OpensInTenFramesOnNo) {
  CountingSounds sounds;
  NetYesNoWindow w;
  NetYesNoWindow_Open(w);
  EXPECT_EQ(w.layer, 500);
  EXPECT_EQ(w.choice, 1);
  int32_t frames = 0;
  while (w.state == NetYesNoWindow::kOpening && frames < 100) {
    // Decide is held down throughout the opening. If it counted, the window would answer "no", its
    // opening choice, and a sound would be played.
    NetYesNoWindow_Update(w, Keys(0, true), sounds);  // keys count only once open
    ++frames;
  }
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(w.openFactor, 1.0f);
  EXPECT_TRUE(sounds.played.empty());
}

TEST(NetYesNoWindow, AnswersOnTheFrameItCloses) {
  struct Case {
    int32_t choice;
    NetWindowKeys keys;
    int32_t frames, result, cursor_after;
  };
  const Case cases[] = {
      {0, Keys(0, true), 11, 1, 0},          // decide yes: ten closing frames after the decision
      {1, Keys(0, true), 11, -1, 1},         // decide no
      {1, Keys(0, false, true), 11, -1, 1},  // cancel on no closes at once
      {0, Keys(0, false, true), 16, -1, 1},  // cancel on yes: five frames on no first
  };
  for (const Case& c : cases) {
    CountingSounds sounds;
    NetYesNoWindow w;
    NetYesNoWindow_Open(w);
    w.state = NetYesNoWindow::kOpen;
    w.openFactor = 1.0f;
    w.choice = c.choice;
    // Deciding takes the key frame plus ten closing frames, 11. Cancel on yes first moves the
    // cursor to no and rests there: 1 + 5 + 10 = 16.
    EXPECT_EQ(FramesToClose(w, c.keys, sounds), c.frames) << c.choice;
    EXPECT_EQ(w.result, c.result);
    EXPECT_EQ(w.choice, c.cursor_after);
    EXPECT_EQ(sounds.played.size(), 1u);
  }
}

TEST(NetYesNoWindow, UpAndDownWrapBetweenTheTwo) {
  CountingSounds sounds;
  NetYesNoWindow w;
  NetYesNoWindow_Open(w);
  w.state = NetYesNoWindow::kOpen;
  // The window opens on choice 1, the lower one, so down wraps to 0, and the up that follows wraps
  // back to 1.
  NetYesNoWindow_Update(w, Keys(2), sounds);
  EXPECT_EQ(w.choice, 0);
  NetYesNoWindow_Update(w, Keys(8), sounds);
  EXPECT_EQ(w.choice, 1);
  NetYesNoWindow_Update(w, Keys(6), sounds);
  EXPECT_EQ(w.choice, 1);
  // The sideways key changes nothing and makes no sound, so two moves are heard for three key
  // presses.
  EXPECT_EQ(sounds.played, std::vector<int32_t>({kSeCursorMove, kSeCursorMove}));
}

TEST(NetChoiceMenu4, AFirstPressOnlySelectsRowZeroAndTheRowsWrap) {
  CountingSounds sounds;
  NetMatchConditionOut condition;
  NetChoiceMenu4 m;
  NetChoiceMenu4_Open(m);
  m.state = NetChoiceMenu4::kChoosing;
  // Row -1 means that no row is selected yet, and then decide and cancel have nothing to act on.
  NetChoiceMenu4_Update(m, Keys(0, true, true), sounds, condition);
  EXPECT_EQ(m.row, -1);
  EXPECT_EQ(m.state, NetChoiceMenu4::kChoosing);
  // From -1, up gives row 0 and not the wrapped row 3. The next up wraps as usual.
  NetChoiceMenu4_Update(m, Keys(8), sounds, condition);
  EXPECT_EQ(m.row, 0);
  NetChoiceMenu4_Update(m, Keys(8), sounds, condition);
  EXPECT_EQ(m.row, 3);
  NetChoiceMenu4_Update(m, Keys(2), sounds, condition);
  EXPECT_EQ(m.row, 0);
}

TEST(NetChoiceMenu4, ConfirmedRowsStoreTheirValueAndDecliningChoosesAgain) {
  const int32_t values[] = {0, 2, 4};
  for (int32_t row = 0; row < 3; ++row) {
    CountingSounds sounds;
    // The sevens are values no row stores, so a write is visible even for row 0, whose value is 0.
    // The companion must likewise go from 7 to 0.
    NetMatchConditionOut condition{7, 7, 0};
    NetChoiceMenu4 m;
    NetChoiceMenu4_Open(m);
    m.state = NetChoiceMenu4::kChoosing;
    m.row = row;
    NetChoiceMenu4_Update(m, Keys(0, true), sounds, condition);
    ASSERT_EQ(m.state, NetChoiceMenu4::kConfirming);
    EXPECT_EQ(m.confirmation.kind, row);
    // Declined: back to choosing with the row kept, nothing stored.
    for (int i = 0; i < 30 && m.state == NetChoiceMenu4::kConfirming; ++i)
      NetChoiceMenu4_Update(m, Keys(0, m.confirmation.state == NetYesNoWindow::kOpen), sounds, condition);
    EXPECT_EQ(m.state, NetChoiceMenu4::kChoosing);
    EXPECT_EQ(m.row, row);
    EXPECT_EQ(condition.changed, 0);
    // Confirmed: yes is one step up from the opening "no".
    NetChoiceMenu4_Update(m, Keys(0, true), sounds, condition);
    for (int i = 0; i < 30 && m.state == NetChoiceMenu4::kConfirming; ++i) {
      // Keys count once the confirmation is open. It starts on "no" (1), so one open frame presses
      // up to reach yes and the next presses decide.
      const bool open = m.confirmation.state == NetYesNoWindow::kOpen;
      NetChoiceMenu4_Update(m, open && m.confirmation.choice == 1 ? Keys(8) : Keys(0, open), sounds, condition);
    }
    EXPECT_EQ(m.result, 1);
    EXPECT_EQ(condition.value, values[row]);
    EXPECT_EQ(condition.companion, 0);
    EXPECT_EQ(condition.changed, 1);
    for (int i = 0; i < 30 && !NetChoiceMenu4_IsClosed(m); ++i) NetChoiceMenu4_Update(m, Keys(0), sounds, condition);
    EXPECT_TRUE(NetChoiceMenu4_IsClosed(m));
  }
}

TEST(NetChoiceMenu4, CancelRestsOnBackThenCloses) {
  CountingSounds sounds;
  NetMatchConditionOut condition;
  NetChoiceMenu4 m;
  NetChoiceMenu4_Open(m);
  m.state = NetChoiceMenu4::kChoosing;
  m.row = 1;
  NetChoiceMenu4_Update(m, Keys(0, false, true), sounds, condition);
  // Cancel moves the cursor from row 1 to the back row, 3, and lets it be seen there for five
  // frames before the menu closes.
  EXPECT_EQ(m.row, 3);
  EXPECT_EQ(m.state, NetChoiceMenu4::kCancelPause);
  int32_t frames = 0;
  while (m.state == NetChoiceMenu4::kCancelPause && frames < 20) {
    NetChoiceMenu4_Update(m, Keys(0), sounds, condition);
    ++frames;
  }
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(m.state, NetChoiceMenu4::kClosing);
  EXPECT_EQ(m.result, 0);
  EXPECT_EQ(sounds.played, std::vector<int32_t>({kSeCancel}));
  // Back and an unknown row both map to 0, which is also the value of row 0, so this number alone
  // cannot tell them apart.
  EXPECT_EQ(NetChoiceKindToValue(3), 0);
  EXPECT_EQ(NetChoiceKindToValue(-1), 0);
}

}  // namespace
}  // namespace netwidgets
