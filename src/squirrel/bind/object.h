// Object handles for the binding templates: a handle holds one script value
// and, when it owns a reference, keeps it alive until the handle dies.
//
//   Sqrat::Object       any value (null by default)
//   Sqrat::Table        a table: bind functions and values into it
//   Sqrat::RootTable    the VM's root table
//   Sqrat::ConstTable   the VM's constant table (compile-time constants)
//   Sqrat::Enumeration  a table of named integers, bound as a constant
//
// Handles must not outlive their VM. Every call leaves the VM stack as found.
#ifndef SQUIRREL_BIND_OBJECT_H
#define SQUIRREL_BIND_OBJECT_H

#include <cstring>
#include <string>

#include "squirrel/bind/call.h"
#include "squirrel/bind/convert.h"
#include "squirrel/squirrel.h"

namespace Sqrat {

class Object {
 public:
  // A null value, written in place: handles are made and dropped around
  // every bound call, and a trip through the API per reset cost more than
  // the rest of a view.
  static void Clear(squirrel::HSQOBJECT& o) {
    o._type = squirrel::OT_NULL;
    o._unVal.raw = 0;
  }
  Object() { Clear(obj_); }
  // Takes a reference on o.
  Object(squirrel::HSQUIRRELVM v, squirrel::HSQOBJECT o) : vm_(v), obj_(o), release_(true) { squirrel::sq_addref(vm_, &obj_); }
  // The value at stack index idx, with a reference.
  static Object FromStack(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx) {
    squirrel::HSQOBJECT o;
    Clear(o);
    squirrel::sq_getstackobj(v, idx, &o);
    return Object(v, o);
  }
  // A copy holds a reference of its own, a copy of a view too: only a view
  // decides to stay a view (ViewOf).
  Object(const Object& other) : vm_(other.vm_), obj_(other.obj_), release_(other.release_ || other.view_) {
    if (release_) squirrel::sq_addref(vm_, &obj_);
  }
  Object& operator=(const Object& other) {
    if (this == &other) return *this;
    Release();
    vm_ = other.vm_;
    obj_ = other.obj_;
    release_ = other.release_ || other.view_;
    if (release_) squirrel::sq_addref(vm_, &obj_);
    return *this;
  }

  // Becomes a view of the value at stack index idx, without a reference: for
  // a native's argument, which the VM's stack holds for the whole call. Each
  // reference is a trip through the VM's table of host references, and
  // functions the scripts call per object and frame read their argument
  // tables that way.
  void ViewStack(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx) {
    squirrel::HSQOBJECT o;
    Clear(o);
    squirrel::sq_getstackobj(v, idx, &o);
    ViewValue(v, o);
  }
  // Becomes a view of o, a value something else holds for as long as this
  // handle (and its view copies) live.
  void ViewValue(squirrel::HSQUIRRELVM v, const squirrel::HSQOBJECT& o) {
    Release();
    vm_ = v;
    obj_ = o;
    view_ = true;
  }
  virtual ~Object() { Release(); }

 protected:
  // A second view of what other views (or holds): see ViewOf.
  enum ViewOfTag { kViewOf };
  Object(ViewOfTag, const Object& other) : vm_(other.vm_), obj_(other.obj_), view_(true) {}

 public:

  squirrel::HSQOBJECT& GetObject() { return obj_; }
  squirrel::HSQOBJECT GetObject() const { return obj_; }

  squirrel::HSQUIRRELVM GetVM() const { return vm_; }
  squirrel::SQObjectType GetType() const { return obj_._type; }
  bool IsNull() const { return obj_._type == squirrel::OT_NULL; }

  // Drops the reference (when held) and becomes null.
  void Release() {
    if (release_ && vm_) squirrel::sq_release(vm_, &obj_);
    release_ = false;
    view_ = false;
    Clear(obj_);
  }

  // The slot `name` of this table, class or instance; null when missing.
  Object GetSlot(const squirrel::SQChar* name) const {
    if (!vm_) return Object();
    squirrel::SQInteger top = squirrel::sq_gettop(vm_);
    squirrel::sq_pushobject(vm_, obj_);
    squirrel::sq_pushstring(vm_, name, -1);
    Object result;
    if (SQ_SUCCEEDED(squirrel::sq_get(vm_, -2))) result = FromStack(vm_, -1);
    squirrel::sq_settop(vm_, top);
    return result;
  }

  // Sets slot `name` to value, creating it when missing.
  template <class T>
  void SetSlot(const squirrel::SQChar* name, const T& value, bool is_static = false) {
    if (!vm_) return;
    squirrel::SQInteger top = squirrel::sq_gettop(vm_);
    squirrel::sq_pushobject(vm_, obj_);
    squirrel::sq_pushstring(vm_, name, -1);
    Var<Plain<T>>::Push(vm_, value);
    squirrel::sq_newslot(vm_, -3, is_static ? SQTrue : SQFalse);
    squirrel::sq_settop(vm_, top);
  }
  void SetSlot(const squirrel::SQChar* name, const Object& value, bool is_static = false) {
    if (!vm_) return;
    squirrel::SQInteger top = squirrel::sq_gettop(vm_);
    squirrel::sq_pushobject(vm_, obj_);
    squirrel::sq_pushstring(vm_, name, -1);
    squirrel::sq_pushobject(vm_, value.GetObject());
    squirrel::sq_newslot(vm_, -3, is_static ? SQTrue : SQFalse);
    squirrel::sq_settop(vm_, top);
  }

 protected:
  squirrel::HSQUIRRELVM vm_ = nullptr;
  squirrel::HSQOBJECT obj_;
  bool release_ = false;
  // A view of a value something else holds (ViewStack): no reference to drop.
  bool view_ = false;

  // Becomes a second view of what other views (or holds), for a view type
  // whose copies stay views as long as the value they look at.
  void ViewOf(const Object& other) {
    if (this == &other) return;
    Release();
    vm_ = other.vm_;
    obj_ = other.obj_;
    view_ = true;
  }
};

class Table : public Object {
 public:
  Table() = default;
  // A new, empty table.
  explicit Table(squirrel::HSQUIRRELVM v) {
    squirrel::sq_newtable(v);
    *static_cast<Object*>(this) = FromStack(v, -1);
    squirrel::sq_pop(v, 1);
  }
  explicit Table(const Object& o) : Object(o) {}

  // Binds a free function R f(A...) as a native closure slot.
  template <class R, class... A>
  Table& Func(const squirrel::SQChar* name, R (*f)(A...)) {
    PushAndBind(name, [&](squirrel::HSQUIRRELVM v) { PushFunction(v, name, f); });
    return *this;
  }
  // Binds a raw native function.
  Table& SquirrelFunc(const squirrel::SQChar* name, squirrel::SQFUNCTION f) {
    PushAndBind(name, [&](squirrel::HSQUIRRELVM v) {
      squirrel::sq_newclosure(v, f, 0);
      squirrel::sq_setnativeclosurename(v, -1, name);
    });
    return *this;
  }
  // Binds a native dispatcher whose one free variable holds the bytes of
  // payload (a function address, say) followed by name; the dispatcher reads
  // them back with ReadBound.
  template <class P>
  Table& Native(const squirrel::SQChar* name, squirrel::SQFUNCTION dispatcher, const P& payload) {
    PushAndBind(name, [&](squirrel::HSQUIRRELVM v) { PushBound(v, name, payload, dispatcher); });
    return *this;
  }
  template <class T>
  Table& SetValue(const squirrel::SQChar* name, const T& value) {
    SetSlot(name, value);
    return *this;
  }
  Table& Bind(const squirrel::SQChar* name, const Object& value) {
    SetSlot(name, value);
    return *this;
  }

 protected:
  template <class PushFn>
  void PushAndBind(const squirrel::SQChar* name, PushFn push) {
    if (!vm_) return;
    squirrel::SQInteger top = squirrel::sq_gettop(vm_);
    squirrel::sq_pushobject(vm_, obj_);
    squirrel::sq_pushstring(vm_, name, -1);
    push(vm_);
    squirrel::sq_newslot(vm_, -3, SQFalse);
    squirrel::sq_settop(vm_, top);
  }
};

class RootTable : public Table {
 public:
  explicit RootTable(squirrel::HSQUIRRELVM v) {
    squirrel::sq_pushroottable(v);
    *static_cast<Object*>(this) = FromStack(v, -1);
    squirrel::sq_pop(v, 1);
  }
};

class Enumeration : public Object {
 public:
  explicit Enumeration(squirrel::HSQUIRRELVM v) {
    squirrel::sq_newtable(v);
    *static_cast<Object*>(this) = FromStack(v, -1);
    squirrel::sq_pop(v, 1);
  }
  Enumeration& Const(const squirrel::SQChar* name, squirrel::SQInteger value) {
    SetSlot(name, value);
    return *this;
  }
};

class ConstTable : public Table {
 public:
  explicit ConstTable(squirrel::HSQUIRRELVM v) {
    squirrel::sq_pushconsttable(v);
    *static_cast<Object*>(this) = FromStack(v, -1);
    squirrel::sq_pop(v, 1);
  }
  // Scripts compiled afterwards see these as constants.
  ConstTable& Const(const squirrel::SQChar* name, squirrel::SQInteger value) {
    SetSlot(name, value);
    return *this;
  }
  ConstTable& Const(const squirrel::SQChar* name, squirrel::SQFloat value) {
    SetSlot(name, value);
    return *this;
  }
  ConstTable& Const(const squirrel::SQChar* name, const squirrel::SQChar* value) {
    SetSlot(name, value);
    return *this;
  }
  ConstTable& Enum(const squirrel::SQChar* name, const Enumeration& e) {
    SetSlot(name, static_cast<const Object&>(e));
    return *this;
  }
};

// Object handles pass through bound functions unchanged (tables, closures...).
template <>
struct Var<Object> {
  static bool Get(squirrel::HSQUIRRELVM v, squirrel::SQInteger idx, Object* out, std::string*) {
    *out = Object::FromStack(v, idx);
    return true;
  }
  static void Push(squirrel::HSQUIRRELVM v, const Object& value) {
    if (value.GetVM()) squirrel::sq_pushobject(v, value.GetObject());
    else squirrel::sq_pushnull(v);
  }
};

// A script function called from C++ with `env` as its `this`.
//   Sqrat::Function f(root, root.GetSlot("OnFrame"));
//   int r; if (f.Evaluate(&r, 1, 2.5f)) ...
// Errors go to the VM's error handler and make the call return false.
class Function {
 public:
  Function(const Object& env, const Object& closure) : env_(env), fn_(closure) {}

  bool IsNull() const {
    return fn_.IsNull() || (fn_.GetType() != squirrel::OT_CLOSURE && fn_.GetType() != squirrel::OT_NATIVECLOSURE);
  }

  template <class... A>
  bool Execute(const A&... args) {
    return Call(false, args...);
  }

  template <class R, class... A>
  bool Evaluate(R* out, const A&... args) {
    squirrel::HSQUIRRELVM v = fn_.GetVM();
    if (!v) return false;
    squirrel::SQInteger top = squirrel::sq_gettop(v);
    bool ok = Call(true, args...);
    if (ok) {
      std::string err;
      ok = Var<Plain<R>>::Get(v, -1, out, &err);
    }
    squirrel::sq_settop(v, top);
    return ok;
  }

 private:
  // Leaves the result on the stack when retval is set (the caller restores the top).
  template <class... A>
  bool Call(bool retval, const A&... args) {
    squirrel::HSQUIRRELVM v = fn_.GetVM();
    if (!v || IsNull()) return false;
    squirrel::SQInteger top = squirrel::sq_gettop(v);
    squirrel::sq_pushobject(v, fn_.GetObject());
    squirrel::sq_pushobject(v, env_.GetObject());
    (Var<Plain<A>>::Push(v, args), ...);
    bool ok = SQ_SUCCEEDED(squirrel::sq_call(v, static_cast<squirrel::SQInteger>(sizeof...(A) + 1), retval ? SQTrue : SQFalse, SQTrue));
    if (!ok || !retval) squirrel::sq_settop(v, top);
    return ok;
  }

  Object env_;
  Object fn_;
};

}  // namespace Sqrat

#endif  // SQUIRREL_BIND_OBJECT_H
