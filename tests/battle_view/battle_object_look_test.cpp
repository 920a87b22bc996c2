// The look of a battle object before it is drawn: shown or not, alpha,
// shake and its two colours from flash, tint and the stage tint.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "battle/battle_words.h"
#include "battle/objects/chara_color_effect.h"
#include "battle/objects/chara_data.h"
#include "battle/base/line_prim.h"
#include "battle/objects/effect_object.h"
#include "battle/data/stage_list.h"
#include "battle/stage_colours.h"
#include "battle_view/battle_object_look.h"
#include "battle_view/battle_presenter.h"
#include "replay/replay_hud.h"
#include "battle_view/chara_draw_battle.h"
#include "battle_view/line_trail_view.h"
#include "battle/objects/chara_neighbours.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/chara_set.h"
#include "gfx/draw_list.h"
#include "gfx/gfx_frame.h"

#include "support/gfx_fixture.h"
#include "support/mrv6_fixture.h"
#include "support/offline_presenter.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

std::unique_ptr<PL_EFFECT> LookEffect() {
  auto e = std::make_unique<PL_EFFECT>();
  e->exist = 1;
  e->object_no = 254;
  e->move.name = "Mv_Spark";
  return e;
}

TEST(BattleObjectLook, ShownOrHidden) {
  auto e = LookEffect();
  EXPECT_TRUE(battle_view::Chara_IsShown(BattleView(BtlState()), *e));
  // A move ended with a new one pending: not drawn this frame.
  e->move.name.clear();
  e->next_move.name = "Mv_Next";
  EXPECT_FALSE(battle_view::Chara_IsShown(BattleView(BtlState()), *e));
  e->move.name = "Mv_Spark";
  e->object_flags = _ObjFlags_NoRender;
  EXPECT_FALSE(battle_view::Chara_IsShown(BattleView(BtlState()), *e));
  // Focus mode: restricted effects show only on the focused side.
  e->object_flags = _ObjFlags_NoRenderOrder;
  e->side = 1;
  BtlState().BtlDrawFocus = {1, 0, 0};
  EXPECT_FALSE(battle_view::Chara_IsShown(BattleView(BtlState()), *e));
  BtlState().BtlDrawFocus = {1, 1, 0};
  EXPECT_TRUE(battle_view::Chara_IsShown(BattleView(BtlState()), *e));
  e->object_flags |= _ObjFlags_NoRenderOrderPlus;
  BtlState().BtlDrawFocus = {1, 1, 1};
  EXPECT_FALSE(battle_view::Chara_IsShown(BattleView(BtlState()), *e));
  BtlState().BtlDrawFocus = {};
  EXPECT_TRUE(battle_view::Chara_IsShown(BattleView(BtlState()), *e));
}

TEST(BattleObjectLook, ColoursAlphaAndShake) {
  auto e = LookEffect();
  e->pos_x = 1000;
  e->ofs_x = 28;
  e->shake_level = 3;
  e->muki = 1;
  battle_view::BattleObjectLook look = battle_view::Chara_GetLook(BattleView(BtlState()), *e, true);
  EXPECT_EQ(look.x, 1028);
  EXPECT_EQ(look.shake_x, 4);  // shake 3 gives 4 px
  EXPECT_EQ(look.multiply, 0xFFFFFFFFu);
  EXPECT_EQ(look.add, 0u);

  e->draw_alpha.value = 128;
  e->draw_alpha.time = 5;
  Chara_SetFlash(e.get(), 0xFFFF0000u, 0, 10, 0);
  e->flash_time = 5;  // half-way through
  Chara_SetTint(e.get(), 0xFF0000FFu, 3, 10, 0);
  look = battle_view::Chara_GetLook(BattleView(BtlState()), *e, true);
  EXPECT_EQ(look.alpha, 128);
  EXPECT_EQ(look.add, 0x7F0000u);
  EXPECT_EQ(look.multiply, 0x800000FFu);

  // The stage's character tint modulates the multiplying colour.
  BtlBg_SetCharaColor(0x00808080);
  look = battle_view::Chara_GetLook(BattleView(BtlState()), *e, true);
  EXPECT_EQ(look.multiply, 0x80000080u);
  BtlBg_ResetColours();
}

TEST(BattleObjectLook, Modulate) {
  EXPECT_EQ(battle_view::ColorRGB_Modulate(0xFF804020u, -1), 0xFF804020u);
  EXPECT_EQ(battle_view::ColorRGB_Modulate(0xFFFFFFFFu, 0x00FF8000), 0xFFFF8000u);
  EXPECT_EQ(battle_view::ColorRGB_Modulate(0x10FF00FFu, 0x007F7F7F), 0x107F007Fu);
}

TEST(BattleObjectLook, AfterImageAlphas) {
  // Type 0, range 10, delay 1: 0.9 a down to 0.1 a for the entries 1 to 9
  // behind the newest; the newest and the tenth (alpha 0) are not drawn,
  // and nothing past the range.
  PcAfterImage trail;
  trail.type = 0;
  trail.range = 10;
  trail.delay = 1;
  PcAfterImage::Entry e;
  e.type = 0;
  e.range = 10;
  e.life = 5;
  e.colour = 0xC8FFFFFFu;  // a = 200
  bool stop = false;
  EXPECT_EQ(battle_view::AfterImage_EntryAlpha(trail, e, 0, &stop), 0);
  for (int age = 1; age <= 9; ++age) {
    EXPECT_EQ(battle_view::AfterImage_EntryAlpha(trail, e, age, &stop), 200 - age * 200 / 10) << age;
    EXPECT_FALSE(stop);
  }
  EXPECT_EQ(battle_view::AfterImage_EntryAlpha(trail, e, 10, &stop), 0);
  EXPECT_FALSE(stop);
  battle_view::AfterImage_EntryAlpha(trail, e, 11, &stop);
  EXPECT_TRUE(stop);
  // Every delay-th entry only.
  trail.delay = 3;
  EXPECT_EQ(battle_view::AfterImage_EntryAlpha(trail, e, 4, &stop), 0);
  EXPECT_EQ(battle_view::AfterImage_EntryAlpha(trail, e, 6, &stop), 80);
  // Other types fade each entry over its own life.
  trail.type = 1;
  EXPECT_EQ(battle_view::AfterImage_EntryAlpha(trail, e, 30, &stop), 100);
  e.life = 0;
  EXPECT_EQ(battle_view::AfterImage_EntryAlpha(trail, e, 1, &stop), 0);
  e.life = 11;  // longer than its range: not drawn
  EXPECT_EQ(battle_view::AfterImage_EntryAlpha(trail, e, 1, &stop), 0);
  e.life = 5;
  e.type = -1;
  EXPECT_EQ(battle_view::AfterImage_EntryAlpha(trail, e, 1, &stop), 0);
}

// A hidden object draws no trail; a shown one draws its trail even before
// its character data set is there to draw its sprite.
// The offset view moves and zooms what is drawn as the display camera
// would: its x and y are added, its zoom multiplies.
TEST(BattleObjectLook, ViewMatricesTakeTheOffsetView) {
  struct Case {
    const char* what;
    CBtlCamera_Element display, offset, same_as;
  };
  const auto E = [](int32_t x, int32_t y, float zoom) {
    CBtlCamera_Element e;
    e.x = x;
    e.y = y;
    e.zoom = zoom;
    return e;
  };
  const Case cases[] = {
      {"no offset", E(6400, -1280, 0.8f), E(0, 0, 1.0f), E(6400, -1280, 0.8f)},
      {"offset added", E(6400, -1280, 1.0f), E(-1280, 640, 1.0f), E(5120, -640, 1.0f)},
      {"offset zoom multiplies", E(0, 0, 0.8f), E(0, 0, 0.5f), E(0, 0, 0.4f)},
  };
  for (const Case& c : cases) {
    CBtlCamera with, plain;
    with.display = c.display;
    with.offset = c.offset;
    plain.display = c.same_as;
    const battle_view::BattleViewMatrices a = battle_view::MakeBattleViewMatrices(with);
    const battle_view::BattleViewMatrices b = battle_view::MakeBattleViewMatrices(plain);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        EXPECT_FLOAT_EQ(a.view.m[i][j], b.view.m[i][j]) << c.what << " view " << i << j;
        EXPECT_FLOAT_EQ(a.proj.m[i][j], b.proj.m[i][j]) << c.what << " proj " << i << j;
      }
  }
}

// A running talk's quake moves the camera the battle is drawn through, on
// top of the battle's own offset; without a talk the camera is the
// battle's.
TEST(BattleObjectLook, TheTalksQuakeMovesTheCameraTheBattleIsDrawnThrough) {
  CBtlCamera camera;
  camera.display.x = 6400;
  camera.offset.x = -1280;
  camera.offset.y = 640;
  const CBtlCamera plain = battle_view::TalkShakenCamera(camera, nullptr);
  EXPECT_EQ(plain.offset.x, -1280);
  EXPECT_EQ(plain.offset.y, 640);
  gfx::TalkControllerWords talk;
  talk.cameraX = -3 * 128;
  talk.cameraY = 2 * 128;
  const CBtlCamera shaken = battle_view::TalkShakenCamera(camera, &talk);
  EXPECT_EQ(shaken.offset.x, -1280 - 384);
  EXPECT_EQ(shaken.offset.y, 640 + 256);
  EXPECT_EQ(shaken.display.x, 6400);
  EXPECT_EQ(camera.offset.x, -1280) << "the battle's record keeps its camera";
}

TEST(BattleObjectLook, AHiddenObjectDrawsNoLineTrail) {
  gfx::StartUpCreateDefaultDrawList();
  chardata::Mrv6DataList* list = chardata::Mrv6DataList_New();
  mrv6test::AddPartLayerPattern(list, 0, 0);
  CBtlLinePrim trail;
  trail.Init();
  trail.ResetWithLength(4);
  for (int32_t x : {0, 1280, 2560, 3840}) {
    trail.Update(x, 0, 0);
    trail.StepAndMeasure();
  }
  ASSERT_GE(trail.segments, 1);
  auto e = LookEffect();
  e->anim.Init();
  e->anim.patterns = list;
  ASSERT_NE(e->CurrentFrame(), nullptr);
  e->line_prim = &trail;
  const battle_view::BattleViewMatrices m = battle_view::MakeBattleViewMatrices(CBtlCamera{});
  const struct {
    const char* name;
    uint32_t flags;
    bool drawn;
  } cases[] = {{"shown", 0, true}, {"hidden", _ObjFlags_NoRender, false}};
  for (const auto& c : cases) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    e->object_flags = c.flags;
    trail.priority = CBtlLinePrim::kResetPriority;
    battle_view::Chara_DrawBattleObject(BattleView(BtlState()), e.get(), m, nullptr);
    EXPECT_EQ(gfx::GetDefaultDrawList()->Cursor() > 0, c.drawn) << c.name;
    // A drawn trail sits in its object's layer, over the after-images.
    if (c.drawn) {
      EXPECT_EQ(trail.priority, e->draw_prio + battle_view::kLineTrailOverLayer);
      EXPECT_GT(trail.priority, battle_view::kAfterImageBucket);
    }
  }
  // Without a frame nothing draws, the trail neither.
  e->object_flags = 0;
  e->anim.patterns = nullptr;
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  battle_view::Chara_DrawBattleObject(BattleView(BtlState()), e.get(), m, nullptr);
  EXPECT_EQ(gfx::GetDefaultDrawList()->Cursor(), 0u);
  e->line_prim = nullptr;
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  chardata::FreeMrv6Data(list);
}

}  // namespace

namespace {

// The buckets the quads of the default list landed in.
std::set<int32_t> QuadBuckets() {
  std::set<int32_t> buckets;
  int32_t bucket = -1;
  gfx::GetDefaultDrawList()->ForEachCommand([&](const gfx::CDrawCmd* c) {
    if (c->kind == gfx::kCmdNode) ++bucket;
    if (c->kind == gfx::kCmdQuad2D || c->kind == gfx::kCmdQuad3D) buckets.insert(bucket);
  });
  return buckets;
}

using BattleObjectDraw = gfx::GfxDeviceTest;

// A battle object's sprite lands at its layer value (its main plane in
// bucket layer value + 256: an effect's usual 100, a front one's 66), and
// the layers its layer mask names are left out.
TEST_F(BattleObjectDraw, SpriteAtItsLayerValueWithItsLayerMask) {
  gfx::DemoDataRoot demo;
  chardata::Mrv6Project* project = chardata::LoadMrv6ProjectIni("data/demo_a/demo_a_0.txt");
  ASSERT_NE(project, nullptr);
  auto data = std::make_unique<CCharaDataSet>();
  ASSERT_TRUE(gfx::Mrv6Set_Load(&data->set, project));
  gfx::EnableMrv6TextureCache();
  auto f = std::make_unique<PLAYER_DATA>();
  f->exist = 1;
  f->player = f.get();
  f->chara_data_set = data.get();
  f->anim.Init();
  f->anim.patterns = data->set.list;
  ASSERT_NE(f->CurrentFrame(), nullptr);
  const battle_view::BattleViewMatrices m = battle_view::MakeBattleViewMatrices(CBtlCamera{});
  const struct {
    int16_t layer_value;
    uint8_t layer_mask;
    bool drawn;
  } cases[] = {{100, 0, true}, {66, 0, true}, {100, 0xFF, false}};
  for (const auto& c : cases) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    f->draw_prio = c.layer_value;
    f->mrv6_layer_mask = c.layer_mask;
    battle_view::Chara_DrawBattleObject(BattleView(BtlState()), f.get(), m, nullptr);
    const std::set<int32_t> buckets = QuadBuckets();
    if (c.drawn) {
      EXPECT_EQ(buckets.count(c.layer_value + battle_view::kSpritePlaneOffset), 1u) << c.layer_value;
    } else {
      EXPECT_TRUE(buckets.empty()) << "mask " << int{c.layer_mask};
    }
  }
  // The talk the presenter was built with lights the fighters while it runs:
  // its stage light 2 draws them through the stage's passes in monochrome.
  struct FixedTalk : gfx::TalkWordsSource {
    const gfx::TalkControllerWords* words = nullptr;
    const gfx::TalkControllerWords* ActiveTalkWords() const override { return words; }
  } talk;
  test_support::CountedPlateCards cards;
  replay::ReplayHud replay_hud;
  battle_view::BattleViewPresenter presenter(cards, talk, tutorial::ScreenMessageTextOps(), replay_hud);
  gfx::TalkControllerWords monochrome;
  monochrome.stageLight = 2;
  f->draw_prio = 100;
  f->mrv6_layer_mask = 0;
  const gfx::TalkControllerWords* const talks[] = {nullptr, &monochrome};
  for (const gfx::TalkControllerWords* words : talks) {
    talk.words = words;
    gfx::g_Mrv6MonochromeMode = 0;
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    presenter.DrawObject(BattleView(BtlState()), f.get(), false, true);
    EXPECT_FALSE(QuadBuckets().empty());
    EXPECT_EQ(gfx::g_Mrv6MonochromeMode, words != nullptr ? 1 : 0);
  }
  gfx::g_Mrv6MonochromeMode = 0;
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  battle_view::Chara_ReleaseDataSetPalettes();
  gfx::ClearMrv6TextureCache();
  gfx::ResetMrv6TextureCache();
  gfx::Mrv6Set_Release(&data->set);
  delete project;
}

}  // namespace
