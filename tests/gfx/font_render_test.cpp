// Text through every path on a headless device: fonts generated from the
// installed free fonts, a line of Latin and a line of Japanese drawn straight
// to the screen, rendered into a texture and into a message texture, each
// compared with the glyph pictures of the font pages (the reference images).
// Message-texture reveal, glyph-image lookups and the grid fonts as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fontgen.h"
#include "core/settings.h"
#include "gfx/bmfont.h"
#include "gfx/font_ex_image.h"
#include "gfx/font_texture.h"
#include "gfx/image_codec.h"
#include "gfx/message_texture.h"
#include "gfx/sys_font.h"
#include "support/gfx_fixture.h"

using namespace core;

namespace gfx {
namespace {

// The case's own files, under a temporary data root the game-file layer
// reads them from.
std::unique_ptr<TempDataRoot>& Root() {
  // A function-local static that stays empty until SetUp puts a root into it. TearDown resets it
  // again, so each test of the fixture works on a root of its own.
  static std::unique_ptr<TempDataRoot> root;
  return root;
}
// Needs the root that SetUp makes, so it and MakeFont, which calls it, can run only inside a
// FontRenderTest.
void PutFile(const std::string& path, const std::vector<uint8_t>& bytes) { Root()->Put(path, bytes); }

// The latin line and the Japanese line, as game text of kind 0 (Shift-JIS).
const char kLatin[] = "Fight! Ready?";
// Six characters of two bytes each. The first pair, 0x93 0xFA, is looked up as the single code
// 0x93FA.
const char kJapanese[] = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8e\x9a";  // 日本語の文字

// The font comes in two forms that must stay together: the serialized file is what the code under
// test loads, while the decoded pages are the reference that GlyphMatch reads.
struct Generated {
  fontgen::GeneratedFont font;
  std::vector<uint8_t> file;
};

// One font of the test's characters from a fontconfig pattern, its pages put
// where the texture loader finds them.
Generated MakeFont(const std::string& pattern, const std::string& name) {
  fontgen::FontRequest r;
  r.pattern = pattern;
  r.pixel_size = 24;
  r.page_size = 256;
  r.name = name;
  // Printable ASCII plus the six characters of the Japanese line. A test that draws any other
  // character has to add it here first, or GlyphMatch reports its code as missing.
  fontgen::AppendRange(0x20, 0x7E, &r.code_points);
  fontgen::AppendUtf8CodePoints("日本語の文字", &r.code_points);
  Generated g;
  std::string error;
  // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(fontgen::GenerateFont(r, &g.font, &error)) << error;
  // The pages go under "fonts/", the same prefix that LoadInto hands to LoadFromMemory. The two
  // must stay equal, or the page names in the font file lead nowhere.
  for (size_t i = 0; i < g.font.pages.size(); ++i)
    PutFile("fonts/" + g.font.file.pages[i], EncodePng(g.font.pages[i].width, g.font.pages[i].height, g.font.pages[i].pixels.data()));
  g.file = WriteBMFontFile(g.font.file);
  return g;
}

class FontRenderTest : public GfxDeviceTest {
 protected:
  // The device comes first, since the fonts and textures that the tests make later depend on it.
  // The root follows, ready for the first MakeFont.
  void SetUp() override {
    GfxDeviceTest::SetUp();
    Root() = std::make_unique<TempDataRoot>();
    CreateTextDrawList();
  }
  // Undoes SetUp in reverse: the fonts and the text list go while the device still exists, because
  // the base class releases the device last.
  void TearDown() override {
    UnloadAllBMFonts();
    ReleaseTextDrawList();
    Root().reset();
    GfxDeviceTest::TearDown();
  }
  // Loads a generated font into a slot as code-page kind 0.
  void LoadInto(int32_t slot, const Generated& g) {
    // The slot is emptied and set up anew, so GetBMFont(slot) gives an object that LoadFromMemory
    // can fill. The font description comes straight from memory; only its pages are files under
    // the root.
    UnloadBMFont(slot);
    LoadBMFont("none", 0, slot, slot);
    ASSERT_EQ(GetBMFont(slot)->LoadFromMemory(g.file.data(), g.file.size(), "fonts/", true), 1);
  }
  // How much of every glyph's picture appears where the font would draw the
  // text at (x, y): the share of glyph pixels whose alpha matches within 3,
  // at the best shift of at most one pixel.
  static double GlyphMatch(const std::vector<uint32_t>& px, int32_t stride, CBMFont* font, const Generated& g,
                           int32_t x, int32_t y, const char* text, bool alpha_in_red) {
    int64_t total = 0, matched = 0;
    // The pen repeats the advance arithmetic expected of the font, glyph by glyph. An error in
    // spacing therefore shows up as a poor match of the glyphs after it.
    float pen = static_cast<float>(x);
    for (const char* p = text; *p;) {
      uint8_t b = static_cast<uint8_t>(*p);
      uint32_t code = b;
      int step = 1;
      // A lead byte and its follower form one code: 0x93 and 0xFA give 147 x 256 + 250 = 37882.
      // The test of p[1] keeps a lead byte at the very end of the text from stepping over the
      // terminator.
      if (IsLeadByte(b, font->kind_) && p[1]) {
        code = b * 256u + static_cast<uint8_t>(p[1]);
        step = 2;
      }
      BMGlyph gl{};
      EXPECT_TRUE(font->GetGlyph(code, &gl)) << code;
      int32_t ox = 0, oy = 0;
      font->GlyphDrawOffset(gl, &ox, &oy);
      const DecodedImage& page = g.font.pages[gl.page];
      int64_t best = 0, count = 0;
      // Nine shifts are tried and the best one counts, so a glyph placed one pixel off still
      // matches. Each glyph finds its own shift.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int64_t ok = 0;
          // The count starts again for every shift, and the total takes that of the last one. It
          // is the same for all nine as long as the glyph keeps clear of the left, right and top
          // edges.
          count = 0;
          // The last row and column of the glyph's rectangle are left out. An empty glyph such as
          // a space thus adds nothing to either sum, yet still moves the pen below.
          for (int32_t j = 0; j < gl.height - 1; ++j)
            for (int32_t i = 0; i < gl.width - 1; ++i) {
              uint32_t texel = page.pixels[static_cast<size_t>(gl.y + j) * page.width + static_cast<size_t>(gl.x + i)];
              int32_t sx = static_cast<int32_t>(pen) + ox + i + dx, sy = y + oy + font->vertical_offset + j + dy;
              if (sx < 0 || sy < 0 || sx >= stride) continue;
              uint32_t got = px[static_cast<size_t>(sy) * static_cast<size_t>(stride) + static_cast<size_t>(sx)];
              int32_t want = static_cast<int32_t>(texel >> 24);
              // On the screen, white text over opaque black leaves the glyph's alpha in the red
              // channel, as 255 x alpha + 0. In a texture cleared to transparent the alpha channel
              // itself holds it.
              int32_t have = static_cast<int32_t>(alpha_in_red ? (got >> 16) & 0xFF : got >> 24);
              ++count;
              if (std::abs(want - have) <= 3) ++ok;
            }
          best = std::max(best, ok);
        }
      total += count;
      matched += best;
      // The pen is cut to a whole number after each glyph, so a fraction is dropped at once and
      // does not build up along the line.
      pen = static_cast<float>(static_cast<int32_t>(pen + static_cast<float>(gl.xadvance + font->spacing)));
      p += step;
    }
    // Without a single compared pixel the result is 0, not a division by zero, so a text that was
    // never compared fails the 0.97 limit.
    return total ? static_cast<double>(matched) / static_cast<double>(total) : 0.0;
  }
  // Counts the pixels whose alpha is above 64 of 255, so faint edge pixels do not pass for drawn
  // text.
  static int64_t Coverage(const std::vector<uint32_t>& px) {
    int64_t n = 0;
    for (uint32_t p : px) n += (p >> 24) > 0x40;
    return n;
  }
};

TEST_F(FontRenderTest, LatinAndJapaneseDrawnToTheScreen) {
  Generated latin = MakeFont("DejaVu Sans:style=Bold", "latin");
  Generated jp = MakeFont("IPAGothic", "jp");
  LoadInto(0, latin);
  LoadInto(1, jp);
  // The opaque black ground and the white text colour are what make the red channel equal to the
  // glyph alpha. With other colours GlyphMatch could not be told to read red.
  ClearTarget(vrk::kClearTarget, 0xFF000000u);
  GetBMFont(0)->DrawText(nullptr, 40, 40, kLatin, 0xFFFFFFFF, 10);
  GetBMFont(1)->DrawText(nullptr, 40, 100, kJapanese, 0xFFFFFFFF, 10);
  std::vector<uint32_t> px = RenderScreen();
  // 1280 is the row length of the screen texture that RenderScreen reads back, not the 320 of the
  // window.
  EXPECT_GT(GlyphMatch(px, 1280, GetBMFont(0), latin, 40, 40, kLatin, true), 0.97);
  EXPECT_GT(GlyphMatch(px, 1280, GetBMFont(1), jp, 40, 100, kJapanese, true), 0.97);
}

TEST_F(FontRenderTest, LatinAndJapaneseRenderedIntoATexture) {
  Generated latin = MakeFont("DejaVu Sans:style=Bold", "latin");
  Generated jp = MakeFont("Noto Sans CJK JP:style=Bold", "jpb");
  LoadInto(0, latin);
  LoadInto(1, jp);
  FontDesc d;
  d.tex_width = 512;
  d.tex_height = 128;
  d.height = 24;
  CD3DXFontManageEx r(d);
  ASSERT_NE(r.Texture(), nullptr);
  r.main_pen.slot = 0;
  // LayoutText belongs between BeginRender and EndRender, and the pixels are read only after
  // EndRender.
  r.BeginRender();
  ASSERT_TRUE(r.IsBound());
  r.LayoutText(10, 10, kLatin, 0xFFFFFFFF, 0);
  // The slot changes in the middle of one render pass. Each line is later compared with its own
  // font, so the first line must keep the slot that was set when it was laid out.
  r.main_pen.slot = 1;
  r.LayoutText(10, 60, kJapanese, 0xFFFFFFFF, 0);
  r.EndRender();
  EXPECT_EQ(r.PlainText(), std::string(kLatin) + kJapanese);
  std::vector<uint32_t> px;
  ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(r.Texture()), &px));
  // The read-back rows are as long as the real width of the texture, so the stride is asked for
  // and not taken from the 512 that was requested.
  const int32_t stride = GetDxTexRealWidth(r.Texture());
  EXPECT_GT(GlyphMatch(px, stride, GetBMFont(0), latin, 10, 10, kLatin, false), 0.97);
  EXPECT_GT(GlyphMatch(px, stride, GetBMFont(1), jp, 10, 60, kJapanese, false), 0.97);
}

TEST_F(FontRenderTest, ATextureThatIsNoTargetGetsTheGlyphsAtEndRender) {
  Generated latin = MakeFont("DejaVu Sans:style=Bold", "latin");
  LoadInto(0, latin);
  // Filled with 0, fully transparent, so that the coverage before EndRender can be compared with
  // exactly zero.
  DxTexHandle plain = SolidTexture(256, 64, 0);
  {
    // The block ends the renderer's life before the second read. If its destructor took the
    // texture along, the read of plain below would fail.
    CD3DXFontManageEx r;
    r.SetTexture(plain);
    r.main_pen.slot = 0;
    r.main_pen.size = 24;
    r.BeginRender();
    r.LayoutText(4, 4, "Abc", 0xFFFFFFFF, 0);
    std::vector<uint32_t> before;
    ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(plain), &before));
    // While glyphs are only laid out the texture stays untouched; they are held back until
    // EndRender.
    EXPECT_EQ(Coverage(before), 0);
    r.EndRender();
  }
  std::vector<uint32_t> after;
  ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(plain), &after));
  EXPECT_GT(Coverage(after), 20) << "the glyphs arrive, and the texture outlives the renderer";
  DeleteDxTexture(plain);
}

TEST_F(FontRenderTest, MessageTextureRendersLinesIntoRows) {
  Generated jp = MakeFont("IPAGothic", "jp");
  LoadInto(0, jp);
  CSimpleMessageTexture m;
  m.CreateDefault();
  // The 8 and 0 are where the text starts and 40 is the distance between rows, which is why the
  // lines are looked for at (8, 0) and (8, 40) below.
  m.SetLayout(0, 0, 8, 0, 40, 0xFFFFFFFF, 0xFF000000);
  MessageTextRecord rec;
  SetMessageMainFont(&rec, "IPAGothic", 0, 24, false);
  m.RenderText(rec, {kLatin, kJapanese});
  ASSERT_EQ(m.tex.GetLineCount(), 2);
  EXPECT_GT(m.tex.LineWidths()[0], 100);
  EXPECT_GT(m.tex.LineWidths()[1], 100);
  std::vector<uint32_t> px;
  ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(m.tex.Texture()), &px));
  const int32_t stride = GetDxTexRealWidth(m.tex.Texture());
  EXPECT_GT(GlyphMatch(px, stride, GetBMFont(0), jp, 8, 0, kLatin, false), 0.97);
  EXPECT_GT(GlyphMatch(px, stride, GetBMFont(0), jp, 8, 40, kJapanese, false), 0.97);
}

// Counts the quads in the default list.
int32_t QueuedQuads() {
  // The comparison adds 1 for a quad and 0 for another command. The list is left as it is, so a
  // caller that wants a fresh count must reset it before drawing.
  int32_t n = 0;
  GetDefaultDrawList()->ForEachCommand([&](CDrawCmd* c) { n += c->kind == kCmdQuad2D; });
  return n;
}

TEST_F(FontRenderTest, MessageTextureRevealsCellByCell) {
  CMessageTexture t;
  t.Create(0, 1280, 512);
  t.SetOrigins(0, 0, 40);
  // 512 / 40 = 12.8, and only whole rows count.
  ASSERT_EQ(t.RowCount(), 12);
  int32_t x = 0, y = 0;
  t.AllocRow(&x, &y);
  t.AllocRow(&x, &y);
  EXPECT_EQ(y, 40);
  t.PushLineWidth(240, false);
  t.PushLineWidth(100, false);
  // A line costs one step per started cell of 24 pixels: 240 / 24 = 10, and 100 / 24 = 4.17 rounds
  // up to 5, which makes 15.
  EXPECT_EQ(t.GetRevealLength(), 15);
  struct Case {
    int32_t count, quads, lines;
  };
  // A count of -1 draws each line whole as one quad. The first line uses up 10 steps, so 11 is the
  // first count to reach the second. Quads and count are not tied one to one: 14 must give 13
  // quads.
  const Case cases[] = {{-1, 2, 2}, {0, 0, 0}, {10, 10, 1}, {11, 11, 2}, {14, 13, 2}, {15, 15, 2}};
  for (const Case& c : cases) {
    CDrawList::Reset(GetDefaultDrawList());
    EXPECT_EQ(t.Draw(c.count), c.lines) << c.count;
    EXPECT_EQ(QueuedQuads(), c.quads) << c.count;
  }
  CDrawList::Reset(GetDefaultDrawList());
  t.SetRowAlpha(1, 128);
  t.Draw(-1);
  std::vector<uint32_t> colours;
  GetDefaultDrawList()->ForEachCommand([&](CDrawCmd* c) {
    if (c->kind == kCmdQuad2D) colours.push_back(c->quad2d.v[0].diffuse);
  });
  // The walk through the list need not follow the order of the rows, so the colours are sorted.
  // The half-transparent 0x80FFFFFF of row 1 (128 = 0x80) then comes first.
  std::sort(colours.begin(), colours.end());
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x80FFFFFFu, 0xFFFFFFFFu}));
  CDrawList::Reset(GetDefaultDrawList());
  // A line without a width is drawn whole and costs nothing.
  t.AllocRow(&x, &y);
  EXPECT_EQ(t.Draw(15), 3);
  // The third line is cut into (1024 + 23) / 24 = 43 cells, 42.7 rounded up, so 10 + 5 + 43 = 58
  // quads although the count was only 15.
  EXPECT_EQ(QueuedQuads(), 10 + 5 + (1024 + 23) / 24);
  CDrawList::Reset(GetDefaultDrawList());
  // Every row taken: the next line goes to the origin.
  for (int i = 0; i < 9; ++i) t.AllocRow(&x, &y);
  // Three rows were taken before and nine more make twelve, so the last one is row 11 at y = 440.
  EXPECT_EQ(y, 11 * 40);
  t.AllocRow(&x, &y);
  EXPECT_EQ(y, 0);
  const int32_t erase[] = {0, 1};
  t.EraseLines(erase, 2);
  EXPECT_EQ(t.RowLine(0), -1);
  EXPECT_EQ(t.RowLine(1), -1);
  EXPECT_EQ(t.RowLine(2), 2);
}

TEST_F(FontRenderTest, MessageTextureScrollReachesTheEndAfterSevenSteps) {
  CMessageTexture t;
  t.Create(1, 256, 128);
  std::vector<int32_t> seen;
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(t.StepScroll());
    seen.push_back(t.ScrollPercent());
  }
  // The seventh step is the one that returns false, and by then the scroll has already arrived at
  // 100.
  EXPECT_FALSE(t.StepScroll());
  EXPECT_EQ(t.ScrollPercent(), 100);
  // The increases are 6, 10, 14, 18, 22 and 26, each 4 more than the one before. Another 30 would
  // pass 100, so the last step has to stop there.
  EXPECT_EQ(seen, (std::vector<int32_t>{6, 16, 30, 48, 70, 96}));
  // An object on which Create was never called must take a Draw and report no lines.
  CMessageTexture none;
  EXPECT_EQ(none.Draw(-1), 0);
}

TEST_F(FontRenderTest, ScrollingMessageTextureDrawsThroughItsSecondTexture) {
  CMessageTexture t;
  t.Create(1, 256, 128);
  t.SetOrigins(0, 0, 32);
  t.SetDrawPos(10, 20);
  int32_t x = 0, y = 0;
  t.AllocRow(&x, &y);
  t.AllocRow(&x, &y);
  t.PushLineWidth(50, false);
  t.PushLineWidth(60, false);
  t.StepScroll();  // 6 %
  EXPECT_EQ(t.Draw(-1), 2);
  // These pointers lead into the draw list, so the list is reset only after the last check on
  // them.
  std::vector<CDrawCmd*> quads;
  GetDefaultDrawList()->ForEachCommand([&](CDrawCmd* c) {
    if (c->kind == kCmdQuad2D) quads.push_back(c);
  });
  ASSERT_EQ(quads.size(), 1u) << "one quad of the second texture";
  EXPECT_EQ(quads[0]->quad2d.v[0].x, 10);
  // Two rows of 32 pixels, 64 in height. Draw still reports two lines, although they arrive in a
  // single quad.
  EXPECT_EQ(quads[0]->quad2d.v[3].y - quads[0]->quad2d.v[0].y, 64);
  CDrawList::Reset(GetDefaultDrawList());
}

TEST_F(FontRenderTest, GlyphImageLookups) {
  CFontExImageSet set;
  CFontExImageSet::Entry e;
  e.cell_size = 32;
  e.columns = 8;
  e.rows = 4;
  e.pages = {SolidTexture(256, 128, 0xFFFFFFFF), SolidTexture(256, 128, 0xFFFFFFFF)};
  set.AddEntry(e);
  int32_t u = -1, v = -1;
  // A page holds 8 x 4 = 32 cells, so cell 33 is cell 1 of page 1, at u = 1 x 32. Two pages end at
  // cell 63, and 64 finds nothing.
  EXPECT_EQ(set.GetEntryCell(0, 33, &u, &v), e.pages[1]);
  EXPECT_EQ(u, 32);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(set.GetEntryCell(0, 64, &u, &v), nullptr);
  CFontExImageSet::Entry small;
  small.cell_size = 24;
  small.columns = 1;
  small.rows = 1;
  small.pages = {SolidTexture(24, 24, 0xFFFFFFFF)};
  CFontExImageSet two;
  two.AddEntry(small);
  EXPECT_EQ(two.FindEntry(24), 0);
  // While the set has a single entry, a size far from its own still finds it.
  EXPECT_EQ(two.FindEntry(40), 0);
  CFontExImageSet::Entry big = e;
  // The copy gets a page of its own, so that no texture handle is in both sets.
  big.pages = {SolidTexture(256, 128, 0xFFFFFFFF)};
  two.AddEntry(big);
  EXPECT_EQ(two.FindEntry(24), 1);
  EXPECT_EQ(two.FindEntry(28), 1) << "a tie goes to the later entry";
  EXPECT_EQ(two.FindEntry(20), 0);
  // Loading from files: a missing page empties the whole set.
  PutFile("fx/a_000.png", EncodePng(1, 1, std::vector<uint32_t>{0}.data()));
  FontExImageLoadRecord rec[2];
  rec[0].cell_size = 24;
  std::snprintf(rec[0].base_name, sizeof rec[0].base_name, "fx/a");
  rec[0].page_count = 1;
  rec[1] = rec[0];
  // A page of 1 x 1 has no room for a cell of 24. The failed load also drops the entry that was
  // added by hand above.
  EXPECT_FALSE(set.Load(rec, 1)) << "a page smaller than one cell";
  EXPECT_EQ(set.EntryCount(), 0);
  PutFile("fx/a_000.png", EncodePng(48, 48, std::vector<uint32_t>(48 * 48, 0).data()));
  EXPECT_TRUE(set.Load(rec, 1));
  // 48 / 24 = 2: the columns come from the size of the picture, as the record names only the cell
  // size.
  EXPECT_EQ(set.GetEntry(0).columns, 2);
  // Asks for a second page that was never put under the root. The first record alone would load,
  // but it must not survive the failure of the second.
  rec[1].page_count = 2;
  EXPECT_FALSE(set.Load(rec, 2));
  EXPECT_EQ(set.EntryCount(), 0);
  int32_t w = -1, h = -1;
  EXPECT_EQ(set.GetCell(0, 24, &u, &v, &w, &h), nullptr);
  // On failure the width is set to 0, so a caller does not go on with the -1 it came in with.
  EXPECT_EQ(w, 0);
}

TEST_F(FontRenderTest, GridFontDrawsAndMeasures) {
  CSysGrpFont font;
  font.LoadFromIniText(
      "[DATA00]\r\nTexWidth=256\r\nTexHeight=256\r\nFontWidth=16\r\nFontHeight=16\r\nFontWidthNum=16\r\n"
      "Default=10\r\n<A>=12\r\n[DATA01]\r\nTexWidth=256\r\nFontWidth=16\r\n");
  SysGrpFontEntry& e = font.Entry(0);
  EXPECT_EQ(e.valid, 0) << "no FileName, no texture";
  EXPECT_EQ(e.advances[int{'A'}], 12);
  EXPECT_EQ(e.advances[int{'B'}], 10);
  // This section has no FontWidthNum, and the row length falls back to 1.
  EXPECT_EQ(font.Entry(1).cells_per_row, 1);
  EXPECT_EQ(font.Entry(2).valid, 0);
  CDrawList::Reset(GetDefaultDrawList());
  e.DrawString(nullptr, 0, 0, "AB", -1, -1, 0xFFFFFFFF, 0);
  EXPECT_EQ(QueuedQuads(), 0);
  // The texture and the valid mark are set by hand, since the text above names no picture file.
  // Before this the same draw call queues nothing.
  e.texture = SolidTexture(256, 256, 0xFFFFFFFF);
  e.valid = 1;
  EXPECT_EQ(e.GetStringWidth("   "), 30) << "spaces draw nothing but measure";
  e.DrawString(nullptr, 0, 0, "   ", -1, -1, 0xFFFFFFFF, 0);
  EXPECT_EQ(QueuedQuads(), 0);
  e.DrawString(nullptr, 100, 0, "AB", 32, -1, 0xFFFFFFFF, 0);
  std::vector<float> xs, ws;
  GetDefaultDrawList()->ForEachCommand([&](CDrawCmd* c) {
    if (c->kind != kCmdQuad2D) return;
    xs.push_back(c->quad2d.v[0].x);
    ws.push_back(c->quad2d.v[1].x - c->quad2d.v[0].x);
  });
  std::sort(xs.begin(), xs.end());
  // A width of 32 over cells of 16 is a scale of 2, so the advance of 12 for 'A' puts 'B' at 100 +
  // 2 x 12 = 124.
  EXPECT_EQ(xs, (std::vector<float>{100, 124})) << "twice the cell width doubles advances";
  EXPECT_EQ(ws, (std::vector<float>{32, 32}));
  CDrawList::Reset(GetDefaultDrawList());
  font.Release();
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

// Every quad in the default list: left x, top y and the source's texture
// coordinates of the top-left corner.
struct QuadAt {
  float x, y, u, v;
};
// Returns the quads from left to right, not in list order, and empties the list, so two calls in a
// row do not see the same quads. Tests that care about drawing order must walk the list
// themselves.
std::vector<QuadAt> DefaultQuads() {
  std::vector<QuadAt> out;
  GetDefaultDrawList()->ForEachCommand([&](CDrawCmd* c) {
    if (c->kind == kCmdQuad2D) out.push_back({c->quad2d.v[0].x, c->quad2d.v[0].y, c->quad2d.v[0].u, c->quad2d.v[0].v});
  });
  std::sort(out.begin(), out.end(), [](const QuadAt& a, const QuadAt& b) { return a.x < b.x; });
  CDrawList::Reset(GetDefaultDrawList());
  return out;
}

TEST_F(FontRenderTest, FixedFontAndButtonMarks) {
  PutFile("./grpdat/System/sys_font00.png", EncodePng(256, 256, std::vector<uint32_t>(256 * 256, ~0u).data()));
  SysFontTexture_Load();
  ASSERT_TRUE(SysFontTexture_IsLoaded());
  SysFontTexture_DrawText(100, "A B");
  std::vector<QuadAt> q = DefaultQuads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].x, 100);
  EXPECT_EQ(q[1].x, 128) << "the space moves the pen but draws nothing";
  EXPECT_EQ(q[0].y, 696);
  // Cell 2 x 16 + 1 = 33 is 'A', because the sheet begins with the space: 65 - 32 = 33. The 0.5
  // puts the coordinate in the middle of the texel.
  EXPECT_FLOAT_EQ(q[0].u, (1 * 16 + 0.5f) / 256);  // 'A' = 65: column 1, row 2
  EXPECT_FLOAT_EQ(q[0].v, (2 * 16 + 0.5f) / 256);
  SysFontTexture_Release();
  // After the release a draw call must be harmless and queue nothing.
  SysFontTexture_DrawText(100, "A");
  EXPECT_TRUE(DefaultQuads().empty());

  SysGrpFontEntry& e = GetSysGrpFont().Entry(1);
  e.texture = SolidTexture(256, 256, ~0u);
  // With this pointer null the call still has to queue exactly one quad.
  g_credit_status_list = nullptr;
  DrawButtonIconCell(10, 20, 9);
  q = DefaultQuads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_FLOAT_EQ(q[0].u, (32 + 0.5f) / 256);
  EXPECT_FLOAT_EQ(q[0].v, (112 + 0.5f) / 256);
  // The grid font is shared by the whole process, so its texture is given up here, while the
  // device still exists.
  GetSysGrpFont().Release();
}

TEST_F(FontRenderTest, AGlyphCellGoesOnTheBottomLineAboveItsPanel) {
  const DxTexHandle sheet = SolidTexture(256, 256, ~0u);
  // Markers in the buckets either side of 1116 + 256.
  DrawColorQuad(nullptr, 1, 0, 4, 4, ~0u, ~0u, ~0u, ~0u, 1371, 1);
  DrawColorQuad(nullptr, 3, 0, 4, 4, ~0u, ~0u, ~0u, ~0u, 1373, 1);
  DrawGlyphCell16(40, sheet, 32, 48, 1116);
  // List order is the point of this test, so the quads are not sorted by x. The cell was queued
  // last; finding it in the middle shows that its bucket, 1116 + 256 = 1372, decided and not the
  // order of the calls.
  std::vector<CDrawCmd*> order;
  GetDefaultDrawList()->ForEachCommand([&](CDrawCmd* c) {
    if (c->kind == kCmdQuad2D) order.push_back(c);
  });
  ASSERT_EQ(order.size(), 3u);
  const CDrawCmd& cell = *order[1];
  EXPECT_EQ(cell.quad2d.v[0].x, 40) << "renders between buckets 1371 and 1373";
  EXPECT_EQ(cell.quad2d.v[0].y, 696);
  EXPECT_FLOAT_EQ(cell.quad2d.v[0].u, (32 + 0.5f) / 256);
  EXPECT_FLOAT_EQ(cell.quad2d.v[0].v, (48 + 0.5f) / 256);
  // The far edges are the largest x and y over the corners, so the size check does not depend on
  // how the corners are numbered.
  float right = cell.quad2d.v[0].x, bottom = cell.quad2d.v[0].y;
  for (const auto& v : cell.quad2d.v) {
    right = std::max(right, v.x);
    bottom = std::max(bottom, v.y);
  }
  EXPECT_EQ(right - cell.quad2d.v[0].x, 16);
  EXPECT_EQ(bottom - cell.quad2d.v[0].y, 16);
  CDrawList::Reset(GetDefaultDrawList());
  DeleteDxTexture(sheet);
}

TEST_F(FontRenderTest, GridFontSkipsLeadBytesOfTheLanguage) {
  SysGrpFontEntry& e = GetSysGrpFont().Entry(0);
  e.texture = SolidTexture(256, 256, ~0u);
  e.valid = 1;
  e.cell_width = e.cell_height = 16;
  e.cells_per_row = 16;
  for (int32_t& a : e.advances) a = 10;
  // Differs from the 10 of the other bytes, so that a step by the default advance can be told from
  // a step by the byte's own.
  e.advances[0] = 7;
  // The settings are shared with other tests, so the language is kept here and put back at the
  // end.
  const uint8_t keep = GetSystemSettings().Language;
  GetSystemSettings().Language = 0;
  e.DrawString(nullptr, 0, 0, "\x82\x41", -1, -1, ~0u, 0);  // lead 0x82, then 'A'
  std::vector<QuadAt> q = DefaultQuads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].x, 7) << "the lead byte moves the pen by the default advance";
  // 7 for the lead byte and 10 for 'A'. In language 5 both bytes count as characters of their own,
  // which gives 10 + 10 = 20.
  EXPECT_EQ(e.GetStringWidth("\x82\x41"), 17);
  GetSystemSettings().Language = 5;
  EXPECT_EQ(e.GetStringWidth("\x82\x41"), 20) << "Latin languages have no lead bytes";
  GetSystemSettings().Language = keep;
  GetSysGrpFont().Release();
}

// The demo data set's fonts: every language font file loads, and the
// Japanese and Latin texts of the game find their glyphs.
TEST(DemoFonts, EveryLanguageFontLoadsWithItsGlyphs) {
  const std::string root = GAME_DATA_ROOT;
  // The kind decides how the bytes of the text pair up, so it has to fit both the font file and
  // the text. Byte 0xA4 stands alone at the end of the kind 5 text, but opens the pair of the kind
  // 2 text.
  struct Case {
    const char* file;
    int32_t kind;
    const char* text;
  };
  const Case cases[] = {
      {"/grpdat/Font/NewCezanne-B_18.fnt", 0, "Ready? \x8f\x80\x94\xf5\x82\xcd\x82\xa2\x82\xa2\x81\x48"},
      {"/grpdat/Font/RodinCattleya-B_16.fnt", 0, "\x83\x76\x83\x8C\x83\x43\x83\x66\x81\x5B\x83\x5E"},
      {"/lang_en/grpdat/Font/NewCezanne-B_16.fnt", 1, "Continue?"},
      {"/lang_fr/grpdat/Font/TT_RodinCattleya-B_18.fnt", 5, "\xc9t\xe9 \xa4"},
      {"/lang_de/grpdat/Font/TT_RodinCattleya-B_12.fnt", 7, "Gr\xfc\xdf"},
      {"/lang_tc/grpdat/Font/NotoSansCJKtc-Bold_22.fnt", 2, "\xa4\x40"},
      {"/lang_kr/grpdat/Font/NotoSansCJKkr-Bold_30.fnt", 4, "\xb0\xa1"},
  };
  for (const Case& c : cases) {
    std::ifstream f(root + c.file, std::ios::binary);
    ASSERT_TRUE(f) << c.file;
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    CBMFont font;
    font.kind_ = c.kind;
    // The last argument is false where LoadInto passes true. This test has no device from the
    // fixture, and it only looks up glyph indices.
    ASSERT_EQ(font.LoadFromMemory(bytes.data(), bytes.size(), "", false), 1) << c.file;
    for (const char* p = c.text; *p;) {
      uint8_t b = static_cast<uint8_t>(*p);
      uint32_t code = b;
      int step = 1;
      if (IsLeadByte(b, c.kind) && p[1]) {
        code = b * 256u + static_cast<uint8_t>(p[1]);
        step = 2;
      }
      // 0xFFFF is the index of a code without a glyph. An EXPECT lets the loop go on and name each
      // missing code, while a file that does not load ends the test.
      EXPECT_NE(font.GlyphIndex(code), 0xFFFF) << c.file << " " << std::hex << code;
      p += step;
    }
  }
}

}  // namespace
}  // namespace gfx
