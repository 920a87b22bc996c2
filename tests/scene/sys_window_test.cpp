// System windows: which pieces of which sheet each drawer queues, where, and
// that missing sheets draw nothing. The sheets here are stand-in handles;
// sys_window_device_test.cpp loads and renders the real ones.
#include "scene/sys_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_text.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"
#include "window_piece.h"
#include "guide_sheet.h"

using namespace scene;

namespace {

using namespace sys_window_test;


// The three vectors run in parallel: index i in each belongs to the same quad, because Sink
// appends to all of them together. Tests with several cases clear just pieces between cases, so
// colours and priorities may be matched by index only where nothing was cleared.
struct QuadRecorder {
  std::vector<Piece> pieces;
  std::vector<uint32_t> colours;
  std::vector<int32_t> priorities;
};

// Top-left corners of the quads queued in a list, sorted.
std::vector<std::pair<int32_t, int32_t>> SysWindowCorners(const gfx::CDrawList& list) {
  // Sorting frees the expectations from the order in which quads were queued, and the cast cuts
  // the coordinates to whole pixels. Commands of other kinds are passed over.
  std::vector<std::pair<int32_t, int32_t>> out;
  list.ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind == gfx::kCmdQuad2D)
      out.emplace_back(static_cast<int32_t>(c->quad2d.v[0].x), static_cast<int32_t>(c->quad2d.v[0].y));
  });
  std::sort(out.begin(), out.end());
  return out;
}
// Returns the colours in queue order, unlike the sorted corners, and reads the first vertex alone,
// so a gradient across a quad would not show here.
std::vector<uint32_t> Colours(const gfx::CDrawList& list) {
  std::vector<uint32_t> out;
  list.ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind == gfx::kCmdQuad2D) out.push_back(c->quad2d.v[0].diffuse);
  });
  return out;
}

class SysWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kSysSheetCount; ++i) {
      // A sheet handle is the address of a texture pointer, not the texture itself. Every index
      // gets an address of its own, which lets Sink tell from a handle which sheet a quad uses.
      ptrs_[i] = &tex_[i];
      GetSysWindowSheets().sheets[i] = &ptrs_[i];
    }
    SysWindow_InstallIntoMenus();
    // The guide texts draw their button pictures into a list of their own;
    // an empty font in the guide slot lets them run without font files.
    gfx::CDrawList::Create(&glyph_list_, 64, 64);
    SetGlyphTextDrawList(&glyph_list_);
    gfx::BMFontTable(3) = &guide_font_;
    KeyGuide_ResetAll();
  }
  void TearDown() override {
    // The font slot, the glyph list and the sheet table are globals that point into this fixture.
    // They are cleared while its members still exist, and the list is unhooked before its release,
    // so no later text can queue into it.
    gfx::BMFontTable(3) = nullptr;
    SetGlyphTextDrawList(nullptr);
    gfx::CDrawList::Release(&glyph_list_);
    SetCursorCutData(nullptr);
    scene_test::PutGuideSheet(nullptr);
    for (gfx::DxTexHandle& h : GetSysWindowSheets().sheets) h = nullptr;
    // Style and override are global words too. Without this, a test that chose style 1 would
    // change the button sheet for the next one.
    SetGlyphStyle(0);
    SetGlyphOverride(0);
  }
  // Records the pieces a builder appends to it once the statement is done:
  // `f.Build(Rec());`.
  struct Tap {
    // Holds a pointer to the recorder and a piece list of its own. The builder fills the list, and
    // the recorder sees the pieces when the Tap is destroyed.
    QuadRecorder* rec;
    SysWindowPieces built;
    // Lets a Tap be passed where a builder wants a SysWindowPieces pointer. The pointer is good
    // until the end of the full expression, when the temporary dies.
    operator SysWindowPieces*() { return &built; }
    // For a temporary this runs at the semicolon, after the builder has returned, so the next
    // statement can read rec_. A Tap kept in a named variable would record at the end of its scope
    // instead.
    ~Tap() {
      for (const SysWindowQuad& q : built) Sink(q, rec);
    }
  };
  // Each call starts with an empty list, but all of them feed the same rec_, so pieces of
  // successive builders pile up until the test clears them.
  Tap Rec() { return Tap{&rec_, {}}; }
  static void Sink(const SysWindowQuad& q, QuadRecorder* rec) {
    int32_t sheet = -1;
    // Turns the handle back into its sheet index, so that expectations can name a sheet. A handle
    // outside the table leaves -1, and the comparison with the expected piece then fails.
    for (int i = 0; i < kSysSheetCount; ++i)
      if (GetSysWindowSheets().sheets[i] == q.sheet) sheet = i;
    rec->pieces.push_back({sheet, q.x, q.y, q.w, q.h, q.u, q.v, q.sw, q.sh});
    rec->colours.push_back(q.colour);
    rec->priorities.push_back(q.priority);
  }
  // The frame most numbers below derive from. Fully open it spans x from 640 - 400 = 240 to 1040
  // and y from 360 - 200 = 160 to 560.
  static CSceneWindowFrame Frame() {
    CSceneWindowFrame f;
    f.centre_x = 640;
    f.centre_y = 360;
    f.width = 800;
    f.height = 400;
    f.open = 1.0f;
    f.colour = 0xFF808080u;
    f.priority = 20;
    return f;
  }
  gfx::CDxTex tex_[kSysSheetCount];
  gfx::CDxTex* ptrs_[kSysSheetCount] = {};
  QuadRecorder rec_;
  gfx::CDrawList glyph_list_;
  gfx::CBMFont guide_font_;
};


TEST_F(SysWindowTest, WindowFrameFullyOpen) {
  CSceneWindowFrame f = Frame();
  f.title_variant = 1;
  f.inner_panel = 1;
  // Both values are offsets from the window's centre: 360 - 50 = 310 is the panel's y, and 100 -
  // (-50) = 150 is its height.
  f.inner_top = -50;
  f.inner_bottom = 100;
  f.Build(Rec());
  // The vector is compared whole, so the queue order counts as well. The header's parts add up to
  // the width, 176 + 448 + 176 = 800, and the body's rows to the height, 64 + 256 + 72 + 8 = 400.
  const std::vector<Piece> expected = {
      {A, 240, 310, 800, 150, 256, 144, 112, 64},  // inner panel
      {B, 240, 208, 176, 48, 0, 0, 32, 48},        // header bar
      {B, 416, 208, 448, 48, 32, 0, 448, 48},
      {B, 864, 208, 176, 48, 480, 0, 32, 48},
      {T1, 512, 176, 256, 32, 0, 32, 256, 32},   // title plate of variant 1
      {A, 240, 160, 800, 64, 0, 0, 1024, 64},    // body top
      {A, 240, 224, 800, 256, 0, 64, 1024, 32},  // middle: 400 - 72 - 72
      {A, 320, 484, 120, 64, 544, 448, 120, 64}, // footer icon
      {A, 240, 480, 800, 72, 0, 96, 1024, 32},   // footer band
      {A, 240, 552, 800, 8, 0, 128, 1024, 8},    // bottom edge
  };
  EXPECT_EQ(rec_.pieces, expected);
  for (size_t i = 0; i < rec_.pieces.size(); ++i) {
    EXPECT_EQ(rec_.colours[i], 0xFF808080u);
    EXPECT_EQ(rec_.priorities[i], 20);
  }
}

TEST_F(SysWindowTest, WindowFrameOpeningWithoutFooterHeaderOrTitle) {
  struct Case {
    const char* name;
    float open;
    int32_t no_footer, no_header, variant;
    size_t pieces;
    Piece last;  // the bottom edge
  };
  // A full window without the inner panel has nine pieces. The footer accounts for two, the header
  // bar for three and the title plate for one, hence 9 - 2 = 7 and 9 - 3 - 1 = 5. Closed, the rows
  // of fixed height remain, so the bottom edge sits at 360 + 64 + 0 + 72 = 496.
  const std::vector<Case> cases = {
      // a = 200, m = 56, top = 260.
      {"half open", 0.5f, 0, 0, 0, 9, {A, 240, 452, 800, 8, 0, 128, 1024, 8}},
      // f = 0: m = 400 - 72 = 328, no footer pieces.
      {"no footer", 1.0f, 1, 0, 0, 7, {A, 240, 552, 800, 8, 0, 128, 1024, 8}},
      {"no header, variant without plate", 1.0f, 0, 1, 5, 5, {A, 240, 552, 800, 8, 0, 128, 1024, 8}},
      // a = 0: the middle never goes negative.
      {"closed", 0.0f, 0, 0, 0, 9, {A, 240, 496, 800, 8, 0, 128, 1024, 8}},
  };
  for (const Case& c : cases) {
    rec_.pieces.clear();
    CSceneWindowFrame f = Frame();
    f.open = c.open;
    f.no_footer = c.no_footer;
    f.no_header = c.no_header;
    f.title_variant = c.variant;
    f.Build(Rec());
    // This must stop the test on a mismatch, because back() on an empty vector in the next check
    // would be undefined.
    ASSERT_EQ(rec_.pieces.size(), c.pieces) << c.name;
    EXPECT_EQ(rec_.pieces.back(), c.last) << c.name;
    for (const Piece& p : rec_.pieces) EXPECT_GE(p.h, 0) << c.name;
  }
}

TEST_F(SysWindowTest, TitlePlateRowsByVariant) {
  struct Case {
    int32_t variant;
    int32_t sheet;
    int32_t v;
  };
  // Plates are rows of 32 pixels: variants 0 and 1 take rows 0 and 1, while 13, 14 and 17 take
  // rows 3, 4 and 7 (224 / 32 = 7). Variant 100 switches to the second title sheet, and sheet -1
  // marks a variant that has no plate.
  const Case cases[] = {{0, T1, 0}, {1, T1, 32}, {13, T1, 96}, {14, T1, 128}, {17, T1, 224}, {100, kSysSheetTitle2, 0},
                        {2, -1, 0}, {99, -1, 0}};
  for (const Case& c : cases) {
    rec_.pieces.clear();
    CSceneWindowFrame f = Frame();
    f.title_variant = c.variant;
    // The header bar is off, which also shows that the plate does not depend on it.
    f.no_header = 1;
    f.Build(Rec());
    std::vector<Piece> plates;
    for (const Piece& p : rec_.pieces)
      if (p.sheet == T1 || p.sheet == kSysSheetTitle2) plates.push_back(p);
    if (c.sheet < 0) {
      EXPECT_TRUE(plates.empty()) << c.variant;
    } else {
      ASSERT_EQ(plates.size(), 1u) << c.variant;
      EXPECT_EQ(plates[0], (Piece{c.sheet, 512, 176, 256, 32, 0, c.v, 256, 32})) << c.variant;
    }
  }
}

TEST_F(SysWindowTest, SystemPanelShortAndTall) {
  // The panel reaches past its box by 32 pixels on the left and right and by 40 above and below.
  // The width is 300 + 64 = 364 = 128 + 108 + 128, and the height is 40 + 80 = 120 = 100 + 20.
  BuildSystemPanel(Rec(), 100, 200, 300, 40, 0xFFFFFFFFu, 3);
  // g = 100, r = 20, top = 200 + 20 - 60 = 160, c = 108.
  const std::vector<Piece> short_panel = {
      {A, 68, 160, 128, 100, 368, 144, 128, 100}, {A, 196, 160, 108, 100, 496, 144, 32, 100},
      {A, 304, 160, 128, 100, 528, 144, 128, 100}, {A, 68, 260, 128, 20, 368, 412, 128, 20},
      {A, 196, 260, 108, 20, 496, 412, 32, 20},    {A, 304, 260, 128, 20, 528, 412, 128, 20},
  };
  EXPECT_EQ(rec_.pieces, short_panel);

  rec_.pieces.clear();
  // For this narrow box the middle would be 100 + 64 - 256 = -92 wide, so it is held at 0 and the
  // panel becomes 256 wide. The height is 300 + 80 = 380 = 128 + 124 + 128.
  BuildSystemPanel(Rec(), 100, 200, 100, 300, 0xFFFFFFFFu, 3);
  // g = 128, r = 252: a 124-row band, then a 128-row bottom; c = 0 drops the
  // middle column except in the bottom row.
  const std::vector<Piece> tall_panel = {
      {A, 68, 160, 128, 128, 368, 144, 128, 128}, {A, 196, 160, 128, 128, 528, 144, 128, 128},
      {A, 68, 288, 128, 124, 368, 272, 128, 32},  {A, 196, 288, 128, 124, 528, 272, 128, 32},
      {A, 68, 412, 128, 128, 368, 304, 128, 128}, {A, 196, 412, 0, 128, 496, 304, 32, 128},
      {A, 196, 412, 128, 128, 528, 304, 128, 128},
  };
  EXPECT_EQ(rec_.pieces, tall_panel);
}

TEST_F(SysWindowTest, ListArrows) {
  struct Case {
    int32_t position;
    uint32_t colour;
    std::vector<Piece> pieces;
  };
  // For a list at x 100 that is 300 wide, the left arrow ends at 34 + 32 = 66 and the right one
  // starts 2 pixels past the edge at 400. Both are centred on the given y: 184 + 16 = 200.
  const Piece left{A, 34, 184, 32, 32, 480, 448, 32, 32};
  const Piece right{A, 402, 184, 32, 32, 512, 448, 32, 32};
  // Position 0 shows both arrows, 1 the left one and -1 the right one. A colour of 0 queues
  // nothing, even at position 0.
  const std::vector<Case> cases = {
      {0, 0xFFFFFFFFu, {left, right}},
      {1, 0xFFFFFFFFu, {left}},
      {-1, 0xFFFFFFFFu, {right}},
      {0, 0u, {}},
  };
  for (const Case& c : cases) {
    rec_.pieces.clear();
    BuildListArrows(Rec(), 100, 200, 300, c.position, c.colour, 7);
    EXPECT_EQ(rec_.pieces, c.pieces) << c.position << " " << c.colour;
  }
}

TEST_F(SysWindowTest, PieceCountsOfTheOtherDrawers) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture. Each takes the frame as a parameter
    // and copies it if it needs other settings.
    void (*draw)(SysWindowPieces*, const CSceneWindowFrame&);
    size_t pieces;
  };
  const std::vector<Case> cases = {
      {"centered frame",
       [](SysWindowPieces* out, const CSceneWindowFrame& f) {
         BuildCenteredWindowFrame(out, 640, 360, 400, 200, f.colour, 1);
       },
       9},
      {"titled window", [](SysWindowPieces* out, const CSceneWindowFrame& f) { BuildTitledWindow(out, f); }, 9},
      {"choice frame",
       [](SysWindowPieces* out, const CSceneWindowFrame&) { BuildChoiceWindowFrame(out, 100, 100, 600, 300, 4); }, 5},
      {"window frame, plate", [](SysWindowPieces* out, const CSceneWindowFrame& f) { WindowFrame_Build(out, f); }, 10},
      {"window frame, no plate",
       [](SysWindowPieces* out, const CSceneWindowFrame& f) {
         CSceneWindowFrame g = f;
         // This drawer has no plate for variant 13, although CSceneWindowFrame::Build queues one
         // for it. The two plate rules must not be merged.
         g.title_variant = 13;
         WindowFrame_Build(out, g);
       },
       9},
      {"window frame footer only",
       [](SysWindowPieces* out, const CSceneWindowFrame& f) { WindowFrame_BuildWithFooter(out, f); }, 6},
      {"wide band", [](SysWindowPieces* out, const CSceneWindowFrame& f) { BuildWideBandWindow(out, f.colour, 2); }, 3},
      {"menu header, variant 0",
       [](SysWindowPieces* out, const CSceneWindowFrame& f) { BuildMenuHeaderBar(out, f, 0); }, 7},
      {"menu header, variant 2",
       [](SysWindowPieces* out, const CSceneWindowFrame& f) { BuildMenuHeaderBar(out, f, 2); }, 5},
      {"bottom info panel", [](SysWindowPieces* out, const CSceneWindowFrame& f) { BuildBottomInfoPanel(out, f); }, 9},
  };
  for (const Case& c : cases) {
    rec_.pieces.clear();
    c.draw(Rec(), Frame());
    EXPECT_EQ(rec_.pieces.size(), c.pieces) << c.name;
  }
}

TEST_F(SysWindowTest, ChoiceFrameIsWhiteWithItsIconAbove) {
  BuildChoiceWindowFrame(Rec(), 100, 100, 600, 300, 4);
  ASSERT_EQ(rec_.pieces.size(), 5u);
  EXPECT_EQ(rec_.pieces[1], (Piece{A, 100, 164, 600, 196, 0, 64, 1024, 32}));
  EXPECT_EQ(rec_.pieces[3], (Piece{A, 64, 365, 112, 64, 544, 448, 112, 64}));
  EXPECT_EQ(rec_.pieces[4], (Piece{A, 100, 434, 600, 8, 0, 128, 1024, 8}));
  // The icon is queued before the bottom edge, so its place above the frame comes from its
  // priority, 4 + 1 = 5, and not from the order.
  const std::vector<int32_t> priorities = {4, 4, 4, 5, 4};
  EXPECT_EQ(rec_.priorities, priorities);
  for (uint32_t c : rec_.colours) EXPECT_EQ(c, 0xFFFFFFFFu);
}

TEST_F(SysWindowTest, BottomInfoPanelRowsFollowTheVariant) {
  CSceneWindowFrame f = Frame();  // width 800
  f.title_variant = 1;
  BuildBottomInfoPanel(Rec(), f);
  // The pieces form a grid of three by three, read row by row: 0 is the top left corner, 4 the
  // centre and 8 the bottom right. The columns add up to the width, 16 + 560 + 224 = 800.
  ASSERT_EQ(rec_.pieces.size(), 9u);
  EXPECT_EQ(rec_.pieces[0], (Piece{A, 328, 550, 16, 16, 0, 192, 16, 16}));
  EXPECT_EQ(rec_.pieces[4], (Piece{A, 344, 566, 560, 114, 16, 208, 16, 96}));
  EXPECT_EQ(rec_.pieces[8], (Piece{A, 904, 680, 224, 16, 32, 304, 224, 16}));
  rec_.pieces.clear();
  // Variant 0 lowers the top by 18 pixels and keeps the bottom: 584 + 96 and 566 + 114 both give
  // 680.
  f.title_variant = 0;
  BuildBottomInfoPanel(Rec(), f);
  EXPECT_EQ(rec_.pieces[0].y, 568);
  EXPECT_EQ(rec_.pieces[4], (Piece{A, 344, 584, 560, 96, 16, 208, 16, 96}));
}

TEST_F(SysWindowTest, MissingSheetsDrawNothing) {
  for (gfx::DxTexHandle& h : GetSysWindowSheets().sheets) h = nullptr;
  CSceneWindowFrame f = Frame();
  f.inner_panel = 1;
  f.Build(Rec());
  f.BuildTitled(Rec());
  BuildSystemPanel(Rec(), 0, 0, 300, 300, 0xFFFFFFFFu, 1);
  BuildCenteredWindowFrame(Rec(), 640, 360, 400, 200, 0xFFFFFFFFu, 1);
  BuildTitledWindow(Rec(), f);
  BuildChoiceWindowFrame(Rec(), 0, 0, 300, 300, 1);
  WindowFrame_Build(Rec(), f);
  BuildWideBandWindow(Rec(), 0xFFFFFFFFu, 1);
  BuildMenuHeaderBar(Rec(), f, 0);
  BuildBottomInfoPanel(Rec(), f);
  BuildListArrows(Rec(), 100, 100, 100, 0, 0xFFFFFFFFu, 1);
  // Nothing clears rec_ between the builders, so one check covers them all.
  EXPECT_TRUE(rec_.pieces.empty());
  EXPECT_EQ(GetGuideIconTexture(), nullptr);
}

TEST_F(SysWindowTest, GuideIconTextureRule) {
  struct Case {
    int32_t style, override_word, sheet;
  };
  // The second button sheet needs style 1 together with override 0. Any other pair in the table
  // falls back to the first sheet.
  const Case cases[] = {{0, 0, kSysSheetButtonType1},
                        {1, 0, kSysSheetButtonType2},
                        {1, 1, kSysSheetButtonType1},
                        {2, 0, kSysSheetButtonType1},
                        {0, 5, kSysSheetButtonType1}};
  for (const Case& c : cases) {
    SetGlyphStyle(c.style);
    SetGlyphOverride(c.override_word);
    EXPECT_EQ(GetGuideIconTexture(), GetSysSheet(c.sheet)) << c.style << " " << c.override_word;
  }
  // The frame takes the options' style over.
  SetGlyphOverride(0);
  SetGlyphStyle(0);
  // The option alone changes nothing until the frame step copies it into the style, which is why
  // the texture is checked both before and after the step.
  SetGlyphStyleOption(1);
  EXPECT_EQ(GetGuideIconTexture(), GetSysSheet(kSysSheetButtonType1));
  StepGlyphStyleFrame();
  EXPECT_EQ(GetGlyphStyle(), 1);
  EXPECT_EQ(GetGuideIconTexture(), GetSysSheet(kSysSheetButtonType2));
  // TearDown restores the style and the override but not this option, so the test puts it back
  // itself.
  SetGlyphStyleOption(0);
}

TEST(SysWindowColour, ColorRgbClampsAndStoresBack) {
  ColorRGB rgb{300, -5, 128};
  // Each channel is clamped to 0..255 before packing: 300 becomes FF, -5 becomes 00 and 128 is 80.
  // The clamped values are also written back to the struct.
  EXPECT_EQ(ColorRGB_ToArgb(&rgb, 0x80), 0x80FF0080u);
  EXPECT_EQ(rgb.r, 255);
  EXPECT_EQ(rgb.g, 0);
  EXPECT_EQ(rgb.b, 128);
}

TEST_F(SysWindowTest, TitledPanelPutsItsTextsAtTheRightEdge) {
  CSceneWindowFrame f = Frame();  // x 240..1040
  f.open = 0.5f;                  // h = 200, panel top 260
  f.title = "%OK%";               // 32 wide
  f.subtitle = "%CANCEL%%CANCEL%";
  f.dim = 1;
  f.colour = 0xC0FF8040u;
  // The two calls go to different places: DrawTitled sends the texts' button pictures to
  // glyph_list_, and BuildTitled hands the panel's pieces to the recorder.
  f.DrawTitled();
  f.BuildTitled(Rec());
  ASSERT_FALSE(rec_.pieces.empty());
  EXPECT_EQ(rec_.pieces[0].sheet, A);
  // Button pictures sit 4 pixels above their text's y (32 high on line 24).
  const std::vector<std::pair<int32_t, int32_t>> corners = {{1040 - 64, 260 + 200 - 6 - 4},
                                                            {1040 - 32, 260 + 200 - 32 - 4},
                                                            {1040 - 32, 260 + 200 - 6 - 4}};
  EXPECT_EQ(SysWindowCorners(glyph_list_), corners);
  // The dimmed channels are cut, not rounded: 102 is 66, 51.2 gives 33 and 25.6 gives 19 in hex.
  // The alpha C0 stays as it was.
  for (uint32_t c : Colours(glyph_list_)) EXPECT_EQ(c, 0xC0663319u);  // 255, 128, 64 at 40 %
}

TEST_F(SysWindowTest, GuideWindowShowsItsLineOnlyWhenNearlyOpen) {
  // The line's bar goes to the default list rather than to glyph_list_, so that list needs storage
  // before Draw.
  gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 1600, 64);
  CSceneGuideWindow w;
  // Assigns the base part alone and leaves the guide window's own members as constructed.
  static_cast<CSceneWindowFrame&>(w) = Frame();
  w.title = "%OK%";
  w.open = 0.95f;
  w.Draw();
  w.Build(Rec());
  // The line right-aligned to 1280 - 64: its button picture, and its bar's
  // left cap on the guide glyph sheet.
  EXPECT_EQ(SysWindowCorners(glyph_list_), (std::vector<std::pair<int32_t, int32_t>>{{1184, 688}}));
  const auto bar = SysWindowCorners(*gfx::GetDefaultDrawList());
  EXPECT_NE(std::find(bar.begin(), bar.end(), std::make_pair(1152, 688)), bar.end());
  ASSERT_EQ(rec_.pieces.size(), 5u);
  // h = (int)(400 * 0.95) = 380: the frame starts at 360 - 190.
  EXPECT_EQ(rec_.pieces[0], (Piece{A, 240, 170, 800, 64, 0, 0, 1024, 64}));
  // The first Draw left its picture in the list. Without the reset the empty check below would
  // fail whatever the second Draw did. At exactly 0.9 the line is still hidden.
  gfx::CDrawList::Reset(&glyph_list_);
  w.open = 0.9f;
  w.Draw();
  EXPECT_TRUE(SysWindowCorners(glyph_list_).empty());
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
}

TEST_F(SysWindowTest, DialogsDrawTheirWindowsWithTheSet) {
  // A message dialog of each layout draws its window with the set's pieces.
  for (const int32_t layout : {1, 2}) {
    rec_.pieces.clear();
    CSceneMessageDlg dialog;
    dialog.Open(kDlgOk, layout);
    dialog.BeginOpen();
    for (int frame = 0; frame < 9; ++frame) dialog.Update();  // fully open
    dialog.Draw();
    dialog.BuildWindow(Rec());
    ASSERT_FALSE(rec_.pieces.empty()) << layout;
    EXPECT_EQ(rec_.pieces[0].sheet, layout == 1 ? A : B) << layout;
  }
  rec_.pieces.clear();
  // From here rec_ is not cleared again: the centred frame's nine pieces follow the panel's, so
  // index panel is the frame's first piece.
  BuildDialogTitledWindow(Rec(), 640, 360, 600, 200, 1.0f, 0xFFFFFFFFu, 9);
  const size_t panel = rec_.pieces.size();
  EXPECT_GE(panel, 6u);
  EXPECT_EQ(rec_.pieces[0].u, 368);  // the system panel's corner
  BuildCenteredWindowFrame(Rec(), 640, 300, 400, 120, 0xFFFFFFFFu, 9);
  EXPECT_EQ(rec_.pieces.size(), panel + 9);
  // The corner lies outside the box and touches it: 248 + 192 = 440 = 640 - 200 is the box's left
  // edge, and 160 + 80 = 240 = 300 - 60 its top.
  EXPECT_EQ(rec_.pieces[panel], (Piece{B, 248, 160, 192, 80, 0, 64, 192, 80}));
  EXPECT_EQ(GetGuideGlyphSheet(), GetSysSheet(kSysSheetButtonType1));
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
}

}  // namespace
