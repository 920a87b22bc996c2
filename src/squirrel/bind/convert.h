// Conversions between script values and C++ values for the binding templates.
//
// Var<T>::Get reads argument idx into out, or fills err with what was wrong
// ("integer expected, got string"); Var<T>::Push pushes a C++ value. Supported:
// integers (32-bit script integers; floats truncate), float/double (integers
// convert), bool, text (any value, converted with tostring, as scripts pass
// numbers to text parameters), and pointers to classes bound with
// Sqrat::Class (an instance of that class, or null).
#ifndef SQUIRREL_BIND_CONVERT_H
#define SQUIRREL_BIND_CONVERT_H

#include <string>
#include <type_traits>

#include "squirrel/squirrel.h"

namespace Sqrat {

const char* TypeName(SQObjectType t);

inline std::string Expected(const char* what, HSQUIRRELVM v, SQInteger idx) {
  return std::string(what) + " expected, got " + TypeName(sq_gettype(v, idx));
}

// The type tag of bound class C: the address of a per-class object.
template <class C>
struct ClassTag {
  static SQUserPointer Get() {
    static char tag;
    return &tag;
  }
};

// Pushes a new instance of the class bound for C in this VM wrapping ptr;
// owned instances delete ptr when they die. Defined in class.h.
template <class C>
bool PushInstance(HSQUIRRELVM v, C* ptr, bool owned);

// Whether the value at idx is an instance of the class tagged tag, or of a
// script class derived from it.
inline bool InstanceHasTag(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag) {
  if (sq_gettype(v, idx) != OT_INSTANCE) return false;
  SQInteger top = sq_gettop(v);
  if (SQ_FAILED(sq_getclass(v, idx))) return false;
  bool found = false;
  while (sq_gettype(v, -1) == OT_CLASS) {
    SQUserPointer t = nullptr;
    if (SQ_SUCCEEDED(sq_gettypetag(v, -1, &t)) && t == tag) {
      found = true;
      break;
    }
    if (SQ_FAILED(sq_getbase(v, -1))) break;
  }
  sq_settop(v, top);
  return found;
}

// The C++ object of the instance at idx when it is an instance of C's bound class.
template <class C>
bool GetInstance(HSQUIRRELVM v, SQInteger idx, C** out) {
  *out = nullptr;
  if (!InstanceHasTag(v, idx, ClassTag<C>::Get())) return false;
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, idx, &p, nullptr))) return false;
  *out = static_cast<C*>(p);
  return true;
}

template <class T, class Enable = void>
struct Var;

template <class T>
struct Var<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool Get(HSQUIRRELVM v, SQInteger idx, T* out, std::string* err) {
    SQObjectType t = sq_gettype(v, idx);
    if (t != OT_INTEGER && t != OT_FLOAT) {
      *err = Expected("integer", v, idx);
      return false;
    }
    SQInteger i = 0;
    sq_getinteger(v, idx, &i);
    *out = static_cast<T>(i);
    return true;
  }
  static void Push(HSQUIRRELVM v, T value) { sq_pushinteger(v, static_cast<SQInteger>(value)); }
};

template <class T>
struct Var<T, std::enable_if_t<std::is_enum_v<T>>> {
  static bool Get(HSQUIRRELVM v, SQInteger idx, T* out, std::string* err) {
    SQInteger i = 0;
    if (!Var<SQInteger>::Get(v, idx, &i, err)) return false;
    *out = static_cast<T>(i);
    return true;
  }
  static void Push(HSQUIRRELVM v, T value) { sq_pushinteger(v, static_cast<SQInteger>(value)); }
};

template <class T>
struct Var<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Get(HSQUIRRELVM v, SQInteger idx, T* out, std::string* err) {
    SQObjectType t = sq_gettype(v, idx);
    if (t != OT_INTEGER && t != OT_FLOAT) {
      *err = Expected("float", v, idx);
      return false;
    }
    SQFloat f = 0;
    sq_getfloat(v, idx, &f);
    *out = static_cast<T>(f);
    return true;
  }
  static void Push(HSQUIRRELVM v, T value) { sq_pushfloat(v, static_cast<SQFloat>(value)); }
};

template <>
struct Var<bool> {
  static bool Get(HSQUIRRELVM v, SQInteger idx, bool* out, std::string* err) {
    if (sq_gettype(v, idx) != OT_BOOL) {
      *err = Expected("bool", v, idx);
      return false;
    }
    SQBool b = SQFalse;
    sq_getbool(v, idx, &b);
    *out = b != SQFalse;
    return true;
  }
  static void Push(HSQUIRRELVM v, bool value) { sq_pushbool(v, value ? SQTrue : SQFalse); }
};

// Text arguments: any value, converted as tostring() does. The converted
// string stays on the VM stack until the native returns, which keeps the
// pointer valid for the call.
template <>
struct Var<const SQChar*> {
  static bool Get(HSQUIRRELVM v, SQInteger idx, const SQChar** out, std::string* err) {
    if (sq_gettype(v, idx) == OT_STRING) return SQ_SUCCEEDED(sq_getstring(v, idx, out));
    sq_tostring(v, idx);
    if (SQ_FAILED(sq_getstring(v, -1, out))) {
      *err = Expected("string", v, idx);
      return false;
    }
    return true;
  }
  static void Push(HSQUIRRELVM v, const SQChar* value) {
    if (value) sq_pushstring(v, value, -1);
    else sq_pushnull(v);
  }
};

template <>
struct Var<std::string> {
  static bool Get(HSQUIRRELVM v, SQInteger idx, std::string* out, std::string* err) {
    const SQChar* s = nullptr;
    if (!Var<const SQChar*>::Get(v, idx, &s, err)) return false;
    SQInteger n = sq_gettype(v, idx) == OT_STRING ? sq_getsize(v, idx) : static_cast<SQInteger>(std::char_traits<char>::length(s));
    out->assign(s, static_cast<size_t>(n < 0 ? 0 : n));
    return true;
  }
  static void Push(HSQUIRRELVM v, const std::string& value) {
    sq_pushstring(v, value.data(), static_cast<SQInteger>(value.size()));
  }
};

template <class C>
struct Var<C*, std::enable_if_t<std::is_class_v<C>>> {
  static bool Get(HSQUIRRELVM v, SQInteger idx, C** out, std::string* err) {
    if (sq_gettype(v, idx) == OT_NULL) {
      *out = nullptr;
      return true;
    }
    if (!GetInstance<C>(v, idx, out)) {
      *err = Expected("instance of the bound class", v, idx);
      return false;
    }
    return true;
  }
  // Objects handed out by the engine stay the engine's: the instance does not own them.
  static void Push(HSQUIRRELVM v, C* value) {
    if (!value || !PushInstance<C>(v, value, false)) sq_pushnull(v);
  }
};

// Parameters taken by value or const reference convert as their plain type.
template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

inline const char* TypeName(SQObjectType t) {
  switch (t) {
    case OT_NULL: return "null";
    case OT_INTEGER: return "integer";
    case OT_FLOAT: return "float";
    case OT_BOOL: return "bool";
    case OT_STRING: return "string";
    case OT_TABLE: return "table";
    case OT_ARRAY: return "array";
    case OT_USERDATA: return "userdata";
    case OT_CLOSURE: return "function";
    case OT_NATIVECLOSURE: return "function";
    case OT_GENERATOR: return "generator";
    case OT_USERPOINTER: return "userpointer";
    case OT_THREAD: return "thread";
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_WEAKREF: return "weakref";
    default: return "unknown";
  }
}

}  // namespace Sqrat

#endif  // SQUIRREL_BIND_CONVERT_H
