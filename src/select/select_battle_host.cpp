/*
 * Passes the battle's requests to the select on to its free functions, adding the battle view and
 * carried records the host keeps.
 */
#include "select/select_battle_host.h"

#include "select/battle_slot_list.h"
#include "select/remembered_picks.h"

namespace selection {

void SelectBattleHost::ApplyCharaSelectPick(int32_t player) { CharaSelect_ApplyPickToBattle(battle_, carried_, player); }
void SelectBattleHost::EnterLastCharacter(int32_t side) { CharaSelect_EnterLastCharacter(carried_, side); }
void SelectBattleHost::RememberTrainingPicks() { RememberedPicks_Capture(carried_); }

}  // namespace selection
