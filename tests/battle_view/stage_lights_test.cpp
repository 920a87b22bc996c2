// The stage's light ramps and character heights: the lookups the fighters'
// draw makes, from pictures and a height file built here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_setup.h"
#include "battle_view/stage_lights.h"
#include "core/file_buffer.h"
#include "gfx/stage_sprite.h"

using namespace gfx;
using namespace core;
using namespace battle;

namespace {

using namespace battle_view;

// A 32-bit ".img" picture (format 2: R, G, B, A bytes) of `w` columns and
// two rows: row 0 `top`, row 1 `bottom`, every column alike except that
// column c's red of row 0 is c (the column a lookup lands on shows in it).
std::vector<uint8_t> Picture(uint32_t w, const uint8_t top[3], const uint8_t bottom[3], bool mark_columns) {
  // The header is five 32-bit words, lowest byte first; the last two are the columns and the rows.
  std::vector<uint8_t> out;
  for (uint32_t v : {0u, 6u, 2u, w, 2u})
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
  for (int row = 0; row < 2; ++row)
    for (uint32_t c = 0; c < w; ++c) {
      const uint8_t* p = row == 0 ? top : bottom;
      // The mark is one byte, so columns can be told apart only up to a width of 256.
      out.push_back(row == 0 && mark_columns ? static_cast<uint8_t>(c) : p[0]);
      out.push_back(p[1]);
      out.push_back(p[2]);
      out.push_back(255);
    }
  return out;
}

// Callers pass temporary pictures that end with this call, while the slot's image is looked up
// afterwards, so the tests rely on Load keeping its own pixels.
void LoadPicture(StageColorSlot* slot, const std::vector<uint8_t>& bytes) {
  lib::CMemoryAccess stream;
  stream.AttachBorrowed(bytes.data(), static_cast<uint32_t>(bytes.size()));
  slot->image.Load(&stream);
}

// Swaps the global character table for three known names, so that alpha, beta and gamma are
// characters 0, 1 and 2. The light slots and the sprite drawer's lighting are global too, and are
// cleared so that no test sees another's.
class StageLightsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = BtlCharaTable();
    BtlCharaTable().entries.clear();
    for (const char* name : {"alpha", "beta", "gamma"}) {
      CBtlCharaTable::Entry e;
      e.valid = 1;
      e.name_short = name;
      // The size before the push is the entry's own index.
      e.chara_no = static_cast<int32_t>(BtlCharaTable().entries.size());
      BtlCharaTable().entries.push_back(e);
    }
    StageLight_ResetAll();
  }
  void TearDown() override {
    StageLight_ResetAll();
    GetStageSpriteLighting() = StageSpriteLighting();
    BtlCharaTable() = saved_;
  }
  CBtlCharaTable saved_;
};

TEST_F(StageLightsTest, ColourRampColumnsAndComponents) {
  // Row 1 is the base and row 0 minus row 1 the range, each over 255: red gives 50 / 255 and 200 /
  // 255, blue a negative range of -60 / 255. The fourth components stay 0 although the picture's
  // alpha is 255.
  const uint8_t top[3] = {250, 60, 10}, bottom[3] = {50, 60, 70};
  StageLightSlot* s = StageLight_Slot(0);
  LoadPicture(&s->colour, Picture(256, top, bottom, false));
  float base[4], range[4];
  StageLight_GetCharaColor(0, 0, base, range);
  EXPECT_NEAR(base[0], 0.196f, 0.001f);
  EXPECT_NEAR(base[1], 0.235f, 0.001f);
  EXPECT_NEAR(base[2], 0.275f, 0.001f);
  EXPECT_NEAR(range[0], 0.784f, 0.001f);
  EXPECT_NEAR(range[1], 0.0f, 0.001f);
  EXPECT_NEAR(range[2], -0.235f, 0.001f);
  EXPECT_EQ(base[3], 0.0f);
  EXPECT_EQ(range[3], 0.0f);

  // The column: x from the centre, kept inside the picture (row 0's red
  // names the column here).
  LoadPicture(&s->blur, Picture(256, top, bottom, true));
  struct Case {
    int32_t x;
    float column;
  };
  // The column is x plus half the width, 128, held to 0..255: -200 gives -72 and so 0, 500 gives
  // 628 and so 255.
  for (const Case& c : {Case{-200, 0}, Case{0, 128}, Case{500, 255}, Case{-128, 0}, Case{127, 255}})
    EXPECT_FLOAT_EQ(StageLight_GetBlurAlpha(0, c.x), c.column / 255.0f) << c.x;
}

TEST_F(StageLightsTest, MissingPicturesGiveTheDefault) {
  // The nines show that the zeros are really written and not just left over.
  float base[4] = {9, 9, 9, 9}, range[4] = {9, 9, 9, 9};
  StageLight_GetCharaColor(1, 40, base, range);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(base[i], 0.0f);
    EXPECT_EQ(range[i], 0.0f);
  }
  EXPECT_EQ(StageLight_GetBlurAlpha(1, 40), 0.0f);
  StageLight_GetCharaColor(4, 40, base, range);
  EXPECT_EQ(base[0], 0.0f) << "no such slot";
  EXPECT_EQ(StageLight_Slot(4), nullptr);
  // A slot that does not exist answers 0, unlike an existing slot without a table, which answers
  // 400.
  EXPECT_EQ(StageLight_GetCharaHeight(4, 0), 0);
}

TEST_F(StageLightsTest, HeightsByStageColumn) {
  const std::string csv =
      "name,3,7,65535\r\n"
      "alpha,500,-5,410\r\n"
      "beta,,620,\r\n"
      "nobody,1,1,1\r\n"
      "gamma,700,700,700\r\n";
  StageHeightTable t;
  // The header cells are stage numbers, so 7 picks the second column of heights. Gamma's 700 is
  // never reached, because "nobody" comes first.
  ASSERT_TRUE(LoadStageCharaHeightsText(&t, csv, 7));
  EXPECT_EQ(t.loaded, 1);
  EXPECT_EQ(t.heights[0], 400) << "-5 keeps the default";
  EXPECT_EQ(t.heights[1], 620);
  EXPECT_EQ(t.heights[2], 400) << "the reading stops at a name the table lacks";
  // Each load starts again from the defaults: beta's 620 from the load before is gone.
  ASSERT_TRUE(LoadStageCharaHeightsText(&t, csv, 3));
  EXPECT_EQ(t.heights[0], 500);
  EXPECT_EQ(t.heights[1], 400) << "an empty cell keeps the default";
  EXPECT_TRUE(LoadStageCharaHeightsText(&t, csv, 65535));
  EXPECT_EQ(t.heights[0], 410);

  // A failed load also wipes the earlier heights, so alpha falls back from 410 to 400.
  EXPECT_FALSE(LoadStageCharaHeightsText(&t, csv, 5)) << "no column for the stage";
  EXPECT_EQ(t.loaded, 0);
  EXPECT_EQ(t.heights[0], 400);

  // A slot whose table is not loaded answers 400 for everyone.
  EXPECT_EQ(StageLight_GetCharaHeight(0, 1), 400);
  ASSERT_TRUE(LoadStageCharaHeightsText(&StageLight_Slot(0)->heights, csv, 7));
  EXPECT_EQ(StageLight_GetCharaHeight(0, 1), 620);
  EXPECT_EQ(StageLight_GetCharaHeight(0, 150), 400);
}

TEST_F(StageLightsTest, PublishedToTheSpriteDrawer) {
  const uint8_t top[3] = {200, 100, 50}, bottom[3] = {100, 100, 100};
  // Slot 1 gets only a colour ramp and slot 0 only a blur ramp and heights, so each part must be
  // published by itself, slot by slot.
  LoadPicture(&StageLight_Slot(1)->colour, Picture(64, top, bottom, false));
  LoadPicture(&StageLight_Slot(0)->blur, Picture(64, top, bottom, true));
  ASSERT_TRUE(LoadStageCharaHeightsText(&StageLight_Slot(0)->heights, "n,1\r\nbeta,530\r\n", 1));
  StageLight_Publish();
  StageSpriteLighting& L = GetStageSpriteLighting();
  ASSERT_NE(L.chara_colour, nullptr);
  float base[4], range[4];
  L.chara_colour(1, 0, base, range);
  EXPECT_FLOAT_EQ(base[0], 100.0f / 255.0f);
  EXPECT_FLOAT_EQ(range[0], 100.0f / 255.0f);
  ASSERT_NE(L.curves[0], nullptr);
  // The curve has one colour per column, 64 and not the picture's 128 pixels, taken from row 0,
  // where column 10 has red 10.
  EXPECT_EQ(L.curves[0]->colours.size(), 64u);
  EXPECT_EQ(L.curves[0]->colours[10].red, 10);
  EXPECT_EQ(L.curves[1], nullptr) << "slot 1 has no blur ramp";
  EXPECT_EQ(L.heights[0].on, 1);
  EXPECT_EQ(L.heights[0].entries[1], 530.0f);
  EXPECT_EQ(L.heights[1].on, 0);
  // The reset must also withdraw what was published, or the drawer would keep a pointer to a ramp
  // that has been reset. L refers to the drawer's global lighting, so the change shows through it.
  StageLight_ResetAll();
  EXPECT_EQ(L.curves[0], nullptr);
  EXPECT_EQ(L.heights[0].on, 0);
}

}  // namespace
