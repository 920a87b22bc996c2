// The room messages' wire forms: every type's size and bytes, what a
// reader refuses (short, long, counts and indexes past their tables) and
// who may send each type.
#include "online/room_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace online {
namespace room_messages_test {
namespace {

using Bytes = std::vector<uint8_t>;

// The record has to be one the decoders take, because IsWellFormedRoomMessage reads it inside the
// status block and selection page samples. The character is range-checked: 7 passes here, while 41
// is refused further down.
VsSelectEntry SampleRecord() {
  VsSelectEntry e;
  e.valid = 1;
  e.chara = 7;
  e.colour = 3;
  for (int i = 0; i < kColourWords; ++i) e.colour_words[i] = i + 1;
  e.choice_a = 2;
  e.choice_b = 4;
  e.packed = 0x25;
  e.option_bits = 0x0102030405060708ull;
  e.content_bits = 9;
  e.option_word1 = 10;
  e.option_word2 = 11;
  e.extended_valid = 1;
  return e;
}

// The first six numbers all differ, so two of them swapped on the wire show up at once: in type 8
// they must come out as 12, 5, 3, 2, 1 and then the single byte 4.
NetRoomMemberInfo SampleInfo() {
  NetRoomMemberInfo i;
  i.battles = 12;
  i.wins = 5;
  i.set_battles = 3;
  i.set_wins = 2;
  i.set_losses = 1;
  i.grade = 4;
  i.value1 = 0x11223344;
  i.value2 = 2;
  i.value3 = 5;
  i.over_ratio = 1;
  i.value4 = 77;
  i.value5 = 0xAABBCCDD00112233ull;
  // The arrays count upwards so that reading back their last element proves the whole stride:
  // words[3] must be 103 and item_values[8] must be 1008.
  for (int k = 0; k < 4; ++k) i.words[k] = static_cast<uint16_t>(100 + k);
  for (int k = 0; k < 3; ++k) i.item_kinds[k] = static_cast<uint8_t>(k + 1);
  for (int k = 0; k < 9; ++k) i.item_values[k] = static_cast<uint32_t>(1000 + k);
  i.table_value = 1500;
  i.win_streak = 6;
  i.profile_byte = 8;
  std::strcpy(i.name, "Guest One");
  i.profile_word = 0x1234;
  return i;
}

// One well-formed message of a type the room takes.
Bytes Sample(uint16_t type, int32_t slot_count = 3) {
  // Every encoder returns the number of bytes it wrote, and only those are handed back, so the
  // size of the result is the encoder's own answer and not the size of this buffer.
  uint8_t buf[kRoomMessageMax];
  size_t n = 0;
  switch (type) {
    case kRoomStatus: {
      RoomStatusMessage m;
      m.order_count = 2;
      // Slots that hold nobody are marked with kRoomNoSlot before the two real entries are set, so
      // order_count 2 agrees with what the list holds.
      for (int k = 0; k < kRoomSlots; ++k) m.order[k] = m.second[k] = kRoomNoSlot;
      m.order[0] = 0;
      m.order[1] = 2;
      n = EncodeRoomStatus(m, buf, sizeof buf);
      break;
    }
    case kRoomInfoTable: {
      NetRoomMemberInfo t[kRoomSlots];
      n = EncodeRoomInfoTable(t, slot_count, buf, sizeof buf);
      break;
    }
    // This is the kind 0 form, which carries the side and is seven bytes long; the kind 1 form has
    // no side and takes six.
    case kRoomVsPick: n = EncodeRoomVsPick(RoomVsPick{0, 1, 2, 3, 1}, buf, sizeof buf); break;
    case kRoomVsBlock: n = EncodeRoomVsBlock(RoomVsBlock{}, buf, sizeof buf); break;
    case kRoomMemberProfile: n = EncodeRoomMemberProfile(RoomMemberProfile{1, 2, SampleInfo()}, buf, sizeof buf); break;
    case kRoomMemberInfo: n = EncodeRoomMemberInfo(RoomMemberInfoMessage{2, SampleInfo()}, buf, sizeof buf); break;
    case kRoomSettings: {
      RoomSettingsMessage m;
      // The length counts only the settings bytes. Twelve bytes of type, word, version and length
      // come before them, so the sample is 12 + 5 = 17 bytes.
      m.length = 5;
      n = EncodeRoomSettings(m, buf, sizeof buf);
      break;
    }
    // The three types share one block, but only kRoomMemberStatusOf sends the slot. That gives 2 +
    // 2 + 2 + 36 + 84 = 126 bytes for it and 124 for the other two.
    case kRoomReturnWithSelection:
    case kRoomMemberStatus:
    case kRoomMemberStatusOf: {
      RoomMemberStatusBlock m;
      m.slot = 1;
      // Nine items of four bytes each; this is a length in bytes, not a count of items.
      m.length = 36;
      m.record = SampleRecord();
      n = EncodeRoomMemberStatus(type, m, buf, sizeof buf);
      break;
    }
    case kRoomSelectionPage: {
      RoomSelectionPage m;
      m.side = 1;
      m.record = SampleRecord();
      n = EncodeRoomSelectionPage(m, buf, sizeof buf);
      break;
    }
    // Only the type is set, so the size of the message must follow from the type alone. The fields
    // keep their default values, which have to be valid wherever a field is an index.
    default: {
      RoomFields m;
      m.type = type;
      n = EncodeRoomFields(m, buf, sizeof buf);
      break;
    }
  }
  return Bytes(buf, buf + n);
}

// Asks the rule table itself which types are taken, so a rule added for a type up to 1024 is
// picked up by the tests that loop over this list. A type above 1024 would go unnoticed here.
std::vector<uint16_t> TakenTypes() {
  std::vector<uint16_t> types;
  for (uint32_t t = 0; t <= 1024; ++t) {
    if (FindRoomMessageRule(static_cast<uint16_t>(t)) != nullptr) types.push_back(static_cast<uint16_t>(t));
  }
  return types;
}

TEST(RoomMessages, EveryTypeHasItsWholeSize) {
  struct Case {
    uint16_t type;
    size_t size;
  };
  // Room status 134, member info table 2 + 53 per slot, profile 149,
  // forwarded info 173, the status blocks 4 (6) + 36 + 84.
  const Case cases[] = {
      {0, 3},     {1, 6},     {2, 2},     {3, 134},   {4, 2},     {5, 3},     {6, 2},     {7, 6},
      {8, 161},   {9, 7},     {10, 11},   {11, 149},  {12, 173},  {101, 10},  {103, 11},  {104, 8},
      {105, 12},  {106, 2},   {107, 8},   {108, 6},   {109, 30},  {110, 30},  {111, 2},   {112, 2},
      {114, 17},  {115, 6},   {116, 2},   {117, 2},   {118, 2},   {119, 2},   {120, 2},   {121, 4},
      {122, 124}, {123, 2},   {124, 4},   {125, 4},   {126, 2},   {127, 2},   {128, 2},   {129, 2},
      {130, 2},   {131, 4},   {132, 2},   {133, 2},   {134, 2},   {137, 4},   {138, 6},   {139, 2},
      {140, 124}, {141, 126}, {142, 4},   {143, 92},  {144, 2},   {145, 10},  {146, 10},  {147, 4},
      {148, 4},   {149, 2},   {150, 2},   {151, 2},   {152, 2},   {153, 4},   {154, 4},   {155, 2},
      {156, 2},
  };
  // The count catches a rule that has no row above. The opposite case, a row without a rule, fails
  // in the loop, where IsWellFormedRoomMessage refuses a type it doesn't know.
  EXPECT_EQ(TakenTypes().size(), std::size(cases)) << "every type the room takes is listed here";
  for (const Case& c : cases) {
    const Bytes b = Sample(c.type);
    EXPECT_EQ(b.size(), c.size) << "type " << c.type;
    // The 3 must equal the default slot_count of Sample: the member info table is 2 + 53 * 3 = 161
    // bytes only for three slots.
    EXPECT_TRUE(IsWellFormedRoomMessage(b.data(), b.size(), 3)) << "type " << c.type;
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[0] << 8 | b[1], c.type);
  }
  // The withdraw broadcast is still written, yet no receiver takes it.
  EXPECT_EQ(RoomFieldsSize(kRoomWithdrawBroadcast), 2u);
}

TEST(RoomMessages, AnyByteMoreOrLessIsRefusedWhole) {
  for (uint16_t type : TakenTypes()) {
    // Type 9 is the delicate one: its sample is the seven-byte kind 0, and one byte less is
    // exactly the length of kind 1. It is refused only if the kind byte decides which length is
    // expected.
    Bytes b = Sample(type);
    Bytes shorter(b.begin(), b.end() - 1);
    EXPECT_FALSE(IsWellFormedRoomMessage(shorter.data(), shorter.size(), 3)) << "short type " << type;
    Bytes longer = b;
    longer.push_back(0);
    EXPECT_FALSE(IsWellFormedRoomMessage(longer.data(), longer.size(), 3)) << "long type " << type;
  }
  // One byte can't hold the two-byte type, and the null pointer comes with size 0, so the size has
  // to be checked before anything is read.
  const uint8_t one = 0;
  EXPECT_FALSE(IsWellFormedRoomMessage(&one, 1, 3));
  EXPECT_FALSE(IsWellFormedRoomMessage(nullptr, 0, 3));
}

TEST(RoomMessages, DroppedTypesAreNotTaken) {
  for (uint16_t type : {13, 50, 100, 102, 113, 135, 136, 157, 255, 0xFFFF}) {
    EXPECT_EQ(FindRoomMessageRule(type), nullptr) << type;
    const uint8_t b[2] = {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
    EXPECT_FALSE(IsWellFormedRoomMessage(b, 2, 3)) << type;
    // Sender 0 is at once the local slot, the owner and the first player in these roles, so the
    // refusal comes from the type and not from who sent it.
    EXPECT_FALSE(RoomSenderAllowed(type, 0, RoomRoles{0, 0, 0, 1})) << type;
  }
}

TEST(RoomMessages, PlainFieldsGoBigEndianInWireOrder) {
  struct Case {
    RoomFields m;
    Bytes wire;
  };
  // The width of a field belongs to its type: kRoomJoinNotice sends one byte, kRoomMemberStep two
  // bytes a field, kRoomNoticeAnswer four. Values such as 0x10000, sent as 0, 1, 0, 0, show the
  // byte order and that nothing is cut to 16 bits.
  const Case cases[] = {
      {{kRoomJoinNotice, 1, {1}}, {0, 0, 1}},
      {{kRoomMemberStep, 2, {3, 1}}, {0, 1, 0, 3, 0, 1}},
      {{kRoomNoticeAnswer, 1, {0x01020304}}, {0, 7, 1, 2, 3, 4}},
      {{kRoomChoice, 2, {0xAABBCCDD, 7}}, {0, 101, 0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 0, 7}},
      {{kRoomIdleWarnings, 9, {0, 1, 2, 0, 1, 2, 0, 1, 2}}, {0, 103, 0, 1, 2, 0, 1, 2, 0, 1, 2}},
      {{kRoomPlayerValues, 3, {0, 5, 0x10000}}, {0, 105, 0, 0, 0, 0, 0, 5, 0, 1, 0, 0}},
      {{kRoomSubStateRequest, 7, {1, 2, 3, 4, 5, 6, 7}},
       {0, 109, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7}},
      {{kRoomBattleResult, 1, {0xFFFF}}, {0, 125, 0xFF, 0xFF}},
      {{kRoomSetStanding, 2, {8, 2}}, {0, 138, 0, 8, 0, 2}},
      {{kRoomSideValueRelay, 2, {1, 0xFFFFFFFF}}, {0, 146, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
      {{kRoomPeerRelease, 1, {4}}, {0, 153, 0, 4}},
      {{kRoomLeaveGo, 0, {}}, {0, 156}},
  };
  for (const Case& c : cases) {
    uint8_t buf[kRoomMessageMax];
    const size_t n = EncodeRoomFields(c.m, buf, sizeof buf);
    EXPECT_EQ(Bytes(buf, buf + n), c.wire) << "type " << c.m.type;
    RoomFields back;
    // Decoding starts from the bytes written out by hand, not from the encoder's output, so the
    // same mistake made in both directions can't cancel itself out.
    ASSERT_TRUE(DecodeRoomFields(c.wire.data(), c.wire.size(), &back)) << "type " << c.m.type;
    EXPECT_EQ(back.count, c.m.count);
    for (int i = 0; i < c.m.count; ++i) EXPECT_EQ(back.field[i], c.m.field[i]) << c.m.type << " field " << i;
  }
}

TEST(RoomMessages, IndexesPastTheirTablesAreRefused) {
  struct Case {
    Bytes wire;
    bool taken;
  };
  // Each message has the right length for its type, or for a kind of it, so a refusal comes from
  // the value. In type 146 the index is 0xFF000000, which is negative when read as signed and
  // would slip past a check of the upper limit alone.
  const Case cases[] = {
      {{0, 145, 0, 0, 0, 1, 0, 0, 0, 9}, true},   {{0, 145, 0, 0, 0, 2, 0, 0, 0, 9}, false},
      {{0, 146, 0xFF, 0, 0, 0, 0, 0, 0, 0}, false}, {{0, 138, 0, 8, 0, 1}, true},
      {{0, 138, 0, 9, 0, 1}, false},              {{0, 142, 0, 9}, false},
      {{0, 153, 0, 9}, false},                    {{0, 154, 0xFF, 0xFF}, false},
      {{0, 9, 0, 2, 0, 0, 1}, false},             {{0, 9, 2, 0, 0, 1}, false},
      {{0, 9, 1, 4, 5, 1}, true},
  };
  for (const Case& c : cases) {
    // The slot count passed is 3, yet type 138 is taken with slot 8: these indexes are held
    // against the table of nine slots, not against the number of slots in the room.
    EXPECT_EQ(IsWellFormedRoomMessage(c.wire.data(), c.wire.size(), 3), c.taken)
        << "type " << (c.wire[0] << 8 | c.wire[1]) << " byte 3 " << int(c.wire[3]);
  }
}

// Both messages carry the three shared bytes, but in different orders, so neither encoder can be
// copied from the other. The values 1 to 9 are all different and make each position readable.
TEST(RoomMessages, VersusBlocksPutTheSharedBytesInTheirOwnOrders) {
  RoomVsBlock block;
  block.side[0][0] = 1, block.side[0][1] = 2, block.side[0][2] = 3;
  block.side[1][0] = 4, block.side[1][1] = 5, block.side[1][2] = 6;
  block.shared[0] = 7, block.shared[1] = 8, block.shared[2] = 9;
  uint8_t buf[16];
  ASSERT_EQ(EncodeRoomVsBlock(block, buf, sizeof buf), 11u);
  EXPECT_EQ(Bytes(buf, buf + 11), (Bytes{0, 10, 1, 2, 3, 4, 5, 6, 7, 9, 8})) << "c.0, c.2, c.1";
  RoomVsBlock back;
  ASSERT_TRUE(DecodeRoomVsBlock(buf, 11, &back));
  // The shared bytes travel as 7, 9, 8 and must be back as 7, 8, 9. Comparing raw memory relies on
  // the struct having no padding.
  EXPECT_EQ(std::memcmp(&back, &block, sizeof block), 0);

  // The side given here, 0, isn't sent: after the kind byte come 8, 9 and the decided flag.
  ASSERT_EQ(EncodeRoomVsPick(RoomVsPick{1, 0, 8, 9, 1}, buf, sizeof buf), 6u);
  EXPECT_EQ(Bytes(buf, buf + 6), (Bytes{0, 9, 1, 8, 9, 1})) << "kind 1: c.1, c.2, c.0";
  ASSERT_EQ(EncodeRoomVsPick(RoomVsPick{0, 1, 2, 3, 1}, buf, sizeof buf), 7u);
  EXPECT_EQ(Bytes(buf, buf + 7), (Bytes{0, 9, 0, 1, 2, 3, 1})) << "kind 0: side, s.1, s.2, s.0";
  RoomVsPick pick;
  ASSERT_TRUE(DecodeRoomVsPick(buf, 7, &pick));
  EXPECT_EQ(pick.side, 1);
  EXPECT_EQ(pick.decided, 1);
}

TEST(RoomMessages, TheRoomStatusAlwaysCarriesNineEntriesAndEightIds) {
  RoomStatusMessage m;
  m.flags = 3;
  m.idle_mark = 3;
  m.select_key = 0x01020304;
  m.side_flag1 = 1, m.side_count1 = 2, m.side_flag2 = 3, m.side_count2 = 4;
  m.order_count = 1;
  m.second_count = 0;
  // All nine entries are sent whatever the counts say, so those past order_count travel too; the
  // second entry's 0xFF, 0xFF can be seen at offsets 22 and 23.
  for (int k = 0; k < kRoomSlots; ++k) {
    m.order[k] = kRoomNoSlot;
    m.second[k] = kRoomNoSlot;
  }
  // Slot 8 is the last of the nine and must pass; the refusal of 9 below is the other side of the
  // same limit.
  m.order[0] = 8;
  m.rest[0] = 1;
  m.position[0] = 2;
  for (int k = 0; k < 8; ++k) m.ids[k] = 0x0110000100000000ull + static_cast<uint64_t>(k);
  uint8_t buf[kRoomMessageMax];
  ASSERT_EQ(EncodeRoomStatus(m, buf, sizeof buf), kRoomStatusBytes);
  // After the type come flags and idle mark (two bytes each), the key (four), four side bytes and
  // the two counts, 16 bytes in all. An entry is order, rest, position and second, six bytes, so
  // the ids start at 16 + 9 * 6 = 70 and the message ends at 70 + 8 * 8 = 134.
  const Bytes head{0, 3, 0, 3, 0, 3, 1, 2, 3, 4, 1, 2, 3, 4, 1, 0, 0, 8, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Bytes(buf, buf + head.size()), head);
  EXPECT_EQ(Bytes(buf + 70, buf + 78), (Bytes{0x01, 0x10, 0, 0x01, 0, 0, 0, 0})) << "ids from offset 70";
  // The last byte of the last id: 70 + 7 * 8 + 7 = 133.
  EXPECT_EQ(buf[133], 7);
  RoomStatusMessage back;
  ASSERT_TRUE(DecodeRoomStatus(buf, kRoomStatusBytes, &back));
  EXPECT_EQ(back.order[0], 8);
  EXPECT_EQ(back.ids[7], m.ids[7]);
  EXPECT_EQ(back.select_key, m.select_key);

  // Counts past nine and slot entries past the table are refused.
  Bytes bad(buf, buf + kRoomStatusBytes);
  // Offset 14 is order_count, right after the side bytes.
  bad[14] = 10;
  EXPECT_FALSE(DecodeRoomStatus(bad.data(), bad.size(), &back));
  // A fresh copy, so that the next refusal can't be due to the count spoiled above.
  bad = Bytes(buf, buf + kRoomStatusBytes);
  // Entry 3 lies beyond order_count, which is 1, and is refused all the same: all entries are
  // checked, not just the ones in use.
  bad[16 + 6 * 3] = 0, bad[17 + 6 * 3] = 9;  // order entry 3 names slot 9
  EXPECT_FALSE(DecodeRoomStatus(bad.data(), bad.size(), &back));
}

TEST(RoomMessages, MemberInformationRoundTripsInItsThreeForms) {
  const NetRoomMemberInfo info = SampleInfo();
  uint8_t buf[kRoomMessageMax];

  // Type 8: the numbers and profile fields of each slot; a -1 count
  // travels as 0xFFFF and comes back -1.
  NetRoomMemberInfo table[kRoomSlots];
  table[1] = info;
  table[2].battles = -1;
  const size_t n8 = EncodeRoomInfoTable(table, 3, buf, sizeof buf);
  ASSERT_EQ(n8, 2 + 53 * 3u);
  // Slot 1 starts at 2 + 53 = 55. The five counts take two bytes each and the grade one.
  EXPECT_EQ(Bytes(buf + 2 + 53, buf + 2 + 53 + 11), (Bytes{0, 12, 0, 5, 0, 3, 0, 2, 0, 1, 4}));
  NetRoomMemberInfo back[kRoomSlots];
  ASSERT_TRUE(DecodeRoomInfoTable(buf, n8, 3, back));
  EXPECT_EQ(back[1].battles, 12);
  EXPECT_EQ(back[1].value5, info.value5);
  EXPECT_EQ(back[1].profile_word, info.profile_word);
  EXPECT_EQ(back[1].win_streak, 6);
  EXPECT_EQ(back[2].battles, -1);
  EXPECT_STREQ(back[1].name, "") << "type 8 carries no name";
  // Read with a smaller receiver's count: the extra entries are left; with
  // a larger one the message is too short.
  EXPECT_TRUE(DecodeRoomInfoTable(buf, n8, 2, back));
  // Four slots would need 2 + 53 * 4 = 214 bytes and only 161 are there. Extra entries are
  // tolerated by this decoder only; IsWellFormedRoomMessage refuses even one byte too many.
  EXPECT_FALSE(DecodeRoomInfoTable(buf, n8, 4, back));

  // Type 11.
  const size_t n11 = EncodeRoomMemberProfile(RoomMemberProfile{1, 2, info}, buf, sizeof buf);
  ASSERT_EQ(n11, kRoomMemberProfileBytes);
  // Type 11 leaves out the battle counts at the front: the grade follows the two slot bytes
  // directly, and 0x11 is the top byte of value1.
  EXPECT_EQ(Bytes(buf, buf + 6), (Bytes{0, 11, 1, 2, 4, 0x11}));
  // Ten bytes are compared for a name of nine letters, so its closing zero is checked as well.
  EXPECT_EQ(std::memcmp(buf + 78, "Guest One", 10), 0) << "the name from offset 78";
  RoomMemberProfile p;
  ASSERT_TRUE(DecodeRoomMemberProfile(buf, n11, &p));
  EXPECT_EQ(p.slot, 1);
  EXPECT_EQ(p.requested, 2);
  EXPECT_STREQ(p.info.name, "Guest One");
  EXPECT_EQ(p.info.item_values[8], 1008u);
  EXPECT_EQ(p.info.table_value, 1500u);
  // A name that fills its field is cut to end in a zero.
  std::memset(buf + 78, 'x', 64);
  ASSERT_TRUE(DecodeRoomMemberProfile(buf, n11, &p));
  EXPECT_EQ(std::strlen(p.info.name), 63u);
  // The message with the overwritten name was just accepted, so changing the slot byte is the only
  // reason left for a refusal.
  buf[2] = 9;
  EXPECT_FALSE(DecodeRoomMemberProfile(buf, n11, &p)) << "slot 9";

  // Type 12.
  const size_t n12 = EncodeRoomMemberInfo(RoomMemberInfoMessage{2, info}, buf, sizeof buf);
  ASSERT_EQ(n12, kRoomMemberInfoBytes);
  // Here the battle count takes four bytes, unlike the two in type 8, and a zero byte stands
  // between the slot and the count.
  EXPECT_EQ(Bytes(buf, buf + 8), (Bytes{0, 12, 2, 0, 0, 0, 0, 12}));
  EXPECT_EQ(std::memcmp(buf + 98, "Guest One", 10), 0) << "the name from offset 98";
  RoomMemberInfoMessage f;
  ASSERT_TRUE(DecodeRoomMemberInfo(buf, n12, &f));
  EXPECT_EQ(f.info.win_streak, 6);
  EXPECT_EQ(f.info.set_losses, 1);
  EXPECT_EQ(f.info.words[3], 103);
  buf[2] = 9;
  EXPECT_FALSE(DecodeRoomMemberInfo(buf, n12, &f));
}

TEST(RoomMessages, SettingsAndStatusBlocksBoundTheirLengths) {
  // The eight spare bytes leave room for the message that is one byte longer than the largest
  // allowed.
  uint8_t buf[kRoomMessageMax + 8];
  RoomSettingsMessage s;
  s.word = 1;
  s.version = 9;
  s.length = 3;
  s.bytes[0] = 'a', s.bytes[1] = 'b', s.bytes[2] = 'c';
  ASSERT_EQ(EncodeRoomSettings(s, buf, sizeof buf), 15u);
  EXPECT_EQ(Bytes(buf, buf + 15), (Bytes{0, 114, 0, 1, 0, 0, 0, 9, 0, 0, 0, 3, 'a', 'b', 'c'}));
  RoomSettingsMessage back;
  ASSERT_TRUE(DecodeRoomSettings(buf, 15, &back));
  EXPECT_EQ(back.length, 3u);
  // The largest settings fill one queue packet; one byte more is refused,
  // as is a length that says more than follows.
  s.length = kRoomSettingsBytesMax;
  ASSERT_EQ(EncodeRoomSettings(s, buf, sizeof buf), kRoomMessageMax);
  EXPECT_TRUE(DecodeRoomSettings(buf, kRoomMessageMax, &back));
  // The largest length is 485, or 0x01E5, so changing the low byte alone makes it 486. The byte
  // added after it makes the message really that long, which leaves the limit, not missing data,
  // as the reason to refuse.
  buf[11] = 0xE6;  // 486
  buf[kRoomMessageMax] = 0;
  EXPECT_FALSE(DecodeRoomSettings(buf, kRoomMessageMax + 1, &back));
  // The length must not be added to the header size in 32 bits: 12 + 0xFFFFFFFF wraps round to 11,
  // which would seem to fit in these 14 bytes.
  const uint8_t lying[] = {0, 114, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2};
  EXPECT_FALSE(DecodeRoomSettings(lying, sizeof lying, &back));

  RoomMemberStatusBlock block;
  block.slot = 4;
  block.length = 36;
  for (int i = 0; i < 9; ++i) block.items[i] = static_cast<uint32_t>(i);
  block.record = SampleRecord();
  ASSERT_EQ(EncodeRoomMemberStatus(kRoomMemberStatusOf, block, buf, sizeof buf), 126u);
  EXPECT_EQ(Bytes(buf, buf + 10), (Bytes{0, 141, 0, 4, 0, 36, 0, 0, 0, 0}));
  RoomMemberStatusBlock b2;
  ASSERT_TRUE(DecodeRoomMemberStatus(buf, 126, &b2));
  EXPECT_EQ(b2.slot, 4);
  EXPECT_EQ(b2.items[8], 8u);
  EXPECT_EQ(b2.record.chara, 7);
  EXPECT_EQ(b2.record.option_bits, block.record.option_bits);
  Bytes bad(buf, buf + 126);
  // The slot is a two-byte number at offset 2, so this is its low byte.
  bad[3] = 9;
  EXPECT_FALSE(DecodeRoomMemberStatus(bad.data(), bad.size(), &b2)) << "slot 9";

  // No items: the record follows the length at once.
  block.length = 0;
  // The block still holds its nine items, but a length of 0 keeps them off the wire: 4 + 84 = 88
  // bytes.
  ASSERT_EQ(EncodeRoomMemberStatus(kRoomMemberStatus, block, buf, sizeof buf), 88u);
  ASSERT_TRUE(DecodeRoomMemberStatus(buf, 88, &b2));
  EXPECT_EQ(b2.length, 0);
  // A length of 200 in a message long enough to hold it is still refused:
  // the items are nine values.
  Bytes n200(4 + 200 + 84, 0);
  n200[1] = 122;
  n200[3] = 200;
  EXPECT_FALSE(DecodeRoomMemberStatus(n200.data(), n200.size(), &b2));
  // A record with a character past the table.
  ASSERT_EQ(EncodeRoomMemberStatus(kRoomMemberStatus, block, buf, sizeof buf), 88u);
  // With no items the record starts at offset 4 with the character as a four-byte number, so its
  // low byte is at 7. With 36 bytes of items it would be at 43.
  buf[7] = 41;
  EXPECT_FALSE(DecodeRoomMemberStatus(buf, 88, &b2));

  RoomSelectionPage page;
  page.side = 1;
  page.key = 0x0A0B0C0D;
  page.record = SampleRecord();
  ASSERT_EQ(EncodeRoomSelectionPage(page, buf, sizeof buf), kRoomSelectionPageBytes);
  EXPECT_EQ(Bytes(buf, buf + 12), (Bytes{0, 143, 0, 1, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 7}));
  buf[3] = 2;
  RoomSelectionPage p2;
  EXPECT_FALSE(DecodeRoomSelectionPage(buf, kRoomSelectionPageBytes, &p2)) << "side 2";
}

TEST(RoomMessages, OnlyTheRightSenderIsHeard) {
  // Slots: owner 0, players 1 and 2, a waiting guest 3.
  const RoomRoles on_owner{0, 0, 1, 2};
  // The roles are given as the local slot, the owner and the two players, so the same sender can
  // be heard on one machine and refused on another.
  const RoomRoles on_guest{3, 0, 1, 2};
  const RoomRoles on_player1{1, 0, 1, 2};
  const RoomRoles on_player2{2, 0, 1, 2};
  struct Case {
    uint16_t type;
    uint16_t sender;
    RoomRoles roles;
    bool heard;
  };
  // The two player flags show that the receiver counts too: B is heard from player 2 on player 1's
  // machine, A from player 1 on player 2's, and B from player 2 is refused on the waiting guest's.
  const Case cases[] = {
      {kRoomStatus, 0, on_guest, true},
      {kRoomStatus, 1, on_guest, false},  // another guest passing itself off as the owner
      {kRoomInfoTable, 2, on_guest, false},
      {kRoomMemberInfo, 0, on_guest, true},
      {kRoomMemberInfo, 3, on_owner, false},
      {kRoomMemberProfile, 3, on_owner, true},
      {kRoomMemberProfile, 1, on_guest, false},  // a guest's request reaches only the owner
      {kRoomJoinNotice, 0, on_owner, true},      // the owner's own loop-back
      {kRoomMemberStep, 3, on_owner, true},
      {kRoomMemberStep, 0, on_guest, true},
      {kRoomMemberStep, 1, on_guest, false},
      {kRoomBattleResult, 1, on_owner, true},
      {kRoomBattleResult, 3, on_owner, false},
      {kRoomRequestA, 1, on_owner, true},
      {kRoomRequestA, 2, on_owner, false},
      {kRoomPlayerFlagB, 2, on_player1, true},
      {kRoomPlayerFlagB, 3, on_player1, false},
      {kRoomPlayerFlagB, 2, on_guest, false},
      {kRoomPlayerFlagA, 1, on_player2, true},
      {kRoomPlayerFlagA, 1, on_player1, false},
      {kRoomChoice, 3, on_guest, true},
      {kRoomSetupAck1, 2, on_guest, true},
      {kRoomStatus, 9, on_guest, false},
      {kRoomStatus, 0, RoomRoles{}, false},  // no slot of its own: nothing is heard
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoomSenderAllowed(c.type, c.sender, c.roles), c.heard)
        << "type " << c.type << " from " << c.sender << " on " << c.roles.local;
  }
  // The owner's types from the owner only, on every machine.
  for (uint16_t type : {2, 3, 4, 7, 8, 10, 12, 103, 105, 106, 110, 112, 114, 115, 120, 123, 127, 129, 131, 133, 137,
                        138, 139, 141, 143, 146, 153, 156}) {
    // Sender 1 is a player and sender 3 a mere guest; both are refused, the second even on the
    // owner's own machine, so neither a player's role nor the place of receipt opens these types.
    EXPECT_TRUE(RoomSenderAllowed(type, 0, on_guest)) << type;
    EXPECT_FALSE(RoomSenderAllowed(type, 1, on_guest)) << type;
    EXPECT_FALSE(RoomSenderAllowed(type, 3, on_owner)) << type;
  }
}

}  // namespace
}  // namespace room_messages_test
}  // namespace online
