// The demo data's system sheets: every sheet is there and decodes, every
// button glyph and key cell the glyph text cuts holds a picture, and every
// piece the window drawers cut lies inside its sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_buffer.h"
#include "core/game_file.h"
#include "input/keyboard_key_states.h"
#include "gfx/image_codec.h"
#include "gfx/pat_file.h"
#include "scene/glyph_text.h"
#include "scene/key_sheet.h"
#include "scene/sys_window.h"

using namespace input;
using namespace gfx;
using namespace core;
using namespace scene;

namespace {

class DemoSysSheets : public ::testing::Test {
 protected:
  void SetUp() override { SetDataRoot(GAME_DATA_ROOT); }
  void TearDown() override { SetDataRoot("."); }
  static gfx::DecodedImage Sheet(int32_t sheet) {
    std::vector<uint8_t> bytes;
    gfx::DecodedImage img;
    const std::string path = std::string(SysSheetPath(sheet)) + ".png";
    EXPECT_TRUE(ReadGameFileWhole(path.c_str(), &bytes)) << path;
    EXPECT_TRUE(gfx::DecodeImage(bytes.data(), bytes.size(), &img)) << path;
    return img;
  }
  // Opaque pixels inside a rectangle.
  static int Opaque(const gfx::DecodedImage& img, int32_t x, int32_t y, int32_t w, int32_t h) {
    int n = 0;
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i)
        if (i >= 0 && j >= 0 && i < static_cast<int32_t>(img.width) && j < static_cast<int32_t>(img.height))
          n += (img.pixels[static_cast<size_t>(j) * img.width + static_cast<size_t>(i)] >> 24) != 0;
    return n;
  }
};

TEST_F(DemoSysSheets, EverySheetDecodes) {
  for (int32_t sheet = 0; sheet < kSysSheetCount; ++sheet) {
    const gfx::DecodedImage img = Sheet(sheet);
    EXPECT_GT(img.width, 0u) << SysSheetPath(sheet);
    EXPECT_GT(Opaque(img, 0, 0, static_cast<int32_t>(img.width), static_cast<int32_t>(img.height)), 0)
        << SysSheetPath(sheet);
  }
}

TEST_F(DemoSysSheets, ButtonSheetsHoldEveryGlyphAndTheKeySheetEveryKey) {
  for (int32_t sheet : {kSysSheetButtonType1, kSysSheetButtonType2, kSysSheetButtonKeycap}) {
    const gfx::DecodedImage img = Sheet(sheet);
    for (int32_t g = 0; g < kGlyphCount; ++g) {
      const GlyphRect& r = *GetGlyphRect(g);
      EXPECT_LE(r.source_x + r.width, static_cast<int32_t>(img.width));
      EXPECT_GT(Opaque(img, r.source_x, r.source_y, r.width, r.height), 0) << SysSheetPath(sheet) << " glyph " << g;
    }
    // The key-guide bar's caps and middle.
    EXPECT_EQ(Opaque(img, 96, 96, 160, 32), 160 * 32) << SysSheetPath(sheet);
  }
  const gfx::DecodedImage keys = Sheet(kSysSheetButtonKeycap);
  for (int32_t cell = 0; cell < kKeyCellCount; ++cell) {
    EXPECT_LE(KeyGlyphY(cell) + 32, static_cast<int32_t>(keys.height));
    EXPECT_EQ(Opaque(keys, KeyGlyphX(cell), KeyGlyphY(cell), 32, 32), 30 * 30) << "key cell " << cell;  // a 30 x 30 cap
  }
}

TEST_F(DemoSysSheets, WindowPiecesLieInsideTheirSheets) {
  // Where the drawers cut: the right and bottom ends of their sources.
  struct Extent {
    int32_t sheet, right, bottom;
  };
  const Extent extents[] = {
      {kSysSheetWindowA, 1024, 512},  // side panel edge (1008 + 16, 144 + 368)
      {kSysSheetWindowB, 516, 224},   // titled window's right column (320 + 196)
      {kSysSheetTitle1, 256, 256},    // plate of variant 17 (224 + 32)
      {kSysSheetTitle2, 256, 32},
      {kSysSheetTitle10, 256, 96},    // plate of variant 1 (64 + 32)
      {kSysSheetIcons, 240, 80},      // icon of variant 1 (160 + 80)
  };
  for (const Extent& e : extents) {
    const gfx::DecodedImage img = Sheet(e.sheet);
    EXPECT_GE(static_cast<int32_t>(img.width), e.right) << SysSheetPath(e.sheet);
    EXPECT_GE(static_cast<int32_t>(img.height), e.bottom) << SysSheetPath(e.sheet);
  }
}

// The pages and windows write their own titles over these plates: a word
// in the plate's middle (a placeholder's "TITLE 3") would show through.
TEST_F(DemoSysSheets, TitlePlatesArePlainWhereTheTitleIsWritten) {
  for (int32_t sheet : {kSysSheetTitle0, kSysSheetTitle1, kSysSheetTitle2, kSysSheetTitle3}) {
    const gfx::DecodedImage img = Sheet(sheet);
    for (uint32_t v = 0; v + 32 <= img.height; v += 32) {
      const uint32_t fill = img.pixels[static_cast<size_t>(v + 8) * img.width + 48];
      EXPECT_NE(fill >> 24, 0u) << SysSheetPath(sheet) << " row " << v;
      int other = 0;
      for (uint32_t y = v + 6; y < v + 22; ++y)
        for (uint32_t x = 48; x < 208; ++x) other += img.pixels[static_cast<size_t>(y) * img.width + x] != fill;
      EXPECT_EQ(other, 0) << SysSheetPath(sheet) << " row " << v;
    }
  }
}

TEST_F(DemoSysSheets, CursorPictureRoundTrips) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadGameFileWhole(kSysCursorPath, &bytes));
  CPatData* pat = ParsePatImage(bytes.data(), bytes.size());
  ASSERT_NE(pat, nullptr);
  int named = 0;
  for (const PatPattern* p : pat->patterns) named += p != nullptr && p->name[0] != '\0';
  // Seven kinds of four frames and the bookmark, then the main menu's two
  // side cursors, the options' list cursor, the customisation menus'
  // three and the single-player menu's mode rows: twelve active frames and
  // eight inactive each; the colour menus' two grid cursors of four frames
  // and the colour editor's dim row; the room lists' row frame, dim and in
  // four pulsing frames; the mode rows' decide flash of four frames.
  EXPECT_EQ(named, 29 + 7 * 20 + 8 + 1 + 5 + 4);
  ASSERT_EQ(pat->pages.size(), 1u);
  FreePatData(pat);
}

}  // namespace
