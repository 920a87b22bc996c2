// The key sheet: where a key cell lands, the widest and tallest keys of a
// tag, and glyph text drawing the keys bound to a tag while the key guide
// shows the keyboard.
#include "scene/key_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <vector>

#include "gfx/draw_list.h"
#include "input/keyboard_bindings.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/glyph_text.h"
#include "scene/sys_window.h"

using namespace scene;

namespace {

// Block 0: the arrows and Z X C V; block 1: W D S A and J K.
const int32_t kBlock0[16] = {38, 39, 40, 37, 'Z', 'X', 'C', 'V', 0, 0, 0, 0, 0, 0, 0, 0};
const int32_t kBlock1[16] = {'W', 'D', 'S', 'A', 'J', 'K', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Equality is what the tests compare on; the ordering, by x first and colour last, exists for the
// sort in Quads.
struct Quad {
  int32_t x, y, w, h;
  uint32_t colour;
  bool operator<(const Quad& o) const { return std::tie(x, y, w, h, colour) < std::tie(o.x, o.y, o.w, o.h, o.colour); }
  bool operator==(const Quad& o) const { return std::tie(x, y, w, h, colour) == std::tie(o.x, o.y, o.w, o.h, o.colour); }
};
// Lets gtest print a mismatch readably. The stream returns to decimal at the end because std::hex
// would otherwise stick and garble the coordinates of the next quad.
std::ostream& operator<<(std::ostream& os, const Quad& q) {
  return os << "(" << q.x << "," << q.y << " " << q.w << "x" << q.h << " " << std::hex << q.colour << std::dec << ")";
}

// Reads back the 2D quads queued on a list. Vertex 0 is taken as the top-left corner and vertex 3
// as the opposite one, so their difference is the size; the colour comes from vertex 0 alone, and
// fractions are cut off.
std::vector<Quad> Quads(const gfx::CDrawList& list) {
  std::vector<Quad> out;
  list.ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind != gfx::kCmdQuad2D) return;
    const auto& v = c->quad2d.v;
    out.push_back({static_cast<int32_t>(v[0].x), static_cast<int32_t>(v[0].y), static_cast<int32_t>(v[3].x - v[0].x),
                   static_cast<int32_t>(v[3].y - v[0].y), v[0].diffuse});
  });
  // Sorting makes the comparison independent of queue order, so expected lists must be written in
  // sorted order too: in the outline case the white quad at x 50 stands between the outline quads
  // at 49 and 51.
  std::sort(out.begin(), out.end());
  return out;
}

// Inputs that make the key guide show the second binding block: display 2 instead of 1.
KeyGuideInputs MenuPadOne() {
  KeyGuideInputs in;
  in.menu_pad = 1;
  return in;
}

class KeySheetTest : public ::testing::Test {
 protected:
  // The glyph-text list, the key guide, the bindings and the sheet slots are shared state outside
  // the fixture, so whatever is set here has to be undone in TearDown.
  void SetUp() override {
    gfx::CDrawList::Create(&list_, 8, 64);
    SetGlyphTextDrawList(&list_);
    SetGlyphTextBaseline(true, 0);
    KeyGuide_ResetAll();
    std::copy(std::begin(kBlock0), std::end(kBlock0), input::KeyboardBindings(0));
    std::copy(std::begin(kBlock1), std::end(kBlock1), input::KeyboardBindings(1));
    GetSysWindowSheets().sheets[kSysSheetButtonKeycap] = sheet_;
  }
  void TearDown() override {
    GetSysWindowSheets().sheets[kSysSheetButtonKeycap] = nullptr;
    input::ResetKeyboardBindings();
    KeyGuide_ResetAll();
    // Detach the list before releasing it, or glyph text would keep a pointer to a dead fixture
    // member.
    SetGlyphTextDrawList(nullptr);
    SetGlyphTextBaseline(false, 0);
    gfx::CDrawList::Release(&list_);
  }
  gfx::CDrawList list_;
  gfx::CDxTex tex_{};
  // A texture handle points to a texture pointer, so this member gives sheet_ a non-null target
  // without a graphics device.
  gfx::CDxTex* tex_ptr_ = &tex_;
  gfx::DxTexHandle sheet_ = &tex_ptr_;
};

TEST_F(KeySheetTest, ImageCellPlacementAndScales) {
  struct Case {
    int32_t cell, x_scale, y_scale;
    Quad expected;
  };
  // The position passed in is a centre: x is 100 minus half the scaled width, so 64 wide gives 68
  // and 48 wide gives 76. The top is 50 - 16 = 34 whatever the vertical scale.
  const Case cases[] = {
      {0, 100, 100, {84, 34, 32, 32, 0xFF102030u}},
      {96, 200, 50, {68, 34, 64, 16, 0xFF102030u}},  // the top keeps the unscaled half height
      {50, 150, 100, {76, 34, 48, 32, 0xFF102030u}},
      {97, 100, 100, {100, 50, 1, 1, 0xFF102030u}},  // no picture: 1 x 1
      {-1, 100, 100, {100, 50, 1, 1, 0xFF102030u}},
  };
  for (const Case& c : cases) {
    gfx::CDrawList::Reset(&list_);
    DrawGlyphImageCell(&list_, 100, 50, c.x_scale, c.y_scale, c.cell, sheet_, 0xFF102030u, 4);
    EXPECT_EQ(Quads(list_), std::vector<Quad>{c.expected}) << c.cell;
  }
}

TEST_F(KeySheetTest, BoundCellsAndLargestKeys) {
  struct Case {
    int32_t glyph, block;
    std::vector<int32_t> cells;
  };
  // Cells come in the glyph's own order, not in binding order: block 0 stores up, right, down,
  // left, yet glyph 1 lists up, left, down, right. Letter cells count from A, so X is 23 and K is
  // 10.
  const std::vector<Case> cases = {
      {5, 0, {23}},                 // %OK% is the B button: X
      {5, 1, {10}},                 // K
      {1, 0, {87, 89, 88, 90}},     // up, left, down, right
      {2, 1, {22, 18}},             // W, S
      {3, 0, {89, 90}},
      {9, 0, {}},                   // key 13 is not bound
      {18, 0, {}},                  // the registered sign has no keys
      {5, 2, {}},                   // no such block
  };
  for (const Case& c : cases) {
    std::vector<int32_t> cells;
    // The list ends with -1, and a glyph without keys or an unknown block still yields a readable
    // list holding just that end mark.
    for (const int32_t* p = KeySheet_CellsForGlyph(c.glyph, c.block); *p != -1; ++p) cells.push_back(*p);
    EXPECT_EQ(cells, c.cells) << c.glyph << " block " << c.block;
  }
  EXPECT_EQ(GetKeyGlyphMaxHeight(5), 32);
  EXPECT_EQ(GetKeyGlyphMaxWidth(5), 32);
  EXPECT_EQ(GetKeyGlyphMaxHeight(9), 0);
  EXPECT_EQ(GetKeyGlyphMaxWidth(18), 0);
  // The D-pad pictures are 40 x 46: centred over a 32 x 32 key.
  EXPECT_EQ(GetGlyphKeyOffsetX(2), 4);
  // Half the difference between picture and key: (40 - 32) / 2 = 4 across and (46 - 32) / 2 = 7
  // down.
  EXPECT_EQ(GetGlyphKeyOffsetY(2), 7);
  EXPECT_FALSE(CanGlyphShowKeys(19));
  EXPECT_TRUE(CanGlyphShowKeys(25));
}

TEST_F(KeySheetTest, GlyphTextDrawsTheBoundKeysOfTheDisplayedBlock) {
  struct Case {
    const char* text;
    bool outline;
    bool second_block;
    std::vector<Quad> quads;
    uint32_t width;
  };
  // Pen x 50, y 100: keys centred on y + 12, each 32 wide.
  const std::vector<Case> cases = {
      {"%OK%", false, false, {{50, 96, 32, 32, 0xFFFFFFFFu}}, 32},
      {"%DPAD_V%", false, false, {{50, 96, 32, 32, 0xFFFFFFFFu}, {82, 96, 32, 32, 0xFFFFFFFFu}}, 64},
      {"%DPAD_V%", false, true, {{50, 96, 32, 32, 0xFFFFFFFFu}, {82, 96, 32, 32, 0xFFFFFFFFu}}, 64},
      {"%OK%",
       true,
       false,
       {{49, 95, 32, 32, 0u}, {49, 97, 32, 32, 0u}, {50, 96, 32, 32, 0xFFFFFFFFu}, {51, 95, 32, 32, 0u},
        {51, 97, 32, 32, 0u}},
       32},
      {"%L2%", false, false, {}, 0},  // nothing bound: no room
  };
  for (const Case& c : cases) {
    // Start each case from a fresh guide so the block chosen by the previous case can't carry
    // over.
    KeyGuide_ResetAll();
    SetKeyGuideMode(2, c.second_block ? MenuPadOne() : KeyGuideInputs{});
    // Both %DPAD_V% cases expect identical quads, so this check is what proves that they ran on
    // different blocks.
    ASSERT_EQ(GetKeyGuideDisplay(), c.second_block ? 2 : 1);
    gfx::CDrawList::Reset(&list_);
    // A value no case expects, so the 0 for %L2% shows that the width really was written.
    uint32_t width = 99;
    // The sheet argument is null, yet keys are drawn: they come from the keycap slot filled in
    // SetUp.
    DrawGlyphText(50, 100, c.text, nullptr, 0xFFFFFFFFu, 3, nullptr, &width, c.outline, -1, -1, -1);
    EXPECT_EQ(Quads(list_), c.quads) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
  }
}

TEST_F(KeySheetTest, MeasureCountsTheLargerOfPictureAndKeys) {
  // The picture is compared with the widest single key, not with the row of keys: the two keys of
  // %DPAD_V% take 64 pixels when drawn, but the measure stays at 40.
  EXPECT_EQ(MeasureGlyphText("%DPAD_V%", -1, -1, 120), 40u);  // picture 40 wide, keys 32
  EXPECT_EQ(MeasureGlyphText("%OK%", -1, -1, 120), 32u);
  EXPECT_EQ(MeasureGlyphText("%L2%", -1, -1, 120), 44u);
}

TEST_F(KeySheetTest, WithoutTheKeySheetKeysTakeNoRoom) {
  // Here the sheet argument is given and the keycap slot is empty, the reverse of the drawing
  // test, so the missing keys can only be due to the slot.
  GetSysWindowSheets().sheets[kSysSheetButtonKeycap] = nullptr;
  SetKeyGuideMode(2, KeyGuideInputs{});
  uint32_t width = 99;
  DrawGlyphText(50, 100, "%OK%", sheet_, 0xFFFFFFFFu, 3, nullptr, &width, false, -1, -1, -1);
  EXPECT_EQ(width, 0u);
  EXPECT_TRUE(Quads(list_).empty());
}

}  // namespace
