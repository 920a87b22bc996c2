// Where a step sits in a recorded start-up or shutdown trace: the order
// tests compare positions, -1 when the step never ran.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

inline int IndexOf(const std::vector<std::string>& steps, const std::string& step) {
  auto it = std::find(steps.begin(), steps.end(), step);
  return it == steps.end() ? -1 : static_cast<int>(it - steps.begin());
}
