// Native dispatchers of the binding templates.
//
// A bound function is a native closure of a dispatcher with exactly one free
// variable: a userdata holding the C++ function (or member) pointer followed
// by the bound name. The dispatcher checks the argument count, converts each
// argument (Var<T>), calls, and pushes the result. Every failure is a script
// error that names the function, e.g.
//   "SetPosition: argument 2: integer expected, got string".
// C++ exceptions never cross into the VM.
#ifndef SQUIRREL_BIND_CALL_H
#define SQUIRREL_BIND_CALL_H

#include <cstring>
#include <exception>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "squirrel/bind/convert.h"
#include "squirrel/squirrel.h"

namespace Sqrat {

// What a bound function keeps between its calls, in its own bound data: the
// class of the instances it hands out, found in the VM's registry on its
// first call. The registry holds that class as long as the VM lives, and the
// bound data lives in the same VM and dies with its closure, so the copy kept
// here (without a reference of its own) never outlives the class, and a new
// VM's functions start empty. Engine functions hand out record instances per
// object and frame, and a registry lookup per instance cost more than the
// rest of the push.
struct BoundCache {
  squirrel::HSQOBJECT result_class;
};

// Pushes a native closure of dispatcher whose free variable holds the bytes of
// fn, an empty BoundCache, then name.
template <class F>
void PushBound(squirrel::HSQUIRRELVM v, const squirrel::SQChar* name, const F& fn, squirrel::SQFUNCTION dispatcher) {
  static_assert(std::is_trivially_copyable_v<F>, "bound callables are plain pointers");
  size_t name_len = std::strlen(name);
  const size_t size = sizeof(F) + sizeof(BoundCache) + name_len + 1;
  auto* p = static_cast<unsigned char*>(squirrel::sq_newuserdata(v, static_cast<squirrel::SQUnsignedInteger>(size)));
  BoundCache cache;
  squirrel::sq_resetobject(&cache.result_class);
  std::memcpy(p, &fn, sizeof(F));
  std::memcpy(p + sizeof(F), &cache, sizeof(BoundCache));
  std::memcpy(p + sizeof(F) + sizeof(BoundCache), name, name_len + 1);
  squirrel::sq_newclosure(v, dispatcher, 1);
  squirrel::sq_setnativeclosurename(v, -1, name);
}

// Reads the callable and name from the dispatcher's free variable (the last
// stack entry of a native call), and where its cache is kept (read and
// written with memcpy: the bytes after the callable have no alignment).
template <class F>
bool ReadBound(squirrel::HSQUIRRELVM v, F* fn, const squirrel::SQChar** name, unsigned char** cache = nullptr) {
  squirrel::SQUserPointer p = nullptr;
  squirrel::SQUserPointer tag = nullptr;
  if (SQ_FAILED(squirrel::sq_getuserdata(v, -1, &p, &tag)) || !p) return false;
  std::memcpy(fn, p, sizeof(F));
  if (cache) *cache = static_cast<unsigned char*>(p) + sizeof(F);
  *name = static_cast<const squirrel::SQChar*>(p) + sizeof(F) + sizeof(BoundCache);
  return true;
}

// ReadBound and the count of the script's arguments in one call to the VM,
// for a dispatcher whose free variable is its bound data: the functions the
// scripts call per object and frame pay each call into the VM.
template <class F>
bool ReadBoundCall(squirrel::HSQUIRRELVM v, F* fn, const squirrel::SQChar** name, unsigned char** cache,
                   squirrel::SQInteger* nargs) {
  auto* p = static_cast<unsigned char*>(squirrel::sq_getnativebound(v, nargs));
  if (!p) return false;
  std::memcpy(fn, p, sizeof(F));
  *cache = p + sizeof(F);
  *name = reinterpret_cast<const squirrel::SQChar*>(p + sizeof(F) + sizeof(BoundCache));
  return true;
}

// The class bound for C in this VM, from the bound function's cache when it
// holds it (cache: where ReadBound found it; null to look it up each time).
// False when C has no class in this VM.
template <class C>
bool FindBoundClass(squirrel::HSQUIRRELVM v, unsigned char* cache, squirrel::HSQOBJECT* cls) {
  if (cache) {
    std::memcpy(cls, cache, sizeof(*cls));
    if (cls->_type == squirrel::OT_CLASS) return true;
  }
  const squirrel::SQInteger top = squirrel::sq_gettop(v);
  squirrel::sq_pushregistrytable(v);
  squirrel::sq_pushuserpointer(v, ClassTag<C>::ClassKey());
  const bool found = SQ_SUCCEEDED(squirrel::sq_rawget(v, -2)) && squirrel::sq_gettype(v, -1) == squirrel::OT_CLASS;
  if (found) {
    squirrel::sq_getstackobj(v, -1, cls);
    if (cache) std::memcpy(cache, cls, sizeof(*cls));
  }
  squirrel::sq_settop(v, top);
  return found;
}

inline squirrel::SQInteger BindError(squirrel::HSQUIRRELVM v, const std::string& msg) { return squirrel::sq_throwerror(v, msg.c_str()); }

inline squirrel::SQInteger ArgCountError(squirrel::HSQUIRRELVM v, const squirrel::SQChar* name, size_t want, squirrel::SQInteger got) {
  return BindError(v, std::string(name) + ": wrong number of arguments (" + std::to_string(want) + " expected, " +
                          std::to_string(got < 0 ? 0 : got) + " given)");
}

template <class Tuple, size_t... I>
bool ConvertArgs(squirrel::HSQUIRRELVM v, squirrel::SQInteger first, Tuple* args, std::string* err, size_t* bad,
                 std::index_sequence<I...>) {
  // Referenced here too so that a function without arguments compiles cleanly.
  (void)v, (void)first, (void)args, (void)err, (void)bad;
  bool ok = true;
  ((ok = ok && (Var<std::tuple_element_t<I, Tuple>>::Get(v, first + static_cast<squirrel::SQInteger>(I), &std::get<I>(*args), err) ||
                ((*bad = I + 1), false))),
   ...);
  return ok;
}

// Pushes a function's result: through the bound function's cache for a
// type whose conversion takes one (PushCached), else as Var<T>::Push.
template <class T>
void PushResult(squirrel::HSQUIRRELVM v, const T& value, unsigned char* cache) {
  if constexpr (requires { Var<T>::PushCached(v, value, cache); }) Var<T>::PushCached(v, value, cache);
  else Var<T>::Push(v, value);
}

// Converts arguments first.. into A..., calls call(args...), pushes the result
// (cache: the bound function's, see ReadBound).
template <class R, class... A, class Call>
squirrel::SQInteger Invoke(squirrel::HSQUIRRELVM v, const squirrel::SQChar* name, squirrel::SQInteger first, Call&& call,
                           unsigned char* cache = nullptr) {
  std::tuple<Plain<A>...> args;
  std::string err;
  size_t bad = 0;
  if (!ConvertArgs(v, first, &args, &err, &bad, std::index_sequence_for<A...>{}))
    return BindError(v, std::string(name) + ": argument " + std::to_string(bad) + ": " + err);
  try {
    if constexpr (std::is_void_v<R>) {
      std::apply(call, args);
      return 0;
    } else {
      PushResult<Plain<R>>(v, std::apply(call, args), cache);
      return 1;
    }
  } catch (const std::exception& e) {
    return BindError(v, std::string(name) + ": " + e.what());
  } catch (...) {
    return BindError(v, std::string(name) + ": failed");
  }
}

// Arguments seen by a dispatcher: this, the script's arguments, the free variable.
inline squirrel::SQInteger ScriptArgCount(squirrel::HSQUIRRELVM v) { return squirrel::sq_gettop(v) - 2; }

template <class R, class... A>
squirrel::SQInteger DispatchFree(squirrel::HSQUIRRELVM v) {
  using F = R (*)(A...);
  F fn = nullptr;
  const squirrel::SQChar* name = nullptr;
  unsigned char* cache = nullptr;
  squirrel::SQInteger nargs = 0;
  if (!ReadBoundCall(v, &fn, &name, &cache, &nargs)) return BindError(v, "bound function data missing");
  if (nargs != static_cast<squirrel::SQInteger>(sizeof...(A))) return ArgCountError(v, name, sizeof...(A), nargs);
  return Invoke<R, A...>(v, name, 2, [fn](auto&... a) -> R { return fn(a...); }, cache);
}

template <class R, class... A>
void PushFunction(squirrel::HSQUIRRELVM v, const squirrel::SQChar* name, R (*f)(A...)) {
  PushBound(v, name, f, &DispatchFree<R, A...>);
}

// The C++ object behind `this`; null after throwing.
template <class C>
C* SelfObject(squirrel::HSQUIRRELVM v, const squirrel::SQChar* name) {
  C* self = nullptr;
  if (!GetInstance<C>(v, 1, &self)) {
    BindError(v, std::string(name) + ": called on a value that is not an instance of its class");
    return nullptr;
  }
  if (!self) {
    BindError(v, std::string(name) + ": the instance holds no object");
    return nullptr;
  }
  return self;
}

template <class C, class M, class R, class... A>
squirrel::SQInteger DispatchMember(squirrel::HSQUIRRELVM v) {
  M fn{};
  const squirrel::SQChar* name = nullptr;
  unsigned char* cache = nullptr;
  squirrel::SQInteger nargs = 0;
  if (!ReadBoundCall(v, &fn, &name, &cache, &nargs)) return BindError(v, "bound function data missing");
  if (nargs != static_cast<squirrel::SQInteger>(sizeof...(A))) return ArgCountError(v, name, sizeof...(A), nargs);
  C* self = SelfObject<C>(v, name);
  if (!self) return SQ_ERROR;
  return Invoke<R, A...>(v, name, 2, [self, fn](auto&... a) -> R { return (self->*fn)(a...); }, cache);
}

template <class C, class R, class... A>
void PushMethod(squirrel::HSQUIRRELVM v, const squirrel::SQChar* name, R (C::*f)(A...)) {
  PushBound(v, name, f, &DispatchMember<C, R (C::*)(A...), R, A...>);
}
template <class C, class R, class... A>
void PushMethod(squirrel::HSQUIRRELVM v, const squirrel::SQChar* name, R (C::*f)(A...) const) {
  PushBound(v, name, f, &DispatchMember<C, R (C::*)(A...) const, R, A...>);
}

// Getter and setter of a data member.
template <class C, class T>
squirrel::SQInteger DispatchVarGet(squirrel::HSQUIRRELVM v) {
  T C::*mp = nullptr;
  const squirrel::SQChar* name = nullptr;
  if (!ReadBound(v, &mp, &name)) return BindError(v, "bound variable data missing");
  C* self = SelfObject<C>(v, name);
  if (!self) return SQ_ERROR;
  Var<Plain<T>>::Push(v, self->*mp);
  return 1;
}

// The getter's answer read in place (sq_setfieldread) for a number member:
// what DispatchVarGet pushes, from the member pointer it is bound with.
template <class C, class T>
squirrel::SQBool ReadField(squirrel::SQUserPointer object, squirrel::SQUserPointer bound, squirrel::HSQOBJECT* out) {
  T C::*mp = nullptr;
  std::memcpy(&mp, bound, sizeof(mp));
  const T value = static_cast<C*>(object)->*mp;
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    out->_type = squirrel::OT_INTEGER;
    out->_unVal.nInteger = static_cast<squirrel::SQInteger>(value);
  } else {
    out->_type = squirrel::OT_FLOAT;
    out->_unVal.fFloat = static_cast<squirrel::SQFloat>(value);
  }
  return SQTrue;
}

// Binds DispatchVarGet<C, T> for `member`, read in place when T is a number.
template <class C, class T>
void PushVarGetter(squirrel::HSQUIRRELVM v, const squirrel::SQChar* name, T C::*member) {
  PushBound(v, name, member, &DispatchVarGet<C, T>);
  if constexpr ((std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_floating_point_v<T>) {
    squirrel::sq_setfieldread(v, -1, ClassTag<C>::Get(), &ReadField<C, T>);
  }
}

template <class C, class T>
squirrel::SQInteger DispatchVarSet(squirrel::HSQUIRRELVM v) {
  T C::*mp = nullptr;
  const squirrel::SQChar* name = nullptr;
  if (!ReadBound(v, &mp, &name)) return BindError(v, "bound variable data missing");
  if (ScriptArgCount(v) != 1) return ArgCountError(v, name, 1, ScriptArgCount(v));
  C* self = SelfObject<C>(v, name);
  if (!self) return SQ_ERROR;
  Plain<T> value{};
  std::string err;
  if (!Var<Plain<T>>::Get(v, 2, &value, &err)) return BindError(v, std::string(name) + ": " + err);
  self->*mp = value;
  return 0;
}

}  // namespace Sqrat

#endif  // SQUIRREL_BIND_CALL_H
