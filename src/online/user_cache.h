// Public header of src/online (namespace online): user records and the
// online user cache.
//
// CNpUserId names a player by the storefront's 64-bit account id; on the
// wire it is the id as 8 big-endian bytes and the platform as 4. The cache
// keeps up to 128 players whose profile names were (or are being)
// resolved; when it is full the player seen longest ago makes room. Its
// changing operations take the cache's mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "online/platform_services.h"

namespace storefront {
class Client;
}

namespace online {

inline constexpr size_t kIdTextBytes = 64;
inline constexpr size_t kNameBlockBytes = 44;
inline constexpr size_t kNameChars = 40;
inline constexpr uint32_t kIdsDiffer = 0x80550600u;

// Platform kinds as the records hold them.
int32_t PlatformKindFromName(const std::string& name);
const char* PlatformName(int32_t kind);
inline constexpr int32_t kLocalPlatformKind = 5;

// Unsigned microseconds: 30% of the previous round trip and 70% of the new
// sample, each product truncated; a value past a minute counts as one.
uint32_t BlendRoundTrip(uint32_t previous, uint32_t sample);

// A moving position over a byte buffer, big-endian both ways. A read or
// write past the end fails and leaves the position where it was.
struct ByteWriter {
  uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool PutU32(uint32_t v);
  bool PutU64(uint64_t v);
};
struct ByteReader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool GetU32(uint32_t* v);
  bool GetU64(uint64_t* v);
};

struct CNpUserId {
  uint8_t valid = 0;
  uint64_t id = 0;
  uint32_t platform = 0;
  char text[kIdTextBytes] = {};

  static CNpUserId FromU64(uint64_t id);
  static CNpUserId FromU64WithPlatform(uint64_t id, uint32_t platform);
  // Decimal text; what is no number reads as 0.
  static CNpUserId FromText(const std::string& text, uint32_t platform);
  void Assign(const CNpUserId& other);
  void SetId(uint64_t id);
  void Clear();
  // 1 when the ids are equal, else kIdsDiffer.
  uint32_t Equals(const CNpUserId& other) const;
  // 12 bytes: false (nothing written, position kept) when they do not fit.
  bool Serialize(ByteWriter& w) const;
  bool Deserialize(ByteReader& r);
};
bool SameIdAndPlatform(const CNpUserId& a, const CNpUserId& b);

struct UserRecord {
  CNpUserId user;
  char name[kNameBlockBytes] = {};
  void Reset();
};
// The first 40 characters of text, zero-padded to 44 bytes.
void SetNameBlock(char* dst, const std::string& text);

// The signed-in player: id, platform 4, the persona name cut to 20 units.
int32_t FillLocalUserInfo(storefront::Client& client, UserRecord* record);
class SortedUserTable;
// A resolved profile name kept for four hours; a player seen again.
inline constexpr uint32_t kProfileValiditySeconds = 14400;
void CacheUserProfile(SortedUserTable& cache, uint64_t id, const char* name_block, int64_t now);
void TouchCachedUser(SortedUserTable& cache, uint64_t id, int64_t now);
// FillLocalUserInfo, then the local player's name cached.
int32_t RefreshLocalUser(storefront::Client& client, SortedUserTable& cache, UserRecord* record);
// The storefront's country as two upper-case letters, the first in the high
// byte; 0 when unknown.
uint16_t CountryCodeOf(const std::string& country);

struct UserCacheEntry {
  uint8_t used = 0;
  uint64_t id = 0;
  uint32_t platform = 0;
  char text[kIdTextBytes] = {};
  char name[kNameBlockBytes] = {};
  CRtcTick resolved;
  CRtcTick refreshed;
  uint64_t validity_us = 0;
  uint32_t state = 0;  // 0 free, 1 pending, 2 resolved, 3 failed
  void Reset();
};

class SortedUserTable {
 public:
  static constexpr int32_t kEntries = 128;
  static constexpr int32_t kOrderNone = 5;
  enum Order : int32_t { kById = 0, kByResolved = 1, kByExpiry = 2, kByState = 3, kByRefresh = 4 };

  SortedUserTable() { Clear(); }
  void Clear();
  // Stores the order; 0..4 also sort.
  void Sort(int32_t order);
  bool Find(uint64_t id, int32_t* index);
  bool Insert(uint64_t id);
  bool FindFree(int32_t* index);
  void EvictOldest(int32_t* index);
  // now: the storefront's server time (UTC seconds).
  void AddOrRefresh(uint64_t id, int64_t now);
  void SetUserData(uint64_t id, const char* name_block, uint32_t validity_low, uint32_t validity_high, int64_t now);
  void MarkFailed(uint64_t id);

  // A copy of id's entry, under the table's lock; false when it has none.
  bool Lookup(uint64_t id, UserCacheEntry* out);
  const UserCacheEntry& entry(int32_t i) const { return entries_[i]; }
  int32_t order() const { return order_; }
  bool dirty() const { return dirty_; }
  int32_t CountUsed() const;

 private:
  static int Compare(int32_t order, const UserCacheEntry& a, const UserCacheEntry& b);
  bool Search(const UserCacheEntry& key, int32_t order, int32_t* index) const;

  UserCacheEntry entries_[kEntries];
  bool dirty_ = false;
  int32_t order_ = kOrderNone;
  std::mutex mutex_;
};

}  // namespace online
