// Values and heap objects of the VM (private to src/squirrel).
//
// A value is the public SQObject (type word + 8-byte payload). Heap objects
// are reference counted; containers are also linked into a chain so that
// collectgarbage() can find and break reference cycles.
#ifndef SQUIRREL_SQOBJECT_H
#define SQUIRREL_SQOBJECT_H

#include <new>
#include <string>
#include <vector>

#include "squirrel/squirrel.h"

namespace squirrel {

struct SQSharedState;
struct SQObjectPtr;

// Memory for heap objects that die about as fast as they are made (the `{}`
// a script passes to a bound function, the record instance it gets back, a
// closure made in a loop). Freed blocks wait on this thread's short lists,
// one per size class of 16 bytes, for the next object of that class; sizes
// past the largest class, and blocks past a list's limit, go straight to the
// heap. Only memory is reused: every object is constructed afresh, so
// nothing a script can see (serials, order, memory accounting) changes.
void* sq_block_alloc(size_t bytes);
void sq_block_free(void* p, size_t bytes);

struct SQRefCounted {
  uint32_t _uiRef = 0;
  // Creation order within the VM (0: not counted): objects without a
  // defined order compare by it, so the order is the same on every run.
  uint32_t _serial = 0;
  SQWeakRef* _weakref = nullptr;
  virtual ~SQRefCounted();
  // Drops every reference this object holds (cycle breaking / shutdown).
  virtual void Finalize() {}
  SQWeakRef* GetWeakRef(SQObjectType type);
};

struct SQCollectable : SQRefCounted {
  SQCollectable* _next = nullptr;
  SQCollectable* _prev = nullptr;
  SQSharedState* _ss = nullptr;
  bool _marked = false;
  uint32_t _gcrefs = 0;
  virtual void Mark(std::vector<SQCollectable*>& work) = 0;
  size_t _accounted = 0;  // bytes counted against the memory limit
  void Link(SQSharedState* ss);
  void Unlink();
  void Account(size_t bytes);
};

// Reference counting sits on every copy of a value: it is forced inline
// (the destruction itself stays a call), or GCC at -O2 gives up inlining it
// into the interpreter loop, which is far past its growth limits, and every
// stack slot written pays a call.
[[gnu::always_inline]] inline void sq_incref(const SQObject& o) {
  if (ISREFCOUNTED(o._type)) o._unVal.pRefCounted->_uiRef++;
}
void sq_destroy_object(SQRefCounted* r);
[[gnu::always_inline]] inline void sq_decref(const SQObject& o) {
  if (ISREFCOUNTED(o._type)) {
    SQRefCounted* r = o._unVal.pRefCounted;
    if (--r->_uiRef == 0) sq_destroy_object(r);
  }
}

// A value that owns a reference.
struct SQObjectPtr : SQObject {
  SQObjectPtr() {
    _type = OT_NULL;
    _unVal.raw = 0;
  }
  [[gnu::always_inline]] SQObjectPtr(const SQObjectPtr& o) : SQObject(o) { sq_incref(*this); }
  SQObjectPtr(SQObjectPtr&& o) noexcept : SQObject(o) {
    o._type = OT_NULL;
    o._unVal.raw = 0;
  }
  [[gnu::always_inline]] SQObjectPtr(const SQObject& o) : SQObject(o) { sq_incref(*this); }
  // Scalars are written as one 64-bit payload (upper half zero) so that a
  // following whole-payload copy does not stall on a partial store.
  explicit SQObjectPtr(SQInteger n) {
    _type = OT_INTEGER;
    _unVal.raw = (uint64_t)(uint32_t)n;
  }
  explicit SQObjectPtr(SQFloat f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    _type = OT_FLOAT;
    _unVal.raw = bits;
  }
  explicit SQObjectPtr(bool b) {
    _type = OT_BOOL;
    _unVal.raw = b ? 1u : 0u;
  }
  SQObjectPtr(SQObjectType t, SQRefCounted* p) {
    _type = t;
    _unVal.raw = 0;
    _unVal.pRefCounted = p;
    sq_incref(*this);
  }
  [[gnu::always_inline]] ~SQObjectPtr() { sq_decref(*this); }
  // Assignments are forced inline: the interpreter loop is too large for the
  // compiler's own inlining budget, and they sit on every hot path.
  [[gnu::always_inline]] SQObjectPtr& operator=(const SQObjectPtr& o) {
    SQObject old = *this;
    _type = o._type;
    _unVal = o._unVal;
    sq_incref(*this);
    sq_decref(old);
    return *this;
  }
  [[gnu::always_inline]] SQObjectPtr& operator=(SQObjectPtr&& o) noexcept {
    if (this != &o) {
      SQObject old = *this;
      _type = o._type;
      _unVal = o._unVal;
      o._type = OT_NULL;
      o._unVal.raw = 0;
      sq_decref(old);
    }
    return *this;
  }
  [[gnu::always_inline]] SQObjectPtr& operator=(const SQObject& o) {
    SQObject old = *this;
    _type = o._type;
    _unVal = o._unVal;
    sq_incref(*this);
    sq_decref(old);
    return *this;
  }
  [[gnu::always_inline]] void Null() {
    SQObject old = *this;
    _type = OT_NULL;
    _unVal.raw = 0;
    sq_decref(old);
  }
};

// A fixed number of values kept right behind the object that owns them
// (a closure's free variables, an instance's fields), so that the object and
// its values are one allocation. The count is set at creation and never
// changes; clear() releases the values but keeps their (now null) slots.
class SQInlineValues {
 public:
  SQInlineValues() = default;
  // Takes the 'n' slots at 'p' (raw memory behind the owner) and nulls them.
  void Init(SQObjectPtr* p, size_t n) {
    _p = p;
    _n = n;
    for (size_t i = 0; i < n; i++) new (&p[i]) SQObjectPtr();
  }
  // Takes the 'n' slots at 'p' (raw memory) and makes slot i a copy of
  // value(i): one write per slot instead of a null and then an assignment.
  template <class F>
  void InitWith(SQObjectPtr* p, size_t n, F&& value) {
    _p = p;
    _n = n;
    for (size_t i = 0; i < n; i++) new (&p[i]) SQObjectPtr(value(i));
  }
  SQInlineValues(const SQInlineValues&) = delete;
  SQInlineValues& operator=(const SQInlineValues&) = delete;
  ~SQInlineValues() {
    for (size_t i = _n; i-- > 0;) _p[i].~SQObjectPtr();
  }
  SQObjectPtr* begin() const { return _p; }
  SQObjectPtr* end() const { return _p + _n; }
  size_t size() const { return _n; }
  bool empty() const { return _n == 0; }
  SQObjectPtr& operator[](size_t i) const { return _p[i]; }
  SQObjectPtr& back() const { return _p[_n - 1]; }
  void clear() {
    for (size_t i = 0; i < _n; i++) _p[i].Null();
  }
  // As clear() (the same order), and the list is left empty: for an owner
  // about to go, whose destruction then has no slots to walk again.
  void release() {
    clear();
    _n = 0;
  }
  // Copies the values of another list of the same length.
  void CopyFrom(const SQInlineValues& o) {
    for (size_t i = 0; i < _n && i < o._n; i++) _p[i] = o._p[i];
  }

 private:
  SQObjectPtr* _p = nullptr;
  size_t _n = 0;
};

inline SQObjectType sqtype(const SQObject& o) { return o._type; }
#define _integer(o) ((o)._unVal.nInteger)
#define _float(o) ((o)._unVal.fFloat)
#define _string(o) ((o)._unVal.pString)
#define _table(o) ((o)._unVal.pTable)
#define _array(o) ((o)._unVal.pArray)
#define _closure(o) ((o)._unVal.pClosure)
#define _nativeclosure(o) ((o)._unVal.pNativeClosure)
#define _generator(o) ((o)._unVal.pGenerator)
#define _userdata(o) ((o)._unVal.pUserData)
#define _userpointer(o) ((o)._unVal.pUserPointer)
#define _funcproto(o) ((o)._unVal.pFunctionProto)
#define _class(o) ((o)._unVal.pClass)
#define _instance(o) ((o)._unVal.pInstance)
#define _weakref(o) ((o)._unVal.pWeakRef)
#define _thread(o) ((o)._unVal.pThread)
#define _refcounted(o) ((o)._unVal.pRefCounted)
#define _tofloat(o) (sqtype(o) == OT_INTEGER ? (SQFloat)_integer(o) : _float(o))
#define _tointeger(o) (sqtype(o) == OT_FLOAT ? sq_float_to_int(_float(o)) : _integer(o))

// Float to integer as C does it, but defined for every input (NaN and
// out-of-range values give the smallest integer instead of undefined behaviour).
inline SQInteger sq_float_to_int(SQFloat f) {
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
  return (SQInteger)f;
}

inline SQObjectPtr sq_make(SQObjectType t, SQRefCounted* p) { return SQObjectPtr(t, p); }

struct SQString : SQRefCounted {
  SQSharedState* _ss = nullptr;
  SQString* _nextintern = nullptr;
  SQInteger _len = 0;
  SQHash _hash = 0;
  char* _val = nullptr;  // zero terminated, _len bytes, right behind the object
  ~SQString() override;
  static void operator delete(void* p) { ::operator delete(p); }
  static SQString* Create(SQSharedState* ss, const char* s, SQInteger len = -1);
  const char* c_str() const { return _val; }
};

inline bool sq_raw_equal(const SQObject& a, const SQObject& b) {
  if (a._type != b._type) return false;
  switch (a._type) {
    case OT_INTEGER:
    case OT_BOOL:
      return a._unVal.nInteger == b._unVal.nInteger;
    case OT_FLOAT: {
      uint32_t x, y;
      memcpy(&x, &a._unVal.fFloat, 4);
      memcpy(&y, &b._unVal.fFloat, 4);
      return x == y;
    }
    case OT_NULL:
      return true;
    default:
      return a._unVal.pRefCounted == b._unVal.pRefCounted;
  }
}

SQHash sq_hash_key_slow(const SQObject& key);
inline SQHash sq_hash_key(const SQObject& key) {
  if (key._type == OT_STRING) return key._unVal.pString->_hash;
  return sq_hash_key_slow(key);
}

struct SQWeakRef : SQRefCounted {
  SQObject _obj;  // no reference held
  ~SQWeakRef() override;
};

struct SQTable;

struct SQDelegable : SQCollectable {
  SQTable* _delegate = nullptr;
  // A host remembers what it found in this table (sq_watchtable): every
  // change of its slots or its delegate moves the shared watch stamp.
  bool _watched = false;
  // The interpreter keeps where a name was found in this table, or that it
  // was not (SQKeyCache): every change of its keys or its delegate, and its
  // end, moves the shared key stamp.
  bool _keyed = false;
  bool SetDelegate(SQTable* mt);
  inline void Touched();
  inline void KeysChanged();
};

struct SQTable : SQDelegable {
  struct Node {
    SQObjectPtr key;
    SQObjectPtr val;
    int32_t next = -1;  // chain in the bucket
    bool used = false;
  };
  std::vector<Node> _nodes;
  std::vector<int32_t> _buckets;
  int32_t _count = 0;
  int32_t _firstfree = 0;  // scan hint
  static SQTable* Create(SQSharedState* ss, SQInteger ninitial);
  static SQTable* CreateEmpty(SQSharedState* ss);
  ~SQTable() override;
  // A table that dies as it was made (no slot ever, nothing kept about it)
  // may wait as its state's spare, for the next empty table: scripts pass a
  // fresh `{}` to an engine function per object and frame.
  static void operator delete(SQTable* p, std::destroying_delete_t) {
    if (p->KeepAsSpare()) return;
    p->~SQTable();
    sq_block_free(p, sizeof(SQTable));
  }
  bool KeepAsSpare();
  void Finalize() override;
  void Mark(std::vector<SQCollectable*>& work) override;
  bool Get(const SQObject& key, SQObjectPtr& val) const;
  SQObjectPtr* Find(const SQObject& key);
  SQObjectPtr* FindForWrite(const SQObject& key);
  bool Set(const SQObject& key, const SQObject& val);  // only existing
  void NewSlot(const SQObject& key, const SQObject& val);
  bool Remove(const SQObject& key);
  SQInteger CountUsed() const { return _count; }
  // Iteration: refpos is the opaque iterator (-1/null start); returns the
  // next position or -1 at the end.
  SQInteger Next(SQInteger refpos, SQObjectPtr& outkey, SQObjectPtr& outval) const;
  SQTable* Clone();
  void Clear();

 private:
  void Rehash(size_t nbuckets);
  int32_t FindNode(const SQObject& key, SQHash h) const;
};

inline int32_t SQTable::FindNode(const SQObject& key, SQHash h) const {
  if (_buckets.empty()) return -1;
  int32_t i = _buckets[h & (_buckets.size() - 1)];
  if (key._type == OT_STRING) {
    // interned strings: the same text is the same object
    while (i >= 0) {
      const Node& n = _nodes[(size_t)i];
      if (n.key._unVal.pString == key._unVal.pString && n.key._type == OT_STRING) return i;
      i = n.next;
    }
    return -1;
  }
  while (i >= 0) {
    const Node& n = _nodes[(size_t)i];
    if (sq_raw_equal(n.key, key)) return i;
    i = n.next;
  }
  return -1;
}

// A slot about to be written in place: the same as Find, and a watched
// table's change is counted first.
inline SQObjectPtr* SQTable::FindForWrite(const SQObject& key) {
  SQObjectPtr* p = Find(key);
  if (p) Touched();
  return p;
}

inline SQObjectPtr* SQTable::Find(const SQObject& key) {
  if (key._type == OT_NULL) return nullptr;
  int32_t i = FindNode(key, sq_hash_key(key));
  return i < 0 ? nullptr : &_nodes[(size_t)i].val;
}

struct SQArray : SQCollectable {
  std::vector<SQObjectPtr> _values;
  static SQArray* Create(SQSharedState* ss, SQInteger n);
  ~SQArray() override;
  static void* operator new(size_t n) { return sq_block_alloc(n); }
  static void operator delete(void* p, size_t n) { sq_block_free(p, n); }
  void Finalize() override { _values.clear(); }
  void Mark(std::vector<SQCollectable*>& work) override;
  SQInteger Size() const { return (SQInteger)_values.size(); }
  void Grew() { Account(64 + _values.capacity() * sizeof(SQObjectPtr)); }
};

struct SQUserData : SQDelegable {
  SQInteger _size = 0;
  SQRELEASEHOOK _hook = nullptr;
  SQUserPointer _typetag = nullptr;
  unsigned char* _data = nullptr;
  static SQUserData* Create(SQSharedState* ss, SQInteger size);
  ~SQUserData() override;
  void Finalize() override;
  void Mark(std::vector<SQCollectable*>& work) override;
};

struct SQInstruction {
  uint8_t op;
  uint8_t b;
  uint16_t c;
  int32_t arg;
};

struct SQLocalVarInfo {
  SQObjectPtr _name;
  int32_t _pos;
  int32_t _start_op;
  int32_t _end_op;
};

struct SQLineInfo {
  int32_t _line;
  int32_t _op;
};

// Where a name read on a table (a literal key, at a read that may fall back
// to the root table) was last found: the slot, in the table itself or in the
// root table. Valid while no keyed table changed its keys (the shared key
// stamp), for the same table under the same root table. Values written
// into the slot are seen through the pointer; a new or removed key, a new
// delegate or a table's end moves the stamp, so no slot kept here is
// stale or moved when it is read.
//
// A bound record's field read in place on an instance (sq_read_record_field)
// is kept the same way: the instance's class (locked, so its members and
// metamethods stay), the slot of the getter table its _get reads and the
// getter that slot held. A getter table is keyed; the calls that change a
// native closure's field read, parameter checks or free variables and a
// class's type tag move the stamp, and so does a class's end.
enum SQKeyKind : uint8_t {
  SQKEY_NONE = 0,
  SQKEY_OWN,    // the table's own slot
  SQKEY_ROOT,   // the root table's slot
  SQKEY_FIELD,  // a record field through the getter in 'slot'
};
struct SQKeyCache {
  const void* self = nullptr;  // the table read, or the instance's class
  const void* aux = nullptr;   // the root table, or the getter
  uint64_t stamp = 0;
  SQObjectPtr* slot = nullptr;
  SQKeyKind kind = SQKEY_NONE;
};

struct SQFunctionProto : SQRefCounted {
  SQObjectPtr _name;
  SQObjectPtr _sourcename;
  std::vector<SQObjectPtr> _literals;
  std::vector<SQObjectPtr> _functions;  // nested protos
  std::vector<SQObjectPtr> _parameters;  // names, "this" first
  std::vector<SQObjectPtr> _outervalues;  // free variable names
  std::vector<SQLocalVarInfo> _localvarinfos;
  std::vector<SQLineInfo> _lineinfos;
  std::vector<SQInstruction> _instructions;
  // One per literal, made on the first cached read (see SQKeyCache).
  std::vector<SQKeyCache> _keycache;
  int32_t _ndefaultparams = 0;
  int32_t _stacksize = 0;
  bool _varparams = false;
  bool _bgenerator = false;
  SQInteger GetLine(const SQInstruction* curr) const;
  const char* GetLocal(SQInteger nseq, SQInteger stackbase, int32_t pc, SQInteger& pos) const;
};

struct SQClosure : SQCollectable {
  SQObjectPtr _function;  // proto
  SQObjectPtr _env;       // weak reference or null
  // as many as the proto has free variables and default parameters
  SQInlineValues _outervalues;
  SQInlineValues _defaultparams;
  uint32_t _blockbytes = 0;  // the object with its values, as allocated
  static SQClosure* Create(SQSharedState* ss, SQFunctionProto* f);
  ~SQClosure() override;
  // The block's size is read before the object goes.
  static void operator delete(SQClosure* p, std::destroying_delete_t) {
    const size_t bytes = p->_blockbytes;
    p->~SQClosure();
    sq_block_free(p, bytes);
  }
  void Finalize() override;
  void Mark(std::vector<SQCollectable*>& work) override;
  SQFunctionProto* Proto() const { return _funcproto(_function); }
};

struct SQNativeClosure : SQCollectable {
  SQFUNCTION _function = nullptr;
  SQObjectPtr _name;
  SQObjectPtr _env;
  std::vector<SQObjectPtr> _outervalues;
  std::vector<SQInteger> _typecheck;
  SQInteger _nparamscheck = 0;
  // sq_setfieldread and sq_setgettertable.
  SQFIELDREAD _fieldread = nullptr;
  SQUserPointer _fieldtag = nullptr;
  bool _gettertable = false;
  static SQNativeClosure* Create(SQSharedState* ss, SQFUNCTION f);
  ~SQNativeClosure() override;
  void Finalize() override;
  void Mark(std::vector<SQCollectable*>& work) override;
};

struct SQExceptionTrap {
  int32_t _stacksize;  // stack top (relative to frame base) when set
  int32_t _ip;         // catch target
  int32_t _extarget;   // stack slot receiving the exception (relative)
};

// The values of a suspended generator's frame. Every resume moves them all
// onto the VM stack and every yield moves them back, so they travel as raw
// bytes: each value keeps its one reference on the way, and a slot costs a
// copy instead of a move-assignment with its release check.
class SQSavedSlots {
 public:
  SQSavedSlots() = default;
  SQSavedSlots(const SQSavedSlots&) = delete;
  SQSavedSlots& operator=(const SQSavedSlots&) = delete;
  ~SQSavedSlots() {
    clear();
    ::operator delete(_p);
  }
  size_t size() const { return _n; }
  const SQObject* begin() const { return _p; }
  const SQObject* end() const { return _p + _n; }
  // Appends 'o', taking a reference.
  void push_back(const SQObject& o) {
    Reserve(_n + 1);
    _p[_n++] = o;
    sq_incref(o);
  }
  // Takes the 'n' values at 'src' with their references, after releasing
  // what this held; the source slots are left null.
  void TakeFrom(SQObjectPtr* src, size_t n) {
    clear();
    Reserve(n);
    for (size_t i = 0; i < n; i++) {
      _p[i] = src[i];
      src[i]._type = OT_NULL;
      src[i]._unVal.raw = 0;
    }
    _n = n;
  }
  // Moves every value into the slots from 'dst' on, releasing what they
  // held (nothing, as a rule: slots above the stack top are null), and is
  // left empty.
  void MoveTo(SQObjectPtr* dst) {
    for (size_t i = 0; i < _n; i++) {
      const SQObject old = dst[i];
      memcpy(static_cast<void*>(&dst[i]), static_cast<const void*>(&_p[i]), sizeof(SQObject));
      sq_decref(old);
    }
    _n = 0;
  }
  // Releases the values (the last first).
  void clear() {
    while (_n > 0) {
      const SQObject o = _p[--_n];
      sq_decref(o);
    }
  }

 private:
  void Reserve(size_t n) {
    if (n <= _cap) return;
    size_t cap = _cap * 2 > n ? _cap * 2 : (n < 8 ? 8 : n);
    SQObject* p = static_cast<SQObject*>(::operator new(cap * sizeof(SQObject)));
    if (_n) memcpy(static_cast<void*>(p), static_cast<const void*>(_p), _n * sizeof(SQObject));
    ::operator delete(_p);
    _p = p;
    _cap = cap;
  }
  SQObject* _p = nullptr;
  size_t _n = 0;
  size_t _cap = 0;
};

struct SQGenerator : SQCollectable {
  enum State { eRunning, eSuspended, eDead };
  SQObjectPtr _closure;
  SQSavedSlots _stack;
  std::vector<SQObjectPtr> _vargs;
  std::vector<SQExceptionTrap> _etraps;
  int32_t _ip = 0;
  State _state = eSuspended;
  static SQGenerator* Create(SQSharedState* ss, SQClosure* c);
  ~SQGenerator() override;
  void Finalize() override;
  void Mark(std::vector<SQCollectable*>& work) override;
};

struct SQClassMember {
  SQObjectPtr val;
  SQObjectPtr attrs;
};

enum SQMetaMethod {
  MT_ADD,
  MT_SUB,
  MT_MUL,
  MT_DIV,
  MT_UNM,
  MT_MODULO,
  MT_SET,
  MT_GET,
  MT_TYPEOF,
  MT_NEXTI,
  MT_CMP,
  MT_CALL,
  MT_CLONED,
  MT_NEWSLOT,
  MT_DELSLOT,
  MT_TOSTRING,
  MT_NEWMEMBER,
  MT_INHERITED,
  MT_LAST
};

// Member index encoding in SQClass::_members: fields and methods.
#define MEMBER_TYPE_METHOD 0x01000000
#define MEMBER_TYPE_FIELD 0x02000000
#define _ismethod(o) (_integer(o) & MEMBER_TYPE_METHOD)
#define _isfield(o) (_integer(o) & MEMBER_TYPE_FIELD)
#define _member_idx(o) (_integer(o) & 0x00FFFFFF)

struct SQInstance;

struct SQClass : SQCollectable {
  SQClass* _base = nullptr;
  SQTable* _members = nullptr;
  std::vector<SQClassMember> _defaultvalues;
  std::vector<SQClassMember> _methods;
  SQObjectPtr _metamethods[MT_LAST];
  SQObjectPtr _attributes;
  SQUserPointer _typetag = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  SQInteger _udsize = 0;
  bool _locked = false;
  // An instance of this class that died as it was made (no fields, no hook,
  // nothing kept about it), its block kept for the next one: engine
  // functions hand out a record instance per object and frame, and it dies
  // at once. It holds no reference to the class.
  SQInstance* _spare = nullptr;
  void FreeSpare();
  // The last member slots looked up by name through instances, indexed by
  // the name's (interned) address: a member access repeated in a loop skips
  // the hash lookup. A miss is kept too (index -1): a global named inside a
  // method is looked up on 'this' first, every time. Any new member clears
  // it all.
  struct MemberCacheEntry {
    SQObjectPtr key;  // holds the name, so its address is never reused meanwhile
    SQInteger idx = 0;
  };
  static constexpr size_t kMemberCacheSize = 32;
  MemberCacheEntry _membercache[kMemberCacheSize];
  // By the name's hash: names allocated side by side differ in few address
  // bits, and a class's few names then took each other's places.
  static size_t MemberCacheSlot(const SQObject& key) {
    return (size_t)key._unVal.pString->_hash & (kMemberCacheSize - 1);
  }
  void ClearMemberCache() {
    for (auto& e : _membercache) e.key.Null();
  }
  // The member index of 'key' (see _isfield, _member_idx); false if none.
  bool MemberIdx(const SQObject& key, SQInteger& idx);
  static SQClass* Create(SQSharedState* ss, SQClass* base);
  ~SQClass() override;
  void Finalize() override;
  void Mark(std::vector<SQCollectable*>& work) override;
  bool NewSlot(SQSharedState* ss, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic);
  bool Get(const SQObjectPtr& key, SQObjectPtr& val);
  bool GetConstructor(SQObjectPtr& ctor);
  bool SetAttributes(const SQObjectPtr& key, const SQObjectPtr& val);
  bool GetAttributes(const SQObjectPtr& key, SQObjectPtr& outval);
  SQInstance* CreateInstance();
  SQInteger Next(SQInteger refpos, SQObjectPtr& outkey, SQObjectPtr& outval);
};

struct SQInstance : SQDelegable {
  SQClass* _class = nullptr;
  SQUserPointer _userpointer = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  SQInteger _udsize = 0;
  SQInlineValues _values;  // the fields, as many as the class has
  unsigned char* _udata = nullptr;
  // inlinebytes > 0: the user pointer is that many zeroed bytes allocated
  // with the instance (for a class without a user data size), or a copy of
  // the bytes at init when given.
  uint32_t _blockbytes = 0;  // the object with its fields and inline data
  static SQInstance* Create(SQSharedState* ss, SQClass* c, size_t inlinebytes = 0, const void* init = nullptr);
  // Create without the class's spare.
  [[gnu::noinline]] static SQInstance* CreateNew(SQSharedState* ss, SQClass* c, size_t inlinebytes,
                                                 const void* init);
  ~SQInstance() override;
  static void operator delete(SQInstance* p, std::destroying_delete_t) {
    if (p->KeepAsSpare()) return;
    const size_t bytes = p->_blockbytes;
    p->~SQInstance();
    sq_block_free(p, bytes);
  }
  bool KeepAsSpare();
  void Finalize() override;
  void Mark(std::vector<SQCollectable*>& work) override;
  bool Get(const SQObjectPtr& key, SQObjectPtr& val) {
    SQObjectPtr* p = Member(key);
    if (!p) return false;
    val = *p;
    return true;
  }
  bool Set(const SQObjectPtr& key, const SQObjectPtr& val) {
    SQObjectPtr* p = Field(key);
    if (!p) return false;
    *p = val;
    return true;
  }
  // The slot of member 'key': this instance's own field or its class's
  // method; null when the class has no such member.
  SQObjectPtr* Member(const SQObject& key);
  // The slot of field 'key' (methods are not assignable through instances).
  SQObjectPtr* Field(const SQObject& key);
  bool InstanceOf(SQClass* trg);
  bool GetMetaMethod(SQMetaMethod mm, SQObjectPtr& res);
  SQInstance* Clone(SQSharedState* ss);
};

inline bool SQClass::MemberIdx(const SQObject& key, SQInteger& idx) {
  if (key._type != OT_STRING) {
    SQObjectPtr* p = _members->Find(key);
    if (!p) return false;
    idx = _integer(*p);
    return true;
  }
  // entries hold a name or nothing (a zero payload), so the payload alone decides
  MemberCacheEntry& e = _membercache[MemberCacheSlot(key)];
  if (e.key._unVal.raw == key._unVal.raw) {
    idx = e.idx;
    return idx >= 0;
  }
  SQObjectPtr* p = _members->Find(key);
  e.key = key;
  if (!p) {
    e.idx = -1;
    return false;
  }
  e.idx = idx = _integer(*p);
  return true;
}

inline SQObjectPtr* SQInstance::Member(const SQObject& key) {
  if (!_class) return nullptr;
  SQInteger idx;
  if (!_class->MemberIdx(key, idx)) return nullptr;
  size_t i = (size_t)(idx & 0x00FFFFFF);
  return (idx & MEMBER_TYPE_FIELD) ? &_values[i] : &_class->_methods[i].val;
}

inline SQObjectPtr* SQInstance::Field(const SQObject& key) {
  if (!_class) return nullptr;
  SQInteger idx;
  if (!_class->MemberIdx(key, idx) || !(idx & MEMBER_TYPE_FIELD)) return nullptr;
  return &_values[(size_t)(idx & 0x00FFFFFF)];
}

// Marks one value's heap object for the collector.
void sq_mark_value(const SQObject& o, std::vector<SQCollectable*>& work);

// Hash and raw equality of table keys.
SQHash sq_hash_key_slow(const SQObject& key);


const char* sq_type_name(SQObjectType t);

}  // namespace squirrel

#endif  // SQUIRREL_SQOBJECT_H
