// The standard error handlers: compile errors with source, line and column;
// run-time errors with the message, the call stack and the locals of each
// frame, all through the VM's print function.
#include "squirrel/sqstdlib.h"

namespace squirrel {

namespace {

// Locals are listed for this many frames at most.
constexpr SQUnsignedInteger kLocalsLevels = 10;
// A runaway recursion can be hundreds of thousands of frames deep: the call
// stack lists the innermost and outermost frames (where it went wrong and
// how it got there) and counts the ones between.
constexpr SQInteger kFirstFrames = 20;
constexpr SQInteger kLastFrames = 10;

// The deepest level sq_stackinfos answers for, found in a few probes
// rather than by walking every frame.
SQInteger DeepestLevel(HSQUIRRELVM v) {
  SQStackInfos si;
  if (SQ_FAILED(sq_stackinfos(v, 1, &si))) return 0;
  SQInteger lo = 1, hi = 2;  // lo answers; hi is probed
  while (SQ_SUCCEEDED(sq_stackinfos(v, hi, &si))) {
    lo = hi;
    hi *= 2;
  }
  while (hi - lo > 1) {
    const SQInteger mid = lo + (hi - lo) / 2;
    if (SQ_SUCCEEDED(sq_stackinfos(v, mid, &si)))
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

void PrintFrame(HSQUIRRELVM v, SQPRINTFUNCTION pf, SQInteger level) {
  SQStackInfos si;
  if (SQ_FAILED(sq_stackinfos(v, level, &si))) return;
  pf(v, "*FUNCTION [%s()] %s line [%d]\n", si.funcname ? si.funcname : "unknown", si.source ? si.source : "unknown",
     static_cast<int>(si.line));
}

void PrintLocal(HSQUIRRELVM v, SQPRINTFUNCTION pf, const SQChar* name) {
  switch (sq_gettype(v, -1)) {
    case OT_NULL: pf(v, "[%s] NULL\n", name); break;
    case OT_INTEGER: {
      SQInteger i = 0;
      sq_getinteger(v, -1, &i);
      pf(v, "[%s] %d\n", name, static_cast<int>(i));
      break;
    }
    case OT_FLOAT: {
      SQFloat f = 0;
      sq_getfloat(v, -1, &f);
      pf(v, "[%s] %.14g\n", name, static_cast<double>(f));
      break;
    }
    case OT_USERPOINTER: pf(v, "[%s] USERPOINTER\n", name); break;
    case OT_STRING: {
      const SQChar* s = "";
      sq_getstring(v, -1, &s);
      pf(v, "[%s] \"%s\"\n", name, s);
      break;
    }
    case OT_TABLE: pf(v, "[%s] TABLE\n", name); break;
    case OT_ARRAY: pf(v, "[%s] ARRAY\n", name); break;
    case OT_CLOSURE: pf(v, "[%s] CLOSURE\n", name); break;
    case OT_NATIVECLOSURE: pf(v, "[%s] NATIVECLOSURE\n", name); break;
    case OT_GENERATOR: pf(v, "[%s] GENERATOR\n", name); break;
    case OT_USERDATA: pf(v, "[%s] USERDATA\n", name); break;
    case OT_THREAD: pf(v, "[%s] THREAD\n", name); break;
    case OT_CLASS: pf(v, "[%s] CLASS\n", name); break;
    case OT_INSTANCE: pf(v, "[%s] INSTANCE\n", name); break;
    case OT_WEAKREF: pf(v, "[%s] WEAKREF\n", name); break;
    case OT_BOOL: {
      SQBool b = SQFalse;
      sq_getbool(v, -1, &b);
      pf(v, "[%s] %s\n", name, b ? "true" : "false");
      break;
    }
    default: break;
  }
}

// The last error's place, per thread: each VM runs on one thread at a time
// and its caller asks right after the call that failed.
struct ErrorWhere {
  bool known = false;
  std::string source;
  SQInteger line = 0;
};
thread_local ErrorWhere t_error_where;

void RecordErrorWhere(HSQUIRRELVM v) {
  t_error_where = ErrorWhere{};
  // Level 0 is the handler itself; a native frame has no line.
  SQStackInfos si;
  for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level) {
    if (si.line <= 0 || si.source == nullptr || si.source[0] == '\0') continue;
    t_error_where.known = true;
    t_error_where.source = si.source;
    t_error_where.line = si.line;
    return;
  }
}

SQInteger RuntimeErrorHandler(HSQUIRRELVM v) {
  RecordErrorWhere(v);
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (!pf) return 0;
  if (sq_gettop(v) >= 2) {
    const SQChar* msg = nullptr;
    if (sq_gettype(v, 2) == OT_STRING && SQ_SUCCEEDED(sq_getstring(v, 2, &msg))) {
      pf(v, "\nAN ERROR HAS OCCURED [%s]\n", msg);
    } else {
      // A thrown number, table or instance: show it as tostring() would.
      sq_tostring(v, 2);
      if (SQ_SUCCEEDED(sq_getstring(v, -1, &msg))) pf(v, "\nAN ERROR HAS OCCURED [%s]\n", msg);
      else pf(v, "\nAN ERROR HAS OCCURED [unknown]\n");
      sq_pop(v, 1);
    }
    sqstd_printcallstack(v);
  }
  return 0;
}

void CompileErrorHandler(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line,
                         SQInteger column) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (!pf) return;
  pf(v, "%s line = (%d) column = (%d) : error %s\n", source ? source : "", static_cast<int>(line),
     static_cast<int>(column), desc ? desc : "");
}

}  // namespace

void sqstd_printcallstack(HSQUIRRELVM v) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (!pf) return;
  pf(v, "\nCALLSTACK\n");
  // Level 0 is the handler itself.
  const SQInteger deepest = DeepestLevel(v);
  if (deepest <= kFirstFrames + kLastFrames) {
    for (SQInteger level = 1; level <= deepest; ++level) PrintFrame(v, pf, level);
  } else {
    for (SQInteger level = 1; level <= kFirstFrames; ++level) PrintFrame(v, pf, level);
    pf(v, "*... %d frames left out ...\n", static_cast<int>(deepest - kFirstFrames - kLastFrames));
    for (SQInteger level = deepest - kLastFrames + 1; level <= deepest; ++level) PrintFrame(v, pf, level);
  }
  pf(v, "\nLOCALS\n");
  for (SQUnsignedInteger level = 0; level < kLocalsLevels; ++level) {
    for (SQUnsignedInteger seq = 0;; ++seq) {
      const SQChar* name = sq_getlocal(v, level, seq);
      if (!name) break;
      PrintLocal(v, pf, name);
      sq_pop(v, 1);
    }
  }
}

bool sqstd_lasterrorwhere(std::string* source, SQInteger* line) {
  if (!t_error_where.known) return false;
  if (source) *source = t_error_where.source;
  if (line) *line = t_error_where.line;
  return true;
}

void sqstd_clearerrorwhere() { t_error_where = ErrorWhere{}; }

void sqstd_seterrorhandlers(HSQUIRRELVM v) {
  sq_setcompilererrorhandler(v, CompileErrorHandler);
  sq_newclosure(v, RuntimeErrorHandler, 0);
  sq_setnativeclosurename(v, -1, "errorhandler");
  sq_seterrorhandler(v);
}

}  // namespace squirrel
