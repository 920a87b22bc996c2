#include "battle/demo_battle_flow.h"

#include "battle/battle_proc.h"
#include "core/battle_setting.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

bool DemoBattle_Update() {
  BtlProcState& s = BtlState().BtlProc;
  if (!BtlSetting().IsDemo() || (s.demo_end == 0 && s.demo_quit == 0) || s.demo_leaving != 0) return false;
  // The scene changes on the dispatcher's next frame; until then the demo
  // goes on stepping and must not ask again.
  s.demo_leaving = 1;
  BtlProc_SceneHost().ChangeScene(kDemoBattleEndScene, kDemoBattleEndEntry);
  return true;
}

}  // namespace battle
