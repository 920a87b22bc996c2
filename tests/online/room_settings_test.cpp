/*
 * Checks how a room's settings survive the trip through bytes. A filled sample record is written
 * as a packet, a flags word followed by length-prefixed Base64 text blocks, and read into another
 * record for comparison; damaged packets must leave the receiving record untouched. The room info
 * blob and the battle rules get the same round trip, plus a buffer one byte short. The remaining
 * tests pin lookup values at the edges of their ranges and the filter lists built for a search,
 * where the order of entries is part of the result.
 */
#include "online/room_settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace online {
namespace room_settings_test {
namespace {

// Gives the packet tests a fully filled record. Neighbouring rule words differ, so a shifted or
// swapped word shows up when the record is compared after reading.
CNetLobbyInfo SampleLobby() {
  CNetLobbyInfo info;
  int32_t rules[19];
  for (int32_t i = 0; i < 19; ++i) rules[i] = i + 1;
  // rules[5] ends up in words[6], one place further on. The value must come back as -1; a reader
  // that dropped the sign of the 16-bit word would give 65535.
  rules[5] = -1;  // rule word 6, a 16-bit -1
  NetAccountId owner;
  owner.Assign(0x0110000100ABCDEFull, 7);
  int16_t slots[9] = {0, 1, -1, 3, -1, -1, 6, -1, 8};
  CNetMemberId colours[9];
  const int32_t words[6] = {1, 2, 3, 4, 5, 6};
  // The colour numbers run 0, 5, 10 up to 40, which keeps them below 47, a number the reader
  // refuses.
  for (int32_t i = 0; i < 9; ++i) colours[i].Set(i * 5, words);
  info.Set(rules, "Friday room", "Persona", owner, "second", 1, 3, 4, slots, colours, 12, 0x1122334455667788ull);
  return info;
}

TEST(RoomSettingsTest, SettingsAndNameBlocksRoundTripThroughThePacket) {
  CNetLobbyInfo sent = SampleLobby();
  uint8_t packet[kRoomSettingsPacketMax];
  const size_t n =
      RoomSettings_WritePacket(sent, kRoomPacketSettings | kRoomPacketName, 0x0203, packet, sizeof packet);
  // flags, {272 characters}, {44 characters}
  ASSERT_EQ(n, 2u + 2 + 272 + 2 + 44);
  EXPECT_EQ(packet[0], 0);
  EXPECT_EQ(packet[1], kRoomPacketSettings | kRoomPacketName);
  // The length is stored high byte first: 272 is 0x0110, so the two bytes are 1 and 16.
  EXPECT_EQ(packet[2] << 8 | packet[3], 272);

  CNetLobbyInfo got;
  got.flag = 9;  // the block never carries it back
  ASSERT_TRUE(RoomSettings_ReadPacket(&got, packet, n));
  for (int32_t i = 0; i < kLobbyRuleWords; ++i) EXPECT_EQ(got.words[i], sent.words[i]) << "word " << i;
  EXPECT_EQ(got.words[6], -1);
  EXPECT_STREQ(got.name, "Friday room");
  EXPECT_EQ(got.owner.id, 0x0110000100ABCDEFull);
  EXPECT_EQ(got.owner_copy, got.owner.id);
  // The text is the 64-bit id written in decimal.
  EXPECT_STREQ(got.owner.text, "76561197971525103");
  EXPECT_EQ(got.valid, 1);
  // The version comes from the argument given to the writer, not from the sample record.
  EXPECT_EQ(got.version, 0x0203);
  EXPECT_EQ(got.last_id, 0x1122334455667788ull);
  for (int32_t i = 0; i < 9; ++i) {
    EXPECT_EQ(got.slots[i], sent.slots[i]);
    EXPECT_TRUE(got.colours[i].Equals(sent.colours[i])) << i;
  }
  EXPECT_EQ(got.flag, 9);
  // The sample was given "second" as its second name, but neither block carries it, so the
  // receiver's stays empty.
  EXPECT_STREQ(got.second_name, "");
}

TEST(RoomSettingsTest, FlagsWordAloneWritesTwoBytesAndReturnsZero) {
  CNetLobbyInfo info = SampleLobby();
  uint8_t packet[kRoomSettingsPacketMax];
  // The 0xEE fill shows where writing stopped. With no block asked for, the flags word is still
  // written although the return value is 0, so 0 does not mean the buffer was left alone.
  std::memset(packet, 0xEE, sizeof packet);
  EXPECT_EQ(RoomSettings_WritePacket(info, 0, 0, packet, sizeof packet), 0u);
  EXPECT_EQ(packet[0], 0);
  EXPECT_EQ(packet[1], 0);
  EXPECT_EQ(packet[2], 0xEE);
}

TEST(RoomSettingsTest, AFullThirtyThreeByteNameSurvivesTheNameBlock) {
  CNetLobbyInfo info;
  // Fills all 33 bytes that travel, leaving no terminator among them.
  std::memset(info.name, 'N', kRoomNameBytes);
  uint8_t packet[kRoomSettingsPacketMax];
  const size_t n = RoomSettings_WritePacket(info, kRoomPacketName, 0, packet, sizeof packet);
  ASSERT_EQ(n, 2u + 2 + 44);
  CNetLobbyInfo got;
  ASSERT_TRUE(RoomSettings_ReadPacket(&got, packet, n));
  EXPECT_EQ(std::memcmp(got.name, info.name, kRoomNameBytes), 0);
  // This terminator lies just past the bytes sent, so it cannot come from the packet; the
  // receiving record has to supply it.
  EXPECT_EQ(got.name[kRoomNameBytes], '\0');
  EXPECT_EQ(got.valid, 0);  // the settings block was not sent
}

TEST(RoomSettingsTest, SetCutsTheNameAndFallsBackToThePersona) {
  int32_t rules[19] = {};
  NetAccountId owner;
  int16_t slots[9] = {};
  CNetMemberId colours[9];
  CNetLobbyInfo info;
  const char* longest = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // An empty room name selects the persona, and the same cut applies to it: of 36 characters the
  // first 32 stay and "6789" is dropped.
  info.Set(rules, "", longest, owner, nullptr, 0, 0, 0, slots, colours, 0, 0);
  EXPECT_EQ(std::string(info.name), std::string(longest, 32));
  info.Set(rules, longest, "Persona", owner, nullptr, 0, 0, 0, slots, colours, 0, 0);
  EXPECT_EQ(std::string(info.name), std::string(longest, 32));
  // The record still holds the 32-character name from the call before, so this also shows that a
  // shorter name leaves no tail behind.
  info.Set(rules, "Room", "Persona", owner, nullptr, 0, 0, 0, slots, colours, 0, 0);
  EXPECT_STREQ(info.name, "Room");
}

TEST(RoomSettingsTest, AForeignBlockThatFailsLeavesTheRecordAsItWas) {
  CNetLobbyInfo sent = SampleLobby();
  uint8_t good[kRoomSettingsPacketMax];
  const size_t n = RoomSettings_WritePacket(sent, kRoomPacketSettings | kRoomPacketName, 1, good, sizeof good);
  ASSERT_GT(n, 0u);

  // A colour choice of 47 in the settings block: rebuild the block by hand.
  CNetLobbyInfo bad_colour = sent;
  // The number is put straight into the field and the normal writer encodes it, so the block is
  // meant to be wrong only in this value.
  bad_colour.colours[4].number = 47;
  uint8_t bad_packet[kRoomSettingsPacketMax];
  const size_t bad_n =
      RoomSettings_WritePacket(bad_colour, kRoomPacketSettings, 1, bad_packet, sizeof bad_packet);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Only the last byte of the name block is missing and the settings block before it is whole. The
  // reader therefore has to decode both blocks before it stores anything, or words[3] would
  // change.
  cases.push_back({"cut short", std::vector<uint8_t>(good, good + n - 1)});
  // A single byte is only half of the flags word.
  cases.push_back({"flags only", std::vector<uint8_t>(good, good + 1)});
  std::vector<uint8_t> wrong_length(good, good + n);
  // Byte 3 is the low half of the first length, so 0x0110 becomes 0x01FF: 511 characters announced
  // with 318 bytes left.
  wrong_length[3] = 0xFF;  // 0x01FF characters announced
  cases.push_back({"text length", wrong_length});
  std::vector<uint8_t> not_base64(good, good + n);
  // The first text starts at byte 4, so byte 10 lies inside it; the lengths stay right and only
  // the decoding can fail.
  not_base64[10] = '*';
  cases.push_back({"not Base64", not_base64});
  // A well-formed 36-character text decodes to 27 bytes, not the name's 33.
  std::vector<uint8_t> short_name = {0, kRoomPacketName, 0, 36};
  for (int i = 0; i < 36; ++i) short_name.push_back('A');
  cases.push_back({"name of 27 bytes", short_name});
  cases.push_back({"colour 47", std::vector<uint8_t>(bad_packet, bad_packet + bad_n)});

  for (const Case& c : cases) {
    // The target starts as a valid record, then gets a name and a word that the packets do not
    // hold, so even a partial store would be noticed.
    CNetLobbyInfo got = SampleLobby();
    std::strcpy(got.name, "kept");
    got.words[3] = 77;
    EXPECT_FALSE(RoomSettings_ReadPacket(&got, c.bytes.data(), c.bytes.size())) << c.what;
    EXPECT_STREQ(got.name, "kept") << c.what;
    EXPECT_EQ(got.words[3], 77) << c.what;
  }
}

TEST(RoomSettingsTest, RoomInfoBlobRoundTripsAndRefusesShortOnes) {
  RoomGlobals room;
  room.room_id[0] = 0xA1A2A3A4;
  room.room_id[1] = 5;
  room.size_type = 3;
  room.open = 1;
  room.filter_value = 300;
  room.remembered.Assign(99, 0);
  // Copies five letters without a terminator; the string comparison below relies on the rest of
  // the text being zero.
  std::memcpy(room.text, "hello", 5);
  const int32_t words[6] = {7, 7, 7, 7, 7, 7};
  room.owner_colour.Set(43, words);
  room.version = 12;
  room.local_account = 0x0110000100000001ull;
  uint8_t blob[kRoomInfoBlobBytes];
  ASSERT_EQ(RoomInfo_WriteBlob(room, blob, sizeof blob), kRoomInfoBlobBytes);
  RoomGlobals got;
  ASSERT_TRUE(RoomInfo_ReadBlob(blob, sizeof blob, &got));
  EXPECT_EQ(got.room_id[0], 0xA1A2A3A4u);
  EXPECT_EQ(got.size_type, 3);
  EXPECT_EQ(got.filter_value, 300);
  EXPECT_EQ(got.remembered.id, 99u);
  EXPECT_STREQ(reinterpret_cast<const char*>(got.text), "hello");
  EXPECT_TRUE(got.owner_colour.Equals(room.owner_colour));
  EXPECT_EQ(got.local_account, room.local_account);
  RoomGlobals untouched;
  // One byte less than the full blob is refused, and size_type keeps its default of 1 instead of
  // the 3 in the blob.
  EXPECT_FALSE(RoomInfo_ReadBlob(blob, sizeof blob - 1, &untouched));
  EXPECT_EQ(untouched.size_type, 1);
}

TEST(RoomSettingsTest, ValueTables) {
  EXPECT_EQ(MapRoomKindCode(1), 2);
  EXPECT_EQ(MapRoomKindCode(9), 10);
  // Codes 1 to 9 map to the next number; 10 is past the end and gives the largest 32-bit value,
  // while 0 stays 0.
  EXPECT_EQ(MapRoomKindCode(10), 0x7FFFFFFF);
  EXPECT_EQ(MapRoomKindCode(0), 0);
  EXPECT_EQ(RoomRule_TimeLimit(0), -1);
  EXPECT_EQ(RoomRule_TimeLimit(8), 10800);
  EXPECT_EQ(RoomRule_TimeLimit(9), 0);
  EXPECT_EQ(RoomRule_PlayerSlots(2), 1);
  EXPECT_EQ(RoomRule_PlayerSlots(5), 2);
  EXPECT_EQ(RoomRule_PlayerSlots(6), 3);
  EXPECT_EQ(RoomRule_MemberCap(0), 0x7FFFFFFF);
  EXPECT_EQ(RoomRule_MemberCap(4), 8);
  EXPECT_EQ(RoomRule_MemberCap(1), 2);
  EXPECT_EQ(RoomRule_Group(3), 3);
  EXPECT_EQ(RoomRule_Group(0), 2);
  EXPECT_EQ(RoomRule_Special(5, 1), 6);
  EXPECT_EQ(RoomRule_Special(5, 2), 0);
  // The bound is inclusive: exactly 26214400 is class 3 and one less is class 2.
  EXPECT_EQ(BandwidthClass(26214400.0), 3);
  EXPECT_EQ(BandwidthClass(26214399.0), 2);
  EXPECT_EQ(BandwidthClass(10485759.0), 1);
  // The first argument appears as the last digit of the key: 2 in 72, 3 in 103.
  EXPECT_EQ(SearchKey_Value(2, 1, false), 72);
  EXPECT_EQ(SearchKey_Value(3, 0, true), 103);
}

TEST(RoomSettingsTest, MatchConditionsFilters) {
  MatchConditions m;
  const int32_t keys[2] = {0, 0};
  const int32_t rules[2] = {5, 0};
  NetAccountId owner;
  m.Set(0, true, 42, 2, 2, 2, keys, owner, rules);
  SearchFilterEntry f[6];
  ASSERT_EQ(m.BuildFilters(1, false, f), 5);
  EXPECT_EQ(f[0].attribute, 7);
  EXPECT_EQ(f[0].number, 74);  // kind 0: mode part 4
  EXPECT_EQ(f[1].attribute, 8);
  EXPECT_EQ(f[1].number, 42);
  EXPECT_EQ(f[2].comparison, kFilterEqual);  // equal bounds: one equality
  EXPECT_EQ(f[2].attribute, 9);
  EXPECT_EQ(f[3].comparison, kFilterUpperBound);
  EXPECT_EQ(f[4].comparison, kFilterLowerBound);
  // A current count outside the range widens it.
  m.Set(-1, false, 0, 4, 2, 3, keys, owner, rules);
  EXPECT_EQ(m.minimum, 2);
  EXPECT_EQ(m.maximum, 4);
  // Still five entries, but differently made up: the entry for 42 is gone, and the range 2 to 4
  // needs a lower and an upper bound where equal bounds took one equality.
  ASSERT_EQ(m.BuildFilters(0, false, f), 5);
  EXPECT_EQ(f[0].number, 61);
  EXPECT_EQ(f[1].comparison, kFilterLowerBound);
  EXPECT_EQ(f[2].comparison, kFilterUpperBound);
  SearchAttributeEntry a[7];
  m.BuildAttributes(0, false, 3, a);
  EXPECT_EQ(a[5].value, 6);
  EXPECT_EQ(a[6].value, 3);

  RoomSearchGlobals search;
  search.key_number = 2;
  SearchFilterEntry r[7];
  EXPECT_EQ(search.BuildFilters(false, r), 6);  // rule 7 is -1: no filter word
  EXPECT_EQ(r[0].number, 82);
  // Rules are numbered from 1 here while the array starts at 0, so rule 3 is rules[2], the element
  // changed to 12 below.
  EXPECT_EQ(r[1].number, 9);  // rule 3
  EXPECT_EQ(r[2].number, 0);  // rule 2
  EXPECT_EQ(r[3].number, -1);  // rule 4, as it is
  search.rules[2] = 12;  // outside 0..9: index 1
  search.BuildFilters(false, r);
  EXPECT_EQ(r[1].number, 1);
  // Any rule 7 other than its default -1 adds an entry at the end, which makes seven and fills the
  // array r completely.
  search.rules[6] = 2;
  search.rules[4] = 3;
  EXPECT_EQ(search.BuildFilters(false, r), 7);
  EXPECT_EQ(r[5].comparison, kFilterUpperBound);
  EXPECT_EQ(r[6].number, 2);
}

TEST(RoomSettingsTest, BattleRulesRoundTrip) {
  BattleRules b;
  const uint32_t six[6] = {1, 2, 3, 4, 5, 6};
  const uint32_t three[3] = {7, 8, 9};
  const uint32_t two[2] = {10, 11};
  BattleRules_Set(&b, 3, six, three, 0x5, 0xA, two);
  // The two small values share one word: 0xA goes in the upper four bits and 0x5 in the lower,
  // giving 0xA5.
  EXPECT_EQ(b.rules[3], 0xA5u);
  uint8_t bytes[kBattleRulesBytes];
  BeWriter w(bytes, sizeof bytes);
  BattleRules_Write(b, w);
  ASSERT_TRUE(w.ok());
  // The writer must fill the buffer exactly, since the reader below is given the same fixed size.
  ASSERT_EQ(w.pos(), kBattleRulesBytes);
  BattleRules got;
  BeReader r(bytes, sizeof bytes);
  ASSERT_TRUE(BattleRules_Read(r, &got));
  EXPECT_EQ(got.rules[3], 0xA5u);
  EXPECT_EQ(got.set, 1);
  BeReader short_reader(bytes, sizeof bytes - 1);
  BattleRules none;
  // A read that runs out of bytes leaves set at 0, so the record still counts as not filled.
  EXPECT_FALSE(BattleRules_Read(short_reader, &none));
  EXPECT_EQ(none.set, 0);
}

}  // namespace
}  // namespace room_settings_test
}  // namespace online
