// The reaction request a landed strike leaves on its target: the flags of
// the attack's table entry, the attacker's lifted recovery floor, and the
// way the knock-back faces.
#include <gtest/gtest.h>

#include <memory>

#include "battle/base/attack_data.h"
#include "battle/effect_step.h"
#include "battle/hits/capture.h"
#include "battle/hits/combo_state.h"
#include "battle/hits/hit_detect.h"
#include "battle/hits/hit_resolve.h"
#include "battle/objects/battle_camera.h"
#include "battle/objects/chara_data.h"
#include "battle/data/vector_table.h"
#include "core/script_host.h"
#include "hit_frame.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

using Rec = CHARA_STATUS_REC;

// Must match the number of the one record in the SetUp script: the strike finds its vector by it,
// and both tests look for it in the reaction.
constexpr int32_t kKnockBack = 12;

// Runs real strikes against a one-record vector table put behind the global pointer, with a new
// pair of fighters for each case.
class HitReactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the assert, since TearDown runs and restores it even when the table fails to
    // load.
    saved_ = BtlVectorTable();
    ASSERT_TRUE(table_.ReadText(&vm_, R"(VectorList <- { Tbl = [], SetTbl = [
      { number = 12, name = "knock", tblcount = 1, tbl = [ { vector_type = 0, vector_time = 20, hit_pattern = 6 } ] } ] })"));
    BtlVectorTable() = &table_;
    Fresh();
  }
  void TearDown() override {
    BtlVectorTable() = saved_;
    hit_test::ClearHitAftermath();
  }
  // The attacker at 0 pixels, the target 40 pixels to its right facing it.
  void Fresh() {
    hit_test::ClearHitAftermath();
    // New fighters drop the last case's latches and reaction. The frames atk_ and def_ are not
    // remade, so a case must set each attack value an earlier one may have changed.
    a_ = std::make_unique<PLAYER_DATA>();
    t_ = std::make_unique<PLAYER_DATA>();
    hit_test::Place(a_.get(), atk_, 0, 0, 0);
    hit_test::Place(t_.get(), def_, 40, 1, 1);
    a_->player = a_.get();
    t_->player = t_.get();
  }
  void Strike() {
    a_->attack_active = 1;
    Chara_CheckStrikeHits(BtlState(), a_.get(), {a_.get(), t_.get()});
    // A failed assert here leaves only Strike, not the test that called it.
    ASSERT_EQ(t_->hit_rect_count, 1);
    Chara_ApplyReceivedHits(BtlState(), t_.get());
    t_->hit_rect_count = 0;
  }
  hit_test::HitFrame atk_{true, 100}, def_{false};
  std::unique_ptr<PLAYER_DATA> a_, t_;
  CBtlVectorTable* saved_ = nullptr;
  core::CSquirrel vm_{1024};
  CBtlVectorTable table_;
};

TEST_F(HitReactionTest, TheEntrysFlagsAndTheAttackersRecoveryFloorGoIntoTheReaction) {
  const struct {
    const char* name;
    int16_t entry_flags;
    bool no_recovery_limit;
    // The two low bits change places on the way: entry flag 1 arrives as 0x2 and 2 as 0x1. With
    // the lifted floor, 3 gives 0x2 + 0x1 + 0x8000 = 0x8003.
    int32_t flags;
  } cases[] = {
      {"plain entry", 0, false, 0},
      {"first flag: the knock-back turns round", 1, false, 0x2},
      {"second flag: no knock-back across", 2, false, 0x1},
      {"both", 3, false, 0x3},
      {"the attacker lifts the recovery floor", 0, true, 0x8000},
      {"all of it", 3, true, 0x8003},
  };
  for (const auto& c : cases) {
    Fresh();
    atk_.attack.vectors[0][0][0] = c.entry_flags;
    atk_.attack.vectors[0][0][1] = kKnockBack;
    if (c.no_recovery_limit) {
      a_->no_ukemi_time_limit.value = 1;
      a_->no_ukemi_time_limit.time = 30;
    }
    Strike();
    const Rec& r = t_->capture_rec;
    // Checked first, because an expected flags word of 0 proves nothing unless the strike wrote
    // this record.
    ASSERT_EQ(r.words[Rec::kBoundNumber], kKnockBack) << c.name;
    EXPECT_EQ(r.words[Rec::kPattern], 6) << c.name;
    EXPECT_EQ(r.words[Rec::kFlags], c.flags) << c.name;
  }
}

TEST_F(HitReactionTest, ASpecialVectorFacesByWhereTheAttackerStands) {
  const struct {
    const char* name;
    uint32_t atk_flags;
    uint8_t attacker_muki;
    // An ordinary vector takes the attacker's facing; a special one gives 1 in both rows, so only
    // the third row tells the two rules apart.
    int32_t facing;
  } cases[] = {
      {"ordinary, attacker facing right", 0, 0, 0},
      {"ordinary, attacker facing left", 0, 1, 1},
      {"special, attacker left of the target facing right", _AtkFlag_VectorSp, 0, 1},
      {"special, attacker left of the target facing left", _AtkFlag_VectorSp, 1, 1},
  };
  for (const auto& c : cases) {
    Fresh();
    atk_.attack.vectors[0][0][0] = 0;
    atk_.attack.vectors[0][0][1] = kKnockBack;
    atk_.attack.atf1 = static_cast<int32_t>(c.atk_flags);
    a_->muki = a_->last_stick = c.attacker_muki;
    atk_.reach = {10, -90, 50, -70, 0};
    if (c.attacker_muki != 0) {
      if ((c.atk_flags & _AtkFlag_VectorSp) != 0) {
        // Facing left yet left of the target: a box that reaches behind.
        atk_.reach = {-30, -90, 50, -70, 0};
        // Mirrored, the box spans -50 to 30 pixels. A target left at 40 has its near edge at 30,
        // and edges that only touch do not hit.
        t_->pos_x = 5 * 128;
      } else {
        // From 80 pixels the mirrored reach covers 30 to 70, which takes in the target at 40.
        a_->pos_x = 80 * 128;
      }
    }
    Strike();
    const Rec& r = t_->capture_rec;
    ASSERT_EQ(r.words[Rec::kBoundNumber], kKnockBack) << c.name;
    EXPECT_EQ(r.words[Rec::kVectorDirection], c.facing) << c.name;
  }
}

}  // namespace
