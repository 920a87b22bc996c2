// Public header of src/chardata (namespace chardata).
// Building the palettes a character is drawn with from its stored colours.
// An ordinary colour (0 to 41) is drawn as stored. A custom colour (42 and
// up) is a row of eight part colours: the base colour's palettes with the
// entries of each further part (the palette indexes the colour edit
// information lists for it, per palette page) taken from that part's own
// colour. A character with no part lists draws its custom colours in their
// base colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "chardata/chara_palette.h"

namespace core { struct RandGenState; }

namespace chardata {

// The colour edit information the building needs: for each character (0 to
// 63; higher numbers use entry 63), part (0 to 7) and palette page (0 to 3),
// the palette indexes that belong to the part.
struct ColorEditPartLists {
  static constexpr int32_t kCharas = 64;
  static constexpr int32_t kParts = 8;
  static constexpr int32_t kPages = 4;
  std::vector<int32_t> lists[kCharas][kParts][kPages];
  void Clear();
};

// A palette set: the 16 working palettes of one character built from a
// colour row (first halves of pages 0 to 7, then their second halves).
struct CsPaletteSet {
  static constexpr int32_t kPages = 8;
  int32_t base = 0;
  int32_t parts[8] = {};  // part 0 unused: the base colour stands for it
  const CCharaPalette* source = nullptr;
  // The colour the source selects for this set: -1 its colour in use.
  int32_t selected = -1;
  std::vector<int32_t> part_lists[kPages][8];
  std::array<std::array<uint8_t, CCharaPalette::kPaletteBytes>, 16> palettes{};
  uint8_t* pointers[16] = {};
};

// Clears the colours and the source, zeroes the palettes, points the 16
// pointers at them and empties the part lists.
void PaletteSet16_Init(CsPaletteSet* set);
// For parts 1 to 7: the set's list of page p becomes the information's
// list p of that part (entry 63 for characters above 63; pages above 3
// have no lists). An empty list leaves the set's list empty.
void BuildCustomColorPartLists(int32_t chara, int32_t page, CsPaletteSet* set, const ColorEditPartLists& info);
// Builds the 16 palettes: the base colour's, with each part that differs
// from the base taking its listed entries (0 to 255; others are skipped)
// from its own colour. False when there is no source or it holds no
// colour; a colour the source does not hold is skipped.
bool PaletteSet_BuildFromColorTable(CsPaletteSet* set);
// Row `slot` (0 to 7) of `chara` (0 to 63) of a packed custom colour table
// (64 characters x 8 slots x 8 bytes): false and a zero row otherwise.
bool GetCustomColorEntry(const uint8_t* packed, int32_t chara, int32_t slot, int32_t out[8]);

inline constexpr int32_t kFirstCustomColour = 42;

// What the building of a character's palettes reads besides its palettes.
struct CharaPaletteBuild {
  int32_t chara = -1;         // character number, -1 none
  int32_t colour_owner = -1;  // whose custom colours: -1 the character's
  bool use_stored = false;    // the stored row over the colour in use
  int32_t stored[8] = {};
  const uint8_t* custom_table = nullptr;  // packed, or none
  const ColorEditPartLists* info = nullptr;
  // Custom colours with no table draw their parts at random from this
  // generator (none: the base colour).
  core::RandGenState* random = nullptr;
};

// Builds the character's drawn palettes (`palette.built`, and the working
// palette its first) from the colour in use: four sets, one per palette
// page with part lists, folded into the first. Without any colour
// nothing is built and the character draws its stored colours.
bool CharaPalette_Build(CCharaPalette* palette, const CharaPaletteBuild& build);

}  // namespace chardata
