/*
 * Exposes the part-animation classes to Squirrel scripts. RegisterScriptPAni binds the classes
 * into one table and the constants into another. Methods with plain argument types are bound
 * directly, while the handlers above it read the Squirrel stack themselves where text conversion,
 * optional arguments or null handling is needed. A handler fetches its receiver, converts the
 * arguments, calls the C++ object and returns how many values it pushed.
 */
#include "scene/pani_script.h"

#include <string>

#include "scene/part_anime_manager.h"
#include "squirrel/bind/sqrat.h"

namespace scene {

using namespace squirrel;

namespace {

// Squirrel places the receiver at stack index 1, so the script's own arguments start at 2. The
// result can be null.
template <class C>
C* Self(HSQUIRRELVM v) {
  C* self = nullptr;
  Sqrat::GetInstance<C>(v, 1, &self);
  return self;
}

// A "CDat" argument: anything but an instance of that class arrives as null.
CPaniData* DataArg(HSQUIRRELVM v, SQInteger idx) {
  CPaniData* data = nullptr;
  if (sq_gettype(v, idx) != OT_INSTANCE || !Sqrat::GetInstance<CPaniData>(v, idx, &data)) return nullptr;
  return data;
}

// A string argument takes the text form of whatever was passed.
std::string TextArg(HSQUIRRELVM v, SQInteger idx) {
  // The top counts the receiver too: a call with one argument has top 2, so asking for index 3
  // yields an empty string.
  if (sq_gettop(v) < idx) return std::string();
  // sq_tostring pushes its result, hence the read at -1 and the single pop that restores the
  // stack. The text is copied before the pop because the pointer belongs to the Squirrel string,
  // which may be released afterwards.
  sq_tostring(v, idx);
  const SQChar* s = "";
  sq_getstring(v, -1, &s);
  std::string out = s ? s : "";
  sq_pop(v, 1);
  return out;
}

SQInteger DatLoad(HSQUIRRELVM v) {
  CPaniData* d = Self<CPaniData>(v);
  const std::string path = TextArg(v, 2);
  // A missing receiver and a failed load both give the script 0.
  sq_pushinteger(v, d && d->Load(path.c_str()) ? 1 : 0);
  return 1;
}

SQInteger AnimeSetCDat(HSQUIRRELVM v) {
  if (CPaniData_Anime* a = Self<CPaniData_Anime>(v)) a->SetCDat(DataArg(v, 2));
  return 0;
}

SQInteger AnimeIsNull(HSQUIRRELVM v) {
  CPaniData_Anime* a = Self<CPaniData_Anime>(v);
  sq_pushinteger(v, a == nullptr || a->IsNull() ? 1 : 0);
  return 1;
}

// Pushes by pointer, so the script instance refers to the same animation the C++ side uses, not to
// a copy.
void PushAnime(HSQUIRRELVM v, CPaniData_Anime* a) { Sqrat::Var<CPaniData_Anime*>::Push(v, a); }

SQInteger ManagerAdd(HSQUIRRELVM v) {
  CPaniData_AnimeManager* m = Self<CPaniData_AnimeManager>(v);
  // Returning 0 means no value was pushed, which the script sees as null.
  if (m == nullptr) return 0;
  const std::string name = TextArg(v, 3);
  PushAnime(v, m->Add(DataArg(v, 2), name.c_str()));
  return 1;
}

SQInteger ManagerGetCAnime(HSQUIRRELVM v) {
  const std::string name = TextArg(v, 2);
  PushAnime(v, GetCAnime(Self<CPaniData_AnimeManager>(v), name.c_str()));
  return 1;
}

// The operation is a template argument, so each one becomes a plain function that can be bound
// without captured state. The script receives 1 whether or not a manager was found.
template <void (CPaniData_AnimeManager::*Op)()>
SQInteger ManagerOpOne(HSQUIRRELVM v) {
  if (CPaniData_AnimeManager* m = Self<CPaniData_AnimeManager>(v)) (m->*Op)();
  sq_pushinteger(v, 1);
  return 1;
}

SQInteger ManagerFinalize(HSQUIRRELVM v) {
  if (CPaniData_AnimeManager* m = Self<CPaniData_AnimeManager>(v)) m->Finalize();
  return 0;
}

// Frame and label methods take the text form of their first argument.
template <void (CPaniData_Anime::*Op)(const char*)>
SQInteger AnimeText(HSQUIRRELVM v) {
  if (CPaniData_Anime* a = Self<CPaniData_Anime>(v)) (a->*Op)(TextArg(v, 2).c_str());
  return 0;
}

SQInteger AnimeAddFrame(HSQUIRRELVM v) {
  CPaniData_Anime* a = Self<CPaniData_Anime>(v);
  SQFloat seconds = 0;
  // Integers are converted as well; an argument that is not a number leaves seconds at 0.
  sq_getfloat(v, 3, &seconds);
  SQInteger kind = 0;
  // The kind is optional because AddFrame and AddFrameEx share this handler: a call with cell and
  // seconds has top 3 and keeps kind 0, while a third argument makes the top 4.
  if (sq_gettop(v) >= 4) sq_getinteger(v, 4, &kind);
  if (a) a->AddFrameEx(TextArg(v, 2).c_str(), static_cast<float>(seconds), static_cast<int32_t>(kind));
  return 0;
}

// Script arguments are label, flag and value. When played, the flag compares value with the
// animation's mode: with the greater flag and value 3, the jump is taken in mode 2 but not in mode
// 3.
SQInteger AnimeAddModeTagJump(HSQUIRRELVM v) {
  CPaniData_Anime* a = Self<CPaniData_Anime>(v);
  SQInteger flag = 0, value = 0;
  sq_getinteger(v, 3, &flag);
  sq_getinteger(v, 4, &value);
  if (a) a->AddModeTagJump(TextArg(v, 2).c_str(), static_cast<int32_t>(flag), static_cast<int32_t>(value));
  return 0;
}


}  // namespace


void RegisterScriptPAni(HSQUIRRELVM vm) {
  Sqrat::Table table(vm);
  Sqrat::Class<CPaniData> dat(vm);
  dat.SquirrelFunc("Load", &DatLoad).Func("SetPosition", &CPaniData::SetPosition);
  table.Bind("CDat", dat);

  Sqrat::Class<CPaniData_Anime> anime(vm);
  // Both frame names lead to one handler, so a change to AnimeAddFrame affects both.
  anime.SquirrelFunc("SetCDat", &AnimeSetCDat)
      .SquirrelFunc("AddFrame", &AnimeAddFrame)
      .SquirrelFunc("AddFrameEx", &AnimeAddFrame)
      .Func("AddJump", &CPaniData_Anime::AddJump)
      .Func("AddModeJump", &CPaniData_Anime::AddModeJump)
      .SquirrelFunc("AddTagJump", &AnimeText<&CPaniData_Anime::AddTagJump>)
      .SquirrelFunc("AddModeTagJump", &AnimeAddModeTagJump)
      .SquirrelFunc("AddTag", &AnimeText<&CPaniData_Anime::AddTag>)
      .Func("AddSe", &CPaniData_Anime::AddSe)
      .Func("AddModeTag", &CPaniData_Anime::AddModeTag)
      .Func("SetPrio", &CPaniData_Anime::SetPrio)
      .Func("SetMode", &CPaniData_Anime::SetMode)
      .Func("GetMode", &CPaniData_Anime::GetMode)
      .Func("AddMode", &CPaniData_Anime::AddMode)
      .SquirrelFunc("IsNull", &AnimeIsNull)
      .Func("SetView", &CPaniData_Anime::SetView)
      .Func("GetView", &CPaniData_Anime::GetView)
      .Func("ClearFrame", &CPaniData_Anime::ClearFrame)
      .Func("SetStartWait", &CPaniData_Anime::SetStartWait);
  table.Bind("CAnime", anime);

  Sqrat::Class<CPaniData_AnimeManager> manager(vm);
  manager.SquirrelFunc("Add", &ManagerAdd)
      .SquirrelFunc("Render", &ManagerOpOne<&CPaniData_AnimeManager::Render>)
      .SquirrelFunc("Update", &ManagerOpOne<&CPaniData_AnimeManager::Update>)
      .SquirrelFunc("Reset", &ManagerOpOne<&CPaniData_AnimeManager::Reset>)
      .SquirrelFunc("Finalize", &ManagerFinalize)
      .Func("SetMode", &CPaniData_AnimeManager::SetMode)
      .SquirrelFunc("GetCAnime", &ManagerGetCAnime);
  table.Bind("CAniManager", manager);

  Sqrat::RootTable(vm).Bind("tPAni", table);

  // Squirrel resolves constants while compiling, so this has to run before scripts that use these
  // bare names are compiled.
  Sqrat::ConstTable consts(vm);
  consts.Const("_PAniFlag_JpEqual", SQInteger{kPaniJpEqual})
      .Const("_PAniFlag_JpGrater", SQInteger{kPaniJpGreater})
      .Const("_PAniFlag_JpLess", SQInteger{kPaniJpLess})
      .Const("_PAniFrame_IpNormal", SQInteger{kPaniIpNormal})
      .Const("_PAniFrame_IpAccel", SQInteger{kPaniIpAccel})
      .Const("_PAniFrame_IpDecel", SQInteger{kPaniIpDecel})
      .Const("_PAniFrame_IpAccelEx", SQInteger{kPaniIpAccelEx})
      .Const("_PAniFrame_IpDecelEx", SQInteger{kPaniIpDecelEx})
      .Const("_PAniFrame_IpAtoD", SQInteger{kPaniIpAtoD})
      .Const("_PAniFrame_IpDtoA", SQInteger{kPaniIpDtoA})
      .Const("_PAniFrame_IpNone", SQInteger{kPaniIpNone});
  // Also makes the constant table reachable at run time through the root table.
  Sqrat::RootTable(vm).Bind("tPAniConst", consts);
}

}  // namespace scene
