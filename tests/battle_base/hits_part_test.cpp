// The hits' part of the record with no battle above them: the hit code
// asks the battle about its clock and its round through the host its part
// is handed, and two parts keep their own combo records with no part made
// current: the hit code works on the part it is handed.
#include <gtest/gtest.h>

#include <memory>

#include "battle/hits/attack_catch.h"
#include "battle/hits/chara_opponents.h"
#include "battle/hits/combo_state.h"
#include "battle/hits/hits_state.h"

namespace {

using namespace battle;

// Answers as a battle would; the hit-event calls only count.
class ClockHitsHost final : public BtlHitsHost {
 public:
  bool TimersRun() const override { return timers_run; }
  bool RunningFree() const override { return timers_run; }
  bool RoundSettling() const override { return settling; }
  int32_t RunKoCheck(CHARA_DATA*, int32_t) const override { return 0; }
  void SpawnSpark(CHARA_DATA*, CHARA_DATA*, int32_t, int32_t) const override { ++events; }
  void AnnounceCounter(CHARA_DATA*, CHARA_DATA*) const override { ++events; }
  void ChipTaken(const CHARA_DATA*, int32_t) const override { ++events; }
  void DamageScored(const CHARA_DATA*, int32_t) const override { ++events; }
  void DamageTaken(const CHARA_DATA*, const CHARA_DATA*, int32_t) const override { ++events; }
  void LessonHit(CHARA_DATA*, CHARA_DATA*, bool) const override { ++events; }
  int32_t SurvivalWinsAgainstPlayer(const CHARA_DATA*) const override { return 0; }
  BtlJudgeWords JudgeWords(int32_t) const override { return {}; }

  bool timers_run = true;
  bool settling = false;
  mutable int32_t events = 0;
};

struct HitsPartFixture {
  HitsPartFixture() : part(std::make_unique<BtlHitsState>()) { part->hits_host = &host; }
  ClockHitsHost host;
  std::unique_ptr<BtlHitsState> part;
};

TEST(HitsPartTest, TheHitCodeAsksTheBattleAboutItsClockAndItsRound) {
  HitsPartFixture f;
  PLAYER_DATA& fighter = f.part->PlayerData[0];
  // The life recovery's delay counts only while the battle's timers run.
  fighter.hp_regen_wait = 3;
  Chara_RecoverLife(*f.part, &fighter);
  EXPECT_EQ(fighter.hp_regen_wait, 2);
  f.host.timers_run = false;
  Chara_RecoverLife(*f.part, &fighter);
  EXPECT_EQ(fighter.hp_regen_wait, 2);
  // No side counts as free of a capture while the round is settling.
  EXPECT_EQ(Btl_IsSideNotCaptured(*f.part, 0), 1);
  f.host.settling = true;
  EXPECT_EQ(Btl_IsSideNotCaptured(*f.part, 0), 0);
  EXPECT_EQ(f.host.events, 0);
}

TEST(HitsPartTest, TwoPartsKeepTheirOwnComboRecords) {
  HitsPartFixture a;
  HitsPartFixture b;
  Combo_AddHit(*a.part, 1, 1, 0);
  Combo_AddDamage(*a.part, 1, 120);
  Combo_AddDamage(*b.part, 1, 7);
  EXPECT_EQ(a.part->BtlComboDisp[1].record.damage[0], 120);
  EXPECT_EQ(b.part->BtlComboDisp[1].record.damage[0], 7);
  EXPECT_EQ(a.part->BtlComboDisp[0].record.damage[0], 0);
}

}  // namespace
