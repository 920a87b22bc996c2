// Binding a C++ class as a script class.
//
//   Sqrat::Class<Foo> cls(vm);            // creates (or reuses) Foo's class in this VM
//   cls.Func("Load", &Foo::Load)          // methods
//      .Var("count", &Foo::count)         // data members as properties
//      .Prop("size", &Foo::GetSize, &Foo::SetSize)
//      .SetStaticValue("LIMIT", 16);      // class constants
//   Sqrat::RootTable(vm).Bind("Foo", cls);
//
// Every instance carries Foo's type tag and a pointer to its Foo. Instances a
// script constructs (`Foo()`, default construction) or clones own their
// object: a release hook deletes it when the instance dies. Instances the
// engine hands out (a bound function returning Foo*) only refer to it.
// Properties go through the class's _get and _set metamethods; reading a
// missing one gives "the index 'x' does not exist", writing a read-only one
// "the index 'x' is read-only".
#ifndef SQUIRREL_BIND_CLASS_H
#define SQUIRREL_BIND_CLASS_H

#include <string>
#include <type_traits>

#include "squirrel/bind/call.h"
#include "squirrel/bind/convert.h"
#include "squirrel/bind/object.h"
#include "squirrel/squirrel.h"

namespace Sqrat {

namespace detail {

// Per-VM record of a bound class in the registry table, keyed by the class's
// type tag: a table { cls, get, set } (the class and its property tables).
inline bool PushClassRecord(HSQUIRRELVM v, SQUserPointer tag) {
  sq_pushregistrytable(v);
  sq_pushuserpointer(v, tag);
  if (SQ_FAILED(sq_rawget(v, -2))) {
    sq_pop(v, 1);
    return false;
  }
  sq_remove(v, -2);
  return true;
}

inline bool PushRecordField(HSQUIRRELVM v, SQUserPointer tag, const SQChar* field) {
  if (!PushClassRecord(v, tag)) return false;
  sq_pushstring(v, field, -1);
  if (SQ_FAILED(sq_rawget(v, -2))) {
    sq_pop(v, 1);
    return false;
  }
  sq_remove(v, -2);
  return true;
}

inline SQInteger NoSuchIndex(HSQUIRRELVM v, SQInteger idx, const char* what) {
  sq_tostring(v, idx);
  const SQChar* key = "";
  sq_getstring(v, -1, &key);
  std::string msg = std::string("the index '") + key + "' " + what;
  return sq_throwerror(v, msg.c_str());
}

// _get(key) and _set(key, value): the free variable is the table of property
// accessors; an accessor is called with the instance as `this`.
inline SQInteger PropertyGet(HSQUIRRELVM v) {
  SQInteger table = sq_gettop(v);
  sq_push(v, 2);
  if (SQ_FAILED(sq_rawget(v, table))) return NoSuchIndex(v, 2, "does not exist");
  sq_push(v, 1);
  if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse))) return SQ_ERROR;
  return 1;
}

// The free variables are the setter table, then the getter table (to tell a
// read-only property from a missing one).
inline SQInteger PropertySet(HSQUIRRELVM v) {
  SQInteger getters = sq_gettop(v);
  SQInteger setters = getters - 1;
  sq_push(v, 2);
  if (SQ_FAILED(sq_rawget(v, setters))) {
    sq_push(v, 2);
    if (SQ_SUCCEEDED(sq_rawget(v, getters))) return NoSuchIndex(v, 2, "is read-only");
    return NoSuchIndex(v, 2, "does not exist");
  }
  sq_push(v, 1);
  sq_push(v, 3);
  if (SQ_FAILED(sq_call(v, 2, SQFalse, SQFalse))) return SQ_ERROR;
  return 0;
}

template <class C>
SQInteger DeleteObject(SQUserPointer p, SQInteger) {
  delete static_cast<C*>(p);
  return 1;
}

template <class C>
SQInteger Construct(HSQUIRRELVM v) {
  if (sq_gettop(v) != 1) return BindError(v, "constructor: takes no arguments");
  C* unused = nullptr;
  if (!GetInstance<C>(v, 1, &unused)) return BindError(v, "constructor: called on a value that is not an instance of its class");
  SQUserPointer old = nullptr;
  sq_getinstanceup(v, 1, &old, nullptr);
  if (old) return BindError(v, "constructor: the instance already holds an object");
  C* obj = nullptr;
  try {
    obj = new C();
  } catch (...) {
    return BindError(v, "constructor: failed");
  }
  sq_setinstanceup(v, 1, obj);
  sq_setreleasehook(v, 1, &DeleteObject<C>);
  return 0;
}

inline SQInteger WeakRef(HSQUIRRELVM v) {
  sq_weakref(v, 1);
  return 1;
}

template <class C>
SQInteger Clone(HSQUIRRELVM v) {
  C* src = nullptr;
  if (!GetInstance<C>(v, 2, &src) || !src) return BindError(v, "_cloned: the original holds no object");
  C* target = nullptr;
  if (!GetInstance<C>(v, 1, &target)) return BindError(v, "_cloned: called on a value that is not an instance of its class");
  if (target && target != src) return BindError(v, "_cloned: the instance already holds an object");
  C* obj = nullptr;
  try {
    obj = new C(*src);
  } catch (...) {
    return BindError(v, "_cloned: failed");
  }
  sq_setinstanceup(v, 1, obj);
  sq_setreleasehook(v, 1, &DeleteObject<C>);
  return 0;
}

}  // namespace detail

template <class C>
bool PushInstance(HSQUIRRELVM v, C* ptr, bool owned) {
  if (!detail::PushRecordField(v, ClassTag<C>::Get(), "cls")) return false;
  if (SQ_FAILED(sq_createinstance(v, -1))) {
    sq_pop(v, 1);
    return false;
  }
  sq_remove(v, -2);
  sq_setinstanceup(v, -1, ptr);
  if (owned) sq_setreleasehook(v, -1, &detail::DeleteObject<C>);
  return true;
}

template <class C>
class Class : public Object {
 public:
  // Creates C's class in this VM, or takes the one an earlier Class<C> made.
  explicit Class(HSQUIRRELVM v) {
    SQInteger top = sq_gettop(v);
    SQUserPointer tag = ClassTag<C>::Get();
    if (detail::PushClassRecord(v, tag)) {
      Load(v, "cls", this);
      Load(v, "get", &getters_);
      Load(v, "set", &setters_);
      sq_settop(v, top);
      return;
    }
    sq_newclass(v, SQFalse);
    sq_settypetag(v, -1, tag);
    *static_cast<Object*>(this) = FromStack(v, -1);
    getters_ = Table(v);
    setters_ = Table(v);
    // Members every bound class has.
    if constexpr (std::is_default_constructible_v<C>) AddNative(v, "constructor", &detail::Construct<C>);
    if constexpr (std::is_copy_constructible_v<C>) AddNative(v, "_cloned", &detail::Clone<C>);
    AddNative(v, "weakref", &detail::WeakRef);
    sq_pushstring(v, "_get", -1);
    sq_pushobject(v, getters_.GetObject());
    sq_newclosure(v, &detail::PropertyGet, 1);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_set", -1);
    sq_pushobject(v, setters_.GetObject());
    sq_pushobject(v, getters_.GetObject());
    sq_newclosure(v, &detail::PropertySet, 2);
    sq_newslot(v, -3, SQFalse);
    // registry[tag] = { cls, get, set }
    sq_pushregistrytable(v);
    sq_pushuserpointer(v, tag);
    sq_newtable(v);
    Store(v, "cls", *this);
    Store(v, "get", getters_);
    Store(v, "set", setters_);
    sq_newslot(v, -3, SQFalse);
    sq_settop(v, top);
  }

  template <class R, class... A>
  Class& Func(const SQChar* name, R (C::*f)(A...)) {
    Slot(name, [&](HSQUIRRELVM v) { PushMethod(v, name, f); }, false);
    return *this;
  }
  template <class R, class... A>
  Class& Func(const SQChar* name, R (C::*f)(A...) const) {
    Slot(name, [&](HSQUIRRELVM v) { PushMethod(v, name, f); }, false);
    return *this;
  }
  template <class R, class... A>
  Class& StaticFunc(const SQChar* name, R (*f)(A...)) {
    Slot(name, [&](HSQUIRRELVM v) { PushFunction(v, name, f); }, true);
    return *this;
  }
  Class& SquirrelFunc(const SQChar* name, SQFUNCTION f) {
    Slot(name, [&](HSQUIRRELVM v) {
      sq_newclosure(v, f, 0);
      sq_setnativeclosurename(v, -1, name);
    }, false);
    return *this;
  }

  // A data member as a read-write property.
  template <class T>
  Class& Var(const SQChar* name, T C::*member) {
    Accessor(getters_, name, [&](HSQUIRRELVM v) { PushBound(v, name, member, &DispatchVarGet<C, T>); });
    Accessor(setters_, name, [&](HSQUIRRELVM v) { PushBound(v, name, member, &DispatchVarSet<C, T>); });
    return *this;
  }
  template <class T>
  Class& ConstVar(const SQChar* name, T C::*member) {
    Accessor(getters_, name, [&](HSQUIRRELVM v) { PushBound(v, name, member, &DispatchVarGet<C, T>); });
    return *this;
  }

  // A property through a getter and (optionally) a setter method.
  template <class G>
  Class& Prop(const SQChar* name, G getter) {
    Accessor(getters_, name, [&](HSQUIRRELVM v) { PushMethod(v, name, getter); });
    return *this;
  }
  template <class G, class S>
  Class& Prop(const SQChar* name, G getter, S setter) {
    Accessor(getters_, name, [&](HSQUIRRELVM v) { PushMethod(v, name, getter); });
    Accessor(setters_, name, [&](HSQUIRRELVM v) { PushMethod(v, name, setter); });
    return *this;
  }

  // A static member of the class (a class constant for scripts).
  template <class T>
  Class& SetStaticValue(const SQChar* name, const T& value) {
    SetSlot(name, value, true);
    return *this;
  }

 private:
  static void Load(HSQUIRRELVM v, const SQChar* field, Object* out) {
    sq_pushstring(v, field, -1);
    if (SQ_SUCCEEDED(sq_rawget(v, -2))) {
      *out = FromStack(v, -1);
      sq_pop(v, 1);
    }
  }
  static void Store(HSQUIRRELVM v, const SQChar* field, const Object& o) {
    sq_pushstring(v, field, -1);
    sq_pushobject(v, o.GetObject());
    sq_newslot(v, -3, SQFalse);
  }
  void AddNative(HSQUIRRELVM v, const SQChar* name, SQFUNCTION f) {
    sq_pushstring(v, name, -1);
    sq_newclosure(v, f, 0);
    sq_setnativeclosurename(v, -1, name);
    sq_newslot(v, -3, SQFalse);
  }
  template <class PushFn>
  void Slot(const SQChar* name, PushFn push, bool is_static) {
    SQInteger top = sq_gettop(vm_);
    sq_pushobject(vm_, obj_);
    sq_pushstring(vm_, name, -1);
    push(vm_);
    sq_newslot(vm_, -3, is_static ? SQTrue : SQFalse);
    sq_settop(vm_, top);
  }
  template <class PushFn>
  void Accessor(Table& table, const SQChar* name, PushFn push) {
    SQInteger top = sq_gettop(vm_);
    sq_pushobject(vm_, table.GetObject());
    sq_pushstring(vm_, name, -1);
    push(vm_);
    sq_newslot(vm_, -3, SQFalse);
    sq_settop(vm_, top);
  }

  Table getters_;
  Table setters_;
};

}  // namespace Sqrat

#endif  // SQUIRREL_BIND_CLASS_H
