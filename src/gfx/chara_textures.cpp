/*
 * Makes textures from raw pixel rows, from image files held in memory and from named files, and
 * plugs these makers into the sheet, page and model code as function pointers. Installing and
 * removing go through the same four setters, so a slot added to one must be added to the other.
 */
#include "gfx/chara_textures.h"

#include <cstring>

#include "gfx/bmp_cut_sheet.h"
#include "gfx/dx_texture.h"
#include "gfx/fbx_model.h"
#include "gfx/pat_file.h"

namespace gfx {

namespace {

gfx::CDxTex** MakeTexture(uint32_t format, int32_t w, int32_t h, const uint8_t* bytes) {
  const int32_t tb = SheetBytesPerTexel(format);
  if (w <= 0 || h <= 0 || tb == 0) return nullptr;
  gfx::DxTexHandle t = gfx::CreateManagedTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), format);
  if (t == nullptr) return nullptr;
  auto* bits = static_cast<uint8_t*>(gfx::LockDxTex(t));
  const int32_t pitch = gfx::GetDxTexPitch(t);
  // Rows are copied one by one because the texture's pitch may be larger than the packed source
  // row: 3 texels of 4 bytes take 12 bytes in the source, while the texture may step 16.
  if (bits != nullptr && pitch >= w * tb) {
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(bits + static_cast<size_t>(y) * pitch, bytes + static_cast<size_t>(y) * w * tb,
                  static_cast<size_t>(w) * tb);
  }
  gfx::UnlockDxTex(t);
  return t;
}

void Release(gfx::CDxTex** t) { gfx::DeleteDxTexture(t); }

gfx::CDxTex** UploadPage(PatPage* page) {
  // Decoded pixels win over the image file.
  if (!page->pixels.empty())
    return MakeTexture(kFmtA8R8G8B8, static_cast<int32_t>(page->width), static_cast<int32_t>(page->height),
                       reinterpret_cast<const uint8_t*>(page->pixels.data()));
  if (!page->image_file.empty()) return gfx::CreateTextureFromMemory(page->image_file.data(), page->image_file.size());
  return nullptr;
}

gfx::CDxTex** LoadModelTexture(const char* base) { return gfx::LoadTextureFromFile(base); }

}  // namespace

void InstallCharaTextureSeams() {
  SetSheetTextureSeam(MakeTexture, Release);
  SetPatPageUploader(UploadPage);
  SetPatPageReleaser(Release);
  SetFbxTextureSeam(LoadModelTexture, Release);
}

void RemoveCharaTextureSeams() {
  SetSheetTextureSeam(nullptr, nullptr);
  SetPatPageUploader(nullptr);
  SetPatPageReleaser(nullptr);
  SetFbxTextureSeam(nullptr, nullptr);
}

}  // namespace gfx
