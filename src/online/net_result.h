// The network result record: what the rank-point calculation of an online
// match takes. The match flow fills it at the end of a match: the first
// word is the winner profile's counter 4, then per side the side's points
// for its character, the win flag (1 the winner) and the guest flag. The
// record and its rule live with the profiles' numbers (core/rank_points.h),
// which the battle's match result reaches too.
#pragma once

#include "core/rank_points.h"

namespace online {

using ::NetResult_CalcRankPoints;
using ::NetResultRecord;
using ::NetResultRecord_Clear;

}  // namespace online
