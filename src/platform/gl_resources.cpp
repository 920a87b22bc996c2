// Textures, surfaces and buffers of the device, and pixel conversion.
#include <algorithm>
#include <cstring>

#include "platform/gl_internal.h"

namespace vrk {

// Converts texels between packed formats and 32-bit ARGB, and keeps the contents and lifetimes of
// reference-counted textures, surfaces and buffers. Callers edit a copy in CPU memory between a
// lock and an unlock; unlocking only records what changed, as a flag for a texture or a byte range
// for a buffer. Destructors hand GL names to the shared DeviceShared record instead of deleting
// them, so an object can be freed after its device. That record also counts the live default-pool
// objects. A texture's mutex_ guards its CPU copy and the flags that describe it.
uint32_t FormatBytesPerPixel(uint32_t format) {
  switch (format) {
    case kFmtA8R8G8B8:
    case kFmtX8R8G8B8:
      return 4;
    case kFmtR8G8B8:
      return 3;
    case kFmtR5G6B5:
    case kFmtX1R5G5B5:
    case kFmtA1R5G5B5:
    case kFmtA4R4G4B4:
      return 2;
    case kFmtA8:
      return 1;
    default:
      return 0;
  }
}

// Adds up the parts whose bits are set; the XYZRHW position wins if both position bits are
// present. XYZRHW with diffuse and one texture coordinate gives 16 + 4 + 8 = 28 bytes.
uint32_t FvfStride(uint32_t fvf) {
  uint32_t s = 0;
  if (fvf & kFvfXyzRhw) s += 16;
  else if (fvf & kFvfXyz) s += 12;
  if (fvf & kFvfNormal) s += 12;
  if (fvf & kFvfDiffuse) s += 4;
  if (fvf & kFvfSpecular) s += 4;
  if (fvf & kFvfTex1) s += 8;
  return s;
}

static uint32_t Expand(uint32_t v, int bits) {
  // Bit replication, so that full scale stays full scale.
  uint32_t max = (1u << bits) - 1;
  // Adding max / 2 rounds to nearest: the 5-bit value 16 gives (4080 + 15) / 31 = 132, and 31
  // gives 255.
  return (v * 255 + max / 2) / max;
}

// Texels are little-endian, blue in the lowest bits. Formats without alpha decode as opaque,
// kFmtA8 as black with that alpha, and an unknown format as 0.
uint32_t DecodePixel(uint32_t format, const uint8_t* p) {
  switch (format) {
    case kFmtA8R8G8B8:
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
             (static_cast<uint32_t>(p[3]) << 24);
    case kFmtX8R8G8B8:
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
             0xFF000000u;
    case kFmtR8G8B8:
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
             0xFF000000u;
    case kFmtR5G6B5: {
      uint32_t v = p[0] | (p[1] << 8);
      return 0xFF000000u | (Expand((v >> 11) & 31, 5) << 16) | (Expand((v >> 5) & 63, 6) << 8) | Expand(v & 31, 5);
    }
    case kFmtX1R5G5B5:
    case kFmtA1R5G5B5: {
      uint32_t v = p[0] | (p[1] << 8);
      uint32_t a = (format == kFmtX1R5G5B5 || (v & 0x8000)) ? 0xFFu : 0u;
      return (a << 24) | (Expand((v >> 10) & 31, 5) << 16) | (Expand((v >> 5) & 31, 5) << 8) | Expand(v & 31, 5);
    }
    case kFmtA4R4G4B4: {
      uint32_t v = p[0] | (p[1] << 8);
      return (Expand((v >> 12) & 15, 4) << 24) | (Expand((v >> 8) & 15, 4) << 16) | (Expand((v >> 4) & 15, 4) << 8) |
             Expand(v & 15, 4);
    }
    case kFmtA8:
      return static_cast<uint32_t>(p[0]) << 24;
    default:
      return 0;
  }
}

// Narrow fields are truncated, not rounded, which still undoes Expand: the 5-bit value 3 decodes
// to 25, and 25 >> 3 is 3 again. An unknown format writes nothing.
void EncodePixel(uint32_t format, uint32_t c, uint8_t* p) {
  uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  switch (format) {
    case kFmtA8R8G8B8:
    case kFmtX8R8G8B8:
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
      p[3] = static_cast<uint8_t>(format == kFmtX8R8G8B8 ? 0xFF : a);
      break;
    case kFmtR8G8B8:
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
      break;
    case kFmtR5G6B5: {
      uint32_t v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case kFmtX1R5G5B5:
    case kFmtA1R5G5B5: {
      // One bit of alpha is left, so 128 and above count as opaque. The X format sets the bit
      // whatever the alpha is.
      uint32_t v = ((a >= 128 || format == kFmtX1R5G5B5) ? 0x8000u : 0u) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case kFmtA4R4G4B4: {
      uint32_t v = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case kFmtA8:
      p[0] = static_cast<uint8_t>(a);
      break;
    default:
      break;
  }
}

uint32_t GpuObject::Release() {
  // The count is copied out because refs_ is gone once the object deletes itself.
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// ---- textures ----

GpuTexture::GpuTexture(Device* device, uint32_t w, uint32_t h, uint32_t usage, uint32_t format, uint32_t pool)
    : device_(device), shared_(device->shared_), width_(w), height_(h), usage_(usage), format_(format), pool_(pool) {
  // Only a default-pool render target goes without a CPU side. The others start dirty with no
  // bytes allocated; EnsureTexels or Fill makes them on first need.
  if (pool_ != kPoolDefault || !(usage_ & kUsageRenderTarget)) {
    cpu_side_ = true;
    dirty_ = true;
  }
  if (pool_ == kPoolDefault) ++shared_->live_default;
}

GpuTexture::~GpuTexture() {
  // Goes through shared_ and never device_, which may already be gone.
  shared_->Queue(shared_->dead_textures, gl_name_);
  if (pool_ == kPoolDefault) --shared_->live_default;
}

SurfaceDesc GpuTexture::GetLevelDesc() const {
  SurfaceDesc d;
  d.format = format_;
  d.type = 1;
  d.usage = usage_;
  d.pool = pool_;
  d.width = width_;
  d.height = height_;
  return d;
}

// Each call makes a new surface that holds a reference on this texture, so the texture lives until
// the caller releases the surface.
GpuResult GpuTexture::GetSurfaceLevel0(GpuSurface** out) {
  if (!out) return kGpuInvalidCall;
  *out = new GpuSurface(device_, this);
  return kGpuOk;
}

size_t GpuTexture::TexelSize() const { return static_cast<size_t>(width_) * height_ * FormatBytesPerPixel(format_); }

// Takes no lock itself: the caller must hold mutex_. Fails for a texture without a CPU side and
// for an empty size or unknown format.
bool GpuTexture::EnsureTexels() {
  if (!cpu_side_ || TexelSize() == 0) return false;
  if (!pixels_.empty()) return true;
  // A dropped copy had real contents, so it must be read back from the device; a fresh allocation
  // would lose the picture.
  if (dropped_) return device_ != nullptr && shared_->Alive() && device_->ReadBackTexels(this);
  pixels_.Allocate(TexelSize());
  return true;
}

// Only sets the request; no bytes are freed here.
void GpuTexture::DropCpuCopyOnceUploaded() {
  std::lock_guard<std::mutex> lock(mutex_);
  drop_after_upload_ = true;
}

size_t GpuTexture::CpuCopyBytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pixels_.size();
}

// False also means "cannot tell". The scan stops at the first texel that is not opaque, and its
// result stays in opaque_ (-1 unknown, 0 no, 1 yes) until the next unlock or fill.
bool GpuTexture::IsOpaque() {
  std::lock_guard<std::mutex> lock(mutex_);
  // While locked, the holder may be writing through the pointer without mutex_, so the texels are
  // not scanned.
  if (!cpu_side_ || locked_) return false;
  if (opaque_ < 0) {
    if (!EnsureTexels()) return false;
    bool opaque = true;
    const uint32_t bpp = FormatBytesPerPixel(format_);
    for (size_t i = 0; opaque && i + bpp <= pixels_.size(); i += bpp) opaque = DecodePixel(format_, &pixels_[i]) >> 24 == 0xFFu;
    opaque_ = opaque ? 1 : 0;
  }
  return opaque_ == 1;
}

// The mutex is held only during this call; locked_ is what refuses a second lock until UnlockRect.
GpuResult GpuTexture::LockRect(LockedRect* out) {
  if (!out) return kGpuInvalidCall;
  std::lock_guard<std::mutex> lock(mutex_);
  if (locked_ || !EnsureTexels()) return kGpuInvalidCall;
  locked_ = true;
  // Rows are packed without padding: 5 texels of kFmtR5G6B5 make a pitch of 10 bytes.
  out->pitch = static_cast<int32_t>(width_ * FormatBytesPerPixel(format_));
  out->bits = pixels_.data();
  return kGpuOk;
}

GpuResult GpuTexture::UnlockRect() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!locked_) return kGpuInvalidCall;
  locked_ = false;
  dirty_ = true;
  opaque_ = -1;
  return kGpuOk;
}

void GpuTexture::Fill(uint32_t argb) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t bpp = FormatBytesPerPixel(format_);
  if (cpu_side_) {
    // Every texel is written: a dropped copy needs no reading back, and
    // bytes not made yet are zero already.
    uint8_t encoded[8] = {};
    EncodePixel(format_, argb, encoded);
    // With an unknown format bpp is 0 and the empty range counts as zero, so a texture never
    // dropped returns below before reaching a loop that would not advance.
    const bool zero = std::all_of(encoded, encoded + std::min<uint32_t>(bpp, 8), [](uint8_t b) { return b == 0; });
    if (pixels_.empty() && !dropped_ && zero) {
      dirty_ = true;
      opaque_ = -1;
      return;
    }
    if (pixels_.empty() && TexelSize() > 0) pixels_.Allocate(TexelSize());
    dropped_ = false;
    for (size_t i = 0; i + bpp <= pixels_.size(); i += bpp) EncodePixel(format_, argb, &pixels_[i]);
    dirty_ = true;
    opaque_ = -1;
    return;
  }
  // A render target: clear it through a temporary binding.
  if (!shared_->Alive()) return;
  GpuSurface* s = nullptr;
  if (GetSurfaceLevel0(&s) != kGpuOk) return;
  GpuSurface* old = nullptr;
  // The current target is kept and put back after the clear, then the reference obtained here is
  // released.
  device_->GetRenderTarget(0, &old);
  device_->SetRenderTarget(0, s);
  device_->Clear(kClearTarget, argb, 1.0f, 0);
  device_->SetRenderTarget(0, old);
  if (old) old->Release();
  s->Release();
}

// ---- surfaces ----

GpuSurface::GpuSurface(Device* device, GpuTexture* texture)
    : device_(device), shared_(device->shared_), texture_(texture), width_(texture->width_), height_(texture->height_), format_(texture->format_),
      usage_(texture->usage_) {
  texture_->AddRef();
}

GpuSurface::GpuSurface(Device* device, uint32_t w, uint32_t h, uint32_t format, uint32_t usage, uint32_t samples,
                       bool back_buffer)
    : device_(device), shared_(device->shared_), width_(w), height_(h), format_(format), usage_(usage), samples_(samples),
      back_buffer_(back_buffer) {
  // Surfaces of a texture are not counted, since the texture counts itself; neither is the back
  // buffer.
  if (!back_buffer_) ++shared_->live_default;
}

GpuSurface::~GpuSurface() {
  // A texture's surface has no GL names of its own and was never counted, so giving back its
  // reference is all there is to do.
  if (texture_) {
    texture_->Release();
    return;
  }
  shared_->Queue(shared_->dead_textures, gl_texture_);
  shared_->Queue(shared_->dead_renderbuffers, gl_renderbuffer_);
  if (!back_buffer_) --shared_->live_default;
}

SurfaceDesc GpuSurface::GetDesc() const {
  if (texture_) return texture_->GetLevelDesc();
  SurfaceDesc d;
  d.format = format_;
  d.type = 1;
  d.usage = usage_;
  d.pool = kPoolDefault;
  d.multisample_type = samples_;
  d.width = width_;
  d.height = height_;
  return d;
}

// ---- buffers ----

GpuBuffer::GpuBuffer(Device* device, uint32_t size, bool index)
    : device_(device), shared_(device->shared_), index_(index), data_(size, 0) {
  ++shared_->live_default;
}

GpuBuffer::~GpuBuffer() {
  shared_->Queue(shared_->dead_buffers, gl_name_);
  --shared_->live_default;
}

GpuResult GpuBuffer::Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) {
  // The offset is checked first so that the subtractions below cannot wrap. In a 100-byte buffer
  // at offset 60, size 0 means the remaining 40 bytes and 41 is refused.
  if (!out || locked_ || offset > data_.size()) return kGpuInvalidCall;
  if (size == 0) size = static_cast<uint32_t>(data_.size()) - offset;
  if (size > data_.size() - offset) return kGpuInvalidCall;
  locked_ = true;
  lock_offset_ = offset;
  lock_size_ = size;
  if (flags & kLockDiscard) {
    discard_ = true;
    // Forgets the range pending from earlier locks; the bytes in data_ are left as they are.
    dirty_begin_ = dirty_end_ = 0;
  }
  *out = data_.data() + offset;
  return kGpuOk;
}

GpuResult GpuBuffer::Unlock() {
  if (!locked_) return kGpuInvalidCall;
  locked_ = false;
  // Equal ends mean nothing is pending. Otherwise the range grows to cover both edits and any gap:
  // 0-16 and then 64-80 become 0-80.
  if (dirty_begin_ == dirty_end_) {
    dirty_begin_ = lock_offset_;
    dirty_end_ = lock_offset_ + lock_size_;
  } else {
    dirty_begin_ = std::min(dirty_begin_, lock_offset_);
    dirty_end_ = std::max(dirty_end_, lock_offset_ + lock_size_);
  }
  return kGpuOk;
}

}  // namespace vrk
