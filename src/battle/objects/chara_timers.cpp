#include "battle/objects/chara_timers.h"

#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/input_record.h"
#include "battle/objects/pair_switch.h"
#include "battle/objects/pc_after_image.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
#include "battle/objects/objects_state.h"

namespace battle {

namespace {

constexpr uint32_t kTimerStopExempt = 0x10000000u | 0x00400000u;
constexpr int32_t kTurnWaitCap = 200;

// The twenty-nine overrides of the common layout, in record order; the
// attack-catch window (the thirtieth) keeps its own record and count-down
// (battle/hits/attack_catch.h).
constexpr CHARA_TIMED_FLAG CHARA_DATA::*kTimedFlags[] = {
    &CHARA_DATA::moveable,         &CHARA_DATA::moveable_ex,       &CHARA_DATA::as_status,
    &CHARA_DATA::as_pos_status,    &CHARA_DATA::as_flags,          &CHARA_DATA::atk_guard_flag,
    &CHARA_DATA::hit_check_flag,   &CHARA_DATA::hit_check_flag2,   &CHARA_DATA::capture_hit_flag,
    &CHARA_DATA::no_hosei_flag,    &CHARA_DATA::no_hosei_hit_flag, &CHARA_DATA::no_ukemi_time_limit,
    &CHARA_DATA::hp_source_dam_mode, &CHARA_DATA::virtual_guard,   &CHARA_DATA::alive_flag,
    &CHARA_DATA::counter_hit_flag, &CHARA_DATA::partner_flag,      &CHARA_DATA::force_ukemi_time_limit,
    &CHARA_DATA::super_armor,      &CHARA_DATA::chip_dam_status,   &CHARA_DATA::no_bound_correct,
    &CHARA_DATA::kasanari_value,   &CHARA_DATA::draw_alpha,        &CHARA_DATA::vs_value,
    &CHARA_DATA::vs_atk_value,     &CHARA_DATA::vs_def_value,      &CHARA_DATA::inv_atk_flag,
    &CHARA_DATA::inv_def_flag,     &CHARA_DATA::sousai_flag};

template <class F>
void ForEachTimedFlag(CHARA_DATA* o, F&& f) {
  for (CHARA_TIMED_FLAG CHARA_DATA::*m : kTimedFlags) {
    CHARA_TIMED_FLAG& t = o->*m;
    f(t.mode, t.time, [&t] { t.Clear(); });
  }
}

// Whether any override's time is other than zero: the times OR-ed
// together, one instruction each, unrolled and without a branch. Only a
// time above zero counts down, but an object running none (nearly every
// object of a full pool) has every time at zero, and the rare one with a
// time that never ends is simply walked.
template <size_t... I>
bool AnyTimeSet(const CHARA_DATA* o, std::index_sequence<I...>) {
  return ((o->*kTimedFlags[I]).time | ...) != 0;
}
bool AnyTimeSet(const CHARA_DATA* o) {
  return AnyTimeSet(o, std::make_index_sequence<std::size(kTimedFlags)>());
}

bool CountsDown(uint8_t kind, int32_t time) {
  return time > 0 && (time < kTimedUntilEvent || (kind & kTimedEndAny) == 0);
}

bool HeldByStop(BtlObjectsState& objects, const CHARA_DATA* o) {
  // Without a stop nothing of the object is read.
  if (objects.StopTimeList.entries.empty()) return false;
  if (o->object_no != 0 && (o->object_flags & kTimerStopExempt) != 0) return false;
  return Btl_IsObjectStopped(&objects.StopTimeList, o->stop_id, true);
}

// Brings the run's entries up to the list: entries added since the last
// look are scanned; a shorter list (which a run never sees) starts over.
void RefreshFacingRun(BtlObjectsState& s) {
  const int32_t count = s.BtlUpdateList.count;
  if (count == s.FacingRun.scanned) return;
  if (count < s.FacingRun.scanned) {
    s.FacingRun.scanned = 0;
    s.FacingRun.at.clear();
  }
  for (int32_t i = s.FacingRun.scanned; i < count; ++i) {
    const CHARA_DATA* c = s.BtlUpdateList.entries[i].object;
    if (c != nullptr && !EffectSlotIn(s, c)) s.FacingRun.at.push_back(i);
  }
  s.FacingRun.scanned = count;
}

// Whether `c`, the object of list entry `e`, is a live fighter's body
// (not a standby partner) that an object of side `side` may face.
bool MayFace(const BtlObjectsState& s, const BtlUpdateEntry& e, const CHARA_DATA* c, uint8_t side) {
  if ((e.flags & kUpdateEntryRemoved) != 0) return false;
  const bool fighter = FighterSlotIn(s, c);
  if (fighter ? static_cast<const PLAYER_DATA*>(c)->exist == 0 : c->IsExist() == 0) return false;
  if (c->object_no != 0 || (!fighter && c->GetObjectKind() != 1) || c->side == side) return false;
  return (static_cast<const PLAYER_DATA*>(c)->player_flags & kPairStandbyBit) == 0;  // not a standby partner
}

// The fighters each side may face, found once while they are fixed.
void FindFixedOpponents(BtlObjectsState& s) {
  FighterEntries& run = s.FacingRun;
  RefreshFacingRun(s);
  for (uint8_t side = 0; side < 2; ++side) {
    std::vector<const CHARA_DATA*>& out = run.opponents[side];
    out.clear();
    for (const int32_t i : run.at) {
      const BtlUpdateEntry& e = s.BtlUpdateList.entries[i];
      if (e.object != nullptr && !EffectSlotIn(s, e.object) && MayFace(s, e, e.object, side)) out.push_back(e.object);
    }
  }
  run.opponents_count = s.BtlUpdateList.count;
  run.opponents_found = true;
}

// NearestOpponent when the opponents are not fixed: the search over the
// update list's fighter entries (or the whole list outside a run).
[[gnu::noinline]] const CHARA_DATA* NearestOpponentSearch(BtlObjectsState& s, const CHARA_DATA* o) {
  const CHARA_DATA* best = nullptr;
  int64_t best_d = 0;
  const int64_t x = static_cast<int64_t>(o->ofs_x) + o->pos_x;
  // Every object of a full pool asks this each step, and only the few
  // fighter entries are looked at: a fighter slot's record is read
  // directly, anything else through its own answers.
  const auto nearer = [&](const CHARA_DATA* c) {
    const int64_t d = std::llabs(static_cast<int64_t>(c->ofs_x) + c->pos_x - x);
    if (best == nullptr || d < best_d) {
      best = c;
      best_d = d;
    }
  };
  const auto consider = [&](const BtlUpdateEntry& e) {
    const CHARA_DATA* c = e.object;
    if (c != o && MayFace(s, e, c, o->side)) nearer(c);
  };
  if (s.FacingRun.active) {
    RefreshFacingRun(s);
    for (const int32_t i : s.FacingRun.at) {
      const BtlUpdateEntry& e = s.BtlUpdateList.entries[i];
      if (e.object != nullptr && !EffectSlotIn(s, e.object)) consider(e);
    }
    return best;
  }
  for (int32_t i = 0; i < s.BtlUpdateList.count; ++i) {
    const BtlUpdateEntry& e = s.BtlUpdateList.entries[i];
    if (e.object != nullptr && !EffectSlotIn(s, e.object)) consider(e);
  }
  return best;
}

// The nearest live fighter's body of the other side. The full search with
// its modes and limits belongs to the target search; facing needs only the
// nearest opponent, so it is found here directly over the update list: the
// first entry in list order at the least distance. While the opponents are
// fixed (every object of a full pool asks each step), only the distances
// to them are measured, in line.
const CHARA_DATA* NearestOpponent(BtlObjectsState& objects, const CHARA_DATA* o) {
  BtlObjectsState& s = objects;
  if (!(s.FacingRun.active && s.FacingRun.fixed && o->side < 2)) return NearestOpponentSearch(s, o);
  // The asking object is never among the fighters its side may face (they
  // are of the other side).
  if (!s.FacingRun.opponents_found || s.FacingRun.opponents_count != s.BtlUpdateList.count) FindFixedOpponents(s);
  const CHARA_DATA* best = nullptr;
  int64_t best_d = 0;
  const int64_t x = static_cast<int64_t>(o->ofs_x) + o->pos_x;
  for (const CHARA_DATA* c : s.FacingRun.opponents[o->side]) {
    const int64_t d = std::llabs(static_cast<int64_t>(c->ofs_x) + c->pos_x - x);
    if (best == nullptr || d < best_d) {
      best = c;
      best_d = d;
    }
  }
  return best;
}

// The side an object at the same x as its opponent faces: the lower entry
// of the tie-break order takes the left; equal entries keep `side`.
[[gnu::noinline]] uint8_t TieBreakSide(BtlObjectsState& objects, const CHARA_DATA* object, const CHARA_DATA* enemy, uint8_t side) {
  const int32_t mine = Btl_GetPositionBuffer(objects, 0, object->player_no);
  const int32_t theirs = Btl_GetPositionBuffer(objects, 0, enemy->player_no);
  if (mine != theirs) side = mine < theirs ? 0 : 1;
  return side;
}

}  // namespace

void Chara_SetTimedFlag(CHARA_TIMED_FLAG* flag, int32_t value, int32_t value2, uint8_t kind, int32_t time) {
  if (flag == nullptr) return;
  if ((flag->mode & kTimedKeepWhileRunning) != 0 && flag->time > 0) return;
  flag->value = value;
  flag->value2 = value2;
  flag->mode = kind;
  flag->time = time == -1 && (kind & kTimedEndAny) != 0 ? kTimedUntilEvent : time;
}

void Chara_StepTimedFlags(CHARA_DATA* object) {
  if (object == nullptr) return;
  // Most objects run no override at all (a full effect pool is 2,000 of
  // them): one branch-free look at the times spares them the walk.
  if (AnyTimeSet(object)) {
    ForEachTimedFlag(object, [](uint8_t& kind, int32_t& time, auto clear) {
      if (!CountsDown(kind, time)) return;
      if (--time == 0) clear();
    });
  }
  AtkCatch_Tick(&object->atk_catch);
}

void Chara_ClearTimersByMask(CHARA_DATA* object, uint32_t kinds) {
  if (object == nullptr) return;
  const uint8_t mask = static_cast<uint8_t>(kinds);
  if ((object->counter_hit_flag.mode & mask) != 0) object->counter_hit = 0;
  ForEachTimedFlag(object, [mask](uint8_t& kind, int32_t&, auto clear) {
    if ((kind & mask) != 0) clear();
  });
  if ((object->atk_catch.mode & mask) != 0) AtkCatch_CloseWindow(&object->atk_catch);
  if ((mask & kTimedEndMoveChange) != 0) object->grv_limit = 0;
}

uint8_t Chara_StepHitStopState(CHARA_DATA* object) {
  object->hit_stop_state = kHitStopNormal;
  if (object->hit_stop > 0) {
    object->hit_stop_state = kHitStopFrozen;
    if (object->hit_shake > 0) {
      --object->hit_shake;
      object->hit_stop_state = kHitStopShaking;
    } else if (object->hit_shake < 0) {
      ++object->hit_shake;
    } else {
      if (object->hit_stop == 1) object->hit_stop_state = kHitStopNormal;
      --object->hit_stop;
    }
  }
  if (object->hit_stop == 0) {
    object->grv_limit2 = 0;
    object->hit_shake = 0;
  }
  return object->hit_stop_state;
}

void Chara_StepHitStop(BtlObjectsState& objects, CHARA_DATA* object) {
  if (object == nullptr) return;
  Chara_StepHitStopState(object);
  if (object->cmd_short_delay != 0 && --object->cmd_short_delay == 0) object->cmd_long_delay = 0;
  // Most objects have no invincibility running: nothing to count down.
  if ((object->muteki_dage | object->muteki_nage | object->muteki_dageX | object->muteki_nageX) != 0 &&
      !HeldByStop(objects, object)) {
    for (uint8_t* b : {&object->muteki_dage, &object->muteki_nage, &object->muteki_dageX, &object->muteki_nageX}) {
      if (*b != 0 && *b != 255) --*b;
    }
  }
  if (object->vguard_time != 0) --object->vguard_time;
  if (object->object_no == 0 && ObjectKindIn(objects, object) == 1) {
    PcAfterImage_Record(&static_cast<PLAYER_DATA*>(object)->after_image);
  }
}

FacingSearchRun::FacingSearchRun(BtlObjectsState& objects) : run_(objects.FacingRun) {
  run_.active = true;
  run_.scanned = 0;
  run_.at.clear();
}

FacingSearchRun::~FacingSearchRun() { run_.active = false; }

FacingOpponentsFixed::FacingOpponentsFixed(BtlObjectsState& objects) : run_(objects.FacingRun) {
  run_.fixed = true;
  run_.opponents_found = false;
}

FacingOpponentsFixed::~FacingOpponentsFixed() {
  run_.fixed = false;
  run_.opponents_found = false;
}

int32_t Chara_UpdateFacing(BtlObjectsState& objects, CHARA_DATA* object) {
  if (object == nullptr) return 0;
  int32_t pending = 0;
  if (const CHARA_DATA* enemy = NearestOpponent(objects, object)) {
    const int64_t ex = static_cast<int64_t>(enemy->ofs_x) + enemy->pos_x;
    const int64_t x = static_cast<int64_t>(object->ofs_x) + object->pos_x;
    uint8_t side = object->muki;
    if (ex < x) {
      side = 1;
    } else if (ex > x) {
      side = 0;
    } else {
      side = TieBreakSide(objects, object, enemy, side);
    }
    if (side != object->muki) {
      object->muki_req = static_cast<uint8_t>(object->muki == 0 ? 1 : 0);
      pending = 1;
    } else if (object->muki_req != side) {
      object->muki_req = side;
    }
    object->last_stick = side;
  }
  if (object->turn_wait < kTurnWaitCap) ++object->turn_wait;
  return pending;
}

int32_t Chara_SetFacingNow(BtlObjectsState& objects, CHARA_DATA* object, int32_t dir) {
  if (object == nullptr) return 1;
  const uint8_t now = dir < 0 ? static_cast<uint8_t>(object->muki == 0 ? 1 : 0) : static_cast<uint8_t>(dir != 0 ? 1 : 0);
  const bool changed = now != object->muki;
  object->muki_req = object->muki = now;
  if (changed) {
    Input_MirrorRecord(objects, object->input_a);
    Input_MirrorRecord(objects, object->input_b);
    object->turn_wait = 0;
  }
  return 1;
}

// ---- the attack-catch window ----

int32_t AtkCatch_Tick(CHARA_ATK_CATCH* s) {
  if (s == nullptr) return 0;
  constexpr uint8_t kEndsByEvent = 0x67;
  if (s->time > 0 && !(s->time > 9998 && (s->mode & kEndsByEvent) != 0)) {
    if (--s->time == 0) AtkCatch_CloseWindow(s);
  }
  return s->time;
}

void AtkCatch_CloseWindow(CHARA_ATK_CATCH* s) {
  s->kind = 0;
  s->words[1] = 0;
  s->mode = 0;
  s->time = 0;
}

// ---- the fighters' position order ----

int32_t Btl_GetPositionBuffer(BtlObjectsState& objects, int32_t row, int32_t player_no) {
  if (row != 0 || player_no < 0 || player_no >= 12) return 0;
  return objects.position_order[player_no];
}

}  // namespace battle
