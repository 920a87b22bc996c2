// Public header of src/core (namespace core).
// How code outside the script host reaches scripts: a CSqScriptHandle owns one
// named script in a VM and calls its functions by table and name; the slot
// getters and SQ_ObjectArray read values out of script tables and arrays,
// which is how data files written as script tables become engine records;
// SqFunction keeps a script closure to call later.
//
// Every getter leaves the VM stack as it found it. Object handles hold a VM
// reference and must not outlive their VM.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/script_host.h"
#include "squirrel/bind/sqrat.h"

namespace core {

class CSqScriptHandle {
 public:
  CSqScriptHandle() = default;
  ~CSqScriptHandle() = default;

  // Releases what the handle holds, then loads the file into vm under name.
  // On failure the handle stays unbound and false is returned.
  bool Load(CSquirrel* vm, const char* path, const char* name);
  // The root-table slot `name`; a null object when unbound or missing.
  Sqrat::Object GetRootSlot(const char* name) const;
  // Member `name` of root-table slot `table` when that slot holds a table;
  // otherwise (and when unbound) the null object.
  Sqrat::Object GetTableMember(const char* table, const char* name) const;
  // Calls table.function() with the root table as its environment. 0 when
  // unbound or the table is missing or null; otherwise 1, whether the
  // function existed or failed (script errors go to the VM's error handler).
  int32_t CallFunction(const char* table, const char* function);
  // Unloads the handle's script record (what it defined stays in the VM) and
  // unbinds. Safe on an unbound handle.
  void Release();

  bool IsLoaded() const { return loaded_ != 0; }
  const std::string& GetName() const { return name_; }
  CSquirrel* GetSquirrel() const { return vm_; }

 private:
  int32_t loaded_ = 0;
  std::string name_;
  CSquirrel* vm_ = nullptr;
};

// ---- Slot getters --------------------------------------------------------

// The slot `name` of a table (class, instance) handle with its own reference;
// a null object when the slot is missing or holds null.
Sqrat::Object GetSlotObject(const Sqrat::Object& table, const char* name);
// The object's number (floats truncate towards zero); 0 for anything else.
int32_t GetObjectInt(const Sqrat::Object& object);
// The object's text when it holds a string; "" for anything else.
std::string GetObjectString(const Sqrat::Object& object);
// The object's number, or def when it holds null.
int32_t ObjectGetInt(const Sqrat::Object& object, int32_t def);
// def when the slot is missing or null, else its number.
int32_t GetSlotInt(const Sqrat::Object& table, const char* name, int32_t def);
int16_t GetSlotShort(const Sqrat::Object& table, const char* name, int16_t def);
// The slot's number as a float (an integer converts); def when the slot is
// missing or holds anything else.
float GetSlotFloat(const Sqrat::Object& table, const char* name, float def);
// 0 when the slot is missing or null.
uint8_t GetSlotByte(const Sqrat::Object& table, const char* name);
// def when the slot is missing or null, else its text (other values as
// tostring() gives them). The text belongs to the VM: copy it at once. A
// converted value stays readable until the next conversion in the same VM.
const char* GetSlotString(const Sqrat::Object& table, const char* name, const char* def);
const char* FindSlotString(const Sqrat::Object& table, const char* name);

// What data loaders pass for a value they must tell from every real one.
inline constexpr int32_t kSlotAbsent = -7654321;

// ---- Arrays and tables ---------------------------------------------------

class SQ_ObjectArray : public Sqrat::Object {
 public:
  static constexpr int32_t kUnknownLength = -1234;

  explicit SQ_ObjectArray(const Sqrat::Object& object) : Sqrat::Object(object) {}
  ~SQ_ObjectArray() override = default;
  SQ_ObjectArray(const SQ_ObjectArray&) = default;
  SQ_ObjectArray& operator=(const SQ_ObjectArray&) = default;

  // Elements, slots or characters of an array, table or string, asked once
  // and cached; kUnknownLength for anything else (null included), which
  // callers read as empty.
  int32_t GetLength();
  // Element `index` (a table's integer key) with its own reference; false
  // when index is out of range or the element is missing.
  bool GetAt(Sqrat::Object* out, int32_t index);
  // Stores the elements as floats in iteration order, at most `maximum` (0:
  // all); returns the element count, which is the whole count even when
  // fewer were stored. Values that are not numbers store 0.
  int32_t GetValues(int32_t maximum, float* out);

 private:
  int32_t length_ = kUnknownLength;
};

// Copies up to four integer elements of a script array into out (the values
// past the array's end stay as they were); returns how many it copied.
int32_t ReadIntArray4(const Sqrat::Object& array, int32_t out[4]);

// ---- Stored closures -----------------------------------------------------

// A script closure and the environment it is called with.
struct SqFunction {
  squirrel::HSQUIRRELVM vm = nullptr;
  Sqrat::Object closure;
  Sqrat::Object env;
};

// Takes slot `name` of env as the closure (null when it is not callable).
// True when a closure was taken.
bool SqFunction_FromSlot(SqFunction* fn, const Sqrat::Object& env, const char* name);
bool SqFunction_IsNull(const SqFunction& fn);
// Calls the closure with its environment as the only argument, errors raised;
// false when there is no closure or the call failed.
bool SqFunction_Call(SqFunction* fn);
// The same with an integer result (0 when the call fails or returns no number).
int32_t SqFunction_CallInt(SqFunction* fn);
// The same with the result as an object (null on failure).
Sqrat::Object SqFunction_CallObject(SqFunction* fn);
// Calls it with one integer argument after the environment.
bool SqFunction_CallWithInt(SqFunction* fn, int32_t value);
// Drops both references unless the closure is null.
void SqFunction_Release(SqFunction* fn);
// Makes dst call what src calls: dst's references are dropped, then the VM,
// closure and environment are copied with references of their own.
void SqFunction_Assign(SqFunction* dst, const SqFunction& src);

// Calls a function object (a table member, say) with env as `this` and the
// integer arguments, errors raised. True when the call ran; *result (when
// given) gets its integer result, 0 when it returned no number.
bool SqObject_CallInt(const Sqrat::Object& function, const Sqrat::Object& env, std::initializer_list<int32_t> args,
                      int32_t* result);

// ---- Binding -------------------------------------------------------------

// Creates (or replaces) slot `name` of table as a native closure of
// dispatcher whose one free variable holds fn; the dispatcher reads it back
// with Sqrat::ReadBound.
template <class F>
void BindSqFunction(const Sqrat::Object& table, const char* name, const F& fn, squirrel::SQFUNCTION dispatcher) {
  squirrel::HSQUIRRELVM v = table.GetVM();
  if (!v || !name) return;
  const squirrel::SQInteger top = squirrel::sq_gettop(v);
  squirrel::sq_pushobject(v, table.GetObject());
  squirrel::sq_pushstring(v, name, -1);
  Sqrat::PushBound(v, name, fn, dispatcher);
  squirrel::sq_newslot(v, -3, SQFalse);
  squirrel::sq_settop(v, top);
}

}  // namespace core
