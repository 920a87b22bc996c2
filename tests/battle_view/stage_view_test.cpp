// The battle view's small rules: the stage quad's colour and pass, the
// cut-in overlay's colour and the sprite shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstring>
#include <string>

#include "battle/battle_words.h"
#include "battle/cutin_blackout.h"
#include "battle/headless_hosts.h"
#include "battle_view/aura_view.h"
#include "battle_view/battle_presenter.h"
#include "battle_view/chara_draw_battle.h"
#include "battle_view/cutin_view.h"
#include "battle_view/stage_objects.h"
#include "battle_view/stage_view.h"
#include "battle/data/stage_list.h"
#include "core/game_file.h"
#include "gfx/dx_texture.h"
#include "gfx/fbx_model.h"
#include "gfx/stage_sprite.h"
#include "scene/part_anime_manager.h"
#include "support/gfx_fixture.h"
#include "support/offline_presenter.h"
#include "battle/battle_state.h"

using namespace gfx;
using namespace battle;

namespace {

TEST(StageViewRules, CompositeColourAndPass) {
  struct Case {
    int32_t bg, specular;
    uint32_t colour;
    const char* technique;
  };
  const Case cases[] = {
      {-1, 0, 0xFFABABABu, "TecBgNoSpeculer"},  // no background colour: RGB 171
      {static_cast<int32_t>(0xFFFFFFFFu), 0x102030, 0xFFABABABu, "TecBgSpeculer"},
      {static_cast<int32_t>(0x80FF0000u), 0, 0x80AB0000u, "TecBgNoSpeculer"},
      {0x00646464, 0, 0x00434343u, "TecBgNoSpeculer"},  // 100 x 0.6708 = 67
  };
  for (const Case& c : cases) {
    EXPECT_EQ(battle_view::BtlBg_CompositeColour(c.bg), c.colour) << std::hex << c.bg;
    EXPECT_STREQ(battle_view::BtlBg_CompositeTechnique(c.specular), c.technique) << c.specular;
  }
}

TEST(StageViewRules, CutInOverlayColour) {
  EXPECT_EQ(battle_view::CutInOverlayColour(1.0f, 0xFF000000u), 0xFF000000u);
  EXPECT_EQ(battle_view::CutInOverlayColour(0.5f, 0x00FFFFFFu), 0x7FFFFFFFu);
  EXPECT_EQ(battle_view::CutInOverlayColour(0.0f, 0x12345678u), 0x00345678u);
}

// The special finish covers the screen while it shows, up to its last three
// items (of its 40 pictures and its end).
TEST(StageViewRules, TheSpecialFinishCoversUntilItsLastPictures) {
  EXPECT_TRUE(battle_view::CutInFinishCovers(1, 0, 41));
  EXPECT_TRUE(battle_view::CutInFinishCovers(1, 37, 41));
  EXPECT_FALSE(battle_view::CutInFinishCovers(1, 38, 41));
  EXPECT_FALSE(battle_view::CutInFinishCovers(0, 0, 41));
}

TEST(StageViewRules, ShakeOffset) {
  struct Case {
    uint8_t shake, facing;
    int32_t px;
  };
  const Case cases[] = {{3, 1, 4}, {3, 0, -4}, {25, 1, 20}, {25, 0, -20}, {7, 1, 7}, {2, 1, 0}, {0, 1, 0}, {255, 1, 20}};
  for (const Case& c : cases)
    EXPECT_EQ(battle_view::Chara_ShakeOffset(c.shake, c.facing), c.px) << int{c.shake} << " " << int{c.facing};
}

}  // namespace

namespace {

TEST(StageViewRules, AntiAliasSettingsStayWithinZeroToOne) {
  struct Case {
    float in, kept;
  };
  for (const Case& c : {Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}, Case{3.0f, 1.0f}}) {
    battle_view::BtlBg_SetAntiAliasThreshold(c.in);
    battle_view::BtlBg_SetAntiAliasLerp(c.in);
    EXPECT_EQ(battle_view::BtlBg_GetAntiAlias().threshold, c.kept) << c.in;
    EXPECT_EQ(battle_view::BtlBg_GetAntiAlias().lerp, c.kept) << c.in;
  }
  battle_view::BtlBg_SetAntiAliasThreshold(0.2f);
  battle_view::BtlBg_SetAntiAliasLerp(0.5f);
}

TEST(StageViewRules, TheGlowTakesTheStagesBackgroundBloomKeys) {
  BTLBG_DATA e;  // a fresh entry: background bloom off, the listed values
  BloomStageParams b = battle_view::BtlBg_BloomParams(e);
  EXPECT_EQ(b.enable, 0) << "IsBloom alone does not turn it on";
  EXPECT_EQ(b.textureSide, 256);
  EXPECT_EQ(b.blurRadius, 3.0f);
  EXPECT_EQ(b.compositeAlpha, 0.5f);
  e.bg_bloom_enable = 1;
  e.bloom_bias[2] = 2.0f;
  b = battle_view::BtlBg_BloomParams(e);
  EXPECT_EQ(b.enable, 1);
  EXPECT_EQ(b.biasB, 2.0f);
}

// The stage's one screen pass: edge softening as the stage asks, one texel
// across the target, and the glow at the byte the add-back quad carried,
// only while the glow has its picture.
TEST(StageViewRules, TheScreenPassSoftensAndAddsTheGlow) {
  battle_view::StageAntiAlias aa;
  aa.enabled = true;
  aa.threshold = 0.08f;
  aa.lerp = 0.6f;
  BloomState bloom;
  bloom.enabled = 1;
  bloom.compositeAlpha = 0.35f;
  battle_view::StageFinish f = battle_view::BtlBg_StageFinish(aa, bloom, 1280);
  EXPECT_EQ(f.fxaa_on, 1.0f);
  EXPECT_EQ(f.threshold, 0.08f);
  EXPECT_EQ(f.lerp, 0.6f);
  EXPECT_FLOAT_EQ(f.one_pixel_u, 1.0f / 1280.0f);
  EXPECT_EQ(f.bloom_alpha, 0.0f) << "no glow picture";
  gfx::CDxTex* picture = nullptr;
  bloom.texture = &picture;
  f = battle_view::BtlBg_StageFinish(aa, bloom, 1280);
  EXPECT_FLOAT_EQ(f.bloom_alpha, 89.0f / 255.0f);
  bloom.enabled = 0;
  aa.enabled = false;
  f = battle_view::BtlBg_StageFinish(aa, bloom, 1280);
  EXPECT_EQ(f.bloom_alpha, 0.0f);
  EXPECT_EQ(f.fxaa_on, 0.0f);
}

// The stage goes straight onto the screen only where the screen pass would
// have written it as it is: opaque, under the normal blend, with the
// model's effect (which carries the tint) and on a screen of its size.
TEST(StageViewRules, TheStageGoesStraightOntoTheScreenWhereThatGivesTheSamePicture) {
  using battle_view::StageLayout;
  const struct {
    uint32_t colour;
    uint8_t blend;
    bool effect;
    int32_t w, h;
    StageLayout layout;
  } cases[] = {
      {0xFFABABABu, 1, true, 1280, 720, StageLayout::kStraightOntoScreen},
      {0x80ABABABu, 1, true, 1280, 720, StageLayout::kThroughStageTarget},  // translucent
      {0xFFABABABu, 2, true, 1280, 720, StageLayout::kThroughStageTarget},  // added
      {0xFFABABABu, 1, false, 1280, 720, StageLayout::kThroughStageTarget},
      {0xFFABABABu, 1, true, 1920, 1080, StageLayout::kThroughStageTarget},
      {0xFFABABABu, 1, true, 0, 0, StageLayout::kThroughStageTarget},  // no screen texture
  };
  for (const auto& c : cases)
    EXPECT_EQ(battle_view::BtlBg_ChooseLayout(c.colour, c.blend, c.effect, c.w, c.h), c.layout)
        << std::hex << c.colour << " " << int{c.blend} << " " << c.effect << " " << std::dec << c.w;
}

// The tint the model then carries is the screen pass's: times the composite
// colour, plus the specular colour when there is one.
TEST(StageViewRules, TheScreenTintIsTheScreenPasss) {
  gfx::FbxTint t = battle_view::BtlBg_ScreenTint(0xFFABAB00u, 0);
  EXPECT_FLOAT_EQ(t.mul[0], 171.0f / 255.0f);
  EXPECT_FLOAT_EQ(t.mul[2], 0.0f);
  for (float a : t.add) EXPECT_EQ(a, 0.0f);
  t = battle_view::BtlBg_ScreenTint(0xFF808080u, 0x102030);
  EXPECT_FLOAT_EQ(t.mul[1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(t.add[0], 16.0f / 255.0f);
  EXPECT_FLOAT_EQ(t.add[1], 32.0f / 255.0f);
  EXPECT_FLOAT_EQ(t.add[2], 48.0f / 255.0f);
}

TEST(StageViewRules, TheStageOrElseTheOptionAsksForSamples) {
  const struct {
    int32_t stage;
    uint32_t option;
    int32_t asked;
  } cases[] = {{0, 0, 0}, {0, 2, 2}, {0, 4, 4}, {8, 0, 8}, {2, 4, 2}, {-1, 2, 2}, {0, 64, 16}};
  for (const auto& c : cases)
    EXPECT_EQ(battle_view::BtlBg_SamplesAsked(c.stage, c.option), c.asked) << c.stage << " " << c.option;
}

using StageTargetsTest = gfx::GfxDeviceTest;

TEST_F(StageTargetsTest, TheStageSamplesAndTheAuraTargetsFollowTheDevice) {
  // Stage 1 asks for 8 samples (more than Mesa's software rasteriser has),
  // stage 2 for 2, stage 3 for none.
  BgList_LoadText("BgList <- { Bg_001 = { MSAA = 8 }, Bg_002 = { MSAA = 2 }, Bg_003 = {} };");
  const uint32_t max = gfx::GetD3DDevice()->MaxSamples();
  EXPECT_EQ(gfx::ProbeMultiSampleCount(vrk::kFmtA8R8G8B8, 8), std::min(8u, max));
  EXPECT_EQ(gfx::ProbeMultiSampleCount(vrk::kFmtA8R8G8B8, 0), 0u);
  const struct {
    int32_t stage;
    uint32_t samples;
    bool message;
  } cases[] = {{1, std::min(8u, max), max < 8}, {2, std::min(2u, max), max < 2}, {3, 1, false}};
  for (const auto& c : cases) {
    BtlBg_SetCurrent(c.stage);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(battle_view::BtlBg_CreateRenderTargets());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(battle_view::BtlBg_GetSamples(), c.samples) << c.stage;
    EXPECT_EQ(said.find("samples per pixel asked for") != std::string::npos, c.message) << said;
  }
  // A stage that names no count takes the player's antialias option (four
  // samples here); one that names its own keeps it.
  ASSERT_NE(gfx::GetDxDevice(), nullptr);
  const vrk::PresentParams before = gfx::GetDxDevice()->pp;
  gfx::SetMultiSample(4, 1);
  const uint32_t four = std::min(4u, max) >= 2 ? std::min(4u, max) : 1u;
  const struct {
    int32_t stage;
    uint32_t samples;
  } with_option[] = {{3, four}, {2, std::min(2u, max)}};
  for (const auto& c : with_option) {
    BtlBg_SetCurrent(c.stage);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(battle_view::BtlBg_CreateRenderTargets());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(battle_view::BtlBg_GetSamples(), c.samples) << c.stage;
  }
  gfx::GetDxDevice()->pp = before;
  battle_view::BtlBg_Release();
  EXPECT_EQ(battle_view::BtlBg_GetSamples(), 1u);
  BtlBg_SetCurrent(-1);
  BtlBg_FreeList();

  // The auras' targets (on the same device): made per aura, made afresh by
  // a second Init, freed one aura at a time.
  EXPECT_FALSE(battle_view::PcAuraEffect_Init(4));
  EXPECT_TRUE(battle_view::PcAuraEffect_Init(1));
  EXPECT_TRUE(battle_view::PcAuraEffect_Init(1));
  EXPECT_TRUE(battle_view::PcAuraEffect_Init(3));
  EXPECT_TRUE(battle_view::PcAuraEffect_IsReady(1));
  EXPECT_FALSE(battle_view::PcAuraEffect_IsReady(0));
  battle_view::PcAuraEffect_Release(1);
  EXPECT_FALSE(battle_view::PcAuraEffect_IsReady(1));
  EXPECT_TRUE(battle_view::PcAuraEffect_IsReady(3));
  battle_view::PcAuraEffect_ReleaseAll();
  EXPECT_FALSE(battle_view::PcAuraEffect_IsReady(3));
}

}  // namespace

namespace {

using StageLifeTest = gfx::GfxDeviceTest;

// The demo stage through a battle's frames: a change of stage replaces its
// objects and settings, a paused battle holds the model's clock, a full
// blackout hides the stage, and a holding cut-in turns the fighters to the
// default stage light.
TEST_F(StageLifeTest, TheStageFollowsTheBattle) {
  core::SetDataRoot(GAME_DATA_ROOT);
  BtlBg_FreeList();
  BgList_Load();
  ASSERT_NE(BtlBg_GetData(1), nullptr);
  ASSERT_NE(BtlBg_GetData(99), nullptr);  // "BG99": no folder, no objects
  battle_view::BattleViewPresenter& view = test_support::OfflinePresenter();
  view.LoadStage(1);
  battle_view::BtlBg_ApplyOnce();
  ASSERT_TRUE(battle_view::BtlBg_IsDrawable());
  EXPECT_GT(battle_view::BtlBgObject_Manager().Count(), 0u);
  EXPECT_TRUE(battle_view::BtlBg_GetAntiAlias().enabled);

  // The clock of the model's animation: one battle frame per drawn frame,
  // none while the battle is paused.
  CBtlCamera camera;
  CBtlCamera_Element::Reset(&camera);
  const struct {
    int32_t pause;
    uint32_t frames;
  } clock[] = {{0, 1}, {1, 0}, {0, 1}};
  for (const auto& c : clock) {
    BtlState().BtlHoldWords.pause_state = c.pause;
    const uint32_t before = gfx::FbxHolder().frame_counter;
    battle_view::BtlBg_DrawComposite(battle_view::kStagePriority, camera, BattleView(BtlState()));
    EXPECT_EQ(gfx::FbxHolder().frame_counter - before, c.frames) << "pause " << c.pause;
  }
  BtlState().BtlHoldWords.pause_state = 0;
  // The halt is the one of the battle the stage is drawn for (a talk's
  // stage: the battle it plays over), whichever battle is being run.
  const auto held = std::make_unique<BattleState>(HeadlessHosts());
  held->BtlHoldWords.pause_state = 1;
  const uint32_t before_held = gfx::FbxHolder().frame_counter;
  battle_view::BtlBg_DrawComposite(battle_view::kStagePriority, camera, BattleView(*held));
  EXPECT_EQ(gfx::FbxHolder().frame_counter - before_held, 0u) << "the battle drawn for is paused";
  CDrawList::Reset(GetDefaultDrawList());

  // The stage shows until a cut-in blacks the screen out entirely.
  const struct {
    float level;
    bool visible;
  } blackout[] = {{0.0f, true}, {0.99f, true}, {1.0f, false}};
  for (const auto& c : blackout) {
    BtlState().BtlCutIn.processes.assign(1, BtlCutInProc{});
    BtlState().BtlCutIn.processes[0].level = c.level;
    BtlState().BtlCutIn.current = 0;
    EXPECT_EQ(battle_view::BtlBg_IsVisible(), c.visible) << c.level;
  }
  BtlState().BtlCutIn.processes.clear();
  BtlState().BtlCutIn.current = -1;

  // The fighters' stage light: the default folder's while a cut-in holds.
  for (const int32_t hold : {0, 12, 0}) {
    BtlState().BtlCutIn.hold_count = hold;
    view.DrawObject(battle::BattleView(BtlState()), nullptr, false, false);
    EXPECT_EQ(gfx::GetBtlBlackOutSwitch(), hold != 0 ? 1 : 0) << hold;
  }

  // Another stage: the demo's objects and edge softening go with it.
  view.LoadStage(99);
  EXPECT_EQ(BtlBg_GetCurrentIndex(), 99);
  battle_view::BtlBg_ApplyOnce();
  EXPECT_EQ(battle_view::BtlBgObject_Manager().Count(), 0u);
  EXPECT_FALSE(battle_view::BtlBg_GetAntiAlias().enabled);

  battle_view::BtlBg_Unload();
  EXPECT_FALSE(BtlBg_HasCurrent());
  BtlBg_FreeList();
  core::SetDataRoot(".");
}

}  // namespace
