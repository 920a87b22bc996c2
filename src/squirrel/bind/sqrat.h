// Public header of src/squirrel (namespace squirrel).
// Binding templates: how the game's C++ functions, classes, variables,
// constants and enums become visible to scripts. Include this one header.
//
//   Sqrat::RootTable root(vm);
//   root.Func("Add", &Add);                         // free function
//   Sqrat::Class<Anim> anim(vm);                    // class with methods and properties
//   anim.Func("SetMode", &Anim::SetMode).Var("prio", &Anim::prio);
//   root.Bind("CAnime", anim);
//   Sqrat::ConstTable(vm).Const("_Flag", 1);        // compile-time constant
//
// Arguments are type-checked; a wrong type or count is a script error naming
// the function ("SetMode: argument 1: integer expected, got string").
#ifndef SQUIRREL_BIND_SQRAT_H
#define SQUIRREL_BIND_SQRAT_H

#include "squirrel/bind/call.h"
#include "squirrel/bind/class.h"
#include "squirrel/bind/convert.h"
#include "squirrel/bind/object.h"


#endif  // SQUIRREL_BIND_SQRAT_H
