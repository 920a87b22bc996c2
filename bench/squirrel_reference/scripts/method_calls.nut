// Method calls on class instances: own, inherited, chained, and a derived
// method calling its base class's version.
class Shape {
  w = 0; h = 0;
  constructor(a, b) { w = a; h = b; }
  function area() { return w * h; }
  function grow(k) { w += k; if (w > 1000) w = 1; return this; }
}
class Box extends Shape {
  d = 3;
  function volume() { return area() * d; }
  function area() { return Shape.area() + 1; }
}
local s = Shape(2, 3);
local b = Box(1, 2);
local sum = 0;
for (local i = 0; i < 1000000; i++) {
  sum = (sum + s.area() + b.volume() + b.grow(1).area()) % 1000003;
  s.grow(i & 1);
}
print("sum " + sum + " w " + s.w + "," + b.w + "\n");
