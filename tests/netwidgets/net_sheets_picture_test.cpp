// The widget kit's sheet pieces as a player sees them, drawn from the demo
// set's own sheets: rating values of every grade and a missing rating,
// point counts of every band with their badges, the icon cells, the icon
// rectangles, the status icons and connection levels, room icons, list
// chips and a stage sample. Must match the reference picture beside this
// test (quarter size). After a meant change, rewrite it and look at it
// before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='NetSheetsPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/draw_list.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text_gfx.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

class NetSheetsPicture : public gfx::GfxDeviceTest {};

class NoScreens final : public NetMenuResourceHost {
 public:
  void LoadMenuMusic(uint8_t, int32_t) override {}
  std::vector<int32_t> DisplayOrderCharacters() override { return {}; }
  void RunScreenStep(int32_t, scene::CPaniData*) override {}
  void UnloadScreenSteps(uint32_t, bool, const std::vector<int32_t>&) override {}
  void ResetDisplayStates() override {}
  NetCharaFiles* CharaFiles() override { return nullptr; }
};

TEST_F(NetSheetsPicture, EveryPieceGroupInTheDemoSheets) {
  gfx::DemoDataRoot demo;
  NoScreens host;
  GfxPictureSource pictures;
  GfxNetTextFonts fonts;
  NetworkText text(fonts);
  NetworkMenuTextCells cells;
  NetworkCsvTables tables;
  MenuBgmList list;
  AudioMenuMusic music;
  MenuBgmSelection selection(list, music);
  CNetworkMenuResourceData resources(host, pictures, cells, tables, text, list, music, selection);
  resources.StepList() = {1, 2, 3, 4, 5, 6, 7, 9, 12, 13};
  resources.LoadInCaller(false, false);
  GfxQuadSink sink;
  NetSheetPainter painter(resources.Slots(), sink);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  const uint32_t white = 0xFFFFFFFF;

  // Ratings, one a grade, then a missing one; point counts a band each.
  const int32_t ratings[] = {1234, 1650, 1750, 1850, 2400, -1};
  for (int32_t i = 0; i < 6; ++i) painter.DrawRatingValue(40, 30 + 28 * i, ratings[i], white, 10, true);
  const int32_t points[] = {1234, 567890, 1234567, 1999999, 2500000};
  for (int32_t i = 0; i < 5; ++i) painter.DrawRatingNumber(240, 30 + 28 * i, points[i], white, 10, true, true);
  // The 40 icon cells, 10 kinds of 4 variants.
  for (int32_t kind = 0; kind < 10; ++kind)
    for (int32_t v = 0; v < 4; ++v) painter.DrawNetworkIcon(nullptr, 480 + 40 * v, 30 + 40 * kind, kind, v, white, 10);
  // The icon rectangles.
  for (int32_t icon = 0; icon < kNetIconRectCount; ++icon)
    painter.DrawNetworkIconRect(680 + 40 * (icon % 6), 30 + 40 * (icon / 6), icon, white, 10);
  // Status icons of both variants with their connection levels.
  for (int32_t kind = 0; kind < 6; ++kind) {
    painter.DrawStatusIconPair(700 + 48 * kind, 140, kind + 1, 0, white, 10, kind + 1, false);
    painter.DrawStatusIconPair(700 + 48 * kind, 180, kind + 1, 1, white, 10, 6 - kind, true);
  }
  // Room icons, list chips and a stage sample.
  for (int32_t k = 0; k < 6; ++k) painter.DrawStatusIconByKind(720 + 88 * k, 290, k * 4, white, 10);
  for (int32_t k = 0; k < 8; ++k) painter.DrawListChip(40 + 264 * (k % 4), 470 + 40 * (k / 4), k, white);
  painter.DrawStageSample(300, 600, 90, white, 10);
  painter.DrawStageSample(860, 600, 5, white, 10);

  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/net_sheet_pieces.png"),
            0);
  resources.ResetAll();
}

}  // namespace
}  // namespace netwidgets
