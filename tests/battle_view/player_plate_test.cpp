#include "battle_view/player_plate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_setup.h"
#include "core/system_text.h"
#include "gfx/draw_list.h"

namespace {

// System words 115..119, 152, 153 and 199 as a test table.
class PlateTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    texts_.assign(200, "");
    texts_[115] = "Matches";
    texts_[116] = "Wins";
    texts_[117] = "Ratio";
    texts_[118] = " / ";
    texts_[119] = "%";
    texts_[152] = "match";
    texts_[153] = "matches";
    texts_[199] = "PTS";
    SetSystemTextTable(texts_.data(), static_cast<uint32_t>(texts_.size()));
  }
  void TearDown() override { SetSystemTextTable(nullptr, 0); }
  std::vector<const char*> texts_;
};

TEST_F(PlateTextTest, RatioCases) {
  EXPECT_EQ(Fmt_RatioPerMille(0, 0), 0);
  EXPECT_EQ(Fmt_RatioPerMille(3, 3), 1000);
  EXPECT_EQ(Fmt_RatioPerMille(3, 1), 333);
  EXPECT_EQ(Fmt_RatioPerMille(3, 0), 0);
  EXPECT_EQ(Fmt_RatioPerMille(-2, 1), 0);
  EXPECT_EQ(Fmt_Ratio(3, 3, 1), "3 Matches 3 Wins / Ratio 100.0%");
  EXPECT_EQ(Fmt_Ratio(3, 1, 5), "3 Matches 1 Wins / Ratio 33.3%");
  EXPECT_EQ(Fmt_Ratio(0, 0, 0), "0 Matches 0 Wins / Ratio 0.0%");
  EXPECT_EQ(Fmt_Ratio(3, 1, 9), "") << "a language kind without the format";
  EXPECT_EQ(Fmt_Ratio(-1, 0, 1), "");
  EXPECT_EQ(Fmt_Ratio(12, 0x7FFF, 9), "12 Matches") << "the count alone";
  EXPECT_EQ(Fmt_CountWord(4), "4 Matches");
  EXPECT_EQ(Fmt_Count(0), "-----");
  EXPECT_EQ(Fmt_Count(1), "1 match");
  EXPECT_EQ(Fmt_Count(2), "2 matches");
}

TEST_F(PlateTextTest, ScoreRankCases) {
  // Points right-aligned in eight places, then grouped.
  EXPECT_EQ(Fmt_ScoreRank(1234567, 0, 21), "PTS  1,234,567");
  EXPECT_EQ(Fmt_ScoreRank(1234567, 0, 20), "PTS  1,234,567  RANK 20");
  EXPECT_EQ(Fmt_ScoreRank(1500, -2500, 3), "PTS     1,500(-2,500)");
  EXPECT_EQ(Fmt_ScoreRank(0, 0, 0), "PTS        0");
  EXPECT_EQ(Fmt_ScoreRank(-1, 0, 1), "");
}

TEST_F(PlateTextTest, LongWordsAreCutAt255) {
  std::string long_word(300, 'x');
  texts_[115] = long_word.c_str();
  SetSystemTextTable(texts_.data(), static_cast<uint32_t>(texts_.size()));
  EXPECT_EQ(Fmt_Ratio(3, 1, 1).size(), 255u);
}

TEST(PlateLevel, Colours) {
  EXPECT_EQ(PlateLevel_GetColour(1, 0x80123456u), 0x80C896FFu);
  EXPECT_EQ(PlateLevel_GetColour(5, 0xFF000000u), 0xFF5096FFu);
  EXPECT_EQ(PlateLevel_GetColour(6, 0xFF000000u), 0xFFFF5050u);
  EXPECT_EQ(PlateLevel_GetColour(15, 0x00000000u), 0x00E18C00u);
  EXPECT_EQ(PlateLevel_GetColour(20, 0xFF000000u), 0xFFE1E100u);
  EXPECT_EQ(PlateLevel_GetColour(0, 0x11223344u), 0x11223344u);
  EXPECT_EQ(PlateLevel_GetColour(21, 0x11223344u), 0x11223344u);
}

TEST(SinglePlayRank, Grades) {
  int32_t values[kSinglePlayRankValues] = {500, 400, 300, 200, 100,     // higher is better
                                           60, 120, 180, 240, 300,      // times, lower is better
                                           9000, 7000, 5000, 3000, 1000};
  SinglePlayRankText_Set(values);
  EXPECT_EQ(SinglePlayRank_GetScoreGrade(9000), 5);
  EXPECT_EQ(SinglePlayRank_GetScoreGrade(6999), 3);
  EXPECT_EQ(SinglePlayRank_GetScoreGrade(999), 0);
  EXPECT_EQ(SinglePlayRank_GetGradeForced(250, false), 2);
  EXPECT_EQ(SinglePlayRank_GetGradeForced(0, true), 5);
  EXPECT_EQ(SinglePlayRank_GetTimeGrade(0), 0);
  EXPECT_EQ(SinglePlayRank_GetTimeGrade(60), 5);
  EXPECT_EQ(SinglePlayRank_GetTimeGrade(61), 4);
  EXPECT_EQ(SinglePlayRank_GetTimeGrade(301), 0);
  const int32_t zeros[kSinglePlayRankValues] = {};
  SinglePlayRankText_Set(zeros);
}

std::vector<std::string>& Asked() {
  static std::vector<std::string> names;
  return names;
}
// A loader that finds only the 0000 parts.
gfx::DxTexHandle OnlyZeroParts(const char* name) {
  Asked().push_back(name);
  static gfx::CDxTex* fake = nullptr;
  return std::string(name).ends_with("_0000") ? &fake : nullptr;
}

TEST(PlateParts, MissingPartFallsBackToItsZeroPart) {
  Asked().clear();
  EXPECT_NE(Plate_LoadPartWith(kPlatePanel, 17, true, OnlyZeroParts), nullptr);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"./grpdat/Customize/plate/pa_0017", "./grpdat/Customize/plate/pa_0000"}));
  Asked().clear();
  EXPECT_EQ(Plate_LoadPartWith(kPlateBase, 17, false, OnlyZeroParts), nullptr);
  EXPECT_EQ(Asked().size(), 1u);
  Asked().clear();
  EXPECT_EQ(Plate_LoadPartWith(kPlateFrame, -1, true, OnlyZeroParts), nullptr);
  EXPECT_TRUE(Asked().empty()) << "a negative id loads nothing";
  EXPECT_EQ(Plate_PartPath(kPlateChara, 12345), "./grpdat/Customize/plate/ch_12345");
  EXPECT_EQ(Plate_PartPath(kPlateFrame, 3), "./grpdat/Customize/plate/fr_0003");
}

TEST(PlateParts, CanDrawNeedsAllPartsAndAVisibleProfile) {
  PlateTextures record;
  EXPECT_FALSE(PlayerPlate_CanDraw(record, false));
  static gfx::CDxTex* fake = nullptr;
  for (gfx::DxTexHandle& t : record.textures) t = &fake;
  EXPECT_TRUE(PlayerPlate_CanDraw(record, false));
  EXPECT_FALSE(PlayerPlate_CanDraw(record, true)) << "a guest's plate";
  record.forced_visible = 1;
  EXPECT_TRUE(PlayerPlate_CanDraw(record, true));
  PlateTextures_Clear(&record);
  EXPECT_EQ(record.textures[0], nullptr);
}

}  // namespace

namespace {

// Four stand-in textures (no device: the handles only have to differ).
struct FakePlate {
  gfx::CDxTex* slots[kPlatePartCount] = {};
  CBtlPcInfo owner;
  PlateTextures record;
  FakePlate() {
    owner.chara_no = 3;
    record.owner = &owner;
    for (int32_t k = 0; k < kPlatePartCount; ++k) record.textures[k] = &slots[k];
  }
};

struct PlateQuadSeen {
  gfx::DxTexHandle texture;
  float x, y, w, h;
  uint32_t colour;
};

std::vector<PlateQuadSeen> PlateQuads(gfx::CDrawList& list) {
  std::vector<PlateQuadSeen> out;
  list.ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind != gfx::kCmdQuad2D) return;
    const auto& v = c->quad2d.v;
    out.push_back({nullptr, v[0].x, v[0].y, v[3].x - v[0].x, v[3].y - v[0].y, v[0].diffuse});
  });
  return out;
}

class PlateDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { gfx::CDrawList::Create(&list_, 1000, 64); }
  void TearDown() override {
    gfx::CDrawList::Reset(&list_);
    gfx::CDrawList::Release(&list_);
  }
  gfx::CDrawList list_;
};

TEST_F(PlateDrawTest, PartsAreFourFullPlatesInOrder) {
  FakePlate plate;
  PlayerPlate_DrawParts(&list_, plate.record, 80, 48, 0x80, 500);
  const std::vector<PlateQuadSeen> quads = PlateQuads(list_);
  ASSERT_EQ(quads.size(), 4u);
  for (const PlateQuadSeen& q : quads) {
    EXPECT_FLOAT_EQ(q.x, 80.0f);
    EXPECT_FLOAT_EQ(q.y, 48.0f);
    EXPECT_FLOAT_EQ(q.w, 512.0f);
    EXPECT_FLOAT_EQ(q.h, 192.0f);
    EXPECT_EQ(q.colour, 0x80FFFFFFu);
  }
}

TEST_F(PlateDrawTest, AGuestsPlateShowsOnlyWhenForcedAndANoCharacterOwnerNever) {
  struct Case {
    const char* name;
    bool guest, forced, missing_part, no_owner;
    int32_t chara;
    bool drawn;
  };
  const Case cases[] = {
      {"a player's plate", false, false, false, false, 3, true},
      {"a guest's plate", true, false, false, false, 3, false},
      {"a guest's plate forced visible", true, true, false, false, 3, true},
      {"a part missing", false, false, true, false, 3, false},
      {"no owner", false, false, false, true, 3, false},
      {"an owner without character", false, false, false, false, -1, false},
  };
  for (const Case& c : cases) {
    FakePlate plate;
    plate.record.forced_visible = c.forced ? 1 : 0;
    if (c.missing_part) plate.record.textures[kPlatePanel] = nullptr;
    if (c.no_owner) plate.record.owner = nullptr;
    plate.owner.chara_no = c.chara;
    PlatePlayerView view;
    view.guest = c.guest;
    gfx::CDrawList::Reset(&list_);
    EXPECT_EQ(PlayerPlate_Draw(&list_, plate.record, view, 688, 48, 255, 400), c.drawn) << c.name;
    EXPECT_EQ(PlateQuads(list_).size(), c.drawn ? 4u : 0u) << c.name;
  }
}

}  // namespace
