// Helpers shared by the library registration files.
#ifndef SQUIRREL_STDLIB_LIB_COMMON_H
#define SQUIRREL_STDLIB_LIB_COMMON_H

#include <cstddef>
#include <new>
#include <string>

#include "squirrel/squirrel.h"

namespace sqstd {

struct LibFunction {
  const squirrel::SQChar* name;
  squirrel::SQFUNCTION f;
  squirrel::SQInteger nparamscheck;   // 0: no check; as sq_setparamscheck
  const squirrel::SQChar* typemask;   // null: no type check
};

// Runs a library native so that no C++ exception reaches the VM: an
// allocation a script asks for and the machine cannot give (blob(2000000000))
// becomes a script error.
template <squirrel::SQFUNCTION F>
squirrel::SQInteger Guarded(squirrel::HSQUIRRELVM v) {
  try {
    return F(v);
  } catch (const std::bad_alloc&) {
    return squirrel::sq_throwerror(v, "out of memory");
  } catch (...) {
    return squirrel::sq_throwerror(v, "internal error");
  }
}

// Adds each function as a named native closure slot of the table or class on
// top of the stack.
void RegisterFunctions(squirrel::HSQUIRRELVM v, const LibFunction* fns, size_t count);
template <size_t N>
void RegisterFunctions(squirrel::HSQUIRRELVM v, const LibFunction (&fns)[N]) {
  RegisterFunctions(v, fns, N);
}

// Creates a new class (typetag set), fills it with fns, stores it in the
// registry under key and as slot `name` of the table at the top. Leaves the
// stack as it was.
void RegisterClass(squirrel::HSQUIRRELVM v, const squirrel::SQChar* name, const squirrel::SQChar* registry_key, squirrel::SQUserPointer typetag,
                   const LibFunction* fns, size_t count);

// Pushes the class stored under registry_key; false (nothing pushed) if absent.
bool PushRegistryClass(squirrel::HSQUIRRELVM v, const squirrel::SQChar* registry_key);

// Whether the value at idx is an instance of the class tagged tag or of a
// class derived from it.
bool InstanceHasTag(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, squirrel::SQUserPointer tag);

// sq_throwerror with a std::string.
squirrel::SQInteger Throw(squirrel::HSQUIRRELVM v, const std::string& msg);

// Reads a string argument with its real length (strings may hold zero bytes).
bool GetBytes(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, const squirrel::SQChar** s, size_t* len);

}  // namespace sqstd

#endif  // SQUIRREL_STDLIB_LIB_COMMON_H
