// The network result record: what the rank-point calculation of an online
// match takes. The match flow fills it at the end of a match: the first
// word is the winner profile's counter 4, then per side the side's points
// for its character, the win flag (1 the winner) and the guest flag.
#pragma once

#include <cstdint>

namespace online {

struct NetResultRecord {
  int32_t count = 0;
  int32_t values[8] = {};
};

// The count and the eight values 0.
void NetResultRecord_Clear(NetResultRecord* record);

}  // namespace online
