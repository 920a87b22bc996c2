// Public header of src/battle/hits (namespace battle).
// Hit resolution: at the start of each battle frame, the contacts that hit
// detection recorded in the previous frame are applied. Per target the
// guard is decided once over all its contacts; then contact by contact the
// hit parameters are filled (vector, hit stop, counter, knock-out), damage
// is computed (battle/hits/damage_calc.h) and taken from life, the combo is
// counted and prorated, the reaction is chosen by vector priority, hit stop
// goes to both sides, and both scripts hear of it ("AttackImpact" on the
// attacker, "DamageImpact" on the target). A chosen vector leaves a
// reaction request in the target's pending record (battle/hits/capture.h), which
// the target's script takes over (SetBoundStatus / SetGuardStatus).
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlObjectsState;

struct BtlHitsState;

struct CHARA_DATA;

// Spark kinds: 0 a hit, 1 a guard, 2 a failed guard.
inline constexpr int32_t kSparkHit = 0;
inline constexpr int32_t kSparkGuard = 1;
inline constexpr int32_t kSparkFailedGuard = 2;

}  // namespace battle

namespace chardata { struct Mrv6AttackBlock; }

namespace battle {

// The hit parameter record of one contact.
struct CBtlHitParam {
  const chardata::Mrv6AttackBlock* attack = nullptr;
  int32_t posture = 0;   // 0 ground, 1 air, 2 crouch
  int32_t outcome = 0;   // 0 hit, 1 guarded, 2 guarded by the frame
  int32_t vector = -1;   // -1 none, -2 super armour
  int32_t second_flag = 0, first_flag = 0;
  int32_t saved_vector = -1;
  int32_t ko = 0;
  int32_t base_damage = 0;
  int32_t damage = 0;
  int32_t chip = 0;
  int32_t counter = 0;
  int32_t counter_mark = 0;
  int32_t target_hit_stop = 0, attacker_hit_stop = 0;
  int32_t guard_break = 0;
  int32_t armor = 0;
  int32_t defender_gain = 0, attacker_gain = 0;
  int32_t final_damage = 0;
  int32_t first = 0;
  // Life the attacker's fighter regains from the contact (never above its
  // life total). The fill clears it; no attack of ours gives any yet.
  int32_t attacker_life_gain = 0;
};

// Every word 0 (and no attack).
void HitParam_Init(CBtlHitParam* record);
// HitParam_Init, then the attack, the posture and the outcome.
void HitParam_Set(CBtlHitParam* record, const chardata::Mrv6AttackBlock* attack, int32_t posture, int32_t outcome);
void HitParam_Fill(BtlHitsState& hits, CBtlHitParam* record, CHARA_DATA* target, CHARA_DATA* attacker);
void HitParam_FillHit(BtlHitsState& hits, CBtlHitParam* record, CHARA_DATA* target, CHARA_DATA* attacker);
// Hit stop of the record from the attack (and the vector table's list):
// target and attacker; a counter hit takes the list's counter value, else
// 13/10 of the hit stop.
void HitParam_SetHitStop(CBtlHitParam* record);
// The part of a hit's damage that cannot be recovered (the recoverable life
// drops by that share of the damage dealt): `rate` percent of it (below 1
// the attacker's "VS_AtkVal"; its timed overrides replace or scale the
// rate), then a part of the rest for the quarter of its life each fighter
// stands in ("VS_AtkVal_HP" of the attacker, "VS_DefVal_HP" of the target,
// which its owner's override may replace or scale). Never below 0.
// The target's recovery settings from a hit's record (nothing for a
// negative vector): air, ground and wall recovery allowed unless the attack
// forbids them, the recovery time from the attack (else the vector's first
// step), 18/10 of it on a counter hit, and the bound-time correction unless
// the attacker's override or the attack switches it off.
void HitParam_ApplyRecovery(const CBtlHitParam* record, CHARA_DATA* target, CHARA_DATA* attacker);
int32_t HitParam_ScaleDamage(CHARA_DATA* attacker, CHARA_DATA* target, int32_t damage, int32_t rate);
// `value` while a hit on the object may knock it out, else 0: training
// needs its knock-out option on, a tutorial lesson must allow it, and the
// object must be its side's active fighter body.
int32_t HitParam_KoAllowed(const BtlHitsState& hits, const CHARA_DATA* object, int32_t value);
// The correction a repeated move adds to the combo's proration, in percent
// (0 none): only when the attacker's current move is among its fighter's
// recent skills and no running no-correction latch holds it off. p is the
// attack's proration percent (else the attacker's "ComboRate", 96 without
// it; 100 when below 1), s the attack's repeat scale (50 when 0):
// 100 - (100 - p) x s / 100.
int32_t HitParam_RepeatCorrection(const CBtlHitParam* record, const CHARA_DATA* attacker);
// The follow-ups of one applied contact after its hit stop: the guard or
// hit spark, the heavy blow's camera shake, a combo end that lets nothing
// more touch the target, the burst refusal, a landed catch's capture, and
// the landed-hit mark.
void Hit_PostResponse(BtlHitsState& hits, CHARA_DATA* target, CHARA_DATA* attacker, const CBtlHitParam& record);
// A vector entry's reflex vector r for an attack: above 9999 it applies
// always (r - 10000), else only with the reflex attack flag; -1 when none
// or when the target was not hit by the pattern before.
int32_t HitParam_ReflexVector(int32_t r, uint32_t attack_flags, bool hit_by_pattern_before);

// Applies every object's received hits, then the owed hit stops.
void Btl_ApplyAllHits(BtlHitsState& hits);
void Chara_ApplyReceivedHits(BtlHitsState& hits, CHARA_DATA* target);
// The catch link: 0 when the catch cannot start, else 1.
int32_t Capture_TryStart(BtlObjectsState& objects, CHARA_DATA* catcher, CHARA_DATA* victim);
void Capture_Start(BtlObjectsState& objects, CHARA_DATA* catcher, CHARA_DATA* victim);
// Keeps the absolute position while the offset becomes base's origin.
void Chara_RebaseOnOrigin(CHARA_DATA* object, const CHARA_DATA* base);
// A system effect of the shared effect data at a world position: the
// pattern of that name, running "Mv_" + name; null when the pool is full,
// the name is empty or the common effect data has no pattern of that name.
CHARA_DATA* Chara_SpawnSystemEffect(BtlObjectsState& objects, CHARA_DATA* owner, int32_t x, int32_t y, const char* name);

}  // namespace battle
