/*
 * Exercises the battle setup resets and the arcade flag check. The resets act on state shared by
 * the whole process, so a fixture puts that state back to defaults around each test. A reset test
 * first writes marker values, then calls a single reset and checks both what must change and what
 * must survive. The flag check takes its settings as an argument, so its test runs without the
 * fixture.
 */
#include "battle/battle_setup.h"

#include <gtest/gtest.h>

#include "battle/battle_result.h"
#include "battle/objects/chara_data.h"
#include "rollback/wait_stats.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

class BattleSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BtlState().BtlPcInfo[0] = CBtlPcInfo{};
    BtlState().BtlPcInfo[1] = CBtlPcInfo{};
    // The first number marks an entry as in use and the second is its tag value. Index 0 is thus a
    // used entry without tag, index 1 a used tag entry, and index 2 an unused one whose tag of 1
    // must be ignored. The slot cases below depend on this order.
    BtlCharaTable().entries = {{1, 0, 0, "", "", ""}, {1, 1, 0, "", "", ""}, {0, 1, 0, "", "", ""}};
    g_BtlSetting = CBtlSetting{};
    BtlState().BattleSetupGlobals = BattleSetupGlobals{};
    BtlResult_Reset();
  }
  // The cases leave the battle settings in a training mode with a demo word
  // set: the next test of the process must not start its battle in them.
  void TearDown() override {
    BtlState().BtlPcInfo[0] = CBtlPcInfo{};
    BtlState().BtlPcInfo[1] = CBtlPcInfo{};
    g_BtlSetting = CBtlSetting{};
    BtlState().BattleSetupGlobals = BattleSetupGlobals{};
    BtlResult_Reset();
    rollback::NetWaitStats_Reset();
  }
};

// Where the reset should write the tag, tag_before differs from tag_after, so a reset that did
// nothing would fail. Where the tag should be kept, the two are equal.
struct SlotCase {
  const char* name;
  int32_t side;
  int32_t chara_no;
  int32_t tag_before;
  int32_t tag_after;
  int32_t members[3];
};

TEST_F(BattleSetupTest, CharaSlotsFollowTheCharacterTable) {
  // A used tag entry gives members side and side + 2, then 0: side 1 yields {1, 3, 0}. The other
  // cases give {0, 1, 2}, even when a kept tag is still 1, so the layout follows the table entry
  // and not the tag.
  const SlotCase cases[] = {
      {"single entry clears the tag", 0, 0, 1, 0, {0, 1, 2}},
      {"tag entry on side 0", 0, 1, 0, 1, {0, 2, 0}},
      {"tag entry on side 1", 1, 1, 0, 1, {1, 3, 0}},
      {"entry not in use keeps the tag", 1, 2, 1, 1, {0, 1, 2}},
      {"number past the table keeps the tag", 0, 3, 1, 1, {0, 1, 2}},
      {"negative number keeps the tag", 1, -1, 0, 0, {0, 1, 2}},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.name);
    CBtlPcInfo& info = BtlState().BtlPcInfo[c.side];
    // Cases reuse the same two slots, so each starts from a fresh one and inherits nothing from
    // the case before.
    info = CBtlPcInfo{};
    info.chara_no = c.chara_no;
    info.tag = c.tag_before;
    info.counters[0] = 7;
    info.counters[1] = 8;
    info.member_flags[1] = 0;
    info.members[0] = 9;
    // Shows that the reset writes chosen fields and does not wipe the whole slot.
    info.spare = 42;
    ResetBattleCharaSlots();
    EXPECT_EQ(info.tag, c.tag_after);
    EXPECT_EQ(info.members[0], c.members[0]);
    EXPECT_EQ(info.members[1], c.members[1]);
    EXPECT_EQ(info.members[2], c.members[2]);
    EXPECT_EQ(info.counters[0], 0);
    EXPECT_EQ(info.counters[1], 0);
    for (int32_t f : info.member_flags) EXPECT_EQ(f, 1);
    EXPECT_EQ(info.spare, 42);
  }
}

TEST_F(BattleSetupTest, CharaSlotsClearBothRounds) {
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
    info.round_total = 3;
    info.match_total = 10;
  }
  ResetBattleCharaSlots();
  for (const CBtlPcInfo& info : BtlState().BtlPcInfo) {
    EXPECT_EQ(info.round_total, 0);
    // The round total is added to the match total before it is cleared: 10 + 3 = 13. Clearing
    // first would lose the round and leave 10.
    EXPECT_EQ(info.match_total, 13);
  }
}

TEST_F(BattleSetupTest, GlobalsResetOnlyTheirWords) {
  for (int32_t& w : g_BtlSetting.lead) w = 5;
  g_BtlSetting.demo_battle = 4;
  g_BtlSetting.flag_word = 5;
  g_BtlSetting.word6 = 6;
  g_BtlSetting.game_mode = 3;
  for (int32_t& w : BtlState().BattleSetupGlobals.state_words) w = 9;
  BtlState().BattleSetupGlobals.round_flow_word = 2;
  BtlState().BattleSetupGlobals.stage_bg_id[0] = 4;
  BtlState().BattleSetupGlobals.stage_bg_id[1] = 5;
  BtlState().BattleSetupGlobals.stage_bg_word = 6;
  // Starts at 0 so that the check below would notice this reset raising the flag.
  BtlState().BattleSetupGlobals.match_flag = 0;
  BtlResult_Get().winner = 1;
  ResetBattleGlobals();
  for (int32_t w : g_BtlSetting.lead) EXPECT_EQ(w, 0);
  EXPECT_EQ(g_BtlSetting.demo_battle, 4);
  EXPECT_EQ(g_BtlSetting.flag_word, 5);
  EXPECT_EQ(g_BtlSetting.word6, 0);
  EXPECT_EQ(g_BtlSetting.game_mode, 3);
  for (int32_t w : BtlState().BattleSetupGlobals.state_words) EXPECT_EQ(w, 0);
  EXPECT_EQ(BtlState().BattleSetupGlobals.round_flow_word, 0);
  EXPECT_EQ(BtlState().BattleSetupGlobals.blackout_flag, 1);
  EXPECT_EQ(BtlState().BattleSetupGlobals.stage_bg_id[0], -1);
  EXPECT_EQ(BtlState().BattleSetupGlobals.stage_bg_id[1], -1);
  EXPECT_EQ(BtlState().BattleSetupGlobals.stage_bg_word, 0);
  EXPECT_EQ(BtlState().BattleSetupGlobals.match_flag, 0);  // only a new match sets it
  EXPECT_EQ(BtlResult_Get().winner, -1);
}

TEST_F(BattleSetupTest, NewMatchResetsEverySubsystem) {
  BtlState().BattleSetupGlobals.match_word = 3;
  BtlState().BattleSetupGlobals.match_byte = 4;
  BtlState().BattleSetupGlobals.match_byte_2 = 5;
  BtlState().BattleSetupGlobals.blackout_flag = 0;
  BtlState().PlEffect[0].exist = 1;
  BtlState().EffectList.count = 1;
  // The list points into the effect pool, so the new match has to clear both the entry and the
  // list count.
  BtlState().EffectList.links[0] = &BtlState().PlEffect[0];
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
    info.chara_no = 1;
    info.match_total = 5;
    info.vs_streak = 2;
  }
  BtlResult_Get().finish_state = 200;
  // Makes the wait statistics non-empty, so the checks for total 0 and last kind -1 prove that
  // they were reset.
  rollback::NetWaitStats_Record(1);
  ResetBattleForNewMatch();
  EXPECT_EQ(BtlState().PlEffect[0].exist, 0);
  EXPECT_EQ(BtlState().EffectList.count, 0);
  for (const CBtlPcInfo& info : BtlState().BtlPcInfo) {
    EXPECT_EQ(info.chara_no, -1);
    EXPECT_EQ(info.match_total, 0);
    EXPECT_EQ(info.vs_streak, 2);  // the profile's record, not the match's
  }
  EXPECT_EQ(BtlResult_Get().finish_state, 0);
  EXPECT_EQ(rollback::GetNetWaitStats().total, 0);
  EXPECT_EQ(rollback::GetNetWaitStats().last_kind, -1);
  EXPECT_EQ(BtlState().BattleSetupGlobals.match_flag, 1);
  EXPECT_EQ(BtlState().BattleSetupGlobals.match_word, 0);
  EXPECT_EQ(BtlState().BattleSetupGlobals.match_byte, 0);
  EXPECT_EQ(BtlState().BattleSetupGlobals.match_byte_2, 0);
  EXPECT_EQ(BtlState().BattleSetupGlobals.blackout_flag, 1);
}

struct FlagCase {
  int32_t game_mode, kind, variant_a, variant_b, expected;
};

TEST(BattleSetupFlags, ArcadeVariantsOfNormalBattleOnly) {
  // The result is 1 only when mode and kind are both 0 and at least one variant is set; both
  // variants together still give 1. The row with mode -1 makes sure that a negative mode does not
  // pass for mode 0.
  const FlagCase cases[] = {
      {0, 0, 1, 0, 1}, {0, 0, 0, 1, 1}, {0, 0, 1, 1, 1}, {0, 0, 0, 0, 0},
      {1, 0, 1, 0, 0}, {0, 1, 1, 0, 0}, {0, 2, 0, 1, 0}, {-1, 0, 0, 1, 0},
  };
  for (const FlagCase& c : cases) {
    CBtlSetting s;
    s.game_mode = c.game_mode;
    s.single_play_kind = c.kind;
    s.arcade_variant[0] = c.variant_a;
    s.arcade_variant[1] = c.variant_b;
    EXPECT_EQ(CheckBattleSetupFlags(s), c.expected)
        << c.game_mode << " " << c.kind << " " << c.variant_a << " " << c.variant_b;
  }
}

}  // namespace
