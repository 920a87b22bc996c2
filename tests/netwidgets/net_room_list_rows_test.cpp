// Rows of a list of player-match rooms from the demo set's sheets, cursor
// effects, tables, font and dot faces: the chosen room (Aki's, demo_a,
// two of four members, a good connection) in its pulsing frame, a room
// greyed out (its frame and its host's demo_a darkened, its texts kept)
// and a room whose host is not known (no icon or host name, the rest
// still drawn). The picture must match its reference beside this test
// (quarter size). After a meant change, rewrite it and look at it before
// committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='RoomListRows*'
#include "netwidgets/net_room_list_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/chara_shaders.h"
#include "gfx/draw_list.h"
#include "netwidgets/net_widget_set.h"
#include "support/demo_chara_files.h"
#include "support/gfx_fixture.h"
#include "support/net_menu_fakes.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

struct ListNames final : NetPersonaNames {
  std::string PersonaName(uint64_t id) override { return id == 101 ? "Aki" : id == 102 ? "Bruno" : ""; }
};

class RoomListRows : public gfx::GfxDeviceTest {
 protected:
  void SetUp() override {
    gfx::GfxDeviceTest::SetUp();
    gfx::RegisterCharaShaders();
    ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0), 1);
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
  void TearDown() override {
    set_.resources.ResetAll();
    gfx::UnloadAllBMFonts();
    gfx::GfxDeviceTest::TearDown();
  }

  gfx::DemoDataRoot demo_;
  net_menu_fakes::NoMusic music_;
  DemoCharaHost host_;
  GfxPictureSource pictures_;
  NetworkWidgetSet set_{music_, host_, pictures_};
};

NetRoomListRowValues Room(int32_t row, uint64_t host, const char* name, int32_t chara, int32_t members) {
  NetRoomListRowValues v;
  v.row = row;
  v.rowX = 0;
  v.cursorX = 635;
  v.cursorY = kRoomRowPitch * row + 143;
  v.stateIconKind = 1;
  v.stateIconValue = 0;
  v.pingUs = 42000;
  v.connectionLevel = 4;
  v.chara = chara;
  v.host.valid = host != 0 ? 1 : 0;
  v.host.iconKind = 3;
  v.host.iconVariant = 1;
  v.host.name.valid = 1;
  v.host.name.userId = host;
  v.name.name = name;
  v.members = members;
  v.maxMembers = 4;
  return v;
}

TEST_F(RoomListRows, AChosenAGreyedAndAnUnknownHostsRoom) {
  RoomListRow early(set_.resources, nullptr);
  early.LoadCursor();
  EXPECT_FALSE(early.CursorLoaded()) << "no cursor effects loaded yet";

  set_.resources.StepList() = {1, 2, 3, 17, 20, 26};
  testing::internal::CaptureStderr();
  set_.resources.LoadInCaller(false, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
  ListNames names;
  NetNameDrawer drawer(set_.text, set_.sheets, names);
  const NetRoomListRowLook look{&set_.text, &set_.sheets, &drawer};
  std::vector<NetRoomListRowValues> rooms = {Room(0, 101, "Aki's room", 0, 2), Room(1, 102, "Late night", 0, 4),
                                             Room(2, 0, "Open to all", 0, 1)};
  rooms[0].selected = true;
  rooms[1].greyed = true;
  rooms[2].pingUs = -1;
  std::vector<std::unique_ptr<RoomListRow>> rows;
  for (size_t i = 0; i < rooms.size(); ++i) {
    rows.push_back(std::make_unique<RoomListRow>(set_.resources, nullptr));
    rows.back()->Open();
    ASSERT_TRUE(rows.back()->CursorLoaded());
  }
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  for (size_t i = 0; i < rooms.size(); ++i) rows[i]->Draw(rooms[i], look);
  EXPECT_TRUE(rows[1]->Sprite().HasPaletteData());
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/net_room_list_rows.png"),
            0);
}

}  // namespace
}  // namespace netwidgets
