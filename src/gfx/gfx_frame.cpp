/*
 * Carries the graphics side through start-up, the steps of a frame and shutdown, and records which
 * thread holds the device context. The shared state is g_owner: a scope compares it with the
 * calling thread, makes the context current when they differ, and leaves it held until FrameEnd or
 * gives it back itself. A frame empties its draw lists first, renders them with the notices on
 * top, then composes the result by the fitted rectangles of BuildCompositeParams and presents it.
 */
#include "gfx/gfx_frame.h"

#include <atomic>
#include <thread>

#include "core/file_buffer.h"
#include "core/game_file.h"
#include "core/settings.h"
#include "gfx/chara_shaders.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/dx_lost_res.h"
#include "gfx/dx_texture.h"
#include "gfx/fbx_render.h"
#include "gfx/offscreen_layer.h"
#include "gfx/prim_list.h"
#include "gfx/screen_compose.h"
#include "gfx/screen_fit.h"
#include "platform/window.h"

using namespace core;

namespace gfx {

namespace {

std::atomic<std::thread::id> g_owner{};
void (*g_notice_drawer)() = nullptr;
std::atomic<bool> g_rendering_off{false};

}  // namespace

void SetFrameRenderingOff(bool off) { g_rendering_off = off; }
bool FrameRenderingOff() { return g_rendering_off.load(std::memory_order_relaxed); }

// Records the caller as owner without making anything current, so the calling thread must already
// hold the context; scopes on it will skip MakeCurrent from then on.
void NoteDeviceContextOwner() { g_owner = std::this_thread::get_id(); }

// Does nothing on a thread that is not the noted owner, so a stray call cannot drop a context held
// elsewhere.
void ReleaseDeviceContext() {
  vrk::Device* d = GetD3DDevice();
  if (!d || g_owner.load() != std::this_thread::get_id()) return;
  d->ReleaseCurrent();
  g_owner = std::thread::id{};
}

// When scopes nest, the inner one finds this thread already the owner and leaves release_ false,
// so the context goes back only through the scope that took it.
DeviceContextScope::DeviceContextScope(bool for_frame) {
  vrk::Device* d = GetD3DDevice();
  if (!d || g_owner.load() == std::this_thread::get_id()) return;
  if (d->MakeCurrent()) {
    g_owner = std::this_thread::get_id();
    release_ = !for_frame;
  }
}

DeviceContextScope::~DeviceContextScope() {
  if (release_) ReleaseDeviceContext();
}

void BuildCompositeParams(CompositeParams* p, bool test_flag, int32_t screen_width, int32_t screen_height) {
  int32_t W = static_cast<int32_t>(GetBackBufferWidth()), H = static_cast<int32_t>(GetBackBufferHeight());
  const CSystemSettings& s = GetSystemSettings();
  *p = CompositeParams{};
  p->brightness = s.Brightness;
  // The test picture is copied one to one: source and destination are both the whole back buffer,
  // with no filtering and no clearing.
  if (test_flag) {
    p->linear = 0;
    p->clear = 0;
    p->src_w = W;
    p->src_h = H;
    p->dst_w = W;
    p->dst_h = H;
    return;
  }
  FitRecord r;
  r.width = W;
  r.height = H;
  r.custom_width = screen_width;
  r.custom_height = screen_height;
  switch (s.AspectRatio) {
    case 0: r.kind = 3; break;
    case 1: r.kind = 2; break;
    case 2: r.kind = 4; break;
    case 3: r.kind = 7; break;
    default: r.kind = 0; break;
  }
  int32_t bars = FitToAspect(&r);
  ApplyScreenSizeMode(&r, 0);
  p->src_x = 0;
  p->src_y = 0;
  p->src_w = 1280;
  p->src_h = 720;
  p->dst_x = r.x;
  p->dst_y = r.y;
  p->dst_w = r.width;
  p->dst_h = r.height;
  // Both flags use the rectangle left after the two fitting calls. An unscaled 1280 x 720 picture
  // without bars needs neither; 1920 x 1080 without bars needs filtering alone; 1024 x 576 needs
  // both, as it may not cover what was there before.
  p->linear = (r.width != 1280 || r.height != 720) ? 1 : 0;
  p->clear = (r.width < 1280 || r.height < 720 || bars) ? 1 : 0;
}

void SetNoticeLayerDrawer(void (*draw)()) { g_notice_drawer = draw; }

void FrameResetDrawLists() {
  // The first graphics step of a frame: the game thread takes the context
  // for the whole frame, before any scene draws or loads.
  DeviceContextScope scope;
  CDrawList::Reset(GetDefaultDrawList());
  CDrawList::Reset(GetFrameDrawList());
}

void FrameRestoreMainRenderTarget() {
  DeviceContextScope scope;
  RestoreMainRenderTarget();
}

void FrameClearMainRenderTarget() {
  DeviceContextScope scope;
  ClearTarget(vrk::kClearTarget, 0xFF000000u);
}

void FrameRenderDrawLists() {
  DeviceContextScope scope;
  RenderMainScene();
  // The screenshot and the screen copy come before the notice list is rendered, so the notices are
  // not yet in the picture they take.
  TakeScreenshotIfRequested();
  CopyScreenIfRequested();
  RestoreMainRenderTarget();
  // Reset even when no drawer is set, or the notices of an earlier frame would be rendered again.
  CDrawList::Reset(GetNoticeDrawList());
  if (g_notice_drawer) g_notice_drawer();
  CDrawList::Render(GetNoticeDrawList());
}

void FrameCompose(bool test_flag) {
  DeviceContextScope scope;
  if (!GetD3DDevice()) return;
  int w = 0, h = 0, x = 0, y = 0;
  const CSystemSettings& s = GetSystemSettings();
  // The window's real size counts in modes 0 and 2; in other modes, or when the rectangle cannot
  // be read, the size from the settings stands in.
  if (!(s.FullScreen == 0 || s.FullScreen == 2) || !vrk::GetMainWindowRect(&x, &y, &w, &h)) {
    w = s.GetWidth();
    h = s.GetHeight();
  }
  CompositeParams p;
  BuildCompositeParams(&p, test_flag, w, h);
  DrawFrameOverlay(p);
  RenderFrameOverlay();
}

int32_t FramePresent() {
  DeviceContextScope scope;
  return DxApp_WaitAndPresent(0);
}

void FrameEnd() {
  ReleaseFrameDxEffTags();
  // The UI thread may need the device between frames (display changes).
  ReleaseDeviceContext();
}

void StartUpCreateDefaultDrawList() { CDrawList::Create(GetDefaultDrawList(), 1600, 12000); }

void StartUpCreateScreenTargets() {
  DeviceContextScope scope;
  if (GetD3DDevice()) CreateScreenTargetSet();
  CreateCompositeList();
}

void StartUpRegisterShadersAndLists() {
  DeviceContextScope scope;
  if (GetD3DDevice()) {
    RegisterCharaShaders();
    // The stage model effect lives from start-up to shutdown; a missing or
    // broken effect file leaves the models drawn on the fixed pipeline.
    CreateFbxShader();
  }
  CreateProcessDrawLists();
}

void ShutdownGraphics() {
  DeviceContextScope scope(false);
  GetOffscreenDrawLayer().Release();
  ReleaseScreenTargetSet();
  ReleaseCompositeList();
  ReleaseProcessDrawLists();
  ReleaseFbxShader();
  ReleaseDirect3D();
  GetDxLostResManager().Clear();
  // Cleared before the scope ends, so its destructor finds no matching owner and does not try to
  // release a context whose device is gone.
  g_owner = std::thread::id{};
}

}  // namespace gfx
