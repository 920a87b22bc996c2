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

const char* TypeName(squirrel::SQObjectType t);

inline std::string Expected(const char* what, squirrel::HSQUIRRELVM v, squirrel::SQInteger idx) {
  return std::string(what) + " expected, got " + TypeName(squirrel::sq_gettype(v, idx));
}

// The type tag of bound class C: the address of a per-class object.
template <class C>
struct ClassTag {
  static squirrel::SQUserPointer Get() {
    static char tag;
    return &tag;
  }
  // The registry's key of the class itself, beside the class's record under
  // Get(): an instance is made in one lookup.
  static squirrel::SQUserPointer ClassKey() {
    static char key;
    return &key;
  }
};

// Pushes a new instance of the class bound for C in this VM wrapping ptr;
// owned instances delete ptr when they die. cache: a bound function's (see
// ReadBound), or null. Defined in class.h.
template <class C>
bool PushInstance(squirrel::HSQUIRRELVM v, C* ptr, bool owned, unsigned char* cache = nullptr);

// Whether the value at idx is an instance of the class tagged tag, or of a
// script class derived from it.
inline bool InstanceHasTag(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, squirrel::SQUserPointer tag) {
  if (squirrel::sq_gettype(v, idx) != squirrel::OT_INSTANCE) return false;
  squirrel::SQInteger top = squirrel::sq_gettop(v);
  if (SQ_FAILED(squirrel::sq_getclass(v, idx))) return false;
  bool found = false;
  while (squirrel::sq_gettype(v, -1) == squirrel::OT_CLASS) {
    squirrel::SQUserPointer t = nullptr;
    if (SQ_SUCCEEDED(squirrel::sq_gettypetag(v, -1, &t)) && t == tag) {
      found = true;
      break;
    }
    if (SQ_FAILED(squirrel::sq_getbase(v, -1))) break;
  }
  squirrel::sq_settop(v, top);
  return found;
}

// The C++ object of the instance at idx when it is an instance of C's bound class.
template <class C>
bool GetInstance(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, C** out) {
  *out = nullptr;
  if (!InstanceHasTag(v, idx, ClassTag<C>::Get())) return false;
  squirrel::SQUserPointer p = nullptr;
  if (SQ_FAILED(squirrel::sq_getinstanceup(v, idx, &p, nullptr))) return false;
  *out = static_cast<C*>(p);
  return true;
}

template <class T, class Enable = void>
struct Var;

template <class T>
struct Var<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool Get(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, T* out, std::string* err) {
    squirrel::SQObjectType t = squirrel::sq_gettype(v, idx);
    if (t != squirrel::OT_INTEGER && t != squirrel::OT_FLOAT) {
      *err = Expected("integer", v, idx);
      return false;
    }
    squirrel::SQInteger i = 0;
    squirrel::sq_getinteger(v, idx, &i);
    *out = static_cast<T>(i);
    return true;
  }
  static void Push(squirrel::HSQUIRRELVM v, T value) { squirrel::sq_pushinteger(v, static_cast<squirrel::SQInteger>(value)); }
};

template <class T>
struct Var<T, std::enable_if_t<std::is_enum_v<T>>> {
  static bool Get(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, T* out, std::string* err) {
    squirrel::SQInteger i = 0;
    if (!Var<squirrel::SQInteger>::Get(v, idx, &i, err)) return false;
    *out = static_cast<T>(i);
    return true;
  }
  static void Push(squirrel::HSQUIRRELVM v, T value) { squirrel::sq_pushinteger(v, static_cast<squirrel::SQInteger>(value)); }
};

template <class T>
struct Var<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Get(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, T* out, std::string* err) {
    squirrel::SQObjectType t = squirrel::sq_gettype(v, idx);
    if (t != squirrel::OT_INTEGER && t != squirrel::OT_FLOAT) {
      *err = Expected("float", v, idx);
      return false;
    }
    squirrel::SQFloat f = 0;
    squirrel::sq_getfloat(v, idx, &f);
    *out = static_cast<T>(f);
    return true;
  }
  static void Push(squirrel::HSQUIRRELVM v, T value) { squirrel::sq_pushfloat(v, static_cast<squirrel::SQFloat>(value)); }
};

template <>
struct Var<bool> {
  static bool Get(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, bool* out, std::string* err) {
    if (squirrel::sq_gettype(v, idx) != squirrel::OT_BOOL) {
      *err = Expected("bool", v, idx);
      return false;
    }
    squirrel::SQBool b = SQFalse;
    squirrel::sq_getbool(v, idx, &b);
    *out = b != SQFalse;
    return true;
  }
  static void Push(squirrel::HSQUIRRELVM v, bool value) { squirrel::sq_pushbool(v, value ? SQTrue : SQFalse); }
};

// Text arguments: any value, converted as tostring() does. The converted
// string stays on the VM stack until the native returns, which keeps the
// pointer valid for the call.
template <>
struct Var<const squirrel::SQChar*> {
  static bool Get(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, const squirrel::SQChar** out, std::string* err) {
    if (squirrel::sq_gettype(v, idx) == squirrel::OT_STRING) return SQ_SUCCEEDED(squirrel::sq_getstring(v, idx, out));
    squirrel::sq_tostring(v, idx);
    if (SQ_FAILED(squirrel::sq_getstring(v, -1, out))) {
      *err = Expected("string", v, idx);
      return false;
    }
    return true;
  }
  static void Push(squirrel::HSQUIRRELVM v, const squirrel::SQChar* value) {
    if (value) squirrel::sq_pushstring(v, value, -1);
    else squirrel::sq_pushnull(v);
  }
};

template <>
struct Var<std::string> {
  static bool Get(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, std::string* out, std::string* err) {
    const squirrel::SQChar* s = nullptr;
    if (!Var<const squirrel::SQChar*>::Get(v, idx, &s, err)) return false;
    squirrel::SQInteger n = squirrel::sq_gettype(v, idx) == squirrel::OT_STRING ? squirrel::sq_getsize(v, idx) : static_cast<squirrel::SQInteger>(std::char_traits<char>::length(s));
    out->assign(s, static_cast<size_t>(n < 0 ? 0 : n));
    return true;
  }
  static void Push(squirrel::HSQUIRRELVM v, const std::string& value) {
    squirrel::sq_pushstring(v, value.data(), static_cast<squirrel::SQInteger>(value.size()));
  }
};

template <class C>
struct Var<C*, std::enable_if_t<std::is_class_v<C>>> {
  static bool Get(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, C** out, std::string* err) {
    if (squirrel::sq_gettype(v, idx) == squirrel::OT_NULL) {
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
  static void Push(squirrel::HSQUIRRELVM v, C* value) { PushCached(v, value, nullptr); }
  static void PushCached(squirrel::HSQUIRRELVM v, C* value, unsigned char* cache) {
    if (!value || !PushInstance<C>(v, value, false, cache)) squirrel::sq_pushnull(v);
  }
};

// Parameters taken by value or const reference convert as their plain type.
template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

inline const char* TypeName(squirrel::SQObjectType t) {
  switch (t) {
    case squirrel::OT_NULL: return "null";
    case squirrel::OT_INTEGER: return "integer";
    case squirrel::OT_FLOAT: return "float";
    case squirrel::OT_BOOL: return "bool";
    case squirrel::OT_STRING: return "string";
    case squirrel::OT_TABLE: return "table";
    case squirrel::OT_ARRAY: return "array";
    case squirrel::OT_USERDATA: return "userdata";
    case squirrel::OT_CLOSURE: return "function";
    case squirrel::OT_NATIVECLOSURE: return "function";
    case squirrel::OT_GENERATOR: return "generator";
    case squirrel::OT_USERPOINTER: return "userpointer";
    case squirrel::OT_THREAD: return "thread";
    case squirrel::OT_CLASS: return "class";
    case squirrel::OT_INSTANCE: return "instance";
    case squirrel::OT_WEAKREF: return "weakref";
    default: return "unknown";
  }
}

}  // namespace Sqrat

#endif  // SQUIRREL_BIND_CONVERT_H
