// A room screen's tiled background: which room chip sheet each variant
// tiles from, the panel cut from it, the overlay on top, and what is left
// when a sheet is missing; and how it looks from the demo set's sheets
// (variant 1), which must match the reference beside this test (quarter
// size). After a meant change, rewrite it and look at it before
// committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='TiledBackgroundPicture*'
#include "netwidgets/net_menu_background.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_quads.h"
#include "gfx/draw_list.h"
#include "netwidgets/net_widget_set.h"
#include "support/gfx_fixture.h"
#include "support/net_menu_fakes.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

class TiledBackground : public ::testing::Test {
 protected:
  TiledBackground() {
    for (int32_t c = 0; c < kNetRoomChipCount; ++c) slots.roomChips[static_cast<size_t>(c)] = fakes.Sheet(c);
    slots.tableSheet = fakes.Sheet(5);
  }
  int32_t CountFrom(gfx::DxTexHandle sheet) const {
    int32_t n = 0;
    for (const FakeQuad& q : sink.quads) n += q.sheet == sheet ? 1 : 0;
    return n;
  }

  FakeSheets fakes;
  NetResourceSlots slots;
  FakeQuadSink sink;
  TiledMenuBackground bg{slots, sink};
};

TEST_F(TiledBackground, EachVariantTilesFromItsOwnSheetUnderTheSameOverlay) {
  struct Case {
    int32_t variant, chip;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}, {0, 0}, {7, 0}};
  for (const Case& c : cases) {
    sink.quads.clear();
    MenuBgVariant v;
    v.Set(c.variant);
    bg.Draw(v);
    // 80 tiles in eight rows of ten, 16 panel quads, the overlay.
    ASSERT_EQ(sink.quads.size(), 97u) << c.variant;
    EXPECT_EQ(CountFrom(fakes.Sheet(c.chip)), 96) << c.variant;
    EXPECT_EQ(sink.quads.back().sheet, fakes.Sheet(5)) << c.variant;
    EXPECT_EQ(sink.quads.back().layer, 51);
    EXPECT_EQ(sink.quads.back().x, 320);
    EXPECT_EQ(sink.quads.back().y, 64);
  }
  MenuBgVariant v;
  v.SetDefault();
  sink.quads.clear();
  bg.DrawPanel(v);
  ASSERT_EQ(sink.quads.size(), 16u);
  const FakeQuad& left_upper = sink.quads.front();
  EXPECT_EQ(std::vector<int32_t>({left_upper.x, left_upper.y, left_upper.w, left_upper.h, left_upper.sx,
                                  left_upper.sy, left_upper.layer}),
            std::vector<int32_t>({224, 224, 32, 128, 128, 0, 21}));
  const FakeQuad& right_lower = sink.quads.back();
  EXPECT_EQ(std::vector<int32_t>({right_lower.x, right_lower.y, right_lower.w, right_lower.h, right_lower.sx,
                                  right_lower.sy}),
            std::vector<int32_t>({640, 328, 32, 112, 224, 16}));
  sink.quads.clear();
  bg.DrawTopBand(v);
  ASSERT_EQ(sink.quads.size(), 20u);
  EXPECT_EQ(sink.quads.front().y, -32);
  EXPECT_EQ(sink.quads.back().x, 1152);
}

TEST_F(TiledBackground, AMissingTileSheetLeavesOnlyTheOverlay) {
  slots.roomChips[1] = nullptr;
  MenuBgVariant v;
  v.Set(2);
  bg.Draw(v);
  ASSERT_EQ(sink.quads.size(), 1u);
  EXPECT_EQ(sink.quads[0].sheet, fakes.Sheet(5));
  slots.tableSheet = nullptr;
  sink.quads.clear();
  v.SetDefault();
  bg.Draw(v);
  EXPECT_EQ(sink.quads.size(), 96u) << "no overlay without its sheet";
}

class TiledBackgroundPicture : public gfx::GfxDeviceTest {
 protected:
  void TearDown() override {
    set_.resources.ResetAll();
    gfx::GfxDeviceTest::TearDown();
  }
  gfx::DemoDataRoot demo_;
  net_menu_fakes::NoMusic music_;
  PlainNetMenuResourceHost host_;
  GfxPictureSource pictures_;
  NetworkWidgetSet set_{music_, host_, pictures_};
};

TEST_F(TiledBackgroundPicture, TheFirstVariantFromTheDemoSheets) {
  set_.resources.StepList() = {10, 11};
  testing::internal::CaptureStderr();
  set_.resources.LoadInCaller(false, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  TiledMenuBackground bg(set_.resources.Slots(), set_.quads);
  bg.Draw(MenuBgVariant{});
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/net_room_background.png"),
            0);
}

}  // namespace
}  // namespace netwidgets
