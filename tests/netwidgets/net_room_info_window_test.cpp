// A room's information window: its slide in and out, its pages turned
// with left and right (every showing starts on the first), a close that
// the owner sees, and how it looks with the demo set's part data, sheets,
// tables, font and dot faces: a room whose host (Aki, demo_b in its fourth
// colour) changed seven settings, on each of its two pages.
// The picture must match its reference beside this test (quarter size).
// After a meant change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='RoomInfoWindowPicture*'
#include "netwidgets/net_room_info_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_sounds.h"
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

// A room with seven settings changed: eight listed lines, two pages.
NetRoomSettings SevenChanged() {
  NetRoomSettings s;
  s.words[0] = 1;   // spectators not allowed
  s.words[2] = 3;   // highest grade
  s.words[4] = 5;   // time limit 99
  s.words[7] = 2;   // four players
  s.words[9] = 3;   // take turns
  s.words[10] = 1;  // one frame of input delay
  s.words[13] = 3;  // private
  return s;
}

ListCursorInput Pad(uint8_t direction) {
  ListCursorInput in;
  in.direction = direction;
  return in;
}

// Frames until the window leaves `state`, at most `limit`.
int32_t FramesIn(RoomInfoWindow& w, int32_t state, const NetRoomSettings& s, int32_t limit = 60) {
  int32_t n = 0;
  while (w.GetState() == state && n < limit) {
    w.Update(s, ListCursorInput{});
    ++n;
  }
  return n;
}

class RoomInfoWindowSteps : public ::testing::Test {
 protected:
  net_menu_fakes::NoMusic music_;
  PlainNetMenuResourceHost host_;
  net_menu_fakes::NoPictures pictures_;
  NetworkWidgetSet set_{music_, host_, pictures_};
  CountingSounds sounds_;
  RoomInfoWindow window_{set_.resources, nullptr, sounds_};
};

TEST_F(RoomInfoWindowSteps, SlidesInFromTheRightAndTurnsItsPages) {
  const NetRoomSettings s = SevenChanged();
  ASSERT_EQ(RoomSettingPageCount(s), 2);
  EXPECT_FALSE(window_.Update(s, ListCursorInput{})) << "idle before it is opened";
  window_.Open();
  EXPECT_EQ(window_.GetState(), RoomInfoWindow::kHidden);
  EXPECT_EQ(window_.XOffset(), 1280) << "waits off-screen";
  EXPECT_FALSE(window_.FrameLoaded()) << "no part data here";
  for (int i = 0; i < 3; ++i) window_.Update(s, ListCursorInput{});
  EXPECT_EQ(window_.GetState(), RoomInfoWindow::kHidden) << "nothing moves without a request";

  window_.RequestShow();
  window_.Update(s, ListCursorInput{});
  ASSERT_EQ(window_.GetState(), RoomInfoWindow::kSlidingIn);
  EXPECT_EQ(FramesIn(window_, RoomInfoWindow::kSlidingIn, s), 7);
  ASSERT_EQ(window_.GetState(), RoomInfoWindow::kShown);
  EXPECT_EQ(window_.XOffset(), 0);

  // Right turns to the second page, right again wraps to the first (a
  // fresh press each time); left from the first wraps to the last.
  struct Step {
    uint8_t direction;
    int32_t page;
  } steps[] = {{6, 1}, {0, 1}, {6, 0}, {0, 0}, {4, 1}, {0, 1}, {2, 1}};
  for (const Step& st : steps) {
    window_.Update(s, Pad(st.direction));
    EXPECT_EQ(window_.Page(), st.page) << int(st.direction);
  }
  EXPECT_EQ(sounds_.played.size(), 3u) << "one cursor sound a turn";

  window_.RequestHide();
  window_.Update(s, ListCursorInput{});
  ASSERT_EQ(window_.GetState(), RoomInfoWindow::kSlidingOut);
  EXPECT_EQ(FramesIn(window_, RoomInfoWindow::kSlidingOut, s), 7);
  EXPECT_EQ(window_.GetState(), RoomInfoWindow::kHidden);
  EXPECT_FALSE(window_.Visible());
  EXPECT_EQ(window_.XOffset(), 1280);
  EXPECT_FALSE(window_.Closed()) << "a hide is not a close";

  window_.RequestShow();
  EXPECT_EQ(window_.Page(), 0) << "every showing starts on the first page";
  EXPECT_TRUE(window_.Visible());
}

TEST_F(RoomInfoWindowSteps, ACloseEndsTheWindowAndTheOwnerSeesIt) {
  const NetRoomSettings s;
  // Shown, then closed: it slides out and stays closed.
  window_.Open();
  window_.RequestShow();
  FramesIn(window_, RoomInfoWindow::kHidden, s);
  FramesIn(window_, RoomInfoWindow::kSlidingIn, s);
  window_.RequestClose();
  FramesIn(window_, RoomInfoWindow::kShown, s);
  EXPECT_EQ(FramesIn(window_, RoomInfoWindow::kSlidingOut, s), 7);
  EXPECT_EQ(window_.GetState(), RoomInfoWindow::kClosed);
  EXPECT_TRUE(window_.Closed());
  EXPECT_FALSE(window_.Update(s, ListCursorInput{}));
  EXPECT_EQ(window_.GetState(), RoomInfoWindow::kClosed);

  // Closed while still waiting off-screen: it never shows on its way out.
  window_.Open();
  EXPECT_FALSE(window_.Closed()) << "opening again starts afresh";
  window_.RequestClose();
  window_.Update(s, ListCursorInput{});
  EXPECT_FALSE(window_.Visible());
  for (int i = 0; i < 30 && window_.GetState() == RoomInfoWindow::kSlidingOut; ++i) {
    EXPECT_GE(window_.XOffset(), 1280) << "off-screen on frame " << i;
    window_.Update(s, ListCursorInput{});
  }
  EXPECT_EQ(window_.GetState(), RoomInfoWindow::kClosed);
  EXPECT_TRUE(window_.Closed());
}

struct HostNames final : NetPersonaNames {
  std::string PersonaName(uint64_t id) override { return id == 101 ? "Aki" : ""; }
};

class RoomInfoWindowPicture : public gfx::GfxDeviceTest {
 protected:
  void SetUp() override {
    gfx::GfxDeviceTest::SetUp();
    gfx::RegisterCharaShaders();
    ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0), 1);
    set_.resources.StepList() = {1, 2, 3, 15, 20, 26};
    testing::internal::CaptureStderr();
    set_.resources.LoadInCaller(false, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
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

TEST_F(RoomInfoWindowPicture, AHostsRoomWithSevenChangedSettings) {
  EXPECT_EQ(RoomInfoWindow::PageText(set_.textCells, 0, 2), "Page 1 of 2");
  CountingSounds sounds;
  RoomInfoWindow window(set_.resources, nullptr, sounds);
  window.Open();
  ASSERT_TRUE(window.FrameLoaded());
  NetRoomInfoView view;
  view.name.userId = 101;
  view.name.name = "Aki's room";
  view.host.valid = 1;
  view.host.iconKind = 2;
  view.host.iconVariant = 1;
  view.host.name.valid = 1;
  view.host.name.userId = 101;
  view.dateValid = true;
  view.date = NetDateTime{0, 2026, 12, 20, 14, 2, 9};
  view.hostChara = 1;
  view.hostColour.colour = 3;
  view.settings = SevenChanged();
  window.RequestShow();
  for (int i = 0; i < 12; ++i) window.Update(view.settings, ListCursorInput{});
  ASSERT_EQ(window.GetState(), RoomInfoWindow::kShown);

  HostNames names;
  NetNameDrawer drawer(set_.text, set_.sheets, names);
  const NetRoomInfoLook look{&set_.text, &set_.sheets, &drawer, &set_.textCells, &set_.csvTables};
  auto expect = [&](const char* name) {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
    window.Draw(view, look);
    const std::vector<uint32_t> screen = RenderScreen();
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                        std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/" + name),
              0)
        << name;
  };
  expect("net_room_info.png");
  // The second page: the room's privacy with its label icon, then the
  // summary line, since some settings are at their defaults.
  window.Update(view.settings, Pad(6));
  ASSERT_EQ(window.Page(), 1);
  expect("net_room_info_page2.png");
}

}  // namespace
}  // namespace netwidgets
