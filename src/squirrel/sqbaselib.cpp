// Base library (global functions that are not in the standard library) and
// the default delegates of the built-in types.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "squirrel/sqvm.h"

namespace squirrel {

namespace {

// Index 1 is `this`, the object a delegate method was called on, and script arguments start at 2.
// The result refers to the live stack slot, so functions that go on to run script code first copy
// the value into an SQObjectPtr.
SQObjectPtr& arg(HSQUIRRELVM v, SQInteger i) { return v->StackAt(i); }

// ------------------------------------------------------------------ globals

SQInteger base_print(HSQUIRRELVM v) {
  SQObjectPtr o = arg(v, 2), s;
  v->ToString(o, s);
  // like the C print handler it goes through, the text ends at a zero byte
  v->_sharedstate->_printfunc(v, "%s", _string(s)->_val);
  return 0;
}

// The size is tested before the array is created, so an impossible request becomes a script error.
// The negative check must come before the cast to size_t, which would turn -1 into a huge count.
SQInteger base_array(HSQUIRRELVM v) {
  SQInteger n = 0;
  sq_getinteger(v, 2, &n);
  if (n < 0) return sq_throwerror(v, "negative size");
  size_t lim = v->_sharedstate->_memlimit;
  size_t bytes = (size_t)n * sizeof(SQObjectPtr);
  // A `_memlimit` of 0 switches off only the first test; kMaxScriptAllocation still applies.
  if ((lim && bytes > lim) || bytes > kMaxScriptAllocation) return sq_throwerror(v, "out of memory");
  SQArray* a = SQArray::Create(v->_sharedstate, n);
  if (sq_gettop(v) > 2) {
    SQObjectPtr fill = arg(v, 3);
    // Each element gets the same value, not a fresh one: with a table as fill, `array(3, {})`
    // holds three references to one table.
    for (auto& x : a->_values) x = fill;
  }
  v->Push(sq_make(OT_ARRAY, a));
  return 1;
}

// The name comes from the type tag alone. A length of -1 tells sq_pushstring to measure the
// zero-terminated text itself.
SQInteger base_type(HSQUIRRELVM v) {
  sq_pushstring(v, sq_type_name(sq_gettype(v, 2)), -1);
  return 1;
}

SQInteger base_assert(HSQUIRRELVM v) {
  SQBool b = SQFalse;
  sq_tobool(v, 2, &b);
  if (!b) return sq_throwerror(v, "assertion failed");
  return 0;
}

// Compiles without running: on success the new function is on top of the stack and is returned.
// The length comes from sq_getsize, so zero bytes inside the source count as text. The optional
// name is copied before the compiler runs, so it does not depend on the stack string.
SQInteger base_compilestring(HSQUIRRELVM v) {
  const SQChar* src = nullptr;
  const SQChar* name = "unnamedbuffer";
  sq_getstring(v, 2, &src);
  if (sq_gettop(v) > 2) sq_getstring(v, 3, &name);
  SQInteger len = sq_getsize(v, 2);
  std::string nm = name;
  if (SQ_SUCCEEDED(sq_compilebuffer(v, src, len, nm.c_str(), SQFalse))) return 1;
  return SQ_ERROR;
}

SQInteger base_collectgarbage(HSQUIRRELVM v) {
  sq_pushinteger(v, sq_collectgarbage(v));
  return 1;
}

SQInteger base_getroottable(HSQUIRRELVM v) {
  v->Push(v->_roottable);
  return 1;
}

SQInteger base_setroottable(HSQUIRRELVM v) {
  // sq_setroottable takes the new table from the top of the stack, so the argument is pushed again
  // and the original stays in its slot.
  sq_push(v, 2);
  if (SQ_FAILED(sq_setroottable(v))) return SQ_ERROR;
  return 0;
}

SQInteger base_getconsttable(HSQUIRRELVM v) {
  v->Push(v->_sharedstate->_consts);
  return 1;
}

SQInteger base_setconsttable(HSQUIRRELVM v) {
  sq_push(v, 2);
  if (SQ_FAILED(sq_setconsttable(v))) return SQ_ERROR;
  return 0;
}

// The handler is consumed from the top of the stack. The exact count of 2 in kBase guarantees that
// the top is the argument; setdebughook relies on the same rule.
SQInteger base_seterrorhandler(HSQUIRRELVM v) {
  sq_seterrorhandler(v);
  return 0;
}

SQInteger base_setdebughook(HSQUIRRELVM v) {
  sq_setdebughook(v);
  return 0;
}

SQInteger base_enabledebuginfo(HSQUIRRELVM v) {
  SQBool b = SQFalse;
  sq_tobool(v, 2, &b);
  sq_enabledebuginfo(v, b);
  return 0;
}

// Builds a table with func, src, line and a nested locals table, or returns null when the level
// has no frame. The level is read from the top of the stack, which is the only argument because
// kBase demands exactly two parameters.
SQInteger base_getstackinfos(HSQUIRRELVM v) {
  SQInteger level = 0;
  sq_getinteger(v, -1, &level);
  SQStackInfos si;
  if (SQ_FAILED(sq_stackinfos(v, level, &si))) {
    sq_pushnull(v);
    return 1;
  }
  const char* fn = si.funcname ? si.funcname : "unknown";
  const char* src = si.source ? si.source : "unknown";
  sq_newtable(v);
  sq_pushstring(v, "func", -1);
  sq_pushstring(v, fn, -1);
  // With key and value pushed, the table sits at -3; sq_newslot pops both, which leaves the table
  // on top for the next pair.
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "src", -1);
  sq_pushstring(v, src, -1);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "line", -1);
  sq_pushinteger(v, si.line);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "locals", -1);
  // From here -3 means the inner table inside the loop. After the loop the stack is outer table,
  // "locals", inner table, so the last sq_newslot stores the inner one in the outer.
  sq_newtable(v);
  SQInteger seq = 0;
  const SQChar* name = nullptr;
  // sq_getlocal pushes the value and returns the name, but sq_newslot wants the key below the
  // value. The value is therefore taken off, the name pushed and the value put back. A null name
  // ends the list.
  while ((name = sq_getlocal(v, (SQUnsignedInteger)level, (SQUnsignedInteger)seq)) != nullptr) {
    std::string n = name;
    SQObjectPtr val = v->Top();
    v->Pop();
    sq_pushstring(v, n.c_str(), -1);
    v->Push(val);
    sq_newslot(v, -3, SQFalse);
    seq++;
  }
  sq_newslot(v, -3, SQFalse);
  return 1;
}

// sq_newthread leaves the thread on the caller's stack, and that is the return value. The function
// is pushed on the new thread's own stack, where thread_call later looks for it.
SQInteger base_newthread(HSQUIRRELVM v) {
  SQObjectPtr f = arg(v, 2);
  HSQUIRRELVM t = sq_newthread(v, 1024);
  t->Push(f);
  return 1;
}

// The result of sq_suspendvm is a special code that the VM acts on, so it has to be returned
// directly, with no work after it.
SQInteger base_suspend(HSQUIRRELVM v) { return sq_suspendvm(v); }

// ------------------------------------------------------------------ numbers

SQInteger num_tofloat(HSQUIRRELVM v) {
  SQObjectPtr& o = arg(v, 1);
  // A bool keeps its value in the integer field, so it is read with _integer instead of going
  // through the numeric conversion.
  if (sqtype(o) == OT_BOOL) sq_pushfloat(v, _integer(o) ? 1.0f : 0.0f);
  else sq_pushfloat(v, _tofloat(o));
  return 1;
}
SQInteger num_tointeger(HSQUIRRELVM v) {
  SQObjectPtr& o = arg(v, 1);
  if (sqtype(o) == OT_BOOL) sq_pushinteger(v, _integer(o) ? 1 : 0);
  else sq_pushinteger(v, _tointeger(o));
  return 1;
}
SQInteger obj_tostring(HSQUIRRELVM v) {
  sq_tostring(v, 1);
  return 1;
}
// Keeps only the low byte: 321 is 0x141, which gives 0x41, the letter "A". The explicit length of
// 1 makes 0 a one-byte string and not an empty one.
SQInteger num_tochar(HSQUIRRELVM v) {
  SQObjectPtr& o = arg(v, 1);
  char c = (char)(sqtype(o) == OT_BOOL ? _integer(o) : _tointeger(o));
  sq_pushstring(v, &c, 1);
  return 1;
}
SQInteger obj_weakref(HSQUIRRELVM v) {
  sq_weakref(v, 1);
  return 1;
}

// ------------------------------------------------------------------ strings

// A string with a '.' reads through strtod (exponents and hex floats
// included), any other through strtol, so "1e5" is 1 and "0x1F" is 0. Both
// read the longest valid prefix. Floats are single precision: the value is
// rounded to float before an integer is taken from it, and integers saturate
// at the 32-bit limits the way a 32-bit C long does.
bool str_to_num(const SQString* s, SQObjectPtr& res, bool wantfloat) {
  const char* p = s->_val;
  char* end = nullptr;
  if (std::memchr(p, '.', (size_t)s->_len)) {
    SQFloat f = (SQFloat)strtod(p, &end);
    if (end == p) return false;
    if (wantfloat) {
      res = SQObjectPtr(f);
    } else if (std::isnan(f)) {
      res = SQObjectPtr((SQInteger)0);
    } else {
      double d = (double)f;
      // The clamp comes before the cast because an out-of-range conversion is undefined.
      // "2147483647.0" rounds to the float 2147483648 and is brought back to 2147483647, while
      // "16777217.0" has already become 16777216 by rounding.
      if (d >= 2147483647.0) d = 2147483647.0;
      if (d <= -2147483648.0) d = -2147483648.0;
      res = SQObjectPtr((SQInteger)d);
    }
    return true;
  }
  long long r = strtoll(p, &end, 10);
  // No character was consumed, as with "abc" or an empty string; the callers turn this into a
  // script error.
  if (end == p) return false;
  // strtoll itself stops at the 64-bit limits, so even a very long digit string arrives here as a
  // large value of the right sign: "99999999999" ends as 2147483647.
  if (r > INT32_MAX) r = INT32_MAX;
  if (r < INT32_MIN) r = INT32_MIN;
  if (wantfloat) res = SQObjectPtr((SQFloat)r);
  else res = SQObjectPtr((SQInteger)r);
  return true;
}

SQInteger str_len(HSQUIRRELVM v) {
  sq_pushinteger(v, _string(arg(v, 1))->_len);
  return 1;
}
SQInteger str_tointeger(HSQUIRRELVM v) {
  SQObjectPtr r;
  if (!str_to_num(_string(arg(v, 1)), r, false)) return sq_throwerror(v, "cannot convert the string");
  v->Push(r);
  return 1;
}
SQInteger str_tofloat(HSQUIRRELVM v) {
  SQObjectPtr r;
  if (!str_to_num(_string(arg(v, 1)), r, true)) return sq_throwerror(v, "cannot convert the string");
  v->Push(r);
  return 1;
}

// Works out the half-open range for the string and array slices. Missing arguments mean the whole
// length, and negative ones count from the end: with length 5, slice(-3, -1) becomes 2 to 4, two
// elements. On success 0 <= sidx <= eidx <= len holds, so callers index without further checks. On
// failure the error is already set and the caller only returns SQ_ERROR.
bool slice_range(HSQUIRRELVM v, SQInteger len, SQInteger& sidx, SQInteger& eidx) {
  sidx = 0;
  eidx = len;
  SQInteger top = sq_gettop(v);
  if (top > 1) sq_getinteger(v, 2, &sidx);
  if (top > 2) sq_getinteger(v, 3, &eidx);
  if (sidx < 0) sidx = len + sidx;
  if (eidx < 0) eidx = len + eidx;
  if (sidx < 0) {
    sq_throwerror(v, "slice out of range");
    return false;
  }
  // This also catches a start beyond the end when the end is left out: length 5 and start 6
  // compare 5 < 6. Equal indexes are allowed and give an empty slice.
  if (eidx < sidx) {
    sq_throwerror(v, "wrong indexes");
    return false;
  }
  if (eidx > len) {
    sq_throwerror(v, "slice out of range");
    return false;
  }
  return true;
}

SQInteger str_slice(HSQUIRRELVM v) {
  SQString* s = _string(arg(v, 1));
  SQInteger a, b;
  if (!slice_range(v, s->_len, a, b)) return SQ_ERROR;
  sq_pushstring(v, s->_val + a, b - a);
  return 1;
}
SQInteger str_find(HSQUIRRELVM v) {
  SQString* s = _string(arg(v, 1));
  SQString* sub = _string(arg(v, 2));
  SQInteger start = 0;
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &start);
  // A start outside the string gives null, not an error. A start equal to the length is let
  // through, so an empty search string is found there: searching "abc" for "" from 3 returns 3.
  if (start < 0 || start > s->_len) {
    sq_pushnull(v);
    return 1;
  }
  // The views carry explicit lengths, so zero bytes in either string are compared like other
  // bytes.
  std::string_view hay(s->_val, (size_t)s->_len);
  size_t pos = hay.find(std::string_view(sub->_val, (size_t)sub->_len), (size_t)start);
  if (pos == std::string_view::npos) sq_pushnull(v);
  else sq_pushinteger(v, (SQInteger)pos);
  return 1;
}
SQInteger str_case(HSQUIRRELVM v, bool upper) {
  SQString* s = _string(arg(v, 1));
  std::string r(s->_val, (size_t)s->_len);
  // The cast to unsigned char matters: toupper and tolower are undefined for negative values,
  // which bytes above 127 become where char is signed. Conversion goes byte by byte, so multi-byte
  // characters are not treated as units.
  for (auto& c : r) c = (char)(upper ? toupper((unsigned char)c) : tolower((unsigned char)c));
  sq_pushstring(v, r.data(), (SQInteger)r.size());
  return 1;
}
SQInteger str_tolower(HSQUIRRELVM v) { return str_case(v, false); }
SQInteger str_toupper(HSQUIRRELVM v) { return str_case(v, true); }

// ------------------------------------------------------------------ tables

SQInteger container_len(HSQUIRRELVM v) {
  sq_pushinteger(v, sq_getsize(v, 1));
  return 1;
}
// sq_rawget replaces the key on top of the stack with the value found, so a copy of the key is
// pushed for it to use up.
SQInteger container_rawget(HSQUIRRELVM v) {
  sq_push(v, 2);
  if (SQ_FAILED(sq_rawget(v, 1))) return SQ_ERROR;
  sq_deref_weak(v->Top());  // raw means no delegates, not no weak references
  return 1;
}
SQInteger container_rawset(HSQUIRRELVM v) {
  // Key first, then value: sq_rawset expects the value on top and pops both, which leaves nothing
  // to return.
  sq_push(v, 2);
  sq_push(v, 3);
  if (SQ_FAILED(sq_rawset(v, 1))) return SQ_ERROR;
  return 0;
}
SQInteger table_rawdelete(HSQUIRRELVM v) {
  sq_push(v, 2);
  // SQTrue asks for the removed value to be left on the stack, and that becomes the script's
  // result.
  if (SQ_FAILED(sq_rawdeleteslot(v, 1, SQTrue))) return SQ_ERROR;
  return 1;
}
// Answers with a bool, so a script can test for a key without the error that rawget raises when it
// is missing. Types other than the three listed give false.
SQInteger container_rawin(HSQUIRRELVM v) {
  SQObjectPtr self = arg(v, 1), key = arg(v, 2), r;
  bool found = false;
  switch (sqtype(self)) {
    case OT_TABLE: found = _table(self)->Get(key, r); break;
    case OT_CLASS: found = _class(self)->Get(key, r); break;
    case OT_INSTANCE: found = _instance(self)->Get(key, r); break;
    default: break;
  }
  sq_pushbool(v, found);
  return 1;
}
SQInteger container_clear(HSQUIRRELVM v) {
  sq_clear(v, 1);
  return 0;
}

// ------------------------------------------------------------------ arrays

SQArray* self_array(HSQUIRRELVM v) { return _array(arg(v, 1)); }

// Registered as both append and push. The array methods that can lengthen an array call Grew()
// once the new elements are in place. Their masks begin with "a", so self_array can take slot 1 as
// an array unchecked.
SQInteger array_append(HSQUIRRELVM v) {
  self_array(v)->_values.push_back(arg(v, 2));
  self_array(v)->Grew();
  return 0;
}
SQInteger array_extend(HSQUIRRELVM v) {
  SQArray* a = self_array(v);
  SQObjectPtr o = arg(v, 2);
  for (auto& x : _array(o)->_values) a->_values.push_back(x);
  a->Grew();
  return 0;
}
SQInteger array_pop(HSQUIRRELVM v) {
  SQArray* a = self_array(v);
  if (a->_values.empty()) return sq_throwerror(v, "empty array");
  // Copied out first, because pop_back destroys the element.
  SQObjectPtr r = a->_values.back();
  a->_values.pop_back();
  v->Push(r);
  return 1;
}
SQInteger array_top(HSQUIRRELVM v) {
  SQArray* a = self_array(v);
  if (a->_values.empty()) return sq_throwerror(v, "top() on a empty array");
  v->Push(a->_values.back());
  return 1;
}
SQInteger array_insert(HSQUIRRELVM v) {
  SQInteger idx = 0;
  sq_getinteger(v, 2, &idx);
  SQArray* a = self_array(v);
  // An index equal to the size is valid and appends; array_remove below is stricter because it
  // needs an existing element.
  if (idx < 0 || idx > a->Size()) return sq_throwerror(v, "index out of range");
  a->_values.insert(a->_values.begin() + idx, arg(v, 3));
  a->Grew();
  return 0;
}
SQInteger array_remove(HSQUIRRELVM v) {
  SQInteger idx = 0;
  sq_getinteger(v, 2, &idx);
  SQArray* a = self_array(v);
  if (idx < 0 || idx >= a->Size()) return sq_throwerror(v, "idx out of range");
  // The value is saved before erase shifts the later elements down over its slot.
  SQObjectPtr r = a->_values[(size_t)idx];
  a->_values.erase(a->_values.begin() + idx);
  v->Push(r);
  return 1;
}
// Applies the same size limits as base_array, again before anything is allocated.
SQInteger array_resize(HSQUIRRELVM v) {
  SQInteger n = 0;
  sq_getinteger(v, 2, &n);
  if (n < 0) return sq_throwerror(v, "resizing to negative length");
  size_t lim = v->_sharedstate->_memlimit;
  size_t bytes = (size_t)n * sizeof(SQObjectPtr);
  if ((lim && bytes > lim) || bytes > kMaxScriptAllocation) return sq_throwerror(v, "out of memory");
  SQArray* a = self_array(v);
  SQObjectPtr fill;
  if (sq_gettop(v) > 2) fill = arg(v, 3);
  size_t old = a->_values.size();
  a->_values.resize((size_t)n);
  a->Grew();
  // Only the added slots are filled. Resizing from 2 to 4 with fill 0 sets elements 2 and 3 and
  // keeps 0 and 1; when shrinking, the loop does not run. Without a fill argument the new slots
  // are null.
  for (size_t i = old; i < (size_t)n; i++) a->_values[i] = fill;
  return 0;
}
SQInteger array_reverse(HSQUIRRELVM v) {
  auto& a = self_array(v)->_values;
  std::reverse(a.begin(), a.end());
  return 0;
}
SQInteger array_slice(HSQUIRRELVM v) {
  SQArray* a = self_array(v);
  SQInteger s, e;
  if (!slice_range(v, a->Size(), s, e)) return SQ_ERROR;
  SQArray* r = SQArray::Create(v->_sharedstate, 0);
  // elements are read as by index: a slice holds the targets of weak references
  for (SQInteger i = s; i < e; i++) {
    r->_values.push_back(a->_values[(size_t)i]);
    // Applied to the copy in the new array, so the source array keeps its weak reference.
    sq_deref_weak(r->_values.back());
  }
  r->Grew();
  v->Push(sq_make(OT_ARRAY, r));
  return 1;
}

// Sorting: a merge sort that tolerates comparator errors (they end the sort
// with the error) and comparators that are inconsistent.
bool sort_compare(HSQUIRRELVM v, const SQObjectPtr& fn, const SQObjectPtr& a, const SQObjectPtr& b, SQInteger& res) {
  // Without a script comparator the VM's own ordering is used. A false result means the comparison
  // failed, not that the values differ.
  if (sqtype(fn) == OT_NULL) return v->ObjCmp(a, b, res);
  v->Push(fn);
  // The root table stands in as `this`, which is why the call below counts 3 parameters and starts
  // at _top - 3, one slot above the function.
  v->Push(v->_roottable);
  v->Push(a);
  v->Push(b);
  SQObjectPtr r;
  // (the sort holds the comparator for as long as it runs)
  bool ok = v->Call(fn, 3, v->_top - 3, r, false);
  v->Pop();
  if (!ok) return false;
  // Only an integer is accepted. A comparator that returns a bool, a float or nothing ends the
  // sort with this error.
  if (sqtype(r) != OT_INTEGER) return v->Raise("Invalid qsort, probably compare function defect");
  res = _integer(r);
  return true;
}

// The values move between the two buffers (no reference counting on the
// way); a failed sort leaves both to be thrown away.
bool merge_sort(HSQUIRRELVM v, std::vector<SQObjectPtr>& a, const SQObjectPtr& fn) {
  size_t n = a.size();
  std::vector<SQObjectPtr> tmp(n);
  // Bottom-up merging: runs of 1, 2, 4 and so on are joined in pairs. With 5 elements, width 1
  // gives runs of 2, 2 and 1, width 2 gives 4 and 1, and width 4 merges everything. Arrays of 0 or
  // 1 elements skip the loop.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      // min cuts the last runs at the end of the array; when no right run is left, mid equals hi
      // and the left run is just moved over.
      size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        SQInteger r;
        if (!sort_compare(v, fn, a[j], a[i], r)) return false;
        // The right element goes first only when it is strictly smaller, so equal elements keep
        // their order. Either branch advances one index, so the merge ends within its bounds
        // whatever the comparator answers.
        if (r < 0) tmp[k++] = std::move(a[j++]);
        else tmp[k++] = std::move(a[i++]);
      }
      while (i < mid) tmp[k++] = std::move(a[i++]);
      while (j < hi) tmp[k++] = std::move(a[j++]);
    }
    // After each pass the merged data is in tmp; the swap puts it back in `a`, where the next pass
    // and the caller expect it.
    a.swap(tmp);
  }
  return true;
}

// Sorts a copy, because the comparator is script code that may read or change the array while the
// sort runs. On an error the script's array is not overwritten by a half-moved buffer. On success
// the sorted copy replaces the contents, including changes the comparator made meanwhile.
SQInteger array_sort(HSQUIRRELVM v) {
  SQObjectPtr self = arg(v, 1);
  SQObjectPtr fn;
  if (sq_gettop(v) > 1) fn = arg(v, 2);
  std::vector<SQObjectPtr> work = _array(self)->_values;
  if (!merge_sort(v, work, fn)) return SQ_ERROR;
  _array(self)->_values = std::move(work);
  return 0;
}

// ------------------------------------------------------------------ closures

SQInteger closure_call(HSQUIRRELVM v) {
  // Counts `this` and the arguments but not the closure: f.call(env, 1, 2) has four slots, so n is
  // 3.
  SQInteger n = sq_gettop(v) - 1;
  SQObjectPtr f = arg(v, 1);
  // [closure this args...] is exactly the call layout
  SQObjectPtr res;
  if (!v->Call(f, n, v->_stackbase + 1, res, true)) return SQ_ERROR;
  v->Push(res);
  return 1;
}
SQInteger closure_pcall(HSQUIRRELVM v) {
  SQInteger n = sq_gettop(v) - 1;
  SQObjectPtr f = arg(v, 1);
  SQObjectPtr res;
  // Differs from closure_call only in the last flag, which is false so that the error is not
  // raised to the error handler. The failure still reaches the calling script as an error.
  if (!v->Call(f, n, v->_stackbase + 1, res, false)) return SQ_ERROR;
  v->Push(res);
  return 1;
}
SQInteger closure_acall_impl(HSQUIRRELVM v, bool raise) {
  SQObjectPtr f = arg(v, 1);
  SQObjectPtr a = arg(v, 2);
  SQArray* arr = _array(a);
  // The first array element serves as `this`, so an empty array cannot form a call.
  if (arr->_values.empty()) return sq_throwerror(v, "wrong number of parameters");
  // Taken before the elements are pushed, so it marks the slot of `this`. For [env, 1, 2] the call
  // gets 3 parameters starting here.
  SQInteger base = v->_top;
  for (auto& x : arr->_values) v->Push(x);
  SQObjectPtr res;
  if (!v->Call(f, arr->Size(), base, res, raise)) return SQ_ERROR;
  v->Push(res);
  return 1;
}
SQInteger closure_pacall(HSQUIRRELVM v) { return closure_acall_impl(v, false); }
SQInteger closure_acall(HSQUIRRELVM v) { return closure_acall_impl(v, true); }
// sq_bindenv takes the environment from the top of the stack and leaves a bound copy of the
// closure there, which is returned.
SQInteger closure_bindenv(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_bindenv(v, 1))) return SQ_ERROR;
  return 1;
}
SQInteger closure_getinfos(HSQUIRRELVM v) {
  SQObjectPtr o = arg(v, 1);
  sq_newtable(v);
  // Relies on the result table being on top whenever it is called: after the two pushes the table
  // is at -3. Code between calls must leave the stack balanced.
  auto slot = [&](const char* k, const SQObjectPtr& val) {
    sq_pushstring(v, k, -1);
    v->Push(val);
    sq_newslot(v, -3, SQFalse);
  };
  if (sqtype(o) == OT_CLOSURE) {
    SQFunctionProto* f = _closure(o)->Proto();
    SQArray* params = SQArray::Create(v->_sharedstate, 0);
    // The new array gets an owner at once; until then only a raw pointer refers to it.
    SQObjectPtr pa = sq_make(OT_ARRAY, params);
    for (auto& p : f->_parameters) params->_values.push_back(p);
    slot("native", SQObjectPtr(false));
    slot("name", f->_name);
    slot("src", f->_sourcename);
    slot("parameters", pa);
    slot("varargs", SQObjectPtr(f->_varparams));
  } else {
    // The "c" mask admits script and native closures only, so whatever is not OT_CLOSURE is native
    // here.
    SQNativeClosure* nc = _nativeclosure(o);
    SQArray* tc = SQArray::Create(v->_sharedstate, 0);
    SQObjectPtr ta = sq_make(OT_ARRAY, tc);
    for (SQInteger m : nc->_typecheck) tc->_values.push_back(SQObjectPtr(m));
    slot("native", SQObjectPtr(true));
    slot("name", nc->_name);
    slot("paramscheck", SQObjectPtr(nc->_nparamscheck));
    slot("typecheck", ta);
  }
  return 1;
}

// ------------------------------------------------------------------ generators, threads

SQInteger generator_getstatus(HSQUIRRELVM v) {
  SQGenerator* g = _generator(arg(v, 1));
  const char* s = g->_state == SQGenerator::eDead ? "dead" : g->_state == SQGenerator::eRunning ? "running" : "suspended";
  sq_pushstring(v, s, -1);
  return 1;
}

SQInteger thread_call(HSQUIRRELVM v) {
  SQObjectPtr o = arg(v, 1);
  SQVM* t = _thread(o);
  // A call can start only on an idle thread: not suspended, no frames running, and at least the
  // function on its stack.
  if (t->_suspended == SQ_VMSTATE_SUSPENDED || !t->_callstack.empty() || t->_top < 1)
    return sq_throwerror(v, "wrong status");
  SQInteger nargs = sq_gettop(v) - 1;
  // the thread keeps its function at the bottom of its stack
  SQObjectPtr f = t->_stack[(size_t)t->_top - 1];
  SQInteger base = t->_top;
  // The root table becomes `this`, followed by the arguments copied from the caller's stack. For
  // t.call(10, 20) nargs is 2, slots 2 and 3 are copied, and the thread's call gets 3 parameters.
  t->Push(v->_roottable);
  for (SQInteger i = 2; i <= nargs + 1; i++) t->Push(arg(v, i));
  SQObjectPtr res;
  if (!t->Call(f, nargs + 1, base, res, false)) {
    // The two VMs keep separate last errors. SQ_ERROR makes the caller's VM report its own, so the
    // thread's error is copied over first.
    v->_lasterror = t->_lasterror;
    return SQ_ERROR;
  }
  v->Push(res);
  return 1;
}

SQInteger thread_wakeup(HSQUIRRELVM v) {
  SQObjectPtr o = arg(v, 1);
  SQVM* t = _thread(o);
  if (t->_suspended != SQ_VMSTATE_SUSPENDED) {
    const char* st = t->_callstack.empty() ? "idle" : "running";
    // Raise only records the message; the comma operator makes SQ_ERROR the returned value.
    return v->Raise("cannot wakeup a %s thread", st), SQ_ERROR;
  }
  // This value becomes the result of suspend() inside the woken thread. It is reset to null when
  // no argument is given, so a value from an earlier wakeup cannot reappear.
  if (sq_gettop(v) > 1) t->_wakeupvalue = arg(v, 2);
  else t->_wakeupvalue.Null();
  SQObjectPtr res;
  // the woken thread reports its own error, with its own frames
  if (!t->WakeUp(true, true, true, res)) {
    v->_lasterror = t->_lasterror;
    return SQ_ERROR;
  }
  v->Push(res);
  return 1;
}

SQInteger thread_getstatus(HSQUIRRELVM v) {
  SQVM* t = _thread(arg(v, 1));
  switch (sq_getvmstate(t)) {
    case SQ_VMSTATE_IDLE: sq_pushstring(v, "idle", -1); break;
    case SQ_VMSTATE_RUNNING: sq_pushstring(v, "running", -1); break;
    default: sq_pushstring(v, "suspended", -1); break;
  }
  return 1;
}

// ------------------------------------------------------------------ classes, instances, weakrefs

SQInteger class_getattributes(HSQUIRRELVM v) {
  if (sq_gettop(v) < 2) sq_pushnull(v);
  else sq_push(v, 2);
  if (SQ_FAILED(sq_getattributes(v, 1))) return SQ_ERROR;
  return 1;
}
// sq_setattributes uses up the key and the value and leaves the previous attribute on the stack,
// which is returned. A null key addresses the attributes of the class itself.
SQInteger class_setattributes(HSQUIRRELVM v) {
  sq_push(v, 2);
  sq_push(v, 3);
  if (SQ_FAILED(sq_setattributes(v, 1))) return SQ_ERROR;
  return 1;
}
// sq_createinstance does not run the constructor, so the script gets an instance with only its
// default member values.
SQInteger class_instance(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_createinstance(v, 1))) return SQ_ERROR;
  return 1;
}
SQInteger instance_getclass(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_getclass(v, 1))) return SQ_ERROR;
  return 1;
}
// Gives back the referenced object, or null once that object is gone.
SQInteger weakref_ref(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_getweakrefval(v, 1))) return SQ_ERROR;
  return 1;
}

// One row of a registration table. A positive nparams is the exact parameter count, a negative one
// the minimum, and both include `this`. The mask has one type entry per parameter, starting with
// `this`; "." accepts any type, "|" joins alternatives, and a null mask skips the type check.
struct Reg {
  const char* name;
  SQFUNCTION f;
  SQInteger nparams = 0;
  const char* mask;
};

void register_funcs(HSQUIRRELVM v, SQTable* t, const Reg* regs) {
  // A row with a null name ends the table, so each table needs one; there is no separate length.
  for (const Reg* r = regs; r->name; r++) {
    SQNativeClosure* nc = SQNativeClosure::Create(v->_sharedstate, r->f);
    SQObjectPtr o = sq_make(OT_NATIVECLOSURE, nc);
    nc->_name = sq_str(v, r->name);
    // sq_setparamscheck works on the closure at the top of the stack, hence the push before it and
    // the pop after it. `o` keeps the closure alive until it is in the table.
    v->Push(o);
    sq_setparamscheck(v, r->nparams, r->mask);
    v->Pop();
    t->NewSlot(sq_str(v, r->name), o);
  }
}

// Optional arguments show as negative counts: -2 for array means `this` and a size are required,
// and base_array checks sq_gettop for the fill value itself.
const Reg kBase[] = {
    {"seterrorhandler", base_seterrorhandler, 2, nullptr},
    {"setdebughook", base_setdebughook, 2, nullptr},
    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
    {"getstackinfos", base_getstackinfos, 2, ".n"},
    {"getroottable", base_getroottable, 1, nullptr},
    {"setroottable", base_setroottable, 2, nullptr},
    {"getconsttable", base_getconsttable, 1, nullptr},
    {"setconsttable", base_setconsttable, 2, nullptr},
    {"assert", base_assert, 2, nullptr},
    {"print", base_print, 2, nullptr},
    {"compilestring", base_compilestring, -2, ".ss"},
    {"newthread", base_newthread, 2, ".c"},
    {"suspend", base_suspend, -1, nullptr},
    {"array", base_array, -2, ".n"},
    {"type", base_type, 2, nullptr},
    {"collectgarbage", base_collectgarbage, 1, "t"},
    {nullptr, nullptr, 0, nullptr}};

const Reg kNumber[] = {{"tofloat", num_tofloat, 1, "n|b"},
                       {"tostring", obj_tostring, 1, "."},
                       {"tointeger", num_tointeger, 1, "n|b"},
                       {"tochar", num_tochar, 1, "n|b"},
                       {"weakref", obj_weakref, 1, nullptr},
                       {nullptr, nullptr, 0, nullptr}};

// slice needs only the string, so both indexes may be left out; find requires the search string,
// with the start optional.
const Reg kString[] = {{"len", str_len, 1, "s"},
                       {"tointeger", str_tointeger, 1, "s"},
                       {"tofloat", str_tofloat, 1, "s"},
                       {"tostring", obj_tostring, 1, "."},
                       {"slice", str_slice, -1, "snn"},
                       {"find", str_find, -2, "ssn"},
                       {"tolower", str_tolower, 1, "s"},
                       {"toupper", str_toupper, 1, "s"},
                       {"weakref", obj_weakref, 1, nullptr},
                       {nullptr, nullptr, 0, nullptr}};

const Reg kTable[] = {{"len", container_len, 1, "t"},
                      {"rawget", container_rawget, 2, "t"},
                      {"rawset", container_rawset, 3, "t"},
                      {"rawdelete", table_rawdelete, 2, "t"},
                      {"rawin", container_rawin, 2, "t"},
                      {"weakref", obj_weakref, 1, nullptr},
                      {"tostring", obj_tostring, 1, "."},
                      {"clear", container_clear, 1, "."},
                      {nullptr, nullptr, 0, nullptr}};

// append and push run the same function, but each row creates its own closure, so getinfos reports
// the name that was registered.
const Reg kArray[] = {{"len", container_len, 1, "a"},
                      {"append", array_append, 2, "a"},
                      {"extend", array_extend, 2, "aa"},
                      {"push", array_append, 2, "a"},
                      {"pop", array_pop, 1, "a"},
                      {"top", array_top, 1, "a"},
                      {"insert", array_insert, 3, "an"},
                      {"remove", array_remove, 2, "an"},
                      {"resize", array_resize, -2, "an"},
                      {"reverse", array_reverse, 1, "a"},
                      {"sort", array_sort, -1, "ac"},
                      {"slice", array_slice, -1, "ann"},
                      {"weakref", obj_weakref, 1, nullptr},
                      {"tostring", obj_tostring, 1, "."},
                      {"clear", container_clear, 1, "."},
                      {nullptr, nullptr, 0, nullptr}};

// One table serves script and native closures alike, since "c" matches both. The environment for
// bindenv must be an instance, a class or a table.
const Reg kClosure[] = {{"call", closure_call, -1, "c"},
                        {"pcall", closure_pcall, -1, "c"},
                        {"acall", closure_acall, 2, "ca"},
                        {"pacall", closure_pacall, 2, "ca"},
                        {"weakref", obj_weakref, 1, nullptr},
                        {"tostring", obj_tostring, 1, "."},
                        {"bindenv", closure_bindenv, 2, "cx|y|t"},
                        {"getinfos", closure_getinfos, 1, "c"},
                        {nullptr, nullptr, 0, nullptr}};

const Reg kGenerator[] = {{"getstatus", generator_getstatus, 1, "g"},
                          {"weakref", obj_weakref, 1, nullptr},
                          {"tostring", obj_tostring, 1, "."},
                          {nullptr, nullptr, 0, nullptr}};

const Reg kThread[] = {{"call", thread_call, -1, "v"},
                       {"wakeup", thread_wakeup, -1, "v"},
                       {"getstatus", thread_getstatus, 1, "v"},
                       {"weakref", obj_weakref, 1, nullptr},
                       {"tostring", obj_tostring, 1, "."},
                       {nullptr, nullptr, 0, nullptr}};

const Reg kClass[] = {{"getattributes", class_getattributes, 2, "y."},
                      {"setattributes", class_setattributes, 3, "y.."},
                      {"rawin", container_rawin, 2, "y"},
                      {"rawget", container_rawget, 2, "y"},
                      {"rawset", container_rawset, 3, "y"},
                      {"weakref", obj_weakref, 1, nullptr},
                      {"tostring", obj_tostring, 1, "."},
                      {"instance", class_instance, 1, "y"},
                      {nullptr, nullptr, 0, nullptr}};

const Reg kInstance[] = {{"getclass", instance_getclass, 1, "x"},
                         {"rawin", container_rawin, 2, "x"},
                         {"weakref", obj_weakref, 1, nullptr},
                         {"tostring", obj_tostring, 1, "."},
                         {nullptr, nullptr, 0, nullptr}};

const Reg kWeakref[] = {{"ref", weakref_ref, 1, "r"},
                        {"weakref", obj_weakref, 1, nullptr},
                        {"tostring", obj_tostring, 1, "."},
                        {nullptr, nullptr, 0, nullptr}};

SQObjectPtr make_delegate(HSQUIRRELVM v, const Reg* regs) {
  SQTable* t = SQTable::Create(v->_sharedstate, 0);
  // The table is owned by `o` before registration creates further objects, and returning `o` hands
  // that ownership to the caller.
  SQObjectPtr o = sq_make(OT_TABLE, t);
  register_funcs(v, t, regs);
  return o;
}

}  // namespace

// Fills the shared state with one method table per built-in type. Integers, floats and bools share
// a single table, as do both closure kinds, so a slot changed in a shared table changes for all
// its types.
void sq_init_default_delegates(SQVM* v) {
  SQSharedState* ss = v->_sharedstate;
  ss->DefDelegate(OT_TABLE) = make_delegate(v, kTable);
  ss->DefDelegate(OT_ARRAY) = make_delegate(v, kArray);
  ss->DefDelegate(OT_STRING) = make_delegate(v, kString);
  SQObjectPtr num = make_delegate(v, kNumber);
  ss->DefDelegate(OT_INTEGER) = num;
  ss->DefDelegate(OT_FLOAT) = num;
  ss->DefDelegate(OT_BOOL) = num;
  SQObjectPtr clo = make_delegate(v, kClosure);
  ss->DefDelegate(OT_CLOSURE) = clo;
  ss->DefDelegate(OT_NATIVECLOSURE) = clo;
  ss->DefDelegate(OT_GENERATOR) = make_delegate(v, kGenerator);
  ss->DefDelegate(OT_THREAD) = make_delegate(v, kThread);
  ss->DefDelegate(OT_CLASS) = make_delegate(v, kClass);
  ss->DefDelegate(OT_INSTANCE) = make_delegate(v, kInstance);
  ss->DefDelegate(OT_WEAKREF) = make_delegate(v, kWeakref);
}

// Adds the global functions and a few constants to the current root table, which must already
// exist. The size constants are in bytes and let scripts find out how this build stores
// characters, integers and floats.
void sq_register_baselib(SQVM* v) {
  SQTable* root = _table(v->_roottable);
  register_funcs(v, root, kBase);
  root->NewSlot(sq_str(v, "_version_"), sq_str(v, SQUIRREL_VERSION));
  root->NewSlot(sq_str(v, "_charsize_"), SQObjectPtr((SQInteger)sizeof(SQChar)));
  root->NewSlot(sq_str(v, "_intsize_"), SQObjectPtr((SQInteger)sizeof(SQInteger)));
  root->NewSlot(sq_str(v, "_floatsize_"), SQObjectPtr((SQInteger)sizeof(SQFloat)));
}

}  // namespace squirrel
