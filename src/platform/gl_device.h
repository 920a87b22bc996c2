// Public header of src/platform (namespace vrk).
// The graphics device: textures, surfaces, render targets, dynamic buffers,
// render and sampler states, transforms and presentation, on OpenGL 3.3 core.
//
// The device keeps the numbered formats and states of gl_types.h and the
// conventions the game's drawing code relies on:
//  - pixel rows run top-down everywhere (texture memory, render targets, the
//    back buffer), texture coordinate v = 0 is the top row;
//  - pre-transformed vertices (kFvfXyzRhw) are in pixels with pixel centres
//    on integer coordinates, so a half-texel inset samples texel centres;
//  - matrices are row-vector 4 x 4 (v' = v x M), stored row by row;
//  - pixels are written only where the alpha test passes (ALPHATESTENABLE,
//    ALPHAREF, ALPHAFUNC) and blending follows the separate-alpha states.
//
// Threads: every call that touches GL runs on the thread where the context is
// current (MakeCurrent). Managed and system-memory textures keep their pixels
// on the CPU and are uploaded on first use, so loader threads may create,
// lock and fill them without the context; releasing any object from any
// thread is safe (GL names are freed on the rendering thread).
//
// Lost device: the device is "lost" only when MarkLost is called (display
// changes and tests). Presenting then answers kGpuDeviceLost, the
// co-operative level kGpuDeviceNotReset, and Reset succeeds only once every
// default-pool resource other than the back buffer has been released, so
// owners really go through their release-and-restore path.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/gl_types.h"

namespace vrk {

class Device;
class GpuSurface;
// What objects share with their device: the GL names they leave behind and
// whether the device (and its context) still exists.
struct DeviceShared;

// Reference-counted base of every device object. A new object holds one
// reference; Release deletes it at zero.
class GpuObject {
 public:
  GpuObject() = default;
  GpuObject(const GpuObject&) = delete;
  GpuObject& operator=(const GpuObject&) = delete;
  uint32_t AddRef() { return ++refs_; }
  uint32_t Release();
  uint32_t RefCount() const { return refs_.load(); }
  // Which object this is, never given to another in this process: an
  // object made after this one is freed may get its address, not its serial.
  uint64_t Serial() const { return serial_; }

 protected:
  virtual ~GpuObject() = default;

 private:
  static inline std::atomic<uint64_t> next_serial_{1};
  std::atomic<uint32_t> refs_{1};
  const uint64_t serial_ = next_serial_.fetch_add(1, std::memory_order_relaxed);
};

// A texture's CPU copy, zeroed by calloc: a large block comes from the
// system already zero, where a vector's fill wrote every byte once more just
// before the loader wrote it all again (a texture-heavy start-up spent more
// on that fill than on decoding its pictures).
class TexelBytes {
 public:
  TexelBytes() = default;
  ~TexelBytes() { std::free(data_); }
  TexelBytes(const TexelBytes&) = delete;
  TexelBytes& operator=(const TexelBytes&) = delete;
  // size zeroed bytes; throws std::bad_alloc as a vector would.
  void Allocate(size_t size) {
    void* fresh = size > 0 ? std::calloc(size, 1) : nullptr;
    if (size > 0 && fresh == nullptr) throw std::bad_alloc();
    std::free(data_);
    data_ = static_cast<uint8_t*>(fresh);
    size_ = size;
  }
  // Gives the block back (the texture's texels then live elsewhere).
  void Free() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
  }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  uint8_t* data() { return data_; }
  uint8_t& operator[](size_t i) { return data_[i]; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

class GpuTexture final : public GpuObject {
 public:
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t Format() const { return format_; }
  uint32_t Pool() const { return pool_; }
  uint32_t Usage() const { return usage_; }
  SurfaceDesc GetLevelDesc() const;
  // Level 0 as a surface; one reference for the caller.
  GpuResult GetSurfaceLevel0(GpuSurface** out);
  // Level 0 pixels in the format's memory layout (pitch = width x bytes per
  // pixel). Render-target textures cannot be locked.
  GpuResult LockRect(LockedRect* out);
  GpuResult UnlockRect();
  bool IsLocked() const { return locked_; }
  // Every texel to zero.
  void Fill(uint32_t argb);
  // Every texel fully opaque (a format without alpha, or alpha 255 all
  // over); false for a render target, whose texels only the device holds.
  // Worked out once per change of the texels.
  bool IsOpaque();
  // A texture filled once and then only drawn (a picture from a file, a
  // sprite sheet) keeps no CPU copy once the device holds its texels: it is
  // read back from the device if it is locked again on the rendering
  // thread, and cannot be locked elsewhere then. A reset keeps the device's
  // texels (the context lives on), so a lost device needs no copy either.
  void DropCpuCopyOnceUploaded();
  // The bytes of its CPU copy now: 0 once dropped, before anything wrote
  // it, and for a render target.
  size_t CpuCopyBytes();

 private:
  friend class Device;
  friend class GpuSurface;
  friend class GpuEffect;
  GpuTexture(Device* device, uint32_t w, uint32_t h, uint32_t usage, uint32_t format, uint32_t pool);
  ~GpuTexture() override;

  Device* device_;
  std::shared_ptr<DeviceShared> shared_;
  uint32_t width_, height_, usage_, format_, pool_;
  // The texels' bytes for every texture but a render target. Made on first
  // need: until then the texture is all zero, and a run that draws nothing
  // never makes the bytes of a texture nobody writes.
  bool EnsureTexels();
  size_t TexelSize() const;
  bool cpu_side_ = false;        // managed and system memory: texels kept here
  TexelBytes pixels_;            // CPU copy (managed and system memory)
  bool drop_after_upload_ = false;
  bool dropped_ = false;         // the CPU copy given up; the GL texture holds the texels
  bool dirty_ = false;           // CPU copy newer than the GL texture
  bool locked_ = false;
  int8_t opaque_ = -1;           // IsOpaque's answer; -1 until worked out
  uint32_t gl_name_ = 0;
  [[maybe_unused]] GpuSurface* level0_ = nullptr;  // created on demand, not counted
  std::mutex mutex_;
};

// A surface: level 0 of a texture, the back buffer, a render-target surface
// or a depth-stencil surface.
class GpuSurface final : public GpuObject {
 public:
  SurfaceDesc GetDesc() const;
  // The texture this surface is level 0 of, or null.
  GpuTexture* Texture() const { return texture_; }
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t Format() const { return format_; }
  // Samples per pixel: 0 or 1 for a plain surface.
  uint32_t Samples() const { return samples_; }

 private:
  friend class Device;
  friend class GpuTexture;
  GpuSurface(Device* device, GpuTexture* texture);
  GpuSurface(Device* device, uint32_t w, uint32_t h, uint32_t format, uint32_t usage, uint32_t samples, bool back_buffer);
  ~GpuSurface() override;

  [[maybe_unused]] Device* device_;
  std::shared_ptr<DeviceShared> shared_;
  GpuTexture* texture_ = nullptr;  // holds a reference when set
  uint32_t width_, height_, format_, usage_, samples_ = 0;
  bool back_buffer_ = false;
  uint32_t gl_texture_ = 0;       // standalone colour surfaces
  uint32_t gl_renderbuffer_ = 0;  // depth-stencil and multisampled colour surfaces
};

class GpuBuffer final : public GpuObject {
 public:
  uint32_t Size() const { return static_cast<uint32_t>(data_.size()); }
  // Locks [offset, offset + size) (size 0: to the end). kLockDiscard gives a
  // fresh buffer, kLockNoOverwrite promises not to touch data in use.
  GpuResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags);
  GpuResult Unlock();
  bool IsIndexBuffer() const { return index_; }

 private:
  friend class Device;
  GpuBuffer(Device* device, uint32_t size, bool index);
  ~GpuBuffer() override;

  [[maybe_unused]] Device* device_;
  std::shared_ptr<DeviceShared> shared_;
  bool index_;
  std::vector<uint8_t> data_;
  uint32_t lock_offset_ = 0, lock_size_ = 0;
  bool locked_ = false, discard_ = false;
  uint32_t dirty_begin_ = 0, dirty_end_ = 0;
  uint32_t gl_name_ = 0;
};

class GpuEffect;

// A process that shows no picture at all (a run that only simulates) makes
// its devices drawless: no GL context (the driver and its rasteriser's
// threads never start), resources kept on the CPU as ever, and every draw,
// clear, copy and present accepted and skipped. Set before the main window
// is made; a drawless window has no GL surface either.
void SetDrawlessDevices(bool drawless);
bool DrawlessDevices();

class Device {
 public:
  // Creates the device for params.device_window (a window made for OpenGL by
  // the window layer). Leaves the context current on the calling thread.
  static GpuResult Create(const PresentParams& params, Device** out);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Context hand-over between threads.
  bool MakeCurrent();
  void ReleaseCurrent();

  const PresentParams& Params() const { return params_; }
  uint32_t VendorId() const { return vendor_id_; }
  std::string RendererName() const;

  // Presentation and loss.
  GpuResult Present();
  GpuResult TestCooperativeLevel() const;
  GpuResult Reset(const PresentParams& params);
  void MarkLost();
  bool IsWindowMinimised() const;
  GpuResult GetBackBuffer(GpuSurface** out);
  // Default-pool objects alive now, the back buffer not counted.
  int32_t LiveDefaultPoolObjects() const;

  // Creation.
  GpuResult CreateTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool, GpuTexture** out);
  // A multisample count of 2 or more (up to MaxSamples) gives a multisampled
  // surface: it can be drawn into and resolved (ResolveSurface), not read.
  GpuResult CreateRenderTarget(uint32_t w, uint32_t h, uint32_t format, uint32_t multisample, GpuSurface** out);
  GpuResult CreateDepthStencilSurface(uint32_t w, uint32_t h, uint32_t format, uint32_t multisample, GpuSurface** out);
  GpuResult CreateVertexBuffer(uint32_t size, GpuBuffer** out);
  GpuResult CreateIndexBuffer(uint32_t size, GpuBuffer** out);
  GpuResult CreateEffect(const char* text, size_t size, GpuEffect** out, std::string* errors);

  // Targets.
  GpuResult SetRenderTarget(uint32_t index, GpuSurface* surface);
  GpuResult GetRenderTarget(uint32_t index, GpuSurface** out);
  GpuResult SetDepthStencilSurface(GpuSurface* surface);
  GpuResult GetDepthStencilSurface(GpuSurface** out);
  GpuResult Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil);
  // The same over the pixels x..x+w-1, y..y+h-1 of the targets only (rows
  // top-down, as drawing counts them); a negative size is the whole.
  GpuResult ClearRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags, uint32_t argb, float z,
                      uint32_t stencil);
  GpuResult BeginScene();
  GpuResult EndScene();

  // States.
  void SetRenderState(uint32_t state, uint32_t value);
  uint32_t GetRenderState(uint32_t state) const;
  void SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  uint32_t GetSamplerState(uint32_t sampler, uint32_t type) const;
  void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  uint32_t GetTextureStageState(uint32_t stage, uint32_t type) const;
  void SetTexture(uint32_t stage, GpuTexture* texture);
  GpuTexture* GetTexture(uint32_t stage) const;
  void SetTransform(uint32_t type, const float m[16]);
  void GetTransform(uint32_t type, float m[16]) const;
  // The rectangle draws keep to while kRsScissorTestEnable is on: pixels
  // [x0, x1) x [y0, y1), rows top-down.
  void SetScissorRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void SetFvf(uint32_t fvf) { fvf_ = fvf; }
  uint32_t GetFvf() const { return fvf_; }
  void SetStreamSource(GpuBuffer* vb, uint32_t offset, uint32_t stride);
  void SetIndices(GpuBuffer* ib);
  // Back to the built-in pipeline (no effect pass bound).
  void UnbindShaders();

  // Drawing.
  GpuResult DrawIndexedPrimitive(uint32_t type, int32_t base_vertex, uint32_t min_index, uint32_t num_vertices,
                                 uint32_t start_index, uint32_t prim_count);
  GpuResult DrawPrimitiveUp(uint32_t type, uint32_t prim_count, const void* vertices, uint32_t stride);
  uint64_t DrawCallCount() const { return draw_calls_; }
  // Made without a GL context (SetDrawlessDevices).
  bool Drawless() const;

  // Copies. Render target -> system-memory surface of the same size;
  // any CPU-side surface -> CPU-side surface with format conversion and
  // rectangle (null rectangles = whole surface; no filtering).
  GpuResult GetRenderTargetData(GpuSurface* render_target, GpuSurface* dest);
  GpuResult CopySurfaceUnfiltered(GpuSurface* dest, const int32_t* dest_rect, GpuSurface* src, const int32_t* src_rect);
  // Render target -> another render target of the same size with one
  // sample (a render-target texture's surface or the back buffer), without
  // filtering; a multisampled source is resolved (its samples averaged) on
  // the way. A plain source is copied as it is, alpha included.
  GpuResult ResolveSurface(GpuSurface* src, GpuSurface* dest);
  // The most samples a multisampled surface may have (1: none).
  uint32_t MaxSamples() const { return max_samples_; }
  // Reads any surface as 0xAARRGGBB words, rows top-down (tests, screenshots).
  bool ReadSurface(GpuSurface* surface, std::vector<uint32_t>* argb);
  // Waits until every command given so far has drawn: a frame timed
  // without it leaves work queued in the rasteriser for the next one.
  void Finish();
  // Writes a whole render-target texture from 0xAARRGGBB words.
  bool WriteRenderTarget(GpuTexture* texture, const std::vector<uint32_t>& argb);

  // Display modes of the window's display (32-bit formats).
  std::vector<DisplayMode> EnumerateDisplayModes() const;
  DisplayMode CurrentDisplayMode() const;

  struct Impl;
  Impl* impl() { return impl_.get(); }

 private:
  friend class GpuTexture;
  friend class GpuSurface;
  friend class GpuBuffer;
  friend class GpuEffect;
  Device();
  void FlushDeletions();
  bool PrepareDraw(uint32_t fvf, uint32_t stride, uint32_t vertex_offset);
  bool ApplyTargets();
  void ApplyFixedStates();
  uint32_t TextureName(GpuTexture* texture);
  // A dropped CPU copy made again from the GL texture (the texture's mutex
  // held); false off the rendering thread, where the context is not current.
  bool ReadBackTexels(GpuTexture* texture);
  uint32_t SurfaceColourName(GpuSurface* surface);
  bool CreateBackBuffer();

  std::unique_ptr<Impl> impl_;
  PresentParams params_{};
  uint32_t vendor_id_ = 0;
  bool lost_ = false;
  GpuSurface* back_buffer_ = nullptr;
  GpuSurface* targets_[3] = {nullptr, nullptr, nullptr};
  GpuSurface* depth_ = nullptr;
  GpuTexture* textures_[8] = {};
  uint32_t render_states_[kRenderStateCount] = {};
  uint32_t sampler_states_[8][kSamplerStateCount] = {};
  uint32_t stage_states_[2][kStageStateCount] = {};
  float world_[16], view_[16], projection_[16];
  int32_t scissor_[4] = {};
  uint32_t fvf_ = 0;
  GpuBuffer* stream_ = nullptr;
  uint32_t stream_offset_ = 0, stream_stride_ = 0;
  GpuBuffer* indices_ = nullptr;
  bool targets_dirty_ = true;
  uint64_t draw_calls_ = 0;
  uint32_t max_samples_ = 1;
  std::shared_ptr<DeviceShared> shared_;
};

// Pixel conversion between the texture formats (0xAARRGGBB words).
uint32_t DecodePixel(uint32_t format, const uint8_t* p);
void EncodePixel(uint32_t format, uint32_t argb, uint8_t* p);

}  // namespace vrk
