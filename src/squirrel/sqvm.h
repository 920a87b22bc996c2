// The virtual machine: shared state, threads (each SQVM is one), opcodes.
#ifndef SQUIRREL_SQVM_H
#define SQUIRREL_SQVM_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "squirrel/sqobject.h"

namespace squirrel {

enum SQOpcode : uint8_t {
  OP_LOADNULL,
  OP_LOADBOOL,   // b
  OP_LOADINT,    // arg
  OP_LOADFLOAT,  // arg = bits
  OP_LOADLIT,    // arg
  OP_LOADLOCAL,  // arg
  OP_STORELOCAL, // arg, keeps value
  OP_LOADFREE,   // arg
  OP_LOADROOT,
  OP_POP,        // arg count
  OP_DUP,        // duplicate value at depth arg (0 = top)
  OP_DUP2,
  OP_GET,        // [obj key] -> [v]; b = identifier lookup (root fallback)
  OP_GETK,       // [obj] -> [v]; arg literal
  OP_SET,        // [obj key val] -> [val]
  OP_NEWSLOT,    // [obj key val] -> [val] (b=1 -> [obj])
  OP_NEWSLOTA,   // [cls attrs key val] -> [cls]; b = static
  OP_DELETE,     // [obj key] -> [v]
  OP_PREPCALL,   // [obj key] -> [func this]; b = identifier lookup
  OP_PREPCALLK,  // [obj] -> [func this]; arg literal; b = identifier lookup
  OP_LOADTHISFOR,// [func] -> [func this]
  OP_CALL,       // arg = nargs incl. this
  OP_TAILCALL,
  OP_RETURN,     // b = has value
  OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD,
  OP_BAND, OP_BOR, OP_BXOR, OP_SHL, OP_SHR, OP_USHR,
  OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE,
  OP_NEG, OP_NOT, OP_BNOT, OP_TYPEOF, OP_INSTANCEOF, OP_IN,
  OP_JMP,        // arg absolute
  OP_JZ,         // pop, jump if false
  OP_AND,        // top false -> jump keeping it, else pop
  OP_OR,
  OP_NEWTABLE,
  OP_NEWARRAY,   // arg reserve
  OP_APPEND,     // [arr v] -> [arr]
  OP_CLOSURE,    // arg = function index; pops free values then defaults
  OP_CLASS,      // b = has base, c = has attrs: [base?][attrs?] -> [cls]
  OP_FOREACH,    // arg = exit ip, b unused, c = slot of container (then iter, key, val)
  OP_PUSHTRAP,   // arg = catch ip
  OP_POPTRAP,
  OP_THROW,
  OP_YIELD,      // b = has value
  OP_RESUME,
  OP_CLONE,
  OP_INCL,       // arg slot, b = postfix, c = 1 inc / 0 dec
  OP_INC,        // [obj key] -> [v]; b = postfix, c = 1 inc / 0 dec
  OP_DELEGATE,   // [parent tbl] -> [tbl]
  OP_VARGC,
  OP_VARGV,      // [idx] -> [v]
  OP_GETPARENT,   // [obj] -> [delegate]
  OP_SWAP,
  OP_STORELOCALPOP,  // arg slot: store the top and pop it
  OP_COMPARITH,   // [obj key rhs] -> [obj.key op rhs], stored; b = op
  OP_ARITHK,      // [a] -> [a op arg]; b = OP_ADD .. OP_MOD, arg an integer
  OP_CMPK,        // [a] -> [a op arg]; b = OP_LT .. OP_GE, arg an integer
  OP_LOADLOCAL2,  // push local arg, then local c
  OP_GETLOCALK,   // [] -> [local c . literal arg]; b as OP_GET
  OP_PREPCALLLOCALK,  // [] -> [func obj], obj local c, key literal arg; b as OP_PREPCALL
  OP_LAST
};

// Deepest nesting of native calls and interpreter loops (natives or
// metamethods calling back into scripts) on the C stack, counted together:
// past it a call fails with "Native stack overflow" ("stack overflow" when
// only metamethods are involved).
constexpr int32_t kMaxNestedExecutions = 100;

// Script-to-script calls do not touch the C stack, so plain recursion is
// bounded by memory instead: the value stack of one thread may hold this
// many bytes of slots (room for well over 20,000 frames of ordinary
// functions) before a call fails with "stack overflow".
constexpr size_t kStackBudgetBytes = size_t(16) << 20;

// Largest single block a script may ask for (an array, a string, a blob):
// past it the request is an "out of memory" error rather than a gamble with
// the system's overcommitted memory.
constexpr size_t kMaxScriptAllocation = size_t(1) << 28;

struct SQCallInfo {
  SQObjectPtr _closure;  // closure / native closure
  const SQInstruction* _ip = nullptr;
  const SQInstruction* _code = nullptr;  // the closure's first instruction: jumps land relative to it
  SQObject* _literals = nullptr;
  int32_t _base = 0;      // stack index of 'this'
  int32_t _prevtop = 0;   // stack top to restore on return (index of func slot)
  int32_t _ntraps = 0;
  int32_t _vargsbase = 0;
  int32_t _nvargs = 0;
  bool _root = false;     // first frame of one Execute invocation
  int32_t _lastline = -1;  // for line events of the debug hook
  bool _native = false;
  bool _generator = false;
  bool _ctor = false;     // a constructor run by a call of its class: returns 'this'
  SQGenerator* _gen = nullptr;
  int32_t _foreachslot = -1;  // a generator run by foreach in its caller's loop: the loop's first slot
};

// The frames of one thread. A frame is pushed and popped on every script
// call, so the storage never shrinks and a push is a handful of stores; as
// with a vector, a push may move the frames (pointers to them go stale).
class SQCallStack {
 public:
  size_t size() const { return _n; }
  bool empty() const { return _n == 0; }
  SQCallInfo& back() { return _v[_n - 1]; }
  SQCallInfo& front() { return _v[0]; }
  SQCallInfo& operator[](size_t i) { return _v[i]; }
  SQCallInfo* begin() { return _v.data(); }
  SQCallInfo* end() { return _v.data() + _n; }
  [[gnu::always_inline]] SQCallInfo& emplace_back() {
    if (_n == _v.size()) _v.resize(_v.size() * 2 + 16);
    // a free frame holds no closure: only the plain fields are reset
    SQCallInfo& c = _v[_n++];
    c._ip = c._code = nullptr;
    c._literals = nullptr;
    c._base = c._prevtop = c._ntraps = c._vargsbase = c._nvargs = 0;
    c._lastline = -1;
    c._root = c._native = c._generator = c._ctor = false;
    c._gen = nullptr;
    c._foreachslot = -1;
    return c;
  }
  // A script function's frame, every field written once: the closure (its
  // reference already taken by the caller), its code, its slots from 'base'
  // and the stack top to restore on return.
  [[gnu::always_inline]] SQCallInfo& PushScriptFrame(SQClosure* cl, const SQInstruction* code, SQObject* lits,
                                                     int32_t base, int32_t prevtop, int32_t vargsbase) {
    if (_n == _v.size()) _v.resize(_v.size() * 2 + 16);
    SQCallInfo& c = _v[_n++];
    c._closure._type = OT_CLOSURE;
    c._closure._unVal.pClosure = cl;
    c._ip = c._code = code;
    c._literals = lits;
    c._base = base;
    c._prevtop = prevtop;
    c._ntraps = 0;
    c._vargsbase = vargsbase;
    c._nvargs = 0;
    c._lastline = -1;
    c._root = c._native = c._generator = c._ctor = false;
    c._gen = nullptr;
    c._foreachslot = -1;
    return c;
  }
  // A native's frame, every field written once: the closure (its
  // reference already taken by the caller) and its slots from 'base'.
  [[gnu::always_inline]] SQCallInfo& PushNativeFrame(SQNativeClosure* nc, int32_t base) {
    if (_n == _v.size()) _v.resize(_v.size() * 2 + 16);
    SQCallInfo& c = _v[_n++];
    c._closure._type = OT_NATIVECLOSURE;
    c._closure._unVal.pNativeClosure = nc;
    c._ip = c._code = nullptr;
    c._literals = nullptr;
    c._base = c._prevtop = base;
    c._ntraps = c._vargsbase = c._nvargs = 0;
    c._lastline = -1;
    c._root = c._generator = c._ctor = false;
    c._native = true;
    c._gen = nullptr;
    c._foreachslot = -1;
    return c;
  }
  void push_back(SQCallInfo&& ci) { emplace_back() = std::move(ci); }
  // a popped frame lets go of its closure at once, as a destroyed one would
  [[gnu::always_inline]] void pop_back() { _v[--_n]._closure.Null(); }
  void clear() {
    while (_n > 0) pop_back();
  }

 private:
  std::vector<SQCallInfo> _v;
  size_t _n = 0;
};

struct SQTrap {
  int32_t _frame;      // index in callstack
  int32_t _stacktop;   // absolute stack top to restore
  const SQInstruction* _ip;
};

// The handles the host holds through sq_addref: each object named here
// holds one reference for all its handles, and a count of them. Hosts take
// and let go of handles on every call (bound objects copied by value), so
// this is open addressing keyed by the object's address: no allocation once
// grown, and removal shifts entries back instead of leaving holes.
class SQHostRefs {
 public:
  SQHostRefs() = default;
  SQHostRefs(const SQHostRefs&) = delete;
  SQHostRefs& operator=(const SQHostRefs&) = delete;
  // One more handle on 'o' (a reference-counted value).
  void Add(const SQObject& o);
  // One handle fewer; true when none is left (or there was none).
  bool Release(const SQObject& o);
  // Lets go of every object, oldest handle first (the order is that of the
  // handles, never of addresses); later calls change nothing.
  void ReleaseAll();

 private:
  struct Entry {
    SQRefCounted* p;  // null: a free entry
    SQObjectType type;
    uint32_t count;
    uint64_t seq;  // when the first handle was taken
  };
  size_t Home(const SQRefCounted* p) const {
    return (size_t)(((uint64_t)(uintptr_t)p * 0x9E3779B97F4A7C15ull) >> _shift);
  }
  size_t FindSlot(const SQRefCounted* p) const;
  void Grow();
  void Erase(size_t i);
  std::vector<Entry> _e;
  size_t _used = 0;
  unsigned _shift = 64;
  uint64_t _nextseq = 0;
  bool _closed = false;
};

struct SQSharedState {
  SQCollectable* _gcchain = nullptr;
  std::vector<SQString*> _strings;  // interning buckets
  uint32_t _numstrings = 0;
  uint32_t _lastserial = 0;  // of the last object linked into the chain
  SQObjectPtr _roottable;  // of the first VM (threads share it by default)
  SQObjectPtr _registry;
  SQHostRefs _refs;
  SQObjectPtr _consts;
  SQObjectPtr _metamethodnames[MT_LAST];
  SQObjectPtr _metamethodsmap;  // name -> index
  SQObjectPtr _constructoridx;
  SQObjectPtr _defdelegates[17];
  SQObjectPtr _str_this, _str_vargv, _str_parent, _str_constructor, _str_outofmemory;
  SQCOMPILERERROR _compilererrorhandler = nullptr;
  SQPRINTFUNCTION _printfunc = nullptr;
  bool _debuginfo = true;
  bool _notifyallexceptions = false;
  size_t _memused = 0;
  size_t _memlimit = 0;
  std::vector<char> _scratch;
  SQVM* _rootvm = nullptr;
  SQInteger _calldepthlimit = 1 << 20;  // frames; the stack budget comes first in practice
  bool _closing = false;
  SQTable* _sparetable = nullptr;  // see SQTable::KeepAsSpare
  // Moves whenever a watched table changes (SQDelegable::_watched).
  uint64_t _watchstamp = 0;
  // Moves whenever a keyed table changes its keys (SQDelegable::_keyed);
  // never 0, so an unfilled SQKeyCache never matches.
  uint64_t _keystamp = 1;
  int32_t _nesting = 0;  // nested interpreter loops and native calls on the C stack
  int32_t _nativenesting = 0;  // of which native calls
  // Host code names the same keys by the same C strings over and over (a
  // native reading its table argument's slots each call): the strings last
  // pushed from an address are kept, so such a key costs a compare instead
  // of a hash and a bucket walk. Short strings only; the entry is checked
  // against the characters, so a reused buffer never finds a stale string.
  struct PushedStrMemo {
    const char* from = nullptr;
    SQObjectPtr str;
    // a string of at most 7 characters: its characters and NUL as one
    // little-endian word, and the mask of those bytes (0: compare by strncmp)
    uint64_t word = 0;
    uint64_t mask = 0;
    // the key stamp at which the string was found missing from the tables'
    // default delegate (0: not known)
    uint64_t ddmiss = 0;
  };
  static constexpr size_t kPushedStrs = 64;
  static constexpr SQInteger kPushedStrMaxLen = 48;
  PushedStrMemo _pushedstrs[kPushedStrs];
  SQObjectPtr PushedStr(const char* s, SQInteger len);
  // The memo whose string is the text at s (NUL-terminated) when the last
  // push from s is kept; null otherwise.
  inline PushedStrMemo* PushedMemo(const char* s);
  // The message of a read that misses, for the last keys that missed: an
  // optional slot read by a native misses every call, and the message is
  // the same every time.
  struct IdxError {
    SQObjectPtr key, msg;
  };
  static constexpr size_t kIdxErrors = 32;
  IdxError _idxerrors[kIdxErrors];
  void ClearMemos();
  SQString* Intern(const char* s, SQInteger len);
  SQString* Intern(const char* a, SQInteger alen, const char* b, SQInteger blen);  // a followed by b
  void RemoveString(SQString* s);
  SQObjectPtr Str(const char* s, SQInteger len = -1);
  SQObjectPtr& DefDelegate(SQObjectType t);
};

struct SQVM : SQCollectable {
  SQSharedState* _sharedstate = nullptr;
  std::vector<SQObjectPtr> _stack;
  int32_t _top = 0;
  int32_t _stackbase = 0;
  SQCallStack _callstack;
  std::vector<SQTrap> _traps;
  std::vector<SQObjectPtr> _vargsstack;
  SQObjectPtr _roottable;
  SQObjectPtr _lasterror;
  SQObjectPtr _errorhandler;
  SQObjectPtr _debughook;
  SQUserPointer _foreignptr = nullptr;
  SQInteger _suspended = 0;       // state
  bool _suspended_root = false;
  int32_t _suspend_target = -1;
  bool _suspend_retval = false;
  bool _suspend_raise = false;
  SQObjectPtr _wakeupvalue;  // handed to the suspended suspend() call
  int32_t _nnativecalls = 0;
  // The current error has been reported on leaving the interpreter loop
  // whose first frame is this index (-1: not yet). Each loop entered through
  // call(), acall(), wakeup() or the host reports an error crossing it once.
  int32_t _reportedat = -1;
  struct ExecContext {
    int32_t rootframe;
    bool raiseerror;
    bool generator;
  };
  std::vector<ExecContext> _execs;  // nested interpreter loops of this thread
  bool _indebughook = false;
  uint64_t _instrbudget = 0;  // 0 = unlimited
  bool _owned_by_api = false;

  SQVM(SQSharedState* ss);
  ~SQVM() override;
  void Finalize() override;
  void Mark(std::vector<SQCollectable*>& work) override;

  // stack
  void Push(const SQObject& o) {
    if ((size_t)_top >= _stack.size()) GrowStack(_top + 1);
    _stack[_top++] = o;
  }
  void Pop() { _stack[--_top].Null(); }
  void Pop(SQInteger n) {
    for (SQInteger i = 0; i < n; i++) Pop();
  }
  SQObjectPtr& Top() { return _stack[_top - 1]; }
  SQObjectPtr& GetUp(SQInteger n) { return _stack[_top + n]; }
  SQObjectPtr& GetAt(SQInteger n) { return _stack[n]; }
  void GrowStack(int32_t need);
  // API index; every sq_ call reads through it, so the common case stays
  // inline.
  SQObjectPtr& StackAt(SQInteger idx) {
    const SQInteger a = AbsIndex(idx);
    if (a < 0 || a >= _top) [[unlikely]] return OutOfStack();
    return _stack[(size_t)a];
  }
  SQObjectPtr& OutOfStack();
  SQInteger AbsIndex(SQInteger idx) const { return idx < 0 ? _top + idx : _stackbase + idx - 1; }

  // Errors: set the last error; always returns false.
  bool Raise(const char* fmt, ...);
  bool RaiseValue(const SQObject& o);
  bool Raise_IdxError(const SQObject& key);
  bool Raise_CompareError(const SQObject& a, const SQObject& b);
  bool Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type);
  std::string PrintObjVal(const SQObject& o);

  // Calls: closure is the object to call; args are on the stack top (nargs
  // values, 'this' first). Leaves the stack with args removed; result in ret.
  bool Call(const SQObject& closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& ret, bool raiseerror);
  bool Execute(const SQObject& closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& ret, bool raiseerror, bool resumegen = false, SQGenerator* gen = nullptr);
  bool ExecuteLoop(const SQObject& closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& ret, bool raiseerror, bool resumegen, SQGenerator* gen);
  bool CallNative(SQNativeClosure* nc, SQInteger nargs, SQInteger stackbase, SQObjectPtr& ret, bool& suspend);
  bool CallMetaMethod(const SQObjectPtr& mm, SQInteger nparams, SQObjectPtr& outres);
  bool Resume(SQGenerator* gen, SQObjectPtr& dest);
  bool EnterGenerator(SQGenerator* g, bool root, int32_t foreachslot = -1);
  bool WakeUp(bool resumedret, bool retval, bool raiseerror, SQObjectPtr& ret);
  void CallErrorHandler(const SQObject& e);
  void CallDebugHook(SQInteger type, SQInteger forcedline = 0);

  // object operations
  bool Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw, bool fetchroot);
  bool Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool fetchroot);
  bool NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic);
  bool DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res);
  bool Clone(const SQObjectPtr& self, SQObjectPtr& target);
  bool ObjCmp(const SQObjectPtr& a, const SQObjectPtr& b, SQInteger& res);
  bool CmpOp(uint8_t op, const SQObjectPtr& a, const SQObjectPtr& b, bool& res);
  bool IsEqual(const SQObjectPtr& a, const SQObjectPtr& b);
  bool ToString(const SQObjectPtr& o, SQObjectPtr& res);
  bool StringCat(const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& dest);
  bool ArithOp(uint8_t op, SQObjectPtr& trg, const SQObjectPtr& a, const SQObjectPtr& b);
  bool BitwiseOp(uint8_t op, SQObjectPtr& trg, const SQObjectPtr& a, const SQObjectPtr& b);
  bool TypeOf(const SQObjectPtr& o, SQObjectPtr& dest);
  bool FOREACH_OP(SQObjectPtr& o1, SQObjectPtr& o2, SQObjectPtr& o3, SQObjectPtr& o4, bool& finished);
  bool GetDelegated(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest);
  bool GetMetaOf(const SQObjectPtr& self, int mt, SQObjectPtr& mm);
  bool GetThroughDelegates(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, int depth);
  bool SetThroughDelegates(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, int depth);
  bool CreateClassInstance(SQClass* cls, SQObjectPtr& inst, SQObjectPtr& ctor);
  bool EnterFrame(int32_t base, int32_t newtop);
  bool PushPlainFrame(SQClosure* cl, int32_t nargs, int32_t fslot);
  bool PushPlainRootFrame(SQClosure* cl, int32_t nargs, int32_t base);
  bool CheckMemory();
  SQInteger CallDepth() const { return (SQInteger)_callstack.size(); }
  // A new frame that needs the stack up to 'need' slots would pass the budget.
  [[gnu::always_inline]] bool FrameOverflows(int32_t need) const {
    // within the plain limits a frame fits whether or not the error handler
    // runs (it only gets more room): one test for every call
    if ((size_t)need <= kStackBudgetBytes / sizeof(SQObjectPtr) &&
        (SQInteger)_callstack.size() < _sharedstate->_calldepthlimit)
      return false;
    // the error handler gets room beyond the budget to report the overflow
    size_t slots = kStackBudgetBytes / sizeof(SQObjectPtr) + (_inerrorhandler ? 4096 : 0);
    SQInteger frames = _sharedstate->_calldepthlimit + (_inerrorhandler ? 256 : 0);
    return (SQInteger)_callstack.size() >= frames || (size_t)need > slots;
  }
  bool _inerrorhandler = false;
  // The interpreter loop's dispatch table (plain, or through the debug
  // hook's check), kept here rather than in the loop: the loop has more
  // values than registers, and this one is read only to dispatch.
  const void* const* _dispatch = nullptr;
};



inline void SQDelegable::Touched() {
  if (_watched) ++_ss->_watchstamp;
}

// Whether the text at s, NUL included, is the short text of word under mask
// (see PushedStrMemo): one 8-byte load where it stays within s's page, the
// bytes past the NUL masked off unread. The load may pass the end of the
// caller's array, hence no address checks here.
[[gnu::no_sanitize_address]] inline bool sq_same_short_text(const char* s, uint64_t word, uint64_t mask) {
  uint64_t w;
  if (((uintptr_t)s & 4095) <= 4096 - sizeof(w)) {
    memcpy(&w, s, sizeof(w));
  } else {
    // near the page's end: byte by byte, never past the NUL
    w = 0;
    for (size_t i = 0; i < sizeof(w) && ((mask >> (8 * i)) & 0xff); i++) {
      w |= (uint64_t)(unsigned char)s[i] << (8 * i);
      if (s[i] == '\0') break;
    }
  }
  return (w & mask) == word;
}

inline SQSharedState::PushedStrMemo* SQSharedState::PushedMemo(const char* s) {
  // neighbouring literals differ in their low bits only: mix them all in
  const uint64_t at = (uint64_t)reinterpret_cast<uintptr_t>(s) * 0x9E3779B97F4A7C15ull;
  PushedStrMemo& memo = _pushedstrs[(size_t)(at >> 58) & (kPushedStrs - 1)];
  if (memo.from != s) return nullptr;
  // the same address may hold other characters by now
  const SQString* str = _string(memo.str);
  const bool same = memo.mask != 0 ? sq_same_short_text(s, memo.word, memo.mask)
                                   : strncmp(s, str->_val, (size_t)str->_len + 1) == 0;
  return same ? &memo : nullptr;
}

// Objects join and leave the chain at every make and end: inline.
[[gnu::always_inline]] inline void SQCollectable::Link(SQSharedState* ss) {
  _ss = ss;
  _serial = ++ss->_lastserial;
  _next = ss->_gcchain;
  _prev = nullptr;
  if (_next) _next->_prev = this;
  ss->_gcchain = this;
  Account(64);
}

inline void SQCollectable::Account(size_t bytes) {
  if (!_ss) return;
  _ss->_memused = _ss->_memused + bytes >= _accounted ? _ss->_memused + bytes - _accounted : 0;
  _accounted = bytes;
}

[[gnu::always_inline]] inline void SQCollectable::Unlink() {
  SQSharedState* ss = _ss;
  if (!ss) return;
  ss->_memused = ss->_memused >= _accounted ? ss->_memused - _accounted : 0;
  _accounted = 0;
  if (_prev)
    _prev->_next = _next;
  else if (ss->_gcchain == this)
    ss->_gcchain = _next;
  if (_next) _next->_prev = _prev;
  _next = _prev = nullptr;
  _ss = nullptr;
}

// Zeroes an instance's inline data (or copies init into it): a record of a
// few words, where a call of memset or memcpy cost more than the stores.
[[gnu::always_inline]] inline void sq_fill_inline(void* data, size_t bytes, const void* init) {
  if (bytes > 64) {
    if (init != nullptr) memcpy(data, init, bytes);
    else memset(data, 0, bytes);
    return;
  }
  // the data starts 8-byte aligned (see SQInstance::Create)
  unsigned char* p = static_cast<unsigned char*>(data);
  size_t k = 0;
  if (init != nullptr) {
    const unsigned char* q = static_cast<const unsigned char*>(init);
    for (; k + 8 <= bytes; k += 8) memcpy(p + k, q + k, 8);
    for (; k < bytes; k++) p[k] = q[k];
    return;
  }
  for (; k + 8 <= bytes; k += 8) {
    const uint64_t zero = 0;
    memcpy(p + k, &zero, 8);
  }
  for (; k < bytes; k++) p[k] = 0;
}

// In line: the engine hands out record instances per object and frame, and
// the class's spare (its last dead instance) is taken far more often than a
// new block is made.
inline SQInstance* SQInstance::Create(SQSharedState* ss, SQClass* c, size_t inlinebytes, const void* init) {
  static_assert(sizeof(SQInstance) % 8 == 0 && sizeof(SQObjectPtr) % 8 == 0, "inline data starts 8-byte aligned");
  const size_t n = c->_defaultvalues.size();
  const size_t bytes = sizeof(SQInstance) + n * sizeof(SQObjectPtr) + inlinebytes;
  SQInstance* i = c->_spare;
  if (i != nullptr && c->_udsize == 0 && i->_blockbytes == bytes && i->_values.size() == n) {
    // The class's spare, as a new one would be made (see KeepAsSpare): its
    // fields are nulled, its data is zeroed again (or copied in).
    c->_spare = nullptr;
    i->_userpointer = nullptr;
    if (inlinebytes > 0) {
      void* data = reinterpret_cast<SQObjectPtr*>(i + 1) + n;
      sq_fill_inline(data, inlinebytes, init);
      i->_userpointer = data;
    }
    for (size_t k = 0; k < n; k++) i->_values[k] = c->_defaultvalues[k].val;
    i->Link(ss);
    c->_uiRef++;
    i->_hook = c->_hook;
    i->_udsize = 0;
    c->_locked = true;
    return i;
  }
  return CreateNew(ss, c, inlinebytes, init);
}

// SQTable::Create(ss, 0), the state's spare taken in line: a script's `{}`.
[[gnu::always_inline]] inline SQTable* SQTable::CreateEmpty(SQSharedState* ss) {
  if (SQTable* t = ss->_sparetable) {
    // as it was made: no slot, no delegate, no weak reference, no flag
    ss->_sparetable = nullptr;
    t->Link(ss);
    return t;
  }
  return Create(ss, 0);
}

inline void SQDelegable::KeysChanged() {
  if (_keyed && _ss) ++_ss->_keystamp;
}

// Values fetched from containers see through weak references.
inline void sq_deref_weak(SQObjectPtr& o) {
  if (sqtype(o) == OT_WEAKREF) o = _weakref(o)->_obj;
}

SQObjectPtr sq_str(SQVM* v, const char* s, SQInteger len = -1);
bool sq_compile_source(SQVM* v, SQLEXREADFUNC rg, SQUserPointer up, const char* sourcename, SQObjectPtr& out, bool raiseerror, bool lineinfo);
void sq_register_baselib(SQVM* v);
void sq_init_default_delegates(SQVM* v);
bool sq_tostring_basic(SQVM* v, const SQObject& o, std::string& out);
void sq_format_float(char* buf, size_t n, SQFloat f);
void sq_collect_garbage_cycles(SQSharedState* ss, SQVM* v, SQInteger* freed);
// A bound record's field that is no member of its instance, read in place
// through the class's _get when that is a getter table with a plain field
// read (see sq_setgettertable, sq_setfieldread): what the native calls would
// answer, always a value without a reference. False when anything differs
// from that plain case: the general path then makes the calls.
bool sq_read_record_field(SQInstance* inst, const SQObject& mm, const SQObject& key, SQObject* out);
void* sq_vm_malloc(size_t n);

}  // namespace squirrel

#endif  // SQUIRREL_SQVM_H
