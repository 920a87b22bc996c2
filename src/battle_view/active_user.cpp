/*
 * Applies the active user in a fixed order: voice, name, then sounds and volumes. The last two run
 * only when BattleInfo_UserChanged reports a change from the record's id; the name is refreshed on
 * every call.
 */
#include "battle_view/active_user.h"

#include "audio/battle_sound_volume.h"
#include "audio/se_manager.h"
#include "battle/battle_start.h"
#include "battle/data/chara_table.h"
#include "battle/game_mode_query.h"
#include "core/random.h"

using namespace core;
using namespace battle;

namespace battle_view {

using namespace audio;

}  // namespace battle_view

namespace battle_view {

int32_t g_SystemVoiceChara = -1;

int32_t PickRandomSystemVoice() {
  int32_t available[kBtlCharaAvailableCount];
  int32_t n = 0;
  // Packs the available numbers to the front: with only 0 and 2 available, n is 2 and a draw of 1
  // gives character 2.
  for (int32_t chara = 0; chara < kBtlCharaAvailableCount; ++chara)
    if (BtlCharaTbl_IsAvailable(chara)) available[n++] = chara;
  // The menus' shared generator: a user's voice is no part of any battle.
  g_SystemVoiceChara = n > 0 ? available[SharedRandGen_Draw(9, n)] : -1;
  return g_SystemVoiceChara;
}

void ActiveUserSounds::PickSystemVoice() { PickRandomSystemVoice(); }

void ActiveUserSounds::LoadSystemSounds() { LoadNormalSeList(); }

void ActiveUserSounds::ApplyVolumes() { ApplyBattleSoundVolume(); }

void ApplyActiveUserProfile(ActiveUserRecord* record, const BtlPlayerTable& table, ActiveUserSounds* sounds) {
  // Null sounds falls back to the default methods, so the real sound layer is still reached.
  ActiveUserSounds fallback;
  ActiveUserSounds& s = sounds != nullptr ? *sounds : fallback;
  if (record->keep_voice == 0) s.PickSystemVoice();
  const int32_t id = BtlInfo_GetActiveUserId(table);
  record->player_name.clear();
  if (id != -1) record->player_name = BtlInfo_CopyUserName(table);
  if (BattleInfo_UserChanged(table, record->applied_id)) {
    s.LoadSystemSounds();
    s.ApplyVolumes();
    // Stored after the comparison, which needs the previous id.
    record->applied_id = id;
  }
}

}  // namespace battle_view
