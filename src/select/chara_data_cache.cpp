/*
 * Keeps loaded character data in one list of named entries, each with the identities of its users,
 * and shares the data pointers among them. Lookups go by name in a linear search, and adding or
 * acquiring hands out a fresh identity that the caller later gives back. Releasing the last
 * identity of an entry frees its data and removes the entry. One mutex guards the list and the
 * identity counter, and the helpers ending in Locked expect it to be held already.
 */
#include "select/chara_data_cache.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "chardata/mrv6_playback.h"
#include "gfx/chara_set.h"

using namespace gfx;

namespace selection {

using namespace chardata;

namespace {

std::mutex g_lock;
std::vector<CharaDataCacheEntry> g_entries;
int32_t g_last_user = 0;

// 1 to INT32_MAX, then round to 1 again.
int32_t NextUserId() {
  // The limit is tested before adding, so the signed counter never overflows; identities stay
  // positive and cannot be mistaken for the -1 of a failed call.
  g_last_user = g_last_user >= INT32_MAX ? 1 : g_last_user + 1;
  return g_last_user;
}

void FreeData(Mrv6Set* data) {
  // A pattern table's handle names it in battle state images only while it
  // is loaded: forgotten with the table.
  if (data->list != nullptr) Mrv6_ForgetTable(data->list);
  Mrv6Set_Release(data);
}

int32_t FindLocked(const std::string& name) {
  for (size_t i = 0; i < g_entries.size(); ++i) {
    if (g_entries[i].name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t NewUserLocked(size_t index) {
  const int32_t user = NextUserId();
  g_entries[index].users.push_back(user);
  return user;
}

}  // namespace

// The index holds only until an entry is erased: a release on another thread can shift later
// entries down once the lock is dropped.
int32_t CharaDataCache_Find(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_lock);
  return FindLocked(name);
}

int32_t CharaDataCache_Add(const std::string& name, Mrv6Set* data) {
  std::lock_guard<std::mutex> lock(g_lock);
  const int32_t found = FindLocked(name);
  if (found >= 0) {
    // A caller may pass the very table the entry holds; freeing it then would leave the entry with
    // a dangling pointer.
    if (data->list != g_entries[static_cast<size_t>(found)].data.list) FreeData(data);
    *data = g_entries[static_cast<size_t>(found)].data;
    return NewUserLocked(static_cast<size_t>(found));
  }
  g_entries.push_back(CharaDataCacheEntry{name, {}, *data});
  return NewUserLocked(g_entries.size() - 1);
}

int32_t CharaDataCache_NewUserId(int32_t index) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (index < 0 || static_cast<size_t>(index) >= g_entries.size()) return -1;
  return NewUserLocked(static_cast<size_t>(index));
}

bool CharaDataCache_EntryAt(int32_t index, CharaDataCacheEntry* out) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (index < 0 || static_cast<size_t>(index) >= g_entries.size()) return false;
  *out = g_entries[static_cast<size_t>(index)];
  return true;
}

int32_t CharaDataCache_Acquire(const std::string& name, Mrv6Set* out) {
  std::lock_guard<std::mutex> lock(g_lock);
  const int32_t found = FindLocked(name);
  if (found < 0) return -1;
  *out = g_entries[static_cast<size_t>(found)].data;
  return NewUserLocked(static_cast<size_t>(found));
}

void CharaDataCache_Release(int32_t user) {
  if (user < 0) return;
  std::lock_guard<std::mutex> lock(g_lock);
  for (size_t i = 0; i < g_entries.size();) {
    std::vector<int32_t>& users = g_entries[i].users;
    const size_t before = users.size();
    users.erase(std::remove(users.begin(), users.end(), user), users.end());
    // The size check limits freeing to entries that this call took the identity from. After an
    // erase the next entry moves into slot i, so i advances only when nothing was erased.
    if (users.size() != before && users.empty()) {
      FreeData(&g_entries[i].data);
      g_entries.erase(g_entries.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void CharaDataCache_FreeDataOfUser(int32_t user) {
  std::lock_guard<std::mutex> lock(g_lock);
  for (CharaDataCacheEntry& e : g_entries) {
    if (std::find(e.users.begin(), e.users.end(), user) == e.users.end() || e.data.list == nullptr) continue;
    Mrv6_ForgetTable(e.data.list);
    FreeMrv6Data(e.data.list);
    // The entry and its users stay; the null makes a repeated call skip it and keeps FreeData from
    // forgetting the table twice.
    e.data.list = nullptr;
  }
}

void CharaDataCache_FreeAll() {
  std::lock_guard<std::mutex> lock(g_lock);
  for (CharaDataCacheEntry& e : g_entries) FreeData(&e.data);
  g_entries.clear();
}

void CharaDataCache_Destroy() {
  // Called before locking, since FreeAll takes the same non-recursive mutex.
  CharaDataCache_FreeAll();
  std::lock_guard<std::mutex> lock(g_lock);
  g_entries.shrink_to_fit();
}

int32_t CharaDataCache_Count() {
  std::lock_guard<std::mutex> lock(g_lock);
  return static_cast<int32_t>(g_entries.size());
}

}  // namespace selection
