// Compiled closures to and from a byte stream (sq_writeclosure/sq_readclosure).
//
// Layout, all integers little-endian:
//   u16 0xFAFA, u32 'SQIR', u32 version 1, u32 sizeof(SQChar) = 1,
//   u32 sizeof(SQInteger) = 4, u32 sizeof(SQFloat) = 4, then one function:
//   object sourcename, object name,
//   u32 n + n objects (literals), u32 n + n objects (parameter names),
//   u32 n + n objects (free variable names),
//   u32 n + n * (object name, i32 pos, i32 start, i32 end) (locals),
//   u32 n + n * (i32 line, i32 op) (line info),
//   u32 n + n * (u8 op, u8 b, u16 c, i32 arg) (instructions),
//   u32 n + n functions (nested, same layout),
//   i32 default parameter count, i32 stack size, u8 varparams, u8 generator,
//   u32 'TAIL'.
//   object: u32 type then integer (i32) / float (32-bit pattern) / bool (i32) /
//   string (u32 length + bytes) / nothing for null.
// The reader bounds every count and length and rejects instructions that
// would index outside the function.
#include <string>
#include <vector>

#include "squirrel/sqvm.h"

namespace squirrel {

namespace {

// U32 sends the low byte first, so 0x52495153 leaves as 53 51 49 52, which reads "SQIR" in the
// file. kTail works the same way.
constexpr uint32_t kMagic = 0x52495153u;  // "SQIR"
constexpr uint32_t kTail = 0x4C494154u;   // "TAIL"
// Limit for one element count, tested with >, so exactly 16777216 still passes. It also keeps the
// int32_t casts of vector sizes in Validate from overflowing.
constexpr uint32_t kMaxCount = 1u << 24;
constexpr uint32_t kMaxString = 1u << 28;
// Bounds the recursion of Reader::Proto, and with it the native stack a stream can use. The
// outermost function has depth 0, so depth 200 is accepted and 201 fails.
constexpr int kMaxDepth = 200;

// Sends a function to the caller's callback as a flat stream. Write errors are sticky: the first
// one clears ok and later writes do nothing, so the code can write many fields in a row and test
// ok once at the end. sq_writeclosure fills the fields by position, so their order matters.
struct Writer {
  SQWRITEFUNC f;
  SQUserPointer up;
  bool ok = true;
  void Bytes(const void* p, size_t n) {
    if (!ok || n == 0) return;
    // A short write counts as a failure; the rest is not retried.
    if (f(up, const_cast<void*>(p), (SQInteger)n) != (SQInteger)n) ok = false;
  }
  void U8(uint8_t v) { Bytes(&v, 1); }
  void U16(uint16_t v) {
    // Splitting by shifts fixes the byte order whatever the host uses: 0xFAFA aside, a value such
    // as 0x1234 is sent as 34 12.
    uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    Bytes(b, 2);
  }
  void U32(uint32_t v) {
    uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    Bytes(b, 4);
  }
  void I32(int32_t v) { U32((uint32_t)v); }
  // False means only that the type has no stream form, such as a table. An I/O failure still
  // returns true here and shows up in ok, which lets sq_writeclosure tell the two errors apart.
  bool Object(const SQObject& o) {
    switch (o._type) {
      case OT_NULL: U32((uint32_t)OT_NULL); return true;
      case OT_INTEGER: U32((uint32_t)OT_INTEGER); I32(o._unVal.nInteger); return true;
      case OT_BOOL: U32((uint32_t)OT_BOOL); I32(o._unVal.nInteger); return true;
      case OT_FLOAT: {
        uint32_t bits;
        // Copies the raw bit pattern, so the value comes back bit for bit, with no rounding
        // through text.
        memcpy(&bits, &o._unVal.fFloat, 4);
        U32((uint32_t)OT_FLOAT);
        U32(bits);
        return true;
      }
      case OT_STRING:
        U32((uint32_t)OT_STRING);
        U32((uint32_t)o._unVal.pString->_len);
        // The length goes first and no terminator is written, so zero bytes inside a string
        // survive. An empty string is just its type and a length of 0.
        Bytes(o._unVal.pString->_val, (size_t)o._unVal.pString->_len);
        return true;
      default:
        return false;
    }
  }
  // The stream carries no field tags, so this order must match Reader::Proto exactly. A field
  // added, dropped or moved here needs the same change there, and a new version number in both
  // sq_writeclosure and sq_readclosure.
  bool Proto(SQFunctionProto* p) {
    if (!Object(p->_sourcename) || !Object(p->_name)) return false;
    U32((uint32_t)p->_literals.size());
    for (auto& o : p->_literals)
      if (!Object(o)) return false;
    U32((uint32_t)p->_parameters.size());
    for (auto& o : p->_parameters) Object(o);
    U32((uint32_t)p->_outervalues.size());
    for (auto& o : p->_outervalues) Object(o);
    U32((uint32_t)p->_localvarinfos.size());
    for (auto& l : p->_localvarinfos) {
      Object(l._name);
      I32(l._pos);
      I32(l._start_op);
      I32(l._end_op);
    }
    U32((uint32_t)p->_lineinfos.size());
    for (auto& l : p->_lineinfos) {
      I32(l._line);
      I32(l._op);
    }
    U32((uint32_t)p->_instructions.size());
    for (auto& i : p->_instructions) {
      U8(i.op);
      U8(i.b);
      U16(i.c);
      I32(i.arg);
    }
    // Nested functions are written whole, each with its own tail, before the outer function's
    // remaining fields. The reader depends on this, because it validates the inner functions
    // first.
    U32((uint32_t)p->_functions.size());
    for (auto& f : p->_functions)
      if (!Proto(_funcproto(f))) return false;
    I32(p->_ndefaultparams);
    I32(p->_stacksize);
    U8(p->_varparams ? 1 : 0);
    U8(p->_bgenerator ? 1 : 0);
    U32(kTail);
    // Turns an I/O failure that the calls above left in ok into a false result.
    return ok;
  }
};

// Rebuilds a function from the callback's bytes. Errors are sticky as in Writer: once ok is false,
// Bytes stops calling the callback and the integer readers return 0. Callers may therefore read
// several fields before testing ok, but must test it before trusting them.
struct Reader {
  SQREADFUNC f;
  SQUserPointer up;
  SQSharedState* ss;
  bool ok = true;
  std::string err;
  bool Bytes(void* p, size_t n) {
    if (!ok) return false;
    if (n == 0) return true;
    if (f(up, p, (SQInteger)n) != (SQInteger)n) return Fail("io error");
    return true;
  }
  // Keeps the first message only. After an "io error" the zeros that follow usually fail a later
  // check too, and that "invalid stream" must not hide the real cause. Returning false lets
  // callers write return Fail(...).
  bool Fail(const char* m) {
    if (ok) err = m;
    ok = false;
    return false;
  }
  uint8_t U8() {
    // The zero start value is what callers get when an earlier error makes Bytes return without
    // touching b.
    uint8_t b = 0;
    Bytes(&b, 1);
    return b;
  }
  uint16_t U16() {
    uint8_t b[2] = {0, 0};
    Bytes(b, 2);
    return (uint16_t)(b[0] | (b[1] << 8));
  }
  uint32_t U32() {
    uint8_t b[4] = {0, 0, 0, 0};
    Bytes(b, 4);
    // Each byte is widened to unsigned before shifting; otherwise it would be promoted to int, and
    // a top byte of 0x80 or more would be shifted into the sign bit.
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
  }
  int32_t I32() { return (int32_t)U32(); }
  // Returns 0 for a count over the limit, so the caller's loop does not run, while ok records the
  // failure.
  uint32_t Count() {
    uint32_t n = U32();
    if (n > kMaxCount) {
      Fail("invalid stream");
      return 0;
    }
    return n;
  }
  // Counterpart of Writer::Object. The cases return ok rather than true, so a payload that could
  // not be read is reported instead of passing as a zero value.
  bool Object(SQObjectPtr& o) {
    uint32_t t = U32();
    switch (t) {
      case (uint32_t)OT_NULL: o.Null(); return ok;
      case (uint32_t)OT_INTEGER: o = SQObjectPtr((SQInteger)I32()); return ok;
      // Any nonzero integer becomes true, so the object never holds a bool other than true or
      // false.
      case (uint32_t)OT_BOOL: o = SQObjectPtr(I32() != 0); return ok;
      case (uint32_t)OT_FLOAT: {
        uint32_t bits = U32();
        SQFloat fv;
        memcpy(&fv, &bits, 4);
        o = SQObjectPtr(fv);
        return ok;
      }
      case (uint32_t)OT_STRING: {
        uint32_t n = U32();
        if (!ok || n > kMaxString) return Fail("invalid stream");
        std::string s;
        // read in chunks so a lying length cannot allocate everything at once
        while (s.size() < n && ok) {
          // A length of 150000 is read as 65536, 65536 and 18928 bytes. Memory grows only as data
          // really arrives, so a stream that ends early costs at most one chunk too many.
          size_t chunk = std::min<size_t>(n - s.size(), 65536);
          size_t at = s.size();
          s.resize(at + chunk);
          Bytes(&s[at], chunk);
        }
        if (!ok) return false;
        o = ss->Str(s.data(), (SQInteger)s.size());
        return true;
      }
      default:
        return Fail("invalid stream");
    }
  }
  // Names may be null as well as strings. Local variable names are stricter and are checked
  // separately in Proto.
  bool String(SQObjectPtr& o) {
    if (!Object(o)) return false;
    if (sqtype(o) != OT_STRING && sqtype(o) != OT_NULL) return Fail("invalid stream");
    return true;
  }
  // Reads one function in the order Writer::Proto writes it, then validates it. On failure out may
  // already hold a partly filled function, so callers must use it only when the result is true.
  bool Proto(SQObjectPtr& out, int depth) {
    if (depth > kMaxDepth) return Fail("invalid stream");
    SQFunctionProto* p = new SQFunctionProto();
    // Handing p to out before the first read means that none of the early returns below leaves the
    // function held by a bare pointer alone.
    out = SQObjectPtr(OT_FUNCPROTO, p);
    if (!String(p->_sourcename) || !String(p->_name)) return false;
    uint32_t n = Count();
    for (uint32_t i = 0; i < n && ok; i++) {
      SQObjectPtr o;
      if (!Object(o)) return false;
      p->_literals.push_back(o);
    }
    n = Count();
    for (uint32_t i = 0; i < n && ok; i++) {
      SQObjectPtr o;
      if (!String(o)) return false;
      p->_parameters.push_back(o);
    }
    n = Count();
    for (uint32_t i = 0; i < n && ok; i++) {
      SQObjectPtr o;
      if (!String(o)) return false;
      p->_outervalues.push_back(o);
    }
    n = Count();
    for (uint32_t i = 0; i < n && ok; i++) {
      SQLocalVarInfo l;
      if (!Object(l._name) || sqtype(l._name) != OT_STRING) return Fail("invalid stream");
      l._pos = I32();
      l._start_op = I32();
      l._end_op = I32();
      p->_localvarinfos.push_back(l);
    }
    n = Count();
    for (uint32_t i = 0; i < n && ok; i++) {
      SQLineInfo l;
      l._line = I32();
      l._op = I32();
      p->_lineinfos.push_back(l);
    }
    n = Count();
    // The integer readers do not return an error, so the test of ok in the loop condition is what
    // stops a truncated stream from adding millions of zero instructions.
    for (uint32_t i = 0; i < n && ok; i++) {
      SQInstruction in;
      in.op = U8();
      in.b = U8();
      in.c = U16();
      in.arg = I32();
      p->_instructions.push_back(in);
    }
    n = Count();
    for (uint32_t i = 0; i < n && ok; i++) {
      SQObjectPtr f;
      // The inner function has passed Validate by the time this returns true. The OP_CLOSURE case
      // of the outer Validate relies on that when it adds up the inner counts.
      if (!Proto(f, depth + 1)) return false;
      p->_functions.push_back(f);
    }
    p->_ndefaultparams = I32();
    p->_stacksize = I32();
    p->_varparams = U8() != 0;
    p->_bgenerator = U8() != 0;
    // A mismatch here shows that reader and data have drifted apart, even if each field looked
    // plausible on its own.
    if (U32() != kTail) return Fail("invalid stream");
    if (!ok) return false;
    return Validate(p);
  }
  // Rejects code that would index outside its function or run its stack
  // below the frame: every path is followed with its stack depth and its
  // count of open exception traps, which must agree wherever paths meet.
  bool Validate(SQFunctionProto* p) {
    // Limits on the header fields come first, since the flow analysis below uses them as its
    // bounds.
    int32_t ninstr = (int32_t)p->_instructions.size();
    // A variable-argument function has one entry in _parameters that is not a fixed parameter: 3
    // entries with _varparams set give nparams 2.
    int32_t nparams = (int32_t)p->_parameters.size() - (p->_varparams ? 1 : 0);
    if (ninstr == 0 || nparams < 1) return Fail("invalid stream");
    if (p->_stacksize < nparams || p->_stacksize > 1000000) return Fail("invalid stream");
    // At least one parameter must be without a default: with nparams 3, the count may be 0, 1 or
    // 2.
    if (p->_ndefaultparams < 0 || p->_ndefaultparams >= nparams) return Fail("invalid stream");
    for (auto& l : p->_localvarinfos)
      if (l._pos < 0 || l._pos >= p->_stacksize) return Fail("invalid stream");
    // Stack depth and open trap count on entry to each instruction; -1 means not reached yet. Both
    // are set together by flow.
    std::vector<int32_t> depth((size_t)ninstr, -1), traps((size_t)ninstr, -1);
    std::vector<int32_t> work;
    // Records that control can reach pc with d stack slots and t traps. The first arrival stores
    // the state and queues pc; later ones must bring the same state. Each instruction is thus
    // queued at most once, so the loop ends even when the code has loops. If one branch arrives
    // with depth 3 and another with 4, the function is rejected.
    auto flow = [&](int32_t pc, int32_t d, int32_t t) -> bool {
      if (pc < 0 || pc >= ninstr || d < 0 || t < 0 || d > p->_stacksize) return false;
      if (depth[(size_t)pc] < 0) {
        depth[(size_t)pc] = d;
        traps[(size_t)pc] = t;
        work.push_back(pc);
        return true;
      }
      return depth[(size_t)pc] == d && traps[(size_t)pc] == t;
    };
    // Execution starts with the fixed parameters already in the lowest slots, so they count as
    // stack depth and can be addressed as locals.
    if (!flow(0, nparams, 0)) return Fail("invalid stream");
    while (!work.empty()) {
      int32_t pc = work.back();
      work.pop_back();
      const SQInstruction& in = p->_instructions[(size_t)pc];
      int32_t d = depth[(size_t)pc], t = traps[(size_t)pc];
      // The cases below check operands and set pop and push; the common code after the switch
      // applies them. Cases whose successors differ in state call flow themselves.
      int32_t pop = 0, push = 0;
      bool falls = true;
      switch (in.op) {
        case OP_LOADNULL: case OP_LOADBOOL: case OP_LOADINT: case OP_LOADFLOAT: case OP_LOADROOT:
        case OP_VARGC: case OP_NEWTABLE: case OP_NEWARRAY:
          push = 1;
          break;
        case OP_LOADLIT:
          if (in.arg < 0 || in.arg >= (int32_t)p->_literals.size()) return Fail("invalid stream");
          push = 1;
          break;
        case OP_LOADLOCAL:
          // Locals live on the same stack as temporaries, so an index is valid when it lies below
          // the current depth, not merely below _stacksize.
          if (in.arg < 0 || in.arg >= d) return Fail("invalid stream");
          push = 1;
          break;
        // With d = 4 the first index may be 0 to 3, but the second may be 0 to 4, since slot 4 is
        // filled by the first push.
        case OP_LOADLOCAL2:
          // the second may be the copy the first just pushed
          if (in.arg < 0 || in.arg >= d || in.c > d) return Fail("invalid stream");
          push = 2;
          break;
        case OP_STORELOCAL:
          // The value being stored is on top, so the target must lie below it: with d = 3 only
          // slots 0 and 1 qualify. The value stays on the stack here, while OP_STORELOCALPOP
          // consumes it.
          if (in.arg < 0 || in.arg >= d - 1) return Fail("invalid stream");
          pop = 1;
          push = 1;
          break;
        case OP_STORELOCALPOP:
          if (in.arg < 0 || in.arg >= d - 1) return Fail("invalid stream");
          pop = 1;
          break;
        case OP_INCL:
          if (in.arg < 0 || in.arg >= d) return Fail("invalid stream");
          // The form with b equal to 2 leaves no result on the stack; the others push one.
          push = in.b == 2 ? 0 : 1;
          break;
        case OP_LOADFREE:
          if (in.arg < 0 || in.arg >= (int32_t)p->_outervalues.size()) return Fail("invalid stream");
          push = 1;
          break;
        case OP_POP:
          if (in.arg < 0) return Fail("invalid stream");
          pop = in.arg;
          break;
        case OP_DUP:
          if (in.arg < 0) return Fail("invalid stream");
          pop = in.arg + 1;
          push = in.arg + 2;
          break;
        case OP_DUP2: pop = 2; push = 4; break;
        case OP_SWAP: pop = 2; push = 2; break;
        case OP_GET: case OP_DELETE: case OP_APPEND: case OP_DELEGATE: case OP_INC: case OP_INSTANCEOF: case OP_IN:
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_BAND: case OP_BOR: case OP_BXOR:
        case OP_SHL: case OP_SHR: case OP_USHR: case OP_EQ: case OP_NE: case OP_LT: case OP_LE: case OP_GT: case OP_GE:
          pop = 2;
          push = 1;
          break;
        case OP_SET: case OP_NEWSLOT: case OP_COMPARITH:
          pop = 3;
          push = 1;
          break;
        case OP_NEWSLOTA: pop = 4; push = 1; break;
        case OP_PREPCALL: pop = 2; push = 2; break;
        case OP_GETK: case OP_PREPCALLK:
          if (in.arg < 0 || in.arg >= (int32_t)p->_literals.size()) return Fail("invalid stream");
          pop = 1;
          push = in.op == OP_GETK ? 1 : 2;
          break;
        case OP_GETLOCALK: case OP_PREPCALLLOCALK:
          if (in.arg < 0 || in.arg >= (int32_t)p->_literals.size() || in.c >= d) return Fail("invalid stream");
          push = in.op == OP_GETLOCALK ? 1 : 2;
          break;
        case OP_ARITHK:
          if (in.b < OP_ADD || in.b > OP_MOD) return Fail("invalid stream");
          pop = 1;
          push = 1;
          break;
        case OP_CMPK:
          if (in.b < OP_LT || in.b > OP_GE) return Fail("invalid stream");
          pop = 1;
          push = 1;
          break;
        case OP_NEG: case OP_NOT: case OP_BNOT: case OP_TYPEOF: case OP_RESUME: case OP_CLONE: case OP_GETPARENT:
        case OP_VARGV:
          pop = 1;
          push = 1;
          break;
        case OP_YIELD:
          pop = 1;
          push = 1;
          break;
        case OP_CALL:
          if (in.arg < 1) return Fail("invalid stream");
          pop = in.arg + 1;
          push = 1;
          break;
        case OP_TAILCALL:
          if (in.arg < 1) return Fail("invalid stream");
          pop = in.arg + 1;
          push = 1;
          break;
        case OP_RETURN:
        case OP_THROW:
          pop = 1;
          falls = false;
          break;
        case OP_CLOSURE: {
          if (in.arg < 0 || in.arg >= (int32_t)p->_functions.size()) return Fail("invalid stream");
          // Creating a closure consumes one stack value for each free variable and each default
          // parameter of the inner function: 2 and 1 make pop 3. Neither count can be negative,
          // because the inner function was validated first.
          SQFunctionProto* f = _funcproto(p->_functions[(size_t)in.arg]);
          pop = (int32_t)f->_outervalues.size() + f->_ndefaultparams;
          push = 1;
          break;
        }
        case OP_CLASS:
          // Each of the two flags, when nonzero, stands for one extra operand on the stack.
          pop = (in.b ? 1 : 0) + (in.c ? 1 : 0);
          push = 1;
          break;
        case OP_JMP:
          if (!flow(in.arg, d, t)) return Fail("invalid stream");
          falls = false;
          break;
        case OP_JZ:
          // The test value is consumed on both paths, so the target and the next instruction both
          // see d - 1.
          if (d < 1 || !flow(in.arg, d - 1, t)) return Fail("invalid stream");
          pop = 1;
          break;
        case OP_AND:
        case OP_OR:
          // Unlike OP_JZ, the jump keeps the tested value as the result, and only falling through
          // drops it: from d = 5 the target sees 5 and the next instruction 4.
          if (d < 1 || !flow(in.arg, d, t)) return Fail("invalid stream");
          pop = 1;
          break;
        case OP_FOREACH:
          // Slots c to c + 3 must all be live, so with d = 6 the largest c is 2. Neither path
          // changes the depth.
          if ((int32_t)in.c + 3 >= d || !flow(in.arg, d, t)) return Fail("invalid stream");
          break;
        case OP_PUSHTRAP:
          // The handler starts one value deeper and with the trap count from before this
          // instruction, while the protected code runs with one more trap open.
          if (!flow(in.arg, d + 1, t)) return Fail("invalid stream");
          if (!flow(pc + 1, d, t + 1)) return Fail("invalid stream");
          falls = false;
          break;
        case OP_POPTRAP:
          // Closing a trap needs one open on this path, which stops unbalanced pairs.
          if (t < 1 || !flow(pc + 1, d, t - 1)) return Fail("invalid stream");
          falls = false;
          break;
        // A new opcode needs a case here with its exact stack effect, or streams that use it on a
        // reachable path are refused.
        default:
          return Fail("invalid stream");
      }
      // Must come before the subtraction below, so that an instruction cannot reach under the
      // frame.
      if (d < pop) return Fail("invalid stream");
      // flow also rejects pc + 1 == ninstr, so no path may run off the end; it has to finish in a
      // return, a throw or a jump back. It caps the new depth at _stacksize as well.
      if (falls && !flow(pc + 1, d - pop + push, t)) return Fail("invalid stream");
    }
    return true;
  }
};

}  // namespace

// Serializes the closure on top of the stack and leaves it there. Output goes to writef as it is
// produced, so after an error the caller may already have received part of a stream and should
// discard it.
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up) {
  SQObjectPtr o = v->StackAt(-1);
  if (sqtype(o) != OT_CLOSURE) {
    v->Raise("the object is not a closure");
    return SQ_ERROR;
  }
  // The stream stores only the names of free variables, not their captured values, so such a
  // closure could not be restored.
  if (!_closure(o)->_outervalues.empty()) {
    v->Raise("a closure with free variables cannot be serialized");
    return SQ_ERROR;
  }
  Writer w{writef, up, true};
  w.U16(SQ_BYTECODE_STREAM_TAG);
  w.U32(kMagic);
  w.U32(1);
  // The reader compares these sizes with its own, so a stream is accepted only by a build with the
  // same character, integer and float sizes.
  w.U32(sizeof(SQChar));
  w.U32(sizeof(SQInteger));
  w.U32(sizeof(SQFloat));
  if (!w.Proto(_closure(o)->Proto()) || !w.ok) {
    // If ok is still true, Proto can only have failed on an object type that Writer::Object does
    // not support.
    v->Raise(w.ok ? "cannot serialize a literal of this type" : "io error");
    return SQ_ERROR;
  }
  return SQ_OK;
}

// Pushes the new closure only after the whole stream has been read and validated; on an error it
// raises a message and pushes no closure.
SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up) {
  Reader r{readf, up, v->_sharedstate, true, std::string()};
  // The || chain stops at the first mismatch and fixes the order of the reads, which must follow
  // the writes in sq_writeclosure. A read error in this header is reported as "invalid stream"
  // too.
  if (r.U16() != SQ_BYTECODE_STREAM_TAG || r.U32() != kMagic || r.U32() != 1 || r.U32() != sizeof(SQChar) ||
      r.U32() != sizeof(SQInteger) || r.U32() != sizeof(SQFloat)) {
    v->Raise("invalid stream");
    return SQ_ERROR;
  }
  SQObjectPtr proto;
  bool ok = r.Proto(proto, 0);
  // the top-level function gets no free variables or default values
  if (ok && (!_funcproto(proto)->_outervalues.empty() || _funcproto(proto)->_ndefaultparams != 0)) {
    ok = false;
    r.err = "invalid stream";
  }
  if (!ok) {
    // The message is passed as an argument, not as the format, so a percent sign in it would be
    // printed as it is.
    v->Raise("%s", r.err.empty() ? "invalid stream" : r.err.c_str());
    return SQ_ERROR;
  }
  v->Push(sq_make(OT_CLOSURE, SQClosure::Create(v->_sharedstate, _funcproto(proto))));
  return SQ_OK;
}

}  // namespace squirrel
