/*
 * Keeps a locked list of heap-allocated clones and walks it before and after a device reset.
 * OnLost releases device objects but leaves the wrapper, record or effect holder in place, and
 * OnReset fills that same place again, so the calls must come in that order. Texture elements
 * carry their pixels between the two calls themselves, while surface elements hand the work to the
 * record functions of the texture code. The list does not own the targets it points at, so a
 * target has to be removed before it is freed.
 */
#include "gfx/dx_lost_res.h"

#include <algorithm>

#include "gfx/dx_device.h"
#include "gfx/dx_texture.h"
#include "platform/gl_effect.h"

namespace gfx {

bool DxLostResEle_D3DTEX_ST::NeedsRestore() const {
  auto handle = static_cast<DxTexHandle>(target_);
  // The description outlives a dropped texture, so an element can still be
  // found for removal while the device is lost.
  return handle && *handle && (*handle)->desc.pool == vrk::kPoolDefault;
}

void DxLostResEle_D3DTEX_ST::OnLost() {
  auto handle = static_cast<DxTexHandle>(target_);
  if (!handle || !*handle) return;
  CDxTex* t = *handle;
  // Ends a pending lock while the texture still exists, since Unlock calls into it.
  t->Unlock();
  saved_.clear();
  vrk::Device* d = GetD3DDevice();
  // A failed read leaves saved_ empty, which OnReset takes as no pixels to write back.
  if (d && t->surface && !d->ReadSurface(t->surface, &saved_)) saved_.clear();
  if (t->surface) t->surface->Release();
  t->surface = nullptr;
  if (t->texture) t->texture->Release();
  t->texture = nullptr;
}

void DxLostResEle_D3DTEX_ST::OnReset() {
  auto handle = static_cast<DxTexHandle>(target_);
  if (!handle || !*handle) return;
  CDxTex* t = *handle;
  // A texture still in place was not dropped by OnLost, so it is kept as it is.
  if (t->texture) return;
  vrk::GpuTexture* tex = CreateD3DTexture(static_cast<uint32_t>(t->width), static_cast<uint32_t>(t->height),
                                          vrk::kUsageRenderTarget, t->desc.format, vrk::kPoolDefault);
  if (!tex) return;  // stays registered; the next reset tries again
  t->Attach(t->width, t->height, tex);
  vrk::Device* d = GetD3DDevice();
  if (d && !saved_.empty()) d->WriteRenderTarget(tex, saved_);
  saved_.clear();
}

bool DxLostResEle_d3dSurface::NeedsRestore() const {
  auto r = static_cast<DxSurfaceRecord*>(target_);
  return r && (r->kind == 1 || r->kind == 2);
}

void DxLostResEle_d3dSurface::OnLost() {
  auto r = static_cast<DxSurfaceRecord*>(target_);
  if (r) ReleaseDxSurface(r);
}

void DxLostResEle_d3dSurface::OnReset() {
  auto r = static_cast<DxSurfaceRecord*>(target_);
  if (r) RestoreDxSurface(r);
}

void DxLostResEle_CFbxExpShaderEffect::OnLost() {
  auto holder = static_cast<vrk::GpuEffect**>(target_);
  if (holder && *holder) (*holder)->OnLostDevice();
}

void DxLostResEle_CFbxExpShaderEffect::OnReset() {
  auto holder = static_cast<vrk::GpuEffect**>(target_);
  if (holder && *holder) (*holder)->OnResetDevice();
}

void CDxLostResManager::Add(const DxLostRes_Element& element) {
  if (!element.NeedsRestore()) return;
  DxLostRes_Element* copy = element.Clone();
  if (!copy) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  elements_.push_back(copy);
}

void CDxLostResManager::Remove(const DxLostRes_Element& element) {
  // The probe reads its target here, so a texture's wrapper must still exist and a surface record
  // must still hold its kind when Remove is called.
  if (!element.NeedsRestore()) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Matches are moved to the tail intact, so they can be deleted there, and the rest keep their
  // registration order. An element added twice is removed in full.
  auto keep = std::stable_partition(elements_.begin(), elements_.end(),
                                    [&](DxLostRes_Element* e) { return !e->IsSame(element); });
  for (auto it = keep; it != elements_.end(); ++it) delete *it;
  elements_.erase(keep, elements_.end());
}

void CDxLostResManager::OnLostAll() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto* e : elements_) e->OnLost();
}

void CDxLostResManager::OnResetAll() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto* e : elements_) e->OnReset();
}

void CDxLostResManager::Clear() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto* e : elements_) delete e;
  elements_.clear();
  elements_.shrink_to_fit();
}

size_t CDxLostResManager::Count() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return elements_.size();
}

CDxLostResManager& GetDxLostResManager() {
  static CDxLostResManager manager;
  return manager;
}

}  // namespace gfx
