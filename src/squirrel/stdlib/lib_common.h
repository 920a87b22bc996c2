// Helpers shared by the library registration files.
#ifndef SQUIRREL_STDLIB_LIB_COMMON_H
#define SQUIRREL_STDLIB_LIB_COMMON_H

#include <cstddef>
#include <new>
#include <string>

#include "squirrel/squirrel.h"

namespace sqstd {

struct LibFunction {
  const SQChar* name;
  SQFUNCTION f;
  SQInteger nparamscheck;   // 0: no check; as sq_setparamscheck
  const SQChar* typemask;   // null: no type check
};

// Runs a library native so that no C++ exception reaches the VM: an
// allocation a script asks for and the machine cannot give (blob(2000000000))
// becomes a script error.
template <SQFUNCTION F>
SQInteger Guarded(HSQUIRRELVM v) {
  try {
    return F(v);
  } catch (const std::bad_alloc&) {
    return sq_throwerror(v, "out of memory");
  } catch (...) {
    return sq_throwerror(v, "internal error");
  }
}

// Adds each function as a named native closure slot of the table or class on
// top of the stack.
void RegisterFunctions(HSQUIRRELVM v, const LibFunction* fns, size_t count);
template <size_t N>
void RegisterFunctions(HSQUIRRELVM v, const LibFunction (&fns)[N]) {
  RegisterFunctions(v, fns, N);
}

// Creates a new class (typetag set), fills it with fns, stores it in the
// registry under key and as slot `name` of the table at the top. Leaves the
// stack as it was.
void RegisterClass(HSQUIRRELVM v, const SQChar* name, const SQChar* registry_key, SQUserPointer typetag,
                   const LibFunction* fns, size_t count);

// Pushes the class stored under registry_key; false (nothing pushed) if absent.
bool PushRegistryClass(HSQUIRRELVM v, const SQChar* registry_key);

// Whether the value at idx is an instance of the class tagged tag or of a
// class derived from it.
bool InstanceHasTag(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag);

// sq_throwerror with a std::string.
SQInteger Throw(HSQUIRRELVM v, const std::string& msg);

// Reads a string argument with its real length (strings may hold zero bytes).
bool GetBytes(HSQUIRRELVM v, SQInteger idx, const SQChar** s, size_t* len);

}  // namespace sqstd

#endif  // SQUIRREL_STDLIB_LIB_COMMON_H
