// Placeholder bodies so that code written against the API links while the VM is built.
#include "squirrel/squirrel.h"

// Answers Squirrel API calls with fixed results that read as "no VM, nothing done": an SQRESULT is
// SQ_ERROR, a handle or pointer is null, a count or flag is zero, and a void call has no effect.
// No state is kept between calls, so whatever a setter or push receives is dropped and a later
// getter can't return it. Out parameters are left unwritten, so callers must initialise them or
// read them only after success. The exceptions are sq_malloc, sq_realloc and sq_free, which work
// on the C heap and need no VM.
HSQUIRRELVM sq_open(SQInteger initialstacksize) { return nullptr; }
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize) { return nullptr; }
void sq_seterrorhandler(HSQUIRRELVM v) {  }
void sq_close(HSQUIRRELVM v) {  }
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) {  }
// Null even after sq_setforeignptr, since the pointer given there isn't stored; a caller that
// keeps its context here must handle null.
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return nullptr; }
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc) {  }
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return nullptr; }
SQRESULT sq_suspendvm(HSQUIRRELVM v) { return SQ_ERROR; }
SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror) { return SQ_ERROR; }
SQInteger sq_getvmstate(HSQUIRRELVM v) { return 0; }
void sq_setcalldepthlimit(HSQUIRRELVM v, SQInteger depth) {  }
void sq_setmemorylimit(HSQUIRRELVM v, size_t bytes) {  }
void sq_setinstructionlimit(HSQUIRRELVM v, uint64_t count) {  }
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename, SQBool raiseerror) { return SQ_ERROR; }
// Fails without reading s or calling a compiler error handler, so the return value is the only
// sign that no closure was pushed.
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename, SQBool raiseerror) { return SQ_ERROR; }
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) {  }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) {  }
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) {  }
void sq_push(HSQUIRRELVM v, SQInteger idx) {  }
void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop) {  }
void sq_poptop(HSQUIRRELVM v) {  }
void sq_remove(HSQUIRRELVM v, SQInteger idx) {  }
// Stays 0 however much was pushed. Code that saves the top and restores it with sq_settop still
// pairs up, as both ends do nothing. Arithmetic on it can go negative: ScriptArgCount in
// bind/call.h gives 0 - 2 = -2, a case ArgCountError prints as 0.
SQInteger sq_gettop(HSQUIRRELVM v) { return 0; }
void sq_settop(HSQUIRRELVM v, SQInteger newtop) {  }
void sq_reservestack(HSQUIRRELVM v, SQInteger nsize) {  }
SQInteger sq_cmp(HSQUIRRELVM v) { return 0; }
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx) {  }
// Null for any size, so there is no block behind the result to write into.
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) { return nullptr; }
void sq_newtable(HSQUIRRELVM v) {  }
void sq_newarray(HSQUIRRELVM v, SQInteger size) {  }
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {  }
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask) { return SQ_ERROR; }
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len) {  }
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) {  }
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) {  }
void sq_pushbool(HSQUIRRELVM v, SQBool b) {  }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) {  }
void sq_pushnull(HSQUIRRELVM v) {  }
// OT_NULL for any index, so a test for a particular type, such as the OT_CLASS check in
// FindBoundClass, comes out false.
SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) { return OT_NULL; }
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) { return 0; }
SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQBool sq_instanceof(HSQUIRRELVM v) { return 0; }
void sq_tostring(HSQUIRRELVM v, SQInteger idx) {  }
// Returns no status, so a caller can't tell that *b was left alone; it has to hold a sensible
// value beforehand.
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b) {  }
// Leaves *c as the caller set it. NoSuchIndex in bind/class.h ignores the result and relies on
// this, building its message from the key it initialised.
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c) { return SQ_ERROR; }
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i) { return SQ_ERROR; }
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f) { return SQ_ERROR; }
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b) { return SQ_ERROR; }
SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread) { return SQ_ERROR; }
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p) { return SQ_ERROR; }
// The failure makes ReadBound return false before it copies anything out of the userdata pointer.
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag) { return SQ_ERROR; }
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag) { return SQ_ERROR; }
SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag) { return SQ_ERROR; }
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook) {  }
SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize) { return nullptr; }
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams, SQUnsignedInteger* nfreevars) { return SQ_ERROR; }
SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo* fi) { return SQ_ERROR; }
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name) { return SQ_ERROR; }
SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p) { return SQ_ERROR; }
// Construct in bind/class.h ignores this result and tests the pointer instead, which works because
// it sets that pointer to null first.
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag) { return SQ_ERROR; }
SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize) { return SQ_ERROR; }
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase) { return SQ_ERROR; }
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
void sq_weakref(HSQUIRRELVM v, SQInteger idx) {  }
SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t) { return SQ_ERROR; }
void sq_pushroottable(HSQUIRRELVM v) {  }
void sq_pushregistrytable(HSQUIRRELVM v) {  }
void sq_pushconsttable(HSQUIRRELVM v) {  }
SQRESULT sq_setroottable(HSQUIRRELVM v) { return SQ_ERROR; }
SQRESULT sq_setconsttable(HSQUIRRELVM v) { return SQ_ERROR; }
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) { return SQ_ERROR; }
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) { return SQ_ERROR; }
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
// A failed lookup reads as "key absent": PushClassRecord returns false, so the Class constructor
// goes on to create a class rather than reuse a recorded one.
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) { return SQ_ERROR; }
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval) { return SQ_ERROR; }
SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize) { return SQ_ERROR; }
SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx) { return SQ_ERROR; }
SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos) { return SQ_ERROR; }
SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) { return SQ_ERROR; }
// Failure is also how an iteration ends, so a loop that runs while sq_next succeeds has zero
// passes.
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx) { return SQ_ERROR; }
// Nothing is run and no result is pushed, even with retval set, so callers must not read a return
// value from the stack after this.
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) { return SQ_ERROR; }
SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror) { return SQ_ERROR; }
const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) { return nullptr; }
const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) { return nullptr; }
// SQ_ERROR is the normal answer here too: native functions return it directly to signal a script
// error, as BindError does. The text in err isn't kept for sq_getlasterror.
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err) { return SQ_ERROR; }
void sq_reseterror(HSQUIRRELVM v) {  }
void sq_getlasterror(HSQUIRRELVM v) {  }
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po) { return SQ_ERROR; }
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) {  }
void sq_addref(HSQUIRRELVM v, HSQOBJECT* po) {  }
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po) { return 0; }
// Writes nothing, so the object has a definite type afterwards only if the caller initialised it.
void sq_resetobject(HSQOBJECT* po) {  }
const SQChar* sq_objtostring(HSQOBJECT* o) { return nullptr; }
SQBool sq_objtobool(HSQOBJECT* o) { return 0; }
SQInteger sq_objtointeger(HSQOBJECT* o) { return 0; }
SQFloat sq_objtofloat(HSQOBJECT* o) { return 0; }
SQRESULT sq_getobjtypetag(HSQOBJECT* o, SQUserPointer* typetag) { return SQ_ERROR; }
SQInteger sq_collectgarbage(HSQUIRRELVM v) { return 0; }
SQRESULT sq_writeclosure(HSQUIRRELVM vm, SQWRITEFUNC writef, SQUserPointer up) { return SQ_ERROR; }
SQRESULT sq_readclosure(HSQUIRRELVM vm, SQREADFUNC readf, SQUserPointer up) { return SQ_ERROR; }
// The caller owns the block and must give it back through sq_free. Null means the heap had no
// room. These three functions have to share one allocator, so changing one means changing all of
// them.
void* sq_malloc(SQUnsignedInteger size) { return malloc(size); }
// oldsize is unused because the C heap tracks block sizes itself: growing from 16 to 32 bytes
// calls realloc(p, 32) and keeps the first 16. On failure the result is null and p is still valid
// and owned by the caller, so p mustn't be overwritten before the result is checked. A null p acts
// as a fresh allocation.
void* sq_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger newsize) { return realloc(p, newsize); }
// size is unused for the same reason, and a null p does nothing.
void sq_free(void* p, SQUnsignedInteger size) { free(p); }
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si) { return SQ_ERROR; }
void sq_setdebughook(HSQUIRRELVM v) {  }
