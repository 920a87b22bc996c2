#include "battle/chara_end.h"

#include <algorithm>

#include "battle/chara_data.h"
#include "battle/update_list.h"

void Chara_EndObject(CHARA_DATA* object) {
  if (object == nullptr || object->GetObjectKind() != 2) return;
  auto* effect = static_cast<PL_EFFECT*>(object);
  effect->exist = 0;
  effect->unique = 0;
  EffectList_Unlink(effect);
  // The creator's list of owned objects gives the slot back, so a fighter
  // that fires for a whole battle keeps a list no longer than what lives.
  if (CHARA_DATA* parent = object->parent) {
    std::erase(parent->my_objects, object);
    parent->my_object_count = static_cast<int32_t>(parent->my_objects.size());
  }
  for (int32_t i = 0; i < g_BtlUpdateList.count; ++i) {
    if (g_BtlUpdateList.entries[i].object == object) g_BtlUpdateList.entries[i].flags |= kUpdateEntryRemoved;
  }
}

void Chara_ProcessLinkedObjects(CHARA_DATA*, uint32_t, int32_t) {}
