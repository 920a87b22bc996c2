/*
 * Builds the 16 palettes a character is drawn with from its stored colours. CharaPalette_Build
 * settles a row of eight part colours, then fills four temporary sets, one for each page that can
 * have part lists. For each set PaletteSet_BuildFromColorTable copies the base colour and lays the
 * listed entries of the other parts over it. The sets are folded into the first, and the result is
 * copied into the character's palette once all four have succeeded.
 */
#include "chardata/palette_set.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/random.h"

using namespace core;

namespace chardata {

namespace {

constexpr int32_t kPsEntries = 256;
constexpr int32_t kPsVariants = 4;
// Random custom parts come from the first ten ordinary colours.
constexpr int32_t kPsRandomPartColours = 10;

// Numbers below 0 share entry 0, so the result can index the lists without a further check.
int32_t PsInfoEntry(int32_t chara) { return std::clamp(chara, 0, ColorEditPartLists::kCharas - 1); }

// An entry is 4 bytes: index 10 covers bytes 40 to 43 in both palettes.
void PsCopyEntry(uint8_t* to, const uint8_t* from, int32_t index) { std::memcpy(to + index * 4, from + index * 4, 4); }

}  // namespace

void ColorEditPartLists::Clear() {
  for (auto& chara : lists)
    for (auto& part : chara)
      for (auto& page : part) page.clear();
}

// The pointers lead into the set's own palettes, so an initialised set must stay where it is: in a
// copy they would still lead to the original.
void PaletteSet16_Init(CsPaletteSet* set) {
  set->base = 0;
  std::fill(std::begin(set->parts), std::end(set->parts), 0);
  set->source = nullptr;
  set->selected = -1;
  for (auto& page : set->palettes) page.fill(0);
  for (int32_t i = 0; i < 16; ++i) set->pointers[i] = set->palettes[static_cast<size_t>(i)].data();
  for (auto& page : set->part_lists)
    for (auto& list : page) list.clear();
}

void BuildCustomColorPartLists(int32_t chara, int32_t page, CsPaletteSet* set, const ColorEditPartLists& info) {
  if (set == nullptr || page < 0 || page >= ColorEditPartLists::kPages) return;
  const int32_t entry = PsInfoEntry(chara);
  for (int32_t part = 1; part < 8; ++part) set->part_lists[page][part] = info.lists[entry][part][page];
}

bool PaletteSet_BuildFromColorTable(CsPaletteSet* set) {
  const CCharaPalette* src = set != nullptr ? set->source : nullptr;
  if (src == nullptr || src->count <= 0) return false;
  bool any = false;
  for (int32_t c = 0; c < CCharaPalette::kColours && !any; ++c) any = src->HasColour(c);
  if (!any) return false;
  // A selection that is negative or beyond the source's colours leaves `base` as it was, which is
  // 0 after PaletteSet16_Init.
  const int32_t selected = set->selected >= 0 ? set->selected : src->current_colour;
  if (selected >= 0 && selected < src->count) set->base = selected;
  for (int32_t page = 0; page < CsPaletteSet::kPages; ++page) {
    // Page 3, for example, fills palettes 3 and 11.
    for (int32_t half : {0, CsPaletteSet::kPages}) {
      if (const uint8_t* from = src->Palette(set->base, page + half))
        std::memcpy(set->pointers[page + half], from, CCharaPalette::kPaletteBytes);
    }
  }
  for (int32_t part = 1; part < 8; ++part) {
    const int32_t colour = set->parts[part];
    // A part in the base colour is already right after the copy above.
    if (colour == set->base || colour < 0 || colour >= src->count) continue;
    for (int32_t page = 0; page < CsPaletteSet::kPages; ++page) {
      const std::vector<int32_t>& list = set->part_lists[page][part];
      if (list.empty()) continue;
      const uint8_t* first = src->Palette(colour, page);
      const uint8_t* second = src->Palette(colour, page + CsPaletteSet::kPages);
      if (first == nullptr || second == nullptr) continue;
      // Parts are laid on in rising order, so where two lists share an index the higher part wins.
      for (const int32_t index : list) {
        if (index < 0 || index >= kPsEntries) continue;
        PsCopyEntry(set->pointers[page], first, index);
        PsCopyEntry(set->pointers[page + CsPaletteSet::kPages], second, index);
      }
    }
  }
  return true;
}

bool GetCustomColorEntry(const uint8_t* packed, int32_t chara, int32_t slot, int32_t out[8]) {
  std::fill(out, out + 8, 0);
  if (packed == nullptr || chara < 0 || chara > 63 || slot < 0 || slot > 7) return false;
  // Character 2, slot 3 starts at byte (2 * 8 + 3) * 8 = 152.
  const uint8_t* row = packed + (static_cast<size_t>(chara) * 8 + static_cast<size_t>(slot)) * 8;
  for (int32_t part = 0; part < 8; ++part) out[part] = row[part];
  return true;
}

// A false return comes before anything in `palette` is written, so an earlier build stays in
// place.
bool CharaPalette_Build(CCharaPalette* palette, const CharaPaletteBuild& build) {
  if (palette == nullptr) return false;
  const int32_t c = build.chara;
  const int32_t owner = build.colour_owner >= 0 ? build.colour_owner : c;
  const int32_t s = palette->current_colour;
  // The colour row is the same for every page: worked out once, so a random
  // custom colour draws its parts once per build.
  int32_t row[8];
  if (build.use_stored) {
    std::copy(build.stored, build.stored + 8, row);
  } else if (s < kFirstCustomColour || c < 0) {
    // With every part equal to the base colour, the building below copies that colour and overlays
    // nothing.
    std::fill(row, row + 8, s);
  } else if (build.custom_table != nullptr) {
    // Colour 45 reads slot 3. The row is zeroed when the owner or the slot is out of range, so
    // colour 0 then stands for all eight parts.
    GetCustomColorEntry(build.custom_table, owner, s - kFirstCustomColour, row);
  } else {
    for (int32_t& part : row) part = build.random != nullptr ? RandGen_Draw(build.random, kPsRandomPartColours) : s;
  }
  // A base colour the character does not hold would draw it black: it
  // keeps drawing its stored colours instead.
  if (!palette->HasColour(row[0])) return false;
  // Four sets (each 16 palettes, pointing into themselves), on the heap.
  const auto sets = std::make_unique<CsPaletteSet[]>(kPsVariants);
  for (int32_t v = 0; v < kPsVariants; ++v) {
    CsPaletteSet& set = sets[v];
    PaletteSet16_Init(&set);
    set.source = palette;
    // Set `v` receives lists for page `v` alone, so that is the one page where it can differ from
    // the plain base colour.
    if (c >= 0 && build.info != nullptr) BuildCustomColorPartLists(c, v, &set, *build.info);
    set.selected = row[0];
    std::copy(row + 1, row + 8, set.parts + 1);
    if (!PaletteSet_BuildFromColorTable(&set)) return false;
    if (v > 0) {
      // Takes page `v` and its second half from the set that overlaid them. Pages 4 to 7 stay as
      // the first set has them, in the base colour.
      std::memcpy(sets[0].pointers[v], set.pointers[v], CCharaPalette::kPaletteBytes);
      std::memcpy(sets[0].pointers[v + CsPaletteSet::kPages], set.pointers[v + CsPaletteSet::kPages],
                  CCharaPalette::kPaletteBytes);
    }
  }
  // Allocated at the first successful build and written over by later ones.
  if (palette->built == nullptr) palette->built = std::make_unique<CCharaPalette::ColourBuffer>();
  for (int32_t i = 0; i < 16; ++i)
    std::memcpy(palette->built->data() + static_cast<size_t>(i) * CCharaPalette::kPaletteBytes, sets[0].pointers[i],
                CCharaPalette::kPaletteBytes);
  std::memcpy(palette->working.data(), sets[0].pointers[0], CCharaPalette::kPaletteBytes);
  ++palette->build_serial;
  return true;
}

}  // namespace chardata
