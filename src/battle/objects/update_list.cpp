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
int32_t CountedSlot(const CHARA_DATA* object) {
  const uint32_t ref = BtlObjectRef(object);
  if (ref >= 1 && ref <= 13) return static_cast<int32_t>(ref) - 1;
  if (ref >= 0x10000 && ref < 0x10000 + kPlEffectCount) return static_cast<int32_t>(ref - 0x10000) + 13;
  return -1;
}

void CountEntries() {
  std::fill(std::begin(BtlObjects().EntryCounts), std::end(BtlObjects().EntryCounts), uint16_t{0});
  const BtlUpdateList& list = BtlObjects().BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    const int32_t slot = list.entries[i].object != nullptr ? CountedSlot(list.entries[i].object) : -1;
    if (slot >= 0) ++BtlObjects().EntryCounts[slot];
  }
  BtlObjects().EntryCountsValid = true;
}

}  // namespace

bool UpdateList_AddChara(CHARA_DATA* object, bool clear) {
  BtlUpdateList& list = BtlObjects().BtlUpdateList;
  const int32_t slot = object != nullptr ? CountedSlot(object) : -1;
  if (clear) {
    if (slot >= 0 && !BtlObjects().EntryCountsValid) CountEntries();
    if (slot < 0 || BtlObjects().EntryCounts[slot] != 0) {
      for (int32_t i = 0; i < list.count; ++i)
        if (list.entries[i].object == object) list.entries[i].object = nullptr;
      if (slot >= 0) BtlObjects().EntryCounts[slot] = 0;
    }
  }
  if (list.count >= BtlUpdateList::kCapacity) return false;
  list.entries[list.count++] = BtlUpdateEntry{object, kUpdateEntryNew};
  // (a count that could wrap is taken again instead)
  if (slot >= 0 && BtlObjects().EntryCountsValid && ++BtlObjects().EntryCounts[slot] == UINT16_MAX) BtlObjects().EntryCountsValid = false;
  BtlObjects().BtlObjectCreateCount =
      BtlObjects().BtlObjectCreateCount == std::numeric_limits<int32_t>::max() ? 1 : BtlObjects().BtlObjectCreateCount + 1;
  return true;
}

void UpdateList_Clear() {
  for (BtlUpdateEntry& e : BtlObjects().BtlUpdateList.entries) e = BtlUpdateEntry{};
  BtlObjects().BtlUpdateList.count = 0;
  UpdateList_NoteRewritten();
  // Between battles: the pool may have been emptied or filled by hand.
  BtlObjects().EffectMaybeLiveValid = false;
}

void UpdateList_NoteRewritten() { BtlObjects().EntryCountsValid = false; }

bool UpdateList_IsLive(const BtlUpdateEntry& entry) { return EntryIsLive(entry); }

bool Btl_IsEffectSlot(const CHARA_DATA* object) { return EffectSlotAt(object); }

namespace {
constexpr uint32_t kRefSpare = 13;
constexpr uint32_t kRefEffectBase = 0x10000;
constexpr uint32_t kRefUnknown = 0xFFFFFFFFu;
}  // namespace

uint32_t BtlObjectRef(const CHARA_DATA* object) {
  if (object == nullptr) return 0;
  for (int32_t i = 0; i < kPlayerDataCount; ++i)
    if (object == &BtlObjects().PlayerData[i]) return static_cast<uint32_t>(i) + 1;
  if (object == &BtlObjects().PlayerDataSpare) return kRefSpare;
  // Inside the effect pool, the object is one of its records: its slot comes
  // straight from the address (the state image asks this for every link).
  if (Btl_IsEffectSlot(object)) {
    const ptrdiff_t i = static_cast<const PL_EFFECT*>(object) - BtlObjects().PlEffect;
    if (&BtlObjects().PlEffect[i] == object) return kRefEffectBase + static_cast<uint32_t>(i);
  }
  return kRefUnknown;
}

CHARA_DATA* BtlObjectFromRef(uint32_t ref) {
  if (ref >= 1 && ref <= static_cast<uint32_t>(kPlayerDataCount)) return &BtlObjects().PlayerData[ref - 1];
  if (ref == kRefSpare) return &BtlObjects().PlayerDataSpare;
  if (ref >= kRefEffectBase && ref < kRefEffectBase + kPlEffectCount) return &BtlObjects().PlEffect[ref - kRefEffectBase];
  return nullptr;
}

}  // namespace battle
