// The online versus picks: the two sides' records, the picker that mirrors
// a remote record into the select, and the rule that parts two sides who
// decided the same fighter in the same colour.
#include <gtest/gtest.h>

#include "battle/battle_setup.h"
#include "select/battle_slot_list.h"
#include "select/chara_select.h"
#include "select/net_vs_picks.h"

using namespace selection;

namespace {

class NetVsPicksTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    for (NetVsPickRecord& r : g_NetVsPicks) r = NetVsPickRecord{};
    for (int32_t s = 0; s < 2; ++s) g_CharaSelectPlayer[s] = CharaSelectPlayer{};
    for (int32_t s = 0; s < kSelectSlotCount; ++s) CharaSelectSlot_Reset(s);
  }
  static void Pick(int32_t side, int32_t chara, int32_t color) {
    NetVsPicks_SetChara(side, chara);
    NetVsPicks_SetColor(side, color);
  }
};

TEST_F(NetVsPicksTest, TheSideThatDecidesSecondOnTheSameColourIsParted) {
  struct Case {
    int32_t chara[2];
    int32_t color[2];
    int32_t want[2];  // the colours once both have decided
  };
  const Case cases[] = {
      {{7, 7}, {0, 0}, {0, 1}},  // the second decider takes 1 from 0
      {{7, 7}, {3, 3}, {3, 0}},  // and 0 from anything else
      {{7, 7}, {3, 4}, {3, 4}},  // different colours stay
      {{7, 8}, {3, 3}, {3, 3}},  // different fighters stay
  };
  for (const Case& c : cases) {
    Reset();
    Pick(0, c.chara[0], c.color[0]);
    Pick(1, c.chara[1], c.color[1]);
    NetVsPicks_SetDecided(0);
    EXPECT_FALSE(NetVsPicks_ResolveClash(false));
    // The first decision alone changes nothing.
    EXPECT_EQ(g_NetVsPicks[0].color, c.color[0]);
    EXPECT_EQ(g_NetVsPicks[0].confirmed, 1);
    NetVsPicks_SetDecided(1);
    NetVsPicks_ResolveClash(false);
    EXPECT_EQ(g_NetVsPicks[0].color, c.want[0]) << c.chara[0] << " " << c.color[0];
    EXPECT_EQ(g_NetVsPicks[1].color, c.want[1]) << c.chara[0] << " " << c.color[0];
    // The select's records show the result.
    EXPECT_EQ(g_CharaSelectPlayer[0].color, c.want[0]);
    EXPECT_EQ(g_CharaSelectPlayer[1].color, c.want[1]);
    // Later frames keep it.
    NetVsPicks_ResolveClash(false);
    EXPECT_EQ(g_NetVsPicks[0].color, c.want[0]);
    EXPECT_EQ(g_NetVsPicks[1].color, c.want[1]);
  }
}

TEST_F(NetVsPicksTest, DecidingInTheSameFramePartsSideOneAndARoomIsTold) {
  Pick(0, 2, 5);
  Pick(1, 2, 5);
  NetVsPicks_SetDecided(0);
  NetVsPicks_SetDecided(1);
  EXPECT_TRUE(NetVsPicks_ResolveClash(true));
  EXPECT_EQ(g_NetVsPicks[0].color, 5);
  EXPECT_EQ(g_NetVsPicks[1].color, 0);
  // Nothing more to send once parted.
  EXPECT_FALSE(NetVsPicks_ResolveClash(true));
}

// Two machines that heard of the two decisions in different orders still
// part the same side the same way: side 1, and only once both decided.
TEST_F(NetVsPicksTest, BetweenPeersTheOrderOfTheDecisionsDoesNotChooseTheSideParted) {
  struct Case {
    int32_t first;  // the side decided first (2: both in one frame)
    int32_t color;
    int32_t want1;
  };
  const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 3, 0}, {1, 3, 0}, {2, 3, 0}};
  for (const Case& c : cases) {
    CharaSelectPicks_ClearBoth();
    Pick(0, 7, c.color);
    Pick(1, 7, c.color);
    if (c.first != 2) {
      NetVsPicks_SetDecided(c.first);
      NetVsPicks_ResolveClashBetweenPeers();
      EXPECT_EQ(g_NetVsPicks[0].color, c.color) << "one decision alone parts nothing";
      EXPECT_EQ(g_NetVsPicks[1].color, c.color);
    }
    NetVsPicks_SetDecided(0);
    NetVsPicks_SetDecided(1);
    NetVsPicks_ResolveClashBetweenPeers();
    EXPECT_EQ(g_NetVsPicks[0].color, c.color) << "first " << c.first;
    EXPECT_EQ(g_NetVsPicks[1].color, c.want1) << "first " << c.first;
    EXPECT_EQ(g_CharaSelectPlayer[1].color, c.want1);
    NetVsPicks_ResolveClashBetweenPeers();
    EXPECT_EQ(g_NetVsPicks[1].color, c.want1) << "later frames keep it";
  }
  // Two fighters, or two colours, part nothing.
  CharaSelectPicks_ClearBoth();
  Pick(0, 7, 0);
  Pick(1, 6, 0);
  NetVsPicks_SetDecided(0);
  NetVsPicks_SetDecided(1);
  NetVsPicks_ResolveClashBetweenPeers();
  EXPECT_EQ(g_NetVsPicks[1].color, 0);
}

TEST_F(NetVsPicksTest, ClearingKeepsWhichSideFollowsThePeer) {
  Pick(1, 4, 6);
  NetVsPicks_SetDecided(1);
  NetVsPicks_SetFollowsRemote(1, 1);
  NetVsPicks_SetExtra(11, 12);
  NetVsPicks_SetExtraDecided();
  NetVsPicker picker;
  NetVsPicker_Init(&picker, 0);
  int32_t out = 0;
  NetVsPicker_ReadExtra(&picker, &out);
  EXPECT_EQ(out, 12);
  EXPECT_EQ(picker.shownChara, 11);
  EXPECT_EQ(picker.decided, 1);
  CharaSelectPicks_ClearBoth();
  EXPECT_EQ(g_NetVsPicks[1].chara, 0);
  EXPECT_EQ(g_NetVsPicks[1].decided, 0);
  EXPECT_EQ(g_NetVsPicks[0].extraValue, 0);
  EXPECT_EQ(g_NetVsPicks[1].followsRemote, 1);
  NetVsPicker_Clear(&picker);
  EXPECT_EQ(picker.side, 0);
  EXPECT_EQ(picker.shownChara, -1);
  // Sides outside 0 and 1 are not written.
  NetVsPicks_SetChara(2, 9);
  NetVsPicks_SetDecided(-1);
  EXPECT_EQ(g_NetVsPicks[0].chara, 0);
  EXPECT_EQ(g_NetVsPicks[0].decided, 0);
}

TEST_F(NetVsPicksTest, ThePickerMirrorsTheRemoteDecision) {
  battle::BtlCharaTable() = battle::CBtlCharaTable{};
  NetVsPicker picker;
  NetVsPicker_Init(&picker, 1);
  g_CharaSelectPlayer[1].cursor = 3;
  Pick(1, 42, 6);
  // Off the grid (no grid here): the cursor reads -1, the colour follows.
  EXPECT_EQ(NetVsPicker_Step(&picker), 42);
  EXPECT_EQ(g_CharaSelectPlayer[1].cursor, -1);
  EXPECT_EQ(g_CharaSelectPlayer[1].color, 6);
  EXPECT_EQ(picker.decided, 0);
  NetVsPicks_SetDecided(1);
  NetVsPicker_Step(&picker);
  EXPECT_EQ(picker.decided, 1);
  EXPECT_EQ(g_CharaSelectPlayer[1].chara, 42);
  EXPECT_EQ(CharaSelectSlot_GetChara(1), 42);
}

}  // namespace
