// Measuring glyph text: characters, button tags, replaced words and scales.
#include "scene/glyph_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/language_font.h"
#include "input/keyboard_bindings.h"
#include "scene/glyph_text.h"
#include "scene/key_sheet.h"
#include "scene/sys_window.h"

using namespace scene;

namespace {

constexpr int32_t kSlot = 101;

gfx::BMFontCharRecord Char(uint32_t id, int16_t advance) {
  gfx::BMFontCharRecord r;
  r.id = id;
  r.width = r.height = 8;
  r.xadvance = advance;
  return r;
}

class GlyphMeasureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::BMFontFileData f;
    f.font_size = 20;
    f.font_name = "measure";
    f.line_height = 24;
    f.base = 18;
    f.scale_w = f.scale_h = 64;
    f.pages = {"measure_0.png"};
    f.chars = {Char('A', 10), Char('B', 6), Char(' ', 4), Char('<', 7)};
    const std::vector<uint8_t> bytes = gfx::WriteBMFontFile(f);
    auto* font = new gfx::CBMFont();
    font->kind_ = 5;
    ASSERT_EQ(font->LoadFromMemory(bytes.data(), bytes.size(), "", false), 1);
    gfx::BMFontTable(kSlot) = font;
    const std::string words = "name,AB\r\nloop,<loop>\r\n";
    gfx::GetGlobalReplaceWords().LoadFromText(words.data(), words.size());
    const std::string guide = "name,BBB\r\nkey,BA\r\n";
    gfx::GetKeyGuideReplaceWords().LoadFromText(guide.data(), guide.size());
  }
  void TearDown() override {
    gfx::UnloadBMFont(kSlot);
    gfx::GetGlobalReplaceWords().Release();
    gfx::GetKeyGuideReplaceWords().Release();
    gfx::g_ReplaceSwitch = 0;
    GetSysWindowSheets().sheets[kSysSheetButtonKeycap] = nullptr;
    input::ResetKeyboardBindings();
  }
  static uint32_t W(const char* text) { return gfx::GetBMFont(kSlot)->GetTextWidth(text); }
};

TEST_F(GlyphMeasureTest, ReplaceWordMatchesKnownKeysOnly) {
  struct Case {
    const char* text;
    int32_t length;
    const char* replacement;
  };
  const Case cases[] = {
      {"<name> rest", 6, "AB"},  // the global list wins
      {"<key>", 5, "BA"},        // then the key-guide list
      {"<none>", 0, nullptr},
      {"<>", 0, nullptr},        // an empty key never matches
      {"<name", 0, nullptr},     // no closing bracket
      {"name>", 0, nullptr},
  };
  for (const Case& c : cases) {
    const char* out = "unset";
    EXPECT_EQ(MatchReplaceWord(c.text, &out), c.length) << c.text;
    if (c.replacement == nullptr) {
      EXPECT_EQ(out, nullptr) << c.text;
    } else {
      EXPECT_STREQ(out, c.replacement) << c.text;
    }
  }
  gfx::g_ReplaceSwitch = 1;
  const char* out = nullptr;
  EXPECT_EQ(MatchReplaceWord("<name>", &out), 0);
}

TEST_F(GlyphMeasureTest, WidthsOfCharactersTagsAndWords) {
  const uint32_t a = W("A"), b = W("B"), space = W(" "), lt = W("<");
  ASSERT_GT(a, 0u);
  ASSERT_NE(a, b);
  const uint32_t ok = static_cast<uint32_t>(GetGlyphRect(5)->width);
  struct Case {
    const char* text;
    uint32_t width;
  };
  const Case cases[] = {
      {"", 0},
      {"A", a},
      {"AB", a + b},
      {"A B", a + space + b},
      {"%OK%", ok},
      {"A%OK%A", 2 * a + ok},
      {"<name>", a + b},          // measured as its replacement
      {"<key>A", b + a + a},
      {"<none>", lt + 2 * W("n") + W("o") + W("e") + W(">")},  // unknown key: its bytes are characters
      {"<loop>A", a},             // a word replaced by itself ends after a few rounds, adding nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeasureGlyphText(c.text, -1, -1, kSlot), c.width) << c.text;
  }
  EXPECT_EQ(MeasureGlyphText(nullptr, -1, -1, kSlot), 0u);
}

TEST_F(GlyphMeasureTest, ScaleIsForTheCallOnly) {
  gfx::CBMFont* font = gfx::GetBMFont(kSlot);
  const uint32_t at100 = MeasureGlyphText("AAAA", 100, 100, kSlot);
  font->draw_scale_x = 200;
  const uint32_t wide = 4 * W("A");
  font->draw_scale_x = 100;
  EXPECT_GT(wide, at100);
  EXPECT_EQ(MeasureGlyphText("AAAA", 200, 100, kSlot), wide);
  EXPECT_EQ(at100, W("AAAA"));
  font->draw_scale_x = 50;
  EXPECT_EQ(MeasureGlyphText("AAAA", -1, -1, kSlot), at100);
  EXPECT_EQ(font->draw_scale_x, 50);
  font->draw_scale_x = 100;
}

TEST_F(GlyphMeasureTest, TagsCountTheWiderOfButtonAndKeys) {
  const uint32_t ok = static_cast<uint32_t>(GetGlyphRect(5)->width);
  // The key sheet loaded, with only OK bound (to one 32-pixel key).
  static gfx::CDxTex* keycaps = nullptr;
  GetSysWindowSheets().sheets[kSysSheetButtonKeycap] = &keycaps;
  const int32_t kOkOnly[16] = {0, 0, 0, 0, 0, 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(std::begin(kOkOnly), std::end(kOkOnly), input::KeyboardBindings(0));
  EXPECT_EQ(MeasureGlyphText("%OK%", -1, -1, kSlot), std::max(ok, 32u));
  EXPECT_EQ(MeasureGlyphText("%OK%%OK%", -1, -1, kSlot), 2 * std::max(ok, 32u));
  EXPECT_EQ(MeasureGlyphText("%CANCEL%", -1, -1, kSlot), static_cast<uint32_t>(GetGlyphRect(4)->width));
  // Tags disabled: the tag's bytes are characters of the font.
  SetGlyphTagsDisabled(true);
  EXPECT_EQ(MeasureGlyphText("%OK%", -1, -1, kSlot), 2 * W("%") + W("O") + W("K"));
  SetGlyphTagsDisabled(false);
}

// A tag bound to several keys is drawn key after key while the guide shows
// keys: its line is measured by all of them, or the bar under a centred
// guide ends short of it. While the guide shows buttons the measure stays
// the widest of button and single key.
TEST_F(GlyphMeasureTest, WhileKeysShowATagCountsEveryKeyItDraws) {
  static gfx::CDxTex* keycaps = nullptr;
  GetSysWindowSheets().sheets[kSysSheetButtonKeycap] = &keycaps;
  const int32_t kKeys[16] = {'W', 'D', 'S', 'A', 0, 'J', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(std::begin(kKeys), std::end(kKeys), input::KeyboardBindings(0));
  std::copy(std::begin(kKeys), std::end(kKeys), input::KeyboardBindings(1));
  const uint32_t pad = static_cast<uint32_t>(GetGlyphRect(2)->width);
  const uint32_t all_four = static_cast<uint32_t>(GetGlyphRect(1)->width);
  KeyGuide_ResetAll();
  const KeyGuideInputs in;
  SetKeyGuideMode(1, in);
  ASSERT_EQ(GetKeyGuideDisplay(), 0);
  EXPECT_EQ(MeasureGlyphText("%DPAD_V%", -1, -1, kSlot), std::max(pad, 32u));
  SetKeyGuideMode(2, in);
  ASSERT_NE(GetKeyGuideDisplay(), 0);
  EXPECT_EQ(MeasureGlyphText("%DPAD_V%", -1, -1, kSlot), std::max(pad, 64u)) << "W S";
  EXPECT_EQ(MeasureGlyphText("%DPAD_ON%A", -1, -1, kSlot), std::max(all_four, 128u) + W("A")) << "W A S D";
  EXPECT_EQ(MeasureGlyphText("%OK%", -1, -1, kSlot), std::max(static_cast<uint32_t>(GetGlyphRect(5)->width), 32u));
  KeyGuide_ResetAll();
}

}  // namespace
