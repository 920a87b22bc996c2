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
// record, the part's own tests a part of their own. The words and the
// generators are still also reached through BtlRecords(), the part of the
// battle BtlState() answers: making a record current (a BtlStateScope) makes
// its part current here too. Game thread only, as BtlState().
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

namespace detail {
// The part BtlRecords() answers; null until a whole record is made current.
extern BtlRecordsState* g_current_records;
// How the process's own battle record is made current when no record is
// yet: only the battle library knows the whole record, so it hands this in
// when it is linked (null in a program made of the parts below it alone).
extern void (*g_make_process_record_current)();
BtlRecordsState& ProcessRecords();
}  // namespace detail

// The current record: what its words and generators are still reached by
// where no part is handed in yet.
inline BtlRecordsState& BtlRecords() {
  BtlRecordsState* records = detail::g_current_records;
  return records != nullptr ? *records : detail::ProcessRecords();
}

// The record's words (record_words.h): its own, unless it is bound to the
// process's, which the menus and the scene flow keep in core.
inline core::CBtlSetting& BtlSetting(BtlRecordsState& r) {
  return r.process_words ? core::g_BtlSetting : r.own_words.setting;
}
inline core::BtlSceneWords& BtlScene(BtlRecordsState& r) {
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

// The current record's.
inline core::CBtlSetting& BtlSetting() { return BtlSetting(BtlRecords()); }
inline core::BtlSceneWords& BtlScene() { return BtlScene(BtlRecords()); }
inline int32_t& BtlEntryCode() { return BtlEntryCode(BtlRecords()); }
inline uint8_t& BtlWinDemoWinner() { return BtlWinDemoWinner(BtlRecords()); }
inline core::RandGenState* BtlMasterGen() { return BtlMasterGen(BtlRecords()); }
inline core::RandGenState* BtlRandGen(int32_t k) { return BtlRandGen(BtlRecords(), k); }
// The current record's script status stack (the objects' script calls push
// on it).
inline CBtlStatusStack& Btl_GlobalStatusStack() { return Btl_GlobalStatusStack(BtlRecords()); }

// Makes `records` the current part while it lives, then gives the one before
// back: what the parts' own tests run a battle's small records in, with no
// whole record. Scopes nest.
class BtlRecordsScope {
 public:
  explicit BtlRecordsScope(BtlRecordsState& records)
      : previous_(detail::g_current_records) {
    detail::g_current_records = &records;
  }
  ~BtlRecordsScope() { detail::g_current_records = previous_; }
  BtlRecordsScope(const BtlRecordsScope&) = delete;
  BtlRecordsScope& operator=(const BtlRecordsScope&) = delete;

 private:
  BtlRecordsState* previous_;
};

}  // namespace battle
