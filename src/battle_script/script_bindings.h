// Public header of src/battle_script (namespace battle_script).
// How a family of battle script functions is bound: one file holds the
// handlers and one BindingFamily naming them; root_tables.cpp lists every
// family in the order the VM sees them. There is no other way in.
//
//   namespace {
//   int32_t GetKOMode() {
//     CHARA_DATA* c = CurrentChara();
//     if (!c) return 0;                    // neutral answer: no character
//     ...
//   }
//   int32_t StdCall(const ScriptTable& args) { GetSlotInt(args, "type", 0) ... }
//   const ScriptFunction kKoFunctions[] = {
//       Fn("GetKOMode", &GetKOMode),
//       Fn("StdCall", &StdCall),
//   };
//   }  // namespace
//   extern const BindingFamily kKoFamily{"BMvTbl", kKoFunctions};
//
// The library compiles several files as one unit, so a family's file-local
// names (its table above all) carry the family's name.
//
// Handlers are plain functions over the argument kinds the scripts use: int32_t,
// float, const char* (any value as text), ScriptTable (one table read by key),
// and the record classes by value. The dispatcher checks the count and type
// of every argument before the handler runs: a mismatch is a script error that
// names the function ("GetKOMode: wrong number of arguments (0 expected, 1
// given)"), and nothing in the engine changes.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <type_traits>

#include "battle_script/battle_script.h"
#include "core/script_handle.h"
#include "squirrel/bind/sqrat.h"

namespace battle_script {

// One script table argument, read by key with GetSlotInt and friends
// (core/script_handle.h); a null slot reads as missing, and kSlotAbsent
// (-7654321, `_Hantei_Error`) is what a handler passes as the default of a
// value it must tell from every real one.
// It is a view of the argument on the VM's stack, valid for the handler's
// call (its copies too); a handler that keeps the table past its call keeps
// a Sqrat::Object copy, which holds a reference of its own.
struct ScriptTable : Sqrat::Object {
  ScriptTable() = default;
  ScriptTable(const ScriptTable& other) : Sqrat::Object(kViewOf, other) {}
  ScriptTable& operator=(const ScriptTable& other) {
    ViewOf(other);
    return *this;
  }
  ~ScriptTable() override = default;
  void View(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx) { ViewStack(v, idx); }
};

// The record classes (battle_script.h) travel by value.
template <class T>
struct IsScriptRecord : std::false_type {};
#define BATTLE_SCRIPT_RECORD(T) \
  template <>                   \
  struct IsScriptRecord<T> : std::true_type {}
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::CCharaVector);
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::CCharaPosition);
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::CCharaRect);
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::CCharaPoint4);
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::MvStatus);
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::MvHitStatus);
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::MvHitImpactInfo);
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::MvHitEffectInfo);
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::MvInterruptInfo);
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::MvRoundStatus);
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::MvNetworkInfo);
BATTLE_SCRIPT_RECORD(battle::BtlMvFunc::MvStageStatus);
BATTLE_SCRIPT_RECORD(CPcRecoverStatus);

// A bound function: its script name, the dispatcher for its signature and the
// handler's address.
struct ScriptFunction {
  const char* name;
  squirrel::SQFUNCTION dispatcher;
  void (*handler)();
};

template <class R, class... A>
squirrel::SQInteger DispatchHandler(squirrel::HSQUIRRELVM v) {
  void (*raw)() = nullptr;
  const squirrel::SQChar* name = nullptr;
  unsigned char* cache = nullptr;
  squirrel::SQInteger nargs = 0;
  if (!Sqrat::ReadBoundCall(v, &raw, &name, &cache, &nargs))
    return Sqrat::BindError(v, "bound function data missing");
  if (nargs != static_cast<squirrel::SQInteger>(sizeof...(A))) return Sqrat::ArgCountError(v, name, sizeof...(A), nargs);
  auto* fn = reinterpret_cast<R (*)(A...)>(raw);
  return Sqrat::Invoke<R, A...>(v, name, 2, [fn](auto&... a) -> R { return fn(a...); }, cache);
}

template <class R, class... A>
constexpr ScriptFunction Fn(const char* name, R (*handler)(A...)) {
  return ScriptFunction{name, &DispatchHandler<R, A...>, reinterpret_cast<void (*)()>(handler)};
}

struct ScriptConstant {
  const char* name;
  int32_t value;
};

// One family: functions into a root table (created when first named, then
// shared by every later family of that name), classes set up in that table,
// and constants into the VM's one constant table, which is also bound under
// constant_alias in the root table.
struct BindingFamily {
  const char* table = nullptr;
  std::span<const ScriptFunction> functions = {};
  void (*bind_classes)(Sqrat::Table& table) = nullptr;
  std::span<const ScriptConstant> constants = {};
  const char* constant_alias = nullptr;
};

// Sets up a record class with the members the scripts may read and assign;
// a name it does not have raises "Member Variable not found". Families call
// it from their bind_classes.
template <class C>
Sqrat::Class<C> RecordClass(Sqrat::Table& table, const char* name);

// The constants of the two named registrations, in registration order.
extern const std::span<const ScriptConstant> kBMvConstNames;
extern const std::span<const ScriptConstant> kVConstNames;
// The CPU opponent's constants (BMvCoreConst), in registration order.
extern const std::span<const ScriptConstant> kBMvCoreConstNames;

}  // namespace battle_script

// ---- Argument conversions ------------------------------------------------------

namespace Sqrat {

template <>
struct Var<battle_script::ScriptTable> {
  static bool Get(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, battle_script::ScriptTable* out, std::string* err) {
    // One read of the slot for its type and its value.
    squirrel::HSQOBJECT o;
    Object::Clear(o);
    squirrel::sq_getstackobj(v, idx, &o);
    if (o._type != squirrel::OT_TABLE) {
      *err = Expected("table", v, idx);
      return false;
    }
    out->ViewValue(v, o);
    return true;
  }
};

// A record comes in as a copy of the instance's record; it goes out as a new
// instance carrying a copy in its own storage (null when the instance cannot
// be made): one allocation per record handed out, where a separate copy
// took two. A record with text is destroyed in place when its instance dies.
template <class T>
struct Var<T, std::enable_if_t<battle_script::IsScriptRecord<T>::value>> {
  static_assert(alignof(T) <= 8, "an instance's storage is 8-byte aligned");
  static squirrel::SQInteger DestroyInPlace(squirrel::SQUserPointer p, squirrel::SQInteger) {
    static_cast<T*>(p)->~T();
    return 1;
  }
  static bool Get(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, T* out, std::string* err) {
    T* p = nullptr;
    if (!GetInstance<T>(v, idx, &p) || !p) {
      *err = Expected("instance of its record class", v, idx);
      return false;
    }
    *out = *p;
    return true;
  }
  static void Push(squirrel::HSQUIRRELVM v, const T& value) { PushCached(v, value, nullptr); }
  static void PushCached(squirrel::HSQUIRRELVM v, const T& value, unsigned char* cache) {
    squirrel::HSQOBJECT cls;
    constexpr auto kSize = static_cast<squirrel::SQInteger>(sizeof(T));
    if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>) {
      // the instance's bytes written once, from the record
      if (!FindBoundClass<T>(v, cache, &cls) || SQ_FAILED(squirrel::sq_newinstancecopy(v, &cls, &value, kSize)))
        squirrel::sq_pushnull(v);
    } else {
      squirrel::SQUserPointer data = nullptr;
      if (!FindBoundClass<T>(v, cache, &cls) || SQ_FAILED(squirrel::sq_newinstancedata(v, &cls, kSize, &data))) {
        squirrel::sq_pushnull(v);
        return;
      }
      // Until the copy is made the instance holds zeroed bytes and no hook.
      new (data) T(value);
      squirrel::sq_setreleasehook(v, -1, &DestroyInPlace);
    }
  }
};

}  // namespace Sqrat

namespace battle_script {

namespace detail {

// _get and _set of a record class: the free variable is the class's getter
// (or setter) table.
inline squirrel::SQInteger RecordMemberGet(squirrel::HSQUIRRELVM v) {
  const squirrel::SQInteger table = squirrel::sq_gettop(v);
  squirrel::sq_push(v, 2);
  if (SQ_FAILED(squirrel::sq_rawget(v, table))) return squirrel::sq_throwerror(v, "Member Variable not found");
  squirrel::SQInteger got = 0;
  if (Sqrat::RunPlainGetterInFrame(v, &got)) return got;
  squirrel::sq_push(v, 1);
  if (SQ_FAILED(squirrel::sq_call(v, 1, SQTrue, SQFalse))) return SQ_ERROR;
  return 1;
}

inline squirrel::SQInteger RecordMemberSet(squirrel::HSQUIRRELVM v) {
  const squirrel::SQInteger table = squirrel::sq_gettop(v);
  squirrel::sq_push(v, 2);
  if (SQ_FAILED(squirrel::sq_rawget(v, table))) return squirrel::sq_throwerror(v, "Member Variable not found");
  squirrel::sq_push(v, 1);
  squirrel::sq_push(v, 3);
  if (SQ_FAILED(squirrel::sq_call(v, 2, SQFalse, SQFalse))) return SQ_ERROR;
  return 0;
}

inline void SetClassSlot(Sqrat::Object& cls, const char* name, squirrel::SQFUNCTION fn, const Sqrat::Object& table) {
  squirrel::HSQUIRRELVM v = cls.GetVM();
  const squirrel::SQInteger top = squirrel::sq_gettop(v);
  squirrel::sq_pushobject(v, cls.GetObject());
  squirrel::sq_pushstring(v, name, -1);
  squirrel::sq_pushobject(v, table.GetObject());
  squirrel::sq_newclosure(v, fn, 1);
  squirrel::sq_setnativeclosurename(v, -1, name);
  // The record's fields read in place (see sq_setgettertable).
  if (fn == &RecordMemberGet) squirrel::sq_setgettertable(v, -1);
  squirrel::sq_newslot(v, -3, SQFalse);
  squirrel::sq_settop(v, top);
}

inline Sqrat::Object ClassRecordField(squirrel::HSQUIRRELVM v, squirrel::SQUserPointer tag, const char* field) {
  const squirrel::SQInteger top = squirrel::sq_gettop(v);
  Sqrat::Object result;
  if (Sqrat::detail::PushRecordField(v, tag, field)) result = Sqrat::Object::FromStack(v, -1);
  squirrel::sq_settop(v, top);
  return result;
}

}  // namespace detail

template <class C>
Sqrat::Class<C> RecordClass(Sqrat::Table& table, const char* name) {
  squirrel::HSQUIRRELVM v = table.GetVM();
  Sqrat::Class<C> cls(v);
  const Sqrat::Object getters = detail::ClassRecordField(v, Sqrat::ClassTag<C>::Get(), "get");
  const Sqrat::Object setters = detail::ClassRecordField(v, Sqrat::ClassTag<C>::Get(), "set");
  detail::SetClassSlot(cls, "_get", &detail::RecordMemberGet, getters);
  detail::SetClassSlot(cls, "_set", &detail::RecordMemberSet, setters);
  // The class's own tables, static: an instance reads them through its
  // class and carries no field (record instances are made per object and
  // frame, and each field is a reference taken and let go).
  cls.SetSlot("__getTable", getters, true);
  cls.SetSlot("__setTable", setters, true);
  table.Bind(name, cls);
  return cls;
}

}  // namespace battle_script
