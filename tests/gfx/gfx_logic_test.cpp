// Device record maths, camera, fader, offscreen alpha, debug text.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/dx_camera.h"
#include "gfx/dx_device.h"
#include "gfx/offscreen_layer.h"
#include "gfx/screen_fade.h"
#include "support/gfx_fixture.h"

namespace gfx {
namespace {

TEST(DisplayModes, ClosestPrefersSixteenByNineNearTheWidth) {
  struct Case {
    std::vector<vrk::DisplayMode> modes;
    int32_t w, h;
    uint32_t want_w, want_h;
  };
  // For 1366 the width 1280 is 86 away and 1920 is 554, so 1280 wins. With no modes at all the
  // requested size comes back unchanged. In the last case the 16:9 mode is taken although the
  // request itself is 3:2.
  const Case cases[] = {
      {{{1920, 1080, 60, 22}, {1280, 720, 60, 22}}, 1366, 768, 1280, 720},
      {{{1280, 720, 60, 22}, {1280, 720, 75, 22}}, 1280, 720, 1280, 720},
      {{}, 1366, 768, 1366, 768},
      {{{1024, 768, 60, 22}, {1600, 900, 60, 22}}, 1500, 1000, 1600, 900},
  };
  for (const auto& c : cases) {
    vrk::DisplayMode m = FindClosestDisplayModeIn(c.modes, c.w, c.h);
    EXPECT_EQ(m.width, c.want_w);
    EXPECT_EQ(m.height, c.want_h);
  }
  const std::vector<vrk::DisplayMode> tie = {{1280, 720, 60, 22}, {1280, 720, 75, 22}};
  // Both modes fit equally well, and the earlier one in the list is kept.
  EXPECT_EQ(FindClosestDisplayModeIn(tie, 1280, 720).refresh_rate, 60u);
}

TEST(DisplayModes, FormatBits) {
  // Formats 75 and 0 must give 0 bits and not some default, so a caller has to be ready for a
  // zero.
  const std::pair<uint32_t, uint32_t> cases[] = {{20, 24}, {21, 32}, {22, 32}, {71, 32}, {23, 16}, {26, 16},
                                                 {80, 16}, {28, 8},  {41, 8},  {75, 0},  {0, 0}};
  for (auto [f, bits] : cases) EXPECT_EQ(GetD3DFormatBits(f), bits) << f;
}

TEST(PresentParams, BuiltFromDisplaySettings) {
  CDxDevice dx;
  dx.format32 = vrk::kFmtX8R8G8B8;
  dx.format16 = vrk::kFmtX1R5G5B5;
  DxDisplaySettings s;
  s.windowed = 1;
  s.colour_depth = 16;
  s.antialias = 3;
  s.vsync = 1;
  vrk::PresentParams pp = BuildPresentParams(dx, s);
  // In a window the colour depth of 16 and the antialias setting are ignored: format, buffer
  // count, multisampling and refresh rate stay 0. Only the vsync setting has an effect on these
  // checks.
  EXPECT_EQ(pp.back_buffer_format, 0u);
  EXPECT_EQ(pp.back_buffer_count, 0u);
  EXPECT_EQ(pp.multisample_type, 0u);
  EXPECT_EQ(pp.fullscreen_refresh_rate, 0u);
  EXPECT_EQ(pp.presentation_interval, vrk::kPresentIntervalOne);
  EXPECT_EQ(pp.auto_depth_stencil_format, vrk::kFmtD24X8);
  s.windowed = 0;
  s.vsync = 0;
  s.antialias = 2;
  pp = BuildPresentParams(dx, s);
  // Full screen now takes the depth into account: 16 picks format16, one back buffer is asked for,
  // and antialias 2 becomes multisample type 4.
  EXPECT_EQ(pp.back_buffer_format, vrk::kFmtX1R5G5B5);
  EXPECT_EQ(pp.back_buffer_count, 1u);
  EXPECT_EQ(pp.multisample_type, 4u);
  EXPECT_EQ(pp.presentation_interval, vrk::kPresentIntervalImmediate);
}

TEST(Direct3D, UnavailableVideoFailsCreation) {
  // This switch outlives the test, so it has to be turned off again before a later test creates a
  // device.
  SetDirect3DUnavailableForTests(true);
  EXPECT_FALSE(CreateDirect3D());
  EXPECT_FALSE(CreateD3DDevice(DxDisplaySettings{}));
  SetDirect3DUnavailableForTests(false);
  ReleaseDirect3D();
}

TEST_F(GfxDeviceTest, PresentWhileLostReturnsZeroAndKeepsTheMark) {
  // A lost device must not count as a presented frame: the call returns 0 and the time mark stays.
  // Clearing the flag is enough for the next call to return 1.
  GetDxDevice()->lost = true;
  auto mark = GetDxDevice()->last_present;
  EXPECT_EQ(DxApp_WaitAndPresent(0), 0);
  EXPECT_EQ(GetDxDevice()->last_present, mark);
  GetDxDevice()->lost = false;
  EXPECT_EQ(DxApp_WaitAndPresent(0), 1);
}

TEST(Camera, RotateZeroDoesNothingAndPitchIsClamped) {
  CDxCamera cam;
  EXPECT_EQ(cam.Rotate(0, 0), 0);
  EXPECT_FLOAT_EQ(cam.direction.z, -1.0f);
  // The values lie on both sides of the limit and far beyond it. From a level view, 90 degrees off
  // the y axis, a turn of 89.5 would end at 0.5 and has to stop at 1.
  for (float pitch : {500.0f, -500.0f, 89.0f, 89.5f, -89.5f, -179.5f}) {
    CDxCamera c;
    // After every turn, not only the last: a later turn can bring back a
    // direction that an earlier one took past the limit.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c.Rotate(pitch, 10.0f), 1);
      // Rounding can push y slightly past 1, where acos gives NaN, so it is clamped first. The
      // factor turns radians into degrees.
      float e = std::acos(std::fmax(-1.0f, std::fmin(1.0f, c.direction.y))) * 57.295776f;
      EXPECT_GE(e, 1.0f - 0.01f) << pitch << " turn " << i;
      EXPECT_LE(e, 179.0f + 0.01f) << pitch << " turn " << i;
    }
  }
}

TEST(Camera, ApplyAllAfterConstructionLooksFromMinusZ) {
  CDxCamera cam;
  cam.ApplyAll();
  EXPECT_FLOAT_EQ(cam.eye.z, -1.0f);
  // The origin seen from (0, 0, -1) is one unit ahead: view z = 1.
  const float* v = cam.view;
  // Element 14 is the z translation, here the distance of 1 from the eye to the origin. The ones
  // on the diagonal mean that the view is not turned or mirrored.
  EXPECT_FLOAT_EQ(v[14], 1.0f);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  EXPECT_FLOAT_EQ(v[5], 1.0f);
  EXPECT_FLOAT_EQ(v[10], 1.0f);
}

TEST(Fader, SpeedKindsAndSteps) {
  CLinearFader f;
  f.Reset();
  f.StartFadeOut(3);
  f.Step();
  // 255 / 60 = 4.25, cut to 4.
  EXPECT_EQ(f.GetValue(), 4);  // 1 x 255 / 60
  CLinearFader g;
  g.StartFadeOut(6);
  // Kind 6 is finished as soon as it starts, with the full value and without a single Step.
  EXPECT_TRUE(g.IsDone());
  EXPECT_EQ(g.GetValue(), 255);
  CLinearFader h;
  h.Start(0, 100, 7);
  TalkMessage_SetSpeedKind(&h, 7);
  EXPECT_EQ(h.total, 7);
  CDrawScreenFade fade;
  fade.Init(5);
  fade.fader.StartFadeIn(5);
  int steps = 0;
  // Bounded: a fade that never reports its end fails here instead of hanging.
  while (steps < 1000 && fade.Step()) ++steps;
  // Step returns nonzero 20 times, and the call after that ends the loop. Further calls keep
  // returning 0.
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(fade.Step(), 0);
  EXPECT_EQ(fade.fader.GetValue(), 0);
}

TEST(OffscreenLayer, ShadowAlphaBytes) {
  // The product is cut, not rounded: 0.5 x 255 = 127.5 gives 127 and 0.7 x 255 = 178.5 gives 178.
  // Values outside 0 to 1 are clamped, while NaN has a result of its own, 180.
  EXPECT_EQ(COffscreenDrawLayer::ShadowAlphaByte(0.5f), 127);
  EXPECT_EQ(COffscreenDrawLayer::ShadowAlphaByte(0.7f), 178);
  EXPECT_EQ(COffscreenDrawLayer::ShadowAlphaByte(1.5f), 255);
  EXPECT_EQ(COffscreenDrawLayer::ShadowAlphaByte(-0.2f), 0);
  EXPECT_EQ(COffscreenDrawLayer::ShadowAlphaByte(NAN), 180);
}

// The layer is laid over only where its objects are: on steps of 5 x 45
// screen pixels (4 x 64 texels), with a margin for the filter, within the
// screen; the whole screen when nothing tells where.
TEST(OffscreenLayer, TheCoveredPartMapsOnWholeTexels) {
  CDrawList list;
  CDrawList::Create(&list, 2, 10);
  LayerRect r = CoveredRect(&list, 1280, 720);
  EXPECT_EQ(r.w, 1280);
  EXPECT_EQ(r.vh, 1024);
  DrawColorQuad(&list, 100, 100, 50, 30, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0);
  r = CoveredRect(&list, 1280, 720);
  // The quad covers x 100 to 150 and y 100 to 130. With the margin and the steps this becomes 95
  // to 155 and 90 to 135. In texels, 95 x 4 / 5 = 76 and 60 x 4 / 5 = 48 across, 90 x 64 / 45 =
  // 128 and 45 x 64 / 45 = 64 down.
  EXPECT_EQ(r.x, 95);
  EXPECT_EQ(r.y, 90);
  EXPECT_EQ(r.w, 60);
  EXPECT_EQ(r.h, 45);
  EXPECT_EQ(r.u, 76);
  EXPECT_EQ(r.v, 128);
  EXPECT_EQ(r.uw, 48);
  EXPECT_EQ(r.vh, 64);
  // This quad reaches to 1290 and 730, past the screen. The covered part must end exactly at the
  // screen's edge, which is texel 1024 both ways.
  DrawColorQuad(&list, 1270, 700, 20, 30, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0);
  r = CoveredRect(&list, 1280, 720);
  EXPECT_EQ(r.x + r.w, 1280);
  EXPECT_EQ(r.y + r.h, 720);
  EXPECT_EQ(r.u + r.uw, 1024);
  EXPECT_EQ(r.v + r.vh, 1024);
  CDrawList::Reset(&list);
  CDrawList::Release(&list);
}

TEST_F(GfxDeviceTest, DisabledOffscreenLayerDiscardsAndDrawsNothing) {
  COffscreenDrawLayer& layer = GetOffscreenDrawLayer();
  ASSERT_EQ(layer.Create(), 1);
  layer.enabled = 0;
  DrawColorQuad(layer.GetDrawList(), 0, 0, 4, 4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0);
  layer.Render(0.5f);
  // A disabled layer still has to empty its own list, or the quad queued above would turn up once
  // the layer is enabled again.
  EXPECT_EQ(layer.GetDrawList()->Cursor(), 0u);
  EXPECT_EQ(GetDefaultDrawList()->Cursor(), 0u);
  layer.enabled = 1;
  DrawColorQuad(layer.GetDrawList(), 0, 0, 4, 4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0);
  layer.Render(0.5f);
  EXPECT_EQ(GetDefaultDrawList()->Cursor(), 1u);
  auto px = RenderScreen();
  // White at alpha 127 over black.
  EXPECT_NEAR(static_cast<int>(At(px, 1, 1) & 255), 127, 2);
  // The layer is a shared object, so it is released here, before TearDown takes the device away.
  layer.Release();
}

TEST_F(GfxDeviceTest, DebugTextQueuesGlyphsAndABox) {
  CreateDebugFontTexture();
  ASSERT_NE(GetDebugFontTexture(), nullptr);
  float u = 0, v = 0;
  GetDebugGlyphUV('A', &u, &v);
  EXPECT_FLOAT_EQ(u, 8.0f / 256);
  EXPECT_FLOAT_EQ(v, 10.0f / 256);
  DrawDebugTextBackground(100, 50, "AB", 1, 1, 0xFFFFFFFFu, 7);
  // The pointers lead into the default list, which RenderScreen resets, so they are used only
  // before that call.
  std::vector<CDrawCmd*> quads;
  GetDefaultDrawList()->ForEachCommand([&](CDrawCmd* c) {
    if (c->kind == kCmdQuad2D) quads.push_back(c);
  });
  ASSERT_EQ(quads.size(), 3u);
  // Last queued first: the box, then "B", then "A".
  EXPECT_FLOAT_EQ(quads[0]->quad2d.v[0].x, 99.0f);
  EXPECT_FLOAT_EQ(quads[0]->quad2d.v[0].y, 49.0f);
  // Two glyphs of 6 pixels advance make 12, and the box adds 1 on each side: 14 wide, starting at
  // 99. The same advance puts "B" at 100 + 6 = 106.
  EXPECT_FLOAT_EQ(quads[0]->quad2d.v[3].x - quads[0]->quad2d.v[0].x, 14.0f);
  EXPECT_FLOAT_EQ(quads[1]->quad2d.v[0].x, 106.0f);
  EXPECT_FLOAT_EQ(quads[2]->quad2d.v[0].x, 100.0f);
  auto px = RenderScreen();
  // "A"'s top row is .XXX. : column 1 of the glyph is lit, column 0 is not.
  EXPECT_EQ(At(px, 101, 50), 0xFFFFFFFFu);
  EXPECT_NE(At(px, 100, 50), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace gfx
