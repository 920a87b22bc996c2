// BMvTbl: the character's own script variables (twenty local words, read
// as one row of twenty or two rows of ten), the owner's projectile
// parameters, the timed override slots the moves set (invincibility, super
// armour, the attack catch...) and the drawing angle. Everything lives in
// the character's record and so in the battle state image.
#include <algorithm>
#include <cstdint>

#include "battle/chara_data.h"
#include "battle/chara_timers.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"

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

int32_t GetLP(int32_t i) {
  const int32_t* v = CvLocal(CurrentChara(), i);
  return v != nullptr ? *v : 0;
}
void SetLP(int32_t i, int32_t value) {
  if (int32_t* v = CvLocal(CurrentChara(), i)) *v = value;
}
int32_t AddLP(int32_t i, int32_t value) {
  int32_t* v = CvLocal(CurrentChara(), i);
  if (v == nullptr) return 0;
  *v = static_cast<int32_t>(static_cast<uint32_t>(*v) + static_cast<uint32_t>(value));
  return *v;
}
int32_t GetLPEx(int32_t row, int32_t col) { return GetLP(CvRowCol(row, col)); }
void SetLPEx(int32_t row, int32_t col, int32_t value) { SetLP(CvRowCol(row, col), value); }
int32_t AddLPEx(int32_t row, int32_t col, int32_t value) { return AddLP(CvRowCol(row, col), value); }

CHARA_DATA* CvOwner(CHARA_DATA* c) { return c->parent != nullptr ? c->parent : c; }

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
bool CvTimedSet(CHARA_TIMED_FLAG* s, int32_t value, const ScriptTable& args, int32_t time) {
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
  CvTimedSet(&s, static_cast<uint8_t>(GetSlotInt(args, "val", 0)), args, GetSlotInt(args, "time", 0));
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
  CvTimedSet(&s, static_cast<uint8_t>(GetSlotInt(args, "val", 0)), args, GetSlotInt(args, "time", 0));
  s.value2 = static_cast<int16_t>(GetSlotInt(args, "type", 0));
  return 1;
}

int32_t SetSousaiFlag(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  CvTimedSet(&c->sousai_flag, GetSlotInt(args, "val", 0), args, GetSlotInt(args, "time", 0));
  c->sousai_flag.value2 = 0;
  return 1;
}

int32_t SetNoBoundCorrectFlag(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  const int32_t v = GetSlotInt(args, "val", GetSlotInt(args, "value", 0));
  CvTimedSet(&c->no_bound_correct, v != 0 ? 1 : 0, args, GetSlotInt(args, "time", 0));
  c->no_bound_correct.value2 = 0;
  return 1;
}

int32_t SetAtkGuardFlag(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  CvTimedSet(&c->atk_guard_flag, GetSlotInt(args, "guard", 0), args, GetSlotInt(args, "time", 0));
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
};

}  // namespace

extern const BindingFamily kCharaValueFamily{.table = "BMvTbl", .functions = kCharaValueFunctions};

}  // namespace battle_script
