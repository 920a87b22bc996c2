// The process-wide cache of loaded character data: a project file's pattern
// table, image-cut sheet and part pictures are read once however many data
// sets use them (both sides picking the same fighter, a select screen and
// the battle). Each use holds a user identity; an entry's data is freed
// when the last identity that lists it is released.
//
// Loader threads and the game thread share the cache: every call takes its
// lock, and CharaDataCache_Acquire finds an entry and adds a user in one
// step, so two threads loading the same file cannot both miss it and add it
// twice unless both read the file (the second Add then joins the first's
// entry and frees its own copy).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chardata/mrv6_file.h"

namespace selection {

struct CharaDataCacheEntry {
  std::string name;
  std::vector<int32_t> users;
  chardata::Mrv6Set data;
};

// Index of the entry loaded from `name`, or -1.
int32_t CharaDataCache_Find(const std::string& name);
// Adds an entry for `name` holding `data` (the cache owns it from now on)
// and returns a new user identity of it. When an entry of that name exists
// already (another thread loaded the same file meanwhile), `data` is freed,
// *data is set to the entry's, and the identity is the existing entry's.
int32_t CharaDataCache_Add(const std::string& name, chardata::Mrv6Set* data);
// A new user identity of entry `index`; -1 for an index out of range.
int32_t CharaDataCache_NewUserId(int32_t index);
// A copy of entry `index` (its data pointers stay the cache's); false for
// an index out of range.
bool CharaDataCache_EntryAt(int32_t index, CharaDataCacheEntry* out);
// Find and NewUserId at once: the entry's data into *out and a new user
// identity of it, or -1 (and *out untouched) when nothing of that name is
// cached.
int32_t CharaDataCache_Acquire(const std::string& name, chardata::Mrv6Set* out);
// Gives an identity back: removed from every entry; an entry left without
// users frees its data and leaves the cache. Unknown identities (and -1)
// do nothing.
void CharaDataCache_Release(int32_t user);
// Frees only the pattern tables of the entries that list `user`.
void CharaDataCache_FreeDataOfUser(int32_t user);
// Frees every entry's data and empties the cache (at shutdown and in tests;
// a data set still holding an identity must not draw afterwards).
void CharaDataCache_FreeAll();
void CharaDataCache_Destroy();
int32_t CharaDataCache_Count();

}  // namespace selection
