// Public header of src/training (namespace training): the training and
// tutorial modes as the battle process sees them. The shell hands this host
// to the battle (BtlProc_SetModeHost); what the modes do not offer yet keeps
// the battle's do-nothing answer (no pause menu, no dummy replay, no round
// settings).
#pragma once

#include "battle/battle_proc.h"

namespace training {

class BattleModeHost : public BtlModeHost {
 public:
  void ResetTutorials() override;
};

// The one host the shell hands in.
BattleModeHost& ModeHost();

}  // namespace training
