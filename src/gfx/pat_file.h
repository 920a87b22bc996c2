// Public header of src/gfx (namespace gfx).
// Image-cut picture files (".pat"): the pictures of a two-dimensional part
// animation. Texture pages, rectangular parts cut out of them, and patterns
// that place up to 80 parts each. `LoadPatFile` reads one file into a
// `CPatData`; `FreePatData` releases it. The part-animation screens, the
// character-data sets and the character part drawer read these records.
//
// The reader bounds every count, index and length by the file image: a
// chunk or table index outside the fixed tables is skipped with its
// payload, and a file that ends before "_END" is refused with a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {
struct CDxTex;
}

namespace gfx {

inline constexpr int32_t kPatPartSlots = 2000;
inline constexpr int32_t kPatPlacementSlots = 80;
inline constexpr int32_t kPatInitialPatterns = 4000;

struct PatPlacement {
  int32_t part_slot = -1;
  int32_t priority = 0;
  int32_t x = 0, y = 0;
  int32_t prpa = 0;
  float scale_x = 1.0f, scale_y = 1.0f;
  int32_t pra3 = 0;
  float rot_x = 0.0f, rot_y = 0.0f, rot_z = 0.0f;  // turns
  uint32_t colour = 0xFFFFFFFFu;
  uint32_t add_colour = 0;
  uint8_t mirror = 0;  // bit 0 horizontal, bit 1 vertical
  uint8_t blend = 0;   // 0 alpha, 1 additive, 2 subtractive, 3 blur hook
  uint8_t filter = 0;  // 0 point, 1 linear
  int32_t pivot_x = 0, pivot_y = 0;
};

struct PatPattern {
  char name[32] = {};
  PatPlacement* placements[kPatPlacementSlots] = {};
  int32_t order_count = -1;  // filled by the part drawer on first use
  uint8_t order[kPatPlacementSlots] = {};
  ~PatPattern();
};

struct PatPart {
  char name[32] = {};
  int32_t page = 0;
  uint32_t attribute = 0;
  int32_t u = 0, v = 0, w = 0, h = 0;
  int32_t centre_x = 0, centre_y = 0;
  uint8_t palette = 0;
  int32_t ppjp[2] = {0, 0};
  int32_t draw_w = 0, draw_h = 0;
};

struct PatPage {
  char name[32] = {};  // lower-cased
  uint32_t attribute = 0;
  gfx::CDxTex** texture = nullptr;
  // The page picture as the file gave it, kept until the page is uploaded:
  // raw A8R8G8B8 rows ("PGTX") or an image file ("PGT2", already unpacked).
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> image_file;
};

struct PatRectSet {
  int32_t values[16] = {};
};

struct CPatData {
  std::vector<PatPattern*> patterns;
  int32_t part_slots[kPatPartSlots];
  int32_t slot_rect_sets[kPatPartSlots];
  std::vector<PatPart*> parts;
  std::vector<PatRectSet*> rect_sets;
  std::vector<std::string> rect_set_names;  // 32-byte names
  std::vector<PatPage*> pages;

  CPatData();
  ~CPatData();
  CPatData(const CPatData&) = delete;
  CPatData& operator=(const CPatData&) = delete;
  // The part shown by a part slot, or null.
  const PatPart* PartAtSlot(int32_t slot) const;
  const PatPage* PageAt(int32_t index) const;
  const PatRectSet* RectSetAtSlot(int32_t slot) const;
  // Appends the set a file without rect sets gets: every slot of such a
  // file shows its part as an image.
  void AddDefaultRectSet();
};

// Reads a whole file image; null (with a message on stderr) when the image
// is not a picture file or ends before "_END". Pages keep their pictures and
// get no texture; LoadPatFile uploads them.
CPatData* ParsePatImage(const uint8_t* data, size_t size);
// The extension of `path` becomes ".pat"; reads through the game-file layer
// and uploads the pages as managed textures (none without a device).
CPatData* LoadPatFile(const char* path);
void FreePatData(CPatData* data);


// Run-length unpacking of a packed page image. True and the unpacked bytes
// when `data` carries the packed header (FF 0B hlen version<=4 .. size@12);
// false when it does not (the bytes are an ordinary image file) or the
// stream is cut short.
bool IsPackedPageImage(const uint8_t* data, size_t size);
bool UnpackRunLength(const uint8_t* data, size_t size, std::vector<uint8_t>* out);

// Lower-cases a name, leaving Shift-JIS double-byte characters as they are.
void PatLowerName(const char* in, size_t n, char* out);

}  // namespace gfx
