// The move table's functions a character script moves its character with:
// its pattern and next move, the stick and buttons it reads, and its motion
// vectors and position. So far the ones a fighter needs to stand, walk and
// jump; the rest of each family comes with the systems behind it.
#include <cstdlib>
#include <cstring>
#include <string>

#include "battle/objects/battle_camera.h"
#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_motion.h"
#include "battle/objects/chara_ops.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

// A character the stop list holds reads no input; an effect object that moves
// through stop time is never held here.
constexpr uint32_t kMoveTimeStopFlags = 0x10000000u | 0x00400000u;
bool InputStopped(const CHARA_DATA* c) {
  if (c->object_no != 0 && (c->object_flags & kMoveTimeStopFlags) != 0) return false;
  return Btl_IsObjectStopped(&BtlState().StopTimeList, c->stop_id, false);
}

// A pattern argument: a name looked up in the character's pattern table, or
// an index written as a number; -1 when neither.
int32_t ResolvePatternArg(const CHARA_DATA* c, const char* text) {
  if (text == nullptr || text[0] == '\0') return -1;
  bool digits = true;
  for (const char* p = (text[0] == '-' ? text + 1 : text); *p != '\0'; ++p) digits = digits && *p >= '0' && *p <= '9';
  if (digits && std::strlen(text) < 10 && std::strcmp(text, "-") != 0) return std::atoi(text);
  return c->FindPatternIndex(text, -1);
}

int32_t SetPattern(const char* pattern) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  const int32_t index = ResolvePatternArg(c, pattern);
  // An unknown pattern restarts the current one.
  Chara_SetPattern(c, index >= 0 ? index : c->anim.pattern, 0);
  return 0;
}

// Pattern (-1: the current one) at frame, as a move's first frame.
void SetPatternFrame(CHARA_DATA* c, int32_t pattern, int32_t frame) {
  if (pattern >= 0) c->anim.pattern = pattern;
  c->anim.frame = frame;
  c->anim.patternRequest = -1;
  c->anim.frameRequest = -1;
  c->anim.EnterFrame();
  c->frame = c->CurrentFrame();
}

int32_t SetPattern_Reserve(const char* pattern) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  const int32_t index = ResolvePatternArg(c, pattern);
  if (index >= 0) {
    c->anim.patternRequest = index;
    c->anim.frameRequest = 0;
  }
  return 0;
}

int32_t GetFrameID() {
  const CHARA_DATA* c = CurrentChara();
  const Mrv6Frame* f = c ? c->CurrentFrame() : nullptr;
  return f ? static_cast<int16_t>(f->image.afid) : 0;
}

int32_t GetFrameParam(int32_t i) {
  const CHARA_DATA* c = CurrentChara();
  const Mrv6Frame* f = c ? c->CurrentFrame() : nullptr;
  return f ? Mrv6Frame_ParamByte(f->image.afpa, i) : 0;
}

int32_t JumpFrameID(int32_t id) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  const int32_t index = Chara_FindFrameId(c, -1, id);
  if (index < 0) return -1;
  SetPatternFrame(c, -1, index);
  return c->anim.frame;
}

int32_t JumpFrameID_Reserve(int32_t id) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  const int32_t index = Chara_FindFrameId(c, -1, id);
  if (index >= 0) c->anim.frameRequest = index;
  return index;
}

// Mode 0 goes to the frame, mode 2 moves by it; anything else stays.
int32_t Frame_Proc(int32_t frame, int32_t mode) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  if (mode == 2 && frame != 0) {
    frame += c->anim.frame;
    mode = 0;
  }
  if (mode == 0 && frame >= 0) SetPatternFrame(c, -1, frame);
  return c->anim.frame;
}

// The current frame stops (end action 3) and has shown its length, less n.
int32_t CheckFrameFinalize(int32_t n) {
  constexpr uint8_t kEndStop = 3;
  const CHARA_DATA* c = CurrentChara();
  const Mrv6Frame* f = c ? c->CurrentFrame() : nullptr;
  if (!f || f->image.end_action != kEndStop) return 0;
  return c->anim.duration <= c->anim.elapsed + n ? 1 : 0;
}

int32_t CheckPattern(const char* pattern) {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  return ResolvePatternArg(c, pattern) == c->anim.pattern && c->anim.pattern >= 0 ? 1 : 0;
}

// A fresh request replacing whatever is pending, whatever its priority.
void SetNextMoveTable(const char* name) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return;
  c->next_move.Clear();
  c->next_move.name = name != nullptr ? name : "";
  c->next_move.keep_flag = c->next_move.name == kKeepMoveName ? 1 : 0;
}

uint32_t CurrentInputWord(const CHARA_DATA* c) { return InputRecord_Word(c->input_a, 0); }

int32_t GetStickHold() {
  const CHARA_DATA* c = CurrentChara();
  if (!c || InputStopped(c)) return 0;
  return static_cast<int32_t>(CurrentInputWord(c) >> 24);
}

int32_t GetButtonHold() {
  const CHARA_DATA* c = CurrentChara();
  if (!c || InputStopped(c)) return 0;
  return static_cast<int32_t>(CurrentInputWord(c) & 0xFFFu);
}

int32_t CheckStickHold(int32_t mask) {
  const CHARA_DATA* c = CurrentChara();
  if (!c || InputStopped(c)) return 0;
  const uint32_t dir = CurrentInputWord(c) >> 24;
  const uint32_t b = dir < 10 ? 1u << dir : 0u;
  if (mask == 0) return b == 1u ? 1 : 0;
  return (static_cast<uint32_t>(mask) & b) != 0 ? 1 : 0;
}

constexpr uint32_t kVecAdd = 0x1, kVecNoMuki = 0x2;

constexpr uint32_t kVecNormal = 0x80000000u, kVecBound = 0x40000000u, kVecDiv = 0x20000000u, kVecKeep = 0x10000000u,
                   kVecDivKeep = 0x08000000u;

// The five motion records a flag picks: the move's own (normal), the bound's,
// the divided one (spread over frames), the kept one and the divided kept
// one.
struct VecRecordBit {
  uint32_t bit;
  CHARA_VECTOR_SET CHARA_DATA::*record;
};
constexpr VecRecordBit kVecRecords[] = {{kVecDiv, &CHARA_DATA::vec_c},
                                        {kVecBound, &CHARA_DATA::vec_b},
                                        {kVecKeep, &CHARA_DATA::vec_d},
                                        {kVecDivKeep, &CHARA_DATA::vec_e}};

// The given parts (kSlotAbsent: not given) of a motion vector, written as
// if the character faced right (x speed, x acceleration, y speed, y
// acceleration), into each record the flags name: the named ones, and the
// normal one when none is named or with the normal bit.
// The given values of x, addx, y, addy (each possibly the absent marker)
// into a motion record: added with the "add" flag, else replacing, and a
// replaced x or y speed is also the record's start x or y.
void MergeVectorArgs(CHARA_VECTOR_SET& rec, const int32_t v[4], uint32_t flags) {
  for (int i = 0; i < 4; ++i) {
    if (v[i] == kSlotAbsent) continue;
    rec.words[i] = (flags & kVecAdd) ? rec.words[i] + v[i] : v[i];
    if (!(flags & kVecAdd) && (i == 0 || i == 2)) rec.words[i == 0 ? 4 : 5] = v[i];
  }
}

void ApplyVector(CHARA_DATA* c, int32_t v[4], uint32_t flags) {
  if (!(flags & kVecNoMuki) && c->muki != 0) {
    if (v[0] != kSlotAbsent) v[0] = -v[0];
    if (v[1] != kSlotAbsent) v[1] = -v[1];
  }
  bool named = false;
  for (const VecRecordBit& r : kVecRecords) {
    if ((flags & r.bit) == 0) continue;
    named = true;
    MergeVectorArgs(c->*r.record, v, flags);
  }
  if (!named || (flags & kVecNormal) != 0) MergeVectorArgs(c->vec, v, flags);
}

// A flag word given as a number, as an array of flag names, or as null.
uint32_t VectorFlagWord(const Sqrat::Object& flags) {
  static constexpr struct {
    const char* name;
    uint32_t bit;
  } kNames[] = {{"add", kVecAdd},       {"nomuki", kVecNoMuki},     {"vec_Div", kVecDiv},
                {"vec_Bound", kVecBound}, {"vec_Normal", kVecNormal}, {"vec_Keep", kVecKeep},
                {"vec_DivKeep", kVecDivKeep}};
  if (flags.GetType() == OT_INTEGER) return static_cast<uint32_t>(GetObjectInt(flags));
  if (flags.GetType() != OT_ARRAY) return 0;
  uint32_t word = 0;
  SQ_ObjectArray array(flags);
  for (int32_t i = 0; i < array.GetLength(); ++i) {
    Sqrat::Object e;
    if (!array.GetAt(&e, i) || e.GetType() != OT_STRING) continue;
    const std::string name = GetObjectString(e);
    for (const auto& n : kNames) {
      if (name == n.name) word |= n.bit;
    }
  }
  return word;
}

int32_t SetVector(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  int32_t v[4] = {GetSlotInt(args, "x", kSlotAbsent), GetSlotInt(args, "addx", kSlotAbsent),
                  GetSlotInt(args, "y", kSlotAbsent), GetSlotInt(args, "addy", kSlotAbsent)};
  ApplyVector(c, v, VectorFlagWord(GetSlotObject(args, "flags")));
  return 0;
}

int32_t SetVector_CCharaVector(BtlMvFunc::CCharaVector vector, Sqrat::Object flags) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  int32_t v[4] = {vector.x, vector.addx, vector.y, vector.addy};
  ApplyVector(c, v, VectorFlagWord(flags));
  return 0;
}

// The first record the flags name (in the order divided, bound, kept,
// divided kept), else the normal one; x parts as the character faces
// unless "nomuki".
BtlMvFunc::CCharaVector GetVector(ScriptTable args) {
  BtlMvFunc::CCharaVector out;
  const CHARA_DATA* c = CurrentChara();
  if (!c) return out;
  const uint32_t flags = VectorFlagWord(GetSlotObject(args, "flags")) & ~kVecAdd;
  const CHARA_VECTOR_SET* rec = &c->vec;
  for (const VecRecordBit& r : kVecRecords) {
    if ((flags & r.bit) != 0) {
      rec = &(c->*r.record);
      break;
    }
  }
  out.x = rec->words[0];
  out.addx = rec->words[1];
  out.y = rec->words[2];
  out.addy = rec->words[3];
  if (!(flags & kVecNoMuki) && c->muki != 0) {
    out.x = -out.x;
    out.addx = -out.addx;
  }
  return out;
}

int32_t ClearTriVector(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  Chara_ClearTriVector(c, !GetSlotObject(args, "x").IsNull(), !GetSlotObject(args, "y").IsNull());
  return 0;
}

void SetVector_MaxX(int32_t v) {
  CHARA_DATA* c = CurrentChara();
  if (!c) return;
  c->vector_max_x = static_cast<int16_t>(c->muki != 0 ? -v : v);
}

constexpr uint32_t _Position_CaptureChara = 1, _Position_CaptureShift = 2, _Position_ChangeMuki = 4,
                   _Position_Add = 8, _Position_NoMoveChild = 16;

// The object a character is set against, looked up through its parent.
CHARA_DATA* SetAgainst(CHARA_DATA* c) {
  if (c->parent != nullptr && c->parent->opponent != nullptr) return c->parent->opponent;
  return c->opponent;
}

// The world position (base + relative) of the character, or with flag 1
// (`_Position_CaptureChara`) of the object it is set against; (0, 0)
// when there is none.
BtlMvFunc::CCharaPosition GetPosition(ScriptTable args) {
  BtlMvFunc::CCharaPosition out;
  CHARA_DATA* c = CurrentChara();
  if (c != nullptr && (static_cast<uint32_t>(GetSlotInt(args, "flags", 0)) & _Position_CaptureChara) != 0)
    c = SetAgainst(c);
  if (c == nullptr) return out;
  out.x = c->ofs_x + c->pos_x;
  out.y = c->ofs_y + c->pos_y;
  return out;
}

// The character's place on the 1280 x 720 screen through the display
// camera.
BtlMvFunc::CCharaPosition GetScreenPosition() {
  BtlMvFunc::CCharaPosition out;
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return out;
  BtlCameraPoint p{c->ofs_x + c->pos_x, c->ofs_y + c->pos_y};
  CBtlCamera_Element::WorldToScreen(&BtlState().BtlCamera, &p);
  out.x = p.x;
  out.y = p.y;
  return out;
}

// Back to where the round put the character's side; its world x.
int32_t MoveStartPosition() {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  Chara_MoveToStartPosition(c);
  return c->ofs_x + c->pos_x;
}

// {x, y, flags} or a CCharaPosition: places the character (or, with flag
// 1, the one it is set against), in pixels with flag 2, facing-relative
// with flag 4, added with flag 8; flag 16 leaves the held object where it
// stands in the world.
int32_t SetCharaPosition(Sqrat::Object arg) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 1;
  int32_t v[2] = {kSlotAbsent, kSlotAbsent};
  uint32_t flags = 0;
  if (arg.GetType() == OT_TABLE) {
    v[0] = GetSlotInt(arg, "x", kSlotAbsent);
    v[1] = GetSlotInt(arg, "y", kSlotAbsent);
    flags = static_cast<uint32_t>(GetSlotInt(arg, "flags", 0));
  } else {
    HSQUIRRELVM vm = arg.GetVM();
    BtlMvFunc::CCharaPosition* p = nullptr;
    sq_pushobject(vm, arg.GetObject());
    const bool ok = Sqrat::GetInstance<BtlMvFunc::CCharaPosition>(vm, -1, &p) && p != nullptr;
    sq_pop(vm, 1);
    if (!ok) return 1;
    v[0] = p->x;
    v[1] = p->y;
  }
  CHARA_DATA* target = c;
  if ((flags & _Position_CaptureChara) != 0) {
    target = SetAgainst(c);
    if (target == nullptr) return 0;
  }
  if ((flags & _Position_ChangeMuki) != 0 && target->muki != 0 && v[0] != kSlotAbsent) v[0] = -v[0];
  int32_t* rel[2] = {&target->pos_x, &target->pos_y};
  for (int i = 0; i < 2; ++i) {
    if (v[i] == kSlotAbsent) continue;
    if ((flags & _Position_CaptureShift) != 0) v[i] *= 128;
    *rel[i] = (flags & _Position_Add) != 0 ? *rel[i] + v[i] : v[i];
  }
  if ((flags & _Position_NoMoveChild) != 0) {
    if (CHARA_DATA* held = SetAgainst(target)) {
      int32_t* held_rel[2] = {&held->pos_x, &held->pos_y};
      int32_t* held_base[2] = {&held->ofs_x, &held->ofs_y};
      const int32_t* own_rel[2] = {&c->pos_x, &c->pos_y};
      for (int i = 0; i < 2; ++i) {
        if (v[i] == kSlotAbsent) continue;
        *held_rel[i] += *held_base[i] - *rel[i];
        *held_base[i] = *own_rel[i];
      }
    }
  }
  return 1;
}

int32_t GetDrawAngle() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? c->angle : 0;
}

// Scales in ten-thousandths (10000 the normal size).
void SetDrawScale(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return;
  c->scale_x = static_cast<float>(GetSlotInt(args, "x", 10000)) / 10000.0f;
  c->scale_y = static_cast<float>(GetSlotInt(args, "y", 10000)) / 10000.0f;
}

BtlMvFunc::CCharaPosition GetDrawScale() {
  BtlMvFunc::CCharaPosition out;
  if (const CHARA_DATA* c = CurrentChara()) {
    out.x = static_cast<int32_t>(c->scale_x * 10000.0f);
    out.y = static_cast<int32_t>(c->scale_y * 10000.0f);
  }
  return out;
}

void SetDrawPrio(int32_t kind) {
  CHARA_DATA* c = CurrentChara();
  if (c != nullptr && kind != 0) Chara_SetDrawPriority(kind, c, 0);
}

// The special priority sits above the 148 the normal kinds use.
void SetDrawSpPrio(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return;
  constexpr int32_t kSpPrioBase = 148;
  const int32_t prio = GetSlotInt(args, "prio", 0);
  if (prio != 0) c->sp_prio = static_cast<int16_t>(prio + kSpPrioBase);
  const int32_t def = GetSlotInt(args, "priodef", -1);
  if (def > 0) Chara_SetDrawPriority(def, c, GetSlotInt(args, "prioplus", 0));
}

int32_t SetMrv6LayerMask(ScriptTable args) {
  if (CHARA_DATA* c = CurrentChara()) c->mrv6_layer_mask = static_cast<uint8_t>(GetSlotInt(args, "val", 0));
  return 1;
}

const ScriptFunction kMoveControlFunctions[] = {
    Fn("SetPattern", &SetPattern),
    Fn("CheckPattern", &CheckPattern),
    Fn("SetPattern_Reserve", &SetPattern_Reserve),
    Fn("GetFrameID", &GetFrameID),
    Fn("GetFrameParam", &GetFrameParam),
    Fn("JumpFrameID", &JumpFrameID),
    Fn("JumpFrameID_Reserve", &JumpFrameID_Reserve),
    Fn("Frame_Proc", &Frame_Proc),
    Fn("CheckFrameFinalize", &CheckFrameFinalize),
    Fn("SetNextMoveTable", &SetNextMoveTable),
    Fn("GetStickHold", &GetStickHold),
    Fn("GetButtonHold", &GetButtonHold),
    Fn("CheckStickHold", &CheckStickHold),
    Fn("SetVector", &SetVector),
    Fn("SetVector_CCharaVector", &SetVector_CCharaVector),
    Fn("GetVector", &GetVector),
    Fn("ClearTriVector", &ClearTriVector),
    Fn("SetVector_MaxX", &SetVector_MaxX),
    Fn("GetPosition", &GetPosition),
    Fn("GetScreenPosition", &GetScreenPosition),
    Fn("MoveStartPosition", &MoveStartPosition),
    Fn("SetPosition", &SetCharaPosition),
    Fn("GetAngle", &GetDrawAngle),
    Fn("SetScale", &SetDrawScale),
    Fn("GetScale", &GetDrawScale),
    Fn("SetPrio", &SetDrawPrio),
    Fn("SetSpPrio", &SetDrawSpPrio),
    Fn("SetMrv6LayerMask", &SetMrv6LayerMask),
};

}  // namespace

extern const BindingFamily kMoveControlFamily{.table = "BMvTbl", .functions = kMoveControlFunctions};

}  // namespace battle_script
