// A player's character as the network menus show it (namespace netwidgets):
// a small index picture of the character drawn through a palette texture
// built from the character's own palettes, in the colour the player chose
// or in a custom colour made of part colours.
//
// The sprite binds to an entry of a character table (the pictures and the
// palettes it borrows; the table outlives it) and builds its palette once
// per character and colour: a row can bind every frame and pay nothing
// unless the shown player changed. A character whose palettes did not load
// has no palette texture and draws nothing, rather than a blank shape.
#pragma once

#include <array>
#include <cstdint>

#include "chardata/chara_palette.h"
#include "chardata/palette_set.h"
#include "gfx/dx_texture.h"

namespace gfx {
class CDrawList;
}

namespace netwidgets {

inline constexpr int32_t kNetCustomColourFirst = 42;
inline constexpr int32_t kNetCustomColourValues = 6;

// A member's colour choice as a room carries it: the colour number (42 and
// up for a custom colour) and the custom colour's values.
struct NetColorSelection {
  int32_t colour = 0;
  std::array<int32_t, kNetCustomColourValues> custom{};
  bool Equals(const NetColorSelection& other) const { return colour == other.colour && custom == other.custom; }
};

// One picture of a character: an 8-bit index texture and its size.
struct NetCharaPattern {
  gfx::DxTexHandle texture = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

// What a sprite borrows from the character table: patterns 0 and 1 and the
// character's palettes (null while they are not loaded).
struct NetCharaRecord {
  std::array<NetCharaPattern, 2> patterns{};
  const chardata::CCharaPalette* palette = nullptr;
};

class NetCharaTable {
 public:
  virtual ~NetCharaTable() = default;
  // The entry of a character number; null for one the table does not hold.
  virtual const NetCharaRecord* Record(int32_t chara) const = 0;
};

class CNetworkCharaSprite {
 public:
  // `parts` says which palette indexes make up each part of a character
  // (for the custom colours); null: custom colours draw in their first
  // colour. Both outlive the sprite.
  CNetworkCharaSprite(const NetCharaTable& table, const chardata::ColorEditPartLists* parts);
  ~CNetworkCharaSprite();
  CNetworkCharaSprite(const CNetworkCharaSprite&) = delete;
  CNetworkCharaSprite& operator=(const CNetworkCharaSprite&) = delete;

  // Binds a character in a member's colour; nothing when the same
  // character in an equal colour is bound already.
  void SetChara(int32_t chara, const NetColorSelection& member);
  // Unbinds: the palette texture deleted, every field back to empty.
  void Clear();

  // Queues pattern 0 or 1 with its top left at (x, y), every corner in
  // `colour`, at `priority` (into `list`, the default list when null).
  // False, with nothing queued, for another pattern, a pattern without
  // picture or a sprite without palette texture.
  bool Draw(int32_t x, int32_t y, int32_t pattern, uint32_t colour, int32_t priority, gfx::CDrawList* list = nullptr);
  bool DrawCentred(int32_t x, int32_t y, int32_t pattern, int32_t priority) {
    return Draw(x - 24, y, pattern, 0xFFFFFFFFu, priority);
  }
  bool DrawRaised(int32_t x, int32_t y, int32_t pattern, int32_t priority) {
    return Draw(x, y - 24, pattern, 0xFFFFFFFFu, priority);
  }
  bool DrawIcon(int32_t x, int32_t y, int32_t priority) { return Draw(x - 48, y - 24, 0, 0xFFFFFFFFu, priority); }
  bool DrawIconPattern(int32_t x, int32_t y, int32_t pattern, uint32_t colour, int32_t priority) {
    return Draw(x - 24, y - 24, pattern, colour, priority);
  }

  bool IsSet() const { return set_; }
  int32_t Chara() const { return chara_; }
  const NetColorSelection& Member() const { return member_; }
  // The 16 palettes the sprite draws with, and whether they were built.
  const chardata::CsPaletteSet& Palettes() const { return palettes_; }
  bool HasPaletteData() const { return hasPaletteData_; }
  bool IsCustom() const { return custom_; }
  gfx::DxTexHandle PaletteTexture() const { return paletteTexture_; }
  // How many times a palette was built since construction.
  int32_t PaletteBuilds() const { return paletteBuilds_; }

 private:
  void RebuildPaletteLists();
  void ApplyPalette();

  const NetCharaTable& table_;
  const chardata::ColorEditPartLists* parts_;
  const NetCharaRecord* record_ = nullptr;
  chardata::CsPaletteSet palettes_;
  std::array<int32_t, 8> customColour_{};
  NetColorSelection member_;
  gfx::DxTexHandle paletteTexture_ = nullptr;
  int32_t chara_ = -1;
  int32_t paletteBuilds_ = 0;
  bool set_ = false;
  bool custom_ = false;
  bool hasPaletteData_ = false;
};

}  // namespace netwidgets
