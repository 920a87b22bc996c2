/*
 * Keeps a fixed pool of numbered slots, releases them from the active list and hands out object
 * serials. Releases go through RemoveActiveAt, which also drops the owner's frame records and
 * notes the owner in released_owners until ClearFrameLists empties it. Releasing never deletes an
 * element; the pool lives as long as the manager.
 */
#include "scene/obj_num.h"

#include <algorithm>

namespace scene {

CObjNumManager g_ObjNumManager;
int32_t g_ObjectSerial = 0;

CObjNumManager::CObjNumManager() {
  active.reserve(kElementCount);
  frame_list_a.reserve(kElementCount);
  released_owners.reserve(kElementCount);
  elements.reserve(kElementCount);
  for (int32_t i = 0; i < kElementCount; ++i) {
    auto* e = new CObjNumManager_Element;
    e->number = i;
    elements.push_back(e);
  }
}

CObjNumManager::~CObjNumManager() {
  for (CObjNumManager_Element* e : elements) delete e;
}

void CObjNumManager::RemoveActiveAt(size_t i) {
  if (i >= active.size()) return;
  // Read before the entry is erased. All frame records with this key go, even when another active
  // element shares the owner.
  const void* key = active[i]->owner_key;
  frame_list_a.erase(std::remove_if(frame_list_a.begin(), frame_list_a.end(),
                                    [key](const CObjNumFrameRecord* r) { return r->owner_key == key; }),
                     frame_list_a.end());
  released_owners.push_back(key);
  active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
}

void CObjNumManager::FreeByKind(int32_t kind) {
  for (CObjNumManager_Element* e : elements) {
    // An element whose in_use is already 0 is skipped, so it stays in active if it is still listed
    // there.
    if (e->in_use == 0 || (kind != -1 && e->kind != kind)) continue;
    // Re-test the same position after each erase so duplicates go too.
    size_t i = 0;
    while (i < active.size()) {
      if (active[i] == e) RemoveActiveAt(i);
      else ++i;
    }
    e->in_use = 0;
  }
}

// Stops at the first match: a second active element with the same key stays active and in use,
// although the owner's frame records are already gone.
bool CObjNumManager::FreeByOwner(const void* key) {
  for (size_t i = 0; i < active.size(); ++i) {
    CObjNumManager_Element* e = active[i];
    if (e->owner_key != key) continue;
    RemoveActiveAt(i);
    e->in_use = 0;
    return true;
  }
  return false;
}

// Leaves in_use as it was, unlike the Free methods. An element listed twice puts its owner into
// released_owners twice.
bool CObjNumManager::RemoveActive(CObjNumManager_Element* element) {
  bool removed = false;
  size_t i = 0;
  while (i < active.size()) {
    if (active[i] == element) {
      RemoveActiveAt(i);
      removed = true;
    } else {
      ++i;
    }
  }
  return removed;
}

void CObjNumManager::ClearFrameLists() {
  frame_list_a.clear();
  released_owners.clear();
}

CObjNumManager_Element* CObjNumManager::FindByObject(const battle::CHARA_DATA* object) const {
  for (CObjNumManager_Element* e : active) {
    if (e->object == object) return e;
  }
  return nullptr;
}

int32_t NextObjectSerial() {
  const int32_t value = g_ObjectSerial;
  // The increment wraps as 32-bit; a negative result restarts at 1.
  const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
  // 2,147,483,647 + 1 turns negative and is stored as 1, so the wrap skips 0, the counter's value
  // at load.
  g_ObjectSerial = next < 0 ? 1 : next;
  return value;
}

void SerialStamp_Init(SerialStamp* stamp) {
  stamp->flag = 0;
  stamp->serial = NextObjectSerial();
}

void SerialStamp_InitSet(SerialStamp* stamp) {
  stamp->flag = 1;
  stamp->serial = NextObjectSerial();
}

}  // namespace scene
