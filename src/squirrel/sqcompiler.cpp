// Single-pass compiler from Squirrel 2.2 source to stack bytecode.
//
// Locals live at the bottom of a frame ('this' at 0, then the parameters,
// then locals in declaration order); expression temporaries are pushed above
// them. The compiler tracks the exact stack depth at every point, so jumps
// always land on a consistent stack.
#include <pthread.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "squirrel/sqlexer.h"
#include "squirrel/sqvm.h"

namespace squirrel {

namespace {

struct CompileError {
  std::string msg;
};

enum ExpKind { E_EXPR, E_LOCAL, E_FIELD, E_FREE, E_CONST, E_FIELDROOT };

struct ExpState {
  ExpKind kind = E_EXPR;
  int32_t idx = 0;  // local slot / free index
  bool ident = false;  // FIELD from a bare identifier (root fallback)
  bool isthis = false;    // exactly 'this'
  bool isparent = false;  // ends in .parent
};

struct LocalVar {
  std::string name;
  int32_t slot;
  size_t info;  // index in proto->_localvarinfos
};

struct LoopInfo {
  int32_t sp;  // stack depth at loop entry
  int32_t ntraps;
  std::vector<size_t> breaks;
  std::vector<size_t> continues;
  bool isswitch;
};

struct FuncState {
  FuncState* parent = nullptr;
  SQFunctionProto* proto = nullptr;
  SQObjectPtr protoref;
  std::vector<LocalVar> locals;
  std::vector<std::string> outers;
  std::vector<LoopInfo> loops;
  int32_t sp = 0;
  int32_t ntraps = 0;
  int32_t lastline = -1;
  int32_t lastjumptarget = -1;  // a jump lands at this pc
};

class Compiler {
 public:
  Compiler(SQVM* v, SQLEXREADFUNC rg, SQUserPointer up, const char* sourcename, bool lineinfo, int maxnesting)
      : _ss(v->_sharedstate), _source(sourcename ? sourcename : ""), _lineinfo(lineinfo), _maxnesting(maxnesting) {
    _lex.Init(rg, up);
  }

  bool Compile(SQObjectPtr& out, std::string& err, SQInteger& line, SQInteger& col) {
    FuncState fs;
    NewProto(fs, nullptr);
    _fs = &fs;
    fs.proto->_name = _ss->Str("main");
    fs.proto->_varparams = true;  // a chunk takes no declared parameters
    AddParam("this");
    try {
      Lex();
      // The main chunk is stricter than a function body: only a closing
      // brace may end a statement with no separator after it.
      while (_tok != TK_EOS) {
        Statement();
        if (_lex._prevtoken != '}') OptionalSemicolon();
      }
      Emit(OP_LOADNULL, 0, 1);
      Emit(OP_RETURN, 0, -1, 1);
      CloseFunction(fs);
    } catch (CompileError& e) {
      err = e.msg;
      line = _lex._currentline;
      col = _lex._currentcolumn;
      return false;
    }
    fs.proto->_varparams = false;
    out = fs.protoref;
    return true;
  }

 private:
  SQSharedState* _ss;
  std::string _source;
  bool _lineinfo;
  int _maxnesting;
  SQLexer _lex;
  int _tok = 0;
  FuncState* _fs = nullptr;

  [[noreturn]] void Error(const std::string& s) { throw CompileError{s}; }

  void Lex() {
    _tok = _lex.Lex();
    if (_tok < 0) Error(_lex._error);
  }

  void Expect(int tok) {
    if (_tok != tok) {
      if (tok == TK_IDENTIFIER && _tok == TK_CONSTRUCTOR) {
        // 'constructor' is accepted where a name is expected
      } else {
        std::string b;
        std::string s = "expected '";
        s += SQLexer::Tok2Str(tok, b);
        s += "'";
        Error(s);
      }
    }
  }

  std::string ExpectId() {
    Expect(TK_IDENTIFIER);
    std::string s = _tok == TK_CONSTRUCTOR ? std::string("constructor") : _lex._svalue;
    Lex();
    return s;
  }

  bool IsEndOfStatement() { return _lex._nlbefore || _tok == TK_EOS || _tok == '}' || _tok == ';'; }

  void OptionalSemicolon() {
    if (_tok == ';') {
      Lex();
      return;
    }
    if (!IsEndOfStatement()) Error("end of statement expected (; or lf)");
  }

  // ------------------------------------------------------------ emission
  void NewProto(FuncState& fs, FuncState* parent) {
    fs.parent = parent;
    fs.proto = new SQFunctionProto();
    fs.protoref = SQObjectPtr(OT_FUNCPROTO, fs.proto);
    fs.proto->_sourcename = _ss->Str(_source.c_str());
  }

  size_t Pc() const { return _fs->proto->_instructions.size(); }

  size_t Emit(uint8_t op, int32_t arg, int32_t delta, uint8_t b = 0, uint16_t c = 0) {
    SQFunctionProto* p = _fs->proto;
    if (op == OP_LOADLOCAL && arg >= 0 && arg <= UINT16_MAX) {
      // two locals pushed in a row are one instruction
      if (SQInstruction* last = FoldableLast(OP_LOADLOCAL)) {
        last->op = OP_LOADLOCAL2;
        last->c = (uint16_t)arg;
        _fs->sp += delta;
        if (_fs->sp > p->_stacksize) p->_stacksize = _fs->sp;
        return p->_instructions.size() - 1;
      }
    }
    int32_t line = (int32_t)_lex._lasttokenline;
    if (_lineinfo && line != _fs->lastline) {
      p->_lineinfos.push_back({line, (int32_t)p->_instructions.size()});
      _fs->lastline = line;
    }
    p->_instructions.push_back({op, b, c, arg});
    _fs->sp += delta;
    if (_fs->sp > p->_stacksize) p->_stacksize = _fs->sp;
    return p->_instructions.size() - 1;
  }

  // The last instruction when it is 'op' and the next one may be folded into
  // it: nothing jumps between the two and both belong to the same line.
  // (Kept out of line, as is DropValue: inlined into the recursive descent
  // they would enlarge every nesting level's stack frame.)
  [[gnu::noinline]] SQInstruction* FoldableLast(uint8_t op) {
    auto& ins = _fs->proto->_instructions;
    if (ins.empty() || ins.back().op != op || _fs->lastjumptarget >= (int32_t)Pc()) return nullptr;
    if (_lineinfo && (int32_t)_lex._lasttokenline != _fs->lastline) return nullptr;
    return &ins.back();
  }

  // A loop's start (and where its increment is cut out) is a jump target
  // too: nothing may be folded across it.
  void MarkLoopTarget() {
    if ((int32_t)Pc() > _fs->lastjumptarget) _fs->lastjumptarget = (int32_t)Pc();
  }

  // After folding a literal key into 'k' (the last instruction): when the
  // object comes from a local pushed just before, on the same line and with
  // nothing jumping between, the push is folded in too ('lop' reads the
  // local itself).
  [[gnu::noinline]] void FoldLocalObject(uint8_t lop) {
    auto& ins = _fs->proto->_instructions;
    size_t n = ins.size();
    if (n < 2 || ins[n - 2].op != OP_LOADLOCAL || ins[n - 2].arg < 0 || ins[n - 2].arg > UINT16_MAX) return;
    if (_fs->lastjumptarget >= (int32_t)(n - 1)) return;
    const auto& li = _fs->proto->_lineinfos;
    if (!li.empty() && li.back()._op >= (int32_t)(n - 1)) return;
    SQInstruction k = ins[n - 1];
    ins.pop_back();
    ins.back() = {lop, k.b, (uint16_t)ins.back().arg, k.arg};
  }

  void Patch(size_t at, size_t target) {
    _fs->proto->_instructions[at].arg = (int32_t)target;
    if ((int32_t)target > _fs->lastjumptarget) _fs->lastjumptarget = (int32_t)target;
  }

  // The jump of an if's or a while's condition whose code starts at 'start':
  // it pops the value and jumps when it is false.
  struct CondJump {
    size_t start;
    size_t jz;
  };
  CondJump EmitCondJump(size_t start) { return CondJump{start, Emit(OP_JZ, 0, -1)}; }
  // Lands the condition's jump at 'target'. An && of the condition whose
  // false value falls on that jump, only to be popped by it, takes the jump
  // itself: its true way pops the value as the jump would, and its false
  // way now ends where the jump's does. A comparison just before it then
  // folds with it (see OP_CMPK).
  void PatchCond(const CondJump& j, size_t target) {
    Patch(j.jz, target);
    auto& ins = _fs->proto->_instructions;
    for (size_t i = j.start; i < j.jz; i++) {
      if (ins[i].op == OP_AND && ins[i].arg == (int32_t)j.jz) {
        ins[i].op = OP_JZ;
        ins[i].arg = (int32_t)target;
      }
    }
  }

  int32_t Literal(const SQObjectPtr& o) {
    auto& lits = _fs->proto->_literals;
    for (size_t i = 0; i < lits.size(); i++)
      if (sq_raw_equal(lits[i], o)) return (int32_t)i;
    lits.push_back(o);
    return (int32_t)lits.size() - 1;
  }
  int32_t StrLit(const std::string& s) { return Literal(_ss->Str(s.c_str(), (SQInteger)s.size())); }

  void EmitLoad(const SQObjectPtr& o) {
    switch (sqtype(o)) {
      case OT_NULL: Emit(OP_LOADNULL, 0, 1); break;
      case OT_BOOL: Emit(OP_LOADBOOL, 0, 1, _integer(o) ? 1 : 0); break;
      case OT_INTEGER: Emit(OP_LOADINT, _integer(o), 1); break;
      case OT_FLOAT: {
        int32_t bits;
        memcpy(&bits, &_float(o), 4);
        Emit(OP_LOADFLOAT, bits, 1);
        break;
      }
      default: Emit(OP_LOADLIT, Literal(o), 1); break;
    }
  }

  void AddParam(const std::string& name) {
    SQFunctionProto* p = _fs->proto;
    p->_parameters.push_back(_ss->Str(name.c_str()));
    PushLocal(name, _fs->sp);
    _fs->sp++;
    if (_fs->sp > p->_stacksize) p->_stacksize = _fs->sp;
  }

  void PushLocal(const std::string& name, int32_t slot) {
    SQLocalVarInfo lv;
    lv._name = _ss->Str(name.c_str());
    lv._pos = slot;
    lv._start_op = (int32_t)Pc();
    lv._end_op = INT32_MAX;
    _fs->proto->_localvarinfos.push_back(lv);
    _fs->locals.push_back({name, slot, _fs->proto->_localvarinfos.size() - 1});
  }

  // Declares the value on the stack top as a local.
  void DeclareTopAsLocal(const std::string& name) { PushLocal(name, _fs->sp - 1); }

  void PopScope(size_t nlocals_before, bool emitpop = true) {
    int32_t n = 0;
    while (_fs->locals.size() > nlocals_before) {
      LocalVar& lv = _fs->locals.back();
      if (lv.info != SIZE_MAX) _fs->proto->_localvarinfos[lv.info]._end_op = (int32_t)Pc() - 1;
      _fs->locals.pop_back();
      n++;
    }
    if (n > 0 && emitpop) Emit(OP_POP, n, -n);
  }

  int32_t FindLocal(const std::string& name) {
    for (size_t i = _fs->locals.size(); i-- > 0;)
      if (_fs->locals[i].name == name) return _fs->locals[i].slot;
    return -1;
  }

  int32_t FindOuter(const std::string& name) {
    for (size_t i = 0; i < _fs->outers.size(); i++)
      if (_fs->outers[i] == name) return (int32_t)i;
    return -1;
  }

  void CloseFunction(FuncState& fs) {
    for (auto& lv : fs.proto->_localvarinfos)
      if (lv._end_op == INT32_MAX) lv._end_op = (int32_t)fs.proto->_instructions.size() - 1;
    fs.proto->_stacksize += 4;
  }

  // ------------------------------------------------------------ expressions
  void Materialize(ExpState& es) {
    switch (es.kind) {
      case E_LOCAL: Emit(OP_LOADLOCAL, es.idx, 1); break;
      case E_FREE: Emit(OP_LOADFREE, es.idx, 1); break;
      case E_FIELD:
      case E_FIELDROOT: {
        uint8_t ident = es.kind == E_FIELD && es.ident ? 1 : 0;
        // a constant key is read straight from the literals
        if (SQInstruction* last = FoldableLast(OP_LOADLIT)) {
          last->op = OP_GETK;
          last->b = ident;
          _fs->sp--;
          FoldLocalObject(OP_GETLOCALK);
        } else {
          Emit(OP_GET, 0, -1, ident);
        }
        break;
      }
      default: break;
    }
    es.kind = E_EXPR;
  }

  ExpState Expr() {
    ExpState es = Expression();
    Materialize(es);
    return es;
  }

  void CommaExpr() {
    Expr();
    while (_tok == ',') {
      Lex();
      Emit(OP_POP, 1, -1);
      Expr();
    }
  }

  bool IsLvalue(const ExpState& es) { return es.kind == E_LOCAL || es.kind == E_FIELD || es.kind == E_FIELDROOT; }

  // Nesting of expressions and statements is bounded so that hostile text
  // cannot exhaust the C stack of the recursive descent.
  struct DepthGuard {
    Compiler* c;
    explicit DepthGuard(Compiler* cc) : c(cc) {
      if (++c->_depth > c->_maxnesting) c->Error("expression or block nested too deeply");
    }
    ~DepthGuard() { c->_depth--; }
  };
  int _depth = 0;

  ExpState Expression() {
    DepthGuard guard(this);
    ExpState es = LogicalOrExp();
    switch (_tok) {
      case '=':
      case TK_NEWSLOT:
      case TK_PLUSEQ:
      case TK_MINUSEQ:
      case TK_MULEQ:
      case TK_DIVEQ:
      case TK_MODEQ: {
        int op = _tok;
        if (es.isparent) Error("parent cannot be set");
        if (es.kind == E_FREE || (es.kind == E_CONST && (op == '=' || op == TK_NEWSLOT)))
          Error("free variables cannot be modified");
        if (es.kind == E_CONST) {
          // compound assignment to a constant works on a copy of its value
          uint8_t aop = op == TK_PLUSEQ ? OP_ADD : op == TK_MINUSEQ ? OP_SUB : op == TK_MULEQ ? OP_MUL : op == TK_DIVEQ ? OP_DIV : OP_MOD;
          Lex();
          Expr();
          Emit(aop, 0, -1);
          es.kind = E_EXPR;
          break;
        }
        if (!IsLvalue(es)) Error("can't assign expression");
        if (op == TK_NEWSLOT && es.kind == E_LOCAL) Error("can't 'create' a local slot");
        Lex();
        if (op == '=' || op == TK_NEWSLOT) {
          Expr();
          if (es.kind == E_LOCAL)
            Emit(OP_STORELOCAL, es.idx, 0);
          else if (op == '=')
            Emit(OP_SET, 0, -2, es.ident ? 1 : 0);
          else
            Emit(OP_NEWSLOT, 0, -2, 0);
        } else {
          uint8_t aop = op == TK_PLUSEQ ? OP_ADD : op == TK_MINUSEQ ? OP_SUB : op == TK_MULEQ ? OP_MUL : op == TK_DIVEQ ? OP_DIV : OP_MOD;
          // the target is read after the right-hand side is evaluated
          if (es.kind == E_LOCAL) {
            Expr();
            Emit(OP_LOADLOCAL, es.idx, 1);
            Emit(OP_SWAP, 0, 0);
            Emit(aop, 0, -1);
            Emit(OP_STORELOCAL, es.idx, 0);
          } else {
            Expr();
            Emit(OP_COMPARITH, 0, -2, aop, es.ident ? 1 : 0);
          }
        }
        es.kind = E_EXPR;
        break;
      }
      case '?': {
        Materialize(es);
        Lex();
        size_t jz = Emit(OP_JZ, 0, -1);
        Expr();
        size_t jend = Emit(OP_JMP, 0, 0);
        _fs->sp--;
        Expect(':');
        Lex();
        Patch(jz, Pc());
        Expr();
        Patch(jend, Pc());
        es.kind = E_EXPR;
        break;
      }
      default:
        break;
    }
    return es;
  }

  ExpState LogicalOrExp() {
    ExpState es = LogicalAndExp();
    while (_tok == TK_OR) {
      Materialize(es);
      Lex();
      size_t j = Emit(OP_OR, 0, -1);
      ExpState r = LogicalOrExp();
      Materialize(r);
      Patch(j, Pc());
    }
    return es;
  }

  // 'in' and 'instanceof' bind as loosely as '&&': "k in t == false" tests
  // k against the comparison's result.
  ExpState LogicalAndExp() {
    ExpState es = BitwiseOrExp();
    for (;;) {
      switch (_tok) {
        case TK_AND: {
          Materialize(es);
          Lex();
          size_t j = Emit(OP_AND, 0, -1);
          ExpState r = LogicalAndExp();
          Materialize(r);
          Patch(j, Pc());
          break;
        }
        case TK_IN: BinOp(es, OP_IN, &Compiler::BitwiseOrExp); break;
        case TK_INSTANCEOF: BinOp(es, OP_INSTANCEOF, &Compiler::BitwiseOrExp); break;
        default: return es;
      }
    }
  }

  template <typename F>
  void BinOp(ExpState& es, uint8_t op, F next) {
    Materialize(es);
    Lex();
    ExpState r = (this->*next)();
    Materialize(r);
    // an integer constant on the right is folded into the operation
    if ((op >= OP_ADD && op <= OP_MOD) || (op >= OP_LT && op <= OP_GE)) {
      if (SQInstruction* last = FoldableLast(OP_LOADINT)) {
        last->op = op <= OP_MOD ? OP_ARITHK : OP_CMPK;
        last->b = op;
        _fs->sp--;
        return;
      }
    }
    Emit(op, 0, -1);
  }

  ExpState BitwiseOrExp() {
    ExpState es = BitwiseXorExp();
    while (_tok == '|') BinOp(es, OP_BOR, &Compiler::BitwiseXorExp);
    return es;
  }
  ExpState BitwiseXorExp() {
    ExpState es = BitwiseAndExp();
    while (_tok == '^') BinOp(es, OP_BXOR, &Compiler::BitwiseAndExp);
    return es;
  }
  ExpState BitwiseAndExp() {
    ExpState es = CompExp();
    while (_tok == '&') BinOp(es, OP_BAND, &Compiler::CompExp);
    return es;
  }
  ExpState CompExp() {
    ExpState es = ShiftExp();
    for (;;) {
      switch (_tok) {
        case TK_EQ: BinOp(es, OP_EQ, &Compiler::ShiftExp); break;
        case TK_NE: BinOp(es, OP_NE, &Compiler::ShiftExp); break;
        case '<': BinOp(es, OP_LT, &Compiler::ShiftExp); break;
        case '>': BinOp(es, OP_GT, &Compiler::ShiftExp); break;
        case TK_LE: BinOp(es, OP_LE, &Compiler::ShiftExp); break;
        case TK_GE: BinOp(es, OP_GE, &Compiler::ShiftExp); break;
        default: return es;
      }
    }
  }
  ExpState ShiftExp() {
    ExpState es = PlusExp();
    for (;;) {
      switch (_tok) {
        case TK_SHIFTL: BinOp(es, OP_SHL, &Compiler::PlusExp); break;
        case TK_SHIFTR: BinOp(es, OP_SHR, &Compiler::PlusExp); break;
        case TK_USHIFTR: BinOp(es, OP_USHR, &Compiler::PlusExp); break;
        default: return es;
      }
    }
  }
  ExpState PlusExp() {
    ExpState es = MultExp();
    for (;;) {
      switch (_tok) {
        case '+': BinOp(es, OP_ADD, &Compiler::MultExp); break;
        case '-': BinOp(es, OP_SUB, &Compiler::MultExp); break;
        default: return es;
      }
    }
  }
  ExpState MultExp() {
    ExpState es = PrefixedExpr();
    for (;;) {
      switch (_tok) {
        case '*': BinOp(es, OP_MUL, &Compiler::PrefixedExpr); break;
        case '/': BinOp(es, OP_DIV, &Compiler::PrefixedExpr); break;
        case '%': BinOp(es, OP_MOD, &Compiler::PrefixedExpr); break;
        default: return es;
      }
    }
  }

  // Unary operators, then a factor with its postfix chain.
  ExpState PrefixedExpr() {
    DepthGuard guard(this);
    ExpState es;
    switch (_tok) {
      case '-': {
        Lex();
        // fold literal negation so that -2147483648 stays an integer
        if (_tok == TK_INTEGER || _tok == TK_FLOAT) {
          ExpState f = PrefixedExpr();
          Materialize(f);
          Emit(OP_NEG, 0, 0);
          return es;
        }
        ExpState f = PrefixedExpr();
        Materialize(f);
        Emit(OP_NEG, 0, 0);
        return es;
      }
      case '!': { Lex(); ExpState f = PrefixedExpr(); Materialize(f); Emit(OP_NOT, 0, 0); return es; }
      case '~': { Lex(); ExpState f = PrefixedExpr(); Materialize(f); Emit(OP_BNOT, 0, 0); return es; }
      case TK_TYPEOF: { Lex(); ExpState f = PrefixedExpr(); Materialize(f); Emit(OP_TYPEOF, 0, 0); return es; }
      case TK_RESUME: { Lex(); ExpState f = PrefixedExpr(); Materialize(f); Emit(OP_RESUME, 0, 0); return es; }
      case TK_CLONE: { Lex(); ExpState f = PrefixedExpr(); Materialize(f); Emit(OP_CLONE, 0, 0); return es; }
      case TK_PLUSPLUS:
      case TK_MINUSMINUS: {
        int t = _tok;
        Lex();
        ExpState f = PrefixedExpr();
        IncDec(f, false, t == TK_PLUSPLUS);
        return es;
      }
      case TK_DELETE: {
        Lex();
        ExpState f = PrefixedExpr();
        if (f.kind == E_FIELD || f.kind == E_FIELDROOT)
          Emit(OP_DELETE, 0, -1);
        else if (f.kind == E_LOCAL || f.kind == E_FREE || f.kind == E_CONST || f.isthis)
          Error("cannot delete a local");
        else
          Error("can't delete an expression");
        return es;
      }
      default:
        break;
    }
    es = Factor();
    for (;;) {
      if (_tok == '.' || _tok == '[' || _tok == '(') es.isthis = es.isparent = false;
      switch (_tok) {
        case '.': {
          Materialize(es);
          Lex();
          if (_tok == TK_PARENT) {
            Lex();
            Emit(OP_GETPARENT, 0, 0);
            es.kind = E_EXPR;
            es.isparent = true;
            break;
          }
          std::string id = ExpectId();
          Emit(OP_LOADLIT, StrLit(id), 1);
          es.kind = E_FIELD;
          es.ident = false;
          break;
        }
        case '[': {
          // '[' at the start of a line would read as either an index or a
          // new element: the language refuses to guess
          if (_lex._nlbefore) Error("cannot brake deref/or comma needed after [exp]=exp slot declaration");
          Materialize(es);
          Lex();
          Expr();
          Expect(']');
          Lex();
          es.kind = E_FIELD;
          es.ident = false;
          break;
        }
        case TK_PLUSPLUS:
        case TK_MINUSMINUS: {
          // a postfix operator needs something it could change
          if (IsEndOfStatement() || es.kind == E_EXPR) return es;
          int t = _tok;
          Lex();
          IncDec(es, true, t == TK_PLUSPLUS);
          return es;
        }
        case '(': {
          if (es.kind == E_FIELD || es.kind == E_FIELDROOT) {
            uint8_t ident = es.ident ? 1 : 0;
            if (SQInstruction* last = FoldableLast(OP_LOADLIT)) {
              last->op = OP_PREPCALLK;
              last->b = ident;
              FoldLocalObject(OP_PREPCALLLOCALK);
            } else {
              Emit(OP_PREPCALL, 0, 0, ident);
            }
          } else {
            Materialize(es);
            Emit(OP_LOADLOCAL, 0, 1);  // caller's 'this'
          }
          Lex();
          int32_t nargs = 1;
          while (_tok != ')') {
            Expr();
            nargs++;
            if (_tok == ',') {  // commas between arguments are optional
              Lex();
              if (_tok == ')') Error("expression expected, found ')'");
            }
          }
          Lex();
          Emit(OP_CALL, nargs, -nargs);
          es.kind = E_EXPR;
          break;
        }
        default:
          return es;
      }
    }
  }

  void IncDec(ExpState& es, bool postfix, bool inc) {
    if (es.kind == E_LOCAL) {
      Emit(OP_INCL, es.idx, 1, postfix ? 1 : 0, inc ? 1 : 0);
    } else if (es.kind == E_FIELD || es.kind == E_FIELDROOT) {
      Emit(OP_INC, 0, -1, postfix ? 1 : 0, inc ? 1 : 0);
    } else if (es.kind == E_FREE) {
      // a free variable is a copy: the increment does not outlive the expression
      Emit(OP_LOADFREE, es.idx, 1);
      if (!postfix) {
        Emit(OP_LOADINT, 1, 1);
        Emit(inc ? OP_ADD : OP_SUB, 0, -1);
      }
    } else if (es.kind == E_CONST) {
      // the constant stays as it is; either form gives the changed copy
      Emit(OP_LOADINT, 1, 1);
      Emit(inc ? OP_ADD : OP_SUB, 0, -1);
    } else if (!postfix) {
      // "++1" is the value plus one, as for a constant
      Emit(OP_LOADINT, 1, 1);
      Emit(inc ? OP_ADD : OP_SUB, 0, -1);
    } else {
      Error("can't '++' or '--' an expression");
    }
    es.kind = E_EXPR;
  }

  bool LookupConst(const std::string& name, SQObjectPtr& val) {
    if (sqtype(_ss->_consts) != OT_TABLE) return false;
    return _table(_ss->_consts)->Get(_ss->Str(name.c_str()), val);
  }

  ExpState Factor() {
    ExpState es;
    switch (_tok) {
      case TK_STRING_LITERAL:
        Emit(OP_LOADLIT, StrLit(_lex._svalue), 1);
        Lex();
        break;
      case TK_INTEGER:
        Emit(OP_LOADINT, _lex._nvalue, 1);
        Lex();
        break;
      case TK_FLOAT: {
        int32_t bits;
        memcpy(&bits, &_lex._fvalue, 4);
        Emit(OP_LOADFLOAT, bits, 1);
        Lex();
        break;
      }
      case TK_NULL: Emit(OP_LOADNULL, 0, 1); Lex(); break;
      case TK_TRUE: Emit(OP_LOADBOOL, 0, 1, 1); Lex(); break;
      case TK_FALSE: Emit(OP_LOADBOOL, 0, 1, 0); Lex(); break;
      case TK___LINE__: Emit(OP_LOADINT, (int32_t)_lex._currentline, 1); Lex(); break;
      case TK___FILE__: Emit(OP_LOADLIT, StrLit(_source), 1); Lex(); break;
      case TK_VARGC: Emit(OP_VARGC, 0, 1); Lex(); break;
      case TK_VARGV:
        Lex();
        Expect('[');
        Lex();
        Expr();
        Expect(']');
        Lex();
        Emit(OP_VARGV, 0, 0);
        break;
      case TK_THIS:
        Emit(OP_LOADLOCAL, 0, 1);
        Lex();
        es.isthis = true;
        break;
      case TK_PARENT:  // the delegate of 'this'
        Emit(OP_LOADLOCAL, 0, 1);
        Emit(OP_GETPARENT, 0, 0);
        Lex();
        es.isparent = true;
        break;
      case TK_DOUBLE_COLON: {
        Lex();
        Emit(OP_LOADROOT, 0, 1);
        if (_tok == TK_PARENT) {
          Lex();
          Emit(OP_GETPARENT, 0, 0);
          es.isparent = true;
          break;
        }
        std::string id = ExpectId();
        Emit(OP_LOADLIT, StrLit(id), 1);
        es.kind = E_FIELDROOT;
        break;
      }
      case TK_IDENTIFIER:
      case TK_CONSTRUCTOR: {
        std::string id = _tok == TK_CONSTRUCTOR ? std::string("constructor") : _lex._svalue;
        Lex();
        int32_t l = FindLocal(id);
        if (l >= 0) {
          es.kind = E_LOCAL;
          es.idx = l;
          break;
        }
        int32_t o = FindOuter(id);
        if (o >= 0) {
          es.kind = E_FREE;
          es.idx = o;
          break;
        }
        SQObjectPtr cv;
        if (LookupConst(id, cv)) {
          if (sqtype(cv) == OT_TABLE) {
            // an enum exists only as Name.member, resolved here and now
            Expect('.');
            Lex();
            std::string member = ExpectId();
            SQObjectPtr mv;
            if (!_table(cv)->Get(_ss->Str(member.c_str()), mv)) Error("invalid constant [" + id + "." + member + "]");
            cv = mv;
          }
          EmitLoad(cv);
          es.kind = E_CONST;
          break;
        }
        Emit(OP_LOADLOCAL, 0, 1);
        Emit(OP_LOADLIT, StrLit(id), 1);
        es.kind = E_FIELD;
        es.ident = true;
        break;
      }
      case '(':
        Lex();
        CommaExpr();
        Expect(')');
        Lex();
        break;
      case '[': {
        Lex();
        Emit(OP_NEWARRAY, 0, 1);
        while (_tok != ']') {
          Expr();
          Emit(OP_APPEND, 0, -1);
          if (_tok == ',') Lex();  // commas between elements are optional
        }
        Lex();
        break;
      }
      case '{':
        Lex();
        Emit(OP_NEWTABLE, 0, 1);
        ParseTableOrClass(',', '}', false);
        break;
      case TK_FUNCTION:
        Lex();
        FunctionExp("", true);
        break;
      case TK_CLASS:
        Lex();
        ClassExp();
        break;
      case TK_DELEGATE: {
        Lex();
        Expr();
        Expect(':');
        Lex();
        Expr();
        Emit(OP_DELEGATE, 0, -1);
        break;
      }
      case '-':
      case '!':
      case '~':
      case TK_TYPEOF:
      case TK_RESUME:
      case TK_CLONE:
      case TK_DELETE:
      case TK_PLUSPLUS:
      case TK_MINUSMINUS: {
        ExpState u = PrefixedExpr();
        Materialize(u);
        break;
      }
      default:
        Error("expression expected");
    }
    return es;
  }

  // Table constructor or class body: the container is on the stack top.
  void ParseTableOrClass(int separator, int terminator, bool isclass) {
    while (_tok != terminator) {
      bool hasattrs = false;
      bool isstatic = false;
      if (isclass) {
        if (_tok == TK_ATTR_OPEN) {
          Lex();
          Emit(OP_NEWTABLE, 0, 1);
          ParseTableOrClass(',', TK_ATTR_CLOSE, false);
          hasattrs = true;
        }
        if (_tok == TK_STATIC) {
          isstatic = true;
          Lex();
        }
        if (!hasattrs) Emit(OP_LOADNULL, 0, 1);
      }
      switch (_tok) {
        case TK_FUNCTION:
        case TK_CONSTRUCTOR: {
          bool ctor = _tok == TK_CONSTRUCTOR;
          Lex();
          std::string name = ctor ? std::string("constructor") : ExpectId();
          Emit(OP_LOADLIT, StrLit(name), 1);
          Expect('(');
          FunctionExp(name, false);
          break;
        }
        case '[':
          Lex();
          Expr();
          Expect(']');
          Lex();
          Expect('=');
          Lex();
          Expr();
          break;
        default: {
          std::string name = ExpectId();
          Emit(OP_LOADLIT, StrLit(name), 1);
          Expect('=');
          Lex();
          Expr();
          break;
        }
      }
      if (isclass)
        Emit(OP_NEWSLOTA, 0, -3, isstatic ? 1 : 0);
      else
        Emit(OP_NEWSLOT, 0, -2, 1);
      if (_tok == separator) Lex();
    }
    Lex();
  }

  void ClassExp() {
    bool hasbase = false;
    if (_tok == TK_EXTENDS) {
      Lex();
      Expr();
      hasbase = true;
    }
    bool hasattrs = false;
    if (_tok == TK_ATTR_OPEN) {
      Lex();
      Emit(OP_NEWTABLE, 0, 1);
      ParseTableOrClass(',', TK_ATTR_CLOSE, false);
      hasattrs = true;
    }
    Expect('{');
    Lex();
    int32_t pops = (hasbase ? 1 : 0) + (hasattrs ? 1 : 0);
    Emit(OP_CLASS, 0, 1 - pops, hasbase ? 1 : 0, hasattrs ? 1 : 0);
    ParseTableOrClass(';', '}', true);
  }

  // Parses '(params) [: (free vars)] body' and pushes the closure.
  void FunctionExp(const std::string& name, bool lexparen) {
    Expect('(');
    Lex();
    FuncState fs;
    NewProto(fs, _fs);
    if (!name.empty()) fs.proto->_name = _ss->Str(name.c_str());
    FuncState* outer = _fs;
    _fs = &fs;
    AddParam("this");
    int32_t ndefaults = 0;
    while (_tok != ')') {
      if (_tok == TK_VARPARAMS) {
        if (ndefaults > 0) Error("function with default parameters cannot have variable number of parameters");
        fs.proto->_varparams = true;
        fs.proto->_parameters.push_back(_ss->Str("..."));
        Lex();
        if (_tok != ')') Error("expected ')'");
        break;
      }
      std::string p = ExpectId();
      AddParam(p);
      if (_tok == '=') {
        Lex();
        _fs = outer;
        Expr();
        _fs = &fs;
        ndefaults++;
      } else if (ndefaults > 0) {
        Error("expected '='");
      }
      if (_tok == ',') Lex();
      else if (_tok != ')') Error("expected ')' or ','");
    }
    Lex();
    fs.proto->_ndefaultparams = ndefaults;
    if (_tok == ':') {
      Lex();
      Expect('(');
      Lex();
      while (_tok != ')') {
        std::string id = ExpectId();
        _fs = outer;
        // the value as the enclosing function sees it now
        int32_t l = FindLocal(id);
        if (l >= 0) {
          Emit(OP_LOADLOCAL, l, 1);
        } else if (FindOuter(id) >= 0) {
          Emit(OP_LOADFREE, FindOuter(id), 1);
        } else {
          // not a constant: free variables are read by name at run time
          Emit(OP_LOADLOCAL, 0, 1);
          Emit(OP_LOADLIT, StrLit(id), 1);
          Emit(OP_GET, 0, -1, 1);
        }
        _fs = &fs;
        fs.outers.push_back(id);
        fs.proto->_outervalues.push_back(_ss->Str(id.c_str()));
        if (_tok == ',') Lex();
        else if (_tok != ')') Error("expected ')' or ','");
      }
      Lex();
    }
    (void)lexparen;
    // body
    Statement(false);
    Emit(OP_LOADNULL, 0, 1);
    Emit(OP_RETURN, 0, -1, 1);
    CloseFunction(fs);
    _fs = outer;
    outer->proto->_functions.push_back(fs.protoref);
    int32_t n = (int32_t)fs.outers.size() + ndefaults;
    Emit(OP_CLOSURE, (int32_t)outer->proto->_functions.size() - 1, 1 - n);
  }

  // ------------------------------------------------------------ statements
  void Statement(bool closeframe = true) {
    (void)closeframe;
    DepthGuard guard(this);
    switch (_tok) {
      case ';': Lex(); break;
      case TK_IF: IfStatement(); break;
      case TK_WHILE: WhileStatement(); break;
      case TK_DO: DoWhileStatement(); break;
      case TK_FOR: ForStatement(); break;
      case TK_FOREACH: ForEachStatement(); break;
      case TK_SWITCH: SwitchStatement(); break;
      case TK_LOCAL: LocalDeclStatement(); break;
      case TK_RETURN:
      case TK_YIELD: {
        bool isyield = _tok == TK_YIELD;
        if (isyield) _fs->proto->_bgenerator = true;
        Lex();
        bool hasval = !IsEndOfStatement();
        if (hasval) CommaExpr();
        else Emit(OP_LOADNULL, 0, 1);
        if (isyield) {
          Emit(OP_YIELD, 0, 0, hasval ? 1 : 0);
          Emit(OP_POP, 1, -1);
        } else {
          if (hasval && !_fs->proto->_bgenerator) {
            // a call in return position becomes a tail call
            auto& ins = _fs->proto->_instructions;
            if (!ins.empty() && ins.back().op == OP_CALL && _fs->ntraps == 0) ins.back().op = OP_TAILCALL;
          }
          Emit(OP_RETURN, 0, -1, hasval ? 1 : 0);
        }
        break;
      }
      case TK_BREAK: {
        if (_fs->loops.empty()) Error("'break' has to be in a loop block");
        LoopInfo& li = _fs->loops.back();
        for (int32_t i = li.ntraps; i < _fs->ntraps; i++) Emit(OP_POPTRAP, 0, 0);
        int32_t n = _fs->sp - li.sp;
        if (n > 0) {
          Emit(OP_POP, n, 0);
        }
        li.breaks.push_back(Emit(OP_JMP, 0, 0));
        Lex();
        break;
      }
      case TK_CONTINUE: {
        LoopInfo* li = nullptr;
        for (size_t i = _fs->loops.size(); i-- > 0;)
          if (!_fs->loops[i].isswitch) {
            li = &_fs->loops[i];
            break;
          }
        if (!li) Error("'continue' has to be in a loop block");
        for (int32_t i = li->ntraps; i < _fs->ntraps; i++) Emit(OP_POPTRAP, 0, 0);
        int32_t n = _fs->sp - li->sp;
        if (n > 0) Emit(OP_POP, n, 0);
        li->continues.push_back(Emit(OP_JMP, 0, 0));
        Lex();
        break;
      }
      case TK_FUNCTION: FunctionStatement(); break;
      case TK_CLASS: ClassStatement(); break;
      case TK_ENUM: EnumStatement(); break;
      case TK_CONST: ConstStatement(); break;
      case '{': {
        Lex();
        size_t nl = _fs->locals.size();
        while (_tok != '}') {
          Statement();
          if (_lex._prevtoken != '}' && _lex._prevtoken != ';') OptionalSemicolon();
        }
        Lex();
        PopScope(nl);
        break;
      }
      case TK_TRY: TryCatchStatement(); break;
      case TK_THROW:
        Lex();
        CommaExpr();
        Emit(OP_THROW, 0, -1);
        break;
      default: {
        CommaExpr();
        DropValue();
        break;
      }
    }
  }

  // A loop body leaves its separator to the enclosing statement list, so
  // "for (...) s += i; return s;" reads in the main chunk too.
  void ScopedStatement() {
    size_t nl = _fs->locals.size();
    Statement();
    PopScope(nl);
  }

  void BranchStatement() {
    size_t nl = _fs->locals.size();
    Statement();
    PopScope(nl);
  }

  void IfStatement() {
    Lex();
    Expect('(');
    Lex();
    const size_t cond = Pc();
    CommaExpr();
    Expect(')');
    Lex();
    const CondJump jz = EmitCondJump(cond);
    // Each branch needs its separator, even a { } block: "if (c) { } x = 1;"
    // on one line is an error.
    BranchStatement();
    if (_tok != '}' && _tok != TK_ELSE) OptionalSemicolon();
    if (_tok == TK_ELSE) {
      size_t jend = Emit(OP_JMP, 0, 0);
      PatchCond(jz, Pc());
      Lex();
      BranchStatement();
      OptionalSemicolon();
      Patch(jend, Pc());
    } else {
      PatchCond(jz, Pc());
    }
  }

  // The value of an expression statement (or a for loop's increment) is
  // dropped: the pop is folded into a preceding local store or increment.
  [[gnu::noinline]] void DropValue() {
    auto& ins = _fs->proto->_instructions;
    if (!ins.empty() && ins.back().op == OP_STORELOCAL && _fs->lastjumptarget < (int32_t)Pc()) {
      ins.back().op = OP_STORELOCALPOP;
      _fs->sp--;
    } else if (!ins.empty() && ins.back().op == OP_INCL && _fs->lastjumptarget < (int32_t)Pc()) {
      ins.back().b = 2;
      _fs->sp--;
    } else {
      Emit(OP_POP, 1, -1);
    }
  }

  void BeginLoop(bool isswitch = false) { _fs->loops.push_back({_fs->sp, _fs->ntraps, {}, {}, isswitch}); }
  void EndLoop(size_t continuetarget, size_t breaktarget) {
    LoopInfo li = _fs->loops.back();
    _fs->loops.pop_back();
    for (size_t j : li.breaks) Patch(j, breaktarget);
    for (size_t j : li.continues) {
      if (li.isswitch)
        _fs->loops.back().continues.push_back(j);
      else
        Patch(j, continuetarget);
    }
  }

  void WhileStatement() {
    Lex();
    Expect('(');
    Lex();
    MarkLoopTarget();
    size_t top = Pc();
    CommaExpr();
    Expect(')');
    Lex();
    const CondJump jz = EmitCondJump(top);
    BeginLoop();
    ScopedStatement();
    Emit(OP_JMP, (int32_t)top, 0);
    PatchCond(jz, Pc());
    EndLoop(top, Pc());
  }

  void DoWhileStatement() {
    Lex();
    MarkLoopTarget();
    size_t top = Pc();
    BeginLoop();
    {
      size_t nl = _fs->locals.size();
      Statement();
      if (_lex._prevtoken != '}' && _lex._prevtoken != ';') OptionalSemicolon();
      PopScope(nl);
    }
    Expect(TK_WHILE);
    MarkLoopTarget();
    size_t cont = Pc();
    Lex();
    Expect('(');
    Lex();
    CommaExpr();
    Expect(')');
    Lex();
    size_t jz = Emit(OP_JZ, 0, -1);
    Emit(OP_JMP, (int32_t)top, 0);
    Patch(jz, Pc());
    EndLoop(cont, Pc());
  }

  void ForStatement() {
    Lex();
    size_t nl = _fs->locals.size();
    Expect('(');
    Lex();
    if (_tok == TK_LOCAL) {
      LocalDeclStatement();
    } else if (_tok != ';') {
      CommaExpr();
      Emit(OP_POP, 1, -1);
    }
    Expect(';');
    Lex();
    MarkLoopTarget();
    size_t top = Pc();
    size_t jz = SIZE_MAX;
    if (_tok != ';') {
      CommaExpr();
      jz = Emit(OP_JZ, 0, -1);
    }
    Expect(';');
    Lex();
    // the increment is compiled now but placed after the body
    MarkLoopTarget();
    size_t incstart = Pc();
    int32_t lastline = _fs->lastline;
    if (_tok != ')') {
      CommaExpr();
      DropValue();
    }
    Expect(')');
    Lex();
    auto& ins = _fs->proto->_instructions;
    std::vector<SQInstruction> inc(ins.begin() + (long)incstart, ins.end());
    ins.resize(incstart);
    auto& li = _fs->proto->_lineinfos;
    std::vector<SQLineInfo> incl;
    while (!li.empty() && li.back()._op >= (int32_t)incstart) {
      incl.insert(incl.begin(), li.back());
      li.pop_back();
    }
    _fs->lastline = lastline;
    BeginLoop();
    ScopedStatement();
    size_t cont = Pc();
    int32_t shift = (int32_t)cont - (int32_t)incstart;
    for (auto& l : incl) {
      l._op += shift;
      li.push_back(l);
    }
    if (!incl.empty()) _fs->lastline = incl.back()._line;
    for (auto& i : inc) {
      // jumps inside the increment (&&, ||, ?:) move with it
      if (i.op == OP_JMP || i.op == OP_JZ || i.op == OP_AND || i.op == OP_OR) i.arg += shift;
      ins.push_back(i);
    }
    Emit(OP_JMP, (int32_t)top, 0);
    if (jz != SIZE_MAX) Patch(jz, Pc());
    EndLoop(cont, Pc());
    PopScope(nl);
  }

  void ForEachStatement() {
    Lex();
    Expect('(');
    Lex();
    std::string keyname, valname = ExpectId();
    if (_tok == ',') {
      Lex();
      keyname = valname;
      valname = ExpectId();
    }
    Expect(TK_IN);
    Lex();
    size_t nl = _fs->locals.size();
    Expr();  // container
    Expect(')');
    Lex();
    // Hidden loop slots: the container is not shown to debuggers at all, and
    // the iterator is listed after the loop variables, as reports show them.
    int32_t cslot = _fs->sp - 1;
    _fs->locals.push_back({"@container@", cslot, SIZE_MAX});
    Emit(OP_LOADNULL, 0, 1);
    Emit(OP_LOADNULL, 0, 1);
    Emit(OP_LOADNULL, 0, 1);
    PushLocal(keyname.empty() ? "@INDEX@" : keyname, cslot + 2);
    PushLocal(valname, cslot + 3);
    PushLocal("@ITERATOR@", cslot + 1);
    MarkLoopTarget();
    size_t top = Pc();
    size_t fe = Emit(OP_FOREACH, 0, 0, 0, (uint16_t)cslot);
    BeginLoop();
    ScopedStatement();
    Emit(OP_JMP, (int32_t)top, 0);
    Patch(fe, Pc());
    EndLoop(top, Pc());
    PopScope(nl);
  }

  void SwitchStatement() {
    Lex();
    Expect('(');
    Lex();
    CommaExpr();
    Expect(')');
    Lex();
    Expect('{');
    Lex();
    size_t nl = _fs->locals.size();
    int32_t slot = _fs->sp - 1;
    DeclareTopAsLocal("@switch@");
    BeginLoop(true);
    size_t skipnext = SIZE_MAX;  // jump from the end of a case body into the next body
    size_t jnext = SIZE_MAX;     // failed comparison jumps to the next test
    while (_tok == TK_CASE) {
      Lex();
      if (jnext != SIZE_MAX) Patch(jnext, Pc());
      Emit(OP_LOADLOCAL, slot, 1);
      Expr();
      Emit(OP_EQ, 0, -1);
      jnext = Emit(OP_JZ, 0, -1);
      Expect(':');
      Lex();
      if (skipnext != SIZE_MAX) Patch(skipnext, Pc());
      size_t bl = _fs->locals.size();
      while (_tok != TK_CASE && _tok != TK_DEFAULT && _tok != '}') {
        Statement();
        if (_lex._prevtoken != '}' && _lex._prevtoken != ';') OptionalSemicolon();
      }
      PopScope(bl);
      skipnext = Emit(OP_JMP, 0, 0);
    }
    if (jnext != SIZE_MAX) Patch(jnext, Pc());
    if (_tok == TK_DEFAULT) {
      Lex();
      Expect(':');
      Lex();
      if (skipnext != SIZE_MAX) Patch(skipnext, Pc());
      skipnext = SIZE_MAX;
      size_t bl = _fs->locals.size();
      // default comes last: a case after it is a missing '}'
      while (_tok != '}' && _tok != TK_CASE && _tok != TK_DEFAULT) {
        Statement();
        if (_lex._prevtoken != '}' && _lex._prevtoken != ';') OptionalSemicolon();
      }
      PopScope(bl);
    }
    Expect('}');
    Lex();
    if (skipnext != SIZE_MAX) Patch(skipnext, Pc());
    EndLoop(0, Pc());
    PopScope(nl);
  }

  void LocalDeclStatement() {
    Lex();
    do {
      std::string name = ExpectId();
      if (_tok == '=') {
        Lex();
        Expr();
      } else {
        Emit(OP_LOADNULL, 0, 1);
      }
      DeclareTopAsLocal(name);
      if (_tok != ',') break;
      Lex();
    } while (true);
  }

  void FunctionStatement() {
    Lex();
    std::string id = ExpectId();
    // function a::b::c() declares c in a.b
    Emit(OP_LOADLOCAL, 0, 1);
    Emit(OP_LOADLIT, StrLit(id), 1);
    bool first = true;
    while (_tok == TK_DOUBLE_COLON) {
      Lex();
      Emit(OP_GET, 0, -1, first ? 1 : 0);
      first = false;
      id = ExpectId();
      Emit(OP_LOADLIT, StrLit(id), 1);
    }
    Expect('(');
    FunctionExp(id, true);
    Emit(OP_NEWSLOT, 0, -2, 0);
    Emit(OP_POP, 1, -1);
  }

  void ClassStatement() {
    Lex();
    ExpState es = PrefixedExpr();
    if (es.kind == E_LOCAL) Error("cannot create a class in a local with the syntax(class <local>)");
    if (es.kind != E_FIELD && es.kind != E_FIELDROOT) Error("invalid class name");
    ClassExp();
    Emit(OP_NEWSLOT, 0, -2, 0);
    Emit(OP_POP, 1, -1);
  }

  SQObjectPtr ExpectScalar() {
    SQObjectPtr v;
    bool neg = false;
    if (_tok == '-') {
      neg = true;
      Lex();
    }
    switch (_tok) {
      case TK_INTEGER: v = SQObjectPtr(neg ? (SQInteger)(0u - (uint32_t)_lex._nvalue) : _lex._nvalue); break;
      case TK_FLOAT: v = SQObjectPtr(neg ? -_lex._fvalue : _lex._fvalue); break;
      default:
        if (neg) Error("scalar expected : integer,float");
        if (_tok != TK_STRING_LITERAL) Error("scalar expected : integer,float or string");
        v = _ss->Str(_lex._svalue.c_str(), (SQInteger)_lex._svalue.size());
        break;
    }
    Lex();
    return v;
  }

  void ConstStatement() {
    Lex();
    std::string id = ExpectId();
    Expect('=');
    Lex();
    SQObjectPtr v = ExpectScalar();
    OptionalSemicolon();
    if (sqtype(_ss->_consts) == OT_TABLE) _table(_ss->_consts)->NewSlot(_ss->Str(id.c_str()), v);
  }

  void EnumStatement() {
    Lex();
    std::string id = ExpectId();
    Expect('{');
    Lex();
    SQObjectPtr tbl = sq_make(OT_TABLE, SQTable::Create(_ss, 0));
    SQInteger n = 0;
    while (_tok != '}') {
      std::string key = ExpectId();
      SQObjectPtr v;
      if (_tok == '=') {
        Lex();
        v = ExpectScalar();
      } else {
        v = SQObjectPtr(n++);
      }
      _table(tbl)->NewSlot(_ss->Str(key.c_str()), v);
      if (_tok == ',') Lex();
    }
    Lex();
    if (sqtype(_ss->_consts) == OT_TABLE) _table(_ss->_consts)->NewSlot(_ss->Str(id.c_str()), tbl);
  }

  void TryCatchStatement() {
    Lex();
    size_t trap = Emit(OP_PUSHTRAP, 0, 0);
    _fs->ntraps++;
    for (auto& l : _fs->loops) (void)l;
    ScopedStatement();
    _fs->ntraps--;
    Emit(OP_POPTRAP, 0, 0);
    size_t jend = Emit(OP_JMP, 0, 0);
    Patch(trap, Pc());
    Expect(TK_CATCH);
    Lex();
    Expect('(');
    Lex();
    std::string ex = ExpectId();
    Expect(')');
    Lex();
    size_t nl = _fs->locals.size();
    // the VM pushes the exception here
    _fs->sp++;
    if (_fs->sp > _fs->proto->_stacksize) _fs->proto->_stacksize = _fs->sp;
    DeclareTopAsLocal(ex);
    ScopedStatement();
    PopScope(nl);
    Patch(jend, Pc());
  }
};

}  // namespace

namespace {

// Nested expressions and blocks count one or two levels each (a pair of
// parentheses counts two): the compile thread's stack below holds this many.
constexpr int kMaxNesting = 10000;
// Without a thread of its own the compiler shares the caller's stack, whose
// size it cannot know.
constexpr int kMaxNestingOnCallerStack = 300;
// Recursive descent needs a few hundred bytes of stack a level (more under
// the sanitizers); the pages are only touched as deep as the text nests.
constexpr size_t kCompileStackBytes = size_t(256) << 20;

struct CompileJob {
  SQVM* v;
  SQLEXREADFUNC rg;
  SQUserPointer up;
  const char* sourcename;
  bool lineinfo;
  int maxnesting;
  SQObjectPtr* out;
  std::string err;
  SQInteger line = 0, col = 0;
  bool ok = false;
};

void RunCompile(CompileJob& job) {
  try {
    Compiler c(job.v, job.rg, job.up, job.sourcename, job.lineinfo, job.maxnesting);
    job.ok = c.Compile(*job.out, job.err, job.line, job.col);
  } catch (const std::bad_alloc&) {
    job.ok = false;
    job.err = "out of memory";
  } catch (const std::length_error&) {
    job.ok = false;
    job.err = "out of memory";
  }
}

// One compile thread for the whole process, started at the first compile
// and kept: starting and ending a thread with a stack this large cost more
// than most compiles (the stack mapped and unmapped each time, and under the
// sanitizers its shadow cleared), and a battle compiles hundreds of scripts.
class CompileWorker {
 public:
  // The process's worker, started at the first call; null when no thread
  // can be had.
  static CompileWorker* Get() {
    // Never destroyed: the thread waits on it until the process ends.
    static CompileWorker* const worker = Start();
    return worker;
  }

  // Runs the job on the worker's stack; the caller waits, so the VM is never
  // used by two threads at once. Callers on several threads take turns.
  void Run(CompileJob& job) {
    std::lock_guard<std::mutex> turn(turn_);
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &job;
    wake_.notify_all();
    wake_.wait(lock, [this] { return job_ == nullptr; });
  }

  // True on the worker's own thread (a compile started from within one
  // runs where it is: the stack is already the large one).
  static bool OnWorker() { return on_worker_; }

 private:
  static CompileWorker* Start() {
    auto* worker = new CompileWorker();
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
      delete worker;
      return nullptr;
    }
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attr, kCompileStackBytes) == 0 &&
                         pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
                         pthread_create(&thread, &attr, Main, worker) == 0;
    pthread_attr_destroy(&attr);
    if (!started) {
      delete worker;
      return nullptr;
    }
    return worker;
  }

  static void* Main(void* p) {
    on_worker_ = true;
    auto* self = static_cast<CompileWorker*>(p);
    std::unique_lock<std::mutex> lock(self->mutex_);
    for (;;) {
      self->wake_.wait(lock, [self] { return self->job_ != nullptr; });
      CompileJob* job = self->job_;
      lock.unlock();
      RunCompile(*job);
      lock.lock();
      self->job_ = nullptr;
      self->wake_.notify_all();
    }
    return nullptr;
  }

  std::mutex turn_;
  std::mutex mutex_;
  std::condition_variable wake_;
  CompileJob* job_ = nullptr;
  static thread_local bool on_worker_;
};

thread_local bool CompileWorker::on_worker_ = false;

// Runs the compiler on a thread with a stack large enough for the deepest
// nesting allowed.
bool CompileOnOwnStack(CompileJob& job) {
  if (CompileWorker::OnWorker()) {
    RunCompile(job);
    return true;
  }
  CompileWorker* worker = CompileWorker::Get();
  if (worker == nullptr) return false;
  worker->Run(job);
  return true;
}

}  // namespace

bool sq_compile_source(SQVM* v, SQLEXREADFUNC rg, SQUserPointer up, const char* sourcename, SQObjectPtr& out,
                       bool raiseerror, bool lineinfo) {
  CompileJob job{v, rg, up, sourcename, lineinfo, kMaxNesting, &out, {}, 0, 0, false};
  if (!CompileOnOwnStack(job)) {
    // no thread to be had: compile here, within the caller's stack's limit
    job.maxnesting = kMaxNestingOnCallerStack;
    RunCompile(job);
  }
  if (!job.ok) {
    if (raiseerror && v->_sharedstate->_compilererrorhandler)
      v->_sharedstate->_compilererrorhandler(v, job.err.c_str(), sourcename ? sourcename : "", job.line, job.col);
    v->_lasterror = v->_sharedstate->Str(job.err.c_str());
    return false;
  }
  return true;
}

}  // namespace squirrel
