/*
 * Owns the screen render targets and passes the finished picture on from them. DrawFrameOverlay
 * prepares that picture for the back buffer with brightness applied, and RenderFrameOverlay
 * carries it out, so the two are called as a pair in that order. The current screen texture is
 * also the source for screenshots and for the stored copy, which are requested by a flag and
 * served by a later call. State sits in file-level globals, of which only the failure counter is
 * atomic.
 */
#include "gfx/screen_compose.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/image_codec.h"

namespace gfx {

namespace {

ScreenTargetSet g_set;
CDrawList g_composite;
int32_t g_screenshot_request = 0;
// Counts shots whose picture could not be saved. A failure to find a path is not counted, since
// that request stays pending.
std::atomic<int32_t> g_screenshots_not_written{0};
std::string g_screenshot_root = ".";
std::string g_screenshot_name;  // the next shot's file name; empty: the next free number
// The frame's composite is the screen texture as it is (DrawFrameOverlay):
// RenderFrameOverlay copies it instead of drawing the list.
bool g_composite_copies = false;

// The whole screen texture, white, with nothing added, onto the whole of a
// back buffer of its size changes no pixel: the rasteriser copies it as a
// block instead of shading a full-screen textured pass (about a sixth of a
// battle frame on the software rasteriser). Black bars need no clear then:
// the picture covers the buffer.
bool CompositeCopiesTheScreen(const CompositeParams& p, uint32_t diffuse, uint32_t additive) {
  DxTexHandle screen = GetCurrentScreenTexture();
  vrk::GpuSurface* from = screen != nullptr ? GetDxTexSurface(screen) : nullptr;
  vrk::GpuSurface* to = GetD3DBackBuffer();
  if (from == nullptr || to == nullptr || diffuse != 0xFFFFFFFFu || additive != 0) return false;
  // The copy is given no rectangles, so both surfaces and both rectangles must have the back
  // buffer's size and start at 0, 0.
  const int32_t w = static_cast<int32_t>(to->Width()), h = static_cast<int32_t>(to->Height());
  return static_cast<int32_t>(from->Width()) == w && static_cast<int32_t>(from->Height()) == h && p.src_x == 0 &&
         p.src_y == 0 && p.dst_x == 0 && p.dst_y == 0 && p.src_w == w && p.src_h == h && p.dst_w == w && p.dst_h == h;
}

}  // namespace

ScreenTargetSet& GetScreenTargetSet() { return g_set; }

// Builds at whatever size the set already holds; ReleaseScreenTargetSet leaves width and height
// alone, so a release followed by this call restores the same size. The created check keeps live
// textures from being overwritten and lost.
void CreateScreenTargetSetKeepSize() {
  if (g_set.created) return;
  uint32_t format = GetBackBufferFormat();
  for (auto& t : g_set.textures)
    t = CreateRenderTargetTexture(static_cast<uint32_t>(g_set.width), static_cast<uint32_t>(g_set.height), format);
  g_set.stored = CreateRenderTargetTexture(static_cast<uint32_t>(g_set.width), static_cast<uint32_t>(g_set.height), format);
  g_set.current = 0;
  g_set.flag = 1;
  g_set.stored_width = g_set.width;
  g_set.stored_height = g_set.height;
  g_set.created = true;
}

void CreateScreenTargetSet() {
  if (g_set.created) return;
  g_set.width = 1280;
  g_set.height = 720;
  CreateScreenTargetSetKeepSize();
}

void ReleaseScreenTargetSet() {
  if (!g_set.created) return;
  for (auto& t : g_set.textures) {
    DeleteDxTexture(t);
    t = nullptr;
  }
  DeleteDxTexture(g_set.stored);
  g_set.stored = nullptr;
  g_set.current = 0;
  g_set.flag = 1;
  g_set.copy_requested = 0;
  g_set.created = false;
}

DxTexHandle GetCurrentScreenTexture() {
  if (!g_set.created || g_set.current < 0 || g_set.current > 3) return nullptr;
  return g_set.textures[g_set.current];
}

void DrawStoredScreenTarget(uint32_t colour, int32_t priority) {
  DrawTexQuad(nullptr, g_set.stored, 0, 0, g_set.width, g_set.height, 0, 0, g_set.stored_width, g_set.stored_height,
              colour, 0, priority, 0);
}

void CreateCompositeList() { CDrawList::Create(&g_composite, 2, 10); }
void ReleaseCompositeList() { CDrawList::Release(&g_composite); }

// Levels up to 3 darken through a grey diffuse, level 4 is neutral, and higher ones add light.
// Level 3 gives 9 * 255 / 10 = 229 and level 0 gives 153; level 5 adds 9 per channel and level 6
// adds 18. The mask keeps the low byte, so levels far outside this range wrap.
void BrightnessColours(int32_t level, uint32_t* diffuse, uint32_t* additive) {
  if (level <= 3) {
    uint32_t g = static_cast<uint32_t>((level + 6) * 255 / 10) & 0xFF;
    *diffuse = 0xFF000000u | (g << 16) | (g << 8) | g;
    *additive = 0;
  } else if (level == 4) {
    *diffuse = 0xFFFFFFFFu;
    *additive = 0;
  } else {
    uint32_t b = static_cast<uint32_t>(9 * level - 36) & 0xFF;
    *diffuse = 0xFFFFFFFFu;
    *additive = (b << 24) | (b << 16) | (b << 8) | b;
  }
}

void DrawFrameOverlay(const CompositeParams& p) {
  vrk::Device* d = GetD3DDevice();
  if (d) {
    d->SetRenderState(vrk::kRsZEnable, 0);
    d->SetRenderState(vrk::kRsZWriteEnable, 0);
    d->SetRenderState(vrk::kRsZFunc, vrk::kCmpAlways);
    d->SetRenderTarget(0, GetD3DBackBuffer());
  }
  CDrawList::Reset(&g_composite);
  SetDrawBlendMode(5);
  SetDrawFilter(p.linear ? 2 : 1);
  uint32_t diffuse, additive;
  BrightnessColours(p.brightness, &diffuse, &additive);
  // Decided here and acted on in RenderFrameOverlay. On the copy path the list stays empty after
  // the reset above. Blend mode 1 is put back on both ways out, but the filter stays changed until
  // RenderFrameOverlay.
  g_composite_copies = CompositeCopiesTheScreen(p, diffuse, additive);
  if (g_composite_copies) {
    SetDrawBlendMode(1);
    return;
  }
  if (p.clear)
    DrawColorQuad(&g_composite, 0, 0, static_cast<int32_t>(GetBackBufferWidth()), static_cast<int32_t>(GetBackBufferHeight()),
                  0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0, 0);
  DrawTexQuad(&g_composite, GetCurrentScreenTexture(), p.dst_x, p.dst_y, p.dst_w, p.dst_h, p.src_x, p.src_y, p.src_w,
              p.src_h, diffuse, additive, 1, 0);
  SetDrawBlendMode(1);
}

void RenderFrameOverlay() {
  vrk::Device* d = GetD3DDevice();
  if (g_composite_copies && d != nullptr)
    d->ResolveSurface(GetDxTexSurface(GetCurrentScreenTexture()), GetD3DBackBuffer());
  else
    CDrawList::Render(&g_composite);
  // Cleared so that another call without a new DrawFrameOverlay does not repeat the copy.
  g_composite_copies = false;
  SetDrawFilter(1);
}

void RenderMainScene() {
  vrk::Device* d = GetD3DDevice();
  if (!d) return;
  d->SetRenderState(vrk::kRsZEnable, 0);
  d->SetRenderState(vrk::kRsZWriteEnable, 0);
  d->SetRenderState(vrk::kRsZFunc, vrk::kCmpAlways);
  // The bound targets are fetched before RestoreMainRenderTarget replaces them, and bound again
  // before saved lets go of them.
  CDxTargetArray saved;
  GetRenderTargets(3, &saved, false);
  RestoreMainRenderTarget();
  CDrawList::Render(GetDefaultDrawList());
  SetRenderTargets(&saved, false);
  saved.ReleaseAll();
}

// ---- screenshots ----

void SetScreenshotRoot(const std::string& save_root) { g_screenshot_root = save_root.empty() ? "." : save_root; }

// The folder written to is the folder that is created and searched, so a
// shot is never lost between two different "./ScreenShot" folders.
bool MakeScreenshotPath(std::string* path) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(g_screenshot_root) / "ScreenShot";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    // Success is judged by looking again, not by the error code, so a folder that another process
    // created meanwhile counts. A plain file of that name makes this fail.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return false;
  }
  // Takes the lowest free number, so a deleted shot's number is used again: with 00000000 and
  // 00000002 present the next is 00000001. The bound keeps names at eight digits.
  for (uint32_t n = 0; n < 100000000u; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%08u.bmp", n);
    fs::path candidate = folder / name;
    if (!fs::exists(candidate, ec)) {
      *path = candidate.string();
      return true;
    }
  }
  return false;
}

int32_t ScreenshotsNotWritten() { return g_screenshots_not_written.load(); }

void RequestScreenshot() { g_screenshot_request = 1; }
void RequestScreenshotNamed(const std::string& name) {
  g_screenshot_name = name;
  g_screenshot_request = 1;
}
bool IsScreenshotRequested() { return g_screenshot_request != 0; }

bool SaveSurfaceAsBmp(vrk::GpuSurface* surface, int32_t width, int32_t height, const std::string& path) {
  vrk::Device* d = GetD3DDevice();
  std::vector<uint32_t> px;
  if (!d || !surface || !d->ReadSurface(surface, &px)) return false;
  uint32_t sw = surface->Width();
  if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > sw || static_cast<uint32_t>(height) > surface->Height())
    return false;
  // The pixels read back have rows of sw, so a narrower picture is repacked into rows of width for
  // the encoder, keeping the top-left part.
  std::vector<uint32_t> crop(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      crop[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          px[static_cast<size_t>(y) * sw + static_cast<size_t>(x)];
  std::vector<uint8_t> bmp = EncodeBmp24(static_cast<uint32_t>(width), static_cast<uint32_t>(height), crop.data());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bmp.data(), 1, bmp.size(), f) == bmp.size();
  // fclose comes first in the test so that the file is closed even after a short write. Its result
  // counts because buffered bytes may only be written out then.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

void TakeScreenshotIfRequested() {
  if (!g_screenshot_request) return;
  std::string path;
  if (!MakeScreenshotPath(&path)) return;  // the request stays for the next frame
  if (!g_screenshot_name.empty()) {
    path = (std::filesystem::path(path).parent_path() / g_screenshot_name).string();
    g_screenshot_name.clear();
  }
  DxTexHandle current = GetCurrentScreenTexture();
  bool saved = false;
  if (current && *current) {
    CDxTex* t = *current;
    if (t->desc.pool != vrk::kPoolDefault) {
      saved = SaveSurfaceAsBmp(t->surface, static_cast<int32_t>(t->desc.width), static_cast<int32_t>(t->desc.height), path);
    } else {
      // A default-pool texture is read through a system-memory copy of the same size and format.
      // If a step fails, saved stays false and the shot is reported below.
      DxTexHandle copy = CreateSysMemTexture(t->desc.width, t->desc.height, t->desc.format);
      if (copy) {
        if (GetD3DDevice()->GetRenderTargetData(t->surface, GetDxTexSurface(copy)) == vrk::kGpuOk)
          saved = SaveSurfaceAsBmp(GetDxTexSurface(copy), t->width, t->height, path);
        DeleteDxTexture(copy);
      }
    }
  } else if (GetD3DBackBuffer()) {
    vrk::GpuSurface* bb = GetD3DBackBuffer();
    saved = SaveSurfaceAsBmp(bb, static_cast<int32_t>(bb->Width()), static_cast<int32_t>(bb->Height()), path);
  }
  if (!saved) {
    std::fprintf(stderr, "screenshot: could not write %s\n", path.c_str());
    g_screenshots_not_written.fetch_add(1);
  }
  // A request of 1 ends here even if the write failed, so unlike a missing path it is not tried
  // again.
  if (g_screenshot_request != 2) g_screenshot_request = 0;
}

void CopyScreenIfRequested() {
  if (!g_set.created || !g_set.copy_requested) return;
  vrk::Device* d = GetD3DDevice();
  if (!d) return;
  vrk::GpuSurface* depth = nullptr;
  // The depth surface comes back with a reference added, which the Release after rebinding gives
  // up.
  d->GetDepthStencilSurface(&depth);
  vrk::GpuSurface* target = GetDxTexSurface(g_set.stored);
  d->SetRenderTarget(0, target ? target : GetD3DBackBuffer());
  d->SetDepthStencilSurface(nullptr);
  // This borrows the default list and throws away anything queued in it, so drawing that is still
  // wanted must have been rendered before.
  CDrawList::Reset(GetDefaultDrawList());
  DrawTexQuad(nullptr, GetCurrentScreenTexture(), 0, 0, g_set.stored_width, g_set.stored_height, 0, 0, 1280, 720,
              0xFFFFFFFFu, 0, 0, 0);
  CDrawList::Render(GetDefaultDrawList());
  d->SetRenderTarget(0, GetD3DBackBuffer());
  d->SetDepthStencilSurface(depth);
  if (depth) depth->Release();
  g_set.copy_requested = 0;
}

}  // namespace gfx
