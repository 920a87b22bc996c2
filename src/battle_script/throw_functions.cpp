// The effect table's throws: the thrower's move script takes hold of the
// opponent, poses it frame by frame against a box of its own data, may hand
// it over to another object, and lets it go with a knock-back vector.
//
// The held object follows its holder through its joint base (its world
// position is its local position plus the base), so posing writes the
// held object's local position and sets its base to the holder's position.
#include <algorithm>
#include <cstdint>
#include <string>

#include "battle/hits/capture.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/chara_timers.h"
#include "battle/objects/hantei_rect_sel.h"
#include "battle/hits/hit_resolve.h"
#include "battle/std_call.h"
#include "battle/objects/update_list.h"
#include "battle/data/vector_table.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle_script/table_records.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

using BtlSqCoreFunc::CCharaData;

namespace {

constexpr int32_t kThEffectObjectNo = 240;
constexpr uint8_t kThLinkCamera = 0x20;

CHARA_DATA* ThOwnerOrSelf(CHARA_DATA* c) { return c->owner != nullptr ? c->owner : c; }

// What the character holds: through its owner first, else itself.
CHARA_DATA* ThPartner(CHARA_DATA* c) {
  CHARA_DATA* held = ThOwnerOrSelf(c)->capture_chara;
  return held != nullptr ? held : c->capture_chara;
}

int32_t ThWorldX(const CHARA_DATA* c) { return c->pos_x + c->ofs_x; }
int32_t ThWorldY(const CHARA_DATA* c) { return c->pos_y + c->ofs_y; }

bool ThSlotHandle(const Sqrat::Object& args, const char* key, CCharaData* out) {
  if (args.GetType() != OT_TABLE) return false;
  const Sqrat::Object slot = GetSlotObject(args, key);
  if (slot.GetType() != OT_INSTANCE) return false;
  HSQUIRRELVM vm = slot.GetVM();
  CCharaData* p = nullptr;
  sq_pushobject(vm, slot.GetObject());
  const bool ok = Sqrat::GetInstance<CCharaData>(vm, -1, &p) && p != nullptr;
  sq_pop(vm, 1);
  if (ok) *out = *p;
  return ok && out->IsDone != 0 && out->data != nullptr;
}

int32_t CapturePlayer(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  CCharaData target;
  if (c == nullptr || !ThSlotHandle(args, "target", &target)) return 0;
  CHARA_DATA* v = target.data;
  Capture_Start(c, v);
  CHARA_STATUS_REC& rec = v->capture_rec;
  ClearCharaStatusRecord(&rec);
  rec.words[CHARA_STATUS_REC::kPending] = 1;
  rec.words[CHARA_STATUS_REC::kPattern] = -1;
  rec.words[CHARA_STATUS_REC::kGuardMarker] = 0;
  if (v->player != nullptr) Chara_NextCmdUniqueId(v->player);
  v->capture_count = v->wall_count;
  v->wall_count = 0;
  return 1;
}

// A pattern by number as it is, by name in the held object's own data.
int32_t ThPatternOf(const Sqrat::Object& args, const CHARA_DATA* p) {
  const Sqrat::Object pat = GetSlotObject(args, "pattern");
  if (pat.GetType() == OT_INTEGER) return GetObjectInt(pat);
  if (pat.GetType() == OT_STRING) return p->FindPatternIndex(GetObjectString(pat).c_str(), -1);
  return -1;
}

// The first box of [kind, start, count] in the held object's frame,
// unmirrored: its top-left corner. Kinds may be named.
void ThBoxOffset(const Sqrat::Object& args, const CHARA_DATA* p, int32_t* bx, int32_t* by) {
  *bx = *by = 0;
  const Sqrat::Object triple = GetSlotObject(args, "hantei_rect");
  if (triple.GetType() != OT_ARRAY) return;
  SQ_ObjectArray a(triple);
  const int32_t n = a.GetLength();
  int32_t kind = 0, start = 0, count = 1;
  Sqrat::Object e;
  if (n > 0 && a.GetAt(&e, 0)) {
    if (e.GetType() == OT_STRING) {
      const std::string name = GetObjectString(e);
      kind = name == "Kurai" ? 1 : name == "Etc" ? 2 : name == "Attack" ? 3 : 0;
    } else {
      kind = GetObjectInt(e);
    }
  }
  if (n > 1 && a.GetAt(&e, 1)) start = GetObjectInt(e);
  if (n > 2 && a.GetAt(&e, 2)) count = GetObjectInt(e);
  if (kind < 0 || kind > 3) return;
  CHanteiRectSel sel;
  sel.chara = p;
  sel.SetFrame(p->anim.pattern, p->anim.frame);
  sel.SetType(start, count, kind);
  HanteiRect r;
  if (sel.GetRect(0, &r, false) == 0) return;
  *bx = r.x0;
  *by = r.y0;
}

int32_t ThrowParam(Sqrat::Object args) {
  CHARA_DATA* t = CurrentChara();
  CHARA_DATA* p = t != nullptr ? ThPartner(t) : nullptr;
  if (p == nullptr) return 0;
  // Anything but a table poses with every default.
  Sqrat::Object table = args.GetType() == OT_TABLE ? args : Sqrat::Object();
  const bool has = args.GetType() == OT_TABLE;
  const int32_t pattern = has ? ThPatternOf(table, p) : -1;
  int32_t frame = -1;
  const int32_t frame_id = has ? GetSlotInt(table, "frameID", kSlotAbsent) : kSlotAbsent;
  if (frame_id != kSlotAbsent) frame = Chara_FindFrameId(p, pattern >= 0 ? pattern : -1, frame_id);
  if (frame < 0) frame = has ? GetSlotInt(table, "frame", 0) : 0;
  const bool posed = pattern >= 0 || frame >= 0;
  if (posed) Chara_SetPattern(p, pattern >= 0 ? pattern : -1, frame >= 0 ? frame : -1);
  int32_t bx = 0, by = 0;
  if (has) ThBoxOffset(table, p, &bx, &by);
  p->throw_box_x = bx;
  p->throw_box_y = by;
  Chara_SetFacingNow(p, t->muki != 0 ? 0 : 1);
  const int32_t dt = t->muki != 0 ? -1 : 1;
  const int32_t dp = p->muki != 0 ? -1 : 1;
  const int32_t x = has ? GetSlotInt(table, "x", 0) : 0;
  const int32_t y = has ? GetSlotInt(table, "y", 0) : 0;
  if (has && (GetSlotInt(table, "flags", 0) & 1) != 0) {
    // The thrower steps to the held object, never below the ground line;
    // the held object keeps its place in the world.
    t->pos_x = dp * (x + bx) * 128 + ThWorldX(p);
    t->pos_y = std::min((y + by) * 128 + ThWorldY(p), 0);
    p->pos_x += p->ofs_x - t->pos_x;
    p->pos_y += p->ofs_y - t->pos_y;
  } else {
    p->pos_x = (dt * x - dp * bx) * 128;
    p->pos_y = (y - by) * 128;
  }
  p->ofs_x = t->pos_x;
  p->ofs_y = t->pos_y;
  if (posed) UpdateList_AddChara(p, true);
  return 1;
}

int32_t ThrowChara_SetJoint(int32_t join) {
  CHARA_DATA* c = CurrentChara();
  CHARA_DATA* p = c != nullptr ? ThPartner(c) : nullptr;
  if (p == nullptr) return 0;
  if (join >= 0 && p->obj_flag_byte != 0) {
    if (c->capture_flag != 0 && join == 0) {
      p->pos_x += p->ofs_x;
      p->pos_y += p->ofs_y;
      p->ofs_x = p->ofs_y = 0;
    }
    c->capture_flag = join != 0 ? 1 : 0;
  }
  return c->capture_flag;
}

int32_t ThrowChara_SetCamera(int32_t on) {
  CHARA_DATA* c = CurrentChara();
  CHARA_DATA* p = c != nullptr ? ThPartner(c) : nullptr;
  if (p == nullptr) return 0;
  if (p->obj_flag_byte != 0) {
    p->obj_flag_byte = static_cast<uint8_t>(on != 0 ? (p->obj_flag_byte | kThLinkCamera) : (p->obj_flag_byte & ~kThLinkCamera));
  }
  return on;
}

// The held object passes to a new holder and keeps its place in the world.
int32_t ThrowChara_Transfer(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return 0;
  CHARA_DATA* h = nullptr;
  switch (GetSlotInt(args, "datatype", 0)) {
    case 0: h = c; break;
    case 1: h = c->parent != nullptr ? c->parent : c; break;
    // The link target: what the character follows (an effect its link
    // object), not the fighter it fights.
    case 2: h = c->parent; break;
    default: break;
  }
  CCharaData target;
  if (h == nullptr || !ThSlotHandle(args, "target", &target)) return 0;
  CHARA_DATA* v = target.data;
  CHARA_DATA* x = ThPartner(h);
  if (x == nullptr) return 0;
  v->capture_chara = nullptr;
  v->capture_flag = 0;
  ThOwnerOrSelf(h)->capture_chara = x;
  h->capture_chara = x;
  h->capture_flag = 1;
  x->obj_flag_byte = static_cast<uint8_t>(h->object_no < kThEffectObjectNo ? 1 : 2);
  const int32_t hx = ThWorldX(h), hy = ThWorldY(h);
  v->pos_x += v->ofs_x - hx;
  v->pos_y += v->ofs_y - hy;
  v->ofs_x = hx;
  v->ofs_y = hy;
  return 1;
}

// The vector by number, or by its name in the vector table.
int32_t ThVectorOf(const Sqrat::Object& args) {
  const Sqrat::Object type = GetSlotObject(args, "type");
  if (type.GetType() == OT_INTEGER) return GetObjectInt(type);
  if (type.GetType() != OT_STRING || BtlVectorTable() == nullptr || BtlVectorTable()->GetSet() == nullptr) return -1;
  const std::string name = GetObjectString(type);
  for (const BTLVECTORSTATUS& s : BtlVectorTable()->GetSet()->statuses) {
    if (s.name == name) return s.number;
  }
  return -1;
}

int32_t ThrowRelease(Sqrat::Object args) {
  CHARA_DATA* t = CurrentChara();
  CHARA_DATA* p = t != nullptr ? ThPartner(t) : nullptr;
  if (p == nullptr || args.GetType() != OT_TABLE) return 0;
  const int32_t vector = ThVectorOf(args);
  if (vector == -1) return 0;
  ReactionParams record;
  record.vector = vector;
  record.index = 0;
  record.time = GetSlotInt(args, "airrecover", -1);
  record.flags = static_cast<uint32_t>(GetSlotInt(args, "flags", 0));
  Throw_Release(t, p, record, GetSlotInt(args, "poscheck", 1));
  return 1;
}

const ScriptFunction kThrowFunctions[] = {
    Fn("CapturePlayer", &CapturePlayer),
    Fn("ThrowParam", &ThrowParam),
    Fn("ThrowChara_SetJoint", &ThrowChara_SetJoint),
    Fn("ThrowChara_SetCamera", &ThrowChara_SetCamera),
    Fn("ThrowChara_Transfer", &ThrowChara_Transfer),
    Fn("ThrowRelease", &ThrowRelease),
};

const ScriptConstant kThrowConstants[] = {
    {"_ThrowRelease_NoVec", static_cast<int32_t>(kThrowRelease_NoVec)},
    {"_ThrowRelease_ReverseVec", static_cast<int32_t>(kThrowRelease_ReverseVec)},
    {"_ThrowRelease_NoGroundRecover", static_cast<int32_t>(kThrowRelease_NoGroundRecover)},
    {"_ThrowRelease_NoWallRecover", static_cast<int32_t>(kThrowRelease_NoWallRecover)},
    {"_ThrowRelease_NoAttackHit", static_cast<int32_t>(kThrowRelease_NoAttackHit)},
    {"_ThrowRelease_NoBurst", static_cast<int32_t>(kThrowRelease_NoBurst)},
    {"_ThrowRelease_NoVecTimeHosei", static_cast<int32_t>(kThrowRelease_NoVecTimeHosei)},
};

}  // namespace

extern const BindingFamily kThrowFamily{
    .table = "BMvEff", .functions = kThrowFunctions, .constants = kThrowConstants, .constant_alias = "BMvConst"};

}  // namespace battle_script
