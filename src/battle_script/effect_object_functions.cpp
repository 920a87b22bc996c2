// The effect table's object family (spawning an effect object, setting and
// erasing object flags, existence, the render-order filter, pattern lookups
// and palettes) and the object handle `CCharaData` of the core table that
// CreateObject answers with.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_neighbours.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/effect_object.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle_script/table_records.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

using BtlSqCoreFunc::CCharaData;

namespace {

// The index of the named pattern in the shared effect data; -1 when that
// data is not loaded or has no such pattern.
int32_t SharedEffectPatternIndex(const std::string& name) {
  const CCharaDataSet* shared = PlEffect_GetSharedEffectData();
  const Mrv6DataList* list = shared != nullptr ? shared->set.list : nullptr;
  if (list == nullptr || name.empty()) return -1;
  for (size_t i = 0; i < list->patterns.size(); ++i) {
    // The list may have null entries. They are skipped but still counted, so the answer is the
    // position in the list itself. The first match wins.
    if (list->patterns[i] != nullptr && list->patterns[i]->name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

// A pattern given by number is taken as it is; a name is looked up in the
// character's pattern data (datatype 0) or the shared effect data's
// (datatype 1); anything else is -1.
int32_t GetPatternNum(const Sqrat::Object& args, const char* key, int32_t datatype, const CHARA_DATA* c) {
  const Sqrat::Object pat = GetSlotObject(args, key);
  switch (pat.GetType()) {
    case OT_INTEGER:
      // The number is not checked against any data, and a negative one passes through;
      // CreateObject refuses it afterwards.
      return GetObjectInt(pat);
    case OT_STRING:
      // Names resolve for datatypes 0 and 1 only. With datatype 2 a pattern must be given by
      // number, since a name answers -1.
      if (datatype == 0 && c != nullptr) return c->FindPatternIndex(GetSlotString(args, key, ""), -1);
      if (datatype == 1) return SharedEffectPatternIndex(GetSlotString(args, key, ""));
      return -1;
    default:
      return -1;
  }
}

// Spawns an effect object owned by the current character and, if a start pattern was given, moves
// its animation there before the script sees it. Failure is answered with a default handle rather
// than an error, so scripts have to test the handle.
CCharaData CreateObject(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return CCharaData{};
  const int32_t datatype = GetSlotInt(args, "datatype", 0);
  int32_t pattern = -1, frame = -1;
  // Without `start_pat` both values stay -1: `start_frame` is not even read, and the object keeps
  // the animation the spawn gave it.
  if (!GetSlotObject(args, "start_pat").IsNull()) {
    pattern = GetPatternNum(args, "start_pat", datatype, c);
    // This has to come before the spawn, so that an unknown pattern name leaves no object behind.
    if (pattern < 0) return CCharaData{};
    frame = GetSlotInt(args, "start_frame", -1);
  }
  PlEffectSpawnRequest req;
  req.owner = c;
  req.x = GetSlotInt(args, "x", 0);
  req.y = GetSlotInt(args, "y", 0);
  req.data_kind = datatype;
  // Only the low eight bits reach the request: 0x101 arrives as 0x01.
  req.flags = static_cast<uint8_t>(GetSlotInt(args, "flags", 0));
  req.move = GetSlotString(args, "mvname", "");
  req.value = GetSlotInt(args, "id", 0);
  PL_EFFECT* object = PlEffect_SpawnFromRequest(req);
  if (object == nullptr) return CCharaData{};
  if (pattern != -1 || frame != -1) {
    if (pattern >= 0) object->anim.pattern = pattern;
    // A start pattern without a start frame, or with a negative one, begins at frame 0.
    object->anim.frame = frame >= 0 ? frame : 0;
    // Pending requests are dropped so that they cannot compete with the pattern and frame just
    // written. The object's frame is fetched last, once the animation has entered its new place.
    object->anim.patternRequest = object->anim.frameRequest = -1;
    object->anim.EnterFrame();
    object->frame = object->CurrentFrame();
  }
  return CCharaData{1, object};
}

int32_t SetObjectFlags(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 1;
  PlEffect_SetObjectFlags(c, static_cast<uint32_t>(GetSlotInt(args, "flags", 0)));
  return 1;
}

int32_t EraseObjectFlags(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 1;
  PlEffect_ClearObjectFlags(c, static_cast<uint32_t>(GetSlotInt(args, "flags", 0)));
  return 1;
}

int32_t CheckObjectFlags(ScriptTable args) {
  const CHARA_DATA* c = CurrentChara();
  // The answer is the matching bits themselves, not 0 or 1: asking for 6 when only 4 is set gives
  // 4. Scripts should test for nonzero.
  return c != nullptr ? static_cast<int32_t>(c->object_flags & static_cast<uint32_t>(GetSlotInt(args, "flags", 0))) : 0;
}

// The four bits that scripts may change, matching the `_ObjProcFlag` constants 1, 2, 4 and 8. A
// request for 0x13 sets only 3.
constexpr uint32_t kProcFlagBits = 0xF;
int32_t ObjProcFlags_Set(ScriptTable args) {
  if (CHARA_DATA* c = CurrentChara()) c->proc_flags |= static_cast<uint32_t>(GetSlotInt(args, "flags", 0)) & kProcFlagBits;
  return 1;
}
int32_t ObjProcFlags_Erase(ScriptTable args) {
  // The mask is applied before the complement, so higher bits survive: erasing 0xF5 from 0x1F
  // removes 5 and leaves 0x1A.
  if (CHARA_DATA* c = CurrentChara()) c->proc_flags &= ~(static_cast<uint32_t>(GetSlotInt(args, "flags", 0)) & kProcFlagBits);
  return 1;
}

// Only effect objects have a type (fireball, blade).
int32_t ObjType_Set(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  // Numbers from 240 up count as effect objects here; 239 answers 0 and its type is untouched.
  if (c == nullptr || c->object_no < 240) return 0;
  c->object_type = GetSlotInt(args, "type", 1);
  return 1;
}

// Mode 1 adds the bits, 2 clears them, 3 toggles them, else stores them.
void SetExist(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return;
  const uint32_t level = static_cast<uint32_t>(GetSlotInt(args, "level", 0));
  // With a stored 3 and a level of 2, mode 1 leaves 3, mode 2 gives 1, mode 3 gives 1 and mode 0
  // gives 2. A missing mode stores, so a table with neither slot clears the level to 0.
  switch (GetSlotInt(args, "mode", 0)) {
    case 1: c->exist_level |= level; break;
    case 2: c->exist_level &= ~level; break;
    case 3: c->exist_level ^= level; break;
    default: c->exist_level = level; break;
  }
}

// The render-order filter: objects flagged `_ObjFlags_NoRenderOrder` show,
// while it is on, only on its side (type 1: the character's; type 2: none).
void SetObjectRender(ScriptTable args) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return;
  // Each handled type replaces the whole record, so nothing of an earlier filter remains. A
  // missing type counts as 0 and turns the filter off; an unknown one leaves it as it was.
  switch (GetSlotInt(args, "type", 0)) {
    case 0: BtlState().BtlDrawFocus = BtlDrawFocus{0, -1, -1}; break;
    case 1: BtlState().BtlDrawFocus = BtlDrawFocus{1, c->side, 0}; break;
    case 2: BtlState().BtlDrawFocus = BtlDrawFocus{1, -1, -1}; break;
    default: break;
  }
}

int32_t GetMyObjectCount() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? c->my_object_count : 0;
}

int32_t GetFrameIDNum(int32_t id) {
  const CHARA_DATA* c = CurrentChara();
  // Searches the pattern the character is in now, so the same id can give another frame after a
  // pattern change. GetFrameIDNum_Pat takes the pattern from the script instead.
  return c != nullptr ? Chara_FindFrameId(c, c->anim.pattern, id) : -1;
}
int32_t GetFrameIDNum_Pat(int32_t pattern, int32_t id) {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? Chara_FindFrameId(c, pattern, id) : -1;
}

int32_t GetPatternNumFn(Sqrat::Object args) {
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr || args.GetType() != OT_TABLE) return -1;
  return GetPatternNum(args, "pat", GetSlotInt(args, "datatype", 0), c);
}

// The character, and with `all` every object below it in its child lists
// (the lists form a tree; a list that loops back is walked once).
template <class F>
void ForSelfAndChildren(CHARA_DATA* c, bool all, F&& f) {
  // An explicit stack replaces recursion. The last child pushed is handled first, so a parent A
  // with children B and C is visited as A, C, B.
  std::vector<CHARA_DATA*> todo{c};
  std::vector<CHARA_DATA*> seen;
  while (!todo.empty()) {
    CHARA_DATA* o = todo.back();
    todo.pop_back();
    // Tested when an object is taken off, not when it is pushed, because the same object can be
    // waiting twice. This is also what ends the walk on a loop.
    if (std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
    seen.push_back(o);
    f(o);
    if (!all) break;
    for (CHARA_DATA* child : o->my_objects) {
      if (child != nullptr) todo.push_back(child);
    }
  }
}

void SetPaletteSlot(int32_t slot, int32_t all) {
  // Any nonzero `all` carries the slot down to the objects below the character. Objects added to
  // the lists later are not reached by this call.
  if (CHARA_DATA* c = CurrentChara()) ForSelfAndChildren(c, all != 0, [slot](CHARA_DATA* o) { o->palette_slot = slot; });
}
int32_t GetPaletteSlot() {
  const CHARA_DATA* c = CurrentChara();
  return c != nullptr ? c->palette_slot : 0;
}
void SetOtherPalette(int32_t number, int32_t all) {
  if (CHARA_DATA* c = CurrentChara())
    ForSelfAndChildren(c, all != 0, [number](CHARA_DATA* o) { o->other_palette = number; });
}

// The names on the left are what scripts call. GetPatternNum is bound to GetPatternNumFn, because
// the plain C++ name belongs to the helper that CreateObject shares.
const ScriptFunction kEffectObjectFunctions[] = {
    Fn("CreateObject", &CreateObject),
    Fn("SetObjectFlags", &SetObjectFlags),
    Fn("EraseObjectFlags", &EraseObjectFlags),
    Fn("CheckObjectFlags", &CheckObjectFlags),
    Fn("ObjProcFlags_Set", &ObjProcFlags_Set),
    Fn("ObjProcFlags_Erase", &ObjProcFlags_Erase),
    Fn("ObjType_Set", &ObjType_Set),
    Fn("SetExist", &SetExist),
    Fn("SetObjectRender", &SetObjectRender),
    Fn("GetMyObjectCount", &GetMyObjectCount),
    Fn("GetFrameIDNum", &GetFrameIDNum),
    Fn("GetFrameIDNum_Pat", &GetFrameIDNum_Pat),
    Fn("GetPatternNum", &GetPatternNumFn),
    Fn("SetPaletteSlot", &SetPaletteSlot),
    Fn("GetPaletteSlot", &GetPaletteSlot),
    Fn("SetOtherPalette", &SetOtherPalette),
};

void BindCharaData(Sqrat::Table& table) {
  // Scripts see both `IsDone`, the field, and `isdone`, the method; the names differ only in case.
  // `data` goes through accessors instead of being bound as a plain variable.
  RecordClass<CCharaData>(table, "CCharaData")
      .Var("IsDone", &CCharaData::IsDone)
      .Prop("data", &CCharaData::ScriptData, &CCharaData::SetScriptData)
      .Func("isdone", &CCharaData::isdone)
      .Func("isPlayer", &CCharaData::isPlayer)
      .Func("push", &CCharaData::push)
      .Func("pop", &CCharaData::pop);
}

// Some values must agree with code above: the `_ExistMode_` numbers are the modes SetExist
// switches on, with 0 taking its default case. `_Exist_NoHantei` is the union of the four bits
// before it: 256 + 512 + 1024 + 2048 = 3840.
const ScriptConstant kObjFlagConstants[] = {
    {"_ObjFlags_EraseParentDamage", _ObjFlags_EraseParentDamage},
    {"_ObjFlags_ParentMove", _ObjFlags_ParentMove},
    {"_ObjFlags_FromParentStop", _ObjFlags_FromParentStop},
    {"_ObjFlags_EraseParentPatChange", _ObjFlags_EraseParentPatChange},
    {"_ObjFlags_NoGround", _ObjFlags_NoGround},
    {"_ObjFlags_ParentMuki", _ObjFlags_ParentMuki},
    {"_ObjFlags_MukiXPosMove", _ObjFlags_MukiXPosMove},
    {"_ObjFlags_PatChangeNoLanding", _ObjFlags_PatChangeNoLanding},
    {"_ObjFlags_ToParentHitBack", _ObjFlags_ToParentHitBack},
    {"_ObjFlags_RenderShadow", _ObjFlags_RenderShadow},
    {"_ObjFlags_ToParentHitStatus", _ObjFlags_ToParentHitStatus},
    {"_ObjFlags_ToParentStop", _ObjFlags_ToParentStop},
    {"_ObjFlags_NoRenderOrder", _ObjFlags_NoRenderOrder},
    {"_ObjFlags_NoRenderBlackOut", _ObjFlags_NoRenderBlackOut},
    {"_ObjFlags_MoveTimeStop", _ObjFlags_MoveTimeStop},
    {"_ObjFlags_NoCamera", _ObjFlags_NoCamera},
    {"_ObjFlags_MoveTimeStopAll", _ObjFlags_MoveTimeStopAll},
    {"_ObjFlags_NoRender", _ObjFlags_NoRender},
    {"_ObjFlags_NoRenderOrderPlus", _ObjFlags_NoRenderOrderPlus},
    {"_ObjProcFlags_EraseParentNull", 1},
    {"_ObjProcFlags_EraseChangeParentMv", 2},
    {"_ObjProcFlag_UnEraseDamageEx", 4},
    {"_ObjProcFlag_EraseParentDelete", 8},
    {"_ObjType_FireBall", 2},
    {"_ObjType_Blade", 3},
    {"_Exist_NoCamera", 1},
    {"_Exist_NoWall", 2},
    {"_Exist_NoKasanariHantei", 256},
    {"_Exist_NoKuraiHantei", 512},
    {"_Exist_NoAttackHantei", 1024},
    {"_Exist_NoEtcHantei", 2048},
    {"_Exist_NoHantei", 3840},
    {"_ExistMode_Set", 0},
    {"_ExistMode_Add", 1},
    {"_ExistMode_Erase", 2},
    {"_ExistMode_Reverse", 3},
    {"_DataType_Me", 0},
    {"_DataType_Player", 1},
    {"_DataType_Parent", 2},
};

}  // namespace

extern const BindingFamily kEffectObjectFamily{
    .table = "BMvEff", .functions = kEffectObjectFunctions, .constants = kObjFlagConstants, .constant_alias = "BMvConst"};
// A family of its own, since the handle class goes into BMvCore while the functions above go into
// BMvEff.
extern const BindingFamily kCharaDataClassFamily{.table = "BMvCore", .bind_classes = &BindCharaData};

}  // namespace battle_script

namespace BtlSqCoreFunc {

// The handle must be filled before the object is read; an empty one answers 0, as does an object
// whose number is not 0.
int32_t CCharaData::isPlayer() const { return IsDone != 0 && data != nullptr && data->object_no == 0 ? 1 : 0; }

// Puts the handle's object on the battle status stack. An empty handle pushes nothing and answers
// 0, so a script should pair pop only with a push that answered 1.
int32_t CCharaData::push() const {
  if (IsDone == 0 || data == nullptr) return 0;
  BtlState().BtlStatusStack.Push(BtlStatusEntry{data, 0});
  return 1;
}

// Takes off the top entry without looking at this handle, so pushes and pops must nest. The answer
// is 1 even when the stack was empty.
int32_t CCharaData::pop() const {
  // An empty stack is never popped below empty.
  if (BtlState().BtlStatusStack.Size() > 0) BtlState().BtlStatusStack.Pop();
  return 1;
}

}  // namespace BtlSqCoreFunc
