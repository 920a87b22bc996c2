// What a training battle shows of the lobby's search going on under it, as
// a player sees it, from the demo data set's own tables, window parts and
// font, over a grey-blue backdrop where the battle would be:
//   prompt:   the match window slid in at the bottom right, its search
//             line and the guide of a training that plays, and above it
//             a message of the search's (the demo table's 14) as the
//             shared dialog's notice at the screen's edge;
//   matching: the training paused (the paused guide), the matching screen
//             of the opponent found over it, and the fade to the match a
//             third of the way down;
//   search state line: a ranked direct match's search over the select
//             (the turning mark and its line at the top), a stopped
//             casual one's (the still mark), and a room's member waiting
//             for the turn (the turning mark and the room's line).
// Each must match its reference picture beside this test (quarter size).
// After a meant change, rewrite them and look at them before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='TrainingOverlayPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netmenu/matching_screen.h"
#include "netmenu/net_training_overlay.h"
#include "netmenu/search_state_line.h"
#include "netwidgets/net_widget_set.h"
#include "online/network_dialog.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"
#include "net_menu_picture_kit.h"
#include "support/reference_image.h"

namespace netmenu {
namespace training_overlay_picture_test {

class TrainingOverlayPicture : public gfx::GfxDeviceTest {
 protected:
  void Expect(const char* name) {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
    const std::vector<uint32_t> shot = RenderScreen();
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot), std::string(GAME_SOURCE_DIR) + "/tests/online/data/" + name),
              0);
  }
};

TEST_F(TrainingOverlayPicture, ThePromptsSearchLineOverThePlayingTraining) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load({1, 2, 3, 15, 18, 20}));
  TrainingWaitOverlay overlay(kit.set.text, kit.set.resources, kit.set.textCells);
  overlay.OpenPrompt();
  online::CNetworkCommonDialog dialog;
  ASSERT_TRUE(dialog.NetDialogTable_Load());
  dialog.set_presentation(online::NetDialogPresentation::kNotice);
  dialog.set_notice_text(&kit.set.text);
  dialog.Open(14, kTrainingOverlayLayer, 0);
  for (int i = 0; i < 12; ++i) {
    overlay.Update();
    dialog.Tick();
  }
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  dialog.Draw();
  overlay.Draw(false, nullptr, 0);
  Expect("training_overlay_prompt.png");
  kit.set.resources.ResetAll();
  gfx::UnloadAllBMFonts();
}

TEST_F(TrainingOverlayPicture, TheMatchingScreenOverThePausedTrainingFadingOut) {
  picture_kit::NetMenuPictureKit kit(2);
  ASSERT_TRUE(kit.Load({1, 2, 3, 4, 5, 6, 15, 18, 20}));
  netwidgets::NetworkWidgetSet& set = kit.set;
  TrainingWaitOverlay overlay(set.text, set.resources, set.textCells);
  overlay.OpenPrompt();
  MatchingScreen screen(MatchingScreenParts{NetRootMenuLook{&set.text, &set.sheets, &set.textCells, nullptr},
                                            kit.quads, kit.delay, scene::GetGuideIconTexture, kit.sounds});
  MatchingSideInfo local, opponent;
  local.card.name = "Trainer";
  opponent.card.name = "Searcher";
  screen.OpenMatchmaking(1, local, opponent, nullptr, 0);
  screen.set_own_side(0);
  screen.set_grade(3);
  screen.set_pings(48, -1, -1);
  scene::MenuInput none;
  for (int i = 0; i < 40; ++i) {
    overlay.Update();
    screen.Update(none);
  }
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  overlay.Draw(true, &screen, 85);
  Expect("training_overlay_matching.png");
  set.resources.ResetAll();
  gfx::UnloadAllBMFonts();
}

// The search state line as it shows over the character select while a
// ranked direct match searches under it: the turning mark on its second
// cell and the ranked search's line in yellow, centred at the top; then a
// casual one's whose search failed, by the still mark; then a room's
// member's who waits for the turn.
TEST_F(TrainingOverlayPicture, TheSearchStateLineOverTheSelect) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load({18, 20}));
  SearchStateLine line(kit.set.text, kit.set.csvTables, kit.set.resources);
  ASSERT_TRUE(line.HasMarks());
  for (int i = 0; i < 35; ++i) line.Update();
  SearchStateWords words;
  words.direct_match = true;
  words.match_type = 1;
  words.searching = true;
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  line.Draw(words);
  Expect("search_state_line.png");
  words.match_type = 2;
  words.searching = false;
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  line.Draw(words);
  Expect("search_state_line_stop.png");
  // A room's member who waits for the turn (over its training and the
  // versus screen): the room's line by the turning mark.
  SearchStateWords room;
  room.room_member = true;
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  line.Draw(room);
  Expect("search_state_line_room.png");
  EXPECT_EQ(kit.set.text.State().textColour, 0xFFFFFFFFu) << "the text colour is put back";
  // The marks go with the window parts they were built from.
  kit.set.resources.ResetAll();
  EXPECT_FALSE(line.HasMarks());
  gfx::UnloadAllBMFonts();
}

// Which line shows, by the online words: a direct match's by its match
// type, searching or stopped; a room's member waiting for a turn; nothing
// once an online battle has begun or when no search runs.
TEST(SearchStateLine, TheOnlineWordsChooseTheLine) {
  struct Case {
    const char* what;
    SearchStateWords words;
    int32_t kind, row;
    bool searching;
  };
  const Case cases[] = {
      {"a casual direct match searching", {false, 2, true, false, 0, true}, 0, 7, true},
      {"a casual direct match stopped", {false, 2, true, false, 0, false}, 0, 8, false},
      {"a ranked direct match searching", {false, 1, true, false, 0, true}, 1, 3, true},
      {"a ranked direct match stopped", {false, 1, true, false, 0, false}, 1, 4, false},
      {"a room's member waiting", {false, 0, false, true, 0, false}, 2, 5, true},
      {"a room's member not waiting", {false, 0, false, true, 1, true}, -1, -1, false},
      {"a lobby search, not direct", {false, 1, false, false, 0, true}, -1, -1, false},
      {"no match type", {false, 0, true, false, 0, true}, -1, -1, false},
      {"the direct match before the room", {false, 2, true, true, 0, true}, 0, 7, true},
      {"an online battle has begun", {true, 1, true, true, 0, true}, -1, -1, false},
  };
  for (const Case& c : cases) {
    const SearchStateChoice choice = ChooseSearchStateLine(c.words);
    EXPECT_EQ(choice.kind, c.kind) << c.what;
    EXPECT_EQ(choice.row, c.row) << c.what;
    EXPECT_EQ(choice.searching, c.searching) << c.what;
  }
}

// The texts are the training-wait table's: the prompt's search line and
// its two guides, and a line for each stopped search's message.
TEST(TrainingOverlay, ReadsItsLinesFromTheTrainingWaitTable) {
  picture_kit::NetMenuPictureKit kit;
  kit.set.resources.StepList() = {20};
  kit.set.resources.LoadInCaller(false, false);
  TrainingWaitOverlay overlay(kit.set.text, kit.set.resources, kit.set.textCells);
  EXPECT_EQ(overlay.Line(0), "Searching for a match");
  EXPECT_EQ(overlay.Line(5), "Press a button to hide");
  EXPECT_EQ(overlay.Line(6), "Paused: search waits");
  EXPECT_EQ(overlay.Line(7), "") << "past the table";
  overlay.OpenPrompt();
  EXPECT_TRUE(overlay.shown());
  EXPECT_TRUE(overlay.window().showsTwoLines(false));
  EXPECT_TRUE(overlay.window().showsTwoLines(true));
  EXPECT_EQ(overlay.window().timer(), -1) << "the prompt stays until answered";
  overlay.OpenSearchMessage(19);
  EXPECT_EQ(overlay.window().timer(), 304) << "300 frames shown, and the entrance";
  EXPECT_FALSE(overlay.window().showsTwoLines(false));
  overlay.ClosePrompt();
  for (int i = 0; i < 3; ++i) overlay.Update();
  EXPECT_FALSE(overlay.shown());
  kit.set.resources.ResetAll();
}

}  // namespace training_overlay_picture_test
}  // namespace netmenu
