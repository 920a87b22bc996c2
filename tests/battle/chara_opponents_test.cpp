/*
 * Places two opposing bodies and an inactive partner in the global battle state and checks how
 * objects find, measure and test their opponents. The fixture registers the bodies in the update
 * list and names an active fighter for each side, which the enemy searches rely on. Later tests
 * use effect slots directly, either as enemies or as objects that reach a fighter through their
 * owner. The last two tests need no fixture: they check step-table lookups and byte layouts.
 */
#include "battle/hits/chara_opponents.h"

#include <gtest/gtest.h>

#include "battle/battle_words.h"
#include "battle/grv_gauge.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/update_list.h"
#include "chardata/mrv6_file.h"
#include "battle/battle_state.h"

using namespace chardata;

namespace {

class CharaOpponentsTest : public ::testing::Test {
 protected:
  // Clears first because the battle state is global and may still hold objects from an earlier
  // test.
  void SetUp() override {
    Clear();
    // Side 0's body, side 1's body, and a side 1 partner that is not active.
    for (int i = 0; i < 3; ++i) {
      battle::PLAYER_DATA& p = battle::BtlState().PlayerData[i];
      p.exist = 1;
      p.side = static_cast<uint8_t>(i == 0 ? 0 : 1);
      // Each body is its own fighter, so calls that go through the player pointer end at the body
      // itself.
      p.player = &p;
      p.pos_x = 0;
      battle::UpdateList_AddChara(&p, false);
    }
    battle::BtlState().BtlActiveFighter[0] = &battle::BtlState().PlayerData[0];
    battle::BtlState().BtlActiveFighter[1] = &battle::BtlState().PlayerData[1];
  }
  void TearDown() override { Clear(); }
  static void Clear() {
    for (battle::PLAYER_DATA& p : battle::BtlState().PlayerData) p.ReleaseAll();
    // Only the exist mark is dropped for effects. Owner links and speeds stay in the slot, so
    // tests that set them put them back themselves.
    for (battle::PL_EFFECT& e : battle::BtlState().PlEffect) e.exist = 0;
    battle::BtlState().BtlActiveFighter[0] = battle::BtlState().BtlActiveFighter[1] = nullptr;
    battle::UpdateList_Clear();
    battle::BtlState().BtlStateWords = battle::BtlStateWords{};
  }
  static battle::PLAYER_DATA& P(int i) { return battle::BtlState().PlayerData[i]; }
};

TEST_F(CharaOpponentsTest, NearestEnemyIsTheOtherSidesActiveFighter) {
  P(1).pos_x = 300 * 128;
  P(2).pos_x = 10 * 128;  // nearer, but not its side's active fighter
  EXPECT_EQ(battle::Chara_FindNearEnemy(&P(0), 0, 0), &P(1));
  // Positions are in 1/128 pixel. A limit of 0 above means no limit; here the enemy is 300 pixels
  // off and the limit is 100.
  EXPECT_EQ(battle::Chara_FindNearEnemy(&P(0), 0, 100 * 128), nullptr) << "farther than max";
  P(1).pos_y = -400 * 128;
  // With dx 300 and dy 400 the diagonal is 500 pixels, over the limit of 400, while dx alone is
  // within it.
  EXPECT_EQ(battle::Chara_FindNearEnemy(&P(0), 1, 400 * 128), nullptr) << "mode 1 measures the diagonal";
  EXPECT_NE(battle::Chara_FindNearEnemy(&P(0), 0, 400 * 128), nullptr) << "mode 0 only dx";
  // Starts at -1 so that both the distance and the 0 written when there is no target are seen to
  // be stored.
  int32_t dx = -1;
  EXPECT_EQ(battle::Chara_GetTargetDistanceX(&P(0), &dx), &P(1));
  EXPECT_EQ(dx, 300 * 128);
  P(1).out_flag = 1;
  EXPECT_EQ(battle::Chara_FindNearEnemy(&P(0), 0, 0), nullptr) << "an enemy that is out";
  EXPECT_EQ(battle::Chara_GetTargetDistanceX(&P(0), &dx), nullptr);
  EXPECT_EQ(dx, 0);
}

TEST_F(CharaOpponentsTest, FindEnemyWalksFightersThenEffects) {
  battle::PL_EFFECT& e = battle::BtlState().PlEffect[5];
  e.exist = 1;
  e.side = 1;
  battle::CFindEnemy find;
  find.Init(battle::BtlState(), &P(0));
  EXPECT_EQ(find.GetNext(), &P(1));
  EXPECT_EQ(find.GetNext(), &P(2));
  EXPECT_EQ(find.GetNext(), &e);
  EXPECT_EQ(find.Current(), &e);
  EXPECT_EQ(find.GetNext(), nullptr);
  // A finished walk stays finished: asking again gives null and does not start over.
  EXPECT_EQ(find.GetNext(), nullptr);
  battle::CFindEnemy none;
  none.Init(battle::BtlState(), nullptr);
  EXPECT_EQ(none.GetNext(), nullptr);
}

TEST_F(CharaOpponentsTest, ASideIsCapturedWhileAnyObjectHoldsItsGrvLimit) {
  EXPECT_EQ(battle::Btl_IsSideNotCaptured(BtlState(), 0), 1);
  // A grv_limit on a side 1 object blocks both sides, whichever one is asked about.
  P(2).grv_limit = 1;
  EXPECT_EQ(battle::Btl_IsSideNotCaptured(BtlState(), 0), 0);
  EXPECT_EQ(battle::Btl_IsSideNotCaptured(BtlState(), 1), 0);
  P(2).grv_limit = 0;
  // A bound, unlike grv_limit, counts only against the side of the bound body.
  P(1).guard_rec.words[battle::CHARA_STATUS_REC::kBoundKind] = 2;
  EXPECT_EQ(battle::Btl_IsSideNotCaptured(BtlState(), 1), 0);
  EXPECT_EQ(battle::Btl_IsSideNotCaptured(BtlState(), 0), 1);
  // A round call makes side 0 count as captured even though nothing on it is bound.
  battle::BtlState().BtlStateWords.round_call_state = 1;
  EXPECT_EQ(battle::Btl_IsSideNotCaptured(BtlState(), 0), 0);
}

// The GRV gauge's passive gain waits on the side that is held (bound, or a
// round call), never on the one holding; a catch's victim counts as held in
// a combo by its capture byte.
TEST_F(CharaOpponentsTest, TheGrvGaugeWaitsOnTheHeldSideNotTheOneHolding) {
  P(0).capture_flag = 1;
  P(0).capture_chara = &P(1);
  P(1).obj_flag_byte = 1;
  EXPECT_FALSE(battle::GrvGauge_ReadSideInput(0).captured) << "holding";
  EXPECT_FALSE(battle::GrvGauge_ReadSideInput(0).victim_held);
  EXPECT_TRUE(battle::GrvGauge_ReadSideInput(1).victim_held) << "captured";
  P(1).guard_rec.words[battle::CHARA_STATUS_REC::kBoundKind] = 2;
  EXPECT_TRUE(battle::GrvGauge_ReadSideInput(1).captured) << "bound";
  EXPECT_FALSE(battle::GrvGauge_ReadSideInput(0).captured);
  battle::BtlState().BtlStateWords.round_call_state = 1;
  EXPECT_TRUE(battle::GrvGauge_ReadSideInput(0).captured) << "the round call";
}

TEST_F(CharaOpponentsTest, ProjectileContactIsForeseenWithinSixtyFrames) {
  battle::PL_EFFECT& s = battle::BtlState().PlEffect[3];
  s.vec.words[0] = 10 * 128;  // x speed
  const battle::HitRect target{100 * 128, -50 * 128, 120 * 128, 0};
  struct Case {
    battle::HitRect attack;
    int32_t accel;
    int32_t frames;
  };
  for (const Case& c : {
           // The right edge starts at 10 and the target at 100 pixels. Nine steps only bring the
           // edges together, and the expected answer is the tenth. With one pixel of speed gained
           // per frame, 10+11+...+16 covers 91 pixels in seven frames. Being out of reach in time
           // gives 0, like touching already, while missing vertically gives -1.
           Case{{0, -40 * 128, 10 * 128, -30 * 128}, 0, 10},        // 90 px to cover at 10 a frame
           Case{{95 * 128, -40 * 128, 105 * 128, -30 * 128}, 0, 0},  // touching already
           Case{{-900 * 128, -40 * 128, -890 * 128, -30 * 128}, 0, 0},  // too far for sixty frames
           Case{{0, -400 * 128, 10 * 128, -390 * 128}, 0, -1},      // far above the world
           Case{{0, -40 * 128, 10 * 128, -30 * 128}, 128, 7},       // speeding up
       }) {
    s.vec.words[1] = c.accel;
    EXPECT_EQ(battle::Chara_PredictBoxContact(&s, c.attack, target), c.frames)
        << c.attack.left << " accel " << c.accel;
  }
  // The fixture's clean-up leaves the vector alone, so the slot's speed is removed here.
  s.vec = battle::CHARA_VECTOR_SET{};
}

TEST_F(CharaOpponentsTest, SkillWrappersReachTheFighterOfAnEffect) {
  battle::PL_EFFECT& e = battle::BtlState().PlEffect[2];
  e.owner = &P(0);
  EXPECT_EQ(battle::Chara_AddSkillName(&e, "Mv_Fire"), 1);
  // The name was added through the effect, so finding it on the fighter shows that both use one
  // list.
  EXPECT_EQ(battle::Chara_CheckUseSkill(&P(0), "Mv_Fire"), 1);
  EXPECT_EQ(battle::Chara_ClearSkillNames(&e), 1);
  EXPECT_EQ(battle::Chara_ClearSkillNames(&e), 0) << "already empty";
  CMrv6AnimState anim;
  anim.pattern = 4;
  anim.stamp = 10;
  EXPECT_EQ(battle::Chara_AddHitPattern(&e, anim), 1);
  // A recorded hit is the pair of pattern and stamp: 4 with 10 is refused, while 4 with 11 counts
  // as new.
  EXPECT_EQ(battle::Chara_CheckHitPattern(&e, anim), 0);
  anim.stamp = 11;
  EXPECT_EQ(battle::Chara_CheckHitPattern(&e, anim), 1) << "the same pattern set again";
  EXPECT_EQ(battle::Chara_SkillPatContainsKey(&e, 4), 1);
  EXPECT_EQ(battle::Chara_AddSkillName(&battle::BtlState().PlEffect[9], "Mv_Fire"), 0) << "no fighter";
  e.owner = nullptr;
}

TEST(CharaHelpersTest, StepTableReadsFromTheTop) {
  const battle::StepPair table[3] = {{20, 7}, {10, 5}, {0, 1}};
  struct Case {
    int32_t n, value;
  };
  // The first row whose threshold is not above n wins: 15 passes over 20 and stops at 10, giving
  // 5. Below the last threshold the last value is used, so -4 gives 1. Zero is a case of its own
  // and gives 0 despite the row for 0.
  for (const Case& c : {Case{0, 0}, Case{25, 7}, Case{20, 7}, Case{15, 5}, Case{3, 1}, Case{-4, 1}}) {
    EXPECT_EQ(battle::StepTable_LookupDescending(table, 3, c.n), c.value) << c.n;
    // A status table's pairs read the same way.
    EXPECT_EQ(battle::StepTable_LookupDescending(battle::StatusTable{{20, 7}, {10, 5}, {0, 1}}, c.n), c.value) << c.n;
  }
  EXPECT_EQ(battle::StepTable_LookupDescending(table, 0, 5), 0);
  EXPECT_EQ(battle::StepTable_LookupDescending(battle::StatusTable{}, 5), 0);
  EXPECT_EQ(battle::StepTable_LookupDescending(battle::StatusTable{{30, 4}}, 5), 4);  // one pair: its value
}

TEST(CharaHelpersTest, SmallEntriesAreBigEndian) {
  uint8_t block[21] = {};
  // Two 32-bit words make 8 bytes. The 1 ends at byte 3, and -2 fills bytes 4 to 7 as FF FF FF FE.
  ASSERT_EQ(battle::PairEntry_Save(battle::PairEntry{1, -2}, block), 8);
  EXPECT_EQ(block[3], 1);
  EXPECT_EQ(block[4], 0xFF);
  battle::PairEntry pair;
  EXPECT_EQ(battle::PairEntry_Load(&pair, block), 8);
  EXPECT_EQ(pair.b, -2);
  battle::ByteWordsEntry w;
  w.flag = 3;
  w.words[4] = 0x01020304;
  // One flag byte and five words make 21 bytes, so words[4] takes bytes 17 to 20 with its lowest
  // byte last.
  ASSERT_EQ(battle::ByteWordsEntry_Save(w, block), 21);
  EXPECT_EQ(block[0], 3);
  EXPECT_EQ(block[20], 4);
  battle::ByteWordsEntry back;
  EXPECT_EQ(battle::ByteWordsEntry_Load(&back, block), 21);
  EXPECT_EQ(back.words[4], 0x01020304);
}

}  // namespace
