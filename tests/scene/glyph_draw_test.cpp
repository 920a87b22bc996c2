// Drawing glyph text: where button pictures land, line breaks, key cells
// and the width handed back.
#include "scene/glyph_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "gfx/draw_list.h"
#include "input/keyboard_bindings.h"
#include "scene/glyph_text.h"
#include "scene/key_sheet.h"
#include "scene/sys_window.h"

using namespace scene;

namespace {

using Corner = std::pair<int32_t, int32_t>;

std::vector<Corner> Corners(const gfx::CDrawList& list) {
  std::vector<Corner> out;
  list.ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind == gfx::kCmdQuad2D)
      out.emplace_back(static_cast<int32_t>(c->quad2d.v[0].x), static_cast<int32_t>(c->quad2d.v[0].y));
  });
  std::sort(out.begin(), out.end());
  return out;
}

// Keyboard player 0 binds only the OK button (to X, key cell 23).
const int32_t kOkOnly[16] = {0, 0, 0, 0, 0, 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class GlyphDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::CDrawList::Create(&list_, 8, 64);
    SetGlyphTextDrawList(&list_);
    SetGlyphTextBaseline(true, 0);
    KeyGuide_ResetAll();
  }
  void TearDown() override {
    SetGlyphTextDrawList(nullptr);
    SetGlyphTextBaseline(false, 0);
    GetSysWindowSheets().sheets[kSysSheetButtonKeycap] = nullptr;
    input::ResetKeyboardBindings();
    KeyGuide_ResetAll();
    gfx::CDrawList::Release(&list_);
  }
  gfx::CDrawList list_;
  gfx::CDxTex tex_{};
  gfx::CDxTex* tex_ptr_ = &tex_;
  gfx::DxTexHandle sheet_ = &tex_ptr_;
};

TEST_F(GlyphDrawTest, ButtonPicturesLineBreaksAndWidth) {
  const GlyphRect ok = *GetGlyphRect(5);
  const int32_t top = 100 + 12 - ok.height / 2;
  struct Case {
    const char* text;
    bool outline;
    bool with_sheet;
    std::vector<Corner> corners;
    uint32_t width;
  };
  const std::vector<Case> cases = {
      {"%OK%", false, true, {{50, top}}, static_cast<uint32_t>(ok.width)},
      {"%OK%%OK%", false, true, {{50, top}, {50 + ok.width, top}}, static_cast<uint32_t>(2 * ok.width)},
      {"%OK%\r\n%OK%", false, true, {{50, top}, {50, top + 24}}, static_cast<uint32_t>(ok.width)},
      {"%OK%\n%OK%", false, true, {{50, top}, {50, top + 24}}, static_cast<uint32_t>(ok.width)},
      {"%OK%", true, true, {{49, top - 1}, {49, top + 1}, {50, top}, {51, top - 1}, {51, top + 1}},
       static_cast<uint32_t>(ok.width)},
      {"%OK%", false, false, {}, 0},  // no sheet: the tag takes no room
  };
  for (const Case& c : cases) {
    gfx::CDrawList::Reset(&list_);
    uint32_t width = 99;
    DrawGlyphText(50, 100, c.text, c.with_sheet ? sheet_ : nullptr, 0xFFFFFFFFu, 3, nullptr, &width, c.outline, -1,
                  -1, -1);
    EXPECT_EQ(Corners(list_), c.corners) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
  }
}

TEST_F(GlyphDrawTest, KeyboardDisplayDrawsKeysButMarksStayPictures) {
  // The key sheet (the same stand-in picture) with OK bound to one key.
  GetSysWindowSheets().sheets[kSysSheetButtonKeycap] = sheet_;
  std::copy(std::begin(kOkOnly), std::end(kOkOnly), input::KeyboardBindings(0));
  SetKeyGuideMode(2, KeyGuideInputs{});  // keyboard keys: display 1, block 0
  ASSERT_EQ(GetKeyGuideDisplay(), 1);
  uint32_t width = 0;
  DrawGlyphText(0, 0, "%OK%", sheet_, 0xFFFFFFFFu, 3, nullptr, &width, false, -1, -1, -1);
  // The key's 32 x 32 cell centred on the middle line, not the button picture.
  EXPECT_EQ(width, 32u);
  const std::vector<Corner> key = {{0, 12 - 16}};
  EXPECT_EQ(Corners(list_), key);
  // The trademark and win marks always come from the sheet.
  DrawGlyphText(0, 0, "%MARK_WIN%", sheet_, 0xFFFFFFFFu, 3, nullptr, &width, false, -1, -1, -1);
  EXPECT_EQ(width, static_cast<uint32_t>(GetGlyphRect(25)->width));
  EXPECT_EQ(Corners(list_).size(), 2u);
}

TEST_F(GlyphDrawTest, NothingWithoutTextOrFont) {
  uint32_t width = 7;
  DrawGlyphText(0, 0, nullptr, sheet_, 0xFFFFFFFFu, 3, nullptr, &width, false, -1, -1, -1);
  EXPECT_EQ(width, 0u);
  DrawGlyphTextAligned(0, 0, "%OK%", sheet_, 0xFFFFFFFFu, 3, false, -1, -1, 120);  // empty slots
  EXPECT_TRUE(Corners(list_).empty());
}

}  // namespace
