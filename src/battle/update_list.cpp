#include "battle/update_list.h"

#include <cstddef>
#include <functional>
#include <limits>

#include "battle/chara_data.h"

BtlUpdateList g_BtlUpdateList;
int32_t g_BtlObjectCreateCount = 0;

bool UpdateList_AddChara(CHARA_DATA* object, bool clear) {
  BtlUpdateList& list = g_BtlUpdateList;
  if (clear) {
    for (int32_t i = 0; i < list.count; ++i)
      if (list.entries[i].object == object) list.entries[i].object = nullptr;
  }
  if (list.count >= BtlUpdateList::kCapacity) return false;
  list.entries[list.count++] = BtlUpdateEntry{object, kUpdateEntryNew};
  g_BtlObjectCreateCount =
      g_BtlObjectCreateCount == std::numeric_limits<int32_t>::max() ? 1 : g_BtlObjectCreateCount + 1;
  return true;
}

void UpdateList_Clear() {
  for (BtlUpdateEntry& e : g_BtlUpdateList.entries) e = BtlUpdateEntry{};
  g_BtlUpdateList.count = 0;
}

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
