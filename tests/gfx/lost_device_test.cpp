// Lost-device registry and resets: handles survive, contents of managed
// textures stay, render targets come back empty at their size and format.
#include "gfx/dx_lost_res.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "gfx/display_change.h"
#include "gfx/dx_texture.h"
#include "support/gfx_fixture.h"

using namespace core;

namespace gfx {
namespace {

// Managed textures survive a Direct3D 9 reset by themselves, while default pool objects must be
// released before it and made again, so only the latter need the registry.
TEST_F(GfxDeviceTest, OnlyDefaultPoolTexturesRegister) {
  size_t before = GetDxLostResManager().Count();
  DxTexHandle managed = CreateManagedTexture(8, 8, vrk::kFmtA8R8G8B8);
  EXPECT_EQ(GetDxLostResManager().Count(), before);
  DxTexHandle target = CreateRenderTargetTexture(8, 8, vrk::kFmtA8R8G8B8);
  EXPECT_EQ(GetDxLostResManager().Count(), before + 1);
  DeleteDxTexture(target);
  EXPECT_EQ(GetDxLostResManager().Count(), before);
  DeleteDxTexture(managed);
}

TEST_F(GfxDeviceTest, OneRemoveTakesEveryElementOfTheSameHandle) {
  DxTexHandle target = CreateRenderTargetTexture(8, 8, vrk::kFmtA8R8G8B8);
  size_t with_one = GetDxLostResManager().Count();
  // Creating the target has already registered it once, so this is a second element for the same
  // handle. Remove drops both, which is why the count ends one below with_one.
  GetDxLostResManager().Add(DxLostResEle_D3DTEX_ST(target));
  EXPECT_EQ(GetDxLostResManager().Count(), with_one + 1);
  GetDxLostResManager().Remove(DxLostResEle_D3DTEX_ST(target));
  EXPECT_EQ(GetDxLostResManager().Count(), with_one - 1);
  DeleteDxTexture(target);
}

TEST_F(GfxDeviceTest, ResetRebuildsRenderTargetsBehindTheSameHandle) {
  DxTexHandle target = CreateRenderTargetTexture(64, 32, vrk::kFmtA8R8G8B8);
  DxTexHandle managed = SolidTexture(4, 4, 0xFF123456u);
  DxSurfaceRecord depth;
  depth.width = 128;
  depth.height = 128;
  depth.format = vrk::kFmtD16;
  ASSERT_EQ(CreateDxDepthSurface(&depth, false), 1);
  EXPECT_EQ(depth.kind, 1);
  ASSERT_NE(GetDxTexTexture(target), nullptr);
  ASSERT_NE(depth.surface, nullptr);
  // Serials, not addresses: the new objects may be given the old ones'.
  const uint64_t old_texture = GetDxTexTexture(target)->Serial();
  const uint64_t old_depth = depth.surface->Serial();
  // Draw into the target so its contents are known to go.
  SetRenderTargetTexture(target);
  ClearTarget(vrk::kClearTarget, 0xFFFF0000u);
  SetRenderTargetTexture(nullptr);
  // Marking the device lost does not raise the flags by itself. The next present notices the loss,
  // asks for a reset and still returns 1.
  GetD3DDevice()->MarkLost();
  EXPECT_EQ(DxApp_WaitAndPresent(0), 1);
  EXPECT_TRUE(IsDisplayResetRequested());
  EXPECT_TRUE(IsDeviceNotReset());
  // The new size only takes effect in the reset, which builds the back buffer from it.
  SetBackBufferSize(400, 200);
  ASSERT_EQ(ResetD3DDevice(), 1);
  EXPECT_FALSE(IsDisplayResetRequested());
  EXPECT_EQ(GetD3DBackBuffer()->Width(), 400u);
  ASSERT_NE(GetDxTexTexture(target), nullptr);
  // The handle is unchanged but the texture behind it is a new object, so code may keep handles
  // across a reset but not the texture pointers taken from them.
  EXPECT_NE(GetDxTexTexture(target)->Serial(), old_texture);
  EXPECT_EQ(GetDxTexRealWidth(target), 64);
  EXPECT_EQ(GetDxTexRealHeight(target), 32);
  EXPECT_EQ(GetDxTexFormat(target), vrk::kFmtA8R8G8B8);
  ASSERT_NE(depth.surface, nullptr);
  EXPECT_NE(depth.surface->Serial(), old_depth);
  std::vector<uint32_t> px;
  ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(managed), &px));
  EXPECT_EQ(px[0], 0xFF123456u);
  // The screen targets came back too and draw again.
  DrawColorQuad(nullptr, 0, 0, 4, 4, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 1, 0);
  EXPECT_EQ(At(RenderScreen(), 1, 1), 0xFF00FF00u);
  // The registry refills this record on a reset, so it holds on to the address of a local
  // variable. The record has to leave the registry before the test returns.
  ReleaseDxSurfaceAndUnregister(&depth);
  DeleteDxTexture(target);
  DeleteDxTexture(managed);
}

// Unlike a plain reset, a display change carries the pixels of render targets over. The test fills
// a target, a managed texture and the screen, then reads all three back at the new resolution.
TEST_F(GfxDeviceTest, DisplayChangeRestoresEveryTargetWithItsContents) {
  CSystemSettings& settings = GetSystemSettings();
  settings.SetDefaults();
  settings.FullScreen = 0;
  settings.ResolutionType = 0;
  DxTexHandle target = CreateRenderTargetTexture(32, 16, vrk::kFmtA8R8G8B8);
  DxTexHandle managed = SolidTexture(4, 4, 0xFF445566u);
  SetRenderTargetTexture(target);
  ClearTarget(vrk::kClearTarget, 0xFFFF0000u);
  SetRenderTargetTexture(nullptr);
  DrawColorQuad(nullptr, 0, 0, 8, 8, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 1, 0);
  RenderScreen();
  size_t registered = GetDxLostResManager().Count();
  // The caller raises this flag and ApplyDisplaySettings lowers it, also when the request turns
  // out to change nothing.
  DisplayChangeInProgress = 1;
  // The second entry asks for resolution type 3 while type 0 is set, so the first call has real
  // work to do.
  const int32_t request[4] = {0, 3, -1, -1};
  ASSERT_EQ(ApplyDisplaySettings(request), 1);
  EXPECT_EQ(DisplayChangeInProgress.load(), 0);
  EXPECT_EQ(settings.ResolutionType, 3);
  EXPECT_EQ(static_cast<int32_t>(GetD3DBackBuffer()->Width()), ResolutionWidth(3));
  EXPECT_EQ(static_cast<int32_t>(GetD3DBackBuffer()->Height()), ResolutionHeight(3));
  // An equal count shows that rebuilding the targets neither lost an element nor registered one
  // twice.
  EXPECT_EQ(GetDxLostResManager().Count(), registered);
  std::vector<uint32_t> px;
  ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(target), &px));
  EXPECT_EQ(px[0], 0xFFFF0000u);
  ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(managed), &px));
  EXPECT_EQ(px[0], 0xFF445566u);
  ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(GetCurrentScreenTexture()), &px));
  EXPECT_EQ(At(px, 2, 2), 0xFF00FF00u);
  // The same request again changes nothing and needs no reset.
  DisplayChangeInProgress = 1;
  EXPECT_EQ(ApplyDisplaySettings(request), 1);
  EXPECT_EQ(DisplayChangeInProgress.load(), 0);
  DeleteDxTexture(target);
  DeleteDxTexture(managed);
  // The settings object is shared with other tests, so the defaults are put back.
  settings.SetDefaults();
}

TEST_F(GfxDeviceTest, ResetFailsWhileADefaultPoolObjectIsHeldOutsideTheRegistry) {
  // This texture is made directly on the device and never registered, so nothing releases it for
  // the reset, and Direct3D 9 refuses to reset while a default pool object is alive.
  vrk::GpuTexture* stray = CreateD3DTexture(8, 8, vrk::kUsageRenderTarget, 0, vrk::kPoolDefault);
  ASSERT_NE(stray, nullptr);
  GetD3DDevice()->MarkLost();
  DxApp_WaitAndPresent(0);
  EXPECT_EQ(ResetD3DDevice(), 0);
  // The request stays up after the failure, so the reset can simply be tried again once the
  // texture is released; no second present is needed.
  EXPECT_TRUE(IsDisplayResetRequested());
  stray->Release();
  EXPECT_EQ(ResetD3DDevice(), 1);
}

TEST_F(GfxDeviceTest, SurfaceElementLeavesAnExistingSurfaceAlone) {
  DxSurfaceRecord r;
  r.width = 16;
  r.height = 16;
  ASSERT_EQ(CreateDxRenderTargetSurface(&r, true), 1);
  vrk::GpuSurface* s = r.surface;
  // The element is a temporary that wraps the record, called by hand without a reset. As the
  // record still has its surface, OnReset must keep it: a new one would overwrite the only pointer
  // to the old.
  DxLostResEle_d3dSurface(&r).OnReset();
  EXPECT_EQ(r.surface, s);
  ReleaseDxSurface(&r);
  EXPECT_EQ(r.surface, nullptr);
}

}  // namespace
}  // namespace gfx
