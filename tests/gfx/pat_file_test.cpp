/*
 * Builds picture files in memory and checks what the reader makes of them. Hand-made chunk streams
 * probe single chunk rules, while a sample record goes through the writer and back, or is cut
 * short byte by byte. Parsing yields a heap record, or null when the file is refused, so tests
 * assert on the pointer before looking inside. The record belongs to the test, which releases it
 * with FreePatData. Run-length packing of page images is also tested on its own, away from the
 * file format.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "chardata/chardata_bytes.h"
#include "gfx/pat_file.h"
#include "writers.h"

using namespace gfx;

using chardata::ByteWriter;

namespace {

// A picture file with one page, two parts, a pattern and two rect sets.
CPatData* MakeSample() {
  // The caller owns the whole record and frees it with FreePatData. Values are mostly distinct and
  // non-default, so a field that is lost or read in the wrong order shows up in the comparison.
  auto* d = new CPatData();
  auto* page = new PatPage();
  std::strcpy(page->name, "page0");
  page->attribute = 7;
  page->width = 2;
  page->height = 2;
  page->pixels = {0xFF102030u, 0x80405060u, 0u, 0xFFFFFFFFu};
  // Entry 0 stays null, so the round trip also has to keep a gap in the page table. The raw page
  // sits at 1 and the second page is appended at 2, three entries in all.
  d->pages.resize(2, nullptr);
  d->pages[1] = page;
  auto* page2 = new PatPage();
  std::strcpy(page2->name, "packed");
  page2->width = 4;
  page2->height = 1;
  // This page carries image bytes and no pixels, so it takes the other storage path, the one the
  // writer's pack flag is tested on.
  page2->image_file = {1, 0, 0, 0, 5, 5, 5, 5, 5, 7};
  d->pages.push_back(page2);
  for (int i = 0; i < 2; ++i) {
    auto* part = new PatPart();
    std::snprintf(part->name, sizeof part->name, "part%d", i);
    part->page = 1;
    part->u = i;
    part->v = 2;
    part->w = 16 + i;
    part->h = 8;
    part->centre_x = 3;
    part->centre_y = -4;
    part->palette = 9;
    part->ppjp[0] = 11;
    part->draw_w = 32;
    part->draw_h = 16;
    d->parts.push_back(part);
    // Slot number and vector index differ on purpose: slot 101 leads to parts[1]. Code that mixes
    // up the two finds no part.
    d->part_slots[100 + i] = i;
  }
  d->slot_rect_sets[101] = 1;
  auto* pat = new PatPattern();
  std::strcpy(pat->name, "idle");
  auto* pl = new PatPlacement();
  pl->part_slot = 101;
  pl->priority = -3;
  pl->x = 10;
  pl->y = -20;
  pl->scale_x = 0.5f;
  pl->rot_x = 0.25f;
  pl->rot_z = 0.125f;
  pl->pra3 = 4;
  pl->colour = 0x80FF00FFu;
  pl->add_colour = 0x00102030u;
  pl->mirror = 3;
  pl->blend = 1;
  pl->filter = 1;
  pl->pivot_x = 5;
  // 79 is the last valid placement index; 80 is already past the table.
  pat->placements[79] = pl;
  d->patterns[42] = pat;
  for (int i = 0; i < 2; ++i) {
    auto* r = new PatRectSet();
    // Set 0 holds 0 to 15 and set 1 holds 100 to 115, so values from different sets cannot be
    // confused.
    for (int k = 0; k < 16; ++k) r->values[k] = i * 100 + k;
    d->rect_sets.push_back(r);
    d->rect_set_names.push_back(i == 0 ? "image" : "ring");
  }
  return d;
}

// A chunk stream after the header and "_STR", closed with "_END".
std::vector<uint8_t> Stream(const std::vector<uint8_t>& body, bool end = true) {
  ByteWriter w;
  // The text fills a fixed field of 32 bytes, so the _STR tag starts at offset 32.
  w.Text("PAniDataFile", 32);
  w.TagOf("_STR");
  w.Bytes(body.data(), body.size());
  if (end) w.TagOf("_END");
  return w.bytes();
}

CPatData* ParseBytes(const std::vector<uint8_t>& b) { return ParsePatImage(b.data(), b.size()); }

}  // namespace

TEST(PatFile, RoundTripThroughWriterAndReader) {
  // Both passes expect the same image bytes back: packing is a matter of storage and must not show
  // in the parsed record.
  for (bool pack : {false, true}) {
    CPatData* src = MakeSample();
    std::vector<uint8_t> bytes = chardata::WritePatFile(*src, pack);
    CPatData* got = ParseBytes(bytes);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->pages.size(), 3u);
    EXPECT_EQ(got->pages[0], nullptr);
    EXPECT_STREQ(got->pages[1]->name, "page0");
    EXPECT_EQ(got->pages[1]->attribute, 7u);
    EXPECT_EQ(got->pages[1]->pixels, src->pages[1]->pixels);
    EXPECT_EQ(got->pages[2]->image_file, src->pages[2]->image_file) << "packed " << pack;
    for (int i = 0; i < 2; ++i) {
      // Parts are compared through their slots, the way placements refer to them, so the slot
      // table is tested along with the parts.
      const PatPart* a = src->PartAtSlot(100 + i);
      const PatPart* b = got->PartAtSlot(100 + i);
      ASSERT_NE(b, nullptr);
      EXPECT_STREQ(a->name, b->name);
      EXPECT_EQ(a->page, b->page);
      // MakeSample never sets this field, nor scale_y and pivot_y below, so these comparisons
      // check that defaults survive the trip.
      EXPECT_EQ(a->attribute, b->attribute);
      EXPECT_EQ(a->u, b->u);
      EXPECT_EQ(a->v, b->v);
      EXPECT_EQ(a->w, b->w);
      EXPECT_EQ(a->h, b->h);
      EXPECT_EQ(a->centre_x, b->centre_x);
      EXPECT_EQ(a->centre_y, b->centre_y);
      EXPECT_EQ(a->palette, b->palette);
      EXPECT_EQ(a->ppjp[0], b->ppjp[0]);
      EXPECT_EQ(a->draw_w, b->draw_w);
      EXPECT_EQ(a->draw_h, b->draw_h);
    }
    EXPECT_EQ(got->slot_rect_sets[101], 1);
    ASSERT_NE(got->patterns[42], nullptr);
    const PatPlacement* a = src->patterns[42]->placements[79];
    const PatPlacement* b = got->patterns[42]->placements[79];
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->part_slot, b->part_slot);
    EXPECT_EQ(a->priority, b->priority);
    EXPECT_EQ(a->x, b->x);
    EXPECT_EQ(a->y, b->y);
    EXPECT_EQ(a->scale_x, b->scale_x);
    EXPECT_EQ(a->scale_y, b->scale_y);
    EXPECT_EQ(a->pra3, b->pra3);
    EXPECT_EQ(a->rot_x, b->rot_x);
    EXPECT_EQ(a->rot_z, b->rot_z);
    EXPECT_EQ(a->colour, b->colour);
    EXPECT_EQ(a->add_colour, b->add_colour);
    EXPECT_EQ(a->mirror, b->mirror);
    EXPECT_EQ(a->blend, b->blend);
    EXPECT_EQ(a->filter, b->filter);
    EXPECT_EQ(a->pivot_x, b->pivot_x);
    EXPECT_EQ(a->pivot_y, b->pivot_y);
    // Checked against a constant, not the source: a pattern just read has an order_count of -1.
    EXPECT_EQ(got->patterns[42]->order_count, -1);
    ASSERT_EQ(got->rect_sets.size(), 2u);
    // Set 1, last value: 1 * 100 + 15 = 115.
    EXPECT_EQ(got->rect_sets[1]->values[15], 115);
    EXPECT_EQ(got->rect_set_names[1], "ring");
    FreePatData(src);
    FreePatData(got);
  }
}

TEST(PatFile, FileWithoutRectSetsGetsTheDefaultSet) {
  // An empty body leaves only the header, _STR and _END, which is still a valid file. The record
  // then holds one default rect set and a pattern table of 4000 null or unused entries' worth of
  // room.
  CPatData* d = ParseBytes(Stream({}));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->rect_sets.size(), 1u);
  EXPECT_EQ(d->rect_sets[0]->values[0], 1);
  for (int k = 1; k < 16; ++k) EXPECT_EQ(d->rect_sets[0]->values[k], 0);
  EXPECT_EQ(d->rect_set_names[0], "DefaultRect");
  EXPECT_EQ(d->patterns.size(), 4000u);
  FreePatData(d);
}

TEST(PatFile, PatternIndexBeyondTheVectorGrowsIt) {
  ByteWriter w;
  w.TagOf("P_ST");
  // The table starts with 4000 entries, so index 5000 forces growth to 5001. The entries in
  // between stay null.
  w.I32(5000);
  w.TagOf("P_ED");
  CPatData* d = ParseBytes(Stream(w.bytes()));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->patterns.size(), 5001u);
  EXPECT_NE(d->patterns[5000], nullptr);
  EXPECT_EQ(d->patterns[4999], nullptr);
  FreePatData(d);
}

TEST(PatFile, PartsReplaceAndReuseEntriesAndZeroSizeIsDropped) {
  auto part = [](ByteWriter& w, int32_t slot, int32_t width, int32_t u) {
    w.TagOf("PPST");
    w.I32(slot);
    w.TagOf("PPUV");
    // The chunk's order is u, v, width, height, which is not the order of the lambda's parameters.
    // Height is fixed at 4, so only the width decides whether a part is kept.
    for (int32_t v : {u, 0, width, 4}) w.I32(v);
    w.TagOf("PPED");
  };
  ByteWriter w;
  part(w, 3, 8, 1);
  part(w, 4, 8, 2);
  part(w, 3, 8, 9);  // replaces slot 3's part; its vector entry is reused
  part(w, 5, 0, 0);  // no width: dropped
  CPatData* d = ParseBytes(Stream(w.bytes()));
  ASSERT_NE(d, nullptr);
  // Four parts go in and two remain: slot 3 takes entry 0, slot 4 takes entry 1, the third part
  // reuses entry 0 and the fourth is dropped. A slot without a part holds -1, and PartAtSlot turns
  // that into null.
  EXPECT_EQ(d->parts.size(), 2u);
  EXPECT_EQ(d->part_slots[3], 0);
  EXPECT_EQ(d->PartAtSlot(3)->u, 9);
  EXPECT_EQ(d->part_slots[4], 1);
  EXPECT_EQ(d->part_slots[5], -1);
  EXPECT_EQ(d->PartAtSlot(5), nullptr);
  FreePatData(d);
}

TEST(PatFile, AttributeWordsAndLowerCasedNames) {
  ByteWriter w;
  w.TagOf("PGST");
  w.I32(0);
  w.TagOf("PGTP");
  w.U32(3);
  w.TagOf("PGNM");
  // The X behind the two-byte character must still become x, so lowering has to resume right after
  // the pair. The array's unset tail is zero, which fills the 32-byte field.
  const char name[32] = "Page\x82\x60X";  // a double-byte character stays as it is
  w.Bytes(name, 32);
  w.TagOf("PGED");
  w.TagOf("PPST");
  w.I32(0);
  w.TagOf("PPTX");
  w.U32(2);
  w.TagOf("PPUV");
  // The 1 by 1 size is needed: a part without width would be dropped and PartAtSlot(0) would be
  // null.
  for (int32_t v : {0, 0, 1, 1}) w.I32(v);
  w.TagOf("PPED");
  CPatData* d = ParseBytes(Stream(w.bytes()));
  ASSERT_NE(d, nullptr);
  // The word 3 lands in both 16-bit halves: 3 | 3 << 16 = 0x00030003.
  EXPECT_EQ(d->pages[0]->attribute, 0x00030003u);
  EXPECT_STREQ(d->pages[0]->name, "page\x82\x60x");
  // A part spreads its word differently: 2 << 8 | 2 << 24 = 0x02000200.
  EXPECT_EQ(d->PartAtSlot(0)->attribute, 0x02000200u);
  FreePatData(d);
}

TEST(PatFile, RunLengthUnpacking) {
  struct Case {
    std::vector<uint8_t> stream;  // after the 16-byte header
    uint32_t size;
    bool ok;
    std::vector<uint8_t> want;
  };
  // A zero byte opens a run and is followed by the value and the count, so 00 41 05 gives five
  // times 41. Other bytes stand for themselves. A zero in the data therefore has to be written as
  // a run too, as 00 00 02 does for two zeros. The size in the header sets where output stops: a
  // run of 255 with size 3 yields three bytes.
  const Case cases[] = {
      {{0x00, 0x41, 0x05}, 5, true, {0x41, 0x41, 0x41, 0x41, 0x41}},
      {{0x07, 0x00, 0x00, 0x02, 0x09}, 4, true, {0x07, 0x00, 0x00, 0x09}},
      {{0x07, 0x08}, 4, false, {}},          // stream ends before the size
      {{0x00, 0x41}, 4, false, {}},          // run cut short
      {{0x00, 0x41, 0xFF}, 3, true, {0x41, 0x41, 0x41}},  // a run never overfills
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> in = {0xFF, 11, 16, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    // The size follows the first 12 header bytes, lowest byte first: 5 becomes 5, 0, 0, 0.
    for (int i = 0; i < 4; ++i) in.push_back(static_cast<uint8_t>(c.size >> (8 * i)));
    in.insert(in.end(), c.stream.begin(), c.stream.end());
    std::vector<uint8_t> out;
    EXPECT_EQ(UnpackRunLength(in.data(), in.size(), &out), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.want);
    }
  }
  // Differs from the headers above in its fourth byte, 5 instead of 4, which is enough for it not
  // to count as packed.
  std::vector<uint8_t> v5 = {0xFF, 11, 16, 5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_FALSE(IsPackedPageImage(v5.data(), v5.size()));
  // Mixes a run of zeros, a longer run, single bytes and a lone zero at the very end, where the
  // packer must still emit a complete run.
  std::vector<uint8_t> data = {0, 0, 0, 7, 7, 7, 7, 7, 7, 1, 2, 0};
  std::vector<uint8_t> packed = chardata::PackRunLength(data), out;
  ASSERT_TRUE(UnpackRunLength(packed.data(), packed.size(), &out));
  EXPECT_EQ(out, data);
}

// Invalid indices and lengths are skipped without touching the record.
TEST(PatFile, OutOfTableIndicesAreIgnored) {
  ByteWriter w;
  w.TagOf("PPST");
  // The part's inner chunks must still be consumed, or the pattern after it would not be found.
  w.I32(2000);  // past the slot table
  w.TagOf("PPUV");
  for (int32_t v : {0, 0, 4, 4}) w.I32(v);
  w.TagOf("PPPP");
  w.I32(3);
  w.TagOf("PPED");
  w.TagOf("P_ST");
  w.I32(1);
  w.TagOf("PANA");
  // The length byte and its 40 bytes are both passed over. The name stays empty and reading goes
  // on at PRST.
  w.U8(40);  // too long: skipped with its bytes
  w.Zeros(40);
  w.TagOf("PRST");
  w.I32(80);  // past the placement table
  w.TagOf("PRXY");
  w.I32(1);
  w.I32(2);
  w.TagOf("PRED");
  w.TagOf("P_ED");
  w.TagOf("PGST");
  w.I32(-1);
  w.TagOf("PGED");
  CPatData* d = ParseBytes(Stream(w.bytes()));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->parts.empty());
  ASSERT_NE(d->patterns[1], nullptr);
  EXPECT_STREQ(d->patterns[1]->name, "");
  for (const PatPlacement* p : d->patterns[1]->placements) EXPECT_EQ(p, nullptr);
  EXPECT_TRUE(d->pages.empty());
  FreePatData(d);
}

// A raw page of no width has no rows to copy: it reads as an empty page.
TEST(PatFile, ZeroWidthRawPageReadsEmpty) {
  ByteWriter w;
  w.TagOf("PGST");
  w.I32(0);
  w.TagOf("PGTX");
  // Width 0, height 3: no pixel bytes follow, yet the height is kept.
  for (uint32_t v : {0u, 3u, 32u}) w.U32(v);
  w.TagOf("PGED");
  CPatData* d = ParseBytes(Stream(w.bytes()));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->pages.size(), 1u);
  EXPECT_EQ(d->pages[0]->width, 0u);
  EXPECT_EQ(d->pages[0]->height, 3u);
  EXPECT_TRUE(d->pages[0]->pixels.empty());
  FreePatData(d);
}

TEST(PatFile, MalformedFilesAreRefused) {
  ByteWriter big;
  big.TagOf("PGST");
  big.I32(0);
  big.TagOf("PGTX");
  for (uint32_t v : {4000u, 4000u, 32u}) big.U32(v);  // rows the file does not hold
  ByteWriter vest;
  vest.TagOf("VEST");
  // 0x10000000 times 16 is 2 to the 32nd, which wraps to 0 in 32 bits, so a size check done in
  // 32-bit arithmetic would let this count through.
  vest.I32(0x10000000);
  vest.I32(16);
  ByteWriter pgt2;
  pgt2.TagOf("PGST");
  pgt2.I32(0);
  pgt2.TagOf("PGT2");
  pgt2.U32(1000);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> wrong_magic = Stream({});
  wrong_magic[0] = 'Q';
  std::vector<uint8_t> no_str = Stream({});
  // Offset 32 is the first byte of the _STR tag.
  no_str[32] = 'X';
  const Case cases[] = {
      {"empty", {}},
      {"wrong magic", wrong_magic},
      {"no _STR", no_str},
      {"no _END", Stream({}, false)},
      {"raw page past the end", Stream(big.bytes())},
      {"rect-set count past the end", Stream(vest.bytes())},
      {"image page past the end", Stream(pgt2.bytes())},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBytes(c.bytes), nullptr) << c.what;
}

// Every prefix of a valid file is either refused or read whole: never a
// read outside the image (the sanitizers watch).
TEST(PatFile, EveryTruncationIsRefused) {
  CPatData* src = MakeSample();
  std::vector<uint8_t> bytes = chardata::WritePatFile(*src, true);
  FreePatData(src);
  for (size_t n = 0; n < bytes.size(); ++n) {
    // The copy holds exactly n bytes, so a read past the cut leaves the allocation, where a
    // sanitizer can notice it. The loop stops one byte short of the full file, hence even the
    // longest cut lacks part of _END.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    CPatData* d = ParsePatImage(cut.data(), cut.size());
    EXPECT_EQ(d, nullptr) << n;
    FreePatData(d);
  }
}
