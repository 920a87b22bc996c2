// Public header of src/battle/records (namespace battle).
// The part of a battle's record that its small records keep: the flags the
// frame reads, the battle info table, the file versions, the script status
// stack, the round timer, the side blocks, the win marks, the fighters'
// input logs, the frame's input, the CPU's command readers and the map a
// state image save records its fields into. The whole record
// (battle/battle_state.h) is made of it and the parts above; the code here
// reaches only this part, so it builds and is tested
// without the rest of the battle.
//
// Its code is handed the part it reads as an argument: the battle passes its
// record, the part's own tests a part of their own. Game thread only, as the
// battle.
#pragma once

#include <atomic>
#include <cstdint>

#include "battle/records/battle_info.h"
#include "battle/records/battle_state_stream.h"
#include "battle/records/battle_status_stack.h"
#include "battle/records/battle_version.h"
#include "battle/records/cpu_reader.h"
#include "battle/records/frame_input.h"
#include "battle/records/input_log.h"
#include "battle/records/record_words.h"
#include "battle/records/round_timer.h"
#include "battle/records/side_block.h"
#include "battle/records/win_mark.h"

namespace battle {

// Its constructor stays defaulted, so that the whole record's
// value-initialisation starts every field zeroed.
struct BtlRecordsState {
  BtlRecordsState() = default;
  BtlRecordsState(const BtlRecordsState&) = delete;
  BtlRecordsState& operator=(const BtlRecordsState&) = delete;

  // ---- the battle's words ----
  // A record's own settings, scene words and generators (record_words.h),
  // unless it is bound to the process's, which the menus and the scene
  // flow keep in core.
  BtlOwnWords own_words;
  bool process_words = false;

  // ---- battle flags ----
  std::atomic<bool> input_frozen{false};
  std::atomic<bool> keep_target{false};
  int32_t fast_forward = 0;
  int32_t slow_down = 0;

  // ---- battle info ----
  battle::BattleInfo BattleInfo;

  // ---- battle status stack ----
  // The character the running script acts for is the top of this stack. It is
  // empty between script calls; the battle state image saves it.
  battle::CBtlStatusStack BtlStatusStack;

  // ---- battle version ----
  battle::BtlVersion file_version;
  battle::BtlVersion current_version;

  // ---- round timer ----
  battle::RoundTimer round_timer;

  // ---- side block ----
  battle::BtlSideBlock BtlSideBlock[2];
  battle::BtlSideVars BtlSideVars[2];

  // ---- battle state stream ----
  // The map a save is recording into, null otherwise (every save but a map's).
  battle::BtlStateFieldMap* BtlStateFieldMap = nullptr;

  // ---- cpu reader ----
  battle::CBtlComDat_Reader readers[kReaderSlots];

  // ---- frame input ----
  // Not battle state: the input of the frame being run, handed in anew each
  // frame and never saved (a load keeps the frame's input, as the pads were).
  battle::BtlFrameInput frame_input;

  // ---- input log ----
  battle::InputLog logs[2];

  // ---- win mark ----
  battle::CBtlWinMark win_mark;
  battle::BtlWinMarkPanel win_mark_panel;
  int32_t rounds_to_win = 2;
};

// The record's words (record_words.h): its own, unless it is bound to the
// process's, which the menus and the scene flow keep in core.
inline core::CBtlSetting& BtlSetting(BtlRecordsState& r) {
  return r.process_words ? core::g_BtlSetting : r.own_words.setting;
}
inline const core::CBtlSetting& BtlSetting(const BtlRecordsState& r) {
  return r.process_words ? core::g_BtlSetting : r.own_words.setting;
}
inline core::BtlSceneWords& BtlScene(BtlRecordsState& r) {
  return r.process_words ? core::g_BtlSceneWords : r.own_words.scene;
}
inline const core::BtlSceneWords& BtlScene(const BtlRecordsState& r) {
  return r.process_words ? core::g_BtlSceneWords : r.own_words.scene;
}
inline int32_t& BtlEntryCode(BtlRecordsState& r) {
  return r.process_words ? core::SceneEntryCode : r.own_words.scene_entry_code;
}
inline uint8_t& BtlWinDemoWinner(BtlRecordsState& r) {
  return r.process_words ? core::WinDemoWinner : r.own_words.win_demo_winner;
}
// The generator the battle draws from; the image carries it.
inline core::RandGenState* BtlMasterGen(BtlRecordsState& r) {
  return r.process_words ? core::GetMasterRandGen() : &r.own_words.master;
}

// Numbered generator k (0 to 9) of the record; null outside.
inline core::RandGenState* BtlRandGen(BtlRecordsState& r, int32_t k) {
  if (r.process_words) return core::GetRandGen(k);
  return k >= 0 && k < core::kRandGenCount ? &r.own_words.indexed[k] : nullptr;
}

}  // namespace battle
