/*
 * Turns one member's pick into an animated sprite that can be queued each frame. Assign finds a
 * ready entry of the avatar set, recolours its sheet, builds a palette texture and lists the
 * patterns; Advance and Draw then work from that entry. The card holds only an index and a
 * borrowed pattern list, so both check Shown first, which compares the generation saved by Assign
 * with the set's.
 */
#include "netwidgets/net_avatar_card.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gfx/bmp_cut_sheet.h"
#include "gfx/chara_sprite.h"
#include "gfx/draw_list.h"
#include "gfx/pixel_sprite_camera.h"
#include "netwidgets/net_avatar_offsets.h"
#include "netwidgets/net_avatars.h"

namespace netwidgets {

namespace {

// The draw key of an avatar's cells: apart from every battle sprite's.
constexpr uint32_t kAvatarKeyBase = 10000;

// The palette halves as a sheet's pages and the palette picture expect
// them: entry 0 the clear key, no other entry pure black.
using Palette = std::array<uint8_t, chardata::CCharaPalette::kPaletteBytes>;
// Entries are four bytes, of which the first three are compared. 0, 0, 0 in an entry after the
// first becomes 1, 1, 1, so that it is not taken for the clear key; the fourth byte stays.
void KeyClear(Palette* p) {
  (*p)[0] = (*p)[1] = (*p)[2] = 0;
  for (size_t e = 4; e < p->size(); e += 4)
    if ((*p)[e] == 0 && (*p)[e + 1] == 0 && (*p)[e + 2] == 0) (*p)[e] = (*p)[e + 1] = (*p)[e + 2] = 1;
}

}  // namespace

NetAvatarCard::~NetAvatarCard() { Release(); }

// place_ at -1 keeps the next Assign from returning early, and entry_ at -1 makes Shown false. The
// build count stays, as it runs over the card's whole life.
void NetAvatarCard::Release() {
  gfx::SheetReleaseTexture(palette_);
  palette_ = nullptr;
  entry_ = -1;
  chara_ = -1;
  colour_ = -1;
  member_ = 0;
  place_ = -1;
  patterns_.clear();
  anim_.Init();
}

bool NetAvatarCard::Stale() const { return avatars_.Loading() || avatars_.Generation() != generation_; }

void NetAvatarCard::Assign(int32_t chara, int32_t colour, uint64_t member, int32_t place) {
  if (place_ >= 0 && chara == chara_ && colour == colour_ && member == member_ && place == place_ && !Stale())
    return;
  Release();
  // Nothing is remembered while the set loads, so the same call tries again next frame. Past this
  // point the request is stored before the search, so a character with no ready avatar is not
  // looked up again until the request or the generation changes.
  if (avatars_.Loading()) return;
  generation_ = avatars_.Generation();
  chara_ = chara;
  colour_ = colour;
  member_ = member;
  place_ = place;
  if (chara < 0) return;
  // The character's first ready entry, its second for the right seat when
  // that one is ready too.
  const auto& entries = avatars_.Entries();
  int32_t found = -1;
  for (int32_t i = 0; i < kNetAvatarEntries && found < 0; ++i) {
    const NetAvatarEntry& e = entries[static_cast<size_t>(i)];
    if (e.ready && e.chara == chara && e.record != nullptr) found = i;
  }
  if (found < 0) return;
  // The second entry is expected right after the first: with 4 and 5 ready for the character,
  // place 0 takes 4 and place 1 takes 5. Separate entries matter because the recolouring below
  // writes into the sheet itself.
  if (place == 1 && found + 1 < kNetAvatarEntries) {
    const NetAvatarEntry& next = entries[static_cast<size_t>(found + 1)];
    if (next.ready && next.chara == chara && next.record != nullptr) ++found;
  }
  NetAvatarEntry* entry = avatars_.MutableEntry(found);
  NetAvatarRecord& record = *entry->record;
  gfx::CBmpCutSheet* sheet = record.data.set.sheet;
  if (record.data.set.list == nullptr || sheet == nullptr || !sheet->loaded) return;

  // The member's colour, or the character's first when it lacks that one.
  const chardata::CCharaPalette& pal = record.palette;
  const int32_t c = colour >= 0 && colour < pal.count && pal.HasColour(colour) ? colour : 0;
  const uint8_t* a = pal.Palette(c, 0);
  const uint8_t* b = pal.Palette(c, chardata::CCharaPalette::kParts);
  Palette halves[2];
  if (a != nullptr) {
    std::copy(a, a + halves[0].size(), halves[0].begin());
    std::copy(b != nullptr ? b : a, (b != nullptr ? b : a) + halves[1].size(), halves[1].begin());
  } else {
    std::copy(sheet->palette_a.begin(), sheet->palette_a.end(), halves[0].begin());
    halves[1] = halves[0];
  }
  KeyClear(&halves[0]);
  KeyClear(&halves[1]);
  // The entry's pages in these colours (a sheet drawn without its palette
  // picture falls back to them).
  std::copy(halves[0].begin(), halves[0].end(), sheet->palette_a.begin());
  std::copy(halves[1].begin(), halves[1].end(), sheet->palette_b.begin());
  uint8_t* rows[2] = {halves[0].data(), halves[1].data()};
  if (!gfx::CBmpCutSheet::CreatePages(sheet, rows, 2)) return;
  const std::vector<uint32_t> image = gfx::BuildPaletteImage(rows, 2);
  palette_ = gfx::SheetMakeTexture(gfx::kFmtA8R8G8B8, 256, 64, reinterpret_cast<const uint8_t*>(image.data()));
  ++paletteBuilds_;

  // Set only after the pages were made, since it turns Shown on; PlayPattern below refuses to
  // start without it.
  entry_ = found;
  chardata::CMrv6AnimState probe;
  probe.Init();
  probe.patterns = record.data.set.list;
  // Only numbers with a frame 0 are listed, so an index is not a pattern number: if 0, 2 and 5
  // exist, PlayPattern(1) plays pattern 2.
  for (int32_t n = 0; n < kAvatarPatternNumbers; ++n)
    if (probe.GetFrame(n, 0) != nullptr) patterns_.push_back(n);
  PlayPattern(0);
}

bool NetAvatarCard::PlayPattern(int32_t index) {
  if (!Shown() || index < 0 || index >= static_cast<int32_t>(patterns_.size())) return false;
  const NetAvatarEntry& e = avatars_.Entries()[static_cast<size_t>(entry_)];
  anim_.Init();
  anim_.patterns = e.record->data.set.list;
  anim_.pattern = patterns_[static_cast<size_t>(index)];
  anim_.frame = 0;
  anim_.EnterFrame();
  chardata::Mrv6AdvanceInfo info;
  anim_.Advance(&info);
  return true;
}

void NetAvatarCard::Advance() {
  if (!Shown() || anim_.patterns == nullptr) return;
  chardata::Mrv6AdvanceInfo info;
  anim_.Advance(&info);
}

bool NetAvatarCard::Draw(int32_t x, int32_t y, bool left, const AvatarDrawPriorityOffsets& offsets) const {
  if (!Shown() || anim_.patterns == nullptr) return false;
  const NetAvatarEntry& e = avatars_.Entries()[static_cast<size_t>(entry_)];
  const chardata::Mrv6Set& set = e.record->data.set;
  gfx::CDxTex** palette = palette_ != nullptr ? palette_ : (set.sheet != nullptr ? set.sheet->palette_texture : nullptr);
  if (set.sheet == nullptr || palette == nullptr) return false;
  // The character select's camera: the body's pixels 1:1 at (x, y).
  const gfx::Mrv6Matrix screen = gfx::PixelSpriteScreenMatrix(gfx::MakePixelSpriteCamera(x, y, left));
  const gfx::Mrv6FrameDrawInfo info = gfx::MakeFrameDrawInfo(anim_);
  gfx::CharaDrawParam p;
  gfx::InitCharaDrawParam(&p);
  p.list = gfx::GetDefaultDrawList();
  // Offsets are looked up by entry, not by character, so a fighter's two entries can differ. An
  // offset of -3 puts all five sprite layers at 38.
  const int32_t layer = kAvatarCardLayer + offsets.Get(entry_);
  for (int32_t i = 0; i < 5; ++i) {
    p.priorities[i] = layer;
    p.layers[i].colour = 0xFFFFFFFFu;
    p.layers[i].addColour = 0;
  }
  p.cacheKey = static_cast<uint32_t>(chara_ + static_cast<int32_t>(kAvatarKeyBase)) << 16;
  p.facing = left ? 1 : 0;
  // info and screen are locals handed over by address, so they have to stay alive until DrawFrame
  // returns.
  p.frameInfo = &info;
  p.patterns = set.list;
  p.sheet = set.sheet;
  p.parts = set.parts;
  p.paletteTexture = palette;
  p.matrix2D = &screen;
  gfx::CMrv6LayerDrawer::DrawFrame(p);
  return true;
}

}  // namespace netwidgets
