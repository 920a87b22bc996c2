// The player information list: its sources and scroll without a device,
// and its three row kinds in the demo set's font and dot faces through the
// list's texture. Inside its window the texture must show exactly what the
// same rows drawn straight onto the screen show; scrolling only moves the
// window, and setting the rows again draws them again. The three lists in
// one picture must match the reference beside this test (quarter size).
// After a meant change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='NetPlayerInfoList*'
#include "netwidgets/net_player_info_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_sounds.h"
#include "gfx/bmfont.h"
#include "gfx/chara_shaders.h"
#include "gfx/draw_list.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_gfx.h"
#include "netwidgets/net_widget_set.h"
#include "scene/glyph_measure.h"
#include "scene/scene_step.h"
#include "scene/sys_window.h"
#include "support/demo_chara_files.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

PlayerInfoNameRows PlayerInfoNames(int32_t rows, bool valid = true) {
  PlayerInfoNameRows s;
  for (int32_t i = 0; i < rows; ++i) s.Add(PlayerInfoNameRow{i % 2, static_cast<uint32_t>(100 - i), {}});
  s.valid = valid;
  return s;
}

scene::MenuInput PlayerInfoHeld(uint8_t dir, bool repeat) {
  scene::MenuInput in;
  in.all.direction = dir;
  in.all.entered = repeat ? dir : 0;
  return in;
}

TEST(NetPlayerInfoListRows, SourcesBindTheirRowsAndTheScrollStaysInsideTheRows) {
  CountingSounds sounds;
  CPlayerInfoList list(PlayerInfoListParts{nullptr, nullptr, nullptr, {}, &sounds, "", {}, {}});
  // A source whose valid flag is clear lists nothing (a count source is
  // still kept); forty rows are held to 39.
  const PlayerInfoNameRows hidden = PlayerInfoNames(3, false);
  list.SetNameRows(&hidden);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.kind(), CPlayerInfoList::kNameRows);
  EXPECT_EQ(list.visible_height(), CPlayerInfoList::kNameHeight);
  PlayerInfoNameRows many = PlayerInfoNames(40);
  EXPECT_EQ(many.count, 39);
  list.SetNameRows(&many);
  EXPECT_EQ(list.count(), 39);
  EXPECT_FALSE(list.rendered());

  // 39 rows are 5 + 39 x 53 = 2072 pixels: the window stops with the last
  // row's foot at its own, 2072 - 338 above the top.
  int32_t moved_repeats = 0;
  for (int32_t f = 0; f < 400; ++f) {
    const int32_t before = list.scroll();
    list.UpdateScroll(PlayerInfoHeld(2, f % 5 == 0));
    if (f % 5 == 0 && list.scroll() != before) ++moved_repeats;
  }
  EXPECT_EQ(list.scroll(), CPlayerInfoList::kNameHeight - 2072);
  EXPECT_EQ(static_cast<int32_t>(sounds.played.size()), moved_repeats) << "only the repeat frames sound";
  for (int32_t f = 0; f < 400; ++f) list.UpdateScroll(PlayerInfoHeld(8, false));
  EXPECT_EQ(list.scroll(), 0);

  // Rows that fit leave the scroll at 0, whatever is held.
  const PlayerInfoNameRows few = PlayerInfoNames(6);
  list.SetNameRows(&few);
  sounds.played.clear();
  for (int32_t f = 0; f < 10; ++f) list.UpdateScroll(PlayerInfoHeld(2, true));
  EXPECT_EQ(list.scroll(), 0);
  EXPECT_TRUE(sounds.played.empty());

  PlayerInfoCountRows counts;
  list.SetCountRows(&counts);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.visible_height(), CPlayerInfoList::kCountHeight);
  list.Clear();
  EXPECT_EQ(list.visible_height(), 0);
  EXPECT_EQ(list.kind(), CPlayerInfoList::kRecordRows);
}

constexpr int32_t kPlayerInfoX = 270;
constexpr int32_t kPlayerInfoTops[3] = {20, 250, 480};

class NetPlayerInfoListPicture : public gfx::GfxDeviceTest {
 protected:
  void SetUp() override {
    gfx::GfxDeviceTest::SetUp();
    gfx::RegisterCharaShaders();
    ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0), 1);
    set_.resources.StepList() = {25, 26};
    set_.resources.LoadInCaller(false, false);
    records_.Add(PlayerInfoRecordRow{0, 1900, 1523, true, false, 42, 7, {}, 100, 58});
    records_.Add(PlayerInfoRecordRow{1, 1250, -1, true, true, 9, 2, {}, 9, 3});
    records_.valid = true;
    counts_.Add(PlayerInfoCountRow{1, 12, 7});
    counts_.Add(PlayerInfoCountRow{0, 1234, 600});
    counts_.valid = true;
    names_.Add(PlayerInfoNameRow{1, 31, {}});
    names_.Add(PlayerInfoNameRow{0, 4, {}});
    names_.valid = true;
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
  void TearDown() override {
    set_.resources.ResetAll();
    gfx::UnloadAllBMFonts();
    gfx::GfxDeviceTest::TearDown();
  }
  PlayerInfoListParts Parts() {
    PlayerInfoListParts p;
    p.text = &text_;
    p.faces = &set_.resources.DotFaces();
    p.names = [](int32_t chara) { return chara == 0 ? std::string("demo_a") : std::string("demo_b"); };
    p.empty_text = "No entries yet.";
    p.count_labels[0] = "battles";
    p.count_labels[1] = "wins";
    p.count_labels[2] = "won";
    p.name_header[0] = "Character";
    p.name_header[1] = "Battles";
    return p;
  }
  void Set(CPlayerInfoList& list, int32_t kind) {
    if (kind == 0) list.SetRecordRows(&records_);
    if (kind == 1) list.SetCountRows(&counts_);
    if (kind == 2) list.SetNameRows(&names_);
  }
  static void Backdrop() {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF182030u, 0xFF182030u, 0xFF182030u, 0xFF182030u, 0, 0);
  }
  static int32_t WindowDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t top,
                                  int32_t height) {
    return gfx::ScreenRegionDifference(a, b, kPlayerInfoX, top, CPlayerInfoList::kWidth, height);
  }

  gfx::DemoDataRoot demo_;
  AudioMenuMusic music_;
  DemoCharaHost host_;
  GfxPictureSource pictures_;
  NetworkWidgetSet set_{music_, host_, pictures_};
  GfxNetTextFonts fonts_;
  NetworkText text_{fonts_};
  PlayerInfoRecordRows records_;
  PlayerInfoCountRows counts_;
  PlayerInfoNameRows names_;
};

TEST_F(NetPlayerInfoListPicture, TheTextureShowsTheRowsDrawnStraightAndIsDrawnOncePerSetting) {
  for (int32_t kind = 0; kind < 3; ++kind) {
    CPlayerInfoList list(Parts());
    Set(list, kind);
    const int32_t top = kPlayerInfoTops[kind];
    Backdrop();
    list.Draw(kPlayerInfoX, top, 10);
    const std::vector<uint32_t> shown = RenderScreen();
    Backdrop();
    list.QueueRows(nullptr, kPlayerInfoX, top, kPlayerInfoX, 10);
    const std::vector<uint32_t> direct = RenderScreen();
    EXPECT_EQ(WindowDifference(shown, direct, top, list.visible_height()), 0) << "kind " << kind;
    Backdrop();
    const std::vector<uint32_t> plain = RenderScreen();
    EXPECT_GT(WindowDifference(shown, plain, top, list.visible_height()), 200) << "kind " << kind << " shows rows";
    // More frames show the same texture; setting the rows again draws it
    // again.
    list.Draw(kPlayerInfoX, top, 10);
    list.UpdateScroll(scene::MenuInput{});
    list.Draw(kPlayerInfoX, top, 10);
    EXPECT_EQ(list.renders(), 1) << "kind " << kind;
    Set(list, kind);
    list.Draw(kPlayerInfoX, top, 10);
    EXPECT_EQ(list.renders(), 2) << "kind " << kind;
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
}

// With all 39 rows scrolled to the end the window shows the last row's
// foot as the rows drawn straight show it: the texture holds every row.
TEST_F(NetPlayerInfoListPicture, TheLastOfThirtyNineRowsIsWhollyInTheTexture) {
  PlayerInfoNameRows many;
  for (int32_t i = 0; i < kPlayerInfoRows; ++i) many.Add(PlayerInfoNameRow{i % 2, static_cast<uint32_t>(i), {}});
  many.valid = true;
  CPlayerInfoList list(Parts());
  list.SetNameRows(&many);
  for (int32_t f = 0; f < 300; ++f) list.UpdateScroll(PlayerInfoHeld(2, false));
  ASSERT_EQ(list.scroll(), CPlayerInfoList::kNameHeight - 2072);
  const int32_t top = 200;
  Backdrop();
  list.Draw(kPlayerInfoX, top, 10);
  const std::vector<uint32_t> shown = RenderScreen();
  Backdrop();
  list.QueueRows(nullptr, kPlayerInfoX, top + list.scroll(), kPlayerInfoX, 10);
  const std::vector<uint32_t> direct = RenderScreen();
  EXPECT_EQ(WindowDifference(shown, direct, top, list.visible_height()), 0);
}

// The picker's width: the glyphs only while there is a choice, both gaps
// always; a row past the list draws nothing, a list without rows its
// empty text.
TEST_F(NetPlayerInfoListPicture, ThePickerShowsItsGlyphsOnlyWithAChoice) {
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  CPlayerInfoSpriteB picker(Parts(), {0, 1});
  const int32_t name = picker.GetWidestCharaNameWidth();
  EXPECT_GT(name, 40);
  PlayerInfoNameRows one;
  one.Add(PlayerInfoNameRow{1, 0, {}});
  one.valid = true;
  picker.Bind(&one);
  EXPECT_EQ(picker.Measure(), 100 + 48 + 8 + name + 100);
  PlayerInfoNameRows two = one;
  two.Add(PlayerInfoNameRow{0, 0, {}});
  picker.Bind(&two);
  const int32_t glyphs = static_cast<int32_t>(scene::MeasureGlyphText("%L1%", 100, 100, 0) +
                                              scene::MeasureGlyphText("%R1%", 100, 100, 0));
  EXPECT_GT(glyphs, 0);
  EXPECT_EQ(picker.Measure(), glyphs + 100 + 48 + 8 + name + 100);

  Backdrop();
  const std::vector<uint32_t> plain = RenderScreen();
  const auto changed = [&](const std::vector<uint32_t>& shown) {
    int32_t n = 0;
    for (size_t i = 0; i < shown.size(); ++i) n += shown[i] != plain[i];
    return n;
  };
  Backdrop();
  picker.DrawEntry(640, 214, 2, 10);
  EXPECT_EQ(changed(RenderScreen()), 0) << "no row 2";
  Backdrop();
  picker.DrawEntry(640, 214, 1, 10);
  EXPECT_GT(changed(RenderScreen()), 200);
  PlayerInfoNameRows none;
  none.valid = true;
  picker.Bind(&none);
  Backdrop();
  picker.DrawEntry(640, 214, 0, 10);
  const std::vector<uint32_t> empty = RenderScreen();
  int32_t around = 0;
  for (int32_t y = 220; y < 255; ++y)
    for (int32_t x = 540; x < 740; ++x) around += At(empty, x, y) != At(plain, x, y);
  EXPECT_GT(around, 50) << "the empty text";
  scene::SysWindowTextures_Release();
}

TEST_F(NetPlayerInfoListPicture, TheThreeRowKindsAndAnEmptyList) {
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  CPlayerInfoList lists[3] = {CPlayerInfoList(Parts()), CPlayerInfoList(Parts()), CPlayerInfoList(Parts())};
  Backdrop();
  for (int32_t kind = 0; kind < 3; ++kind) {
    Set(lists[kind], kind);
    lists[kind].Draw(kPlayerInfoX, kPlayerInfoTops[kind], 10);
  }
  lists[2].DrawNameHeader(kPlayerInfoTops[2] - 22, 10);
  // The picker over the two fighters, on the second row, above the count
  // rows.
  CPlayerInfoSpriteB picker(Parts(), {0, 1});
  PlayerInfoNameRows two;
  two.Add(PlayerInfoNameRow{0, 0, {}});
  two.Add(PlayerInfoNameRow{1, 0, {}});
  two.valid = true;
  picker.Bind(&two);
  picker.DrawEntry(640, kPlayerInfoTops[1] - 60, 1, 10);
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(RenderScreen()),
                                      std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/net_player_info_list.png"),
            0);
  // A valid source without rows says so, centred on the screen.
  PlayerInfoNameRows none;
  none.valid = true;
  CPlayerInfoList empty(Parts());
  empty.SetNameRows(&none);
  Backdrop();
  const std::vector<uint32_t> plain = RenderScreen();
  Backdrop();
  empty.Draw(kPlayerInfoX, 300, 10);
  const std::vector<uint32_t> shown = RenderScreen();
  int32_t around_centre = 0;
  for (int32_t y = 415; y < 450; ++y)
    for (int32_t x = 540; x < 740; ++x) around_centre += At(shown, x, y) != At(plain, x, y);
  EXPECT_GT(around_centre, 50);
  scene::SysWindowTextures_Release();
}

}  // namespace
}  // namespace netwidgets
