// The lobby member screen in-process: the cursor's repeat and wrap over a
// table longer than the eight rows shown, a decide and what cannot be
// decided, a cancel and the close that follows it, a table bound anew
// while the list is open; and the list's look: which rows and bars a
// scrolled list draws, and which of two requests raised together wins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "netmenu/net_lobby_screen.h"
#include "support/fake_net_fonts.h"

namespace netmenu {
namespace lobby_screen_test {

// Each case drives a LobbyScreen or a LobbyListVisual by hand, one Update call to a frame, and
// reads back its state, cursor, drawn counts and sounds. The screen cases go through Rig, which
// attaches its own table by pointer and brings the list up before the first input. A frame's
// return value is its event, such as a decide or a close, while the state tells what the screen
// does next. Waits on a state are loops with a frame limit, so a state never reached fails a check
// instead of hanging the run.
struct SoundLog : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  std::vector<int32_t> played;
};

// Ids start at 100 so that a member's id cannot be mistaken for its row: row 2 holds id 102. The
// count must fit the table's fixed entries; 32 is the largest used here.
LobbyListTable Members(int32_t n) {
  LobbyListTable t;
  t.count = n;
  for (int32_t i = 0; i < n; ++i) {
    t.entries[i].id = 100 + i;
    t.entries[i].SetName(("member " + std::to_string(i)).c_str());
  }
  return t;
}

// Directions are laid out as on a numeric keypad: 2 moves the cursor down and 8 moves it up.
LobbyScreenInput Dir(uint8_t d) {
  LobbyScreenInput in;
  in.direction = d;
  return in;
}

// The sounds must stay declared before the screen, because members are built in declaration order
// and the screen is constructed with them. The table is filled at construction but attached only
// in OpenList, so a case can edit its entries in between.
struct Rig {
  SoundLog sounds;
  LobbyScreen screen{LobbyListLook{}, sounds};
  LobbyListTable table;

  explicit Rig(int32_t members) : table(Members(members)) {}
  // Called without an argument it is a frame with nothing held, which also serves as the release
  // between two presses.
  int32_t Frame(const LobbyScreenInput& in = LobbyScreenInput{}) { return screen.Update(in); }
  // Attached, the list asked for and slid in: state 4.
  void OpenList() {
    screen.Attach(nullptr, &table);
    for (int i = 0; i < 5 && screen.state() != LobbyScreen::kIdleList; ++i) Frame();
    // A fatal assertion returns from OpenList only; the case that called it still runs on.
    ASSERT_EQ(screen.state(), LobbyScreen::kIdleList);
    screen.RequestList();
    for (int i = 0; i < 20 && screen.state() != LobbyScreen::kListActive; ++i) Frame();
    ASSERT_EQ(screen.state(), LobbyScreen::kListActive);
  }
};

// With ten members and eight rows shown, the list can scroll by two at most, hence top row 2 at
// the end. The first move comes at once, the second 23 frames later and the rest every 4 frames:
// 24 + 7 x 4 = 52 is the ninth.
TEST(LobbyScreen, AHeldDirectionRepeatsStopsAtTheEndAndAFreshPressWraps) {
  Rig r(10);
  r.OpenList();
  std::vector<int32_t> moved_on;
  int32_t row = r.screen.cursor_row();
  for (int32_t frame = 1; frame <= 60; ++frame) {
    r.Frame(Dir(2));
    if (r.screen.cursor_row() != row) moved_on.push_back(frame);
    row = r.screen.cursor_row();
  }
  // Frames 1, 24, 28 ... : nine moves reach the last row, then it stays.
  EXPECT_EQ(moved_on, (std::vector<int32_t>{1, 24, 28, 32, 36, 40, 44, 48, 52})) << row;
  EXPECT_EQ(r.screen.cursor_row(), 9);
  EXPECT_EQ(r.screen.top_row(), 2);
  // The frame without a direction ends the hold; without it the next down would still be the held
  // one, which stops at the last row.
  r.Frame();
  r.Frame(Dir(2));
  EXPECT_EQ(r.screen.cursor_row(), 0) << "a fresh press wraps";
  EXPECT_EQ(r.screen.top_row(), 0);
  // Nine moves and the wrap make ten sounds, so the held frames at the last row played none.
  EXPECT_EQ(r.sounds.played, std::vector<int32_t>(10, 150));
}

// The last row is members - 1 and the top row is members - 8, but not below 0: 32 members give row
// 31 and top 24, while 5 members fit without scrolling.
TEST(LobbyScreen, UpFromTheFirstRowWrapsToTheLast) {
  struct Case {
    int32_t members, row, top;
  };
  const Case cases[] = {{5, 4, 0}, {10, 9, 2}, {32, 31, 24}};
  for (const Case& c : cases) {
    Rig r(c.members);
    r.OpenList();
    r.Frame(Dir(8));
    EXPECT_EQ(r.screen.cursor_row(), c.row) << c.members;
    EXPECT_EQ(r.screen.top_row(), c.top) << c.members;
  }
}

TEST(LobbyScreen, ADecideHandsTheMemberBackAndAnUnselectableOneIsNotTaken) {
  Rig r(4);
  // Row 1 is marked before the list opens; one press down then puts the cursor on it.
  r.table.entries[1].not_selectable = true;
  r.OpenList();
  r.Frame(Dir(2));
  r.Frame();
  LobbyScreenInput decide;
  decide.decide = true;
  EXPECT_EQ(r.Frame(decide), LobbyScreen::kNothing);
  EXPECT_EQ(r.screen.state(), LobbyScreen::kListActive);
  EXPECT_EQ(r.screen.selected_member(), -1);
  r.Frame(Dir(2));
  r.Frame();
  EXPECT_EQ(r.Frame(decide), LobbyScreen::kDecided);
  EXPECT_EQ(r.screen.selected_member(), 102);
  EXPECT_EQ(r.screen.state(), LobbyScreen::kWaiting);
  // Released, the screen is free again.
  r.screen.RequestRelease();
  // The release is only a request, and the next Update carries it out.
  r.Frame();
  EXPECT_EQ(r.screen.state(), LobbyScreen::kIdleList);
}

// Direction and decide are held together for five frames: with no rows, the wrap must not move the
// cursor off 0 and the decide must not pick entry 0.
TEST(LobbyScreen, AnEmptyTableIsInert) {
  Rig r(0);
  r.OpenList();
  LobbyScreenInput in = Dir(2);
  in.decide = true;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r.Frame(in), LobbyScreen::kNothing);
  EXPECT_EQ(r.screen.cursor_row(), 0);
  EXPECT_TRUE(r.sounds.played.empty());
}

TEST(LobbyScreen, ACancelReturnsAtOnceThenTheCloseAndTheEnding) {
  Rig r(3);
  r.OpenList();
  LobbyScreenInput cancel;
  cancel.cancel = true;
  EXPECT_EQ(r.Frame(cancel), LobbyScreen::kCancelled);
  EXPECT_EQ(r.sounds.played.back(), 143);
  int32_t result = 0;
  // A frame without an event returns 0, so the loop stops at the first event after the cancel. The
  // close comes before the ending, which takes further frames and has a result of its own.
  for (int i = 0; i < 20 && result == 0; ++i) result = r.Frame();
  EXPECT_EQ(result, LobbyScreen::kClosed);
  EXPECT_EQ(r.screen.close_reason(), LobbyScreen::kCloseCancel);
  for (int i = 0; i < 20 && !r.screen.finished(); ++i) r.Frame();
  EXPECT_TRUE(r.screen.finished());
  EXPECT_EQ(r.screen.result(), 2);
  EXPECT_FALSE(r.screen.IsRunning());
}

TEST(LobbyScreen, ANewTableWhileTheListIsOpenClosesItForTheRefresh) {
  Rig r(6);
  r.OpenList();
  // The new table is handed over by address, so it has to outlive the frames that follow.
  LobbyListTable more = Members(12);
  r.screen.Rebind(&more, true);
  EXPECT_TRUE(r.screen.IsRefreshing());
  int32_t result = 0;
  for (int i = 0; i < 20 && result == 0; ++i) result = r.Frame();
  EXPECT_EQ(result, LobbyScreen::kClosed);
  EXPECT_EQ(r.screen.close_reason(), LobbyScreen::kCloseRefresh);
}

// A bar goes under each drawn row that has a member after it, and one goes above when the list
// starts past the first member. With 9 members from row 1, rows 1 to 8 are drawn and the last has
// no bar, giving 7; from row 0, all eight rows have a successor, giving 8.
TEST(LobbyListVisual, AScrolledListDrawsEightRowsTheBarAboveAndNoBarUnderTheLast) {
  struct Case {
    int32_t members, first, rows, bars;
    bool above;
  };
  const Case cases[] = {{9, 1, 8, 7, true}, {9, 0, 8, 8, false}, {3, 0, 3, 2, false}, {0, 0, 0, 0, false}};
  for (const Case& c : cases) {
    LobbyListVisual v{LobbyListLook{}};
    const LobbyListTable t = Members(c.members);
    v.Start(1, nullptr);
    v.DrawRows(0, c.first, &t);
    EXPECT_EQ(v.drawn().rows, c.rows) << c.members << "/" << c.first;
    EXPECT_EQ(v.drawn().bars, c.bars) << c.members << "/" << c.first;
    EXPECT_EQ(v.drawn().bar_above, c.above) << c.members << "/" << c.first;
  }
}

// A lobby's name and info are another player's typing: a '%' in them is
// drawn, never read as a grade icon or a button glyph.
TEST(LobbyListVisual, TypedNamesAndInfoDrawAsTyped) {
  // A row shows either the name or the info, so each needs a pass of its own.
  for (const bool info : {false, true}) {
    FakeNetTextFonts fonts;
    netwidgets::NetworkText text(fonts);
    LobbyListLook look;
    look.text = &text;
    LobbyListVisual v{look};
    LobbyListTable t = Members(1);
    t.entries[0].SetName("%COLOR_A+%");
    std::strcpy(t.entries[0].info, "%COLOR_S%info");
    v.set_info_shown(info);
    v.Start(1, nullptr);
    v.DrawRows(0, 0, &t);
    const std::string want = info ? "%COLOR_S%info" : "%COLOR_A+%";
    // The absence of icons alone would also hold for a list that drew nothing, so the exact text
    // must be found among the draws too.
    bool drawn = false;
    for (const FakeDraw& d : fonts.draws) {
      EXPECT_NE(d.what, "icon") << want;
      if (d.text == want) drawn = true;
    }
    EXPECT_TRUE(drawn) << want;
    EXPECT_FALSE(text.State().rawText) << "the screen's own texts read their tags again";
  }
}

// The requests are raised before a single Update, which then has to choose between them.
TEST(LobbyListVisual, OfRequestsRaisedTogetherTheStatesOwnOrderWins) {
  // Ready: a slide-in over an end, an end over a fade.
  {
    LobbyListVisual v{LobbyListLook{}};
    v.Start(1, nullptr);
    v.Update();
    ASSERT_EQ(v.state(), LobbyListVisual::kReady);
    v.RequestSlideIn();
    v.RequestEnd(0);
    v.Update();
    EXPECT_EQ(v.state(), LobbyListVisual::kSlidingIn);
  }
  {
    LobbyListVisual v{LobbyListLook{}};
    v.Start(1, nullptr);
    v.Update();
    v.RequestEnd(0);
    v.RequestFade();
    v.Update();
    EXPECT_EQ(v.state(), LobbyListVisual::kEnding);
  }
  // Shown: a slide-out over both, a fade over an end.
  for (const bool slide_out : {true, false}) {
    LobbyListVisual v{LobbyListLook{}};
    v.Start(1, nullptr);
    v.Update();
    v.RequestSlideIn();
    for (int i = 0; i < 12 && v.state() != LobbyListVisual::kShown; ++i) v.Update();
    ASSERT_EQ(v.state(), LobbyListVisual::kShown);
    EXPECT_EQ(v.slide(), LobbyListVisual::kSlideTo);
    if (slide_out) v.RequestSlideOut();
    v.RequestFade();
    v.RequestEnd(0);
    v.Update();
    EXPECT_EQ(v.state(), slide_out ? LobbyListVisual::kSlidingOut : LobbyListVisual::kFading) << slide_out;
    // The end requested along with the fade does not cut it short: the first state after fading is
    // kFaded.
    for (int i = 0; i < 20 && v.state() == LobbyListVisual::kFading; ++i) v.Update();
    if (!slide_out) {
      EXPECT_EQ(v.state(), LobbyListVisual::kFaded);
    }
  }
}

// The last byte of the field is kept for the terminator, and a null name leaves an empty string
// instead of the previous name.
TEST(LobbyListEntry, ALongNameIsCutToItsField) {
  LobbyListEntry e;
  e.SetName(std::string(80, 'x').c_str());
  EXPECT_EQ(std::strlen(e.name), static_cast<size_t>(kLobbyNameBytes - 1));
  e.SetName(nullptr);
  EXPECT_EQ(e.name[0], '\0');
}

}  // namespace lobby_screen_test
}  // namespace netmenu
