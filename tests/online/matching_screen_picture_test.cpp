// The matching screen as a player sees it, from the demo data set's own
// tables, sheets and font: both plates over the "VS" mark, the opponent
// ready, the grade and connection, the title and the two choices with the
// cursor on Fight and the question's notice bar over the black fade.
// Must match the reference picture beside this test (quarter size). After a
// meant change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='MatchingScreenPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netmenu/matching_screen.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_widget_set.h"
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

}  // namespace matching_picture_test
}  // namespace netmenu
