// Public header of src/online (namespace online): the records that describe
// a room, as the network menus fill them, the room protocol sends them to
// members and the session layer turns them into lobby search filters.
//
// `CNetLobbyInfo` travels to members in two Base64 blocks (the 202-byte
// settings block and the 33-byte room name), each framed as a u16 text
// length, the text and a pad byte after an odd length. The blocks come
// from other machines: a reader takes a block only when it decodes to its
// exact size with every colour choice in range, and a refused block leaves
// the record as it was. The room information blob carries the current
// room's words. Every field is big-endian with a moving position.
//
// The current room, the room search and the matching conditions are one
// record each, kept by whoever runs the room (no process-wide copy here).
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "online/net_select_entry.h"
#include "online/standing_bytes.h"

namespace online {

inline constexpr int32_t kLobbyRuleWords = 20;  // word 0 (state), rule words 1..19
inline constexpr int32_t kLobbyMemberSlots = 9;
inline constexpr size_t kRoomNameBytes = 33;
inline constexpr size_t kLobbyNameCut = 32;
inline constexpr size_t kAccountTextBytes = 64;
inline constexpr size_t kLobbySettingsBlockBytes = 202;
// Base64 of the two blocks: 272 and 44 characters.
inline constexpr size_t kLobbySettingsTextBytes = (kLobbySettingsBlockBytes + 2) / 3 * 4;
inline constexpr size_t kRoomNameTextBytes = (kRoomNameBytes + 2) / 3 * 4;
// The packet's flags word announces its blocks.
inline constexpr uint16_t kRoomPacketSettings = 1u << 2;
inline constexpr uint16_t kRoomPacketName = 1u << 4;
inline constexpr size_t kRoomSettingsPacketMax = 2 + 2 + kLobbySettingsTextBytes + 2 + kRoomNameTextBytes;

// An account id with its session word and decimal text.
struct NetAccountId {
  uint64_t id = 0;
  int32_t session_word = 0;
  char text[kAccountTextBytes] = {};
  uint8_t set = 0;
  // id, its "%llu" text and the set flag.
  void Assign(uint64_t account, int32_t word);
};

struct CNetLobbyInfo {
  CNetLobbyInfo() { Clear(); }

  int32_t words[kLobbyRuleWords] = {};
  // 33 bytes on the wire; the last byte here stays 0 so that a name of a
  // full 33 bytes still reads as a text.
  char name[kRoomNameBytes + 1] = {};
  uint8_t valid = 0;
  NetAccountId owner;
  char second_name[kRoomNameBytes + 1] = {};
  uint8_t zero_byte = 0;
  uint8_t flag = 0;
  int32_t pair[2] = {-1, -1};
  int16_t slots[kLobbyMemberSlots] = {};
  CNetMemberId colours[kLobbyMemberSlots];
  int32_t tail_word = 0;
  uint16_t version = 0;
  uint64_t owner_copy = 0;
  uint64_t last_id = 0;

  void Clear();
  // The name is cut to 32 characters; an empty name takes the local
  // player's persona name (cut the same way).
  void Set(const int32_t rules[19], const char* room_name, const char* persona, const NetAccountId& owner_record,
           const char* second, uint8_t flag_byte, int32_t word_a, int32_t word_b, const int16_t slot_words[9],
           const CNetMemberId colour_choices[9], int32_t state_word, uint64_t id);
  // Every field; the second name from `second` when given.
  void CopyFrom(const CNetLobbyInfo& other, const char* second = nullptr);

  // The 202-byte settings block; `local_version` is stored in the record
  // too. The reader takes rule words 1..19, word 0, the slots and colours,
  // the owner (both copies, text and valid flag), the version and the last
  // id, and nothing else; false (record untouched) for a colour out of range.
  void WriteSettingsBlock(uint16_t local_version, uint8_t out[kLobbySettingsBlockBytes]);
  bool ReadSettingsBlock(const uint8_t in[kLobbySettingsBlockBytes]);

  // Both blocks, framed, into separate buffers (kRoomSettingsPacketMax
  // bytes each is enough); the lengths of both.
  void WriteBlocks(uint16_t local_version, uint8_t* settings_out, size_t* settings_length, uint8_t* name_out,
                   size_t* name_length);
  // Reads both framed blocks; false (record untouched) when either fails.
  bool CopyViaPackets(const uint8_t* settings, size_t settings_size, const uint8_t* name_block, size_t name_size);
};

// The room-settings packet (inside room message 114): u16 flags, then the
// settings block when kRoomPacketSettings is set and the name block when
// kRoomPacketName is. The length written, 0 when neither bit is set (only
// the flags word is written then); out holds kRoomSettingsPacketMax bytes.
size_t RoomSettings_WritePacket(CNetLobbyInfo& record, uint16_t flags, uint16_t local_version, uint8_t* out,
                                size_t capacity);
// False, and the record untouched, when a block is short, framed wrongly,
// not Base64, or decodes to another size.
bool RoomSettings_ReadPacket(CNetLobbyInfo* record, const uint8_t* data, size_t size);

// One framed Base64 block: u16 text length, the text, a pad byte after an
// odd length. The bytes used, 0 when the block does not fit.
size_t WriteBase64Block(BeWriter& w, const uint8_t* data, size_t length);
// Decodes one framed block that must hold exactly `length` bytes.
bool ReadBase64Block(BeReader& r, uint8_t* out, size_t length);

// Room settings (81 bytes in the room table).
struct CNetRoomSettings {
  CNetRoomSettings() { Clear(); }
  int32_t kind = 0;  // 0 text name, 1 binary name
  int32_t values[10] = {};
  uint8_t flag = 1;
  int32_t tail = -1;
  char name[kRoomNameBytes + 1] = {};
  void Clear();
};
// Values 5 and 7 (the member and spectator counts) pass through
// RoomRule_Clamp9. Kind 0 copies a text name, kind 1 33 binary bytes.
void RoomSettings_Set(CNetRoomSettings* record, int32_t kind, const int32_t values[10], const char* name_source);

// The current room's words, as the room information blob carries them.
struct RoomGlobals {
  uint32_t room_id[2] = {};
  uint16_t word_a = 0;
  uint16_t size_type = 1;  // 1..4
  uint16_t open = 0;
  uint16_t flag = 0;
  uint16_t filter_value = 0;
  uint16_t filter_restrict = 0;
  uint16_t avoid_remembered = 0;
  uint16_t word_b = 0;
  uint16_t word_c = 0;
  NetAccountId remembered;
  uint16_t option_b = 0;
  uint8_t text[64] = {};
  uint32_t word_d = 0;
  CNetMemberId owner_colour;
  uint16_t word_e = 0;
  uint16_t version = 0;
  uint16_t word_f = 0;
  uint64_t local_account = 0;

  void Reset() { *this = RoomGlobals(); }
};
inline constexpr size_t kRoomInfoBlobBytes = 132;
size_t RoomInfo_WriteBlob(const RoomGlobals& room, uint8_t* out, size_t capacity);
// False (out untouched) for a short blob or a colour out of range.
bool RoomInfo_ReadBlob(const uint8_t* data, size_t size, RoomGlobals* out);

// Open mode 2 is closed; mode 0 is closed only to room kind 2.
bool RoomGlobals_IsOpenForKind(int32_t open_mode, int32_t room_kind);
// The slot capacity by room size type and RoomRule_SlotLimit are the
// rating rules' (net_rating.h).

// Value tables.
int32_t MapRoomKindCode(int32_t kind);
int32_t RoomRule_TimeLimit(int32_t rule);
int32_t RoomRule_PlayerSlots(int32_t rule);
int32_t RoomRule_Clamp9(int32_t value);
int32_t RoomRule_ToIndex(int32_t value);
int32_t RoomRule_MemberCap(int32_t rule);
int32_t RoomRule_Group(int32_t rule);
int32_t RoomRule_Special(int32_t first, int32_t second);
bool RoomRule_IsThree(int32_t rule);
int32_t BandwidthClass(double bytes_per_second);

// A lobby search filter (an array of them goes to the session search).
inline constexpr int32_t kFilterEqual = 1;
inline constexpr int32_t kFilterLowerBound = 5;
inline constexpr int32_t kFilterUpperBound = 6;
struct SearchFilterEntry {
  int32_t comparison = 0;
  int32_t attribute = 0;
  int32_t value_type = 1;  // 1 number, 3 text
  int32_t number = 0;
  int32_t word = 0;
  char text[65] = {};
};
struct SearchAttributeEntry {
  int32_t set = 0;
  int32_t value = 0;
};

// 60 + 10 n + mode part, plus 40 on the beta branch.
int32_t SearchKey_Value(int32_t mode_part, int32_t number, bool beta);
// The mode part of a search mode (0 or 1: 2; 2: 3; others: 0, unused).
int32_t SearchKey_ModePart(int32_t search_mode);

struct MatchConditions {
  int32_t kind = -1;
  uint8_t filter_on = 0;
  uint8_t flag_b = 0;
  int32_t filter_value = 0;
  int32_t current = -1;
  int32_t minimum = -1;
  int32_t maximum = -1;
  int32_t key_words[2] = {};
  int32_t rules[2] = {};
  NetAccountId owner;
  uint8_t set = 0;

  void Clear() { *this = MatchConditions(); }
  void Set(int32_t kind_word, bool filter, int32_t filter_word, int32_t current_count, int32_t min_count,
           int32_t max_count, const int32_t keys[2], const NetAccountId& owner_record, const int32_t rule_pair[2]);
  // Minimum and maximum take in the current count; the maximum.
  int32_t NormalizeCounts();
  // 1 for a nonzero kind word (-1 included), 4 for kind 0.
  int32_t ModePart() const { return kind != 0 ? 1 : 4; }
  // Up to 6 entries; their number.
  int32_t BuildFilters(int32_t key_number, bool beta, SearchFilterEntry out[6]) const;
  void BuildAttributes(int32_t key_number, bool beta, int32_t last_rule, SearchAttributeEntry out[7]) const;
};

struct RoomSearchGlobals {
  int32_t mode = 0;
  int32_t rules[13] = {0, 0, 9, -1, 0, 0, 0, -1, 0, 1, 2, 2, 0};
  int32_t key_number = -1;
  char name[32] = {};
  int32_t words[2] = {};
  void Reset() { *this = RoomSearchGlobals(); }
  // 7 entries, or 6 without the filter word's; rule values are named by
  // their place from 1.
  int32_t BuildFilters(bool beta, SearchFilterEntry out[7]) const;
};

// {1 or 2, 27, 3} with the room's name or the owner's id text.
void SearchText_FromName(SearchFilterEntry* entry, int32_t comparison, const char* name);
void SearchText_FromOwner(SearchFilterEntry* entry, int32_t comparison, const NetAccountId& owner);

// The battle rule block of a room.
struct BattleRules {
  uint32_t kind = 0;
  uint32_t word = 0;
  uint32_t six[6] = {};
  uint32_t rules[7] = {};
  uint8_t set = 0;
};
inline constexpr size_t kBattleRulesBytes = 4 * 15;
// rules: the three words, the two 4-bit fields packed low | high << 4, then
// the two words.
void BattleRules_Set(BattleRules* block, uint32_t kind, const uint32_t six[6], const uint32_t three[3], uint32_t low4,
                     uint32_t high4, const uint32_t two[2]);
void BattleRules_Write(const BattleRules& block, BeWriter& w);
bool BattleRules_Read(BeReader& r, BattleRules* block);

}  // namespace online
