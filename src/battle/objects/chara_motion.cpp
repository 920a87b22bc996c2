#include "battle/objects/chara_motion.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "battle/objects/battle_camera.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/pair_switch.h"
#include "battle/objects/script_call.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
#include "battle/data/vector_table.h"
#include "battle/objects/objects_state.h"

namespace battle {

using namespace chardata;
using namespace squirrel;
using namespace core;

namespace {

// Word order of a motion record and of a fading record.
enum VecWord { kSpeedX = 0, kAccelX = 1, kSpeedY = 2, kAccelY = 3, kLastX = 4, kLastY = 5 };
enum FadeWord { kValueX = 0, kStepX = 1, kValueY = 2, kStepY = 3, kFadeLastX = 4, kFadeLastY = 5 };

constexpr int32_t kMotionEffectObjectNo = 240;
// The motion word of the horizontal speed.
constexpr int kWallSpeedX = 0;
constexpr uint32_t kPassThroughGround = 0x40;

// Words of the bound state (`guard_rec`) and of the pending bound
// (`capture_rec`).
constexpr int kBoundKindWord = CHARA_STATUS_REC::kBoundKind;
constexpr int kBoundVectorWord = CHARA_STATUS_REC::kBoundNumber;
constexpr int kBoundStepWord = CHARA_STATUS_REC::kVectorCount;
constexpr int kBoundPatternWord = CHARA_STATUS_REC::kPattern;
constexpr int kBoundWallSideWord = CHARA_STATUS_REC::kVectorDirection;
// A wall bounce: the freeze and how far the object is put off the wall.
constexpr int32_t kWallBoundHitStop = 10;
constexpr int32_t kWallBoundPushOff = 64;
// The camera shakes for 16 frames of the bounce's kind of quake.
constexpr int32_t kWallBoundQuakeFrames = 16;
constexpr int32_t kWallBoundQuakeKind = 1;

// The bound's current stage of the knock-back vector table, null without a
// table or stage.
const BTLVECTORSTEP* WallBoundStepOf(const CHARA_STATUS_REC& rec) {
  if (BtlVectorTable() == nullptr) return nullptr;
  return BtlVectorTable()->GetStep(rec.words[CHARA_STATUS_REC::kBoundNumber], rec.words[CHARA_STATUS_REC::kVectorCount]);
}

bool WallStepHas(const BTLVECTORSTEP* step, uint32_t flag) { return step != nullptr && (step->flags & flag) != 0; }

}  // namespace

int32_t Btl_GetWallBoundVector(BtlObjectsState& objects) {
  CSquirrel* host = BattleScript_GetVM();
  HSQUIRRELVM vm = host != nullptr ? host->GetVM() : nullptr;
  if (vm == nullptr) return -1;
  const Sqrat::Object std_table = GetSlotObject(Sqrat::RootTable(vm), "Battle_Std");
  if (std_table.GetType() != OT_TABLE) return -1;
  const Sqrat::Object function = GetSlotObject(std_table, "GetWallBoundVector");
  if (function.GetType() != OT_CLOSURE && function.GetType() != OT_NATIVECLOSURE) return -1;
  ScriptBudgetScope budget(objects, vm);
  const SQInteger top = sq_gettop(vm);
  sq_pushobject(vm, function.GetObject());
  sq_pushobject(vm, std_table.GetObject());
  int32_t result = -1;
  // A failing script is reported by the VM and counts as no vector.
  if (SQ_SUCCEEDED(sq_call(vm, 1, SQTrue, SQTrue))) {
    SQInteger i = 0;
    SQFloat f = 0;
    if (SQ_SUCCEEDED(sq_getinteger(vm, -1, &i))) {
      result = static_cast<int32_t>(i);
    } else if (SQ_SUCCEEDED(sq_getfloat(vm, -1, &f))) {
      result = static_cast<int32_t>(f);
    }
  }
  sq_settop(vm, top);
  return result;
}

namespace {

bool IsMotionEffectObject(const CHARA_DATA* object) { return object->object_no >= kMotionEffectObjectNo; }

void Accelerate(CHARA_VECTOR_SET* v) {
  v->words[kSpeedX] += v->words[kAccelX];
  v->words[kLastX] = v->words[kSpeedX];
  v->words[kSpeedY] += v->words[kAccelY];
  v->words[kLastY] = v->words[kSpeedY];
}

// A fading value moves by its step and stops once it reaches or crosses
// zero from the side it started on.
void Fade(int32_t* value, int32_t* step, int32_t* last) {
  if (*step == 0) return;
  const int32_t old = *value;
  const int32_t now = old + *step;
  const bool crossed = old > 0 ? now <= 0 : old < 0 ? now >= 0 : now >= 0;
  if (crossed) {
    *value = *step = *last = 0;
  } else {
    *value = *last = now;
  }
}

void FadeRecord(CHARA_VECTOR_SET* v) {
  Fade(&v->words[kValueX], &v->words[kStepX], &v->words[kFadeLastX]);
  Fade(&v->words[kValueY], &v->words[kStepY], &v->words[kFadeLastY]);
}

void LimitSpeedX(CHARA_DATA* object) {
  const int32_t limit = object->vector_max_x;
  if (limit == 0) return;
  int32_t& v = object->vec.words[kSpeedX];
  const int32_t a = object->vec.words[kAccelX];
  const bool faces_right = object->muki == 0;
  if (limit == 1 || limit == -1) {
    // A limit of one unit stops the motion rather than creeping on.
    if ((v < limit && !(a > 0 || (a == 0 && faces_right))) || (v > limit && !(a < 0 || (a == 0 && !faces_right))))
      v = 0;
    return;
  }
  if (v < limit && !(a > 0 || (a == 0 && faces_right))) v = limit;
  if (v > limit && !(a < 0 || (a == 0 && !faces_right))) v = limit;
}

// Oscillation record words.
enum OscWord { kAmplitude = 0, kPhase = 1, kPeriod = 2, kDelta = 3 };

// One oscillation step: the phase moves on (wrapping at the period) and the
// delta is the change of amplitude x sin over the step. A period below 2 has
// no half period to divide by: it yields no movement rather than a division
// by zero.
void StepOscillation(CHARA_BOUND_REC* r) {
  const int32_t period = r->words[kPeriod];
  const int32_t old_phase = r->words[kPhase];
  int32_t phase = old_phase + 1;
  if (phase >= period) phase = 0;
  r->words[kPhase] = phase;
  if (period < 2) {
    r->words[kDelta] = 0;
    return;
  }
  const float w = 3.14159265f / static_cast<float>(period / 2);
  const float amp = static_cast<float>(r->words[kAmplitude]);
  const float now = amp * std::sin(static_cast<float>(phase) * w);
  const float before = amp * std::sin(static_cast<float>(old_phase) * w);
  r->words[kDelta] = static_cast<int32_t>(now) - static_cast<int32_t>(before);
}

bool Oscillates(const CHARA_BOUND_REC& r) { return r.active == 1 && r.words[kPeriod] != 0 && r.words[kAmplitude] != 0; }

int32_t OscillationSpeed(const CHARA_BOUND_REC& r) { return Oscillates(r) ? r.words[kDelta] * 128 : 0; }

bool CountsForSpread(const BtlObjectsState& objects, const CHARA_DATA* object) {
  if (object->object_no != 0 || ObjectKindIn(objects, object) != 1) return false;
  const auto* fighter = static_cast<const PLAYER_DATA*>(object);
  return (fighter->player_flags & kPairStandbyBit) == 0 && object->obj_flag_byte == 0 && (object->exist_level & 0x01) == 0;
}

// The walk over the fighters for an object that counts for the spread.
[[gnu::noinline]] void KeepFighterWithinSpread(const BtlObjectsState& objects, CHARA_DATA* object) {
  bool any = false;
  int32_t left = 0, right = 0;
  // Only fighters count: the effect objects (a full pool is 2,000 of them)
  // are passed by their address without being read.
  const BtlUpdateList& list = objects.BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    const BtlUpdateEntry& e = list.entries[i];
    if (EffectSlotIn(objects, e.object) || !EntryIsLiveIn(objects, e) || !CountsForSpread(objects, e.object)) continue;
    const int32_t x = e.object->ofs_x + e.object->pos_x;
    left = any ? std::min(left, x) : x;
    right = any ? std::max(right, x) : x;
    any = true;
  }
  if (!any || right - left <= kFighterSpreadLimit) return;
  const int32_t x = object->ofs_x + object->pos_x;
  if (x == left) object->pos_x = right - kFighterSpreadLimit - object->ofs_x;
  if (object->ofs_x + object->pos_x == right) object->pos_x = left + kFighterSpreadLimit - object->ofs_x;
}

// Only a fighter's body counts: any other object (a full pool moves 2,000
// effect objects a step) is passed by its own test in line.
void KeepWithinSpread(const BtlObjectsState& objects, CHARA_DATA* object) {
  if (CountsForSpread(objects, object)) KeepFighterWithinSpread(objects, object);
}

}  // namespace

void Chara_ApplyMotion(CHARA_DATA* object) {
  if (object == nullptr) return;
  const int32_t c = object->vec.words[kSpeedX] + OscillationSpeed(object->bound_rec_a);
  const int32_t b = object->vec.words[kSpeedY] + OscillationSpeed(object->bound_rec_b);
  object->work_word_1 = object->vec_b.words[kSpeedX];
  int32_t dx = object->vec_c.words[kValueX] + object->vec_b.words[kSpeedX] + c + object->vec_e.words[kValueX];
  int32_t dy = object->vec_b.words[kSpeedY] + b + object->vec_e.words[kValueY] + object->vec_c.words[kValueY];
  const bool passes_ground = IsMotionEffectObject(object) && (object->object_flags & kPassThroughGround) != 0;
  if (object->obj_flag_byte == 0 && !passes_ground && object->pos_y + dy > 0) {
    // The part of the step's x movement made before touching the ground.
    const int32_t h = dy == 0 ? dx
                              : static_cast<int32_t>(static_cast<float>(-object->pos_y) / static_cast<float>(dy) *
                                                     static_cast<float>(dx));
    object->pos_x += h;
    object->pos_y = 0;
    dx = dy = 0;
    object->work_byte_17 = 1;
    object->work_byte_18 = 1;
  }
  object->work_word_2 += dx;
  object->work_word_3 += dy;
  Chara_SyncFollowersAndCapture(object);
  Accelerate(&object->vec);
  Accelerate(&object->vec_b);
  FadeRecord(&object->vec_c);
  FadeRecord(&object->vec_e);
  for (CHARA_BOUND_REC* r : {&object->bound_rec_a, &object->bound_rec_b}) {
    if (r->active == 1) StepOscillation(r);
    else r->words[kDelta] = 0;
  }
  LimitSpeedX(object);
}

void Chara_StartOscillation(CHARA_BOUND_REC* rec, uint8_t active, int32_t amplitude, int32_t period, float start) {
  if (rec == nullptr || active == 0) return;
  rec->active = active;
  rec->words[kAmplitude] = amplitude;
  rec->words[kPeriod] = period;
  rec->words[kPhase] = start == 0.0f ? 0 : static_cast<int32_t>(static_cast<float>(period) * start);
  if (period == 0 || amplitude == 0) return;
  // One step back and one step on: the phase is back where it starts and
  // the delta is the one of the step into it.
  if (--rec->words[kPhase] < 0) rec->words[kPhase] = period - 1;
  StepOscillation(rec);
}

void Chara_SetFrameMotion(CHARA_DATA* object) {
  if (object == nullptr || object->frame == nullptr || object->frame->state == nullptr) return;
  const Mrv6StateBlock& s = *object->frame->state;
  const int32_t forward = object->muki != 0 ? -1 : 1;
  if (s.movement.has_value()) {
    const Mrv6Movement& m = *s.movement;
    const int32_t x_kind = m.flags >> 4, y_kind = m.flags & 0x0F;
    Chara_ClearTriVector(object, x_kind == 1, y_kind == 1);
    CHARA_VECTOR_SET& v = object->vec;
    if (x_kind != 0) {
      v.words[kSpeedX] += forward * m.values[0];
      v.words[kLastX] = v.words[kSpeedX];
      v.words[kAccelX] += forward * m.values[2];
      object->vector_max_x = static_cast<int16_t>(forward * s.asmx);
    }
    if (y_kind != 0) {
      v.words[kSpeedY] += m.values[1];
      v.words[kLastY] = v.words[kSpeedY];
      v.words[kAccelY] += m.values[3];
    }
  }
  if (s.extra.has_value()) {
    const Mrv6StateExtra& e = *s.extra;
    const auto active = static_cast<uint8_t>(e.kind >> 4);
    Chara_StartOscillation(&object->bound_rec_a, active, forward * e.values[0], e.values[1], e.floats[0]);
    Chara_StartOscillation(&object->bound_rec_b, active, e.values[2], e.values[3], e.floats[1]);
  }
}

int32_t Chara_ApplyMovement(BtlObjectsState& objects, CHARA_DATA* object, int32_t mode) {
  if (object == nullptr) return 0;
  if (mode == 1 && object->work_word_2 == 0 && object->work_word_3 == 0) return 0;
  object->pos_x += object->work_word_2;
  object->pos_y += object->work_word_3;
  KeepWithinSpread(objects, object);
  object->work_word_2 = object->work_word_3 = 0;
  Chara_SyncFollowersAndCapture(object);
  if (mode == 1) return 0;
  Chara_CheckWallBound(objects, object);
  // Only a fighter is kept on screen: an effect object is passed by its
  // slot without the call.
  if (!EffectSlotIn(objects, object)) Chara_ClampToScreen(objects, object, 0);
  return 1;
}

void UpdateList_ApplyMovement(BtlObjectsState& objects, int32_t mode) {
  // The list of moved objects keeps its buffer from step to step (the
  // effect pool moves 2,000 objects a step).
  BtlObjectsState& s = objects;
  std::vector<CHARA_DATA*> moved = std::move(s.MovedScratch);
  moved.clear();
  BtlUpdateList& list = s.BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    BtlUpdateEntry& e = list.entries[i];
    // The second pass moves only the entries that joined during the step:
    // the others are passed by their flag before their object is read.
    if (mode == 1 && (e.flags & kUpdateEntryNew) == 0) continue;
    if (!EntryIsLiveIn(s, e)) continue;
    if (mode == 1) e.flags = static_cast<uint8_t>(e.flags & ~kUpdateEntryNew);
    Chara_ApplyMovement(s, e.object, 0);
    moved.push_back(e.object);
  }
  if (mode == 0) {
    // Mode 1 moves only an object whose first application left movement
    // pending (few do): the others are passed without the call.
    for (CHARA_DATA* object : moved) {
      if (object->work_word_2 != 0 || object->work_word_3 != 0) Chara_ApplyMovement(s, object, 1);
    }
  }
  s.MovedScratch = std::move(moved);
}

void Chara_ClampToScreen(BtlObjectsState& objects, CHARA_DATA* object, int32_t correct) {
  if (object == nullptr || ObjectKindIn(objects, object) != 1) return;
  if (object->obj_flag_byte != 0 || (object->exist_level & 0x02) != 0) return;
  if ((static_cast<const PLAYER_DATA*>(object)->player_flags & kPairStandbyBit) != 0) return;  // a standby partner
  const CBtlCamera_Element& view = objects.BtlCamera.display;
  const float zoom = view.zoom > 0.0f ? view.zoom : 1.0f;
  const int32_t half = std::min(static_cast<int32_t>(163840.0f / zoom), 89600);
  const int32_t stage_half = objects.BtlCamera.stage_width / 2 * 128;
  const int32_t left = std::max(-stage_half, view.x - half);
  const int32_t right = std::min(stage_half, view.x + half);
  if (object->pos_x < left) {
    if (correct != 0) object->work_word_2 += object->pos_x - left;
    object->pos_x = left;
  } else if (object->pos_x > right) {
    if (correct != 0) object->work_word_2 += object->pos_x - right;
    object->pos_x = right;
  } else {
    return;
  }
  Chara_PushAttackerFromCorner(objects, object);
  Chara_SyncFollowers(object);
}

void Chara_PushAttackerFromCorner(BtlObjectsState& objects, CHARA_DATA* object) {
  if (object == nullptr || object->work_word_1 == 0 || BtlVectorTable() == nullptr) return;
  const int32_t* bound = object->guard_rec.words;
  if (bound[kBoundKindWord] == 0) return;
  const BTLVECTORSTEP* step = BtlVectorTable()->GetStep(bound[kBoundVectorWord], bound[kBoundStepWord]);
  if (step == nullptr || bound[CHARA_STATUS_REC::kCountNow] >= step->return_time) return;
  CHARA_DATA* attacker = object->last_damage_chara;
  if (attacker == nullptr || attacker->IsExist() == 0) return;
  // An effect's push goes to the fighter that owns it, and only for an
  // effect that hands its knock-back to its parent.
  CHARA_DATA* pushed = attacker;
  if (attacker->object_no >= 240) {
    if ((attacker->object_flags & 0x80000u) == 0) return;
    if (attacker->parent != nullptr) pushed = attacker->parent;
  }
  if (pushed->object_no != 0 || pushed->GetObjectKind() != 1) return;
  BtlRect view;
  CBtlCamera_Element::GetViewRangeX(&objects.BtlCamera, &view);
  const int32_t m = attacker->ofs_x + attacker->pos_x;
  if (m <= view.left || m >= view.right) return;
  // The defender's knock-back speed, no farther than the view's edge: a
  // push that would carry the attacker past an edge is cut to end on it.
  int64_t k = object->work_word_1;
  if (m - k > view.right) {
    k = int64_t{m} - view.right;
  } else if (m - k < view.left) {
    k = int64_t{m} - view.left;
  }
  const int64_t rate = BtlVectorTable()->GetStepReturnValue(bound[kBoundVectorWord], bound[kBoundStepWord]);
  pushed->work_word_2 += static_cast<int32_t>(k * rate / -100);
}

void Chara_ClearTriVector(CHARA_DATA* object, bool clear_x, bool clear_y) {
  if (object == nullptr) return;
  if (clear_x) {
    object->vec.words[kSpeedX] = object->vec.words[kAccelX] = object->vec.words[kLastX] = 0;
    object->bound_rec_a = CHARA_BOUND_REC{};
    object->vector_max_x = 0;
    object->vec_c.words[kValueX] = object->vec_c.words[kStepX] = object->vec_c.words[kFadeLastX] = 0;
  }
  if (clear_y) {
    object->vec.words[kSpeedY] = object->vec.words[kAccelY] = object->vec.words[kLastY] = 0;
    object->bound_rec_b = CHARA_BOUND_REC{};
    object->vec_c.words[kValueY] = object->vec_c.words[kStepY] = object->vec_c.words[kFadeLastY] = 0;
  }
}

void Chara_SetPositionPx(CHARA_DATA* object, int32_t x, int32_t y) {
  if (object == nullptr) return;
  object->pos_x = x * 128;
  object->pos_y = y * 128;
}

bool Chara_Landed(const CHARA_DATA* object) { return object != nullptr && object->work_byte_17 != 0; }

int32_t Chara_GetBoundWallSide(BtlObjectsState& objects, const CHARA_DATA* object) {
  if (object == nullptr || object->object_no >= kMotionEffectObjectNo || !Chara_IsInBound(object)) return 0;
  if (object->obj_flag_byte != 0 || (object->exist_level & 0x02) != 0) return 0;
  if (object->hit_stop > 0 || object->work_byte_17 != 0) return 0;
  const BTLVECTORSTEP* step = WallBoundStepOf(object->guard_rec);
  if (!WallStepHas(step, kVecFlag_BoundWall)) return 0;
  const int32_t x = object->ofs_x + object->pos_x;
  const int32_t speed = object->vec_b.words[kWallSpeedX];
  // The right wall wins when both hold.
  const auto against = [x, speed](int32_t left, int32_t right) {
    int32_t e = 0;
    if (speed <= 0 && x <= left) e = 1;
    if (speed >= 0 && x >= right) e = -1;
    return e;
  };
  if (WallStepHas(step, kVecFlag_BoundWallStageSide)) {
    const int32_t half = objects.BtlCamera.stage_width / 2 * 128;
    return against(-half, half);
  }
  // The shown view's edges, then where the camera is heading.
  BtlRect range;
  CBtlCamera_Element::GetBaseViewRangeX(&objects.BtlCamera, &range);
  const int32_t e = against(range.left, range.right);
  if (e != 0) return e;
  CBtlCamera_Element::GetViewRangeX(&objects.BtlCamera, &range);
  return against(range.left, range.right);
}

void Chara_CheckWallBoundInBound(BtlObjectsState& objects, CHARA_DATA* object) {
  const int32_t e = Chara_GetBoundWallSide(objects, object);
  if (e == 0) return;
  const int32_t vector = object->guard_rec.words[kBoundVectorWord];
  if (Chara_ReserveMove(object, "Mv_Bound", 0) == 0) return;
  const BTLVECTORSTATUS* status = BtlVectorTable()->GetStatus(vector);
  int32_t next = status != nullptr ? status->wall_bound : -1;
  if (next == -1) next = Btl_GetWallBoundVector(objects);
  // Without a wall-bound vector the bound move is asked for and nothing
  // more: the move itself decides what a wall means.
  if (next == -1) return;
  CHARA_STATUS_REC& pending = object->capture_rec;
  ClearCharaStatusRecord(&pending);
  const BTLVECTORSTEP* first = BtlVectorTable()->GetStep(next, 0);
  pending.words[kBoundVectorWord] = next;
  pending.words[kBoundStepWord] = 0;
  if (first != nullptr) {
    pending.words[kBoundPatternWord] =
        first->hit_pattern > 0 ? first->hit_pattern : object->FindPatternIndex(first->hit_pattern_name.c_str(), -1);
  }
  pending.words[kBoundWallSideWord] = e == -1 ? 1 : 0;
  pending.words[kBoundKindWord] = first == nullptr ? 0 : first->vector_type != 0 ? 2 : 1;
  if (first == nullptr || (first->flags & kVecFlag_NoBoundMutekiPlus) == 0) ++object->wall_count;
  CBtlCamera_Element::SetQuake(&objects.BtlCamera, kWallBoundQuakeFrames, kWallBoundQuakeKind, 0);
  Chara_SetHitStop(object, kWallBoundHitStop, false);
  // A lead of one lets the bound move start during the freeze.
  object->hit_shake = 1;
  object->pos_x += kWallBoundPushOff * e;
  Chara_SyncFollowers(object);
}

}  // namespace battle
