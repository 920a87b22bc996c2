/*
 * Follows a character cell from sheet bytes to queued quads, then checks some battle drawing
 * helpers. The CellCache cases build a one-cell sheet, give it pages and take its cells as
 * textures through the cache, whose state is global and is therefore reset before and after each
 * case. One of them passes a whole frame through the layer drawer and reads back the quads. The
 * plain cases need no device fixture: they check how a sprite request and its context become draw
 * parameters, and the arithmetic of easing, angles, colours, bloom and stage light.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/battle_setup_helpers.h"
#include "gfx/bloom.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/chara_sprite.h"
#include "support/gfx_fixture.h"
#include "gfx/sprite_request.h"
#include "support/mrv6_fixture.h"
#include "writers.h"

using namespace chardata;
using namespace core;

namespace {

// The cache's textures are real device textures. The case keeps a reference
// of its own to each: a texture the cache released is one only the case
// still holds.
class CellCache : public gfx::GfxDeviceTest {
 protected:
  // The base fixture goes first because the textures made later are real device textures. The
  // cache is emptied last so that entries of an earlier case cannot upset the counts and totals
  // checked here.
  void SetUp() override {
    gfx::GfxDeviceTest::SetUp();
    // Indexed pages as A8 (a cell's texels are its colour indices),
    // whatever a test before this one left chosen.
    gfx::SetSheetFormatFacts(true, false);
    gfx::ResetMrv6TextureCache();
  }
  // The order matters: the cache gives up its references first, then the case drops its own, and
  // the base fixture is torn down last, after the textures that belong to its device.
  void TearDown() override {
    gfx::ResetMrv6TextureCache();
    for (vrk::GpuTexture* t : made_) t->Release();
    made_.clear();
    gfx::GfxDeviceTest::TearDown();
  }
  // A 4 x 4 A8 texture made the way the cache makes cell textures.
  gfx::CDxTex** MakeOne() {
    static const uint8_t kTexels[16] = {};
    gfx::CDxTex** t = gfx::SheetMakeTexture(gfx::kFmtA8, 4, 4, kTexels);
    EXPECT_NE(gfx::GetDxTexTexture(t), nullptr);
    // A failed creation is reported by the check above and then left out of made_, so Released and
    // TearDown can dereference each pointer without a null check.
    if (vrk::GpuTexture* raw = gfx::GetDxTexTexture(t)) {
      raw->AddRef();
      made_.push_back(raw);
    }
    return t;
  }
  int Released() const {
    // A texture held by the cache has at least two references, the cache's and the one from
    // MakeOne. A count of 1 means the cache has let go of it; the object still exists because
    // made_ holds that last reference.
    return static_cast<int>(std::count_if(made_.begin(), made_.end(), [](vrk::GpuTexture* t) { return t->RefCount() == 1; }));
  }
  // One owned reference per texture from MakeOne, given back in TearDown.
  std::vector<vrk::GpuTexture*> made_;
};

// Writes a sheet holding just cell 3, 32 x 16 with its corner at (120, 200). Its pixels are index
// 5 apart from the first, which is 9, so a test can tell where the picture starts. The quad
// positions expected further down come from these numbers.
std::vector<uint8_t> SheetBytes() {
  chardata::SheetSource src;
  src.chip = 16;
  chardata::SheetCellSource c;
  c.number = 3;
  c.type = 0;
  c.left = 120;
  c.top = 200;
  c.width = 32;
  c.height = 16;
  c.pixels.assign(32 * 16, 5);
  c.pixels[0] = 9;
  src.cells.push_back(c);
  return chardata::WriteBmpCutSheet(src);
}

// The sheet above with its pages made (a palette of zeros); null when
// either step fails. The caller deletes it.
gfx::CBmpCutSheet* SheetWithPages() {
  std::vector<uint8_t> bytes = SheetBytes();
  gfx::CBmpCutSheet* s = gfx::CBmpCutSheet::Parse(bytes.data(), bytes.size());
  if (s == nullptr) return nullptr;
  uint8_t pal[1024] = {};
  uint8_t* pals[1] = {pal};
  // A sheet whose pages fail is deleted here, so a caller either owns a sheet with pages or gets
  // null and has nothing to free.
  if (!gfx::CBmpCutSheet::CreatePages(s, pals, 1)) {
    delete s;
    return nullptr;
  }
  return s;
}

std::vector<gfx::Mrv6QuadOut> g_quads;
// Appends the built quads to g_quads instead of replacing them, so a test must clear the list
// before each frame it wants to count.
void Collect(const gfx::CharaDrawParam& param) {
  gfx::Mrv6QuadBuffer built;
  gfx::CMrv6LayerDrawer::BuildFrame(param, &built);
  g_quads.insert(g_quads.end(), built.quads.begin(), built.quads.end());
}

}  // namespace

// An entry goes on the update that brings its age to 300. It waits at 299, where one counted
// update too many would drop it: the 50 frozen updates must not count, and the find must set the
// age back, or the next 299 updates could not leave it in place.
TEST_F(CellCache, AgesOutAtThreeHundredAndStopsWhileFrozen) {
  gfx::EnableMrv6TextureCache();
  gfx::AddMrv6Texture({"a", 1, MakeOne(), 0, 100});
  for (int i = 0; i < 299; ++i) gfx::UpdateMrv6TextureCache();
  ASSERT_EQ(gfx::Mrv6TextureCacheEntries().size(), 1u);
  gfx::SetMrv6TextureCacheFrozen(true);
  for (int i = 0; i < 50; ++i) gfx::UpdateMrv6TextureCache();
  EXPECT_EQ(gfx::Mrv6TextureCacheEntries()[0].age, 299);
  gfx::SetMrv6TextureCacheFrozen(false);
  EXPECT_NE(gfx::FindMrv6Texture(1), nullptr);  // found: young again
  for (int i = 0; i < 299; ++i) gfx::UpdateMrv6TextureCache();
  EXPECT_EQ(gfx::Mrv6TextureCacheEntries().size(), 1u);
  gfx::UpdateMrv6TextureCache();
  EXPECT_TRUE(gfx::Mrv6TextureCacheEntries().empty());
  EXPECT_EQ(Released(), 1);
  EXPECT_EQ(gfx::Mrv6TextureCacheTotal(), 0);
}

TEST_F(CellCache, BudgetTrimsFromTheLowestKeysBelowEightyPercent) {
  gfx::EnableMrv6TextureCache();
  const int32_t mib = 1 << 20;
  // Keys go in from 40 down to 1, so the front entry has key 1 only if the update really sorted
  // them.
  for (uint32_t k = 40; k > 0; --k) gfx::AddMrv6Texture({"", k, MakeOne(), 0, mib});
  gfx::UpdateMrv6TextureCache();  // sorts by key (and ages every entry to 1)
  EXPECT_EQ(gfx::Mrv6TextureCacheEntries().front().key, 1u);
  gfx::TrimMrv6TextureCache();
  EXPECT_LT(gfx::Mrv6TextureCacheTotal(), gfx::kMrv6CacheTarget);
  // Forty entries of 1 MiB each are trimmed from the front: keys 1 to 15 go, which leaves keys 16
  // to 40 and 25 MiB.
  EXPECT_EQ(gfx::Mrv6TextureCacheTotal(), 25 * mib);
  EXPECT_EQ(gfx::Mrv6TextureCacheEntries().front().key, 16u);
  EXPECT_EQ(Released(), 15);
}

TEST_F(CellCache, CellTexturesPerOwnerAndMissingCells) {
  gfx::CBmpCutSheet* s = SheetWithPages();
  ASSERT_NE(s, nullptr);
  gfx::CellImage img;
  ASSERT_TRUE(gfx::Mrv6_BuildCellImage(s, 3, &img));
  EXPECT_EQ(img.width, 32);
  EXPECT_EQ(img.height, 16);
  EXPECT_EQ(img.bytes[0], 9);
  EXPECT_EQ(img.bytes[31], 5);
  gfx::EnableMrv6TextureCache();
  // Both requests name the same sheet and cell and differ in the key alone. The key decides what
  // is shared: another key gets a texture of its own, while repeating the first key returns the
  // first texture and adds no entry.
  gfx::CDxTex** a = gfx::Mrv6_GetCellTexture({s, 3, 0x01000003u});
  gfx::CDxTex** b = gfx::Mrv6_GetCellTexture({s, 3, 0x02000003u});
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(gfx::Mrv6_GetCellTexture({s, 3, 0x01000003u}), a);
  EXPECT_EQ(gfx::Mrv6TextureCacheEntries().size(), 2u);
  // A cell the sheet lacks gives null, whether its number is far off or right next to the one that
  // exists.
  EXPECT_EQ(gfx::Mrv6_GetCellTexture({s, 3000, 1}), nullptr);
  EXPECT_EQ(gfx::Mrv6_GetCellTexture({s, 4, 1}), nullptr);
  gfx::ClearMrv6TextureCache();
  delete s;
}

// A cell as the sprites and the line trails take it: the cache's texture
// under the owner's key, the whole texture, indexed for an 8-bit cell;
// nothing for a cell the sheet lacks.
TEST_F(CellCache, ResolvedCellsAreTheCachesTexturesWhole) {
  gfx::CBmpCutSheet* s = SheetWithPages();
  ASSERT_NE(s, nullptr);
  gfx::EnableMrv6TextureCache();
  gfx::Mrv6CellTexture cell;
  ASSERT_TRUE(gfx::Mrv6_ResolveCellTexture(s, 3, 0x01000003u, &cell));
  EXPECT_EQ(cell.texture, gfx::Mrv6_GetCellTexture({s, 3, 0x01000003u}));
  EXPECT_TRUE(cell.indexed);
  EXPECT_EQ(gfx::GetDxTexWidth(cell.texture), 32);
  EXPECT_EQ(cell.u0, 0.0f);
  EXPECT_EQ(cell.v0, 0.0f);
  EXPECT_EQ(cell.u1, 1.0f);
  EXPECT_EQ(cell.v1, 1.0f);
  // The same struct still holds the texture found above, so this also checks that a failed lookup
  // clears it and leaves no stale pointer for a caller to draw with.
  EXPECT_FALSE(gfx::Mrv6_ResolveCellTexture(s, 4, 0x01000004u, &cell));
  EXPECT_EQ(cell.texture, nullptr);
  EXPECT_FALSE(gfx::Mrv6_ResolveCellTexture(nullptr, 3, 3u, &cell));
  gfx::ClearMrv6TextureCache();
  delete s;
}

TEST(CharaSprite, EasingAndTurns) {
  // Values for kinds 0 to 6 at 0.25. Kind 1 returns the input; 0.4375 is 1 - 0.75 * 0.75, 0.0625
  // is 0.25 squared and 0.125 is twice that. Kinds 0 and 6 already give 1 here.
  const float want[] = {1.0f, 0.25f, 0.4375f, 0.0625f, 0.125f, 0.375f, 1.0f};
  for (int k = 0; k <= 6; ++k) EXPECT_FLOAT_EQ(gfx::Mrv6_Ease(k, 0.25f), want[k]) << k;
  // Angles are fractions of a turn and the blend takes the shorter way round: halfway between 0.9
  // and 0.1 is 0, across the wrap, where a plain average would give 0.5. The factor is the weight
  // of the first angle, so 1 returns the first and 0 the second.
  EXPECT_NEAR(gfx::Mrv6_LerpTurn(0.9f, 0.1f, 0.5f), 0.0f, 1e-6);
  EXPECT_EQ(gfx::Mrv6_LerpTurn(0.3f, 0.7f, 1.0f), 0.3f);
  EXPECT_EQ(gfx::Mrv6_LerpTurn(0.3f, 0.7f, 0.0f), 0.7f);
  EXPECT_EQ(gfx::Mrv6_ColourProduct(0x80FF4020u, 0xFFFFFFFFu), 0x80FF4020u);
  // Each channel is multiplied and divided by 255, alpha included: 0xFF by 0x80 gives 0x80.
  EXPECT_EQ(gfx::Mrv6_ColourProduct(0xFF808080u, 0x80FFFFFFu), 0x80808080u);
}

TEST_F(CellCache, DrawFrameQueuesLayersBackToFront) {
  gfx::CBmpCutSheet* s = SheetWithPages();
  ASSERT_NE(s, nullptr);
  Mrv6DataList* list = Mrv6DataList_New();
  Mrv6Pattern* p = mrv6test::AddPattern(list, 0, {{4, 1, 0, 0, 0, 0, 0, 3}});
  Mrv6Frame* f = p->frames[0];
  f->image.layers[2].cell = 3;
  f->image.layers[2].blend = 1;
  f->image.layers[2].alpha = 200;
  // Plane 1 makes this layer take priorities[1], so its quad lands in bucket 60, not 50.
  f->image.layers[2].plane = 1;
  f->image.layers[0].offset_x = 10;
  gfx::Mrv6FrameDrawInfo info;
  gfx::CharaDrawParam param;
  gfx::InitCharaDrawParam(&param);
  for (auto& l : param.layers) l.colour = 0xFFFFFFFFu;
  param.layers[0].colour = 0x80FFFFFFu;  // the object alpha halves every layer
  param.priorities[0] = 50;
  param.priorities[1] = 60;
  param.patterns = list;
  param.sheet = s;
  param.frameInfo = &info;
  gfx::Mrv6Matrix screen;
  screen.m[3][0] = 640;
  screen.m[3][1] = 400;
  param.matrix2D = &screen;
  g_quads.clear();
  Collect(param);
  ASSERT_EQ(g_quads.size(), 2u);
  EXPECT_EQ(g_quads[0].layer, 2);
  EXPECT_EQ(g_quads[1].layer, 0);
  EXPECT_EQ(g_quads[0].bucket, 60);
  // 200 * 128 / 255 is 100 in whole numbers. Layer 0 starts at full alpha, so the object alpha
  // brings it to 128 and its own word to 64.
  EXPECT_EQ(g_quads[0].colour >> 24, 200u * 128 / 255);
  // Layer 0's own colour word multiplies once more.
  EXPECT_EQ(g_quads[1].colour >> 24, 128u * 128 / 255);
  // The cell's left edge 120, less 128, plus the layer's offset 10 and the matrix shift 640, gives
  // 642.
  EXPECT_FLOAT_EQ(g_quads[1].x[0], 120 - 128 + 10 + 640);
  EXPECT_FLOAT_EQ(g_quads[1].y[3], 215 - 223 + 400);
  // Masked layers and a sprite left of the screen queue nothing.
  g_quads.clear();
  param.layerMask = 1;
  // The parameters point at this matrix, so changing it here moves the next frame. Layer 0 would
  // now span -498 to -466, wholly off the screen.
  screen.m[3][0] = -500;
  Collect(param);
  EXPECT_TRUE(g_quads.empty());
  gfx::UpdateMrv6TextureCache();  // releases the uncached textures of that frame
  FreeMrv6Data(list);
  delete s;
}

TEST(SpriteRequest, PrioritiesColoursAndTechniques) {
  Mrv6DataList* list = Mrv6DataList_New();
  mrv6test::AddPattern(list, 0, {{4, 1}});
  CMrv6AnimState anim;
  anim.patterns = list;
  gfx::CharaSpriteContext ctx;
  ctx.anim = &anim;
  ctx.patterns = list;
  ctx.zoomX = 2.0f;
  ctx.zoomY = 3.0f;
  ctx.drawTransform.m[3][0] = 5.0f;
  ctx.facing = 1;
  struct Case {
    int32_t priority;
    bool shadow;
    int32_t want[5];
  };
  // The first slot is the request's priority plus 256, held at 0 from below: 10 gives 266, -255
  // gives 1 and -300 gives 0. The other four slots are filled for an ordinary sprite at priority
  // 10 but stay 0 for its shadow.
  const Case cases[] = {
      {10, false, {266, 403, 338, 268, 264}},
      {10, true, {266, 0, 0, 0, 0}},
      {-255, false, {1, 0, 0, 0, 0}},
      {-300, false, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    gfx::CharaShadowParam sh;
    gfx::CharaSpriteRequest r;
    r.priority = c.priority;
    r.shadow = c.shadow ? &sh : nullptr;
    gfx::CharaSpriteBuild b;
    gfx::CharaSprite_Build(&r, ctx, &b);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.param.priorities[i], c.want[i]) << c.priority << " " << i;
  }
  gfx::CharaSpriteRequest r;
  r.x = 1000;
  r.xOffset = 3;
  gfx::CharaSpriteBuild b;
  gfx::CharaSprite_Build(&r, ctx, &b);
  // Positions are in 128ths and the fraction is dropped: 1000 becomes 7. With the offset 3 that is
  // 10, doubled by the zoom to 20, less the scaled camera shift of 10, which leaves 10.
  EXPECT_FLOAT_EQ(b.world.m[3][0], (7 + 3) * 2.0f - 5.0f * 2.0f);
  EXPECT_FLOAT_EQ(b.world.m[0][0], -2.0f);
  EXPECT_FLOAT_EQ(b.world.m[1][1], -3.0f);
  // The parameters point into the build itself, so they are good only while b lives.
  EXPECT_EQ(b.param.world, &b.world);
  EXPECT_EQ(b.param.facing, 1);
  // A shadow of kind 1 uses the textured shadow; the alpha factor scales alpha.
  gfx::CharaShadowParam sh;
  sh.kind = 1;
  sh.alphaFactor = 0.5f;
  r.shadow = &sh;
  r.colour = 0xFF000000u;
  r.lightFlag = 1;
  gfx::CharaSprite_Build(&r, ctx, &b);
  EXPECT_EQ(b.param.technique, 101);
  // 255 * 0.5 is 127.5, cut to 0x7F.
  EXPECT_EQ(b.param.layers[3].colour, 0x7F000000u);
  // The build writes to the request: a shadow turns the light flag off. That is why the flag is
  // set again before the later builds that need it.
  EXPECT_EQ(r.lightFlag, 0);
  sh.reflection = 1;
  gfx::CharaSprite_Build(&r, ctx, &b);
  // The reflection overrides the kind, which is still 1, and the textured technique is not chosen.
  EXPECT_EQ(b.param.technique, 0);
  // Technique byte B = 10 never goes through the stage drawer.
  r.shadow = nullptr;
  r.lightFlag = 1;
  ctx.techniqueB = 10;
  gfx::CharaSprite_Build(&r, ctx, &b);
  EXPECT_EQ(b.param.technique, 10);
  EXPECT_EQ(b.dispatch, gfx::CharaSpriteDispatch::kDrawFrame);
  ctx.techniqueB = 0;
  ctx.techniqueA = 1;
  ctx.stepCount = 1500;
  r.lightFlag = 1;
  ctx.hasOwner = true;
  ctx.ownerPaletteKind = 2;
  ctx.ownerSlot = 5;
  gfx::CharaSprite_Build(&r, ctx, &b);
  EXPECT_EQ(b.dispatch, gfx::CharaSpriteDispatch::kDrawSprite);
  EXPECT_FLOAT_EQ(b.param.palettePhase, 0.5f);
  // The owner's palette kind 2 fills the top byte and its slot 5 the next, which keeps the cell
  // textures of different owners apart in the cache.
  EXPECT_EQ(b.param.cacheKey, 0x02050000u);
  FreeMrv6Data(list);
}

TEST(SpriteRequest, FrameDrawInfoOfThePlayState) {
  Mrv6DataList* list = Mrv6DataList_New();
  Mrv6Pattern* p = mrv6test::AddPattern(list, 2, {{4, 1}, {4, 1, 0x80}});
  p->frames[1]->image.interpolation = 3;
  CMrv6AnimState anim;
  anim.patterns = list;
  anim.pattern = 2;
  anim.loopsLeft = 5;
  anim.blendPattern = 6;
  anim.nextFrame = 7;
  anim.blendFactor = 0.25f;
  struct Case {
    int32_t frame;
    uint8_t flags;
    float t;
    int32_t easing, interp, blendPattern, nextFrame;
  };
  // The loops left travel whether or not the frame interpolates.
  const Case cases[] = {
      {0, 0, 0.0f, 0, 0, 0, 0},
      {1, 0x80, 0.75f, 3, 3, 6, 7},
      {1, 0x00, 0.75f, 3, 1, 6, 7},
  };
  for (const Case& c : cases) {
    p->frames[1]->image.flags_ex = c.flags;
    anim.frame = c.frame;
    const gfx::Mrv6FrameDrawInfo fi = gfx::MakeFrameDrawInfo(anim);
    EXPECT_EQ(fi.pattern, 2) << c.frame;
    EXPECT_EQ(fi.frame, c.frame);
    EXPECT_EQ(fi.loopsLeft, 5) << c.frame;
    EXPECT_FLOAT_EQ(fi.t, c.t) << c.frame;
    EXPECT_EQ(fi.easingKind, c.easing) << c.frame;
    EXPECT_EQ(fi.interpFlags, c.interp) << c.frame;
    EXPECT_EQ(fi.blendPattern, c.blendPattern) << c.frame;
    EXPECT_EQ(fi.nextFrame, c.nextFrame) << c.frame;
  }
  FreeMrv6Data(list);
}

TEST(SpriteRequest, PaletteSourceLendsItsPaletteAndClearsItsSecondWord) {
  gfx::CharaSpriteContext ctx;
  gfx::CDxTex* texture = nullptr;
  const uint8_t live[256 * 4] = {};
  int32_t word = 0;
  ctx.paletteTexture = &texture;
  ctx.livePalette = live;
  ctx.paletteWord = &word;
  // A plain int stands as the source: the palette lent comes from the context, and what counts
  // here is whether a source is set.
  const int32_t source = 0;
  struct Case {
    const void* source;
    bool shadow;
    bool lent;
  };
  const Case cases[] = {{&source, false, true}, {&source, true, true}, {nullptr, false, false}};
  for (const Case& c : cases) {
    // Set afresh for each case, so a 7 afterwards shows that the build left the word alone.
    word = 7;
    gfx::CharaShadowParam sh;
    gfx::CharaSpriteRequest r;
    r.paletteSource = c.source;
    r.shadow = c.shadow ? &sh : nullptr;
    gfx::CharaSpriteBuild b;
    gfx::CharaSprite_Build(&r, ctx, &b);
    EXPECT_EQ(b.param.paletteTexture, c.lent ? &texture : nullptr) << c.shadow;
    EXPECT_EQ(b.param.paletteData, c.lent ? live : nullptr) << c.shadow;
    EXPECT_EQ(word, c.lent ? 0 : 7) << c.shadow;
  }
}

TEST(Bloom, ParametersAndTechniques) {
  const std::pair<float, const char*> radii[] = {
      {0.05f, "bloom"}, {0.5f, "bloom1_1"}, {3.0f, "bloom3_3"}, {10.0f, "bloom10_10"}, {40.0f, "bloom11_11"}};
  // The radius picks the technique by name: a very small one gets the plain name, 0.5 already
  // counts as 1, and 40 stops at 11.
  for (auto [r, name] : radii) EXPECT_EQ(gfx::BloomTechniqueName(r), name) << r;
  gfx::BloomStageParams p;
  p.power = 0.0f;
  p.brightness = 7.0f;
  p.blurRadius = 30.0f;
  p.textureSide = 0;  // no texture: the effect stays a no-op
  gfx::BloomEffect_SetParams(p);
  // The setter clamps what it stores: power 0 is raised to 0.1, brightness 7 cut to 2 and radius
  // 30 cut to 10.
  EXPECT_FLOAT_EQ(gfx::GetBloomState().power, 0.1f);
  EXPECT_FLOAT_EQ(gfx::GetBloomState().brightness, 2.0f);
  EXPECT_FLOAT_EQ(gfx::GetBloomState().blurRadius, 10.0f);
  EXPECT_EQ(gfx::BloomCompositeAlphaByte(0.5f), 127u);
  gfx::ApplyBloomEffect(nullptr);
  gfx::BloomEffect_Release();
}

TEST(BattleSetupHelpers, AnglesAndColours) {
  const std::tuple<float, float, float> turns[] = {
      {1, 0, 0.25f}, {-1, 0, 0.75f}, {0, 1, 0.5f}, {0, -1, 0.0f},
      {1, 1, std::acos(0.70710678f) / 3.1415f * 0.5f + 0.25f}, {1, -1, 1.0f - std::acos(0.70710678f) / 3.1415f * 0.5f + 0.25f - 1.0f}};
  // Turns start at 0 for (0, -1) and grow through (1, 0) at 0.25 and (0, 1) at 0.5. The last row
  // passes a whole turn and wraps: 1 - 0.125 + 0.25 is 1.125, so 0.125 is expected.
  for (auto [x, y, want] : turns) EXPECT_NEAR(VecAngleTurns(x, y), want, 1e-5) << x << "," << y;
  const std::tuple<int32_t, int32_t, float> angles[] = {{0, 0, 0.0f}, {-5, 0, 180.0f}, {0, -3, 270.0f}, {0, 2, 90.0f}, {3, 3, 45.0f * 3.14159265f / 3.1415f}};
  for (auto [x, y, want] : angles) {
    float a = -1, second = -1;
    // This helper works in degrees and counts from (1, 0), with (0, 2) at 90, unlike the turns
    // above. A zero vector gives 0. Both outputs start at -1 so that a missed write would show.
    VecNormalizeAngle(x, y, &a, &second);
    EXPECT_NEAR(a, want, 1e-3) << x << "," << y;
    EXPECT_EQ(second, 0.0f);
  }
  ColorRGB c{255, 128, 0};
  gfx::ColorRGB_Modulate(&c, {128, 128, 128});
  // 255 * 128 / 255 is 128, and 128 * 128 / 255 is 64 with the fraction dropped.
  EXPECT_EQ(c.r, 128);
  EXPECT_EQ(c.g, 64);
  EXPECT_EQ(c.b, 0);
}

TEST(BattleSetupHelpers, StageLightFadesAndTints) {
  gfx::StageLightSet set;
  set.shadowKind = 3;
  set.count = 2;
  set.lights[0] = {0, 0.5f, 0.0f, 1.0f, 0.5f, 0.0f, 0.5f};   // no range: never fades
  set.lights[1] = {1, 0.0f, 0.25f, 1.0f, 1.0f, 1.0f, 1.0f};  // far from the sprite
  gfx::CharaShadowParam sh;
  gfx::CharaSpriteRequest r;
  r.shadow = &sh;
  r.colour = 0xFFFFFFFFu;
  float cam = 0;
  // Light 0 applies and writes through its arguments: the shadow takes the set's kind 3, and the
  // white request is tinted by 1, 0.5 and 0 to FF, 7F and 00 with its alpha cut to 7F.
  EXPECT_EQ(gfx::CharaSprite_ApplyStageLight(0, &r, 640 * 128, 0, 0, set, &cam), 1);
  EXPECT_FLOAT_EQ(sh.alphaFactor, 1.0f);
  EXPECT_EQ(sh.kind, 3);
  EXPECT_EQ(r.colour, 0x7FFF7F00u);
  EXPECT_FLOAT_EQ(cam, 0.5f);
  EXPECT_EQ(gfx::CharaSprite_ApplyStageLight(1, &r, 640 * 128, 0, 0, set, &cam), 0);
  // Index 5 is beyond the set's count of 2, so no light applies and the result is 0. A request
  // without a shadow is refused the same way, even for light 0.
  EXPECT_EQ(gfx::CharaSprite_ApplyStageLight(5, &r, 0, 0, 0, set, &cam), 0);
  r.shadow = nullptr;
  EXPECT_EQ(gfx::CharaSprite_ApplyStageLight(0, &r, 0, 0, 0, set, &cam), 0);
}
