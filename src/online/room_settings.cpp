/*
 * Turns room settings records into packets and back, and derives rule numbers and search filters.
 * A lobby record goes through WriteSettingsBlock into a fixed block, which WriteBase64Block wraps
 * as length and text; reading runs the same steps backwards. The readers decode into locals or a
 * copy and store the result only when everything was read, so bad input leaves the record as it
 * was. Writer and reader of each format must keep the same field order. MatchConditions and
 * RoomSearchGlobals build the entries a search compares with published attributes.
 */
#include "online/room_settings.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/text_format.h"

namespace online {

namespace {

// Copies a text of at most `cut` characters into a zeroed field.
void CopyCut(char* out, size_t field, const char* text, size_t cut) {
  // Zeroes the whole field before reading text, so text must not lie inside out; the rest stays
  // zero, and field - 1 keeps room for the terminator.
  std::memset(out, 0, field);
  if (!text) return;
  const size_t n = strnlen(text, std::min(cut, field - 1));
  std::memcpy(out, text, n);
}

// Brings back the sign of a word sent as 16 bits: 0xFFFF becomes -1.
int32_t S16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

}  // namespace

void NetAccountId::Assign(uint64_t account, int32_t word) {
  id = account;
  session_word = word;
  std::snprintf(text, sizeof text, "%" PRIu64, account);
  set = 1;
}

void CNetLobbyInfo::Clear() {
  std::memset(words, 0, sizeof words);
  words[5] = 9;
  words[6] = -1;
  words[7] = -1;
  words[11] = 4;
  words[14] = 2;
  words[15] = 2;
  words[16] = 2;
  words[18] = 1;
  std::memset(name, 0, sizeof name);
  valid = 0;
  owner = NetAccountId();
  std::memset(second_name, 0, sizeof second_name);
  zero_byte = 0;
  flag = 0;
  pair[0] = pair[1] = -1;
  for (int16_t& s : slots) s = -1;
  for (CNetMemberId& c : colours) c.Clear();
  tail_word = 0;
  version = 0;
  owner_copy = 0;
  last_id = 0;
}

void CNetLobbyInfo::Set(const int32_t rules[19], const char* room_name, const char* persona,
                        const NetAccountId& owner_record, const char* second, uint8_t flag_byte, int32_t word_a,
                        int32_t word_b, const int16_t slot_words[9], const CNetMemberId colour_choices[9],
                        int32_t state_word, uint64_t id) {
  // Shifted by one because words[0] is the state word: rules[0] lands in words[1], rules[18] in
  // words[19].
  for (int32_t i = 0; i < 19; ++i) words[i + 1] = rules[i];
  words[0] = state_word;
  const bool empty = !room_name || room_name[0] == '\0';
  // A null or empty room name falls back to the persona. valid is left alone here; it becomes 1 in
  // ReadSettingsBlock.
  CopyCut(name, sizeof name, empty ? persona : room_name, kLobbyNameCut);
  owner = owner_record;
  CopyCut(second_name, sizeof second_name, second, kLobbyNameCut);
  flag = flag_byte;
  pair[0] = word_a;
  pair[1] = word_b;
  for (int32_t i = 0; i < kLobbyMemberSlots; ++i) {
    slots[i] = slot_words[i];
    colours[i] = colour_choices[i];
  }
  last_id = id;
}

void CNetLobbyInfo::CopyFrom(const CNetLobbyInfo& other, const char* second) {
  if (&other != this) *this = other;
  if (second) CopyCut(second_name, sizeof second_name, second, kRoomNameBytes);
}

void CNetLobbyInfo::WriteSettingsBlock(uint16_t local_version, uint8_t out[kLobbySettingsBlockBytes]) {
  version = local_version;
  BeWriter w(out, kLobbySettingsBlockBytes);
  // Words 7 and 0 travel near the end, after the member slots, not in their numeric place. Words
  // go as 16 bits, but 16 to 18 as one byte, so those keep only 0 to 255.
  for (int32_t i = 1; i <= 6; ++i) w.U16(static_cast<uint32_t>(words[i]));
  for (int32_t i = 8; i <= 15; ++i) w.U16(static_cast<uint32_t>(words[i]));
  for (int32_t i = 16; i <= 18; ++i) w.U8(static_cast<uint32_t>(words[i]));
  w.U16(static_cast<uint32_t>(words[19]));
  w.U8(flag ? 1 : 0);
  w.U8(static_cast<uint32_t>(pair[0]));
  w.U8(static_cast<uint32_t>(pair[1]));
  w.U64(owner.id);
  for (int32_t i = 0; i < kLobbyMemberSlots; ++i) {
    w.U16(static_cast<uint32_t>(slots[i]));
    colours[i].Write(w);
  }
  w.U16(static_cast<uint32_t>(words[0]));
  w.U16(static_cast<uint32_t>(words[7]));
  w.U16(version);
  w.U64(last_id);
}

bool CNetLobbyInfo::ReadSettingsBlock(const uint8_t in[kLobbySettingsBlockBytes]) {
  BeReader r(in, kLobbySettingsBlockBytes);
  int32_t read[kLobbyRuleWords] = {};
  for (int32_t i = 1; i <= 6; ++i) read[i] = S16(r.U16());
  for (int32_t i = 8; i <= 15; ++i) read[i] = S16(r.U16());
  // Read without a sign: a -1 in one of these arrives as 255.
  for (int32_t i = 16; i <= 18; ++i) read[i] = static_cast<int32_t>(r.U8());
  read[19] = S16(r.U16());
  r.Skip(3);  // the flag byte and the two words' low bytes stay the receiver's
  const uint64_t owner_id = r.U64();
  int16_t read_slots[kLobbyMemberSlots];
  CNetMemberId read_colours[kLobbyMemberSlots];
  for (int32_t i = 0; i < kLobbyMemberSlots; ++i) {
    read_slots[i] = static_cast<int16_t>(r.U16());
    if (!read_colours[i].ReadFromPacket(r)) return false;
  }
  read[0] = S16(r.U16());
  read[7] = S16(r.U16());
  const uint16_t read_version = static_cast<uint16_t>(r.U16());
  const uint64_t read_last = r.U64();
  if (!r.ok()) return false;
  std::memcpy(words, read, sizeof words);
  for (int32_t i = 0; i < kLobbyMemberSlots; ++i) {
    slots[i] = read_slots[i];
    colours[i] = read_colours[i];
  }
  // The session word is not in the block, so the receiver's own is kept while Assign renews id and
  // text.
  owner.Assign(owner_id, owner.session_word);
  owner_copy = owner_id;
  valid = 1;
  version = read_version;
  last_id = read_last;
  return true;
}

// Writes a 16-bit text length and then the text, and returns the bytes used, length included; 0
// means failure. 4 bytes of data give (4 + 2) / 3 * 4 = 8 characters, 10 bytes in all.
size_t WriteBase64Block(BeWriter& w, const uint8_t* data, size_t length) {
  char text[kLobbySettingsTextBytes + 1];
  if ((length + 2) / 3 * 4 > kLobbySettingsTextBytes) return 0;
  size_t n = 0;
  core::Base64Encode(data, text, length, &n);
  const size_t start = w.pos();
  w.U16(static_cast<uint32_t>(n));
  w.Bytes(text, n);
  if (n % 2) w.U8(0);
  return w.ok() ? w.pos() - start : 0;
}

bool ReadBase64Block(BeReader& r, uint8_t* out, size_t length) {
  const size_t n = r.U16();
  // Only a text of exactly the block's Base64 size can decode to it.
  if (!r.ok() || n != (length + 2) / 3 * 4 || n > r.left()) return false;
  // n equals the size computed from length, so the caller's length bounds both local buffers and
  // may not exceed the settings block.
  char text[kLobbySettingsTextBytes + 1];
  r.Bytes(text, n);
  text[n] = '\0';
  if (n % 2) r.Skip(1);
  if (!r.ok()) return false;
  uint8_t decoded[kLobbySettingsBlockBytes + 1];
  // 8 characters can decode to 4, 5 or 6 bytes depending on the padding, so the decoded length is
  // compared as well.
  if (core::Base64Decode(text, decoded, sizeof decoded) != static_cast<int>(length)) return false;
  std::memcpy(out, decoded, length);
  return true;
}

void CNetLobbyInfo::WriteBlocks(uint16_t local_version, uint8_t* settings_out, size_t* settings_length,
                                uint8_t* name_out, size_t* name_length) {
  uint8_t block[kLobbySettingsBlockBytes];
  WriteSettingsBlock(local_version, block);
  BeWriter ws(settings_out, kRoomSettingsPacketMax);
  *settings_length = WriteBase64Block(ws, block, sizeof block);
  BeWriter wn(name_out, kRoomSettingsPacketMax);
  *name_length = WriteBase64Block(wn, reinterpret_cast<const uint8_t*>(name), kRoomNameBytes);
}

bool CNetLobbyInfo::CopyViaPackets(const uint8_t* settings, size_t settings_size, const uint8_t* name_block,
                                   size_t name_size) {
  uint8_t block[kLobbySettingsBlockBytes];
  uint8_t read_name[kRoomNameBytes];
  BeReader rs(settings, settings_size);
  BeReader rn(name_block, name_size);
  if (!ReadBase64Block(rs, block, sizeof block) || !ReadBase64Block(rn, read_name, sizeof read_name)) return false;
  // Both texts are decoded before the record is touched, so settings and name change together or
  // not at all.
  CNetLobbyInfo copy = *this;
  if (!copy.ReadSettingsBlock(block)) return false;
  std::memset(copy.name, 0, sizeof copy.name);
  std::memcpy(copy.name, read_name, kRoomNameBytes);
  *this = copy;
  return true;
}

// The layout is the flags word, then settings, then name, each block only when its flag is set. A
// result of 0 means nothing to send or no room, and out may already hold the flags by then.
size_t RoomSettings_WritePacket(CNetLobbyInfo& record, uint16_t flags, uint16_t local_version, uint8_t* out,
                                size_t capacity) {
  BeWriter w(out, capacity);
  w.U16(flags);
  if (!(flags & (kRoomPacketSettings | kRoomPacketName))) return 0;
  if (flags & kRoomPacketSettings) {
    uint8_t block[kLobbySettingsBlockBytes];
    record.WriteSettingsBlock(local_version, block);
    if (!WriteBase64Block(w, block, sizeof block)) return 0;
  }
  if (flags & kRoomPacketName) {
    if (!WriteBase64Block(w, reinterpret_cast<const uint8_t*>(record.name), kRoomNameBytes)) return 0;
  }
  return w.ok() ? w.pos() : 0;
}

bool RoomSettings_ReadPacket(CNetLobbyInfo* record, const uint8_t* data, size_t size) {
  BeReader r(data, size);
  const uint32_t flags = r.U16();
  if (!r.ok()) return false;
  CNetLobbyInfo copy = *record;
  // A packet with neither flag succeeds and changes nothing, unlike in the writer, which refuses
  // it.
  if (flags & kRoomPacketSettings) {
    uint8_t block[kLobbySettingsBlockBytes];
    if (!ReadBase64Block(r, block, sizeof block) || !copy.ReadSettingsBlock(block)) return false;
  }
  if (flags & kRoomPacketName) {
    uint8_t read_name[kRoomNameBytes];
    if (!ReadBase64Block(r, read_name, sizeof read_name)) return false;
    std::memset(copy.name, 0, sizeof copy.name);
    std::memcpy(copy.name, read_name, kRoomNameBytes);
  }
  *record = copy;
  return true;
}

void CNetRoomSettings::Clear() {
  kind = 0;
  static constexpr int32_t kDefaults[10] = {0, 0, 0, 0, 0, 9, -1, 0, -1, 0};
  std::memcpy(values, kDefaults, sizeof values);
  flag = 1;
  tail = -1;
  std::memset(name, 0, sizeof name);
}

// For kind 1 name_source must have kRoomNameBytes readable bytes, since it is copied raw; other
// kinds take a terminated text of at most kRoomNameBytes - 1. flag and tail keep their values.
void RoomSettings_Set(CNetRoomSettings* record, int32_t kind, const int32_t values[10], const char* name_source) {
  record->kind = kind;
  std::memcpy(record->values, values, sizeof record->values);
  // Overwrites the two copied values: 1 to 9 stay, anything else becomes 0.
  record->values[5] = RoomRule_Clamp9(values[5]);
  record->values[7] = RoomRule_Clamp9(values[7]);
  std::memset(record->name, 0, sizeof record->name);
  if (!name_source) return;
  if (kind == 1) {
    std::memcpy(record->name, name_source, kRoomNameBytes);
  } else {
    CopyCut(record->name, sizeof record->name, name_source, kRoomNameBytes - 1);
  }
}

// Of the remembered user only the id is sent. RoomInfo_ReadBlob takes the fields in this same
// order, so a field added here needs its place there.
size_t RoomInfo_WriteBlob(const RoomGlobals& room, uint8_t* out, size_t capacity) {
  BeWriter w(out, capacity);
  w.U32(room.room_id[0]);
  w.U32(room.room_id[1]);
  for (uint16_t v : {room.word_a, room.size_type, room.open, room.flag, room.filter_value, room.filter_restrict,
                     room.avoid_remembered, room.word_b, room.word_c})
    w.U16(v);
  w.U64(room.remembered.id);
  w.U16(room.option_b);
  w.Bytes(room.text, sizeof room.text);
  w.U32(room.word_d);
  room.owner_colour.Write(w);
  w.U16(room.word_e);
  w.U16(room.version);
  w.U16(room.word_f);
  w.U64(room.local_account);
  return w.ok() ? w.pos() : 0;
}

bool RoomInfo_ReadBlob(const uint8_t* data, size_t size, RoomGlobals* out) {
  BeReader r(data, size);
  // Starts from the present record, so what the blob does not carry, such as the remembered user's
  // session word, survives.
  RoomGlobals g = *out;
  g.room_id[0] = r.U32();
  g.room_id[1] = r.U32();
  for (uint16_t* v : {&g.word_a, &g.size_type, &g.open, &g.flag, &g.filter_value, &g.filter_restrict,
                      &g.avoid_remembered, &g.word_b, &g.word_c})
    *v = static_cast<uint16_t>(r.U16());
  const uint64_t remembered = r.U64();
  g.option_b = static_cast<uint16_t>(r.U16());
  r.Bytes(g.text, sizeof g.text);
  // The sender's bytes may fill the field to its end without a terminator.
  g.text[sizeof g.text - 1] = 0;
  g.word_d = r.U32();
  if (!g.owner_colour.ReadFromPacket(r)) return false;
  g.word_e = static_cast<uint16_t>(r.U16());
  g.version = static_cast<uint16_t>(r.U16());
  g.word_f = static_cast<uint16_t>(r.U16());
  g.local_account = r.U64();
  if (!r.ok()) return false;
  // Assign would also set the record's mark, so an unchanged id leaves the record as it was.
  if (remembered != g.remembered.id) g.remembered.Assign(remembered, g.remembered.session_word);
  *out = g;
  return true;
}

bool RoomGlobals_IsOpenForKind(int32_t open_mode, int32_t room_kind) {
  if (open_mode == 2) return false;
  if (open_mode == 0) return room_kind != 2;
  return true;
}

int32_t MapRoomKindCode(int32_t kind) {
  if (kind >= 1 && kind <= 9) return kind + 1;
  return kind == 10 ? 0x7FFFFFFF : 0;
}

// Rule 0 gives -1, apart from the 0 of an unknown rule; rules 1 to 8 match IdleLimitFrames.
int32_t RoomRule_TimeLimit(int32_t rule) {
  static constexpr int32_t kFrames[9] = {-1, 600, 900, 1800, 2700, 3600, 5400, 7200, 10800};
  return rule >= 0 && rule <= 8 ? kFrames[rule] : 0;
}

int32_t RoomRule_PlayerSlots(int32_t rule) {
  if (rule == 2) return 1;
  if (rule >= 3 && rule <= 5) return 2;
  return 3;
}

// Not a clamp to the nearest bound: 12 and -3 both give 0.
int32_t RoomRule_Clamp9(int32_t value) { return value >= 1 && value <= 9 ? value : 0; }
int32_t RoomRule_ToIndex(int32_t value) { return value >= 1 && value <= 9 ? value : 0; }

int32_t RoomRule_MemberCap(int32_t rule) {
  switch (rule) {
    case 0: return 0x7FFFFFFF;
    case 2: return 4;
    case 3: return 6;
    case 4: return 8;
    default: return 2;
  }
}

int32_t RoomRule_Group(int32_t rule) { return rule == 1 || rule == 3 ? rule : 2; }
int32_t RoomRule_Special(int32_t first, int32_t second) { return first == 5 && (second == 0 || second == 1) ? 6 : 0; }
bool RoomRule_IsThree(int32_t rule) { return rule == 3; }

// The thresholds are 25 and 10 times 1024 * 1024 bytes a second, and each belongs to the higher
// class.
int32_t BandwidthClass(double bytes_per_second) {
  if (bytes_per_second >= 26214400.0) return 3;
  return bytes_per_second >= 10485760.0 ? 2 : 1;
}

// Number 2 with mode part 3 gives 83, or 123 in beta. Beta adds as much as four numbers do, so
// number 0 in beta equals number 4 without it.
int32_t SearchKey_Value(int32_t mode_part, int32_t number, bool beta) {
  return 60 + 10 * number + mode_part + (beta ? 40 : 0);
}

int32_t SearchKey_ModePart(int32_t search_mode) {
  if (search_mode == 0 || search_mode == 1) return 2;
  return search_mode == 2 ? 3 : 0;
}

namespace {

SearchFilterEntry NumberFilter(int32_t comparison, int32_t attribute, int32_t value) {
  SearchFilterEntry e;
  e.comparison = comparison;
  e.attribute = attribute;
  e.value_type = 1;
  e.number = value;
  return e;
}

}  // namespace

void MatchConditions::Set(int32_t kind_word, bool filter, int32_t filter_word, int32_t current_count,
                          int32_t min_count, int32_t max_count, const int32_t keys[2],
                          const NetAccountId& owner_record, const int32_t rule_pair[2]) {
  kind = kind_word;
  filter_on = filter ? 1 : 0;
  filter_value = filter_word;
  current = current_count;
  // Widened so that the range holds the current count: current 5 with 7 to 9 becomes 5 to 9.
  minimum = std::min(current_count, min_count);
  maximum = std::max(current_count, max_count);
  key_words[0] = keys[0];
  key_words[1] = keys[1];
  owner = owner_record;
  rules[0] = rule_pair[0];
  rules[1] = rule_pair[1];
  set = 1;
}

int32_t MatchConditions::NormalizeCounts() {
  minimum = std::min(current, minimum);
  maximum = std::max(current, maximum);
  return maximum;
}

// Writes 4 to 6 entries. Matching goes both ways: the room's count in attribute 9 must lie in the
// own range, and the own count between the room's minimum and maximum in 10 and 11. A current of 5
// with 3 to 8 finds a room at 4 with 2 to 6.
int32_t MatchConditions::BuildFilters(int32_t key_number, bool beta, SearchFilterEntry out[6]) const {
  int32_t n = 0;
  out[n++] = NumberFilter(kFilterEqual, 7, SearchKey_Value(ModePart(), key_number, beta));
  if (filter_on) out[n++] = NumberFilter(kFilterEqual, 8, filter_value);
  if (minimum == maximum) {
    out[n++] = NumberFilter(kFilterEqual, 9, minimum);
  } else {
    out[n++] = NumberFilter(kFilterLowerBound, 9, minimum);
    out[n++] = NumberFilter(kFilterUpperBound, 9, maximum);
  }
  out[n++] = NumberFilter(kFilterUpperBound, 10, current);
  out[n++] = NumberFilter(kFilterLowerBound, 11, current);
  return n;
}

void MatchConditions::BuildAttributes(int32_t key_number, bool beta, int32_t last_rule,
                                      SearchAttributeEntry out[7]) const {
  // The first five entries answer to attributes 7 to 11 in BuildFilters, so their order must not
  // change; filter_value is published even with the filter off.
  const int32_t values[7] = {SearchKey_Value(ModePart(), key_number, beta),
                             filter_value,
                             current,
                             minimum,
                             maximum,
                             RoomRule_Special(rules[0], rules[1]),
                             last_rule};
  for (int32_t i = 0; i < 7; ++i) out[i] = SearchAttributeEntry{1, values[i]};
}

int32_t RoomSearchGlobals::BuildFilters(bool beta, SearchFilterEntry out[7]) const {
  // Rule values by their place from 1, as the search task hands them in.
  auto rule = [this](int32_t place) { return rules[place - 1]; };
  // 0 to 9 pass unchanged, and any other value counts as 1.
  auto index = [](int32_t v) { return v >= 0 && v <= 9 ? RoomRule_ToIndex(v) : 1; };
  int32_t n = 0;
  out[n++] = NumberFilter(kFilterEqual, 7, SearchKey_Value(SearchKey_ModePart(mode), key_number, beta));
  // Attribute 11 has to lie from rule 2 to rule 3: with 2 and 5, rooms at 2 to 5 fit.
  out[n++] = NumberFilter(kFilterUpperBound, 11, index(rule(3)));
  out[n++] = NumberFilter(kFilterLowerBound, 11, index(rule(2)));
  // Attributes 9 and 10 act as the room's low and high bound here, with rule 4 between them.
  out[n++] = NumberFilter(kFilterUpperBound, 9, rule(4));
  out[n++] = NumberFilter(kFilterLowerBound, 10, rule(4));
  const int32_t five = rule(5);
  // 1 to 4 asks for at most that value, any other number for at least it: 3 finds 3 and below, 5
  // finds 5 and up.
  out[n++] = NumberFilter(five >= 1 && five <= 4 ? kFilterUpperBound : kFilterLowerBound, 12, five);
  const int32_t seven = rule(7);
  if (seven >= 1 && seven <= 3) out[n++] = NumberFilter(kFilterEqual, 8, seven);
  return n;
}

void SearchText_FromName(SearchFilterEntry* entry, int32_t comparison, const char* name) {
  *entry = SearchFilterEntry();
  entry->comparison = comparison;
  entry->attribute = 27;
  entry->value_type = 3;
  CopyCut(entry->text, sizeof entry->text, name, 32);
}

void SearchText_FromOwner(SearchFilterEntry* entry, int32_t comparison, const NetAccountId& owner) {
  *entry = SearchFilterEntry();
  entry->comparison = comparison;
  entry->attribute = 27;
  entry->value_type = 3;
  CopyCut(entry->text, sizeof entry->text, owner.text, sizeof entry->text - 1);
}

void BattleRules_Set(BattleRules* block, uint32_t kind, const uint32_t six[6], const uint32_t three[3], uint32_t low4,
                     uint32_t high4, const uint32_t two[2]) {
  block->kind = kind;
  std::memcpy(block->six, six, sizeof block->six);
  block->rules[0] = three[0];
  block->rules[1] = three[1];
  block->rules[2] = three[2];
  // Two 4-bit values share one word: low4 3 and high4 5 give 0x53; higher bits are dropped.
  block->rules[3] = (low4 & 0xF) | (high4 & 0xF) << 4;
  block->rules[4] = two[0];
  block->rules[5] = two[1];
  block->set = 1;
}

// set is not sent; BattleRules_Read marks its block itself once all words have arrived.
void BattleRules_Write(const BattleRules& block, BeWriter& w) {
  w.U32(block.kind);
  w.U32(block.word);
  for (uint32_t v : block.six) w.U32(v);
  for (uint32_t v : block.rules) w.U32(v);
}

bool BattleRules_Read(BeReader& r, BattleRules* block) {
  BattleRules b;
  b.kind = r.U32();
  b.word = r.U32();
  for (uint32_t& v : b.six) v = r.U32();
  for (uint32_t& v : b.rules) v = r.U32();
  if (!r.ok()) return false;
  b.set = 1;
  *block = b;
  return true;
}

}  // namespace online
