// Public header of src/save (namespace save): the players' profiles.
//
// A profile (`CPlayerResult`) keeps a player's grades, match counts and
// per-character counters and is saved when the player leaves or a long
// countdown starts. Profiles are not kept yet: per-player results are off,
// and saving one has nothing to write. The profile store replaces this
// implementation; its callers stay as they are.
#pragma once

#include <cstdint>
#include <string>

// A player profile record: the parts the battle's result flow, the player
// plates and the network screens read (the profile store keeps the rest
// when it is built).
struct CPlayerResult {
  // The counter block: 32-bit counters in little-endian bytes, as the
  // profile file holds them.
  static constexpr int32_t kCounterCount = 64;
  uint8_t counters[kCounterCount * 4] = {};
  std::string display_name;
  // The storefront's persona name, and the request to take it over as the
  // display name.
  std::string persona_name;
  uint8_t name_refresh = 0;
  int32_t kind = 0;
  std::string name;
};

// Counter number `index` of the record's counter block; 0 for an index
// outside the block.
int32_t PlayerRecord_GetCounter(const CPlayerResult& record, int32_t index);
// The record's display name. Online, or when the record asks for it, the
// name is first refreshed from the persona name (the request is then
// answered).
const std::string& PlayerRecord_GetDisplayName(CPlayerResult* record);
// The record's name text only when its kind word is 2, else an empty text;
// the kind word with it.
struct PlayerRecordName {
  std::string name;
  int32_t kind = 0;
};
PlayerRecordName PlayerRecord_GetNameIfKind2(const CPlayerResult& record);

namespace save {

// Whether per-player results are in use (a process-wide flag; off).
bool UsesPlayerResults();
// Saves the side's profile (0 or 1; any other side is ignored).
void SavePlayerResult(int32_t side);

}  // namespace save
