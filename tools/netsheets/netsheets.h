// The network menus' pictures, drawn from flat shapes.
#pragma once

#include <cstdint>
#include <vector>

namespace netsheets {

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> argb;  // row-major A8R8G8B8
};

// "grpdat/Network/network_icon00": 256 x 128. Grade icon k (0 for the
// lowest grade .. 9 for the highest) is the 32 x 32 cell at
// (32 (k mod 8), 32 + 32 (k div 8)): a badge in the grade's colour with one
// pip per step inside its band of five, the upper band framed in white.
Picture MakeNetworkIconSheet();

}  // namespace netsheets
