#include "battle/battle_start_setup.h"

#include "battle/round_timer.h"
#include "core/battle_setting.h"

namespace battle {

using namespace core;

int32_t BtlStart_RoundTimeIndex(int32_t game_mode, int32_t single_play_kind, int32_t time_option) {
  if (game_mode == 0 && single_play_kind == kSinglePlayTrainingAC) return kRoundTimerNone;
  if (game_mode == 3 || game_mode == 4 || game_mode == 5) return kRoundTimerNoLimit;
  if (time_option < 0) return kRoundTimerNone;
  return time_option >= kRoundTimerNoLimit ? kRoundTimerNoLimit : time_option;
}

}  // namespace battle
