// Public header of src/gfx (namespace gfx).
// Textures reached through handles that survive device resets, surface
// records for render-target and depth surfaces, the render-target save and
// restore set, and the debug glyph texture with its text drawer.
//
// Every texture of the game is a `CDxTex` wrapper behind a handle (a heap
// cell holding the wrapper pointer). Draw calls and owners keep the handle;
// on a reset the registry (dx_lost_res.h) drops and rebuilds the device
// texture behind render-target wrappers while the handle stays the same.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gl_device.h"

namespace gfx {

struct CDxTex {
  int32_t width = 0;
  int32_t height = 0;
  vrk::GpuTexture* texture = nullptr;
  vrk::GpuSurface* surface = nullptr;
  vrk::SurfaceDesc desc{};
  vrk::LockedRect locked{};
  bool is_locked = false;
  float inv_width = 0.0f;
  float inv_height = 0.0f;

  virtual ~CDxTex();
  int32_t Attach(int32_t w, int32_t h, vrk::GpuTexture* t);
  void* Lock();
  void Unlock();
};
using DxTexHandle = CDxTex**;

// Device textures (one level; format 0 = A8R8G8B8); null without a device.
vrk::GpuTexture* CreateD3DTexture(uint32_t w, uint32_t h, uint32_t usage, uint32_t format, uint32_t pool);
DxTexHandle CreateDxTexture(vrk::GpuTexture* texture, int32_t w, int32_t h);
DxTexHandle CreateSysMemTexture(uint32_t w, uint32_t h, uint32_t format);
DxTexHandle CreateRenderTargetTexture(uint32_t w, uint32_t h, uint32_t format);
DxTexHandle CreateManagedTexture(uint32_t w, uint32_t h, uint32_t format);
void DeleteDxTexture(DxTexHandle handle);
void ClearTexture(DxTexHandle handle);

// A managed texture from an image file in memory (PNG, BMP, TGA, DDS);
// the wrapper keeps the image's size, the texture is rounded up to powers
// of two.
DxTexHandle CreateTextureFromMemory(const uint8_t* data, size_t size);
// Finds base + ".dds", ".png", ".bmp", ".tga" (first found wins).
DxTexHandle LoadTextureFromFile(const char* base_name);
inline DxTexHandle LoadTextureByPath(const char* name) { return LoadTextureFromFile(name); }

// Accessors by handle (0 / null for a null handle).
int32_t GetDxTexWidth(DxTexHandle h);
int32_t GetDxTexHeight(DxTexHandle h);
int32_t GetDxTexRealWidth(DxTexHandle h);
int32_t GetDxTexRealHeight(DxTexHandle h);
int32_t GetDxTexPitch(DxTexHandle h);
uint32_t GetDxTexFormat(DxTexHandle h);
vrk::GpuTexture* GetDxTexTexture(DxTexHandle h);
vrk::GpuSurface* GetDxTexSurface(DxTexHandle h);
void* LockDxTex(DxTexHandle h);
void UnlockDxTex(DxTexHandle h);

// Render targets 0..n-1 (and the depth-stencil surface) captured and bound
// again; slot 0 empty stands for the back buffer.
class CDxTargetArray {
 public:
  virtual ~CDxTargetArray() = default;
  void ReleaseAll();
  std::vector<vrk::GpuSurface*> targets;
  vrk::GpuSurface* depth = nullptr;
};
void GetRenderTargets(int32_t n, CDxTargetArray* array, bool with_depth);
void SetRenderTargets(const CDxTargetArray* array, bool with_depth);
void EnsureDepthSurfaceSize(uint32_t w, uint32_t h);

// Device surface helpers.
vrk::GpuSurface* GetRenderTargetSurface(uint32_t i);  // one reference for the caller
bool SetRenderTargetSurface(uint32_t i, vrk::GpuSurface* s);
bool SetRenderTargetTexture(DxTexHandle h);  // null: the back buffer
bool ClearTarget(uint32_t flags, uint32_t argb);
void SetDepthOff();

// Surface records (kind 1 depth-stencil, 2 render target, 3 other, 0 system
// memory); their lost-device element rebuilds the surface after a reset.
struct DxSurfaceRecord {
  vrk::GpuSurface* surface = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;
  int32_t kind = 3;
  uint32_t multisample = 0;
};
int32_t CreateDxRenderTargetSurface(DxSurfaceRecord* record, bool no_registration);
int32_t CreateDxDepthSurface(DxSurfaceRecord* record, bool no_registration);
void RestoreDxSurface(DxSurfaceRecord* record);
void ReleaseDxSurface(DxSurfaceRecord* record);
void ReleaseDxSurfaceAndUnregister(DxSurfaceRecord* record);
uint32_t ProbeMultiSampleCount(uint32_t format, uint32_t count);
void BindSurfaceRecordAsTarget(DxSurfaceRecord* record);
void BindSurfaceRecordAsDepth(DxSurfaceRecord* record);

// Debug glyph texture: 102 glyphs of a 5 x 7 font for codes 32..133, one
// 8 x 10 cell each, 32 cells per row of a 256 x 256 texture.
void CreateDebugFontTexture();
void FreeDebugFontTexture();
DxTexHandle GetDebugFontTexture();
void GetDebugGlyphUV(int32_t code, float* u, float* v);
void DrawDebugTextBackground(int32_t x, int32_t y, const char* text, float sx, float sy, uint32_t colour, int32_t priority);

}  // namespace gfx
