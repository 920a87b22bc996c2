// The public C API over the VM.
#include <cstdarg>

#include "squirrel/sqvm.h"

namespace squirrel {

namespace {

// The place in this list is the metamethod's number: sq_open stores name i as _metamethodnames[i],
// so the order has to follow the MT_ values exactly. _get, for example, stands at index 7. A value
// added before MT_LAST needs its name here at the same place, or its entry stays null.
const char* kMetaNames[MT_LAST] = {"_add",   "_sub",     "_mul",    "_div",    "_unm",     "_modulo",
                                   "_set",   "_get",     "_typeof", "_nexti",  "_cmp",     "_call",
                                   "_cloned", "_newslot", "_delslot", "_tostring", "_newmember", "_inherited"};

// Raises msg and returns SQ_ERROR in one step, so a caller can fail with a single return. msg goes
// in as an argument of "%s", which keeps a percent sign in it from being read as a format.
SQRESULT api_error(HSQUIRRELVM v, const char* msg) {
  v->Raise("%s", msg);
  return SQ_ERROR;
}

// Gives a reference into the stack itself, so writing through it changes the slot, and it is good
// only while the slot stays in place. Code that pushes, pops or runs script while it still needs
// the value takes an SQObjectPtr copy instead, which holds its own reference.
SQObjectPtr& stk(HSQUIRRELVM v, SQInteger idx) { return v->StackAt(idx); }

// Checks against the whole stack, from 0 up to _top, and not against the current call's
// _stackbase. An index that resolves to a slot of an outer call therefore still counts as valid.
bool valid_index(HSQUIRRELVM v, SQInteger idx) {
  SQInteger a = v->AbsIndex(idx);
  return a >= 0 && a < v->_top;
}

// Fills _printfunc whenever the host has given no function or has passed null to sq_setprintfunc,
// so the pointer can be called without a null check.
void print_nothing(HSQUIRRELVM, const SQChar*, ...) {}

}  // namespace

// ------------------------------------------------------------------ vm

HSQUIRRELVM sq_open(SQInteger initialstacksize) {
  SQSharedState* ss = new SQSharedState();
  ss->_printfunc = print_nothing;
  SQVM* v = new SQVM(ss);
  // The host's own count on the VM. Without it, the first counted handle to this VM that goes away
  // would bring the count to zero. sq_close deletes the VM outright instead of releasing this
  // count.
  v->_uiRef++;
  v->_owned_by_api = true;
  if (initialstacksize > 0) v->GrowStack((int32_t)initialstacksize);
  // Marks the VM that owns the shared state: sq_close does its work for this one alone, and
  // sq_setroottable copies a new root table into the shared state for this one alone.
  ss->_rootvm = v;
  for (int i = 0; i < MT_LAST; i++) ss->_metamethodnames[i] = ss->Str(kMetaNames[i]);
  ss->_roottable = sq_make(OT_TABLE, SQTable::Create(ss, 0));
  ss->_registry = sq_make(OT_TABLE, SQTable::Create(ss, 0));
  ss->_consts = sq_make(OT_TABLE, SQTable::Create(ss, 0));
  ss->_str_this = ss->Str("this");
  ss->_str_vargv = ss->Str("vargv");
  ss->_str_parent = ss->Str("parent");
  ss->_str_constructor = ss->Str("constructor");
  // kept interned for the VM's life: raising the error of a full memory must
  // not itself need memory (every later "out of memory" finds this string)
  ss->_str_outofmemory = ss->Str("out of memory");
  v->_roottable = ss->_roottable;
  sq_init_default_delegates(v);
  sq_register_baselib(v);
  return v;
}

// The new thread shares the state of friendvm but copies its root table, error handler and foreign
// pointer as they are now; a later change to one VM does not reach the other. No count is added
// for the returned pointer: the value pushed on friendvm's stack is what holds the thread, so keep
// that, or a reference to it, while the pointer is in use.
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize) {
  SQSharedState* ss = friendvm->_sharedstate;
  SQVM* v = new SQVM(ss);
  if (initialstacksize > 0) v->GrowStack((int32_t)initialstacksize);
  v->_roottable = friendvm->_roottable;
  v->_errorhandler = friendvm->_errorhandler;
  v->_foreignptr = friendvm->_foreignptr;
  friendvm->Push(SQObjectPtr(OT_THREAD, v));
  return v;
}

void sq_close(HSQUIRRELVM v) {
  SQSharedState* ss = v->_sharedstate;
  // A thread made by sq_newthread is not the root VM, so closing it does nothing; it goes when its
  // last reference does.
  if (ss->_rootvm != v) return;
  ss->_closing = true;
  if (SQTable* t = ss->_sparetable) {
    ss->_sparetable = nullptr;
    delete t;  // out of the chain already, and no spare once closing
  }
  v->Finalize();
  ss->_roottable.Null();
  ss->_registry.Null();
  // Drops the references hosts took with sq_addref. Handles that still exist after this point
  // refer to values that may be destroyed in the passes below.
  ss->_refs.ReleaseAll();
  ss->_consts.Null();
  ss->_metamethodsmap.Null();
  for (auto& d : ss->_defdelegates) d.Null();
  // tear down whatever cycles are left
  for (;;) {
    std::vector<SQCollectable*> all;
    for (SQCollectable* c = ss->_gcchain; c; c = c->_next)
      if (c != v) all.push_back(c);
    if (all.empty()) break;
    // An extra count on each object first, because finalizing one drops its references to others
    // and could free an object still in the list. Two objects that refer only to each other go
    // from counts 1 and 1 to 2 and 2, back to 1 and 1 when finalized, and reach 0 in the last
    // loop, where they are destroyed.
    for (SQCollectable* c : all) c->_uiRef++;
    for (SQCollectable* c : all) c->Finalize();
    for (SQCollectable* c : all)
      if (--c->_uiRef == 0) sq_destroy_object(c);
    // Despite its name, this becomes true when something other than v is still on the chain after
    // the pass. If nothing is left, the outer loop runs once more, finds an empty list and ends;
    // otherwise the leftovers are unlinked and the loop ends here.
    bool progress = false;
    for (SQCollectable* c = ss->_gcchain; c; c = c->_next)
      if (c != v) {
        progress = true;
        break;
      }
    if (progress) {
      // objects still referenced from C handles: unlink them so the state can go
      std::vector<SQCollectable*> rest;
      // The objects are gathered into a list before any is unlinked, since unlinking changes the
      // very _next links this loop follows.
      for (SQCollectable* c = ss->_gcchain; c; c = c->_next)
        if (c != v) rest.push_back(c);
      for (SQCollectable* c : rest) c->Unlink();
      break;
    }
  }
  for (auto& m : ss->_metamethodnames) m.Null();
  ss->ClearMemos();
  ss->_str_this.Null();
  ss->_str_vargv.Null();
  ss->_str_parent.Null();
  ss->_str_constructor.Null();
  ss->_str_outofmemory.Null();
  // v was left out of the passes above, which walk the same chain, so it is taken off here, after
  // the other objects are gone.
  v->Unlink();
  v->_sharedstate = nullptr;
  delete v;
  // strings still alive (held from C) must not point at the freed state
  for (SQString* head : ss->_strings)
    for (SQString* s = head; s; s = s->_nextintern) s->_ss = nullptr;
  // The shared state goes last: the loop above still reads its string table to find the strings
  // that outlive it.
  delete ss;
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->_foreignptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->_foreignptr; }
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc) {
  v->_sharedstate->_printfunc = printfunc ? printfunc : print_nothing;
}
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->_sharedstate->_printfunc; }

// Changes nothing by itself. A native function has to return this value as its own result, and the
// VM suspends when it sees it.
SQRESULT sq_suspendvm(HSQUIRRELVM v) { return SQ_SUSPEND_FLAG; }

// Continues a suspended VM. With resumedret set, the value on top of the stack is popped and
// becomes the result of the call that suspended; it is taken only after the state check, so a
// refused wake-up leaves that value where it was. With retval set, a successful run pushes its
// result.
SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror) {
  SQObjectPtr ret;
  if (v->_suspended != SQ_VMSTATE_SUSPENDED) return api_error(v, "cannot resume a vm that is not running any code");
  if (resumedret) {
    v->_wakeupvalue = v->StackAt(-1);
    v->Pop();
  }
  if (!v->WakeUp(resumedret != 0, retval != 0, raiseerror != 0, ret)) return SQ_ERROR;
  if (retval) v->Push(ret);
  return SQ_OK;
}

SQInteger sq_getvmstate(HSQUIRRELVM v) {
  // Tested before the call stack, because a suspended VM still has its call frames and would
  // otherwise be reported as running.
  if (v->_suspended == SQ_VMSTATE_SUSPENDED) return SQ_VMSTATE_SUSPENDED;
  return v->_callstack.empty() ? SQ_VMSTATE_IDLE : SQ_VMSTATE_RUNNING;
}

// The limit belongs to the shared state, so it holds for the VM and its threads alike. A depth of
// 0 or below becomes 1.
void sq_setcalldepthlimit(HSQUIRRELVM v, SQInteger depth) { v->_sharedstate->_calldepthlimit = depth > 0 ? depth : 1; }
// Zero means no limit: the checks in sq_newuserdata and sq_arrayresize are skipped when _memlimit
// is 0. This limit is shared between the VM and its threads, while the instruction budget set
// below belongs to one VM.
void sq_setmemorylimit(HSQUIRRELVM v, size_t bytes) { v->_sharedstate->_memlimit = bytes; }
void sq_setinstructionlimit(HSQUIRRELVM v, uint64_t count) { v->_instrbudget = count; }

// ------------------------------------------------------------------ compiler

namespace {
// A read position over a buffer of known length: ptr is the next byte to hand out, and size - ptr
// bytes remain. It does not own buf, so the buffer has to last until the compile call returns.
struct BufState {
  const SQChar* buf;
  SQInteger ptr;
  SQInteger size;
};
SQInteger buf_lexfeed(SQUserPointer file) {
  BufState* b = (BufState*)file;
  // The cast to unsigned char keeps bytes above 127 positive: 0xE9 is returned as 233, not -23.
  // The end of the buffer is reported as 0, so a zero byte inside the text looks the same to the
  // reader as the end.
  if (b->size != b->ptr) return (unsigned char)b->buf[b->ptr++];
  return 0;
}
}  // namespace

// Turns the source into a function prototype and pushes a closure over it, which is not run;
// sq_call does that. On failure nothing is pushed. The local proto holds the prototype until the
// closure has taken it.
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename, SQBool raiseerror) {
  SQObjectPtr proto;
  if (!sq_compile_source(v, read, p, sourcename, proto, raiseerror != 0, v->_sharedstate->_debuginfo)) return SQ_ERROR;
  SQClosure* c = SQClosure::Create(v->_sharedstate, _funcproto(proto));
  v->Push(sq_make(OT_CLOSURE, c));
  return SQ_OK;
}

// The length is given, so s needs no terminating zero. A size of 0 is accepted and reads as an
// empty source. The BufState can live on this function's own stack because the whole text is read
// before sq_compile returns.
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename, SQBool raiseerror) {
  if (!s || size < 0) return api_error(v, "invalid buffer");
  BufState b{s, 0, size};
  return sq_compile(v, buf_lexfeed, &b, sourcename, raiseerror);
}

// Line information is always kept: error reports and getstackinfos need it.
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { (void)enable; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { v->_sharedstate->_notifyallexceptions = enable != 0; }
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) { v->_sharedstate->_compilererrorhandler = f; }

// ------------------------------------------------------------------ stack

void sq_push(HSQUIRRELVM v, SQInteger idx) {
  // A copy, not a reference: Push may have to grow the stack, which could move the slot that is
  // being read.
  SQObjectPtr o = stk(v, idx);
  v->Push(o);
}
void sq_pop(HSQUIRRELVM v, SQInteger n) {
  // Limits the count to what the current call has on the stack. With 3 values there, a request for
  // 5 pops 3, so the slots of outer calls below _stackbase are never touched.
  if (n > v->_top - v->_stackbase) n = v->_top - v->_stackbase;
  if (n > 0) v->Pop(n);
}
void sq_poptop(HSQUIRRELVM v) { sq_pop(v, 1); }
void sq_remove(HSQUIRRELVM v, SQInteger idx) {
  if (!valid_index(v, idx)) return;
  SQInteger a = v->AbsIndex(idx);
  // Moves each later value one slot down, then drops the emptied top slot. Removing b from a, b,
  // c, d leaves a, c, d, so negative indexes to the values above b still name the same values,
  // while positive ones shift by one.
  for (SQInteger i = a; i < v->_top - 1; i++) v->_stack[(size_t)i] = std::move(v->_stack[(size_t)i + 1]);
  v->Pop();
}
// Counts the values of the current call only, from _stackbase up, so inside a native function it
// covers that call's own arguments and whatever the function has pushed.
SQInteger sq_gettop(HSQUIRRELVM v) { return v->_top - v->_stackbase; }
// Pops down or fills up with nulls to reach newtop; going from 2 to 5 pushes three nulls. Saving
// sq_gettop and passing it back here is how the binding templates clean up after themselves on
// both success and failure.
void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
  SQInteger top = sq_gettop(v);
  if (newtop < 0) newtop = 0;
  if (top > newtop)
    sq_pop(v, top - newtop);
  else
    while (top++ < newtop) sq_pushnull(v);
}
// nsize is room wanted above the current top, while GrowStack takes the total size. With _top at
// 100 and 120 slots, asking for 50 grows the stack to 150, and asking for 20 does nothing.
void sq_reservestack(HSQUIRRELVM v, SQInteger nsize) {
  if (nsize > 0 && (size_t)(v->_top + nsize) > v->_stack.size()) v->GrowStack((int32_t)(v->_top + nsize));
}
// Compares the two topmost values, with the lower one as the left operand, and leaves both on the
// stack for the caller to pop.
SQInteger sq_cmp(HSQUIRRELVM v) {
  SQInteger res = 0;
  SQObjectPtr a = stk(v, -2), b = stk(v, -1);
  v->ObjCmp(a, b, res);
  return res;
}
// Copies the value: the source stack keeps its slot in spite of the name.
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx) {
  SQObjectPtr o = stk(src, idx);
  dest->Push(o);
}

// ------------------------------------------------------------------ object creation

SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) {
  // One value is pushed on every path, a null when the size is refused, so the caller has one
  // value to pop either way and tells failure by the null return. The size test comes before the
  // cast to SQInteger, which a larger number might not fit.
  size_t lim = v->_sharedstate->_memlimit;
  if ((lim && size > lim) || size > (SQUnsignedInteger)INT32_MAX) {
    v->Push(SQObjectPtr());
    return nullptr;
  }
  SQUserData* u = SQUserData::Create(v->_sharedstate, (SQInteger)size);
  v->Push(sq_make(OT_USERDATA, u));
  // A block whose recorded size differs from the request counts as a failure: the userdata stays
  // pushed, but the caller gets null instead of a pointer to too little memory.
  if (u->_size != (SQInteger)size) return nullptr;
  return u->_data;
}
void sq_newtable(HSQUIRRELVM v) { v->Push(sq_make(OT_TABLE, SQTable::Create(v->_sharedstate, 0))); }
void sq_newarray(HSQUIRRELVM v, SQInteger size) {
  v->Push(sq_make(OT_ARRAY, SQArray::Create(v->_sharedstate, size > 0 ? size : 0)));
}
// Takes the top nfreevars values as the closure's free variables, lowest first, and replaces them
// with the closure. After pushing a and then b with nfreevars 2, a is free variable 0 and b is 1.
// A count larger than the current call's stack is cut down to it.
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
  SQNativeClosure* nc = SQNativeClosure::Create(v->_sharedstate, func);
  SQInteger n = (SQInteger)nfreevars;
  if (n > sq_gettop(v)) n = sq_gettop(v);
  for (SQInteger i = 0; i < n; i++) nc->_outervalues.push_back(v->_stack[(size_t)(v->_top - n + i)]);
  v->Pop(n);
  v->Push(sq_make(OT_NATIVECLOSURE, nc));
}

// Two results are not type bits: -1 accepts any type, and 0 marks a letter that is not known,
// which compile_typemask turns into an error.
static SQInteger typechar_mask(char c) {
  switch (c) {
    case 'o': return _RT_NULL;
    case 'i': return _RT_INTEGER;
    case 'f': return _RT_FLOAT;
    case 'n': return _RT_INTEGER | _RT_FLOAT;
    case 's': return _RT_STRING;
    case 't': return _RT_TABLE;
    case 'a': return _RT_ARRAY;
    case 'u': return _RT_USERDATA;
    case 'c': return _RT_CLOSURE | _RT_NATIVECLOSURE;
    case 'b': return _RT_BOOL;
    case 'g': return _RT_GENERATOR;
    case 'p': return _RT_USERPOINTER;
    case 'v': return _RT_THREAD;
    case 'x': return _RT_INSTANCE;
    case 'y': return _RT_CLASS;
    case 'r': return _RT_WEAKREF;
    case '.': return -1;
    default: return 0;
  }
}

// Builds one mask per parameter. "x i|s ." gives three entries: instance, then integer or string,
// then -1 for anything. Spaces between entries are skipped, and a mask that ends in '|' is
// refused. On failure res may already hold the entries parsed so far, so the caller clears it.
static bool compile_typemask(std::vector<SQInteger>& res, const SQChar* typemask) {
  SQInteger mask = 0;
  size_t i = 0;
  while (typemask[i] != 0) {
    char c = typemask[i];
    if (c == ' ') {
      i++;
      continue;
    }
    SQInteger m = typechar_mask(c);
    if (m == 0) return false;
    // A '.' makes the whole parameter accept anything, so alternatives collected before it are
    // dropped: "i|." gives the single entry -1.
    if (m == -1) {
      res.push_back(-1);
      mask = 0;
      i++;
      continue;
    }
    mask |= m;
    i++;
    if (typemask[i] == '|') {
      i++;
      if (typemask[i] == 0) return false;
      continue;
    }
    res.push_back(mask);
    mask = 0;
  }
  return true;
}

// Succeeds only for a native closure with no argument checks, no bound environment and exactly one
// free variable, that is, one where a call has nothing to do beyond passing that variable along.
// Any other value gives SQ_ERROR without raising a message and leaves the outputs alone. freevar
// is filled without a reference, so it is good only while the closure keeps it.
SQRESULT sq_getplainnative(HSQUIRRELVM v, SQInteger idx, SQFUNCTION* f, HSQOBJECT* freevar) {
  const SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_NATIVECLOSURE) return SQ_ERROR;
  SQNativeClosure* nc = _nativeclosure(o);
  if (nc->_nparamscheck != 0 || !nc->_typecheck.empty() || nc->_outervalues.size() != 1 || sqtype(nc->_env) != OT_NULL)
    return SQ_ERROR;
  *f = nc->_function;
  *freevar = nc->_outervalues[0];
  return SQ_OK;
}

// Besides the kept field reads, the default-delegate misses remembered by sq_peekoptional are
// compared with _keystamp too. Raising it makes them all stale, which costs one fresh lookup per
// key, so calls like this belong in setup and not in each frame.
SQRESULT sq_setfieldread(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag, SQFIELDREAD read) {
  const SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_NATIVECLOSURE) return api_error(v, "native closure expected");
  _nativeclosure(o)->_fieldread = read;
  _nativeclosure(o)->_fieldtag = typetag;
  ++v->_sharedstate->_keystamp;  // a kept field read may go through it
  return SQ_OK;
}

SQRESULT sq_setgettertable(HSQUIRRELVM v, SQInteger idx) {
  const SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_NATIVECLOSURE) return api_error(v, "native closure expected");
  _nativeclosure(o)->_gettertable = true;
  ++v->_sharedstate->_keystamp;
  return SQ_OK;
}

// Works on the closure at the top of the stack. SQ_MATCHTYPEMASKSTRING takes the parameter count
// from the mask, so "x i|s ." requires 3, counting the `this` value; without a mask there is
// nothing to count and the check is switched off.
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask) {
  SQObjectPtr& o = stk(v, -1);
  if (sqtype(o) != OT_NATIVECLOSURE) return api_error(v, "native closure expected");
  SQNativeClosure* nc = _nativeclosure(o);
  ++v->_sharedstate->_keystamp;  // a kept field read counts on its getter's checks
  nc->_nparamscheck = nparamscheck;
  nc->_typecheck.clear();
  if (typemask) {
    if (!compile_typemask(nc->_typecheck, typemask)) {
      // Removes the entries parsed before the bad letter, so the closure is not left with half a
      // mask.
      nc->_typecheck.clear();
      return api_error(v, "invalid typemask");
    }
    if (nparamscheck == SQ_MATCHTYPEMASKSTRING) nc->_nparamscheck = (SQInteger)nc->_typecheck.size();
  } else if (nparamscheck == SQ_MATCHTYPEMASKSTRING) {
    nc->_nparamscheck = 0;
  }
  return SQ_OK;
}

// Leaves the closure at idx as it is and makes a copy bound to the environment on top of the
// stack; the copy then takes the environment's place there. Script closures share the prototype
// but get their own free variables and default parameters.
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_CLOSURE && sqtype(o) != OT_NATIVECLOSURE) return api_error(v, "the target is not a closure");
  SQObjectPtr env = stk(v, -1);
  if (!ISREFCOUNTED(sqtype(env))) return api_error(v, "invalid environment");
  // The environment is held weakly: a closure stored in the very table it is bound to would
  // otherwise form a cycle that keeps both alive. The caller has to keep the environment alive for
  // as long as it is needed.
  SQObjectPtr w = SQObjectPtr(OT_WEAKREF, _refcounted(env)->GetWeakRef(sqtype(env)));
  SQObjectPtr ret;
  if (sqtype(o) == OT_CLOSURE) {
    SQClosure* src = _closure(o);
    SQClosure* c = SQClosure::Create(v->_sharedstate, src->Proto());
    c->_outervalues.CopyFrom(src->_outervalues);
    c->_defaultparams.CopyFrom(src->_defaultparams);
    c->_env = w;
    ret = sq_make(OT_CLOSURE, c);
  } else {
    SQNativeClosure* src = _nativeclosure(o);
    SQNativeClosure* c = SQNativeClosure::Create(v->_sharedstate, src->_function);
    c->_outervalues = src->_outervalues;
    c->_name = src->_name;
    c->_typecheck = src->_typecheck;
    c->_nparamscheck = src->_nparamscheck;
    c->_env = w;
    ret = sq_make(OT_NATIVECLOSURE, c);
  }
  v->Pop();
  v->Push(ret);
  return SQ_OK;
}

// A null s pushes a script null, so the stack grows by one in either case. A length of -1 means
// that s ends with a zero.
void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len) {
  if (!s) {
    v->Push(SQObjectPtr());
    return;
  }
  v->Push(v->_sharedstate->PushedStr(s, len));
}
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { v->Push(SQObjectPtr(f)); }
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->Push(SQObjectPtr(n)); }
void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->Push(SQObjectPtr(b != 0)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) {
  SQObjectPtr o;
  o._type = OT_USERPOINTER;
  // The whole union is zeroed before the pointer goes in: where a pointer is narrower than raw,
  // the remaining bytes would otherwise keep an older value.
  o._unVal.raw = 0;
  o._unVal.pUserPointer = p;
  v->Push(o);
}
void sq_pushnull(HSQUIRRELVM v) { v->Push(SQObjectPtr()); }

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) { return sqtype(stk(v, idx)); }

// For instances and classes this is the size of the native user data, not the number of members. A
// type without a size raises an error and returns SQ_ERROR, a negative number, which is why
// Var<std::string>::Get guards against n below 0.
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = stk(v, idx);
  switch (sqtype(o)) {
    case OT_STRING: return _string(o)->_len;
    case OT_TABLE: return _table(o)->CountUsed();
    case OT_ARRAY: return _array(o)->Size();
    case OT_USERDATA: return _userdata(o)->_size;
    case OT_INSTANCE: return _instance(o)->_udsize;
    case OT_CLASS: return _class(o)->_udsize;
    default: return api_error(v, "type not supported");
  }
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_CLASS) return api_error(v, "invalid type");
  // A class without a base pushes null instead of failing. InstanceHasTag relies on that: its loop
  // ends when the value on top is no longer a class.
  SQClass* b = _class(o)->_base;
  if (b)
    v->Push(SQObjectPtr(OT_CLASS, b));
  else
    v->Push(SQObjectPtr());
  return SQ_OK;
}

// Expects the instance below the class on top of the stack, and leaves both there. Other types
// answer false without raising an error.
SQBool sq_instanceof(HSQUIRRELVM v) {
  SQObjectPtr& inst = stk(v, -2);
  SQObjectPtr& cl = stk(v, -1);
  if (sqtype(inst) != OT_INSTANCE || sqtype(cl) != OT_CLASS) return SQFalse;
  return _instance(inst)->InstanceOf(_class(cl)) ? SQTrue : SQFalse;
}

void sq_tostring(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = stk(v, idx), res;
  // res starts as null and is pushed whatever ToString reports, so exactly one value is added.
  // Var<const SQChar*>::Get then uses sq_getstring to find out whether it really got a string.
  v->ToString(o, res);
  v->Push(res);
}

// Only null, false and zero numbers are false; an empty string, table or array counts as true.
// Integers and bools share the nInteger field, so one test serves both.
static bool obj_truth(const SQObject& o) {
  switch (o._type) {
    case OT_NULL: return false;
    case OT_INTEGER:
    case OT_BOOL: return o._unVal.nInteger != 0;
    case OT_FLOAT: return o._unVal.fFloat != 0.0f;
    default: return true;
  }
}

void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b) { *b = obj_truth(stk(v, idx)) ? SQTrue : SQFalse; }

// The pointer leads into the string object and lasts only as long as that object does, so the
// value has to stay on the stack or be held elsewhere. A wrong type returns SQ_ERROR but raises no
// message; the caller supplies its own.
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_STRING) return SQ_ERROR;
  *c = _string(o)->_val;
  return SQ_OK;
}
// Accepts bools as well, as 0 or 1, which sq_getfloat does not. Code that wants to refuse bools
// has to look at the type first, as the integer Var does.
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) == OT_INTEGER || sqtype(o) == OT_FLOAT) {
    *i = _tointeger(o);
    return SQ_OK;
  }
  if (sqtype(o) == OT_BOOL) {
    *i = _integer(o);
    return SQ_OK;
  }
  return SQ_ERROR;
}
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) == OT_INTEGER || sqtype(o) == OT_FLOAT) {
    *f = _tofloat(o);
    return SQ_OK;
  }
  return SQ_ERROR;
}
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_BOOL) return SQ_ERROR;
  *b = _integer(o) ? SQTrue : SQFalse;
  return SQ_OK;
}
SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_THREAD) return api_error(v, "wrong type");
  *thread = _thread(o);
  return SQ_OK;
}
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_USERPOINTER) return api_error(v, "wrong type");
  *p = _userpointer(o);
  return SQ_OK;
}
// For a native closure whose single free variable is a userdata: the VM puts that value on top,
// after the arguments. With _stackbase 10 and _top 14 the slots are `this`, two arguments and the
// userdata, so nargs is 14 - 10 - 2 = 2. nargs is meaningful only when the returned pointer is not
// null, since it is also written when the frame is empty.
SQUserPointer sq_getnativebound(HSQUIRRELVM v, SQInteger* nargs) {
  const int32_t top = v->_top;
  *nargs = top - v->_stackbase - 2;
  if (top <= v->_stackbase) return nullptr;
  const SQObjectPtr& o = v->_stack[(size_t)top - 1];
  return sqtype(o) == OT_USERDATA ? _userdata(o)->_data : nullptr;
}
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_USERDATA) return api_error(v, "wrong type");
  *p = _userdata(o)->_data;
  if (typetag) *typetag = _userdata(o)->_typetag;
  return SQ_OK;
}
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag) {
  SQObjectPtr& o = stk(v, idx);
  switch (sqtype(o)) {
    case OT_USERDATA: _userdata(o)->_typetag = typetag; return SQ_OK;
    case OT_CLASS:
      _class(o)->_typetag = typetag;
      ++v->_sharedstate->_keystamp;  // a kept field read counts on its class's tag
      return SQ_OK;
    default: return api_error(v, "invalid object type");
  }
}
// An instance reports the tag of its direct class only. A script class derived from a tagged class
// has a tag field of its own, so a caller that wants to accept derived classes walks the bases, as
// sq_getinstanceup and InstanceHasTag do. No error message is raised here; sq_gettypetag adds one.
SQRESULT sq_getobjtypetag(HSQOBJECT* o, SQUserPointer* typetag) {
  switch (o->_type) {
    case OT_INSTANCE: *typetag = o->_unVal.pInstance->_class ? o->_unVal.pInstance->_class->_typetag : nullptr; return SQ_OK;
    case OT_USERDATA: *typetag = o->_unVal.pUserData->_typetag; return SQ_OK;
    case OT_CLASS: *typetag = o->_unVal.pClass->_typetag; return SQ_OK;
    default: return SQ_ERROR;
  }
}
SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag) {
  SQObjectPtr o = stk(v, idx);
  if (SQ_FAILED(sq_getobjtypetag(&o, typetag))) return api_error(v, "invalid object type");
  return SQ_OK;
}
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook) {
  // A bad index or a type without a hook is ignored silently, as the function has no result to
  // report it with. A hook set on a class also makes sq_newinstancedata and sq_newinstancecopy
  // refuse that class.
  if (!valid_index(v, idx)) return;
  SQObjectPtr& o = stk(v, idx);
  switch (sqtype(o)) {
    case OT_USERDATA: _userdata(o)->_hook = hook; break;
    case OT_INSTANCE: _instance(o)->_hook = hook; break;
    case OT_CLASS: _class(o)->_hook = hook; break;
    default: break;
  }
}
SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize) {
  auto& s = v->_sharedstate->_scratch;
  size_t need = minsize > 0 ? (size_t)minsize : 1;
  // Grows by half as much again plus 16, so a request for 100 makes 166 and slightly larger ones
  // later need no new memory. The buffer is shared by the VM and its threads: a later call may
  // move it and its user will overwrite it, so the contents should be used at once.
  if (s.size() < need) s.resize(need + need / 2 + 16);
  return s.data();
}
// For a script function with variable arguments, the last entry of _parameters is the list that
// collects them and is not counted: three entries are reported as two. For a native closure the
// number is whatever sq_setparamscheck stored.
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams, SQUnsignedInteger* nfreevars) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) == OT_CLOSURE) {
    SQFunctionProto* f = _closure(o)->Proto();
    *nparams = (SQUnsignedInteger)(f->_parameters.size() - (f->_varparams ? 1 : 0));
    *nfreevars = (SQUnsignedInteger)f->_outervalues.size();
    return SQ_OK;
  }
  if (sqtype(o) == OT_NATIVECLOSURE) {
    *nparams = (SQUnsignedInteger)_nativeclosure(o)->_nparamscheck;
    *nfreevars = (SQUnsignedInteger)_nativeclosure(o)->_outervalues.size();
    return SQ_OK;
  }
  return api_error(v, "the object is not a closure");
}
SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo* fi) {
  SQInteger n = (SQInteger)v->_callstack.size();
  if (level < 0 || level >= n) return api_error(v, "the level doesn't exist");
  // Level 0 is the innermost call, which is the last entry of _callstack. With 3 calls active,
  // level 0 reads entry 2 and level 2 reads entry 0.
  SQCallInfo& ci = v->_callstack[(size_t)(n - 1 - level)];
  if (sqtype(ci._closure) != OT_CLOSURE) return api_error(v, "the object is not a closure");
  SQFunctionProto* f = _closure(ci._closure)->Proto();
  fi->funcid = f;
  fi->name = sqtype(f->_name) == OT_STRING ? _string(f->_name)->_val : "unknown";
  fi->source = sqtype(f->_sourcename) == OT_STRING ? _string(f->_sourcename)->_val : "unknown";
  return SQ_OK;
}
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_NATIVECLOSURE) return api_error(v, "the object is not a nativeclosure");
  _nativeclosure(o)->_name = v->_sharedstate->Str(name);
  return SQ_OK;
}
SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_INSTANCE) return api_error(v, "the object is not a class instance");
  _instance(o)->_userpointer = p;
  return SQ_OK;
}
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_INSTANCE) return api_error(v, "the object is not a class instance");
  SQInstance* inst = _instance(o);
  if (typetag) {
    bool found = false;
    // The instance's class and then each base is tried, so an object of a derived class passes for
    // its base's tag. A null typetag skips the check, and the caller then has to know what the
    // pointer is; GetInstance does so, having tested the tag beforehand.
    for (SQClass* c = inst->_class; c; c = c->_base)
      if (c->_typetag == typetag) {
        found = true;
        break;
      }
    if (!found) return api_error(v, "invalid type tag");
  }
  *p = inst->_userpointer;
  return SQ_OK;
}
SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_CLASS) return api_error(v, "the object is not a class");
  if (_class(o)->_locked) return api_error(v, "the class is locked");
  _class(o)->_udsize = udsize > 0 ? udsize : 0;
  return SQ_OK;
}
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase) {
  SQClass* base = nullptr;
  if (hasbase) {
    SQObjectPtr& b = stk(v, -1);
    if (sqtype(b) != OT_CLASS) return api_error(v, "invalid base type");
    base = _class(b);
  }
  SQObjectPtr c = sq_make(OT_CLASS, SQClass::Create(v->_sharedstate, base));
  // The base is popped only after the new class has been made, because until then the stack slot
  // may be all that keeps it alive.
  if (hasbase) v->Pop();
  v->Push(c);
  return SQ_OK;
}
// Makes the instance without calling the script constructor, and leaves the class where it was on
// the stack.
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_CLASS) return api_error(v, "the object is not a class");
  v->Push(sq_make(OT_INSTANCE, _class(o)->CreateInstance()));
  return SQ_OK;
}
SQRESULT sq_newinstancedata(HSQUIRRELVM v, const HSQOBJECT* cls, SQInteger size, SQUserPointer* data) {
  if (!cls || cls->_type != OT_CLASS) return api_error(v, "the object is not a class");
  SQClass* c = cls->_unVal.pClass;
  // The bytes asked for here take the place of user data laid out by the class, so a class with
  // its own size or release hook is refused, as is a size of 0 or less.
  if (size <= 0 || c->_udsize > 0 || c->_hook) return api_error(v, "the class keeps its own user data");
  // The slot first, so that running out of memory leaves nothing made; the
  // new instance is then written into it with its one reference.
  if ((size_t)v->_top >= v->_stack.size()) v->GrowStack(v->_top + 1);
  SQInstance* inst = SQInstance::Create(v->_sharedstate, c, (size_t)size);
  v->_stack[(size_t)v->_top++] = SQObjectPtr(OT_INSTANCE, inst);
  if (data) *data = inst->_userpointer;
  return SQ_OK;
}
// Works like sq_newinstancedata, but fills the instance's data from size bytes at src, which
// therefore may not be null. The caller keeps src.
SQRESULT sq_newinstancecopy(HSQUIRRELVM v, const HSQOBJECT* cls, const void* src, SQInteger size) {
  if (!cls || cls->_type != OT_CLASS) return api_error(v, "the object is not a class");
  SQClass* c = cls->_unVal.pClass;
  if (size <= 0 || !src || c->_udsize > 0 || c->_hook) return api_error(v, "the class keeps its own user data");
  if ((size_t)v->_top >= v->_stack.size()) v->GrowStack(v->_top + 1);
  SQInstance* inst = SQInstance::Create(v->_sharedstate, c, (size_t)size, src);
  v->_stack[(size_t)v->_top++] = SQObjectPtr(OT_INSTANCE, inst);
  return SQ_OK;
}
SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = stk(v, idx);
  if (sqtype(o) != OT_CLASS) return api_error(v, "the object is not a class");
  SQObjectPtr key = stk(v, -2), val = stk(v, -1), attrs;
  // A null key stands for the attributes of the class itself, any other key for those of one
  // member. In both cases key and value are replaced by the previous attributes, so the stack ends
  // one value lower; on an unknown member both stay on it.
  if (sqtype(key) == OT_NULL) {
    attrs = _class(o)->_attributes;
    _class(o)->_attributes = val;
    v->Pop(2);
    v->Push(attrs);
    return SQ_OK;
  }
  if (_class(o)->GetAttributes(key, attrs)) {
    _class(o)->SetAttributes(key, val);
    v->Pop(2);
    v->Push(attrs);
    return SQ_OK;
  }
  return api_error(v, "wrong index");
}
SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = stk(v, idx);
  if (sqtype(o) != OT_CLASS) return api_error(v, "the object is not a class");
  SQObjectPtr key = stk(v, -1), attrs;
  if (sqtype(key) == OT_NULL) {
    v->Pop();
    v->Push(_class(o)->_attributes);
    return SQ_OK;
  }
  if (_class(o)->GetAttributes(key, attrs)) {
    v->Pop();
    v->Push(attrs);
    return SQ_OK;
  }
  return api_error(v, "wrong index");
}
SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = stk(v, idx);
  if (sqtype(o) != OT_INSTANCE) return api_error(v, "the object is not a class instance");
  v->Push(SQObjectPtr(OT_CLASS, _instance(o)->_class));
  return SQ_OK;
}
void sq_weakref(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = stk(v, idx);
  // Numbers, bools and null have no object that could die, so they are pushed as they are and the
  // caller gets a usable value for every type.
  if (ISREFCOUNTED(sqtype(o))) {
    v->Push(SQObjectPtr(OT_WEAKREF, _refcounted(o)->GetWeakRef(sqtype(o))));
    return;
  }
  v->Push(o);
}
SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t) {
  SQObjectPtr& d = v->_sharedstate->DefDelegate(t);
  if (sqtype(d) != OT_TABLE) return api_error(v, "the type doesn't have a default delegate");
  v->Push(d);
  return SQ_OK;
}

// ------------------------------------------------------------------ object manipulation

void sq_pushroottable(HSQUIRRELVM v) { v->Push(v->_roottable); }
void sq_pushregistrytable(HSQUIRRELVM v) { v->Push(v->_sharedstate->_registry); }
void sq_pushconsttable(HSQUIRRELVM v) { v->Push(v->_sharedstate->_consts); }
SQRESULT sq_setroottable(HSQUIRRELVM v) {
  SQObjectPtr o = stk(v, -1);
  if (sqtype(o) != OT_TABLE && sqtype(o) != OT_NULL) return api_error(v, "ivalid type");
  v->_roottable = o;
  // Only the root VM's change reaches the shared state. A thread that sets a root table changes
  // its own and no other.
  if (v == v->_sharedstate->_rootvm) v->_sharedstate->_roottable = o;
  v->Pop();
  return SQ_OK;
}
SQRESULT sq_setconsttable(HSQUIRRELVM v) {
  SQObjectPtr o = stk(v, -1);
  if (sqtype(o) != OT_TABLE) return api_error(v, "ivalid type, expected table");
  v->_sharedstate->_consts = o;
  v->Pop();
  return SQ_OK;
}

// Key and value are popped once NewSlot has been tried, whether it worked or not, but stay on the
// stack when a check before it fails. Callers that need a known stack afterwards restore the top
// themselves, as Table::PushAndBind does.
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
  if (sq_gettop(v) < 3) return api_error(v, "not enough params in the stack");
  SQObjectPtr self = stk(v, idx);
  if (sqtype(self) != OT_TABLE && sqtype(self) != OT_CLASS) return api_error(v, "invalid type");
  SQObjectPtr key = stk(v, -2), val = stk(v, -1);
  if (sqtype(key) == OT_NULL) return api_error(v, "null is not a valid key");
  bool ok = v->NewSlot(self, key, val, bstatic != 0);
  v->Pop(2);
  return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SQObjectPtr self = stk(v, idx);
  if (sqtype(self) != OT_TABLE) return api_error(v, "invalid type");
  SQObjectPtr key = stk(v, -1), res;
  if (sqtype(key) == OT_NULL) return api_error(v, "null is not a valid key");
  // On failure the key stays on the stack; on success it is popped and, with pushval, the removed
  // value takes its place.
  if (!v->DeleteSlot(self, key, res)) return SQ_ERROR;
  v->Pop();
  if (pushval) v->Push(res);
  return SQ_OK;
}

SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = stk(v, idx);
  SQObjectPtr key = stk(v, -2), val = stk(v, -1);
  bool ok = v->Set(self, key, val, false);
  v->Pop(2);
  return ok ? SQ_OK : SQ_ERROR;
}

// On success the value replaces the key, so the top stays the same; on failure the key is popped
// and nothing is pushed, leaving the stack one lower. Check the result before reading index -1,
// which after a miss names the slot below the key.
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = stk(v, idx);
  SQObjectPtr key = stk(v, -1), res;
  if (v->Get(self, key, res, false, false)) {
    v->Pop();
    v->Push(res);
    return SQ_OK;
  }
  v->Pop();
  return SQ_ERROR;
}

SQRESULT sq_getoptional(HSQUIRRELVM v, SQInteger idx) {
  const SQObjectPtr& self = stk(v, idx);
  // What sq_get finds in a table with no delegate of its own: its slot, else
  // the tables' default delegate's; only the miss raises nothing.
  if (sqtype(self) != OT_TABLE || _table(self)->_delegate) return sq_get(v, idx);
  SQObjectPtr key = stk(v, -1), res;
  bool found = _table(self)->Get(key, res);
  if (found) {
    // A slot may hold a weak reference; the reader should get the object it refers to, as with
    // sq_get, and not the reference.
    sq_deref_weak(res);
  } else if (sqtype(key) == OT_STRING) {
    const SQObjectPtr& dd = v->_sharedstate->DefDelegate(OT_TABLE);
    found = sqtype(dd) == OT_TABLE && _table(dd)->Get(key, res);
  }
  v->Pop();
  if (!found) return SQ_ERROR;
  v->Push(res);
  return SQ_OK;
}

namespace {

// sq_peekoptional for a key whose pushed string is not kept (k: the key).
[[gnu::noinline]] SQInteger PeekUnkept(SQSharedState* ss, SQTable* t, const SQObject& k, HSQOBJECT* out) {
  if (const SQObjectPtr* slot = t->_count != 0 ? t->Find(k) : nullptr) {
    *out = sqtype(*slot) == OT_WEAKREF ? _weakref(*slot)->_obj : static_cast<const SQObject&>(*slot);
    return 1;
  }
  const SQObjectPtr& dd = ss->DefDelegate(OT_TABLE);
  const SQObjectPtr* slot = sqtype(dd) == OT_TABLE ? _table(dd)->Find(k) : nullptr;
  if (slot == nullptr) return 0;
  *out = *slot;
  return 1;
}

}  // namespace

// Returns 1 when found, 0 when the key is missing, and -1 when this shortcut cannot answer: not a
// table, a null key, or a table with its own delegate, for which the caller has to use sq_get. The
// value in out carries no reference, so it is good only while its table, or another owner, keeps
// it.
SQInteger sq_peekoptional(HSQUIRRELVM v, const HSQOBJECT* table, const SQChar* key, HSQOBJECT* out) {
  if (table->_type != OT_TABLE || key == nullptr) return -1;
  SQTable* t = _table(*table);
  if (t->_delegate) return -1;
  // The key as sq_pushstring makes it, without a trip through the stack:
  // the engine reads its argument tables by the same few literal keys.
  SQSharedState* ss = v->_sharedstate;
  SQSharedState::PushedStrMemo* memo = ss->PushedMemo(key);
  // Without a memo the key is a temporary string, which lives until this full expression ends and
  // so lasts through the whole of PeekUnkept. Storing it by reference in this function would not
  // be enough to note misses for it.
  if (!memo) return PeekUnkept(ss, t, ss->PushedStr(key, -1), out);
  const SQObject& k = memo->str;
  if (const SQObjectPtr* slot = t->_count != 0 ? t->Find(k) : nullptr) {
    *out = sqtype(*slot) == OT_WEAKREF ? _weakref(*slot)->_obj : static_cast<const SQObject&>(*slot);
    return 1;
  }
  // Most of those keys are absent, and no built-in method has their names:
  // the memo remembers that the default delegate lacks the key until some
  // table it was keyed for changes its keys.
  if (memo->ddmiss == ss->_keystamp) return 0;
  const SQObjectPtr& dd = ss->DefDelegate(OT_TABLE);
  const SQObjectPtr* slot = sqtype(dd) == OT_TABLE ? _table(dd)->Find(k) : nullptr;
  if (slot == nullptr) {
    if (sqtype(dd) == OT_TABLE) {
      // Marks the delegate as one whose key changes have to move _keystamp. Without the mark, a
      // method added to it later would stay hidden behind the remembered miss.
      _table(dd)->_keyed = true;
      memo->ddmiss = ss->_keystamp;
    }
    return 0;
  }
  *out = *slot;
  return 1;
}

// Reads the container's own entries, without delegates or metamethods. The key is popped on every
// path, and a value is pushed only on success.
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = stk(v, idx);
  SQObjectPtr key = stk(v, -1), res;
  bool ok = false;
  switch (sqtype(self)) {
    case OT_TABLE: ok = _table(self)->Get(key, res); break;
    case OT_CLASS: ok = _class(self)->Get(key, res); break;
    case OT_INSTANCE: ok = _instance(self)->Get(key, res); break;
    case OT_ARRAY:
      if (sqtype(key) & SQOBJECT_NUMERIC) {
        // A float index is cut to an integer, so 2.7 reads element 2. Negative indexes are out of
        // range and do not count from the end.
        SQInteger i = _tointeger(key);
        if (i >= 0 && i < _array(self)->Size()) {
          res = _array(self)->_values[(size_t)i];
          ok = true;
        }
      }
      break;
    default:
      v->Pop();
      return api_error(v, "rawget works only on array/table/instance and class");
  }
  v->Pop();
  if (!ok) return api_error(v, "the index doesn't exist");
  v->Push(res);
  return SQ_OK;
}

SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = stk(v, idx);
  SQObjectPtr key = stk(v, -2), val = stk(v, -1);
  if (sqtype(key) == OT_NULL) {
    v->Pop(2);
    return api_error(v, "null key");
  }
  bool ok = false;
  switch (sqtype(self)) {
    case OT_TABLE:
      _table(self)->NewSlot(key, val);
      ok = true;
      break;
    case OT_CLASS:
      ok = v->NewSlot(self, key, val, false);
      break;
    case OT_INSTANCE:
      ok = _instance(self)->Set(key, val);
      // Set on an instance only reports that no such member exists, so the error is raised here.
      // The array and class cases go through the VM functions instead. An instance cannot gain
      // members this way, while a table gets a new slot.
      if (!ok) v->Raise_IdxError(key);
      break;
    case OT_ARRAY:
      ok = v->Set(self, key, val, false);
      break;
    default:
      v->Pop(2);
      return api_error(v, "rawset works only on array/table/class and instance");
  }
  v->Pop(2);
  return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SQObjectPtr self = stk(v, idx);
  if (sqtype(self) != OT_TABLE) return api_error(v, "invalid type");
  SQObjectPtr key = stk(v, -1), res;
  SQObjectPtr* p = _table(self)->Find(key);
  // The value is copied before Remove, which empties the slot p points to. A missing key is not an
  // error: res stays null, and that null is pushed when pushval is set.
  if (p) res = *p;
  _table(self)->Remove(key);
  v->Pop();
  if (pushval) v->Push(res);
  return SQ_OK;
}

SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = stk(v, idx);
  if (sqtype(self) != OT_ARRAY) return api_error(v, "invalid type");
  _array(self)->_values.push_back(stk(v, -1));
  _array(self)->Grew();
  v->Pop();
  return SQ_OK;
}
SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  SQObjectPtr self = stk(v, idx);
  if (sqtype(self) != OT_ARRAY) return api_error(v, "invalid type");
  auto& a = _array(self)->_values;
  if (a.empty()) return api_error(v, "empty array");
  // Holds the element while it is taken out of the array, so that it can still be pushed
  // afterwards even if the array had the last reference.
  SQObjectPtr last = a.back();
  a.pop_back();
  if (pushval) v->Push(last);
  return SQ_OK;
}
SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize) {
  SQObjectPtr self = stk(v, idx);
  if (sqtype(self) != OT_ARRAY) return api_error(v, "invalid type");
  if (newsize < 0) return api_error(v, "negative size");
  size_t lim = v->_sharedstate->_memlimit;
  // The request is measured against the limit before the array is touched, so a refused size
  // leaves it unchanged. Slots added by a growing resize are null.
  if (lim && (size_t)newsize * sizeof(SQObjectPtr) > lim) return api_error(v, "out of memory");
  _array(self)->_values.resize((size_t)newsize);
  _array(self)->Grew();
  return SQ_OK;
}
SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = stk(v, idx);
  if (sqtype(self) != OT_ARRAY) return api_error(v, "invalid type");
  auto& a = _array(self)->_values;
  // j is one past the element to swap, which lets an empty array work without computing size - 1
  // on an unsigned 0. Five elements swap 0 with 4 and 1 with 3, then stop at i = 2, j = 3 with the
  // middle one in place.
  for (size_t i = 0, j = a.size(); i + 1 < j; i++, j--) std::swap(a[i], a[j - 1]);
  return SQ_OK;
}
SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx) {
  SQObjectPtr self = stk(v, idx);
  if (sqtype(self) != OT_ARRAY) return api_error(v, "invalid type");
  auto& a = _array(self)->_values;
  if (itemidx < 0 || itemidx >= (SQInteger)a.size()) return api_error(v, "index out of range");
  a.erase(a.begin() + itemidx);
  return SQ_OK;
}
SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos) {
  SQObjectPtr self = stk(v, idx);
  if (sqtype(self) != OT_ARRAY) return api_error(v, "invalid type");
  auto& a = _array(self)->_values;
  // A position equal to the size is allowed and appends. The value is popped only after a
  // successful insert, so on an error the caller still has it on the stack.
  if (destpos < 0 || destpos > (SQInteger)a.size()) return api_error(v, "index out of range");
  SQObjectPtr val = stk(v, -1);
  a.insert(a.begin() + destpos, val);
  v->Pop();
  return SQ_OK;
}

SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = stk(v, idx);
  SQObjectPtr mt = stk(v, -1);
  if (sqtype(self) != OT_TABLE && sqtype(self) != OT_USERDATA) return api_error(v, "wrong type");
  if (sqtype(mt) != OT_TABLE && sqtype(mt) != OT_NULL) return api_error(v, "invalid delegate");
  SQDelegable* d = sqtype(self) == OT_TABLE ? (SQDelegable*)_table(self) : (SQDelegable*)_userdata(self);
  // A null on top of the stack removes the delegate. SetDelegate refuses a chain that would lead
  // back to the object itself, as a lookup along it would not end. On any error the delegate stays
  // on the stack.
  if (!d->SetDelegate(sqtype(mt) == OT_TABLE ? _table(mt) : nullptr)) return api_error(v, "delegate cycle");
  v->Pop();
  return SQ_OK;
}
SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = stk(v, idx);
  SQTable* d = nullptr;
  if (sqtype(self) == OT_TABLE) d = _table(self)->_delegate;
  else if (sqtype(self) == OT_USERDATA) d = _userdata(self)->_delegate;
  else return api_error(v, "wrong type");
  if (d) v->Push(SQObjectPtr(OT_TABLE, d));
  else v->Push(SQObjectPtr());
  return SQ_OK;
}
SQBool sq_watchtable(HSQUIRRELVM v, SQInteger idx) {
  const SQObjectPtr& self = stk(v, idx);
  // A table with its own delegate is refused, because its lookups go on to tables that are not
  // marked here. Otherwise a missing key is looked for in the default delegate, so that table is
  // marked as well: a change to either can alter what a read gives.
  if (sqtype(self) != OT_TABLE || _table(self)->_delegate) return SQFalse;
  _table(self)->_watched = true;
  SQObjectPtr& dd = v->_sharedstate->DefDelegate(OT_TABLE);
  if (sqtype(dd) == OT_TABLE) _table(dd)->_watched = true;
  return SQTrue;
}
uint64_t sq_getwatchstamp(HSQUIRRELVM v) { return v->_sharedstate->_watchstamp; }
SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = stk(v, idx), res;
  if (!v->Clone(self, res)) return SQ_ERROR;
  v->Push(res);
  return SQ_OK;
}
SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  SQObjectPtr self = stk(v, idx);
  SQObjectPtr val = stk(v, -1);
  SQObjectPtr* slot = nullptr;
  if (sqtype(self) == OT_CLOSURE) {
    // The slot pointer leads into the closure, which the copy in self keeps alive until the value
    // has been stored.
    SQInlineValues& outs = _closure(self)->_outervalues;
    if (nval < outs.size()) slot = &outs[nval];
  } else if (sqtype(self) == OT_NATIVECLOSURE) {
    std::vector<SQObjectPtr>& outs = _nativeclosure(self)->_outervalues;
    if (nval < outs.size()) slot = &outs[nval];
  } else {
    return api_error(v, "the object is not a closure");
  }
  if (!slot) return api_error(v, "invalid free var index");
  ++v->_sharedstate->_keystamp;  // a kept field read counts on its getter's and _get's free variables
  *slot = val;
  v->Pop();
  return SQ_OK;
}

// One step of an iteration. The caller first pushes null as the iterator; each success advances it
// in place and pushes key and value, and both have to be popped before the next call, which
// expects the iterator on top again. The end is reported as SQ_ERROR with no message raised.
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = stk(v, idx);
  SQObjectPtr ref = stk(v, -1);
  SQObjectPtr k, val;
  SQInteger pos = sqtype(ref) == OT_NULL ? 0 : (sqtype(ref) == OT_INTEGER ? _integer(ref) : 0);
  switch (sqtype(o)) {
    case OT_TABLE: {
      SQInteger n = _table(o)->Next(pos, k, val);
      if (n < 0) return SQ_ERROR;
      v->StackAt(-1) = SQObjectPtr(n);
      v->Push(k);
      v->Push(val);
      return SQ_OK;
    }
    case OT_ARRAY:
      if (pos >= _array(o)->Size()) return SQ_ERROR;
      // The iterator is rewritten before the pushes, while it is still at index -1. For a
      // two-element array it goes from null to 1, giving index 0, then to 2, giving index 1; the
      // next call finds 2 >= 2 and ends.
      v->StackAt(-1) = SQObjectPtr(pos + 1);
      v->Push(SQObjectPtr(pos));
      v->Push(_array(o)->_values[(size_t)pos]);
      return SQ_OK;
    case OT_CLASS: {
      SQInteger n = _class(o)->Next(pos, k, val);
      if (n < 0) return SQ_ERROR;
      v->StackAt(-1) = SQObjectPtr(n);
      v->Push(k);
      v->Push(val);
      return SQ_OK;
    }
    case OT_STRING:
      if (pos >= _string(o)->_len) return SQ_ERROR;
      v->StackAt(-1) = SQObjectPtr(pos + 1);
      v->Push(SQObjectPtr(pos));
      // Characters come out as signed values, so byte 0xE9 gives -23 here, although the source
      // reader buf_lexfeed hands out the same byte as 233.
      v->Push(SQObjectPtr((SQInteger)(signed char)_string(o)->_val[pos]));
      return SQ_OK;
    default:
      return api_error(v, "cannot iterate");
  }
}

SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = stk(v, idx);
  if (sqtype(o) != OT_WEAKREF) return api_error(v, "the object must be a weakref");
  // Once the object has died this pushes null, so the caller tests the pushed value and not the
  // return code.
  v->Push(_weakref(o)->_obj);
  return SQ_OK;
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr o = stk(v, idx);
  switch (sqtype(o)) {
    case OT_TABLE: _table(o)->Clear(); return SQ_OK;
    case OT_ARRAY: _array(o)->_values.clear(); return SQ_OK;
    default: return api_error(v, "clear only works on table and array");
  }
}

// ------------------------------------------------------------------ calls

SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
  // params counts `this`, so it is at least 1, and the function lies just below the arguments. For
  // f, this, a with params 2, f is at _top - 3 and the arguments begin at _top - 2; the stack has
  // to hold 3 values for that.
  if (params < 1 || params > sq_gettop(v) - 1) return api_error(v, "not enough params in the stack");
  SQObjectPtr f = v->_stack[(size_t)(v->_top - params - 1)];
  SQObjectPtr res;
  if (!v->Call(f, params, v->_top - params, res, raiseerror != 0)) return SQ_ERROR;
  // The function has suspended and has no result yet, so nothing is pushed even when retval is
  // set; the result comes from the later sq_wakeupvm.
  if (v->_suspended == SQ_VMSTATE_SUSPENDED) {
    return SQ_OK;
  }
  if (retval) v->Push(res);
  return SQ_OK;
}

// Calls closure with env as its only argument, its `this`, and drops the result. Whatever the
// outcome, the stack ends at the height it had, so the caller has nothing to clean up.
SQRESULT sq_callwith(HSQUIRRELVM v, HSQOBJECT closure, HSQOBJECT env, SQBool raiseerror) {
  const int32_t top = v->_top;
  // Laid out as for sq_call: the stack holds both for the call, so the
  // caller's handles may be let go while the function runs.
  if ((size_t)top + 2 > v->_stack.size()) v->GrowStack(top + 2);
  v->_stack[(size_t)top] = closure;
  v->_stack[(size_t)top + 1] = env;
  v->_top = top + 2;
  SQObjectPtr res;
  // a script function straight into the interpreter, as Call would
  const bool ok = sqtype(closure) == OT_CLOSURE ? v->Execute(closure, 1, top + 1, res, raiseerror != 0)
                                                : v->Call(closure, 1, top + 1, res, raiseerror != 0);
  // back to the top it had, as sq_settop does
  while (v->_top > top) v->Pop();
  while (v->_top < top) v->Push(SQObjectPtr());
  return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror) {
  SQObjectPtr g = stk(v, -1);
  // The generator has to be on top and stays there, so it can be resumed again; a value it yields
  // is pushed above it when retval is set. The error handler is called only if raiseerror asks for
  // it, but failure returns SQ_ERROR either way.
  if (sqtype(g) != OT_GENERATOR) return api_error(v, "only generators can be resumed");
  SQObjectPtr res;
  if (!v->Resume(_generator(g), res)) {
    if (raiseerror) v->CallErrorHandler(v->_lasterror);
    return SQ_ERROR;
  }
  if (retval) v->Push(res);
  return SQ_OK;
}

const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) {
  SQInteger n = (SQInteger)v->_callstack.size();
  if ((SQInteger)level >= n) return nullptr;
  SQCallInfo& ci = v->_callstack[(size_t)(n - 1 - (SQInteger)level)];
  if (sqtype(ci._closure) != OT_CLOSURE) return nullptr;
  // free variables come first, then the locals alive at the current pc
  SQClosure* c = _closure(ci._closure);
  SQFunctionProto* f = c->Proto();
  if (idx < c->_outervalues.size()) {
    v->Push(c->_outervalues[idx]);
    return idx < f->_outervalues.size() ? _string(f->_outervalues[idx])->_val : "";
  }
  // From here idx counts locals only: with 2 free variables, an idx of 3 becomes local 1. A caller
  // can list everything by counting up from 0 until null is returned, popping the value pushed
  // with each name.
  idx -= c->_outervalues.size();
  // _ip already points past the instruction being run, so one is subtracted: an offset of 5 means
  // instruction 4. A function that has not started yet would give -1, which the next line turns
  // into 0.
  int32_t pc = (int32_t)(ci._ip - f->_instructions.data()) - 1;
  if (pc < 0) pc = 0;
  SQInteger pos = 0;
  const char* name = f->GetLocal((SQInteger)idx, ci._base, pc, pos);
  if (name) v->Push(v->_stack[(size_t)pos]);
  return name;
}

// Pushes the variable's value and returns its name; null means that there is none and that nothing
// was pushed. Free variables of native closures have no names, so they all report "@NATIVE".
const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  SQObjectPtr o = stk(v, idx);
  if (sqtype(o) == OT_CLOSURE) {
    SQClosure* c = _closure(o);
    SQFunctionProto* f = c->Proto();
    if (nval < c->_outervalues.size()) {
      v->Push(c->_outervalues[nval]);
      return nval < f->_outervalues.size() ? _string(f->_outervalues[nval])->_val : "";
    }
  } else if (sqtype(o) == OT_NATIVECLOSURE) {
    SQNativeClosure* c = _nativeclosure(o);
    if (nval < c->_outervalues.size()) {
      v->Push(c->_outervalues[nval]);
      return "@NATIVE";
    }
  }
  return nullptr;
}

// Only records the error; it takes effect when the native function returns the SQ_ERROR given back
// here, normally as its own return statement.
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err) {
  v->_lasterror = v->_sharedstate->Str(err ? err : "");
  return SQ_ERROR;
}
void sq_reseterror(HSQUIRRELVM v) { v->_lasterror.Null(); }
void sq_getlasterror(HSQUIRRELVM v) { v->Push(v->_lasterror); }

// ------------------------------------------------------------------ raw objects

SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po) {
  SQObjectPtr& o = stk(v, idx);
  po->_type = o._type;
  po->_unVal = o._unVal;
  return SQ_OK;
}
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) { v->Push(obj); }
// Keeps the value alive in the host reference table until it is released. Each call needs its own
// sq_release, which has to come before the VM is closed.
void sq_addref(HSQUIRRELVM v, HSQOBJECT* po) { v->_sharedstate->_refs.Add(*po); }
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po) { return v->_sharedstate->_refs.Release(*po) ? SQTrue : SQFalse; }
// Only overwrites the handle. A reference taken with sq_addref is not dropped, so release it
// first.
void sq_resetobject(HSQOBJECT* po) {
  po->_type = OT_NULL;
  po->_unVal.raw = 0;
}
const SQChar* sq_objtostring(HSQOBJECT* o) {
  if (o->_type == OT_STRING) return o->_unVal.pString->_val;
  return nullptr;
}
SQBool sq_objtobool(HSQOBJECT* o) { return obj_truth(*o) ? SQTrue : SQFalse; }
// A value that is not a number gives 0, which cannot be told from a real 0. This includes bools,
// unlike in sq_getinteger.
SQInteger sq_objtointeger(HSQOBJECT* o) {
  if (o->_type & SQOBJECT_NUMERIC) return _tointeger(*o);
  return 0;
}
SQFloat sq_objtofloat(HSQOBJECT* o) {
  if (o->_type & SQOBJECT_NUMERIC) return _tofloat(*o);
  return 0;
}

// ------------------------------------------------------------------ GC, memory, debug

SQInteger sq_collectgarbage(HSQUIRRELVM v) {
  SQInteger n = 0;
  sq_collect_garbage_cycles(v->_sharedstate, v, &n);
  return n;
}

void* sq_malloc(SQUnsignedInteger size) { return malloc(size); }
void* sq_realloc(void* p, SQUnsignedInteger, SQUnsignedInteger newsize) { return realloc(p, newsize); }
void sq_free(void* p, SQUnsignedInteger) { free(p); }

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si) {
  SQInteger n = (SQInteger)v->_callstack.size();
  if (level < 0 || level >= n) return SQ_ERROR;
  SQCallInfo& ci = v->_callstack[(size_t)(n - 1 - level)];
  // The answers for a native or unnamed function are set first and then replaced by what the
  // closure knows, so the fields are all filled whenever SQ_OK is returned. A level that does not
  // exist returns SQ_ERROR without raising a message and leaves si untouched.
  si->funcname = "unknown";
  si->source = "NATIVE";
  si->line = -1;
  if (sqtype(ci._closure) == OT_CLOSURE) {
    SQFunctionProto* f = _closure(ci._closure)->Proto();
    if (sqtype(f->_name) == OT_STRING) si->funcname = _string(f->_name)->_val;
    if (sqtype(f->_sourcename) == OT_STRING) si->source = _string(f->_sourcename)->_val;
    // _ip is already past the instruction being run, so the line is looked up one step back;
    // otherwise a call at the end of a line could be reported on the next one. At the very first
    // instruction there is nothing to step back to.
    const SQInstruction* ip = ci._ip > f->_instructions.data() ? ci._ip - 1 : ci._ip;
    si->line = f->GetLine(ip);
  } else if (sqtype(ci._closure) == OT_NATIVECLOSURE) {
    SQNativeClosure* nc = _nativeclosure(ci._closure);
    if (sqtype(nc->_name) == OT_STRING) si->funcname = _string(nc->_name)->_val;
  }
  return SQ_OK;
}

void sq_seterrorhandler(HSQUIRRELVM v) {
  SQObjectPtr o = stk(v, -1);
  // Null removes the handler. Any other value that is not a function is ignored without an error,
  // yet still popped. The handler belongs to this VM; threads copy it when they are created.
  if (sqtype(o) == OT_CLOSURE || sqtype(o) == OT_NATIVECLOSURE || sqtype(o) == OT_NULL) v->_errorhandler = o;
  v->Pop();
}

void sq_setdebughook(HSQUIRRELVM v) {
  SQObjectPtr o = stk(v, -1);
  // Follows the same rules as sq_seterrorhandler: null switches the hook off, a wrong type keeps
  // the old one, and the value is popped in each case.
  if (sqtype(o) == OT_CLOSURE || sqtype(o) == OT_NATIVECLOSURE || sqtype(o) == OT_NULL) v->_debughook = o;
  v->Pop();
}

}  // namespace squirrel
