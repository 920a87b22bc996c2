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

// Runs the getter on top of the stack in the calling metamethod's frame when
// it is a plain bound native, `this` already at 1: a field or property read
// is one native call instead of two, and scripts read them per object and
// frame. False for any other getter, which the caller calls as usual.
inline bool RunPlainGetterInFrame(squirrel::HSQUIRRELVM v, squirrel::SQInteger* result) {
  squirrel::SQFUNCTION getter = nullptr;
  squirrel::HSQOBJECT bound;
  if (SQ_FAILED(squirrel::sq_getplainnative(v, -1, &getter, &bound))) return false;
  squirrel::sq_settop(v, 1);
  squirrel::sq_pushobject(v, bound);
  *result = getter(v);
  return true;
}

namespace detail {

// Per-VM record of a bound class in the registry table, keyed by the class's
// type tag: a table { cls, get, set } (the class and its property tables).
inline bool PushClassRecord(squirrel::HSQUIRRELVM v, squirrel::SQUserPointer tag) {
  squirrel::sq_pushregistrytable(v);
  squirrel::sq_pushuserpointer(v, tag);
  if (SQ_FAILED(squirrel::sq_rawget(v, -2))) {
    squirrel::sq_pop(v, 1);
    return false;
  }
  squirrel::sq_remove(v, -2);
  return true;
}

inline bool PushRecordField(squirrel::HSQUIRRELVM v, squirrel::SQUserPointer tag, const squirrel::SQChar* field) {
  if (!PushClassRecord(v, tag)) return false;
  squirrel::sq_pushstring(v, field, -1);
  if (SQ_FAILED(squirrel::sq_rawget(v, -2))) {
    squirrel::sq_pop(v, 1);
    return false;
  }
  squirrel::sq_remove(v, -2);
  return true;
}

inline squirrel::SQInteger NoSuchIndex(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, const char* what) {
  squirrel::sq_tostring(v, idx);
  const squirrel::SQChar* key = "";
  squirrel::sq_getstring(v, -1, &key);
  std::string msg = std::string("the index '") + key + "' " + what;
  return squirrel::sq_throwerror(v, msg.c_str());
}

// _get(key) and _set(key, value): the free variable is the table of property
// accessors; an accessor is called with the instance as `this`.
inline squirrel::SQInteger PropertyGet(squirrel::HSQUIRRELVM v) {
  squirrel::SQInteger table = squirrel::sq_gettop(v);
  squirrel::sq_push(v, 2);
  if (SQ_FAILED(squirrel::sq_rawget(v, table))) return NoSuchIndex(v, 2, "does not exist");
  squirrel::SQInteger got = 0;
  if (RunPlainGetterInFrame(v, &got)) return got;
  squirrel::sq_push(v, 1);
  if (SQ_FAILED(squirrel::sq_call(v, 1, SQTrue, SQFalse))) return SQ_ERROR;
  return 1;
}

// The free variables are the setter table, then the getter table (to tell a
// read-only property from a missing one).
inline squirrel::SQInteger PropertySet(squirrel::HSQUIRRELVM v) {
  squirrel::SQInteger getters = squirrel::sq_gettop(v);
  squirrel::SQInteger setters = getters - 1;
  squirrel::sq_push(v, 2);
  if (SQ_FAILED(squirrel::sq_rawget(v, setters))) {
    squirrel::sq_push(v, 2);
    if (SQ_SUCCEEDED(squirrel::sq_rawget(v, getters))) return NoSuchIndex(v, 2, "is read-only");
    return NoSuchIndex(v, 2, "does not exist");
  }
  squirrel::sq_push(v, 1);
  squirrel::sq_push(v, 3);
  if (SQ_FAILED(squirrel::sq_call(v, 2, SQFalse, SQFalse))) return SQ_ERROR;
  return 0;
}

template <class C>
squirrel::SQInteger DeleteObject(squirrel::SQUserPointer p, squirrel::SQInteger) {
  delete static_cast<C*>(p);
  return 1;
}

template <class C>
squirrel::SQInteger Construct(squirrel::HSQUIRRELVM v) {
  if (squirrel::sq_gettop(v) != 1) return BindError(v, "constructor: takes no arguments");
  C* unused = nullptr;
  if (!GetInstance<C>(v, 1, &unused)) return BindError(v, "constructor: called on a value that is not an instance of its class");
  squirrel::SQUserPointer old = nullptr;
  squirrel::sq_getinstanceup(v, 1, &old, nullptr);
  if (old) return BindError(v, "constructor: the instance already holds an object");
  C* obj = nullptr;
  try {
    obj = new C();
  } catch (...) {
    return BindError(v, "constructor: failed");
  }
  squirrel::sq_setinstanceup(v, 1, obj);
  squirrel::sq_setreleasehook(v, 1, &DeleteObject<C>);
  return 0;
}

inline squirrel::SQInteger WeakRef(squirrel::HSQUIRRELVM v) {
  squirrel::sq_weakref(v, 1);
  return 1;
}

template <class C>
squirrel::SQInteger Clone(squirrel::HSQUIRRELVM v) {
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
  squirrel::sq_setinstanceup(v, 1, obj);
  squirrel::sq_setreleasehook(v, 1, &DeleteObject<C>);
  return 0;
}

}  // namespace detail

template <class C>
bool PushInstance(squirrel::HSQUIRRELVM v, C* ptr, bool owned, unsigned char* cache) {
  // Engine functions hand out instances per object and frame: the class
  // comes from its own registry key (rather than through its record), or
  // from the calling function's cache.
  squirrel::HSQOBJECT cls;
  if (!FindBoundClass<C>(v, cache, &cls)) return false;
  squirrel::sq_pushobject(v, cls);
  if (SQ_FAILED(squirrel::sq_createinstance(v, -1))) {
    squirrel::sq_pop(v, 1);
    return false;
  }
  squirrel::sq_remove(v, -2);
  squirrel::sq_setinstanceup(v, -1, ptr);
  if (owned) squirrel::sq_setreleasehook(v, -1, &detail::DeleteObject<C>);
  return true;
}

template <class C>
class Class : public Object {
 public:
  // Creates C's class in this VM, or takes the one an earlier Class<C> made.
  explicit Class(squirrel::HSQUIRRELVM v) {
    squirrel::SQInteger top = squirrel::sq_gettop(v);
    squirrel::SQUserPointer tag = ClassTag<C>::Get();
    if (detail::PushClassRecord(v, tag)) {
      Load(v, "cls", this);
      Load(v, "get", &getters_);
      Load(v, "set", &setters_);
      squirrel::sq_settop(v, top);
      return;
    }
    squirrel::sq_newclass(v, SQFalse);
    squirrel::sq_settypetag(v, -1, tag);
    *static_cast<Object*>(this) = FromStack(v, -1);
    getters_ = Table(v);
    setters_ = Table(v);
    // Members every bound class has.
    if constexpr (std::is_default_constructible_v<C>) AddNative(v, "constructor", &detail::Construct<C>);
    if constexpr (std::is_copy_constructible_v<C>) AddNative(v, "_cloned", &detail::Clone<C>);
    AddNative(v, "weakref", &detail::WeakRef);
    squirrel::sq_pushstring(v, "_get", -1);
    squirrel::sq_pushobject(v, getters_.GetObject());
    squirrel::sq_newclosure(v, &detail::PropertyGet, 1);
    squirrel::sq_setgettertable(v, -1);
    squirrel::sq_newslot(v, -3, SQFalse);
    squirrel::sq_pushstring(v, "_set", -1);
    squirrel::sq_pushobject(v, setters_.GetObject());
    squirrel::sq_pushobject(v, getters_.GetObject());
    squirrel::sq_newclosure(v, &detail::PropertySet, 2);
    squirrel::sq_newslot(v, -3, SQFalse);
    // registry[tag] = { cls, get, set }
    squirrel::sq_pushregistrytable(v);
    squirrel::sq_pushuserpointer(v, tag);
    squirrel::sq_newtable(v);
    Store(v, "cls", *this);
    Store(v, "get", getters_);
    Store(v, "set", setters_);
    squirrel::sq_newslot(v, -3, SQFalse);
    squirrel::sq_pushuserpointer(v, ClassTag<C>::ClassKey());
    squirrel::sq_pushobject(v, obj_);
    squirrel::sq_newslot(v, -3, SQFalse);
    squirrel::sq_settop(v, top);
  }

  template <class R, class... A>
  Class& Func(const squirrel::SQChar* name, R (C::*f)(A...)) {
    Slot(name, [&](squirrel::HSQUIRRELVM v) { PushMethod(v, name, f); }, false);
    return *this;
  }
  template <class R, class... A>
  Class& Func(const squirrel::SQChar* name, R (C::*f)(A...) const) {
    Slot(name, [&](squirrel::HSQUIRRELVM v) { PushMethod(v, name, f); }, false);
    return *this;
  }
  template <class R, class... A>
  Class& StaticFunc(const squirrel::SQChar* name, R (*f)(A...)) {
    Slot(name, [&](squirrel::HSQUIRRELVM v) { PushFunction(v, name, f); }, true);
    return *this;
  }
  Class& SquirrelFunc(const squirrel::SQChar* name, squirrel::SQFUNCTION f) {
    Slot(name, [&](squirrel::HSQUIRRELVM v) {
      squirrel::sq_newclosure(v, f, 0);
      squirrel::sq_setnativeclosurename(v, -1, name);
    }, false);
    return *this;
  }

  // A data member as a read-write property.
  template <class T>
  Class& Var(const squirrel::SQChar* name, T C::*member) {
    Accessor(getters_, name, [&](squirrel::HSQUIRRELVM v) { PushVarGetter(v, name, member); });
    Accessor(setters_, name, [&](squirrel::HSQUIRRELVM v) { PushBound(v, name, member, &DispatchVarSet<C, T>); });
    return *this;
  }
  template <class T>
  Class& ConstVar(const squirrel::SQChar* name, T C::*member) {
    Accessor(getters_, name, [&](squirrel::HSQUIRRELVM v) { PushVarGetter(v, name, member); });
    return *this;
  }

  // A property through a getter and (optionally) a setter method.
  template <class G>
  Class& Prop(const squirrel::SQChar* name, G getter) {
    Accessor(getters_, name, [&](squirrel::HSQUIRRELVM v) { PushMethod(v, name, getter); });
    return *this;
  }
  template <class G, class S>
  Class& Prop(const squirrel::SQChar* name, G getter, S setter) {
    Accessor(getters_, name, [&](squirrel::HSQUIRRELVM v) { PushMethod(v, name, getter); });
    Accessor(setters_, name, [&](squirrel::HSQUIRRELVM v) { PushMethod(v, name, setter); });
    return *this;
  }

  // A static member of the class (a class constant for scripts).
  template <class T>
  Class& SetStaticValue(const squirrel::SQChar* name, const T& value) {
    SetSlot(name, value, true);
    return *this;
  }

 private:
  static void Load(squirrel::HSQUIRRELVM v, const squirrel::SQChar* field, Object* out) {
    squirrel::sq_pushstring(v, field, -1);
    if (SQ_SUCCEEDED(squirrel::sq_rawget(v, -2))) {
      *out = FromStack(v, -1);
      squirrel::sq_pop(v, 1);
    }
  }
  static void Store(squirrel::HSQUIRRELVM v, const squirrel::SQChar* field, const Object& o) {
    squirrel::sq_pushstring(v, field, -1);
    squirrel::sq_pushobject(v, o.GetObject());
    squirrel::sq_newslot(v, -3, SQFalse);
  }
  void AddNative(squirrel::HSQUIRRELVM v, const squirrel::SQChar* name, squirrel::SQFUNCTION f) {
    squirrel::sq_pushstring(v, name, -1);
    squirrel::sq_newclosure(v, f, 0);
    squirrel::sq_setnativeclosurename(v, -1, name);
    squirrel::sq_newslot(v, -3, SQFalse);
  }
  template <class PushFn>
  void Slot(const squirrel::SQChar* name, PushFn push, bool is_static) {
    squirrel::SQInteger top = squirrel::sq_gettop(vm_);
    squirrel::sq_pushobject(vm_, obj_);
    squirrel::sq_pushstring(vm_, name, -1);
    push(vm_);
    squirrel::sq_newslot(vm_, -3, is_static ? SQTrue : SQFalse);
    squirrel::sq_settop(vm_, top);
  }
  template <class PushFn>
  void Accessor(Table& table, const squirrel::SQChar* name, PushFn push) {
    squirrel::SQInteger top = squirrel::sq_gettop(vm_);
    squirrel::sq_pushobject(vm_, table.GetObject());
    squirrel::sq_pushstring(vm_, name, -1);
    push(vm_);
    squirrel::sq_newslot(vm_, -3, SQFalse);
    squirrel::sq_settop(vm_, top);
  }

  Table getters_;
  Table setters_;
};

}  // namespace Sqrat

#endif  // SQUIRREL_BIND_CLASS_H
