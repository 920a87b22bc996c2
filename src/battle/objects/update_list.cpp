#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <functional>
#include <limits>

#include "battle/objects/chara_data.h"
#include "battle/objects/objects_state.h"

namespace battle {

namespace {

// The record's entries per pool object (BtlObjectsState::EntryCounts: fighters,
// the spare fighter, effect objects), so that a spawn's clear skips the walk
// over the list when its object has no entry (a burst spawns thousands in
// one step). Never fewer than the list holds: entries that other code
// empties, drops or moves leave a count high, which costs only a walk; the
// one writer that adds entries by itself after the last clear (a load) calls
// UpdateList_NoteRewritten, and the counts are taken again at the next add.

// The object's place in the counts, or -1 for an object outside the pools.
int32_t CountedSlot(BtlObjectsState& objects, const CHARA_DATA* object) {
  const uint32_t ref = BtlObjectRef(objects, object);
  if (ref >= 1 && ref <= 13) return static_cast<int32_t>(ref) - 1;
  if (ref >= 0x10000 && ref < 0x10000 + kPlEffectCount) return static_cast<int32_t>(ref - 0x10000) + 13;
  return -1;
}

void CountEntries(BtlObjectsState& objects) {
  std::fill(std::begin(objects.EntryCounts), std::end(objects.EntryCounts), uint16_t{0});
  const BtlUpdateList& list = objects.BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    const int32_t slot = list.entries[i].object != nullptr ? CountedSlot(objects, list.entries[i].object) : -1;
    if (slot >= 0) ++objects.EntryCounts[slot];
  }
  objects.EntryCountsValid = true;
}

}  // namespace

bool UpdateList_AddChara(BtlObjectsState& objects, CHARA_DATA* object, bool clear) {
  BtlUpdateList& list = objects.BtlUpdateList;
  const int32_t slot = object != nullptr ? CountedSlot(objects, object) : -1;
  if (clear) {
    if (slot >= 0 && !objects.EntryCountsValid) CountEntries(objects);
    if (slot < 0 || objects.EntryCounts[slot] != 0) {
      for (int32_t i = 0; i < list.count; ++i)
        if (list.entries[i].object == object) list.entries[i].object = nullptr;
      if (slot >= 0) objects.EntryCounts[slot] = 0;
    }
  }
  if (list.count >= BtlUpdateList::kCapacity) return false;
  list.entries[list.count++] = BtlUpdateEntry{object, kUpdateEntryNew};
  // (a count that could wrap is taken again instead)
  if (slot >= 0 && objects.EntryCountsValid && ++objects.EntryCounts[slot] == UINT16_MAX) objects.EntryCountsValid = false;
  objects.BtlObjectCreateCount =
      objects.BtlObjectCreateCount == std::numeric_limits<int32_t>::max() ? 1 : objects.BtlObjectCreateCount + 1;
  return true;
}

void UpdateList_Clear(BtlObjectsState& objects) {
  for (BtlUpdateEntry& e : objects.BtlUpdateList.entries) e = BtlUpdateEntry{};
  objects.BtlUpdateList.count = 0;
  UpdateList_NoteRewritten(objects);
  // Between battles: the pool may have been emptied or filled by hand.
  objects.EffectMaybeLiveValid = false;
}

void UpdateList_NoteRewritten(BtlObjectsState& objects) { objects.EntryCountsValid = false; }

bool UpdateList_IsLive(const BtlObjectsState& objects, const BtlUpdateEntry& entry) { return EntryIsLiveIn(objects, entry); }

bool Btl_IsEffectSlot(const BtlObjectsState& objects, const CHARA_DATA* object) { return EffectSlotIn(objects, object); }

namespace {
constexpr uint32_t kRefSpare = 13;
constexpr uint32_t kRefEffectBase = 0x10000;
constexpr uint32_t kRefUnknown = 0xFFFFFFFFu;
}  // namespace

uint32_t BtlObjectRef(BtlObjectsState& objects, const CHARA_DATA* object) {
  if (object == nullptr) return 0;
  for (int32_t i = 0; i < kPlayerDataCount; ++i)
    if (object == &objects.PlayerData[i]) return static_cast<uint32_t>(i) + 1;
  if (object == &objects.PlayerDataSpare) return kRefSpare;
  // Inside the effect pool, the object is one of its records: its slot comes
  // straight from the address (the state image asks this for every link).
  if (Btl_IsEffectSlot(objects, object)) {
    const ptrdiff_t i = static_cast<const PL_EFFECT*>(object) - objects.PlEffect;
    if (&objects.PlEffect[i] == object) return kRefEffectBase + static_cast<uint32_t>(i);
  }
  return kRefUnknown;
}

CHARA_DATA* BtlObjectFromRef(BtlObjectsState& objects, uint32_t ref) {
  if (ref >= 1 && ref <= static_cast<uint32_t>(kPlayerDataCount)) return &objects.PlayerData[ref - 1];
  if (ref == kRefSpare) return &objects.PlayerDataSpare;
  if (ref >= kRefEffectBase && ref < kRefEffectBase + kPlEffectCount) return &objects.PlEffect[ref - kRefEffectBase];
  return nullptr;
}

}  // namespace battle
