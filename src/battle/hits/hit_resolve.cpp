#include "battle/hits/hit_resolve.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/hits/attack_catch.h"
#include "battle/base/attack_data.h"
#include "battle/objects/battle_camera.h"
#include "battle/hits/bound_effect_table.h"
#include "battle/hits/capture.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/chara_opponents.h"
#include "battle/hits/combo_state.h"
#include "battle/hits/damage_calc.h"
#include "battle/objects/effect_object.h"
#include "battle/hits/guard_check.h"
#include "battle/hits/hit_detect.h"
#include "battle/hits/hit_gauge.h"
#include "battle/objects/move_phase.h"
#include "battle/records/battle_random.h"
#include "battle/records/side_block.h"
#include "battle/hits/training_counters.h"
#include "battle/objects/update_walk.h"
#include "battle/data/vector_table.h"
#include "battle/hits/vguard.h"
#include "core/mode_words.h"
#include "battle/hits/hits_state.h"

namespace battle {

namespace {
constexpr int32_t kTrainingCounterNever = -1;
}  // namespace

using namespace chardata;
using namespace core;

namespace {

constexpr int32_t kResEffectObjectNo = 240;
constexpr int32_t kResNoVectorChosen = 0xFFFFFF;
constexpr int32_t kResMaxHitStopShown = 60;
constexpr int32_t kResDefaultComboRate = 96;
constexpr uint32_t kResToParentHitBack = 0x8000;  // `_ObjFlags_ToParentHitBack`

// Impact record types and flags.
constexpr int16_t kImpactGuard = 1;
constexpr int16_t kImpactHit = 2;
constexpr int32_t _ImpactFlag_IsBound = 0x1;
constexpr int32_t _ImpactFlag_IsGuard = 0x2;
constexpr int32_t _ImpactFlag_IsCapture = 0x10;
constexpr int32_t _ImpactFlag_IsFirstAttack = 0x20;
constexpr int32_t _ImpactFlag_IsBound_Old = 0x100;
constexpr int32_t _ImpactFlag_IsSuperArmor = 0x200;
constexpr int32_t _ImpactFlag_IsDangerHP = 0x40;
constexpr int32_t _ImpactFlag_IsCounter = 0x80;
constexpr int32_t _ImpactFlag_IsHitNoPlus = 0x400;

// work_byte_13: 1 the bound-time correction, 2 air, 3 ground and 4 wall
// recovery allowed (the recovery time follows them).
constexpr int kRecoverBoundCorrect = 1;
constexpr int kRecoverAir = 2;
constexpr int kRecoverGround = 3;
constexpr int kRecoverWall = 4;

CHARA_DATA* ResOwnerOrSelf(CHARA_DATA* c) { return c->owner != nullptr ? c->owner : c; }
bool ResIsBound(const CHARA_DATA* o) { return o->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0; }
uint8_t& ResCatchMark(CHARA_DATA* o) { return o->work_byte_14[0]; }
uint8_t& ResGuardImpactCount(CHARA_DATA* o) { return o->work_byte_14[4]; }
uint8_t& ResFirstAttackMark(CHARA_DATA* o) { return o->work_byte_11[2]; }

// The round's first hit: neither side has landed one yet. Both sides are
// marked, so it is told once per round (an attack may opt out).
bool ResTakeFirstAttack(CHARA_DATA* t, CHARA_DATA* a, uint32_t atk_flags) {
  CHARA_DATA* ao = ResOwnerOrSelf(a);
  CHARA_DATA* to = ResOwnerOrSelf(t);
  if ((atk_flags & _AtkFlag_NoFirstAttack) != 0 || ResFirstAttackMark(ao) != 0 || ResFirstAttackMark(to) != 0)
    return false;
  ResFirstAttackMark(ao) = ResFirstAttackMark(to) = 1;
  return true;
}

const BTLVECTORSTATUS* ResVectorEntry(int32_t v) {
  return BtlVectorTable() != nullptr && v >= 0 ? BtlVectorTable()->GetStatus(v) : nullptr;
}

// The reaction flags a chosen vector starts with: the table entry's two
// flags (its first turns the knock-back round, its second takes it away)
// and the attacker's lifted floor on the recovery time.
uint32_t ResReactionFlags(const CBtlHitParam& hp, const CHARA_DATA* a) {
  uint32_t flags = (hp.first_flag != 0 ? 0x2u : 0u) + (hp.second_flag != 0 ? 0x1u : 0u);
  if (a->no_ukemi_time_limit.IsActive() && (a->no_ukemi_time_limit.value & 1) != 0) flags |= kReaction_ShortMinRecover;
  return flags;
}

// The pattern a vector's first step names for the object (hit or guard).
int32_t ResStepPattern(const CHARA_DATA* object, int32_t vector, bool guard) {
  if (BtlVectorTable() == nullptr || vector < 0) return -1;
  const BTLVECTORSTEP* step = BtlVectorTable()->GetStep(vector, 0);
  if (step == nullptr) return -1;
  const int32_t number = guard ? step->guard_pattern : step->hit_pattern;
  if (number != 0) return number;
  const std::string& name = guard ? step->guard_pattern_name : step->hit_pattern_name;
  return object->FindPatternIndex(name.c_str(), -1);
}

bool ResIsBoundGroundVector(const CHARA_DATA* t) {
  if (!ResIsBound(t) || BtlVectorTable() == nullptr) return true;
  return BtlVectorTable()->TestStepFlag(t->guard_rec.words[CHARA_STATUS_REC::kBoundNumber],
                                        t->guard_rec.words[CHARA_STATUS_REC::kVectorCount], kVecFlag_IsGroundVector);
}

bool ResIsSideActiveFighter(const BtlObjectsState& objects, const CHARA_DATA* t) {
  return t->object_no == 0 && t->side < 2 && Btl_GetActiveFighter(objects, t->side) == t;
}

void ResClearReceived(CHARA_DATA* o) {
  o->hit_rect_count = 0;
  for (CHARA_HIT_RECT& r : o->hit_rects) r = CHARA_HIT_RECT{};
}

// The guard decision for one attacker: a player's held direction while the
// target may act or keeps guarding. A computer-controlled target guards
// whatever the attack allows in its posture when its CPU (or the training
// dummy's guard option) wants to guard; otherwise it guards like a player.
int32_t ResGuardKindFor(const BtlHitsState& hits, CHARA_DATA* t, const CHARA_DATA* a) {
  if (t->control_kind == 1 && hits.BtlTrainingAutoGuard != 0)
    return Chara_GetGuardKindForAttack(hits, t, 0, Chara_GetFrameAttrFlags(a));
  if (t->control_kind == 1 && Input_GetCpuSource(hits).WantsGuard(t) && Input_GetCpuSource(hits).FilterGuard(t, a)) {
    const int32_t kind = Chara_GetGuardKindForAttack(hits, t, 0, Chara_GetFrameAttrFlags(a));
    if (kind != kGuardNone) return kind;
  }
  if (Chara_IsFreeToAct(t) == 0) return kGuardNone;
  return Chara_GetGuardPosture(t, t->guard_state, a);
}

// The fighter a knock-out is recorded on: the object's own, else its
// owner's.
PLAYER_DATA* ResFighterOf(CHARA_DATA* c) {
  if (c->player != nullptr) return c->player;
  return c->owner != nullptr ? c->owner->player : nullptr;
}

// The active fighters of a side (every side when negative) hear of a
// knock-out through "GeneralInterrupt".
void ResTellActiveFighters(const BtlObjectsState& objects, int32_t side, const BtlMvFunc::MvInterruptInfo& record) {
  for (int32_t s = 0; s < 2; ++s) {
    if (side >= 0 && s != side) continue;
    if (PLAYER_DATA* p = Btl_GetActiveFighter(objects, s)) {
      BtlMvFunc::MvInterruptInfo info = record;
      Chara_GeneralInterrupt(p, &info);
    }
  }
}

// The knock-out test after a hit's damage: a knock-out is recorded on the
// target's fighter and told to both sides; a knocked-out target takes the
// knock-out reaction of the vector it was hit with (outside the tutorial).
void ResRunKnockOut(const BtlHitsState& hits, CHARA_DATA* t, CHARA_DATA* a, CBtlHitParam* hp) {
  const int32_t result = hits.hits_host->RunKoCheck(t, 1);
  PLAYER_DATA* fighter = ResFighterOf(t);
  if (result == 1 && fighter != nullptr) {
    fighter->ko_state[0] = 1;
    fighter->ko_state[1] = 0;
    fighter->ko_state[2] = 0;
    BtlMvFunc::MvInterruptInfo info;
    info.Param0 = a->side;
    info.Param1 = 1;
    ResTellActiveFighters(hits, a->side, info);
    info.type = 1;
    ResTellActiveFighters(hits, t->side, info);
  }
  const bool knocked_out = result == 100 || (fighter != nullptr && fighter->ko_state[0] != 0);
  if (!knocked_out || BtlSetting(hits).GetGameMode() == 4 || BtlSetting(hits).GetGameMode() == 5) return;
  if (hp->vector == -2) {
    hp->vector = hp->saved_vector;
  } else if (const BTLVECTORSTATUS* v = ResVectorEntry(hp->vector); v != nullptr && v->ko > 0) {
    hp->vector = v->ko;
  }
}

// Life the attacker's fighter takes back from a hit: never past the life
// total of its status record (nor below 0).
void ResGainLife(CHARA_DATA* owner, int32_t gain) {
  const CHARA_STATUS* s = owner->GetStatus();
  const int64_t most = s != nullptr ? std::max(CharaStatus_GetLifeTotal(s), 0) : INT32_MAX;
  owner->hp = static_cast<int32_t>(std::clamp<int64_t>(int64_t{owner->hp} + gain, 0, most));
}

}  // namespace

void HitParam_Init(CBtlHitParam* record) {
  *record = CBtlHitParam{};
  record->vector = record->saved_vector = 0;
}

void HitParam_Set(CBtlHitParam* record, const Mrv6AttackBlock* attack, int32_t posture, int32_t outcome) {
  HitParam_Init(record);
  record->attack = attack;
  record->posture = posture;
  record->outcome = outcome;
}

int32_t HitParam_ReflexVector(int32_t r, uint32_t attack_flags, bool hit_by_pattern_before) {
  if (r > 9999) {
    r -= 10000;
  } else if ((attack_flags & _AtkFlag_ReflexVector) == 0) {
    return -1;
  }
  return r >= 0 && hit_by_pattern_before ? r : -1;
}

void HitParam_SetHitStop(CBtlHitParam* rec) {
  const Mrv6AttackBlock& a = *rec->attack;
  const uint32_t flags = attack::Flags(a);
  const CBtlHitStopList* list = BtlVector_GetHitStopList();
  const auto entry = [&](int32_t i) -> const BTLHITSTOP* {
    return list != nullptr && i >= 0 && i < list->count ? &list->entries[i] : nullptr;
  };
  int32_t h = attack::HitStop(a);
  int32_t e = 0;
  if (h == 0) {
    if (const BTLHITSTOP* s = entry(attack::HitStopIndex(a))) {
      h = s->value;
      e = s->countervalue;
    }
  }
  if ((flags & _AtkFlag_AltHitStop) != 0 && h <= 0) h = attack::AltHitStop(a);
  rec->attacker_hit_stop = 0;
  if ((flags & _AtkFlag_NoAttackerHitStop) == 0) {
    rec->attacker_hit_stop = h;
    if ((flags & _AtkFlag_SecondAttackerHitStop) != 0) {
      const BTLHITSTOP* s = entry(attack::SecondHitStopIndex(a));
      rec->attacker_hit_stop = s != nullptr ? s->value : 0;
    }
  }
  rec->target_hit_stop = h;
  if (rec->counter != 0) rec->target_hit_stop = e != 0 ? e : h * 13 / 10;
}

namespace {

// A timed override of a rate: the second value 0 replaces it, 1 scales it
// by the first value in percent.
int32_t ResOverrideRate(const CHARA_TIMED_FLAG& o, int32_t rate) {
  if (!o.IsActive()) return rate;
  if (o.value2 == 0) return o.value;
  if (o.value2 == 1) return static_cast<int32_t>(int64_t{rate} * o.value / 100);
  return rate;
}

// The quarter of its life a fighter stands in (0 to 3); 0 without a status.
int32_t ResLifeQuarter(const CHARA_DATA* c) {
  const CHARA_STATUS* s = c->GetStatus();
  const int32_t quarter = s != nullptr ? CharaStatus_GetLifeTotal(s) / 4 : 0;
  if (quarter <= 0) return 0;
  return std::clamp(c->hp / quarter, 0, 3);
}

}  // namespace

void HitParam_ApplyRecovery(const CBtlHitParam* rec, CHARA_DATA* t, CHARA_DATA* a) {
  if (rec->vector < 0 || rec->attack == nullptr) return;
  const Mrv6AttackBlock& atk = *rec->attack;
  const uint32_t flags = attack::Flags(atk);
  t->work_byte_13[kRecoverAir] = t->work_byte_13[kRecoverGround] = t->work_byte_13[kRecoverWall] = 1;
  t->ukemi_time = -1;
  t->recover_timing = 0;
  const bool no_time = (flags & _AtkFlag_NoAirUkemi) != 0;
  if (no_time) t->work_byte_13[kRecoverAir] = 0;
  if ((flags & _AtkFlag_NoWallUkemi) != 0) t->work_byte_13[kRecoverWall] = 0;
  int32_t time = attack::RecoverTime(atk);
  if (time == 0 && BtlVectorTable() != nullptr) {
    if (const BTLVECTORSTEP* step = BtlVectorTable()->GetStep(rec->vector, 0)) time = step->ukemi_time;
  }
  const int32_t no_correct =
      a->no_bound_correct.IsActive() ? a->no_bound_correct.value : ((flags & _AtkFlag_NoBoundCorrect) != 0 ? 1 : 0);
  t->work_byte_13[kRecoverBoundCorrect] = no_correct != 0 ? 0 : 1;
  if (!no_time) {
    if (time >= 0) {
      const int32_t shown = rec->counter != 0 ? time * 18 / 10 : time;
      t->ukemi_time = static_cast<int16_t>(std::clamp(shown, 0, 0x7FFF));
      t->work_byte_12 = 1;
    } else if (time == -1) {
      t->work_byte_13[kRecoverAir] = 0;
    } else {
      t->work_byte_12 = 0;
    }
  }
  if ((flags & _AtkFlag_NoGroundUkemi) != 0) t->work_byte_13[kRecoverGround] = 0;
}

int32_t HitParam_ScaleDamage(CHARA_DATA* a, CHARA_DATA* t, int32_t damage, int32_t rate) {
  const CHARA_STATUS* as = a != nullptr ? a->GetStatus() : nullptr;
  const CHARA_STATUS* ts = t != nullptr ? t->GetStatus() : nullptr;
  int64_t r = rate;
  if (r < 1) r = as != nullptr ? as->vs_atk_val : 0;
  if (a != nullptr) {
    r = ResOverrideRate(a->vs_value, static_cast<int32_t>(r));
    r = ResOverrideRate(a->vs_atk_value, static_cast<int32_t>(r));
  }
  int64_t d = int64_t{damage} * r / 100;
  if (as != nullptr) d += int64_t{as->vs_atk_val_hp[ResLifeQuarter(a)]} * (damage - d) / 100;
  if (ts != nullptr) {
    int32_t p = ts->vs_def_val_hp[ResLifeQuarter(t)];
    p = ResOverrideRate(ResOwnerOrSelf(t)->vs_def_value, p);
    d += int64_t{p} * (damage - d) / 100;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(d, 0, INT32_MAX));
}

void HitParam_FillHit(BtlHitsState& hits, CBtlHitParam* rec, CHARA_DATA* t, CHARA_DATA* a) {
  const Mrv6AttackBlock& atk = *rec->attack;
  const uint32_t flags = attack::Flags(atk);
  rec->first = 1;
  if (ResIsBound(t) && !ResIsBoundGroundVector(t)) rec->posture = kPostureRowAir;
  rec->ko = (flags & _AtkFlag_NoKo) != 0 ? 0 : 1;
  rec->base_damage = attack::Damage(atk);
  rec->damage = HitParam_ScaleDamage(a, t, rec->base_damage, attack::VsRate(atk));
  rec->chip = attack::ChipDamage(atk);
  // No counter of its own: the training or tutorial option may make one.
  int32_t counter = t->counter_hit;
  // The training's counter choice -1 ("never") lets no counter through.
  if (Btl_IsTrainingMode(hits) && hits.BtlTrainingSettings.counter_hit == kTrainingCounterNever) counter = 0;
  if (counter == 0 && Btl_IsTrainingMode(hits) && !ResIsBound(t) && t->obj_flag_byte == 0)
    counter = Training_CounterHitKind(hits, hits.BtlTrainingSettings.counter_hit);
  if (counter == 0 && Btl_IsTutorialMode(hits) && !ResIsBound(t) && t->hit_stop == 0)
    counter = Tutorial_CounterHitKind(hits, hits.BtlTutorialSettings.counter_hit);
  if (counter != 0 && t->counter_hit == 0) t->counter_hit = static_cast<decltype(t->counter_hit)>(counter);
  rec->counter = rec->counter_mark = counter;
  if ((flags & _AtkFlag_NoCounter) != 0) rec->counter = 0;
  const int32_t row = std::clamp(rec->posture, 0, 2);
  rec->vector = attack::EntryVector(atk, row, false);
  const int32_t ef = attack::EntryFlags(atk, row, false);
  rec->first_flag = ef & 1;
  rec->second_flag = (ef >> 1) & 1;
  if (const BTLVECTORSTATUS* v = ResVectorEntry(rec->vector)) {
    if (rec->counter != 0 && (flags & _AtkFlag_CounterVector) != 0 && v->counter_hit >= 0) {
      rec->vector = v->counter_hit;
      rec->first_flag = 0;
    }
  }
  if (const BTLVECTORSTATUS* v = ResVectorEntry(rec->vector)) {
    // The target's fighter remembers the patterns that hit it (below).
    const int32_t r = HitParam_ReflexVector(v->reflex_hit, flags, Chara_CheckHitPattern(t, a->anim) != 0);
    if (r >= 0) {
      rec->vector = r;
      rec->first_flag = 0;
    }
  }
  if (const BTLVECTORSTATUS* v = ResVectorEntry(rec->vector)) {
    if (v->down_hit >= 0 && ResIsBound(t) && t->guard_rec.words[CHARA_STATUS_REC::kBoundEnd] != 0)
      rec->vector = v->down_hit;
  }
  if ((flags & _AtkFlag_Armor) != 0) {
    rec->armor = 1;
  } else if (Chara_IsSuperArmor(t)) {
    rec->saved_vector = rec->vector;
    rec->vector = -2;
    rec->first = 0;
  }
  // A landed hit (not one absorbed by armour) is remembered for the reflex
  // vector of later hits by the same pattern.
  if ((rec->first == 1 || rec->counter != 0) && rec->vector != -2) Chara_AddHitPattern(t, a->anim);
}

void HitParam_Fill(BtlHitsState& hits, CBtlHitParam* rec, CHARA_DATA* t, CHARA_DATA* a) {
  const Mrv6AttackBlock& atk = *rec->attack;
  rec->attacker_life_gain = 0;
  static constexpr uint32_t kPostureBit[3] = {0x1, 0x2, 0x4};
  const int32_t row = std::clamp(rec->posture, 0, 2);
  if (rec->outcome == 1 && (attack::GuardFlags(atk) & kPostureBit[row]) == 0 &&
      ResStepPattern(t, attack::EntryVector(atk, row, true), true) < 0)
    rec->outcome = 0;
  if (rec->outcome == 0) {
    HitParam_FillHit(hits, rec, t, a);
  } else {
    rec->counter = rec->ko = rec->chip = rec->damage = 0;
    rec->vector = -1;
    rec->first_flag = rec->second_flag = 0;
    if ((a->hp_source_dam_mode.IsActive() && a->hp_source_dam_mode.value != 0) || a->chip_dam_status.IsActive())
      rec->base_damage = attack::ChipDamage(atk);
    if (rec->outcome == 1) {
      rec->vector = attack::EntryVector(atk, row, true);
      const int32_t ef = attack::EntryFlags(atk, row, true);
      rec->first_flag = ef & 1;
      rec->second_flag = (ef >> 1) & 1;
    }
  }
  rec->guard_break = t->guard_sp != 0 ? (rec->outcome == 0 ? 1 : (attack::ShieldBreak(atk) != 0 ? 2 : 0)) : 0;
  if (rec->vector >= 0 && ResStepPattern(t, rec->vector, rec->outcome != 0) < 0) rec->vector = -1;
  HitParam_SetHitStop(rec);
  rec->ko = HitParam_KoAllowed(hits, t, rec->ko);
}

int32_t HitParam_KoAllowed(const BtlHitsState& hits, const CHARA_DATA* object, int32_t value) {
  // Training may switch knock-outs off; a tutorial lesson must allow them.
  if (Btl_IsTrainingMode(hits) && hits.BtlTrainingSettings.ko == 0) return 0;
  if (Btl_IsTutorialMode(hits) && hits.BtlTutorialSettings.allow_ko == 0) return 0;
  return object != nullptr && ResIsSideActiveFighter(hits, object) ? value : 0;
}

int32_t HitParam_RepeatCorrection(const CBtlHitParam* rec, const CHARA_DATA* a) {
  if (rec == nullptr || rec->attack == nullptr || a == nullptr) return 0;
  if (a->no_hosei_hit_flag.IsActive() && (a->no_hosei_hit_flag.value & 0x80) != 0) return 0;
  if (!Chara_MoveIsRecentSkill(a)) return 0;
  int32_t p = attack::Proration(*rec->attack);
  if (p == 0) {
    const CHARA_STATUS* s = a->GetStatus();
    p = s != nullptr ? s->words[CHARA_STATUS::kComboRate] : kResDefaultComboRate;
  }
  if (p < 1) p = 100;
  int32_t scale = attack::RepeatScale(*rec->attack);
  if (scale == 0) scale = 50;
  return static_cast<int32_t>(100 - (100 - int64_t{p}) * scale / 100);
}

void Hit_PostResponse(BtlHitsState& hits, CHARA_DATA* t, CHARA_DATA* a, const CBtlHitParam& hp) {
  const Mrv6AttackBlock& atk = *hp.attack;
  const uint32_t atk_flags = attack::Flags(atk);
  const uint8_t catch_flags = attack::CatchFlags(atk);
  const bool is_catch = (catch_flags & kCatchAttack) != 0;
  const bool guarded = hp.outcome != 0;
  if (guarded) {
    const BTLVECTORSTATUS* v = ResVectorEntry(hp.vector);
    hits.hits_host->SpawnSpark(t, a, v != nullptr && v->failed_guard != 0 ? kSparkFailedGuard : kSparkGuard, 0);
  } else if (!is_catch || ((catch_flags & kCatchAsStrike) != 0 && hp.vector == -2)) {
    hits.hits_host->SpawnSpark(t, a, kSparkHit, attack::SparkIndex(atk));
    // A heavy blow shakes the screen for as long as it freezes the target.
    if ((atk_flags & _AtkFlag_HitYure) != 0)
      CBtlCamera_Element::SetQuake(&hits.BtlCamera, std::max(hp.target_hit_stop, 1), attack::QuakeKind(atk), 0);
    // The combo's last hit: nothing more of it can touch the target.
    if ((atk_flags & _AtkFlag_ComboEnd) != 0 && t->obj_flag_byte == 0 && hp.vector != -2) t->wall_count = 10;
    if ((atk_flags & _AtkFlag_NoBurst) != 0) t->blast_ng = 1;
  }
  if (!guarded && is_catch) {
    Capture_TryStart(hits, a, t);
    t->counter_hit = 0;
    // A projectile that sends its hits back names its owner.
    const bool to_owner = a->object_no >= kResEffectObjectNo && (a->object_flags & kResToParentHitBack) != 0;
    t->last_damage_chara = to_owner ? ResOwnerOrSelf(a) : a;
    if (t->obj_flag_byte != 0) {
      const int32_t held = (t->obj_flag_byte & 0x8) != 0 ? 2 : 3;
      if (((catch_flags >> 4) & held) != 0) t->obj_flag_byte |= 0x10;
      if ((catch_flags & 0x80) != 0) t->obj_flag_byte |= 0x80;
    }
  }
  t->work_byte_15[0] = !guarded && (atk_flags & _AtkFlag_HitMark) != 0 ? 1 : 0;
}

void Chara_RebaseOnOrigin(CHARA_DATA* object, const CHARA_DATA* base) {
  const int32_t bx = base->pos_x + base->ofs_x;
  const int32_t by = base->pos_y + base->ofs_y;
  object->pos_x += object->ofs_x - bx;
  object->ofs_x = bx;
  object->pos_y += object->ofs_y - by;
  object->ofs_y = by;
}

int32_t Capture_TryStart(BtlObjectsState& objects, CHARA_DATA* c, CHARA_DATA* v) {
  if (v->capture_chara == c || c->capture_chara != nullptr || v->obj_flag_byte != 0 || ResIsBound(c) ||
      v->guard_state != 0)
    return 0;
  Capture_Start(objects, c, v);
  return 1;
}

void Capture_Start(BtlObjectsState& objects, CHARA_DATA* c, CHARA_DATA* v) {
  c->capture_chara = v;
  ResOwnerOrSelf(c)->capture_chara = v;
  c->capture_flag = 1;
  uint8_t state = c->object_no < kResEffectObjectNo ? 1 : 2;
  if (ResIsBound(v) || v->muteki_nage != 0) state = static_cast<uint8_t>(state + 8);
  v->obj_flag_byte = state;
  Chara_RebaseOnOrigin(v, c);
  v->super_armor.Clear();
  v->grv_limit2 = 0;
  v->muteki_dage = v->muteki_nage = v->muteki_dageX = v->muteki_nageX = 0;
  ClearCharaStatusRecord(&v->guard_rec);
  ResClearReceived(v);
  v->guard_rec.words[11] = c->muki;
  v->vguard_time = c->vguard_time = 0;
  Chara_SetHitStatus(objects, c, v, Chara_GetPosKind(v), 2);
  v->counter_hit = 0;
  v->work_short_3 = 0;
  v->work_byte_15[0] = 0;
}

CHARA_DATA* Chara_SpawnSystemEffect(BtlObjectsState& objects, CHARA_DATA* owner, int32_t x, int32_t y, const char* name) {
  if (owner == nullptr || name == nullptr || *name == '\0') return nullptr;
  // A name the common effect data has no pattern of shows nothing (rather
  // than an object with another pattern's look and no move to end it).
  const CCharaDataSet* shared = PlEffect_GetSharedEffectData(objects);
  const Mrv6DataList* patterns = shared != nullptr ? shared->set.list : nullptr;
  if (patterns == nullptr) return nullptr;
  int32_t pattern = -1;
  for (size_t i = 0; i < patterns->patterns.size() && pattern < 0; ++i) {
    if (patterns->patterns[i] != nullptr && patterns->patterns[i]->name == name) pattern = static_cast<int32_t>(i);
  }
  if (pattern < 0) return nullptr;
  // A standard call of type 8: the offsets in pixels, x in the owner's
  // facing (the shift rounds toward negative infinity).
  BtlStdCallRecord call;
  call.type = 8;
  call.no = pattern;
  int32_t dx = (x - (owner->pos_x + owner->ofs_x)) >> 7;
  if (owner->muki != 0) dx = -dx;
  call.p[0] = dx;
  call.p[1] = (y - (owner->pos_y + owner->ofs_y)) >> 7;
  call.p[2] = static_cast<int32_t>(kSystemEffectFlags & 0xFFFFu);
  call.p[3] = static_cast<int32_t>(kSystemEffectFlags >> 16);
  PL_EFFECT* spark = PlEffect_SpawnStdCall(objects, call, owner);
  if (spark != nullptr) Chara_ReserveMove(spark, (std::string("Mv_") + name).c_str(), 0);
  return spark;
}

void Chara_ApplyReceivedHits(BtlHitsState& hits, CHARA_DATA* t) {
  if (ResCatchMark(t) != 0) return;
  if (t->hit_rect_count <= 0) {
    // Nothing landed: a fighter guarding against an attack close in front
    // takes the guard stance before it arrives.
    Chara_StartVGuard(hits, t);
    return;
  }
  const int32_t n = std::min(t->hit_rect_count, 8);
  // Catches are resolved before strikes.
  for (int32_t i = 1; i < n; ++i) {
    if (attack::CatchFlags(t->hit_rects[i].attack_copy) == 0) continue;
    for (int32_t j = 0; j < i; ++j) {
      if (attack::CatchFlags(t->hit_rects[j].attack_copy) == 0) {
        std::swap(t->hit_rects[i], t->hit_rects[j]);
        break;
      }
    }
  }
  hits.BtlTrainingAutoGuard = Training_UpdateAutoGuard(hits, t);
  const bool was_guarding = t->guard_state != 0;
  const bool was_captured = t->obj_flag_byte != 0;
  const bool was_bound = ResIsBound(t);
  const int32_t entry_posture = Chara_GetPosKind(t);
  // One guard outcome for all contacts: the loop stops at the first that
  // is not guarded, and then every contact hits.
  int32_t outcome = 0;
  int32_t index = -1;
  int32_t kind = kGuardNone;
  for (int32_t i = 0; i < n; ++i) {
    CHARA_DATA* a = t->hit_rects[i].attacker;
    if (a == nullptr) {
      outcome = 0;
      break;
    }
    kind = ResGuardKindFor(hits, t, a);
    if (kind == kGuardNone) {
      outcome = 0;
      break;
    }
    outcome = Chara_CheckGuardFlags(hits, t, a, kind, &index, i);
    if (outcome == 0) break;
  }
  // The CPU rolls its next guard decision from what this attack did.
  if (t->control_kind == 1 && !was_bound) Input_GetCpuSource(hits).AttackReached(t, outcome != 0 ? 1 : 2);
  t->guard_state = 0;
  t->guard_work2 = 0;
  int32_t chosen = kResNoVectorChosen;
  int32_t chosen_pattern = -1;
  int32_t facing = t->muki != 0 ? 0 : 1;
  uint32_t reaction_flags = 0;
  for (int32_t i = 0; i < n && t->hit_rect_count > 0; ++i) {
    const CHARA_HIT_RECT entry = t->hit_rects[i];
    CHARA_DATA* a = entry.attacker;
    if (a == nullptr) continue;
    const Mrv6AttackBlock& atk = entry.attack_copy;
    const bool is_catch = (attack::CatchFlags(atk) & kCatchAttack) != 0;
    ResOwnerOrSelf(a)->grv_limit2 = 0;
    // Where the spark goes: the contact's edge the target faces on a guard,
    // a random point of the contact on a hit.
    int32_t x = t->muki == 0 ? entry.right : entry.left;
    if (outcome == 0 && entry.right > entry.left)
      x = entry.left + MasterRandDraw(hits, entry.right - entry.left);
    int32_t y = entry.top;
    if (entry.bottom > entry.top) y = entry.top + MasterRandDraw(hits, entry.bottom - entry.top);
    a->attack_hit_x = x;
    a->attack_hit_y = y;
    CBtlHitParam hp;
    const int32_t posture = outcome != 0 && index >= 0 ? index : (entry_posture == 1 ? 1 : entry_posture == 2 ? 2 : 0);
    HitParam_Set(&hp, &atk, posture, outcome);
    HitParam_Fill(hits, &hp, t, a);
    const bool guarded = hp.outcome != 0;
    const uint32_t atk_flags = attack::Flags(atk);
    // The one who was struck goes behind, unless the attack or the
    // attacker's frame keeps the drawing order.
    if ((atk_flags & _AtkFlag_NoPrio) == 0 && !(a->frame != nullptr && a->frame->image.afpr == 2))
      Chara_SetDrawPriority(hits, 2, t, 0);
    int32_t armor_break = 0;
    bool first_attack = false;
    DamageCalcParam dc;
    dc.defender = t;
    dc.attacker = a;
    dc.mode = 1;
    dc.base_damage = attack::Damage(atk);
    dc.pending_proration = HitParam_RepeatCorrection(&hp, a);
    int32_t damage = 0;
    if (guarded) {
      t->guard_sp_success = 0;
      if (t->guard_sp != 0 || hits.BtlTrainingAutoGuard != 0) t->guard_sp_success = hp.guard_break != 0 ? 255 : 1;
      dc.flags = kDamageFlagGuarded;
      if (a->hp_source_dam_mode.IsActive()) dc.flags |= kDamageFlagRecoverable;
      if ((atk_flags & _AtkFlag_TimeCorrect) != 0) dc.flags |= kDamageFlagTimeCorrected;
      damage = ComboManage_ComputeDamage(hits, &dc);
      // The attacker side's guard record wears down with each guard and
      // lets less chip through.
      if (a->side < 2) {
        BtlGuardRec& worn = hits.BtlSideBlock[a->side].guard;
        damage = GuardRec_ScaleChip(&worn, damage);
        if (damage > 0 && !t->no_hosei_flag.IsActive()) {
          int32_t m = attack::Proration(atk);
          if (m == 0) {
            const CHARA_STATUS* s = a->GetStatus();
            m = s != nullptr && s->words[CHARA_STATUS::kComboRate] >= 1 ? s->words[CHARA_STATUS::kComboRate] : 100;
          }
          GuardRec_AddGuard(&worn, m);
        }
      }
      t->hp -= damage;
      Chara_ClampLife(t);
      hits.hits_host->ChipTaken(a, damage);
      // A guarded catch loses the invulnerability its catch gave the one
      // who made it, unless its attack goes on.
      if (is_catch) {
        CHARA_DATA* catcher = ResOwnerOrSelf(a);
        if (catcher->attack_active == 0 || !Chara_HasFlagInSetA(catcher)) catcher->muteki_dage = catcher->muteki_nage = 0;
      }
    } else {
      // The attack's bound effect (burning, electric...) takes over the
      // target's; an index the table does not hold changes nothing.
      if (const int32_t bound = attack::BoundEffect(atk); bound != 0) hits.PcBoundEff.Select(t, bound);
      // An armour-breaking attack switches the fighter's super armour off
      // for the rest of the reaction; it counts as broken only when it ran.
      if (hp.armor != 0) {
        armor_break = Chara_IsSuperArmor(t) ? 1 : 0;
        if (PLAYER_DATA* fighter = ResFighterOf(t)) fighter->armor_off = 1;
      }
      first_attack = !is_catch && ResTakeFirstAttack(t, a, atk_flags);
      Combo_AddHit(hits, a->side, (atk_flags & _AtkFlag_NoHitPlus) != 0 ? 0 : 1, 0);
      // The attacking command joins the combo's recent moves; the damage
      // below scales by how many different ones the combo has used.
      Btl_GetComboRecord(hits, a->side).PushRecent(a->cmd_unique_id);
      if ((atk_flags & _AtkFlag_TimeCorrect) != 0) dc.flags |= kDamageFlagTimeCorrected;
      damage = ComboManage_ComputeDamage(hits, &dc);
      t->hp -= damage;
      // The recoverable life drops by the part of the damage the scaled
      // damage names; an attack of no base damage leaves it (the share
      // would divide by 0).
      if (hp.base_damage != 0) {
        const int64_t drop = int64_t{damage} * hp.damage / hp.base_damage;
        t->hp_source = static_cast<int32_t>(std::max<int64_t>(t->hp_source - drop, t->hp));
      }
      if (hp.attacker_life_gain != 0) ResGainLife(ResOwnerOrSelf(a), hp.attacker_life_gain);
      Combo_AddDamage(hits, a->side, damage);
      hits.hits_host->DamageScored(a, damage);
      if (hp.ko != 0) ResRunKnockOut(hits, t, a, &hp);
      // After the knock-out test (which needs life below 0): a fighter hit
      // again once down, or by an attack that may not knock out, keeps 0.
      Chara_ClampLife(t);
      hits.hits_host->DamageTaken(t, a, damage);
    }
    hp.final_damage = damage;
    if (guarded && hp.outcome == 1) t->guard_state = 1;
    if (!guarded && !is_catch) {
      if (was_guarding && Chara_IsSuperArmor(t)) t->guard_state = 1;
    }
    // A landed catch lets the catcher go on at once: its own hold is over.
    if (!guarded && is_catch) Chara_SetHitStop(a, 0, false);
    if (!guarded && !Chara_IsStandbyPartner(t)) Combo_ApplyProration(hits, t, a, atk);
    // The reaction: a vector of 0 or more replaces an earlier contact's
    // only when its priority is not lower.
    if (hp.vector < 0) {
      if (hp.vector == -2) {
        // Taken in super armour: the armour keeps the fighter's attacks
        // live through the hit stop it gets (unless its attacker was struck
        // itself), and the hit adds nothing to its reaction times.
        const bool to_owner = a->object_no >= kResEffectObjectNo && (a->object_flags & kResToParentHitBack) != 0;
        t->last_damage_chara = to_owner ? ResOwnerOrSelf(a) : a;
        t->start_correct[2] = 0;
        if (ResGuardImpactCount(a) == 0) t->grv_limit2 = 1;
      }
      if (chosen == kResNoVectorChosen) chosen = hp.vector;
    } else {
      const BTLVECTORSTATUS* now = ResVectorEntry(hp.vector);
      const BTLVECTORSTATUS* before = chosen >= 0 && chosen != kResNoVectorChosen ? ResVectorEntry(chosen) : nullptr;
      if (before == nullptr || (now != nullptr && now->prio >= before->prio)) {
        chosen = hp.vector;
        // A special-vector attack throws by where its attacker stands (a
        // cross-up, a pull), an ordinary one the way the attacker faces.
        if ((atk_flags & _AtkFlag_VectorSp) != 0) {
          facing = a->pos_x + a->ofs_x < t->pos_x + t->ofs_x ? 1 : 0;
        } else {
          facing = a->muki;
        }
        reaction_flags = ResReactionFlags(hp, a);
        chosen_pattern = ResStepPattern(t, hp.vector, guarded);
        t->last_damage_chara = a;
      }
    }
    uint32_t hs_flags = guarded ? 1u : is_catch ? 2u : (chosen < 0 || chosen == kResNoVectorChosen ? 1u : 2u);
    hs_flags |= 0x10000u;
    if (hp.vector == -2) hs_flags |= 0x80u;
    Chara_SetHitStatus(hits, a, t, posture, hs_flags);
    if ((hp.vector != -1 || guarded) && hp.target_hit_stop >= 1) {
      CHARA_DATA* to = ResOwnerOrSelf(t);
      if (is_catch) {
        // A catch holds neither side: the throw that follows times itself.
        // Only a counter catch is remembered on the one caught.
        if (hp.counter != 0) to->work_byte_11[1] = static_cast<uint8_t>(hp.counter);
      } else {
        a->shake_level = static_cast<uint8_t>(std::clamp(hp.attacker_hit_stop, 0, 255));
        if (hp.counter != 0) {
          Chara_SetHitStop(to, hp.target_hit_stop, true);
          to->work_byte_11[1] = static_cast<uint8_t>(hp.counter);
        } else {
          Chara_SetHitStop(to, hp.target_hit_stop, false);
        }
      }
      to->work_byte_14[1] = static_cast<uint8_t>(std::min<int32_t>(to->hit_stop, kResMaxHitStopShown));
    }
    // The counter mark, the follow-ups, then the gauges.
    if (hp.counter != 0) hits.hits_host->AnnounceCounter(t, a);
    if (ResOwnerOrSelf(t)->low_life != 0) ResOwnerOrSelf(a)->work_byte_7 = a->work_byte_7 = 1;
    Hit_PostResponse(hits, t, a, hp);
    HitParam_GainGauges(hits, &hp, t, a);
    Training_LogValue(hits, BtlTrainingEvent::kDamage, hp.final_damage);
    // The recovery the reaction allows: none for a knocked-out or captured
    // target.
    t->ClearStartPos();
    const PLAYER_DATA* t_player = t->player;
    if ((t_player != nullptr && t_player->ko_state[0] != 0) || t->obj_flag_byte != 0) {
      t->work_byte_13[kRecoverAir] = t->work_byte_13[kRecoverGround] = 0;
      t->ukemi_time = -1;
    } else {
      HitParam_ApplyRecovery(&hp, t, a);
      t->work_short_5 = static_cast<int16_t>(t->force_ukemi_time_limit.IsActive() ? t->force_ukemi_time_limit.value : 0);
    }
    if (!was_bound && !was_captured) {
      if (PLAYER_DATA* pl = t->player) pl->cmd_unique_id = pl->cmd_unique_id == -1 ? 1 : pl->cmd_unique_id + 1;
    }
    BtlMvFunc::MvHitImpactInfo info;
    info.type = guarded ? kImpactGuard : kImpactHit;
    info.d_state = static_cast<int16_t>(posture);
    info.atk_guard = static_cast<int32_t>(Chara_GetFrameAttrFlags(a));
    info.atk_throw = attack::CatchFlags(atk);
    info.def_guard = static_cast<int16_t>(kind);
    info.grv_break = static_cast<int16_t>(hp.guard_break);
    info.armor_break = static_cast<int16_t>(armor_break);
    info.counterhit = static_cast<int16_t>(hp.counter);
    info.counterhittmp = static_cast<int16_t>(hp.counter_mark);
    info.vectortype = static_cast<int16_t>(hp.vector);
    info.flags = (was_bound ? _ImpactFlag_IsBound : 0) | (was_guarding ? _ImpactFlag_IsGuard : 0) |
                 (was_captured ? _ImpactFlag_IsCapture : 0) | (first_attack ? _ImpactFlag_IsFirstAttack : 0) |
                 (was_bound || was_captured ? _ImpactFlag_IsBound_Old : 0) |
                 (hp.vector == -2 ? _ImpactFlag_IsSuperArmor : 0) |
                 (ResOwnerOrSelf(t)->low_life != 0 ? _ImpactFlag_IsDangerHP : 0) |
                 (ResOwnerOrSelf(t)->work_byte_11[1] != 0 ? _ImpactFlag_IsCounter : 0) |
                 (a->as_flags.IsActive() && (a->as_flags.value & 0x20) != 0 ? _ImpactFlag_IsHitNoPlus : 0);
    Chara_CallHitImpact(a, "AttackImpact", &info);
    Chara_CallHitImpact(t, "DamageImpact", &info);
    hits.hits_host->LessonHit(a, t, guarded);
    t->work_byte_13[0] = static_cast<uint8_t>((t->work_byte_13[0] | 0x4) & ~0x2);
    t->capture_rec.words[CHARA_STATUS_REC::kPattern] = chosen_pattern;
    t->capture_rec.words[CHARA_STATUS_REC::kGuardMarker] = hp.outcome;
    t->capture_rec.words[CHARA_STATUS_REC::kPending] = 1;
  }
  // A capture empties the list: the contacts not handled give their
  // attackers the hit back.
  if (t->hit_rect_count == 0) {
    for (int32_t i = 0; i < n; ++i) {
      if (CHARA_DATA* a = t->hit_rects[i].attacker) ++a->attack_active;
    }
  }
  if (chosen != 255) {
    ++ResGuardImpactCount(t);
    if (chosen < 0 || chosen == kResNoVectorChosen) {
      if (outcome != 0) t->guard_state = 0;
      if (chosen == -1) ResGuardImpactCount(t) = 0;
    } else if (chosen_pattern >= 0) {
      ReactionParams params;
      params.vector = chosen;
      params.facing = facing;
      params.flags = reaction_flags;
      Hit_ApplyVector(params, t);
    }
    t->vguard_time = 0;
    t->state_code = 0;
    t->hit_shake = 1;
  }
}

void Btl_ApplyAllHits(BtlHitsState& hits) {
  const std::vector<CHARA_DATA*> list = Btl_MakeSpPrioList(hits);
  for (CHARA_DATA* o : list) {
    ResGuardImpactCount(o) = 0;
    Chara_ApplyReceivedHits(hits, o);
  }
  for (CHARA_DATA* o : list) {
    if (o->control_kind == 1 && (o->hit_status != 0 || o->hit_status_last != 0)) {
      int32_t bits = 0;
      if (o->hit_status != 0) bits |= (o->hit_status & 2) != 0 ? 0x2 : 0x1;
      if (o->hit_status_last != 0) bits |= (o->hit_status_last & 2) != 0 ? 0x20 : 0x10;
      Input_GetCpuSource(hits).AttackContact(o, bits);
    }
    if (o->shake_level != 0) {
      o->hit_stop = static_cast<int16_t>(o->hit_stop + o->shake_level);
      o->work_byte_14[1] = static_cast<uint8_t>(std::min<int32_t>(o->hit_stop, kResMaxHitStopShown));
      o->hit_shake = -1;
    }
    ResCatchMark(o) = 0;
    ResClearReceived(o);
    o->shake_level = 0;
  }
  ForEachListedEffect(hits, [](const PL_EFFECT* next) { PrefetchLine(&next->shake_level); }, [](PL_EFFECT* e) {
    if (e->shake_level == 0) return;
    e->hit_stop = static_cast<int16_t>(e->hit_stop + e->shake_level);
    e->shake_level = 0;
  });
}

}  // namespace battle
