// An online battle's result card: the side's four part pictures at the
// card's place with its alpha, the persona name in the side's colour and,
// with info, the profile's three info lines.
#include "cards/plate_card.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_state.h"
#include "cards/card_info_items.h"
#include "cards/player_card.h"
#include "gfx/draw_list.h"
#include "online/online_state.h"
#include "save/player_result.h"

using namespace cards;

namespace {

class PlateCard : public ::testing::Test {
 protected:
  void SetUp() override {
    save::ResetProfileSlots();
    gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 1000, 256);
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    for (int32_t k = 0; k < 4; ++k) textures_[k] = &stand_in_[k];
  }
  void TearDown() override {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    save::ResetProfileSlots();
    battle::BtlState().BtlSessionWords.online = 0;
    online::ResetNetOnlineState();
  }
  struct Quad {
    float x, y, w, h;
    uint32_t colour;
  };
  static std::vector<Quad> Quads() {
    std::vector<Quad> out;
    gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) {
      if (c->kind != gfx::kCmdQuad2D) return;
      const auto& v = c->quad2d.v;
      out.push_back({v[0].x, v[0].y, v[3].x - v[0].x, v[3].y - v[0].y, v[0].diffuse});
    });
    return out;
  }
  gfx::CDxTex* stand_in_[4] = {};
  gfx::DxTexHandle textures_[4] = {};
};

TEST_F(PlateCard, TheFourPartsAtTheCardsPlaceWithItsAlpha) {
  DrawPlayerPlateContents(1, false, 724, textures_, 0x80);
  const std::vector<Quad> quads = Quads();
  ASSERT_EQ(quads.size(), 4u);
  for (const Quad& q : quads) {
    EXPECT_FLOAT_EQ(q.x, 724.0f);
    EXPECT_FLOAT_EQ(q.y, 520.0f);
    EXPECT_FLOAT_EQ(q.w, 512.0f);
    EXPECT_FLOAT_EQ(q.h, 192.0f);
    EXPECT_EQ(q.colour, 0x80FFFFFFu);
  }
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  textures_[2] = nullptr;
  DrawPlayerPlateContents(0, false, 44, textures_, 255);
  EXPECT_EQ(Quads().size(), 3u) << "a missing part is left out";
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  DrawPlayerPlateContents(2, true, 44, textures_, 255);
  EXPECT_TRUE(Quads().empty()) << "no side 2";
}

// The persona name, yellow for this machine's side of an online battle; the
// info lines only with info, each from its counter word's kind and its
// value triple.
TEST_F(PlateCard, TheNameInTheSidesColourAndTheInfoLinesOnlyWithInfo) {
  CustomizeInfoItems_Set({});
  CPlayerResult& p = save::GetProfileSlot(0).profile;
  p.persona_name = "Netplayer";
  p.SetTitle("Brave");
  PlayerRecord_SetCounter(&p, kCounterInfoKinds + 0, 3);
  PlayerRecord_SetCounter(&p, kCounterInfoKinds + 1, 10);
  PlayerRecord_SetCounter(&p, kCounterInfoKinds + 2, 0);
  p.info_values[0][0] = 77;
  PlateContentsDrawn drawn = DrawPlayerPlateContents(0, false, 44, textures_, 0x40);
  EXPECT_EQ(drawn.name, "Netplayer");
  EXPECT_EQ(drawn.name_colour, 0x40FFFFFFu) << "offline: white";
  for (const std::string& line : drawn.info) EXPECT_EQ(line, "");
  battle::BtlState().BtlSessionWords.online = 1;
  online::NetLocalSide = 0;
  drawn = DrawPlayerPlateContents(0, true, 44, textures_, 0x40);
  EXPECT_EQ(drawn.name_colour, 0x40FFE800u) << "the local player's side";
  EXPECT_EQ(drawn.info[0], "77");
  EXPECT_EQ(drawn.info[1], "Brave");
  EXPECT_EQ(drawn.info[2], "");
  online::NetLocalSide = 1;
  EXPECT_EQ(DrawPlayerPlateContents(0, true, 44, textures_, 0x40).name_colour, 0x40FFFFFFu) << "the peer's side";
}

}  // namespace

namespace {

// The first info line over the cockpit: a rating pair laid out by its
// width around the centre, other kinds centred in their own colour, and
// nothing for a line without text. (No font here: every text measures 0.)
TEST(PlateInfoLine, ARatingPairIsCentredByItsWidthAndOtherLinesByTheirText) {
  CustomizeInfoItems_Set({});
  const int32_t one[3] = {1234, 0, 0};
  PlateInfoLineLayout l = PlateInfoLine_Layout(kInfoRating, one, "", 364, 0x80);
  EXPECT_EQ(l.first, GetCardWords().rating + " 1,234");
  EXPECT_EQ(l.second, "");
  EXPECT_EQ(l.first_x, 364);
  EXPECT_EQ(l.colour, 0x80FFFFFFu);
  const int32_t pair[3] = {1234, -1, 1};
  l = PlateInfoLine_Layout(kInfoRating, pair, "", 916, 255);
  EXPECT_EQ(l.second, "-,---");
  EXPECT_EQ(l.first_x, 916 - (48 + 45 + 78) / 2) << "a negative second rating keeps 45 pixels";
  EXPECT_EQ(l.second_x, l.first_x + 48 + 20);
  const int32_t none[3] = {0, 0, 0};
  l = PlateInfoLine_Layout(kInfoTitle, none, "Brave", 364, 255);
  EXPECT_EQ(l.first, "Brave");
  EXPECT_EQ(l.colour, 0xFF40FFFFu);
  l = PlateInfoLine_Layout(kInfoNone, none, "Brave", 364, 255);
  EXPECT_EQ(l.first, "");
  EXPECT_EQ(l.second, "");
}

}  // namespace
