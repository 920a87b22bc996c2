// Fighters drawn through the stage's background-colour techniques: the
// record filled from the stage's values, the three passes of every image
// layer, the monochrome mode, and the glow of the blur pass on the device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/settings.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/chara_shaders.h"
#include "gfx/sprite_request.h"
#include "gfx/stage_sprite.h"
#include "support/gfx_fixture.h"
#include "support/mrv6_fixture.h"
#include "writers.h"

using namespace chardata;
using namespace gfx;
using namespace core;

namespace {

struct SeenQuad {
  int32_t layer, blendMode, passKind, technique;
  Mrv6BgEffect effect;
  bool threeD;
};
std::vector<SeenQuad> g_seen;
void Record(const Mrv6QuadBuffer& built) {
  for (const Mrv6QuadOut& q : built.quads) {
    SeenQuad s{q.layer, q.blendMode, q.hasEffect ? q.effect.passKind : -1, q.technique, {}, q.threeD};
    if (q.hasEffect) s.effect = q.effect;
    g_seen.push_back(s);
  }
}
// What Chara_DrawSprite and a sprite request would queue, recorded.
void SeeSprite(CharaDrawParam* param, const Mrv6Matrix& objectTransform, int32_t x, uint8_t selector,
               bool filterFlag) {
  Mrv6QuadBuffer built;
  Chara_BuildSprite(param, objectTransform, x, selector, filterFlag, nullptr, &built);
  Record(built);
}
void SeeRequest(CharaSpriteRequest* r, const CharaSpriteContext& ctx) {
  CharaSpriteBuild build;
  Mrv6QuadBuffer built;
  CharaSprite_BuildQuads(r, ctx, &build, &built);
  Record(built);
}

int32_t g_colour_mode = -1, g_colour_x = 0;
void StageColour(int32_t mode, int32_t x, float base[4], float height[4]) {
  g_colour_mode = mode;
  g_colour_x = x;
  for (int i = 0; i < 4; ++i) {
    base[i] = 0.1f * static_cast<float>(i + 1);
    height[i] = 10.0f * static_cast<float>(i + 1);
  }
}

// One 32 x 16 type-0 cell: index 5 inside a transparent border of four texels.
std::vector<uint8_t> BorderedSheet() {
  chardata::SheetSource src;
  src.chip = 16;
  chardata::SheetCellSource c;
  c.number = 3;
  c.type = 0;
  c.left = 128;
  c.top = 224;
  c.width = 32;
  c.height = 16;
  c.pixels.assign(32 * 16, 0);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 28; ++x) c.pixels[static_cast<size_t>(y) * 32 + x] = 5;
  src.cells.push_back(c);
  return chardata::WriteBmpCutSheet(src);
}

class StageSprite : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = BorderedSheet();
    sheet_ = CBmpCutSheet::Parse(bytes_.data(), bytes_.size());
    ASSERT_NE(sheet_, nullptr);
    list_ = Mrv6DataList_New();
    Mrv6Frame* f = mrv6test::AddPattern(list_, 0, {{4, 1, 0, 0, 0, 0, 0, 3}})->frames[0];
    f->image.layers[2].cell = 3;
    f->image.layers[2].blend = 1;
    f->image.layers[2].alpha = 200;
    InitCharaDrawParam(&param_);
    for (auto& l : param_.layers) l.colour = 0xFFFFFFFFu;
    param_.patterns = list_;
    param_.sheet = sheet_;
    param_.frameInfo = &info_;
    param_.world = &world_;  // the shader path
    param_.technique = 1;
    curve0_.kind = 1;
    curve0_.colours.resize(3);
    curve0_.colours[0].red = 0;
    curve0_.colours[1].red = 102;
    curve0_.colours[2].red = 255;
    curve1_.kind = 1;
    curve1_.colours.resize(5);
    for (auto& c : curve1_.colours) c.red = 51;
    StageSpriteLighting& L = GetStageSpriteLighting();
    L = StageSpriteLighting();
    L.curves[0] = &curve0_;
    L.curves[1] = &curve1_;
    L.heights[0].on = 1;
    L.heights[0].entries[7] = 250.0f;
    L.heights[0].entries[100] = 320.0f;
    L.chara_colour = StageColour;
    g_seen.clear();
  }
  void TearDown() override {
    GetStageSpriteLighting() = StageSpriteLighting();
    SetBtlBlackOutSwitch(0);
    g_Mrv6MonochromeMode = 0;
    FreeMrv6Data(list_);
    delete sheet_;
  }
  std::vector<uint8_t> bytes_;
  CBmpCutSheet* sheet_ = nullptr;
  Mrv6DataList* list_ = nullptr;
  Mrv6FrameDrawInfo info_;
  Mrv6Matrix world_;
  CharaDrawParam param_;
  StageLightCurve curve0_, curve1_;
};

TEST_F(StageSprite, EveryImageLayerTakesBlurSpecularAndColourPasses) {
  Mrv6Matrix transform;
  transform.m[3][0] = 12.0f;
  SeeSprite(&param_, transform, 0, 7, true);
  ASSERT_EQ(g_seen.size(), 6u);
  // Layer 4 first: layer 2's passes, then layer 0's.
  const int32_t layer[6] = {2, 2, 2, 0, 0, 0}, pass[6] = {2, 1, 0, 2, 1, 0};
  const int32_t blend[6] = {2, 2, 1, 2, 2, 1}, technique[6] = {0, 0, 1, 0, 0, 1};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(g_seen[i].layer, layer[i]) << i;
    EXPECT_EQ(g_seen[i].passKind, pass[i]) << i;
    EXPECT_EQ(g_seen[i].blendMode, blend[i]) << i;
    EXPECT_EQ(g_seen[i].technique, technique[i]) << i;
  }
  const Mrv6BgEffect& fx = g_seen[0].effect;
  EXPECT_EQ(fx.filterFlag, 1);
  EXPECT_FLOAT_EQ(fx.blurAlpha, 102.0f / 255.0f);  // x 0 + length 3 / 2 = entry 1
  EXPECT_FLOAT_EQ(fx.standardPixelHeight, 250.0f);
  EXPECT_FLOAT_EQ(fx.specularBase[3], 0.4f);
  EXPECT_FLOAT_EQ(fx.specularHeight[0], 10.0f);
  EXPECT_FLOAT_EQ(fx.local.m[3][0], 12.0f);
  EXPECT_EQ(g_colour_mode, 0);
  EXPECT_EQ(g_Mrv6MonochromeMode, 0);
  // The record lived for the call only.
  EXPECT_EQ(param_.bgEffect, nullptr);
  EXPECT_EQ(param_.technique, 1);
}

// Where the stage gives the sprite no blur and no specular light, those
// passes would add nothing: only the colour pass is drawn, so neighbouring
// sprites' colour passes can share a draw.
TEST_F(StageSprite, PassesThatWouldAddNothingAreNotDrawn) {
  GetStageSpriteLighting().chara_colour = nullptr;
  SeeSprite(&param_, Mrv6Matrix(), -1, 7, true);  // x -1: the blur curve's first entry, 0
  ASSERT_EQ(g_seen.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(g_seen[i].layer, i == 0 ? 2 : 0) << i;
    EXPECT_EQ(g_seen[i].passKind, 0) << i;
    EXPECT_EQ(g_seen[i].blendMode, 1) << i;
  }
  Mrv6BgEffect fx;
  EXPECT_FALSE(Mrv6_SpecularAddsLight(fx));
  fx.specularHeight[2] = 0.5f;
  EXPECT_TRUE(Mrv6_SpecularAddsLight(fx));
}

TEST_F(StageSprite, ScreenPathDrawsEachLayerOnce) {
  Mrv6Matrix screen;
  screen.m[3][0] = 300;
  param_.world = nullptr;
  param_.matrix2D = &screen;
  SeeSprite(&param_, Mrv6Matrix(), 0, 7, false);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].layer, 2);
  EXPECT_EQ(g_seen[0].blendMode, 1);  // the layer's own
  EXPECT_EQ(g_seen[1].layer, 0);
  EXPECT_FALSE(g_seen[1].threeD);
}

TEST_F(StageSprite, RecordFollowsTheStageValues) {
  TalkControllerWords talk;
  struct Case {
    const char* name;
    int32_t blackOut;
    int32_t talkStageLight;  // -1: no talk controller
    int32_t x;
    uint8_t selector;
    int32_t mode;
    float blur, height;
  };
  const Case cases[] = {
      {"plain, left of the curve", 0, -1, -10, 100, 0, 0.0f, 320.0f},
      {"plain, right of the curve", 0, -1, 99, 7, 0, 1.0f, 250.0f},
      {"selector past the table", 0, -1, 0, 200, 0, 0.4f, 400.0f},
      {"black-out", 1, -1, 0, 7, 1, 0.2f, 400.0f},
      {"talk stage light 2", 0, 2, 0, 7, 1, 0.2f, 400.0f},
      {"talk stage light 1", 0, 1, 0, 7, 0, 0.4f, 250.0f},
  };
  for (const Case& c : cases) {
    SetBtlBlackOutSwitch(c.blackOut);
    talk.stageLight = c.talkStageLight;
    int32_t mode = -1;
    const Mrv6BgEffect fx =
        Chara_MakeBgEffect(Mrv6Matrix(), c.x, c.selector, false, c.talkStageLight >= 0 ? &talk : nullptr, &mode);
    EXPECT_EQ(mode, c.mode) << c.name;
    EXPECT_EQ(g_colour_mode, c.mode) << c.name;
    EXPECT_EQ(g_colour_x, c.x) << c.name;
    EXPECT_FLOAT_EQ(fx.blurAlpha, c.blur) << c.name;
    EXPECT_FLOAT_EQ(fx.standardPixelHeight, c.height) << c.name;
    EXPECT_EQ(fx.filterFlag, 0) << c.name;
  }
  // A curve of another kind, or none, gives no blur; the monochrome mode is
  // what the last draw set.
  curve0_.kind = 2;
  SetBtlBlackOutSwitch(0);
  EXPECT_EQ(Chara_MakeBgEffect(Mrv6Matrix(), 0, 7, false, nullptr, nullptr).blurAlpha, 0.0f);
  GetStageSpriteLighting().curves[0] = nullptr;
  GetStageSpriteLighting().chara_colour = nullptr;
  const Mrv6BgEffect bare = Chara_MakeBgEffect(Mrv6Matrix(), 0, 7, false, nullptr, nullptr);
  EXPECT_EQ(bare.blurAlpha, 0.0f);
  EXPECT_EQ(bare.specularBase[0], 0.0f);
  SetBtlBlackOutSwitch(1);
  SeeSprite(&param_, Mrv6Matrix(), 0, 7, false);
  EXPECT_EQ(g_Mrv6MonochromeMode, 1);
  SetBtlBlackOutSwitch(0);
  SeeSprite(&param_, Mrv6Matrix(), 0, 7, false);
  EXPECT_EQ(g_Mrv6MonochromeMode, 0);
}

TEST_F(StageSprite, TechniquesByPassAndFilter) {
  struct Case {
    int32_t technique, pass;
    uint8_t filter;
    const char* want;
  };
  const Case cases[] = {
      {0, -1, 0, "TecCharaDraw_V"},
      {0, 0, 0, "TecCharaDrawBgColor_V"},
      {0, 0, 1, "TecCharaDrawBgColorFilter_V"},
      {0, 1, 1, "TecCharaDrawBgColorSpecularFilter_V"},
      {0, 2, 1, "TecCharaDrawBgColorBokashi_V"},
      {1, 1, 0, "TecCharaDrawBgColorSpecular_V_Grad"},
      {1, 0, 1, "TecCharaDrawBgColorFilter_V_Grad"},
      {1, 2, 0, "TecCharaDrawBgColorBokashi_V_Grad"},
      {10, 1, 0, "TecCharaDraw_FillV"},
      {101, 2, 0, "TecCharaDraw_ShadowV_TEX"},
      {102, 0, 0, "TecCharaDraw_ShadowV"},
      {0, 3, 0, nullptr},
  };
  for (const Case& c : cases) {
    Mrv6BgEffect fx;
    fx.passKind = c.pass;
    fx.filterFlag = c.filter;
    const char* got = Mrv6_ThreeDTechnique(c.technique, c.pass < 0 ? nullptr : &fx);
    if (c.want == nullptr) {
      EXPECT_EQ(got, nullptr) << c.technique << "/" << c.pass;
    } else {
      ASSERT_NE(got, nullptr) << c.technique << "/" << c.pass;
      EXPECT_STREQ(got, c.want) << c.technique << "/" << c.pass;
    }
  }
}

// Where the stage's blur picture gives no blur the blur pass would add
// nothing (it adds at the blur alpha), so it is not drawn at all: each
// layer takes the specular and colour passes only.
TEST_F(StageSprite, ABlurAlphaOfZeroLeavesTheBlurPassOut) {
  SeeSprite(&param_, Mrv6Matrix(), -1, 7, true);  // x -1 + length 3 / 2 = entry 0, red 0
  ASSERT_EQ(g_seen.size(), 4u);
  const int32_t layer[4] = {2, 2, 0, 0}, pass[4] = {1, 0, 1, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g_seen[i].layer, layer[i]) << i;
    EXPECT_EQ(g_seen[i].passKind, pass[i]) << i;
    EXPECT_EQ(g_seen[i].effect.blurAlpha, 0.0f) << i;
  }
  // A stage without a blur picture at all likewise.
  g_seen.clear();
  GetStageSpriteLighting().curves[0] = nullptr;
  SeeSprite(&param_, Mrv6Matrix(), 0, 7, true);
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[0].passKind, 1);
}

TEST_F(StageSprite, SpriteRequestsWithTheLightFlagGoThroughTheStageDrawer) {
  CMrv6AnimState anim;
  anim.patterns = list_;
  CharaSpriteContext ctx;
  ctx.anim = &anim;
  ctx.patterns = list_;
  ctx.sheet = sheet_;
  ctx.drawTransform.m[3][1] = 9.0f;
  ctx.selector = 100;
  CharaSpriteRequest r;
  r.lightFlag = 1;
  SeeRequest(&r, ctx);
  ASSERT_EQ(g_seen.size(), 6u);
  EXPECT_TRUE(g_seen[0].threeD);
  EXPECT_EQ(g_seen[0].passKind, 2);
  EXPECT_FLOAT_EQ(g_seen[0].effect.local.m[3][1], 9.0f);
  EXPECT_FLOAT_EQ(g_seen[0].effect.standardPixelHeight, 320.0f);
  // Without the light flag, or with the character quality setting off, the
  // frame is drawn plainly.
  g_seen.clear();
  r.lightFlag = 0;
  SeeRequest(&r, ctx);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].passKind, -1);
  g_seen.clear();
  r.lightFlag = 1;
  GetSystemSettings().CharacterQualityUp = 0;
  SeeRequest(&r, ctx);
  GetSystemSettings().CharacterQualityUp = 1;
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].passKind, -1);
}

TEST_F(StageSprite, TheTalksWordsSteerSpriteRequests) {
  CMrv6AnimState anim;
  anim.patterns = list_;
  CharaSpriteContext ctx;
  ctx.anim = &anim;
  ctx.patterns = list_;
  TalkControllerWords talk;
  talk.greyScale = 1;
  talk.shadowStyle = 2;
  ctx.talk = &talk;
  CharaSpriteRequest r;
  r.lightFlag = 1;
  CharaSpriteBuild b;
  CharaSprite_Build(&r, ctx, &b);
  EXPECT_EQ(b.param.greyScale, 1);
  EXPECT_EQ(b.dispatch, CharaSpriteDispatch::kDrawFrame);  // its stage-light word decides
  talk.stageLight = 1;
  r.lightFlag = 0;
  CharaSprite_Build(&r, ctx, &b);
  EXPECT_EQ(b.dispatch, CharaSpriteDispatch::kDrawSprite);
  // A flat shadow: squashed to 0.24 and turned half a turn about X.
  CharaShadowParam sh;
  sh.heightFactor = 0.5f;
  r.shadow = &sh;
  CharaSprite_Build(&r, ctx, &b);
  EXPECT_NEAR(b.world.m[1][1], 0.24f, 1e-6);
  talk.shadowStyle = 0;  // perspective shadow: the height factor, then three quarters about X
  CharaSprite_Build(&r, ctx, &b);
  EXPECT_NEAR(b.world.m[1][1], 0.0f, 1e-6);
  EXPECT_NEAR(b.world.m[1][2], 0.5f, 1e-6);
  ctx.talk = nullptr;
  CharaSprite_Build(&r, ctx, &b);
  EXPECT_EQ(b.param.greyScale, 0);
}

}  // namespace

namespace gfx {
namespace {

class StageSpriteDraw : public GfxDeviceTest {};

void BlueLight(int32_t, int32_t, float base[4], float height[4]) {
  base[0] = base[1] = 0.0f;
  base[2] = 1.0f;
  base[3] = 0.5f;  // strength
  for (int i = 0; i < 4; ++i) height[i] = 0.0f;
}

// The colour pass is queued last, so it is drawn first; the blur pass then
// adds the fighter's colours spread past its silhouette with the stage's
// blur alpha, and the specular pass the stage's light over it.
TEST_F(StageSpriteDraw, BlurAndSpecularPassesLightTheFighter) {
  RegisterDemoShaders();
  SetSheetFormatFacts(true, false);  // indexed pages as A8: the palette techniques
  {
    std::vector<uint8_t> bytes = BorderedSheet();
    CBmpCutSheet* sheet = CBmpCutSheet::Parse(bytes.data(), bytes.size());
    ASSERT_NE(sheet, nullptr);
    std::vector<uint8_t> pal(1024, 0);
    for (int e = 1; e < 256; ++e) pal[static_cast<size_t>(e) * 4 + 3] = 255;
    pal[5 * 4 + 0] = 0xC8;  // entry 5: (200, 120, 40)
    pal[5 * 4 + 1] = 0x78;
    pal[5 * 4 + 2] = 0x28;
    // The same palette in both halves: the sprite is not mirrored.
    std::vector<uint8_t> partner = pal;
    uint8_t* pals[2] = {pal.data(), partner.data()};
    ASSERT_TRUE(CBmpCutSheet::CreatePages(sheet, pals, 2));
    EnableMrv6TextureCache();
    Mrv6DataList* list = Mrv6DataList_New();
    mrv6test::AddPattern(list, 0, {{4, 1, 0, 0, 0, 0, 0, 3}});
    Mrv6FrameDrawInfo info;
    StageLightCurve bright;
    bright.kind = 1;
    bright.colours.resize(1);
    bright.colours[0].red = 255;
    DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 10, 1);

    // The projection maps canvas pixels to clip space; the view zooms by 4,
    // so one texel is four pixels.
    Mrv6Matrix proj, view;
    proj.m[0][0] = 1.0f / 640.0f;
    proj.m[1][1] = -1.0f / 360.0f;
    proj.m[2][2] = 0.0f;
    proj.m[3][0] = -1.0f;
    proj.m[3][1] = 1.0f;
    view.m[0][0] = view.m[1][1] = 4.0f;
    struct Case {
      const char* name;
      bool stage;  // through Chara_DrawSprite
      bool blur, specular;
      uint32_t inside;      // the fighter's middle
      bool glowBeside;      // a texel left of its silhouette
    };
    const Case cases[] = {
        {"plain", false, false, false, 0xC87828u, false},
        {"blur", true, true, false, 0xFFF050u, true},
        {"specular", true, false, true, 0xC878A7u, false},
    };
    std::vector<Mrv6Matrix> worlds(std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
      CharaDrawParam param;
      InitCharaDrawParam(&param);
      for (auto& l : param.layers) l.colour = 0xFFFFFFFFu;
      param.patterns = list;
      param.sheet = sheet;
      param.frameInfo = &info;
      param.priorities[0] = 100;
      param.paletteIndex = 0;
      worlds[k].m[3][0] = 50.0f;
      worlds[k].m[3][1] = 20.0f + 30.0f * static_cast<float>(k);
      param.world = &worlds[k];
      param.view = &view;
      param.proj = &proj;
      GetStageSpriteLighting().curves[0] = cases[k].blur ? &bright : nullptr;
      GetStageSpriteLighting().chara_colour = cases[k].specular ? BlueLight : nullptr;
      if (cases[k].stage)
        Chara_DrawSprite(&param, Mrv6Matrix(), 0, 0, false, nullptr);
      else
        CMrv6LayerDrawer::DrawFrame(param);
    }
    std::vector<uint32_t> px = RenderScreen();
    auto near = [](uint32_t got, uint32_t want) {
      for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((got >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)) > 6) return false;
      return true;
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[k];
      const int x0 = 200, y0 = static_cast<int>(worlds[k].m[3][1]) * 4;
      const uint32_t inside = At(px, x0 + 16 * 4 + 2, y0 + 8 * 4 + 2);
      EXPECT_TRUE(near(inside, c.inside)) << c.name << " " << std::hex << inside;
      const uint32_t beside = At(px, x0 + 3 * 4 + 2, y0 + 8 * 4 + 2);
      if (c.glowBeside)
        EXPECT_GT((beside >> 16) & 0xFF, 20u) << c.name << " " << std::hex << beside;
      else
        EXPECT_EQ(beside & 0xFFFFFFu, 0u) << c.name << " " << std::hex << beside;
      // Three texels outside the silhouette the glow has ended.
      EXPECT_EQ(At(px, x0 + 1 * 4 + 2, y0 + 8 * 4 + 2) & 0xFFFFFFu, 0u) << c.name;
    }
    GetStageSpriteLighting() = StageSpriteLighting();
    ClearMrv6TextureCache();
    FreeMrv6Data(list);
    delete sheet;
  }
  ResetMrv6TextureCache();
  SetSheetFormatFacts(false, false);
}

}  // namespace
}  // namespace gfx
