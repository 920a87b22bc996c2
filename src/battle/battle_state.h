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
#include "battle/attack_catch.h"
#include "battle/battle_camera.h"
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
#include "battle/battle_stop.h"
#include "battle/records/battle_version.h"
#include "battle/battle_words.h"
#include "battle/bound_effect_table.h"
#include "battle/capture_bound.h"
#include "battle/chara_data.h"
#include "battle/chara_frame.h"
#include "battle/chara_input.h"
#include "battle/objects/chara_neighbours.h"
#include "battle/chara_ops.h"
#include "battle/chara_timers.h"
#include "battle/cockpit_feed.h"
#include "battle/combo_disp.h"
#include "battle/command_check.h"
#include "battle/records/cpu_reader.h"
#include "battle/cutin_blackout.h"
#include "battle/damage_calc.h"
#include "battle/effect_object.h"
#include "battle/records/frame_input.h"
#include "battle/game_mode_query.h"
#include "battle/grv_gauge.h"
#include "battle/guard_check.h"
#include "battle/headless_hosts.h"
#include "battle/records/hit_disp.h"
#include "battle/hit_disp_state.h"
#include "battle/hit_indicator.h"
#include "battle/records/input_log.h"
#include "battle/life_gauge.h"
#include "battle/move_phase.h"
#include "battle/net_battle.h"
#include "battle/pc_aura_effect.h"
#include "battle/base/replay_file.h"
#include "battle/replay_seek.h"
#include "battle/records/records_state.h"
#include "battle/records/round_timer.h"
#include "battle/score_bonus_list.h"
#include "battle/script_call.h"
#include "battle/records/side_block.h"
#include "battle/side_timer.h"
#include "battle/data/stage_list.h"
#include "battle/stage_colours.h"
#include "battle/std_call.h"
#include "battle/training_counters.h"
#include "battle/training_gauge.h"
#include "battle/update_list.h"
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
// ran. The parts are made first and destroyed last, so they outlive the
// fighters whose destructors still reach into the battle.
struct BattleStateFields : BtlRecordsState {
  BattleStateFields() = default;
  BattleStateFields(const BattleStateFields&) = delete;
  BattleStateFields& operator=(const BattleStateFields&) = delete;

  // ---- announcers ----
  battle::BtlAnnouncers ann_records;

  // ---- attack catch ----
  battle::CHARA_DATA* AcParamChara = nullptr;

  // ---- battle camera ----
  battle::CBtlCamera BtlCamera;
  // The camera's quake offsets; a state image carries them.
  int32_t BtlQuakeTable[8] = {0, 4, 0, -4, 0, 8, 0, -8};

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
  int32_t position_order[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

  // ---- battle slots ----
  battle::BtlTrainingSlot BtlTrainingSlot;
  battle::BtlTutorialSlot BtlTutorialSlot;

  // ---- battle start ----
  battle::BtlSideNames BtlSideNames;
  battle::BtlMatchWords BtlMatchWords;
  // The name the battle shows for the local player (the active user's).
  std::string BtlPlayerName;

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

  // ---- battle stop ----
  battle::StopTimeList StopTimeList;
  battle::SlowMotionList SlowMotionList;

  // ---- battle words ----
  battle::BtlStateWords BtlStateWords;
  battle::BtlDrawFocus BtlDrawFocus;
  battle::BtlHoldWords BtlHoldWords;
  battle::BtlSessionWords BtlSessionWords;
  battle::BtlSideInfo BtlSideInfo[2];
  int32_t battle_bgm_number = -1;

  // ---- bound effect table ----
  battle::CPcBoundEff PcBoundEff;

  // ---- capture bound ----
  battle::BoundCaptureRecord BoundCapture[2];

  // ---- chara frame ----
  // The battle-wide pattern serial: rises each time an object enters a new
  // pattern; the object's animation keeps the value it got (`anim.stamp`).
  uint32_t PatternSerial = 0;

  // ---- chara input ----
  // The direction tables: a fighter facing left reads its numpad direction
  // through the mirror; an image load may set both anew.
  int32_t DirMirror[10] = {0, 3, 2, 1, 6, 0, 4, 9, 8, 7};
  int32_t DirReverse[10] = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  battle::BattleInputState BattleInput;
  battle::TrainingRecorder TrainingRec;
  battle::SideInputLine SideLines[2];
  battle::ReplayInputData ReplayInput;
  battle::InputWordRecord GlobalInputRecord;

  // ---- chara ops ----
  // The process-wide 16-bit attack serial: starts at 1, counts up and goes from
  // -1 to 1 (0 is never handed out). Saved in the battle state image.
  int16_t AttackSerial = 1;
  // The battle run mode (2 = key checks off for every object).
  int32_t BtlRunMode = 0;
  // Screen factors of the screen transform (battle presentation sets them).
  float BtlScreenScaleX = 1.0f;
  float BtlScreenScaleY = 1.0f;

  // ---- chara timers ----
  battle::FighterEntries FacingRun;

  // ---- cockpit feed ----
  battle::BtlCockpitFeed feed;

  // ---- combo disp ----
  battle::CBtlComboDisp BtlComboDisp[2];

  // ---- command check ----
  battle::CmdSubCommand CmdSubCommand;
  int32_t forced_flag = 0;

  // ---- cutin blackout ----
  battle::CBtlCutInBlackOut BtlCutIn;

  // ---- damage calc ----
  // The game's damage level (0..4; 2 is the normal setting) and its percent.
  int32_t BtlDamageLevel = 2;

  // ---- effect object ----
  // The shared effect data set the effect objects draw their patterns from
  // (loaded data, not owned: the fighter loader hands it in), null without one.
  CCharaDataSet* shared_effect_data = nullptr;
  // The allocation cursor: the slot the next search starts at (0 after a reset).
  int32_t PlEffectCursor = 0;
  // The list as it was at the last image save; only the state image uses it.
  battle::EffectList EffectListPrevSave;
  // Where a load's check pass reads an image's two lists; never battle state.
  battle::EffectList EffectListLoadScratch[2];
  // Set by a search that found every slot alive; cleared whenever a slot is
  // freed (PlEffect_NoteSlotFreed). Only a shortcut: with it set a search
  // would find nothing either.
  bool PlEffectPoolFull = false;

  // ---- game mode query ----
  battle::AutoBattleSelection AutoBattleSelection;
  int32_t BtlInfoPlayerId = 0;

  // ---- grv gauge ----
  battle::GrvGaugeState GrvGaugeState;

  // ---- guard check ----
  // The training dummy's auto-guard flag; 0 outside training.
  int32_t BtlTrainingAutoGuard = 0;

  // ---- hit disp ----
  battle::CBtlHitDisp BtlHitDisp[2];

  // ---- hit disp state ----
  battle::CBtlStateBufferPair hit_disp_buffers;

  // ---- hit indicator ----
  battle::HitIndicatorSlot HitIndicators[2];

  // ---- life gauge ----
  battle::BtlLifeGauge BtlLifeGauge[2];

  // ---- move phase ----
  uint32_t MoveSerialCounter = 0;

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

  // ---- script call ----
  // The VMs whose budget a scope has set: the outermost scope per VM owns it.
  std::vector<squirrel::HSQUIRRELVM> budgeted_vms;

  // ---- side timer ----
  battle::SideTimerLabels SideTimerLabels;

  // ---- stage list ----
  // The colour words the battle's scripts set; a state image carries them.
  battle::BtlStageColours stage_colours;

  // ---- std call ----
  // The per-frame sound latch (a type 9 call with p6 = 2 sets it).
  uint8_t StdCallSoundLatch = 0;

  // ---- training counters ----
  battle::BtlTrainingCounters BtlTrainingCounters;
  battle::BtlTrainingSettings BtlTrainingSettings;
  battle::BtlTutorialSettings BtlTutorialSettings;
  battle::BtlTrainingLog BtlTrainingLog;

  // ---- training gauge ----
  battle::BtlTrainingGaugeSettings BtlTrainingGauge;

  // ---- update list ----
  battle::BtlUpdateList BtlUpdateList;
  // The global object-creation counter: rises by 1 with every object added and
  // restarts at 1 after the largest positive value.
  int32_t BtlObjectCreateCount = 0;
  uint16_t EntryCounts[kPlayerDataCount + 1 + kPlEffectCount];
  bool EntryCountsValid = false;
  // The effect slots that may hold an object in play, a bit a slot: the
  // list's rebuild reads only these (a pool of 2,000 records of 3 KB is a
  // cache miss a slot, and most frames have a handful in play). Never
  // fewer than are in play: a spawn and a load set the bits of the slots
  // they bring into play, the rebuild clears those of slots it finds
  // ended, and a reset of the pool or of the list (objects may then be
  // made by hand) makes it read every slot again. Never battle state.
  static constexpr int32_t kEffectLiveWords = (kPlEffectCount + 63) / 64;
  uint64_t EffectMaybeLive[kEffectLiveWords] = {};
  bool EffectMaybeLiveValid = false;
  // Work lists of the step's walks over the update list, kept only for
  // their buffers (a full effect pool puts 2,000 objects in one): the
  // objects the movement pass moved, the bodies of the push pass. Never
  // battle state; each walk empties its own first.
  std::vector<battle::CHARA_DATA*> MovedScratch;
  std::vector<battle::CHARA_DATA*> PushBodiesScratch;


  // The fighters' script objects, one per player slot, which the slot's
  // PLAYER_DATA::script points at: each battle keeps its own, so that loading
  // another battle's fighters leaves this one's alone.
  std::unique_ptr<battle::CBtlMoveList> move_lists[kPlayerDataCount];

  // Last, so that they are destroyed first: a fighter's destructor still
  // reaches into the rest of the battle.
  // ---- chara data ----
  // The lock beside the effect pool (no operation of the records takes it) and
  // the one that guards the loading of character data sets.
  // The effect pool, its list and its lock come first: statics die in reverse
  // order, and a fighter's destructor still walks the effects it owns.
  std::mutex PlEffectPoolMutex;
  battle::PL_EFFECT PlEffect[kPlEffectCount];
  battle::EffectList EffectList;
  // Before the fighters: a fighter's destruction resets the record it points at.
  battle::PcAuraEffect PcAuraEffect[kPcAuraEffectCount];
  battle::PLAYER_DATA PlayerData[kPlayerDataCount];
  battle::PLAYER_DATA PlayerDataSpare;
  std::mutex CharaDataSetLoadLock;
  // The side tables' active fighters (filled by the battle process).
  battle::PLAYER_DATA* BtlActiveFighter[2] = {nullptr, nullptr};
  // Links per slot of the pool: never fewer than the list holds (a link that
  // is emptied or moved by other code leaves its count high, which costs only
  // a walk), exact again after every walk of the whole list.
  uint16_t EffectLinkCounts[kPlEffectCount];
  bool EffectLinkCountsValid = false;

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
  explicit BattleState(const BtlHosts& battle_hosts) : BattleStateFields(), hosts(battle_hosts) {}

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
