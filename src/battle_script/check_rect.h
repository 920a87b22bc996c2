// The box search the effect table's hit-box queries share, and the script
// class `CCheckRect` (engine name `CBtlSqCheckRect`): a search that goes on
// from where the last one stopped, so that a script can visit every object
// its box touches, one per call.
//
// World boxes are in 1/128 pixel: a box of the character data times 128 plus
// the object's position and joint offset, mirrored for an object facing left.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/objects/hantei_rect_sel.h"
#include "battle_script/table_records.h"

namespace battle { struct BtlUpdateEntry; }
namespace battle { struct CHARA_DATA; }

namespace battle_script {

// Search filter bits (`_HC_`).
inline constexpr int32_t _HC_EnemyPc = 1;
inline constexpr int32_t _HC_EnemyObj = 2;
inline constexpr int32_t _HC_FavourPc = 4;
inline constexpr int32_t _HC_FavourObj = 8;
inline constexpr int32_t _HC_WithoutNoHanteiFlagObj = 16;

struct CheckRectBox {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

CheckRectBox CheckRect_WorldBox(const battle::CHARA_DATA* object, const battle::HanteiRect& box);
// Strict: boxes that only share an edge do not touch.
bool CheckRect_Overlaps(const CheckRectBox& source, const CheckRectBox& target);
// Whether a search by `self` with the filter takes the update-list entry:
// live, not self, an effect object (kind 240 or more) or a fighter in play
// of a side the filter names; objects of a lower kind never.
bool CheckRect_IsCandidate(const battle::CHARA_DATA* self, const battle::BtlUpdateEntry& entry, int32_t flags);
// The existing boxes of the selection as world boxes of its character.
std::vector<CheckRectBox> CheckRect_SourceBoxes(const battle::CHanteiRectSel& source);
// Points the target selection at `target`'s current frame and tests every
// source box against each of its boxes; the first target box that touches
// goes to found.
bool CheckRect_TestTarget(const std::vector<CheckRectBox>& sources, battle::CHanteiRectSel* target_sel, battle::CHARA_DATA* target,
                          CheckRectBox* found);

}  // namespace battle_script

namespace BtlSqEffObject {

class CBtlSqCheckRect {
 public:
  // Found object none, cursor at the head of the update list.
  void Reset();
  // The current character becomes the owner and the source character.
  void SetPlayer();
  // [kind, start, count]; a kind outside 0..3 keeps the selection. SetSrc
  // has the source boxes read again at the next Check.
  void SetSrc(Sqrat::Object triple);
  void SetDst(Sqrat::Object triple);
  void SetFlags(int32_t flags);
  // Goes on through the update list from the cursor: 1 on the next object
  // a source box touches (the cursor then points past it), 0 at the end.
  int32_t Check();
  BtlSqCoreFunc::CCharaData GetCharaData() const;

  battle::CHARA_DATA* owner = nullptr;
  battle::CHanteiRectSel src, dst;
  int32_t cursor = 0;
  int32_t dirty = 1;
  std::vector<battle_script::CheckRectBox> cache;
  battle::CHARA_DATA* found = nullptr;
  battle_script::CheckRectBox found_box;
  int32_t flags = battle_script::_HC_EnemyPc;
};

}  // namespace BtlSqEffObject
