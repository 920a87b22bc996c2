// The rating banner's plates: shown only while the banner runs, each side at
// its place with the banner's alpha, the points counting from old to new.
#include "battle_view/round_info_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/headless_hosts.h"
#include "battle/view.h"
#include "gfx/draw_list.h"

using namespace battle_view;
using namespace battle;

namespace {

TEST(RoundInfoView, PointsCountFromOldToNew) {
  EXPECT_EQ(battle_view::RoundInfo_ShownPoints(1200, 200, 0), 1000);
  EXPECT_EQ(battle_view::RoundInfo_ShownPoints(1200, 200, 500), 1100);
  EXPECT_EQ(battle_view::RoundInfo_ShownPoints(1200, 200, 1000), 1200);
  EXPECT_EQ(battle_view::RoundInfo_ShownPoints(900, -100, 0), 1000) << "a loss counts down";
}

TEST(RoundInfoView, PlatesShowOnlyWhileTheBannerRuns) {
  gfx::CDxTex* stand_in[2][kPlatePartCount] = {};
  for (int32_t side = 0; side < 2; ++side) {
    PlateTextures& plate = battle_view::BattlePlate(side);
    for (int32_t k = 0; k < kPlatePartCount; ++k) plate.textures[k] = &stand_in[side][k];
    plate.loaded = 1;
  }
  battle_view::RoundInfoSide sides[2];
  sides[1].player.guest = true;  // a guest's plate stays hidden
  gfx::CDrawList list;
  gfx::CDrawList::Create(&list, 1000, 64);
  BtlResultRecord& r = BtlResult_Get();
  const BtlResultRecord saved = r;
  r.banner_state = 0;
  EXPECT_EQ(battle_view::BtlRound_DrawInfo(&list, BattleView(BtlState()), sides), 0);
  r.banner_state = 10;
  r.banner_scale = 0.5f;
  EXPECT_EQ(battle_view::BtlRound_DrawInfo(&list, BattleView(BtlState()), sides), 1);
  int32_t quads = 0;
  list.ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind != gfx::kCmdQuad2D) return;
    ++quads;
    EXPECT_FLOAT_EQ(c->quad2d.v[0].x, 80.0f) << "side 0's plate only";
    EXPECT_EQ(c->quad2d.v[0].diffuse, 0x7FFFFFFFu);
  });
  EXPECT_EQ(quads, 4);
  // The banner and the plates belong to the battle drawn, not to the
  // current one (the plates' owners say whose character they show).
  auto other = std::make_unique<BattleState>(HeadlessHosts());
  EXPECT_EQ(battle_view::BtlRound_DrawInfo(&list, BattleView(*other), sides), 0) << "its banner has not run";
  r.banner_state = 0;
  other->result.banner_state = 10;
  other->result.banner_scale = 0.5f;
  EXPECT_EQ(battle_view::BtlRound_DrawInfo(&list, BattleView(*other), sides), 1);
  EXPECT_EQ(battle_view::BattlePlate(0).owner, &other->BtlPcInfo[0]);
  EXPECT_EQ(battle_view::BattlePlate(1).owner, &other->BtlPcInfo[1]);
  r = saved;
  for (int32_t side = 0; side < 2; ++side) battle_view::BattlePlate(side) = PlateTextures{};
  gfx::CDrawList::Reset(&list);
  gfx::CDrawList::Release(&list);
}

}  // namespace
