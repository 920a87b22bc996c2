// Device layer: pixels read back after drawing through the GL path headless.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gl_device.h"
#include "platform/gl_effect.h"
#include "platform/gl_window.h"

namespace vrk {
namespace {

// An effect of one pass that paints every pixel its vTint parameter.
constexpr const char* kTintEffect =
    "vrkfx 1\n"
    "param float4 vTint\n"
    "code ps_tint\n"
    "vec4 PixelMain() { return vTint; }\n"
    "endcode\n"
    "technique TecTint\n"
    "pass ps=ps_tint\n";

struct Vertex2D {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};

class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateGlWindow("device test", 64, 64, true);
    ASSERT_NE(window_, nullptr);
    PresentParams pp;
    pp.back_buffer_width = 64;
    pp.back_buffer_height = 64;
    pp.windowed = 1;
    pp.device_window = window_;
    ASSERT_EQ(Device::Create(pp, &device_), kGpuOk);
    device_->SetRenderState(kRsAlphaBlendEnable, 0);
    device_->SetRenderState(kRsAlphaTestEnable, 0);
    device_->Clear(kClearTarget, 0xFF000000u, 1, 0);
  }
  void TearDown() override {
    delete device_;
    DestroyGlWindow(window_);
  }
  void Quad(float x, float y, float w, float h, uint32_t colour, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    Vertex2D v[6] = {{x, y, 0, 1, colour, 0, u0, v0},         {x + w, y, 0, 1, colour, 0, u1, v0},
                     {x, y + h, 0, 1, colour, 0, u0, v1},     {x + w, y + h, 0, 1, colour, 0, u1, v1},
                     {x, y + h, 0, 1, colour, 0, u0, v1},     {x + w, y, 0, 1, colour, 0, u1, v0}};
    device_->SetFvf(kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1);
    ASSERT_EQ(device_->DrawPrimitiveUp(kPrimTriangleList, 2, v, sizeof(Vertex2D)), kGpuOk);
  }
  std::vector<uint32_t> Read(GpuSurface* s) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(device_->ReadSurface(s, &px));
    return px;
  }
  NativeWindow* window_ = nullptr;
  Device* device_ = nullptr;
};

TEST_F(GlDeviceTest, PixelQuadCoversExactlyItsPixelsInTopDownRows) {
  GpuTexture* rt = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 8, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &rt), kGpuOk);
  GpuSurface* s = nullptr;
  ASSERT_EQ(rt->GetSurfaceLevel0(&s), kGpuOk);
  ASSERT_EQ(device_->SetRenderTarget(0, s), kGpuOk);
  device_->Clear(kClearTarget, 0xFF000000u, 1, 0);
  Quad(2, 1, 3, 2, 0xFFFF0000u);
  auto px = Read(s);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(px[y * 16 + x], inside ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
    }
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  device_->SetRenderTarget(0, bb);
  bb->Release();
  s->Release();
  rt->Release();
}

TEST_F(GlDeviceTest, ARectangleClearTouchesItsPixelsOnlyAndTheNextDrawIsWhole) {
  GpuTexture* rt = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 8, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &rt), kGpuOk);
  GpuSurface* s = nullptr;
  ASSERT_EQ(rt->GetSurfaceLevel0(&s), kGpuOk);
  ASSERT_EQ(device_->SetRenderTarget(0, s), kGpuOk);
  device_->Clear(kClearTarget, 0xFF000000u, 1, 0);
  ASSERT_EQ(device_->ClearRect(3, 1, 4, 5, kClearTarget, 0xFF0000FFu, 1, 0), kGpuOk);
  auto px = Read(s);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 3 && x < 7 && y >= 1 && y < 6;
      EXPECT_EQ(px[y * 16 + x], inside ? 0xFF0000FFu : 0xFF000000u) << x << "," << y;
    }
  // The rectangle does not stay on for what comes next.
  Quad(0, 0, 16, 8, 0xFFFF0000u);
  device_->ClearRect(0, 0, -1, -1, kClearTarget, 0xFF00FF00u, 1, 0);
  px = Read(s);
  EXPECT_EQ(px[0], 0xFF00FF00u);
  EXPECT_EQ(px[7 * 16 + 15], 0xFF00FF00u);
  Quad(0, 0, 16, 8, 0xFFFF0000u);
  px = Read(s);
  EXPECT_EQ(px[0], 0xFFFF0000u);
  EXPECT_EQ(px[7 * 16 + 15], 0xFFFF0000u);
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  device_->SetRenderTarget(0, bb);
  bb->Release();
  s->Release();
  rt->Release();
}

TEST_F(GlDeviceTest, HalfTexelInsetSamplesEachTexelOnce) {
  // A 4 x 2 texture drawn 1:1 with the half-texel inset on top and left
  // gives every texel back unchanged under point sampling.
  GpuTexture* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 2, 1, 0, kFmtA8R8G8B8, kPoolManaged, &tex), kGpuOk);
  LockedRect lr;
  ASSERT_EQ(tex->LockRect(&lr), kGpuOk);
  const uint32_t texels[8] = {0xFF010203u, 0xFF102030u, 0xFF405060u, 0xFF708090u,
                              0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF00FF00u, 0xFFFFFFFFu};
  for (int i = 0; i < 8; ++i) EncodePixel(kFmtA8R8G8B8, texels[i], static_cast<uint8_t*>(lr.bits) + i * 4);
  tex->UnlockRect();
  device_->SetTexture(0, tex);
  device_->SetSamplerState(0, kSampMinFilter, kFilterPoint);
  device_->SetSamplerState(0, kSampMagFilter, kFilterPoint);
  Quad(10, 20, 4, 2, 0xFFFFFFFFu, 0.5f / 4, 0.5f / 2, 1, 1);
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  auto px = Read(bb);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px[(20 + y) * 64 + 10 + x], texels[y * 4 + x]) << x << "," << y;
  device_->SetTexture(0, nullptr);
  bb->Release();
  tex->Release();
}

TEST_F(GlDeviceTest, ScissorKeepsDrawsToItsRectangle) {
  device_->SetScissorRect(10, 20, 30, 25);
  device_->SetRenderState(kRsScissorTestEnable, 1);
  device_->SetTexture(0, nullptr);
  Quad(0, 0, 64, 64, 0xFFFFFFFFu);
  device_->SetRenderState(kRsScissorTestEnable, 0);
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  const auto px = Read(bb);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 20 && y < 25;
      ASSERT_EQ(px[y * 64 + x], inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    }
  bb->Release();
}

// The stage model draws without depth where only one triangle can cover a
// pixel, counting on the rasteriser to give each pixel on an edge two
// triangles share to one of them, even where the edge runs far past the
// target and close to the near plane: added twice, a pixel would show it.
TEST_F(GlDeviceTest, TrianglesSharingAnEdgeNeverCoverAPixelTwice) {
  device_->SetRenderState(kRsAlphaBlendEnable, 1);
  device_->SetRenderState(kRsSrcBlend, kBlendOne);
  device_->SetRenderState(kRsDestBlend, kBlendOne);
  device_->SetRenderState(kRsBlendOp, kBlendOpAdd);
  device_->SetRenderState(kRsCullMode, kCullNone);
  device_->SetTexture(0, nullptr);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float projection[16] = {1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1.0001f, 1, 0, 0, -0.10001f, 0};
  device_->SetTransform(kTransformWorld, identity);
  device_->SetTransform(kTransformView, identity);
  device_->SetTransform(kTransformProjection, projection);
  device_->SetFvf(kFvfXyz | kFvfDiffuse);
  struct V {
    float x, y, z;
    uint32_t colour;
  };
  uint32_t seed = 12345;
  const auto random = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  for (int trial = 0; trial < 60; ++trial) {
    device_->Clear(kClearTarget, 0xFF000000u, 1, 0);
    // A flat rectangle from just past the near plane to far away, reaching
    // well past both sides.
    const float left = -5 - 60 * random(), right = 5 + 60 * random(), bottom = -1 - 3 * random(), top = 1 + 3 * random();
    const float near_z = 0.1002f + 0.5f * random(), far_z = 2 + 300 * random();
    const V q[4] = {{left, bottom, near_z, 0xFF010101u},
                    {right, bottom, near_z, 0xFF010101u},
                    {left, top, far_z, 0xFF010101u},
                    {right, top, far_z, 0xFF010101u}};
    const V tris[6] = {q[0], q[1], q[2], q[2], q[1], q[3]};
    ASSERT_EQ(device_->DrawPrimitiveUp(kPrimTriangleList, 2, tris, sizeof(V)), kGpuOk);
    const auto px = Read(bb);
    for (size_t i = 0; i < px.size(); ++i) ASSERT_LE(px[i] & 0xFFu, 1u) << "trial " << trial << " pixel " << i;
  }
  bb->Release();
}

struct BlendCase {
  uint32_t src_blend, dest_blend, op;
  uint32_t dest, src, expected;
};

TEST_F(GlDeviceTest, BlendStatesFollowTheNumberedFactors) {
  const BlendCase cases[] = {
      {kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOpAdd, 0xFF000000u, 0x80FF0000u, 0xFF800000u},
      {kBlendSrcAlpha, kBlendOne, kBlendOpAdd, 0xFF202020u, 0xFF101010u, 0xFF303030u},
      {kBlendSrcAlpha, kBlendOne, kBlendOpRevSubtract, 0xFF808080u, 0xFF101010u, 0xFF707070u},
      {kBlendOne, kBlendZero, kBlendOpAdd, 0xFF808080u, 0x40123456u, 0xFF123456u},
  };
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  for (const auto& c : cases) {
    device_->SetRenderState(kRsAlphaBlendEnable, 0);
    Quad(0, 0, 1, 1, c.dest);
    device_->SetRenderState(kRsAlphaBlendEnable, 1);
    device_->SetRenderState(kRsSrcBlend, c.src_blend);
    device_->SetRenderState(kRsDestBlend, c.dest_blend);
    device_->SetRenderState(kRsBlendOp, c.op);
    Quad(0, 0, 1, 1, c.src);
    auto px = Read(bb);
    uint32_t got = px[0] | 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) {
      int d = static_cast<int>((got >> sh) & 255) - static_cast<int>((c.expected >> sh) & 255);
      EXPECT_LE(std::abs(d), 1) << std::hex << got << " vs " << c.expected;
    }
  }
  bb->Release();
}

TEST_F(GlDeviceTest, AlphaTestGreaterThanZeroKeepsTransparentPixelsOut) {
  device_->SetRenderState(kRsAlphaTestEnable, 1);
  device_->SetRenderState(kRsAlphaRef, 0);
  device_->SetRenderState(kRsAlphaFunc, kCmpGreater);
  device_->SetRenderState(kRsAlphaBlendEnable, 0);
  Quad(0, 0, 2, 2, 0xFF00FF00u);
  Quad(0, 0, 2, 2, 0x00FF0000u);
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  EXPECT_EQ(Read(bb)[0], 0xFF00FF00u);
  bb->Release();
}

// The alpha test is compiled into a second build of a program the first
// time a draw needs it: every compare function keeps or drops a pixel of
// alpha 0x80 against references below, at and above it, on the built-in
// program and on an effect pass (whose parameters the second build must
// find too), and a draw without the test afterwards draws everything again.
TEST_F(GlDeviceTest, AlphaTestEveryFunctionOnBothProgramKinds) {
  const char* text = kTintEffect;
  GpuEffect* fx = nullptr;
  std::string errors;
  ASSERT_EQ(device_->CreateEffect(text, std::strlen(text), &fx, &errors), kGpuOk) << errors;
  const float tint[4] = {0.0f, 0.0f, 1.0f, 128.0f / 255.0f};
  fx->SetValue(fx->GetParameterByName("vTint"), tint, sizeof tint);
  fx->SetTechnique(fx->GetTechniqueByName("TecTint"));
  struct Case {
    uint32_t func;
    bool below, at, above;  // drawn with the reference at 0x7F, 0x80, 0x81
  };
  const Case cases[] = {
      {kCmpNever, false, false, false},      {kCmpLess, false, false, true},    {kCmpEqual, false, true, false},
      {kCmpLessEqual, false, true, true},    {kCmpGreater, true, false, false}, {kCmpNotEqual, true, false, true},
      {kCmpGreaterEqual, true, true, false}, {kCmpAlways, true, true, true},    {0, true, true, true},
  };
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  device_->SetRenderState(kRsAlphaBlendEnable, 0);
  for (bool effect : {false, true})
    for (const Case& c : cases) {
      const bool expected[3] = {c.below, c.at, c.above};
      for (int r = 0; r < 3; ++r) {
        device_->SetRenderState(kRsAlphaTestEnable, 1);
        device_->SetRenderState(kRsAlphaRef, static_cast<uint32_t>(0x7F + r));
        device_->SetRenderState(kRsAlphaFunc, c.func);
        device_->Clear(kClearTarget, 0xFF000000u, 1, 0);
        if (effect) {
          uint32_t passes = 0;
          fx->Begin(&passes);
          fx->BeginPass(0);
        }
        Quad(0, 0, 2, 2, 0x8000FF00u);
        if (effect) {
          fx->EndPass();
          fx->End();
        }
        // The back buffer has no alpha: it reads back opaque.
        const uint32_t drawn = effect ? 0xFF0000FFu : 0xFF00FF00u;
        EXPECT_EQ(Read(bb)[0], expected[r] ? drawn : 0xFF000000u)
            << (effect ? "effect" : "built-in") << " function " << c.func << " reference " << 0x7F + r;
      }
    }
  device_->SetRenderState(kRsAlphaTestEnable, 0);
  device_->SetRenderState(kRsAlphaFunc, kCmpNever);
  Quad(0, 0, 2, 2, 0x8000FF00u);
  EXPECT_EQ(Read(bb)[0], 0xFF00FF00u);
  bb->Release();
  fx->Release();
}

// Each draw's build has the texture stage's settings compiled in: every
// combination of texture, colour operation and specular comes out as the
// fixed stage computes it, one after another on the same device.
TEST_F(GlDeviceTest, TextureStageSettingsEachDrawAsTheStageComputes) {
  GpuTexture* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, kFmtA8R8G8B8, kPoolManaged, &tex), kGpuOk);
  tex->Fill(0x80402010u);
  const uint32_t diffuse = 0xC0FF8040u, specular = 0x00102030u;
  struct Case {
    bool texture;
    uint32_t colour_op;
    bool specular;
    uint32_t expected;
  };
  const Case cases[] = {
      {true, kTopModulate, false, 0xFF401004u}, {true, kTopDisable, false, 0xFFFF8040u},
      {true, kTopSelectArg1, false, 0xFF402010u}, {false, kTopModulate, false, 0xFFFF8040u},
      {true, kTopModulate, true, 0xFF503034u},  {false, kTopSelectArg1, true, 0xFFFFFFFFu},
      {true, kTopModulate, false, 0xFF401004u},
  };
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  for (const Case& c : cases) {
    device_->SetTexture(0, c.texture ? tex : nullptr);
    device_->SetTextureStageState(0, kTssColorOp, c.colour_op);
    device_->SetRenderState(kRsSpecularEnable, c.specular ? 1 : 0);
    Vertex2D v[3] = {{0, 0, 0, 1, diffuse, specular, 0.5f, 0.5f},
                     {8, 0, 0, 1, diffuse, specular, 0.5f, 0.5f},
                     {0, 8, 0, 1, diffuse, specular, 0.5f, 0.5f}};
    device_->SetFvf(kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1);
    ASSERT_EQ(device_->DrawPrimitiveUp(kPrimTriangleList, 1, v, sizeof(Vertex2D)), kGpuOk);
    const uint32_t got = Read(bb)[64 + 1];
    for (int sh = 0; sh < 24; sh += 8) {
      const int d = static_cast<int>((got >> sh) & 255) - static_cast<int>((c.expected >> sh) & 255);
      EXPECT_LE(std::abs(d), 1) << std::hex << got << " vs " << c.expected << " op " << c.colour_op;
    }
  }
  device_->SetTexture(0, nullptr);
  device_->SetTextureStageState(0, kTssColorOp, kTopModulate);
  bb->Release();
  tex->Release();
}

// A texture knows whether every texel is opaque, and learns again when its
// texels change.
TEST_F(GlDeviceTest, TexturesKnowWhetherTheyAreOpaque) {
  GpuTexture* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, kFmtA8R8G8B8, kPoolManaged, &tex), kGpuOk);
  tex->Fill(0xFF102030u);
  EXPECT_TRUE(tex->IsOpaque());
  LockedRect lr;
  ASSERT_EQ(tex->LockRect(&lr), kGpuOk);
  EncodePixel(kFmtA8R8G8B8, 0xFE102030u, static_cast<uint8_t*>(lr.bits) + 12);
  EXPECT_FALSE(tex->IsOpaque()) << "not while locked";
  tex->UnlockRect();
  EXPECT_FALSE(tex->IsOpaque());
  tex->Fill(0xFFFFFFFFu);
  EXPECT_TRUE(tex->IsOpaque());
  tex->Release();
  GpuTexture* plain = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, kFmtX8R8G8B8, kPoolManaged, &plain), kGpuOk);
  EXPECT_TRUE(plain->IsOpaque()) << "no alpha";
  plain->Release();
  GpuTexture* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &target), kGpuOk);
  EXPECT_FALSE(target->IsOpaque()) << "its texels live on the device";
  target->Release();
}

// A texture filled once keeps no CPU copy once it has been drawn: it still
// draws, says whether it is opaque, reads back whole and can be locked and
// changed again on the rendering thread. One not marked so keeps its copy.
TEST_F(GlDeviceTest, AFilledOnceTextureKeepsOnlyTheDevicesCopyOnceDrawn) {
  const uint32_t texels[8] = {0xFF010203u, 0xFF102030u, 0xFF405060u, 0xFF708090u,
                              0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF00FF00u, 0xFFFFFFFFu};
  GpuTexture* kept = nullptr;
  GpuTexture* once = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 2, 1, 0, kFmtA8R8G8B8, kPoolManaged, &kept), kGpuOk);
  ASSERT_EQ(device_->CreateTexture(4, 2, 1, 0, kFmtA8R8G8B8, kPoolManaged, &once), kGpuOk);
  once->DropCpuCopyOnceUploaded();
  for (GpuTexture* tex : {kept, once}) {
    LockedRect lr;
    ASSERT_EQ(tex->LockRect(&lr), kGpuOk);
    for (int i = 0; i < 8; ++i) EncodePixel(kFmtA8R8G8B8, texels[i], static_cast<uint8_t*>(lr.bits) + i * 4);
    tex->UnlockRect();
    EXPECT_EQ(tex->CpuCopyBytes(), 32u);
  }
  device_->SetSamplerState(0, kSampMinFilter, kFilterPoint);
  device_->SetSamplerState(0, kSampMagFilter, kFilterPoint);
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  const auto drawn = [&](GpuTexture* tex, int y0) {
    device_->SetTexture(0, tex);
    Quad(10, static_cast<float>(y0), 4, 2, 0xFFFFFFFFu, 0.5f / 4, 0.5f / 2, 1, 1);
    device_->SetTexture(0, nullptr);
    const std::vector<uint32_t> px = Read(bb);
    std::vector<uint32_t> got;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) got.push_back(px[static_cast<size_t>(y0 + y) * 64 + 10 + x]);
    return got;
  };
  const std::vector<uint32_t> want(texels, texels + 8);
  EXPECT_EQ(drawn(kept, 20), want);
  EXPECT_EQ(drawn(once, 30), want);
  EXPECT_EQ(kept->CpuCopyBytes(), 32u);
  EXPECT_EQ(once->CpuCopyBytes(), 0u) << "the device holds its texels";
  EXPECT_TRUE(once->IsOpaque());
  // Read back from the device, then changed through a lock.
  GpuSurface* level0 = nullptr;
  ASSERT_EQ(once->GetSurfaceLevel0(&level0), kGpuOk);
  EXPECT_EQ(Read(level0), want);
  LockedRect lr;
  ASSERT_EQ(once->LockRect(&lr), kGpuOk);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(DecodePixel(kFmtA8R8G8B8, static_cast<uint8_t*>(lr.bits) + i * 4), texels[i]);
  EncodePixel(kFmtA8R8G8B8, 0x80FF0000u, static_cast<uint8_t*>(lr.bits));
  once->UnlockRect();
  EXPECT_FALSE(once->IsOpaque());
  std::vector<uint32_t> changed = want;
  changed[0] = 0xFFFF0000u;  // blending off, and the back buffer has no alpha
  device_->SetRenderState(kRsAlphaBlendEnable, 0);
  EXPECT_EQ(drawn(once, 40), changed);
  EXPECT_EQ(once->CpuCopyBytes(), 0u) << "dropped again once drawn";
  EXPECT_FALSE(once->IsOpaque()) << "worked out before the copy went";
  level0->Release();
  bb->Release();
  kept->Release();
  once->Release();
}

TEST_F(GlDeviceTest, ResetNeedsEveryDefaultPoolObjectReleased) {
  GpuTexture* rt = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &rt), kGpuOk);
  GpuTexture* managed = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, kFmtA8R8G8B8, kPoolManaged, &managed), kGpuOk);
  device_->MarkLost();
  EXPECT_EQ(device_->Present(), kGpuDeviceLost);
  EXPECT_EQ(device_->TestCooperativeLevel(), kGpuDeviceNotReset);
  PresentParams pp = device_->Params();
  pp.back_buffer_width = 32;
  EXPECT_EQ(device_->Reset(pp), kGpuInvalidCall);
  rt->Release();
  EXPECT_EQ(device_->Reset(pp), kGpuOk);
  EXPECT_EQ(device_->TestCooperativeLevel(), kGpuOk);
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  EXPECT_EQ(bb->Width(), 32u);
  bb->Release();
  managed->Release();
}

TEST_F(GlDeviceTest, EffectPassDrawsWithItsParameters) {
  const char* text = kTintEffect;
  GpuEffect* fx = nullptr;
  std::string errors;
  ASSERT_EQ(device_->CreateEffect(text, std::strlen(text), &fx, &errors), kGpuOk) << errors;
  uint32_t tech = fx->GetTechniqueByName("TecTint");
  uint32_t param = fx->GetParameterByName("vTint");
  ASSERT_NE(tech, 0u);
  ASSERT_NE(param, 0u);
  EXPECT_EQ(fx->GetParameterByName("missing"), 0u);
  const float tint[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  fx->SetValue(param, tint, sizeof tint);
  fx->SetTechnique(tech);
  uint32_t passes = 0;
  ASSERT_EQ(fx->Begin(&passes), kGpuOk);
  ASSERT_EQ(passes, 1u);
  fx->BeginPass(0);
  Quad(0, 0, 4, 4, 0xFFFFFFFFu);
  fx->EndPass();
  fx->End();
  GpuSurface* bb = nullptr;
  device_->GetBackBuffer(&bb);
  EXPECT_EQ(Read(bb)[0], 0xFF0000FFu);
  bb->Release();
  fx->Release();
}

// A triangle's slanted edge drawn into a surface of `samples` samples per
// pixel, resolved into a texture and read back: how many pixels along the
// edge come out between the two colours.
int32_t SoftEdgePixels(Device* device, uint32_t samples, bool with_depth) {
  constexpr uint32_t kSide = 32;
  GpuSurface* ms = nullptr;
  EXPECT_EQ(device->CreateRenderTarget(kSide, kSide, kFmtA8R8G8B8, samples, &ms), kGpuOk);
  GpuSurface* depth = nullptr;
  if (with_depth) {
    EXPECT_EQ(device->CreateDepthStencilSurface(kSide, kSide, kFmtD24S8, samples, &depth), kGpuOk);
  }
  GpuTexture* resolved = nullptr;
  EXPECT_EQ(device->CreateTexture(kSide, kSide, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &resolved), kGpuOk);
  GpuSurface* out = nullptr;
  resolved->GetSurfaceLevel0(&out);
  if (ms == nullptr || out == nullptr) return -1;
  EXPECT_EQ(ms->Samples(), samples);
  device->SetRenderTarget(0, ms);
  device->SetDepthStencilSurface(depth);
  device->SetRenderState(kRsZEnable, with_depth ? 1 : 0);
  device->Clear(kClearTarget | kClearZBuffer, 0xFF000000u, 1, 0);
  const Vertex2D tri[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                           {kSide, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                           {0, kSide * 0.7f, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0}};
  device->SetFvf(kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1);
  EXPECT_EQ(device->DrawPrimitiveUp(kPrimTriangleList, 1, tri, sizeof(Vertex2D)), kGpuOk);
  std::vector<uint32_t> unread;
  if (samples >= 2) {
    EXPECT_FALSE(device->ReadSurface(ms, &unread));  // only its resolve can be read
  }
  EXPECT_EQ(device->ResolveSurface(ms, out), kGpuOk);
  std::vector<uint32_t> px;
  EXPECT_TRUE(device->ReadSurface(out, &px));
  int32_t soft = 0, white = 0;
  for (uint32_t c : px) {
    const uint32_t g = (c >> 8) & 0xFF;
    if (g == 255) ++white;
    else if (g != 0) ++soft;
  }
  EXPECT_GT(white, 100);  // the triangle is there either way
  GpuSurface* bb = nullptr;
  device->GetBackBuffer(&bb);
  device->SetRenderTarget(0, bb);
  device->SetDepthStencilSurface(nullptr);
  device->SetRenderState(kRsZEnable, 0);
  bb->Release();
  out->Release();
  resolved->Release();
  if (depth != nullptr) depth->Release();
  ms->Release();
  return soft;
}

TEST_F(GlDeviceTest, MultisampledTargetsSoftenEdgesOnceResolved) {
  // Mesa's software rasteriser gives 4 samples; a driver without any is
  // refused more than one sample, and the caller falls back to one.
  const uint32_t max = device_->MaxSamples();
  ASSERT_GE(max, 1u);
  GpuSurface* too_many = nullptr;
  EXPECT_EQ(device_->CreateRenderTarget(8, 8, kFmtA8R8G8B8, max + 1, &too_many), kGpuNotAvailable);
  EXPECT_EQ(too_many, nullptr);
  EXPECT_EQ(SoftEdgePixels(device_, 1, false), 0);  // one sample: a hard edge
  if (max < 4) GTEST_SKIP() << "this GL driver gives " << max << " samples per pixel at most";
  EXPECT_GT(SoftEdgePixels(device_, 4, false), 8);
  // With a depth surface of the same sample count the target is complete.
  EXPECT_GT(SoftEdgePixels(device_, 4, true), 8);
}

}  // namespace
}  // namespace vrk

namespace vrk {
namespace {

TEST(GlDeviceLifetime, ObjectsReleasedAfterTheDeviceAreHarmless) {
  NativeWindow* window = CreateGlWindow("lifetime", 16, 16, true);
  ASSERT_NE(window, nullptr);
  PresentParams pp;
  pp.back_buffer_width = 16;
  pp.back_buffer_height = 16;
  pp.windowed = 1;
  pp.device_window = window;
  Device* device = nullptr;
  ASSERT_EQ(Device::Create(pp, &device), kGpuOk);
  GpuTexture* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &texture), kGpuOk);
  GpuSurface* surface = nullptr;
  texture->GetSurfaceLevel0(&surface);
  std::vector<uint32_t> px;
  ASSERT_TRUE(device->ReadSurface(surface, &px));  // gives it a GL name
  GpuBuffer* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, &buffer), kGpuOk);
  const char* text = "vrkfx 1\ncode ps\nvec4 PixelMain() { return vec4(1.0); }\nendcode\ntechnique T\npass ps=ps\n";
  GpuEffect* effect = nullptr;
  ASSERT_EQ(device->CreateEffect(text, std::strlen(text), &effect, nullptr), kGpuOk);
  delete device;
  texture->Fill(0);  // a render target without its device: nothing happens
  surface->Release();
  texture->Release();
  buffer->Release();
  effect->Release();
  DestroyGlWindow(window);
}

}  // namespace
}  // namespace vrk

namespace vrk {
namespace {

// A process that draws nothing makes its device without a GL context (no
// driver, no rasteriser threads), and yet every resource the game makes, fills
// and draws with is taken, and every draw, clear, copy and present is
// answered as done, with no draw call made.
TEST(DrawlessDevice, MakesNoContextAndTakesEveryCallAsDone) {
  SetDrawlessDevices(true);
  NativeWindow* window = CreateGlWindow("drawless", 32, 16, true);
  ASSERT_NE(window, nullptr);
  PresentParams pp;
  pp.windowed = 1;
  pp.device_window = window;
  Device* device = nullptr;
  ASSERT_EQ(Device::Create(pp, &device), kGpuOk);
  SetDrawlessDevices(false);
  EXPECT_TRUE(device->Drawless()) << "the device made a GL context";
  EXPECT_EQ(device->RendererName(), "none");
  EXPECT_TRUE(device->MakeCurrent());
  // The back buffer takes the window's size.
  GpuSurface* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(&back), kGpuOk);
  EXPECT_EQ(back->GetDesc().width, 32u);
  EXPECT_EQ(back->GetDesc().height, 16u);
  GpuTexture* picture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, kFmtA8R8G8B8, kPoolManaged, &picture), kGpuOk);
  // Its bytes are made once something writes them.
  EXPECT_EQ(picture->CpuCopyBytes(), 0u);
  LockedRect locked;
  ASSERT_EQ(picture->LockRect(&locked), kGpuOk);
  std::memset(locked.bits, 0xFF, 4 * 4 * 4);
  ASSERT_EQ(picture->UnlockRect(), kGpuOk);
  EXPECT_EQ(picture->CpuCopyBytes(), 64u);
  EXPECT_TRUE(picture->IsOpaque());
  GpuTexture* target = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, &target), kGpuOk);
  GpuSurface* surface = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel0(&surface), kGpuOk);
  ASSERT_EQ(device->SetRenderTarget(0, surface), kGpuOk);
  EXPECT_EQ(device->Clear(kClearTarget, 0xFFFF0000u, 1, 0), kGpuOk);
  const char* text = "vrkfx 1\ncode ps\nvec4 PixelMain() { return vec4(1.0); }\nendcode\ntechnique T\npass ps=ps\n";
  GpuEffect* effect = nullptr;
  ASSERT_EQ(device->CreateEffect(text, std::strlen(text), &effect, nullptr), kGpuOk);
  uint32_t passes = 0;
  ASSERT_EQ(effect->Begin(&passes), kGpuOk);
  ASSERT_EQ(passes, 1u);
  ASSERT_EQ(effect->BeginPass(0), kGpuOk);
  device->SetTexture(0, picture);
  struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;
  } v[3] = {{0, 0, 0, 1, 0xFFFFFFFFu}, {8, 0, 0, 1, 0xFFFFFFFFu}, {0, 8, 0, 1, 0xFFFFFFFFu}};
  device->SetFvf(kFvfXyzRhw | kFvfDiffuse);
  EXPECT_EQ(device->DrawPrimitiveUp(kPrimTriangleList, 1, v, sizeof(Vertex)), kGpuOk);
  effect->EndPass();
  effect->End();
  EXPECT_EQ(device->DrawCallCount(), 0u);
  // Nothing was drawn into the target: it reads as a new one.
  std::vector<uint32_t> px;
  ASSERT_TRUE(device->ReadSurface(surface, &px));
  EXPECT_EQ(px, std::vector<uint32_t>(64, 0));
  ASSERT_EQ(device->SetRenderTarget(0, back), kGpuOk);
  EXPECT_EQ(device->Present(), kGpuOk);
  device->SetTexture(0, nullptr);
  effect->Release();
  surface->Release();
  target->Release();
  picture->Release();
  back->Release();
  delete device;
  DestroyGlWindow(window);
}

}  // namespace
}  // namespace vrk
