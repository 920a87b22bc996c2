// Gauge gains of a hit or guard: after hit resolution has applied a
// contact's damage, the attacker and the defender gain special gauge by the
// attacker's move (the status record's "MvActionParam" entry of its current
// action), the damage dealt, the rules file's percentages (battle_info.h)
// and the running combo. Gains go to the side's active fighter's gauge
// through Chara_AddSpGaugeScaled, which applies the gauge-limit and judge
// rates first. Game thread only.
#pragma once

#include <cstdint>

struct CHARA_DATA;
struct CBtlHitParam;

// Adds a gain (scaled: the combo and bound gain limits of the owner's gauge
// and the judge rate apply to a positive amount first) to the gauge of the
// object's owner (or its own). Returns the change applied.
int32_t Chara_AddSpGaugeScaled(CHARA_DATA* object, int32_t amount, bool scaled);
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
int32_t BattleInfo_PlusCorrectPercent(int32_t combo_value);
int32_t BattleInfo_ComboTimePercent(int32_t combo_time);

// The gains of one resolved contact: stores what was added in the record's
// attacker and defender gain words. Nothing for a standby partner's body.
void HitParam_GainGauges(CBtlHitParam* record, CHARA_DATA* target, CHARA_DATA* attacker);
