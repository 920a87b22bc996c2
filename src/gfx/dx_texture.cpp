/*
 * Wraps device textures in handles, builds them from sizes or image data, and manages render
 * targets, surface records and the debug font. Texture creation runs through CreateD3DTexture and
 * then CreateDxTexture, whose wrapper takes over the texture reference and offers itself to the
 * lost-device registry. Surface records follow a similar path: the device creates the surface, the
 * record is filled from what was made, and then it is registered. Deletion goes the other way,
 * with the registry entry removed before the memory it points at. Wrappers keep two sizes, the
 * logical one of the picture and the real one of the device texture.
 */
#include "gfx/dx_texture.h"

#include <bit>
#include <cstring>
#include <string>

#include "core/game_file.h"
#include "gfx/debug_font_glyphs.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/dx_lost_res.h"
#include "gfx/image_codec.h"

namespace gfx {

namespace {

constexpr int kBusyRetries = 1001;

// Smallest power of two not below v: 300 gives 512, 256 stays 256, and 0 gives 1.
uint32_t NextPow2(uint32_t v) {
  uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace


// ---- CDxTex ----

CDxTex::~CDxTex() {
  Unlock();
  if (surface) surface->Release();
  if (texture) texture->Release();
}

// Takes over the caller's reference to t and releases what the wrapper held before. A width or
// height of 0 or less falls back to the texture's real size. A 300 x 200 picture in a 512 x 256
// texture keeps width 300 and height 200 while desc holds 512 and 256.
int32_t CDxTex::Attach(int32_t w, int32_t h, vrk::GpuTexture* t) {
  // The lock belongs to the old texture, so it has to end before that texture is released.
  Unlock();
  if (surface) surface->Release();
  surface = nullptr;
  if (texture) texture->Release();
  texture = t;
  desc = {};
  if (t) {
    desc = t->GetLevelDesc();
    t->GetSurfaceLevel0(&surface);
  }
  width = w > 0 ? w : static_cast<int32_t>(desc.width);
  height = h > 0 ? h : static_cast<int32_t>(desc.height);
  // The inverses come from the real size, not the logical one: 1/512 for the 300-wide picture
  // above. An empty desc gives 0 instead of a division by zero.
  inv_width = desc.width ? 1.0f / static_cast<float>(desc.width) : 0.0f;
  inv_height = desc.height ? 1.0f / static_cast<float>(desc.height) : 0.0f;
  return 1;
}

// Locks do not nest. A second Lock returns the same pointer, and a single Unlock ends them both.
void* CDxTex::Lock() {
  if (is_locked) return locked.bits;
  if (!texture || texture->LockRect(&locked) != vrk::kGpuOk) return nullptr;
  is_locked = true;
  return locked.bits;
}

void CDxTex::Unlock() {
  if (!is_locked) return;
  if (texture) texture->UnlockRect();
  is_locked = false;
  // Clearing the rectangle also makes GetDxTexPitch return 0 once the lock is over.
  locked = {};
}

// ---- creation ----

vrk::GpuTexture* CreateD3DTexture(uint32_t w, uint32_t h, uint32_t usage, uint32_t format, uint32_t pool) {
  vrk::Device* d = GetD3DDevice();
  if (!d) return nullptr;
  if (format == 0) format = vrk::kFmtA8R8G8B8;
  vrk::GpuTexture* t = nullptr;
  // Starting from the busy result lets the loop make its first attempt. Another result, success or
  // failure, ends the retries at once.
  vrk::GpuResult r = vrk::kGpuNotAvailable;
  for (int i = 0; i <= kBusyRetries && r == vrk::kGpuNotAvailable; ++i) r = d->CreateTexture(w, h, 1, usage, format, pool, &t);
  if (r != vrk::kGpuOk) return nullptr;
  // A depth surface smaller than the render target could not be used together with it, so the
  // bound one is grown here, when the target is made.
  if (usage & vrk::kUsageRenderTarget) EnsureDepthSurfaceSize(w, h);
  return t;
}

// The new wrapper owns the texture reference passed in, and the caller frees both through
// DeleteDxTexture.
DxTexHandle CreateDxTexture(vrk::GpuTexture* texture, int32_t w, int32_t h) {
  auto handle = new CDxTex*;
  *handle = new CDxTex;
  (*handle)->Attach(w, h, texture);
  // Has to follow Attach, because the registry decides by desc.pool whether to keep the element.
  // Textures outside the default pool are turned away there.
  GetDxLostResManager().Add(DxLostResEle_D3DTEX_ST(handle));
  return handle;
}

static DxTexHandle CreateWrapped(uint32_t w, uint32_t h, uint32_t usage, uint32_t format, uint32_t pool) {
  vrk::GpuTexture* t = CreateD3DTexture(w, h, usage, format, pool);
  if (!t) return nullptr;
  return CreateDxTexture(t, static_cast<int32_t>(w), static_cast<int32_t>(h));
}

DxTexHandle CreateSysMemTexture(uint32_t w, uint32_t h, uint32_t format) {
  return CreateWrapped(w, h, 0, format, vrk::kPoolSystemMem);
}
DxTexHandle CreateRenderTargetTexture(uint32_t w, uint32_t h, uint32_t format) {
  return CreateWrapped(w, h, vrk::kUsageRenderTarget, format, vrk::kPoolDefault);
}
DxTexHandle CreateManagedTexture(uint32_t w, uint32_t h, uint32_t format) {
  return CreateWrapped(w, h, 0, format, vrk::kPoolManaged);
}

void DeleteDxTexture(DxTexHandle handle) {
  if (!handle) return;
  // Comes before the deletes, since Remove reads the wrapper through the handle, and a later reset
  // would otherwise walk into freed memory.
  GetDxLostResManager().Remove(DxLostResEle_D3DTEX_ST(handle));
  delete *handle;
  delete handle;
}

void ClearTexture(DxTexHandle h) {
  vrk::GpuTexture* t = GetDxTexTexture(h);
  // Default-pool textures are left as they are; the others are filled with zero bytes.
  if (t && t->Pool() != vrk::kPoolDefault) t->Fill(0);
}

// Returns null when the data cannot be used, but null data gives a valid handle to a 2 x 2
// texture. A size of 0 is accepted for BMP data alone.
DxTexHandle CreateTextureFromMemory(const uint8_t* data, size_t size) {
  if (data && size == 0) {
    // A BMP may come without its size: take it from its file header.
    if (data[0] != 'B' || data[1] != 'M') return nullptr;
    // The file size is stored low byte first: bytes 36 00 0C 00 (hex) give 0x000C0036, which is
    // 786486.
    size = static_cast<size_t>(data[2]) | (static_cast<size_t>(data[3]) << 8) | (static_cast<size_t>(data[4]) << 16) |
           (static_cast<size_t>(data[5]) << 24);
    if (size == 0) return nullptr;
  }
  // The handle is built around this small texture first. Attach later swaps in the real one and
  // releases this one, and each failure in between deletes the handle with it.
  vrk::GpuTexture* placeholder = CreateD3DTexture(2, 2, 0, vrk::kFmtA8R8G8B8, vrk::kPoolManaged);
  if (!placeholder) return nullptr;
  DxTexHandle handle = CreateDxTexture(placeholder, 2, 2);
  if (!data) return handle;
  // A run that draws nothing needs a picture's size (what is laid out by
  // it), never its pixels: nothing of the battle reads a texture's texels,
  // so the picture is not inflated and its texture's bytes are never made.
  if (vrk::DrawlessDevices()) {
    uint32_t w = 0, h = 0;
    if (!ReadImageSize(data, size, &w, &h)) {
      DeleteDxTexture(handle);
      return nullptr;
    }
    vrk::GpuTexture* t = CreateD3DTexture(NextPow2(w), NextPow2(h), 0, vrk::kFmtA8R8G8B8, vrk::kPoolManaged);
    if (!t) {
      DeleteDxTexture(handle);
      return nullptr;
    }
    (*handle)->Attach(static_cast<int32_t>(w), static_cast<int32_t>(h), t);
    return handle;
  }
  DecodedImage image;
  if (!DecodeImage(data, size, &image)) {
    DeleteDxTexture(handle);
    return nullptr;
  }
  // A 300 x 200 image gets a 512 x 256 texture. The image fills the top left part, and the texels
  // beyond it are not written here.
  uint32_t rw = NextPow2(image.width), rh = NextPow2(image.height);
  vrk::GpuTexture* t = CreateD3DTexture(rw, rh, 0, vrk::kFmtA8R8G8B8, vrk::kPoolManaged);
  if (!t) {
    DeleteDxTexture(handle);
    return nullptr;
  }
  // A picture is filled once and then only drawn: the device's copy is the
  // one kept.
  t->DropCpuCopyOnceUploaded();
  vrk::LockedRect lr;
  if (t->LockRect(&lr) == vrk::kGpuOk) {
    auto* bits = static_cast<uint8_t*>(lr.bits);
    for (uint32_t y = 0; y < image.height; ++y) {
      // Texture rows are lr.pitch bytes apart, while source rows are image.width pixels apart, so
      // the two offsets are computed separately.
      uint8_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(lr.pitch);
      const uint32_t* from = image.pixels.data() + static_cast<size_t>(y) * image.width;
      // The texture keeps each ARGB word as its bytes B, G, R, A: on a
      // little-endian machine that is the word as it lies in memory, and a
      // row is one copy. Every picture the game loads passes here, a pixel
      // at a time it was a twentieth of a start's CPU under the sanitizers.
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(row, from, static_cast<size_t>(image.width) * 4);
      } else {
        for (uint32_t x = 0; x < image.width; ++x) vrk::EncodePixel(vrk::kFmtA8R8G8B8, from[x], row + x * 4);
      }
    }
    // This lock was taken on the texture directly, so the wrapper does not know of it and its
    // Unlock would not end it.
    t->UnlockRect();
  }
  (*handle)->Attach(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), t);
  return handle;
}

DxTexHandle LoadTextureFromFile(const char* base_name) {
  if (!base_name) return nullptr;
  static const char* const kExtensions[] = {".dds", ".png", ".bmp", ".tga"};
  std::vector<uint8_t> bytes;
  for (const char* ext : kExtensions) {
    std::string path = std::string(base_name) + ext;
    // The first file that can be read settles the result: if it is empty or fails to decode, later
    // extensions are not tried. The empty case is caught here because a size of 0 means a BMP
    // header lookup in CreateTextureFromMemory.
    if (core::ReadGameFileWhole(path.c_str(), &bytes)) return bytes.empty() ? nullptr : CreateTextureFromMemory(bytes.data(), bytes.size());
  }
  return nullptr;
}

// ---- accessors ----

int32_t GetDxTexWidth(DxTexHandle h) { return h && *h ? (*h)->width : 0; }
int32_t GetDxTexHeight(DxTexHandle h) { return h && *h ? (*h)->height : 0; }
// Real sizes are those of the device texture. The 300-wide picture in a 512-wide texture reports
// 300 from GetDxTexWidth and 512 here.
int32_t GetDxTexRealWidth(DxTexHandle h) { return h && *h ? static_cast<int32_t>((*h)->desc.width) : 0; }
int32_t GetDxTexRealHeight(DxTexHandle h) { return h && *h ? static_cast<int32_t>((*h)->desc.height) : 0; }
// Holds a useful value just between LockDxTex and UnlockDxTex; otherwise it is 0.
int32_t GetDxTexPitch(DxTexHandle h) { return h && *h ? (*h)->locked.pitch : 0; }
uint32_t GetDxTexFormat(DxTexHandle h) { return h && *h ? (*h)->desc.format : 0; }
vrk::GpuTexture* GetDxTexTexture(DxTexHandle h) { return h && *h ? (*h)->texture : nullptr; }
vrk::GpuSurface* GetDxTexSurface(DxTexHandle h) { return h && *h ? (*h)->surface : nullptr; }
void* LockDxTex(DxTexHandle h) { return h && *h ? (*h)->Lock() : nullptr; }
void UnlockDxTex(DxTexHandle h) {
  if (h && *h) (*h)->Unlock();
}

// ---- targets ----

void CDxTargetArray::ReleaseAll() {
  // Gives back the references taken by GetRenderTargets. The array's destructor does not do this,
  // so an owner has to call ReleaseAll itself.
  for (auto* s : targets)
    if (s) s->Release();
  targets.clear();
  if (depth) depth->Release();
  depth = nullptr;
}

void GetRenderTargets(int32_t n, CDxTargetArray* array, bool with_depth) {
  vrk::Device* d = GetD3DDevice();
  if (!array) return;
  for (int32_t i = 0; i < n; ++i) {
    vrk::GpuSurface* s = nullptr;
    if (d) d->GetRenderTarget(static_cast<uint32_t>(i), &s);
    // Slots without a surface are stored as null so that positions match slot numbers. Entries are
    // appended, so the array should be empty before a capture.
    array->targets.push_back(s);
  }
  if (with_depth && d) {
    vrk::GpuSurface* s = nullptr;
    d->GetDepthStencilSurface(&s);
    if (array->depth) array->depth->Release();
    array->depth = s;
  }
}

void SetRenderTargets(const CDxTargetArray* array, bool with_depth) {
  vrk::Device* d = GetD3DDevice();
  if (!d || !array) return;
  // Binds at most slots 0 to 2, however many were captured. The array keeps its references, so it
  // can be bound again.
  for (size_t i = 0; i < array->targets.size() && i < 3; ++i) {
    vrk::GpuSurface* s = array->targets[i];
    if (i == 0 && !s) s = GetD3DBackBuffer();
    d->SetRenderTarget(static_cast<uint32_t>(i), s);
  }
  // A null depth is passed on and unbinds the depth surface, so ask for depth here only if it was
  // captured too.
  if (with_depth) d->SetDepthStencilSurface(array->depth);
}

void EnsureDepthSurfaceSize(uint32_t w, uint32_t h) {
  vrk::Device* d = GetD3DDevice();
  if (!d) return;
  vrk::GpuSurface* depth = nullptr;
  if (d->GetDepthStencilSurface(&depth) != vrk::kGpuOk || !depth) return;
  if (depth->Width() < w || depth->Height() < h) {
    vrk::GpuSurface* bigger = nullptr;
    if (d->CreateDepthStencilSurface(w, h, depth->Format(), 0, &bigger) == vrk::kGpuOk) {
      d->SetDepthStencilSurface(bigger);
      // The device holds its own reference to the bound surface, so the one from creation can go.
      bigger->Release();
    }
  }
  // Balances the reference that GetDepthStencilSurface handed out above.
  depth->Release();
}

vrk::GpuSurface* GetRenderTargetSurface(uint32_t i) {
  vrk::Device* d = GetD3DDevice();
  vrk::GpuSurface* s = nullptr;
  if (d) d->GetRenderTarget(i, &s);
  return s;
}

bool SetRenderTargetSurface(uint32_t i, vrk::GpuSurface* s) {
  vrk::Device* d = GetD3DDevice();
  if (!d) return false;
  if (i == 0 && !s) s = GetD3DBackBuffer();
  return d->SetRenderTarget(i, s) == vrk::kGpuOk;
}

bool SetRenderTargetTexture(DxTexHandle h) { return SetRenderTargetSurface(0, GetDxTexSurface(h)); }

bool ClearTarget(uint32_t flags, uint32_t argb) {
  vrk::Device* d = GetD3DDevice();
  return d && d->Clear(flags, argb, 1.0f, 0) == vrk::kGpuOk;
}

void SetDepthOff() {
  vrk::Device* d = GetD3DDevice();
  if (!d) return;
  d->SetRenderState(vrk::kRsZEnable, 0);
  d->SetRenderState(vrk::kRsZWriteEnable, 0);
  d->SetRenderState(vrk::kRsZFunc, vrk::kCmpAlways);
}

// ---- surface records ----

static void ReadBackRecord(DxSurfaceRecord* r, bool no_registration) {
  // The record is overwritten with what the device actually made, so a rebuild after a reset asks
  // for the same size and format even if the caller left the format at 0.
  vrk::SurfaceDesc desc = r->surface->GetDesc();
  r->width = desc.width;
  r->height = desc.height;
  r->format = desc.format;
  r->kind = (desc.usage & vrk::kUsageRenderTarget) ? 2 : (desc.usage & vrk::kUsageDepthStencil) ? 1 : 3;
  // System-memory and scratch surfaces outlive a reset; kind 0 keeps them out of the registry
  // whatever their usage says.
  if (desc.pool == vrk::kPoolSystemMem || desc.pool == vrk::kPoolScratch) r->kind = 0;
  // The kind must be set by now, because the registry accepts kinds 1 and 2 alone. A restore skips
  // this step, as its element is still in the list and a second one would be a duplicate.
  if (!no_registration) GetDxLostResManager().Add(DxLostResEle_d3dSurface(r));
}

int32_t CreateDxRenderTargetSurface(DxSurfaceRecord* r, bool no_registration) {
  vrk::Device* d = GetD3DDevice();
  if (!d || !r) return 0;
  // Sample counts outside 1 to 16 become 0, so 17 asks for a surface without multisampling.
  uint32_t samples = (r->multisample >= 1 && r->multisample <= 16) ? r->multisample : 0;
  // The surface pointer is overwritten without a release, so the record must not hold a surface on
  // entry.
  if (d->CreateRenderTarget(r->width, r->height, r->format ? r->format : vrk::kFmtX8R8G8B8, samples, &r->surface) !=
      vrk::kGpuOk) {
    r->surface = nullptr;
    return 0;
  }
  ReadBackRecord(r, no_registration);
  return 1;
}

int32_t CreateDxDepthSurface(DxSurfaceRecord* r, bool no_registration) {
  vrk::Device* d = GetD3DDevice();
  if (!d || !r) return 0;
  uint32_t samples = (r->multisample >= 1 && r->multisample <= 16) ? r->multisample : 0;
  if (d->CreateDepthStencilSurface(r->width, r->height, r->format ? r->format : vrk::kFmtD24S8, samples, &r->surface) !=
      vrk::kGpuOk) {
    r->surface = nullptr;
    return 0;
  }
  ReadBackRecord(r, no_registration);
  return 1;
}

void RestoreDxSurface(DxSurfaceRecord* r) {
  // A record that still has its surface is left alone, which also keeps the create calls below
  // from overwriting a live pointer.
  if (!r || r->surface) return;
  if (r->kind == 1) CreateDxDepthSurface(r, true);
  else if (r->kind == 2) CreateDxRenderTargetSurface(r, true);
}

// Size, format, kind and sample count stay in the record, since RestoreDxSurface rebuilds from
// them.
void ReleaseDxSurface(DxSurfaceRecord* r) {
  if (!r) return;
  if (r->surface) r->surface->Release();
  r->surface = nullptr;
}

void ReleaseDxSurfaceAndUnregister(DxSurfaceRecord* r) {
  if (!r) return;
  GetDxLostResManager().Remove(DxLostResEle_d3dSurface(r));
  ReleaseDxSurface(r);
}

uint32_t ProbeMultiSampleCount(uint32_t format, uint32_t count) {
  // Counts down to the highest supported value: with count 8 and support for 4 but not 5 to 8, it
  // returns 4. A count of 0 skips the loop and returns 0.
  for (uint32_t c = count; c >= 1; --c)
    if (GetMultiSampleQuality(format, c) > 0) return c;
  return 0;
}

void BindSurfaceRecordAsTarget(DxSurfaceRecord* r) { SetRenderTargetSurface(0, r ? r->surface : nullptr); }

void BindSurfaceRecordAsDepth(DxSurfaceRecord* r) {
  vrk::Device* d = GetD3DDevice();
  // A null record unbinds depth, whereas in BindSurfaceRecordAsTarget it selects the back buffer.
  if (d) d->SetDepthStencilSurface(r ? r->surface : nullptr);
}

// ---- debug glyph texture ----

namespace {
DxTexHandle g_debug_font = nullptr;
float g_glyph_u[256], g_glyph_v[256];
}  // namespace

// Draws the glyphs into a system-memory texture, then copies that into a managed 16-bit one, which
// is the one kept.
void CreateDebugFontTexture() {
  FreeDebugFontTexture();
  DxTexHandle staging = CreateSysMemTexture(256, 256, vrk::kFmtA8R8G8B8);
  if (!staging) return;
  for (int i = 0; i < 256; ++i) {
    g_glyph_u[i] = static_cast<float>((8 * i) % 256) / 256.0f;
    // The division comes first, so the row number is whole before it is multiplied by 10. Entry 33
    // (code 65) gives 264: u is 8/256 and v is 10/256, the second cell of the second row.
    g_glyph_v[i] = static_cast<float>((8 * i) / 256 * 10) / 256.0f;
  }
  auto* bits = static_cast<uint8_t*>(LockDxTex(staging));
  if (bits) {
    int32_t pitch = GetDxTexPitch(staging);
    for (int g = 0; g < kDebugGlyphCount; ++g) {
      int cx = (8 * g) % 256, cy = (8 * g) / 256 * 10;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) {
          // Bit 4 of a row byte is the leftmost of the five columns, so 0x10 lights column 0 and
          // 0x01 lights column 4.
          bool on = (kDebugGlyphs[g][row] >> (4 - col)) & 1;
          vrk::EncodePixel(vrk::kFmtA8R8G8B8, on ? 0xFFFFFFFFu : 0u,
                           bits + static_cast<size_t>(cy + row) * static_cast<size_t>(pitch) + (cx + col) * 4);
        }
    }
    UnlockDxTex(staging);
  }
  vrk::GpuTexture* final_tex = CreateD3DTexture(256, 256, 0, vrk::kFmtA1R5G5B5, vrk::kPoolManaged);
  if (final_tex) {
    vrk::GpuSurface* dst = nullptr;
    final_tex->GetSurfaceLevel0(&dst);
    GetD3DDevice()->CopySurfaceUnfiltered(dst, nullptr, GetDxTexSurface(staging), nullptr);
    dst->Release();
    g_debug_font = CreateDxTexture(final_tex, 256, 256);
  }
  DeleteDxTexture(staging);
}

void FreeDebugFontTexture() {
  DeleteDxTexture(g_debug_font);
  // With the handle null, GetDebugGlyphUV returns 0, 0, and a repeated free does nothing.
  g_debug_font = nullptr;
}

DxTexHandle GetDebugFontTexture() { return g_debug_font; }

void GetDebugGlyphUV(int32_t code, float* u, float* v) {
  int32_t i = code - 32;
  if (!g_debug_font || i < 0 || i > 255) {
    *u = 0;
    *v = 0;
    return;
  }
  *u = g_glyph_u[i];
  *v = g_glyph_v[i];
}

void DrawDebugTextBackground(int32_t x, int32_t y, const char* text, float sx, float sy, uint32_t colour, int32_t priority) {
  if (!text) return;
  // At sx 1 a character is 8 wide but the pen moves 6, so neighbouring cells overlap by 2. Scaled
  // sizes are cut to whole pixels.
  int32_t advance = static_cast<int32_t>(6 * sx), cell = static_cast<int32_t>(8 * sx), line = static_cast<int32_t>(10 * sy);
  int32_t px = x, py = y;
  auto box = [&]() {
    // The width runs to the end of the last cell, not to the pen: three characters at scale 1 give
    // 18 + 8 - 6 = 20, and the last cell spans 12 to 20. A row without characters gets no box.
    if (px > x) DrawColorQuad(nullptr, x - 1, py - 1, px - x + cell - advance, line, 0xa0000000u, 0xa0000000u, 0xa0000000u, 0xa0000000u, priority, 0);
  };
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      box();
      px = x;
      py += line;
      continue;
    }
    float u = 0, v = 0;
    // Without the cast, codes above 127 would turn negative where char is signed and be treated as
    // out of range.
    GetDebugGlyphUV(static_cast<unsigned char>(*p), &u, &v);
    DrawTexQuad(nullptr, g_debug_font, px, py, cell, line, static_cast<int32_t>(u * 256), static_cast<int32_t>(v * 256), 8, 10,
                colour, 0, priority, 0);
    px += advance;
  }
  // The last row has no newline after it to trigger its box.
  box();
}

}  // namespace gfx
