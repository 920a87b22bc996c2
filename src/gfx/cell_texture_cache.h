// Public header of src/gfx (namespace gfx).
// Character cell textures and their cache. A cell of an image-cut sheet is
// assembled from its pieces into a texture of its own size and kept in a
// process-wide cache keyed by owner and cell, so that the same picture drawn
// in the next frames is not rebuilt. Entries go after 300 game frames
// without use; the total stays under a 32 MiB budget (trimmed to 80 %).
// Start-up enables the cache; the frame ages it once per game frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/bmp_cut_sheet.h"

namespace gfx {

struct Mrv6CellRequest {
  const CBmpCutSheet* sheet = nullptr;
  int32_t cell = 0;
  uint32_t key = 0;  // owner prefix | cell number
};

struct Mrv6TextureEntry {
  std::string name;
  uint32_t key = 0;
  gfx::CDxTex** texture = nullptr;
  int32_t age = 0;
  int32_t size = 0;
};

inline constexpr int64_t kMrv6CacheBudget = 33554432;  // 32 MiB
inline constexpr int64_t kMrv6CacheTarget = 26843546;  // 80 % of it
inline constexpr int32_t kMrv6CacheMaxAge = 300;

// A cell assembled on the CPU from its page pictures: width x height texels
// of `format` (the sheet's indexed or colour page format).
struct CellImage {
  int32_t width = 0, height = 0;
  uint32_t format = 0;
  std::vector<uint8_t> bytes;
};
// False when the cell does not exist or its sheet has no page pictures.
bool Mrv6_BuildCellImage(const CBmpCutSheet* sheet, int32_t cell, CellImage* out);
gfx::CDxTex** Mrv6_BuildCellTexture(const CBmpCutSheet* sheet, int32_t cell);
gfx::CDxTex** Mrv6_GetCellTexture(const Mrv6CellRequest& request);

// A sheet cell as the drawers take it: its texture (the cache's, under
// `key`: owner prefix | cell), the part of the texture the cell covers as
// fractions, and whether its texels are palette indices. False, and no
// texture, when the sheet has no such cell or its picture cannot be made.
// A texture made while the cache is off goes after the frame that drew it.
struct Mrv6CellTexture {
  gfx::CDxTex** texture = nullptr;
  bool indexed = false;
  float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
};
bool Mrv6_ResolveCellTexture(const CBmpCutSheet* sheet, int32_t cell, uint32_t key, Mrv6CellTexture* out);

gfx::CDxTex** FindMrv6Texture(uint32_t key);
void AddMrv6Texture(const Mrv6TextureEntry& entry);
void RemoveMrv6Texture(size_t index);
void TrimMrv6TextureCache();
void UpdateMrv6TextureCache();
void ClearMrv6TextureCache();
void EnableMrv6TextureCache();
void SetMrv6TextureCacheFrozen(bool frozen);
// Read-only views for the drawer and the tests.
bool Mrv6TextureCacheEnabled();
const std::vector<Mrv6TextureEntry>& Mrv6TextureCacheEntries();
int64_t Mrv6TextureCacheTotal();
// A texture built while the cache is disabled, released by the next
// UpdateMrv6TextureCache (after the frame that drew it rendered).
void Mrv6_ReleaseAfterFrame(gfx::CDxTex** texture);
// Back to the start-up state (disabled, empty): for tests and shutdown.
void ResetMrv6TextureCache();

}  // namespace gfx
