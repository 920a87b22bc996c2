// Public header of src/battle (namespace battle).
// The battle's state in one record. Everything a battle changes while it
// runs lives here: its fighters and effect pool, update list, camera, stop
// lists, words, rounds, CPU blocks, input records and the settings it reads,
// so that two battles live side by side in one process, each in a record of
// its own. Loaded, read-only data (character data sets, the tables and the
// scripts' compiled code) stays apart.
//
// The battle's code reaches the record of the battle being run through
// BtlState(); a BtlStateScope makes another record the current one while it
// lives (a second battle stepped in the same process). Game thread only:
// the loader thread writes only into the record the game thread is waiting
// on.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "battle/announcers.h"
#include "battle/hits/attack_catch.h"
#include "battle/objects/battle_camera.h"
#include "battle/battle_choices.h"
#include "battle/battle_finish.h"
#include "battle/records/battle_flags.h"
#include "battle/battle_hosts.h"
#include "battle/records/battle_info.h"
#include "battle/battle_mode.h"
#include "battle/battle_intro.h"
#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_slots.h"
#include "battle/battle_start.h"
#include "battle/battle_start_setup.h"
#include "battle/battle_state_image.h"
#include "battle/records/battle_state_stream.h"
#include "battle/battle_stats.h"
#include "battle/records/battle_status_stack.h"
#include "battle/objects/battle_stop.h"
#include "battle/records/battle_version.h"
#include "battle/battle_words.h"
#include "battle/hits/bound_effect_table.h"
#include "battle/capture_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/objects/chara_neighbours.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/chara_timers.h"
#include "battle/cockpit_feed.h"
#include "battle/hits/combo_disp.h"
#include "battle/hits/combo_state.h"
#include "battle/records/cpu_reader.h"
#include "battle/cutin_blackout.h"
#include "battle/hits/damage_calc.h"
#include "battle/objects/effect_object.h"
#include "battle/records/frame_input.h"
#include "battle/game_mode_query.h"
#include "battle/grv_gauge.h"
#include "battle/hits/guard_check.h"
#include "battle/headless_hosts.h"
#include "battle/records/hit_disp.h"
#include "battle/hit_disp_state.h"
#include "battle/hits/hit_indicator.h"
#include "battle/records/input_log.h"
#include "battle/life_gauge.h"
#include "battle/objects/move_phase.h"
#include "battle/net_battle.h"
#include "battle/objects/pc_aura_effect.h"
#include "battle/base/replay_file.h"
#include "battle/replay_seek.h"
#include "battle/records/records_state.h"
#include "battle/objects/objects_state.h"
#include "battle/input/input_state.h"
#include "battle/hits/hits_state.h"
#include "battle/records/round_timer.h"
#include "battle/score_bonus_list.h"
#include "battle/objects/script_call.h"
#include "battle/records/side_block.h"
#include "battle/side_timer.h"
#include "battle/data/stage_list.h"
#include "battle/stage_colours.h"
#include "battle/std_call.h"
#include "battle/hits/training_counters.h"
#include "battle/training_gauge.h"
#include "battle/objects/update_list.h"
#include "battle/records/win_mark.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/random.h"
#include "core/script_host.h"

namespace battle {

// What a layer above the battle keeps per battle (the CPU's slots and
// readers): the record holds it so that it goes with the battle, and never
// looks inside.
struct BtlOwnedState {
  virtual ~BtlOwnedState() = default;
};

// The record's fields, on top of the parts the battle's sub-libraries keep
// (each reaches only its own part). Its constructor stays defaulted, so
// that the record's value-initialisation (BattleState's constructor) starts
// every field zeroed, as the battle's statics did before their initialisers
// ran. The parts are made first and destroyed last: the objects' part
// (beneath the input's and the hits') holds the fighters, whose destruction reaches only
// into it.
struct BattleStateFields : BtlHitsState {
  BattleStateFields() = default;
  BattleStateFields(const BattleStateFields&) = delete;
  BattleStateFields& operator=(const BattleStateFields&) = delete;

  // ---- announcers ----
  battle::BtlAnnouncers ann_records;

  // ---- battle choices ----
  battle::BtlChoices BtlChoices;

  // ---- battle exit ----
  // The exit request code the end of the updating frame acts on.
  int32_t BtlExitRequest = 0;
  // The code the last frame's end acted on, for the step's result (never
  // battle state: the word above is, and this only reports it).
  int32_t exit_taken = 0;

  // ---- battle intro ----
  battle::BtlIntroState BtlIntro;

  // ---- battle finish ----
  int32_t round_end_action = -1;
  int32_t lesson_end_request = -1;

  // ---- battle mode ----
  battle::ModeModeFlow mode_flow;

  // ---- battle proc ----
  battle::BtlProcState BtlProc;
  battle::BtlReplaySeekWords BtlReplaySeek;
  std::vector<std::string>* trace = nullptr;
  std::vector<std::string> log;
  // Whether every log line also goes to stderr (only errors otherwise).
  bool log_echo = false;

  // ---- battle result ----
  battle::BtlResultRecord result;
  int32_t display_phase = 0;

  // ---- battle round ----
  battle::BtlRoundFlow BtlRoundFlow;
  battle::BtlSideRating BtlSideRating[2];
  battle::BtlLastMatch BtlLastMatch[2];
  battle::RoundLedger ledger;
  int32_t round_ends_taken = 0;
  int32_t matches_taken = 0;
  // The latest simulation of the last decided match's end.
  battle::BtlMatchHandOver hand_over;
  // The arcade result record the match end asked for, until the hand-over
  // takes it.
  int32_t mode_record_kind = -1;
  int32_t mode_record_side = 0;
  bool clock_set = false;
  int32_t clock[6] = {};

  // ---- battle setup ----
  battle::CBtlPcInfo BtlPcInfo[2];
  battle::BtlPlayerSettings BtlPlayerSettings[2];
  // The character whose scripts the fighter loader is loading (the two-body
  // pick while one of its bodies loads), -1 outside a load: what the script
  // function VsScreen_GetCharaNo answers. Written by the loader thread while
  // the game thread waits for it.
  std::atomic<int32_t> VsLoadingChara{-1};
  battle::BattleSetupGlobals BattleSetupGlobals;

  // ---- battle slots ----
  battle::BtlTrainingSlot BtlTrainingSlot;
  battle::BtlTutorialSlot BtlTutorialSlot;

  // ---- battle start ----
  battle::BtlSideNames BtlSideNames;
  battle::BtlMatchWords BtlMatchWords;

  // ---- battle start setup ----
  battle::BtlStartWords BtlStartWords;
  battle::BtlRoundRecord BtlRoundRecord;
  // The stage-talk flag: in the arcade's normal play whether a stage talk
  // comes before the round (Btl_HasStageTalk), 1 in every other battle.
  int32_t BtlStageTalkFlag = 1;
  uint8_t fighter_loaded[kPlayerDataCount] = {};

  // ---- battle state image ----
  battle::BtlStateSlotFlags BtlStateSlotFlags;
  std::array<battle::BtlStateHostBlock, 43> host_blocks{};
  // The rollback snapshot's blocks (their places in the block table) under
  // the conditions of `snapshot_blocks_key`, found again when the
  // conditions differ. Never battle state: the table is constant, so the
  // list follows from the key alone.
  uint32_t snapshot_blocks_key = 0;
  uint8_t snapshot_blocks_count = 0;
  uint8_t snapshot_blocks[64] = {};

  // ---- battle stats ----
  battle::BtlActivityCounters* stat_counters = nullptr;

  // ---- battle words ----
  battle::BtlStateWords BtlStateWords;
  battle::BtlDrawFocus BtlDrawFocus;
  battle::BtlHoldWords BtlHoldWords;
  battle::BtlSessionWords BtlSessionWords;
  battle::BtlSideInfo BtlSideInfo[2];
  int32_t battle_bgm_number = -1;

  // ---- capture bound ----
  battle::BoundCaptureRecord BoundCapture[2];

  // ---- cockpit feed ----
  battle::BtlCockpitFeed feed;

  // ---- cutin blackout ----
  battle::CBtlCutInBlackOut BtlCutIn;

  // ---- effect object ----
  // The list as it was at the last image save; only the state image uses it.
  battle::EffectList EffectListPrevSave;
  // Where a load's check pass reads an image's two lists; never battle state.
  battle::EffectList EffectListLoadScratch[2];

  // ---- game mode query ----
  battle::AutoBattleSelection AutoBattleSelection;
  int32_t BtlInfoPlayerId = 0;

  // ---- grv gauge ----
  battle::GrvGaugeState GrvGaugeState;

  // ---- hit disp state ----
  battle::CBtlStateBufferPair hit_disp_buffers;

  // ---- life gauge ----
  battle::BtlLifeGauge BtlLifeGauge[2];

  // ---- net battle ----
  battle::NetBattleGlue glue;

  // ---- replay seek ----
  battle::BtlReplayRestartPoint BtlReplayRestartPoint;
  battle::BtlReplaySeekControl BtlReplaySeekControl;
  // The seek control's buffer for one state image (kept for its size).
  std::vector<uint8_t> BtlReplaySeekScratch;
  // The header of the match being recorded or played back.
  battle::ReplayHeader replay_header;

  // ---- score bonus list ----
  battle::ScoreBonusList ScoreBonus;

  // ---- side timer ----
  battle::SideTimerLabels SideTimerLabels;

  // ---- stage list ----
  // The colour words the battle's scripts set; a state image carries them.
  battle::BtlStageColours stage_colours;

  // ---- std call ----
  // The per-frame sound latch (a type 9 call with p6 = 2 sets it).
  uint8_t StdCallSoundLatch = 0;

  // ---- training gauge ----
  battle::BtlTrainingGaugeSettings BtlTrainingGauge;

  // The CPU's per-battle state, made by src/cpu at its first use. Last, so
  // that it goes first: its readers point at nothing else of the record.
  std::unique_ptr<BtlOwnedState> cpu_state;
};

// A battle: its fields and what it asks of the layers above it, handed in
// when it is made (there is no record without hosts). A record is large (the
// effect pool alone is 2,000 objects): it lives on the heap. It is made once
// and never copied or moved, since the battle's objects point at one
// another inside it.
struct BattleState : BattleStateFields {
  explicit BattleState(const BtlHosts& battle_hosts);

  BtlHosts hosts;
};

namespace detail {
// The record BtlState() answers; null until the first call, which makes the
// process's own record current.
extern BattleState* g_current_battle_state;
BattleState& ProcessBattleState();
// Makes `state` the current record, its sub-libraries' parts with it.
void MakeCurrent(BattleState* state);
}  // namespace detail

// The record of the battle being run.
inline BattleState& BtlState() {
  BattleState* state = detail::g_current_battle_state;
  return state != nullptr ? *state : detail::ProcessBattleState();
}

// The running battle's combo record of side 0 or 1 (any other side reads
// side 1's).
inline ComboRecord& Btl_GetComboRecord(int32_t side) { return Btl_GetComboRecord(BtlState(), side); }
// The object the running battle's scripts read as the parameter character
// while a character-level "CheckAttackCatch" or "CheckSousai" runs; null
// outside those calls (a pointer kept past the call could outlive its
// object).
inline CHARA_DATA* Btl_GetParamChara() { return BtlState().AcParamChara; }

// Makes `state` the current battle's record while it lives, then gives the
// one before back. Each record reaches its own words and generators
// (battle/records/record_words.h), so nothing else changes hands. Scopes
// nest.
class BtlStateScope {
 public:
  explicit BtlStateScope(BattleState& state);
  ~BtlStateScope();
  BtlStateScope(const BtlStateScope&) = delete;
  BtlStateScope& operator=(const BtlStateScope&) = delete;

 private:
  BattleState* previous_;
};

}  // namespace battle
