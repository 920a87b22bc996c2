// The information list in the demo set's own font and system sheets: a
// record of two battles over a table of twelve lines, shown through the
// list's texture with its scroll bar and jump glyphs. Inside its window
// the texture must show exactly what the same lines drawn straight onto
// the screen show, at the top and scrolled; the texture is drawn once for
// frames that show the same lines, and again when a line reads otherwise.
// The shown list must match its reference picture beside this test
// (quarter size). After a meant change, rewrite it and look at it before
// committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='NetInfoListPicture*'
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_sounds.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netwidgets/net_info_list_view.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_gfx.h"
#include "scene/scene_step.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

struct InfoPictureSource final : BattleActivitySource {
  explicit InfoPictureSource(const BattleActivityTable& t) : table(t) {}
  const char* Template(int32_t row) override {
    ++template_reads;
    const BattleActivityLine* line = table.Line(row);
    return line != nullptr ? line->value_template.c_str() : nullptr;
  }
  const char* MarkText(int32_t result) override { return result == 0 ? "O " : result == 1 ? "X " : "- "; }
  int32_t template_reads = 0;
  std::string CharaName(int32_t chara) override { return chara == 1 ? "demo_b" : "demo_a"; }
  std::string DateText(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi) override {
    char s[40];
    std::snprintf(s, sizeof s, "%d/%d/%d %02d:%02d", y, mo, d, h, mi);
    return s;
  }
  const BattleActivityTable& table;
};

constexpr const char kInfoPictureTable[] =
    "Last battle,,\r\n"
    "Character played,,\r\n"
    "Last ten results,,\r\n"
    "Battles,%NUM%,\r\n"
    "Wins,%NUM%,\r\n"
    "Losses,%NUM%,\r\n"
    "Draws,%NUM%,\r\n"
    "Longest streak,%NUM% in a row,\r\n"
    "Best comeback,%NUM%,\r\n"
    "Rounds won,%NUM%,\r\n"
    "Rounds lost,%NUM%,\r\n"
    "Perfect rounds,%NUM%,\r\n";

constexpr int32_t kInfoX = 340, kInfoY = 220, kInfoBarBase = 55, kInfoLayer = 10;

class NetInfoListPicture : public gfx::GfxDeviceTest {
 protected:
  void SetUp() override {
    gfx::GfxDeviceTest::SetUp();
    ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0), 1);
    ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
    ASSERT_NE(scene::GetSysSheet(scene::kSysSheetWindowB), nullptr) << "the separators' sheet is missing";
    table_.LoadFromImage(kInfoPictureTable, std::strlen(kInfoPictureTable));
    ASSERT_EQ(table_.Rows(), 12);
    record_ = std::make_shared<BattleActivityRecord>();
    const uint16_t when[2][5] = {{2026, 12, 20, 21, 30}, {2026, 12, 19, 18, 5}};
    for (size_t i = 0; i < 2; ++i)
      for (size_t c = 0; c < 5; ++c) record_->counters[c].slots[i] = when[i][c];
    record_->counters[5].slots[0] = 1;
    record_->counters[10].slots[0] = 0;
    record_->counters[10].slots[1] = 1;
    const uint32_t totals[][2] = {{15, 1234}, {16, 700}, {20, 534}, {21, 3}, {30, 9}, {31, 4}, {50, 2311}};
    for (const auto& t : totals) record_->counters[t[0]].total = t[1];
    record_->extra1 = 12;
    record_->extra2 = 5;
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
  void TearDown() override {
    scene::SysWindowTextures_Release();
    gfx::UnloadAllBMFonts();
    gfx::GfxDeviceTest::TearDown();
  }
  // A dark backdrop under the window, as the board draws it.
  static void Backdrop() {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF182030u, 0xFF182030u, 0xFF182030u, 0xFF182030u, 0, 0);
    gfx::DrawColorQuad(nullptr, kInfoX, kInfoY, 600, 430, 0xE0101828u, 0xE0101828u, 0xE0101828u, 0xE0101828u, 1, 0);
  }
  // Pixels inside the window that differ by more than 2 in a channel.
  static int32_t WindowDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    return gfx::ScreenRegionDifference(a, b, kInfoX, kInfoY, CInfoListView::kWindowWidth,
                                       CInfoListView::kWindowHeight);
  }
  std::vector<uint32_t> Shown(CInfoListView& view) {
    Backdrop();
    view.Draw(kInfoX, kInfoY, kInfoBarBase, kInfoLayer);
    return RenderScreen();
  }
  std::vector<uint32_t> Direct(const CInfoListView& view) {
    Backdrop();
    view.QueueLines(nullptr, kInfoX, kInfoY + view.scroll(), kInfoLayer);
    return RenderScreen();
  }

  gfx::DemoDataRoot demo_;
  BattleActivityTable table_;
  std::shared_ptr<BattleActivityRecord> record_;
};

TEST_F(NetInfoListPicture, TheTextureShowsWhatTheLinesDrawnStraightShowAndIsRedrawnOnlyForAChangedLine) {
  GfxNetTextFonts fonts;
  NetworkText text(fonts);
  InfoPictureSource source(table_);
  CountingSounds sounds;
  CInfoListView view(InfoListParts{&text, &table_, &source, &sounds, "No battles yet"});
  view.Open(record_);
  const std::vector<uint32_t> top = Shown(view);
  EXPECT_EQ(view.builds(), 1);
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(top),
                                      std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/net_info_list.png"),
            0);
  EXPECT_EQ(WindowDifference(top, Direct(view)), 0) << "at the top";
  // Scrolled: the window shows lower lines of the same texture.
  scene::MenuInput down;
  down.all.direction = 2;
  for (int i = 0; i < 20; ++i) view.HandleScroll(down, false, false);
  ASSERT_EQ(view.scroll(), CInfoListView::kTop - 160);
  const std::vector<uint32_t> scrolled = Shown(view);
  EXPECT_EQ(view.builds(), 1) << "the same lines are not drawn again";
  EXPECT_GT(WindowDifference(top, scrolled), 0);
  EXPECT_EQ(WindowDifference(scrolled, Direct(view)), 0) << "scrolled";
  // A line that reads otherwise (another battle won) redraws the texture,
  // from the lines that frame read: they are not read again for it.
  source.template_reads = 0;
  Shown(view);
  const int32_t steady_reads = source.template_reads;
  EXPECT_GT(steady_reads, 0);
  record_->counters[50].total = 2312;
  source.template_reads = 0;
  const std::vector<uint32_t> changed = Shown(view);
  EXPECT_EQ(view.builds(), 2);
  EXPECT_EQ(source.template_reads, steady_reads) << "the lines are read once on the frame that redraws";
  EXPECT_GT(WindowDifference(scrolled, changed), 0);
  EXPECT_EQ(WindowDifference(changed, Direct(view)), 0) << "after the change";
  Shown(view);
  EXPECT_EQ(view.builds(), 2);
}

TEST_F(NetInfoListPicture, BeforeTheFirstBattleOnlyTheCentredTextShows) {
  GfxNetTextFonts fonts;
  NetworkText text(fonts);
  InfoPictureSource source(table_);
  CInfoListView view(InfoListParts{&text, &table_, &source, nullptr, "No battles yet"});
  view.Open(std::make_shared<BattleActivityRecord>());
  Backdrop();
  const std::vector<uint32_t> plain = RenderScreen();
  const std::vector<uint32_t> shown = Shown(view);
  EXPECT_EQ(view.builds(), 0) << "no texture is drawn";
  // The text around the screen's centre; nothing where the scroll bar or
  // the glyphs would stand.
  int32_t text_pixels = 0, bar_pixels = 0;
  for (int32_t y = 340; y < 390; ++y)
    for (int32_t x = 440; x < 840; ++x) text_pixels += At(shown, x, y) != At(plain, x, y);
  for (int32_t y = 180; y < 640; ++y)
    for (int32_t x = 950; x < 1010; ++x) bar_pixels += At(shown, x, y) != At(plain, x, y);
  EXPECT_GT(text_pixels, 50);
  EXPECT_EQ(bar_pixels, 0);
}

}  // namespace
}  // namespace netwidgets
