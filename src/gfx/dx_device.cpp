/*
 * Owns the process's graphics device record and carries it through creation, presentation, reset
 * and teardown. CreateDirect3D makes the record and picks formats, and CreateD3DDevice then
 * creates the device and publishes the pointers that drawers read through the getters. The
 * present-parameter setters change just the record; ResetD3DDevice is what hands those parameters
 * to the device. DxApp_WaitAndPresent notes a loss in the record's lost flag, which
 * IsDisplayResetRequested reports and a successful reset clears. ReleaseDirect3D undoes it all and
 * returns the shared values to their starting state.
 */
#include "gfx/dx_device.h"

#include <cstdlib>
#include <memory>

#include "gfx/draw_list.h"
#include "gfx/dx_lost_res.h"
#include "gfx/dx_texture.h"
#include "gfx/gfx_frame.h"
#include "gfx/prim_list.h"
#include "gfx/screen_compose.h"
#include "platform/gl_window.h"

namespace gfx {

namespace {

std::unique_ptr<CDxDevice> g_dx;
// These three repeat fields of the record for quick access, so code that changes the record's
// device, back buffer or window must update them too. g_back_buffer holds no reference of its own;
// the record's pointer does.
vrk::Device* g_device = nullptr;
vrk::GpuSurface* g_back_buffer = nullptr;
vrk::NativeWindow* g_window = nullptr;
bool g_unavailable_for_tests = false;

constexpr float kDefaultUvOffsets[4] = {0.000195f, 0.0002f, 0.0f, 0.0f};

}  // namespace

float g_PartImageUvOffsets[4] = {0.000195f, 0.0002f, 0.0f, 0.0f};

void SetDirect3DUnavailableForTests(bool unavailable) { g_unavailable_for_tests = unavailable; }

CDxDevice* GetDxDevice() { return g_dx.get(); }
vrk::Device* GetD3DDevice() { return g_device; }
vrk::GpuSurface* GetD3DBackBuffer() { return g_back_buffer; }
vrk::NativeWindow* GetD3DWindow() { return g_window; }

// The formats the GL device takes (the fixed table that stands in for the
// adapter's answers).
bool CheckDepthStencilFormat(uint32_t f) { return f == vrk::kFmtD24S8 || f == vrk::kFmtD24X8 || f == vrk::kFmtD16; }
bool CheckRenderTargetFormat(uint32_t f) { return f == vrk::kFmtA8R8G8B8 || f == vrk::kFmtX8R8G8B8; }
bool CheckTextureFormat(uint32_t f) {
  switch (f) {
    case vrk::kFmtA8R8G8B8:
    case vrk::kFmtX8R8G8B8:
    case vrk::kFmtR5G6B5:
    case vrk::kFmtX1R5G5B5:
    case vrk::kFmtA1R5G5B5:
    case vrk::kFmtA4R4G4B4:
    case vrk::kFmtA8:
      return true;
    default:
      return false;
  }
}
bool CheckFullScreenFormat(uint32_t f) {
  return f == vrk::kFmtX8R8G8B8 || f == vrk::kFmtA8R8G8B8 || f == vrk::kFmtX1R5G5B5 || f == vrk::kFmtR5G6B5;
}
// Off-screen targets multisample up to the driver's limit, one quality level
// each; one sample (none) always works on a device. The back buffer only
// receives the composite and never multisamples.
uint32_t GetMultiSampleQuality(uint32_t, uint32_t samples) {
  vrk::Device* d = GetD3DDevice();
  // Without a device the answer is 0, even for one sample.
  if (d == nullptr || samples == 0) return 0;
  return samples <= d->MaxSamples() ? 1u : 0u;
}

bool CreateDirect3D() {
  // The record is made before the checks, so that after a failure error_text can still be read
  // through GetDxDevice. direct3d stays false then, which makes CreateD3DDevice refuse.
  g_dx = std::make_unique<CDxDevice>();
  if (g_unavailable_for_tests || !vrk::IsVideoAvailable()) {
    g_dx->error_text = "Direct3Dオブジェクトが作成できませんでした";
    return false;
  }
  CDxDevice& dx = *g_dx;
  dx.direct3d = true;
  // A failed desktop query leaves a message but does not stop start-up; the function still returns
  // true.
  if (!vrk::QueryDesktopDisplayMode(&dx.display_mode)) dx.error_text = "ディスプレイアダプタ情報が取得できません";
  dx.windowed_format = CheckFullScreenFormat(dx.display_mode.format) ? dx.display_mode.format : 0;
  // The first format that passes wins. With the fixed checks above that gives X8R8G8B8 for 32
  // bits, X1R5G5B5 for 16 bits and A8R8G8B8 for textures.
  dx.format32 = CheckFullScreenFormat(vrk::kFmtX8R8G8B8) ? vrk::kFmtX8R8G8B8 : CheckFullScreenFormat(vrk::kFmtA8R8G8B8) ? vrk::kFmtA8R8G8B8 : 0;
  dx.format16 = CheckFullScreenFormat(vrk::kFmtX1R5G5B5) ? vrk::kFmtX1R5G5B5 : CheckFullScreenFormat(vrk::kFmtR5G6B5) ? vrk::kFmtR5G6B5 : 0;
  dx.texture_format = CheckTextureFormat(vrk::kFmtA8R8G8B8) ? vrk::kFmtA8R8G8B8 : CheckTextureFormat(vrk::kFmtA4R4G4B4) ? vrk::kFmtA4R4G4B4 : 0;
  for (const auto& m : vrk::QueryDisplayModes())
    if (m.format != 0) dx.modes.push_back(m);
  dx.last_present = std::chrono::steady_clock::now();
  return true;
}

vrk::PresentParams BuildPresentParams(const CDxDevice& dx, const DxDisplaySettings& s) {
  vrk::PresentParams pp;
  pp.back_buffer_width = static_cast<uint32_t>(s.width);
  pp.back_buffer_height = static_cast<uint32_t>(s.height);
  // In a window the format, buffer count and refresh rate stay 0; GetBackBufferFormat turns the
  // zero format into X8R8G8B8 for its callers. In full screen, a colour depth other than 16 takes
  // the 32-bit format.
  pp.back_buffer_format = s.windowed ? 0 : (s.colour_depth == 16 ? dx.format16 : dx.format32);
  pp.back_buffer_count = s.windowed ? 0 : 1;
  // Setting 1 asks for 2 samples, setting 2 for 4, and other values for none.
  pp.multisample_type = s.antialias == 1 ? 2 : s.antialias == 2 ? 4 : 0;
  // During CreateD3DDevice no device is published yet, so levels is 0; later it is at most 1. The
  // quality therefore comes out as 0 either way, and the test keeps 0 - 1 from wrapping around.
  uint32_t levels = pp.multisample_type ? GetMultiSampleQuality(0, pp.multisample_type) : 0;
  pp.multisample_quality = levels ? levels - 1 : 0;
  pp.swap_effect = vrk::kSwapEffectDiscard;
  pp.device_window = s.window;
  pp.windowed = s.windowed;
  pp.enable_auto_depth_stencil = s.depth_buffer ? 1 : 0;
  pp.auto_depth_stencil_format = s.depth_buffer ? vrk::kFmtD24X8 : 0;
  pp.flags = 0;
  pp.fullscreen_refresh_rate = s.windowed ? 0 : (s.vsync ? 60 : 0);
  pp.presentation_interval = s.vsync ? vrk::kPresentIntervalOne : vrk::kPresentIntervalImmediate;
  return pp;
}

bool CreateD3DDevice(const DxDisplaySettings& s) {
  if (!g_dx) return false;
  CDxDevice& dx = *g_dx;
  // An existing device counts as success and the new settings are ignored; changes to a live
  // device go through the setters and ResetD3DDevice.
  if (dx.device) return true;
  if (!dx.direct3d) return false;
  vrk::PresentParams pp = BuildPresentParams(dx, s);
  dx.vsync = s.vsync;
  vrk::Device* device = nullptr;
  if (vrk::Device::Create(pp, &device) != vrk::kGpuOk || !device) return false;
  vrk::GpuSurface* bb = nullptr;
  if (device->GetBackBuffer(&bb) != vrk::kGpuOk) {
    // Nothing has been stored in the record yet, so deleting the device here leaves no stale
    // pointer behind.
    delete device;
    return false;
  }
  dx.device = device;
  dx.back_buffer = bb;
  dx.vendor_id = device->VendorId();
  if (dx.vendor_id == 0x1002) {
    // For this vendor the offsets become 0.000195, 0, -0.0002 and 0: the second is dropped and the
    // third takes a negative shift. ReleaseDirect3D puts the defaults back.
    g_PartImageUvOffsets[0] = kDefaultUvOffsets[0];
    g_PartImageUvOffsets[1] = 0.0f;
    g_PartImageUvOffsets[2] = -0.0002f;
    g_PartImageUvOffsets[3] = kDefaultUvOffsets[3];
  }
  g_device = device;
  // Needs dx.device to be set already, because it reads the device from the record and otherwise
  // sets just the blend mode and filter.
  SetDefaultRenderStates();
  // The device's own parameters replace the requested ones. This has to come before
  // ApplyMultiSampleState, which decides by the sample count in dx.pp.
  dx.pp = device->Params();
  dx.window = s.window;
  ApplyMultiSampleState();
  // The process-wide values are published at once from the record.
  g_back_buffer = bb;
  g_window = s.window;
  // The context was made current here: this thread holds it.
  NoteDeviceContextOwner();
  return true;
}

void SetDefaultRenderStates() {
  vrk::Device* d = g_dx ? g_dx->device : nullptr;
  // The queueing state goes back to alpha blending and point filtering even when there is no
  // device.
  SetDrawBlendMode(1);
  SetDrawFilter(1);
  if (!d) return;
  d->SetDepthStencilSurface(nullptr);
  // Column i of this table belongs to entry i of stage_states. Stage 0 multiplies the texture by
  // the vertex colour, for both colour and alpha; stage 1 has its colour operation disabled.
  const uint32_t stage_values[2][7] = {
      {0, vrk::kTopModulate, vrk::kTaTexture, vrk::kTaDiffuse, vrk::kTopModulate, vrk::kTaTexture, vrk::kTaDiffuse},
      {1, vrk::kTopDisable, vrk::kTaTexture, vrk::kTaCurrent, vrk::kTopModulate, vrk::kTaTexture, vrk::kTaDiffuse}};
  const uint32_t stage_states[7] = {vrk::kTssTexCoordIndex, vrk::kTssColorOp, vrk::kTssColorArg1, vrk::kTssColorArg2,
                                    vrk::kTssAlphaOp, vrk::kTssAlphaArg1, vrk::kTssAlphaArg2};
  for (uint32_t stage = 0; stage < 2; ++stage)
    for (int i = 0; i < 7; ++i) d->SetTextureStageState(stage, stage_states[i], stage_values[stage][i]);
  for (uint32_t s = 0; s < 2; ++s) {
    d->SetSamplerState(s, vrk::kSampMagFilter, vrk::kFilterPoint);
    d->SetSamplerState(s, vrk::kSampMinFilter, vrk::kFilterPoint);
    d->SetSamplerState(s, vrk::kSampAddressU, vrk::kAddressClamp);
    d->SetSamplerState(s, vrk::kSampAddressV, vrk::kAddressClamp);
  }
  // With reference 0 and the "greater" test, pixels whose alpha is 0 are rejected and write
  // nothing.
  d->SetRenderState(vrk::kRsAlphaTestEnable, 1);
  d->SetRenderState(vrk::kRsAlphaRef, 0);
  d->SetRenderState(vrk::kRsAlphaFunc, vrk::kCmpGreater);
  d->SetRenderState(vrk::kRsMultiSampleAntialias, 0);
  // This leaves multisampling on; in this file ApplyMultiSampleState follows each call of this
  // function on a live device and sets it to match the actual sample count.
  d->SetRenderState(vrk::kRsMultiSampleAntialias, 1);
  d->SetRenderState(vrk::kRsAlphaBlendEnable, 1);
  d->SetRenderState(vrk::kRsSeparateAlphaBlendEnable, 1);
  d->SetRenderState(vrk::kRsClipping, 1);
  d->SetRenderState(vrk::kRsFogEnable, 0);
  d->SetRenderState(vrk::kRsFillMode, 3);
  d->SetRenderState(vrk::kRsShadeMode, 2);
  d->SetRenderState(vrk::kRsDitherEnable, 0);
  d->SetRenderState(vrk::kRsSpecularEnable, 1);
  d->SetRenderState(vrk::kRsCullMode, vrk::kCullNone);
  d->SetRenderState(vrk::kRsLastPixel, 1);
  d->SetRenderState(vrk::kRsLighting, 0);
  d->SetRenderState(vrk::kRsNormalizeNormals, 1);
}

void ApplyMultiSampleState() {
  vrk::Device* d = g_dx ? g_dx->device : nullptr;
  if (!d) return;
  if (g_dx->pp.multisample_type == 0) {
    d->SetRenderState(vrk::kRsAntialiasedLineEnable, 0);
    d->SetRenderState(vrk::kRsMultiSampleAntialias, 0);
  } else {
    d->SetRenderState(vrk::kRsAntialiasedLineEnable, 1);
    d->SetRenderState(vrk::kRsMultiSampleAntialias, 1);
    d->SetRenderState(vrk::kRsMultiSampleMask, 0x7fffffff);
  }
}


namespace {
DeviceResetHook g_reset_hook = nullptr;
}  // namespace

void SetDeviceResetHook(DeviceResetHook hook) { g_reset_hook = hook; }
DeviceResetHook GetDeviceResetHook() { return g_reset_hook; }

int32_t ResetD3DDevice() {
  // The resource holders and the primitive list let go of their device objects first, while the
  // device still exists. Both steps run even without a device, in which case the function then
  // returns 0.
  GetDxLostResManager().OnLostAll();
  CPrimList* prim = GetPrimList();
  if (prim) prim->ReleaseBuffers();
  if (!g_dx || !g_dx->device) return 0;
  CDxDevice& dx = *g_dx;
  // Bound targets and textures hold references too; a reset needs every
  // default-pool object gone, so the device's own bindings go first.
  vrk::GpuSurface* bb = nullptr;
  dx.device->GetBackBuffer(&bb);
  dx.device->SetRenderTarget(0, bb);
  // GetBackBuffer gave this function its own reference, which must be dropped again before the
  // reset; the record's separate reference goes further down.
  if (bb) bb->Release();
  dx.device->SetRenderTarget(1, nullptr);
  dx.device->SetRenderTarget(2, nullptr);
  dx.device->SetDepthStencilSurface(nullptr);
  for (uint32_t i = 0; i < 8; ++i) dx.device->SetTexture(i, nullptr);
  dx.device->SetStreamSource(nullptr, 0, 0);
  dx.device->SetIndices(nullptr);
  if (dx.back_buffer) dx.back_buffer->Release();
  // Both pointers are cleared before the reset, so if it fails the getters return null rather than
  // a released surface.
  dx.back_buffer = nullptr;
  g_back_buffer = nullptr;
  if (dx.device->Reset(dx.pp) != vrk::kGpuOk) {
    // After a failure the resources stay released and lost stays set, so IsDisplayResetRequested
    // keeps reporting true. Another call can repeat the whole sequence, as the back buffer pointer
    // is checked for null.
    dx.lost = true;
    return 0;
  }
  // Rebuilding follows dependencies: back buffer and parameters first, then the render states that
  // read them, then effects, registered resources and primitive buffers. The hook comes last
  // because its user draws and needs all of these in place.
  dx.device->GetBackBuffer(&dx.back_buffer);
  dx.pp = dx.device->Params();
  SetDefaultRenderStates();
  ApplyMultiSampleState();
  dx.lost = false;
  g_back_buffer = dx.back_buffer;
  DxEffTags_OnResetDevice();
  DxEffects_OnResetDevice();
  GetDxLostResManager().OnResetAll();
  if (prim) prim->CreateBuffers();
  if (g_reset_hook != nullptr) g_reset_hook();
  return 1;
}

int32_t DxApp_WaitAndPresent(double seconds) {
  if (!g_dx || !g_dx->device) return 0;
  CDxDevice& dx = *g_dx;
  if (seconds != 0) {
    // Spins until the given time has passed since the last present, not since this call. With
    // seconds = 0.016 and a present 10 ms ago, it waits about 6 ms more.
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - dx.last_present).count() < seconds) {
    }
  }
  // Returning here leaves last_present unchanged, so time spent minimised or lost counts towards
  // the next wait.
  if (dx.lost || dx.device->IsWindowMinimised()) return 0;
  vrk::GpuResult r = dx.device->Present();
  // Just a lost or removed device sets the flag; other errors clear it. The function returns 1
  // even when Present failed, so a loss has to be read from IsDisplayResetRequested.
  if (r != vrk::kGpuOk) dx.lost = (r == vrk::kGpuDeviceLost || r == vrk::kGpuDeviceRemoved);
  else dx.lost = false;
  dx.last_present = std::chrono::steady_clock::now();
  return 1;
}

bool IsDisplayResetRequested() { return g_dx && g_dx->device && g_dx->lost; }

bool IsDeviceNotReset() {
  // The device is asked for its state only once a loss has been noted; the && order ensures that.
  return g_dx && g_dx->device && g_dx->lost && g_dx->device->TestCooperativeLevel() == vrk::kGpuDeviceNotReset;
}

void SetBackBufferSize(uint32_t w, uint32_t h) {
  if (!g_dx) return;
  g_dx->pp.back_buffer_width = w;
  g_dx->pp.back_buffer_height = h;
}

void SetMultiSample(uint32_t type, uint32_t levels) {
  if (!g_dx) return;
  g_dx->pp.multisample_type = type;
  // levels is a count while the stored quality is an index from 0, so 1 level gives quality 0, and
  // 0 levels also gives 0 instead of wrapping.
  g_dx->pp.multisample_quality = levels ? levels - 1 : 0;
}

void SetVSync(int32_t on) {
  if (!g_dx) return;
  // The choice is remembered even in a window, where the refresh rate must stay 0, so that
  // SetWindowed can bring back 60 when full screen returns.
  g_dx->vsync = on;
  if (!g_dx->pp.windowed) g_dx->pp.fullscreen_refresh_rate = on ? 60 : 0;
  g_dx->pp.presentation_interval = on ? vrk::kPresentIntervalOne : vrk::kPresentIntervalImmediate;
  g_dx->pp.swap_effect = vrk::kSwapEffectDiscard;
}

void SetWindowed(int32_t on) {
  if (!g_dx) return;
  g_dx->pp.windowed = on;
  if (on) {
    g_dx->pp.back_buffer_format = 0;
    g_dx->pp.back_buffer_count = 0;
    g_dx->pp.fullscreen_refresh_rate = 0;
  } else {
    g_dx->pp.back_buffer_count = 1;
    g_dx->pp.fullscreen_refresh_rate = g_dx->vsync ? 60 : 0;
  }
}

uint32_t GetBackBufferWidth() { return g_dx ? g_dx->pp.back_buffer_width : 0; }
uint32_t GetBackBufferHeight() { return g_dx ? g_dx->pp.back_buffer_height : 0; }
uint32_t GetBackBufferFormat() {
  if (!g_dx) return 0;
  // A windowed back buffer takes the desktop's format.
  return g_dx->pp.back_buffer_format ? g_dx->pp.back_buffer_format : vrk::kFmtX8R8G8B8;
}
const std::vector<vrk::DisplayMode>& GetDisplayModeList() {
  // A static empty list keeps the returned reference valid when there is no record. Otherwise the
  // reference points into the record and must not be kept past ReleaseDirect3D.
  static const std::vector<vrk::DisplayMode> empty;
  return g_dx ? g_dx->modes : empty;
}
uint32_t GetAdapterDisplayFormat() { return g_dx && g_dx->direct3d ? g_dx->display_mode.format : 0; }

uint32_t GetD3DFormatBits(uint32_t f) {
  switch (f) {
    case 20: return 24;
    case 21: case 22: case 71: return 32;
    case 23: case 24: case 25: case 26: case 80: return 16;
    case 28: case 41: return 8;
    // Unknown codes, including 0 for "no format", count as 0 bits, so GetPreferredTextureFormat16
    // falls to A8R8G8B8 for them.
    default: return 0;
  }
}

uint32_t GetPreferredTextureFormat16() {
  return GetD3DFormatBits(g_dx ? g_dx->windowed_format : 0) == 16 ? vrk::kFmtA4R4G4B4 : vrk::kFmtA8R8G8B8;
}

vrk::DisplayMode FindClosestDisplayModeIn(const std::vector<vrk::DisplayMode>& modes, int32_t width, int32_t height) {
  // With an empty list the caller gets its own size back with format and refresh rate 0.
  vrk::DisplayMode best{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, 0};
  if (!modes.empty()) {
    best.format = modes[0].format;
    best.refresh_rate = modes[0].refresh_rate;
  }
  int64_t best_distance = 1000000;
  for (const auto& m : modes) {
    int64_t w = m.width, h = m.height;
    // The score adds how far the mode is from 16:9 to how far its width is from the requested one;
    // the requested height takes no part. For width 1280, 1280x720 scores 0, 1366x768 scores 3 +
    // 86 = 89 and 1280x1024 scores 304. w / 16 is an integer division, so 1366 counts as 85 * 9 =
    // 765.
    int64_t d = std::llabs((w / 16) * 9 - h) + std::llabs(static_cast<int64_t>(width) - w);
    // The strict comparison keeps the first of equal modes, for example one size listed at several
    // refresh rates.
    if (d < best_distance) {
      best_distance = d;
      best = m;
    }
  }
  return best;
}

vrk::DisplayMode FindClosestDisplayMode(int32_t width, int32_t height) {
  return FindClosestDisplayModeIn(GetDisplayModeList(), width, height);
}

int32_t RestoreMainRenderTarget() {
  vrk::Device* d = GetD3DDevice();
  if (!d) return 1;
  DxTexHandle current = GetCurrentScreenTexture();
  vrk::GpuSurface* s = current ? GetDxTexSurface(current) : nullptr;
  // Drawing returns to the current screen texture if it has a surface, otherwise straight to the
  // back buffer.
  d->SetRenderTarget(0, s ? s : GetD3DBackBuffer());
  return 1;
}

void ReleaseDirect3D() {
  // The font texture, effects and primitive list are freed while the device still exists, and the
  // back buffer reference is dropped before the device is deleted.
  FreeDebugFontTexture();
  ReleaseAllDxEffects();
  DeletePrimList();
  if (g_dx) {
    g_dx->modes.clear();
    g_dx->display_mode = {};
    if (g_dx->back_buffer) g_dx->back_buffer->Release();
    g_dx->back_buffer = nullptr;
    delete g_dx->device;
    g_dx->device = nullptr;
  }
  g_dx.reset();
  // The copies are cleared with the record, so the getters return null until a device is created
  // again.
  g_device = nullptr;
  g_back_buffer = nullptr;
  g_window = nullptr;
  for (int i = 0; i < 4; ++i) g_PartImageUvOffsets[i] = kDefaultUvOffsets[i];
}

}  // namespace gfx
