// The interpreter loop: script-to-script calls stay inside one loop; natives
// and metamethods that call back into scripts enter a nested loop.
#include <cmath>
#include <new>
#include <stdexcept>

#include "squirrel/sqvm.h"

namespace squirrel {

namespace {

// A comparison of two numbers as the generic path makes it: an unordered
// pair (a NaN) compares equal, so <= and >= hold and < and > do not.
inline bool float_compare(uint8_t op, SQFloat x, SQFloat y) {
  switch (op) {
    case OP_LT: return x < y;
    case OP_LE: return !(x > y);
    case OP_GT: return x > y;
    default: return !(x < y);
  }
}

// Prepares the frame of a closure call whose arguments sit at
// _stack[base .. base+nargs). Returns false on error; sets 'gen' when the
// closure is a generator function (no frame is pushed then).
bool start_call(SQVM* v, SQClosure* c, int32_t nargs, int32_t base, int32_t prevtop, bool root, SQObjectPtr& gen) {
  SQFunctionProto* f = c->Proto();
  int32_t nparams = (int32_t)f->_parameters.size() - (f->_varparams ? 1 : 0);
  int32_t nvargs = 0;
  if (nargs != nparams) {
    if (nargs < nparams) {
      int32_t ndef = f->_ndefaultparams;
      int32_t missing = nparams - nargs;
      if (missing > ndef) return v->Raise("wrong number of parameters");
      if ((size_t)(base + nparams) > v->_stack.size()) v->GrowStack(base + nparams);
      for (int32_t i = nargs; i < nparams; i++)
        v->_stack[(size_t)(base + i)] = c->_defaultparams[(size_t)(ndef - (nparams - i))];
    } else {
      if (!f->_varparams) return v->Raise("wrong number of parameters");
      nvargs = nargs - nparams;
    }
  }
  if (v->FrameOverflows(base + f->_stacksize + 8)) return v->Raise("stack overflow");
  int32_t vbase = (int32_t)v->_vargsstack.size();
  if (nvargs > 0) {
    for (int32_t i = 0; i < nvargs; i++) v->_vargsstack.push_back(std::move(v->_stack[(size_t)(base + nparams + i)]));
  }
  if (sqtype(c->_env) == OT_WEAKREF && sqtype(_weakref(c->_env)->_obj) != OT_NULL)
    v->_stack[(size_t)base] = _weakref(c->_env)->_obj;
  if (f->_bgenerator) {
    SQGenerator* g = SQGenerator::Create(v->_sharedstate, c);
    for (int32_t i = 0; i < nparams; i++) g->_stack.push_back(v->_stack[(size_t)(base + i)]);
    for (int32_t i = 0; i < nvargs; i++) g->_vargs.push_back(std::move(v->_vargsstack[(size_t)(vbase + i)]));
    v->_vargsstack.resize((size_t)vbase);
    gen = sq_make(OT_GENERATOR, g);
    return true;
  }
  int32_t need = base + f->_stacksize + 8;
  if ((size_t)need > v->_stack.size()) v->GrowStack(need);
  // clear any leftovers above the parameters
  for (int32_t i = base + nparams; i < v->_top; i++) v->_stack[(size_t)i].Null();
  v->_top = base + nparams;
  // the frame is filled where it lives (no whole copy per call)
  SQCallInfo& ci = v->_callstack.emplace_back();
  ci._closure._type = OT_CLOSURE;
  ci._closure._unVal.pClosure = c;
  c->_uiRef++;
  ci._ip = ci._code = f->_instructions.data();
  ci._literals = f->_literals.data();
  ci._base = base;
  ci._prevtop = prevtop;
  ci._root = root;
  ci._vargsbase = vbase;
  ci._nvargs = nvargs;
  return true;
}

}  // namespace

// The common call: exactly the declared parameters, no generator, no bound
// environment, no instruction budget. The arguments already sit where the
// new frame's locals begin (the callee in 'fslot'). Returns false, having
// done nothing, when the call needs start_call's general path.
[[gnu::always_inline]] inline bool SQVM::PushPlainFrame(SQClosure* cl, int32_t nargs, int32_t fslot) {
  SQFunctionProto* f = cl->Proto();
  const int32_t need = fslot + 1 + nargs + f->_stacksize + 8;
  if (nargs != (int32_t)f->_parameters.size() || (f->_varparams | f->_bgenerator) || sqtype(cl->_env) != OT_NULL ||
      _instrbudget || FrameOverflows(need))
    return false;
  if ((size_t)need > _stack.size()) GrowStack(need);
  _callstack.PushScriptFrame(cl, f->_instructions.data(), f->_literals.data(), fslot + 1, fslot,
                             (int32_t)_vargsstack.size());
  // the frame's own reference to its closure, taken without a temporary
  // (and only once the frame exists: growing the call stack can fail)
  cl->_uiRef++;
  return true;
}

// The first frame of an interpreter loop, for the call the host makes per
// object and frame: exactly the declared parameters at 'base', no
// generator, no bound environment. What start_call does then, without its
// general cases. Returns false, having done nothing, for start_call.
[[gnu::always_inline]] inline bool SQVM::PushPlainRootFrame(SQClosure* cl, int32_t nargs, int32_t base) {
  SQFunctionProto* f = cl->Proto();
  const int32_t need = base + f->_stacksize + 8;
  if (nargs != (int32_t)f->_parameters.size() || (f->_varparams | f->_bgenerator) || sqtype(cl->_env) != OT_NULL ||
      FrameOverflows(need))
    return false;
  if ((size_t)need > _stack.size()) GrowStack(need);
  // leftovers above the arguments let go, as start_call does
  for (int32_t i = base + nargs; i < _top; i++) _stack[(size_t)i].Null();
  _top = base + nargs;
  SQCallInfo& ci = _callstack.PushScriptFrame(cl, f->_instructions.data(), f->_literals.data(), base, base,
                                              (int32_t)_vargsstack.size());
  ci._root = true;
  cl->_uiRef++;  // the frame's reference, once the frame exists
  return true;
}

namespace {

// The slot a read of obj.key finds without delegates or metamethods: a
// table's own slot or an instance's member; null when the general path must
// answer.
template <class O, class K>
[[gnu::always_inline]] inline SQObjectPtr* FindMemberInPlace(const O& obj, const K& key) {
  return sqtype(obj) == OT_TABLE      ? _table(obj)->Find(key)
         : sqtype(obj) == OT_INSTANCE ? _instance(obj)->Member(key)
                                      : nullptr;
}

// A name that is no member of the instance 'obj': a bound record's field
// read in place through its class's getter table, as the general path's
// first answer would be; false for the general path.
[[gnu::always_inline]] inline bool ReadRecordFieldInPlace(const SQObject& obj, const SQObject& key, SQObject* out) {
  if (sqtype(obj) != OT_INSTANCE) return false;
  const SQClass* c = _instance(obj)->_class;
  if (!c || sqtype(c->_metamethods[MT_GET]) != OT_NATIVECLOSURE) return false;
  return sq_read_record_field(_instance(obj), c->_metamethods[MT_GET], key, out);
}

// The same for a write: an instance's field or a table's existing slot.
template <class O, class K>
inline SQObjectPtr* FindFieldInPlace(const O& obj, const K& key) {
  return sqtype(obj) == OT_INSTANCE ? _instance(obj)->Field(key)
         : sqtype(obj) == OT_TABLE  ? _table(obj)->FindForWrite(key)
                                    : nullptr;
}

// A name that is no member of the instance or table 'self' (a global named
// inside a method, or inside a function whose environment is a table, is
// looked up on 'this' first): the root table's slot, as the general path
// would find it, when nothing could answer before the root table (no _get,
// no delegate, no built-in method of that name); null for the general path.
constexpr int kInstanceDelegate = __builtin_ctz(_RT_INSTANCE);  // as SQSharedState::DefDelegate numbers them
constexpr int kTableDelegate = __builtin_ctz(_RT_TABLE);

inline SQObjectPtr* FindGlobalPastInstance(SQVM* v, const SQObject& self, const SQObject& key) {
  if (sqtype(key) != OT_STRING || sqtype(v->_roottable) != OT_TABLE) return nullptr;
  int dd_index;
  if (sqtype(self) == OT_INSTANCE) {
    const SQClass* c = _instance(self)->_class;
    if (c && sqtype(c->_metamethods[MT_GET]) != OT_NULL) return nullptr;
    dd_index = kInstanceDelegate;
  } else if (sqtype(self) == OT_TABLE) {
    if (_table(self)->_delegate || _table(self) == _table(v->_roottable)) return nullptr;
    dd_index = kTableDelegate;
  } else {
    return nullptr;
  }
  const SQObjectPtr& dd = v->_sharedstate->_defdelegates[dd_index];
  if (sqtype(dd) == OT_TABLE && _table(dd)->Find(key)) return nullptr;
  return _table(v->_roottable)->Find(key);
}

// A literal name read on the table 'self' at a read that may fall back to
// the root table (a global named in a function run with a table as its
// 'this'): the table's own slot (own set) or the root table's, as
// FindMemberInPlace and FindGlobalPastInstance find them; null for the
// general path. Every object of a kind runs the same move functions under
// the same move table each frame, so what the last read found is kept per
// literal (SQKeyCache) and answers while no table it depends on changed its
// keys: the table itself, the root table and the tables' default delegate.
[[gnu::noinline]] SQObjectPtr* FindTableKeyAndKeep(SQVM* v, SQFunctionProto* f, int32_t lit, const SQObjectPtr& self,
                                                  const SQObject& key, bool& own);

[[gnu::always_inline]] inline SQObjectPtr* FindTableKeyCached(SQVM* v, SQFunctionProto* f, int32_t lit,
                                                              const SQObjectPtr& self, const SQObject& key, bool& own) {
  if ((size_t)lit < f->_keycache.size()) {
    const SQKeyCache& e = f->_keycache[(size_t)lit];
    if (e.self == _table(self) && e.stamp == v->_sharedstate->_keystamp && e.aux == _table(v->_roottable) &&
        e.kind != SQKEY_FIELD) [[likely]] {
      own = e.kind == SQKEY_OWN;
      return e.slot;
    }
  }
  return FindTableKeyAndKeep(v, f, lit, self, key, own);
}

SQObjectPtr* FindTableKeyAndKeep(SQVM* v, SQFunctionProto* f, int32_t lit, const SQObjectPtr& self,
                                 const SQObject& key, bool& own) {
  SQTable* t = _table(self);
  const SQTable* root = _table(v->_roottable);
  SQSharedState* ss = v->_sharedstate;
  SQObjectPtr* p = t->Find(key);
  own = p != nullptr;
  if (!p && !(p = FindGlobalPastInstance(v, self, key))) return nullptr;
  if (f->_keycache.size() != f->_literals.size()) f->_keycache.resize(f->_literals.size());
  t->_keyed = true;
  if (!own) {
    _table(v->_roottable)->_keyed = true;
    SQObjectPtr& dd = ss->_defdelegates[kTableDelegate];
    if (sqtype(dd) == OT_TABLE) _table(dd)->_keyed = true;
  }
  f->_keycache[(size_t)lit] = SQKeyCache{t, root, ss->_keystamp, p, own ? SQKEY_OWN : SQKEY_ROOT};
  return p;
}

// A literal name read on the instance 'obj' that the last read found as a
// bound record's field (see SQKeyCache): what sq_read_record_field gives,
// through the getter kept; false for the general order of lookups.
[[gnu::always_inline]] inline bool ReadRecordFieldCached(SQVM* v, const SQFunctionProto* f, int32_t lit,
                                                         const SQObject& obj, SQObject* out) {
  if ((size_t)lit >= f->_keycache.size()) return false;
  const SQKeyCache& e = f->_keycache[(size_t)lit];
  const SQInstance* inst = _instance(obj);
  if (e.self != inst->_class || e.kind != SQKEY_FIELD || e.stamp != v->_sharedstate->_keystamp || !inst->_userpointer)
    return false;
  const SQObjectPtr& g = *e.slot;
  if (sqtype(g) != OT_NATIVECLOSURE || _nativeclosure(g) != e.aux) return false;
  const SQObjectPtr& bound = _nativeclosure(g)->_outervalues[0];
  if (sqtype(bound) != OT_USERDATA) return false;
  out->_type = OT_NULL;
  out->_unVal.raw = 0;
  return _nativeclosure(g)->_fieldread(inst->_userpointer, _userdata(bound)->_data, out) && !ISREFCOUNTED(out->_type);
}

// After a field read in place on 'inst' by the literal lit: keeps the
// getter it went through for the next read.
[[gnu::noinline]] void KeepRecordField(SQVM* v, SQFunctionProto* f, int32_t lit, const SQInstance* inst,
                                       const SQObject& key) {
  const SQClass* c = inst->_class;
  if (!c->_locked) return;
  SQTable* getters = _table(_nativeclosure(c->_metamethods[MT_GET])->_outervalues[0]);
  SQObjectPtr* slot = getters->Find(key);
  if (!slot || sqtype(*slot) != OT_NATIVECLOSURE) return;
  getters->_keyed = true;
  if (f->_keycache.size() != f->_literals.size()) f->_keycache.resize(f->_literals.size());
  f->_keycache[(size_t)lit] = SQKeyCache{c, _nativeclosure(*slot), v->_sharedstate->_keystamp, slot, SQKEY_FIELD};
}

// Pops the current frame, releasing its stack slots down to 'downto'.
void leave_frame(SQVM* v, int32_t downto) {
  SQCallInfo& ci = v->_callstack.back();
  int32_t fi = (int32_t)v->_callstack.size() - 1;
  while (!v->_traps.empty() && v->_traps.back()._frame >= fi) v->_traps.pop_back();
  if (v->_vargsstack.size() != (size_t)ci._vargsbase) v->_vargsstack.resize((size_t)ci._vargsbase);
  // the stack's address in a register; only an object's destruction can
  // move the stack
  SQObjectPtr* sp = v->_stack.data();
  for (int32_t i = v->_top; i-- > downto;) {
    SQObject old = sp[i];
    sp[i]._type = OT_NULL;
    sp[i]._unVal.raw = 0;
    if (ISREFCOUNTED(old._type) && --old._unVal.pRefCounted->_uiRef == 0) {
      sq_destroy_object(old._unVal.pRefCounted);
      sp = v->_stack.data();
    }
  }
  v->_top = downto;
  v->_callstack.pop_back();
}

}  // namespace

bool SQVM::FOREACH_OP(SQObjectPtr& o1, SQObjectPtr& o2, SQObjectPtr& o3, SQObjectPtr& o4, bool& finished) {
  // o1 container, o2 iterator, o3 key, o4 value
  finished = false;
  switch (sqtype(o1)) {
    case OT_TABLE: {
      SQInteger pos = sqtype(o2) == OT_NULL ? 0 : _integer(o2);
      SQInteger n = _table(o1)->Next(pos, o3, o4);
      if (n < 0) finished = true;
      else o2 = SQObjectPtr(n);
      sq_deref_weak(o4);
      return true;
    }
    case OT_ARRAY: {
      SQInteger pos = sqtype(o2) == OT_NULL ? 0 : _integer(o2);
      if (pos >= _array(o1)->Size()) {
        finished = true;
        return true;
      }
      o3 = SQObjectPtr(pos);
      o4 = _array(o1)->_values[(size_t)pos];
      sq_deref_weak(o4);
      o2 = SQObjectPtr(pos + 1);
      return true;
    }
    case OT_STRING: {
      SQInteger pos = sqtype(o2) == OT_NULL ? 0 : _integer(o2);
      if (pos >= _string(o1)->_len) {
        finished = true;
        return true;
      }
      o3 = SQObjectPtr(pos);
      o4 = SQObjectPtr((SQInteger)(signed char)_string(o1)->_val[pos]);
      o2 = SQObjectPtr(pos + 1);
      return true;
    }
    case OT_CLASS: {
      SQInteger pos = sqtype(o2) == OT_NULL ? 0 : _integer(o2);
      SQInteger n = _class(o1)->Next(pos, o3, o4);
      if (n < 0) finished = true;
      else o2 = SQObjectPtr(n);
      return true;
    }
    case OT_INSTANCE:
    case OT_USERDATA: {
      SQObjectPtr mm;
      bool has = sqtype(o1) == OT_INSTANCE ? _instance(o1)->GetMetaMethod(MT_NEXTI, mm)
                                           : GetMetaOf(o1, MT_NEXTI, mm);
      if (!has) return Raise("_nexti failed");
      SQObjectPtr cont = o1, prev = o2, key;
      Push(cont);
      Push(prev);
      if (!CallMetaMethod(mm, 2, key)) return false;
      if (sqtype(key) == OT_NULL) {
        finished = true;
        return true;
      }
      SQObjectPtr val;
      if (!Get(cont, key, val, false, false)) return false;
      o2 = key;
      o3 = key;
      o4 = val;
      return true;
    }
    case OT_GENERATOR: {
      SQGenerator* g = _generator(o1);
      if (g->_state == SQGenerator::eDead) {
        finished = true;
        return true;
      }
      SQObjectPtr gen = o1, val;
      SQInteger idx = sqtype(o2) == OT_NULL ? 0 : _integer(o2);
      if (!Resume(g, val)) return false;
      if (g->_state == SQGenerator::eDead) {
        finished = true;
        return true;
      }
      o3 = SQObjectPtr(idx);
      o4 = val;
      o2 = SQObjectPtr(idx + 1);
      return true;
    }
    default:
      return Raise("cannot iterate %s", sq_type_name(sqtype(o1)));
  }
}

bool SQVM::Resume(SQGenerator* g, SQObjectPtr& dest) {
  if (g->_state == SQGenerator::eDead) return Raise("resuming dead generator");
  if (g->_state == SQGenerator::eRunning) return Raise("resuming active generator");
  SQObjectPtr keep = SQObjectPtr(OT_GENERATOR, g);
  SQObjectPtr none;
  return Execute(none, 0, _top, dest, false, true, g);
}

bool SQVM::WakeUp(bool resumedret, bool retval, bool raiseerror, SQObjectPtr& ret) {
  (void)retval;
  if (_suspended != SQ_VMSTATE_SUSPENDED || _callstack.empty()) return Raise("cannot wakeup a idle thread");
  _suspended = SQ_VMSTATE_IDLE;
  if (resumedret && _suspend_target >= 0 && _suspend_target < _top) {
    _stack[(size_t)_suspend_target] = _wakeupvalue;
  }
  _wakeupvalue.Null();
  SQObjectPtr none;
  // whoever wakes the thread decides whether its errors are reported
  return Execute(none, 0, _callstack.front()._base, ret, raiseerror, false, nullptr);
}

// Allocation failures inside the loop (a table or the stack growing) end
// this loop's frames with an "out of memory" error, which callers further out
// can catch; the VM stays usable.
bool SQVM::Execute(const SQObject& closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& retval, bool raiseerror,
                   bool resumegen, SQGenerator* resgen) {
  const int32_t rootframe = !resumegen && sqtype(closure) == OT_NULL ? 0 : (int32_t)_callstack.size();
  const int32_t roottop = _top;
  try {
    return ExecuteLoop(closure, nargs, stackbase, retval, raiseerror, resumegen, resgen);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  while ((int32_t)_callstack.size() > rootframe) {
    SQCallInfo& c = _callstack.back();
    if (c._generator) c._gen->_state = SQGenerator::eDead;
    leave_frame(this, c._base);
  }
  int32_t downto = resumegen ? roottop : (int32_t)stackbase;
  for (int32_t i = _top; i-- > downto;) _stack[(size_t)i].Null();
  if (_top > downto) _top = downto;
  return Raise("out of memory");
}

// Pushes the frame of suspended generator 'g' at the stack top, with its
// saved slots, var-args and traps. A root frame ends its interpreter loop
// when it yields or returns. Otherwise, for 'resume', the value replaces the
// generator object just below the frame (left there, it also keeps the
// generator alive while it runs); for foreach (its slots from 'foreachslot',
// the generator held in the first) a yield fills the loop's key and value
// and a return leaves the loop.
bool SQVM::EnterGenerator(SQGenerator* g, bool root, int32_t foreachslot) {
  SQClosure* c = _closure(g->_closure);
  SQFunctionProto* f = c->Proto();
  int32_t base = _top;
  int32_t need = base + (int32_t)g->_stack.size() + f->_stacksize + 8;
  if ((size_t)need > _stack.size()) GrowStack(need);
  if (FrameOverflows(need)) return Raise("stack overflow");
  const int32_t nslots = (int32_t)g->_stack.size();
  g->_stack.MoveTo(&_stack[(size_t)base]);
  _top = base + nslots;
  // the frame is filled where it lives: a frame moved into place costs a
  // closure reference and a whole copy on every resume
  const int32_t frame = (int32_t)_callstack.size();
  SQCallInfo& ci = _callstack.PushScriptFrame(c, f->_instructions.data(), f->_literals.data(), base,
                                              root ? base : base - 1, (int32_t)_vargsstack.size());
  c->_uiRef++;  // the frame's reference, once the frame exists
  ci._ip = ci._code + g->_ip;
  ci._root = root;
  ci._generator = true;
  ci._gen = g;
  ci._foreachslot = foreachslot;
  ci._nvargs = (int32_t)g->_vargs.size();
  for (auto& o : g->_vargs) _vargsstack.push_back(std::move(o));
  g->_vargs.clear();
  for (auto& t : g->_etraps) _traps.push_back({frame, base + t._stacksize, f->_instructions.data() + t._ip});
  g->_etraps.clear();
  if (g->_ip != 0) _stack[(size_t)_top++].Null();  // value of the finished 'yield' (room: 'need')
  g->_state = SQGenerator::eRunning;
  return true;
}

// Each handler ends in a dispatch of its own to the next one, where GCC's
// common-code passes would merge them into one shared tail (each handler
// then jumps there and reloads what the tail needs): about 2 % fewer
// instructions on call-heavy scripts.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-gcse", "no-crossjumping")))
#endif
bool SQVM::ExecuteLoop(const SQObject& closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& retval, bool raiseerror,
                   bool resumegen, SQGenerator* resgen) {
  // Natives and metamethods that call back into scripts nest this function
  // on the C stack; past the limit the call fails like a script stack overflow.
  struct NestGuard {
    SQSharedState* ss;
    explicit NestGuard(SQSharedState* s) : ss(s) { ss->_nesting++; }
    ~NestGuard() { ss->_nesting--; }
  } guard(_sharedstate);
  struct ExecGuard {
    std::vector<SQVM::ExecContext>& execs;
    ~ExecGuard() { execs.pop_back(); }
  };
  _execs.push_back({!resumegen && sqtype(closure) == OT_NULL ? 0 : (int32_t)_callstack.size(), raiseerror, resumegen});
  ExecGuard execguard{_execs};
  if (_sharedstate->_nesting > kMaxNestedExecutions) {
    if (!resumegen && sqtype(closure) != OT_NULL)
      while (_top > stackbase) Pop();
    return Raise(_sharedstate->_nativenesting > 0 ? "Native stack overflow" : "stack overflow");
  }
  if (_callstack.empty()) _reportedat = -1;
  const bool wakeup = !resumegen && sqtype(closure) == OT_NULL;
  const int32_t rootframe = wakeup ? 0 : (int32_t)_callstack.size();
  if (wakeup) {
    if (_callstack.empty()) return Raise("cannot wakeup a thread without frames");
  } else if (resumegen) {
    if (!EnterGenerator(resgen, true)) return false;
  } else if (SQClosure* cl = _closure(closure); PushPlainRootFrame(cl, (int32_t)nargs, (int32_t)stackbase)) [[likely]] {
    // the host's common call (see PushPlainRootFrame)
  } else {
    SQObjectPtr gen;
    // a call refused before its frame exists (parameter count, stack) is
    // the caller's error: nothing of the callee ran, so nothing is reported
    if (!start_call(this, cl, (int32_t)nargs, (int32_t)stackbase, (int32_t)stackbase, true, gen)) {
      while (_top > stackbase) Pop();
      return false;
    }
    if (sqtype(gen) != OT_NULL) {
      while (_top > stackbase) Pop();
      retval = gen;
      return true;
    }
  }

  SQCallInfo* ci = nullptr;
  // The stack's top and the frame's first slot live in registers while the
  // loop runs: '_top' and the vector's storage are members that any store of
  // a reference count may alias, so the compiler would reload them on every
  // stack access. An instruction that calls out of the loop (or can fail)
  // first writes the top back (SAVEIP); what calls out may grow or move the
  // stack, so both are read again after it (REFRESH). Destroying an object
  // never touches a thread's stack (release hooks get no thread), so a
  // reference count reaching zero leaves both as they are.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
  register const SQInstruction* ip asm("r13") = nullptr;
  register SQObjectPtr* top asm("r15") = nullptr;
#else
  const SQInstruction* ip = nullptr;
  SQObjectPtr* top = nullptr;
#endif
  SQObjectPtr* fb = nullptr;
  SQObjectPtr tmp, tmp2;
  // The frame's base and literals are read through its record: two values
  // fewer competing for the registers with 'ip' and 'top'.
#define base (ci->_base)
#define lits (ci->_literals)
  bool cmpres = false;  // a comparison's result, for the jump that may follow
  // An allocation that fails inside an instruction (a table, an array or the
  // stack growing) raises "out of memory" at that instruction, so that a
  // trap in the same function catches it like any other error.
  bool outofmemory = false;
  for (;;) {
  try {

// The top and the frame's first slot read back from the members.
#define SYNC_IN()                          \
  do {                                     \
    SQObjectPtr* const s_ = _stack.data(); \
    top = s_ + _top;                       \
    fb = s_ + base;                        \
  } while (0)
#define SYNC_OUT() (_top = (int32_t)(top - _stack.data()))
#define REFRESH()                                                   \
  do {                                                              \
    ci = &_callstack.back();                                        \
    ip = ci->_ip;                                                   \
    disp = sqtype(_debughook) != OT_NULL && !_indebughook ? kDebugDispatch : kDispatch; \
    SYNC_IN();                                                      \
  } while (0)
// After a script-to-script call or return nothing can have changed the
// debug hook, so only the frame's registers are reloaded.
#define REFRESH_FRAME()          \
  do {                           \
    ci = &_callstack.back();     \
    ip = ci->_ip;                \
    SYNC_IN();                   \
  } while (0)
// Two ways of working in a handler. Before its SAVEIP it works on the
// registers: 'top' (one past the top value) and STK(i), the frame's slot i.
// From its SAVEIP on the members hold the truth: '_top', '_stack' and TOPV()
// (until a REFRESH reads the registers back), and it leaves through
// 'dispatch_next' (which reads them back too) or THROW().
#define STK(i) fb[i]
#define TOPV() _stack[(size_t)_top - 1]
#define SAVEIP() (ci->_ip = ip, SYNC_OUT())
#define THROW() goto exception_trap

  // Threaded dispatch: each handler jumps straight to the next one.
  static const void* const kDispatch[256] = {
      &&L_OP_LOADNULL,
      &&L_OP_LOADBOOL,
      &&L_OP_LOADINT,
      &&L_OP_LOADFLOAT,
      &&L_OP_LOADLIT,
      &&L_OP_LOADLOCAL,
      &&L_OP_STORELOCAL,
      &&L_OP_LOADFREE,
      &&L_OP_LOADROOT,
      &&L_OP_POP,
      &&L_OP_DUP,
      &&L_OP_DUP2,
      &&L_OP_GET,
      &&L_OP_GETK,
      &&L_OP_SET,
      &&L_OP_NEWSLOT,
      &&L_OP_NEWSLOTA,
      &&L_OP_DELETE,
      &&L_OP_PREPCALL,
      &&L_OP_PREPCALLK,
      &&L_DEFAULT,
      &&L_OP_CALL,
      &&L_OP_TAILCALL,
      &&L_OP_RETURN,
      &&L_OP_ADD,
      &&L_OP_SUB,
      &&L_OP_MUL,
      &&L_OP_DIV,
      &&L_OP_MOD,
      &&L_OP_BAND,
      &&L_OP_BOR,
      &&L_OP_BXOR,
      &&L_OP_SHL,
      &&L_OP_SHR,
      &&L_OP_USHR,
      &&L_OP_EQ,
      &&L_OP_NE,
      &&L_OP_LT,
      &&L_OP_LE,
      &&L_OP_GT,
      &&L_OP_GE,
      &&L_OP_NEG,
      &&L_OP_NOT,
      &&L_OP_BNOT,
      &&L_OP_TYPEOF,
      &&L_OP_INSTANCEOF,
      &&L_OP_IN,
      &&L_OP_JMP,
      &&L_OP_JZ,
      &&L_OP_AND,
      &&L_OP_OR,
      &&L_OP_NEWTABLE,
      &&L_OP_NEWARRAY,
      &&L_OP_APPEND,
      &&L_OP_CLOSURE,
      &&L_OP_CLASS,
      &&L_OP_FOREACH,
      &&L_OP_PUSHTRAP,
      &&L_OP_POPTRAP,
      &&L_OP_THROW,
      &&L_OP_YIELD,
      &&L_OP_RESUME,
      &&L_OP_CLONE,
      &&L_OP_INCL,
      &&L_OP_INC,
      &&L_OP_DELEGATE,
      &&L_OP_VARGC,
      &&L_OP_VARGV,
      &&L_OP_GETPARENT,
      &&L_OP_SWAP,
      &&L_OP_STORELOCALPOP,
      &&L_OP_COMPARITH,
      &&L_OP_ARITHK,
      &&L_OP_CMPK,
      &&L_OP_LOADLOCAL2,
      &&L_OP_GETLOCALK,
      &&L_OP_PREPCALLLOCALK,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT,&&L_DEFAULT};
  // With a debug hook installed every instruction first passes the check
  // that reports calls, new lines and returns.
  // (A full table rather than a mask on the opcode: the plain dispatch stays
  // one load and one jump.)
#define SQ_R4(x) x, x, x, x
#define SQ_R16(x) SQ_R4(x), SQ_R4(x), SQ_R4(x), SQ_R4(x)
#define SQ_R64(x) SQ_R16(x), SQ_R16(x), SQ_R16(x), SQ_R16(x)
  static const void* const kDebugDispatch[256] = {SQ_R64(&&L_DEBUG_CHECK), SQ_R64(&&L_DEBUG_CHECK),
                                                  SQ_R64(&&L_DEBUG_CHECK), SQ_R64(&&L_DEBUG_CHECK)};
#undef SQ_R64
#undef SQ_R16
#undef SQ_R4
  // the table lives in the thread, for the same reason
  const void* const*& disp = _dispatch;
  disp = kDispatch;
  // The instruction being executed is the one before 'ip'.
#define in (ip[-1])
#define DISPATCH() goto* disp[(ip++)->op]

  // Handlers with objects in scope leave through this label so that their
  // destructors run; the others jump to the next handler directly.
  if (false) {
  dispatch_next:
    // the handler may have called out: frames pushed meanwhile may have
    // moved the call stack's storage
    ci = &_callstack.back();
    SYNC_IN();
    DISPATCH();
  dispatch_local:
    DISPATCH();
  L_DEBUG_CHECK: {
    SQFunctionProto* f = _closure(ci->_closure)->Proto();
    if (sqtype(_debughook) != OT_NULL && !_indebughook) {
      SAVEIP();
      int32_t line = (int32_t)f->GetLine(ip - 1);
      if (ip - 1 == f->_instructions.data()) {
        CallDebugHook('c', line);
        REFRESH();
      }
      if (line != ci->_lastline) {
        ci->_lastline = line;
        CallDebugHook('l', line);
        REFRESH();
      }
      if (in.op == OP_RETURN) {
        CallDebugHook('r', line);
        REFRESH();
      }
    }
    goto* kDispatch[in.op];
  }
  }
  if (outofmemory) {
    outofmemory = false;
    goto exception_trap;
  }
  REFRESH();
  DISPATCH();
  for (;;) {
    ip++;
    switch (in.op) {
      case OP_LOADNULL:
      L_OP_LOADNULL:
        (top++)->Null();
        DISPATCH();
      case OP_LOADBOOL:
      L_OP_LOADBOOL:
        *top++ = SQObjectPtr(in.b != 0);
        DISPATCH();
      case OP_LOADINT:
      L_OP_LOADINT:
        *top++ = SQObjectPtr((SQInteger)in.arg);
        DISPATCH();
      case OP_LOADFLOAT:
      L_OP_LOADFLOAT: {
        SQFloat f;
        memcpy(&f, &in.arg, 4);
        *top++ = SQObjectPtr(f);
        DISPATCH();
      }
      case OP_LOADLIT:
      L_OP_LOADLIT:
        *top++ = lits[in.arg];
        DISPATCH();
      case OP_LOADLOCAL:
      L_OP_LOADLOCAL:
        *top = STK(in.arg);
        top++;
        DISPATCH();
      case OP_LOADLOCAL2:
      L_OP_LOADLOCAL2:
        top[0] = STK(in.arg);
        top[1] = STK(in.c);
        top += 2;
        DISPATCH();
      case OP_STORELOCAL:
      L_OP_STORELOCAL:
        STK(in.arg) = top[-1];
        DISPATCH();
      case OP_STORELOCALPOP:
      L_OP_STORELOCALPOP:
        STK(in.arg) = std::move(top[-1]);
        top--;
        DISPATCH();
      case OP_LOADFREE:
      L_OP_LOADFREE:
        *top++ = _closure(ci->_closure)->_outervalues[(size_t)in.arg];
        DISPATCH();
      case OP_LOADROOT:
      L_OP_LOADROOT:
        *top++ = _roottable;
        DISPATCH();
      case OP_POP:
      L_OP_POP:
        for (int32_t i = 0; i < in.arg; i++) (--top)->Null();
        DISPATCH();
      case OP_DUP:
      L_OP_DUP:
        *top = top[-1 - in.arg];
        top++;
        DISPATCH();
      case OP_DUP2:
      L_OP_DUP2:
        top[0] = top[-2];
        top[1] = top[-1];
        top += 2;
        DISPATCH();
      case OP_GET:
      L_OP_GET: {
        SAVEIP();
        SQObjectPtr obj = std::move(_stack[(size_t)_top - 2]);
        SQObjectPtr key = std::move(_stack[(size_t)_top - 1]);
        _top -= 2;
        if (sqtype(obj) == OT_TABLE) {
          SQObjectPtr* p = _table(obj)->Find(key);
          if (p) {
            _stack[(size_t)_top++] = *p;
            sq_deref_weak(TOPV());
            goto dispatch_next;
          }
        } else if (sqtype(obj) == OT_INSTANCE) {
          if (SQObjectPtr* p = _instance(obj)->Member(key)) {
            _stack[(size_t)_top++] = *p;
            sq_deref_weak(TOPV());
            goto dispatch_next;
          }
        } else if (sqtype(obj) == OT_ARRAY && sqtype(key) == OT_INTEGER) {
          SQInteger i = _integer(key);
          if (i >= 0 && i < _array(obj)->Size()) {
            _stack[(size_t)_top++] = _array(obj)->_values[(size_t)i];
            sq_deref_weak(TOPV());
            goto dispatch_next;
          }
        }
        if (!Get(obj, key, tmp, false, in.b != 0)) THROW();
        REFRESH();
        _stack[(size_t)_top++] = std::move(tmp);
        goto dispatch_next;
      }
      case OP_GETK:
      L_OP_GETK: {
        // [obj] -> [obj.key], the key a literal: found in place, or the
        // general path with the key pushed
        SQObjectPtr& objslot = top[-1];
        const SQObject& key = lits[in.arg];
        if (in.b && sqtype(objslot) == OT_TABLE) {
          bool own;
          if (SQObjectPtr* p = FindTableKeyCached(this, _closure(ci->_closure)->Proto(), in.arg, objslot, key, own)) {
            objslot = *p;
            if (own) sq_deref_weak(objslot);
            DISPATCH();
          }
          *top++ = key;
          goto L_OP_GET;
        }
        SQObject field;
        if (sqtype(objslot) == OT_INSTANCE &&
            ReadRecordFieldCached(this, _closure(ci->_closure)->Proto(), in.arg, objslot, &field)) {
          objslot = field;
          DISPATCH();
        }
        SQObjectPtr* p = FindMemberInPlace(objslot, key);
        if (p) {
          objslot = *p;
          sq_deref_weak(objslot);
          DISPATCH();
        }
        if (ReadRecordFieldInPlace(objslot, key, &field)) {
          KeepRecordField(this, _closure(ci->_closure)->Proto(), in.arg, _instance(objslot), key);
          objslot = field;
          DISPATCH();
        }
        if (in.b && (p = FindGlobalPastInstance(this, objslot, key))) {
          objslot = *p;
          DISPATCH();
        }
        *top++ = key;
        goto L_OP_GET;
      }
      case OP_GETLOCALK:
      L_OP_GETLOCALK: {
        // GETK on a local that stays where it is
        const SQObjectPtr& obj = STK(in.c);
        const SQObject& key = lits[in.arg];
        if (in.b && sqtype(obj) == OT_TABLE) {
          bool own;
          if (SQObjectPtr* p = FindTableKeyCached(this, _closure(ci->_closure)->Proto(), in.arg, obj, key, own)) {
            *top = *p;
            if (own) sq_deref_weak(*top);
            top++;
            DISPATCH();
          }
          *top++ = obj;
          *top++ = key;
          goto L_OP_GET;
        }
        SQObject field;
        if (sqtype(obj) == OT_INSTANCE && ReadRecordFieldCached(this, _closure(ci->_closure)->Proto(), in.arg, obj, &field)) {
          *top++ = field;
          DISPATCH();
        }
        SQObjectPtr* p = FindMemberInPlace(obj, key);
        if (p) {
          *top = *p;
          sq_deref_weak(*top);
          top++;
          DISPATCH();
        }
        if (ReadRecordFieldInPlace(obj, key, &field)) {
          KeepRecordField(this, _closure(ci->_closure)->Proto(), in.arg, _instance(obj), key);
          *top++ = field;
          DISPATCH();
        }
        if (in.b && (p = FindGlobalPastInstance(this, obj, key))) {
          *top++ = *p;
          DISPATCH();
        }
        *top++ = obj;
        *top++ = key;
        goto L_OP_GET;
      }
      case OP_SET:
      L_OP_SET: {
        SAVEIP();
        SQObjectPtr obj = std::move(_stack[(size_t)_top - 3]);
        SQObjectPtr key = std::move(_stack[(size_t)_top - 2]);
        SQObjectPtr val = _stack[(size_t)_top - 1];
        _stack[(size_t)_top - 1].Null();
        _top -= 3;
        // existing slots first: they need no delegate, metamethod or error path
        if (SQObjectPtr* p = FindFieldInPlace(obj, key)) {
          *p = val;
          _stack[(size_t)_top++] = std::move(val);
          goto dispatch_next;
        }
        if (!Set(obj, key, val, in.b != 0)) THROW();
        REFRESH();
        _stack[(size_t)_top++] = std::move(val);
        goto dispatch_next;
      }
      case OP_NEWSLOT:
      L_OP_NEWSLOT: {
        SAVEIP();
        SQObjectPtr obj = _stack[(size_t)_top - 3];
        SQObjectPtr key = std::move(_stack[(size_t)_top - 2]);
        SQObjectPtr val = std::move(_stack[(size_t)_top - 1]);
        _top -= 2;
        if (!NewSlot(obj, key, val, false)) THROW();
        REFRESH();
        if (!in.b) _stack[(size_t)_top - 1] = std::move(val);
        goto dispatch_next;
      }
      case OP_NEWSLOTA:
      L_OP_NEWSLOTA: {
        SAVEIP();
        SQObjectPtr cls = _stack[(size_t)_top - 4];
        SQObjectPtr attrs = std::move(_stack[(size_t)_top - 3]);
        SQObjectPtr key = std::move(_stack[(size_t)_top - 2]);
        SQObjectPtr val = std::move(_stack[(size_t)_top - 1]);
        _top -= 3;
        SQClass* c = _class(cls);
        if (sqtype(c->_metamethods[MT_NEWMEMBER]) != OT_NULL) {
          SQObjectPtr mm = c->_metamethods[MT_NEWMEMBER];
          Push(cls);
          Push(key);
          Push(val);
          Push(attrs);
          SQObjectPtr r;
          // _newmember that returns has placed the member itself (or chosen
          // to drop it); one that fails leaves the member to be added here
          bool handled = CallMetaMethod(mm, 4, r);
          REFRESH();
          if (handled) goto dispatch_next;
        }
        if (!NewSlot(cls, key, val, in.b != 0)) THROW();
        if (sqtype(attrs) != OT_NULL) c->SetAttributes(key, attrs);
        REFRESH();
        goto dispatch_next;
      }
      case OP_DELETE:
      L_OP_DELETE: {
        SAVEIP();
        SQObjectPtr obj = std::move(_stack[(size_t)_top - 2]);
        SQObjectPtr key = std::move(_stack[(size_t)_top - 1]);
        _top -= 2;
        if (!DeleteSlot(obj, key, tmp)) THROW();
        REFRESH();
        _stack[(size_t)_top++] = std::move(tmp);
        goto dispatch_next;
      }
      case OP_PREPCALL:
      L_OP_PREPCALL: {
        SAVEIP();
        {
          // a member found directly in a table or an instance: [obj key]
          // becomes [func obj] without touching the reference counts twice
          SQObjectPtr& objslot = _stack[(size_t)_top - 2];
          SQObjectPtr* p = sqtype(objslot) == OT_TABLE      ? _table(objslot)->Find(_stack[(size_t)_top - 1])
                           : sqtype(objslot) == OT_INSTANCE ? _instance(objslot)->Member(_stack[(size_t)_top - 1])
                                                            : nullptr;
          if (p) {
            _stack[(size_t)_top - 1] = std::move(objslot);
            objslot = *p;
            sq_deref_weak(objslot);
            DISPATCH();
          }
        }
        SQObjectPtr obj = _stack[(size_t)_top - 2];
        SQObjectPtr key = std::move(_stack[(size_t)_top - 1]);
        bool found = false;
        if (sqtype(obj) == OT_TABLE) {
          SQObjectPtr* p = _table(obj)->Find(key);
          if (p) {
            tmp = *p;
            found = true;
          }
        } else if (sqtype(obj) == OT_INSTANCE) {
          found = _instance(obj)->Get(key, tmp);
        }
        if (!found) {
          _top--;
          if (!Get(obj, key, tmp, false, in.b != 0)) THROW();
          _top++;
          REFRESH();
        }
        sq_deref_weak(tmp);
        _stack[(size_t)_top - 2] = std::move(tmp);
        // a function fetched from a class member runs with the caller's
        // 'this'; the class's built-in methods get the class
        if (sqtype(obj) == OT_CLASS && _class(obj)->_members->Find(key))
          _stack[(size_t)_top - 1] = STK(0);
        else
          _stack[(size_t)_top - 1] = std::move(obj);
        goto dispatch_next;
      }
      case OP_PREPCALLK:
      L_OP_PREPCALLK: {
        // [obj] -> [func obj], the key a literal
        SQObjectPtr& objslot = top[-1];
        const SQObject& key = lits[in.arg];
        bool own;
        SQObjectPtr* p = in.b && sqtype(objslot) == OT_TABLE
                             ? FindTableKeyCached(this, _closure(ci->_closure)->Proto(), in.arg, objslot, key, own)
                             : FindMemberInPlace(objslot, key);
        if (p || (in.b && sqtype(objslot) != OT_TABLE && (p = FindGlobalPastInstance(this, objslot, key)))) {
          *top++ = std::move(objslot);
          objslot = *p;
          sq_deref_weak(objslot);
          DISPATCH();
        }
        if (sqtype(objslot) == OT_CLASS) {
          // a class's own member (a base class's method called by name):
          // it runs with the caller's 'this'
          SQClass* c = _class(objslot);
          if (const SQObjectPtr* idx = c->_members->Find(key)) {
            const size_t i = (size_t)_member_idx(*idx);
            *top++ = STK(0);
            objslot = _isfield(*idx) ? c->_defaultvalues[i].val : c->_methods[i].val;
            sq_deref_weak(objslot);
            DISPATCH();
          }
        }
        *top++ = key;
        goto L_OP_PREPCALL;
      }
      case OP_PREPCALLLOCALK:
      L_OP_PREPCALLLOCALK: {
        // PREPCALLK on a local that stays where it is
        const SQObjectPtr& obj = STK(in.c);
        const SQObject& key = lits[in.arg];
        bool own;
        SQObjectPtr* p = in.b && sqtype(obj) == OT_TABLE
                             ? FindTableKeyCached(this, _closure(ci->_closure)->Proto(), in.arg, obj, key, own)
                             : FindMemberInPlace(obj, key);
        if (p || (in.b && sqtype(obj) != OT_TABLE && (p = FindGlobalPastInstance(this, obj, key)))) {
          top[0] = *p;
          sq_deref_weak(top[0]);
          top[1] = obj;
          top += 2;
          DISPATCH();
        }
        *top++ = obj;
        *top++ = key;
        goto L_OP_PREPCALL;
      }
      case OP_TAILCALL:
      L_OP_TAILCALL:
      case OP_CALL:
      L_OP_CALL: {
        SAVEIP();
        int32_t n = in.arg;
        int32_t fslot = _top - n - 1;
        SQObjectPtr& fn = _stack[(size_t)fslot];
        if (in.op == OP_TAILCALL && sqtype(fn) == OT_CLOSURE && !ci->_generator && !ci->_ctor &&
            !_closure(fn)->Proto()->_bgenerator) {
          // reuse the current frame: move callee and args down
          int32_t dst = ci->_prevtop;
          bool root = ci->_root;
          int32_t cur = (int32_t)_callstack.size() - 1;
          while (!_traps.empty() && _traps.back()._frame >= cur) _traps.pop_back();
          int32_t vb = ci->_vargsbase;
          _vargsstack.resize((size_t)vb);
          SQObjectPtr f = fn;
          if (root) {
            // root frame: args go to its base, the result is returned
            dst = ci->_base;
            for (int32_t i = 0; i < n; i++) _stack[(size_t)(dst + i)] = std::move(_stack[(size_t)(fslot + 1 + i)]);
          } else {
            for (int32_t i = 0; i <= n; i++) _stack[(size_t)(dst + i)] = std::move(_stack[(size_t)(fslot + i)]);
            dst++;
          }
          for (int32_t i = _top; i-- > dst + n;) _stack[(size_t)i].Null();
          _top = dst + n;
          int32_t prevtop = ci->_prevtop;
          _callstack.pop_back();
          SQObjectPtr gen;
          if (!start_call(this, _closure(f), n, dst, prevtop, root, gen)) {
            // the frame is gone: report against the caller
            if ((int32_t)_callstack.size() <= rootframe) {
              while (_top > stackbase) Pop();
              if (raiseerror && _reportedat != rootframe) {
                _reportedat = rootframe;
                CallErrorHandler(_lasterror);
              }
              return false;
            }
            REFRESH();
            THROW();
          }
          if (_instrbudget && --_instrbudget == 0) {
            _instrbudget = 1;
            REFRESH();
            Raise("instruction budget exhausted");
            THROW();
          }
          REFRESH();
          goto dispatch_next;
        }
        if (sqtype(fn) == OT_CLOSURE) {
          if (PushPlainFrame(_closure(fn), n, fslot)) {
            REFRESH_FRAME();
            DISPATCH();
          }
          SQObjectPtr gen;
          if (!start_call(this, _closure(fn), n, fslot + 1, fslot, false, gen)) THROW();
          if (sqtype(gen) != OT_NULL) {
            for (int32_t i = _top; i-- > fslot + 1;) _stack[(size_t)i].Null();
            _top = fslot + 1;
            _stack[(size_t)fslot] = std::move(gen);
            goto dispatch_next;
          }
          if (_instrbudget && --_instrbudget == 0) {
            _instrbudget = 1;
            Raise("instruction budget exhausted");
            REFRESH();
            THROW();
          }
          REFRESH();
          goto dispatch_next;
        }
        if (sqtype(fn) == OT_NATIVECLOSURE) {
          bool suspend = false;
          SQObjectPtr f = fn;
          if (!CallNative(_nativeclosure(f), n, fslot + 1, tmp, suspend)) {
            REFRESH();
            THROW();
          }
          if (suspend) {
            if (rootframe != 0 || _nnativecalls > 0) {
              Raise("cannot suspend through native calls/metamethods");
              REFRESH();
              THROW();
            }
            _suspended = SQ_VMSTATE_SUSPENDED;
            _suspend_target = fslot;
            _suspend_raise = raiseerror;
            retval = std::move(tmp);
            _top = fslot + 1;
            return true;
          }
          REFRESH();
          _top = fslot + 1;
          _stack[(size_t)fslot] = std::move(tmp);
          goto dispatch_next;
        }
        if (sqtype(fn) == OT_CLASS) {
          // construction stays in this loop: the constructor's frame returns
          // the new instance
          SQObjectPtr cls = fn;
          SQObjectPtr ctor;
          if (_class(cls)->GetConstructor(ctor) && sqtype(ctor) == OT_CLOSURE &&
              !_closure(ctor)->Proto()->_bgenerator && sqtype(_closure(ctor)->_env) == OT_NULL) {
            _stack[(size_t)fslot + 1] = sq_make(OT_INSTANCE, _class(cls)->CreateInstance());
            if (PushPlainFrame(_closure(ctor), n, fslot)) {
              _callstack.back()._ctor = true;
              REFRESH_FRAME();
              goto dispatch_next;  // 'cls' and 'ctor' must be released
            }
            SQObjectPtr gen;
            if (!start_call(this, _closure(ctor), n, fslot + 1, fslot, false, gen)) {
              REFRESH();
              THROW();
            }
            _callstack.back()._ctor = true;
            REFRESH();
            goto dispatch_next;
          }
        }
        {
          SQObjectPtr f = fn;
          if (!Call(f, n, fslot + 1, tmp, false)) {
            REFRESH();
            THROW();
          }
        }
        REFRESH();
        _top = fslot + 1;
        _stack[(size_t)fslot] = std::move(tmp);
        goto dispatch_next;
      }
      case OP_RETURN:
      L_OP_RETURN: {
        // Releases the frame's slots from just below `i` down to the one
        // above `keep`, each nulled before its object goes; the stack's
        // address stays in a register and is read again only after a
        // destruction, the one thing that can move the stack. Returns it.
        const auto release_slots = [this](int32_t i, int32_t keep) __attribute__((always_inline)) {
          SQObjectPtr* sp = _stack.data();
          while (i-- > keep + 1) {
            SQObject old = sp[i];
            sp[i]._type = OT_NULL;
            sp[i]._unVal.raw = 0;
            if (ISREFCOUNTED(old._type) && --old._unVal.pRefCounted->_uiRef == 0) {
              sq_destroy_object(old._unVal.pRefCounted);
              sp = _stack.data();
            }
          }
          return sp;
        };
        if (!(ci->_ctor | ci->_generator | ci->_root)) {
          // the common return, to a script caller in this loop: the value
          // moves down raw (its reference with it) into the callee's slot
          const int32_t prevtop = ci->_prevtop;
          const int32_t fi = (int32_t)_callstack.size() - 1;
          while (!_traps.empty() && _traps.back()._frame >= fi) _traps.pop_back();
          if (_vargsstack.size() != (size_t)ci->_vargsbase) _vargsstack.resize((size_t)ci->_vargsbase);
          // the stack's address in a register; only an object's destruction
          // can move the stack
          SQObjectPtr* sp = _stack.data();
          SQObject val;
          val._type = OT_NULL;
          val._unVal.raw = 0;
          int32_t i = (int32_t)(top - sp);
          if (in.b) {
            --i;
            val._type = sp[i]._type;
            val._unVal = sp[i]._unVal;
            sp[i]._type = OT_NULL;
            sp[i]._unVal.raw = 0;
          }
          sp = release_slots(i, prevtop);
          _top = prevtop + 1;
          _callstack.pop_back();
          SQObject callee = sp[prevtop];
          sp[prevtop]._type = val._type;
          sp[prevtop]._unVal = val._unVal;
          sq_decref(callee);
          REFRESH_FRAME();
          DISPATCH();
        }
        SYNC_OUT();
        SQObjectPtr val;
        if (ci->_ctor) val = STK(0);
        else if (in.b) val = std::move(TOPV());
        bool root = ci->_root;
        int32_t prevtop = ci->_prevtop;
        if (ci->_generator) {
          ci->_gen->_state = SQGenerator::eDead;
          ci->_gen->_stack.clear();
          if (ci->_foreachslot >= 0) {
            // a generator run by foreach in this loop ended: the loop exits
            leave_frame(this, ci->_base);
            REFRESH_FRAME();
            ip = ci->_code + ip[-1].arg;
            goto dispatch_next;
          }
        }
        if (root) {
          leave_frame(this, (int32_t)(ci->_generator ? ci->_base : stackbase));
          retval = std::move(val);
          return true;
        }
        {
          // leave_frame, inline: traps and var-args of this frame are rare
          const int32_t fi = (int32_t)_callstack.size() - 1;
          while (!_traps.empty() && _traps.back()._frame >= fi) _traps.pop_back();
          if (_vargsstack.size() != (size_t)ci->_vargsbase) _vargsstack.resize((size_t)ci->_vargsbase);
          release_slots(_top, prevtop);
          _top = prevtop + 1;
          _callstack.pop_back();
        }
        _stack[(size_t)prevtop] = std::move(val);
        REFRESH_FRAME();
        goto dispatch_next;
      }
      // Each of + - * / has its own handler, so the operation is known
      // without a test: integers and floats (mixed ones as floats, as the
      // generic path converts them) are done in place; the rest, and integer
      // division by 0 or -1, go through the generic path.
#define SQ_ARITH_FAST(LABEL, IEXPR, IGUARD, FEXPR)                                  \
  LABEL: {                                                                          \
    SQObjectPtr& a = top[-2];                                                       \
    const SQObjectPtr& b = top[-1];                                                 \
    const SQObjectType ta = sqtype(a), tb = sqtype(b);                              \
    if (ta == OT_INTEGER && tb == OT_INTEGER) {                                     \
      const SQInteger x = _integer(a), y = _integer(b);                             \
      if (!(IGUARD)) goto arith_generic;                                            \
      _integer(a) = (IEXPR);                                                        \
      top--;                                                                        \
      DISPATCH();                                                                   \
    }                                                                               \
    if ((ta & SQOBJECT_NUMERIC) && (tb & SQOBJECT_NUMERIC)) {                       \
      const SQFloat x = _tofloat(a), y = _tofloat(b);                               \
      const SQFloat r = (FEXPR);                                                    \
      uint32_t bits;                                                                \
      memcpy(&bits, &r, 4);                                                         \
      a._type = OT_FLOAT;                                                           \
      a._unVal.raw = bits;                                                          \
      top--;                                                                        \
      DISPATCH();                                                                   \
    }                                                                               \
    goto arith_generic;                                                             \
  }
      SQ_ARITH_FAST(L_OP_ADD, (SQInteger)((uint32_t)x + (uint32_t)y), true, x + y)
      SQ_ARITH_FAST(L_OP_SUB, (SQInteger)((uint32_t)x - (uint32_t)y), true, x - y)
      SQ_ARITH_FAST(L_OP_MUL, (SQInteger)((uint32_t)x * (uint32_t)y), true, x * y)
      SQ_ARITH_FAST(L_OP_DIV, x / y, y != 0 && y != -1, x / y)
#undef SQ_ARITH_FAST
      case OP_ADD:
      case OP_SUB:
      case OP_MUL:
      case OP_DIV:
      case OP_MOD:
      L_OP_MOD:
      arith_generic: {
        SQObjectPtr& a = top[-2];
        SQObjectPtr& b = top[-1];
        if (sqtype(a) == OT_INTEGER && sqtype(b) == OT_INTEGER) {
          SQInteger x = _integer(a), y = _integer(b);
          switch (in.op) {
            case OP_ADD: x = (SQInteger)((uint32_t)x + (uint32_t)y); break;
            case OP_SUB: x = (SQInteger)((uint32_t)x - (uint32_t)y); break;
            case OP_MUL: x = (SQInteger)((uint32_t)x * (uint32_t)y); break;
            case OP_DIV:
              if (y == 0 || y == -1) goto slow_arith;
              x /= y;
              break;
            default:
              if (y == 0 || y == -1) goto slow_arith;
              x %= y;
              break;
          }
          _integer(a) = x;
          top--;
          goto dispatch_local;
        }
        if (sqtype(a) == OT_FLOAT && sqtype(b) == OT_FLOAT && in.op <= OP_DIV) {
          SQFloat x = _float(a), y = _float(b);
          _float(a) = in.op == OP_ADD ? x + y : in.op == OP_SUB ? x - y : in.op == OP_MUL ? x * y : x / y;
          top--;
          goto dispatch_local;
        }
      slow_arith:
        SAVEIP();
        SQObjectPtr x = std::move(a), y = std::move(b);
        _top -= 2;
        if (!ArithOp(in.op, tmp, x, y)) THROW();
        REFRESH();
        _stack[(size_t)_top++] = std::move(tmp);
        goto dispatch_next;
      }
      case OP_BAND:
      L_OP_BAND:
      case OP_BOR:
      L_OP_BOR:
      case OP_BXOR:
      L_OP_BXOR:
      case OP_SHL:
      L_OP_SHL:
      case OP_SHR:
      L_OP_SHR:
      case OP_USHR:
      L_OP_USHR: {
        {
          SQObjectPtr& a = top[-2];
          SQObjectPtr& b = top[-1];
          if (sqtype(a) == OT_INTEGER && sqtype(b) == OT_INTEGER) {
            SQInteger x = _integer(a), y = _integer(b);
            switch (in.op) {
              case OP_BAND: x &= y; break;
              case OP_BOR: x |= y; break;
              case OP_BXOR: x ^= y; break;
              case OP_SHL: x = (SQInteger)((uint32_t)x << (y & 31)); break;
              case OP_SHR: x >>= (y & 31); break;
              default: x = (SQInteger)((uint32_t)x >> (y & 31)); break;
            }
            _integer(a) = x;
            top--;
            goto dispatch_local;
          }
        }
        SAVEIP();
        SQObjectPtr x = std::move(_stack[(size_t)_top - 2]), y = std::move(_stack[(size_t)_top - 1]);
        _top -= 2;
        if (!BitwiseOp(in.op, tmp, x, y)) THROW();
        _stack[(size_t)_top++] = std::move(tmp);
        goto dispatch_next;
      }
      case OP_EQ:
      L_OP_EQ:
      case OP_NE:
      L_OP_NE: {
        SQObjectPtr& a = top[-2];
        SQObjectPtr& b = top[-1];
        bool r = IsEqual(a, b);
        if (in.op == OP_NE) r = !r;
        b.Null();
        a = SQObjectPtr(r);
        top--;
        DISPATCH();
      }
      case OP_LT:
      L_OP_LT:
      case OP_LE:
      L_OP_LE:
      case OP_GT:
      L_OP_GT:
      case OP_GE:
      L_OP_GE: {
        SQObjectPtr& a = top[-2];
        SQObjectPtr& b = top[-1];
        bool r;
        if (sqtype(a) == OT_INTEGER && sqtype(b) == OT_INTEGER) {
          SQInteger x = _integer(a), y = _integer(b);
          r = in.op == OP_LT ? x < y : in.op == OP_LE ? x <= y : in.op == OP_GT ? x > y : x >= y;
        } else if ((sqtype(a) & SQOBJECT_NUMERIC) && (sqtype(b) & SQOBJECT_NUMERIC)) {
          r = float_compare(in.op, _tofloat(a), _tofloat(b));
        } else {
          SAVEIP();
          SQObjectPtr x = a, y = b;
          if (!CmpOp(in.op, x, y, r)) THROW();
          REFRESH();
        }
        top[-1].Null();
        top[-2] = SQObjectPtr(r);
        top--;
        cmpres = r;
        goto compare_done;
      }
      case OP_CMPK:
      L_OP_CMPK: {
        // [a] -> [a op arg], arg an integer
        if (sqtype(top[-1]) == OT_INTEGER) {
          SQInteger x = _integer(top[-1]), y = in.arg;
          cmpres = in.b == OP_LT ? x < y : in.b == OP_LE ? x <= y : in.b == OP_GT ? x > y : x >= y;
        } else if (sqtype(top[-1]) == OT_FLOAT) {
          cmpres = float_compare(in.b, _float(top[-1]), (SQFloat)in.arg);
        } else {
          SAVEIP();
          SQObjectPtr x = TOPV(), y((SQInteger)in.arg);
          if (!CmpOp(in.b, x, y, cmpres)) THROW();
          REFRESH();
        }
        top[-1] = SQObjectPtr(cmpres);
      compare_done:
        // a comparison that a conditional jump consumes at once jumps
        // without its value passing through the stack (not under a debug
        // hook, which must see the jump as an instruction of its own)
        if (ip->op == OP_JZ && disp == kDispatch) {
          top--;
          ip = cmpres ? ip + 1 : ci->_code + ip->arg;
        }
        DISPATCH();
      }
      case OP_ARITHK:
      L_OP_ARITHK: {
        // [a] -> [a op arg], arg an integer
        SQObjectPtr& a = top[-1];
        if (sqtype(a) == OT_INTEGER) {
          SQInteger x = _integer(a), y = in.arg;
          switch (in.b) {
            case OP_ADD: x = (SQInteger)((uint32_t)x + (uint32_t)y); break;
            case OP_SUB: x = (SQInteger)((uint32_t)x - (uint32_t)y); break;
            case OP_MUL: x = (SQInteger)((uint32_t)x * (uint32_t)y); break;
            case OP_DIV:
              if (y == 0 || y == -1) goto slow_arithk;
              x /= y;
              break;
            case OP_MOD:
              if (y == 0 || y == -1) goto slow_arithk;
              x %= y;
              break;
            default: goto slow_arithk;
          }
          _integer(a) = x;
          DISPATCH();
        }
        if (sqtype(a) == OT_FLOAT && in.b >= OP_ADD && in.b <= OP_DIV) {
          const SQFloat x = _float(a), y = (SQFloat)in.arg;
          const SQFloat r = in.b == OP_ADD ? x + y : in.b == OP_SUB ? x - y : in.b == OP_MUL ? x * y : x / y;
          uint32_t bits;
          memcpy(&bits, &r, 4);
          a._unVal.raw = bits;
          DISPATCH();
        }
      slow_arithk:
        SAVEIP();
        SQObjectPtr x = std::move(a), y((SQInteger)in.arg);
        _top--;
        if (!ArithOp(in.b, tmp, x, y)) THROW();
        REFRESH();
        _stack[(size_t)_top++] = std::move(tmp);
        goto dispatch_next;
      }
      case OP_NEG:
      L_OP_NEG: {
        SQObjectPtr& a = top[-1];
        if (sqtype(a) == OT_INTEGER) {
          _integer(a) = (SQInteger)(0u - (uint32_t)_integer(a));
          goto dispatch_local;
        }
        if (sqtype(a) == OT_FLOAT) {
          _float(a) = -_float(a);
          goto dispatch_local;
        }
        SAVEIP();
        if (sqtype(a) == OT_INSTANCE || sqtype(a) == OT_TABLE) {
          SQObjectPtr mm;
          bool has = sqtype(a) == OT_INSTANCE ? _instance(a)->GetMetaMethod(MT_UNM, mm)
                                              : GetMetaOf(a, MT_UNM, mm);
          if (has) {
            SQObjectPtr x = std::move(a);
            _top--;
            Push(x);
            // a failing _unm is reported as the operator's own error
            bool ok = CallMetaMethod(mm, 1, tmp);
            REFRESH();
            if (ok) {
              _stack[(size_t)_top++] = std::move(tmp);
              goto dispatch_next;
            }
            Raise("attempt to negate a %s", sq_type_name(sqtype(x)));
            THROW();
          }
        }
        Raise("attempt to negate a %s", sq_type_name(sqtype(a)));
        THROW();
      }
      case OP_NOT:
      L_OP_NOT: {
        SQObjectPtr& a = top[-1];
        bool f;
        switch (sqtype(a)) {
          case OT_NULL: f = true; break;
          case OT_INTEGER:
          case OT_BOOL: f = _integer(a) == 0; break;
          case OT_FLOAT: f = _float(a) == 0.0f; break;
          default: f = false; break;
        }
        a = SQObjectPtr(f);
        DISPATCH();
      }
      case OP_BNOT:
      L_OP_BNOT: {
        SQObjectPtr& a = top[-1];
        if (sqtype(a) != OT_INTEGER) {
          SAVEIP();
          Raise("attempt to perform a bitwise op on a %s", sq_type_name(sqtype(a)));
          THROW();
        }
        _integer(a) = ~_integer(a);
        DISPATCH();
      }
      case OP_TYPEOF:
      L_OP_TYPEOF: {
        SAVEIP();
        SQObjectPtr x = std::move(TOPV());
        _top--;
        if (!TypeOf(x, tmp)) THROW();
        REFRESH();
        _stack[(size_t)_top++] = std::move(tmp);
        goto dispatch_next;
      }
      case OP_INSTANCEOF:
      L_OP_INSTANCEOF: {
        SAVEIP();
        SQObjectPtr& a = _stack[(size_t)_top - 2];
        SQObjectPtr& b = _stack[(size_t)_top - 1];
        if (sqtype(b) != OT_CLASS || sqtype(a) != OT_INSTANCE) {
          Raise("cannot apply instanceof between a %s and a %s", sq_type_name(sqtype(b)), sq_type_name(sqtype(a)));
          THROW();
        }
        bool r = sqtype(a) == OT_INSTANCE && _instance(a)->InstanceOf(_class(b));
        b.Null();
        a = SQObjectPtr(r);
        _top--;
        goto dispatch_next;
      }
      case OP_IN:
      L_OP_IN: {
        SAVEIP();
        SQObjectPtr key = std::move(_stack[(size_t)_top - 2]);
        SQObjectPtr obj = std::move(_stack[(size_t)_top - 1]);
        _top -= 2;
        bool r = false;
        switch (sqtype(obj)) {
          case OT_TABLE:
            r = _table(obj)->Get(key, tmp) || GetDelegated(obj, key, tmp);
            break;
          case OT_INSTANCE: r = _instance(obj)->Get(key, tmp); break;
          case OT_CLASS: r = _class(obj)->Get(key, tmp); break;
          case OT_USERDATA: r = GetDelegated(obj, key, tmp); break;
          case OT_ARRAY:
            r = (sqtype(key) & SQOBJECT_NUMERIC) && _tointeger(key) >= 0 && _tointeger(key) < _array(obj)->Size();
            break;
          case OT_STRING:
            r = (sqtype(key) & SQOBJECT_NUMERIC) && _tointeger(key) >= 0 && _tointeger(key) < _string(obj)->_len;
            break;
          default: break;
        }
        REFRESH();
        _stack[(size_t)_top++] = SQObjectPtr(r);
        goto dispatch_next;
      }
      case OP_JMP:
      L_OP_JMP:
        if (_instrbudget && in.arg <= (int32_t)(ip - 1 - ci->_code)) {
          if (--_instrbudget == 0) {
            _instrbudget = 1;
            SAVEIP();
            Raise("instruction budget exhausted");
            THROW();
          }
        }
        ip = ci->_code + in.arg;
        DISPATCH();
      case OP_JZ:
      L_OP_JZ: {
        SQObjectPtr& a = top[-1];
        bool f;
        switch (sqtype(a)) {
          case OT_NULL: f = true; break;
          case OT_INTEGER:
          case OT_BOOL: f = _integer(a) == 0; break;
          case OT_FLOAT: f = _float(a) == 0.0f; break;
          default: f = false; break;
        }
        a.Null();
        top--;
        if (f) ip = ci->_code + in.arg;
        DISPATCH();
      }
      case OP_AND:
      L_OP_AND:
      case OP_OR:
      L_OP_OR: {
        SQObjectPtr& a = top[-1];
        bool t;
        switch (sqtype(a)) {
          case OT_NULL: t = false; break;
          case OT_INTEGER:
          case OT_BOOL: t = _integer(a) != 0; break;
          case OT_FLOAT: t = _float(a) != 0.0f; break;
          default: t = true; break;
        }
        if ((in.op == OP_AND) ? !t : t) {
          ip = ci->_code + in.arg;
        } else {
          a.Null();
          top--;
        }
        DISPATCH();
      }
      case OP_NEWTABLE:
      L_OP_NEWTABLE:
        SAVEIP();
        _stack[(size_t)_top++] = sq_make(OT_TABLE, SQTable::CreateEmpty(_sharedstate));
        if (!CheckMemory()) THROW();
        goto dispatch_next;
      case OP_NEWARRAY:
      L_OP_NEWARRAY:
        SAVEIP();
        _stack[(size_t)_top++] = sq_make(OT_ARRAY, SQArray::Create(_sharedstate, 0));
        goto dispatch_next;
      case OP_APPEND:
      L_OP_APPEND: {
        SAVEIP();
        SQObjectPtr& arr = _stack[(size_t)_top - 2];
        _array(arr)->_values.push_back(std::move(TOPV()));
        _top--;
        if (_array(arr)->_values.size() == _array(arr)->_values.capacity()) {
          _array(arr)->Grew();
          if (!CheckMemory()) THROW();
        }
        goto dispatch_next;
      }
      case OP_CLOSURE:
      L_OP_CLOSURE: {
        SAVEIP();
        SQFunctionProto* f = _funcproto(_closure(ci->_closure)->Proto()->_functions[(size_t)in.arg]);
        SQClosure* c = SQClosure::Create(_sharedstate, f);
        SQObjectPtr cl = sq_make(OT_CLOSURE, c);
        size_t nout = f->_outervalues.size();
        size_t ndef = (size_t)f->_ndefaultparams;
        int32_t first = _top - (int32_t)(nout + ndef);
        for (size_t i = 0; i < ndef; i++) c->_defaultparams[i] = std::move(_stack[(size_t)first + i]);
        for (size_t i = 0; i < nout; i++) c->_outervalues[i] = std::move(_stack[(size_t)first + ndef + i]);
        _top = first;
        _stack[(size_t)_top++] = std::move(cl);
        goto dispatch_next;
      }
      case OP_CLASS:
      L_OP_CLASS: {
        SAVEIP();
        SQObjectPtr attrs, basecls;
        if (in.c) attrs = std::move(_stack[(size_t)--_top]);
        if (in.b) {
          basecls = std::move(_stack[(size_t)--_top]);
          if (sqtype(basecls) != OT_CLASS) {
            Raise("trying to inherit from a %s", sq_type_name(sqtype(basecls)));
            THROW();
          }
        }
        SQClass* c = SQClass::Create(_sharedstate, in.b ? _class(basecls) : nullptr);
        SQObjectPtr cls = sq_make(OT_CLASS, c);
        c->_attributes = attrs;
        if (in.b && sqtype(_class(basecls)->_metamethods[MT_INHERITED]) != OT_NULL) {
          SQObjectPtr mm = _class(basecls)->_metamethods[MT_INHERITED];
          Push(cls);
          Push(attrs);
          SQObjectPtr r;
          // the base's objection does not stop the new class
          CallMetaMethod(mm, 2, r);
          REFRESH();
        }
        _stack[(size_t)_top++] = std::move(cls);
        goto dispatch_next;
      }
      case OP_FOREACH:
      L_OP_FOREACH: {
        int32_t s = in.c;
        if (sqtype(STK(s)) == OT_ARRAY && (sqtype(STK(s + 1)) == OT_NULL || sqtype(STK(s + 1)) == OT_INTEGER)) {
          // arrays, the common case, step in place
          SQArray* arr = _array(STK(s));
          SQInteger pos = sqtype(STK(s + 1)) == OT_NULL ? 0 : _integer(STK(s + 1));
          if (pos >= arr->Size()) {
            ip = ci->_code + in.arg;
            DISPATCH();
          }
          STK(s + 2) = SQObjectPtr(pos);
          STK(s + 3) = arr->_values[(size_t)pos];
          sq_deref_weak(STK(s + 3));
          STK(s + 1) = SQObjectPtr(pos + 1);
          DISPATCH();
        }
        SAVEIP();
        // a suspended generator runs in this loop (not under a debug hook)
        if (sqtype(STK(s)) == OT_GENERATOR && _generator(STK(s))->_state == SQGenerator::eSuspended &&
            (sqtype(STK(s + 1)) == OT_NULL || sqtype(STK(s + 1)) == OT_INTEGER) && disp == kDispatch) {
          if (!EnterGenerator(_generator(STK(s)), false, base + s)) THROW();
          REFRESH_FRAME();
          DISPATCH();
        }
        bool finished;
        SQObjectPtr o1 = STK(s), o2 = STK(s + 1), o3, o4;
        if (!FOREACH_OP(o1, o2, o3, o4, finished)) THROW();
        REFRESH();
        if (finished) {
          ip = ci->_code + in.arg;
          goto dispatch_next;
        }
        STK(s + 1) = std::move(o2);
        STK(s + 2) = std::move(o3);
        STK(s + 3) = std::move(o4);
        goto dispatch_next;
      }
      case OP_PUSHTRAP:
      L_OP_PUSHTRAP:
        SAVEIP();
        _traps.push_back({(int32_t)_callstack.size() - 1, _top,
                          ci->_code + in.arg});
        DISPATCH();
      case OP_POPTRAP:
      L_OP_POPTRAP:
        _traps.pop_back();
        DISPATCH();
      case OP_THROW:
      L_OP_THROW:
        SAVEIP();
        _lasterror = std::move(TOPV());
        _top--;
        _reportedat = -1;
        THROW();
      case OP_YIELD:
      L_OP_YIELD: {
        SAVEIP();
        if (!ci->_generator) {
          Raise("internal error : yield out of a generator");
          THROW();
        }
        SQGenerator* g = ci->_gen;
        SQObjectPtr val = std::move(TOPV());
        _top--;
        SQFunctionProto* f = _closure(ci->_closure)->Proto();
        g->_ip = (int32_t)(ip - f->_instructions.data());
        const int32_t fbase = base;  // the frame goes below
        g->_stack.TakeFrom(&_stack[(size_t)fbase], (size_t)(_top - fbase));
        int32_t fi = (int32_t)_callstack.size() - 1;
        g->_etraps.clear();
        size_t firsttrap = _traps.size();
        while (firsttrap > 0 && _traps[firsttrap - 1]._frame >= fi) firsttrap--;
        for (size_t i = firsttrap; i < _traps.size(); i++)
          g->_etraps.push_back({_traps[i]._stacktop - fbase, (int32_t)(_traps[i]._ip - f->_instructions.data()), 0});
        if (firsttrap != _traps.size()) _traps.resize(firsttrap);
        for (int32_t i = ci->_vargsbase; i < (int32_t)_vargsstack.size(); i++) g->_vargs.push_back(std::move(_vargsstack[(size_t)i]));
        g->_state = SQGenerator::eSuspended;
        const bool root = ci->_root;
        const int32_t fs = ci->_foreachslot;
        _top = fbase;  // the frame's slots went to the generator, null
        leave_frame(this, fbase);
        if (!root) {
          if (fs >= 0) {
            // run by foreach in this loop: the next key and value
            SQObjectPtr& iter = _stack[(size_t)fs + 1];
            const SQInteger idx = sqtype(iter) == OT_INTEGER ? _integer(iter) : 0;
            _stack[(size_t)fs + 2] = SQObjectPtr(idx);
            _stack[(size_t)fs + 3] = std::move(val);
            iter = SQObjectPtr(idx + 1);
          } else {
            // resumed in this loop: the value replaces the generator object
            _stack[(size_t)fbase - 1] = std::move(val);
          }
          REFRESH_FRAME();
          goto dispatch_next;
        }
        retval = std::move(val);
        return true;
      }
      case OP_RESUME:
      L_OP_RESUME: {
        SAVEIP();
        // a suspended generator runs in this loop, its frame above the
        // generator object (not under a debug hook, whose events follow
        // the generator's own loop)
        if (sqtype(TOPV()) == OT_GENERATOR && _generator(TOPV())->_state == SQGenerator::eSuspended &&
            disp == kDispatch) {
          if (!EnterGenerator(_generator(TOPV()), false)) THROW();
          REFRESH_FRAME();
          DISPATCH();
        }
        SQObjectPtr g = std::move(TOPV());
        _top--;
        if (sqtype(g) != OT_GENERATOR) {
          Raise("trying to resume a '%s',only genenerator can be resumed", sq_type_name(sqtype(g)));
          THROW();
        }
        if (!Resume(_generator(g), tmp)) THROW();
        REFRESH();
        _stack[(size_t)_top++] = std::move(tmp);
        goto dispatch_next;
      }
      case OP_CLONE:
      L_OP_CLONE: {
        SAVEIP();
        SQObjectPtr x = std::move(TOPV());
        _top--;
        if (!Clone(x, tmp)) THROW();
        REFRESH();
        _stack[(size_t)_top++] = std::move(tmp);
        goto dispatch_next;
      }
      case OP_INCL:
      L_OP_INCL: {
        SQObjectPtr& l = STK(in.arg);
        if (sqtype(l) == OT_INTEGER) {
          SQInteger old = _integer(l);
          _integer(l) = (SQInteger)((uint32_t)old + (in.c ? 1u : 0xFFFFFFFFu));
          if (in.b != 2) *top++ = in.b ? SQObjectPtr(old) : l;
          goto dispatch_local;
        }
        if (in.b == 2) {
          SAVEIP();
          SQObjectPtr old = l;
          if (!ArithOp(in.c ? OP_ADD : OP_SUB, tmp, old, SQObjectPtr((SQInteger)1))) THROW();
          REFRESH();
          STK(in.arg) = std::move(tmp);
          goto dispatch_next;
        }
        SAVEIP();
        SQObjectPtr old = l;
        if (!ArithOp(in.c ? OP_ADD : OP_SUB, tmp, old, SQObjectPtr((SQInteger)1))) THROW();
        REFRESH();
        STK(in.arg) = tmp;
        _stack[(size_t)_top++] = in.b ? old : tmp;
        goto dispatch_next;
      }
      case OP_INC:
      L_OP_INC: {
        SAVEIP();
        SQObjectPtr obj = std::move(_stack[(size_t)_top - 2]);
        SQObjectPtr key = std::move(_stack[(size_t)_top - 1]);
        _top -= 2;
        SQObjectPtr old;
        if (!Get(obj, key, old, false, true)) THROW();
        if (!ArithOp(in.c ? OP_ADD : OP_SUB, tmp, old, SQObjectPtr((SQInteger)1))) THROW();
        if (!Set(obj, key, tmp, true)) THROW();
        REFRESH();
        _stack[(size_t)_top++] = in.b ? old : tmp;
        goto dispatch_next;
      }
      case OP_DELEGATE:
      L_OP_DELEGATE: {
        SAVEIP();
        SQObjectPtr parent = std::move(_stack[(size_t)_top - 2]);
        SQObjectPtr tbl = std::move(_stack[(size_t)_top - 1]);
        _top -= 2;
        if (sqtype(tbl) != OT_TABLE) {
          Raise("delegating a '%s'", sq_type_name(sqtype(tbl)));
          THROW();
        }
        if (sqtype(parent) == OT_TABLE) {
          if (!_table(tbl)->SetDelegate(_table(parent))) {
            Raise("delegate cycle detected");
            THROW();
          }
        } else if (sqtype(parent) == OT_NULL) {
          _table(tbl)->SetDelegate(nullptr);
        } else {
          Raise("using '%s' as delegate", sq_type_name(sqtype(parent)));
          THROW();
        }
        _stack[(size_t)_top++] = std::move(tbl);
        goto dispatch_next;
      }
      case OP_GETPARENT:
      L_OP_GETPARENT: {
        SQObjectPtr& a = top[-1];
        SQTable* d = nullptr;
        if (sqtype(a) == OT_TABLE) d = _table(a)->_delegate;
        else if (sqtype(a) == OT_USERDATA) d = _userdata(a)->_delegate;
        else if (sqtype(a) == OT_CLASS) {
          SQClass* b = _class(a)->_base;
          if (b) a = SQObjectPtr(OT_CLASS, b);
          else a.Null();
          DISPATCH();
        }
        else if (sqtype(a) != OT_TABLE && sqtype(a) != OT_USERDATA) {
          SAVEIP();
          Raise("the %s type doesn't have a parent slot", sq_type_name(sqtype(a)));
          THROW();
        }
        if (d) a = SQObjectPtr(OT_TABLE, d);
        else a.Null();
        DISPATCH();
      }
      case OP_SWAP:
      L_OP_SWAP:
        std::swap(top[-1], top[-2]);
        DISPATCH();
      case OP_COMPARITH:
      L_OP_COMPARITH: {
        SAVEIP();
        SQObjectPtr obj = std::move(_stack[(size_t)_top - 3]);
        SQObjectPtr key = std::move(_stack[(size_t)_top - 2]);
        SQObjectPtr rhs = std::move(_stack[(size_t)_top - 1]);
        _top -= 3;
        // a number held in an existing slot: no metamethod can run, so the
        // slot is updated in place
        if (SQObjectPtr* p = FindFieldInPlace(obj, key)) {
          if (sqtype(*p) == OT_INTEGER && sqtype(rhs) == OT_INTEGER && (in.b == OP_ADD || in.b == OP_SUB)) {
            const uint32_t x = (uint32_t)_integer(*p), y = (uint32_t)_integer(rhs);
            _integer(*p) = (SQInteger)(in.b == OP_ADD ? x + y : x - y);
            _stack[(size_t)_top++] = *p;
            goto dispatch_next;
          }
          if ((sqtype(*p) & SQOBJECT_NUMERIC) && (sqtype(rhs) & SQOBJECT_NUMERIC)) {
            if (!ArithOp(in.b, tmp, *p, rhs)) THROW();
            *p = tmp;
            _stack[(size_t)_top++] = std::move(tmp);
            goto dispatch_next;
          }
        }
        SQObjectPtr cur;
        if (!Get(obj, key, cur, false, in.c != 0)) THROW();
        if (!ArithOp(in.b, tmp, cur, rhs)) THROW();
        if (!Set(obj, key, tmp, in.c != 0)) THROW();
        REFRESH();
        _stack[(size_t)_top++] = std::move(tmp);
        goto dispatch_next;
      }
      case OP_VARGC:
      L_OP_VARGC:
        *top++ = SQObjectPtr((SQInteger)ci->_nvargs);
        DISPATCH();
      case OP_VARGV:
      L_OP_VARGV: {
        SQObjectPtr& a = top[-1];
        if (!(sqtype(a) & SQOBJECT_NUMERIC)) {
          SAVEIP();
          Raise("indexing 'vargv' with %s", sq_type_name(sqtype(a)));
          THROW();
        }
        SQInteger i = _tointeger(a);
        if (ci->_nvargs == 0) {
          SAVEIP();
          Raise("the function doesn't have var args");
          THROW();
        }
        if (i < 0 || i >= ci->_nvargs) {
          SAVEIP();
          Raise("vargv index out of range");
          THROW();
        }
        a = _vargsstack[(size_t)(ci->_vargsbase + i)];
        DISPATCH();
      }
      default:
      L_DEFAULT:
        SAVEIP();
        Raise("invalid opcode");
        THROW();
    }

  exception_trap: {
    SQObjectPtr exc = _lasterror;
    if (!_traps.empty() && _traps.back()._frame >= rootframe) {
      if (_sharedstate->_notifyallexceptions && _reportedat != rootframe) {
        _reportedat = rootframe;
        CallErrorHandler(exc);
      }
      SQTrap t = _traps.back();
      _traps.pop_back();
      while ((int32_t)_callstack.size() - 1 > t._frame) {
        SQCallInfo& c = _callstack.back();
        if (c._generator) c._gen->_state = SQGenerator::eDead;
        leave_frame(this, c._base);
      }
      for (int32_t i = _top; i-- > t._stacktop;) _stack[(size_t)i].Null();
      _top = t._stacktop;
      Push(exc);
      REFRESH();
      ip = t._ip;
      _reportedat = -1;
      goto dispatch_next;
    }
    if (raiseerror && _reportedat != rootframe) {
      _reportedat = rootframe;
      CallErrorHandler(exc);
    } else if (resumegen) {
      // A generator runs in a loop of its own, but its frames belong to the
      // resuming function's report: report now, on behalf of the first
      // enclosing loop that would report it, unless a trap catches it first.
      for (size_t i = _execs.size() - 1; i-- > 0;) {
        const ExecContext& c = _execs[i];
        if (!_traps.empty() && _traps.back()._frame >= c.rootframe) break;
        if (c.generator) continue;
        if (c.raiseerror && _reportedat != c.rootframe) {
          _reportedat = c.rootframe;
          CallErrorHandler(exc);
        }
        break;
      }
    }
    while ((int32_t)_callstack.size() > rootframe) {
      SQCallInfo& c = _callstack.back();
      if (c._generator) c._gen->_state = SQGenerator::eDead;
      leave_frame(this, c._root && !c._generator ? (int32_t)stackbase : c._base);
    }
    _lasterror = exc;
    return false;
  }
  }
  } catch (const std::bad_alloc&) {
    // with no frame of this loop left, Execute cleans up
    if ((int32_t)_callstack.size() <= rootframe) throw;
  } catch (const std::length_error&) {
    if ((int32_t)_callstack.size() <= rootframe) throw;
  }
  // Every instruction that can fail to allocate has saved its place in its
  // frame first (SAVEIP), so the error is reported where it happened. Read
  // here, 'ip' would be live into this handler and GCC would keep it in
  // memory for the whole loop: a store and a load on every dispatch.
  Raise("out of memory");
  outofmemory = true;
  }
#undef in
#undef DISPATCH
#undef base
#undef lits
}

}  // namespace squirrel
