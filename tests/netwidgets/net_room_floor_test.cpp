// A room screen's floor over its tiled background, from the demo set's
// part data, sheets and font: the floor's light, its front line, the
// information frame with its button shown on request only, and the room's
// title. The picture (with the information shown) must match its
// reference beside this test (quarter size). After a meant change,
// rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='RoomFloor*'
#include "netwidgets/net_room_floor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netwidgets/net_menu_background.h"
#include "netwidgets/net_widget_set.h"
#include "support/gfx_fixture.h"
#include "support/net_menu_fakes.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

struct NoNames final : NetPersonaNames {
  std::string PersonaName(uint64_t) override { return ""; }
};

class RoomFloor : public gfx::GfxDeviceTest {
 protected:
  void TearDown() override {
    set_.resources.ResetAll();
    gfx::UnloadAllBMFonts();
    gfx::GfxDeviceTest::TearDown();
  }
  gfx::DemoDataRoot demo_;
  net_menu_fakes::NoMusic music_;
  PlainNetMenuResourceHost host_;
  GfxPictureSource pictures_;
  NetworkWidgetSet set_{music_, host_, pictures_};
};

TEST_F(RoomFloor, TheFloorUnderTheRoomsInformationAndTitle) {
  RoomFloorAnime floor;
  floor.Load(set_.resources);
  EXPECT_FALSE(floor.Loaded()) << "no part data yet";
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0), 1);
  set_.resources.StepList() = {10, 11, 15};
  testing::internal::CaptureStderr();
  set_.resources.LoadInCaller(false, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
  floor.Load(set_.resources);
  ASSERT_TRUE(floor.Loaded());
  ASSERT_EQ(floor.Set().Count(), 3u);
  for (int i = 0; i < 90; ++i) floor.Update();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  floor.Draw(false, set_.fonts);
  EXPECT_EQ(floor.Set().FindByName("Info")->visible, 0) << "the frame only while the information shows";
  EXPECT_EQ(floor.Set().FindByName("Floor")->priority, 5);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());

  TiledMenuBackground bg(set_.resources.Slots(), set_.quads);
  bg.Draw(MenuBgVariant{});
  floor.Draw(true, set_.fonts);
  NoNames names;
  NetNameDrawer drawer(set_.text, set_.sheets, names);
  NetEntryName title;
  title.name = "Aki's room";
  DrawRoomTitle(drawer, title);
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/net_room_floor.png"),
            0);
}

}  // namespace
}  // namespace netwidgets
