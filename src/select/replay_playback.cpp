#include "select/replay_playback.h"

#include <cstdint>
#include <string>

#include "audio/sound_volumes.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/replay_recorder.h"
#include "battle/data/stage_list.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "select/battle_slot_list.h"
#include "select/select_helpers.h"
#include "battle/battle_state.h"

namespace selection {

bool ReplayPlayback_Check(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                          std::string* message) {
  std::string said;
  std::string& out = message != nullptr ? *message : said;
  if (replay.rounds.empty()) {
    out = "the replay holds no round";
    return false;
  }
  for (int32_t side = 0; side < 2; ++side) {
    const uint32_t chara = header.players[side].chara;
    if (chara > 0x7FFFFFFFu || CharaTable_GetName(static_cast<int32_t>(chara)) == nullptr) {
      out = "player " + std::to_string(side + 1) + "'s character " + std::to_string(chara) + " is not in the table";
      return false;
    }
    const uint32_t colour = header.players[side].color_word & 0xFFFFu;
    if (colour >= kReplayColourLimit) {
      out = "player " + std::to_string(side + 1) + "'s colour " + std::to_string(colour) + " is out of range";
      return false;
    }
  }
  if (header.stage > 0x7FFFFFFFu || !battle::BtlBg_IsValid(static_cast<int32_t>(header.stage))) {
    out = "stage " + std::to_string(header.stage) + " is not one of the battle's stages";
    return false;
  }
  // A negative music number (its 32-bit pattern) is a match without music.
  if (static_cast<int32_t>(header.music) >= kReplayMusicLimit) {
    out = "music " + std::to_string(header.music) + " is out of range";
    return false;
  }
  return true;
}

bool ReplayPlayback_Setup(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                          const battle::BattleView& battle, battle::BtlCarriedRecords& carried, std::string* message) {
  if (!ReplayPlayback_Check(header, replay, message)) return false;
  battle::CReplayRecorder::Reset();
  battle::CReplayRecorder::StartPlayback(header, replay);
  for (int32_t side = 0; side < 2; ++side) {
    const battle::ReplayPlayerEntry& p = header.players[side];
    CharaSelectSlot_Reset(side);
    CharaSelectSlot_SetKind(side, static_cast<int32_t>(p.kind != 0 ? 1 : 0));
    CharaSelectSlot_SetChara(side, static_cast<int32_t>(p.chara));
    CharaSelectSlot_UnpackReplayWord(side, p.color_word);
    CharaSelectSlot_SetTeam(side, side);
    CharaSelect_ApplyPickToBattle(battle, carried, side);
    // An offline replay names nobody: its cards are anonymous.
    carried.BtlSideNames.name[side].clear();
  }
  // The side that chose the replay stays the local one (its pad leads the
  // playback's menus); any nonzero side is the second.
  core::g_BtlSceneWords.active_player = core::g_BtlSceneWords.active_player != 0 ? 1 : 0;
  core::g_BtlSetting.SetGameMode(1);
  battle::BtlBg_SetSelected(static_cast<int32_t>(header.stage));
  battle::BattleBgmNumber_Set(static_cast<int32_t>(header.music));
  // The playback's music plays at the volume the options give now (a
  // menu's fade may have left the stream lower).
  audio::ApplySeVolume();
  battle::BtlSetup_MakeStartParam();
  return true;
}

}  // namespace selection
