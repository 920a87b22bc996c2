#include "select/select_battle_host.h"

#include "select/battle_slot_list.h"
#include "select/remembered_picks.h"

namespace selection {

void SelectBattleHost::ApplyCharaSelectPick(int32_t player) { CharaSelect_ApplyPickToBattle(player); }
void SelectBattleHost::EnterLastCharacter(int32_t side) { CharaSelect_EnterLastCharacter(side); }
void SelectBattleHost::RememberTrainingPicks() { RememberedPicks_Capture(); }

}  // namespace selection
