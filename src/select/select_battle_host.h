// Public header of src/select (namespace selection): the character select as
// the battle sees it (battle/battle_hosts.h, BtlSelectHost), handed to the
// battle by the shell: the select's records the battle reads back and
// fills in.
#pragma once

#include "battle/battle_hosts.h"
#include "battle/view.h"

namespace battle {
struct BtlCarriedRecords;
}

namespace selection {

// The shell builds one and hands it to the battle.
// Over the battle it is handed (its view and the records it carries, the
// same battle's; both outlive the host).
class SelectBattleHost : public battle::BtlSelectHost {
 public:
  SelectBattleHost(const battle::BattleView& battle, battle::BtlCarriedRecords& carried)
      : battle_(battle), carried_(carried) {}
  void ApplyCharaSelectPick(int32_t player) override;
  void EnterLastCharacter(int32_t side) override;
  void RememberTrainingPicks() override;

 private:
  battle::BattleView battle_;
  battle::BtlCarriedRecords& carried_;
};

}  // namespace selection
