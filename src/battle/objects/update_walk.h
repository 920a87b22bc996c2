// Public header of src/battle/objects (namespace battle).
// The update list's entry tests in line, for the per-object walks of a step:
// with a full effect pool every walk asks them 2,000 times, and the call and
// the virtual `IsExist` cost more than the test. The pools' records are told
// from their address (an effect slot holds a PL_EFFECT, a fighter slot a
// PLAYER_DATA, neither derived further), so their `exist` byte is read
// directly; an object outside the pools (tests make them) still answers
// through its own `IsExist`. The answers are those of UpdateList_IsLive and
// Btl_IsEffectSlot (battle/update_list.h); the effect list's walk is that
// of EffectList_Next. Game thread only.
#pragma once

#include <cstdint>

#include "battle/objects/chara_data.h"
#include "battle/objects/update_list.h"
#include "battle/objects/objects_state.h"

namespace battle {

// Whether the object is a record of the effect pool of `s` (its address
// alone). One unsigned compare of the offset into the pool: the walks ask
// this some forty times per object and step.
inline bool EffectSlotIn(const BtlObjectsState& s, const CHARA_DATA* object) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(object);
  const uintptr_t pool = reinterpret_cast<uintptr_t>(s.PlEffect);
  return at - pool < sizeof(PL_EFFECT) * kPlEffectCount;
}

// Whether the object is a record of the fighter pool of `s` (the spare
// included).
inline bool FighterSlotIn(const BtlObjectsState& s, const CHARA_DATA* object) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(object);
  const uintptr_t pool = reinterpret_cast<uintptr_t>(s.PlayerData);
  return at - pool < sizeof(PLAYER_DATA) * kPlayerDataCount || object == &s.PlayerDataSpare;
}

// The object's `IsExist`, without the virtual call for the pools' records.
inline bool ObjectExistsIn(const BtlObjectsState& s, const CHARA_DATA* object) {
  if (EffectSlotIn(s, object)) return static_cast<const PL_EFFECT*>(object)->exist != 0;
  if (FighterSlotIn(s, object)) return static_cast<const PLAYER_DATA*>(object)->exist != 0;
  return object->IsExist() != 0;
}

// The object's `GetObjectKind` (2 an effect object, 1 a fighter), the same
// way.
inline int32_t ObjectKindIn(const BtlObjectsState& s, const CHARA_DATA* object) {
  if (EffectSlotIn(s, object)) return 2;
  if (FighterSlotIn(s, object)) return 1;
  return object->GetObjectKind();
}

// The effect-list walks ask for the lines of the object some links ahead
// of the one they work on, so that its fields arrive while the links between
// are worked on: a full pool is 2,000 records of 3 KB, far more than the
// caches keep from one walk to the next. A hint only: nothing is read, no
// result depends on it. The update-list walks ask for nothing ahead: they
// run a script per object and are bound by their instructions, and their
// prefetches measured slower than none.
inline constexpr int32_t kShortWalkAhead = 8;

inline void PrefetchLine(const void* at) { __builtin_prefetch(at); }

// UpdateList_IsLive in line.
inline bool EntryIsLiveIn(const BtlObjectsState& s, const BtlUpdateEntry& entry) {
  return entry.object != nullptr && (entry.flags & kUpdateEntryRemoved) == 0 && ObjectExistsIn(s, entry.object);
}

// The effect list in slot order, as a cursor on EffectList_Next walks it:
// each link is read at its turn, so objects that join the list during the
// walk are visited by it.
template <class F>
void ForEachListedEffect(BtlObjectsState& s, F&& f) {
  for (int32_t i = 0; i < kPlEffectCount; ++i) {
    if (PL_EFFECT* e = s.EffectList.links[i]) f(e);
  }
}

// The same walk asking ahead for the lines `lines` names.
template <class Lines, class F>
void ForEachListedEffect(BtlObjectsState& s, Lines&& lines, F&& f) {
  PL_EFFECT* const* links = s.EffectList.links;
  for (int32_t i = 0; i < kPlEffectCount; ++i) {
    if (i + kShortWalkAhead < kPlEffectCount) {
      if (const PL_EFFECT* next = links[i + kShortWalkAhead]) lines(next);
    }
    if (PL_EFFECT* e = links[i]) f(e);
  }
}

}  // namespace battle
