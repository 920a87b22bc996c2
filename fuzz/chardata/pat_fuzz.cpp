/*
 * Builds a small valid file once, with pages, a part, a pattern and a rect set, then parses and
 * frees each input raw, as a changed copy and behind the file's first 36 bytes.
 */
#include "gfx/pat_file.h"
#include "seeded_input.h"
#include "writers.h"

using namespace gfx;

namespace {
std::vector<uint8_t> Seed() {
  CPatData d;
  auto* page = new PatPage();
  page->width = 2;
  page->height = 1;
  page->pixels = {1, 2};
  d.pages.push_back(page);
  auto* page2 = new PatPage();
  page2->image_file = {0, 0, 3, 3, 3, 3, 3, 9};
  d.pages.push_back(page2);
  auto* part = new PatPart();
  part->w = part->h = 4;
  d.parts.push_back(part);
  d.part_slots[1] = 0;
  auto* pat = new PatPattern();
  pat->placements[3] = new PatPlacement();
  d.patterns[2] = pat;
  d.rect_sets.push_back(new PatRectSet());
  d.rect_set_names.push_back("a");
  return chardata::WritePatFile(d, true);
}
// The parser's result goes straight to the free call, so that call must accept whatever a refused
// image returns.
void Run(const std::vector<uint8_t>& b) { FreePatData(ParsePatImage(b.data(), b.size())); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> seed = Seed();
  Run(std::vector<uint8_t>(data, data + size));
  Run(MutateSeed(seed, data, size));
  Run(AfterHeader(seed, 36, data, size));
  std::vector<uint8_t> out;
  // Unpacks the raw input directly, with no valid file needed around it.
  UnpackRunLength(data, size, &out);
  return 0;
}
