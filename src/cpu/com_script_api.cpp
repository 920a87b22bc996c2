// The script side of the CPU: the BCom table that AI scripts call from their
// check and update functions, the UpdateSt class over the status record, and
// the BMvCoreConst constants.
#include <cstring>
#include <string>

#include "battle_script/script_bindings.h"
#include "cpu/btl_com.h"
#include "tutorial/tutorial_manager.h"
#include "squirrel/bind/sqrat.h"

using namespace squirrel;
using namespace battle;

namespace cpu {

namespace {

// What the getters read when no reader is current.
CComUpdateSt g_default_status = [] {
  CComUpdateSt s;
  s.Clear();
  return s;
}();


// The registry slot that names the reader current in a VM. The registry is
// the VM's own (its threads share it) and out of its scripts' reach: no
// script can put a pointer there.
constexpr const char* kCurrentReaderKey = "BCom current reader";

void SetCurrentReader(HSQUIRRELVM vm, CBtlComDat_Reader* reader) {
  if (vm == nullptr) return;
  const SQInteger top = sq_gettop(vm);
  sq_pushregistrytable(vm);
  sq_pushstring(vm, kCurrentReaderKey, -1);
  sq_pushuserpointer(vm, reader);
  sq_rawset(vm, -3);
  sq_settop(vm, top);
}

CBtlComDat_Reader* Current(HSQUIRRELVM v) { return BtlCom_CurrentReader(v); }

SQInteger ArgError(HSQUIRRELVM v, const char* name) {
  const std::string text = std::string(name) + ": wrong number of arguments (1 expected)";
  return sq_throwerror(v, text.c_str());
}

SQInteger MoveJump(HSQUIRRELVM v) {
  if (sq_gettop(v) != 2) return ArgError(v, "Move_Jump");
  CBtlComDat_Reader* r = Current(v);
  if (r == nullptr) {
    sq_pushinteger(v, 0);
    return 1;
  }
  const SQObjectType t = sq_gettype(v, 2);
  if (t == OT_INTEGER) {
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    r->nextMove = static_cast<int32_t>(i);
  } else if (t == OT_STRING) {
    const SQChar* s = nullptr;
    sq_getstring(v, 2, &s);
    r->nextMove = r->FindMoveByTag(s);
  } else {
    r->nextMove = -1;
  }
  sq_pushinteger(v, 1);
  return 1;
}

SQInteger MoveNext(HSQUIRRELVM v) {
  CBtlComDat_Reader* r = Current(v);
  if (r != nullptr) r->nextMove = r->moveIndex + 1;
  sq_pushinteger(v, r != nullptr ? 1 : 0);
  return 1;
}

SQInteger MoveEnd(HSQUIRRELVM v) {
  if (sq_gettop(v) != 2) return ArgError(v, "Move_End");
  CBtlComDat_Reader* r = Current(v);
  if (r == nullptr) {
    sq_pushinteger(v, 0);
    return 1;
  }
  const SQObjectType t = sq_gettype(v, 2);
  int32_t skill = -1;
  if (t == OT_INTEGER) {
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    skill = i >= 0 && i <= INT32_MAX ? static_cast<int32_t>(i) : -1;
  } else if (t == OT_STRING) {
    const SQChar* s = nullptr;
    sq_getstring(v, 2, &s);
    skill = r->FindSkillByTag(s);
  }
  if (skill >= 0) r->nextSkill = skill;
  else r->skillEnd = 1;
  sq_pushinteger(v, 1);
  return 1;
}

SQInteger GetMoveTag(HSQUIRRELVM v) {
  CBtlComDat_Reader* r = Current(v);
  const CBtlComDat_Skill* s = r != nullptr && r->active != 0 ? r->GetCurrentSkill() : nullptr;
  const char* tag = "";
  if (s != nullptr && r->moveIndex >= 0 && static_cast<size_t>(r->moveIndex) < s->moves.size() &&
      s->moves[static_cast<size_t>(r->moveIndex)] != nullptr)
    tag = s->moves[static_cast<size_t>(r->moveIndex)]->tag.c_str();
  sq_pushstring(v, tag, -1);
  return 1;
}

SQInteger SetReversalID(HSQUIRRELVM v) {
  if (sq_gettop(v) != 2) return ArgError(v, "SetReversalID");
  CBtlComDat_Reader* r = Current(v);
  SQInteger code = 0;
  if (sq_gettype(v, 2) == OT_INTEGER || sq_gettype(v, 2) == OT_FLOAT) sq_getinteger(v, 2, &code);
  if (r == nullptr || r->active == 0) {
    sq_pushinteger(v, 0);
    return 1;
  }
  if (code >= 0) r->reversalCode = static_cast<int32_t>(code);
  sq_pushinteger(v, r->reversalCode);
  return 1;
}

// The step the running lesson is at (0 outside lessons, and outside the AI
// file's own functions).
SQInteger TutorialGetSkillPos(HSQUIRRELVM v) {
  const uint32_t step = Current(v) != nullptr ? tutorial::TutorialManager().GetSkillPos() : 0;
  sq_pushinteger(v, static_cast<SQInteger>(step));
  return 1;
}

SQInteger GetStatus(HSQUIRRELVM v) {
  CBtlComDat_Reader* r = Current(v);
  auto* copy = new CComUpdateSt(r != nullptr ? r->status : g_default_status);
  if (!Sqrat::PushInstance<CComUpdateSt>(v, copy, true)) {
    delete copy;
    sq_pushnull(v);
  }
  return 1;
}

void BindNative(Sqrat::Table& table, const char* name, SQFUNCTION fn) {
  HSQUIRRELVM v = table.GetVM();
  const SQInteger top = sq_gettop(v);
  sq_pushobject(v, table.GetObject());
  sq_pushstring(v, name, -1);
  sq_newclosure(v, fn, 0);
  sq_setnativeclosurename(v, -1, name);
  sq_newslot(v, -3, SQFalse);
  sq_settop(v, top);
}

}  // namespace

CComStatusStack_Auto::CComStatusStack_Auto(HSQUIRRELVM vm, CBtlComDat_Reader* reader)
    : vm_(vm), outer_(BtlCom_CurrentReader(vm)) {
  SetCurrentReader(vm_, reader);
}

CComStatusStack_Auto::~CComStatusStack_Auto() { SetCurrentReader(vm_, outer_); }

CBtlComDat_Reader* BtlCom_CurrentReader(HSQUIRRELVM vm) {
  if (vm == nullptr) return nullptr;
  const SQInteger top = sq_gettop(vm);
  sq_pushregistrytable(vm);
  sq_pushstring(vm, kCurrentReaderKey, -1);
  SQUserPointer reader = nullptr;
  if (SQ_SUCCEEDED(sq_rawget(vm, -2)) && sq_gettype(vm, -1) == OT_USERPOINTER) sq_getuserpointer(vm, -1, &reader);
  sq_settop(vm, top);
  return static_cast<CBtlComDat_Reader*>(reader);
}

int32_t BtlCom_RegisterScriptApi(HSQUIRRELVM vm) {
  if (vm == nullptr) return 0;
  g_default_status.Clear();
  Sqrat::RootTable root(vm);
  // The battle VM's binding already made BCom (so that a script testing for
  // it finds it); its functions join that table.
  const Sqrat::Object existing = root.GetSlot("BCom");
  Sqrat::Table bcom = existing.GetType() == OT_TABLE ? Sqrat::Table(existing) : Sqrat::Table(vm);
  BindNative(bcom, "Move_Jump", &MoveJump);
  BindNative(bcom, "Move_Next", &MoveNext);
  BindNative(bcom, "Move_End", &MoveEnd);
  BindNative(bcom, "GetMoveTag", &GetMoveTag);
  BindNative(bcom, "SetReversalID", &SetReversalID);
  BindNative(bcom, "Tutorial_GetSkillPos", &TutorialGetSkillPos);
  BindNative(bcom, "GetStatus", &GetStatus);
  Sqrat::Class<CComUpdateSt> update(vm);
  update.Func("GetLevel", &CComUpdateSt::GetLevel)
      .Func("GetSkill", &CComUpdateSt::GetSkill)
      .Func("GetMove", &CComUpdateSt::GetMove)
      .Func("GetSkillTime", &CComUpdateSt::GetSkillTime)
      .Func("GetMoveTime", &CComUpdateSt::GetMoveTime)
      .Func("GetELenX", &CComUpdateSt::GetELenX)
      .Func("GetELenY", &CComUpdateSt::GetELenY)
      .Func("GetHPP", &CComUpdateSt::GetHPP)
      .Func("GetEXM", &CComUpdateSt::GetEXM)
      .Func("IsPMoveable", &CComUpdateSt::IsPMoveable)
      .Func("IsPBound", &CComUpdateSt::IsPBound)
      .Func("CheckPosState", &CComUpdateSt::CheckPosState)
      .Func("CheckPosState_Enemy", &CComUpdateSt::CheckPosState_Enemy)
      .Func("CheckPState", &CComUpdateSt::CheckPState)
      .Func("CheckEState", &CComUpdateSt::CheckEState)
      .Func("GetTobiTime", &CComUpdateSt::GetTobiTime)
      .Func("GetComJumpLen", &CComUpdateSt::GetComJumpLen)
      .Func("GetPlayerMuteki", &CComUpdateSt::GetPlayerMuteki);
  bcom.Bind("UpdateSt", update);
  // The root's UpdateSt (an empty table from the battle VM's binding until
  // now) becomes the class as well.
  root.Bind("UpdateSt", update);
  // The constants as the battle VM's binding registers them: into the VM's
  // constant table, bound as BMvCoreConst (a VM of AI files alone gets them
  // from here).
  Sqrat::ConstTable shared(vm);
  for (const battle_script::ScriptConstant& c : battle_script::kBMvCoreConstNames)
    shared.Const(c.name, static_cast<SQInteger>(c.value));
  root.Bind("BMvCoreConst", shared);
  root.Bind("BCom", bcom);
  return 1;
}

}  // namespace cpu
