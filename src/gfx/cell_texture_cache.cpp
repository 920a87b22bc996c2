/*
 * Assembles a cell's picture on the CPU from the page pictures of its sheet, makes a device
 * texture of it and keeps that texture in one process-wide list. Mrv6_ResolveCellTexture goes
 * through Mrv6_GetCellTexture, which looks the key up first and builds on a miss.
 * UpdateMrv6TextureCache, run once the frame has rendered, ages the entries and releases the
 * textures parked for that frame. While the cache is disabled, Mrv6_GetCellTexture neither looks
 * up nor stores, and its caller owns the returned texture.
 */
#include "gfx/cell_texture_cache.h"

#include <algorithm>
#include <cstring>

#include "gfx/dx_texture.h"

namespace gfx {

namespace {

struct Cache {
  std::vector<Mrv6TextureEntry> entries;
  bool enabled = false;
  // Running sum of the entries' size fields; AddMrv6Texture and RemoveMrv6Texture keep it in step,
  // and the trim decides by it alone.
  int64_t total = 0;
  bool needs_sort = false;
  bool frozen = false;
  std::vector<gfx::CDxTex**> after_frame;
};
Cache& C() {
  static Cache c;
  return c;
}

bool CellExists(const CBmpCutSheet* s, int32_t cell) {
  if (s == nullptr || cell < 0 || cell >= kSheetCells) return false;
  const int32_t i = s->cell_index[cell];
  if (i < 0 || static_cast<size_t>(i) >= s->cells.size()) return false;
  return s->cells[static_cast<size_t>(i)].first_piece >= 0 &&
         static_cast<size_t>(s->cells[static_cast<size_t>(i)].first_piece) < s->pieces.size();
}

// Trims, never removing the entry at `keep` (the one being returned: the
// trim as first written could delete the texture its caller is about to
// draw when that one texture alone exceeds the target).
void Trim(size_t keep) {
  Cache& c = C();
  if (c.total < kMrv6CacheBudget) return;
  // The oldest entries go first: the pass at 20 takes those of age 20 or more, and each later pass
  // lowers the limit by one. The total is checked before each entry, so trimming stops once enough
  // is freed.
  for (int32_t threshold = 20; threshold >= 0; --threshold) {
    size_t i = 0;
    while (i < c.entries.size()) {
      if (c.total < kMrv6CacheTarget) return;
      if (i != keep && c.entries[i].age >= threshold) {
        RemoveMrv6Texture(i);
        // Removal shifts later entries down, so a protected index above i must follow: keep 7
        // becomes 6 after entry 3 goes. SIZE_MAX protects nothing and stays as it is.
        if (keep != SIZE_MAX && keep > i) --keep;
        continue;  // the entry that moved into place is looked at next
      }
      ++i;
    }
    if (c.total < kMrv6CacheTarget) return;
  }
  // Nothing old enough was left: clear everything but the protected entry.
  for (size_t i = c.entries.size(); i-- > 0;)
    if (i != keep) RemoveMrv6Texture(i);
}

}  // namespace

bool Mrv6_BuildCellImage(const CBmpCutSheet* s, int32_t cell, CellImage* out) {
  if (!CellExists(s, cell)) return false;
  const BmpCutCell& c = s->cells[static_cast<size_t>(s->cell_index[cell])];
  // The right and bottom edges are inclusive: left 10 and right 73 give a width of 64. Reversed
  // edges give zero or less and are refused before the buffer is sized.
  const int32_t w = c.right() - c.left() + 1, h = c.bottom() - c.top() + 1;
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
  const bool indexed = c.bits_per_pixel() == 8 && (c.type() == 0);
  out->width = w;
  out->height = h;
  out->format = indexed ? SheetIndexedFormat() : SheetColourFormat();
  const int32_t tb = SheetBytesPerTexel(out->format);
  out->bytes.assign(static_cast<size_t>(w) * h * tb, 0);
  for (int32_t k = 0; k < c.piece_count; ++k) {
    const size_t pi = static_cast<size_t>(c.first_piece + k);
    if (pi >= s->pieces.size()) break;
    const BmpCutPiece& p = s->pieces[pi];
    int32_t page, px, py, pw, ph;
    s->PieceRect(p, &page, &px, &py, &pw, &ph);
    if (page < 0 || static_cast<size_t>(page) >= s->pages.size()) continue;
    const SheetPageImage& img = s->pages[static_cast<size_t>(page)];
    // The copy below uses one texel size for both sides, so a page with another size would be read
    // at wrong offsets. Its piece is left out and those texels stay zero.
    if (SheetBytesPerTexel(img.format) != tb || img.bytes.empty()) continue;
    // Stored piece positions have 128 and 224 already taken off, so both are added back before the
    // cell's edge is subtracted: file x 130 is stored as 2, and with left 120 it lands in column
    // 10.
    const int32_t dx = p.x - c.left() + 128, dy = p.y - c.top() + 224;
    for (int32_t y = 0; y < ph; ++y) {
      const int32_t ty = dy + y;
      if (ty < 0 || ty >= h) continue;
      for (int32_t x = 0; x < pw; ++x) {
        const int32_t tx = dx + x;
        if (tx < 0 || tx >= w) continue;
        std::memcpy(&out->bytes[(static_cast<size_t>(ty) * w + tx) * tb],
                    &img.bytes[(static_cast<size_t>(py + y) * kSheetPageSide + px + x) * tb], static_cast<size_t>(tb));
      }
    }
  }
  return true;
}

gfx::CDxTex** Mrv6_BuildCellTexture(const CBmpCutSheet* sheet, int32_t cell) {
  CellImage img;
  if (!Mrv6_BuildCellImage(sheet, cell, &img)) return nullptr;
  return SheetMakeTexture(img.format, img.width, img.height, img.bytes.data());
}

gfx::CDxTex** Mrv6_GetCellTexture(const Mrv6CellRequest& r) {
  if (!CellExists(r.sheet, r.cell)) return nullptr;
  Cache& c = C();
  if (c.enabled) {
    if (gfx::CDxTex** t = FindMrv6Texture(r.key)) return t;
  }
  const BmpCutCell& cell = r.sheet->cells[static_cast<size_t>(r.sheet->cell_index[r.cell])];
  CellImage img;
  if (!Mrv6_BuildCellImage(r.sheet, r.cell, &img)) return nullptr;
  gfx::CDxTex** tex = SheetMakeTexture(img.format, img.width, img.height, img.bytes.data());
  if (tex == nullptr) return nullptr;
  if (!c.enabled) return tex;  // the drawer deletes it after queuing
  TrimMrv6TextureCache();
  Mrv6TextureEntry e;
  e.name = cell.name();
  e.key = r.key;
  e.texture = tex;
  e.size = img.width * img.height * (img.format == kFmtA8 || img.format == kFmtA1R5G5B5 ? 1 : 4);
  AddMrv6Texture(e);
  // AddMrv6Texture appends, so the new entry is the last one until the next sort.
  Trim(c.entries.size() - 1);
  return tex;
}

bool Mrv6_ResolveCellTexture(const CBmpCutSheet* sheet, int32_t cell, uint32_t key, Mrv6CellTexture* out) {
  *out = Mrv6CellTexture{};
  const BmpCutCell* c = sheet != nullptr ? sheet->CellAt(cell) : nullptr;
  if (c == nullptr) return false;
  gfx::CDxTex** tex = Mrv6_GetCellTexture({sheet, cell, key});
  if (tex == nullptr) return false;
  // Without the cache the texture lives for this one frame: the list still
  // has to render the quads, so it goes with the frame's cache update.
  if (!C().enabled) Mrv6_ReleaseAfterFrame(tex);
  out->texture = tex;
  // Type 0 alone is not enough: such a cell may have been built as A1R5G5B5, whose texels are
  // colours.
  out->indexed = c->type() == 0 && gfx::GetDxTexFormat(tex) == kFmtA8;
  // The texture is the cell's own picture, texel for texel.
  const float tw = static_cast<float>(gfx::GetDxTexWidth(tex)), th = static_cast<float>(gfx::GetDxTexHeight(tex));
  const float w = static_cast<float>(c->right() - c->left() + 1), h = static_cast<float>(c->bottom() - c->top() + 1);
  // A cell 100 wide in a texture 128 wide gives 0.78125; equal widths give 1.
  out->u1 = tw > 0.0f ? std::min(w / tw, 1.0f) : 1.0f;
  out->v1 = th > 0.0f ? std::min(h / th, 1.0f) : 1.0f;
  return true;
}

gfx::CDxTex** FindMrv6Texture(uint32_t key) {
  for (Mrv6TextureEntry& e : C().entries)
    if (e.key == key) {
      e.age = 0;
      if (e.texture != nullptr) return e.texture;
    }
  return nullptr;
}

void AddMrv6Texture(const Mrv6TextureEntry& entry) {
  Cache& c = C();
  c.entries.push_back(entry);
  c.entries.back().age = 0;
  c.total += entry.size;
  c.needs_sort = true;
}

// The texture is released here, so pointers handed out for this entry must not be used afterwards.
// Later entries move down one place, so a removing loop must look at the same index again.
void RemoveMrv6Texture(size_t index) {
  Cache& c = C();
  if (index >= c.entries.size()) return;
  SheetReleaseTexture(c.entries[index].texture);
  c.total -= c.entries[index].size;
  c.entries.erase(c.entries.begin() + static_cast<long>(index));
}

void TrimMrv6TextureCache() { Trim(SIZE_MAX); }

void Mrv6_ReleaseAfterFrame(gfx::CDxTex** texture) {
  if (texture != nullptr) C().after_frame.push_back(texture);
}

void UpdateMrv6TextureCache() {
  Cache& c = C();
  for (gfx::CDxTex** t : c.after_frame) SheetReleaseTexture(t);
  c.after_frame.clear();
  if (c.needs_sort) {
    // Stable, so entries with equal keys keep their order and FindMrv6Texture still meets the same
    // one first.
    std::stable_sort(c.entries.begin(), c.entries.end(),
                     [](const Mrv6TextureEntry& a, const Mrv6TextureEntry& b) { return a.key < b.key; });
    c.needs_sort = false;
  }
  for (size_t i = 0; i < c.entries.size();) {
    // A lookup puts the age back to 0, so an entry goes at the 300th unfrozen update after its
    // last use.
    if (!c.frozen) c.entries[i].age += 1;
    if (c.entries[i].age >= kMrv6CacheMaxAge) {
      RemoveMrv6Texture(i);
      continue;
    }
    ++i;
  }
}

void ClearMrv6TextureCache() {
  Cache& c = C();
  for (Mrv6TextureEntry& e : c.entries) SheetReleaseTexture(e.texture);
  c.entries.clear();
  c.total = 0;
}

void EnableMrv6TextureCache() {
  Cache& c = C();
  // A repeated call must not reach the clear below, which would drop entries without releasing
  // their textures.
  if (c.enabled) return;
  c.entries.reserve(2048);
  c.entries.clear();
  c.enabled = true;
  c.frozen = false;
}

void SetMrv6TextureCacheFrozen(bool frozen) { C().frozen = frozen; }
bool Mrv6TextureCacheEnabled() { return C().enabled; }
const std::vector<Mrv6TextureEntry>& Mrv6TextureCacheEntries() { return C().entries; }
int64_t Mrv6TextureCacheTotal() { return C().total; }

void ResetMrv6TextureCache() {
  ClearMrv6TextureCache();
  C().enabled = false;
  C().frozen = false;
  C().needs_sort = false;
}

}  // namespace gfx
