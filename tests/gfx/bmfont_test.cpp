/*
 * Checks the bitmap font's binary reader and writer, its measuring and drawing, and the table of
 * font slots. Fonts are made in memory: a BMFontFileData is written to bytes and loaded back, so
 * the only paths used name fonts that are not there. Draws go into a CDrawList, and the queued
 * quads are read back from it for comparison. The replace list, the replace switches, the draw
 * filter, the default slot and the slot table are shared by the whole process. A test that changes
 * one therefore sets what it needs and puts the words, switches and slots back, and the table
 * tests empty the slots first and last.
 */
#include "gfx/bmfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gfx/draw_list.h"

namespace gfx {
namespace {

// Width and height are the stored sizes, which the font uses one larger: 7 by 7 here draws as 8 by
// 8. The place in the texture is fixed at (2, 3) because the tests compare positions on screen,
// not texture coordinates.
BMFontCharRecord Rec(uint32_t id, uint16_t w, uint16_t h, int16_t adv, int16_t xo = 0, int16_t yo = 0) {
  BMFontCharRecord r;
  r.id = id;
  r.x = 2;
  r.y = 3;
  r.width = w;
  r.height = h;
  r.xadvance = adv;
  r.xoffset = xo;
  r.yoffset = yo;
  return r;
}

// Line height is a parameter because the values 33 and 120 bring out special cases in drawing and
// in line fitting.
BMFontFileData SmallFont(std::vector<BMFontCharRecord> chars, uint16_t line_height = 20) {
  BMFontFileData f;
  f.font_size = 20;
  f.font_name = "test";
  f.line_height = line_height;
  f.base = 16;
  f.scale_w = f.scale_h = 256;
  f.pages = {"test_0.png"};
  f.chars = std::move(chars);
  return f;
}

// The kind goes in before the bytes so that it is already in force during the load. A failed
// ASSERT returns from this helper only, and the calling test carries on with an unloaded font.
void Load(CBMFont* font, const BMFontFileData& data, int32_t kind = -1) {
  font->kind_ = kind;
  std::vector<uint8_t> bytes = WriteBMFontFile(data);
  ASSERT_EQ(font->LoadFromMemory(bytes.data(), bytes.size(), "", false), 1);
}

// Every queued quad's top-left corner and size.
struct Quad {
  float x, y, w, h;
};
// Corner 0 is the top left and corner 3 the bottom right, so their difference is the size. Quads
// come out in chain order, not text order; a caller with several must sort them or look them up by
// position.
std::vector<Quad> Quads(const CDrawList& list) {
  std::vector<Quad> out;
  list.ForEachCommand([&](CDrawCmd* c) {
    if (c->kind == kCmdQuad2D)
      out.push_back({c->quad2d.v[0].x, c->quad2d.v[0].y, c->quad2d.v[3].x - c->quad2d.v[0].x,
                     c->quad2d.v[3].y - c->quad2d.v[0].y});
  });
  return out;
}

// Negative offsets show that the sign survives, and id 0x3042 that ids are wider than a byte.
TEST(BMFontFile, RoundTripsEveryField) {
  BMFontFileData f = SmallFont({Rec('A', 9, 12, 10, -1, 4), Rec(0x3042, 15, 16, 18, 1, -2)});
  f.padding[0] = 3;
  f.spacing[1] = 2;
  f.channels[0] = 4;
  f.pages.push_back("test_1.png");
  f.chars[1].page = 1;
  f.chars[1].channel = 15;
  std::vector<uint8_t> bytes = WriteBMFontFile(f);
  BMFontFileData g;
  ASSERT_TRUE(ParseBMFontFile(bytes.data(), bytes.size(), &g));
  EXPECT_EQ(g.font_name, "test");
  EXPECT_EQ(g.line_height, 20);
  EXPECT_EQ(g.base, 16);
  EXPECT_EQ(g.padding[0], 3);
  EXPECT_EQ(g.spacing[1], 2);
  EXPECT_EQ(g.channels[0], 4);
  ASSERT_EQ(g.pages.size(), 2u);
  EXPECT_EQ(g.pages[1], "test_1.png");
  ASSERT_EQ(g.chars.size(), 2u);
  EXPECT_EQ(g.chars[0].xoffset, -1);
  EXPECT_EQ(g.chars[1].yoffset, -2);
  EXPECT_EQ(g.chars[1].id, 0x3042u);
  EXPECT_EQ(g.chars[1].page, 1);
  // Writing the parsed data again must give the same bytes, which also covers the fields not
  // compared one by one above.
  EXPECT_EQ(WriteBMFontFile(g), bytes);
}

TEST(BMFontFile, RefusesDamagedImages) {
  const std::vector<uint8_t> good = WriteBMFontFile(SmallFont({Rec('A', 9, 12, 10)}));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Each damage is done to a fresh copy of the good image, so one case never carries the fault of
  // another.
  auto mutate = [&](const char* what, auto f) {
    std::vector<uint8_t> b = good;
    f(b);
    cases.push_back({what, b});
  };
  mutate("wrong magic", [](auto& b) { b[0] = 'X'; });
  mutate("version 2", [](auto& b) { b[3] = 2; });
  // The block's size follows its type byte, low byte first, so these two bytes make it at least
  // 65535.
  mutate("info block longer than the file", [](auto& b) { b[5] = 0xFF; b[6] = 0xFF; });
  mutate("type above 5", [](auto& b) { b[4] = 9; });
  mutate("cut inside the chars block", [](auto& b) { b.resize(b.size() - 30); });
  // The one character record takes 20 bytes and its block header 5, so cutting 25 removes the
  // block whole.
  mutate("no chars block", [&](auto& b) { b.resize(b.size() - 25); });
  mutate("only the magic", [](auto& b) { b.resize(4); });
  for (const Case& c : cases) {
    BMFontFileData out;
    EXPECT_FALSE(ParseBMFontFile(c.bytes.data(), c.bytes.size(), &out)) << c.what;
    // The loader must refuse what the parser refuses, and the font must stay usable afterwards: it
    // reports itself unloaded and measures text as 0.
    CBMFont font;
    EXPECT_EQ(font.LoadFromMemory(c.bytes.data(), c.bytes.size(), "", false), 0) << c.what;
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.GetTextWidth("A"), 0u);
  }
}

TEST(BMFontFile, PageNamesBeyondTheBlockReadEmpty) {
  BMFontFileData f = SmallFont({Rec('A', 9, 12, 10)});
  std::vector<uint8_t> b = WriteBMFontFile(f);
  // Claim three pages where the block holds one name.
  size_t common = 4 + 5 + 14 + f.font_name.size() + 1;
  // The info block ends after 4 + 5 + 14 + 4 + 1 = 28 bytes: magic, block header, fixed fields,
  // then "test" and its zero. The next block has a header of 5, and its page count lies 8 bytes
  // in, so byte 41 is changed. The count is believed, and names the page block cannot supply are
  // left empty.
  b[common + 5 + 8] = 3;
  BMFontFileData g;
  ASSERT_TRUE(ParseBMFontFile(b.data(), b.size(), &g));
  ASSERT_EQ(g.pages.size(), 3u);
  EXPECT_EQ(g.pages[0], "test_0.png");
  EXPECT_EQ(g.pages[2], "");
}

TEST(BMFont, MeasuresAdvancesWithSpacingAfterEveryCharacter) {
  CBMFont font;
  Load(&font, SmallFont({Rec('a', 8, 8, 10), Rec('b', 8, 8, 12)}));
  // (10 + 1) + (12 + 1) = 24. The pixel of spacing is also added after the last character, and the
  // scaled cases below show that it does not scale with the advance.
  EXPECT_EQ(font.GetTextWidth("ab"), 24u);
  EXPECT_EQ(font.GetTextWidth(""), 0u);
  EXPECT_EQ(font.GetTextWidth(nullptr), 0u);
  font.draw_scale_x = 50;  // 5 + 1 + 6 + 1
  EXPECT_EQ(font.GetTextWidth("ab"), 13u);
  font.draw_scale_x = 100;
  EXPECT_EQ(font.GetTextWidthAtScale("ab", 150), 35u);  // 15 + 1 + 18 + 1
  // Measuring at another scale must leave the font's own scale alone, since later measuring and
  // drawing read it.
  EXPECT_EQ(font.draw_scale_x, 100);
  font.draw_scale_x = 33;  // 3.3 + 1 = 4.3 -> 5; 5 + 3.96 + 1 = 9.96 -> 10
  EXPECT_EQ(font.GetTextWidth("ab"), 10u);
}

TEST(BMFont, StoredSizesAreUsedOneLarger) {
  CBMFont font;
  Load(&font, SmallFont({Rec('a', 9, 11, 10), Rec('z', 0, 0, 4)}));
  BMGlyph g{};
  ASSERT_TRUE(font.GetGlyph('a', &g));
  EXPECT_EQ(g.width, 10);
  EXPECT_EQ(g.height, 12);
  ASSERT_TRUE(font.GetGlyph('z', &g));
  // The extra pixel is not added to a stored size of 0, so a blank glyph stays empty instead of
  // becoming 1 by 1.
  EXPECT_EQ(g.width, 0);
  EXPECT_EQ(g.height, 0);
  CDrawList list;
  CDrawList::Create(&list, 4, 64);
  font.DrawText(&list, 100, 50, "a", 0xFFFFFFFF, 1);
  std::vector<Quad> q = Quads(list);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].w, 10);
  EXPECT_EQ(q[0].h, 12);
}

TEST(BMFont, MissingGlyphsDrawAsteriskOrNothing) {
  CBMFont font;
  Load(&font, SmallFont({Rec('a', 8, 8, 10), Rec('*', 6, 6, 7)}));
  EXPECT_EQ(font.GetTextWidth("a?"), 19u);  // 10 + 1 + 7 + 1
  CDrawList list;
  CDrawList::Create(&list, 4, 64);
  // The draw returns the width it advanced, here the asterisk's 7 plus 1 of spacing, the same as
  // measuring would give.
  EXPECT_EQ(font.DrawText(&list, 0, 0, "?", 0xFFFFFFFF, 0), 8);
  std::vector<Quad> q = Quads(list);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].w, 7);  // the asterisk's glyph
  CBMFont bare;
  Load(&bare, SmallFont({Rec('a', 8, 8, 10)}));
  EXPECT_EQ(bare.GetTextWidth("a?"), 12u);  // no glyph: advance 0, spacing still added
}

TEST(BMFont, DrawsEachGlyphAtPenPlusOffsets) {
  CBMFont font;
  Load(&font, SmallFont({Rec('a', 7, 7, 10, 1, 4), Rec('b', 7, 7, 12, -2, 3)}));
  font.vertical_offset = -3;
  CDrawList list;
  CDrawList::Create(&list, 4, 64);
  EXPECT_EQ(font.DrawText(&list, 100, 50, "ab", 0xFFFFFFFF, 0), 24);
  std::vector<Quad> q = Quads(list);
  ASSERT_EQ(q.size(), 2u);
  // The last queued is drawn first: walk order is reversed in the chain.
  std::map<float, float> ys;
  // Keyed by x, so the checks do not depend on the order of the chain.
  for (const Quad& d : q) ys[d.x] = d.y;
  ASSERT_EQ(ys.count(101.0f), 1u);
  ASSERT_EQ(ys.count(109.0f), 1u);  // pen 111 (10 + 1), offset -2
  EXPECT_EQ(ys[101.0f], 51.0f);     // 50 + 4 - 3
  EXPECT_EQ(ys[109.0f], 50.0f);
}

TEST(BMFont, DrawTextRightAndCentred) {
  CBMFont font;
  Load(&font, SmallFont({Rec('a', 7, 7, 9)}));  // "aa" measures 20
  CDrawList list;
  CDrawList::Create(&list, 4, 64);
  // Right alignment to 100 starts the text at 100 - 20 = 80, and centring on 200 starts it at 200
  // - 10 = 190. The second letter follows 9 + 1 = 10 further on, which gives the four sorted
  // positions below.
  font.DrawTextRight(&list, 100, 0, "aa", 0xFFFFFFFF, 0);
  font.DrawTextCentered(&list, 200, 0, "aa", 0xFFFFFFFF, 0);
  std::vector<float> xs;
  for (const Quad& d : Quads(list)) xs.push_back(d.x);
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{80, 90, 190, 200}));
}

TEST(BMFont, ScaleProductsChooseTheFilter) {
  struct Case {
    int32_t base, draw;
    uint8_t filter_during;
  };
  // The results fit base * draw / 100 in whole numbers: exactly 100 keeps the caller's filter,
  // anything else draws with 2. So 102 x 99 = 10098 gives 100 and keeps 7, while 101 x 99 = 9999
  // gives 99 and does not.
  const Case cases[] = {{100, 100, 7}, {101, 99, 2}, {100, 101, 2}, {102, 99, 7}, {50, 100, 2}};
  CBMFont font;
  Load(&font, SmallFont({Rec('a', 7, 7, 9)}));
  for (const Case& c : cases) {
    CDrawList list;
    CDrawList::Create(&list, 4, 64);
    font.base_scale_x = font.base_scale_y = c.base;
    font.draw_scale_x = font.draw_scale_y = c.draw;
    // Set again for each case because a draw leaves the shared filter at 1 and does not restore
    // the caller's.
    SetDrawFilter(7);
    font.DrawText(&list, 0, 0, "a", 0xFFFFFFFF, 0);
    uint8_t queued = 0;
    list.ForEachCommand([&](CDrawCmd* cmd) {
      if (cmd->kind == kCmdQuad2D) queued = cmd->quad2d.s.filter;
    });
    EXPECT_EQ(queued, c.filter_during) << c.base << " x " << c.draw;
    EXPECT_EQ(GetDrawFilter(), 1) << "point after every draw";
  }
}

// Kind 3 with a line height of 33 is moved up 5 pixels: the glyph's own offset is 0, so 40 becomes
// 35.
TEST(BMFont, SimplifiedChineseLineHeight33DrawsHigher) {
  CBMFont font;
  Load(&font, SmallFont({Rec('a', 7, 7, 9)}, 33), 3);
  CDrawList list;
  CDrawList::Create(&list, 4, 64);
  font.DrawText(&list, 0, 40, "a", 0xFFFFFFFF, 0);
  std::vector<Quad> q = Quads(list);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].y, 35.0f);
}

// Conversion needs only the kind, so no font is loaded. A double-byte code holds the lead byte in
// its high half: 0x82A0 is the text bytes 82 A0.
TEST(BMFont, CodePageCodesOfEachKind) {
  struct Case {
    int32_t kind;
    uint32_t id, code;
  };
  const Case cases[] = {
      {0, 'A', 'A'},         {0, 0x3042, 0x82A0},  // あ in Shift-JIS
      {0, 0xFF71, 0xB1},                           // half-width ｱ
      {2, 0x4E00, 0xA440},                         // 一 in Big5
      {3, 0x4E00, 0xD2BB},                         // 一 in GBK
      {4, 0xAC00, 0xB0A1},                         // 가
      {5, 0x20AC, 0xA4},                           // € in ISO 8859-15
      {6, 0xE9, 0xE9},       {9, 0x3042, 0x3042},  // other kinds keep the id
  };
  for (const Case& c : cases) {
    CBMFont font;
    font.kind_ = c.kind;
    EXPECT_EQ(font.ConvertCharCode(c.id), c.code) << c.kind << " " << c.id;
  }
}

TEST(BMFont, DoubleByteTextFindsItsGlyph) {
  CBMFont font;
  Load(&font, SmallFont({Rec(0x3042, 15, 15, 16), Rec('e', 7, 7, 8), Rec(0xE9, 7, 7, 9)}), 0);
  // Two bytes make one character, 16 + 1 = 17. The lone lead byte below matches no glyph and this
  // font has no asterisk, so only the spacing of 1 is left.
  EXPECT_EQ(font.GetTextWidth("\x82\xA0"), 17u);
  EXPECT_EQ(font.GetTextWidth("\x82"), 1u) << "a lone lead byte reads nothing past the end";
  CBMFont latin;
  Load(&latin, SmallFont({Rec('e', 7, 7, 8), Rec(0xE9, 7, 7, 9)}), 6);
  // The literal is split because 'e' is a hex digit and would otherwise be read as part of the
  // escape. The width is (9 + 1) + (8 + 1) = 19.
  EXPECT_EQ(latin.GetTextWidth("\xE9" "e"), 19u) << "accented letters stay one byte";
}

// Keys arrive without their angle brackets. LOOP answers with its own bracketed key, the case that
// could expand without end, and null leaves a key as it was written.
class Words : public CReplaceWordListBase {
 public:
  const char* Find(const char* key) override {
    if (std::strcmp(key, "K") == 0) return "bb";
    if (std::strcmp(key, "LOOP") == 0) return "<LOOP>";
    return nullptr;
  }
};

TEST(BMFont, KeysAreReplacedUnlessSuspended) {
  CBMFont font;
  Load(&font, SmallFont({Rec('a', 7, 7, 9), Rec('b', 7, 7, 4), Rec('<', 7, 7, 2), Rec('>', 7, 7, 2),
                         Rec('K', 7, 7, 3), Rec('L', 7, 7, 1), Rec('O', 7, 7, 1), Rec('P', 7, 7, 1)}));
  Words words;
  SetReplaceWordList(&words);
  EXPECT_EQ(font.GetTextWidth("<K>a"), 20u);  // b b a: 5 + 5 + 10
  // An unknown key is measured as plain text. X has no glyph here and there is no asterisk, so it
  // adds only its spacing of 1.
  EXPECT_EQ(font.GetTextWidth("<X>"), 3u + 1u + 3u);
  SetReplaceSuspended(true);
  EXPECT_EQ(font.GetTextWidth("<K>a"), 3u + 4u + 3u + 10u);
  SetReplaceSuspended(false);
  g_ReplaceSwitch = 1;
  EXPECT_EQ(font.GetTextWidth("<K>"), 10u);
  g_ReplaceSwitch = 0;
  // A key whose text is the key itself ends instead of looping for ever.
  EXPECT_GT(font.GetTextWidth("<LOOP>"), 0u);
  // The list is held by pointer and words is a local, so it must be taken out before the test
  // returns.
  SetReplaceWordList(nullptr);
}

TEST(BMFontTable, SharingAndUnloading) {
  UnloadAllBMFonts();
  // A file that cannot be read still leaves an unloaded font object in the slot, which the tests
  // below rely on to get a font they can fill.
  LoadBMFont("missing/none.fnt", 0, 4, 4);
  ASSERT_NE(GetBMFont(4), nullptr);
  EXPECT_FALSE(GetBMFont(4)->IsLoaded());
  ShareBMFont(0, 4);
  EXPECT_EQ(GetBMFont(0), GetBMFont(4));
  UnloadBMFont(0);  // the alias only empties
  EXPECT_EQ(GetBMFont(0), nullptr);
  ASSERT_NE(GetBMFont(4), nullptr);
  ShareBMFont(1, 4);
  UnloadBMFont(4);  // the owner goes, and no slot keeps pointing at it
  EXPECT_EQ(GetBMFont(1), nullptr);
  // The last argument is -1 here instead of the slot's own number, and that makes the font
  // unowned.
  LoadBMFont("missing/none.fnt", 0, 5, -1);
  ShareBMFont(2, 5);
  EXPECT_EQ(GetBMFont(2), nullptr) << "an unowned font is never shared";
  DefaultFontSlot = 5;
  // Slot -1 stands for whichever slot DefaultFontSlot names.
  EXPECT_EQ(GetBMFont(-1), GetBMFont(5));
  DefaultFontSlot = 0;
  EXPECT_EQ(GetBMFont(128), nullptr);
  EXPECT_EQ(LoadBMFont("x", 0, 200, 200), 0);
  UnloadAllBMFonts();
  for (int i = 0; i < kBMFontSlots; ++i) EXPECT_EQ(GetBMFont(i), nullptr);
}

TEST(BMFontTable, FitLineHeight) {
  UnloadAllBMFonts();
  // Tall glyphs at top 3 outvote the one at top 0.
  BMFontFileData data = SmallFont({Rec('a', 17, 17, 9, 0, 3), Rec('b', 17, 17, 9, 0, 3), Rec('c', 17, 17, 9, 0, 0)});
  LoadBMFont("none", 0, 3, 3);
  Load(GetBMFont(3), data, 0);
  // Two glyphs start at 3 and one at 0, so the fit takes 3 as the usual top and shifts the font up
  // by it.
  FitBMFontLineHeight(3, 16);
  EXPECT_EQ(GetBMFont(3)->line_height, 16);
  EXPECT_EQ(GetBMFont(3)->vertical_offset, -3);
  GetBMFont(3)->kind_ = 5;
  FitBMFontLineHeight(3, 16);
  EXPECT_EQ(GetBMFont(3)->vertical_offset, 0) << "Latin fonts are not shifted";
  // A line height of 120 is left as it is: the fit neither lowers it to 16 nor shifts the glyphs.
  Load(GetBMFont(3), SmallFont({Rec('a', 7, 7, 9)}, 120), 0);
  FitBMFontLineHeight(3, 16);
  EXPECT_EQ(GetBMFont(3)->line_height, 120);
  EXPECT_EQ(GetBMFont(3)->vertical_offset, 0);
  UnloadAllBMFonts();
}

TEST(BMFontTable, DefaultFontYOffset) {
  UnloadAllBMFonts();
  LoadBMFont("none", 0, 0, 0);
  SetDefaultFontYOffset(4);
  // The offset reads back with its sign turned: 4 set gives -4. Slot 0 must hold a font, though
  // not a loaded one.
  EXPECT_EQ(GetDefaultFontYOffset(), -4);
  UnloadAllBMFonts();
}

// A lead byte takes the next byte with it, so a wrong answer would swallow a letter or split a
// character. The same 0x81 leads in kinds 0 and 3 but not in 5 and 9.
TEST(BMFont, LeadBytesOfTheFontKinds) {
  struct Case {
    int32_t kind;
    uint8_t byte;
    bool lead;
  };
  const Case cases[] = {{0, 0x81, true}, {0, 0xA0, false}, {1, 0xFE, true},  {2, 0xA1, true}, {2, 0xC7, false},
                        {3, 0x81, true}, {4, 0xFE, true},  {5, 0x81, false}, {8, 0xE0, false}, {9, 0x81, false}};
  for (const Case& c : cases) EXPECT_EQ(IsLeadByte(c.byte, c.kind), c.lead) << c.kind << " " << int(c.byte);
}

}  // namespace
}  // namespace gfx
