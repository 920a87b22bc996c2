// The player-match create and search menus in-process, over a save block of
// their own, a scripted text entry and the demo data set's dialog table:
// remembered and default values, the rules that tie rows together, the
// results of each way out, the room name's refusals, and the search
// conditions they hand on.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/game_file.h"
#include "core/text_filter.h"
#include "netmenu/net_player_match_menus.h"
#include "netmenu/net_player_match_screen.h"
#include "online/network_dialog.h"
#include "save/save_data_network.h"
#include "scene/scene_dlg.h"
#include "net_menu_fake_online.h"

namespace netmenu {
namespace player_match_menus_test {

// Each entry runs two frames and ends with the next scripted answer
// (confirmed with a text, or cancelled).
struct ScriptedEntry : RoomTextEntry {
  // Starts a run only when none is active, so opens counts accepted openings and not refused ones.
  // The menu's character limit is kept in limit for a test to compare, but it isn't applied to the
  // scripted text.
  bool Open(const std::string& initial, int32_t max_chars) override {
    if (running) return false;
    ++opens;
    running = true;
    frames_left = 2;
    text = initial;
    limit = max_chars;
    return true;
  }
  bool Step() override {
    if (!running) return false;
    // With frames_left at 2, the first Step leaves 1 and reports the entry still running; the
    // second reaches 0 and ends it. Tests therefore step the menu two frames after an entry opens.
    if (--frames_left > 0) return true;
    running = false;
    confirmed = false;
    // An empty queue ends the entry as if cancelled, because confirmed was just set to false. A
    // cancelled answer's text is ignored, so Text() goes on returning the initial text given to
    // Open.
    if (!answers.empty()) {
      confirmed = answers.front().first;
      if (confirmed) text = answers.front().second;
      answers.pop_front();
    }
    return false;
  }
  bool Confirmed() const override { return confirmed; }
  std::string Text() const override { return text; }
  int32_t Caret() const override { return static_cast<int32_t>(text.size()); }
  // Stops the run without taking an answer off the queue, so the scripted answer is still there
  // for the next Open.
  void Cancel() override { running = false; }

  std::deque<std::pair<bool, std::string>> answers;
  bool running = false, confirmed = false;
  int32_t frames_left = 0, opens = 0, limit = 0;
  std::string text;
};

// Keeps the element numbers in the order they were played, so played.back() is the latest sound.
struct SoundLog : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  std::vector<int32_t> played;
};

// Stands as the language source in Rig::Parts. This is why the tests find the saved room texts
// under first index 2.
uint8_t LanguageTwo() { return 2; }

// Builds one frame of input. Directions follow the keypad layout: 2 down, 4 left, 6 right, 8 up; 0
// leaves the direction at its default, so Pad(0, true) is a decide alone.
scene::MenuInput Pad(uint8_t direction, bool decide = false, bool cancel = false) {
  scene::MenuInput in;
  if (direction != 0) in.all.direction = direction;
  in.all.decide = decide;
  in.all.cancel = cancel;
  return in;
}

// Owns everything the menus work on. Parts() hands out access to these members and not copies of
// them, so a Rig must be declared before its menus and outlive them. Two menus built from one Rig
// share its save block, which is how the tests see remembered values.
struct Rig {
  Rig() {
    // The data root has to be set before the dialog table is loaded from it. The check is an
    // EXPECT because gtest's ASSERT macros return from the function, which a constructor does not
    // allow.
    core::SetDataRoot(GAME_DATA_ROOT);
    EXPECT_TRUE(dialog.NetDialogTable_Load());
  }
  PlayerMatchMenuParts Parts() { return PlayerMatchMenuParts{MenuPanelLook{}, &dialog, save, &LanguageTwo, entry}; }
  template <class Menu>
  void Frames(Menu& menu, int n, const scene::MenuInput& in = scene::MenuInput{}) {
    // The same input is given on every frame, so a direction passed here acts as a held button,
    // not as repeated presses.
    for (int i = 0; i < n; ++i) menu.Update(in);
  }
  // Runs until the menu takes input (a bounded number of frames).
  template <class Menu>
  void UntilInput(Menu& menu) {
    for (int i = 0; i < 120 && menu.state() != Menu::kInput; ++i) menu.Update(scene::MenuInput{});
    // A failing ASSERT leaves only this helper; the calling test goes on with its next line. The
    // same holds for the other helpers here.
    ASSERT_EQ(menu.state(), Menu::kInput);
  }
  // Runs until the menu's window is up (the header may still be opening).
  template <class Menu>
  void UntilWindowUp(Menu& menu) {
    for (int i = 0; i < 120 && menu.panel().state() != CMenuCursorPanel::kShown; ++i) menu.Update(scene::MenuInput{});
    ASSERT_EQ(menu.panel().state(), CMenuCursorPanel::kShown);
  }
  template <class Menu>
  void UntilFinished(Menu& menu) {
    for (int i = 0; i < 120 && !menu.finished(); ++i) menu.Update(scene::MenuInput{});
    ASSERT_TRUE(menu.finished());
  }
  // The cursor to a row (from the first), a frame of neutral between moves.
  template <class Menu>
  void ToRow(Menu& menu, int32_t row) {
    // Presses down only, so a row above the cursor is reached by wrapping past the last row, as
    // when the search test goes from row 4 back to row 0. The bound of 40 presses ends the loop if
    // the row can't be reached, and the ASSERT then reports it.
    for (int i = 0; i < 40 && menu.list().Selected() != row; ++i) {
      menu.Update(Pad(2));
      menu.Update(scene::MenuInput{});
    }
    ASSERT_EQ(menu.list().Selected(), row);
  }
  template <class Menu>
  void Press(Menu& menu, const scene::MenuInput& in) {
    // The neutral frame after the input releases it, so the next press counts as a new one and not
    // as a button still held.
    menu.Update(in);
    menu.Update(scene::MenuInput{});
  }

  save::CSaveDataNetwork save;
  online::CNetworkCommonDialog dialog;
  ScriptedEntry entry;
  SoundLog sounds;
};

TEST(PlayerMatchCreateMenu, FirstOpeningShowsTheDefaultsAndTheNextTheStoredValues) {
  Rig rig;
  PlayerMatchCreateMenu menu(rig.Parts(), rig.sounds);
  menu.Open("Ayumi");
  const std::vector<std::pair<int32_t, int32_t>> defaults = {{3, 7}, {4, 0}, {5, 0}, {6, 0}, {7, 9}, {8, 0}, {9, 0},
                                                             {10, 1}, {11, 0}, {12, 1}, {13, 2}, {14, 0}, {15, 4}};
  for (const auto& [row, value] : defaults) {
    EXPECT_EQ(menu.Value(row), value) << row;
    // Opening alone fills the save: each unset slot gets its row's default and is marked set
    // before the player has touched anything.
    EXPECT_FALSE(save::CSaveDataNetwork::IsSlotUnset(rig.save.RoomSettingsA(), CreateRowSpec(row).slot)) << row;
  }
  EXPECT_EQ(menu.room_name(), "Ayumi");
  rig.UntilInput(menu);
  // Row 3 one lower with left, row 13 one higher with right; then cancel.
  rig.ToRow(menu, 3);
  // Row 3 goes from its default 7 to 6; the press on row 13 below takes it from 2 to 3.
  rig.Press(menu, Pad(4));
  rig.ToRow(menu, 13);
  rig.Press(menu, Pad(6));
  rig.Press(menu, Pad(0, false, true));
  rig.UntilFinished(menu);
  EXPECT_EQ(menu.result(), PlayerMatchCreateMenu::kCancelled);
  // The menu was cancelled, yet the changed value is in the save: leaving by cancel gives up
  // making the room, not the row settings.
  EXPECT_EQ(save::CSaveDataNetwork::SlotValue(rig.save.RoomSettingsA(), 0), 6);

  // A new menu object has no values of its own, so the 6 and 3 expected below can come only from
  // the save block it shares with the first. Row 15 was never touched and shows its default again.
  PlayerMatchCreateMenu again(rig.Parts(), rig.sounds);
  again.Open("Ayumi");
  EXPECT_EQ(again.Value(3), 6);
  EXPECT_EQ(again.Value(13), 3);
  EXPECT_EQ(again.Value(15), 4);
  EXPECT_EQ(again.Selected(), 0) << "every opening starts on the first row";
}

// The header's states by what it is asked, frame by frame: it opens for
// 32 frames, waits, and closes for 24 once asked; the kind already shown
// goes on, another replaces it at once; a close asked while it opens is
// kept until it waits; a close with nothing shown does nothing.
TEST(PlayerMatchHeader, OpensWaitsAndClosesAsAskedAndIsIdleOnlyBetween) {
  // The create header uses the states 10 opening, 11 waiting and 12 closing, the search header 13,
  // 14 and 15 in the same order, and 0 means hidden. Idle() holds when hidden or waiting, not
  // during a movement.
  PlayerMatchHeader h;
  h.Close();
  h.Update();
  EXPECT_EQ(h.state(), 0);
  EXPECT_TRUE(h.Idle());
  h.Open(PlayerMatchHeader::kCreateOpening);
  for (int i = 0; i < PlayerMatchHeader::kOpenFrames - 1; ++i) h.Update();
  EXPECT_EQ(h.state(), 10);
  EXPECT_FALSE(h.Idle());
  // Asking for the same kind again must not restart the count: 31 frames have passed, so the
  // single Update that follows completes the 32 and reaches state 11. A restart would leave it at
  // 10.
  h.Open(PlayerMatchHeader::kCreateOpening);
  h.Update();
  EXPECT_EQ(h.state(), 11) << "the kind already opening goes on";
  EXPECT_TRUE(h.Idle());
  h.Open(PlayerMatchHeader::kSearchOpening);
  EXPECT_EQ(h.state(), 13) << "another kind at once";
  h.Close();
  for (int i = 0; i < PlayerMatchHeader::kOpenFrames; ++i) h.Update();
  EXPECT_EQ(h.state(), 14);
  // The header counts as idle for this one frame even though a close is pending; the kept close
  // starts on the next Update.
  EXPECT_TRUE(h.Idle());
  h.Update();
  EXPECT_EQ(h.state(), 15) << "the close kept while it opened";
  EXPECT_FALSE(h.Idle());
  // The Update that entered state 15 is not counted among the closing frames: 23 more leave it
  // closing and the 24th hides it.
  for (int i = 0; i < PlayerMatchHeader::kCloseFrames - 1; ++i) h.Update();
  EXPECT_EQ(h.state(), 15);
  h.Update();
  EXPECT_EQ(h.state(), 0);
  EXPECT_TRUE(h.Idle());
}

// The band's cell by the header's frame: none while hidden, growing from
// the first cell to the whole over the opening, whole while it waits,
// shrinking back over the close, none again once closed.
TEST(PlayerMatchHeader, TheBandGrowsOverTheOpeningStandsWholeAndShrinksOverTheClose) {
  PlayerMatchHeader h;
  EXPECT_EQ(h.BandCell(), -1);
  h.Open(PlayerMatchHeader::kSearchOpening);
  EXPECT_EQ(h.BandCell(), 0);
  int32_t last = 0;
  // Checks that the cell never steps back, without fixing which frame shows which cell. The value
  // left in last is then the starting point for the closing loop below, which checks the opposite
  // direction.
  for (int i = 0; i < PlayerMatchHeader::kOpenFrames - 1; ++i) {
    h.Update();
    EXPECT_GE(h.BandCell(), last) << i;
    last = h.BandCell();
  }
  EXPECT_EQ(h.BandCell(), PlayerMatchHeader::kBandCells - 1) << "whole by the opening's last frame";
  h.Update();
  EXPECT_EQ(h.state(), 14);
  EXPECT_EQ(h.BandCell(), PlayerMatchHeader::kBandCells - 1);
  h.Close();
  h.Update();
  EXPECT_EQ(h.state(), 15);
  // The first closing frame still shows the whole band; the shrinking begins with the frames after
  // it.
  EXPECT_EQ(h.BandCell(), PlayerMatchHeader::kBandCells - 1);
  for (int i = 0; i < PlayerMatchHeader::kCloseFrames - 1; ++i) {
    h.Update();
    EXPECT_LE(h.BandCell(), last) << i;
    last = h.BandCell();
  }
  EXPECT_EQ(h.BandCell(), 0) << "down to the first cell by the close's last frame";
  h.Update();
  EXPECT_EQ(h.BandCell(), -1);
  // Without the part data nothing is drawn, and the header goes on alike.
  MenuPanelLook plain;
  EXPECT_FALSE(h.HasBand(plain));
  h.Open(PlayerMatchHeader::kCreateOpening);
  // Draw with an empty look leaves the state alone. Only Update moves the header on, so one Update
  // after Open it is still opening.
  h.Draw(plain, "title");
  h.Update();
  EXPECT_EQ(h.state(), 10);
}

// Each menu opens the header with its title and answers only once it is
// up: decide and cancel held down all the while it opens are not taken,
// and the first frame after it is up the menu takes input.
TEST(PlayerMatchHeader, TheMenusTakeNoDecideOrCancelWhileTheHeaderOpens) {
  Rig rig;
  PlayerMatchCreateMenu menu(rig.Parts(), rig.sounds);
  menu.Open("Ayumi");
  EXPECT_EQ(menu.header().state(), PlayerMatchHeader::kCreateOpening);
  rig.UntilWindowUp(menu);
  // Decide and cancel are held together here, so taking either one early would move the menu out
  // of kOpening and fail the check inside the loop. The Update that makes the header idle is also
  // the one that puts the menu into kInput.
  while (!menu.header().Idle()) {
    ASSERT_EQ(menu.state(), PlayerMatchCreateMenu::kOpening);
    menu.Update(Pad(0, true, true));
  }
  EXPECT_EQ(menu.state(), PlayerMatchCreateMenu::kInput);
  rig.Press(menu, Pad(0, true));
  EXPECT_EQ(menu.state(), PlayerMatchCreateMenu::kDecided) << "the first row makes the room";
  // A decided menu waits for its owner, so without this request it would never finish. It then
  // finishes while the header is still closing, which is why state 12 is expected and not 0.
  menu.RequestClose();
  rig.UntilFinished(menu);
  EXPECT_EQ(menu.header().state(), 12) << "the header closes with the menu";

  CPlayerMatchSearchMenuResult conditions;
  PlayerMatchSearchMenu search(rig.Parts(), rig.sounds, conditions);
  search.Open();
  EXPECT_EQ(search.header().state(), PlayerMatchHeader::kSearchOpening);
  int32_t frames = 0;
  for (; frames < 120 && search.state() != PlayerMatchSearchMenu::kInput; ++frames) search.Update(Pad(0, false, true));
  // Input starts after exactly the header's opening length, counted from Open. The header, not the
  // window, therefore sets how long the menu is closed to input.
  EXPECT_EQ(frames, PlayerMatchHeader::kOpenFrames);
  EXPECT_EQ(search.state(), PlayerMatchSearchMenu::kInput) << "the cancel held while it opened was not taken";
}

// Once the window is up the rows come in one after another: row k waits
// k frames, then slides in from 32 pixels left over 3 frames and fades in
// over 2; the search menu's rows the same. After the last one every row
// stands in place.
TEST(PlayerMatchCreateMenu, EachRowSlidesInItsIndexInFramesAfterTheWindowIsUp) {
  Rig rig;
  PlayerMatchCreateMenu menu(rig.Parts(), rig.sounds);
  menu.Open("Ayumi");
  rig.UntilWindowUp(menu);
  const CMenuList& list = menu.list();
  ASSERT_TRUE(list.RowsEntering());
  struct Case {
    int32_t frames, row, offset, alpha;
  };
  // Frames stepped since the window was up, then the row looked at.
  const Case cases[] = {{0, 0, -32, 0},  {1, 0, -22, 127}, {2, 0, -11, 255}, {3, 0, 0, 255},
                        {3, 3, -32, 0},  {4, 3, -22, 127}, {6, 3, 0, 255},   {15, 15, -32, 0},
                        {17, 15, -11, 255}, {18, 15, 0, 255}};
  int32_t stepped = 0;
  // The menu is stepped forward from case to case and never started again, so the cases must stay
  // in rising order of frames. One placed out of order would be checked at a later frame than it
  // names.
  for (const Case& c : cases) {
    for (; stepped < c.frames; ++stepped) menu.Update(scene::MenuInput{});
    EXPECT_EQ(list.RowEnterOffset(c.row), c.offset) << "row " << c.row << " after " << c.frames;
    EXPECT_EQ(list.RowEnterAlpha(c.row), c.alpha) << "row " << c.row << " after " << c.frames;
  }
  // Row 15 comes to rest at frame 18; the ten further frames are slack, so the test doesn't fix
  // the exact frame on which RowsEntering turns false.
  for (int i = 0; i < 10; ++i) menu.Update(scene::MenuInput{});
  EXPECT_FALSE(list.RowsEntering());
  EXPECT_EQ(list.RowEnterOffset(kCreateRows - 1), 0);
  EXPECT_EQ(list.RowEnterAlpha(kCreateRows - 1), 255);

  CPlayerMatchSearchMenuResult conditions;
  PlayerMatchSearchMenu search(rig.Parts(), rig.sounds, conditions);
  search.Open();
  rig.UntilWindowUp(search);
  EXPECT_EQ(search.list().RowEnterAlpha(1), 0);
  search.Update(scene::MenuInput{});
  search.Update(scene::MenuInput{});
  // Two frames after the window is up, row 1 has waited one frame and slid for one, which gives
  // the same -22 as in the create menu's table.
  EXPECT_EQ(search.list().RowEnterOffset(1), -22);
}

TEST(PlayerMatchCreateMenu, StoredValuesOutsideARowAreClamped) {
  Rig rig;
  // A stored value needs both calls: SetSlotValue writes it and MarkSlotSet makes it count as
  // remembered, since opening replaces an unset slot with the default. Row 15 shows that the
  // stored value was used, because -5 is clamped to 0 while the row's default is 4.
  save::CSaveDataNetwork::SlotTable& table = rig.save.RoomSettingsA();
  save::CSaveDataNetwork::SetSlotValue(&table, CreateRowSpec(3).slot, 99);
  save::CSaveDataNetwork::MarkSlotSet(&table, CreateRowSpec(3).slot);
  save::CSaveDataNetwork::SetSlotValue(&table, CreateRowSpec(15).slot, -5);
  save::CSaveDataNetwork::MarkSlotSet(&table, CreateRowSpec(15).slot);
  PlayerMatchCreateMenu menu(rig.Parts(), rig.sounds);
  menu.Open("Ayumi");
  EXPECT_EQ(menu.Value(3), 7);
  EXPECT_EQ(menu.Value(15), 0);
}

TEST(PlayerMatchCreateMenu, MemberLimitAndGradeRangeFollowTheirRows) {
  Rig rig;
  PlayerMatchCreateMenu menu(rig.Parts(), rig.sounds);
  menu.Open("Ayumi");
  // Two players (index 0) allow the last member-limit value; more lower it.
  menu.SetValue(kCreateMembersRow, 0);
  EXPECT_EQ(menu.MaxValue(kCreateLimitRow), 10);
  menu.SetValue(kCreateLimitRow, 10);
  EXPECT_EQ(menu.Value(kCreateLimitRow), 10);
  // Raising the member row lowers the limit row's maximum from 10 to 9 and pulls its current value
  // of 10 down at once, so the pair is consistent without the limit row being visited.
  menu.SetValue(kCreateMembersRow, 3);
  EXPECT_EQ(menu.MaxValue(kCreateLimitRow), 9);
  EXPECT_EQ(menu.Value(kCreateLimitRow), 9);
  // The low grade never passes the high one, in either direction.
  menu.SetValue(kCreateRangeHighRow, 3);
  EXPECT_EQ(menu.MaxValue(kCreateRangeLowRow), 3);
  // SetValue clamps to the row's present range: the high row stands at 3, so 5 is stored as 3.
  // That value in turn becomes the high row's minimum.
  menu.SetValue(kCreateRangeLowRow, 5);
  EXPECT_EQ(menu.Value(kCreateRangeLowRow), 3);
  EXPECT_EQ(menu.MinValue(kCreateRangeHighRow), 3);
  // Held right on the low row stops at the high row's value.
  rig.UntilInput(menu);
  // The low row is put back to 0 so that the held direction has room to move. Sixty frames let it
  // repeat up to 3, where the high row must stop it.
  menu.SetValue(kCreateRangeLowRow, 0);
  rig.ToRow(menu, kCreateRangeLowRow);
  rig.Frames(menu, 60, Pad(6));
  EXPECT_EQ(menu.Value(kCreateRangeLowRow), 3);
  EXPECT_LE(menu.Value(kCreateRangeLowRow), menu.Value(kCreateRangeHighRow));
}

TEST(PlayerMatchCreateMenu, EachWayOutEndsWithItsResult) {
  struct Case {
    const char* name;
    bool decide, cancel, close, abort;
    int32_t result;
  };
  // A decision changes what the later request means. Close and abort both give kClosedAfter once
  // decided; before that, close counts as a cancel and only abort gives kAborted.
  const Case cases[] = {
      {"decided, then closed", true, false, true, false, PlayerMatchCreateMenu::kClosedAfter},
      {"decided, then aborted", true, false, false, true, PlayerMatchCreateMenu::kClosedAfter},
      {"cancelled", false, true, false, false, PlayerMatchCreateMenu::kCancelled},
      {"closed before a decision", false, false, true, false, PlayerMatchCreateMenu::kCancelled},
      {"aborted before a decision", false, false, false, true, PlayerMatchCreateMenu::kAborted},
  };
  for (const Case& c : cases) {
    Rig rig;
    PlayerMatchCreateMenu menu(rig.Parts(), rig.sounds);
    menu.Open("Ayumi");
    rig.UntilInput(menu);
    if (c.decide) {
      menu.Update(Pad(0, true));
      EXPECT_EQ(menu.state(), PlayerMatchCreateMenu::kDecided) << c.name;
      // The result reads kMade while the menu waits in kDecided, and becomes kClosedAfter once the
      // owner ends it. An owner must read it before asking for the close.
      EXPECT_EQ(menu.result(), PlayerMatchCreateMenu::kMade) << c.name;
      rig.Frames(menu, 30);
      EXPECT_EQ(menu.state(), PlayerMatchCreateMenu::kDecided) << c.name << ": waits for its owner";
    }
    if (c.cancel) menu.Update(Pad(0, false, true));
    if (c.close) menu.RequestClose();
    if (c.abort) menu.RequestAbort();
    rig.UntilFinished(menu);
    EXPECT_EQ(menu.result(), c.result) << c.name;
  }
}

TEST(PlayerMatchCreateMenu, FinishNowStoresTheRememberedChoices) {
  Rig rig;
  save::CSaveDataNetwork::SlotTable& table = rig.save.RoomSettingsA();
  save::CSaveDataNetwork::SetSlotValue(&table, CreateRowSpec(9).slot, 4);
  save::CSaveDataNetwork::MarkSlotSet(&table, CreateRowSpec(9).slot);
  PlayerMatchCreateMenu menu(rig.Parts(), rig.sounds);
  // With the second argument true the whole menu is over inside Open: no Update is needed, and the
  // result is the same as for a decision.
  menu.Open("Ayumi", true);
  EXPECT_TRUE(menu.finished());
  EXPECT_EQ(menu.result(), PlayerMatchCreateMenu::kMade);
  EXPECT_EQ(save::CSaveDataNetwork::SlotValue(table, CreateRowSpec(9).slot), 4);
  // Row 3 had nothing stored, so its default 7 is written beside the remembered 4 of row 9.
  EXPECT_EQ(save::CSaveDataNetwork::SlotValue(table, CreateRowSpec(3).slot), 7);
}

// The text filters are shared by the whole process, so they are reset before and after each test;
// otherwise the banned word would reach tests that use plain names. The word is loaded in capitals
// and tried in other cases, so matching must ignore case.
class RoomNameFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    core::ResetTextFilters();
    core::SetTextFilterCodePageKind(0);
    const std::string words = "BADWORD\r\n";
    ASSERT_TRUE(core::LoadBannedWordsFromText(words.data(), words.size()));
    core::NormalizeBannedWords();
  }
  void TearDown() override { core::ResetTextFilters(); }

  // Decides the room-name row and waits until the entry runs.
  static void OpenNameEntry(Rig& rig, PlayerMatchCreateMenu& menu) {
    rig.UntilInput(menu);
    rig.ToRow(menu, kCreateNameRow);
    // The decide opens the entry within this same Update, and the entry's own two frames begin
    // with the next one.
    menu.Update(Pad(0, true));
    ASSERT_EQ(menu.state(), PlayerMatchCreateMenu::kNameEntry);
  }
  // Answers the refusal's message and lets the menu go on.
  static void AnswerRefusal(Rig& rig, PlayerMatchCreateMenu& menu) {
    scene::CSceneMessageDlg* w = rig.dialog.window();
    ASSERT_NE(w, nullptr);
    // The window must be fully open before Finish is called on it directly in place of a player's
    // answer. Leaving kRefusal takes further frames, so the menu is stepped until it has moved on.
    for (int i = 0; i < 60 && w->state != scene::kDlgOpen; ++i) menu.Update(scene::MenuInput{});
    w->Finish();
    for (int i = 0; i < 60 && menu.state() == PlayerMatchCreateMenu::kRefusal; ++i) menu.Update(scene::MenuInput{});
  }
};

TEST_F(RoomNameFilter, EmptyAndRefusedNamesAskAgainAndAGoodOneIsKept) {
  Rig rig;
  rig.entry.answers = {{true, ""}, {true, "my badword room"}, {true, "Friday night"}};
  PlayerMatchCreateMenu menu(rig.Parts(), rig.sounds);
  menu.Open("Ayumi");
  OpenNameEntry(rig, menu);
  rig.Frames(menu, 2);
  EXPECT_EQ(menu.state(), PlayerMatchCreateMenu::kRefusal);
  EXPECT_EQ(rig.dialog.current_message(), kMsgRoomNameEmpty);
  AnswerRefusal(rig, menu);
  // The same Update that leaves the refusal has opened the entry again, so two more frames are
  // enough to take the next scripted answer.
  EXPECT_EQ(menu.state(), PlayerMatchCreateMenu::kNameEntry) << "the refused entry opens again";
  rig.Frames(menu, 2);
  EXPECT_EQ(rig.dialog.current_message(), kMsgRoomNameRefused);
  EXPECT_EQ(menu.room_name(), "Ayumi") << "a refused name is never kept";
  AnswerRefusal(rig, menu);
  EXPECT_EQ(menu.state(), PlayerMatchCreateMenu::kNameEntry);
  rig.Frames(menu, 2);
  EXPECT_EQ(menu.state(), PlayerMatchCreateMenu::kInput);
  EXPECT_EQ(menu.room_name(), "Friday night");
  // One opening by the player and one after each of the two refusals.
  EXPECT_EQ(rig.entry.opens, 3);
  EXPECT_EQ(rig.entry.limit, kRoomTextChars);
  // ToRow presses down only, so this press up moves the cursor back towards the first row before
  // it.
  menu.Update(Pad(8));
  rig.ToRow(menu, 0);
  menu.Update(Pad(0, true));
  menu.RequestClose();
  rig.UntilFinished(menu);
  // Kept for this language, and used by the next opening over the
  // signed-in name.
  EXPECT_STREQ(rig.save.RoomText(2, 0), "Friday night");
  // The first index is the language from LanguageTwo, and the text at second index 0 is the room
  // name. The flag for that language is set along with the text.
  EXPECT_TRUE(rig.save.RoomTextFlag(2));
  PlayerMatchCreateMenu again(rig.Parts(), rig.sounds);
  again.Open("Ayumi");
  EXPECT_EQ(again.room_name(), "Friday night");
}

TEST_F(RoomNameFilter, TheCommentIsNotFilteredAndACancelledEntryKeepsTheText) {
  Rig rig;
  rig.entry.answers = {{false, ""}, {true, "badword welcome"}};
  PlayerMatchCreateMenu menu(rig.Parts(), rig.sounds);
  menu.Open("Ayumi");
  OpenNameEntry(rig, menu);
  rig.Frames(menu, 2);
  EXPECT_EQ(menu.state(), PlayerMatchCreateMenu::kInput);
  EXPECT_EQ(menu.room_name(), "Ayumi");
  // The cancelled entry's sound is the last one played once its two frames are over.
  EXPECT_EQ(rig.sounds.played.back(), 143);
  rig.ToRow(menu, kCreateCommentRow);
  menu.Update(Pad(0, true));
  ASSERT_EQ(menu.state(), PlayerMatchCreateMenu::kCommentEntry);
  rig.Frames(menu, 2);
  EXPECT_EQ(menu.state(), PlayerMatchCreateMenu::kInput);
  EXPECT_EQ(menu.room_comment(), "badword welcome");
}

TEST_F(RoomNameFilter, TheSignedInNameBecomesAFirstRoomName) {
  struct Case {
    std::string player, room;
  };
  // A banned player name becomes a single space, not an empty string. Long names are cut to 16
  // characters, and the two UTF-8 bytes of the accented letter give two stars, one for each byte.
  const Case cases[] = {
      {"Ayumi", "Ayumi"},
      {"BadWord", " "},
      {"a name far longer than sixteen", "a name far longe"},
      {"Ay\xC3\xBCmi", "Ay**mi"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoomNameFromPlayerName(c.player), c.room) << c.player;
}

TEST(PlayerMatchSearchMenu, EachWayOutPublishesItsConditions) {
  struct Case {
    const char* name;
    bool decide, cancel, close;
    int32_t result, request_state;
  };
  // Each case sets one flag, and all three expect the same published conditions and the same saved
  // row. The ways out differ in the result and state, not in what is handed on.
  const Case cases[] = {
      {"decided", true, false, false, PlayerMatchSearchMenu::kSearch, CPlayerMatchSearchMenuResult::kDecided},
      {"cancelled", false, true, false, PlayerMatchSearchMenu::kCancelled, CPlayerMatchSearchMenuResult::kCancelled},
      {"closed", false, false, true, PlayerMatchSearchMenu::kClosedByRequest, CPlayerMatchSearchMenuResult::kThirdWay},
  };
  for (const Case& c : cases) {
    Rig rig;
    CPlayerMatchSearchMenuResult conditions;
    PlayerMatchSearchMenu menu(rig.Parts(), rig.sounds, conditions);
    menu.Open();
    EXPECT_EQ(conditions.state, CPlayerMatchSearchMenuResult::kOpen) << c.name;
    EXPECT_EQ(menu.Value(7), 9) << c.name;
    rig.UntilInput(menu);
    rig.ToRow(menu, 4);
    // Row 4 goes from 0 to 1, so the published list holds a value that is not just a default.
    rig.Press(menu, Pad(6));
    rig.ToRow(menu, 0);
    if (c.decide) menu.Update(Pad(0, true));
    if (c.cancel) menu.Update(Pad(0, false, true));
    if (c.close) menu.RequestClose();
    rig.UntilFinished(menu);
    EXPECT_EQ(menu.result(), c.result) << c.name;
    EXPECT_EQ(conditions.state, c.request_state) << c.name;
    // Rows 3..9, then 0, 1, 0, then row 1.
    const int32_t expected[CPlayerMatchSearchMenuResult::kValues] = {0, 1, 0, 0, 9, 0, 0, 0, 1, 0, 0};
    // Row n is found at index n - 3 for rows 3 to 9: the changed row 4 gives the 1 at index 1, and
    // row 7's default 9 is at index 4.
    for (int32_t i = 0; i < CPlayerMatchSearchMenuResult::kValues; ++i)
      EXPECT_EQ(conditions.condition[i], expected[i]) << c.name << " index " << i;
    EXPECT_EQ(save::CSaveDataNetwork::SlotValue(rig.save.SearchTable(), SearchRowSpec(4).slot), 1) << c.name;
  }
}

TEST(PlayerMatchSearchMenu, PublishNowHandsOnTheRememberedConditionsAndKeyword) {
  Rig rig;
  save::CSaveDataNetwork::SlotTable& table = rig.save.SearchTable();
  save::CSaveDataNetwork::SetSlotValue(&table, SearchRowSpec(9).slot, 2);
  save::CSaveDataNetwork::MarkSlotSet(&table, SearchRowSpec(9).slot);
  const std::string forty(40, 'k');
  rig.save.SetRoomText(2, 2, forty.c_str(), forty.size());
  CPlayerMatchSearchMenuResult conditions;
  PlayerMatchSearchMenu menu(rig.Parts(), rig.sounds, conditions);
  menu.Open(true);
  EXPECT_TRUE(menu.finished());
  EXPECT_EQ(menu.result(), PlayerMatchSearchMenu::kSearch);
  EXPECT_EQ(conditions.state, CPlayerMatchSearchMenuResult::kDecided);
  // Row 9 lands at index 6, and its stored 2 gets there without a single Update.
  EXPECT_EQ(conditions.condition[6], 2);
  // The keyword handed on is cut to 31 characters, while the text for display keeps all 40.
  EXPECT_EQ(menu.keyword(), std::string(31, 'k'));
  EXPECT_EQ(menu.keyword_shown(), forty);
}

TEST(PlayerMatchSearchMenu, AKeywordIsTypedUnfilteredAndAnEmptyOneKeepsTheOld) {
  Rig rig;
  rig.entry.answers = {{true, "evening"}, {true, ""}};
  CPlayerMatchSearchMenuResult conditions;
  PlayerMatchSearchMenu menu(rig.Parts(), rig.sounds, conditions);
  menu.Open();
  rig.UntilInput(menu);
  rig.ToRow(menu, kSearchKeywordRow);
  // The first round confirms a word and the second an empty text. Unlike the room name, an empty
  // keyword brings no refusal: the menu goes straight back to input with the old word.
  for (int round = 0; round < 2; ++round) {
    menu.Update(Pad(0, true));
    ASSERT_EQ(menu.state(), PlayerMatchSearchMenu::kKeywordEntry) << round;
    rig.Frames(menu, 2);
    EXPECT_EQ(menu.state(), PlayerMatchSearchMenu::kInput) << round;
    EXPECT_EQ(menu.keyword(), "evening") << round;
    menu.Update(scene::MenuInput{});
  }
  menu.Update(Pad(0, false, true));
  rig.UntilFinished(menu);
  // The typed keyword is saved although the menu was left by cancel.
  EXPECT_STREQ(rig.save.RoomText(2, 2), "evening");
}

// The steps the room list runs the menus through: each way out, and an
// outside lobby join that ends them only while no session runs.
TEST(PlayerMatchFlowSteps, TheCreateStepEndsWithItsResult) {
  struct Case {
    const char* name;
    bool decide, cancel, abort, join, in_room;
    int32_t result;
  };
  // In the last case the join and the cancel arrive in the same frame. The room makes the step
  // ignore the join, so the cancel decides the result; without a room the join would end the step
  // as kLobbyJoin.
  const Case cases[] = {
      {"a room to make", true, false, false, false, false, PlayerMatchCreateFlowStep::kMake},
      {"cancelled", false, true, false, false, false, PlayerMatchCreateFlowStep::kCancelled},
      {"aborted", false, false, true, false, false, PlayerMatchCreateFlowStep::kAborted},
      {"a lobby join", false, false, false, true, false, PlayerMatchCreateFlowStep::kLobbyJoin},
      {"a lobby join in a room", false, true, false, true, true, PlayerMatchCreateFlowStep::kCancelled},
  };
  for (const Case& c : cases) {
    Rig rig;
    fake_online::FakeOnline online;
    online.in_room = c.in_room;
    PlayerMatchCreateFlowStep step(online, rig.Parts(), rig.sounds);
    step.Begin();
    // Begin takes the signed-in name from the online service and, with nothing saved in this fresh
    // block, uses it as the room name.
    EXPECT_EQ(step.menu().room_name(), "Tester") << c.name;
    bool running = true;
    for (int i = 0; i < 120 && running && step.menu().state() != PlayerMatchCreateMenu::kInput; ++i)
      running = step.Update(scene::MenuInput{});
    // The join is raised only once the menu takes input, so it is tested against a running menu
    // and not against the opening.
    online.lobby_join = c.join;
    if (c.abort) step.RequestAbort();
    const scene::MenuInput first = Pad(0, c.decide, c.cancel);
    running = step.Update(first);
    for (int i = 0; i < 120 && running; ++i) running = step.Update(scene::MenuInput{});
    EXPECT_FALSE(running) << c.name;
    EXPECT_EQ(step.result(), c.result) << c.name;
    // A decided menu stays in kDecided until its owner closes it, so on kMake the step may end
    // with the menu unfinished. The other results require it to have finished.
    if (c.result != PlayerMatchCreateFlowStep::kMake) {
      EXPECT_TRUE(step.menu().finished()) << c.name;
    }
  }
}

TEST(PlayerMatchFlowSteps, TheSearchStepCopiesTheConditionsOfItsDecision) {
  struct Case {
    const char* name;
    bool decide, cancel, abort, join;
    int32_t result;
  };
  const Case cases[] = {
      {"a search", true, false, false, false, PlayerMatchSearchFlowStep::kSearch},
      {"cancelled", false, true, false, false, PlayerMatchSearchFlowStep::kCancelled},
      {"aborted", false, false, true, false, PlayerMatchSearchFlowStep::kAborted},
      {"a lobby join", false, false, false, true, PlayerMatchSearchFlowStep::kLobbyJoin},
  };
  for (const Case& c : cases) {
    Rig rig;
    fake_online::FakeOnline online;
    PlayerMatchSearchFlowStep step(online, rig.Parts(), rig.sounds);
    step.Begin();
    for (int i = 0; i < 120 && step.menu().state() != PlayerMatchSearchMenu::kInput; ++i) step.Update(scene::MenuInput{});
    // Row 7 is published at index 4. The value 5 differs from its default 9 and from the 0 of an
    // untouched copy, so the checks below can tell the three apart.
    step.menu().SetValue(7, 5);
    online.lobby_join = c.join;
    if (c.abort) step.RequestAbort();
    bool running = step.Update(Pad(0, c.decide, c.cancel));
    for (int i = 0; i < 120 && running; ++i) running = step.Update(scene::MenuInput{});
    EXPECT_FALSE(running) << c.name;
    EXPECT_EQ(step.result(), c.result) << c.name;
    // The menu publishes its conditions on a cancel too, but the step copies them only for a
    // decision; after the other ways out its own list still holds 0.
    EXPECT_EQ(step.conditions()[4], c.decide ? 5 : 0) << c.name;
    // The published record changing later does not reach the copy.
    step.published().condition[4] = 1;
    EXPECT_EQ(step.conditions()[4], c.decide ? 5 : 0) << c.name;
  }
}

}  // namespace player_match_menus_test
}  // namespace netmenu
