/*
 * Loads pictures that stand inside text from numbered page textures and finds the texture and
 * pixel position of one by its number and a wanted size. Load fills the entries, FindEntry picks
 * one by size, GetEntryCell does the grid arithmetic and GetCell joins the two. The set is a
 * function-level static; the installed pointer to it stays null until InstallFontExImageSet runs.
 */
#include "gfx/font_ex_image.h"

#include <cstdio>
#include <cstdlib>

namespace gfx {

namespace {
CFontExImageSet* g_installed = nullptr;
}

void CFontExImageSet::Destroy(Entry* e) {
  for (DxTexHandle& t : e->pages) {
    DeleteDxTexture(t);
    t = nullptr;
  }
  e->pages.clear();
}

void CFontExImageSet::Release() {
  for (Entry& e : entries_) Destroy(&e);
  entries_.clear();
}

// All or nothing: the old entries go first, and one page that fails to load, or a cell larger than
// the first page, empties the set again. A count of 0 just clears it and succeeds.
bool CFontExImageSet::Load(const FontExImageLoadRecord* records, int32_t count) {
  Release();
  if (!records || count <= 0) return count == 0;
  entries_.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const FontExImageLoadRecord& r = records[i];
    Entry& e = entries_[static_cast<size_t>(i)];
    e.cell_size = r.cell_size;
    bool ok = r.page_count > 0 && r.cell_size > 0;
    for (int32_t j = 0; ok && j < r.page_count; ++j) {
      char name[300];
      std::snprintf(name, sizeof name, "%.259s_%03d", r.base_name, j);
      DxTexHandle t = LoadTextureFromFile(name);
      if (!t) ok = false;
      e.pages.push_back(t);
    }
    if (ok) {
      // Only the first page is measured, so the other pages of an entry have to share its grid.
      e.columns = GetDxTexWidth(e.pages[0]) / r.cell_size;
      e.rows = GetDxTexHeight(e.pages[0]) / r.cell_size;
      ok = e.columns > 0 && e.rows > 0;
    }
    if (!ok) {
      std::fprintf(stderr, "glyph images: cannot load \"%.259s\"\n", r.base_name);
      Release();
      return false;
    }
  }
  return true;
}

int32_t CFontExImageSet::FindEntry(int32_t wanted) const {
  int32_t best = -1, best_diff = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    int32_t size = entries_[i].cell_size;
    if (size == wanted) continue;
    int32_t d = std::abs(size - wanted);
    // On equal distance the later entry wins: for a wanted 24, sizes 20 then 28 give 28.
    if (best < 0 || d <= best_diff) {
      best = static_cast<int32_t>(i);
      best_diff = d;
    }
  }
  return best < 0 ? 0 : best;
}

DxTexHandle CFontExImageSet::GetEntryCell(int32_t entry, int32_t n, int32_t* u, int32_t* v) const {
  if (entry < 0 || entry >= EntryCount() || n < 0) return nullptr;
  const Entry& e = entries_[static_cast<size_t>(entry)];
  // With 8 columns, 4 rows and 32-pixel cells, n = 45 falls on page 1 as cell 13: column 5, row 1,
  // so u = 160 and v = 32.
  int32_t per_page = e.columns * e.rows;
  if (e.pages.empty() || per_page <= 0) return nullptr;
  int32_t page = n / per_page;
  if (page >= static_cast<int32_t>(e.pages.size())) return nullptr;
  DxTexHandle t = e.pages[static_cast<size_t>(page)];
  if (!t) return nullptr;
  int32_t i = n % per_page;
  if (u) *u = (i % e.columns) * e.cell_size;
  if (v) *v = (i / e.columns) * e.cell_size;
  return t;
}

// The outputs are written on failure too, as zeros, while GetEntryCell leaves them untouched.
DxTexHandle CFontExImageSet::GetCell(int32_t n, int32_t wanted, int32_t* u, int32_t* v, int32_t* w,
                                     int32_t* h) const {
  int32_t uu = 0, vv = 0;
  DxTexHandle t = entries_.empty() ? nullptr : GetEntryCell(FindEntry(wanted), n, &uu, &vv);
  int32_t size = t ? entries_[static_cast<size_t>(FindEntry(wanted))].cell_size : 0;
  if (!t) uu = vv = 0;
  if (u) *u = uu;
  if (v) *v = vv;
  if (w) *w = size;
  if (h) *h = size;
  return t;
}

CFontExImageSet& GetFontExImageSetInstance() {
  static CFontExImageSet set;
  return set;
}

void InstallFontExImageSet() { g_installed = &GetFontExImageSetInstance(); }
void UninstallFontExImageSet() { g_installed = nullptr; }
CFontExImageSet* GetFontExImageSet() { return g_installed; }

}  // namespace gfx
