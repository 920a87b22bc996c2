// What a resolved strike does besides damage: the target goes behind the
// attacker, a heavy blow shakes the camera, an armour-breaking attack turns
// the target's super armour off, and the round's first hit is marked once.
#include <gtest/gtest.h>

#include <memory>

#include "battle/base/attack_data.h"
#include "battle/objects/battle_camera.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/combo_state.h"
#include "battle/effect_step.h"
#include "battle/hits/hit_detect.h"
#include "battle/hits/hit_resolve.h"
#include "hit_frame.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

// The attacker's punch does 100.
struct FxFrame : hit_test::HitFrame {
  explicit FxFrame(bool attacking) : HitFrame(attacking, 100) {}
};

class HitEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  // Two new fighters face to face, 40 pixels apart.
  void Fresh() {
    // A battle run before may have left the common effects loaded: the
    // sparks of these hits name fighters that end with the test.
    hit_test::ClearHitAftermath();
    a_ = std::make_unique<PLAYER_DATA>();
    t_ = std::make_unique<PLAYER_DATA>();
    Put(a_.get(), atk_, 0, 0, 0);
    Put(t_.get(), def_, 40, 1, 1);
  }
  void TearDown() override {
    hit_test::ClearHitAftermath();
  }
  static void Put(PLAYER_DATA* p, const FxFrame& f, int32_t x_pixels, uint8_t side, uint8_t muki) {
    hit_test::Place(p, f, x_pixels, side, muki);
    p->player = p;
  }
  // One contact of `a` on `t`, resolved.
  static void Strike(PLAYER_DATA* a, PLAYER_DATA* t) {
    a->attack_active = 1;
    Chara_CheckStrikeHits(BtlState(), a, {a, t});
    ASSERT_EQ(t->hit_rect_count, 1);
    Chara_ApplyReceivedHits(BtlState(), t);
    t->hit_rect_count = 0;
  }
  FxFrame atk_{true}, def_{false};
  std::unique_ptr<PLAYER_DATA> a_, t_;
};

TEST_F(HitEffectsTest, TheStruckTargetIsDrawnBehindUnlessTheAttackKeepsTheOrder) {
  const struct {
    const char* name;
    uint32_t flags;
    uint16_t attacker_frame_prio;
    bool behind;
  } cases[] = {
      {"plain hit", 0, 0, true},
      {"attack keeps the order", _AtkFlag_NoPrio, 0, false},
      {"attacker's frame asks to go behind itself", 0, 2, false},
  };
  for (const auto& c : cases) {
    Fresh();
    atk_.attack.atf1 = static_cast<int32_t>(c.flags);
    atk_.frame.image.afpr = c.attacker_frame_prio;
    t_->work_short_2 = 0;
    Strike(a_.get(), t_.get());
    EXPECT_EQ(t_->work_short_2 == 2, c.behind) << c.name;
  }
}

TEST_F(HitEffectsTest, AHeavyBlowShakesTheCameraForItsHitStop) {
  atk_.attack.atsn = 2;  // random quake
  Strike(a_.get(), t_.get());
  for (const BtlQuakeSlot& q : BtlState().BtlCamera.quakes) EXPECT_EQ(q.frames, 0) << "no shake without the flag";
  Fresh();
  atk_.attack.atf1 = static_cast<int32_t>(_AtkFlag_HitYure);
  Strike(a_.get(), t_.get());
  EXPECT_EQ(BtlState().BtlCamera.quakes[1].frames, 10);
  EXPECT_EQ(BtlState().BtlCamera.quakes[1].kind, 2);
}

TEST_F(HitEffectsTest, AnArmourBreakingAttackSwitchesTheSuperArmourOff) {
  t_->super_armor.value = 1;
  t_->super_armor.time = 60;
  ASSERT_TRUE(Chara_IsSuperArmor(t_.get()));
  Strike(a_.get(), t_.get());
  EXPECT_EQ(t_->armor_off, 0) << "an ordinary attack is absorbed";
  EXPECT_TRUE(Chara_IsSuperArmor(t_.get()));
  atk_.attack.atf1 = static_cast<int32_t>(_AtkFlag_Armor);
  Strike(a_.get(), t_.get());
  EXPECT_EQ(t_->armor_off, 1);
  EXPECT_FALSE(Chara_IsSuperArmor(t_.get()));
}

TEST_F(HitEffectsTest, AGuardedCatchLosesTheCatchersInvulnerability) {
  const struct {
    const char* name;
    bool attack_goes_on;
    uint8_t muteki;
  } cases[] = {{"the catch is over", false, 0}, {"the attack goes on", true, 4}};
  for (const auto& c : cases) {
    Fresh();
    // A guardable catch the target, already guarding, guards standing.
    atk_.attack.atkk = static_cast<uint8_t>(kCatchAttack);
    InputRecord_SetDirection(t_->input_a, 4);
    t_->guard_state = 1;
    CHARA_HIT_RECT& entry = t_->hit_rects[0];
    entry.attacker = a_.get();
    entry.attack_copy = atk_.attack;
    entry.attack_data = &entry.attack_copy;
    entry.left = 30 * 128;
    entry.right = 50 * 128;
    entry.top = -90 * 128;
    entry.bottom = -70 * 128;
    t_->hit_rect_count = 1;
    a_->muteki_dage = a_->muteki_nage = 4;  // what its catch gave it
    a_->attack_active = c.attack_goes_on ? 1 : 0;
    Chara_ApplyReceivedHits(BtlState(), t_.get());
    t_->hit_rect_count = 0;
    ASSERT_EQ(t_->obj_flag_byte, 0) << c.name << ": guarded, not caught";
    ASSERT_EQ(a_->capture_chara, nullptr) << c.name;
    EXPECT_EQ(a_->muteki_dage, c.muteki) << c.name;
    EXPECT_EQ(a_->muteki_nage, c.muteki) << c.name;
  }
  atk_.attack.atkk = 0;
}

TEST_F(HitEffectsTest, AHitTakenInSuperArmourLeavesTheFightersAttacksLive) {
  t_->super_armor.value = 1;
  t_->super_armor.time = 60;
  t_->start_correct[2] = 40;
  Strike(a_.get(), t_.get());
  ASSERT_TRUE(Chara_IsSuperArmor(t_.get()));
  EXPECT_EQ(t_->hit_stop, 10) << "the armoured fighter is frozen as any other";
  EXPECT_EQ(t_->grv_limit2, 1);
  EXPECT_FALSE(Chara_IsHeldByHitStop(t_.get())) << "but its attacks stay live";
  EXPECT_EQ(t_->start_correct[2], 0);
  EXPECT_EQ(t_->last_damage_chara, a_.get());
  // An attacker that was struck itself in the frame leaves the freeze whole.
  Fresh();
  t_->super_armor.value = 1;
  t_->super_armor.time = 60;
  a_->work_byte_14[4] = 1;
  Strike(a_.get(), t_.get());
  EXPECT_EQ(t_->grv_limit2, 0);
  EXPECT_TRUE(Chara_IsHeldByHitStop(t_.get()));
  // Without armour nothing of it.
  Fresh();
  Strike(a_.get(), t_.get());
  EXPECT_EQ(t_->grv_limit2, 0);
}

TEST_F(HitEffectsTest, TheRoundsFirstHitIsMarkedOnBothSidesOnce) {
  atk_.attack.atf1 = static_cast<int32_t>(_AtkFlag_NoFirstAttack);
  Strike(a_.get(), t_.get());
  EXPECT_EQ(a_->work_byte_11[2], 0) << "an attack that opts out leaves the first hit to come";
  atk_.attack.atf1 = 0;
  Strike(a_.get(), t_.get());
  EXPECT_EQ(a_->work_byte_11[2], 1);
  EXPECT_EQ(t_->work_byte_11[2], 1);
}

}  // namespace
