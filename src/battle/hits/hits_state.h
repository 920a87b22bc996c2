// Public header of src/battle/hits (namespace battle).
// The part of a battle's record that its hits keep: the attack-catch
// parameter, the bound effects, the sides' combo records and their
// displays, the hit indicators, the damage level, the training's and the
// lessons' counters and settings the hit code reads, and the push pass's
// work list. The whole record (battle/battle_state.h) is made of it and the
// parts above; the code here reaches only this part, handed to it by its
// caller, and those beneath it, so it builds, and is tested, without the
// rest of the battle.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/hits/bound_effect_table.h"
#include "battle/hits/combo_disp.h"
#include "battle/hits/hit_indicator.h"
#include "battle/hits/training_counters.h"
#include "battle/input/input_state.h"
#include "battle/records/hit_disp.h"

namespace battle {

// A side's GRV judge as a hit's damage reads it: the gauge's break state
// (0 none, 10 a break the side turned to its use, else broken), that
// break's timer, the judge's result (1 won, 2 lost, 3 even) and the result
// kept through a turned break.
struct BtlJudgeWords {
  int32_t state = 0;
  int32_t count = 0;
  int32_t result = 0;
  int32_t held_result = 0;
};

// What the hits ask of the battle above them, handed in with the whole
// record: the words of the battle's clock and of its round, the round's
// knock-out test, what the presentation shows of a hit (its spark, the
// counter mark), what the statistics and the score count of it, and the
// lesson that watches the hits.
class BtlHitsHost {
 public:
  virtual ~BtlHitsHost() = default;
  // Whether the battle's timers count this frame (the round call idle, no
  // finish, no global stop, no cut-in blackout), and whether it runs free
  // (that, and no special stop).
  virtual bool TimersRun() const = 0;
  virtual bool RunningFree() const = 0;
  // Whether the round is being called or is being decided.
  virtual bool RoundSettling() const = 0;
  // The round's knock-out test after a hit's damage (battle_round.h's
  // Chara_RunKoCheck): 0 while the target stands, 1 or 100 (a forced
  // knock-out) when it went down; with `queue` its cry waits for the
  // step's standard-call pass.
  virtual int32_t RunKoCheck(CHARA_DATA* object, int32_t queue) const = 0;
  // The hit's spark (kSparkHit and so on) and the counter hit's mark.
  virtual void SpawnSpark(CHARA_DATA* target, CHARA_DATA* attacker, int32_t kind, int32_t spark_index) const = 0;
  virtual void AnnounceCounter(CHARA_DATA* target, CHARA_DATA* attacker) const = 0;
  // A guard's chip damage, and a hit's damage for the score and then for
  // the statistics (in that order around the knock-out test).
  virtual void ChipTaken(const CHARA_DATA* attacker, int32_t chip) const = 0;
  virtual void DamageScored(const CHARA_DATA* attacker, int32_t damage) const = 0;
  virtual void DamageTaken(const CHARA_DATA* target, const CHARA_DATA* attacker, int32_t damage) const = 0;
  virtual void LessonHit(CHARA_DATA* attacker, CHARA_DATA* defender, bool guarded) const = 0;
  // In a survival run, the wins of the player's side when `attacker`
  // fights against it (from the tenth on its opponents hit harder); 0 in
  // any other battle and for the player's own side.
  virtual int32_t SurvivalWinsAgainstPlayer(const CHARA_DATA* attacker) const = 0;
  // The GRV judge of side 0 or 1.
  virtual BtlJudgeWords JudgeWords(int32_t side) const = 0;
};

// Its constructor stays defaulted, so that the whole record's
// value-initialisation starts every field zeroed. A base of the rest of
// the record, above the input's part.
struct BtlHitsState : BtlInputState {
  BtlHitsState() = default;
  BtlHitsState(const BtlHitsState&) = delete;
  BtlHitsState& operator=(const BtlHitsState&) = delete;

  // The battle's answers (never null once the whole record is made; a test
  // of the hits alone hands in its own). Never battle state.
  const BtlHitsHost* hits_host = nullptr;

  // ---- attack catch ----
  battle::CHARA_DATA* AcParamChara = nullptr;

  // ---- bound effect table ----
  battle::CPcBoundEff PcBoundEff;

  // ---- combo disp ----
  battle::CBtlComboDisp BtlComboDisp[2];

  // ---- damage calc ----
  // The game's damage level (0..4; 2 is the normal setting) and its percent.
  int32_t BtlDamageLevel = 2;

  // ---- guard check ----
  // The training dummy's auto-guard flag; 0 outside training.
  int32_t BtlTrainingAutoGuard = 0;

  // ---- hit disp ----
  battle::CBtlHitDisp BtlHitDisp[2];

  // ---- hit indicator ----
  battle::HitIndicatorSlot HitIndicators[2];

  // ---- training counters ----
  battle::BtlTrainingCounters BtlTrainingCounters;
  battle::BtlTrainingSettings BtlTrainingSettings;
  battle::BtlTutorialSettings BtlTutorialSettings;
  battle::BtlTrainingLog BtlTrainingLog;

  // ---- update list ----
  // Work list of the push pass's walk over the update list, kept only for
  // its buffer (a full effect pool puts 2,000 objects in one). Never battle
  // state; the walk empties it first.
  std::vector<battle::CHARA_DATA*> PushBodiesScratch;
};

}  // namespace battle
