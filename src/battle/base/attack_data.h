// Public header of src/battle/base (namespace battle).
// What the hit code reads from a frame's attack block. The character-data
// format names its fields by their four-letter tags; the hit code reads them
// through these names so that the tag behind each meaning is written down
// once (the demo data tool writes the same fields by the same names).
#pragma once

#include <cstdint>

#include "chardata/mrv6_file.h"

namespace battle {

// Guard-flag bits of an attack (`_GuardFlag_`).
inline constexpr uint32_t _GuardFlag_Stand = 0x1;
inline constexpr uint32_t _GuardFlag_Air = 0x2;
inline constexpr uint32_t _GuardFlag_Crouch = 0x4;
inline constexpr uint32_t _GuardFlag_ThroughStand = 0x100;
inline constexpr uint32_t _GuardFlag_ThroughAir = 0x200;
inline constexpr uint32_t _GuardFlag_ThroughCrouch = 0x400;
inline constexpr uint32_t _GuardFlag_ThroughBound = 0x800;
inline constexpr uint32_t _GuardFlag_ThroughGuardBound = 0x1000;
inline constexpr uint32_t _GuardFlag_ThroughDownBound = 0x2000;
inline constexpr uint32_t _GuardFlag_ThroughExceptBound = 0x4000;
inline constexpr uint32_t _GuardFlag_ThroughRemoveBound = 0x10000;
inline constexpr uint32_t _GuardFlag_ThroughRemoveDamage = 0x20000;
inline constexpr uint32_t _GuardFlag_ThroughRemoveDamagePlus = 0x40000;
inline constexpr uint32_t _GuardFlag_ShieldXStand = 0x80000;
inline constexpr uint32_t _GuardFlag_ShieldXAir = 0x100000;
inline constexpr uint32_t _GuardFlag_ShieldXCrouch = 0x200000;
inline constexpr uint32_t _GuardFlag_ThroughRemoveGuardBound = 0x400000;
// The guard word of an attack that has none.
inline constexpr uint32_t kGuardFlagNone = 0x40000000;

// Attack-flag bits (`_AtkFlag_`).
inline constexpr uint32_t _AtkFlag_NoKo = 0x2;
inline constexpr uint32_t _AtkFlag_ComboEnd = 0x4;
inline constexpr uint32_t _AtkFlag_NoHitPlus = 0x20;  // the hit is not counted in the combo
inline constexpr uint32_t _AtkFlag_HitYure = 0x40;  // shakes the camera on a hit
inline constexpr uint32_t _AtkFlag_NoFirstAttack = 0x1000;
inline constexpr uint32_t _AtkFlag_NoPrio = 0x200000;  // keeps the target's drawing order
// The reaction faces by where the attacker stands, not by its facing.
inline constexpr uint32_t _AtkFlag_VectorSp = 0x80000;
inline constexpr uint32_t _AtkFlag_NoBoundCorrectPlus = 0x100000;  // adds no bound-time correction
inline constexpr uint32_t _AtkFlag_NoAirUkemi = 0x80;
inline constexpr uint32_t _AtkFlag_NoGroundUkemi = 0x100;
inline constexpr uint32_t _AtkFlag_NoBoundCorrect = 0x20000;
inline constexpr uint32_t _AtkFlag_NoWallUkemi = 0x800000;
inline constexpr uint32_t _AtkFlag_TimeCorrect = 0x8000000;  // the damage is marked time-corrected
inline constexpr uint32_t _AtkFlag_HitMark = 0x10000000;  // marks a landed hit in work_byte_15[0]
inline constexpr uint32_t _AtkFlag_NoBurst = 0x20000000;
inline constexpr uint32_t _AtkFlag_CounterVector = 0x10;
inline constexpr uint32_t _AtkFlag_TeamHit = 0x200;
inline constexpr uint32_t _AtkFlag_NoAttackerHitStop = 0x400;
inline constexpr uint32_t _AtkFlag_ReflexVector = 0x4000;
inline constexpr uint32_t _AtkFlag_Armor = 0x8000;
inline constexpr uint32_t _AtkFlag_AltHitStop = 0x10000;
inline constexpr uint32_t _AtkFlag_NoCounter = 0x40000;
inline constexpr uint32_t _AtkFlag_SwingPlus = 0x1000000;
inline constexpr uint32_t _AtkFlag_SecondAttackerHitStop = 0x2000000;

// Catch-flag bits.
inline constexpr uint8_t kCatchAttack = 0x01;
inline constexpr uint8_t kCatchOverlapBox = 0x02;
inline constexpr uint8_t kCatchOriginPoint = 0x04;
inline constexpr uint8_t kCatchSoftInvul = 0x08;
inline constexpr uint8_t kCatchAsStrike = 0x40;

// Posture rows of the per-posture hit and guard entries.
inline constexpr int32_t kPostureRowGround = 0;
inline constexpr int32_t kPostureRowAir = 1;
inline constexpr int32_t kPostureRowCrouch = 2;

namespace attack {
inline uint32_t GuardFlags(const chardata::Mrv6AttackBlock& a) { return static_cast<uint32_t>(a.atgd); }
inline uint32_t Flags(const chardata::Mrv6AttackBlock& a) { return static_cast<uint32_t>(a.atf1); }
inline uint8_t CatchFlags(const chardata::Mrv6AttackBlock& a) { return a.atkk; }
inline int32_t Damage(const chardata::Mrv6AttackBlock& a) { return a.atat; }
inline int32_t ChipDamage(const chardata::Mrv6AttackBlock& a) { return a.atca; }
// Frames of hit stop; 0: the entry of HitStopIndex in the vector table's list.
inline int32_t HitStop(const chardata::Mrv6AttackBlock& a) { return a.aths; }
inline int32_t HitStopIndex(const chardata::Mrv6AttackBlock& a) { return a.atht; }
inline int32_t SecondHitStopIndex(const chardata::Mrv6AttackBlock& a) { return a.athh; }
inline int32_t AltHitStop(const chardata::Mrv6AttackBlock& a) { return a.atam; }
inline int32_t SparkIndex(const chardata::Mrv6AttackBlock& a) { return a.ats; }
inline int32_t ShieldBreak(const chardata::Mrv6AttackBlock& a) { return a.atsh; }
inline int32_t SwingGauge(const chardata::Mrv6AttackBlock& a) { return a.atab; }
inline int32_t RecoverTime(const chardata::Mrv6AttackBlock& a) { return a.atgn; }
inline int32_t BoundCorrectStep(const chardata::Mrv6AttackBlock& a) { return a.atbc; }
inline int32_t BoundEffect(const chardata::Mrv6AttackBlock& a) { return a.atbg; }
// The attack's rate of damage that cannot be recovered, in percent (below
// 1: the attacker's status gives it).
inline int32_t VsRate(const chardata::Mrv6AttackBlock& a) { return a.atvd; }
inline int32_t QuakeKind(const chardata::Mrv6AttackBlock& a) { return a.atsn; }
// Combo proration: percent (0 means 100), repeat scale (0 means 50),
// first-hit percent, second proration start and per-hit factor.
inline int32_t Proration(const chardata::Mrv6AttackBlock& a) { return a.atc0[0]; }
inline int32_t RepeatScale(const chardata::Mrv6AttackBlock& a) { return a.atc0[1]; }
inline int32_t FirstProration(const chardata::Mrv6AttackBlock& a) { return a.atc0[2]; }
inline int32_t SecondStart(const chardata::Mrv6AttackBlock& a) { return a.atrf; }
inline int32_t SecondFactor(const chardata::Mrv6AttackBlock& a) { return a.atng; }
// Per-posture entries: flag word and vector number of a hit or a guard.
inline int32_t EntryFlags(const chardata::Mrv6AttackBlock& a, int32_t row, bool guard) {
  return static_cast<uint16_t>(a.vectors[row][guard ? 1 : 0][0]);
}
inline int32_t EntryVector(const chardata::Mrv6AttackBlock& a, int32_t row, bool guard) {
  return a.vectors[row][guard ? 1 : 0][1];
}
}  // namespace attack

}  // namespace battle
