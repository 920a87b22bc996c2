// The interpreter loop and the object operations it needs.
#include "squirrel/sqvm.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <new>
#include <stdexcept>

namespace squirrel {

// Carries out the operations on script values for a VM: conversion to text, arithmetic,
// comparison, slot reads and writes, cloning and calls. An operation first tries the built-in
// behaviour of the operand types, then looks for a metamethod in the instance's class or the
// table's delegate, pushes the operands and runs it through CallMetaMethod and Call. Failure
// travels as a false return with the error value in _lasterror, set by the Raise family, so a
// caller must stop or fall back when it sees false. The value stack, _top and _stackbase are
// shared by callers and callees: arguments are pushed first and the callee's frame starts on them.
// The reference table for the host and the lookup of default delegates live in the shared state.
SQObjectPtr sq_str(SQVM* v, const char* s, SQInteger len) { return v->_sharedstate->Str(s, len); }

// Turns the single raw type bit into an array index by counting how far it shifts down to 1:
// OT_TABLE has raw bit 0x20, which takes five shifts and gives slot 5, while OT_NULL (0x1) gives
// slot 0.
SQObjectPtr& SQSharedState::DefDelegate(SQObjectType t) {
  int i = 0;
  uint32_t r = _RAW_TYPE((uint32_t)t);
  while (r > 1) {
    r >>= 1;
    i++;
  }
  return _defdelegates[i];
}

// Linear probing in a table whose size is a power of two, so the mask wraps the index. The result
// is the slot of p or the free slot where p belongs; callers tell them apart by the slot's p. The
// table must have at least one free slot or the loop would not end, and must not be empty, since
// the mask would then be all ones. Add grows beforehand and Release leaves early to keep both
// rules.
size_t SQHostRefs::FindSlot(const SQRefCounted* p) const {
  const size_t mask = _e.size() - 1;
  size_t i = Home(p);
  while (_e[i].p && _e[i].p != p) i = (i + 1) & mask;
  return i;
}

// Slot positions depend on the table size, so entries cannot stay where they are: the old array is
// swapped out and each used entry is placed again. Counts and sequence numbers travel with the
// entry.
void SQHostRefs::Grow() {
  std::vector<Entry> old;
  old.swap(_e);
  const size_t n = old.empty() ? 16 : old.size() * 2;
  _e.assign(n, Entry{nullptr, OT_NULL, 0, 0});
  // 64 minus the base-2 logarithm of the size: 16 slots give 60 and 32 give 59. A 64-bit value
  // shifted right by that much is below the table size.
  _shift = 64 - (unsigned)__builtin_ctzll(n);
  for (const Entry& x : old)
    if (x.p) _e[FindSlot(x.p)] = x;
}

void SQHostRefs::Erase(size_t i) {
  // backward shift: an entry past the gap moves into it unless its home
  // lies cyclically in (gap, entry]
  const size_t mask = _e.size() - 1;
  // i is the gap and j the entry looked at. Simply emptying the slot would cut a probe chain, and
  // FindSlot would stop at the gap and miss entries stored behind it.
  size_t j = i;
  for (;;) {
    j = (j + 1) & mask;
    if (!_e[j].p) break;
    const size_t k = Home(_e[j].p);
    // The second form handles a chain that wraps past the end. With the gap at 3 and the entry at
    // 5, a home of 4 stays and a home of 2 moves. In 16 slots with the gap at 14 and the entry at
    // 1, homes 15, 0 and 1 stay, while 13 and 14 move.
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (!stays) {
      _e[i] = _e[j];
      i = j;
    }
  }
  // After the moves i is the last gap of the chain. Clearing p is enough, because a slot counts as
  // free by its p alone.
  _e[i].p = nullptr;
  _used--;
}

// However often the host adds an object, the object itself gains one reference: three calls give a
// count of 3 and raise _uiRef by 1. The matching drop happens in Release when the count reaches
// zero, or in ReleaseAll. Values without a reference count are ignored.
void SQHostRefs::Add(const SQObject& o) {
  if (_closed || !ISREFCOUNTED(o._type)) return;
  // Keeps the table at most half full: with 16 slots the eighth entry still fits, the ninth (18 >
  // 16) doubles the table. This has to come before FindSlot, since growing moves the slots and
  // would leave e dangling.
  if ((_used + 1) * 2 > _e.size()) Grow();
  SQRefCounted* p = o._unVal.pRefCounted;
  Entry& e = _e[FindSlot(p)];
  if (e.p) {
    e.count++;
    return;
  }
  e = Entry{p, o._type, 1, _nextseq++};
  _used++;
  p->_uiRef++;
}

// True means that the host holds nothing on the object any more, which includes values that were
// never added, values without a count and a closed table. False means that earlier adds are still
// outstanding.
bool SQHostRefs::Release(const SQObject& o) {
  if (_closed || !ISREFCOUNTED(o._type) || _used == 0) return true;
  const size_t i = FindSlot(o._unVal.pRefCounted);
  if (!_e[i].p) return true;
  if (--_e[i].count > 0) return false;
  // The entry is copied out before Erase, which may move another entry into slot i. The reference
  // is dropped last, so the table is already consistent if the end of the object leads back here.
  SQObject obj;
  obj._type = _e[i].type;
  obj._unVal.raw = 0;
  obj._unVal.pRefCounted = _e[i].p;
  Erase(i);
  sq_decref(obj);
  return true;
}

void SQHostRefs::ReleaseAll() {
  std::vector<Entry> held;
  for (const Entry& e : _e)
    if (e.p) held.push_back(e);
  // Releases in the order in which objects were first added. Slot order depends on addresses and
  // would make the order of destruction differ between runs.
  std::sort(held.begin(), held.end(), [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
  // The table is emptied and closed before the first reference goes: an Add or Release made while
  // objects are being destroyed then returns at once instead of touching entries that are being
  // released.
  _e.clear();
  _used = 0;
  _closed = true;
  for (const Entry& e : held) {
    SQObject obj;
    obj._type = e.type;
    obj._unVal.raw = 0;
    obj._unVal.pRefCounted = e.p;
    sq_decref(obj);
  }
}

SQVM::SQVM(SQSharedState* ss) : _sharedstate(ss) {
  Link(ss);
  // Must not be zero, because GrowStack reaches the size it needs by doubling the current one.
  _stack.resize(1024);
}

SQVM::~SQVM() {
  Unlink();
  Finalize();
}

// Lets go of what the VM refers to without shrinking the value stack: slots are set to null and
// both stack positions return to 0.
void SQVM::Finalize() {
  _callstack.clear();
  _traps.clear();
  for (auto& o : _stack) o.Null();
  _vargsstack.clear();
  _roottable.Null();
  _lasterror.Null();
  _errorhandler.Null();
  _debughook.Null();
  _top = 0;
  _stackbase = 0;
}

// Reports the VM's roots to the collector. Stack slots at or above _top are not visited, so a
// value kept there alone is not marked by this VM.
void SQVM::Mark(std::vector<SQCollectable*>& work) {
  for (int32_t i = 0; i < _top && i < (int32_t)_stack.size(); i++) sq_mark_value(_stack[(size_t)i], work);
  for (auto& ci : _callstack) sq_mark_value(ci._closure, work);
  for (auto& o : _vargsstack) sq_mark_value(o, work);
  sq_mark_value(_roottable, work);
  sq_mark_value(_lasterror, work);
  sq_mark_value(_errorhandler, work);
  sq_mark_value(_debughook, work);
}

// Doubles until need slots fit: from 1024, a need of 1030 gives 2048. Resizing may move the
// storage, so pointers and references to stack slots taken earlier are invalid afterwards. It can
// also throw when memory is out, which callers have to expect before they change other state.
void SQVM::GrowStack(int32_t need) {
  size_t n = _stack.size();
  while (n < (size_t)need) n *= 2;
  _stack.resize(n);
}

SQObjectPtr& SQVM::OutOfStack() {
  // VMs may run on different threads: each gets its own placeholder
  static thread_local SQObjectPtr dummy;
  // Clears what an earlier user wrote into the placeholder, so that it does not show up as a value
  // for the next one.
  dummy.Null();
  return dummy;
}

// ---------------------------------------------------------------- errors

bool SQVM::Raise(const char* fmt, ...) {
  // vsnprintf cuts the text to fit, so a message holds at most 511 characters.
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  _lasterror = sq_str(this, buf);
  // The false result lets a failing operation record its error and report failure in one return
  // statement.
  return false;
}

// Like Raise, but the error is a script value of whatever type the caller has, kept as it is and
// not formatted.
bool SQVM::RaiseValue(const SQObject& o) {
  _lasterror = o;
  return false;
}

std::string SQVM::PrintObjVal(const SQObject& o) {
  char buf[64];
  switch (o._type) {
    case OT_STRING: {
      // long keys are cut so that a message stays a line
      size_t n = (size_t)o._unVal.pString->_len;
      return std::string(o._unVal.pString->_val, n < 50 ? n : 50);
    }
    case OT_INTEGER:
      snprintf(buf, sizeof buf, "%d", o._unVal.nInteger);
      return buf;
    case OT_FLOAT:
      // Shows more digits than sq_format_float does: the float nearest to 0.1 appears here as
      // 0.10000000149012, while the %g used for ordinary conversion gives 0.1.
      snprintf(buf, sizeof buf, "%.14g", (double)o._unVal.fFloat);
      return buf;
    default:
      return sq_type_name(o._type);
  }
}

// Scripts and hosts may probe for missing names often, so the finished message for a string key is
// kept and reused. Keys that are not strings, long strings and a closing shared state bypass the
// memo and format the message each time.
bool SQVM::Raise_IdxError(const SQObject& key) {
  if (sqtype(key) != OT_STRING || _string(key)->_len > SQSharedState::kPushedStrMaxLen || _sharedstate->_closing)
    return Raise("the index '%s' does not exist", PrintObjVal(key).c_str());
  // One memo slot per masked hash; the mask works as a remainder as long as kIdxErrors is a power
  // of two. Two keys that share a slot replace each other, which costs a new formatting but cannot
  // give the wrong message, because the key is compared as well.
  SQSharedState::IdxError& memo = _sharedstate->_idxerrors[_string(key)->_hash & (SQSharedState::kIdxErrors - 1)];
  if (sqtype(memo.key) != OT_STRING || _string(memo.key) != _string(key)) {
    Raise("the index '%s' does not exist", PrintObjVal(key).c_str());
    memo.key = key;
    // Taken from _lasterror, so it has to follow the Raise call that built the message.
    memo.msg = _lasterror;
    return false;
  }
  _lasterror = memo.msg;
  return false;
}

bool SQVM::Raise_CompareError(const SQObject& a, const SQObject& b) {
  return Raise("comparsion between '%s' and '%s'", PrintObjVal(a).c_str(), PrintObjVal(b).c_str());
}

// Lists the types whose raw bit is set in the mask, joined with a bar: 0x12 holds the bits 0x02
// and 0x10 and names the integer and the string type.
static std::string typemask_names(SQInteger typemask) {
  static const SQObjectType types[] = {OT_NULL, OT_INTEGER, OT_FLOAT, OT_BOOL, OT_STRING, OT_TABLE,
                                       OT_ARRAY, OT_USERDATA, OT_CLOSURE, OT_NATIVECLOSURE, OT_GENERATOR,
                                       OT_USERPOINTER, OT_THREAD, OT_FUNCPROTO, OT_CLASS, OT_INSTANCE,
                                       OT_WEAKREF};
  std::string s;
  for (SQObjectType t : types) {
    if (typemask & _RAW_TYPE((SQInteger)t)) {
      if (!s.empty()) s += "|";
      s += sq_type_name(t);
    }
  }
  return s;
}

// CallNative counts parameters from the frame's base, so number 0 is `this` and number 1 is the
// first argument the script wrote.
bool SQVM::Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type) {
  return Raise("parameter %d has an invalid type '%s' ; expected: '%s'", nparam, sq_type_name((SQObjectType)type),
               typemask_names(typemask).c_str());
}

// ---------------------------------------------------------------- conversions

void sq_format_float(char* buf, size_t n, SQFloat f) { snprintf(buf, n, "%g", (double)f); }

// Conversion without metamethods, so it runs no script and cannot fail. Types without a text form
// of their own give the type name and an address.
bool sq_tostring_basic(SQVM* v, const SQObject& o, std::string& out) {
  char buf[64];
  switch (o._type) {
    case OT_STRING: out.assign(o._unVal.pString->_val, (size_t)o._unVal.pString->_len); return true;
    case OT_INTEGER: snprintf(buf, sizeof buf, "%d", o._unVal.nInteger); out = buf; return true;
    case OT_FLOAT: sq_format_float(buf, sizeof buf, o._unVal.fFloat); out = buf; return true;
    case OT_BOOL: out = o._unVal.nInteger ? "true" : "false"; return true;
    case OT_NULL: out = "null"; return true;
    default:
      snprintf(buf, sizeof buf, "(%s : %p)", sq_type_name(o._type), (void*)o._unVal.pRefCounted);
      out = buf;
      return true;
  }
}

bool SQVM::ToString(const SQObjectPtr& o, SQObjectPtr& res) {
  if (sqtype(o) == OT_STRING) {
    res = o;
    return true;
  }
  if (sqtype(o) == OT_INSTANCE || sqtype(o) == OT_TABLE) {
    SQObjectPtr mm;
    bool has = false;
    if (sqtype(o) == OT_INSTANCE)
      has = _instance(o)->GetMetaMethod(MT_TOSTRING, mm);
    else if (_table(o)->_delegate)
      has = GetMetaOf(o, MT_TOSTRING, mm);
    if (has) {
      Push(o);
      // A _tostring that fails or returns something other than a string is passed over and the
      // basic text is used. ToString therefore always delivers a string, which cat_text relies on
      // when it reads keep as one.
      if (CallMetaMethod(mm, 1, res) && sqtype(res) == OT_STRING) return true;
    }
  }
  std::string s;
  sq_tostring_basic(this, o, s);
  res = sq_str(this, s.c_str(), (SQInteger)s.size());
  return true;
}

namespace {

// The text one operand adds to a concatenation: a string's own bytes, an
// integer written into 'buf' (no string of its own is made for it), or the
// string that ToString gives, held in 'keep'.
bool cat_text(SQVM* v, const SQObjectPtr& o, char (&buf)[16], SQObjectPtr& keep, const char*& text, size_t& len) {
  if (sqtype(o) == OT_STRING) {
    text = _string(o)->_val;
    len = (size_t)_string(o)->_len;
    return true;
  }
  if (sqtype(o) == OT_INTEGER) {
    text = buf;
    // to_chars writes no terminator, so the length comes from the end pointer. The longest
    // integer, -2147483648, takes 11 of the 16 characters.
    len = (size_t)(std::to_chars(buf, buf + sizeof buf, _integer(o)).ptr - buf);
    return true;
  }
  if (!v->ToString(o, keep)) return false;
  text = _string(keep)->_val;
  len = (size_t)_string(keep)->_len;
  return true;
}

}  // namespace

bool SQVM::StringCat(const SQObjectPtr& a, const SQObjectPtr& b, SQObjectPtr& dest) {
  // Each operand has its own buffer and holder, as both texts must exist together until they are
  // joined: adding "ab" and 12 passes two pieces of two bytes to Intern, with no string made for
  // the 12.
  char abuf[16], bbuf[16];
  SQObjectPtr sa, sb;
  const char *x, *y;
  size_t xn, yn;
  if (!cat_text(this, a, abuf, sa, x, xn) || !cat_text(this, b, bbuf, sb, y, yn)) return false;
  size_t n = xn + yn;
  // Checked before allocating, so that a huge result becomes a script error without the memory
  // being asked for. The limit check applies when a limit is set; kMaxScriptAllocation applies
  // regardless.
  if ((_sharedstate->_memlimit && n > _sharedstate->_memlimit) || n > kMaxScriptAllocation) return Raise("out of memory");
  try {
    // dest may be the same variable as a or b: x and y still point into the old strings while
    // Intern reads them, and the assignment comes after.
    dest = SQObjectPtr(OT_STRING, _sharedstate->Intern(x, (SQInteger)xn, y, (SQInteger)yn));
  } catch (const std::bad_alloc&) {
    return Raise("out of memory");
  }
  return CheckMemory();
}

// Looks at memory already in use, so callers run it after an allocation, and usage may briefly
// stand above the limit by what was just allocated. A limit of 0 turns the check off.
bool SQVM::CheckMemory() {
  SQSharedState* ss = _sharedstate;
  if (ss->_memlimit && ss->_memused > ss->_memlimit) return Raise("out of memory");
  return true;
}

bool SQVM::TypeOf(const SQObjectPtr& o, SQObjectPtr& dest) {
  if (sqtype(o) == OT_INSTANCE || (sqtype(o) == OT_TABLE && _table(o)->_delegate)) {
    SQObjectPtr mm;
    if (sqtype(o) == OT_INSTANCE ? _instance(o)->GetMetaMethod(MT_TYPEOF, mm)
                                 : GetMetaOf(o, MT_TYPEOF, mm)) {
      Push(o);
      // Unlike ToString, a failing _typeof makes the whole operation fail, and its result is
      // handed on without checking that it is a string.
      return CallMetaMethod(mm, 1, dest);
    }
  }
  const char* n = sq_type_name(sqtype(o));
  if (sqtype(o) == OT_CLOSURE || sqtype(o) == OT_NATIVECLOSURE) n = "function";
  dest = sq_str(this, n);
  return true;
}

// ---------------------------------------------------------------- arithmetic

static inline SQInteger wrap_add(SQInteger a, SQInteger b) { return (SQInteger)((uint32_t)a + (uint32_t)b); }
// Script integers wrap at 32 bits. Signed overflow is undefined in C++, so the three helpers
// compute unsigned and convert back: -2147483648 minus 1 gives 2147483647, and 65536 times 65536
// gives 0.
static inline SQInteger wrap_sub(SQInteger a, SQInteger b) { return (SQInteger)((uint32_t)a - (uint32_t)b); }
static inline SQInteger wrap_mul(SQInteger a, SQInteger b) { return (SQInteger)((uint32_t)a * (uint32_t)b); }

static const char* arith_name(uint8_t op) {
  switch (op) {
    case OP_ADD: return "+";
    case OP_SUB: return "-";
    case OP_MUL: return "*";
    case OP_DIV: return "/";
    default: return "%";
  }
}

static SQMetaMethod arith_mm(uint8_t op) {
  switch (op) {
    case OP_ADD: return MT_ADD;
    case OP_SUB: return MT_SUB;
    case OP_MUL: return MT_MUL;
    case OP_DIV: return MT_DIV;
    default: return MT_MODULO;
  }
}

// Tries integers, then mixed numbers, then string concatenation, then a metamethod of the left
// operand. 7 / 2 is 3, while 7 / 2.0 is 3.5. The numeric paths compute into r before writing trg,
// so trg may be one of the operands.
bool SQVM::ArithOp(uint8_t op, SQObjectPtr& trg, const SQObjectPtr& a, const SQObjectPtr& b) {
  SQObjectType ta = sqtype(a), tb = sqtype(b);
  if (ta == OT_INTEGER && tb == OT_INTEGER) {
    SQInteger x = _integer(a), y = _integer(b), r;
    switch (op) {
      case OP_ADD: r = wrap_add(x, y); break;
      case OP_SUB: r = wrap_sub(x, y); break;
      case OP_MUL: r = wrap_mul(x, y); break;
      case OP_DIV:
        if (y == 0) return Raise("division by zero");
        // Dividing -2147483648 by -1 overflows, and on common processors it traps. Negating as
        // unsigned wraps instead and gives -2147483648 again; for other values it is the plain
        // negation.
        r = (y == -1) ? (SQInteger)(0u - (uint32_t)x) : x / y;
        break;
      default:
        if (y == 0) return Raise("modulo by zero");
        // The remainder by -1 is 0 for every integer, and answering directly avoids the same
        // overflow.
        r = (y == -1) ? 0 : x % y;
        break;
    }
    trg = SQObjectPtr(r);
    return true;
  }
  if ((ta & SQOBJECT_NUMERIC) && (tb & SQOBJECT_NUMERIC)) {
    // An integer operand becomes a single-precision float here. Division by zero raises nothing on
    // this path: the result is an infinity or NaN.
    SQFloat x = _tofloat(a), y = _tofloat(b), r;
    switch (op) {
      case OP_ADD: r = x + y; break;
      case OP_SUB: r = x - y; break;
      case OP_MUL: r = x * y; break;
      case OP_DIV: r = x / y; break;
      default: r = fmodf(x, y); break;
    }
    trg = SQObjectPtr(r);
    return true;
  }
  // Comes before the metamethods, so an instance added to a string is converted through ToString
  // and its _add is not asked.
  if (op == OP_ADD && (ta == OT_STRING || tb == OT_STRING)) return StringCat(a, b, trg);
  // metamethods of instances and delegated tables
  if (ta == OT_INSTANCE || ta == OT_TABLE || ta == OT_USERDATA) {
    SQObjectPtr mm;
    bool has = false;
    if (ta == OT_INSTANCE)
      has = _instance(a)->GetMetaMethod(arith_mm(op), mm);
    else if (ta == OT_TABLE && _table(a)->_delegate)
      has = GetMetaOf(a, arith_mm(op), mm);
    if (has) {
      Push(a);
      Push(b);
      // When the metamethod fails, its own error is replaced by the general message below.
      if (CallMetaMethod(mm, 2, trg)) return true;
    }
  }
  return Raise("arith op %s on between '%s' and '%s'", arith_name(op), sq_type_name(ta), sq_type_name(tb));
}

// Shift counts use their low five bits, because shifting a 32-bit value by 32 or more is
// undefined: 1 << 33 gives 2. OP_SHR keeps the sign, so -8 shifted by 1 is -4, while the default
// case shifts in zeroes and gives 2147483644.
bool SQVM::BitwiseOp(uint8_t op, SQObjectPtr& trg, const SQObjectPtr& a, const SQObjectPtr& b) {
  if (sqtype(a) != OT_INTEGER || sqtype(b) != OT_INTEGER)
    return Raise("bitwise op between '%s' and '%s'", sq_type_name(sqtype(a)), sq_type_name(sqtype(b)));
  SQInteger x = _integer(a), y = _integer(b), r;
  switch (op) {
    case OP_BAND: r = x & y; break;
    case OP_BOR: r = x | y; break;
    case OP_BXOR: r = x ^ y; break;
    case OP_SHL: r = (SQInteger)((uint32_t)x << (y & 31)); break;
    case OP_SHR: r = x >> (y & 31); break;
    default: r = (SQInteger)((uint32_t)x >> (y & 31)); break;
  }
  trg = SQObjectPtr(r);
  return true;
}

bool SQVM::IsEqual(const SQObjectPtr& a, const SQObjectPtr& b) {
  if (sqtype(a) == sqtype(b)) {
    // Compared as numbers because the stored bits would answer differently: 0.0 equals -0.0, and
    // NaN does not equal itself.
    if (sqtype(a) == OT_FLOAT) return _float(a) == _float(b);
    return sq_raw_equal(a, b);
  }
  // An integer meeting a float is rounded to single precision first, so 16777217 equals
  // 16777216.0.
  if ((sqtype(a) & SQOBJECT_NUMERIC) && (sqtype(b) & SQOBJECT_NUMERIC)) return _tofloat(a) == _tofloat(b);
  return false;
}

// The sign of res is what counts, since a _cmp metamethod may return any integer. Two integers are
// compared as such and keep their full precision; a pair with a float in it goes through single
// precision. False means that the values have no order and an error is set.
bool SQVM::ObjCmp(const SQObjectPtr& a, const SQObjectPtr& b, SQInteger& res) {
  SQObjectType ta = sqtype(a), tb = sqtype(b);
  if (ta == OT_INTEGER && tb == OT_INTEGER) {
    res = _integer(a) < _integer(b) ? -1 : (_integer(a) > _integer(b) ? 1 : 0);
    return true;
  }
  if ((ta & SQOBJECT_NUMERIC) && (tb & SQOBJECT_NUMERIC)) {
    SQFloat x = _tofloat(a), y = _tofloat(b);
    res = x < y ? -1 : (x > y ? 1 : 0);
    return true;
  }
  if (ta == tb) {
    switch (ta) {
      case OT_STRING: {
        SQString* x = _string(a);
        SQString* y = _string(b);
        int c = strcmp(x->_val, y->_val);
        res = c < 0 ? -1 : (c > 0 ? 1 : 0);
        return true;
      }
      case OT_NULL: res = 0; return true;
      case OT_BOOL: res = _integer(a) - _integer(b); return true;
      case OT_INSTANCE:
      case OT_TABLE:
      case OT_USERDATA: {
        SQObjectPtr mm;
        bool has = false;
        if (ta == OT_INSTANCE)
          has = _instance(a)->GetMetaMethod(MT_CMP, mm);
        else if (ta == OT_TABLE && _table(a)->_delegate)
          has = GetMetaOf(a, MT_CMP, mm);
        if (has) {
          Push(a);
          Push(b);
          SQObjectPtr r;
          // a _cmp that throws is ignored: the objects compare by identity
          if (CallMetaMethod(mm, 2, r)) {
            if (sqtype(r) != OT_INTEGER) return Raise_CompareError(a, b);
            res = _integer(r);
            return true;
          }
        }
        [[fallthrough]];
      }
      default: {
        // identity: the older object first (creation order, not addresses,
        // which differ from run to run)
        const SQRefCounted* x = _refcounted(a);
        const SQRefCounted* y = _refcounted(b);
        if (x == y) res = 0;
        else if (x->_serial && y->_serial) res = x->_serial < y->_serial ? -1 : 1;
        else res = x < y ? -1 : 1;
        return true;
      }
    }
  }
  // Null sorts below values of every other type, so null against a string gives -1. Two nulls were
  // settled above; what remains after these two checks is a pair of different types without an
  // order.
  if (ta == OT_NULL) {
    res = -1;
    return true;
  }
  if (tb == OT_NULL) {
    res = 1;
    return true;
  }
  return Raise_CompareError(a, b);
}

bool SQVM::CmpOp(uint8_t op, const SQObjectPtr& a, const SQObjectPtr& b, bool& res) {
  SQInteger r = 0;
  if (!ObjCmp(a, b, r)) return false;
  switch (op) {
    case OP_LT: res = r < 0; break;
    case OP_LE: res = r <= 0; break;
    case OP_GT: res = r > 0; break;
    default: res = r >= 0; break;
  }
  return true;
}

// ---------------------------------------------------------------- get/set

bool SQVM::GetDelegated(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest) {
  // A plain walk up the delegate chain that reads slots and runs no metamethods. The guard ends
  // the walk if the chain loops back on itself.
  SQTable* d = nullptr;
  if (sqtype(self) == OT_TABLE) d = _table(self)->_delegate;
  else if (sqtype(self) == OT_USERDATA) d = _userdata(self)->_delegate;
  for (int guard = 0; d && guard < 10000; guard++) {
    if (d->Get(key, dest)) return true;
    d = d->_delegate;
  }
  return false;
}

// Metamethods of a table or userdata live in its direct delegate only; a
// delegate's own delegate gives its metamethods to the delegate, not to us.
bool SQVM::GetMetaOf(const SQObjectPtr& self, int mt, SQObjectPtr& mm) {
  SQTable* d = nullptr;
  if (sqtype(self) == OT_TABLE) d = _table(self)->_delegate;
  else if (sqtype(self) == OT_USERDATA) d = _userdata(self)->_delegate;
  return d && d->Get(_sharedstate->_metamethodnames[mt], mm);
}

static bool is_string_key(const SQObjectPtr& k) { return sqtype(k) == OT_STRING; }

static SQTable* delegate_of(const SQObjectPtr& o) {
  if (sqtype(o) == OT_TABLE) return _table(o)->_delegate;
  if (sqtype(o) == OT_USERDATA) return _userdata(o)->_delegate;
  return nullptr;
}

// A key missing from a table is read from its delegate as a whole: the
// delegate's slots, its own delegates, the default methods, and last the _get
// of the delegate's own delegate, run with 'this' = the delegate.
bool SQVM::GetThroughDelegates(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, int depth) {
  SQTable* d = delegate_of(self);
  if (!d) return false;
  // The walk is recursive, so the bound keeps a very long or circular chain from using up the
  // native stack.
  if (depth > 1000) return Raise("delegate chain too long");
  if (d->Get(key, dest)) {
    sq_deref_weak(dest);
    return true;
  }
  // The delegate becomes a value of its own: the recursion then looks at the delegate's delegate,
  // and a _get found there receives it as `this`.
  SQObjectPtr dobj(OT_TABLE, d);
  if (GetThroughDelegates(dobj, key, dest, depth + 1)) return true;
  if (is_string_key(key)) {
    SQObjectPtr& dd = _sharedstate->DefDelegate(OT_TABLE);
    if (sqtype(dd) == OT_TABLE && _table(dd)->Get(key, dest)) return true;
  }
  SQObjectPtr mm;
  if (GetMetaOf(dobj, MT_GET, mm)) {
    Push(dobj);
    Push(key);
    return CallMetaMethod(mm, 2, dest);
  }
  return false;
}

// Answers a field read without calling the native _get and the getter behind it. It walks the same
// route as the call would: from _get to its getter table, from there to the getter under the key,
// and on to the getter's bound data. When a condition does not hold it returns false, and Get
// makes the ordinary call.
bool sq_read_record_field(SQInstance* inst, const SQObject& mm, const SQObject& key, SQObject* out) {
  if (sqtype(mm) != OT_NATIVECLOSURE || !inst->_userpointer) return false;
  const SQNativeClosure* get = _nativeclosure(mm);
  if (!get->_gettertable || get->_outervalues.size() != 1 || sqtype(get->_outervalues[0]) != OT_TABLE) return false;
  const SQObjectPtr* g = _table(get->_outervalues[0])->Find(key);
  if (!g || sqtype(*g) != OT_NATIVECLOSURE) return false;
  const SQNativeClosure* getter = _nativeclosure(*g);
  // A call would check parameters and apply a bound environment, which the direct read does not
  // do. Getters that use these features are therefore left to the ordinary call.
  if (!getter->_fieldread || getter->_nparamscheck != 0 || !getter->_typecheck.empty() ||
      getter->_outervalues.size() != 1 || sqtype(getter->_outervalues[0]) != OT_USERDATA || sqtype(getter->_env) != OT_NULL)
    return false;
  bool tagged = false;
  // Accepts the tag on the instance's class or on one of its bases, so a getter made for a base
  // class also serves instances of derived classes.
  for (const SQClass* c = inst->_class; c && !tagged; c = c->_base) tagged = c->_typetag == getter->_fieldtag;
  if (!tagged) return false;
  out->_type = OT_NULL;
  // Integers and floats fill four of the union's eight bytes, so the rest is zeroed first to give
  // the whole value a defined content.
  out->_unVal.raw = 0;
  // The result carries no reference of its own, so a counted object is turned down here and has to
  // come through a real call.
  return getter->_fieldread(inst->_userpointer, _userdata(getter->_outervalues[0])->_data, out) &&
         !ISREFCOUNTED(out->_type);
}

// Looks in the value's own slots, then the delegates, then the built-in methods of the type, then
// _get, and last in the root table; for an instance, _get comes before the built-in methods. With
// raw set, delegates, built-in methods and metamethods are left out. With fetchroot set, a name
// not found elsewhere is also looked up in the root table and its delegates.
bool SQVM::Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, bool raw, bool fetchroot) {
  SQObjectPtr mm;
  bool hasmm = false;
  switch (sqtype(self)) {
    case OT_TABLE:
      if (_table(self)->Get(key, dest)) {
        sq_deref_weak(dest);
        return true;
      }
      if (!raw && _table(self)->_delegate) {
        if (GetThroughDelegates(self, key, dest, 0)) return true;
        // Noted now but run further down, so that the built-in methods of a table go ahead of its
        // _get.
        hasmm = GetMetaOf(self, MT_GET, mm);
      }
      break;
    case OT_ARRAY:
      if (sqtype(key) & SQOBJECT_NUMERIC) {
        SQInteger i = _tointeger(key);
        if (i >= 0 && i < _array(self)->Size()) {
          dest = _array(self)->_values[(size_t)i];
          sq_deref_weak(dest);
          return true;
        }
        // A numeric key outside the range ends the lookup here, without trying built-in methods or
        // the root table.
        return Raise_IdxError(key);
      }
      break;
    case OT_STRING:
      if (sqtype(key) & SQOBJECT_NUMERIC) {
        SQInteger i = _tointeger(key);
        if (i >= 0 && i < _string(self)->_len) {
          // Characters read as signed values whatever the platform's char is: byte 0xE9 gives -23.
          dest = SQObjectPtr((SQInteger)(signed char)_string(self)->_val[i]);
          return true;
        }
        return Raise_IdxError(key);
      }
      break;
    case OT_INSTANCE:
      if (_instance(self)->Get(key, dest)) {
        sq_deref_weak(dest);
        return true;
      }
      // _get answers before the built-in methods (getclass, tostring...),
      // and what it throws never escapes: a refused name is simply missing.
      if (!raw && _instance(self)->GetMetaMethod(MT_GET, mm)) {
        SQObject field;
        if (sq_read_record_field(_instance(self), mm, key, &field)) {
          dest = field;
          return true;
        }
        Push(self);
        Push(key);
        if (CallMetaMethod(mm, 2, dest)) return true;
        // a bound native class explains its own refusals
        if (sqtype(mm) == OT_NATIVECLOSURE) return false;
      }
      break;
    case OT_CLASS:
      if (_class(self)->Get(key, dest)) return true;
      break;
    case OT_USERDATA:
      if (!raw) {
        if (GetThroughDelegates(self, key, dest, 0)) return true;
        hasmm = GetMetaOf(self, MT_GET, mm);
      }
      break;
    default:
      break;
  }
  if (!raw && is_string_key(key)) {
    SQObjectPtr& dd = _sharedstate->DefDelegate(sqtype(self));
    if (sqtype(dd) == OT_TABLE && _table(dd)->Get(key, dest)) return true;
  }
  if (hasmm) {
    Push(self);
    Push(key);
    if (CallMetaMethod(mm, 2, dest)) return true;
    // Keeps the error that _get raised. A lookup that may still use the root table goes on
    // instead.
    if (!fetchroot) return false;
  }
  // When self is the root table, its slots and delegates have already been searched.
  if (fetchroot && sqtype(_roottable) == OT_TABLE && !sq_raw_equal(self, _roottable)) {
    if (_table(_roottable)->Get(key, dest)) return true;
    if (GetDelegated(_roottable, key, dest)) return true;
  }
  return Raise_IdxError(key);
}

// '=' on a key the table lacks writes the slot where the delegate chain has
// it; failing that, the _set of the direct delegate decides.
bool SQVM::SetThroughDelegates(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, int depth) {
  SQTable* d = delegate_of(self);
  if (!d) return false;
  if (depth > 1000) return Raise("delegate chain too long");
  SQObjectPtr dobj(OT_TABLE, d);
  if (d->Set(key, val)) return true;
  // The chain is followed to its end before a _set runs. For a table t with delegate d and d's
  // delegate e, the slots of d and then e are tried, then e's _set with d as `this`; after that
  // Set asks d's _set with t as `this`.
  if (SetThroughDelegates(dobj, key, val, depth + 1)) return true;
  SQObjectPtr mm;
  if (GetMetaOf(dobj, MT_SET, mm)) {
    Push(dobj);
    Push(key);
    Push(val);
    SQObjectPtr r;
    return CallMetaMethod(mm, 3, r);
  }
  return false;
}

// Assignment writes to slots that exist and does not create them; that is NewSlot's part. A key
// found neither in the value, its delegates, a _set nor, with fetchroot, the root table is an
// index error.
bool SQVM::Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool fetchroot) {
  switch (sqtype(self)) {
    case OT_TABLE: {
      if (_table(self)->Set(key, val)) return true;
      if (_table(self)->_delegate) {
        if (SetThroughDelegates(self, key, val, 0)) return true;
        SQObjectPtr mm;
        if (GetMetaOf(self, MT_SET, mm)) {
          Push(self);
          Push(key);
          Push(val);
          SQObjectPtr r;
          return CallMetaMethod(mm, 3, r);
        }
      }
      break;
    }
    case OT_ARRAY:
      if (sqtype(key) & SQOBJECT_NUMERIC) {
        SQInteger i = _tointeger(key);
        if (i >= 0 && i < _array(self)->Size()) {
          _array(self)->_values[(size_t)i] = val;
          return true;
        }
        return Raise_IdxError(key);
      }
      break;
    case OT_INSTANCE: {
      if (_instance(self)->Set(key, val)) return true;
      SQObjectPtr mm;
      if (_instance(self)->GetMetaMethod(MT_SET, mm)) {
        Push(self);
        Push(key);
        Push(val);
        SQObjectPtr r;
        if (CallMetaMethod(mm, 3, r)) return true;
        // The refusal of a native _set keeps its own message. The error of a script _set gives way
        // to the index error, or to the root table when fetchroot allows it.
        if (sqtype(mm) == OT_NATIVECLOSURE) return false;
        if (!fetchroot) return Raise_IdxError(key);
      }
      break;
    }
    case OT_CLASS: {
      SQClass* c = _class(self);
      SQObjectPtr idx;
      if (c->_members->Get(key, idx)) {
        // The member entry says which array holds the value. Defaults of fields are frozen once
        // the class is locked, while methods and statics can still be replaced.
        if (_isfield(idx)) {
          if (c->_locked) break;
          c->_defaultvalues[(size_t)_member_idx(idx)].val = val;
        } else {
          c->_methods[(size_t)_member_idx(idx)].val = val;
        }
        return true;
      }
      break;
    }
    case OT_USERDATA: {
      if (SetThroughDelegates(self, key, val, 0)) return true;
      SQObjectPtr mm;
      if (GetMetaOf(self, MT_SET, mm)) {
        Push(self);
        Push(key);
        Push(val);
        SQObjectPtr r;
        return CallMetaMethod(mm, 3, r);
      }
      break;
    }
    default:
      break;
  }
  if (fetchroot && sqtype(_roottable) == OT_TABLE && !sq_raw_equal(self, _roottable)) {
    if (_table(_roottable)->Set(key, val)) return true;
  }
  return Raise_IdxError(key);
}

// Gives the position in the list of metamethod names, which is also the index into a class's
// _metamethods, or -1 for an ordinary key.
static int metamethod_index(SQSharedState* ss, const SQObjectPtr& key) {
  if (sqtype(key) != OT_STRING) return -1;
  for (int i = 0; i < MT_LAST; i++)
    if (sq_raw_equal(ss->_metamethodnames[i], key)) return i;
  return -1;
}

// _members maps a name to a number that combines the kind of member with its position: functions
// and statics live in _methods, other values in _defaultvalues. An existing method or static is
// overwritten in place, so its number stays valid.
bool SQClass::NewSlot(SQSharedState* ss, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic) {
  ClearMemberCache();  // a member may change kind (a method replacing a field)
  if (_ss) ++_ss->_keystamp;  // and a kept field read counts on its members and metamethods
  SQObjectPtr idx;
  bool isfunc = sqtype(val) == OT_CLOSURE || sqtype(val) == OT_NATIVECLOSURE;
  if (_members->Get(key, idx)) {
    if (_isfield(idx)) {
      if (isfunc && !bstatic) {
        // a method replacing a field of the base
      } else {
        _defaultvalues[(size_t)_member_idx(idx)].val = val;
        return true;
      }
    } else {
      _methods[(size_t)_member_idx(idx)].val = val;
      int mi = metamethod_index(ss, key);
      if (mi >= 0) _metamethods[mi] = val;
      return true;
    }
  }
  // A static function with a metamethod's name is stored as an ordinary member, because the index
  // is looked up for non-static functions alone.
  int mi = isfunc && !bstatic ? metamethod_index(ss, key) : -1;
  if (mi >= 0) {
    // metamethods are not members: rawin, 'in' and foreach do not see them
    _metamethods[mi] = val;
    return true;
  }
  if (isfunc || bstatic) {
    SQClassMember m;
    m.val = val;
    _methods.push_back(m);
    // Read after push_back, so size minus one is the new entry: the third method gets
    // MEMBER_TYPE_METHOD combined with 2. For a method that replaces a field, this rewrites the
    // name's number, and the old default value keeps its place so that other fields' positions do
    // not shift.
    _members->NewSlot(key, SQObjectPtr((SQInteger)(MEMBER_TYPE_METHOD | (_methods.size() - 1))));
  } else {
    SQClassMember m;
    m.val = val;
    _defaultvalues.push_back(m);
    _members->NewSlot(key, SQObjectPtr((SQInteger)(MEMBER_TYPE_FIELD | (_defaultvalues.size() - 1))));
  }
  return true;
}

bool SQVM::NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic) {
  if (sqtype(key) == OT_NULL) return Raise("null cannot be used as index");
  switch (sqtype(self)) {
    case OT_TABLE: {
      SQTable* t = _table(self);
      // _newslot is asked for keys the table lacks. A key already present is overwritten directly,
      // and without a _newslot the slot is made in the table itself.
      if (t->_delegate && !t->Find(key)) {
        SQObjectPtr mm;
        if (GetMetaOf(self, MT_NEWSLOT, mm)) {
          Push(self);
          Push(key);
          Push(val);
          SQObjectPtr r;
          return CallMetaMethod(mm, 3, r);
        }
      }
      t->NewSlot(key, val);
      return CheckMemory();
    }
    case OT_CLASS: {
      SQClass* c = _class(self);
      if (c->_locked) return Raise("trying to modify a class that has already been instantiated");
      c->NewSlot(_sharedstate, key, val, bstatic);
      return true;
    }
    case OT_INSTANCE:
      return Raise("class instances do not support the new slot operator");
    default:
      return Raise("indexing %s with %s", sq_type_name(sqtype(self)), sq_type_name(sqtype(key)));
  }
}

bool SQVM::DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res) {
  switch (sqtype(self)) {
    case OT_TABLE: {
      SQTable* t = _table(self);
      // A _delslot in the delegate takes over completely: it runs even when the table holds the
      // key, and nothing is removed here afterwards.
      if (t->_delegate) {
        SQObjectPtr mm;
        if (GetMetaOf(self, MT_DELSLOT, mm)) {
          Push(self);
          Push(key);
          return CallMetaMethod(mm, 2, res);
        }
      }
      SQObjectPtr* p = t->Find(key);
      if (!p) return Raise_IdxError(key);
      // p points into the table, so the value is copied out before Remove gives up the slot.
      res = *p;
      t->Remove(key);
      return true;
    }
    case OT_INSTANCE: {
      SQObjectPtr mm;
      if (_instance(self)->GetMetaMethod(MT_DELSLOT, mm)) {
        Push(self);
        Push(key);
        return CallMetaMethod(mm, 2, res);
      }
      return Raise("cannot delete a slot from %s", sq_type_name(sqtype(self)));
    }
    default:
      return Raise("attempt to delete a slot from a %s", sq_type_name(sqtype(self)));
  }
}

// The copy is shallow: an array's elements are taken over as values, so nested tables are shared
// with the original. _cloned runs with the copy as `this` and the original as its argument. For a
// table its failure fails the operation.
bool SQVM::Clone(const SQObjectPtr& self, SQObjectPtr& target) {
  switch (sqtype(self)) {
    case OT_TABLE: {
      target = sq_make(OT_TABLE, _table(self)->Clone());
      SQObjectPtr mm;
      if (_table(target)->_delegate && GetMetaOf(target, MT_CLONED, mm)) {
        Push(target);
        Push(self);
        SQObjectPtr r;
        return CallMetaMethod(mm, 2, r);
      }
      return true;
    }
    case OT_ARRAY: {
      SQArray* a = SQArray::Create(_sharedstate, 0);
      a->_values = _array(self)->_values;
      a->Grew();
      target = sq_make(OT_ARRAY, a);
      return true;
    }
    case OT_INSTANCE: {
      target = sq_make(OT_INSTANCE, _instance(self)->Clone(_sharedstate));
      SQObjectPtr mm;
      if (_instance(target)->GetMetaMethod(MT_CLONED, mm)) {
        Push(target);
        Push(self);
        SQObjectPtr r;
        CallMetaMethod(mm, 2, r);  // the copy stands even if _cloned fails
      }
      return true;
    }
    default:
      return Raise("cloning a %s", sq_type_name(sqtype(self)));
  }
}

// ---------------------------------------------------------------- calls

bool SQVM::CallMetaMethod(const SQObjectPtr& mm, SQInteger nparams, SQObjectPtr& outres) {
  // A local reference keeps the function alive for the whole call, even if the call changes the
  // place mm came from.
  SQObjectPtr f = mm;
  // The frame starts on the values the caller has just pushed, the first of them being `this`:
  // with _top at 12 and two parameters it starts at 10. Nothing else may be pushed between the
  // arguments and this call.
  int32_t base = _top - (int32_t)nparams;
  return Call(f, nparams, base, outres, false);
}

void SQVM::CallErrorHandler(const SQObject& e) {
  if (sqtype(_errorhandler) != OT_CLOSURE && sqtype(_errorhandler) != OT_NATIVECLOSURE) return;
  // Handler, error value and last error are copied first because the handler may change them, and
  // e may itself refer to _lasterror. The last error is put back at the end, so a failing handler
  // does not hide the original error.
  SQObjectPtr h = _errorhandler;
  SQObjectPtr ex = e;
  SQObjectPtr saved = _lasterror;
  bool wasin = _inerrorhandler;
  _inerrorhandler = true;
  const int32_t top = _top;
  try {
    // Growing happens inside the try block because it can itself run out of memory.
    if ((size_t)_top + 2 > _stack.size()) GrowStack(_top + 2);
    Push(_roottable);
    Push(ex);
    SQObjectPtr r;
    Call(h, 2, _top - 2, r, false);
  } catch (const std::bad_alloc&) {
    // The handler cannot even start when the error is that memory is full
    // (a runaway recursion took the stack): the error still gets a line.
    while (_top > top) Pop();
    if (_sharedstate->_printfunc) {
      const char* msg = sqtype(ex) == OT_STRING ? _string(ex)->_val : sq_type_name(sqtype(ex));
      _sharedstate->_printfunc(this, "\nAN ERROR HAS OCCURED [%s]\n(no memory left to report where)\n", msg);
    }
  }
  _inerrorhandler = wasin;
  _lasterror = saved;
}

// Calls the debug hook as hook(type, source, line, funcname) with type one of
// 'c' (call), 'l' (new line), 'r' (return); the hook itself is not traced.
void SQVM::CallDebugHook(SQInteger type, SQInteger line) {
  // The flag keeps calls made by the hook from calling the hook again.
  if (_indebughook || _callstack.empty()) return;
  if (sqtype(_debughook) != OT_CLOSURE && sqtype(_debughook) != OT_NATIVECLOSURE) return;
  SQCallInfo& ci = _callstack.back();
  // Both stay null for a native frame, which has no function prototype to take a source and name
  // from.
  SQObjectPtr src, name;
  if (sqtype(ci._closure) == OT_CLOSURE) {
    SQFunctionProto* f = _closure(ci._closure)->Proto();
    src = f->_sourcename;
    name = f->_name;
  }
  _indebughook = true;
  SQObjectPtr h = _debughook;
  // Errors raised inside the hook are dropped, and the error state the traced code had is restored
  // after the call.
  SQObjectPtr savederr = _lasterror;
  int32_t base = _top;
  Push(_roottable);
  Push(SQObjectPtr(type));
  Push(src);
  Push(SQObjectPtr(line));
  Push(name);
  SQObjectPtr r;
  Call(h, 5, base, r, false);
  _lasterror = savederr;
  _indebughook = false;
}

// Runs in stages: the arguments are checked, the stack grows, the frame is entered, the function
// runs, and the frame is undone. On the way out the counters, _stackbase and the call stack are
// restored whatever the function returned, and the frame's slots are cleared down to stackbase.
bool SQVM::CallNative(SQNativeClosure* nc, SQInteger nargs, SQInteger stackbase, SQObjectPtr& ret, bool& suspend) {
  suspend = false;
  SQInteger nchk = nc->_nparamscheck;
  // The count includes `this`. A positive check asks for exactly that many, so 3 means `this` and
  // two arguments; a negative one sets a minimum, so -2 means at least two; 0 checks nothing.
  if ((nchk > 0 && nchk != nargs) || (nchk < 0 && nargs < -nchk)) return Raise("wrong number of parameters");
  SQInteger ntc = (SQInteger)nc->_typecheck.size();
  for (SQInteger i = 0; i < nargs && i < ntc; i++) {
    SQInteger mask = nc->_typecheck[(size_t)i];
    // A mask of -1 accepts every type. Arguments beyond the end of the type list are not checked.
    if (mask != -1 && !(_RAW_TYPE((SQInteger)sqtype(_stack[(size_t)(stackbase + i)])) & mask))
      return Raise_ParamTypeError(i, mask, sqtype(_stack[(size_t)(stackbase + i)]));
  }
  if (FrameOverflows((int32_t)(stackbase + nargs + 20))) return Raise("stack overflow");
  if (_sharedstate->_nesting >= kMaxNestedExecutions) return Raise("Native stack overflow");
  const SQObjectPtr& env = nc->_env;
  // A bound environment takes the place of `this`. If its object is already gone, the caller's
  // `this` stays.
  if (sqtype(env) == OT_WEAKREF && sqtype(_weakref(env)->_obj) != OT_NULL)
    _stack[(size_t)stackbase] = _weakref(env)->_obj;
  // the stack grows before the frame exists, so that running out of memory
  // here leaves nothing half made
  int32_t need = (int32_t)(stackbase + nargs + 20 + (SQInteger)nc->_outervalues.size());
  if ((size_t)need > _stack.size()) GrowStack(need);
  int32_t savedbase = _stackbase;
  _callstack.PushNativeFrame(nc, (int32_t)stackbase);
  nc->_uiRef++;  // the frame's reference, once the frame exists
  _stackbase = (int32_t)stackbase;
  // free variables of a native closure are pushed after its arguments (the
  // stack has room for them: see 'need')
  {
    SQObjectPtr* sp = _stack.data() + stackbase + nargs;
    for (const SQObjectPtr& o : nc->_outervalues) *sp++ = o;
    _top = (int32_t)(sp - _stack.data());
  }
  _nnativecalls++;
  _sharedstate->_nesting++;
  _sharedstate->_nativenesting++;
  SQInteger r;
  // Running out of memory in a native becomes an ordinary script error. Without the catch the
  // exception would skip the clean-up below and leave the nesting counters and the frame in place.
  try {
    r = nc->_function(this);
  } catch (const std::bad_alloc&) {
    r = sq_throwerror(this, "out of memory");
  } catch (const std::length_error&) {
    r = sq_throwerror(this, "out of memory");
  }
  _sharedstate->_nativenesting--;
  _sharedstate->_nesting--;
  _nnativecalls--;
  _stackbase = savedbase;
  _callstack.pop_back();
  bool ok = true;
  if (r == SQ_SUSPEND_FLAG) {
    suspend = true;
    ret = _top > stackbase ? _stack[(size_t)_top - 1] : SQObjectPtr();
  } else if (r >= 0 && !CheckMemory()) {
    ok = false;
  } else if (r < 0) {
    // A native may report failure without having set a message, and callers expect some error
    // value.
    if (sqtype(_lasterror) == OT_NULL) _lasterror = sq_str(this, "unknown error");
    ok = false;
  } else if (r > 0 && _top > stackbase) {
    // Takes the result out before the slots are cleared. A positive return means that the top of
    // the stack is the result, whatever the number.
    ret = std::move(_stack[(size_t)_top - 1]);
  } else {
    ret.Null();
  }
  // the frame's slots let go from the top down; only an object's end runs
  // meanwhile, and that never moves a thread's stack
  SQObjectPtr* sp = _stack.data();
  for (int32_t i = _top; i-- > (int32_t)stackbase;) {
    SQObject old = sp[i];
    // The slot is emptied before its reference is dropped, so that code run by the object's end
    // does not find a value there that is going away.
    sp[i]._type = OT_NULL;
    sp[i]._unVal.raw = 0;
    sq_decref(old);
  }
  _top = (int32_t)stackbase;
  return ok;
}

bool SQVM::CreateClassInstance(SQClass* cls, SQObjectPtr& inst, SQObjectPtr& ctor) {
  inst = sq_make(OT_INSTANCE, cls->CreateInstance());
  if (!cls->GetConstructor(ctor)) ctor.Null();
  return true;
}

bool SQVM::Call(const SQObject& closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr& ret, bool raiseerror) {
  switch (sqtype(closure)) {
    case OT_CLOSURE:
      return Execute(closure, nargs, stackbase, ret, raiseerror);
    case OT_NATIVECLOSURE: {
      bool suspend;
      // the error handler reports errors of script frames only
      bool ok = CallNative(_nativeclosure(closure), nargs, stackbase, ret, suspend);
      // A suspend request that reaches this point cannot be carried out, because native C++ frames
      // lie between the function and the interpreter loop, so it becomes an error.
      if (suspend) return Raise("cannot suspend through a native call");
      return ok;
    }
    case OT_CLASS: {
      SQObjectPtr inst, ctor;
      CreateClassInstance(_class(closure), inst, ctor);
      // Calling a class makes an instance, which replaces `this` in the argument list. The
      // constructor then runs on the same arguments, its return value is thrown away, and the
      // result is the instance. Without a constructor the arguments are simply popped.
      _stack[(size_t)stackbase] = inst;
      if (sqtype(ctor) != OT_NULL) {
        SQObjectPtr r;
        if (!Call(ctor, nargs, stackbase, r, raiseerror)) return false;
      } else {
        while (_top > stackbase) Pop();
      }
      ret = inst;
      return true;
    }
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
      SQObjectPtr mm;
      SQObjectPtr self = closure;
      bool has = sqtype(self) == OT_INSTANCE ? _instance(self)->GetMetaMethod(MT_CALL, mm)
                                             : GetMetaOf(self, MT_CALL, mm);
      if (has) {
        // _call(this_of_call, args...) with the instance as 'this'
        if ((size_t)_top + 1 > _stack.size()) GrowStack(_top + 1);
        // Shifts the arguments up by one, from the top down so that none is overwritten before it
        // has moved. With a base of 10 and _top at 12, slot 11 goes to 12 and 10 to 11; the object
        // then takes slot 10, and the call has one argument more.
        for (int32_t i = _top; i > stackbase; i--) _stack[(size_t)i] = std::move(_stack[(size_t)i - 1]);
        _top++;
        _stack[(size_t)stackbase] = closure;
        // a failing _call is reported as a failed call of the object
        if (Call(mm, nargs + 1, stackbase, ret, false)) return true;
        return Raise("attempt to call '%s'", sq_type_name(sqtype(self)));
      }
      break;
    }
    default:
      break;
  }
  while (_top > stackbase) Pop();
  return Raise("attempt to call '%s'", sq_type_name(sqtype(closure)));
}

}  // namespace squirrel
