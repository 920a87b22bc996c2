// Public header of src/online (namespace online): what carries a player's
// record to the opponent at match set-up: the member summary message (the
// card summary and the disconnect counters, 189 bytes) and the profile
// message (the stored summary, class, ratings and per-character tables and
// the selection, 41,562 bytes, exactly as the stored record holds them),
// plus the local player's summary, name filter and colour choices, and the
// ranking points snapshot taken at battle start.
//
// Both readers take a peer's bytes: a message of another length, or with a
// character, colour or class value out of range, is refused whole (false,
// the side record untouched) and the caller drops the packet. Game thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "online/online_player_record.h"

namespace online {

inline constexpr size_t kMemberSummaryBytes = 189;
inline constexpr size_t kProfileMessageBytes = 41562;
inline constexpr size_t kPlayerNameBytes = 64;

// Writes the member summary of a record (the name all zero when hidden).
void WriteMemberSummary(const OnlinePlayerRecord& record, bool hide_name, uint8_t out[kMemberSummaryBytes]);
bool ReadMemberSummary(const uint8_t* data, size_t size, OnlinePlayerRecord* side);
void WriteProfileMessage(const OnlinePlayerRecord& record, uint8_t out[kProfileMessageBytes]);
// Fills the side record's stored part and refreshes its best-of values.
bool ReadProfileMessage(const uint8_t* data, size_t size, OnlinePlayerRecord* side);

// Copies the name into out (64 bytes) with every banned word masked when
// it fits with its terminator; a longer name leaves out unchanged.
void FilterPlayerName(char out[kPlayerNameBytes], const char* name);

// What the local summary is built from: the signed-in user and the player
// card's settings.
struct LocalCardSettings {
  uint64_t user_id = 0;
  std::string name;
  uint32_t card_items[4] = {};
  uint8_t panel_kinds[3] = {};
  uint32_t panel_values[3][3] = {};
};
inline constexpr uint32_t kLocalCardWord = 5;
// Both copies of the summary, then the selected colour's custom words and
// the selected character's own colour choice rebuilt.
void BuildLocalSummary(const LocalCardSettings& settings, StandingGameData* game, OnlinePlayerRecord* own);

// The own record's colour choice of a character (0..40).
void NetMemberTable_SetEntry(OnlinePlayerRecord* own, StandingGameData* game, int32_t chara, int32_t number);
// For a custom colour (42 and up) its words go into the selection entry.
void NetMember_SetCustomColor(VsSelectEntry* select, StandingGameData* game, int32_t chara, int32_t number);
// A colour not available for its character (and not custom) becomes 0.
void ValidateOwnColourChoices(OnlinePlayerRecord* own, StandingGameData* game);

// What the local selection's extended part is built from: the network
// option bytes, the settings' eight progress words, and the content
// catalogue's item ids with the ones left out of the bit set.
struct NetOptionSource {
  const uint8_t* options = nullptr;  // bytes past `option_count` count as 0
  size_t option_count = 0;
  uint32_t progress[8] = {};
  const int32_t* catalogue = nullptr;  // item ids in catalogue order
  size_t catalogue_count = 0;
  bool (*excluded)(int32_t id) = nullptr;
};
inline constexpr size_t kNetOptionTableBytes = 34;
// Bit i for every nonzero option byte 0..33; bit 62 for option byte 90.
uint64_t NetOptionBits(const NetOptionSource& source);
// From the fourth catalogue item on (only while the catalogue has fewer
// than 64 items), unless excluded: bit id for ids 0..61, bit 62 for id 90,
// bit 63 for id 91.
uint64_t NetContentBits(const NetOptionSource& source);
// NetMenu_ApplyOptionFlags: both option words, both bit sets, valid.
void NetMenu_ApplyOptionFlags(const NetOptionSource& source, VsSelectEntry* select);
// NetMenuFlags_Clear: the extended part back to zero.
void NetMenuFlags_Clear(VsSelectEntry* select);

// A side's statistics started again with a fill for every opponent column:
// points 0, ratings 1500, games 0, overall 1500.
void ResetSideStats(OnlinePlayerRecord* side, int32_t matches, int32_t wins, int32_t streak);

// The ranking points of the own record at battle start.
struct RankingPointsSnapshot {
  int32_t points[kNetEntries];
  RankingPointsSnapshot() { Clear(); }
  void Clear() {
    for (int32_t& p : points) p = -1;
  }
  // SnapshotRankingPoints: copies every entry's points; returns 41.
  int32_t Take(const OnlinePlayerRecord& own);
  void Set(int32_t k, int32_t value) {
    if (k >= 0 && k < kNetEntries) points[k] = value;
  }
  bool Changed(int32_t k, int32_t value) const;
  // A change of -10,000 or less, or 50,000 or more, from the snapshot.
  bool Suspicious(int32_t k, int32_t value) const;
};

}  // namespace online
