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
#include <utility>
#include <vector>

#include "battle/announcers.h"
#include "battle/hits/attack_catch.h"
#include "battle/input/chara_input.h"
#include "battle/objects/battle_camera.h"
#include "battle/battle_choices.h"
#include "battle/battle_finish.h"
#include "battle/records/battle_flags.h"
#include "battle/battle_hosts.h"
#include "battle/records/battle_info.h"
#include "battle/records/battle_random.h"
#include "battle/battle_mode.h"
#include "battle/battle_intro.h"
#include "battle/input_display.h"
#include "battle/lesson_words.h"
#include "battle/training_words.h"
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
#include "battle/hits/chara_bound.h"
#include "battle/hits/chara_calls.h"
#include "battle/hits/chara_opponents.h"
#include "battle/hits/clash.h"
#include "battle/hits/hit_detect.h"
#include "battle/hits/hit_gauge.h"
#include "battle/hits/hit_resolve.h"
#include "battle/capture_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/chara_frame.h"
#include "battle/objects/chara_motion.h"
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
#include "battle/objects/pair_switch.h"
#include "battle/input/input_state.h"
#include "battle/hits/hits_state.h"
#include "battle/records/round_timer.h"
#include "battle/score_bonus_list.h"
#include "battle/battle_fades.h"
#include "battle/objects/script_call.h"
#include "battle/records/side_block.h"
#include "battle/side_timer.h"
#include "battle/sound_facts.h"
#include "battle/data/stage_list.h"
#include "battle/stage_colours.h"
#include "battle/std_call.h"
#include "battle/hits/training_counters.h"
#include "battle/training_gauge.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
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
// The records carried from one match to the next are a part of their own
// (battle/battle_setup.h), which the shell hands the screens.
struct BattleStateFields : BtlHitsState, BtlCarriedRecords {
  BattleStateFields() = default;
  BattleStateFields(const BattleStateFields&) = delete;
  BattleStateFields& operator=(const BattleStateFields&) = delete;

  // ---- announcers ----
  battle::BtlAnnouncers ann_records;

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
  // The rollback snapshot's blocks (their places in the block table) under
  // the conditions of `snapshot_blocks_key`, found again when the
  // conditions differ. Never battle state: the table is constant, so the
  // list follows from the key alone.
  uint32_t snapshot_blocks_key = 0;
  uint8_t snapshot_blocks_count = 0;
  uint8_t snapshot_blocks[64] = {};

  // ---- battle stats ----
  battle::BtlActivityCounters* stat_counters = nullptr;
  // The changes and awards held back while the frames may be stepped again
  // (block 1 of the image, with a keeper).
  battle::BtlAwardQueue awards;

  // ---- battle words ----
  battle::BtlStateWords BtlStateWords;
  battle::BtlDrawFocus BtlDrawFocus;
  battle::BtlHoldWords BtlHoldWords;
  battle::BtlSessionWords BtlSessionWords;
  battle::BtlSideInfo BtlSideInfo[2];
  int32_t battle_bgm_number = -1;
  // The scripts' fades of the music, the effects and the voices, and the
  // battle's screen fade.
  battle::BtlSoundFades sound_fades;
  battle::BtlScreenFade screen_fade;

  // ---- capture bound ----
  battle::BoundCaptureRecord BoundCapture[2];

  // ---- cockpit feed ----
  battle::BtlCockpitFeed feed;
  // The view the scripts asked of the head-up display (cockpit_feed.h).
  int32_t cockpit_view = 0;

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
  // The input display a room's battle shares with its watchers (block 38,
  // in the network images of a room's battle).
  battle::CNetworkInputDisplay room_input_display;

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

  // ---- sound facts ----
  // Loaded with the fighters (battle/sound_facts.h); never battle state.
  battle::BtlSoundFacts sound_facts;

  // ---- stage list ----
  // The colour words the battle's scripts set; a state image carries them.
  battle::BtlStageColours stage_colours;

  // ---- std call ----
  // The per-frame sound latch (a type 9 call with p6 = 2 sets it).
  uint8_t StdCallSoundLatch = 0;

  // ---- training input display ----
  // The training's input display (block 36, in the images of a training or
  // lesson battle), stepped by the battle while the training shows it.
  battle::CBtlInputDisp training_input_display;

  // ---- training dummy and read-outs ----
  // The training dummy's words and the read-outs the battle steps (block
  // 41, in the images of a training or lesson battle).
  battle::BtlTrainingDummyWords training_dummy;
  battle::BtlTrainingReadouts training_readouts;

  // ---- training gauge ----
  battle::BtlTrainingGaugeSettings BtlTrainingGauge;

  // ---- lesson ----
  // The lesson's words (block 43, in every image of a lesson battle, of a
  // single-play battle whose hint set follows the hits, and in the tutorial
  // slot's), which the tutorial's manager reads and writes as the battle
  // steps.
  battle::BtlLessonWords lesson_words;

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

// The process's own battle: the one the shell runs and the menus set up.
// Not the battle being run: whichever record a BtlStateScope makes current,
// this is the same one. Made (and made current, when none is) at its first
// use.
inline BattleState& ProcessBattle() { return detail::ProcessBattleState(); }

// The running battle's combo record of side 0 or 1 (any other side reads
// side 1's).
inline ComboRecord& Btl_GetComboRecord(int32_t side) { return Btl_GetComboRecord(BtlState(), side); }
// The object the running battle's scripts read as the parameter character
// while a character-level "CheckAttackCatch" or "CheckSousai" runs; null
// outside those calls (a pointer kept past the call could outlive its
// object).
inline CHARA_DATA* Btl_GetParamChara() { return BtlState().AcParamChara; }

// The running battle's small records (battle/records), its words and its
// generators: the battle's own code and the screens around it read the
// record being run through these; the records' code itself is handed its
// part.
inline core::CBtlSetting& BtlSetting() { return BtlSetting(BtlState()); }
inline core::BtlSceneWords& BtlScene() { return BtlScene(BtlState()); }
inline int32_t& BtlEntryCode() { return BtlEntryCode(BtlState()); }
inline uint8_t& BtlWinDemoWinner() { return BtlWinDemoWinner(BtlState()); }
inline core::RandGenState* BtlMasterGen() { return BtlMasterGen(BtlState()); }
inline core::RandGenState* BtlRandGen(int32_t k) { return BtlRandGen(BtlState(), k); }
inline int32_t SaveMasterRandState(uint8_t* buffer, size_t capacity) {
  return SaveMasterRandState(BtlState(), buffer, capacity);
}
inline int32_t LoadMasterRandState(const uint8_t* buffer, size_t size) {
  return LoadMasterRandState(BtlState(), buffer, size);
}
inline int32_t MasterRandStep() { return MasterRandStep(BtlState()); }
inline double MasterRandFloat() { return MasterRandFloat(BtlState()); }
inline int32_t MasterRandDraw(int32_t n) { return MasterRandDraw(BtlState(), n); }
inline void MasterRandSeed(int32_t seed) { MasterRandSeed(BtlState(), seed); }
inline int32_t RandStep(int32_t k) { return RandStep(BtlState(), k); }
inline int32_t RandDraw(int32_t k, int32_t n) { return RandDraw(BtlState(), k, n); }
inline void RandSeed(int32_t k, int32_t seed) { RandSeed(BtlState(), k, seed); }
inline CBtlStatusStack& Btl_GlobalStatusStack() { return Btl_GlobalStatusStack(BtlState()); }
// The running battle's sound facts (battle/sound_facts.h): element `number`
// of `list`, and the whole set the fighter loader hands in once the lists'
// files are read.
inline BtlSoundFact Btl_SoundFact(int32_t list, int32_t number) { return BtlState().sound_facts.Get(list, number); }
inline void Btl_SetSoundFacts(BtlSoundFacts facts) { BtlState().sound_facts = std::move(facts); }
inline PcAuraEffect* PcAuraEffect_Get(int32_t index) { return PcAuraEffect_Get(BtlState(), index); }
inline void PcAuraEffect_Update(PcAuraEffect* aura) { PcAuraEffect_Update(BtlState(), aura); }
inline int32_t PcAuraEffect_Set(PcAuraEffect* aura, const PcAuraEffectRequest& request) {
  return PcAuraEffect_Set(BtlState(), aura, request);
}
inline bool Btl_IsTrainingMode() { return Btl_IsTrainingMode(BtlState()); }
inline bool Btl_IsTutorialMode() { return Btl_IsTutorialMode(BtlState()); }
inline bool Btl_RollPercent(int32_t percent) { return Btl_RollPercent(BtlState(), percent); }
inline int32_t PickRandomCharaFromGrid(int32_t exclude) { return PickRandomCharaFromGrid(BtlState(), exclude); }
inline bool IsInputFrozen() { return IsInputFrozen(BtlState()); }
inline void SetInputFrozen(bool frozen) { SetInputFrozen(BtlState(), frozen); }
inline bool KeepTargetFlag() { return KeepTargetFlag(BtlState()); }
inline void SetKeepTargetFlag() { SetKeepTargetFlag(BtlState()); }
inline void ClearKeepTargetFlag() { ClearKeepTargetFlag(BtlState()); }
inline int32_t FrameFastForward() { return FrameFastForward(BtlState()); }
inline void SetFrameFastForward(int32_t value) { SetFrameFastForward(BtlState(), value); }
inline int32_t SlowDownCountdown() { return SlowDownCountdown(BtlState()); }
inline void SetSlowDownCountdown(int32_t frames) { SetSlowDownCountdown(BtlState(), frames); }
inline int32_t BattleInfo_LoadFile(core::CSquirrel* vm) { return BattleInfo_LoadFile(BtlState(), vm); }
inline void BattleInfo_Load() { BattleInfo_Load(BtlState()); }
inline void BattleInfo_Reset() { BattleInfo_Reset(BtlState()); }
inline void BattleInfo_ClearLoaded() { BattleInfo_ClearLoaded(BtlState()); }
inline void BattleInfo_SetMessage(const char* text) { BattleInfo_SetMessage(BtlState(), text); }
inline int32_t BattleInfo_GetComboTimePos(int32_t count) { return BattleInfo_GetComboTimePos(BtlState(), count); }
inline BtlStateFieldMap* BtlState_RecordingFieldMap() { return BtlState_RecordingFieldMap(BtlState()); }
inline BtlVersion BtlVersion_ReadFile() { return BtlVersion_ReadFile(BtlState()); }
inline void BtlVersion_Set(int32_t major, int32_t minor, int32_t patch) { BtlVersion_Set(BtlState(), major, minor, patch); }
inline void BtlVersion_RestoreFile() { BtlVersion_RestoreFile(BtlState()); }
inline void BtlVersion_Clear() { BtlVersion_Clear(BtlState()); }
inline BtlVersion BtlVersion_Get() { return BtlVersion_Get(BtlState()); }
inline int32_t BtlVersion_GetDigits(int32_t* major_tens, int32_t* major_ones, int32_t* minor, int32_t* patch) {
  return BtlVersion_GetDigits(BtlState(), major_tens, major_ones, minor, patch);
}
inline bool BtlVersion_IsZero() { return BtlVersion_IsZero(BtlState()); }
inline int32_t BtlVersion_GetFileMajor() { return BtlVersion_GetFileMajor(BtlState()); }
inline int32_t BtlVersion_GetFileMinor() { return BtlVersion_GetFileMinor(BtlState()); }
inline int32_t BtlVersion_GetFilePatch() { return BtlVersion_GetFilePatch(BtlState()); }
inline CBtlComDat_Reader* Btl_GetComDatReader(int32_t player_no) { return Btl_GetComDatReader(BtlState(), player_no); }
inline void Btl_SetFrameInput(const BtlFrameInput& input) { Btl_SetFrameInput(BtlState(), input); }
inline const BtlFrameInput& Btl_FrameInput() { return Btl_FrameInput(BtlState()); }
inline InputLog& InputLog_Get(int32_t id) { return InputLog_Get(BtlState(), id); }
inline bool InputLog_BeginSegment(int32_t id, int32_t n) { return InputLog_BeginSegment(BtlState(), id, n); }
inline bool InputLog_IsFull(int32_t id) { return InputLog_IsFull(BtlState(), id); }
inline bool InputLog_Step(int32_t id) { return InputLog_Step(BtlState(), id); }
inline bool InputLog_IsRecordFull(int32_t id) { return InputLog_IsRecordFull(BtlState(), id); }
inline uint16_t InputLog_Input(int32_t id, int32_t side) { return InputLog_Input(BtlState(), id, side); }
inline void InputLog_SetInput(int32_t id, int32_t side, uint16_t word) { InputLog_SetInput(BtlState(), id, side, word); }
inline uint16_t InputLog_RecordedInput(int32_t id, int32_t n, int32_t frame, int32_t side) {
  return InputLog_RecordedInput(BtlState(), id, n, frame, side);
}
inline int32_t InputLog_SlotFrames(int32_t id, int32_t n) { return InputLog_SlotFrames(BtlState(), id, n); }
inline int32_t InputLog_Rewind(int32_t id) { return InputLog_Rewind(BtlState(), id); }
inline bool InputLog_IsAtEnd(int32_t id) { return InputLog_IsAtEnd(BtlState(), id); }
inline void InputLog_ClearSlot(int32_t id, int32_t n) { InputLog_ClearSlot(BtlState(), id, n); }
inline void InputLog_Clear(int32_t id) { InputLog_Clear(BtlState(), id); }
inline int32_t ReplayRec_Rewind() { return ReplayRec_Rewind(BtlState()); }
inline void ReplaySegmentList_Clear() { ReplaySegmentList_Clear(BtlState()); }
inline RoundTimer& RoundTimer_Get() { return RoundTimer_Get(BtlState()); }
inline void RoundTimer_Init() { RoundTimer_Init(BtlState()); }
inline void RoundTimer_SetSetting(int32_t setting) { RoundTimer_SetSetting(BtlState(), setting); }
inline void RoundTimer_Reset() { RoundTimer_Reset(BtlState()); }
inline void RoundTimer_Tick(int32_t running) { RoundTimer_Tick(BtlState(), running); }
inline int32_t RoundTimer_GetSeconds(bool cap) { return RoundTimer_GetSeconds(BtlState(), cap); }
inline float RoundTimer_GetSecondsExact() { return RoundTimer_GetSecondsExact(BtlState()); }
inline bool RoundTimer_IsExpired() { return RoundTimer_IsExpired(BtlState()); }
inline int32_t RoundTimer_SaveState(uint8_t* out) { return RoundTimer_SaveState(BtlState(), out); }
inline int32_t RoundTimer_LoadState(const uint8_t* in) { return RoundTimer_LoadState(BtlState(), in); }
inline int32_t BtlSideBlock_Save(uint8_t* block) { return BtlSideBlock_Save(BtlState(), block); }
inline int32_t BtlSideBlock_Load(const uint8_t* block) { return BtlSideBlock_Load(BtlState(), block); }
inline void BtlSideBlock_InitRound() { BtlSideBlock_InitRound(BtlState()); }
inline int32_t BtlSideVars_Save(uint8_t* block) { return BtlSideVars_Save(BtlState(), block); }
inline int32_t BtlSideVars_Load(const uint8_t* block) { return BtlSideVars_Load(BtlState(), block); }
inline void BtlSideVars_Reset() { BtlSideVars_Reset(BtlState()); }
inline CBtlWinMark& Btl_GetWinMark() { return Btl_GetWinMark(BtlState()); }
inline void Btl_SetRoundsToWin(int32_t rounds) { Btl_SetRoundsToWin(BtlState(), rounds); }
inline int32_t Btl_GetRoundsToWin() { return Btl_GetRoundsToWin(BtlState()); }
inline BtlWinMarkPanel& Btl_GetWinMarkPanel() { return Btl_GetWinMarkPanel(BtlState()); }
inline void Btl_ResetWinMarkPanel() { Btl_ResetWinMarkPanel(BtlState()); }

// The running battle's objects (battle/objects): the battle's own code and
// the screens around it reach the objects of the battle being run through
// these; the objects' code itself is handed its part.
inline size_t BtlCamera_Size() { return BtlCamera_Size(BtlState()); }
inline int32_t BtlCamera_Save(uint8_t* block) { return BtlCamera_Save(BtlState(), block); }
inline int32_t BtlCamera_Load(const uint8_t* block) { return BtlCamera_Load(BtlState(), block); }
inline int32_t StopTimeList_Save(uint8_t* block) { return StopTimeList_Save(BtlState(), block); }
inline int32_t StopTimeList_Load(const uint8_t* block) { return StopTimeList_Load(BtlState(), block); }
inline void SlowMotionList_Clear() { SlowMotionList_Clear(BtlState()); }
inline void SlowMotionList_Resize(int32_t n) { SlowMotionList_Resize(BtlState(), n); }
inline int32_t SlowMotionList_Step() { return SlowMotionList_Step(BtlState()); }
inline int32_t SlowMotionList_Apply(const SlowMotionEntry& request, int32_t kind) { return SlowMotionList_Apply(BtlState(), request, kind); }
inline int32_t SlowMotionList_Save(uint8_t* block) { return SlowMotionList_Save(BtlState(), block); }
inline int32_t SlowMotionList_Load(const uint8_t* block) { return SlowMotionList_Load(BtlState(), block); }
inline void Btl_PlaceCameraOnBodies() { Btl_PlaceCameraOnBodies(BtlState()); }
inline void Btl_ResetCamera() { Btl_ResetCamera(BtlState()); }
inline int32_t Btl_GetStageHalfWidth() { return Btl_GetStageHalfWidth(BtlState()); }
inline int32_t Btl_GetCameraRectPart(int32_t kind) { return Btl_GetCameraRectPart(BtlState(), kind); }
inline PL_EFFECT* EffectList_Next(int32_t* cursor) { return EffectList_Next(BtlState(), cursor); }
inline void EffectList_Unlink(const PL_EFFECT* effect) { EffectList_Unlink(BtlState(), effect); }
inline void EffectList_UnlinkSpawning(const PL_EFFECT* effect) { EffectList_UnlinkSpawning(BtlState(), effect); }
inline void EffectList_NoteLinked(const PL_EFFECT* effect) { EffectList_NoteLinked(BtlState(), effect); }
inline void EffectList_NoteRewritten() { EffectList_NoteRewritten(BtlState()); }
inline void Chara_EndObject(CHARA_DATA* object) { Chara_EndObject(BtlState(), object); }
inline int32_t PatternSerial_Save(uint8_t* block) { return PatternSerial_Save(BtlState(), block); }
inline int32_t PatternSerial_Load(const uint8_t* block) { return PatternSerial_Load(BtlState(), block); }
inline void Btl_RefreshPlayerFrameData() { Btl_RefreshPlayerFrameData(BtlState()); }
inline void Chara_SetDrawPriority(int32_t kind, CHARA_DATA* object, int32_t add) { Chara_SetDrawPriority(BtlState(), kind, object, add); }
inline void UpdateList_ApplyMovement(int32_t mode) { UpdateList_ApplyMovement(BtlState(), mode); }
inline void Chara_ClampToScreen(CHARA_DATA* object, int32_t correct) { Chara_ClampToScreen(BtlState(), object, correct); }
inline void Chara_PushAttackerFromCorner(CHARA_DATA* object) { Chara_PushAttackerFromCorner(BtlState(), object); }
inline int32_t Chara_GetBoundWallSide(const CHARA_DATA* object) { return Chara_GetBoundWallSide(BtlState(), object); }
inline void Chara_CheckWallBoundInBound(CHARA_DATA* object) { Chara_CheckWallBoundInBound(BtlState(), object); }
inline void Chara_CheckWallBound(CHARA_DATA* object) { Chara_CheckWallBound(BtlState(), object); }
inline int32_t Chara_ApplyMovement(CHARA_DATA* object, int32_t mode) { return Chara_ApplyMovement(BtlState(), object, mode); }
inline void Chara_SetAttackActive(CHARA_DATA* c, int32_t n) { Chara_SetAttackActive(BtlState(), c, n); }
inline bool Chara_IsKeyCheckOn(const CHARA_DATA* c) { return Chara_IsKeyCheckOn(BtlState(), c); }
inline int32_t Btl_GetPositionBuffer(int32_t row, int32_t player_no) { return Btl_GetPositionBuffer(BtlState(), row, player_no); }
inline void PlEffect_NoteSlotFreed() { PlEffect_NoteSlotFreed(BtlState()); }
inline void PlEffect_NoteInPlay(const PL_EFFECT* object) { PlEffect_NoteInPlay(BtlState(), object); }
inline PL_EFFECT* PlEffect_Allocate() { return PlEffect_Allocate(BtlState()); }
inline bool PlEffect_InitSpawn(const BtlStdCallRecord& req, CHARA_DATA* owner, PL_EFFECT* object, int32_t* pattern) {
  return PlEffect_InitSpawn(BtlState(), req, owner, object, pattern);
}
inline void PlEffect_SetSharedEffectData(CCharaDataSet* set) { PlEffect_SetSharedEffectData(BtlState(), set); }
inline PL_EFFECT* PlEffect_SpawnFromRequest(const PlEffectSpawnRequest& req) { return PlEffect_SpawnFromRequest(BtlState(), req); }
inline bool PlEffect_IsNotHeld(const CHARA_DATA* object) { return PlEffect_IsNotHeld(BtlState(), object); }
inline void PlEffectList_Remove(PL_EFFECT* object) { PlEffectList_Remove(BtlState(), object); }
inline void PlEffectList_Compact() { PlEffectList_Compact(BtlState()); }
inline int32_t MoveSerial_Save(uint8_t* block) { return MoveSerial_Save(BtlState(), block); }
inline int32_t MoveSerial_Load(const uint8_t* block) { return MoveSerial_Load(BtlState(), block); }
inline int32_t Chara_SwitchPairPartner(PLAYER_DATA* active, PLAYER_DATA* partner) { return Chara_SwitchPairPartner(BtlState(), active, partner); }
inline void FillMvStatus(BtlMvFunc::MvStatus* out, const CHARA_DATA* chara) { FillMvStatus(BtlState(), out, chara); }
inline bool UpdateList_AddChara(CHARA_DATA* object, bool clear) { return UpdateList_AddChara(BtlState(), object, clear); }
inline void UpdateList_Clear() { UpdateList_Clear(BtlState()); }
inline void UpdateList_NoteRewritten() { UpdateList_NoteRewritten(BtlState()); }
inline uint32_t BtlObjectRef(const CHARA_DATA* object) { return BtlObjectRef(BtlState(), object); }
inline CHARA_DATA* BtlObjectFromRef(uint32_t ref) { return BtlObjectFromRef(BtlState(), ref); }
inline bool EffectSlotAt(const CHARA_DATA* object) { return EffectSlotIn(BtlState(), object); }
inline bool FighterSlotAt(const CHARA_DATA* object) { return FighterSlotIn(BtlState(), object); }
inline bool ObjectExists(const CHARA_DATA* object) { return ObjectExistsIn(BtlState(), object); }
inline bool EntryIsLive(const BtlUpdateEntry& entry) { return EntryIsLiveIn(BtlState(), entry); }
inline int32_t ObjectKind(const CHARA_DATA* object) { return ObjectKindIn(BtlState(), object); }
template <class F>
void ForEachListedEffect(F&& f) {
  ForEachListedEffect(BtlState(), std::forward<F>(f));
}
template <class Lines, class F>
void ForEachListedEffect(Lines&& lines, F&& f) {
  ForEachListedEffect(BtlState(), std::forward<Lines>(lines), std::forward<F>(f));
}
inline int32_t Chara_SetPatternStart(CHARA_DATA* object, int32_t pattern) { return Chara_SetPatternStart(BtlState(), object, pattern); }
inline void Chara_EnterPattern(CHARA_DATA* object) { Chara_EnterPattern(BtlState(), object); }
inline void Chara_EnterFrame(CHARA_DATA* object) { Chara_EnterFrame(BtlState(), object); }
inline int32_t Btl_GetWallBoundVector() { return Btl_GetWallBoundVector(BtlState()); }
inline bool Chara_IsNotStopped(const CHARA_DATA* object) { return Chara_IsNotStopped(BtlState(), object); }
inline int32_t SlowMotionList_GetTick() { return SlowMotionList_GetTick(BtlState()); }
inline void SlowMotionList_ApplyEffect(int32_t frames) { SlowMotionList_ApplyEffect(BtlState(), frames); }
inline int32_t StopTimeList_Update(StopTimeList* list) { return StopTimeList_Update(BtlState(), list); }
inline int32_t Chara_GetStageOverrun(const CHARA_DATA* object) { return Chara_GetStageOverrun(BtlState(), object); }
inline int32_t Chara_GetStageSide(const CHARA_DATA* object) { return Chara_GetStageSide(BtlState(), object); }
inline bool BoundEffect_IsActive(const CHARA_DATA* object) { return BoundEffect_IsActive(BtlState(), object); }
inline void Chara_StepHitStop(CHARA_DATA* object) { Chara_StepHitStop(BtlState(), object); }
inline int32_t Chara_UpdateFacing(CHARA_DATA* object) { return Chara_UpdateFacing(BtlState(), object); }
inline int32_t Chara_SetFacingNow(CHARA_DATA* object, int32_t dir) { return Chara_SetFacingNow(BtlState(), object, dir); }
inline void Input_MirrorRecord(uint8_t rec[16]) { Input_MirrorRecord(BtlState(), rec); }
inline PL_EFFECT* EffectList_NextOfCreator(int32_t* cursor, const CHARA_DATA* creator) { return EffectList_NextOfCreator(BtlState(), cursor, creator); }
inline PL_EFFECT* EffectList_NextOfRoot(int32_t* cursor, const CHARA_DATA* root) { return EffectList_NextOfRoot(BtlState(), cursor, root); }
inline void Chara_SetHitShake(CHARA_DATA* c, int32_t level) { Chara_SetHitShake(BtlState(), c, level); }
inline bool Chara_SetKeyCheck(CHARA_DATA* c, bool on) { return Chara_SetKeyCheck(BtlState(), c, on); }
inline int32_t Chara_CallHitInterrupt(CHARA_DATA* object) { return Chara_CallHitInterrupt(BtlState(), object); }
inline int32_t Chara_CallFrameUpdate(CHARA_DATA* object) { return Chara_CallFrameUpdate(BtlState(), object); }
inline int32_t Chara_CallUpdate(CHARA_DATA* object) { return Chara_CallUpdate(BtlState(), object); }
inline int32_t Chara_CallFrameUpdateExisting(CHARA_DATA* object) { return Chara_CallFrameUpdateExisting(BtlState(), object); }
inline int32_t Chara_CallUpdateExisting(CHARA_DATA* object) { return Chara_CallUpdateExisting(BtlState(), object); }
inline int32_t Chara_CallFinalize(CHARA_DATA* object) { return Chara_CallFinalize(BtlState(), object); }
inline bool UpdateList_IsLive(const BtlUpdateEntry& entry) { return UpdateList_IsLive(BtlState(), entry); }
inline bool Btl_IsEffectSlot(const CHARA_DATA* object) { return Btl_IsEffectSlot(BtlState(), object); }
inline const CBtlCamera& Btl_Camera() { return BtlState().BtlCamera; }
inline PLAYER_DATA* Btl_GetActiveFighter(int32_t side) { return Btl_GetActiveFighter(BtlState(), side); }
inline CCharaDataSet* PlEffect_GetSharedEffectData() { return PlEffect_GetSharedEffectData(BtlState()); }
inline PL_EFFECT* PlEffect_SpawnStdCall(const BtlStdCallRecord& req, CHARA_DATA* owner) { return PlEffect_SpawnStdCall(BtlState(), req, owner); }
inline void Chara_SetPattern(CHARA_DATA* object, int32_t pattern, int32_t frame) { Chara_SetPattern(BtlState(), object, pattern, frame); }
inline void Chara_ProcessLinkedObjects(CHARA_DATA* object, uint32_t mask_a, uint32_t mask_b) {
  Chara_ProcessLinkedObjects(BtlState(), object, mask_a, mask_b);
}
inline int32_t Chara_CallLastUpdate(CHARA_DATA* object, int32_t apply) { return Chara_CallLastUpdate(BtlState(), object, apply); }
inline void Chara_SetHitStatus(CHARA_DATA* c, CHARA_DATA* attacker, int32_t kind, uint32_t flags) {
  Chara_SetHitStatus(BtlState(), c, attacker, kind, flags);
}
inline void Chara_StepBound(CHARA_DATA* object) { Chara_StepBound(BtlState(), object); }
inline int32_t Chara_ApplyStatusPattern(CHARA_DATA* object) { return Chara_ApplyStatusPattern(BtlState(), object); }
inline int32_t Chara_ApplyBoundStatusRecord(CHARA_DATA* object) { return Chara_ApplyBoundStatusRecord(BtlState(), object); }
inline int32_t Chara_ApplyGuardStatusRecord(CHARA_DATA* object) { return Chara_ApplyGuardStatusRecord(BtlState(), object); }
inline int32_t Chara_SpawnSharedEffect(CHARA_DATA* object, const char* name) { return Chara_SpawnSharedEffect(BtlState(), object, name); }
inline int32_t Chara_SetResultMove(CHARA_DATA* object) { return Chara_SetResultMove(BtlState(), object); }
inline int32_t Capture_TryStart(CHARA_DATA* catcher, CHARA_DATA* victim) { return Capture_TryStart(BtlState(), catcher, victim); }
inline void Capture_Start(CHARA_DATA* catcher, CHARA_DATA* victim) { Capture_Start(BtlState(), catcher, victim); }
inline CHARA_DATA* Chara_SpawnSystemEffect(CHARA_DATA* owner, int32_t x, int32_t y, const char* name) {
  return Chara_SpawnSystemEffect(BtlState(), owner, x, y, name);
}
inline int32_t Chara_AddSpGaugeScaled(CHARA_DATA* object, int32_t amount, bool scaled) {
  return Chara_AddSpGaugeScaled(BtlState(), object, amount, scaled);
}
inline PLAYER_DATA* Chara_GetPlayerData(const CHARA_DATA* object) { return Chara_GetPlayerData(BtlState(), object); }
inline int32_t Chara_IsMainPlayerObject(const CHARA_DATA* object) { return Chara_IsMainPlayerObject(BtlState(), object); }
inline int32_t Chara_IsLiveEnemyFighter(const CHARA_DATA* a, const CHARA_DATA* b) { return Chara_IsLiveEnemyFighter(BtlState(), a, b); }
inline CHARA_DATA* Chara_FindNearEnemy(const CHARA_DATA* object, int32_t mode, int32_t max) {
  return Chara_FindNearEnemy(BtlState(), object, mode, max);
}
inline CHARA_DATA* Chara_GetTargetDistanceX(const CHARA_DATA* object, int32_t* distance) {
  return Chara_GetTargetDistanceX(BtlState(), object, distance);
}
inline int32_t Chara_GetNearEnemyCatchDistance(const CHARA_DATA* object) { return Chara_GetNearEnemyCatchDistance(BtlState(), object); }
inline int32_t Btl_ApplyToActivePlayer(int32_t side, BtlMvFunc::MvInterruptInfo* info) { return Btl_ApplyToActivePlayer(BtlState(), side, info); }
inline int32_t Chara_AttackWouldHit(const CHARA_DATA* object) { return Chara_AttackWouldHit(BtlState(), object); }
inline int32_t InputHistory_Push(PLAYER_DATA* fighter, int32_t mode) { return InputHistory_Push(BtlState(), fighter, mode); }

// A script budget counted in the running battle's part: for the code above
// the objects that runs scripts of the battle VM (CPU readers, lessons,
// talk stages, the battle's own script calls).
class RunningScriptBudget {
 public:
  explicit RunningScriptBudget(squirrel::HSQUIRRELVM vm, uint64_t budget = kScriptCallBudget)
      : scope_(BtlState(), vm, budget) {}

 private:
  ScriptBudgetScope scope_;
};

// The running battle's save names its fields into the map it records into.
inline void BtlState_NameField(const uint8_t* at, const char* name, char kind = 0) {
  if (BtlState_RecordingFieldMap() != nullptr && at != nullptr) BtlState_RecordingFieldMap()->Note(at, name, kind);
}

// Names the fields written while it lives as parts of `name` (with its index
// when index >= 0).
class BtlStateFieldScope {
 public:
  explicit BtlStateFieldScope(const char* name, int32_t index = -1) {
    if (BtlState_RecordingFieldMap() == nullptr) return;
    BtlState_RecordingFieldMap()->PushScope(index >= 0 ? std::string(name) + " " + std::to_string(index) : std::string(name));
    pushed_ = true;
  }
  ~BtlStateFieldScope() {
    if (pushed_ && BtlState_RecordingFieldMap() != nullptr) BtlState_RecordingFieldMap()->PopScope();
  }
  BtlStateFieldScope(const BtlStateFieldScope&) = delete;
  BtlStateFieldScope& operator=(const BtlStateFieldScope&) = delete;

 private:
  bool pushed_ = false;
};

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
