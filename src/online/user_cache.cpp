/*
 * Big-endian byte access, player ids and a fixed table of players' profile names. An id record
 * keeps its decimal text in step with the number, and a name travels as a zero-padded block from
 * the storefront client through FillLocalUserInfo into SetUserData. The table is one array that is
 * re-sorted in place: lookups need id order, eviction needs refresh order, and dirty_ and order_
 * tell Find when to sort again. Entries therefore move, and an index or reference holds only until
 * the next Find, Sort or insertion. AddOrRefresh, SetUserData, MarkFailed and Lookup take the
 * mutex and then call helpers that do not.
 */
#include "online/user_cache.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storefront/storefront.h"

namespace online {

int32_t PlatformKindFromName(const std::string& name) {
  if (name == "PS4") return 3;
  if (name == "STEAM") return 4;
  return 0;
}

const char* PlatformName(int32_t kind) {
  switch (kind) {
    case -1: case 0: case 1: case 2: return "NONE";
    case 3: return "PS4";
    case 4: return "PS5";
    case 5: return "STEAM";
    default: return "INVALID";
  }
}

// Both terms are capped before they are added, so the result is at most 18000000 + 42000000 =
// 60000000. A previous value of 100000 and a sample of 50000 give 30000 + 35000 = 65000.
uint32_t BlendRoundTrip(uint32_t previous, uint32_t sample) {
  const uint32_t a = previous > 59999999u ? 18000000u : static_cast<uint32_t>(uint64_t{previous} * 3 / 10);
  return sample > 59999999u ? a + 42000000u : a + static_cast<uint32_t>(uint64_t{sample} * 7 / 10);
}

bool ByteWriter::PutU32(uint32_t v) {
  // If pos is beyond size, the unsigned subtraction wraps to a large number and passes the first
  // test; the second one catches that case.
  if (size - pos < 4 || pos > size) return false;
  for (int i = 3; i >= 0; --i) data[pos++] = static_cast<uint8_t>(v >> (i * 8));
  return true;
}
bool ByteWriter::PutU64(uint64_t v) {
  if (size - pos < 8 || pos > size) return false;
  for (int i = 7; i >= 0; --i) data[pos++] = static_cast<uint8_t>(v >> (i * 8));
  return true;
}
bool ByteReader::GetU32(uint32_t* v) {
  if (size - pos < 4 || pos > size) return false;
  uint32_t x = 0;
  for (int i = 0; i < 4; ++i) x = (x << 8) | data[pos++];
  *v = x;
  return true;
}
bool ByteReader::GetU64(uint64_t* v) {
  if (size - pos < 8 || pos > size) return false;
  uint64_t x = 0;
  for (int i = 0; i < 8; ++i) x = (x << 8) | data[pos++];
  *v = x;
  return true;
}

namespace {
void FormatId(char* text, uint64_t id) {
  // Clearing the whole array leaves no digits of a longer, earlier id behind the new text.
  std::memset(text, 0, kIdTextBytes);
  std::snprintf(text, kIdTextBytes, "%llu", static_cast<unsigned long long>(id));
}
}  // namespace

CNpUserId CNpUserId::FromU64(uint64_t id) { return FromU64WithPlatform(id, 0); }

CNpUserId CNpUserId::FromU64WithPlatform(uint64_t id, uint32_t platform) {
  CNpUserId u;
  u.valid = 1;
  u.id = id;
  u.platform = platform;
  FormatId(u.text, id);
  return u;
}

CNpUserId CNpUserId::FromText(const std::string& text, uint32_t platform) {
  // Parsing stops at the first character that is no digit, so "76x" reads as 76.
  return FromU64WithPlatform(std::strtoull(text.c_str(), nullptr, 10), platform);
}

void CNpUserId::Assign(const CNpUserId& other) { *this = FromU64WithPlatform(other.id, other.platform); }

void CNpUserId::SetId(uint64_t value) {
  id = value;
  FormatId(text, value);
}

void CNpUserId::Clear() { *this = CNpUserId(); }

// The platform is not compared; SameIdAndPlatform does that. Both results are non-zero, so compare
// the result with 1 instead of testing it for truth.
uint32_t CNpUserId::Equals(const CNpUserId& other) const { return id == other.id ? 1u : kIdsDiffer; }

bool CNpUserId::Serialize(ByteWriter& w) const {
  // Room for both fields is checked first, so a short buffer can't end up with an id but no
  // platform.
  if (w.pos > w.size || w.size - w.pos < 12) return false;
  w.PutU64(id);
  w.PutU32(platform);
  return true;
}

// The text is not on the wire; it is rebuilt from the id. On a short buffer the object keeps its
// old contents.
bool CNpUserId::Deserialize(ByteReader& r) {
  if (r.pos > r.size || r.size - r.pos < 12) return false;
  uint64_t v = 0;
  uint32_t p = 0;
  r.GetU64(&v);
  r.GetU32(&p);
  *this = FromU64WithPlatform(v, p);
  return true;
}

bool SameIdAndPlatform(const CNpUserId& a, const CNpUserId& b) { return a.id == b.id && a.platform == b.platform; }

void UserRecord::Reset() { *this = UserRecord(); }

void SetNameBlock(char* dst, const std::string& text) {
  std::memset(dst, 0, kNameBlockBytes);
  // At most 40 of the 44 bytes are copied, so at least four zero bytes end the name.
  std::memcpy(dst, text.data(), std::min(text.size(), kNameChars));
}

int32_t FillLocalUserInfo(storefront::Client& client, UserRecord* record) {
  record->Reset();
  const uint64_t id = client.UserId();
  record->user = CNpUserId::FromU64WithPlatform(id, static_cast<uint32_t>(PlatformKindFromName("STEAM")));
  SetNameBlock(record->name, GetOwnPersonaName(client));
  return 0;
}

void CacheUserProfile(SortedUserTable& cache, uint64_t id, const char* name_block, int64_t now) {
  cache.SetUserData(id, name_block, kProfileValiditySeconds, 0, now);
}

void TouchCachedUser(SortedUserTable& cache, uint64_t id, int64_t now) { cache.AddOrRefresh(id, now); }

int32_t RefreshLocalUser(storefront::Client& client, SortedUserTable& cache, UserRecord* record) {
  const int32_t result = FillLocalUserInfo(client, record);
  // With an id of 0 the table stores nothing, yet the caller still gets the filled record.
  CacheUserProfile(cache, record->user.id, record->name, client.ServerRealTime());
  return result;
}

uint16_t CountryCodeOf(const std::string& country) {
  if (country.size() < 2) return 0;
  // Case is changed for a to z alone, independent of the locale: "jp" becomes 0x4A50.
  const auto up = [](char c) { return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
  return static_cast<uint16_t>((up(country[0]) << 8) | up(country[1]));
}

void UserCacheEntry::Reset() { *this = UserCacheEntry(); }

void SortedUserTable::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (UserCacheEntry& e : entries_) e.Reset();
  dirty_ = false;
  order_ = kOrderNone;
}

int SortedUserTable::Compare(int32_t order, const UserCacheEntry& a, const UserCacheEntry& b) {
  const auto cmp = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  switch (order) {
    case kById:
      return cmp(a.id, b.id);
    case kByResolved: {
      const int64_t x = a.resolved.GetActiveTime(), y = b.resolved.GetActiveTime();
      // A time of 0 means not resolved yet, and such entries go last instead of counting as the
      // oldest.
      if ((x == 0) != (y == 0)) return x == 0 ? 1 : -1;
      return cmp(x, y);
    }
    case kByExpiry: {
      const int64_t x = a.resolved.GetActiveTime(), y = b.resolved.GetActiveTime();
      if ((x == 0) != (y == 0)) return x == 0 ? 1 : -1;
      return cmp(static_cast<uint64_t>(x) + a.validity_us, static_cast<uint64_t>(y) + b.validity_us);
    }
    case kByState:
      // Pending entries come first; the others follow by number: free, resolved, failed.
      if ((a.state == 1) != (b.state == 1)) return a.state == 1 ? -1 : 1;
      return cmp(a.state, b.state);
    case kByRefresh:
      // Here a time of 0 gets no special treatment and sorts first, so an entry never refreshed is
      // the first to be evicted.
      return cmp(a.refreshed.GetActiveTime(), b.refreshed.GetActiveTime());
    default:
      return 0;
  }
}

void SortedUserTable::Sort(int32_t order) {
  order_ = order;
  // An order outside the range is still recorded, which makes the next Find sort by id again.
  if (order < kById || order > kByRefresh) return;
  // Stable, so entries that compare equal keep their places.
  std::stable_sort(std::begin(entries_), std::end(entries_),
                   [order](const UserCacheEntry& a, const UserCacheEntry& b) { return Compare(order, a, b) < 0; });
}

// Binary search, valid only while the array is sorted by this same order. Among equal entries it
// reports whichever it meets first: in an empty table, id 0 is found at index 63.
bool SortedUserTable::Search(const UserCacheEntry& key, int32_t order, int32_t* index) const {
  int32_t lo = 0, hi = kEntries - 1;
  while (hi >= lo) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int c = Compare(order, entries_[mid], key);
    if (c < 0) {
      lo = mid + 1;
    } else if (c == 0) {
      if (index != nullptr) *index = mid;
      return true;
    } else {
      hi = mid - 1;
    }
  }
  return false;
}

bool SortedUserTable::Find(uint64_t id, int32_t* index) {
  if (dirty_ || order_ != kById) {
    Sort(kById);
    dirty_ = false;
  }
  UserCacheEntry key;
  key.id = id;
  return Search(key, kById, index);
}

// Id 0 is refused because it would match a free entry. The caller gets a copy, since a later call
// may move or evict the entry.
bool SortedUserTable::Lookup(uint64_t id, UserCacheEntry* out) {
  if (id == 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  int32_t at = 0;
  if (!Find(id, &at) || entries_[at].used == 0) return false;
  *out = entries_[at];
  return true;
}

// Free entries have id 0, so looking up 0 finds one. The table is marked dirty because the caller
// is about to write an id that breaks the order.
bool SortedUserTable::FindFree(int32_t* index) {
  int32_t at = 0;
  if (!Find(0, &at)) EvictOldest(&at);
  dirty_ = true;
  if (index != nullptr) *index = at;
  return true;
}

void SortedUserTable::EvictOldest(int32_t* index) {
  Sort(kByRefresh);
  entries_[0].Reset();
  if (index != nullptr) *index = 0;
}

bool SortedUserTable::Insert(uint64_t id) {
  if (Find(id, nullptr)) return false;
  int32_t at = 0;
  FindFree(&at);
  UserCacheEntry& e = entries_[at];
  e.used = 1;
  e.id = id;
  FormatId(e.text, id);
  e.platform = 0;
  e.state = 1;
  return true;
}

// Insert returning false just means the player is already there. The entry is looked up again
// because the insertion left the table dirty, and the sort in Find moves it. The state is left
// alone, so a resolved name stays resolved.
void SortedUserTable::AddOrRefresh(uint64_t id, int64_t now) {
  if (id == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  Insert(id);
  int32_t at = 0;
  if (!Find(id, &at)) return;
  UserCacheEntry& e = entries_[at];
  e.used = 1;
  FormatId(e.text, id);
  e.platform = 0;
  e.refreshed.SetUtc(now);
}

void SortedUserTable::SetUserData(uint64_t id, const char* name_block, uint32_t validity_low, uint32_t validity_high,
                                  int64_t now) {
  if (id == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  Insert(id);
  int32_t at = 0;
  if (!Find(id, &at)) return;
  UserCacheEntry& e = entries_[at];
  e.used = 1;
  FormatId(e.text, id);
  e.platform = 0;
  // A null block keeps the name already stored; otherwise 44 bytes are read from it.
  if (name_block != nullptr) std::memcpy(e.name, name_block, kNameBlockBytes);
  e.state = 2;
  // Seconds become microseconds in 64 bits: 14400 gives 14400000000, which would not fit in 32.
  e.validity_us = ((uint64_t{validity_high} << 32) + validity_low) * 1000000u;
  e.resolved.SetUtc(now);
  e.refreshed.SetUtc(now);
}

// Changes a player already in the table and adds none; the name and times stay.
void SortedUserTable::MarkFailed(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  int32_t at = 0;
  if (id != 0 && Find(id, &at)) entries_[at].state = 3;
}

int32_t SortedUserTable::CountUsed() const {
  int32_t n = 0;
  for (const UserCacheEntry& e : entries_) n += e.id != 0 ? 1 : 0;
  return n;
}

}  // namespace online
