// Heap objects: strings (interned), tables, arrays, closures, classes,
// instances, user data, weak references, and the cycle collector.
#include "squirrel/sqobject.h"

#include <algorithm>
#include <new>

#include "squirrel/sqvm.h"

#if defined(__SANITIZE_ADDRESS__)
#define SQ_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SQ_BLOCKS_ASAN 1
#endif
#endif
#ifdef SQ_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
#define SQ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SQ_POISON(p, n) ((void)(p), (void)(n))
#define SQ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace squirrel {

SQRefCounted::~SQRefCounted() {
  if (_weakref) {
    _weakref->_obj._type = OT_NULL;
    _weakref->_obj._unVal.raw = 0;
  }
}

SQWeakRef* SQRefCounted::GetWeakRef(SQObjectType type) {
  if (!_weakref) {
    _weakref = new SQWeakRef();
    _weakref->_obj._type = type;
    _weakref->_obj._unVal.raw = 0;
    _weakref->_obj._unVal.pRefCounted = this;
  }
  return _weakref;
}

SQWeakRef::~SQWeakRef() {
  if (ISREFCOUNTED(_obj._type)) _obj._unVal.pRefCounted->_weakref = nullptr;
}

namespace {

// Set when this thread's list of pending frees is destroyed. A plain flag has
// no destructor, so it can still be read by what a thread or process frees
// after that (a static or thread-local holding script objects).
thread_local bool t_pending_gone = false;

struct PendingFrees {
  std::vector<SQRefCounted*> list;
  ~PendingFrees() { t_pending_gone = true; }
};

// Set while an object is being freed on this thread (the outermost call), and
// when an object waits in the list.
thread_local bool t_destroying = false;
thread_local bool t_queued = false;

PendingFrees& Pending() {
  static thread_local PendingFrees pending;
  return pending;
}

// An object that dies while another is being freed (or after this thread's
// list is gone).
[[gnu::noinline]] void DestroyNested(SQRefCounted* r) {
  if (t_pending_gone) {
    delete r;
    return;
  }
  try {
    Pending().list.push_back(r);
    t_queued = true;
  } catch (const std::bad_alloc&) {
    // no memory to queue it (the very case where a script filled memory
    // and its objects are now let go): free it here, nested one level
    delete r;
  }
}

[[gnu::noinline]] void DestroyQueued() {
  std::vector<SQRefCounted*>& list = Pending().list;
  while (!list.empty()) {
    SQRefCounted* x = list.back();
    list.pop_back();
    delete x;
  }
  t_queued = false;
}

}  // namespace

// Freeing an object releases what it holds, which can free more objects: a
// long chain would recurse once per link. Objects that die while another is
// being freed wait in a list that the outermost call works through. Once the
// list itself is gone (thread or process exit) they are freed at once. The
// common case, one object with nothing to queue, touches two flags only.
void sq_destroy_object(SQRefCounted* r) {
  if (t_destroying || t_pending_gone) {
    DestroyNested(r);
    return;
  }
  t_destroying = true;
  delete r;
  if (t_queued) DestroyQueued();
  t_destroying = false;
}


// ---------------------------------------------------------------- blocks

namespace {

constexpr size_t kBlockGrain = 16;
constexpr size_t kBlockClasses = 24;  // blocks of up to 384 bytes
// A script that makes and drops one object at a time needs one or two; a
// burst of frees past this goes back to the heap.
constexpr uint32_t kBlocksKept = 32;

// Set once this thread's lists are gone (see t_pending_gone).
thread_local bool t_blocks_gone = false;

// The kept blocks of each class, by address, in the thread's own storage
// rather than linked through the blocks: a kept block reads as freed memory
// to the address checker, and the leak checker does not read words there,
// so a list threaded through them hid every block past the first from it,
// which then took a script's freed tables for leaks.
struct BlockLists {
  void* kept[kBlockClasses][kBlocksKept] = {};
  uint32_t count[kBlockClasses] = {};
  ~BlockLists() {
    t_blocks_gone = true;
    for (size_t k = 0; k < kBlockClasses; k++)
      while (count[k] > 0) {
        void* b = kept[k][--count[k]];
        SQ_UNPOISON(b, (k + 1) * kBlockGrain);
        ::operator delete(b);
      }
  }
};

thread_local BlockLists t_blocks;

// The class of a block of 'bytes' (blocks of a class all have its largest
// size), or kBlockClasses past the last one.
inline size_t BlockClass(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kBlockGrain; }

}  // namespace

void* sq_block_alloc(size_t bytes) {
  const size_t k = BlockClass(bytes);
  if (k >= kBlockClasses) return ::operator new(bytes);
  if (!t_blocks_gone) {
    BlockLists& lists = t_blocks;
    if (lists.count[k] > 0) {
      void* b = lists.kept[k][--lists.count[k]];
      SQ_UNPOISON(b, (k + 1) * kBlockGrain);
      return b;
    }
  }
  return ::operator new((k + 1) * kBlockGrain);
}

void sq_block_free(void* p, size_t bytes) {
  const size_t k = BlockClass(bytes);
  if (k < kBlockClasses && !t_blocks_gone) {
    BlockLists& lists = t_blocks;
    if (lists.count[k] < kBlocksKept) {
      lists.kept[k][lists.count[k]++] = p;
      // a kept block reads as freed memory to the address checker
      SQ_POISON(p, (k + 1) * kBlockGrain);
      return;
    }
  }
  ::operator delete(p);
}


// ---------------------------------------------------------------- strings

// A string to intern given as two pieces (a concatenation needs no buffer
// of its own to be looked up).
struct StringPieces {
  const char* a;
  size_t alen;
  const char* b;
  size_t blen;
  bool Equals(const char* s) const {
    return memcmp(s, a, alen) == 0 && (blen == 0 || memcmp(s + alen, b, blen) == 0);
  }
};

// Every byte counts, eight at a time: strings that share a long prefix and
// differ near their end (keys built from one stem) must not all land in one
// bucket, where each new one would be compared in full against all the
// others. A concatenation copies its bytes anyway, so hashing them all costs
// no more than that copy.
static inline uint64_t hash_word(uint64_t h, uint64_t w) {
  h ^= w * 0x9E3779B97F4A7C15ull;
  h = (h << 31) | (h >> 33);
  return h * 0xBF58476D1CE4E5B9ull;
}

static inline uint64_t rotl64(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Words of 8 bytes (the last one zero-padded) into one running hash.
static uint64_t hash_words(uint64_t h, const unsigned char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    memcpy(&w, p + i, 8);
    h = hash_word(h, w);
  }
  if (i < n) {
    uint64_t w = 0;
    for (size_t k = 0; i + k < n; k++) w |= (uint64_t)p[i + k] << (8 * k);
    h = hash_word(h, w);
  }
  return h;
}

// Long strings go 32 bytes at a time through four independent lanes: one
// chain of multiplies was a cycle per byte, and a script that grows a string
// by concatenation hashes every byte of it at every step. The two pieces
// stream through as one text, so where they meet changes nothing.
struct LaneHasher {
  static constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull;
  static constexpr uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
  uint64_t v[4] = {kP1 + kP2, kP2, 0, 0ull - kP1};
  unsigned char buf[32];
  size_t nbuf = 0;
  static uint64_t Word(const unsigned char* p) {
    uint64_t w;
    memcpy(&w, p, 8);
    return w;
  }
  static uint64_t Round(uint64_t acc, uint64_t w) { return rotl64(acc + w * kP2, 31) * kP1; }
  void Feed(const char* text, size_t n) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // the lanes in locals, written out: at -O2 a loop over the array kept
    // them in memory and paid its own counter
    uint64_t a = v[0], b = v[1], c = v[2], d = v[3];
    if (nbuf) {
      const size_t take = n < 32 - nbuf ? n : 32 - nbuf;
      memcpy(buf + nbuf, p, take);
      nbuf += take;
      p += take;
      n -= take;
      if (nbuf < 32) return;
      a = Round(a, Word(buf));
      b = Round(b, Word(buf + 8));
      c = Round(c, Word(buf + 16));
      d = Round(d, Word(buf + 24));
      nbuf = 0;
    }
    for (; n >= 32; p += 32, n -= 32) {
      a = Round(a, Word(p));
      b = Round(b, Word(p + 8));
      c = Round(c, Word(p + 16));
      d = Round(d, Word(p + 24));
    }
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = d;
    memcpy(buf, p, n);
    nbuf = n;
  }
  uint64_t Finish(uint64_t seed) const {
    uint64_t h = rotl64(v[0], 1) + rotl64(v[1], 7) + rotl64(v[2], 12) + rotl64(v[3], 18);
    for (int k = 0; k < 4; k++) h = (h ^ (rotl64(v[k] * kP2, 31) * kP1)) * kP1 + 0x85EBCA77C2B2AE63ull;
    return hash_words(h ^ seed, buf, nbuf);
  }
};

static SQHash hash_bytes(const StringPieces& p) {
  const size_t len = p.alen + p.blen;
  const uint64_t seed = 0x84222325CBF29CE4ull ^ (uint64_t)len;
  uint64_t h;
  if (len > 32) {
    LaneHasher lanes;
    if (p.alen) lanes.Feed(p.a, p.alen);
    if (p.blen) lanes.Feed(p.b, p.blen);
    h = lanes.Finish(seed);
  } else if (p.blen == 0 && p.alen) {
    h = hash_words(seed, reinterpret_cast<const unsigned char*>(p.a), len);
  } else {
    unsigned char buf[32];
    if (p.alen) memcpy(buf, p.a, p.alen);
    if (p.blen) memcpy(buf + p.alen, p.b, p.blen);
    h = hash_words(seed, buf, len);
  }
  // spread the bits: tables index buckets with the low bits
  h ^= h >> 32;
  uint32_t r = (uint32_t)h;
  r ^= r >> 16;
  r *= 0x85ebca6bu;
  r ^= r >> 13;
  r *= 0xc2b2ae35u;
  r ^= r >> 16;
  return r;
}

SQString* SQSharedState::Intern(const char* s, SQInteger len) {
  if (len < 0) len = (SQInteger)strlen(s);
  return Intern(s, len, nullptr, 0);
}

SQString* SQSharedState::Intern(const char* a, SQInteger alen, const char* b, SQInteger blen) {
  const StringPieces pieces{a, (size_t)alen, b, (size_t)blen};
  const SQInteger len = alen + blen;
  SQHash h = hash_bytes(pieces);
  if (_strings.empty()) _strings.assign(256, nullptr);
  size_t bucket = h & (_strings.size() - 1);
  for (SQString* p = _strings[bucket]; p; p = p->_nextintern) {
    if (p->_hash == h && p->_len == len && pieces.Equals(p->_val)) return p;
  }
  // the characters live right behind the string object: one allocation
  void* mem = ::operator new(sizeof(SQString) + (size_t)len + 1);  // bad_alloc: the VM's "out of memory"
  SQString* ns = new (mem) SQString;
  ns->_ss = this;
  ns->_len = len;
  ns->_hash = h;
  ns->_val = reinterpret_cast<char*>(ns + 1);
  if (alen) memcpy(ns->_val, a, (size_t)alen);
  if (blen) memcpy(ns->_val + alen, b, (size_t)blen);
  ns->_val[len] = 0;
  _memused += (size_t)len + sizeof(SQString);
  ns->_nextintern = _strings[bucket];
  _strings[bucket] = ns;
  _numstrings++;
  if (_numstrings > _strings.size() * 2) {
    // with no memory for more buckets the chains just get longer
    std::vector<SQString*> nb;
    try {
      nb.assign(_strings.size() * 4, nullptr);
    } catch (const std::bad_alloc&) {
      return ns;
    }
    for (SQString* head : _strings) {
      while (head) {
        SQString* nx = head->_nextintern;
        size_t k = head->_hash & (nb.size() - 1);
        head->_nextintern = nb[k];
        nb[k] = head;
        head = nx;
      }
    }
    _strings.swap(nb);
  }
  return ns;
}

void SQSharedState::RemoveString(SQString* s) {
  if (_strings.empty()) return;
  size_t b = s->_hash & (_strings.size() - 1);
  SQString** pp = &_strings[b];
  while (*pp) {
    if (*pp == s) {
      *pp = s->_nextintern;
      _numstrings--;
      return;
    }
    pp = &(*pp)->_nextintern;
  }
}

SQObjectPtr SQSharedState::PushedStr(const char* s, SQInteger len) {
  if (len < 0) {
    if (const PushedStrMemo* m = PushedMemo(s)) return m->str;
  }
  const uint64_t at = (uint64_t)reinterpret_cast<uintptr_t>(s) * 0x9E3779B97F4A7C15ull;
  PushedStrMemo& memo = _pushedstrs[(size_t)(at >> 58) & (kPushedStrs - 1)];
  if (len >= 0 && memo.from == s) {
    const SQString* str = _string(memo.str);
    if (len == str->_len && memcmp(s, str->_val, (size_t)len) == 0) return memo.str;
  }
  if (len < 0) len = (SQInteger)strlen(s);
  SQObjectPtr str(OT_STRING, Intern(s, len));
  // (a string with a NUL inside is never kept: the check by characters
  // above stops at the first NUL)
  if (len <= kPushedStrMaxLen && !_closing && strlen(_string(str)->_val) == (size_t)len) {
    memo.from = s;
    memo.str = str;
    memo.word = 0;
    memo.mask = 0;
    memo.ddmiss = 0;
    if (len < (SQInteger)sizeof(memo.word)) {
      // the characters and their NUL, byte i in bits 8i..8i+7
      for (SQInteger i = 0; i <= len; i++) {
        memo.word |= (uint64_t)(unsigned char)_string(str)->_val[i] << (8 * i);
        memo.mask |= (uint64_t)0xff << (8 * i);
      }
    }
  }
  return str;
}

void SQSharedState::ClearMemos() {
  for (PushedStrMemo& m : _pushedstrs) {
    m.from = nullptr;
    m.str.Null();
  }
  for (IdxError& e : _idxerrors) {
    e.key.Null();
    e.msg.Null();
  }
}

SQObjectPtr SQSharedState::Str(const char* s, SQInteger len) {
  return SQObjectPtr(OT_STRING, Intern(s, len));
}

SQString* SQString::Create(SQSharedState* ss, const char* s, SQInteger len) { return ss->Intern(s, len); }

SQString::~SQString() {
  if (_ss) {
    _ss->RemoveString(this);
    size_t sz = (size_t)_len + sizeof(SQString);
    _ss->_memused = _ss->_memused > sz ? _ss->_memused - sz : 0;
  }
}

// ---------------------------------------------------------------- marking

void sq_mark_value(const SQObject& o, std::vector<SQCollectable*>& work) {
  switch (o._type) {
    case OT_TABLE:
    case OT_ARRAY:
    case OT_USERDATA:
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
    case OT_GENERATOR:
    case OT_THREAD:
    case OT_CLASS:
    case OT_INSTANCE: {
      SQCollectable* c = static_cast<SQCollectable*>(o._unVal.pRefCounted);
      if (!c->_marked) {
        c->_marked = true;
        work.push_back(c);
      }
      break;
    }
    case OT_WEAKREF:
      break;  // weak: does not keep the target alive
    case OT_FUNCPROTO: {
      SQFunctionProto* f = o._unVal.pFunctionProto;
      for (auto& x : f->_literals) sq_mark_value(x, work);
      for (auto& x : f->_functions) sq_mark_value(x, work);
      break;
    }
    default:
      break;
  }
}

static void mark_delegate(SQTable* d, std::vector<SQCollectable*>& work) {
  if (d && !d->_marked) {
    d->_marked = true;
    work.push_back(d);
  }
}

bool SQDelegable::SetDelegate(SQTable* mt) {
  for (SQTable* t = mt; t; t = t->_delegate)
    if (t == this) return false;
  if (mt != _delegate) {
    Touched();
    KeysChanged();
  }
  if (mt) mt->_uiRef++;
  SQTable* old = _delegate;
  _delegate = mt;
  if (old && --old->_uiRef == 0) sq_destroy_object(old);
  return true;
}

// ---------------------------------------------------------------- tables

SQHash sq_hash_key_slow(const SQObject& key) {
  switch (key._type) {
    case OT_STRING:
      return key._unVal.pString->_hash;
    case OT_INTEGER:
    case OT_BOOL:
      return (SQHash)key._unVal.nInteger * 2654435761u;
    case OT_FLOAT: {
      uint32_t b;
      memcpy(&b, &key._unVal.fFloat, 4);
      return b * 2654435761u;
    }
    default: {
      uintptr_t p = (uintptr_t)key._unVal.pRefCounted;
      return (SQHash)((p >> 3) ^ (p >> 32)) * 2654435761u;
    }
  }
}

SQTable* SQTable::Create(SQSharedState* ss, SQInteger ninitial) {
  SQTable* t = ss->_sparetable;
  if (t != nullptr && ninitial <= 0) {
    // as it was made: no slot, no delegate, no weak reference, no flag
    ss->_sparetable = nullptr;
    t->Link(ss);
    return t;
  }
  t = new (sq_block_alloc(sizeof(SQTable))) SQTable;
  t->Link(ss);
  // An empty table (every `{}` a script passes as an argument) takes no
  // storage until its first slot: most of them never get one.
  if (ninitial <= 0) return t;
  size_t nb = 4;
  while ((SQInteger)nb < ninitial) nb <<= 1;
  t->_buckets.assign(nb, -1);
  t->_nodes.reserve(nb);
  return t;
}

bool SQTable::KeepAsSpare() {
  // What the destructor would do is only to leave the chain: a table that
  // was keyed or watched moves a stamp when it ends, and one with storage
  // or a weak reference is let go in full.
  SQSharedState* ss = _ss;
  if (ss == nullptr || ss->_closing || ss->_sparetable != nullptr || _delegate || _weakref || _keyed || _watched ||
      _nodes.capacity() != 0 || _buckets.capacity() != 0)
    return false;
  Unlink();
  ss->_sparetable = this;
  return true;
}

SQTable::~SQTable() {
  // a new table may take this one's block: nothing kept about this one may
  // answer for it
  KeysChanged();
  Unlink();
  if (_delegate) SetDelegate(nullptr);
}

void SQTable::Finalize() {
  SetDelegate(nullptr);
  Clear();
}

void SQTable::Clear() {
  Touched();
  KeysChanged();
  std::vector<Node> old;
  old.swap(_nodes);
  _buckets.assign(4, -1);
  _count = 0;
  _firstfree = 0;
  old.clear();
}

void SQTable::Mark(std::vector<SQCollectable*>& work) {
  mark_delegate(_delegate, work);
  for (auto& n : _nodes) {
    if (!n.used) continue;
    sq_mark_value(n.key, work);
    sq_mark_value(n.val, work);
  }
}

bool SQTable::Get(const SQObject& key, SQObjectPtr& val) const {
  if (key._type == OT_NULL) return false;
  int32_t i = FindNode(key, sq_hash_key(key));
  if (i < 0) return false;
  val = _nodes[(size_t)i].val;
  return true;
}

bool SQTable::Set(const SQObject& key, const SQObject& val) {
  SQObjectPtr* p = FindForWrite(key);
  if (!p) return false;
  *p = val;
  return true;
}

void SQTable::Rehash(size_t nbuckets) {
  // Compact the nodes so iteration positions stay dense; only done on
  // growth (never on removal) so a foreach that deletes keeps its place.
  std::vector<Node> old;
  old.swap(_nodes);
  _nodes.reserve(nbuckets);
  _buckets.assign(nbuckets, -1);
  for (auto& n : old) {
    if (!n.used) continue;
    Node nn;
    nn.key = std::move(n.key);
    nn.val = std::move(n.val);
    nn.used = true;
    size_t b = sq_hash_key(nn.key) & (nbuckets - 1);
    nn.next = _buckets[b];
    _buckets[b] = (int32_t)_nodes.size();
    _nodes.push_back(std::move(nn));
  }
  _firstfree = (int32_t)_nodes.size();
}

void SQTable::NewSlot(const SQObject& key, const SQObject& val) {
  Touched();
  SQHash h = sq_hash_key(key);
  int32_t i = FindNode(key, h);
  if (i >= 0) {
    _nodes[(size_t)i].val = val;
    return;
  }
  KeysChanged();
  if (_buckets.empty()) {
    Rehash(4);
  } else if (_nodes.size() >= _buckets.size()) {
    if ((size_t)_count < _nodes.size() / 2 + 1 && _nodes.size() >= 8)
      Rehash(_buckets.size());
    else
      Rehash(_buckets.size() * 2);
  }
  Node n;
  n.key = key;
  n.val = val;
  n.used = true;
  size_t b = h & (_buckets.size() - 1);
  n.next = _buckets[b];
  _buckets[b] = (int32_t)_nodes.size();
  _nodes.push_back(std::move(n));
  _count++;
  Account(96 + _nodes.capacity() * sizeof(Node) + _buckets.capacity() * sizeof(int32_t));
}

bool SQTable::Remove(const SQObject& key) {
  if (key._type == OT_NULL || _buckets.empty()) return false;
  SQHash h = sq_hash_key(key);
  size_t b = h & (_buckets.size() - 1);
  int32_t* pp = &_buckets[b];
  while (*pp >= 0) {
    Node& n = _nodes[(size_t)*pp];
    if (sq_raw_equal(n.key, key)) {
      Touched();
      KeysChanged();
      *pp = n.next;
      n.next = -1;
      n.used = false;
      SQObjectPtr k = std::move(n.key), v = std::move(n.val);
      n.key.Null();
      n.val.Null();
      _count--;
      return true;
    }
    pp = &n.next;
  }
  return false;
}

SQInteger SQTable::Next(SQInteger refpos, SQObjectPtr& outkey, SQObjectPtr& outval) const {
  for (SQInteger i = refpos < 0 ? 0 : refpos; i < (SQInteger)_nodes.size(); i++) {
    const Node& n = _nodes[(size_t)i];
    if (n.used) {
      outkey = n.key;
      outval = n.val;
      return i + 1;
    }
  }
  return -1;
}

SQTable* SQTable::Clone() {
  SQTable* nt = Create(_ss, _count);
  for (auto& n : _nodes)
    if (n.used) nt->NewSlot(n.key, n.val);
  nt->SetDelegate(_delegate);
  return nt;
}

// ---------------------------------------------------------------- arrays, user data

SQArray* SQArray::Create(SQSharedState* ss, SQInteger n) {
  SQArray* a = new SQArray;
  a->Link(ss);
  a->_values.resize((size_t)n);
  a->Grew();
  return a;
}
SQArray::~SQArray() { Unlink(); }
void SQArray::Mark(std::vector<SQCollectable*>& work) {
  for (auto& x : _values) sq_mark_value(x, work);
}

SQUserData* SQUserData::Create(SQSharedState* ss, SQInteger size) {
  SQUserData* u = new SQUserData();
  u->Link(ss);
  u->_size = size;
  u->_data = (unsigned char*)calloc((size_t)(size > 0 ? size : 1), 1);
  if (!u->_data) {
    // out of memory: an empty block; sq_newuserdata reports the failure
    u->_size = 0;
    u->_data = (unsigned char*)calloc(1, 1);
  }
  u->Account(64 + (size_t)u->_size);
  return u;
}
SQUserData::~SQUserData() {
  Unlink();
  if (_hook) _hook(_data, _size);
  SetDelegate(nullptr);
  free(_data);
}
void SQUserData::Finalize() { SetDelegate(nullptr); }
void SQUserData::Mark(std::vector<SQCollectable*>& work) { mark_delegate(_delegate, work); }

// ---------------------------------------------------------------- functions

SQInteger SQFunctionProto::GetLine(const SQInstruction* curr) const {
  int32_t op = (int32_t)(curr - _instructions.data());
  SQInteger line = _lineinfos.empty() ? 0 : _lineinfos[0]._line;
  for (auto& li : _lineinfos) {
    if (li._op > op) break;
    line = li._line;
  }
  return line;
}

const char* SQFunctionProto::GetLocal(SQInteger nseq, SQInteger stackbase, int32_t pc, SQInteger& pos) const {
  // Most recently declared first.
  for (size_t i = _localvarinfos.size(); i-- > 0;) {
    const SQLocalVarInfo& lv = _localvarinfos[i];
    if (lv._start_op <= pc && lv._end_op >= pc) {
      if (nseq == 0) {
        pos = stackbase + lv._pos;
        return _string(lv._name)->c_str();
      }
      nseq--;
    }
  }
  return nullptr;
}

SQClosure* SQClosure::Create(SQSharedState* ss, SQFunctionProto* f) {
  const size_t nout = f->_outervalues.size(), ndef = (size_t)f->_ndefaultparams;
  const size_t bytes = sizeof(SQClosure) + (nout + ndef) * sizeof(SQObjectPtr);
  void* mem = sq_block_alloc(bytes);
  SQClosure* c = new (mem) SQClosure;
  c->_blockbytes = (uint32_t)bytes;
  SQObjectPtr* values = reinterpret_cast<SQObjectPtr*>(c + 1);
  c->_outervalues.Init(values, nout);
  c->_defaultparams.Init(values + nout, ndef);
  c->Link(ss);
  c->_function = SQObjectPtr(OT_FUNCPROTO, f);
  return c;
}
SQClosure::~SQClosure() { Unlink(); }
void SQClosure::Finalize() {
  _outervalues.clear();
  _defaultparams.clear();
  _env.Null();
}
void SQClosure::Mark(std::vector<SQCollectable*>& work) {
  sq_mark_value(_function, work);
  for (auto& x : _outervalues) sq_mark_value(x, work);
  for (auto& x : _defaultparams) sq_mark_value(x, work);
}

SQNativeClosure* SQNativeClosure::Create(SQSharedState* ss, SQFUNCTION f) {
  SQNativeClosure* c = new SQNativeClosure();
  c->Link(ss);
  c->_function = f;
  return c;
}
SQNativeClosure::~SQNativeClosure() { Unlink(); }
void SQNativeClosure::Finalize() {
  _outervalues.clear();
  _env.Null();
}
void SQNativeClosure::Mark(std::vector<SQCollectable*>& work) {
  for (auto& x : _outervalues) sq_mark_value(x, work);
}

SQGenerator* SQGenerator::Create(SQSharedState* ss, SQClosure* c) {
  SQGenerator* g = new SQGenerator();
  g->Link(ss);
  g->_closure = SQObjectPtr(OT_CLOSURE, c);
  return g;
}
SQGenerator::~SQGenerator() { Unlink(); }
void SQGenerator::Finalize() {
  _stack.clear();
  _vargs.clear();
  _closure.Null();
  _state = eDead;
}
void SQGenerator::Mark(std::vector<SQCollectable*>& work) {
  sq_mark_value(_closure, work);
  for (auto& x : _stack) sq_mark_value(x, work);
  for (auto& x : _vargs) sq_mark_value(x, work);
}

// ---------------------------------------------------------------- classes

SQClass* SQClass::Create(SQSharedState* ss, SQClass* base) {
  SQClass* c = new SQClass();
  c->Link(ss);
  c->_members = SQTable::Create(ss, 0);
  c->_members->_uiRef++;
  if (base) {
    c->_base = base;
    base->_uiRef++;
    c->_defaultvalues = base->_defaultvalues;
    c->_methods = base->_methods;
    for (int i = 0; i < MT_LAST; i++) c->_metamethods[i] = base->_metamethods[i];
    for (auto& n : base->_members->_nodes)
      if (n.used) c->_members->NewSlot(n.key, n.val);
    c->_typetag = nullptr;
    c->_udsize = base->_udsize;
    c->_hook = base->_hook;
  }
  return c;
}

SQClass::~SQClass() {
  // a new class may take this one's address: nothing kept about this one
  // may answer for it
  if (_ss) ++_ss->_keystamp;
  Unlink();
  Finalize();
  if (_members && --_members->_uiRef == 0) sq_destroy_object(_members);
  _members = nullptr;
}

void SQClass::Finalize() {
  FreeSpare();
  ClearMemberCache();
  if (_members) _members->Clear();
  _defaultvalues.clear();
  _methods.clear();
  for (auto& m : _metamethods) m.Null();
  _attributes.Null();
  if (_base) {
    SQClass* b = _base;
    _base = nullptr;
    if (--b->_uiRef == 0) sq_destroy_object(b);
  }
}

void SQClass::Mark(std::vector<SQCollectable*>& work) {
  if (_base && !_base->_marked) {
    _base->_marked = true;
    work.push_back(_base);
  }
  if (_members && !_members->_marked) {
    _members->_marked = true;
    work.push_back(_members);
  }
  for (auto& m : _defaultvalues) {
    sq_mark_value(m.val, work);
    sq_mark_value(m.attrs, work);
  }
  for (auto& m : _methods) {
    sq_mark_value(m.val, work);
    sq_mark_value(m.attrs, work);
  }
  for (auto& m : _metamethods) sq_mark_value(m, work);
  sq_mark_value(_attributes, work);
}

bool SQClass::Get(const SQObjectPtr& key, SQObjectPtr& val) {
  SQObjectPtr* idx = _members->Find(key);
  if (!idx) return false;
  size_t i = (size_t)_member_idx(*idx);
  val = _isfield(*idx) ? _defaultvalues[i].val : _methods[i].val;
  return true;
}

bool SQClass::GetConstructor(SQObjectPtr& ctor) {
  SQSharedState* ss = _ss;
  return ss && Get(ss->_str_constructor, ctor);
}

bool SQClass::SetAttributes(const SQObjectPtr& key, const SQObjectPtr& val) {
  SQObjectPtr idx;
  if (!_members->Get(key, idx)) return false;
  if (_isfield(idx))
    _defaultvalues[(size_t)_member_idx(idx)].attrs = val;
  else
    _methods[(size_t)_member_idx(idx)].attrs = val;
  return true;
}

bool SQClass::GetAttributes(const SQObjectPtr& key, SQObjectPtr& outval) {
  SQObjectPtr idx;
  if (!_members->Get(key, idx)) return false;
  outval = _isfield(idx) ? _defaultvalues[(size_t)_member_idx(idx)].attrs : _methods[(size_t)_member_idx(idx)].attrs;
  return true;
}

SQInteger SQClass::Next(SQInteger refpos, SQObjectPtr& outkey, SQObjectPtr& outval) {
  SQObjectPtr idx;
  SQInteger r = _members->Next(refpos, outkey, idx);
  if (r >= 0) {
    if (_isfield(idx))
      outval = _defaultvalues[(size_t)_member_idx(idx)].val;
    else
      outval = _methods[(size_t)_member_idx(idx)].val;
  }
  return r;
}

SQInstance* SQInstance::CreateNew(SQSharedState* ss, SQClass* c, size_t inlinebytes, const void* init) {
  const size_t n = c->_defaultvalues.size();
  const size_t bytes = sizeof(SQInstance) + n * sizeof(SQObjectPtr) + inlinebytes;
  void* mem = sq_block_alloc(bytes);
  // Every member has its initialiser: the block, maybe a kept one, needs no
  // clearing first (a value-initialisation would write it all twice).
  SQInstance* i = new (mem) SQInstance;
  i->_blockbytes = (uint32_t)bytes;
  if (inlinebytes > 0) {
    // The host's data after the fields, freed with the instance.
    void* data = reinterpret_cast<SQObjectPtr*>(i + 1) + n;
    sq_fill_inline(data, inlinebytes, init);
    i->_userpointer = data;
  }
  i->_values.InitWith(reinterpret_cast<SQObjectPtr*>(i + 1), n,
                      [c](size_t k) -> const SQObjectPtr& { return c->_defaultvalues[k].val; });
  i->Link(ss);
  i->_class = c;
  c->_uiRef++;
  i->_hook = c->_hook;
  i->_udsize = c->_udsize;
  if (c->_udsize > 0) {
    i->_udata = (unsigned char*)calloc((size_t)c->_udsize, 1);
    i->_userpointer = i->_udata;
  }
  c->_locked = true;
  return i;
}

SQInstance* SQClass::CreateInstance() { return SQInstance::Create(_ss, this); }

bool SQInstance::KeepAsSpare() {
  // Without a hook to run, user data, a delegate or a weak reference, its
  // end leaves the chain, lets go of its fields and then of its class: the
  // same steps here, in that order, and the block waits for the class's next
  // instance. It keeps its class pointer, without a reference, for the reuse
  // to check.
  SQClass* c = _class;
  if (c == nullptr || _ss == nullptr || _ss->_closing || c->_spare != nullptr || c->_uiRef < 2 || _hook || _udata ||
      _delegate || _weakref)
    return false;
  // Claimed before the fields go: an end nested in theirs finds it taken.
  c->_spare = this;
  Unlink();
  _values.clear();
  if (c->_uiRef < 2) {
    // the fields held the class's other references: it ends with this one
    c->_spare = nullptr;
    return false;
  }
  c->_uiRef--;
  return true;
}

void SQClass::FreeSpare() {
  if (SQInstance* s = _spare) {
    _spare = nullptr;
    s->_class = nullptr;  // it holds no reference to let go
    delete s;
  }
}

SQInstance::~SQInstance() {
  Unlink();
  if (_hook) _hook(_userpointer, 0);
  _hook = nullptr;
  _values.release();
  Finalize();
  if (_udata) free(_udata);
}

void SQInstance::Finalize() {
  _values.clear();
  if (_delegate) SetDelegate(nullptr);
  if (_class) {
    SQClass* c = _class;
    _class = nullptr;
    if (--c->_uiRef == 0) sq_destroy_object(c);
  }
}

void SQInstance::Mark(std::vector<SQCollectable*>& work) {
  if (_class && !_class->_marked) {
    _class->_marked = true;
    work.push_back(_class);
  }
  for (auto& x : _values) sq_mark_value(x, work);
}

bool SQInstance::InstanceOf(SQClass* trg) {
  for (SQClass* p = _class; p; p = p->_base)
    if (p == trg) return true;
  return false;
}

bool SQInstance::GetMetaMethod(SQMetaMethod mm, SQObjectPtr& res) {
  if (!_class || sqtype(_class->_metamethods[mm]) == OT_NULL) return false;
  res = _class->_metamethods[mm];
  return true;
}

SQInstance* SQInstance::Clone(SQSharedState* ss) {
  SQInstance* ni = SQInstance::Create(ss, _class);
  ni->_values.CopyFrom(_values);
  return ni;
}

// ---------------------------------------------------------------- collector

void sq_collect_garbage_cycles(SQSharedState* ss, SQVM* v, SQInteger* freed) {
  // Trial deletion: an object whose count exceeds the references other heap
  // objects hold on it is referenced from outside (a VM stack, the shared
  // state, a C handle) and is a root. Everything reachable from the roots
  // lives; the rest can only be kept alive by cycles and is torn down.
  (void)v;
  std::vector<SQCollectable*> all;
  for (SQCollectable* c = ss->_gcchain; c; c = c->_next) {
    c->_marked = false;
    c->_gcrefs = c->_uiRef;
    all.push_back(c);
  }
  std::vector<SQCollectable*> children;
  for (SQCollectable* c : all) {
    children.clear();
    c->Mark(children);
    for (SQCollectable* d : children) {
      d->_marked = false;
      if (d->_gcrefs > 0) d->_gcrefs--;
    }
  }
  std::vector<SQCollectable*> work;
  for (SQCollectable* c : all)
    if (c->_gcrefs > 0) {
      c->_marked = true;
      work.push_back(c);
    }
  while (!work.empty()) {
    SQCollectable* c = work.back();
    work.pop_back();
    c->Mark(work);
  }
  std::vector<SQCollectable*> dead;
  for (SQCollectable* c : all)
    if (!c->_marked) dead.push_back(c);
  for (SQCollectable* c : dead) c->_uiRef++;
  for (SQCollectable* c : dead) c->Finalize();
  SQInteger n = 0;
  for (SQCollectable* c : dead) {
    n++;
    if (--c->_uiRef == 0) sq_destroy_object(c);
  }
  if (freed) *freed = n;
}

const char* sq_type_name(SQObjectType t) {
  switch (t) {
    case OT_NULL: return "null";
    case OT_INTEGER: return "integer";
    case OT_FLOAT: return "float";
    case OT_BOOL: return "bool";
    case OT_STRING: return "string";
    case OT_TABLE: return "table";
    case OT_ARRAY: return "array";
    case OT_USERDATA: return "userdata";
    case OT_CLOSURE: return "function";
    case OT_NATIVECLOSURE: return "function";
    case OT_GENERATOR: return "generator";
    case OT_USERPOINTER: return "userpointer";
    case OT_THREAD: return "thread";
    case OT_FUNCPROTO: return "function";
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_WEAKREF: return "weakref";
  }
  return "unknown";
}

}  // namespace squirrel
