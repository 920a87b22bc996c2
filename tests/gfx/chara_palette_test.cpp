// Palette files: the old and new forms, the halves, the alpha source and
// files cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "chardata/chara_palette.h"
#include "chardata/palette_set.h"
#include "core/random.h"

using namespace chardata;
using namespace core;

namespace {

void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Palette i of a file: every entry's four bytes (i, j, 7, a).
void AppendPalette(std::vector<uint8_t>* out, uint32_t i, uint8_t alpha = 9) {
  for (int j = 0; j < 256; ++j) {
    out->insert(out->end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(j), 7, alpha});
  }
}

std::vector<uint8_t> OldForm(uint32_t n) {
  std::vector<uint8_t> f;
  PutLe32(&f, n);
  for (uint32_t i = 0; i < n; ++i) AppendPalette(&f, i);
  return f;
}

std::vector<uint8_t> NewForm(uint32_t n, bool halves) {
  std::vector<uint8_t> f;
  PutLe32(&f, CCharaPalette::kNewFormTag);
  PutLe32(&f, halves ? 1 : 0);
  PutLe32(&f, 0);
  PutLe32(&f, n);
  for (uint32_t i = 0; i < n; ++i) AppendPalette(&f, i);
  return f;
}

// The file palette an entry came from (its first byte), or -1 without one.
int FromFile(const CCharaPalette& p, int colour, int index) {
  const uint8_t* pal = p.Palette(colour, index);
  return pal == nullptr ? -1 : pal[4];
}

TEST(CharaPalette, OldFormWith130Palettes) {
  std::vector<uint8_t> file = OldForm(130);
  // The alpha source (file palette 64): entry j's first byte is j / 2.
  uint8_t* alpha = file.data() + 4 + 64 * 1024;
  for (int j = 0; j < 256; ++j) alpha[j * 4] = static_cast<uint8_t>(j / 2);
  CCharaPalette p;
  ASSERT_TRUE(p.ParsePaletteData(file.data(), file.size(), 2));
  EXPECT_EQ(p.count, 130);
  for (int c = 0; c < 64; ++c) {
    EXPECT_EQ(FromFile(p, c, 2), c) << c;
    EXPECT_EQ(FromFile(p, c, 2 + 8), 65 + c) << c;
    EXPECT_EQ(FromFile(p, c, 0), 1) << "other parts keep the grey ramp";
  }
  // Both halves of colour 64 are the alpha source.
  EXPECT_EQ(p.Palette(64, 2)[100 * 4], 50);
  EXPECT_EQ(p.Palette(64, 10)[100 * 4], 50);
  // Alpha: entry 0 clear, entry j from the source; other parts untouched.
  const uint8_t* pal = p.Palette(5, 2);
  EXPECT_EQ(pal[3], 0);
  EXPECT_EQ(pal[100 * 4 + 3], 50);
  EXPECT_EQ(p.Palette(5, 10)[200 * 4 + 3], 100);
  EXPECT_EQ(p.Palette(5, 0)[100 * 4 + 3], 255);
}

TEST(CharaPalette, OldFormWith60PalettesAndNoAlphaSource) {
  const std::vector<uint8_t> file = OldForm(60);
  CCharaPalette p;
  ASSERT_TRUE(p.ParsePaletteData(file.data(), file.size(), 0));
  EXPECT_EQ(p.count, 65);
  EXPECT_EQ(FromFile(p, 29, 0), 29);
  EXPECT_EQ(FromFile(p, 29, 8), 59);
  for (int c = 30; c < 64; ++c) EXPECT_FALSE(p.HasColour(c)) << c;
  // Colour 64 made and zeroed; the all-zero source makes every entry but 0 opaque.
  ASSERT_TRUE(p.HasColour(64));
  EXPECT_EQ(p.Palette(64, 0)[40], 0);
  EXPECT_EQ(p.Palette(3, 0)[3], 0);
  EXPECT_EQ(p.Palette(3, 0)[1 * 4 + 3], 255);
  EXPECT_EQ(p.Palette(3, 8)[255 * 4 + 3], 255);
}

TEST(CharaPalette, NewForms) {
  CCharaPalette p;
  std::vector<uint8_t> file = NewForm(3, false);
  ASSERT_TRUE(p.ParsePaletteData(file.data(), file.size(), 1));
  EXPECT_EQ(FromFile(p, 2, 1), 2);
  EXPECT_EQ(FromFile(p, 2, 9), 2);  // one palette for both halves
  EXPECT_EQ(p.Palette(2, 1)[7], 9);  // no alpha step in the new form
  EXPECT_FALSE(p.HasColour(64));
  file = NewForm(4, true);
  ASSERT_TRUE(p.ParsePaletteData(file.data(), file.size(), 3));
  EXPECT_EQ(FromFile(p, 1, 3), 1);
  EXPECT_EQ(FromFile(p, 1, 11), 3);
}

TEST(CharaPalette, DamagedFiles) {
  CCharaPalette p;
  // A count beyond the file's bytes reads the whole palettes it holds.
  std::vector<uint8_t> file = OldForm(10);
  file[0] = 200;
  file.resize(4 + 6 * 1024 + 100);
  ASSERT_TRUE(p.ParsePaletteData(file.data(), file.size(), 0));
  EXPECT_EQ(FromFile(p, 2, 0), 2);
  EXPECT_EQ(FromFile(p, 2, 8), 5);
  EXPECT_FALSE(p.HasColour(3));
  const uint8_t tiny[3] = {1, 0, 0};
  EXPECT_FALSE(p.ParsePaletteData(tiny, sizeof tiny, 0));
  const std::vector<uint8_t> header = NewForm(0, false);
  EXPECT_FALSE(p.ParsePaletteData(header.data(), 10, 0));
  EXPECT_FALSE(p.ParsePaletteData(header.data(), header.size(), 8));  // no such part
  p.SetCurrent(70, 1);
  EXPECT_EQ(p.current_colour, 0);  // beyond the count: kept
  p.SetCurrent(41, 1);
  EXPECT_EQ(p.current_colour, 41);
  p.Release();
  EXPECT_EQ(p.count, 0);
  EXPECT_FALSE(p.HasColour(2));
}

// ---- building the drawn palettes ----

// A character whose parts 0 and 1 hold colours 0 to 64 (an old-form file of
// 130 palettes each: colour c's first halves come from file palette c, its
// second halves from 65 + c), drawn in colour `colour`.
void TwoPartCharacter(CCharaPalette* p, int32_t colour) {
  const std::vector<uint8_t> f = OldForm(130);
  EXPECT_TRUE(p->ParsePaletteData(f.data(), f.size(), 0));
  EXPECT_TRUE(p->ParsePaletteData(f.data(), f.size(), 1));
  p->SetCurrent(colour, 0);
}

// The file palette a drawn entry came from.
int Drawn(const CCharaPalette& p, int index, int entry) { return p.DrawPalette(index)[entry * 4]; }

TEST(CharaPaletteBuild, AnOrdinaryColourDrawsAsStored) {
  CCharaPalette p;
  TwoPartCharacter(&p, 41);
  EXPECT_EQ(p.DrawPalette(0), p.Palette(41, 0)) << "before a build the stored colour is drawn";
  CharaPaletteBuild build;
  build.chara = 3;
  ASSERT_TRUE(CharaPalette_Build(&p, build));
  ASSERT_NE(p.built, nullptr);
  for (int entry : {1, 100, 255}) {
    EXPECT_EQ(Drawn(p, 0, entry), 41);
    EXPECT_EQ(Drawn(p, 1, entry), 41);
    EXPECT_EQ(Drawn(p, 8, entry), 65 + 41);
  }
  EXPECT_EQ(p.working[4], 41);
  const uint32_t serial = p.build_serial;
  CharaPalette_Build(&p, build);
  EXPECT_EQ(p.build_serial, serial + 1);
  p.Release();
  EXPECT_EQ(p.built, nullptr);
}

// A custom colour: its base colour's palettes, each further part's listed
// entries from that part's colour, page by page; a part in the base colour
// and an index past 255 change nothing.
TEST(CharaPaletteBuild, ACustomColourTakesEachPartsEntriesFromItsColour) {
  CCharaPalette p;
  TwoPartCharacter(&p, 42);
  std::vector<uint8_t> table(4096, 0);
  const uint8_t row[8] = {5, 9, 5, 0, 0, 0, 0, 0};
  std::memcpy(table.data() + (3 * 8 + 0) * 8, row, 8);  // character 3, slot 0
  auto info = std::make_unique<ColorEditPartLists>();
  info->lists[3][1][0] = {1, 2, 300};
  info->lists[3][1][1] = {7};
  info->lists[3][2][0] = {3};
  CharaPaletteBuild build;
  build.chara = 3;
  build.custom_table = table.data();
  build.info = info.get();
  ASSERT_TRUE(CharaPalette_Build(&p, build));
  EXPECT_EQ(Drawn(p, 0, 1), 9);
  EXPECT_EQ(Drawn(p, 0, 2), 9);
  EXPECT_EQ(Drawn(p, 8, 2), 65 + 9) << "the second half too";
  EXPECT_EQ(Drawn(p, 0, 3), 5) << "part 2 is in the base colour";
  EXPECT_EQ(Drawn(p, 0, 7), 5) << "page 0 does not list entry 7";
  EXPECT_EQ(Drawn(p, 1, 7), 9) << "page 1 does";
  EXPECT_EQ(Drawn(p, 1, 1), 5);
  // The owner's row: a pair body wears its pick's colours.
  build.chara = 4;
  build.colour_owner = 3;
  info->lists[4][1][0] = {10};
  ASSERT_TRUE(CharaPalette_Build(&p, build));
  EXPECT_EQ(Drawn(p, 0, 10), 9);
  EXPECT_EQ(Drawn(p, 0, 1), 5) << "character 4's own lists";
}

TEST(CharaPaletteBuild, NoTableDrawsThePartsAtRandomAndNoColourBuildsNothing) {
  CCharaPalette p;
  TwoPartCharacter(&p, 45);
  auto info = std::make_unique<ColorEditPartLists>();
  for (int part = 1; part < 8; ++part) info->lists[0][part][0] = {part};
  RandGenState gen;
  RandGen_Seed(&gen, 77);
  RandGenState same = gen;
  CharaPaletteBuild build;
  build.chara = 0;
  build.info = info.get();
  build.random = &gen;
  ASSERT_TRUE(CharaPalette_Build(&p, build));
  int32_t expected[8];
  for (int32_t& part : expected) part = RandGen_Draw(&same, 10);
  for (int part = 1; part < 8; ++part) EXPECT_EQ(Drawn(p, 0, part), expected[part]) << part;
  EXPECT_EQ(Drawn(p, 0, 200), expected[0]);
  // A character holding no colour at all keeps drawing nothing built.
  CCharaPalette empty;
  EXPECT_FALSE(CharaPalette_Build(&empty, build));
  EXPECT_EQ(empty.built, nullptr);
}

TEST(CharaPaletteBuild, CustomColourRowsOutOfRangeAreZero) {
  std::vector<uint8_t> table(4096, 7);
  int32_t out[8];
  EXPECT_TRUE(GetCustomColorEntry(table.data(), 63, 7, out));
  EXPECT_EQ(out[7], 7);
  for (const auto& [chara, slot] : {std::pair{3, 8}, std::pair{64, 0}, std::pair{-1, 0}}) {
    EXPECT_FALSE(GetCustomColorEntry(table.data(), chara, slot, out));
    EXPECT_EQ(out[0], 0);
  }
  // A character above 63 reads the lists of entry 63.
  auto info = std::make_unique<ColorEditPartLists>();
  info->lists[63][2][0] = {4};
  CsPaletteSet set;
  PaletteSet16_Init(&set);
  BuildCustomColorPartLists(70, 0, &set, *info);
  EXPECT_EQ(set.part_lists[0][2], std::vector<int32_t>{4});
  EXPECT_FALSE(PaletteSet_BuildFromColorTable(&set)) << "no source";
}

}  // namespace
