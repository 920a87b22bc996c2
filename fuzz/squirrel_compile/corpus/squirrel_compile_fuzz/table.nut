local t = { a = 1, b = [2, 3.5, "x"] };
function f(n) { return n < 2 ? n : f(n - 1) + f(n - 2); }
foreach (k, v in t) { print(k + v); }
class C { x = 0; constructor(v) { x = v; } }
return f(10);
