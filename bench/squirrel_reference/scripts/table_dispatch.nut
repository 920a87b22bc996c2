// Calls through tables: a dispatch table of functions chosen by a computed
// key, a fixed member of it, and a function slot of a table used as an object.
local ops = {
  add = function(a, b) { return a + b; },
  sub = function(a, b) { return a - b; },
  mul = function(a, b) { return a * b % 10007; },
  mix = function(a, b) { return a ^ b; }
}
local names = ["add", "sub", "mul", "mix"];
local obj = { n = 0, bump = function(k) { n += k; return n; } }
local acc = 1;
for (local i = 0; i < 1000000; i++) {
  acc = ops[names[i % 4]](acc, i % 97) % 1000003;
  acc = (acc + ops.add(i & 15, 1)) % 1000003;
  obj.bump(1);
}
print("acc " + acc + " n " + obj.n + "\n");
