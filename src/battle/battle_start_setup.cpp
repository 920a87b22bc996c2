#include "battle/battle_start_setup.h"

#include <algorithm>
#include <cstdint>

#include "battle/announcers.h"
#include "battle/objects/battle_camera.h"
#include "battle/battle_hosts.h"
#include "battle/battle_mode.h"
#include "battle/battle_proc.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_slots.h"
#include "battle/battle_start.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/capture_bound.h"
#include "battle/hits/chara_calls.h"
#include "battle/effect_step.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/input/chara_input.h"
#include "battle/hits/body_push.h"
#include "battle/hits/chara_opponents.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/chara_setup_state.h"
#include "battle/objects/chara_timers.h"
#include "battle/cutin_blackout.h"
#include "battle/grv_gauge.h"
#include "battle/hit_disp_state.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/pair_switch.h"
#include "battle/replay_recorder.h"
#include "battle/replay_seek.h"
#include "battle/records/round_timer.h"
#include "battle/score_calc.h"
#include "battle/records/side_block.h"
#include "battle/data/stage_list.h"
#include "battle/stage_colours.h"
#include "battle/objects/update_list.h"
#include "battle/records/win_mark.h"
#include "core/battle_setting.h"
#include "core/byte_order.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

constexpr int32_t kPixel = 128;
// The far-apart start: each side at its wall of the standard stage.
constexpr int32_t kFarApartX = 1280 * kPixel;
// Against a wall, the other fighter stands this close.
constexpr int32_t kWallGap = 10 * kPixel;
// A turn at the start counts as long past (the turn wait's cap).
constexpr uint8_t kStartTurnWait = 200;
// The frames of a slow-motion request sit in the low half of its value.
constexpr int32_t kSlowMotionLowMask = 0xFFFF;

constexpr int32_t kRoundStartFull = 10000;
constexpr int32_t kDummyKeepsFighters = 10;
constexpr int32_t kLessonFlowPlayback = 2;

bool IsPracticeSetUp() {
  const int32_t mode = BtlSetting().GetGameMode();
  return (mode == 0 && BtlSetting().GetSinglePlayKind() == kSinglePlayTrainingAC) || mode == 3;
}

// An owned object follows its owner when the owner carries the bit.
bool FollowsOwner(const PLAYER_DATA& p) {
  const CHARA_DATA* owner = p.owner;
  if (owner == nullptr || owner == &p || owner->object_no != 0) return false;
  return (static_cast<const PLAYER_DATA*>(owner)->player_flags & kFollowOwnerFlag) != 0;
}

// A follower is placed by its side's current main fighter.
const PLAYER_DATA* OwnerOf(const PLAYER_DATA& p) {
  const PLAYER_DATA* owner = Chara_GetPlayerData(&p);
  return owner != &p ? owner : nullptr;
}

int32_t StatusWord(const PLAYER_DATA* p, int32_t word) {
  return p != nullptr && p->status != nullptr ? p->status->words[word] : 0;
}

// Both facing bytes; a fighter that turns has waited long enough to turn
// again.
void SetStartFacing(CHARA_DATA* c, int32_t muki) {
  const uint8_t m = static_cast<uint8_t>(muki != 0 ? 1 : 0);
  if (c->muki != m) c->turn_wait = kStartTurnWait;
  c->muki = c->muki_req = m;
}

// Behind its owner by the owner's partner distance.
void PlaceBehindOwner(PLAYER_DATA* p) {
  const PLAYER_DATA* owner = OwnerOf(*p);
  if (owner == nullptr) return;
  const int32_t o = StatusWord(owner, CHARA_STATUS::kStartPositionPartner);
  p->pos_x = owner->pos_x + (owner->muki != 0 ? o : -o) * kPixel + owner->ofs_x;
}

// What a battle counts or collects while it runs starts again with every
// battle (and most of it with every round): a second battle of the process
// from the same seed and the same inputs must be the same battle as the
// first (replays and the determinism checks rely on it). The words the
// battle's caller set up before creation (input delay, local side, network
// input) are kept.
// The arcade route the battle's queries read (the boss word and the
// opponent of each stage, and the current stage), from the side's loaded
// route: active while one is loaded; its current stage is the route
// position in single-player play (game mode 0), the first stage in a
// survival run, and none in the timed training or outside game mode 0.
void TakeArcadeRoute(CBtlPcInfo& info) {
  CBtlPcInfo::ArcadeRoute& route = info.route;
  route = CBtlPcInfo::ArcadeRoute{};
  const CBtlStageTable& table = info.stage_route;
  if (table.loaded == 0) return;
  const int32_t count = std::clamp(table.count, 0, kBtlStageMaxEntries);
  route.active = 1;
  for (int32_t i = 0; i < count; ++i) route.stages.push_back({table.entries[i].boss, table.entries[i].enemy});
  const int32_t kind = BtlSetting().GetSinglePlayKind();
  if (BtlSetting().GetGameMode() != 0 || kind == kSinglePlayTrainingAC) return;
  const int32_t current = kind == kSinglePlaySurvival ? 0 : info.route_index;
  if (current >= 0 && current < count) route.current = current;
}

void ResetBattleWideState(bool next_round) {
  for (int32_t& counter : BtlSetting().lead) counter = 0;
  for (BtlSideBlock& side : BtlState().BtlSideBlock) side = BtlSideBlock{};
  Cockpit_ResetRoundValues();
  BtlHitDisp_InitSlots();
  // A match's score and win marks run through its rounds.
  if (!next_round) {
    BtlScore_ResetBattle();
    BtlSideVars_Reset();
    // The result counters are the match's: a new match counts from nothing.
    for (CBtlPcInfo& info : BtlState().BtlPcInfo) info.ClearMatchCounters();
  }
  BtlState().MoveSerialCounter = 0;
  BtlState().PatternSerial = 0;
  BtlState().AttackSerial = 1;
  BtlState().BtlObjectCreateCount = 0;
  UpdateList_Clear();
  CBtlCamera_Element::Reset(&BtlState().BtlCamera);
  BtlState().BtlCamera.points.clear();
  BtlState().BtlCamera.bounds = BtlRect{};
  BtlBg_ResetColours();
  BtlState().BtlStateWords.cutin_serial = 0;
  BtlCutIn_Setup();
  BtlBlackOut_Reset();
  BtlState().BtlStateWords.cutin_blackout = -1;
  BtlState().BtlStateWords.std_switch = 0;
  // A super's focus that a knock-out cut short does not hide the objects of
  // the next round. Its side and kind are only read while it is on.
  BtlState().BtlDrawFocus.flag = 0;
  BattleInputState& in = BtlState().BattleInput;
  in.round_state = in.battle_frame = in.hold_value = in.startup_frames = 0;
  in.dir_hold_count = in.button_block_count = 0;
  in.dir_hold_side = in.button_block_pad = -1;
  for (SideInputLine& line : BtlState().SideLines) line = SideInputLine{};
  SlowMotionList_Clear();
  BoundCapture_Reset();
  Btl_ResetPositionOrder();
  if (!next_round) {
    Btl_GetWinMark().Reset(BtlState());
    Btl_ResetWinMarkPanel();
  }
}

// The round record and the stage-talk flag start again with every battle
// and every round.
void StartRoundRecord(int32_t dummy_setting) {
  const int32_t mode = BtlSetting().GetGameMode();
  const int32_t kind = BtlSetting().GetSinglePlayKind();
  BtlState().BtlRoundRecord = BtlRoundRecord{};
  BtlState().BtlRoundRecord.start_value = BtlStart_RoundStartValue(mode, kind, dummy_setting, BtlProc_Training().TrainingForcedAction(),
                                                          BtlProc_Tutorial().SceneFlowMode());
  // The timed training runs on the side timer: the round record keeps its
  // seconds.
  if (mode == 0 && kind == kSinglePlayTrainingAC) {
    BtlState().BtlRoundRecord.stored_seconds = BtlState().BtlPcInfo[BtlSetting().GetMainSide() & 1].timer.framesLeft / 60;
  }
  const bool arcade = mode == 0 && kind == kSinglePlayNormal;
  BtlState().BtlStageTalkFlag = arcade ? (Btl_HasStageTalk() ? 1 : 0) : 1;
}

// A fighter of the slot rebuilt: its set-up values carried over, its place
// given by the slot, full life from its status record.
void RebuildFighter(PLAYER_DATA& p, int32_t slot) {
  CCharaSetupState setup;
  setup.character = &p;
  setup.Capture();
  setup.side = slot % 2;
  setup.slot_index = slot;
  setup.team_member = slot / 2;
  const CHARA_STATUS* status = p.GetStatus();
  setup.stock_total = status != nullptr ? CharaStatus_GetLifeTotal(status) : 0;
  setup.Apply();
  // The rebuild's reset takes the fighter out of play; a loaded fighter
  // takes part in the battle, fighting or standing by.
  p.exist = 1;
  const int32_t side = slot % 2;
  if (setup.team_member == BtlStart_ActiveMember(side)) {
    BtlState().BtlActiveFighter[side] = &p;
  } else {
    // Waiting as a switch leaves the member it takes over from: its state
    // byte says it is not in play, its flag word holds the standby bit.
    p.pair_state = 1;
    p.player_flags |= kPairStandbyBit;
  }
  BtlState().BtlObjectCreateCount = BtlState().BtlObjectCreateCount == INT32_MAX ? 1 : BtlState().BtlObjectCreateCount + 1;
}

// Each CPU opponent's reader starts again from its fighter as the set-up
// left it (placed, facing, the round's state reset).
void ResetCpuReaders() {
  BattleState& s = BtlState();
  for (PLAYER_DATA& p : s.PlayerData) {
    if (p.exist != 0 && p.object_no == 0) Input_GetCpuSource(s).RoundStart(&p);
  }
}

}  // namespace

int32_t BtlStart_ActiveMember(int32_t side) {
  if (side < 0 || side > 1) return 0;
  const CBtlPcInfo& info = BtlState().BtlPcInfo[side];
  if (info.tag != 1) return 0;
  // A tag pair's member index (its first counter, 0 after the side's slot
  // reset) picks one of its member player numbers.
  const int32_t index = std::clamp(info.counters[0], 0, 2);
  return std::clamp(info.members[index], 0, kPlayerDataCount - 1) / 2;
}

void BtlStart_SetFighterLoaded(int32_t slot, bool loaded) {
  if (slot >= 0 && slot < kPlayerDataCount) BtlState().fighter_loaded[slot] = loaded ? 1 : 0;
}

bool BtlStart_IsFighterLoaded(int32_t slot) {
  return slot >= 0 && slot < kPlayerDataCount && BtlState().fighter_loaded[slot] != 0;
}

void BtlStart_RebuildLoadedFighters() {
  for (int32_t slot = 0; slot < kPlayerDataCount; ++slot) {
    Input_GetCpuSource(BtlState()).ClearRecord(slot);
    if (BtlState().fighter_loaded[slot] == 0) continue;
    BtlState().fighter_loaded[slot] = 0;
    RebuildFighter(BtlState().PlayerData[slot], slot);
  }
}

int32_t BtlStart_RoundStartValue(int32_t game_mode, int32_t single_play_kind, int32_t dummy_setting,
                                 bool forced_action, int32_t lesson_flow_mode) {
  const bool practice = (game_mode == 0 && single_play_kind == kSinglePlayTrainingAC) || game_mode == 3;
  if (practice) return dummy_setting == kDummyKeepsFighters && forced_action ? 0 : kRoundStartFull;
  if (game_mode == 4 || game_mode == 5) return lesson_flow_mode == kLessonFlowPlayback ? 0 : kRoundStartFull;
  return 0;
}

int32_t BtlStartRecord_Save(uint8_t* block) {
  const BtlRoundRecord& r = BtlState().BtlRoundRecord;
  const int32_t words[] = {r.running, r.round, r.start_value, r.fade_time, r.stored_seconds, BtlState().BtlStageTalkFlag};
  for (int32_t i = 0; i < 6; ++i) PutBe32(block + 4 * i, static_cast<uint32_t>(words[i]));
  return kBtlStartRecordImageSize;
}

int32_t BtlStartRecord_Load(const uint8_t* block) {
  BtlRoundRecord& r = BtlState().BtlRoundRecord;
  int32_t* words[] = {&r.running, &r.round, &r.start_value, &r.fade_time, &r.stored_seconds, &BtlState().BtlStageTalkFlag};
  for (int32_t i = 0; i < 6; ++i) *words[i] = static_cast<int32_t>(GetBe32(block + 4 * i));
  return kBtlStartRecordImageSize;
}

int32_t BtlStart_RoundTimeIndex(int32_t game_mode, int32_t single_play_kind, int32_t time_option) {
  if (game_mode == 0 && single_play_kind == kSinglePlayTrainingAC) return kRoundTimerNone;
  if (game_mode == 3 || game_mode == 4 || game_mode == 5) return kRoundTimerNoLimit;
  if (time_option < 0) return kRoundTimerNone;
  return time_option >= kRoundTimerNoLimit ? kRoundTimerNoLimit : time_option;
}

// ---- start positions ---------------------------------------------------------

int32_t BtlStart_StartKindOfDummySetting(int32_t setting) {
  switch (setting) {
    case 1: return 11;
    case 2: return 10;
    case 3: return 21;
    case 4: return 20;
    case 5: return kStartKindMirrored;
    case 6: return kStartKindFarApart;
    case 7: return kStartKindFarApartMirrored;
    case 10: return kStartKindKeep;
    default: return 1;
  }
}

void Chara_MoveToStartPosition(CHARA_DATA* c, int32_t side, bool far_apart) {
  if (c == nullptr) return;
  const bool right = (side & 1) != 0;
  c->pos_y = 0;
  SetStartFacing(c, right ? 1 : 0);
  PLAYER_DATA* p = c->object_no == 0 ? static_cast<PLAYER_DATA*>(c) : nullptr;
  if (p != nullptr && FollowsOwner(*p)) {
    PlaceBehindOwner(p);
    return;
  }
  const int32_t u = StatusWord(p, CHARA_STATUS::kStartPosition);
  const int32_t x = far_apart ? kFarApartX : u * kPixel;
  c->pos_x = right ? x : -x;
}

void Btl_MoveAllToStartPosition() {
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t slot = 0; slot < kPlayerDataCount; ++slot) {
      PLAYER_DATA& p = BtlState().PlayerData[slot];
      if (p.exist == 0 || FollowsOwner(p) != (pass == 1)) continue;
      Chara_MoveToStartPosition(&p, slot, false);
    }
  }
}

void Btl_ResetToRoundStart(int32_t round) {
  CBtlWinMark& marks = Btl_GetWinMark();
  const int32_t kept_round = marks.rounds_played;
  if (round >= 0) marks.rounds_played = round;
  // What the talk's frames or the entrances left moving stops: the
  // fighters' motion, the camera's moves and history, every effect, any
  // stop, slow motion or blackout.
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist == 0 || p.object_no != 0) continue;
    p.vec = CHARA_VECTOR_SET{};
    p.vec_b = CHARA_VECTOR_SET{};
  }
  CBtlCamera_Element::Reset(&BtlState().BtlCamera);
  BtlState().BtlCamera.points.clear();
  BtlState().BtlCamera.bounds = BtlRect{};
  PlEffect_ResetAll();
  StopTimeList_Clear(&BtlState().StopTimeList);
  SlowMotionList_Clear();
  BtlBlackOut_Reset();
  BtlState().BtlStateWords.cutin_blackout = -1;
  BtlState().BtlDrawFocus.flag = 0;
  Btl_MoveAllToStartPosition();
  // Each fighter faces its nearest enemy from its place and starts its
  // entrance over: its done mark goes, so that the intro waits for it again.
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist == 0 || p.object_no != 0) continue;
    Chara_UpdateFacing(&p);
    p.round_move_flags = static_cast<uint8_t>(p.round_move_flags & ~kRoundMoveEntranceDone);
    p.SetEntranceMove(BtlState());
  }
  Btl_StepStartFrames();
  marks.rounds_played = kept_round;
}

void Chara_PlaceByStartKind(PLAYER_DATA* p, int32_t side, int32_t kind, int32_t active_side, int32_t half_width) {
  if (p == nullptr || kind == kStartKindKeep) return;
  // The kinds seen from side 0 turn round for an active side 1.
  if (kind >= 110 && kind <= 121) {
    kind -= 100;
    if (active_side == 1) kind ^= 1;
  }
  side &= 1;
  if (kind == kStartKindMirrored || kind == kStartKindFarApartMirrored) side ^= 1;
  const bool far = kind == kStartKindFarApart || kind == kStartKindFarApartMirrored;
  const bool wall = kind == 10 || kind == 11 || kind == 20 || kind == 21;
  if (!wall) {
    Chara_MoveToStartPosition(p, side, far);
    return;
  }
  // 10 and 11: the active side pins the other at the right (10) or the left
  // (11) wall; 20 and 21: the active side is the one pinned.
  const bool right_wall = kind == 10 || kind == 20;
  const bool pinned = (side == active_side) == (kind >= 20);
  const int32_t wall_x = right_wall ? half_width : -half_width;
  p->pos_y = 0;
  if (FollowsOwner(*p)) {
    PlaceBehindOwner(p);
    return;
  }
  if (pinned) {
    p->pos_x = wall_x;
    SetStartFacing(p, right_wall ? 1 : 0);
  } else {
    p->pos_x = right_wall ? wall_x - kWallGap : wall_x + kWallGap;
    SetStartFacing(p, right_wall ? 0 : 1);
  }
}

void Btl_PlaceAllAtStart(int32_t kind) {
  const int32_t half_width = BtlState().BtlCamera.stage_width / 2 * kPixel;
  const int32_t active = BtlSetting().GetMainSide();
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t slot = 0; slot < kPlayerDataCount; ++slot) {
      PLAYER_DATA& p = BtlState().PlayerData[slot];
      if (p.exist == 0 || FollowsOwner(p) != (pass == 1)) continue;
      Chara_PlaceByStartKind(&p, slot, kind, active, half_width);
    }
  }
}

// ---- questions of the start ----------------------------------------------------

bool Btl_ShouldSkipEntrance() { return Replay_IsRecording() || Replay_IsPlayingBack(); }

bool Btl_HasStageTalk() {
  if (BtlSetting().GetGameMode() != 0 || BtlSetting().GetSinglePlayKind() != kSinglePlayNormal) return false;
  BtlTalkHost& talk = *BtlState().hosts.talk;
  if (talk.TalkPassKind() != 0) return true;
  // The attract play has no talk; a stage talk belongs to the first round.
  return Btl_GetWinMark().rounds_played == 0 && !BtlSetting().IsDemo() && talk.StageTalkExists();
}

// ---- the set-up ------------------------------------------------------------------

void BtlStart_SetDummySetting(int32_t setting) {
  if (IsPracticeSetUp()) {
    BtlState().BtlStartWords.start_kind = BtlStart_StartKindOfDummySetting(setting);
    BtlState().BtlStartWords.dummy_flag = 1;
  } else {
    BtlState().BtlStartWords = BtlStartWords{};
  }
}

void BtlStart_Setup(bool next_round) {
  // Nothing the battle or round before started goes on sounding over this
  // one (a KO call cut short by a fast re-entry, a voice of a state load).
  if (BtlSounds* view = BtlProc_GetSounds()) view->StopSoundEffects();
  // The calls go back to idle before anything of the battle is reset: a KO
  // or winner call of the battle before (a pause menu's restart, a fast
  // re-entry) must not be running while the fighters and their places are
  // rebuilt, and the lesson words follow the new battle's mode. A new
  // match keeps none of the last match's calls (the KO call's kind, the
  // winner's): its state image is that of any other fresh match.
  if (!next_round) Btl_GetAnnouncers() = BtlAnnouncers{};
  BtlAnnounce_Reset();
  ResetBattleWideState(next_round);
  // The battle's queries read each side's arcade route as the set-up finds
  // it (its position moves on between battles, never within one).
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) TakeArcadeRoute(info);
  if (next_round) BtlRound_SetUpNextRound();
  const int32_t dummy_setting = BtlProc_Training().TrainingDummySetting();
  StartRoundRecord(dummy_setting);
  // The side records fold their round into the match; a lesson's sides
  // field their members afresh (its pair starts with its first member).
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) info.ClearRound();
  if (BtlSetting().GetGameMode() == 4 || BtlSetting().GetGameMode() == 5) ResetBattleCharaSlots();
  // The replay's round starts once the round's win marks are settled: it
  // keeps them (recording) or puts them back (playing), and seeds the
  // round's generators before anything of the round draws from them.
  Replay_BeginRound(next_round);
  // In training the menu's start position picks the placement; elsewhere
  // the fighters start from the standard places.
  BtlStart_SetDummySetting(dummy_setting);
  // The fighters the load brought in are rebuilt for the battle before
  // anything places them.
  BtlStart_RebuildLoadedFighters();
  Btl_MoveAllToStartPosition();
  Btl_PlaceAllAtStart(BtlState().BtlStartWords.start_kind);
  // A lesson places its fighters itself and restarts its round; a playback
  // of it gets a clean retry point ready. Other modes may show a hint.
  BtlTutorialHost& host = BtlProc_Tutorial();
  const int32_t mode = BtlSetting().GetGameMode();
  if (mode == 4 || mode == 5) {
    host.RestartTutorialRound();
    if (host.TutorialPlaybackRunning()) BtlSlots_AllocTutorial();
  } else {
    host.PickTutorialHint();
  }
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && p.object_no == 0) Chara_UpdateFacing(&p);
  }
  // The side order starts as the placement means it: a wall start sets the
  // pinned fighter beside the wall and the other a step off, and the wall
  // may take both to one x before they first push apart.
  Btl_SortSideOrderByX(BtlState());
  // A replay's seeks and restart point belong to the battle they were made in.
  // A round that starts while the playback runs fast or seeks is passed
  // through as a seek: the battle holds and draws nothing until its restart
  // point is kept (ReplaySeek_SaveSnapshot lets it go).
  const bool seeking = ReplaySeek_FastOrSeeking();
  ReplaySeek_Reset();
  if (seeking) BtlState().BtlHoldWords.replay_seek = 1;
  // A battle starts running: a pause held over from the battle before (a
  // pause menu's restart) ends with it.
  Btl_ResetPauseState();
  // A survival run's winner comes in as it left the battle before, and the
  // CPU readers see it so.
  BtlRound_ApplySurvivalCarryOver();
  ResetCpuReaders();
}

void BtlStart_InitRound() {
  // The scripts choose an entrance to be cut short as the round call's
  // limited moves.
  const int32_t mode = BtlSetting().GetGameMode();
  const bool limited = Btl_ShouldSkipEntrance() || IsPracticeSetUp() || mode == 4 || mode == 5;
  const int32_t held = Btl_GetRoundCallState();
  if (limited) Btl_SetRoundCallState(kMoveModeLimit);
  Btl_InitRound();
  Btl_SetRoundCallState(held);
  // No input until the round call lets the fighters go.
  Btl_SetRoundCallState(kMoveModeDisable);
  // The stage's round hook runs once the fighters stand in their entrances:
  // what it asks of the battle (its music) comes after them.
  Btl_CallStageInitRound();
}

// ---- small helpers ----------------------------------------------------------------

void RequestSlowMotion(int32_t value) {
  const int32_t frames = value & kSlowMotionLowMask;
  if (frames != 0) SlowMotionList_ApplyEffect(frames);
}

void Chara_MoveToStartPosition(CHARA_DATA* c) {
  if (c != nullptr) Chara_MoveToStartPosition(c, c->side, false);
}

}  // namespace battle
