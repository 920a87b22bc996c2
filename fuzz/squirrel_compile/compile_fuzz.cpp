// Fuzz target: the script compiler and VM on arbitrary text, and the compiled
// closure reader on arbitrary bytes. Inputs whose first byte is odd are
// spliced into one of a few valid programs so that random inputs also reach
// the VM, not only the lexer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "squirrel/squirrel.h"

using namespace squirrel;

namespace {

const char* const kSeeds[] = {
    "local a = [1, 2, 3]; foreach (i, v in a) a[i] = v * %s; return a;",
    "function f(n) { if (n < 2) return n; return f(n - 1) + f(n - 2); } return f(%s);",
    "class A { x = 1; constructor(v) { x = v; } function get() { return x; } } return A(%s).get();",
    "local t = { k = %s }; t.j <- t.k + 1; delete t.k; return t;",
    "function g() { for (local i = 0; i < 5; i++) yield i; } local s = 0; foreach (v in g()) s += v %s; return s;",
    "try { throw %s; } catch (e) { return e; }",
    "local s = \"%s\"; return s.len() + s.slice(0, 1).len();",
    "local x = %s; switch (x) { case 1: return 1; default: return x; }",
};

void quiet_print(HSQUIRRELVM, const SQChar*, ...) {}

struct Bytes {
  const uint8_t* p;
  size_t n;
  size_t pos;
};

SQInteger read_bytes(SQUserPointer up, SQUserPointer dst, SQInteger size) {
  Bytes* b = static_cast<Bytes*>(up);
  size_t want = (size_t)size;
  if (b->n - b->pos < want) return -1;
  memcpy(dst, b->p + b->pos, want);
  b->pos += want;
  return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HSQUIRRELVM v = sq_open(256);
  sq_setprintfunc(v, quiet_print);
  sq_setmemorylimit(v, 16u << 20);
  sq_setcalldepthlimit(v, 200);
  std::string src;
  if (size > 0 && (data[0] & 1)) {
    std::string seed = kSeeds[(data[0] >> 1) % (sizeof kSeeds / sizeof kSeeds[0])];
    std::string hole(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t at = seed.find("%s");
    src = seed.substr(0, at) + hole + seed.substr(at + 2);
  } else {
    src.assign(reinterpret_cast<const char*>(data), size);
  }
  sq_pushroottable(v);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "fuzz", SQFalse))) {
    sq_setinstructionlimit(v, 20000);
    sq_pushroottable(v);
    sq_call(v, 1, SQTrue, SQFalse);
    sq_settop(v, 1);
  }
  Bytes b{data, size, 0};
  if (SQ_SUCCEEDED(sq_readclosure(v, read_bytes, &b))) {
    sq_setinstructionlimit(v, 20000);
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQFalse);
  }
  sq_settop(v, 0);
  sq_collectgarbage(v);
  sq_close(v);
  return 0;
}
