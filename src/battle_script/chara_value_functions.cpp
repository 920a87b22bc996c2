// BMvTbl: the character's own script variables (twenty local words, read
// as one row of twenty or two rows of ten), its side's 256 script
// variables (kept for the whole battle), the owner's projectile
// parameters, the timed override slots the moves set (invincibility, super
// armour, the attack catch...) and the drawing angle. Everything lives in
// the character's record and so in the battle state image.
#include <algorithm>
#include <cstdint>

#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/chara_timers.h"
#include "battle/objects/hantei_rect_sel.h"
#include "battle/hits/hit_detect.h"
#include "battle/records/side_block.h"
#include "chardata/mrv6_file.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace battle_script {

namespace {

constexpr int32_t kCvLocalWords = 20;
constexpr int32_t kCvRowLength = 10;
constexpr int32_t kCvTobiSlots = 10;
constexpr int32_t kCvAngleTurn = 10000;  // 1.0 of angle_float is half a turn
constexpr int32_t kCvAngleFloatScale = 5000;
constexpr int32_t _Angle_AngleAdd = 1;
constexpr int32_t _Angle_PositionAdd = 2;

// Local word i of the character (rows of ten: a, then b); null outside.
int32_t* CvLocal(CHARA_DATA* c, int32_t i) {
  if (c == nullptr || i < 0 || i >= kCvLocalWords) return nullptr;
  return i < kCvRowLength ? &c->work_list_a[i] : &c->work_list_b[i - kCvRowLength];
}
// Row and column address the same words; a column outside its row none.
int32_t CvRowCol(int32_t row, int32_t col) {
  return row < 0 || col < 0 || col >= kCvRowLength ? -1 : row * kCvRowLength + col;
}

// Get, set and add over one store of script words (the fighter's own or its
// side's): an index the store refuses reads 0 and writes nothing; adding
// wraps as the words' unsigned sum.
template <int32_t* (*Word)(CHARA_DATA*, int32_t)>
int32_t CvGet(int32_t i) {
  const int32_t* v = Word(CurrentChara(), i);
  return v != nullptr ? *v : 0;
}
template <int32_t* (*Word)(CHARA_DATA*, int32_t)>
void CvSet(int32_t i, int32_t value) {
  if (int32_t* v = Word(CurrentChara(), i)) *v = value;
}
template <int32_t* (*Word)(CHARA_DATA*, int32_t)>
int32_t CvAdd(int32_t i, int32_t value) {
  int32_t* v = Word(CurrentChara(), i);
  if (v == nullptr) return 0;
  *v = static_cast<int32_t>(static_cast<uint32_t>(*v) + static_cast<uint32_t>(value));
  return *v;
}

int32_t GetLP(int32_t i) { return CvGet<&CvLocal>(i); }
void SetLP(int32_t i, int32_t value) { CvSet<&CvLocal>(i, value); }
int32_t AddLP(int32_t i, int32_t value) { return CvAdd<&CvLocal>(i, value); }
int32_t GetLPEx(int32_t row, int32_t col) { return GetLP(CvRowCol(row, col)); }
void SetLPEx(int32_t row, int32_t col, int32_t value) { SetLP(CvRowCol(row, col), value); }
int32_t AddLPEx(int32_t row, int32_t col, int32_t value) { return AddLP(CvRowCol(row, col), value); }

CHARA_DATA* CvOwner(CHARA_DATA* c) { return c->parent != nullptr ? c->parent : c; }

// Side word i of the owner's side (an effect object writes its parent's
// side); null outside the 256 words or without a side.
int32_t* CvSideWord(CHARA_DATA* c, int32_t i) {
  if (c == nullptr || i < 0 || i >= BtlSideVars::kValues) return nullptr;
  const uint8_t side = CvOwner(c)->side;
  return side < 2 ? &BtlState().BtlSideVars[side].values[i] : nullptr;
}

int32_t GetSP(int32_t i) { return CvGet<&CvSideWord>(i); }
void SetSP(int32_t i, int32_t value) { CvSet<&CvSideWord>(i, value); }
int32_t AddSP(int32_t i, int32_t value) { return CvAdd<&CvSideWord>(i, value); }

// The owner's ten projectile parameters (signed bytes).
int32_t TobiParam_Func(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  const int32_t slot = GetSlotInt(args, "slot", -1);
  if (slot < 0 || slot >= kCvTobiSlots) return -1;
  uint8_t& b = CvOwner(c)->fireball_limit[slot];
  const int8_t val = static_cast<int8_t>(GetSlotInt(args, "val", 0));
  int32_t result = 1;
  switch (GetSlotInt(args, "type", 0)) {
    case 0: b = static_cast<uint8_t>(val); break;
    case 1: result = static_cast<int8_t>(b); break;
    case 2: b = static_cast<uint8_t>(static_cast<int8_t>(b) + val); break;
    case 3: b = 0; return 1;
    default: break;
  }
  if (static_cast<int8_t>(b) < 0) b = 0;
  return result;
}

int32_t TobiParamEndFlag_Func(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  const int32_t type = GetSlotInt(args, "type", 0);
  if (type == 1) return c->tobi_end;
  if (type != 0 && type != 3) return 1;
  const int32_t slot = GetSlotInt(args, "slot", -1);
  if (slot < 0 || slot >= kCvTobiSlots) return -1;
  c->tobi_end = type == 3 ? 0 : static_cast<uint16_t>(static_cast<int8_t>(GetSlotInt(args, "val", 0)));
  return 1;
}

// The set rule of a timed override slot: a running slot that asked to be
// kept stays; otherwise time (-1 with a clear bit: until the event), value
// and flag byte are stored.
bool TimedOverrideSet(CHARA_TIMED_FLAG* s, int32_t value, const ScriptTable& args, int32_t time) {
  const uint8_t flag = static_cast<uint8_t>(GetSlotShort(args, "flag", 0));
  if ((flag & kTimedKeepWhileRunning) != 0 && s->time > 0) return false;
  s->time = time == -1 && (flag & kTimedEndAny) != 0 ? kTimedUntilEvent : time;
  s->value = value;
  s->mode = flag;
  return true;
}

// The rows whose value is one byte under "val" and whose auxiliary value is
// then 0.
template <CHARA_TIMED_FLAG CHARA_DATA::*Slot>
int32_t CvSetByteFlag(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  CHARA_TIMED_FLAG& s = c->*Slot;
  TimedOverrideSet(&s, static_cast<uint8_t>(GetSlotInt(args, "val", 0)), args, GetSlotInt(args, "time", 0));
  s.value2 = 0;
  return 1;
}

// The versus rates: the low byte of "val", and "type" (0 replaces, 1
// scales) as the auxiliary value.
template <CHARA_TIMED_FLAG CHARA_DATA::*Slot>
int32_t CvSetVsValue(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  CHARA_TIMED_FLAG& s = c->*Slot;
  TimedOverrideSet(&s, static_cast<uint8_t>(GetSlotInt(args, "val", 0)), args, GetSlotInt(args, "time", 0));
  s.value2 = static_cast<int16_t>(GetSlotInt(args, "type", 0));
  return 1;
}

int32_t SetSousaiFlag(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  TimedOverrideSet(&c->sousai_flag, GetSlotInt(args, "val", 0), args, GetSlotInt(args, "time", 0));
  c->sousai_flag.value2 = 0;
  return 1;
}

int32_t SetNoBoundCorrectFlag(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  const int32_t v = GetSlotInt(args, "val", GetSlotInt(args, "value", 0));
  TimedOverrideSet(&c->no_bound_correct, v != 0 ? 1 : 0, args, GetSlotInt(args, "time", 0));
  c->no_bound_correct.value2 = 0;
  return 1;
}

int32_t SetAtkGuardFlag(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  TimedOverrideSet(&c->atk_guard_flag, GetSlotInt(args, "guard", 0), args, GetSlotInt(args, "time", 0));
  return 1;
}

// The attack catch: the box, its time (cut to 16 bits before the -1 test),
// and the catch and success flags, stored every time.
int32_t SetAtkCatchFlag(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  CHARA_ATK_CATCH& a = c->atk_catch;
  const uint8_t flag = static_cast<uint8_t>(GetSlotShort(args, "flag", 0));
  const int32_t time = static_cast<int16_t>(GetSlotInt(args, "time", 0));
  if (!((flag & kTimedKeepWhileRunning) != 0 && a.time > 0)) {
    a.time = time == -1 && (flag & kTimedEndAny) != 0 ? kTimedUntilEvent : time;
    a.kind = static_cast<int16_t>(GetSlotInt(args, "hantei", 0));
    a.mode = flag;
  }
  a.value = static_cast<uint32_t>(GetSlotInt(args, "catch_flags", 0));
  a.words[0] = GetSlotInt(args, "success_flags", 0);
  return 1;
}

// The rows that stop at once when a running slot asked to be kept, and
// leave the auxiliary value alone.
template <CHARA_TIMED_FLAG CHARA_DATA::*Slot>
int32_t CvSetKept(ScriptTable args, int32_t value) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  TimedOverrideSet(&(c->*Slot), value, args, GetSlotInt(args, "time", 0));
  return 1;
}

int32_t SetCounterHitFlag(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  TimedOverrideSet(&c->counter_hit_flag, static_cast<uint8_t>(GetSlotInt(args, "val", 0)), args, GetSlotInt(args, "time", 0));
  c->counter_hit_flag.value2 = 0;
  Chara_UpdateCounterHitFlag(c);
  return 1;
}

int32_t SetChipDamStatus(ScriptTable args) {
  const uint32_t type = static_cast<uint32_t>(GetSlotInt(args, "type", 0));
  const uint32_t value = static_cast<uint32_t>(GetSlotInt(args, "value", 0));
  return CvSetKept<&CHARA_DATA::chip_dam_status>(args, static_cast<int32_t>((value & 0xFFFFu) | (type << 24)));
}
int32_t SetAsFlag(ScriptTable args) { return CvSetKept<&CHARA_DATA::as_flags>(args, GetSlotInt(args, "as_flags", 0)); }
int32_t SetAsPosStatusFlag(ScriptTable args) {
  return CvSetKept<&CHARA_DATA::as_pos_status>(args, static_cast<uint8_t>(GetSlotInt(args, "pos", 0)));
}
// Normal and special cancel kinds, one byte each (255: the frame's own).
int32_t SetAsStatusFlag(ScriptTable args) {
  const uint32_t normal = static_cast<uint32_t>(GetSlotInt(args, "normal", 255)) & 0xFFu;
  const uint32_t special = static_cast<uint32_t>(GetSlotInt(args, "special", 255));
  return CvSetKept<&CHARA_DATA::as_status>(args, static_cast<uint16_t>((special << 8) | normal));
}

// The first moveable slot; the second is cleared.
int32_t SetMoveableFlag(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  TimedOverrideSet(&c->moveable, static_cast<uint8_t>(GetSlotInt(args, "move", -1)), args, GetSlotInt(args, "time", 0));
  c->moveable_ex.Clear();
  return 1;
}

// The first moveable slot for timeA frames, and the second for timeA +
// timeB frames (1 when the first says "not moveable").
int32_t SetMoveableFlagEx(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  const int32_t move = GetSlotInt(args, "move", -1);
  const int32_t a = GetSlotInt(args, "timeA", 0);
  const int32_t b = GetSlotInt(args, "timeB", 0);
  TimedOverrideSet(&c->moveable, static_cast<uint8_t>(move), args, a);
  const uint8_t flag = static_cast<uint8_t>(GetSlotShort(args, "flag", 0));
  CHARA_TIMED_FLAG& ex = c->moveable_ex;
  if ((flag & kTimedKeepWhileRunning) != 0 && ex.IsActive()) return 1;
  const int32_t time = static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
  ex.value = move == 0 ? 1 : 0;
  ex.mode = flag;
  ex.time = time == -1 && (flag & kTimedEndAny) != 0 ? kTimedUntilEvent : time;
  return 1;
}

CHARA_TIMED_FLAG* CvHitCheckSlot(CHARA_DATA* c, int32_t slot) {
  if (c == nullptr) return nullptr;
  return slot == 0 ? &c->hit_check_flag : slot == 1 ? &c->hit_check_flag2 : nullptr;
}

// Slot `type` (0 or 1): `addval` joins the running value, else `val`.
int32_t SetHitCheckFlag(ScriptTable args) {
  CHARA_TIMED_FLAG* s = CvHitCheckSlot(CurrentChara(), GetSlotInt(args, "type", 0));
  if (s == nullptr) return 0;
  const int32_t add = GetSlotInt(args, "addval", 0);
  const int32_t value = add != 0 ? (add | (s->IsActive() ? s->value : 0)) : GetSlotInt(args, "val", 0);
  TimedOverrideSet(s, value, args, GetSlotInt(args, "time", 0));
  return 1;
}

int32_t GetHitCheckFlag(int32_t slot) {
  const CHARA_TIMED_FLAG* s = CvHitCheckSlot(CurrentChara(), slot);
  return s != nullptr && s->IsActive() ? s->value : 0;
}

int32_t AddHitCheckFlag(int32_t slot, int32_t bits) {
  CHARA_TIMED_FLAG* s = CvHitCheckSlot(CurrentChara(), slot);
  if (s == nullptr) return 0;
  if (bits > 0) s->value |= bits;
  return s->IsActive() ? s->value : 0;
}

// Bits leave a running slot unless it asked to be kept.
int32_t EraseHitCheckFlag(int32_t slot, int32_t bits) {
  CHARA_TIMED_FLAG* s = CvHitCheckSlot(CurrentChara(), slot);
  if (s == nullptr || !s->IsActive() || s->value == 0) return 0;
  if ((s->mode & kTimedKeepWhileRunning) == 0) s->value &= ~bits;
  return s->value;
}

int32_t GetHitCheckMvFlag() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? c->hit_check_mv_flag : 0;
}

int32_t GetInvDefFlag(int32_t kind) {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? static_cast<int32_t>(Chara_GetInvincibleDefenseFlag(c, kind)) : 0;
}
int32_t GetInvAtkFlag(int32_t kind) {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? static_cast<int32_t>(Chara_GetInvincibleAttackFlag(c, kind)) : 0;
}

int32_t GetCounterHitFlag() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr && c->counter_hit != 0 ? 1 : 0;
}

int32_t GetDrawAlpha(Sqrat::Object) {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr && c->draw_alpha.IsActive() ? c->draw_alpha.value & 0xFF : 0;
}

// The frame's attack guard flags with the running override's.
int32_t GetAtkGuardFlag() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  const int32_t frame = c->frame != nullptr && c->frame->attack != nullptr ? c->frame->attack->atgd : 0;
  return frame | (c->atk_guard_flag.IsActive() ? c->atk_guard_flag.value : 0);
}

int32_t GetAtkCatchHanteiPos(Sqrat::Object) {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr && c->atk_catch.time > 0 ? c->atk_catch.kind : 0;
}
int32_t GetAtkCatchIsDone(Sqrat::Object) {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr && c->atk_catch.time > 0 && c->atk_catch.kind >= 0 ? 1 : 0;
}
int32_t IsExistAtkCatchRect(Sqrat::Object) {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? Chara_GetAtkCatchRect(c->atk_catch, c, nullptr) : 0;
}

// Mode 2 adds to the running hit stop.
void SetHitStop(int32_t frames, int32_t mode) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return;
  if (mode == 2) frames += c->hit_stop;
  Chara_SetHitStop(c, frames, false);
}

// An object that hands its stops to its parent reads the parent's.
int32_t GetHitStop() {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  constexpr uint32_t kToParentStop = 0x80000;  // `_ObjFlags_ToParentStop`
  if (c->object_no >= 240 && (c->object_flags & kToParentStop) != 0 && c->parent != nullptr) return c->parent->hit_stop;
  return c->hit_stop;
}

void ClearHitStatus() {
  if (CHARA_DATA* c = CurrentChara()) c->hit_status = 0;
}

// The recovery the character was sent into: its kind and the direction
// held, the pair the recovery move starts with.
CPcRecoverStatus GetRecoverStatus() {
  CPcRecoverStatus out;
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return out;
  int32_t pair[2] = {0, 0};
  c->GetStartPos(pair);
  out.Type = pair[0];
  out.Stick = pair[1];
  return out;
}

int32_t CheckRecoverCommandTiming() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr && c->recover_timing != 0 ? 1 : 0;
}

// The status's versus value of the quarter of life the owner stands in:
// flag 0 the attack table, else the defence table.
int32_t GetVsValue_HP(int32_t flag) {
  CHARA_DATA* c = CurrentChara();
  const CHARA_STATUS* s = c != nullptr ? c->GetStatus() : nullptr;
  if (s == nullptr) return 0;
  const int32_t quarter = std::max(CharaStatus_GetLifeTotal(s), 0) / 4;
  const CHARA_DATA* owner = CvOwner(c);
  const int32_t band = quarter == 0 ? 0 : std::clamp(owner->hp / quarter, 0, 3);
  return flag != 0 ? s->vs_def_val_hp[band] : s->vs_atk_val_hp[band];
}

int32_t GetSuperArmorFlag() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr && c->super_armor.IsActive() ? c->super_armor.value : 0;
}

int32_t GetNoHoseiHitFlag() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr && c->no_hosei_hit_flag.IsActive() ? c->no_hosei_hit_flag.value : 0;
}

// The drawing angle (0 to 9999, a whole turn) and the rotation centre.
int32_t SetAngle(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  const int32_t flags = GetSlotInt(args, "flags", 0);
  int64_t angle = c->angle;
  const Sqrat::Object whole = GetSlotObject(args, "angle");
  const Sqrat::Object fraction = GetSlotObject(args, "angle_float");
  bool given = true;
  int64_t value = 0;
  if (!whole.IsNull()) {
    value = GetObjectInt(whole);
  } else if (!fraction.IsNull()) {
    value = static_cast<int64_t>(GetSlotFloat(args, "angle_float", 0.0f) * static_cast<float>(kCvAngleFloatScale));
  } else {
    given = false;
  }
  if (given) angle = (flags & _Angle_AngleAdd) != 0 ? angle + value : value;
  const bool add_position = (flags & _Angle_PositionAdd) != 0;
  if (const Sqrat::Object cx = GetSlotObject(args, "cx"); !cx.IsNull())
    c->rot_cx = add_position ? c->rot_cx + GetObjectInt(cx) : GetObjectInt(cx);
  if (const Sqrat::Object cy = GetSlotObject(args, "cy"); !cy.IsNull())
    c->rot_cy = add_position ? c->rot_cy + GetObjectInt(cy) : GetObjectInt(cy);
  // Any number of turns comes back into one.
  angle %= kCvAngleTurn;
  if (angle < 0) angle += kCvAngleTurn;
  c->angle = static_cast<int32_t>(angle);
  return 1;
}

const ScriptFunction kCharaValueFunctions[] = {
    Fn("GetLP", &GetLP),
    Fn("SetLP", &SetLP),
    Fn("AddLP", &AddLP),
    Fn("GetLPEx", &GetLPEx),
    Fn("SetLPEx", &SetLPEx),
    Fn("AddLPEx", &AddLPEx),
    Fn("GetSP", &GetSP),
    Fn("SetSP", &SetSP),
    Fn("AddSP", &AddSP),
    Fn("TobiParam_Func", &TobiParam_Func),
    Fn("TobiParamEndFlag_Func", &TobiParamEndFlag_Func),
    Fn("SetInvDefFlag", &CvSetByteFlag<&CHARA_DATA::inv_def_flag>),
    Fn("SetInvAtkFlag", &CvSetByteFlag<&CHARA_DATA::inv_atk_flag>),
    Fn("SetSuperArmorFlag", &CvSetByteFlag<&CHARA_DATA::super_armor>),
    Fn("SetVirtualGuardFlag", &CvSetByteFlag<&CHARA_DATA::virtual_guard>),
    Fn("SetKasanariValue", &CvSetByteFlag<&CHARA_DATA::kasanari_value>),
    Fn("SetDrawAlpha", &CvSetByteFlag<&CHARA_DATA::draw_alpha>),
    Fn("SetCaptureHitFlag", &CvSetByteFlag<&CHARA_DATA::capture_hit_flag>),
    Fn("SetAliveFlag", &CvSetByteFlag<&CHARA_DATA::alive_flag>),
    Fn("SetPartnerFlag", &CvSetByteFlag<&CHARA_DATA::partner_flag>),
    Fn("SetNoHoseiFlag", &CvSetByteFlag<&CHARA_DATA::no_hosei_flag>),
    Fn("SetNoHoseiHitFlag", &CvSetByteFlag<&CHARA_DATA::no_hosei_hit_flag>),
    Fn("SetNoUkemiTimeLimitFlag", &CvSetByteFlag<&CHARA_DATA::no_ukemi_time_limit>),
    Fn("SetForceUkemiTimeLimitFlag", &CvSetByteFlag<&CHARA_DATA::force_ukemi_time_limit>),
    Fn("SetSousaiFlag", &SetSousaiFlag),
    Fn("SetVsValue", &CvSetVsValue<&CHARA_DATA::vs_value>),
    Fn("SetVsAtkValue", &CvSetVsValue<&CHARA_DATA::vs_atk_value>),
    Fn("SetVsDefValue", &CvSetVsValue<&CHARA_DATA::vs_def_value>),
    Fn("SetNoBoundCorrectFlag", &SetNoBoundCorrectFlag),
    Fn("SetAtkGuardFlag", &SetAtkGuardFlag),
    Fn("SetAtkCatchFlag", &SetAtkCatchFlag),
    Fn("GetSuperArmorFlag", &GetSuperArmorFlag),
    Fn("GetNoHoseiHitFlag", &GetNoHoseiHitFlag),
    Fn("SetAngle", &SetAngle),
    Fn("SetCounterHitFlag", &SetCounterHitFlag),
    Fn("SetChipDamStatus", &SetChipDamStatus),
    Fn("SetAsFlag", &SetAsFlag),
    Fn("SetAsPosStatusFlag", &SetAsPosStatusFlag),
    Fn("SetAsStatusFlag", &SetAsStatusFlag),
    Fn("SetMoveableFlag", &SetMoveableFlag),
    Fn("SetMoveableFlagEx", &SetMoveableFlagEx),
    Fn("SetHitCheckFlag", &SetHitCheckFlag),
    Fn("GetHitCheckFlag", &GetHitCheckFlag),
    Fn("AddHitCheckFlag", &AddHitCheckFlag),
    Fn("EraseHitCheckFlag", &EraseHitCheckFlag),
    Fn("GetHitCheckMvFlag", &GetHitCheckMvFlag),
    Fn("GetInvDefFlag", &GetInvDefFlag),
    Fn("GetInvAtkFlag", &GetInvAtkFlag),
    Fn("GetCounterHitFlag", &GetCounterHitFlag),
    Fn("GetDrawAlpha", &GetDrawAlpha),
    Fn("GetAtkGuardFlag", &GetAtkGuardFlag),
    Fn("GetAtkCatchHanteiPos", &GetAtkCatchHanteiPos),
    Fn("GetAtkCatchIsDone", &GetAtkCatchIsDone),
    Fn("IsExistAtkCatchRect", &IsExistAtkCatchRect),
    Fn("SetHitStop", &SetHitStop),
    Fn("GetHitStop", &GetHitStop),
    Fn("ClearHitStatus", &ClearHitStatus),
    Fn("CheckRecoverCommandTiming", &CheckRecoverCommandTiming),
    Fn("GetRecoverStatus", &GetRecoverStatus),
    Fn("GetVsValue_HP", &GetVsValue_HP),
};

}  // namespace

extern const BindingFamily kCharaValueFamily{.table = "BMvTbl", .functions = kCharaValueFunctions};

}  // namespace battle_script
