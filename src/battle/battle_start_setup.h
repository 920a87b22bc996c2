// The battle start set-up's rules that the battle's creation applies
// (battle_proc.h, BtlProc_Create): which round time a battle gets.
//
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {

// The round timer's setting for a battle: no limit (4) in the practice modes
// (game modes 3, 4 and 5); the training of game mode 0 (single-play kind 1)
// runs on its side timer (-1); otherwise the time option, a negative option
// giving -1 and an option of 5 or more no limit. The round timer turns the
// setting into frames (round_timer.h: option 2 gives 99 x 60 - 1 = 5,939).
int32_t BtlStart_RoundTimeIndex(int32_t game_mode, int32_t single_play_kind, int32_t time_option);

}  // namespace battle
