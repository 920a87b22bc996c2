// The compiler folds a constant key or an integer constant into the
// instruction that uses it (calls and reads by name, on a local object too,
// arithmetic and comparisons with a number) and two pushed locals into one
// instruction, and a comparison feeding a conditional jump skips the stack;
// a global named inside a method skips the general lookup on 'this'.
// Each script here must give exactly what the general instructions gave:
// results, error messages and the lines of error reports.
#include <gtest/gtest.h>

#include <string>

#include "support/script_vm_fixture.h"

namespace {

using FoldedInstructions = ScriptVm;

struct FoldedCase {
  const char* name;
  const char* script;
  const char* output;
};

const FoldedCase kFoldedCases[] = {
    // Calls by a constant name: tables, instances, base classes, delegates, the root, weak references, errors
    {"calls.nut",
     R"(local t = { f = function(x) { return "t.f " + x; } };
print(t.f(1) + "\n");
class Base { v = 3; function m(x) { return "Base.m " + x + " " + v; } static function s() { return "static"; } }
class Derived extends Base { v = 4; function m(x) { return Base.m(x) + " via Derived"; } }
local d = Derived();
print(d.m(2) + "\n");
print(Base.s() + "\n");
local par = { g = function() { return "from delegate"; } };
local child = delegate par : {};
print(child.g() + "\n");
function rootfn() { return "root"; }
print(::rootfn() + " " + rootfn() + "\n");
local w = { h = function() { return "weak"; } };
local holder = {};
holder.k <- w.h.weakref();
print(holder.k() + "\n");
try { t.nothere(1); } catch (e) { print("caught: " + e + "\n"); }
try { nothere(1); } catch (e) { print("caught: " + e + "\n"); }
try { d.nope(); } catch (e) { print("caught: " + e + "\n"); }
try { local n = null; n.f(); } catch (e) { print("caught: " + e + "\n"); }
local arr = [3, 1, 2];
print(arr.len() + " " + "abc".len() + " " + arr.top() + "\n");
local c = true;
local keys = { a = function() { return "A"; }, b = function() { return "B"; } };
print(keys[c ? "a" : "b"]() + keys[!c ? "a" : "b"]() + "\n");
print(keys[c ? "a" : "b"] == keys.a);
print("\n");
)",
     R"(t.f 1
Base.m 2 4 via Derived
static
from delegate
root root
weak
caught: the index 'nothere' does not exist
caught: the index 'nothere' does not exist
caught: the index 'nope' does not exist
caught: the index 'f' does not exist
3 3 2
AB
true
)"},
    // Reads by a constant key: tables, instances, class statics, delegates, weak references, errors
    {"reads.nut",
     R"(local t = { x = 1, s = "str" };
print(t.x + " " + t.s + "\n");
class C { f = 10; static k = 20; function m() { return this.f + f; } }
local i = C();
print(i.f + " " + C.k + " " + i.k + " " + i.m() + "\n");
local par = { p = "inherited" };
local child = delegate par : { own = 1 };
print(child.p + " " + child.own + "\n");
try { print(t.missing); } catch (e) { print("caught: " + e + "\n"); }
try { print(i.missing); } catch (e) { print("caught: " + e + "\n"); }
try { local n = null; print(n.x); } catch (e) { print("caught: " + e + "\n"); }
local w = [1, 2];
local wt = { r = w.weakref() };
print(typeof wt.r + " " + wt.r.len() + "\n");
print(::t2 <- 5);
print(" " + ::t2 + "\n");
local c = false;
local u = { a = 1, b = 2 };
print(u[c ? "a" : "b"] + " " + u[!c ? "a" : "b"] + "\n");
)",
     R"(1 str
10 20 20 20
inherited 1
caught: the index 'missing' does not exist
caught: the index 'missing' does not exist
caught: the index 'x' does not exist
array 2
5 5
2 1
)"},
    // Arithmetic with an integer constant: wrapping, division and modulo edge cases, floats, strings, metamethods, errors
    {"arith.nut",
     R"(local a = 7, n = -7, f = 1.5, s = "s", z = null;
print((a + 1) + " " + (a - 10) + " " + (a * 3) + " " + (a / 2) + " " + (a % 3) + "\n");
print((n / 2) + " " + (n % 3) + " " + (n / -1) + " " + (n % -1) + "\n");
local m = -2147483647 - 1;
print((m / -1) + " " + (m % -1) + " " + (m - 1) + " " + (2147483647 + 1) + " " + (m * -1) + "\n");
print((f + 1) + " " + (f - 1) + " " + (f * 2) + " " + (f / 2) + " " + (f % 1) + "\n");
print((s + 1) + "\n");
try { print(a / 0); } catch (e) { print("caught: " + e + "\n"); }
try { print(a % 0); } catch (e) { print("caught: " + e + "\n"); }
try { print(z + 1); } catch (e) { print("caught: " + e + "\n"); }
try { print(s - 1); } catch (e) { print("caught: " + e + "\n"); }
class V { x = 0; constructor(v) { x = v; } function _add(o) { return V(x + o); } function _sub(o) { return V(x - o); }
  function _mul(o) { return V(x * o); } function _div(o) { return V(x / o); } function _modulo(o) { return V(x % o); } }
local v = V(9);
print((v + 1).x + " " + (v - 1).x + " " + (v * 2).x + " " + (v / 2).x + " " + (v % 4).x + "\n");
local q = 5;
q = q + 1; q = q * 2 - 3;
print(q + " " + (q++ + 1) + " " + q + "\n");
)",
     R"(8 -3 21 3 1
-3 -1 7 0
-2147483648 0 2147483647 -2147483648 -2147483648
2.5 0.5 3 0.75 0.5
s1
caught: division by zero
caught: modulo by zero
caught: arith op + on between 'null' and 'integer'
caught: arith op - on between 'string' and 'integer'
10 8 18 4 1
9 10 10
)"},
    // Comparisons with an integer constant, alone and as conditions of if, while, for, && and ||
    {"compare.nut",
     R"(local a = 1, f = 1.5, n = null, s = "x";
print((a < 2) + " " + (a <= 1) + " " + (a > 1) + " " + (a >= 2) + "\n");
print((f < 2) + " " + (f > 1) + " " + (n < 1) + " " + (-2147483647 - 1 < 0) + " " + (2147483647 > -2) + "\n");
try { print(s < 1); } catch (e) { print("caught: " + e + "\n"); }
try { if (s < 1) print("no"); } catch (e) { print("caught: " + e + "\n"); }
class K { v = 0; constructor(x) { v = x; } function _cmp(o) { return v - o; } }
local k = K(5);
try { print(k < 6); } catch (e) { print("caught: " + e + "\n"); }
print((k < K(6)) + " " + (k > K(6)) + "\n");
local out = "";
for (local i = 0; i < 5; i++) { if (i >= 3) out += "big"; else if (i < 1) out += "zero"; else out += i; }
local j = 10;
while (j > 7) { out += ","; j--; }
do { j -= 1; } while (j >= 0)
out += " " + j;
if (a
  < 2) out += " split";
if (f < 2 && a > 0) out += " and";
if (f > 2 || a <= 1) out += " or";
local b = a < 2;
out += " " + b + " " + (a < 2 ? "t" : "f");
print(out + "\n");
function fib(x) { if (x < 2) return x; return fib(x - 1) + fib(x - 2); }
print(fib(20) + "\n");
)",
     R"(true true false false
true true true true true
caught: comparsion between 'x' and '1'
caught: comparsion between 'x' and '1'
caught: comparsion between 'instance' and '6'
true false
zero12bigbig,,, -1 split and or true t
6765
)"},
    // An uncaught error in an expression spread over lines reports the same line
    {"report1.nut",
     R"(local t = {};
function g(a) {
  local r = a
    + 1;
  return t
    .nothere
    (r);
}
g(1);
)",
     R"(
AN ERROR HAS OCCURED [the index 't' does not exist]

CALLSTACK
*FUNCTION [g()] report1.nut line [6]
*FUNCTION [main()] report1.nut line [9]

LOCALS
[r] 2
[a] 1
[this] TABLE
[t] TABLE
[this] TABLE
)"},
    {"report2.nut",
     R"(local t = {a = 1};
local v = t
  .a <
  "s";
)",
     R"(
AN ERROR HAS OCCURED [comparsion between '1' and 's']

CALLSTACK
*FUNCTION [main()] report2.nut line [4]

LOCALS
[t] TABLE
[this] TABLE
)"},
    {"report3.nut",
     R"(function f(n) {
  if (n <
 2) return n;
  return f(n - 1) + f(n - 2);
}
print(f(10) + "\n");
local q = null;
print(q.x
 + 1);
)",
     R"(55

AN ERROR HAS OCCURED [the index 'x' does not exist]

CALLSTACK
*FUNCTION [main()] report3.nut line [9]

LOCALS
[q] NULL
[this] TABLE
)"},
    // A member read or call on a local, spread over lines
    {"report4.nut",
     R"(local o = {a = {}};
function g(p) {
  return p
    .a
    .missing;
}
local w = o.a;
try { g(o); } catch (e) { print(e + "\n"); }
w.nope(
  1);
)",
     R"(the index 'missing' does not exist

AN ERROR HAS OCCURED [the index 'nope' does not exist]

CALLSTACK
*FUNCTION [main()] report4.nut line [9]

LOCALS
[w] TABLE
[o] TABLE
[this] TABLE
)"},
    // Globals named inside methods (looked up on 'this' first): defined
    // late and redefined, a weak reference, built-in method names before
    // globals, a miss asked for again, and a class whose _get answers
    {"globals_in_methods.nut",
     R"(class Plain {
  n = 1;
  function readLater() { return later; }
  function callLater(x) { return laterfn(x) + n; }
  function kind() { return typeof shared; }
  function cls() { return getclass() == Plain; }
  function str() { return typeof tostring(); }
  function missing() { return nowhere; }
}
class Guarded {
  function _get(k) { return "got " + k; }
  function read() { return later; }
}
local p = Plain();
try { p.readLater(); } catch (e) { print("before: " + e + "\n"); }
try { p.callLater(1); } catch (e) { print("before: " + e + "\n"); }
::later <- "later";
::laterfn <- function(x) { return x * 10; };
print(p.readLater() + " " + p.readLater() + " " + p.callLater(2) + "\n");
::later <- "changed";
::laterfn <- function(x) { return x * 100; };
print(p.readLater() + " " + p.callLater(3) + "\n");
local target = { v = 1 };
::shared <- target.weakref();
print(p.kind() + "\n");
::getclass <- function() { return "global getclass"; };
::tostring <- function() { return 5; };
print(p.cls() + " " + p.str() + "\n");
for (local i = 0; i < 3; i++) try { p.missing(); } catch (e) { print(e + "\n"); }
print(Guarded().read() + "\n");
)",
     R"(before: the index 'later' does not exist
before: the index 'laterfn' does not exist
later later 21
changed 301
weakref
true string
the index 'nowhere' does not exist
the index 'nowhere' does not exist
the index 'nowhere' does not exist
got later
)"},
    // Globals named inside functions run with a table as 'this': what a read
    // found is kept, and every change that could answer otherwise is seen
    // (a value written, a slot of the name added to or removed from 'this'
    // or the root table, a delegate, a root table that grows, a new table
    // in a freed one's place, a built-in method's name, weak references)
    {"globals_under_a_table.nut",
     R"(::G <- "root";
::Fn <- function(x) { return "root fn " + x; };
local mt = { function read() { return G; } function call(x) { return Fn(x); } function kind() { return typeof W; } };
local out = "";
for (local i = 0; i < 2; i++) out += mt.read() + "," + mt.call(i) + ";";
print(out + "\n");
::G = "written";
mt.G <- "own";
mt.Fn <- function(x) { return "own fn " + x; };
print(mt.read() + " " + mt.call(1) + "\n");
delete mt.G;
delete mt.Fn;
print(mt.read() + " " + mt.call(2) + "\n");
delete ::G;
try { mt.read(); } catch (e) { print("caught: " + e + "\n"); }
try { delete ::Fn; mt.call(3); } catch (e) { print("caught: " + e + "\n"); }
::G <- "back";
::Fn <- function(x) { return "back fn " + x; };
print(mt.read() + " " + mt.call(4) + "\n");
delegate { G = "delegate", Fn = function(x) { return "delegate fn " + x; } } : mt;
print(mt.read() + " " + mt.call(5) + "\n");
delegate null : mt;
for (local i = 0; i < 200; i++) getroottable()["grow" + i] <- i;
::G = "after growth";
print(mt.read() + " " + mt.call(6) + "\n");
function readG() { return G; }
out = "";
for (local i = 0; i < 4; i++) { out += readG.call({}) + ","; out += readG.call({ G = "fresh" + i }) + ";"; }
print(out + "\n");
local target = { v = 1 };
::W <- target.weakref();
out = mt.kind();
mt.W <- target.weakref();
print(out + " " + mt.kind() + "\n");
::len <- 5;
local sized = { a = 1, b = 2, function n() { return len(); } function t() { return typeof len; } };
print(sized.n() + " " + sized.t() + "\n");
)",
     R"(root,root fn 0;root,root fn 1;
own own fn 1
written root fn 2
caught: the index 'G' does not exist
caught: the index 'Fn' does not exist
back back fn 4
delegate delegate fn 5
after growth back fn 6
after growth,fresh0;after growth,fresh1;after growth,fresh2;after growth,fresh3;
weakref table
4 function
)"},
    // Locals pushed in pairs, and loops whose first instruction follows a
    // local's push: nothing folds across a loop's start or its increment
    {"loops.nut",
     R"(local out = "";
local n = 3;
local a = n;
while (a) { out += a; a--; }
local b = n, c = a;
for (local i = b; ; i = i + c + 1) { if (i > 6) break; out += "f" + i; }
for (local i = n; i < b + 3; i++) { if (i == 4) continue; out += "g" + i; }
local d = b;
do { local e = d; out += "d" + e; d -= 1; } while (d > c)
local arr = [1, 2, 3];
local k = 0;
foreach (i, v in arr) { local w = v; k += w * i; }
out += " k" + k;
local sw = b;
switch (sw) { case 1: out += "one"; break; case n: out += "three"; break; default: out += "other"; }
local x = 5, y = 7;
local z = x < y ? x : y;
out += " " + z + " " + (x + y) + " " + (y - x) + " " + x * y;
function g(p, q) { local r = p; local s = q; return r * 10 + s; }
out += " " + g(x, y) + " " + g(y, x);
local t = 0;
for (local i = 0, j = 10; i < j; i++, j--) t += i * j;
out += " t" + t;
local cnt = 0;
for (local i = 0; i < 3; i += 1) for (local j = i; j < 3; j++) cnt++;
out += " c" + cnt;
print(out + "\n");
)",
     R"(321f3f4f5f6g3g5d3d2d1 k8three 5 12 2 35 57 75 t70 c6
)"},
    // && in the condition of an if or a loop: every kind of value on either
    // side, chains, mixed with || and ?:, comparisons folded in, calls with
    // effects in their order, and && whose value is kept
    {"conditions.nut",
     R"(local vals = [null, 0, 1, 0.0, 0.5, "", [], {}, false, true];
local s = "";
foreach (a in vals) {
  foreach (b in vals) {
    if (a && b) s += "1"; else s += "0";
  }
  s += " ";
}
print(s + "\n");
s = "";
foreach (a in [0, 1]) foreach (b in [0, 1]) foreach (c in [0, 1]) {
  if (a && b && c) s += "A"; else s += "a";
  if (a || b && c) s += "B"; else s += "b";
  if ((a && b) || c) s += "C"; else s += "c";
  if (a && (b || c)) s += "D"; else s += "d";
  if (a ? b && c : c && b) s += "E"; else s += "e";
  if (a && b) { s += "F"; } else if (b && c) { s += "G"; } else { s += "H"; }
  if (!(a && b)) s += "I";
  s += (a && b) + "" + (a && c ? 1 : 2) + " ";
}
print(s + "\n");
local calls = "";
function f(x, v) : (calls) { ::order += x; return v; }
::order <- "";
foreach (p in [[true, true], [true, false], [false, true], [null, 1]]) {
  if (f("f", p[0]) && f("g", p[1]) && f("h", 7)) ::order += "+"; else ::order += "-";
  ::order += " ";
}
print(::order + "\n");
local x = 5, y = 0, n = 0;
for (local i = -3; i <= 3; i++) {
  for (local j = -3; j <= 3; j++) if (i >= 0 && j > 0 && i < j) n++;
}
local t = [3, 2, 1, 0, 5];
local k = 0;
while (k < t.len() && t[k] != 0) k++;
local m = 0;
do { m++; } while (m < 10 && m * m < 20);
local w = 0;
for (local i = 0; i < 10 && w < 12; i++) w += i;
print(n + " " + k + " " + m + " " + w + " " + (x > 1 && y < 1) + "\n");
)",
     R"(0000000000 0000000000 0010111101 0000000000 0010111101 0010111101 0010111101 0010111101 0000000000 0010111101 
abcdeHI02 abCdeHI02 abcdeHI02 aBCdEGI02 aBcdeHI02 aBCDeHI01 aBCDeF12 ABCDEF11 
fgh+ fg- f- f- 
6 3 5 15 true
)"},
};

TEST_F(FoldedInstructions, GiveWhatTheGeneralInstructionsGive) {
  for (const FoldedCase& c : kFoldedCases) {
    Output().clear();
    Run(c.script, c.name);
    EXPECT_EQ(Output(), c.output) << c.name;
  }
}

TEST_F(FoldedInstructions, DebugHookSeesEveryLineOfAFoldedCondition) {
  // under a hook the comparison and its jump stay two instructions: the
  // line events are those of the general instructions
  ASSERT_TRUE(Run("local lines = [];\n"
                  "function f(n) {\n"
                  "  if (n\n"
                  "      < 2) return n;\n"
                  "  return 0;\n"
                  "}\n"
                  "setdebughook(function(type, src, line, name) : (lines) { if (type == 'l') lines.append(line); });\n"
                  "f(1); f(5);\n"
                  "setdebughook(null);\n"
                  "local s = \"\";\n"
                  "foreach (l in lines) s += l + \" \";\n"
                  "print(s);\n"));
  EXPECT_EQ(Output(), "7 8 4 4 5 9 ");
}

}  // namespace
