/*
 * Draws a character's index picture through a palette texture made for one colour choice. SetChara
 * looks up the table's record, fills the palette set from the choice and has ApplyPalette turn it
 * into the texture; Draw then pairs that texture with a picture of the bound record. Clear drops
 * the binding and the texture together, and SetChara runs it before each new binding.
 */
#include "netwidgets/net_chara_sprite.h"

#include <algorithm>
#include <vector>

#include "gfx/bmp_cut_sheet.h"
#include "gfx/chara_sprite.h"
#include "gfx/draw_list.h"
#include "gfx/prim_list.h"

namespace netwidgets {

CNetworkCharaSprite::CNetworkCharaSprite(const NetCharaTable& table, const chardata::ColorEditPartLists* parts)
    : table_(table), parts_(parts) {
  chardata::PaletteSet16_Init(&palettes_);
}

CNetworkCharaSprite::~CNetworkCharaSprite() { Clear(); }

void CNetworkCharaSprite::Clear() {
  gfx::SheetReleaseTexture(paletteTexture_);
  paletteTexture_ = nullptr;
  set_ = false;
  record_ = nullptr;
  chara_ = -1;
  chardata::PaletteSet16_Init(&palettes_);
  customColour_.fill(0);
  member_ = NetColorSelection{};
  custom_ = false;
  hasPaletteData_ = false;
}

void CNetworkCharaSprite::SetChara(int32_t chara, const NetColorSelection& member) {
  // A repeated binding returns before the table is asked, so a palette that reaches the record
  // later is picked up only after Clear or with a different character or colour.
  if (set_ && chara == chara_ && member.Equals(member_)) return;
  Clear();
  set_ = true;
  chara_ = chara;
  member_ = member;
  record_ = table_.Record(chara);
  // While the source is null ApplyPalette makes no texture, and Draw then returns false.
  if (record_ != nullptr && record_->palette != nullptr && record_->palette->count > 0)
    palettes_.source = record_->palette;
  RebuildPaletteLists();
  if (member.colour >= kNetCustomColourFirst) {
    customColour_.fill(0);
    for (int32_t i = 0; i < kNetCustomColourValues; ++i) customColour_[static_cast<size_t>(i)] = member.custom[static_cast<size_t>(i)];
    palettes_.base = customColour_[0];
    palettes_.selected = customColour_[0];
    // Only six values come from the member, so parts 6 and 7 stay at palette 0: custom values 3,
    // 5, 0, 0, 2, 1 give base 3, part 1 palette 5, part 4 palette 2 and part 5 palette 1.
    for (int32_t p = 1; p < 8; ++p) palettes_.parts[p] = customColour_[static_cast<size_t>(p)];
    custom_ = true;
  } else {
    // An ordinary colour is the character's own palette of that number; a
    // number the character lacks keeps its first colour.
    const int32_t count = palettes_.source != nullptr ? palettes_.source->count : 0;
    // With 10 palettes, colour 7 stays 7, while 10 or -1 becomes 0.
    const int32_t colour = member.colour >= 0 && member.colour < count ? member.colour : 0;
    palettes_.base = colour;
    palettes_.selected = colour;
    for (int32_t p = 1; p < 8; ++p) palettes_.parts[p] = colour;
    custom_ = false;
  }
  ApplyPalette();
}

// Runs before ApplyPalette, which builds from the same palette set. Without part lists or a valid
// character the lists are left empty.
void CNetworkCharaSprite::RebuildPaletteLists() {
  for (auto& page : palettes_.part_lists)
    for (std::vector<int32_t>& list : page) list.clear();
  if (chara_ < 0 || parts_ == nullptr) return;
  for (int32_t page = 0; page < chardata::ColorEditPartLists::kPages; ++page)
    chardata::BuildCustomColorPartLists(chara_, page, &palettes_, *parts_);
}

void CNetworkCharaSprite::ApplyPalette() {
  if (paletteTexture_ != nullptr || palettes_.source == nullptr) return;
  if (!chardata::PaletteSet_BuildFromColorTable(&palettes_)) return;
  hasPaletteData_ = true;
  ++paletteBuilds_;
  // Entry 0 of every palette is the picture's clear key (black), so no
  // other entry may be pure black, as the character select's previews.
  std::vector<std::array<uint8_t, chardata::CCharaPalette::kPaletteBytes>> copies(16);
  uint8_t* rows[16];
  for (size_t i = 0; i < 16; ++i) {
    std::array<uint8_t, chardata::CCharaPalette::kPaletteBytes>& pal = copies[i];
    std::copy(palettes_.pointers[i], palettes_.pointers[i] + pal.size(), pal.begin());
    pal[0] = pal[1] = pal[2] = 0;
    // Starts at byte 4 to pass over entry 0. The fourth byte is neither tested nor changed: 0, 0,
    // 0, 255 becomes 1, 1, 1, 255.
    for (size_t e = 4; e < pal.size(); e += 4)
      if (pal[e] == 0 && pal[e + 1] == 0 && pal[e + 2] == 0) pal[e] = pal[e + 1] = pal[e + 2] = 1;
    rows[i] = pal.data();
  }
  const std::vector<uint32_t> image = gfx::BuildPaletteImage(rows, 16);
  paletteTexture_ = gfx::SheetMakeTexture(gfx::kFmtA8R8G8B8, 256, 64, reinterpret_cast<const uint8_t*>(image.data()));
}

bool CNetworkCharaSprite::Draw(int32_t x, int32_t y, int32_t pattern, uint32_t colour, int32_t priority,
                               gfx::CDrawList* list) {
  if (record_ == nullptr || pattern < 0 || pattern > 1) return false;
  const NetCharaPattern& p = record_->patterns[static_cast<size_t>(pattern)];
  // Every check on the picture and palette comes before the palette draw begins, so a refusal here
  // leaves no tag to end.
  if (p.texture == nullptr || p.width <= 0 || p.height <= 0 || paletteTexture_ == nullptr) return false;
  gfx::CDxEffTag* tag = gfx::Mrv6_BeginPaletteDraw(p.texture, paletteTexture_, 0, false);
  if (tag == nullptr) return false;
  gfx::DrawTexQuad(list, p.texture, x, y, p.width, p.height, 0, 0, p.width, p.height, colour, 0, priority, 1);
  // Ends the palette tag begun above, so that it covers this quad alone.
  gfx::PushDxEffTag(nullptr);
  return true;
}

}  // namespace netwidgets
