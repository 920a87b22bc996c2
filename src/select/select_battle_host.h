// Public header of src/select (namespace selection): the character select as
// the battle sees it (battle/battle_hosts.h, BtlSelectHost), handed to the
// battle by the shell: the select's records the battle reads back and
// fills in.
#pragma once

#include "battle/battle_hosts.h"

namespace selection {

// The shell builds one and hands it to the battle.
class SelectBattleHost : public battle::BtlSelectHost {
 public:
  void ApplyCharaSelectPick(int32_t player) override;
  void EnterLastCharacter(int32_t side) override;
  void RememberTrainingPicks() override;
};

}  // namespace selection
