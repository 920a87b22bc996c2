#include "training/battle_mode_host.h"

#include "tutorial/tutorial_manager.h"

namespace training {

void BattleModeHost::ResetTutorials() { tutorial::Tutorial_ResetAll(); }

BattleModeHost& ModeHost() {
  static BattleModeHost host;
  return host;
}

}  // namespace training
