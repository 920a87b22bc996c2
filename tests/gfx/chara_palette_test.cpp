// Palette files: the old and new forms, the halves, the alpha source and
// files cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chardata/chara_palette.h"

using namespace chardata;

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

}  // namespace
