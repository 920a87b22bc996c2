/*
 * Turns a tagged binary picture file into a CPatData. LoadPatFile settles the path, reads the
 * bytes and uploads textures once ParsePatImage has succeeded. ParsePatImage checks the header and
 * hands chunks to the readers, which share one ByteCursor and the CPatData being built. The
 * readers for patterns, parts and pages fill an object of their own and attach it only after its
 * closing tag. A chunk with a bad index is dropped and reading goes on, while a failed cursor ends
 * the loops and the half-built CPatData is deleted.
 */
#include "gfx/pat_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "chardata/chardata_bytes.h"
#include "core/file_buffer.h"
#include "core/game_file.h"
#include "gfx/bmp_cut_sheet.h"
#include "gfx/dx_texture.h"

using namespace core;

namespace gfx {

using chardata::ByteCursor;
using chardata::Tag;

namespace {

// Page pictures larger than this are refused: no stage or character needs
// more, and it keeps a hostile header from asking for gigabytes.
constexpr uint32_t kMaxPageSide = 8192;

// A page's texture from its unpacked pixels or its image file; null without
// a device or a picture.
gfx::CDxTex** UploadPage(const PatPage& page) {
  // PGTX and PGT2 clear each other's data, so a page holds one picture at most, the last one read.
  if (!page.pixels.empty())
    return SheetMakeTexture(kFmtA8R8G8B8, static_cast<int32_t>(page.width), static_cast<int32_t>(page.height),
                            reinterpret_cast<const uint8_t*>(page.pixels.data()));
  if (!page.image_file.empty()) return gfx::CreateTextureFromMemory(page.image_file.data(), page.image_file.size());
  return nullptr;
}

void ReleasePage(PatPage* page) {
  if (page == nullptr) return;
  // PatPage keeps its texture as a bare pointer, so once uploaded a page must go through here; a
  // plain delete would leave the texture behind.
  gfx::DeleteDxTexture(page->texture);
  delete page;
}

void ReadName32(ByteCursor& c, char out[32]) {
  c.Bytes(out, 32);
  // A name that fills the whole field has no terminator, so its last byte is given up for one.
  out[31] = 0;
}

// "PANA"/"PPNA": a length byte and that many bytes; 32 or more is refused
// (the bytes are skipped and the name stays as it was).
void ReadShortName(ByteCursor& c, char out[32]) {
  uint8_t len = c.U8();
  if (len >= 32) {
    c.Skip(len);
    return;
  }
  // Going through a zeroed buffer clears the tail of a longer earlier name: "XY" over "ABCDEF"
  // leaves "XY" and zeros.
  char tmp[32] = {};
  c.Bytes(tmp, len);
  std::memcpy(out, tmp, 32);
}

// The pattern stays private to this function until P_ED is seen, then replaces whatever held its
// index. An unknown tag takes only its own four bytes; the next four are then read as a tag.
void ReadPattern(ByteCursor& c, CPatData* d) {
  int32_t index = c.I32();
  auto* pat = new PatPattern();
  bool closed = false;
  while (!c.failed() && !closed) {
    uint32_t tag = c.U32();
    if (c.failed()) break;
    if (tag == Tag("P_ED")) {
      closed = true;
    } else if (tag == Tag("PANM")) {
      ReadName32(c, pat->name);
    } else if (tag == Tag("PANA")) {
      ReadShortName(c, pat->name);
    } else if (tag == Tag("PRST")) {
      int32_t slot = c.I32();
      PatPlacement scratch;
      PatPlacement* pl = &scratch;
      // A slot outside the table still has its fields read, into the scratch placement, so that
      // the cursor ends up behind PRED. A slot given twice keeps the later placement.
      if (slot >= 0 && slot < kPatPlacementSlots) {
        delete pat->placements[slot];
        pat->placements[slot] = new PatPlacement();
        pl = pat->placements[slot];
      }
      while (!c.failed()) {
        uint32_t t = c.U32();
        if (t == Tag("PRED")) break;
        if (t == Tag("PRID")) pl->part_slot = c.I32();
        else if (t == Tag("PRPR")) pl->priority = c.I32();
        else if (t == Tag("PRXY")) { pl->x = c.I32(); pl->y = c.I32(); }
        else if (t == Tag("PRPA")) pl->prpa = c.I32();
        else if (t == Tag("PRZM")) { pl->scale_x = c.F32(); pl->scale_y = c.F32(); }
        else if (t == Tag("PRA3")) { pl->pra3 = c.I32(); pl->rot_x = c.F32(); pl->rot_y = c.F32(); pl->rot_z = c.F32(); }
        else if (t == Tag("PRAN")) pl->rot_z = c.F32();
        else if (t == Tag("PRCL")) pl->colour = c.U32();
        else if (t == Tag("PRSP")) pl->add_colour = c.U32();
        else if (t == Tag("PRRV")) pl->mirror = c.U8();
        else if (t == Tag("PRAL")) pl->blend = c.U8();
        else if (t == Tag("PRFL")) pl->filter = c.U8();
        else if (t == Tag("PRAS")) { pl->pivot_x = c.I32(); pl->pivot_y = c.I32(); }
      }
    }
  }
  if (!closed || index < 0 || index > 0xFFFFF) {
    // Cut short, or an index no file could mean: the pattern is dropped.
    delete pat;
    return;
  }
  size_t i = static_cast<size_t>(index);
  // Gaps are filled with null: index 5000 on a table of 4000 makes 5001 entries, and 4000 to 4999
  // stay null until a pattern claims them.
  if (i >= d->patterns.size()) d->patterns.resize(i + 1, nullptr);
  delete d->patterns[i];
  d->patterns[i] = pat;
}

void ReadPart(ByteCursor& c, CPatData* d) {
  int32_t slot = c.I32();
  const bool slot_ok = slot >= 0 && slot < kPatPartSlots;
  // The slot's former part goes before the new one is read, so a new part that is then refused
  // leaves the slot empty rather than showing the old one.
  if (slot_ok && d->part_slots[slot] >= 0) {
    size_t old = static_cast<size_t>(d->part_slots[slot]);
    if (old < d->parts.size()) {
      delete d->parts[old];
      d->parts[old] = nullptr;
    }
    d->part_slots[slot] = -1;
    d->slot_rect_sets[slot] = 0;
  }
  // Held by value and copied to the heap only on success, so the early return has nothing to free.
  PatPart part;
  bool closed = false;
  while (!c.failed()) {
    uint32_t t = c.U32();
    if (c.failed()) break;
    if (t == Tag("PPED")) {
      closed = true;
      break;
    }
    // PPTE and PPTX both set the attribute and the later one wins. PPTX copies its value to two
    // places: 2 becomes 0x02000200.
    if (t == Tag("PPNM")) ReadName32(c, part.name);
    else if (t == Tag("PPNA")) ReadShortName(c, part.name);
    else if (t == Tag("PPTP")) part.page = c.I32();
    else if (t == Tag("PPTE")) part.attribute = c.U32();
    else if (t == Tag("PPTX")) { uint32_t v = c.U32(); part.attribute = v << 24 | v << 8; }
    else if (t == Tag("PPUV")) { part.u = c.I32(); part.v = c.I32(); part.w = c.I32(); part.h = c.I32(); }
    else if (t == Tag("PPCC")) { part.centre_x = c.I32(); part.centre_y = c.I32(); }
    else if (t == Tag("PPPA")) part.palette = static_cast<uint8_t>(c.I32());
    else if (t == Tag("PPJP")) { part.ppjp[0] = c.I32(); part.ppjp[1] = c.I32(); }
    else if (t == Tag("PPSS")) { part.draw_w = c.I32(); part.draw_h = c.I32(); }
    else if (t == Tag("PPPP")) {
      // Read even for a bad slot, to keep the cursor in step. The number is stored as it comes;
      // RectSetAtSlot checks it against the table on lookup.
      int32_t v = c.I32();
      if (slot_ok) d->slot_rect_sets[slot] = v;
    }
  }
  if (!closed || !slot_ok || part.w == 0 || part.h == 0) return;
  // Slots hold indexes into parts, so parts must not move: a new one fills the first hole, as
  // index 1 in {A, null, C}, or goes to the end. The index is worked out before push_back, which
  // invalidates the iterator.
  auto free_it = std::find(d->parts.begin(), d->parts.end(), nullptr);
  size_t at = static_cast<size_t>(free_it - d->parts.begin());
  if (free_it == d->parts.end()) d->parts.push_back(nullptr);
  d->parts[at] = new PatPart(part);
  d->part_slots[slot] = static_cast<int32_t>(at);
}

void ReadPage(ByteCursor& c, CPatData* d) {
  int32_t index = c.I32();
  auto* page = new PatPage();
  bool closed = false;
  while (!c.failed()) {
    uint32_t t = c.U32();
    if (c.failed()) break;
    if (t == Tag("PGED")) {
      closed = true;
      break;
    }
    if (t == Tag("PGNM")) {
      char raw[32];
      ReadName32(c, raw);
      // The terminator lies within the 32 bytes, so it is copied along with the name.
      PatLowerName(raw, 32, page->name);
    } else if (t == Tag("PGTE")) {
      page->attribute = c.U32();
    } else if (t == Tag("PGTP")) {
      uint32_t v = c.U32();
      // The value goes into both halves: 3 becomes 0x00030003.
      page->attribute = v << 16 | v;
    } else if (t == Tag("PGTX")) {
      uint32_t w = c.U32(), h = c.U32(), bpp = c.U32();
      uint64_t row = static_cast<uint64_t>(bpp / 8) * w;
      // The side limits are tested before row * h is formed: with both sides at most 8192 the
      // product stays below 2^56 and cannot wrap in 64 bits.
      if (c.failed() || w > kMaxPageSide || h > kMaxPageSide || !c.Has(row * h)) {
        c.Fail();
        break;
      }
      page->width = w;
      page->height = h;
      page->image_file.clear();
      page->pixels.assign(static_cast<size_t>(w) * h, 0);
      // Each file row goes to the start of the texture row, as it stands.
      const size_t keep = std::min<uint64_t>(row, uint64_t{w} * 4);
      // Bytes are not widened per pixel. With w = 2 and 24 bits, a row has 6 bytes: the first
      // pixel takes bytes 0 to 3, the second takes 4 and 5 and two zeros.
      std::vector<uint8_t> line(static_cast<size_t>(w) * 4);
      for (uint32_t y = 0; y < h; ++y) {
        std::fill(line.begin(), line.end(), 0);
        // A zero-width page has no row to copy (and no buffer to copy to).
        if (keep > 0) std::memcpy(line.data(), c.here(), keep);
        for (uint32_t x = 0; x < w; ++x) {
          const uint8_t* b = &line[static_cast<size_t>(x) * 4];
          // Byte 0 lands in the low bits whatever the host's byte order: 11 22 33 44 gives
          // 0x44332211.
          page->pixels[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                                         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        }
        // Moves by the full file row, not by what was kept, so the surplus of rows wider than 4
        // bytes a pixel is passed over.
        c.Skip(static_cast<size_t>(row));
      }
    } else if (t == Tag("PGT2")) {
      uint32_t size = c.U32(), w = c.U32(), h = c.U32();
      c.Skip(12);
      if (c.failed() || !c.Has(size)) {
        c.Fail();
        break;
      }
      const uint8_t* bytes = c.here();
      // UploadPage prefers raw pixels, so any left from an earlier PGTX would hide this image.
      page->pixels.clear();
      page->width = w;
      page->height = h;
      if (IsPackedPageImage(bytes, size)) {
        // A stream that does not unpack costs the page its picture only; the page itself is kept
        // with its name and attribute.
        if (!UnpackRunLength(bytes, size, &page->image_file)) page->image_file.clear();
      } else {
        page->image_file.assign(bytes, bytes + size);
      }
      c.Skip(size);
    }
  }
  if (!closed || index < 0 || index > 0xFFFF) {
    delete page;
    return;
  }
  size_t i = static_cast<size_t>(index);
  if (i >= d->pages.size()) d->pages.resize(i + 1, nullptr);
  // A later page with the same index replaces the earlier one.
  ReleasePage(d->pages[i]);
  d->pages[i] = page;
}

void ReadRectSets(ByteCursor& c, CPatData* d) {
  int32_t count = c.I32();
  int32_t n = c.I32();
  // Each set takes n values of 4 bytes and a 32-byte name: a count the file
  // cannot hold is refused before anything is allocated. Sets of no values
  // still count 4 bytes each, or a file of a few bytes could ask for two
  // billion of them.
  const uint64_t set_bytes = (n > 0 ? static_cast<uint64_t>(n) : 1) * 4;
  // Both factors are below 2^31 before the times 4, so the product stays just under 2^64 and the
  // comparison cannot be fooled by wrapping.
  if (c.failed() || count < 0 || n < 0 || static_cast<uint64_t>(count) * set_bytes > c.left()) {
    c.Fail();
    return;
  }
  // A second VEST block replaces the first instead of adding to it. Sets and names are resized
  // together because they share their index.
  for (PatRectSet* r : d->rect_sets) delete r;
  d->rect_sets.assign(static_cast<size_t>(count), nullptr);
  d->rect_set_names.assign(static_cast<size_t>(count), std::string());
  for (int32_t i = 0; i < count; ++i) {
    auto* set = new PatRectSet();
    for (int32_t k = 0; k < n; ++k) {
      int32_t v = c.I32();
      // Values past the sixteenth are read and dropped to keep the cursor in step; with fewer than
      // sixteen the rest stay 0.
      if (k < 16) set->values[k] = v;
    }
    d->rect_sets[static_cast<size_t>(i)] = set;
  }
  if (c.U32() == Tag("VNST")) {
    for (int32_t i = 0; i < count; ++i) d->rect_set_names[static_cast<size_t>(i)] = c.Text(32);
  }
  c.U32();  // the closing tag, whatever it says
}

}  // namespace

// The pattern owns its placements; empty slots are null, which delete accepts.
PatPattern::~PatPattern() {
  for (PatPlacement* p : placements) delete p;
}

CPatData::CPatData() : patterns(kPatInitialPatterns, nullptr) {
  // -1 marks an empty part slot. Rect sets start at 0 instead, so a slot without a PPPP value uses
  // the first set.
  std::fill(std::begin(part_slots), std::end(part_slots), -1);
  std::fill(std::begin(slot_rect_sets), std::end(slot_rect_sets), 0);
}

CPatData::~CPatData() {
  for (PatPattern* p : patterns) delete p;
  for (PatPart* p : parts) delete p;
  for (PatRectSet* r : rect_sets) delete r;
  for (PatPage* p : pages) ReleasePage(p);
}

// Looks up in two steps, slot to index and index to part, and checks both ranges.
const PatPart* CPatData::PartAtSlot(int32_t slot) const {
  if (slot < 0 || slot >= kPatPartSlots) return nullptr;
  int32_t i = part_slots[slot];
  if (i < 0 || static_cast<size_t>(i) >= parts.size()) return nullptr;
  return parts[static_cast<size_t>(i)];
}

// Null means either an index out of range or a gap between pages, so callers have to test the
// result.
const PatPage* CPatData::PageAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= pages.size()) return nullptr;
  return pages[static_cast<size_t>(index)];
}

void CPatData::AddDefaultRectSet() {
  auto* set = new PatRectSet();
  set->values[0] = 1;
  rect_sets.push_back(set);
  rect_set_names.push_back("DefaultRect");
}

const PatRectSet* CPatData::RectSetAtSlot(int32_t slot) const {
  if (slot < 0 || slot >= kPatPartSlots) return nullptr;
  int32_t i = slot_rect_sets[slot];
  if (i < 0 || static_cast<size_t>(i) >= rect_sets.size()) return nullptr;
  return rect_sets[static_cast<size_t>(i)];
}

// Writes exactly n bytes and adds no terminator. The second byte of a Shift-JIS pair can look like
// an ASCII capital: lower-casing it would turn 83 41 into 83 61, another character.
void PatLowerName(const char* in, size_t n, char* out) {
  size_t i = 0;
  while (i < n) {
    // Unsigned, because plain char may be negative, which would miss the ranges below and is
    // undefined for tolower.
    const uint8_t b = static_cast<uint8_t>(in[i]);
    // A lead byte in the last position has no partner; the i + 1 < n test sends it down the
    // single-byte path instead of reading past the end.
    if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE)) && i + 1 < n) {
      out[i] = in[i];
      out[i + 1] = in[i + 1];
      i += 2;
    } else {
      out[i] = static_cast<char>(std::tolower(b));
      ++i;
    }
  }
}

bool IsPackedPageImage(const uint8_t* data, size_t size) {
  // Size is tested first to keep the reads inside the data; 16 also covers the length at bytes 12
  // to 15 that UnpackRunLength reads.
  return size >= 16 && data[0] == 0xFF && data[1] == 11 && data[3] <= 4;
}

// A non-zero byte stands for itself; a zero is followed by a value and a count. With a total of 4,
// 05 00 07 03 unpacks to 05 07 07 07. A zero in the output therefore has to come from a run. After
// a false result, out may hold a partial image.
bool UnpackRunLength(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  out->clear();
  if (!IsPackedPageImage(data, size)) return false;
  const uint32_t total = static_cast<uint32_t>(data[12]) | static_cast<uint32_t>(data[13]) << 8 |
                         static_cast<uint32_t>(data[14]) << 16 | static_cast<uint32_t>(data[15]) << 24;
  // A run writes at most 255 bytes per three packed bytes: a size beyond
  // that cannot come from this stream.
  if (static_cast<uint64_t>(total) > static_cast<uint64_t>(size) * 255) return false;
  out->reserve(total);
  // Byte 2 of the header says where the stream begins; a start past the end fails on the first
  // read.
  size_t in = data[2];
  while (out->size() < total) {
    if (in >= size) return false;
    uint8_t b = data[in++];
    if (b != 0) {
      out->push_back(b);
      continue;
    }
    if (out->size() >= total) break;
    if (in + 2 > size) return false;
    uint8_t value = data[in], count = data[in + 1];
    in += 2;
    // The last run is clipped to the stated total: with 8 of 10 bytes written, a count of 5 adds
    // 2.
    size_t n = std::min<size_t>(count, total - out->size());
    out->insert(out->end(), n, value);
  }
  return true;
}

CPatData* ParsePatImage(const uint8_t* data, size_t size) {
  // 36 bytes are the 32-byte header and the "_STR" tag. Comparing 16 characters takes in the
  // terminator after the twelve letters, so a longer name is refused.
  if (data == nullptr || size < 36 || strncmp(reinterpret_cast<const char*>(data), "PAniDataFile", 16) != 0) {
    std::fprintf(stderr, "picture file: not a part-animation file\n");
    return nullptr;
  }
  ByteCursor c(data, size);
  c.Skip(32);
  if (c.U32() != Tag("_STR")) {
    std::fprintf(stderr, "picture file: no \"_STR\" after the header\n");
    return nullptr;
  }
  auto* d = new CPatData();
  bool ended = false;
  while (!c.failed() && !c.at_end()) {
    uint32_t t = c.U32();
    if (t == Tag("_END")) {
      ended = true;
      break;
    }
    if (t == Tag("VEST")) ReadRectSets(c, d);
    else if (t == Tag("PGST")) ReadPage(c, d);
    else if (t == Tag("PPST")) ReadPart(c, d);
    else if (t == Tag("P_ST")) ReadPattern(c, d);
  }
  // Reaching the end of the data is not enough: without "_END", everything read so far is
  // discarded.
  if (!ended) {
    std::fprintf(stderr, "picture file: data ends before \"_END\" (at byte %zu of %zu)\n", c.pos(), size);
    delete d;
    return nullptr;
  }
  // Slots start out pointing at rect set 0, so that set has to exist.
  if (d->rect_sets.empty()) d->AddDefaultRectSet();
  return d;
}

CPatData* LoadPatFile(const char* path) {
  if (path == nullptr || *path == 0) return nullptr;
  std::string p = path;
  size_t slash = p.find_last_of("/\\");
  size_t dot = p.find_last_of('.');
  // Only a dot after the last slash is an extension: "chr/hero.dat" becomes "chr/hero.pat", while
  // "data.v2/hero" keeps its folder name and becomes "data.v2/hero.pat".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
  p += ".pat";
  std::vector<uint8_t> image;
  if (!ReadGameFileWhole(p.c_str(), &image)) return nullptr;
  CPatData* d = ParsePatImage(image.data(), image.size());
  if (d == nullptr) {
    std::fprintf(stderr, "picture file refused: %s\n", p.c_str());
    return nullptr;
  }
  // A page that gets no texture does not fail the load.
  for (PatPage* page : d->pages)
    if (page != nullptr) page->texture = UploadPage(*page);
  return d;
}

void FreePatData(CPatData* data) { delete data; }

}  // namespace gfx
