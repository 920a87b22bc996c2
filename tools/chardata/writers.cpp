/*
 * Serialises in-memory character, sheet and stage data into the byte layouts of several binary
 * formats, and builds a project ini as text. The format writers append to a ByteWriter strictly in
 * order and return its bytes, so the sequence of calls is the file layout. The pattern and
 * character data writers emit four-letter tags, each followed by its values, and skip null entries
 * while writing the original index, so numbering survives gaps. The sheet writer first places and
 * deduplicates chips, then writes, patching offsets in once they are known. Disk access is
 * confined to the three functions at the end, which write raw bytes and read or write PNG
 * pictures.
 */
#include "writers.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "chardata/chardata_bytes.h"

using namespace chardata;
using namespace gfx;

namespace chardata {

namespace {

// strnlen stops at 32, so a name that fills its field without a terminator is still read correctly
// and comes out as exactly those 32 characters.
void Name32(ByteWriter& w, const char* name) { w.Text(std::string(name, strnlen(name, 32)), 32); }

}  // namespace

// ---- ".pat" ----

std::vector<uint8_t> PackRunLength(const std::vector<uint8_t>& bytes) {
  ByteWriter w;
  // The header takes 16 bytes: four single bytes, two zero words, and the size of the data before
  // packing.
  w.U8(0xFF);
  w.U8(11);
  w.U8(16);
  w.U8(4);
  w.U32(0);
  w.U32(0);
  w.U32(static_cast<uint32_t>(bytes.size()));
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t b = bytes[i];
    // The run is capped at 255 because its length is stored in one byte. A longer stretch
    // continues as a new run: 600 zeros become runs of 255, 255 and 90, nine bytes in all.
    size_t run = 1;
    while (i + run < bytes.size() && bytes[i + run] == b && run < 255) ++run;
    // Zeros always travel as a run; other bytes when a run saves space.
    if (b == 0 || run > 3) {
      // A zero byte introduces a triple of marker, value and length. This works only because a
      // literal is never zero, which is why even a lone zero must be written as 0 0 1. Four fives
      // become 0 5 4, saving a byte, while three fives stay as three literals since a triple would
      // be no shorter.
      w.U8(0);
      w.U8(b);
      w.U8(static_cast<uint8_t>(run));
      i += run;
    } else {
      w.U8(b);
      ++i;
    }
  }
  return w.bytes();
}

// Writes rectangle sets, pages, parts and patterns in that order. The pack_images flag affects
// only pages that carry an image file; raw pixels are written unpacked either way.
std::vector<uint8_t> WritePatFile(const CPatData& d, bool pack_images) {
  ByteWriter w;
  w.Text("PAniDataFile", 32);
  w.TagOf("_STR");
  // A lone set named DefaultRect is left out of the file altogether. The test looks at the count
  // and the name, not at the values in the set.
  if (!(d.rect_sets.size() == 1 && d.rect_set_names.size() == 1 && d.rect_set_names[0] == "DefaultRect")) {
    w.TagOf("VEST");
    w.I32(static_cast<int32_t>(d.rect_sets.size()));
    w.I32(16);
    // A null set is written as 16 zeros instead of being skipped, because the count above includes
    // it and the sets carry no index of their own.
    for (const PatRectSet* r : d.rect_sets)
      for (int k = 0; k < 16; ++k) w.I32(r != nullptr ? r->values[k] : 0);
    w.TagOf("VNST");
    // One name goes out per set, even when the name list is shorter, so that the names line up
    // with the sets by position.
    for (size_t i = 0; i < d.rect_sets.size(); ++i) w.Text(i < d.rect_set_names.size() ? d.rect_set_names[i] : "", 32);
    w.TagOf("VEED");
  }
  for (size_t i = 0; i < d.pages.size(); ++i) {
    const PatPage* p = d.pages[i];
    if (p == nullptr) continue;
    w.TagOf("PGST");
    w.I32(static_cast<int32_t>(i));
    w.TagOf("PGNM");
    Name32(w, p->name);
    w.TagOf("PGTE");
    w.U32(p->attribute);
    // Raw pixels win over an image file when a page has both. A page with neither gets no picture
    // tag at all, only its name and attribute.
    if (!p->pixels.empty()) {
      w.TagOf("PGTX");
      w.U32(p->width);
      w.U32(p->height);
      w.U32(32);
      for (uint32_t px : p->pixels) w.U32(px);
    } else if (!p->image_file.empty()) {
      std::vector<uint8_t> bytes = pack_images ? PackRunLength(p->image_file) : p->image_file;
      w.TagOf("PGT2");
      // This is the number of bytes stored, so after packing it is the packed size; the unpacked
      // size is then found in the header made by PackRunLength.
      w.U32(static_cast<uint32_t>(bytes.size()));
      w.U32(p->width);
      w.U32(p->height);
      w.Zeros(12);
      w.Bytes(bytes.data(), bytes.size());
    }
    w.TagOf("PGED");
  }
  for (int32_t slot = 0; slot < kPatPartSlots; ++slot) {
    const PatPart* part = d.PartAtSlot(slot);
    if (part == nullptr) continue;
    w.TagOf("PPST");
    w.I32(slot);
    w.TagOf("PPNM");
    Name32(w, part->name);
    w.TagOf("PPTP");
    w.I32(part->page);
    w.TagOf("PPTE");
    w.U32(part->attribute);
    w.TagOf("PPUV");
    for (int32_t v : {part->u, part->v, part->w, part->h}) w.I32(v);
    w.TagOf("PPCC");
    w.I32(part->centre_x);
    w.I32(part->centre_y);
    w.TagOf("PPPA");
    w.I32(part->palette);
    w.TagOf("PPJP");
    w.I32(part->ppjp[0]);
    w.I32(part->ppjp[1]);
    w.TagOf("PPSS");
    w.I32(part->draw_w);
    w.I32(part->draw_h);
    w.TagOf("PPPP");
    // The rectangle set is looked up by slot in the pattern data, not in the part, so moving a
    // part to another slot means moving this entry too.
    w.I32(d.slot_rect_sets[slot]);
    w.TagOf("PPED");
  }
  for (size_t i = 0; i < d.patterns.size(); ++i) {
    const PatPattern* p = d.patterns[i];
    if (p == nullptr) continue;
    w.TagOf("P_ST");
    w.I32(static_cast<int32_t>(i));
    w.TagOf("PANM");
    Name32(w, p->name);
    for (int32_t s = 0; s < kPatPlacementSlots; ++s) {
      const PatPlacement* pl = p->placements[s];
      // Empty placement slots are skipped; the slot number written after PRST tells where each
      // remaining placement belongs.
      if (pl == nullptr) continue;
      w.TagOf("PRST");
      w.I32(s);
      w.TagOf("PRID");
      w.I32(pl->part_slot);
      w.TagOf("PRPR");
      w.I32(pl->priority);
      w.TagOf("PRXY");
      w.I32(pl->x);
      w.I32(pl->y);
      w.TagOf("PRPA");
      w.I32(pl->prpa);
      w.TagOf("PRZM");
      w.F32(pl->scale_x);
      w.F32(pl->scale_y);
      w.TagOf("PRA3");
      w.I32(pl->pra3);
      w.F32(pl->rot_x);
      w.F32(pl->rot_y);
      w.F32(pl->rot_z);
      w.TagOf("PRCL");
      w.U32(pl->colour);
      w.TagOf("PRSP");
      w.U32(pl->add_colour);
      w.TagOf("PRRV");
      // The mirror, blend and filter values take one byte each, unlike the four-byte values around
      // them, so the tags that follow are not aligned to four bytes.
      w.U8(pl->mirror);
      w.TagOf("PRAL");
      w.U8(pl->blend);
      w.TagOf("PRFL");
      w.U8(pl->filter);
      w.TagOf("PRAS");
      w.I32(pl->pivot_x);
      w.I32(pl->pivot_y);
      w.TagOf("PRED");
    }
    w.TagOf("P_ED");
  }
  w.TagOf("_END");
  return w.bytes();
}

// ---- sheets ----

namespace {

// One non-empty chip of a cell. The block holds its pixels, chip_index its number among the
// distinct chips, and shared is set when an identical chip had already claimed that number.
struct PlacedPiece {
  int32_t x = 0, y = 0;  // canvas position
  int32_t chip_index = 0;
  bool shared = false;
  std::vector<uint8_t> block;
};

// Type 1 stores four bytes together per pixel, types 4 and 5 store two separate planes of one byte
// per pixel, and the rest use a single byte.
int32_t BytesPerPixel(int32_t type) {
  switch (type) {
    case 1: return 4;
    case 4: case 5: return 2;
    default: return 1;
  }
}

// The chip at (cx, cy) of a cell as one block; false when it is empty.
bool CutChip(const SheetCellSource& c, int32_t chip, int32_t cx, int32_t cy, std::vector<uint8_t>* out) {
  const int32_t bpp = BytesPerPixel(c.type);
  const size_t plane = static_cast<size_t>(chip) * chip;
  // The block starts out zeroed, so the part of a chip that hangs over the right or bottom edge of
  // the cell stays zero. With a width of 100 and chips of 16, the last column has 4 real pixels
  // and 12 zero ones per row.
  out->assign(plane * bpp, 0);
  bool any = false;
  for (int32_t y = 0; y < chip; ++y)
    for (int32_t x = 0; x < chip; ++x) {
      const int32_t sx = cx + x, sy = cy + y;
      if (sx >= c.width || sy >= c.height) continue;
      const size_t si = static_cast<size_t>(sy) * c.width + sx;
      const size_t di = static_cast<size_t>(y) * chip + x;
      if (c.type == 1) {
        std::memcpy(out->data() + di * 4, c.pixels.data() + si * 4, 4);
        // Only the fourth byte of a pixel decides whether the chip counts as empty; colour under a
        // zero there does not keep it.
        any = any || c.pixels[si * 4 + 3] != 0;
      } else if (c.type == 4 || c.type == 5) {
        // The second plane follows the whole first plane, both in the cell and in the block, but
        // the distances differ: width times height in the cell, chip squared in the block. For a
        // 16-pixel chip the second plane starts at byte 256. It alone decides emptiness here.
        const size_t total = static_cast<size_t>(c.width) * c.height;
        (*out)[di] = c.pixels[si];
        (*out)[plane + di] = c.pixels[total + si];
        any = any || c.pixels[total + si] != 0;
      } else {
        (*out)[di] = c.pixels[si];
        any = any || c.pixels[si] != 0;
      }
    }
  return any;
}

}  // namespace

std::vector<uint8_t> WriteBmpCutSheet(const SheetSource& src) {
  const int32_t chip = src.chip;
  // These are the chips per row and per page of a 256 by 256 page: chips of 16 give 16 and 256.
  // The chip size must lie between 1 and 256, since a larger one makes both values zero and the
  // page count is divided by them below.
  const int32_t cpr = 256 / chip, cpp = cpr * cpr;
  std::map<int32_t, const SheetCellSource*> by_number;
  // Cells are sorted by number, and when two share a number the later one replaces the earlier.
  for (const SheetCellSource& c : src.cells) by_number[c.number] = &c;
  std::map<int32_t, std::vector<PlacedPiece>> placed;
  std::map<std::vector<uint8_t>, int32_t> seen;
  int32_t next = 0;
  // Indexed cells first; colour cells start on a page of their own so that
  // every page below the first colour page stays an indexed page.
  for (int pass = 0; pass < 2; ++pass) {
    // Rounds up to the next page boundary: with 256 chips per page, 300 becomes 512. If no colour
    // cell follows, the page count is still the same, as 300 and 512 both give two pages.
    if (pass == 1 && next % cpp != 0) next = (next / cpp + 1) * cpp;
    for (auto& [number, c] : by_number) {
      if ((c->type == 0) != (pass == 0)) continue;
      std::vector<PlacedPiece>& pieces = placed[number];
      for (int32_t cy = 0; cy < c->height; cy += chip)
        for (int32_t cx = 0; cx < c->width; cx += chip) {
          PlacedPiece p;
          // An empty chip yields no piece and uses up no chip number.
          if (!CutChip(*c, chip, cx, cy, &p.block)) continue;
          p.x = c->left + cx;
          p.y = c->top + cy;
          // The key joins pixels, type and palette, so chips with equal bytes are shared only when
          // they would also look the same. Two blocks of equal indexes under different palettes
          // get separate numbers.
          std::vector<uint8_t> key = p.block;
          key.push_back(static_cast<uint8_t>(c->type));
          for (const auto& e : c->palette) key.insert(key.end(), e.begin(), e.end());
          auto it = seen.find(key);
          if (it != seen.end()) {
            p.chip_index = it->second;
            p.shared = true;
          } else {
            p.chip_index = next++;
            seen[key] = p.chip_index;
          }
          pieces.push_back(std::move(p));
        }
    }
  }
  // A sheet without chips still counts as one page. Otherwise 256 chips fit one page of 256 and
  // the 257th opens a second.
  const int32_t pages = next == 0 ? 1 : (next - 1) / cpp + 1;

  ByteWriter w;
  w.Text("BMP Cutter3", 16);
  w.U32(0);
  w.Bytes(src.palette.data(), 1024);
  // The palette fills the first 1024 bytes of an 8192-byte area; the source palette must supply
  // all of them.
  w.Zeros(8192 - 1024);
  w.I32(pages - 1);
  w.Zeros(8);
  w.U32(0);
  w.I32(chip);
  w.Zeros(28);
  const size_t table_at = w.size();
  // One slot per cell number from 0 to 2999. Slots without a cell keep -1; the others are patched
  // with the cell's byte offset from the start of the file.
  for (int i = 0; i < 3000; ++i) w.I32(-1);
  const size_t piece_table_field = w.size();
  // Placeholder for the offset of the piece table, which is known only after the cells have been
  // written.
  w.U32(0);
  w.Zeros(8);
  int32_t first_piece = 0;
  std::vector<const PlacedPiece*> all_pieces;
  for (auto& [number, c] : by_number) {
    // Such a number has no slot in the offset table, so the cell is left out together with its
    // pieces.
    if (number < 0 || number >= 3000) continue;
    const std::vector<PlacedPiece>& pieces = placed[number];
    w.PatchU32(table_at + 4 * static_cast<size_t>(number), static_cast<uint32_t>(w.size()));
    // Width and height are rounded up to whole chips. A width of 100 with chips of 16 becomes 112,
    // and the right edge written below is inclusive, so it is left + 111.
    const int32_t pw = (c->width + chip - 1) / chip * chip, ph = (c->height + chip - 1) / chip * chip;
    w.Text(c->name, 32);
    w.I32(c->type);
    w.Zeros(8);
    // The value is bits per pixel, 32, 16 or 8, or zero for a cell without pieces, which also gets
    // no palette or blocks.
    w.I32(pieces.empty() ? 0 : 8 * BytesPerPixel(c->type));
    w.I32(c->left);
    w.I32(c->top);
    w.I32(c->left + pw - 1);
    w.I32(c->top + ph - 1);
    // Index of the cell's first entry in the piece table. It holds only while all_pieces is filled
    // in the same order as the cells are written.
    w.I32(first_piece);
    w.U16(static_cast<uint16_t>(pieces.size()));
    w.U16(0);
    if (!pieces.empty()) {
      for (const auto& e : c->palette) w.Bytes(e.data(), 4);
      // Shared pieces write their pixels here as well; sharing affects only the chip number and
      // the flag in the piece table.
      for (const PlacedPiece& p : pieces) w.Bytes(p.block.data(), p.block.size());
    }
    // The pointers lead into the vectors in placed, which must not grow from here until the piece
    // table is written.
    for (const PlacedPiece& p : pieces) all_pieces.push_back(&p);
    first_piece += static_cast<int32_t>(pieces.size());
  }
  w.PatchU32(piece_table_field, static_cast<uint32_t>(w.size()));
  for (const PlacedPiece* p : all_pieces) {
    const int32_t page = p->chip_index / cpp, r = p->chip_index % cpp;
    // Positions keep their low 16 bits and the upper half is written as zero, so -8 goes out as
    // 65528.
    w.U16(static_cast<uint16_t>(p->x));
    w.U16(0);
    w.U16(static_cast<uint16_t>(p->y));
    w.U16(0);
    w.I32(chip);
    w.I32(chip);
    // The vertical position on the page comes before the horizontal one. Chip 300 at size 16 lies
    // on page 1 with remainder 44, so row 2 and column 12, written as 32 and then 192.
    w.U16(static_cast<uint16_t>(chip * (r / cpr)));
    w.U16(static_cast<uint16_t>(chip * (r % cpr)));
    w.U16(static_cast<uint16_t>(page));
    w.U8(p->shared ? 1 : 0);
    w.U8(0);
  }
  return w.bytes();
}

// ---- character data ----

namespace {

// Writes one frame's picture block. Every layer is written, whether in use or not, and carries its
// index.
void WriteImage(ByteWriter& w, const Mrv6FrameImage& im) {
  w.TagOf("AFST");
  for (int n = 0; n < kMrv6Layers; ++n) {
    const Mrv6Layer& l = im.layers[n];
    w.TagOf("AFGX");
    w.I32(n);
    w.I32(l.kind);
    w.I32(l.cell);
    w.TagOf("AFOF");
    w.I32(l.offset_x);
    w.I32(l.offset_y);
    w.TagOf("AFRG");
    w.I32(l.red);
    w.I32(l.green);
    w.I32(l.blue);
    w.TagOf("AFAL");
    w.I32(l.blend);
    w.I32(l.alpha);
    w.TagOf("AFAX");
    w.F32(l.rot_x);
    w.TagOf("AFAY");
    w.F32(l.rot_y);
    w.TagOf("AFAZ");
    w.F32(l.rot_z);
    w.TagOf("AFZM");
    w.F32(l.zoom_x);
    w.F32(l.zoom_y);
    w.TagOf("AFRT");
    w.I32(l.rot_order);
    w.TagOf("AFPL");
    w.I32(l.plane);
  }
  w.TagOf("AFDL");
  w.I32(im.duration);
  w.TagOf("AFFL");
  w.I32(im.end_action);
  w.TagOf("AFFE");
  w.I32(im.flags_ex);
  w.TagOf("AFJP");
  // The cast to 16 unsigned bits stops sign extension: a target of -1 is written as 65535. The
  // landing target, loop count and loop exit below are treated the same way.
  w.I32(static_cast<uint16_t>(im.jump_target));
  w.TagOf("AFJC");
  w.I32(static_cast<uint16_t>(im.landing_target));
  w.TagOf("AFCT");
  w.I32(static_cast<uint16_t>(im.loop_count));
  w.TagOf("AFLP");
  w.I32(static_cast<uint16_t>(im.loop_exit_target));
  w.TagOf("AFPR");
  w.I32(im.afpr);
  w.TagOf("AFID");
  w.I32(im.afid);
  w.TagOf("AFPA");
  w.U32(im.afpa);
  w.TagOf("AFJH");
  w.I32(im.afjh);
  w.TagOf("AFHK");
  w.I32(im.interpolation);
  w.TagOf("AFED");
}

void WriteState(ByteWriter& w, const Mrv6StateBlock& s) {
  w.TagOf("ASST");
  const std::pair<const char*, int32_t> fields[] = {
      {"ASSS", s.posture}, {"ASYS", s.asys}, {"ASCN", s.ascn}, {"ASCS", s.ascs}, {"ASAA", s.asaa},
      {"ASMV", s.asmv},    {"ASCT", s.asct}, {"ASMX", s.asmx}, {"ASF0", s.asf0}, {"ASF1", s.asf1},
      {"ASCF", s.ascf},    {"ASAT", s.asat}, {"ASDE", s.asde}};
  for (const auto& [tag, v] : fields) {
    w.Bytes(tag, 4);
    w.I32(v);
  }
  // The movement and extra blocks are optional, and their tags appear only when the data is
  // present.
  if (s.movement) {
    w.TagOf("ASV0");
    w.I32(s.movement->flags);
    for (int16_t v : s.movement->values) w.I32(v);
  }
  if (s.extra) {
    w.TagOf("AST0");
    w.I32(s.extra->kind);
    for (int16_t v : s.extra->values) w.I32(v);
    w.F32(s.extra->floats[0]);
    w.F32(s.extra->floats[1]);
  }
  w.TagOf("ASED");
}

void WriteAttack(ByteWriter& w, const Mrv6AttackBlock& a) {
  w.TagOf("ATST");
  w.TagOf("ATGD");
  w.I32(a.atgd);
  w.TagOf("ATV2");
  w.I32(3);
  w.I32(2);
  for (const auto& row : a.vectors)
    for (const auto& pair : row) {
      w.I32(pair[0]);
      w.I32(pair[1]);
    }
  w.TagOf("ATHE");
  w.I32(a.athe[0]);
  w.I32(a.athe[1]);
  w.TagOf("ATGE");
  w.I32(a.atge[0]);
  w.I32(a.atge[1]);
  const std::pair<const char*, int32_t> fields[] = {
      {"ATSN", a.atsn}, {"ATSU", a.atsu}, {"ATKK", a.atkk}, {"ATNG", a.atng}, {"ATSP", a.ats},
      {"ATSA", a.atsa}, {"ATHS", a.aths}, {"ATHT", a.atht}, {"ATSH", a.atsh}, {"ATRF", a.atrf},
      {"ATHH", a.athh}, {"ATGN", a.atgn}, {"ATBC", a.atbc}, {"ATF1", a.atf1}, {"ATAT", a.atat},
      {"ATAM", a.atam}, {"ATCA", a.atca}, {"ATAB", a.atab}, {"ATVD", a.atvd}, {"ATBG", a.atbg}};
  for (const auto& [tag, v] : fields) {
    w.Bytes(tag, 4);
    w.I32(v);
  }
  // The block keeps the three values as first, third, second.
  w.TagOf("ATC0");
  // For example, 10, 20, 30 in the block go out as 10, 30, 20.
  w.I32(a.atc0[0]);
  w.I32(a.atc0[2]);
  w.I32(a.atc0[1]);
  w.TagOf("ATED");
}

}  // namespace

// Writes the patterns with their frames. The pooled flag changes only the header of each pattern,
// which then lists the totals of its blocks instead of just the frame count; the frames are
// written alike in both cases.
std::vector<uint8_t> WriteMrv6DataFile(const Mrv6DataList& list, bool pooled) {
  ByteWriter w;
  w.Text("Mervil6DataFile", 32);
  w.TagOf("_STR");
  int32_t count = 0;
  // Counts only the patterns that exist, so the highest index written after PSTR can exceed this
  // number.
  for (const Mrv6Pattern* p : list.patterns) count += p != nullptr ? 1 : 0;
  w.I32(count);
  for (size_t pn = 0; pn < list.patterns.size(); ++pn) {
    const Mrv6Pattern* p = list.patterns[pn];
    if (p == nullptr) continue;
    w.TagOf("PSTR");
    w.I32(static_cast<int32_t>(pn));
    w.TagOf("PTIT");
    Name32(w, p->title);
    if (!p->name.empty()) {
      w.TagOf("PTCN");
      // The length includes the terminating zero, which is written too: a five-byte name gives 6.
      w.I32(static_cast<int32_t>(p->name.size() + 1));
      w.Bytes(p->name.c_str(), p->name.size() + 1);
    }
    w.TagOf("PFLG");
    w.I32(p->flags);
    w.TagOf("PUPS");
    w.I32(p->pups);
    // Count what the pools must hold: rectangles and state blocks by
    // first appearance, everything else one per use.
    std::map<const void*, int32_t> rect_no, state_no;
    int32_t effects = 0, conditions = 0, attacks = 0;
    for (const Mrv6Frame* f : p->frames) {
      if (f == nullptr) continue;
      for (const auto* slots : {&f->body_rects, &f->attack_rects})
        for (const Mrv6HitRect* r : *slots)
          if (r != nullptr && !rect_no.count(r)) rect_no.emplace(r, static_cast<int32_t>(rect_no.size()));
      if (f->state != nullptr && !state_no.count(f->state))
        state_no.emplace(f->state, static_cast<int32_t>(state_no.size()));
      for (const auto* e : f->effects) effects += e != nullptr;
      for (const auto* c : f->conditions) conditions += c != nullptr;
      attacks += f->attack != nullptr;
    }
    if (pooled) {
      w.TagOf("PDS2");
      w.I32(1);
      const int32_t frames = static_cast<int32_t>(p->frames.size());
      // The number of states is given as at least 1, even for a pattern that has none.
      for (int32_t v : {frames, static_cast<int32_t>(rect_no.size()), effects, conditions, attacks, 0,
                        std::max<int32_t>(static_cast<int32_t>(state_no.size()), 1), 0})
        w.I32(v);
    } else {
      w.TagOf("PDST");
      w.I32(static_cast<int32_t>(p->frames.size()));
    }
    // Numbering starts afresh for each pattern, so a back reference can only point to a block
    // written earlier in the same pattern.
    std::map<const void*, int32_t> rect_written, state_written;
    for (const Mrv6Frame* f : p->frames) {
      // A null frame is written as a default one, since the frame count in the header includes it
      // and frames carry no index. The object has to live in the loop body because f points to it
      // until the end of the pass.
      const Mrv6Frame empty;
      if (f == nullptr) f = &empty;
      w.U32(0);
      // These are slot counts and include null slots, so they can exceed the number of blocks that
      // follow. The pool totals above count only non-null entries.
      const std::pair<const char*, size_t> counts[] = {{"FSNH", f->body_rects.size()},
                                                       {"FSNA", f->attack_rects.size()},
                                                       {"FSNE", f->effects.size()},
                                                       {"FSNI", f->conditions.size()}};
      for (const auto& [tag, n] : counts) {
        w.Bytes(tag, 4);
        w.I32(static_cast<int32_t>(n));
      }
      WriteImage(w, f->image);
      if (f->state != nullptr) {
        auto it = state_written.find(f->state);
        // Frames that point to the same state object store it once. Later frames write ASSM with
        // its number in order of first writing, starting at 0. Sameness is judged by pointer, so
        // equal states in separate objects are both written in full.
        if (it != state_written.end()) {
          w.TagOf("ASSM");
          w.I32(it->second);
        } else {
          state_written.emplace(f->state, static_cast<int32_t>(state_written.size()));
          WriteState(w, *f->state);
        }
      }
      if (f->attack != nullptr) WriteAttack(w, *f->attack);
      for (size_t s = 0; s < f->effects.size(); ++s) {
        const Mrv6EffectBlock* e = f->effects[s];
        if (e == nullptr) continue;
        w.TagOf("EFST");
        w.I32(static_cast<int32_t>(s));
        w.TagOf("EFTP");
        w.I32(e->kind);
        w.TagOf("EFNO");
        w.I32(e->number);
        w.TagOf("EFPR");
        w.I32(12);
        for (int32_t v : e->params) w.I32(v);
        w.TagOf("EFED");
      }
      for (size_t s = 0; s < f->conditions.size(); ++s) {
        const Mrv6ConditionBlock* c = f->conditions[s];
        if (c == nullptr) continue;
        w.TagOf("IFST");
        w.I32(static_cast<int32_t>(s));
        w.TagOf("IFTP");
        w.I32(c->kind);
        w.TagOf("IFPR");
        w.I32(10);
        for (int32_t v : c->params) w.I32(v);
        w.TagOf("IFED");
      }
      // Body and attack slots share one numbering. If a rectangle is written first in body slot 0
      // as number 0 and also sits in attack slot 2, the second use becomes HRAS, 2, 0.
      for (int attack = 0; attack < 2; ++attack) {
        const std::vector<Mrv6HitRect*>& slots = attack ? f->attack_rects : f->body_rects;
        for (size_t s = 0; s < slots.size(); ++s) {
          const Mrv6HitRect* r = slots[s];
          if (r == nullptr) continue;
          auto it = rect_written.find(r);
          if (it != rect_written.end()) {
            w.Bytes(attack ? "HRAS" : "HRNS", 4);
            w.I32(static_cast<int32_t>(s));
            w.I32(it->second);
          } else {
            rect_written.emplace(r, static_cast<int32_t>(rect_written.size()));
            w.Bytes(attack ? "HRAT" : "HRNM", 4);
            w.I32(static_cast<int32_t>(s));
            for (int16_t v : {r->left, r->top, r->right, r->bottom}) w.I32(v);
          }
          if (r->flag != 0) {
            w.TagOf("HRFF");
            // The top bit tells an attack slot from a body slot with the same index, so attack
            // slot 2 gives 0x80000002. The flag is repeated for back references as well.
            w.U32((attack ? 0x80000000u : 0u) | static_cast<uint32_t>(s));
            w.I32(r->flag);
          }
        }
      }
      w.TagOf("FEND");
    }
    w.TagOf("PEND");
  }
  w.TagOf("_END");
  return w.bytes();
}

std::string WriteMrv6ProjectIni(const Mrv6Project& p) {
  std::string t = "[System]\r\nProjectName=" + p.name + "\r\n";
  auto list = [&t](const char* section, const std::vector<std::string>& files, bool wide) {
    t += std::string("[") + section + "]\r\n";
    t += "FileNum=" + std::to_string(files.size()) + "\r\n";
    // The width is chosen once per list, so with 100 data files even the first key has three
    // digits, File000. In the other lists it is only a minimum: they start at File00 and reach
    // File100 without padding.
    const int digits = (wide && files.size() > 99) ? 3 : 2;
    for (size_t i = 0; i < files.size(); ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "File%0*d", digits, static_cast<int>(i % 1000));
      t += std::string(key) + "=" + files[i] + "\r\n";
    }
  };
  list("DataFile", p.data_files, true);
  list("BmpcutFile", p.sheet_files, false);
  list("PAniFile", p.pat_files, false);
  return t;
}

// ---- stage models ----

std::vector<uint8_t> WriteFbxModel(const CFbxExp_Scene& s) {
  // A zero word precedes each section: textures, materials, nodes and animation.
  ByteWriter w;
  w.Text("fbxex", 16);
  w.U32(0);
  w.I32(static_cast<int32_t>(s.textures.size()));
  for (const CFbxExp_Texture& t : s.textures) w.Text(t.name, 128);
  w.U32(0);
  w.I32(static_cast<int32_t>(s.materials.size()));
  for (const CFbxExp_Material& m : s.materials) {
    w.Text(m.name, 128);
    w.I32(m.kept);
    w.I32(m.texture);
    for (const float* c : {m.diffuse, m.second, m.specular, m.fourth})
      for (int k = 0; k < 4; ++k) w.F32(c[k]);
    w.F32(m.power);
  }
  w.U32(0);
  w.I32(static_cast<int32_t>(s.nodes.size()));
  // Unlike the pattern lists above, this one must hold no null pointers, as each node is read
  // unchecked.
  for (const CFbxExp_Node* n : s.nodes) {
    w.U32(0);
    w.I32(n->kind);
    w.I32(n->first_child);
    w.I32(n->next_sibling);
    // Only nodes of kind 1 have more data. The cast below relies on each of them really being a
    // CFbxExp_Mesh, because kind is the only thing checked.
    if (n->kind != 1) continue;
    const auto* mesh = static_cast<const CFbxExp_Mesh*>(n);
    w.I32(mesh->blend);
    w.I32(mesh->kept);
    for (const auto& row : mesh->kept_matrix.m)
      for (float v : row) w.F32(v);
    w.I32(static_cast<int32_t>(mesh->vertices.size()));
    for (const FbxVertex& v : mesh->vertices) {
      for (float f : v.pos) w.F32(f);
      for (float f : v.normal) w.F32(f);
      for (float f : v.colour) w.F32(f);
      for (float f : v.uv) w.F32(f);
    }
    w.I32(static_cast<int32_t>(mesh->groups.size()));
    for (const CFbxExp_MaterialIndex& g : mesh->groups) {
      w.I32(g.material);
      w.I32(static_cast<int32_t>(g.indices.size()));
      for (int32_t i : g.indices) w.I32(i);
    }
  }
  w.U32(0);
  w.I32(static_cast<int32_t>(s.anime.nodes.size()));
  for (const CFbxExp_AnimeNode& a : s.anime.nodes) {
    // Each node has its own matrix count, so the nodes may differ in length.
    w.I32(static_cast<int32_t>(a.matrices.size()));
    for (const FbxMatrix& m : a.matrices)
      for (const auto& row : m.m)
        for (float v : row) w.F32(v);
  }
  return w.bytes();
}

// ---- files and pictures ----

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // An empty vector succeeds and leaves an empty file. A short write is only remembered here so
  // that the file still gets closed.
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first in the expression, so it happens even after a failed write. Its result
  // matters because buffered data may reach the disk only then. A failure can leave a partial file
  // behind.
  return std::fclose(f) == 0 && ok;
}

// Returns the picture as one 32-bit value per pixel, rows packed from the top. On failure the
// width and height are left untouched, but argb may already have been resized.
bool ReadPng(const std::string& path, std::vector<uint32_t>* argb, int32_t* w, int32_t* h) {
  png_image image;
  // libpng expects the structure zeroed and the version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format must be set between the two read calls, as the first fills in the file's own. Bytes
  // in the order B, G, R, A read as 0xAARRGGBB on a little-endian machine.
  image.format = PNG_FORMAT_BGRA;
  argb->assign(static_cast<size_t>(image.width) * image.height, 0);
  if (!png_image_finish_read(&image, nullptr, argb->data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  *w = static_cast<int32_t>(image.width);
  *h = static_cast<int32_t>(image.height);
  return true;
}

// The vector must hold at least w times h pixels, packed without row padding, since its size is
// not checked against the dimensions.
bool WritePng(const std::string& path, const std::vector<uint32_t>& argb, int32_t w, int32_t h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_BGRA;
  return png_image_write_to_file(&image, path.c_str(), 0, argb.data(), 0, nullptr) != 0;
}

}  // namespace chardata
