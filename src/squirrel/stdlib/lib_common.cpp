/*
 * Moves tables of native functions, and classes built from them, into a Squirrel VM through its
 * stack API. RegisterClass fills a new class through RegisterFunctions and keeps a second
 * reference in the registry, where PushRegistryClass finds it even if a script reassigns the
 * visible slot. InstanceHasTag then ties an instance back to its class by type tag. The
 * registering functions expect the target table or class on top of the stack.
 */
#include "squirrel/stdlib/lib_common.h"

using namespace squirrel;

namespace sqstd {

void RegisterFunctions(HSQUIRRELVM v, const LibFunction* fns, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    const LibFunction& f = fns[k];
    sq_pushstring(v, f.name, -1);
    sq_newclosure(v, f.f, 0);
    if (f.nparamscheck != 0 || f.typemask) sq_setparamscheck(v, f.nparamscheck, f.typemask);
    sq_setnativeclosurename(v, -1, f.name);
    sq_newslot(v, -3, SQFalse);
  }
}

void RegisterClass(HSQUIRRELVM v, const SQChar* name, const SQChar* registry_key, SQUserPointer typetag,
                   const LibFunction* fns, size_t count) {
  SQInteger top = sq_gettop(v);
  sq_pushstring(v, name, -1);
  sq_newclass(v, SQFalse);
  sq_settypetag(v, -1, typetag);
  RegisterFunctions(v, fns, count);
  // registry[key] = class
  sq_pushregistrytable(v);
  sq_pushstring(v, registry_key, -1);
  // The stack here is table, name, class, registry, key, so -3 is the class; pushing a copy leaves
  // the original for the last sq_newslot.
  sq_push(v, -3);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  sq_newslot(v, -3, SQFalse);
  sq_settop(v, top);
}

bool PushRegistryClass(HSQUIRRELVM v, const SQChar* registry_key) {
  sq_pushregistrytable(v);
  sq_pushstring(v, registry_key, -1);
  if (SQ_FAILED(sq_rawget(v, -2))) {
    sq_pop(v, 1);
    return false;
  }
  sq_remove(v, -2);
  if (sq_gettype(v, -1) != OT_CLASS) {
    sq_pop(v, 1);
    return false;
  }
  return true;
}

bool InstanceHasTag(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag) {
  if (sq_gettype(v, idx) != OT_INSTANCE) return false;
  SQInteger top = sq_gettop(v);
  if (SQ_FAILED(sq_getclass(v, idx))) return false;
  // A script class derived from a library class keeps the library's object.
  bool found = false;
  while (sq_gettype(v, -1) == OT_CLASS) {
    SQUserPointer t = nullptr;
    if (SQ_SUCCEEDED(sq_gettypetag(v, -1, &t)) && t == tag) {
      found = true;
      break;
    }
    // The base, or null at the root, lands on top, and the loop condition ends on null.
    if (SQ_FAILED(sq_getbase(v, -1))) break;
  }
  sq_settop(v, top);
  return found;
}

SQInteger Throw(HSQUIRRELVM v, const std::string& msg) { return sq_throwerror(v, msg.c_str()); }

bool GetBytes(HSQUIRRELVM v, SQInteger idx, const SQChar** s, size_t* len) {
  if (sq_gettype(v, idx) != OT_STRING || SQ_FAILED(sq_getstring(v, idx, s))) return false;
  SQInteger n = sq_getsize(v, idx);
  *len = n < 0 ? 0 : static_cast<size_t>(n);
  return true;
}

}  // namespace sqstd
