// Generator resumes: a pipeline of generators read by foreach, and a
// generator resumed one value at a time.
function count(n) { for (local i = 0; i < n; i++) yield i; }
function squares(g) { foreach (v in g) yield v * v % 1009; }
function evens(g) { foreach (v in g) if (v % 2 == 0) yield v; }
local total = 0;
for (local r = 0; r < 30; r++) {
  foreach (v in evens(squares(count(20000)))) total = (total + v) % 1000003;
  local g = count(10000);
  for (local i = 0; i < 10000; i++) total = (total + resume g) % 1000003;
}
print("total " + total + "\n");
