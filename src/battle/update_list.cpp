#include "battle/update_list.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <functional>
#include <limits>

#include "battle/chara_data.h"

namespace battle {

BtlUpdateList g_BtlUpdateList;
int32_t g_BtlObjectCreateCount = 0;

namespace {

// Entries per pool object (fighters, the spare fighter, effect objects), so
// that a spawn's clear skips the walk over the list when its object has no
// entry (a burst spawns thousands in one step). Never fewer than the list
// holds: entries that other code empties, drops or moves leave a count high,
// which costs only a walk; the one writer that adds entries by itself after
// the last clear (a load) calls UpdateList_NoteRewritten, and the counts are
// taken again at the next add.
constexpr int32_t kCountedSlots = kPlayerDataCount + 1 + kPlEffectCount;
uint16_t g_EntryCounts[kCountedSlots];
bool g_EntryCountsValid = false;

// The object's place in the counts, or -1 for an object outside the pools.
int32_t CountedSlot(const CHARA_DATA* object) {
  const uint32_t ref = BtlObjectRef(object);
  if (ref >= 1 && ref <= 13) return static_cast<int32_t>(ref) - 1;
  if (ref >= 0x10000 && ref < 0x10000 + kPlEffectCount) return static_cast<int32_t>(ref - 0x10000) + 13;
  return -1;
}

void CountEntries() {
  std::fill(std::begin(g_EntryCounts), std::end(g_EntryCounts), uint16_t{0});
  const BtlUpdateList& list = g_BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    const int32_t slot = list.entries[i].object != nullptr ? CountedSlot(list.entries[i].object) : -1;
    if (slot >= 0) ++g_EntryCounts[slot];
  }
  g_EntryCountsValid = true;
}

}  // namespace

bool UpdateList_AddChara(CHARA_DATA* object, bool clear) {
  BtlUpdateList& list = g_BtlUpdateList;
  const int32_t slot = object != nullptr ? CountedSlot(object) : -1;
  if (clear) {
    if (slot >= 0 && !g_EntryCountsValid) CountEntries();
    if (slot < 0 || g_EntryCounts[slot] != 0) {
      for (int32_t i = 0; i < list.count; ++i)
        if (list.entries[i].object == object) list.entries[i].object = nullptr;
      if (slot >= 0) g_EntryCounts[slot] = 0;
    }
  }
  if (list.count >= BtlUpdateList::kCapacity) return false;
  list.entries[list.count++] = BtlUpdateEntry{object, kUpdateEntryNew};
  // (a count that could wrap is taken again instead)
  if (slot >= 0 && g_EntryCountsValid && ++g_EntryCounts[slot] == UINT16_MAX) g_EntryCountsValid = false;
  g_BtlObjectCreateCount =
      g_BtlObjectCreateCount == std::numeric_limits<int32_t>::max() ? 1 : g_BtlObjectCreateCount + 1;
  return true;
}

void UpdateList_Clear() {
  for (BtlUpdateEntry& e : g_BtlUpdateList.entries) e = BtlUpdateEntry{};
  g_BtlUpdateList.count = 0;
  UpdateList_NoteRewritten();
}

void UpdateList_NoteRewritten() { g_EntryCountsValid = false; }

bool UpdateList_IsLive(const BtlUpdateEntry& entry) {
  return entry.object != nullptr && entry.object->IsExist() != 0 && (entry.flags & kUpdateEntryRemoved) == 0;
}

namespace {
constexpr uint32_t kRefSpare = 13;
constexpr uint32_t kRefEffectBase = 0x10000;
constexpr uint32_t kRefUnknown = 0xFFFFFFFFu;
}  // namespace

uint32_t BtlObjectRef(const CHARA_DATA* object) {
  if (object == nullptr) return 0;
  for (int32_t i = 0; i < kPlayerDataCount; ++i)
    if (object == &g_PlayerData[i]) return static_cast<uint32_t>(i) + 1;
  if (object == &g_PlayerDataSpare) return kRefSpare;
  // Inside the effect pool, the object is one of its records: its slot comes
  // straight from the address (the state image asks this for every link).
  const void* at = object;
  if (std::less_equal<const void*>()(static_cast<const void*>(g_PlEffect), at) &&
      std::less<const void*>()(at, static_cast<const void*>(g_PlEffect + kPlEffectCount))) {
    const ptrdiff_t i = static_cast<const PL_EFFECT*>(object) - g_PlEffect;
    if (&g_PlEffect[i] == object) return kRefEffectBase + static_cast<uint32_t>(i);
  }
  return kRefUnknown;
}

CHARA_DATA* BtlObjectFromRef(uint32_t ref) {
  if (ref >= 1 && ref <= static_cast<uint32_t>(kPlayerDataCount)) return &g_PlayerData[ref - 1];
  if (ref == kRefSpare) return &g_PlayerDataSpare;
  if (ref >= kRefEffectBase && ref < kRefEffectBase + kPlEffectCount) return &g_PlEffect[ref - kRefEffectBase];
  return nullptr;
}

}  // namespace battle
