// Public header of src/battle/hits (namespace battle).
// Gauge gains of a hit or guard: after hit resolution has applied a
// contact's damage, the attacker and the defender gain special gauge by the
// attacker's move (the status record's "MvActionParam" entry of its current
// action), the damage dealt, the rules file's percentages (battle_info.h)
// and the running combo. Gains go to the side's active fighter's gauge
// through Chara_AddSpGaugeScaled, which applies the gauge-limit and judge
// rates first. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlObjectsState;

struct BtlHitsState;

struct CHARA_DATA;
struct CBtlHitParam;

// Adds a gain (scaled: the combo and bound gain limits of the owner's gauge
// and the judge rate apply to a positive amount first) to the gauge of the
// object's owner (or its own). Returns the change applied.
int32_t Chara_AddSpGaugeScaled(const BtlObjectsState& objects, CHARA_DATA* object, int32_t amount, bool scaled);
// The judge rate of the object's side in percent: 100 while no GRV judge
// is in effect, and without a status record.
int32_t Chara_GetGaugeModeRate(const CHARA_DATA* object);
// value x the status record's "Swing_ExmPlusVal" / 100 (unchanged without a
// status record).
int32_t Chara_ScaleByStatusRate(const CHARA_DATA* object, int32_t value);
// A paired side's member that is not in play.
bool Chara_IsStandbyPartner(const CHARA_DATA* object);

// The rules file's gauge corrections of a combo: by the combo value ("val"
// of "EXM_PlusCorrect" against value / 10) and by the combo time (the step
// of "EXM_PlusCorrect_ComboTime"). Percent; 100 where no step applies.
int32_t BattleInfo_PlusCorrectPercent(const BtlHitsState& hits, int32_t combo_value);
int32_t BattleInfo_ComboTimePercent(const BtlHitsState& hits, int32_t combo_time);

// The attacker's gain after the rules file: on a hit, the liberate share
// ("EXM_LimitVal_Attack") while the attacker's owner runs Liberate; on a
// guard, nothing from nothing, else the same share and then the guard share
// ("EXM_GuardPlusVal_Attack").
int32_t BattleInfo_ScaleAttackerGain(const BtlHitsState& hits, const CHARA_DATA* attacker, int32_t gain, bool hit);
// The swing gauge an attack pays while it is out, once a frame while the
// attacker has swing payments left (`attack_active3`): the amount by the
// status record's rate, the liberate share while Liberate runs, added as a
// scaled gain; one payment is used. Returns the change applied.
int32_t Chara_AddSwingGauge(BtlHitsState& hits, CHARA_DATA* attacker, int32_t amount);

// The gains of one resolved contact: stores what was added in the record's
// attacker and defender gain words. Nothing for a standby partner's body.
void HitParam_GainGauges(BtlHitsState& hits, CBtlHitParam* record, CHARA_DATA* target, CHARA_DATA* attacker);

// Standard calls of frames that change life and gauge:
// type 5 number 1, damage p[0] to the character's target: with p[4] the
// character first counts an empty combo hit and the damage goes through the
// combo damage rules; the character's combo record adds it and both take
// p[2] frames of hit stop. With no_damage (the battle's no-damage flag) the
// target's life stays as it is; everything else happens.
void StdCall_DamageTarget(BtlHitsState& hits, CHARA_DATA* character, CHARA_DATA* target, const int32_t* p, bool no_damage);
// Type 5 number 3: the gauge of the target's root owner changes by |amount|,
// down when amount is negative.
void StdCall_ChangeTargetGauge(CHARA_DATA* target, int32_t amount);
// Type 6 number 4 on the root owner: life heals by `heal` while it is below
// its recoverable part (never past it nor the status's life total, never
// below 0, and a life above the total is cut to it); the gauge gains `gauge`.
void StdCall_HealOwner(CHARA_DATA* owner, int32_t heal, int32_t gauge);

}  // namespace battle
