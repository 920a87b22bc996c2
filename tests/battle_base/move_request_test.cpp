// Move requests: the priority rule, the keep marker and the state blocks.
#include "battle/records/move_request.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/records/battle_state_stream.h"

using namespace battle;

namespace {

// Checks how a pending move request accepts or refuses a new one, and how requests, last-move
// records and plain lists pass through the state streams. Request fills in only the name and the
// priority; every other field keeps its starting value, so a test sets just what it looks at. The
// stream tests write into a byte buffer, read it back in the same order and compare the byte
// counts, where 0 means failure.
CBtlMoveRequest Request(const char* name, int32_t priority) {
  CBtlMoveRequest r;
  r.name = name;
  r.priority = priority;
  return r;
}

TEST(MoveRequestTest, LowerPriorityIsRefusedEqualReplaces) {
  CBtlMoveRequest pending = Request("Mv_Pending", 10);
  // Assign returns 1 when it takes the new request and 0 when it refuses: 5 against 10 leaves the
  // pending one untouched.
  EXPECT_EQ(pending.Assign(Request("Mv_Low", 5), false), 0);
  EXPECT_EQ(pending.name, "Mv_Pending");
  EXPECT_EQ(pending.Assign(Request("Mv_Same", 10), false), 1);
  EXPECT_EQ(pending.name, "Mv_Same");
  // The second argument forces the change past the priority rule, and the low priority of 1 is
  // taken over with it.
  EXPECT_EQ(pending.Assign(Request("Mv_Forced", 1), true), 1);
  EXPECT_EQ(pending.priority, 1);
}

TEST(MoveRequestTest, AssignKeepsFinalizeCodeAndSparkWords) {
  CBtlMoveRequest target;
  target.finalize_code = 7;
  target.spark_disable_attack = 1;
  target.spark_disable_move = 2;
  CBtlMoveRequest source = Request("Mv_Next", 0);
  // These two words differ from the target's, so a plain copy of the whole request would show up
  // below.
  source.finalize_code = 99;
  source.spark_disable_attack = 98;
  source.move_codes[7] = 5;
  source.damage_rate = 50;
  source.reserved = 4;
  ASSERT_EQ(target.Assign(source, false), 1);
  EXPECT_EQ(target.finalize_code, 7);
  EXPECT_EQ(target.spark_disable_attack, 1);
  EXPECT_EQ(target.spark_disable_move, 2);
  EXPECT_EQ(target.move_codes[7], 5);
  EXPECT_EQ(target.damage_rate, 50);
  EXPECT_EQ(target.reserved, 4);
}

TEST(MoveRequestTest, KeepMarkerSetsTheKeepFlag) {
  CBtlMoveRequest target;
  CBtlMoveRequest keep = Request("...", 0);
  // The flag is still 0 on the source: Assign sets it on the target when the name is exactly three
  // dots. Four dots count as an ordinary name and clear it again.
  ASSERT_EQ(keep.keep_flag, 0);
  ASSERT_EQ(target.Assign(keep, false), 1);
  EXPECT_EQ(target.keep_flag, 1);
  EXPECT_EQ(target.Assign(Request("....", 0), false), 1);
  EXPECT_EQ(target.keep_flag, 0);
}

TEST(MoveRequestTest, AccessorsGuardTheirRanges) {
  CBtlMoveRequest r;
  // 20000 is out of range and leaves 100, whereas 0 is a valid rate and is stored.
  r.SetDamageRateCorrect(20000);
  EXPECT_EQ(r.damage_rate, 100);
  r.SetDamageRateCorrect(0);
  EXPECT_EQ(r.damage_rate, 0);
  // Valid indexes run from 0 to 7; a write outside them is ignored and a read gives 0.
  r.SetMoveCode(8, 3);
  r.SetMoveCode(-1, 3);
  EXPECT_EQ(r.GetMoveCode(8), 0);
  r.SetMoveCode(0, 3);
  EXPECT_EQ(r.GetMoveCode(0), 3);
  r.SetName(nullptr);
  EXPECT_FALSE(r.HasName());
  r.SetName("Mv_A");
  EXPECT_TRUE(r.HasName());
  r.Clear();
  EXPECT_EQ(r.damage_rate, 100);
  EXPECT_FALSE(r.HasName());
}

TEST(MoveRequestTest, StateBlocksAreEightyAndSixtyPlusTheName) {
  CBtlMoveRequest r = Request("Mv_Attack_A", 3);
  r.kind = 0x01020304;
  r.move_codes[0] = -1;
  r.damage_rate = 77;
  std::vector<uint8_t> buf(256, 0xEE);
  BtlStateWriter w(buf.data(), buf.size());
  // 80 fixed bytes plus the 11 characters of the name, with no terminator, make 91.
  EXPECT_EQ(r.WriteState(w), 80u + 11u);
  // Words are stored with the highest byte first, so the kind 0x01020304 begins with 1 and ends
  // with 4.
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(buf[3], 4);
  EXPECT_EQ(buf[11], 11);  // the name's length
  CBtlMoveRequest back;
  BtlStateReader rd(buf.data(), w.size());
  EXPECT_EQ(back.ReadState(rd), 91u);
  EXPECT_EQ(back.name, "Mv_Attack_A");
  EXPECT_EQ(back.priority, 3);
  EXPECT_EQ(back.move_codes[0], -1);
  EXPECT_EQ(back.damage_rate, 77);

  LastMoveRecord last;
  last.TakeOver(r);
  EXPECT_EQ(last.name, "Mv_Attack_A");
  EXPECT_EQ(last.damage_rate, 77);
  BtlStateWriter w2(buf.data(), buf.size());
  EXPECT_EQ(LastMoveRecord_WriteState(w2, last), 60u + 11u);
  LastMoveRecord last_back;
  BtlStateReader rd2(buf.data(), w2.size());
  EXPECT_EQ(LastMoveRecord_ReadState(rd2, &last_back), 71u);
  EXPECT_EQ(last_back.kind, r.kind);
  // A block cut short reads as a failure, not as a shorter record.
  BtlStateReader shortened(buf.data(), 70);
  EXPECT_EQ(LastMoveRecord_ReadState(shortened, &last_back), 0u);
  // One byte less than the 91 needed makes the write fail.
  BtlStateWriter tight(buf.data(), 90);
  EXPECT_EQ(r.WriteState(tight), 0u);
}

TEST(StateStreamTest, CountsAndLengthsAreBoundedByTheBytesLeft) {
  // The length word claims 0x7FFFFFFF bytes but only one follows, so the load returns 0 and
  // empties the string.
  const uint8_t huge_string[] = {0x7F, 0xFF, 0xFF, 0xFF, 'a'};
  BtlStateReader r(huge_string, sizeof huge_string);
  std::string s = "keep";
  EXPECT_EQ(BtlState_LoadString(r, &s), 0u);
  EXPECT_TRUE(s.empty());
  // The count says two pairs, or 16 bytes, but only 8 are left.
  const uint8_t pairs[] = {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2};
  BtlStateReader rp(pairs, sizeof pairs);
  std::vector<BtlWordPair> list;
  EXPECT_EQ(BtlState_LoadWordPairList(rp, &list), 0u);
  std::vector<uint8_t> out(64);
  BtlStateWriter w(out.data(), out.size());
  // Four bytes of count, then a four-byte length and the text for each string: 4 + (4 + 2) + (4 +
  // 0) = 14.
  EXPECT_EQ(BtlState_SaveStringList(w, {"ab", ""}), 4u + 6u + 4u);
  EXPECT_EQ(BtlState_SaveWordPairList(w, {{1, 2}}), 12u);
  const int32_t five[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(BtlState_SaveFiveWords(w, five), 20u);
  BtlStateReader back(out.data(), w.size());
  std::vector<std::string> strings;
  EXPECT_EQ(BtlState_LoadStringList(back, &strings), 14u);
  EXPECT_EQ(strings, (std::vector<std::string>{"ab", ""}));
  // The list was already used in the failed load above; it must now hold just the one pair.
  EXPECT_EQ(BtlState_LoadWordPairList(back, &list), 12u);
  EXPECT_EQ(list, (std::vector<BtlWordPair>{{1, 2}}));
  int32_t got[5] = {};
  EXPECT_EQ(BtlState_LoadFiveWords(back, got), 20u);
  EXPECT_EQ(got[4], 5);
}

}  // namespace
