#include "training/battle_mode_host.h"

#include "training/tutorial_manager.h"

namespace training {

void BattleModeHost::ResetTutorials() { Tutorial_ResetAll(); }

BattleModeHost& ModeHost() {
  static BattleModeHost host;
  return host;
}

}  // namespace training
