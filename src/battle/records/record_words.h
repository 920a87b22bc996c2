// Public header of src/battle/records (namespace battle).
// The words a battle runs by that the screens around it also know: the
// battle settings (mode, rules, the main side), the scene words (the pause
// requests, the active player, the running scene), the scene's entry code,
// the win demo's winner and the battle's random generators.
//
// Each record reaches its own through BtlSetting(), BtlScene(),
// BtlEntryCode(), BtlWinDemoWinner(), BtlMasterGen() and BtlRandGen() of it
// (battle/records/records_state.h), never through core's globals. A record
// of its own (a second battle, a test's) keeps them in its BtlOwnWords and
// starts them as a new run's; the process's own battle is bound to the
// ones the menus and the scene flow keep in core, which set that battle up
// and read its outcome back. So making a record current
// changes nothing but which record is current.
//
// Game thread only, as the battle.
#pragma once

#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/random.h"

namespace battle {

struct BtlOwnWords {
  core::CBtlSetting setting;
  core::BtlSceneWords scene;
  int32_t scene_entry_code = 0;
  uint8_t win_demo_winner = 0;
  core::RandGenState master;
  core::RandGenState indexed[core::kRandGenCount];
};

}  // namespace battle
