// The effect table's object family (spawning an effect object, setting and
// erasing object flags) and the object handle `CCharaData` of the core table
// that CreateObject answers with.
#include "battle/chara_data.h"
#include "battle/effect_object.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle_script/table_records.h"

namespace battle_script {

using BtlSqCoreFunc::CCharaData;

namespace {

// A pattern given by number is taken as it is; a name is looked up in the
// character's pattern data (datatype 0) or the shared effect data's
// (datatype 1, none loaded yet); anything else is -1.
int32_t GetPatternNum(const ScriptTable& args, const char* key, int32_t datatype, const CHARA_DATA* c) {
  const Sqrat::Object pat = GetSlotObject(args, key);
  switch (pat.GetType()) {
    case OT_INTEGER:
      return GetObjectInt(pat);
    case OT_STRING:
      if (datatype != 0 || c == nullptr) return -1;
      return c->FindPatternIndex(GetSlotString(args, key, ""), -1);
    default:
      return -1;
  }
}

CCharaData CreateObject(ScriptTable args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return CCharaData{};
  const int32_t datatype = GetSlotInt(args, "datatype", 0);
  int32_t pattern = -1, frame = -1;
  if (!GetSlotObject(args, "start_pat").IsNull()) {
    pattern = GetPatternNum(args, "start_pat", datatype, c);
    if (pattern < 0) return CCharaData{};
    frame = GetSlotInt(args, "start_frame", -1);
  }
  PlEffectSpawnRequest req;
  req.owner = c;
  req.x = GetSlotInt(args, "x", 0);
  req.y = GetSlotInt(args, "y", 0);
  req.data_kind = datatype;
  req.flags = static_cast<uint8_t>(GetSlotInt(args, "flags", 0));
  req.move = GetSlotString(args, "mvname", "");
  req.value = GetSlotInt(args, "id", 0);
  PL_EFFECT* object = PlEffect_SpawnFromRequest(req);
  if (object == nullptr) return CCharaData{};
  if (pattern != -1 || frame != -1) {
    if (pattern >= 0) object->anim.pattern = pattern;
    object->anim.frame = frame >= 0 ? frame : 0;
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

const ScriptFunction kEffectObjectFunctions[] = {
    Fn("CreateObject", &CreateObject),
    Fn("SetObjectFlags", &SetObjectFlags),
    Fn("EraseObjectFlags", &EraseObjectFlags),
};

void BindCharaData(Sqrat::Table& table) {
  RecordClass<CCharaData>(table, "CCharaData")
      .Var("IsDone", &CCharaData::IsDone)
      .Func("isdone", &CCharaData::isdone)
      .Func("isPlayer", &CCharaData::isPlayer)
      .Func("push", &CCharaData::push)
      .Func("pop", &CCharaData::pop);
}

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
};

}  // namespace

extern const BindingFamily kEffectObjectFamily{
    .table = "BMvEff", .functions = kEffectObjectFunctions, .constants = kObjFlagConstants, .constant_alias = "BMvConst"};
extern const BindingFamily kCharaDataClassFamily{.table = "BMvCore", .bind_classes = &BindCharaData};

}  // namespace battle_script

namespace BtlSqCoreFunc {

int32_t CCharaData::isPlayer() const { return IsDone != 0 && data != nullptr && data->object_no == 0 ? 1 : 0; }

int32_t CCharaData::push() const {
  if (IsDone == 0 || data == nullptr) return 0;
  g_BtlStatusStack.Push(BtlStatusEntry{data, 0});
  return 1;
}

int32_t CCharaData::pop() const {
  // An empty stack is never popped below empty.
  if (g_BtlStatusStack.Size() > 0) g_BtlStatusStack.Pop();
  return 1;
}

}  // namespace BtlSqCoreFunc
