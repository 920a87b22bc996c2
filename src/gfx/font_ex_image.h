// Public header of src/gfx (namespace gfx).
// Small pictures in the flow of text (button marks, symbols no font has):
// one process-wide set of entries, each the same pictures at one cell size,
// as numbered page textures cut into a grid of square cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"

namespace gfx {

struct FontExImageLoadRecord {
  int32_t cell_size = 0;
  char base_name[260] = {};
  int32_t page_count = 0;
};

class CFontExImageSet {
 public:
  struct Entry {
    std::vector<DxTexHandle> pages;
    int32_t cell_size = 0;
    int32_t columns = 0;
    int32_t rows = 0;
  };

  virtual ~CFontExImageSet() { Release(); }
  bool Load(const FontExImageLoadRecord* records, int32_t count);
  void Release();
  DxTexHandle GetCell(int32_t n, int32_t wanted, int32_t* u, int32_t* v, int32_t* w, int32_t* h) const;
  int32_t FindEntry(int32_t wanted) const;
  DxTexHandle GetEntryCell(int32_t entry, int32_t n, int32_t* u, int32_t* v) const;
  int32_t EntryCount() const { return static_cast<int32_t>(entries_.size()); }
  const Entry& GetEntry(int32_t i) const { return entries_[static_cast<size_t>(i)]; }
  // Entries made by hand (tests, tools): pages are taken over.
  void AddEntry(Entry e) { entries_.push_back(std::move(e)); }

 private:
  static void Destroy(Entry* e);
  std::vector<Entry> entries_;
};

CFontExImageSet& GetFontExImageSetInstance();
// Makes the process-wide pointer refer to the one set.
void InstallFontExImageSet();
void UninstallFontExImageSet();
CFontExImageSet* GetFontExImageSet();

}  // namespace gfx
