/*
 * Gives C++ code access to Squirrel scripts: it loads a script file, reads values out of tables
 * and arrays, and calls script functions. CSqScriptHandle finds named slots from the VM's root
 * table, the GetSlot functions turn one slot into a C++ value, and SqFunction keeps a closure with
 * its environment for later calls. Work on the VM's shared stack is bracketed by a StackGuard,
 * which puts the height back on early returns too. Values must therefore be copied out or wrapped
 * in a Sqrat object before the guard ends.
 */
#include "core/script_handle.h"

#include <algorithm>

namespace core {

using namespace squirrel;

namespace {

// Where a converted slot text is kept so that the pointer handed out stays
// valid: one slot of the VM's registry table, replaced by the next conversion.
constexpr const char* kSlotTextKey = "__slot_text__";

bool IsNumber(SQObjectType t) { return t == OT_INTEGER || t == OT_FLOAT; }

// Restores the VM stack top when it goes out of scope.
class StackGuard {
 public:
  explicit StackGuard(HSQUIRRELVM v) : v_(v), top_(sq_gettop(v)) {}
  ~StackGuard() { sq_settop(v_, top_); }
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;

 private:
  HSQUIRRELVM v_;
  SQInteger top_;
};

}  // namespace

// ---------------------------------------------------------------------------

bool CSqScriptHandle::Load(CSquirrel* vm, const char* path, const char* name) {
  // The handle drops its old script before trying the new one, so a failed load leaves it empty
  // and not with the previous script.
  Release();
  if (!vm || !vm->LoadScriptFile(path, name)) return false;
  name_ = name ? name : "";
  vm_ = vm;
  loaded_ = 1;
  return true;
}

Sqrat::Object CSqScriptHandle::GetRootSlot(const char* name) const {
  if (!vm_ || !vm_->GetVM()) return Sqrat::Object();
  Sqrat::RootTable root(vm_->GetVM());
  return GetSlotObject(root, name);
}

Sqrat::Object CSqScriptHandle::GetTableMember(const char* table, const char* name) const {
  Sqrat::Object t = GetRootSlot(table);
  if (t.GetType() != OT_TABLE) return Sqrat::Object();
  return GetSlotObject(t, name);
}

// The function runs with the root table as its "this", not the table it was found in. The 1
// returned says that the table slot held something; it is returned also when the function is
// absent or the call fails.
int32_t CSqScriptHandle::CallFunction(const char* table, const char* function) {
  if (!vm_ || !vm_->GetVM()) return 0;
  Sqrat::Object t = GetRootSlot(table);
  if (t.IsNull()) return 0;
  Sqrat::Object f = GetSlotObject(t, function);
  if (!f.IsNull()) {
    HSQUIRRELVM v = vm_->GetVM();
    StackGuard guard(v);
    sq_pushobject(v, f.GetObject());
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQTrue);
  }
  return 1;
}

void CSqScriptHandle::Release() {
  if (vm_) {
    vm_->UnloadScript(name_.c_str());
    name_.clear();
  }
  loaded_ = 0;
  vm_ = nullptr;
}

// ---------------------------------------------------------------------------

Sqrat::Object GetSlotObject(const Sqrat::Object& table, const char* name) {
  HSQUIRRELVM v = table.GetVM();
  if (!v || !name) return Sqrat::Object();
  const HSQOBJECT t = table.GetObject();
  HSQOBJECT slot;
  // A lookup that needs no stack is tried first: 0 means no such slot, 1 that slot was filled in,
  // and other answers fall through to the stack route. A slot holding null is handed back like an
  // absent one.
  switch (sq_peekoptional(v, &t, name, &slot)) {
    case 0: return Sqrat::Object();
    case 1: return slot._type == OT_NULL ? Sqrat::Object() : Sqrat::Object(v, slot);
    default: break;
  }
  StackGuard guard(v);
  sq_pushobject(v, table.GetObject());
  sq_pushstring(v, name, -1);
  if (SQ_FAILED(sq_getoptional(v, -2))) return Sqrat::Object();
  if (sq_gettype(v, -1) == OT_NULL) return Sqrat::Object();
  return Sqrat::Object::FromStack(v, -1);
}

int32_t GetObjectInt(const Sqrat::Object& object) {
  HSQUIRRELVM v = object.GetVM();
  if (!v || !IsNumber(object.GetType())) return 0;
  StackGuard guard(v);
  sq_pushobject(v, object.GetObject());
  SQInteger i = 0;
  sq_getinteger(v, -1, &i);
  return i;
}

std::string GetObjectString(const Sqrat::Object& object) {
  HSQUIRRELVM v = object.GetVM();
  if (!v || object.GetType() != OT_STRING) return {};
  StackGuard guard(v);
  sq_pushobject(v, object.GetObject());
  const SQChar* s = nullptr;
  if (SQ_FAILED(sq_getstring(v, -1, &s)) || s == nullptr) return {};
  return s;
}

int32_t ObjectGetInt(const Sqrat::Object& object, int32_t def) {
  return object.IsNull() ? def : GetObjectInt(object);
}

int32_t GetSlotInt(const Sqrat::Object& table, const char* name, int32_t def) {
  // GetSlotObject and GetObjectInt in one pass on the stack: the script
  // calls read their argument tables by key several times per object and
  // frame, and a handle of its own per value costs more than the read. Most
  // of those keys are optional and absent, so a miss raises nothing.
  HSQUIRRELVM v = table.GetVM();
  if (!v || !name) return def;
  // A plain table is read in place, off the stack.
  const HSQOBJECT t = table.GetObject();
  HSQOBJECT slot;
  switch (sq_peekoptional(v, &t, name, &slot)) {
    case 0: return def;
    case 1:
      if (slot._type == OT_NULL) return def;
      // A value of the wrong type gives 0 and not def, so a string or a bool such as true reads as
      // 0; the stack route below keeps the same rule.
      return IsNumber(slot._type) ? static_cast<int32_t>(sq_objtointeger(&slot)) : 0;
    default: break;
  }
  StackGuard guard(v);
  sq_pushobject(v, table.GetObject());
  sq_pushstring(v, name, -1);
  if (SQ_FAILED(sq_getoptional(v, -2))) return def;
  const SQObjectType type = sq_gettype(v, -1);
  if (type == OT_NULL) return def;
  if (!IsNumber(type)) return 0;
  SQInteger i = 0;
  sq_getinteger(v, -1, &i);
  return static_cast<int32_t>(i);
}

int16_t GetSlotShort(const Sqrat::Object& table, const char* name, int16_t def) {
  // Keeps the low 16 bits: 70000 becomes 4464.
  return static_cast<int16_t>(GetSlotInt(table, name, def));
}

float GetSlotFloat(const Sqrat::Object& table, const char* name, float def) {
  // An integer slot is accepted and converted, but unlike in GetSlotInt a slot of the wrong type
  // gives def.
  const Sqrat::Object o = GetSlotObject(table, name);
  if (o.GetType() == OT_FLOAT) {
    HSQOBJECT raw = o.GetObject();
    return static_cast<float>(sq_objtofloat(&raw));
  }
  if (o.GetType() == OT_INTEGER) return static_cast<float>(GetObjectInt(o));
  return def;
}

uint8_t GetSlotByte(const Sqrat::Object& table, const char* name) {
  return static_cast<uint8_t>(GetSlotInt(table, name, 0));
}

const char* GetSlotString(const Sqrat::Object& table, const char* name, const char* def) {
  Sqrat::Object slot = GetSlotObject(table, name);
  if (slot.IsNull()) return def;
  HSQUIRRELVM v = slot.GetVM();
  StackGuard guard(v);
  sq_pushobject(v, slot.GetObject());
  const SQChar* text = nullptr;
  if (slot.GetType() == OT_STRING) {
    // The table holds the string, so the text outlives this handle.
    sq_getstring(v, -1, &text);
    return text;
  }
  sq_tostring(v, -1);
  if (SQ_FAILED(sq_getstring(v, -1, &text))) return def;
  // The converted string is so far held by the stack alone, which the guard will clear. Storing it
  // in the registry table keeps the returned pointer valid until the next such conversion in this
  // VM, so a caller that needs two converted texts at once must copy the first.
  sq_pushregistrytable(v);
  sq_pushstring(v, kSlotTextKey, -1);
  sq_push(v, -3);
  sq_newslot(v, -3, SQFalse);
  return text;
}

const char* FindSlotString(const Sqrat::Object& table, const char* name) { return GetSlotString(table, name, nullptr); }

// ---------------------------------------------------------------------------

int32_t SQ_ObjectArray::GetLength() {
  // A measured length is kept, so an array that grows afterwards still reports the old one through
  // this object. Types other than array, table and string are not measured.
  if (length_ != kUnknownLength || !vm_) return length_;
  const SQObjectType t = GetType();
  if (t != OT_ARRAY && t != OT_TABLE && t != OT_STRING) return length_;
  StackGuard guard(vm_);
  sq_pushobject(vm_, obj_);
  length_ = sq_getsize(vm_, -1);
  return length_;
}

bool SQ_ObjectArray::GetAt(Sqrat::Object* out, int32_t index) {
  if (!out || index < 0 || index >= GetLength()) return false;
  StackGuard guard(vm_);
  sq_pushobject(vm_, obj_);
  sq_pushinteger(vm_, index);
  if (SQ_FAILED(sq_get(vm_, -2))) return false;
  *out = Sqrat::Object::FromStack(vm_, -1);
  return true;
}

int32_t SQ_ObjectArray::GetValues(int32_t maximum, float* out) {
  const int32_t length = GetLength();
  if (length == 0 || !vm_) return 0;
  // The maximum bounds what is stored, not what is counted: an array of 5 with maximum 3 writes
  // three floats and returns 5. With maximum 0 or less, out needs room for the whole length.
  // Elements that are not numbers are stored as 0.
  const int32_t limit = maximum > 0 ? maximum : std::max(length, 0);
  StackGuard guard(vm_);
  sq_pushobject(vm_, obj_);
  // The null starts the walk. sq_next replaces it with its own position and pushes key and value,
  // so popping two leaves the position on top for the next round.
  sq_pushnull(vm_);
  int32_t count = 0;
  while (SQ_SUCCEEDED(sq_next(vm_, -2))) {
    if (count < limit && out) {
      SQFloat f = 0;
      if (IsNumber(sq_gettype(vm_, -1))) sq_getfloat(vm_, -1, &f);
      out[count] = f;
    }
    ++count;
    sq_pop(vm_, 2);
  }
  return count;
}

int32_t ReadIntArray4(const Sqrat::Object& array, int32_t out[4]) {
  SQ_ObjectArray a(array);
  const int32_t n = std::min(a.GetLength(), 4);
  if (n <= 0) return 0;
  // Positions without a number keep what out held: [7, "x", 9] sets out[0] and out[2], leaves
  // out[1] and out[3], and returns 3.
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object element;
    if (a.GetAt(&element, i) && IsNumber(element.GetType())) out[i] = GetObjectInt(element);
  }
  return n;
}

// ---------------------------------------------------------------------------

bool SqFunction_FromSlot(SqFunction* fn, const Sqrat::Object& env, const char* name) {
  // Released first, so a slot without a function leaves fn empty.
  SqFunction_Release(fn);
  Sqrat::Object slot = GetSlotObject(env, name);
  if (slot.GetType() != OT_CLOSURE && slot.GetType() != OT_NATIVECLOSURE) return false;
  fn->vm = env.GetVM();
  fn->closure = slot;
  fn->env = env;
  return true;
}

bool SqFunction_IsNull(const SqFunction& fn) { return !fn.vm || fn.closure.IsNull(); }

namespace {

// Pushes the closure, its environment and the extra arguments' count of
// values already pushed by push_args, calls, and hands the result (when
// asked) to take_result with the result on top.
template <class PushArgs, class TakeResult>
bool CallStored(SqFunction* fn, SQInteger extra, bool retval, PushArgs push_args, TakeResult take_result) {
  if (!fn || SqFunction_IsNull(*fn)) return false;
  HSQUIRRELVM v = fn->vm;
  StackGuard guard(v);
  sq_pushobject(v, fn->closure.GetObject());
  sq_pushobject(v, fn->env.GetObject());
  push_args(v);
  // The count is the environment, which becomes "this", plus the extra arguments, so push_args has
  // to push exactly that many.
  if (SQ_FAILED(sq_call(v, 1 + extra, retval ? SQTrue : SQFalse, SQTrue))) return false;
  // take_result must copy the value out, since the guard drops it on return.
  if (retval) take_result(v);
  return true;
}

}  // namespace

bool SqFunction_Call(SqFunction* fn) {
  return CallStored(fn, 0, false, [](HSQUIRRELVM) {}, [](HSQUIRRELVM) {});
}

int32_t SqFunction_CallInt(SqFunction* fn) {
  // Stays 0 when the function is empty, the call fails or the result is not a number.
  SQInteger result = 0;
  CallStored(fn, 0, true, [](HSQUIRRELVM) {}, [&](HSQUIRRELVM v) {
    if (IsNumber(sq_gettype(v, -1))) sq_getinteger(v, -1, &result);
  });
  return result;
}

Sqrat::Object SqFunction_CallObject(SqFunction* fn) {
  Sqrat::Object result;
  CallStored(fn, 0, true, [](HSQUIRRELVM) {}, [&](HSQUIRRELVM v) {
    if (sq_gettype(v, -1) != OT_NULL) result = Sqrat::Object::FromStack(v, -1);
  });
  return result;
}

bool SqFunction_CallWithInt(SqFunction* fn, int32_t value) {
  return CallStored(fn, 1, false, [value](HSQUIRRELVM v) { sq_pushinteger(v, value); }, [](HSQUIRRELVM) {});
}

void SqFunction_Release(SqFunction* fn) {
  if (!fn) return;
  fn->closure.Release();
  fn->env.Release();
  fn->vm = nullptr;
}

void SqFunction_Assign(SqFunction* dst, const SqFunction& src) {
  // Assigning to itself has to stop here, or the release below would empty the source before it is
  // copied.
  if (!dst || dst == &src) return;
  SqFunction_Release(dst);
  dst->vm = src.vm;
  dst->closure = src.closure;
  dst->env = src.env;
}

bool SqObject_CallInt(const Sqrat::Object& function, const Sqrat::Object& env, std::initializer_list<int32_t> args,
                      int32_t* result) {
  if (result) *result = 0;
  HSQUIRRELVM v = function.GetVM();
  const SQObjectType t = function.GetType();
  // A class is callable too: calling it makes an instance, which is not a number, so the call
  // succeeds with the result left at 0.
  if (!v || (t != OT_CLOSURE && t != OT_NATIVECLOSURE && t != OT_CLASS && t != OT_INSTANCE)) return false;
  StackGuard guard(v);
  sq_pushobject(v, function.GetObject());
  if (env.GetVM()) sq_pushobject(v, env.GetObject());
  else sq_pushroottable(v);
  for (int32_t a : args) sq_pushinteger(v, a);
  if (SQ_FAILED(sq_call(v, 1 + static_cast<SQInteger>(args.size()), SQTrue, SQTrue))) return false;
  if (result && IsNumber(sq_gettype(v, -1))) {
    SQInteger i = 0;
    sq_getinteger(v, -1, &i);
    *result = i;
  }
  return true;
}

}  // namespace core
