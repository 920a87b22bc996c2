// Batch renderer: draw-call counts, blend and filter tables, effect tags.
#include "gfx/prim_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/gfx_fixture.h"

namespace gfx {
namespace {

TEST_F(GfxDeviceTest, ThousandQuadsOfOneStateAreOneDraw) {
  DxTexHandle t = SolidTexture(8, 8, 0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) DrawTexQuad(nullptr, t, i % 1280, i % 700, 4, 4, 0, 0, 8, 8, 0xFFFFFFFFu, 0, 3, 0);
  // Read after queueing: the quads are only recorded so far, and the draws counted here are those
  // RenderScreen issues. Position alone changes between the quads, which must not split the batch.
  uint64_t before = GetD3DDevice()->DrawCallCount();
  RenderScreen();
  EXPECT_EQ(GetD3DDevice()->DrawCallCount() - before, 1u);
  DeleteDxTexture(t);
}

TEST_F(GfxDeviceTest, AlternatingTexturesDrawOncePerQuad) {
  DxTexHandle a = SolidTexture(8, 8, 0xFFFF0000u), b = SolidTexture(8, 8, 0xFF00FF00u);
  // Only neighbours in the queue can share a draw. Two textures taking turns therefore cost 100
  // draws, not 2, because the drawing order has to be kept.
  for (int i = 0; i < 100; ++i) DrawTexQuad(nullptr, i % 2 ? a : b, i, 0, 4, 4, 0, 0, 8, 8, 0xFFFFFFFFu, 0, 3, 0);
  uint64_t before = GetD3DDevice()->DrawCallCount();
  RenderScreen();
  EXPECT_EQ(GetD3DDevice()->DrawCallCount() - before, 100u);
  DeleteDxTexture(a);
  DeleteDxTexture(b);
}

TEST_F(GfxDeviceTest, RenderStateCommandSplitsABatch) {
  DrawColorQuad(nullptr, 0, 0, 4, 4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 3, 0);
  // The quads on both sides are alike and would share one draw; the state change between them must
  // take effect in its place, so the first batch ends there.
  QueueAlphaTestState(nullptr, 1, 3);
  DrawColorQuad(nullptr, 8, 0, 4, 4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 3, 0);
  uint64_t before = GetD3DDevice()->DrawCallCount();
  RenderScreen();
  EXPECT_EQ(GetD3DDevice()->DrawCallCount() - before, 2u);
}

TEST_F(GfxDeviceTest, VertexBufferWrapsAndFlushesFirst) {
  // Leaves room for 9 vertices of 32 bytes, 288 bytes, while three quads need 12 vertices, 384
  // bytes.
  GetPrimList()->SetVertexWriteOffsetForTests(CPrimList::kVertexBufferBytes - 9 * 32);
  for (int i = 0; i < 3; ++i)
    DrawColorQuad(nullptr, i * 10, 0, 4, 4, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 3, 0);
  uint64_t before = GetD3DDevice()->DrawCallCount();
  auto px = RenderScreen();
  EXPECT_EQ(GetD3DDevice()->DrawCallCount() - before, 1u);
  // All 12 vertices lie at the start of the buffer, 3 * 4 * 32 = 384, so none of the quads was put
  // in the remaining tail. That is also why one draw is enough.
  EXPECT_EQ(GetPrimList()->VertexWriteOffset(), 3u * 4 * 32);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(At(px, i * 10 + 1, 1), 0xFF00FF00u);
}

// One blend mode with its source colour as ARGB; expected holds RGB only, since alpha is masked
// off before comparing.
struct BlendModeCase {
  uint8_t mode;
  uint32_t src;
  uint32_t expected;  // over an opaque 0x80 grey
};

TEST_F(GfxDeviceTest, BlendModesFollowTheTable) {
  // Alpha 0x80 is about one half. Mode 1 on red: 255 / 2 + 128 / 2 is about 0xC0. Mode 2 adds half
  // of 0x40 to 0x80 and gives 0xA0; mode 3 takes it away and gives 0x60. Mode 5 ignores its alpha
  // of 0x40.
  const BlendModeCase cases[] = {
      {1, 0x80FF0000u, 0xC03F3F},  // alpha: half red over grey
      {2, 0x80404040u, 0xA0A0A0},  // additive: + src x alpha
      {3, 0x80404040u, 0x606060},  // subtractive: dst - src x alpha
      {4, 0xFFFFFFFFu, 0x7F7F7F},  // invert: white x (1 - dst)
      {5, 0x40123456u, 0x123456},  // copy
      {8, 0xFF123456u, 0x000000},  // clear
  };
  int x = 0;
  for (const auto& c : cases) {
    // Mode 5 copies, so the grey ground is exact whatever was on the target before.
    SetDrawBlendMode(5);
    DrawColorQuad(nullptr, x, 0, 4, 4, 0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u, 2, 0);
    SetDrawBlendMode(c.mode);
    DrawColorQuad(nullptr, x, 0, 4, 4, c.src, c.src, c.src, c.src, 3, 0);
    x += 8;
  }
  // Each queued quad keeps the mode that was set when it was queued, so changing it before
  // rendering does not alter the picture.
  SetDrawBlendMode(1);
  auto px = RenderScreen();
  x = 0;
  for (const auto& c : cases) {
    uint32_t got = At(px, x + 1, 1) & 0xFFFFFF;
    for (int s = 0; s < 24; s += 8) {
      // The channels are compared as signed numbers, since an unsigned difference would wrap when
      // the result is darker than expected. A step of 2 allows for rounding in the blend.
      int d = static_cast<int>((got >> s) & 255) - static_cast<int>((c.expected >> s) & 255);
      EXPECT_LE(std::abs(d), 2) << "mode " << int(c.mode) << " got " << std::hex << got;
    }
    x += 8;
  }
}

TEST_F(GfxDeviceTest, FilterFifteenKeepsTheSamplerFilterAndZeroIsPoint) {
  vrk::Device* d = GetD3DDevice();
  DxTexHandle t = SolidTexture(8, 8, 0xFFFFFFFFu);
  SetDrawFilter(15);
  DrawTexQuad(nullptr, t, 0, 0, 4, 4, 0, 0, 8, 8, 0xFFFFFFFFu, 0, 3, 0);
  SetDrawFilter(1);
  RenderMainScene();
  // Rendering starts with linear filtering; filter 15 left it so.
  EXPECT_EQ(d->GetSamplerState(0, vrk::kSampMinFilter), vrk::kFilterLinear);
  // Drops the first quad, so that the commands run below contain only the one with filter 0.
  CDrawList::Reset(GetDefaultDrawList());
  SetDrawFilter(0);
  DrawTexQuad(nullptr, t, 0, 0, 4, 4, 0, 0, 8, 8, 0xFFFFFFFFu, 0, 3, 0);
  SetDrawFilter(1);
  CPrimList* prim = GetPrimList();
  // Runs the queue by hand between BeginBatches and FlushBatch instead of rendering a scene, then
  // looks at the sampler state the quad left behind.
  prim->BeginBatches();
  GetDefaultDrawList()->ForEachCommand([&](CDrawCmd* c) { prim->ExecuteCommand(c); });
  prim->FlushBatch();
  EXPECT_EQ(d->GetSamplerState(0, vrk::kSampMinFilter), vrk::kFilterPoint);
  CDrawList::Reset(GetDefaultDrawList());
  DeleteDxTexture(t);
}

TEST_F(GfxDeviceTest, UnknownTechniqueGivesNoTagAndPlainDrawing) {
  SetDrawEffectIndex(0);
  // A failed lookup must leave the effect index at 0, so that quads queued afterwards are drawn
  // without an effect.
  EXPECT_EQ(CDxEffTag::CreateByName("NoSuchTechnique"), nullptr);
  EXPECT_EQ(GetDrawEffectIndex(), 0);
}

TEST_F(GfxDeviceTest, EffectTagDrawsThroughItsTechniqueWithRecordedValues) {
  // The pixel code returns the parameter and ignores the vertex colour, so a white quad that comes
  // out blue proves that the recorded value was used.
  const char* fx =
      "vrkfx 1\nparam float4 vColour\ncode ps\nvec4 PixelMain() { return vColour; }\nendcode\n"
      "technique TecSolid\npass ps=ps\n";
  ASSERT_TRUE(GetD3DDevice() != nullptr);
  {
    TempDataRoot root;
    root.Put("test.fx", std::string(fx));
    // A successful load returns the index it was given.
    ASSERT_EQ(LoadDxEffect("test.fx", 3, "TecSolid"), 3);
  }
  // Creating the tag also makes it current: the next quad uses it without a push.
  CDxEffTag* tag = CDxEffTag::CreateByName("TecSolid");
  ASSERT_NE(tag, nullptr);
  const float blue[4] = {0, 0, 1, 1};
  tag->SetFloatArray("vColour", blue, 4);
  // Four floats of 4 bytes each.
  EXPECT_EQ(GetFrameDxEffDataBytes(), 16u);
  DrawColorQuad(nullptr, 0, 0, 4, 4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 3, 0);
  // Pushing null ends the tag's reach, so the second quad keeps its white vertex colour.
  PushDxEffTag(nullptr);
  DrawColorQuad(nullptr, 8, 0, 4, 4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 3, 0);
  auto px = RenderScreen();
  EXPECT_EQ(At(px, 1, 1), 0xFF0000FFu);
  EXPECT_EQ(At(px, 9, 1), 0xFFFFFFFFu);
  // Must come after rendering, because the queued quads draw with the values recorded in the tags.
  // It also clears the recorded bytes and the effect index.
  ReleaseFrameDxEffTags();
  EXPECT_EQ(GetDrawEffectIndex(), 0);
  EXPECT_EQ(GetFrameDxEffDataBytes(), 0u);
}

// Each palette sprite makes a tag of its own: quads whose tags record the
// same values share a draw, and a tag that differs in any value its
// technique reads keeps its own, drawn with its own values. A value no pass
// reads (a sprite's world matrix, for a sprite already projected) cannot
// change the picture and does not split the draw.
TEST_F(GfxDeviceTest, TagsRecordingTheSameValuesShareADraw) {
  const char* fx =
      "vrkfx 1\nparam float4 vColour\nparam float4 vUnread\ncode ps\nvec4 PixelMain() { return vColour; }\nendcode\n"
      "technique TecSolid\npass ps=ps\n";
  {
    TempDataRoot root;
    root.Put("test.fx", std::string(fx));
    ASSERT_EQ(LoadDxEffect("test.fx", 3, "TecSolid"), 3);
  }
  const float blue[4] = {0, 0, 1, 1}, red[4] = {1, 0, 0, 1};
  const float one[4] = {1, 1, 1, 1}, two[4] = {2, 2, 2, 2};
  // The colour pointers also serve as identities: the pixel check below compares them with blue by
  // address, so the cases must point at the arrays above and not at copies.
  struct Case {
    const char* what;
    const float* colours[4];
    const float* unread[4];
    uint64_t draws;
  } cases[] = {
      {"four alike", {blue, blue, blue, blue}, {one, one, one, one}, 1},
      {"one differs in the middle", {blue, blue, red, blue}, {one, one, one, one}, 3},
      {"alternating", {blue, red, blue, red}, {one, one, one, one}, 4},
      {"alike but for a value no pass reads", {blue, blue, blue, blue}, {one, two, one, two}, 1},
      {"an unread value does not join what differs", {blue, red, blue, red}, {one, one, one, one}, 4},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {
      CDxEffTag* tag = CDxEffTag::CreateByName("TecSolid");
      ASSERT_NE(tag, nullptr);
      tag->SetFloatArray("vColour", c.colours[i], 4);
      tag->SetFloatArray("vUnread", c.unread[i], 4);
      DrawColorQuad(nullptr, i * 8, 0, 4, 4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 3, 0);
      PushDxEffTag(nullptr);
    }
    const uint64_t before = GetD3DDevice()->DrawCallCount();
    auto px = RenderScreen();
    EXPECT_EQ(GetD3DDevice()->DrawCallCount() - before, c.draws) << c.what;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(At(px, i * 8 + 1, 1), c.colours[i] == blue ? 0xFF0000FFu : 0xFFFF0000u) << c.what << " quad " << i;
    // Released per case, after its pixels are read, so the next case starts without earlier tags.
    ReleaseFrameDxEffTags();
  }
}

TEST_F(GfxDeviceTest, UnusedTagStillReleasesItsTexturesAtFrameEnd) {
  {
    TempDataRoot root;
    root.Put("tex.fx", std::string("vrkfx 1\nparam texture tex_Base\ncode ps\nvec4 PixelMain() { return texture(tex_Base, v_uv); }\n"
                                   "endcode\ntechnique TecTex\npass ps=ps\n"));
    ASSERT_EQ(LoadDxEffect("tex.fx", 2, "TecTex"), 2);
  }
  DxTexHandle t = SolidTexture(4, 4, 0xFFFFFFFFu);
  vrk::GpuTexture* raw = GetDxTexTexture(t);
  // The count is taken as a base because only the change matters, not how many references the
  // texture starts with.
  uint32_t base = raw->RefCount();
  CDxEffTag* tag = CDxEffTag::CreateByName("TecTex");
  ASSERT_NE(tag, nullptr);
  // The tag takes a reference of its own. No quad is drawn with it, so the release at frame end
  // has to give it back without help from the renderer.
  tag->SetTexture("tex_Base", *t);
  EXPECT_EQ(raw->RefCount(), base + 1);
  ReleaseFrameDxEffTags();
  EXPECT_EQ(raw->RefCount(), base);
  DeleteDxTexture(t);
}

}  // namespace
}  // namespace gfx
