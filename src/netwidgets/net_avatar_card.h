// A member's avatar as the room shows it at a seat (namespace netwidgets):
// the fighter the member picked, drawn from the avatar set's loaded
// character data in the member's colour and playing one of the avatar's
// patterns, facing the other seat. A room's two seats have a card each;
// the seat's number picks the second of a character's two avatar entries
// for the right seat, so two players of one fighter draw from sheets of
// their own and each keeps its colour.
//
// A card reads no entry while the set loads, and lets its entry go (shows
// nothing until it is assigned again) once the set released or reloaded
// its entries: the room screen may still draw while the menu unloads and
// loads its resources around a battle. It builds its palette picture once
// per assignment: a card assigned the same member and fighter every frame
// pays nothing. A character whose avatar did not load shows nothing.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "chardata/mrv6_playback.h"
#include "gfx/dx_texture.h"

namespace netwidgets {

class NetAvatarSet;
class AvatarDrawPriorityOffsets;

// The seats' card places (their feet) and the way each faces: the left
// seat looks right, the right one left.
inline constexpr int32_t kAvatarCardX[2] = {784, 1136};
inline constexpr int32_t kAvatarCardY = 575;
// Over the room's floor and background, under its panels and texts; the
// avatar's own offset from the draw-priority table is added.
inline constexpr int32_t kAvatarCardLayer = 41;
// The avatar pattern numbers a set may hold.
inline constexpr int32_t kAvatarPatternNumbers = 10;

class NetAvatarCard {
 public:
  explicit NetAvatarCard(NetAvatarSet& avatars) : avatars_(avatars) {}
  ~NetAvatarCard();
  NetAvatarCard(const NetAvatarCard&) = delete;
  NetAvatarCard& operator=(const NetAvatarCard&) = delete;

  // Shows `chara` in `colour` for the member `member` at seat `place` (0 or
  // 1); nothing when the card shows the same already. A character without
  // a ready avatar leaves the card empty (Shown false). Colours the
  // character lacks (a custom colour among them) draw in its first.
  void Assign(int32_t chara, int32_t colour, uint64_t member, int32_t place);
  // Empty again: its palette picture deleted.
  void Release();
  // One frame of the playing pattern.
  void Advance();
  // Plays the avatar's pattern at `index` of its pattern list from its
  // start; false (nothing changed) for an index the avatar lacks.
  bool PlayPattern(int32_t index);
  // Queues the avatar with its feet at (x, y), facing left when `left`,
  // at kAvatarCardLayer plus the avatar's offset from `offsets`; false,
  // with nothing queued, for an empty card.
  bool Draw(int32_t x, int32_t y, bool left, const AvatarDrawPriorityOffsets& offsets) const;

  bool Shown() const { return entry_ >= 0 && !Stale(); }
  int32_t Chara() const { return chara_; }
  // The avatar set's entry drawn from (-1 none) and the pattern numbers it
  // holds, ascending.
  int32_t Entry() const { return entry_; }
  const std::vector<int32_t>& Patterns() const { return patterns_; }
  const chardata::CMrv6AnimState& Anim() const { return anim_; }
  // How many palette pictures the card built since construction.
  int32_t PaletteBuilds() const { return paletteBuilds_; }

 private:
  // The set released or reloaded the entry since the card took it, or
  // loads now.
  bool Stale() const;

  NetAvatarSet& avatars_;
  uint32_t generation_ = 0;
  int32_t entry_ = -1;
  int32_t chara_ = -1;
  int32_t colour_ = -1;
  uint64_t member_ = 0;
  int32_t place_ = -1;
  std::vector<int32_t> patterns_;
  chardata::CMrv6AnimState anim_{};
  gfx::DxTexHandle palette_ = nullptr;
  int32_t paletteBuilds_ = 0;
};

}  // namespace netwidgets
