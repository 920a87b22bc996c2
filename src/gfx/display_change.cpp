/*
 * Opens the window and the Direct3D device from the system settings at start, and later carries a
 * change request through settings, device and window. ApplyDisplaySettings first merges the
 * request into the settings, then lets the effects go, resets the device, restores them and places
 * the window last. DisplayChangeInProgress decides whether the request is looked at; with it
 * clear, a call does work only for a lost device.
 */
#include "gfx/display_change.h"

#include "core/settings.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/dx_device.h"
#include "gfx/dx_texture.h"
#include "gfx/gfx_frame.h"
#include "gfx/prim_list.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/window_display.h"

using namespace core;

namespace gfx {

std::atomic<int> DisplayChangeInProgress{0};


namespace {

// The window can be dragged down to the screen size and up to this.
constexpr int32_t kMaxTrackWidth = 3890;
constexpr int32_t kMaxTrackHeight = 2210;

bool DesktopSize(int32_t* w, int32_t* h) {
  int32_t x = 0, y = 0;
  if (vrk::GetDesktopRect(&x, &y, w, h)) return true;
  CDxDevice* dx = GetDxDevice();
  if (dx && dx->display_mode.width) {
    *w = static_cast<int32_t>(dx->display_mode.width);
    *h = static_cast<int32_t>(dx->display_mode.height);
    return true;
  }
  return false;
}

int32_t ScreenWidthFor(int32_t mode, int32_t resolution) {
  int32_t w = 0, h = 0;
  // Mode 0 takes its size from the resolution index. The other modes take the desktop's, and fall
  // back to the index when neither the window system nor the device can tell the desktop size.
  if (mode != 0 && DesktopSize(&w, &h)) return w;
  return ResolutionWidth(resolution);
}
int32_t ScreenHeightFor(int32_t mode, int32_t resolution) {
  int32_t w = 0, h = 0;
  if (mode != 0 && DesktopSize(&w, &h)) return h;
  return ResolutionHeight(resolution);
}

}  // namespace

void GetDisplayScreenSize(int32_t* w, int32_t* h) {
  const CSystemSettings& s = GetSystemSettings();
  *w = ScreenWidthFor(s.FullScreen, s.ResolutionType);
  *h = ScreenHeightFor(s.FullScreen, s.ResolutionType);
}

DisplayRect CentreOnDesktop(int32_t w, int32_t h) {
  int32_t dx = 0, dy = 0, dw = 0, dh = 0;
  // With no known desktop, or a window wider or taller than it, the window goes to 0, 0 at its
  // full size, which keeps its top left corner in view.
  if (!vrk::GetDesktopRect(&dx, &dy, &dw, &dh) || w > dw || h > dh) return {0, 0, w, h};
  int32_t right = dx + dw, bottom = dy + dh;
  int32_t left = static_cast<int32_t>(static_cast<float>(right) * 0.5f - static_cast<float>(w) * 0.5f);
  int32_t top = static_cast<int32_t>(static_cast<float>(bottom) * 0.5f - static_cast<float>(h) * 0.5f);
  return {left, top, left + w, top + h};
}

void PlaceWindow(int32_t x, int32_t y) {
  const CSystemSettings& s = GetSystemSettings();
  int32_t w = 0, h = 0;
  GetDisplayScreenSize(&w, &h);
  if (s.FullScreen == 2) {
    vrk::DisplayMode m = FindClosestDisplayMode(w, h);
    w = static_cast<int32_t>(m.width);
    h = static_cast<int32_t>(m.height);
  }
  // One negative coordinate is enough to ask for the centre, and both are then replaced.
  // ApplyDisplaySettings passes -1, -1 for this.
  if (x < 0 || y < 0) {
    DisplayRect r = CentreOnDesktop(w, h);
    x = r.left;
    y = r.top;
  }
  vrk::SetMainWindowDisplayMode(s.FullScreen == 2 ? vrk::kDisplayBorderless : vrk::kDisplayWindowed, w, h);
  vrk::SetMainWindowSizeLimits(w, h, kMaxTrackWidth, kMaxTrackHeight);
  if (s.FullScreen != 2) {
    vrk::SetMainWindowClientSize(w, h);
    vrk::SetMainWindowPosition(x, y);
  }
  vrk::ShowMainCursor(true);
}

void BuildDisplayRequestFromSettings(int32_t request[4]) {
  const CSystemSettings& s = GetSystemSettings();
  request[0] = s.FullScreen;
  request[1] = s.ResolutionType;
  request[2] = s.UseVSync;
  request[3] = s.Antialias;
}

int32_t SetUpInitialDisplay() {
  CSystemSettings& s = GetSystemSettings();
  vrk::NativeWindow* window = reinterpret_cast<vrk::NativeWindow*>(vrk::MainSdlWindow());
  int32_t vsync = s.UseVSync == 1 ? 1 : 0;
  int32_t w = 0, h = 0;
  GetDisplayScreenSize(&w, &h);
  if (s.FullScreen == 1) {
    vrk::DisplayMode m = FindClosestDisplayMode(w, h);
    w = static_cast<int32_t>(m.width);
    h = static_cast<int32_t>(m.height);
  }
  if (s.FullScreen == 0 || s.FullScreen == 2) {
    vrk::ShowMainCursor(true);
    // Borderless starts at 0, 0. A window takes its saved position, or the centre if either saved
    // value is negative.
    int32_t x = s.FullScreen == 2 ? 0 : s.PosX, y = s.FullScreen == 2 ? 0 : s.PosY;
    if (x < 0 || y < 0) {
      DisplayRect r = CentreOnDesktop(w, h);
      x = r.left;
      y = r.top;
    }
    vrk::SetMainWindowSizeLimits(w, h, kMaxTrackWidth, kMaxTrackHeight);
    if (s.FullScreen == 2) {
      vrk::SetMainWindowDisplayMode(vrk::kDisplayBorderless, w, h);
    } else {
      vrk::SetMainWindowClientSize(w, h);
      vrk::SetMainWindowPosition(x, y);
    }
  } else {
    vrk::SetMainWindowDisplayMode(vrk::kDisplayExclusive, w, h);
    vrk::ShowMainCursor(false);
  }
  CDxDevice* dx = GetDxDevice();
  bool ok = false;
  // Creation needs the Direct3D object, a window and no device yet. If one condition fails, ok
  // stays false and the path below shows the message, releases Direct3D and returns 0, so this is
  // to run once, before a device exists.
  if (dx && dx->direct3d && !dx->device && window) {
    DxDisplaySettings ds;
    ds.window = window;
    ds.windowed = s.FullScreen != 1 ? 1 : 0;
    ds.width = w;
    ds.height = h;
    ds.colour_depth = 32;
    ds.depth_buffer = 1;
    ds.vsync = vsync;
    ds.antialias = s.Antialias;
    ok = CreateD3DDevice(ds);
  }
  if (ok) {
    CreateDebugFontTexture();
    CreatePrimList();
    ClearTarget(vrk::kClearTarget, 0xFF000000u);
    return 1;
  }
  vrk::ShowMessageBox("Failed in the making of the Direct3D device", "Error", true);
  ReleaseDirect3D();
  return 0;
}

bool ApplyRequestToSettings(const int32_t r[4]) {
  CSystemSettings& s = GetSystemSettings();
  // A request equal in all four words, as BuildDisplayRequestFromSettings gives, changes nothing,
  // and false lets the caller skip the reset.
  if (r[0] == s.FullScreen && r[1] == s.ResolutionType && r[2] == s.UseVSync && r[3] == s.Antialias) return false;
  // The position is read before the settings change, while FullScreen still names the mode the
  // window is in. Exclusive mode has no window position worth keeping.
  if (s.FullScreen != 1) {
    int x = 0, y = 0, w = 0, h = 0;
    if (vrk::GetMainWindowRect(&x, &y, &w, &h)) {
      s.PosX = x;
      s.PosY = y;
    }
  }
  int32_t old_mode = s.FullScreen, old_res = s.ResolutionType, old_vsync = s.UseVSync, old_aa = s.Antialias;
  if (r[0] != -1) s.FullScreen = r[0];
  if (r[1] != -1) s.ResolutionType = r[1];
  if (r[2] != -1) s.UseVSync = r[2];
  if (r[3] != -1) s.Antialias = r[3];
  if (s.UseVSync != old_vsync) SetVSync(s.UseVSync);
  if (s.ResolutionType != old_res || s.FullScreen != old_mode) {
    int32_t w = 0, h = 0;
    GetDisplayScreenSize(&w, &h);
    if (s.FullScreen == 1 || s.FullScreen == 2) {
      vrk::DisplayMode m = FindClosestDisplayMode(w, h);
      w = static_cast<int32_t>(m.width);
      h = static_cast<int32_t>(m.height);
    }
    SetBackBufferSize(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    if (s.FullScreen != old_mode) {
      SetWindowed(s.FullScreen != 1 ? 1 : 0);
      // Hidden for now in each new mode. PlaceWindow shows it again for modes 0 and 2 after the
      // reset, so it stays hidden in exclusive mode.
      vrk::ShowMainCursor(false);
      if (s.FullScreen == 1) vrk::SetMainWindowDisplayMode(vrk::kDisplayExclusive, w, h);
    }
  }
  if (s.Antialias != old_aa) {
    // Setting 1 becomes type 2, setting 2 becomes type 4, and other values turn multisampling off
    // with quality 0.
    uint32_t type = s.Antialias == 1 ? 2 : s.Antialias == 2 ? 4 : 0;
    SetMultiSample(type, type ? GetMultiSampleQuality(0, type) : 0);
  }
  return true;
}

int32_t ApplyDisplaySettings(const int32_t request[4]) {
  DeviceContextScope scope(false);
  bool needs_reset = false;
  CDxDevice* dx = GetDxDevice();
  if (dx && dx->device && dx->lost) {
    // The device cannot be reset yet. DisplayChangeInProgress stays as it is, so a pending request
    // is still there at the next call.
    if (!IsDeviceNotReset()) return 0;
    needs_reset = true;
  }
  if (DisplayChangeInProgress.load() != 0) {
    // ApplyRequestToSettings must stand first in this test: with the operands swapped, a lost
    // device would cut the test short and the request would never reach the settings.
    if (!ApplyRequestToSettings(request) && !needs_reset) {
      DisplayChangeInProgress = 0;
      return 1;
    }
  } else if (!needs_reset) {
    return 1;
  }
  // The effects must give up their device resources before the reset and can take them back only
  // once it has succeeded.
  DxEffects_OnLostDevice();
  if (!ResetD3DDevice()) return 0;
  DxEffects_OnResetDevice();
  // The win message texture would be made again here once its screen exists
  // (it lives above the graphics, so the shell will do it after the reset).
  ClearMrv6TextureCache();
  DisplayChangeInProgress = 0;
  const CSystemSettings& s = GetSystemSettings();
  // Exclusive mode needs no placing. Borderless is centred; a window is centred when the request
  // names a resolution, and otherwise returns to the position saved in the settings.
  if (s.FullScreen == 2) PlaceWindow(-1, -1);
  else if (s.FullScreen == 0) PlaceWindow(request[1] != -1 ? -1 : s.PosX, request[1] != -1 ? -1 : s.PosY);
  return 1;
}

}  // namespace gfx
