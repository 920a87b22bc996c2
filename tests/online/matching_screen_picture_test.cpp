// The matching screen as a player sees it, from the demo data set's own
// tables, sheets and font: both plates over the "VS" mark, the opponent
// ready, the grade and connection, the title and the two choices with the
// cursor on Fight and the question's notice bar over the black fade.
// Then a direct match's name view, the match window with the opponent's
// name over the own that comes before that screen until a button is
// pressed. Each must match its reference picture beside this test
// (quarter size). After a meant change, rewrite them and look at them
// before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='MatchingScreenPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netmenu/lobby_match_up.h"
#include "netmenu/matching_screen.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_widget_set.h"
#include "netwidgets/net_windows.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"
#include "net_menu_picture_kit.h"
#include "support/reference_image.h"

namespace netmenu {
namespace matching_picture_test {

class MatchingScreenPicture : public gfx::GfxDeviceTest {};

TEST_F(MatchingScreenPicture, PlatesVsGradeAndTheQuestion) {
  picture_kit::NetMenuPictureKit kit(2);
  ASSERT_TRUE(kit.Load({1, 2, 3, 4, 5, 6, 20}));
  netwidgets::NetworkWidgetSet& set = kit.set;

  netwidgets::GfxQuadSink& quads = kit.quads;
  picture_kit::QuietSounds& sounds = kit.sounds;
  MatchingScreen screen(MatchingScreenParts{NetRootMenuLook{&set.text, &set.sheets, &set.textCells, nullptr}, quads,
                                            kit.delay, scene::GetGuideIconTexture, sounds});
  MatchingSideInfo local, opponent;
  local.card.name = "Player One";
  opponent.card.name = "Rival";
  screen.OpenMatchmaking(1, local, opponent, nullptr, 0);
  screen.set_own_side(0);
  screen.set_grade(3);
  screen.set_status_kind(2);
  screen.set_pings(48, -1, -1);
  screen.SetReady(1, true);
  scene::MenuInput none;
  for (int i = 0; i < 40; ++i) screen.Update(none);
  ASSERT_EQ(screen.state(), MatchingScreen::kAsking);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  screen.Draw(600);

  const std::vector<uint32_t> shot = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot),
                                      std::string(GAME_SOURCE_DIR) + "/tests/online/data/matching_screen.png"),
            0);
  set.resources.ResetAll();
  gfx::UnloadAllBMFonts();
}

struct HeardSounds final : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  std::vector<int32_t> played;
};

struct KnownMatch final : MatchAnswerLink {
  MatchUpView MatchUp() override { return view; }
  void LeaveAnswerToPlayer() override { ++waits; }
  void Answer(bool accept) override { answers.push_back(accept); }
  MatchUpView view;
  int waits = 0;
  std::vector<bool> answers;
};

// A direct match shows the two names first, with its two sounds, and the
// session waits for the player meanwhile; a button passes the view (its
// sound) and the matching screen asks then. A match of the lobby list has
// no name view.
TEST_F(MatchingScreenPicture, ADirectMatchsNameViewComesBeforeTheScreen) {
  picture_kit::NetMenuPictureKit kit(2);
  ASSERT_TRUE(kit.Load({1, 2, 3, 4, 5, 6, 15, 18, 20}));
  netwidgets::NetworkWidgetSet& set = kit.set;
  for (const bool direct : {true, false}) {
    HeardSounds sounds;
    MatchingScreen screen(MatchingScreenParts{NetRootMenuLook{&set.text, &set.sheets, &set.textCells, nullptr},
                                              kit.quads, kit.delay, scene::GetGuideIconTexture, sounds});
    netwidgets::CMatchWindow view(set.text, set.resources, set.textCells);
    KnownMatch link;
    link.view.known = true;
    link.view.local_side = 1;
    link.view.local_name = "Player One";
    link.view.opponent_name = "Rival";
    LobbyMatchUp up(link, screen, &view, &sounds);
    scene::MenuInput none;
    for (int i = 0; i < 12; ++i) up.Step(none, nullptr, direct);
    if (!direct) {
      EXPECT_EQ(up.view_step(), 0);
      EXPECT_EQ(view.state(), 0);
      EXPECT_TRUE(screen.running()) << "straight to the screen";
      continue;
    }
    ASSERT_EQ(up.view_step(), 1);
    EXPECT_EQ(view.slide(), 0) << "slid in";
    EXPECT_FALSE(screen.running()) << "the screen waits for the view";
    EXPECT_EQ(link.waits, 12);
    EXPECT_EQ(sounds.played, (std::vector<int32_t>{153, 275}));
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
    up.Draw();
    const std::vector<uint32_t> shot = RenderScreen();
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot),
                                        std::string(GAME_SOURCE_DIR) + "/tests/online/data/lobby_name_view.png"),
              0);
    // A press passes it; the screen opens after it and asks.
    scene::MenuInput press;
    press.all.decide = true;
    up.Step(press, nullptr, direct);
    EXPECT_EQ(up.view_step(), 2);
    EXPECT_EQ(sounds.played.back(), 151);
    EXPECT_FALSE(screen.running()) << "the press that passed the view is not the screen's";
    for (int i = 0; i < 40; ++i) up.Step(none, nullptr, direct);
    EXPECT_EQ(view.state(), 0) << "slid out";
    EXPECT_EQ(screen.state(), MatchingScreen::kAsking);
    EXPECT_TRUE(link.answers.empty());
    // The match going before the start takes the view back too.
    link.view.known = false;
    up.Step(none, nullptr, direct);
    EXPECT_EQ(up.view_step(), 0);
  }
  set.resources.ResetAll();
  gfx::UnloadAllBMFonts();
}

}  // namespace matching_picture_test
}  // namespace netmenu
