// The markup of texts rendered into textures, walked without a device: the
// pens measure, and the layout's record of placed glyphs says where each
// glyph and image cell would be drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/font_ex_image.h"
#include "gfx/font_texture.h"

namespace gfx {
namespace {

// Every ASCII glyph advances 9 (10 with the spacing); line height 16, so a
// pen of size 16 draws at scale 100. Kind 0 adds あ (advance 19).
void LoadTestFont(int32_t slot, int32_t kind) {
  BMFontFileData f;
  f.line_height = 16;
  f.pages = {"p.png"};
  for (uint32_t c = 32; c < 127; ++c) {
    BMFontCharRecord r;
    r.id = c;
    r.width = 7;
    r.height = 12;
    r.xadvance = 9;
    f.chars.push_back(r);
  }
  // The font is keyed by Unicode while the test strings are Shift-JIS, so this glyph is reached
  // through the bytes 0x82 0xA0.
  BMFontCharRecord a;
  a.id = 0x3042;
  a.width = 15;
  a.height = 15;
  a.xadvance = 19;
  f.chars.push_back(a);
  BMFontCharRecord dash = a;
  dash.id = 0x2015;  // the full-width dash of Shift-JIS 0x815C
  f.chars.push_back(dash);
  std::vector<uint8_t> bytes = WriteBMFontFile(f);
  // Slots are shared between tests, so the old font goes first. LoadBMFont must then fill the slot
  // before GetBMFont's result is used; the glyphs themselves come from the bytes built above.
  UnloadBMFont(slot);
  LoadBMFont("none", kind, slot, slot);
  ASSERT_EQ(GetBMFont(slot)->LoadFromMemory(bytes.data(), bytes.size(), "", false), 1);
}

// The renderers belong to the test bodies and the fixture keeps only a pointer to the last one
// watched, so drawn() and Codes() may be called only while that renderer is alive.
class MarkupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadTestFont(0, 0);
    LoadTestFont(1, 6);
  }
  void TearDown() override { UnloadAllBMFonts(); }
  // A renderer on slot (kind 0 in slot 0, Latin kind 6 in slot 1), whose
  // layout the case then reads.
  void Prepare(CD3DXFontManageEx* r, int32_t slot = 0) {
    Watch(r);
    // A dry run lets LayoutText place glyphs without a device. The texture size still counts,
    // because ruby is kept inside it.
    r->SetDryRun(true);
    r->SetTextureSize(256, 128);
    r->main_pen.slot = slot;
    r->main_pen.size = 16;
    r->ruby_pen.slot = slot;
    r->ruby_pen.size = 16;
    // The emphasis pen gets no size here; the markup that starts the emphasis decides it.
    r->emphasis_pen.slot = slot;
  }
  void Watch(const CD3DXFontManage* r) { watched_ = r; }
  // What the watched renderer's layout drew, in order.
  const std::vector<PlacedGlyph>& drawn() const {
    // The function returns a reference, so the empty list has to outlive the call.
    static const std::vector<PlacedGlyph> kNone;
    return watched_ != nullptr ? watched_->PlacedGlyphs() : kNone;
  }
  std::string Codes() const {
    std::string s;
    // Codes of 128 and above all become '#', the same as a real '#', so cases that care also check
    // the code itself.
    for (const PlacedGlyph& d : drawn()) s += d.code < 128 ? static_cast<char>(d.code) : '#';
    return s;
  }
  const CD3DXFontManage* watched_ = nullptr;
};

TEST_F(MarkupTest, EscapesTagsAndHiddenText) {
  struct Case {
    const char* text;
    const char* drawn;
    const char* plain;
  };
  // Each doubled backslash is a single one in the text. A WARNING hides its text from both results
  // up to its end tag or the end of the string. COLOR tags vanish from the plain text, while ruby
  // and emphasis tags stay in it as written. An opened ruby draws nothing until RUBY_D, and an
  // unknown escape loses only its backslash.
  const Case cases[] = {
      {"ab", "ab", "ab"},
      {"a\\nb", "ab", "a\nb"},
      {"a\\@WARNING@xyz\\@WARNING_END@b", "ab", "ab"},
      {"a\\@WARNING@never ends", "a", "a"},
      {"a\\@WARNING_END@b", "ab", "ab"},
      {"\\@FOO@x", "@FOO@x", "@FOO@x"},
      {"\\@RUBY_E@ab>c", "c", "\\@RUBY_E@ab>c"},
      {"\\@RUBY_S@ab>c", "", "\\@RUBY_S@ab>c"},
      {"\\@TXE_E@>a", "a", "\\@TXE_E@>a"},
      {"$\\x", "\\x", "$\\x"},
      {"a$", "a$", "a$"},
      {"\\qz", "qz", "qz"},
      {"\\'x", "'x", "'x"},
      {"end\\", "end", "end"},
      {"\\@COLOR@<1,2,3,4>ok", "ok", "ok"},
      {"\\@COLOR@ no list>ok", "ok", "ok"},
  };
  for (const Case& c : cases) {
    // Each row gets a new renderer, so a tag left open in one row cannot affect the next.
    CD3DXFontManageEx r;
    Prepare(&r);
    r.LayoutText(0, 20, c.text, 0xFFFFFFFF, 0);
    EXPECT_EQ(Codes(), c.drawn) << c.text;
    EXPECT_EQ(r.PlainText(), c.plain) << c.text;
  }
}

TEST_F(MarkupTest, ColourTagChangesColourMidLine) {
  CD3DXFontManageEx r;
  Prepare(&r);
  // The list is red, green, blue, alpha but the colour is packed with alpha on top: 255,0,0,128
  // becomes 0x80FF0000. The tags take no width, so b and c stand at 10 and 20.
  r.LayoutText(0, 20, "a\\@COLOR@<255,0,0,128>b\\@COLOR@<0,0,255,255>c", 0xFFFFFFFF, 0);
  ASSERT_EQ(drawn().size(), 3u);
  EXPECT_EQ(drawn()[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(drawn()[1].colour, 0x80FF0000u);
  EXPECT_EQ(drawn()[2].colour, 0xFF0000FFu);
  EXPECT_EQ(drawn()[1].x, 10);
  EXPECT_EQ(drawn()[2].x, 20);
}

TEST_F(MarkupTest, LineFeedReturnsToTheLineStartOnePenLower) {
  CD3DXFontManageEx r;
  Prepare(&r);
  // The new line starts at the given x, 30, and at 20 + 16 = 36. The widest extent is a width, 3 *
  // 10 = 30, while rightmost_x is a position, 30 + 30 = 60.
  r.LayoutText(30, 20, "abc\\nd", 0xFFFFFFFF, 0);
  ASSERT_EQ(drawn().size(), 4u);
  EXPECT_EQ(drawn()[3].x, 30);
  EXPECT_EQ(drawn()[3].y, 36);
  EXPECT_EQ(r.widest_extent, 30);
  EXPECT_EQ(r.rightmost_x, 60);
}

TEST_F(MarkupTest, CentringAHundredPixelTextIn1280StartsAt590) {
  CD3DXFontManageEx r;
  Prepare(&r);
  r.SetTextureSize(1280, 64);
  // The ten glyphs are 100 wide, so the line starts at (1280 - 100) / 2 = 590.
  r.LayoutText(1280, 0, "0123456789", 0xFFFFFFFF, 1);
  ASSERT_EQ(drawn().size(), 10u);
  EXPECT_EQ(drawn()[0].x, 590);
  EXPECT_EQ(r.rightmost_x, 690);
  EXPECT_EQ(r.widest_extent, 100);
}

TEST_F(MarkupTest, LayoutBeforeBeginRenderDrawsNothing) {
  // Neither a render nor a dry run has been started here, so the layout returns 0 and records
  // nothing.
  CD3DXFontManageEx r;
  Watch(&r);
  r.main_pen.slot = 0;
  r.main_pen.size = 16;
  EXPECT_EQ(r.LayoutText(0, 0, "abc", 0xFFFFFFFF, 0), 0);
  EXPECT_TRUE(drawn().empty());
}

TEST_F(MarkupTest, RubyOverABaseTwiceAsWideIsSpread) {
  CD3DXFontManageEx r;
  Prepare(&r);
  // The tags give the ruby first and its base second, and RUBY_D closes the pair. The base is
  // recorded first, so the ruby glyphs are entries 6 to 8.
  r.LayoutText(10, 40, "\\@RUBY_S@<>xyz\\@RUBY_E@<>abcdef\\@RUBY_D@<>g", 0xFFFFFFFF, 0);
  ASSERT_EQ(Codes(), "abcdefxyzg");
  // Base 60 wide from x 10, three ruby glyphs of 10: each centred in 20.
  EXPECT_EQ(drawn()[6].x, 15);
  EXPECT_EQ(drawn()[7].x, 35);
  EXPECT_EQ(drawn()[8].x, 55);
  EXPECT_EQ(drawn()[6].y, 24);  // base y - ruby size
  EXPECT_EQ(drawn()[9].x, 70);
}

TEST_F(MarkupTest, RubyShiftedByItsOffsets) {
  CD3DXFontManageEx r;
  Prepare(&r);
  // The two offsets are added to the centred place of the case above: 15 + 3 = 18 and 24 - 2 = 22.
  r.LayoutText(10, 40, "\\@RUBY_S@<3,-2>xyz\\@RUBY_E@<>abcdef\\@RUBY_D@<>", 0xFFFFFFFF, 0);
  ASSERT_EQ(Codes(), "abcdefxyz");
  EXPECT_EQ(drawn()[6].x, 18);
  EXPECT_EQ(drawn()[6].y, 22);
}

TEST_F(MarkupTest, WideRubyStaysInsideTheLineAndTheTexture) {
  struct Case {
    int32_t x, y;
    const char* draw_args;
    int32_t first_x, first_y;
  };
  const Case cases[] = {
      {0, 40, "<>", 0, 24},        // centred would start at -15: the line start
      {240, 40, "<>", 216, 24},    // centred 225 + 40 passes 256: pulled back
      {100, 40, "<1,2>", 101, 24}, // mode 1 moves right by 2 half sizes: 85 + 16
      {100, 10, "<2>", 100, 0},    // never left of the line start; y at least 0
      {100, 130, "<>", 100, 112},  // never below the texture's bottom
  };
  for (const Case& c : cases) {
    CD3DXFontManageEx r;
    Prepare(&r);
    // The ruby is 40 wide over a base of 10, so centring starts it at x + (10 - 40) / 2, which is
    // 85 for x 100. The limits in the table are applied to that value.
    std::string text = std::string("\\@RUBY_S@<>wxyz\\@RUBY_E@<>a\\@RUBY_D@") + c.draw_args;
    r.LayoutText(c.x, c.y, text.c_str(), 0xFFFFFFFF, 0);
    ASSERT_EQ(Codes(), "awxyz") << c.draw_args;
    EXPECT_EQ(drawn()[1].x, c.first_x) << c.x << " " << c.draw_args;
    EXPECT_EQ(drawn()[1].y, c.first_y) << c.x << " " << c.draw_args;
    // A ruby wider than its base is not spread: the fourth glyph is three plain advances after the
    // first.
    EXPECT_EQ(drawn()[4].x, c.first_x + 30);
  }
}

// In this form the base comes before the ruby, the reverse of the tags. The literal is split
// before b because a hex escape takes in every hex digit that follows it.
TEST_F(MarkupTest, SymbolRubyWithTheBaseFirst) {
  CD3DXFontManageEx r;
  Prepare(&r);
  // 《あ＜x＞ in Shift-JIS.
  r.LayoutText(10, 40, "\x81\x73\x82\xA0\x81\x83x\x81\x84" "b", 0xFFFFFFFF, 0);
  ASSERT_EQ(Codes(), "#xb");
  EXPECT_EQ(drawn()[1].x, 10 + (20 - 10) / 2);
  EXPECT_EQ(drawn()[2].x, 30);
  EXPECT_EQ(r.PlainText(), "\x81\x73\x82\xA0\x81\x83x\x81\x84" "b");
}

TEST_F(MarkupTest, SymbolsOutsideTheirPairDrawAsGlyphs) {
  CD3DXFontManageEx r;
  Prepare(&r);
  // The test font has no glyph for either sign, yet the layout records both, with their Shift-JIS
  // codes.
  r.LayoutText(0, 40, "\x81\x84\x81\x9C" "a", 0xFFFFFFFF, 0);  // ＞ alone, ● without ＜
  EXPECT_EQ(Codes(), "##a");
  EXPECT_EQ(drawn()[0].code, 0x8184u);
  EXPECT_EQ(drawn()[1].code, 0x819Cu);
}

TEST_F(MarkupTest, LatinSymbolSequences) {
  CD3DXFontManageEx r;
  Prepare(&r, 1);
  // Here 1 opens the base, 3 the ruby and 4 closes the pair. The base ab is 20 wide, so x starts
  // at (20 - 10) / 2 = 5.
  r.LayoutText(0, 40, "#>1ab#>3x#>4c", 0xFFFFFFFF, 0);
  ASSERT_EQ(Codes(), "abxc");
  EXPECT_EQ(drawn()[2].x, 5);  // centred in the first of one step of 20
  EXPECT_EQ(r.PlainText(), "#>1ab#>3x#>4c");
}

TEST_F(MarkupTest, EmphasisMarksEveryGlyphButSpaces) {
  CD3DXFontManageEx r;
  Prepare(&r);
  // Each mark is recorded straight after its glyph, and the space gets none. The mark is 16 wide
  // over an advance of 10, so it starts at 20 - 3 = 17; its y is 30.
  r.LayoutText(20, 40, "\\@TXE_S@<1,\"*\">a b\\@TXE_E@<>c", 0xFFFFFFFF, 0);
  ASSERT_EQ(Codes(), "a* b*c");
  // Type 1: the main pen's size, 40 % of it above the glyph's top.
  EXPECT_EQ(drawn()[1].x, 20 + (10 - 16) / 2);
  EXPECT_EQ(drawn()[1].y, 40 + 6 - 16);
  EXPECT_EQ(drawn()[1].size, 16);
}

TEST_F(MarkupTest, EmphasisStartNeedsMoreThanTheType) {
  // A type alone, no number at all, or a second value without quotes leaves emphasis off. The tag
  // is still swallowed up to its closing sign, so only ab is drawn.
  const char* const texts[] = {"\\@TXE_S@<1>ab", "\\@TXE_S@ab>ab", "\\@TXE_S@<3,12>ab"};
  for (const char* t : texts) {
    CD3DXFontManageEx r;
    Prepare(&r);
    r.LayoutText(0, 40, t, 0xFFFFFFFF, 0);
    EXPECT_EQ(Codes(), "ab") << t;
    EXPECT_FALSE(r.emphasis) << t;
  }
}

TEST_F(MarkupTest, SymbolEmphasisUsesTheFilledCircle) {
  CD3DXFontManageEx r;
  Prepare(&r);
  // The symbol form carries no arguments, so the mark's size and offset come from these fields: 40
  // + 3 - 8 = 35.
  r.emphasis_desc_height = 8;
  r.emphasis_position = 3;
  r.LayoutText(0, 40, "\x81\x9C\x81\x83" "a\x81\x84" "b", 0xFFFFFFFF, 0);
  ASSERT_EQ(Codes(), "a#b");
  EXPECT_EQ(drawn()[1].code, 0x819Cu);
  EXPECT_EQ(drawn()[1].size, 8);
  EXPECT_EQ(drawn()[1].y, 40 + 3 - 8);
}

TEST_F(MarkupTest, ImageCellsAndGlyphImagesAdvanceByThePenSize) {
  // The renderer is given this object's address; declared first, it is destroyed after the
  // renderer.
  CD3DXFontManageCgImageFontData cg;
  CD3DXFontManageEx r;
  Prepare(&r);
  r.SetCgImageFont(&cg);
  r.LayoutText(0, 40, "\\@CG_IMAGE@<0,5>a\\@CG_IMAGE@<1,5>b", 0xFFFFFFFF, 0);
  ASSERT_EQ(drawn().size(), 3u);
  EXPECT_EQ(drawn()[0].code, kImageCellCode);
  EXPECT_EQ(drawn()[1].x, 16);
  EXPECT_EQ(drawn()[2].x, 26) << "a first number other than 0 draws no cell";
  EXPECT_EQ(r.PlainText(), "\\@CG_IMAGE@<0,5>a\\@CG_IMAGE@<1,5>b");

  // The image set is shared by all renderers, so the case removes it first instead of relying on
  // what ran before, and removes it again at the end.
  UninstallFontExImageSet();
  CD3DXFontManageEx plain;
  Prepare(&plain);
  // The escape takes exactly three digits, so the a behind them is ordinary text.
  plain.LayoutText(0, 40, "\\sf003a", 0xFFFFFFFF, 0);
  ASSERT_EQ(Codes(), "a");
  EXPECT_EQ(drawn()[0].x, 0) << "without the set nothing is drawn";

  InstallFontExImageSet();
  CD3DXFontManageEx with_set;
  Prepare(&with_set);
  with_set.LayoutText(0, 40, "\\sf003a\\sf1", 0xFFFFFFFF, 0);
  // Only a lower bound is checked, since the second escape has one digit instead of three and its
  // result is left open.
  ASSERT_GE(drawn().size(), 2u);
  EXPECT_EQ(drawn()[0].code, kImageCellCode);
  EXPECT_EQ(drawn()[1].x, 16);
  EXPECT_EQ(with_set.PlainText().substr(0, 7), "\\sf003a");
  UninstallFontExImageSet();
}

TEST_F(MarkupTest, DashEscapeDrawsTheFullWidthDash) {
  CD3DXFontManageEx r;
  Prepare(&r);
  // The four characters of the escape become one glyph, found in the font under 0x2015. It
  // advances 20, so b lands at 10 + 20 = 30.
  r.LayoutText(0, 40, "a\\'-'b", 0xFFFFFFFF, 0);
  ASSERT_EQ(drawn().size(), 3u);
  EXPECT_EQ(drawn()[1].code, 0x815Cu);
  EXPECT_EQ(drawn()[2].x, 30);
}

TEST_F(MarkupTest, MeasureTextSkipsMarkup) {
  CFontPen pen;
  pen.slot = 0;
  pen.size = 16;
  struct Case {
    const char* text;
    int32_t width;
  };
  // A text with a line feed measures 20, one line's width, not the 40 of both lines together. A
  // tag that never closes adds nothing, and an unknown escape counts the letter after it.
  const Case cases[] = {{"abc", 30}, {"ab\\ncd", 20}, {"a\\@COLOR@<1,2,3,4>b", 20}, {"a\\@x", 10}, {"a\\qb", 20},
                        {"\x82\xA0", 20}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(pen.MeasureText(c.text), c.width) << c.text;
}

TEST_F(MarkupTest, TheBaseRendererKnowsOnlyEscapesAndColour) {
  CD3DXFontManage r;
  Watch(&r);
  r.SetDryRun(true);
  r.main_pen.slot = 0;
  r.main_pen.size = 16;
  // The ruby tag is plain text to this class and loses only its backslash. The dollar sign does
  // not protect the escape after it either, so it is drawn and the backslash is dropped.
  r.LayoutText(0, 20, "\\@RUBY_S@<>x$\\y\\nz", 0xFFFFFFFF, 0);
  EXPECT_EQ(Codes(), "@RUBY_S@<>x$yz");
  // Five bytes hold four characters and the terminator. The return value counts what was copied,
  // while GetPlainTextLength reports the whole text.
  char small[5];
  EXPECT_EQ(r.GetPlainText(small, sizeof small), 4u);
  EXPECT_STREQ(small, "@RUB");
  EXPECT_EQ(r.GetPlainTextLength(), r.PlainText().size());
}

TEST_F(MarkupTest, RubyAndBaseKeepTheirFirstSixtyFourGlyphs) {
  CD3DXFontManageEx r;
  Prepare(&r);
  // Seventy glyphs of 10 need 700 pixels, so the usual 256 would bring the texture's edge into the
  // result.
  r.SetTextureSize(4096, 128);
  std::string ruby(70, 'r'), base(70, 'b');
  r.LayoutText(0, 40, ("\\@RUBY_S@<>" + ruby + "\\@RUBY_E@<>" + base + "\\@RUBY_D@<>").c_str(), 0xFFFFFFFF, 0);
  EXPECT_EQ(r.ruby_count, 64);
  EXPECT_EQ(r.base_count, 64);
  int rubies = 0;
  for (const PlacedGlyph& d : drawn()) rubies += d.code == 'r';
  EXPECT_EQ(rubies, 64);
}

TEST_F(MarkupTest, LatinEscapeSymbolTakesTheNextTwoBytes) {
  CD3DXFontManageEx r;
  Prepare(&r, 1);
  // The two bytes are joined into one code, 0x61 and 0x62 giving 0x6162, and the text goes on at
  // c.
  r.LayoutText(0, 40, "#>0abc", 0xFFFFFFFF, 0);
  ASSERT_EQ(drawn().size(), 2u);
  EXPECT_EQ(drawn()[0].code, ('a' << 8) | 'b');
  EXPECT_EQ(drawn()[1].code, static_cast<uint32_t>('c'));
  CD3DXFontManageEx end;
  Prepare(&end, 1);
  end.LayoutText(0, 40, "#>0a", 0xFFFFFFFF, 0);
  EXPECT_EQ(Codes(), "#>0a") << "with too few bytes behind it the sequence is plain text";
}

TEST(TextTokenizer, ReadsArgumentLists) {
  CTextTokenizer t;
  int32_t v = -1;
  // True means a comma was passed and another argument follows. At the closing sign the value is
  // still stored, but the result is false and the cursor stays on the sign.
  t.Init(0, "12,5>");
  EXPECT_TRUE(t.GetInt(&v, true));
  EXPECT_EQ(v, 12);
  EXPECT_FALSE(t.GetInt(&v, true));
  EXPECT_EQ(v, 5);
  EXPECT_EQ(*t.Cursor(), '>');
  t.Init(0, "12>");
  EXPECT_FALSE(t.GetInt(&v, true));
  EXPECT_EQ(v, 12);
  // A space inside a number is skipped, so its digits join to 12.
  t.Init(0, "1 2,");
  t.GetInt(&v, false);
  EXPECT_EQ(v, 12);
  // With false as the second argument, an empty list yields 0 and still returns true.
  t.Init(0, ">");
  EXPECT_TRUE(t.GetInt(&v, false));
  EXPECT_EQ(v, 0);
  char buf[8];
  int32_t len = -1;
  // The length counts bytes, not characters: two letters and one two-byte character make 4.
  t.Init(0, " \"ab\x82\xA0\",x>");
  EXPECT_TRUE(t.GetQuotedString(buf, sizeof buf, true, &len));
  EXPECT_STREQ(buf, "ab\x82\xA0");
  EXPECT_EQ(len, 4);
  t.Init(0, "\"abcdefghijk\">");
  t.GetQuotedString(buf, sizeof buf, false, &len);
  EXPECT_STREQ(buf, "abcdefg") << "cut to the buffer";
  // Without an opening quote the buffer is emptied, so the text of the previous call does not
  // remain.
  t.Init(0, "x>");
  t.GetQuotedString(buf, sizeof buf, false, &len);
  EXPECT_STREQ(buf, "");
  // The space before the dash is trimmed, and the cursor stops on the dash itself.
  t.Init(0, "ab - c");
  t.ReadUntilDash(buf, sizeof buf);
  EXPECT_STREQ(buf, "ab");
  EXPECT_TRUE(t.IsDash());
  t.Init(0, "abc");
  EXPECT_EQ(t.NextTagArg(), -1);
  // A failed search leaves the cursor at the end of the text, so Init is needed before anything
  // else can be read.
  t.Init(0, "abc");
  EXPECT_FALSE(t.SkipTo('x'));
  EXPECT_EQ(*t.Cursor(), 0);
  // The cursor ends behind the first closing sign, not on it and not at the last one.
  t.Init(0, "a>b>");
  EXPECT_TRUE(t.SkipToTagEnd());
  EXPECT_EQ(*t.Cursor(), 'b');
  t.Init(0, "xxENDyy");
  EXPECT_TRUE(t.SkipPast("END"));
  EXPECT_EQ(*t.Cursor(), 'y');
  EXPECT_EQ(t.PeekAt(1), 'y');
  EXPECT_EQ(t.PeekAt(5), 0) << "nothing past the end";
  struct Break {
    const char* text;
    int32_t length;
  };
  // A carriage return with its line feed is one break of two bytes; either one alone is a break of
  // one.
  for (const Break& b : {Break{"\r\nx", 2}, Break{"\nx", 1}, Break{"\rx", 1}, Break{"x", 0}, Break{"", 0}}) {
    t.Init(0, b.text);
    EXPECT_EQ(t.LineBreakLength(), b.length);
  }
  t.Init(0, "");
  EXPECT_EQ(t.CharClass('\n'), 1);
  EXPECT_EQ(t.CharClass(0x82), 3);
  EXPECT_EQ(t.CharClass('a'), 2);
  // With 9 in place of 0, the byte 0x82 no longer counts as the first half of a Shift-JIS pair and
  // is classed like a letter.
  t.Init(9, "");
  EXPECT_EQ(t.CharClass(0x82), 2);
}

}  // namespace
}  // namespace gfx
