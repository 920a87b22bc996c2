// The part the battle's parts' test binary keeps for its whole run.
#pragma once

#include "battle/hits/hits_state.h"

battle::BtlHitsState& BinaryPart();
