// The input blocks of the battle state image: the command-input history and
// the fighters' ten-word input records.
#include <gtest/gtest.h>

#include <vector>

#include "battle/input/chara_input.h"
#include "core/byte_order.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

// The buffer starts as 0xEE so that the zero check proves all 12 header bytes are written, not
// just left alone. The load target starts with 120 entries and index 5, so a load that only
// appended or skipped fields would fail here.
TEST(InputBlocks, EmptyHistoryIsTwelveBytesAndLoadsBackEmpty) {
  InputHistory h;
  h.entries.clear();
  std::vector<uint8_t> b(12, 0xEE);
  ASSERT_EQ(InputHistory_Save(h, b.data(), b.size()), 12);
  EXPECT_EQ(b, std::vector<uint8_t>(12, 0));
  InputHistory back;
  back.entries.resize(InputHistory::kEntries);
  back.index = 5;
  ASSERT_EQ(InputHistory_Load(&back, b.data(), b.size()), 12);
  EXPECT_TRUE(back.entries.empty());
  EXPECT_EQ(back.index, 0);
}

TEST(InputBlocks, HoldCountersAreSixteenBitValuesInButtonOrder) {
  InputHistory::Entry e;
  e.words[0] = 3;
  e.words[1] = 0x00100001;
  // Button 0 in the low half of word 4, button 1 in its high half.
  e.words[4] = static_cast<int32_t>(0x0002'0001u);
  e.words[7] = static_cast<int32_t>(0xBEEF'1234u);
  uint8_t b[32] = {};
  ASSERT_EQ(InputHistoryEntry_Save(e, b), 32);
  EXPECT_EQ(GetBe32(b), 3u);
  EXPECT_EQ(GetBe32(b + 4), 0x00100001u);
  // Words 4 to 7 are not stored as plain big-endian words: the low half goes first, then the high
  // half, each big-endian. So 0x00020001 becomes 00 01 00 02, and 0xBEEF1234 becomes 12 34 BE EF.
  const uint8_t holds[16] = {0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0xBE, 0xEF};
  EXPECT_TRUE(std::equal(holds, holds + 16, b + 16));
  InputHistory::Entry back;
  ASSERT_EQ(InputHistoryEntry_Load(&back, b), 32);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(back.words[k], e.words[k]) << k;
}

TEST(InputBlocks, HistoryLoadRefusesWhatTheHistoryCannotHold) {
  InputHistory h;
  h.entries.resize(InputHistory::kEntries);
  h.index = 119;
  h.count = 120;
  h.entries[119].words[6] = 77;
  std::vector<uint8_t> b(12 + 32 * 120);
  ASSERT_EQ(InputHistory_Save(h, b.data(), b.size()), 12 + 32 * 120);
  // One byte less than the full 3852 makes the save return 0, so callers must size the buffer for
  // header and entries together.
  EXPECT_EQ(InputHistory_Save(h, b.data(), b.size() - 1), 0);
  InputHistory back;
  ASSERT_EQ(InputHistory_Load(&back, b.data(), b.size()), 12 + 32 * 120);
  EXPECT_EQ(back.entries[119].words[6], 77);
  EXPECT_EQ(back.index, 119);
  struct Damage {
    size_t at;
    uint32_t value;
  };
  // The header words at offsets 0 and 8 may reach 120, but the index at offset 4 must stay below
  // 120, the number of slots. 0xFFFFFFFF stands for -1 in a signed field and must be refused too.
  for (const Damage& d : {Damage{8, 121}, Damage{8, 0xFFFFFFFFu}, Damage{4, 120}, Damage{4, 0xFFFFFFFFu},
                          Damage{0, 121}}) {
    std::vector<uint8_t> bad = b;
    PutBe32(bad.data() + d.at, d.value);
    // A refused load must leave its target as it was, so the header has to be checked before
    // anything is stored.
    InputHistory untouched;
    untouched.entries.resize(InputHistory::kEntries);
    untouched.index = 3;
    EXPECT_EQ(InputHistory_Load(&untouched, bad.data(), bad.size()), 0) << d.at << "=" << d.value;
    EXPECT_EQ(untouched.index, 3);
    EXPECT_EQ(untouched.entries.size(), 120u);
  }
  EXPECT_EQ(InputHistory_Load(&back, b.data(), b.size() - 1), 0) << "short buffer";
}

TEST(InputBlocks, WordGroupIsItsGroupWordThenTwoRecords) {
  TrainRecord g;
  g.Init();
  // Words 0 to 20 hold 100 to 120. The image puts word 20 first, then words 0 to 9 at byte 4 and
  // words 10 to 19 at byte 44, giving 4 + 2 * 40 = 84 bytes.
  for (int k = 0; k < 21; ++k) g.words[k] = 100 + k;
  uint8_t b[84] = {};
  ASSERT_EQ(InputWordGroup_Save(g, b), 84);
  EXPECT_EQ(GetBe32(b), 120u);
  EXPECT_EQ(GetBe32(b + 4), 100u);
  EXPECT_EQ(GetBe32(b + 44), 110u);
  EXPECT_EQ(GetBe32(b + 80), 119u);
  TrainRecord back;
  ASSERT_EQ(InputWordGroup_Load(&back, b), 84);
  for (int k = 0; k < 21; ++k) EXPECT_EQ(back.words[k], g.words[k]);
  int32_t words[10] = {};
  // A single record has no leading group word, so reading starts at byte 4 and its last word is
  // 109.
  EXPECT_EQ(InputWordRecord_Load(words, b + 4), 40);
  EXPECT_EQ(words[9], 109);
  uint8_t again[40] = {};
  EXPECT_EQ(InputWordRecord_Save(words, again), 40);
  EXPECT_TRUE(std::equal(again, again + 40, b + 4));
}

TEST(InputBlocks, TheGlobalRecordIsItsTenWordsAndOnlyThem) {
  // The battle state is shared by the whole program, so the old record is kept and put back once
  // the checks are done.
  const InputWordRecord kept = BtlState().GlobalInputRecord;
  for (int k = 0; k < 10; ++k) BtlState().GlobalInputRecord.words[k] = -1 - k;
  uint8_t b[44] = {};
  // A guard byte just past the record's 40 bytes shows whether the save runs over.
  b[40] = 0xAB;
  ASSERT_EQ(GlobalInputRecord_Save(BtlState(), b), kGlobalInputRecordImageSize);
  EXPECT_EQ(GetBe32(b), 0xFFFFFFFFu);
  EXPECT_EQ(GetBe32(b + 36), static_cast<uint32_t>(-10));
  EXPECT_EQ(b[40], 0xAB) << "wrote past its 40 bytes";
  BtlState().GlobalInputRecord = InputWordRecord{};
  ASSERT_EQ(GlobalInputRecord_Load(BtlState(), b), 40);
  EXPECT_EQ(BtlState().GlobalInputRecord.words[0], -1);
  EXPECT_EQ(BtlState().GlobalInputRecord.words[9], -10);
  BtlState().GlobalInputRecord = kept;
}

}  // namespace
