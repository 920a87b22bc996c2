#include "battle_view/active_user.h"

#include "audio/battle_sound_volume.h"
#include "audio/se_manager.h"
#include "battle/battle_start.h"
#include "battle/game_mode_query.h"

namespace battle_view {

void ActiveUserSounds::LoadSystemSounds() { LoadNormalSeList(); }

void ActiveUserSounds::ApplyVolumes() { ApplyBattleSoundVolume(); }

void ApplyActiveUserProfile(ActiveUserRecord* record, const BtlPlayerTable& table, ActiveUserSounds* sounds) {
  ActiveUserSounds fallback;
  ActiveUserSounds& s = sounds != nullptr ? *sounds : fallback;
  if (record->keep_voice == 0) s.PickSystemVoice();
  const int32_t id = BtlInfo_GetActiveUserId(table);
  g_BtlPlayerName.clear();
  if (id != -1) g_BtlPlayerName = BtlInfo_CopyUserName(table);
  if (BattleInfo_UserChanged(table, record->applied_id)) {
    s.LoadSystemSounds();
    s.ApplyVolumes();
    record->applied_id = id;
  }
}

}  // namespace battle_view
