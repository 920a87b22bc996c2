#include "battle/battle_proc.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <ctime>
#include <thread>

#include "battle/announcers.h"
#include "battle/battle_exit.h"
#include "battle/battle_intro.h"
#include "battle/battle_start_setup.h"
#include "battle/battle_finish.h"
#include "battle/records/battle_flags.h"
#include "battle/battle_mode.h"
#include "battle/battle_result.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/records/round_timer.h"
#include "battle/battle_slots.h"
#include "battle/battle_state_image.h"
#include "battle/objects/battle_stop.h"
#include "battle/hits/bound_effect_table.h"
#include "battle/objects/chara_setup_state.h"
#include "battle/capture_bound.h"
#include "battle/hits/attack_catch.h"
#include "battle/objects/battle_camera.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/move_phase.h"
#include "battle/battle_words.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/cutin_blackout.h"
#include "battle/demo_battle_flow.h"
#include "battle/objects/chara_frame.h"
#include "battle/chara_update.h"
#include "battle/effect_step.h"
#include "battle/cockpit_feed.h"
#include "battle/hits/combo_disp.h"
#include "battle/hits/combo_state.h"
#include "battle/grv_gauge.h"
#include "battle/headless_hosts.h"
#include "battle/hit_disp_state.h"
#include "battle/pc_gauge.h"
#include "battle/replay_seek.h"
#include "battle/hit_pass.h"
#include "battle/records/input_log.h"
#include "battle/net_battle.h"
#include "battle/objects/script_call.h"
#include "battle/score_calc.h"
#include "battle/battle_fades.h"
#include "battle/records/side_block.h"
#include "battle/data/stage_list.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
#include "battle/objects/chara_motion.h"
#include "battle/hits/guard_check.h"
#include "battle/hits/hit_detect.h"
#include "battle/base/attack_data.h"
#include "battle/training_words.h"
#include "battle/records/win_mark.h"
#include "core/byte_order.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"
#include "battle/view.h"

namespace battle {

using namespace core;

namespace {

constexpr size_t kLogLines = 64;

// The frame counters are the first words of the battle settings record.
constexpr int kCountedStep = 0;
constexpr int kUnheldSteps = 1;
constexpr int kFreeSteps = 2;
constexpr int kLiveSteps = 3;

constexpr float kFrameSeconds = 0.016666668f;
// The tutorial mode whose lesson demo plays as a replay.
constexpr int32_t kTutorialLessonMode = 5;
// The scenes a battle hands over to without ending its lesson.
constexpr int32_t kSceneTalk = 12;
constexpr int32_t kSceneBattlePrep = 15;
constexpr float kBurstHoldSeconds = 0.5f;

void Trace(const char* name) {
  if (BtlState().trace != nullptr) BtlState().trace->emplace_back(name);
}

uint32_t Counter(int i) { return static_cast<uint32_t>(BtlSetting().lead[i]); }
void SetCounter(int i, uint32_t v) { BtlSetting().lead[i] = static_cast<int32_t>(v); }
void RaiseCounter(int i) { SetCounter(i, Counter(i) + 1u); }

// A frame the speed control skips runs as a held one. The hold words are
// read in line: the object pass asks this for every object.
bool IsHeld() { return BtlState().BtlHoldWords.Kind() != 0 || BtlMode_IsFrameSkipped() != 0; }
bool GlobalStop() { return Btl_IsObjectStopped(&BtlState().StopTimeList, kStopIdEveryone, false); }
bool RoundFinished() { return BtlState().BtlStateWords.round_finish[0] != 0 || BtlState().BtlStateWords.round_finish[1] != 0; }
bool OnlineBattle() { return BtlState().BtlSessionWords.online != 0; }
int32_t LocalSide() { return BtlSetting().GetMainSide(); }
// Training: single play of the training kind, or the training mode.
bool TrainingBattle() { return BtlSetting().IsTraining(); }

void RepeatFromEmptyLists() {
  Trace("DiscardFrameDrawing");
  BtlState().hosts.presenter->DiscardFrameDrawing();
  Btl_SetSkipDraw(1);
}

PLAYER_DATA* ProcOwningPlayer(const CHARA_DATA* o) {
  if (o->player != nullptr) return o->player;
  return o->owner != nullptr ? o->owner->player : nullptr;
}

// An entry of the received-hit list stays while its attacker still exists or
// still has its pattern data; the others are closed up.
void PruneReceivedHits(PLAYER_DATA& p) {
  int32_t kept = 0;
  for (int32_t i = 0; i < 8; ++i) {
    const CHARA_HIT_RECT& r = p.hit_rects[i];
    const bool stays = r.attacker != nullptr && (r.attacker->IsExist() != 0 || r.attacker->pattern_data != nullptr);
    if (stays) p.hit_rects[kept++] = r;
  }
  for (int32_t i = kept; i < 8; ++i) p.hit_rects[i] = CHARA_HIT_RECT{};
  if (p.hit_rect_count > kept) p.hit_rect_count = kept;
}

bool ReceivedHitListEmpty(const CHARA_DATA* o) { return o->hit_rects[0].attacker == nullptr; }

// The object pass: every live object of the update list gets its drawing.
void RunObjectPass(bool update, bool draw, bool latch_clear) {
  Trace("ObjectPass");
  const BtlUpdateList& list = BtlState().BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    const BtlUpdateEntry& e = list.entries[i];
    CHARA_DATA* o = e.object;
    if (o == nullptr || !ObjectExists(o) || (e.flags & (kUpdateEntryNew | kUpdateEntryRemoved)) != 0) continue;
    if (o->object_type == 2) {
      const PLAYER_DATA* owner = ProcOwningPlayer(o);
      if (owner == nullptr || owner->exist == 0) continue;
    }
    // A bound effect (burning, electric...) sparks on the object and counts
    // down while the battle runs freely and nothing stops the object.
    if (update && !IsHeld()) BoundEffect_Step(BtlState(), o);
    if (latch_clear) BtlState().hosts.presenter->DrawObject(BattleView(BtlState()), o, update, draw);
  }
}

// A training restart sets the same fighters up again: every effect goes and
// each active fighter is rebuilt as the loader left it (its set-up values
// kept), so the start places it, and its first frames run, as at the
// battle's first start rather than from its walk or its fall: as the next
// round sets them up.
void RebuildTrainingFighters() { BtlRound_SetUpNextRound(); }

bool LessonModeBattle() {
  const int32_t mode = BtlSetting().GetGameMode();
  return mode == 4 || mode == 5;
}

// The training's input display, while the training shows its displays: it
// lists the sides' fighters in play as the menu's switch says, and counts
// only the frames the battle runs. A lesson lists the player's fighter
// alone, and only while none of its talks is being read: the talk holds
// the battle, and the rows go on once it is over.
void StepTrainingInputDisplay() {
  const bool lesson = LessonModeBattle();
  if (lesson && !BtlState().hosts.tutorial->LessonPlacesInputDisplay()) return;
  const int32_t listing = BtlState().hosts.training->TrainingInputDisplaySwitch();
  if (listing < 0) return;
  CBtlInputDisp& disp = BtlState().training_input_display;
  const int32_t player = LocalSide() & 1;
  for (int32_t s = 0; s < 2; ++s) {
    if (lesson && s != player) {
      disp.ResetSide(s);
      continue;
    }
    disp.SetChara(s, Btl_GetActiveFighter(s));
    disp.side[s].mode = listing;
  }
  if (Btl_GetHoldKind() == 0) disp.Update();
}

// The training's read-outs, while the training shows its displays: the
// menu's switches say which are shown; each measures every simulated frame
// the battle is neither paused nor held.
void StepTrainingReadouts() {
  const int32_t switches = BtlState().hosts.training->TrainingReadoutSwitches();
  if (switches < 0) return;
  BtlTrainingReadouts& r = BtlState().training_readouts;
  r.panel_shown[0] = r.panel_shown[1] = (switches & kTrainingReadoutFramePanels) != 0 ? 1 : 0;
  r.damage.active = (switches & kTrainingReadoutDamage) != 0 ? 1 : 0;
  const BattleView view(BtlState());
  if (view.Record().BtlHoldWords.pause_state != 0 || view.HoldKind() != 0) return;
  for (int32_t s = 0; s < 2; ++s) {
    r.panel[s].active = r.panel_shown[s];
    Btl_StepFramePanel(r.panel[s], view);
  }
  Btl_StepDamageReadout(r.damage, view);
}

// The training mode's part of a battle's creation.
void SetUpTrainingBattle() {
  const bool playback = BtlState().BtlSessionWords.replay_mode == kReplayModePlayback;
  const int32_t local = LocalSide();
  if (!playback) {
    BtlState().hosts.training->ApplyTrainingRoundSettings(local, 0);
  } else {
    BtlState().hosts.training->BeginTrainingRound();
  }
  // A training battle starts or restarts with an empty input display; a
  // replayed training round keeps the rows it plays back.
  if (!playback) {
    BtlState().training_input_display.ClearEntries(0);
    BtlState().training_input_display.ClearEntries(1);
    // And with its frame-data panels at rest.
    BtlTrainingReadouts& readouts = BtlState().training_readouts;
    readouts.panel_shown[0] = readouts.panel_shown[1] = 0;
    readouts.panel[0].Clear();
    readouts.panel[1].Clear();
  }
  BtlState().hosts.training->ResetTrainingForBattle(playback);
  if (!BtlTraining_DummyReplays()) BtlState().hosts.training->SetTrainingControlledSide(local, local);
  BtlState().BtlProc.training_started = 1;
}

}  // namespace

// ---- hosts, trace, log -------------------------------------------------------

void BtlProc_SetHosts(const BtlHosts& hosts) { BtlState().hosts = hosts; }
const BtlHosts& BtlProc_Hosts() { return BtlState().hosts; }
BtlTrainingHost& BtlProc_Training() { return *BtlState().hosts.training; }
BtlTutorialHost& BtlProc_Tutorial() { return *BtlState().hosts.tutorial; }
BtlPauseMenuHost& BtlProc_PauseMenu() { return *BtlState().hosts.pause_menu; }
BtlSelectHost& BtlProc_Select() { return *BtlState().hosts.select; }
BtlSceneHost& BtlProc_SceneHost() { return *BtlState().hosts.scene; }
BtlOnlineHost& BtlProc_OnlineHost() { return *BtlState().hosts.online; }
BtlPresenter* BtlProc_GetPresenter() { return BtlState().hosts.presenter == HeadlessHosts().presenter ? nullptr : BtlState().hosts.presenter; }
BtlDrawing* BtlProc_GetDrawing() { return BtlProc_GetPresenter(); }
BtlSounds* BtlProc_GetSounds() { return BtlProc_GetPresenter(); }
BtlHud* BtlProc_GetHud() { return BtlProc_GetPresenter(); }

void BtlProc_SetTrace(std::vector<std::string>* trace) { BtlState().trace = trace; }

void WriteLogWithTime(const char* message, BtlLogKind kind) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%02d.%02d.%02d %02d:%02d:%02d]", (utc.tm_year - 100) % 100, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::string line = std::string(stamp) + (message != nullptr ? message : "");
  if (kind == BtlLogKind::kError || BtlState().log_echo) std::fprintf(stderr, "%s\n", line.c_str());
  if (BtlState().log.size() >= kLogLines) BtlState().log.erase(BtlState().log.begin());
  BtlState().log.push_back(std::move(line));
}

void BtlProc_SetLogEcho(bool on) { BtlState().log_echo = on; }

const std::vector<std::string>& BtlProc_LogLines() { return BtlState().log; }
void BtlProc_ClearLog() { BtlState().log.clear(); }

// ---- small queries -------------------------------------------------------------

bool BtlProc_IsFastForwarding() { return BtlState().BtlProc.fast_forward != 0 && !IsHeld(); }
bool BtlProc_SessionSteps() { return NetBattle_SessionActive(); }

uint32_t BtlProc_UnheldSteps() { return Counter(kUnheldSteps); }
uint32_t BtlProc_FreeSteps() { return Counter(kFreeSteps); }
uint32_t BtlProc_LiveSteps() { return Counter(kLiveSteps); }
bool BtlProc_CountedThisStep() { return Counter(kCountedStep) != 0; }

// ---- the scene's frame -----------------------------------------------------------

bool BtlProc_CountPeerWait(int32_t sync_result) {
  BtlProcState& s = BtlState().BtlProc;
  if (!OnlineBattle()) return false;
  // A link still synchronising has its own time limit (the other machine
  // may still be loading its fighters), and a battle held where both
  // machines agree it ended waits for nobody's input (the other side's
  // last inputs, the match's end exchange): neither is a missing peer,
  // whose leave would hold the battle on this machine alone.
  // A room's watcher whose player 1 has sent no frame yet waits as player
  // 1 does: player 1 may itself still wait for player 2 (its VS screen, its
  // loading), and that link has its own time limit; player 1 tells its
  // watchers when it goes. A watcher on time would leave before the battle
  // it came for began.
  const bool before_watched_start = s.room_seat < 0 && BtlState().BtlSessionWords.network_kind == 2 &&
                                    NetBattle_BattleFrame() == 0;
  if (sync_result != kSyncPeerMissing || NetBattle_IsSynchronizing() || NetBattle_HeldThere() ||
      before_watched_start) {
    s.peer_wait = 0;
    s.input_seen = 1;
    return false;
  }
  if (s.peer_wait < kPeerWaitCap) ++s.peer_wait;
  if (s.leave_reason != 0) return false;
  uint32_t limit = 0;
  int32_t reason = 0;
  const int32_t kind = BtlState().BtlSessionWords.network_kind;
  if (kind == 1) {
    limit = kPeerWaitMatchmaking;
    reason = kLeaveMatchmakingPeerLost;
  } else if (kind == 2) {
    reason = kLeaveRoomPeerLost;
    if (s.room_seat < 0) limit = kPeerWaitRoomFirst;
    else if (s.room_seat == 0) limit = s.input_seen != 0 ? kPeerWaitRoomSeen : kPeerWaitRoomFirst;
    else if (s.room_seat == 1) limit = kPeerWaitRoomSeen;
  }
  if (limit == 0 || s.peer_wait < limit) return false;
  s.leave_reason = reason;
  BtlState().hosts.online->LeaveNetworkSession(reason);
  return true;
}

int32_t BattleScene_Update(const BtlFrameInput& input) {
  Btl_SetFrameInput(input);
  BtlProcState& s = BtlState().BtlProc;
  // 1. The black hold after an online burst.
  if (s.black_hold != 0) {
    s.hold_remaining -= s.hold_watch.Control(CPerfTimer::kElapsed);
    if (s.hold_remaining < 0.0f) {
      s.black_hold = s.burst = 0;
    } else if (s.hold_remaining < kFrameSeconds) {
      std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(s.hold_remaining * 1000.0f)));
      s.black_hold = s.burst = 0;
    } else {
      s.hold_watch.Control(CPerfTimer::kReset);
      BtlState().hosts.presenter->DrawBlackScreen();
    }
    NetBattle_Idle();
    BtlProc_Run(0, 0, 1);
    return 1;
  }
  // 2. The latch is clear, unless a replay's fast seek skips this frame.
  Btl_SetSkipDraw(0);
  // The talk before the round runs in the scene's frame in place of the
  // battle's step: nothing of the battle moves, and it is drawn as it
  // stands behind the talk.
  if (BtlEntryCode() == 0 && BtlIntro_IsTalking()) {
    Trace("BtlIntro_TalkFrame");
    if (BtlIntro_TalkFrame()) {
      BtlState().hosts.presenter->SetupStageMatrices(BattleView(BtlState()));
      BtlProc_Run(0, 1, 0);
    }
    return 1;
  }
  BtlProc_UpdateReplaySkipDraw();
  // 3. A replay's round asked for again starts from its first frame.
  Trace("ReplaySeek_ApplyPendingRestart");
  // The round again starts the playback's own frames afresh.
  if (ReplaySeek_ApplyPendingRestart()) ReplaySeek_ResetControl();
  Trace("ReplaySeek_BeginFrame");
  ReplaySeek_BeginFrame();
  // 4. Pass loop: one pass unless a replay seek runs.
  int32_t scene_result = 1;
  int32_t pass_result = 0;
  do {
    scene_result = BtlProc_RunStateSlots();
    if (!BtlProc_SessionSteps()) {
      BtlProc_Run(1, 1, 1);
      pass_result = 0;
    } else {
      if (s.room_seat >= 0) {
        Trace("DrawNetPingStatus");
        BtlState().hosts.online->DrawPingStatus(BattleView(BtlState()));
      }
      NetBattle_Idle();
      pass_result = NetBattle_AddAndSyncInput();
      if (BtlProc_CountPeerWait(pass_result)) {
        pass_result = kSyncPeerMissing;
      } else {
        if (s.created != 0) BtlProc_Run(0, 1, 0);
        BtlProc_Run(0, 0, 1);
      }
    }
    if (BtlState().BtlHoldWords.replay_seek != 0) RepeatFromEmptyLists();
  } while (BtlState().BtlHoldWords.replay_seek != 0 && pass_result != -1);
  // A replay's skip forward steps on within this frame; each step's drawing
  // gives way to the next, so the frame shows where the skip got to.
  while (pass_result != -1 && ReplaySeek_EndStep()) {
    Trace("ReplaySeek_SkipStep");
    BtlState().hosts.presenter->DiscardFrameDrawing();
    ReplaySeek_BeginFrame();
    scene_result = BtlProc_RunStateSlots();
    BtlProc_Run(1, 1, 1);
  }
  return pass_result == -1 ? 0 : scene_result;
}

void BtlProc_UpdateReplaySkipDraw() {
  const int32_t mode = BtlSetting().GetGameMode();
  if ((mode != 1 && mode != 2) || BtlState().BtlSessionWords.replay_mode != kReplayModePlayback) return;
  const BtlReplaySeekWords& seek = BtlState().BtlReplaySeek;
  const bool fast_seek =
      seek.playback_kind == 0 && seek.seek_fast != 0 && seek.seek_pause == 0 && seek.pending_seeks == 0;
  if (fast_seek && seek.frame % 4 != 0) Btl_SetSkipDraw(1);
}

int32_t BtlProc_Run(int32_t update, int32_t draw, int32_t check_session) {
  BtlStepFlags flags;
  flags.update = update != 0 ? 1 : 0;
  flags.draw = draw != 0 ? 1 : 0;
  flags.check_session = check_session != 0 ? 1 : 0;
  BtlProc_UpdateDemo(flags);
  // The round ledger counts its ages in runs, as the rollback session counts
  // frames (a fast-forward run steps more than once); a held run (a pause)
  // is no frame of the battle's.
  if (flags.update != 0 && !IsHeld()) BtlRound_AgeLedger();
  if (BtlEntryCode() != 0 && flags.update != 0) BtlProc_Create();
  // A talk before the round holds the battle from its creation on.
  if (BtlIntro_IsTalking()) flags.update = 0;
  const int32_t latch = Btl_GetSkipDraw();
  for (;;) {
    BtlProc_StepFrame(flags);
    Btl_SetSkipDraw(latch);
    // A skipped entrance runs on under the black within the frame.
    if (flags.update == 0 || (BtlState().BtlProc.fast_forward == 0 && !BtlIntro_IsSkipFading()) || IsHeld()) break;
    if (OnlineBattle() && BtlScene().host_scene == 1 && BtlState().BtlProc.burst == 0) {
      BtlState().BtlProc.burst = 1;
      BtlState().BtlProc.burst_watch.Control(CPerfTimer::kReset);
    }
    RepeatFromEmptyLists();
  }
  if (OnlineBattle() && flags.update != 0) NetBattle_PaceFrame();
  return 0;
}

void NetBattle_PaceFrame() {
  BtlProcState& s = BtlState().BtlProc;
  if (s.burst == 0) return;
  s.burst = 0;
  const float base = s.black_hold != 0 ? s.hold_remaining : kBurstHoldSeconds;
  s.hold_remaining = base - s.burst_watch.Control(CPerfTimer::kElapsed);
  if (s.hold_remaining >= kFrameSeconds) {
    s.black_hold = 1;
    s.hold_watch.Control(CPerfTimer::kReset);
    BtlState().hosts.presenter->DrawBlackScreen();
  } else {
    if (s.hold_remaining > 0.0f)
      std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(s.hold_remaining * 1000.0f)));
    s.black_hold = 0;
  }
}

// ---- the step ----------------------------------------------------------------

int32_t BtlProc_StepFrame(BtlStepFlags& flags) {
  const bool U = flags.update != 0;
  const bool D = flags.draw != 0;
  const bool C = flags.check_session != 0;
  const bool R = Btl_GetSkipDraw() == 0;
  BtlRoundFlow& round = BtlState().BtlRoundFlow;

  // 1. Simulation prelude.
  if (U) {
    BtlState_StepHostBlocks();
    if (round.round_state != 0) {
      Trace("BtlMode_Step");
      BtlMode_Step();
      Trace("BtlMode_PostStep");
      BtlMode_PostStep();
    }
    int32_t stop_level = 0;
    if (GlobalStop() || SlowMotionList_GetTick() != 0) stop_level = 1;
    if (IsHeld()) stop_level = 2;
    Trace("Btl_RefreshPlayerFrameData");
    Btl_RefreshPlayerFrameData();
    if (BtlSetting().GetGameMode() == 0 && BtlState().BtlStateWords.round_call_state == 0 && !RoundFinished() && !IsHeld()) {
      const int32_t local = LocalSide();
      ++BtlState().BtlSideBlock[local].battle_time;
    }
    if (round.round_state != 0 && stop_level == 0) {
      Trace("Btl_RunPlayerHitInterrupts(3)");
      Btl_RunPlayerHitInterrupts(kHitTriggerFrame);
    }
    if (stop_level < 2) {
      Trace("PlEffect_RunHitPasses");
      PlEffect_RunHitPasses();
    }
    if (round.round_state != 0 && stop_level == 0) {
      Trace("Btl_ApplyAllHits");
      Btl_ApplyAllHits(BtlState());
      Trace("Btl_RunHitInterrupts(0)");
      Btl_RunHitInterrupts(kHitTriggerResolved);
    }
    if (stop_level < 2) {
      Trace("PlEffect_RunHitInterrupts(0)");
      PlEffect_RunHitInterrupts(kHitTriggerResolved);
    }
    SetCounter(kCountedStep, 0);
    if (stop_level < 2) {
      Trace("CountSteps");
      RaiseCounter(kUnheldSteps);
      if (BtlState().BtlStateWords.round_call_state == 0) {
        RaiseCounter(kFreeSteps);
        SetCounter(kCountedStep, 1);
      }
      Trace("SlowMotionList_Step");
      const int32_t tick = SlowMotionList_Step();
      if (!RoundFinished() && tick == 0 && BtlState().BtlStateWords.round_call_state == 0) RaiseCounter(kLiveSteps);
    }
  }
  // 2. The frame's replay input is recorded or played back where the
  // fighters take their input (the replay record and the recorder's input
  // logs, battle/input/chara_input.h, battle/input_log.h), and the round
  // announcers follow the round flow: no call of its own here.
  // 3. Simulation main.
  if (U) {
    const int32_t running = round.round_state != 0 && !IsHeld() && SlowMotionList_GetTick() == 0 ? 1 : 0;
    Trace("BtlRound_Update");
    BtlRound_Update(running);
    if (running != 0) {
      Trace("Btl_UpdateCharas");
      Btl_UpdateCharas();
      for (PLAYER_DATA& p : BtlState().PlayerData) {
        if (p.exist != 0) PruneReceivedHits(p);
      }
      // The fighters have their input of the step: a skip of the entrances
      // reads it.
      Trace("BtlIntro_Step");
      BtlIntro_Step();
      if (!GlobalStop()) {
        Trace("Btl_RunBodyBoxPass");
        Btl_RunBodyBoxPass(BtlState());
        Btl_RunHitPasses();
      }
    }
  }
  // 4. The screen flash and the round information.
  if (D) {
    if (round.flash_alpha >= 0) {
      Trace("DrawScreenFlash");
      BtlState().hosts.presenter->DrawScreenFlash(round.flash_alpha, round.flash_color & 0xFFFFFFu);
    }
    Trace("DrawRoundInfo");
    BtlState().hosts.presenter->DrawRoundInfo(BattleView(BtlState()));
    Trace("DrawNetDelayNotice");
    BtlState().hosts.online->DrawDelayNotice(BattleView(BtlState()));
  }
  // 5. Post-simulation.
  if (U) {
    Trace("Btl_RunPlayerStdCalls");
    Btl_RunPlayerStdCalls();
    Trace("PlEffect_RunStdCalls");
    PlEffect_RunStdCalls();
    Trace("Btl_UpdateCameraPoints");
    Btl_UpdateCameraPoints(true);
    Trace("BtlCutIn_Update");
    BtlCutIn_Update();
    // While a cut-in dominates the battle does not run freely.
    BtlState().BtlStateWords.cutin_blackout = BtlState().BtlCutIn.current;
    Trace("SetupStageMatrices");
    BtlState().hosts.presenter->SetupStageMatrices(BattleView(BtlState()));
    BtlState().BtlProc.grayscale = Btl_IsBlackoutActive() != 0 ? 1 : 0;
  }
  // 6. The object pass.
  if (U || D) RunObjectPass(U, D, R);
  // 7. The tutorial lesson, which knows whether one runs (its HUD is one of
  // the mode's panels).
  if (U) {
    Trace("UpdateTutorialLesson");
    // The lesson's rules for the frame's hits come first: the hit
    // resolution later in the frame reads them, and they are written each
    // frame from what the lesson holds, so never a stale lesson's (nor,
    // for a frame a rollback steps again, another frame's).
    BtlLessonHitRules rules;
    if (BtlState().hosts.tutorial->LessonHitRules(&rules)) {
      BtlTutorialSettings& lesson = BtlState().BtlTutorialSettings;
      lesson.allow_ko = rules.allow_ko;
      lesson.counter_hit = rules.counter_hit;
      lesson.force_counter = rules.force_counter;
    }
    BtlState().hosts.tutorial->UpdateTutorialLesson(BattleView(BtlState()), Btl_FrameInput());
  }
  // 8. The combo bookkeeping with both sides' combo and hit displays, then
  // the numbers the head-up display shows; the GRV gauge and its judge
  // follow the frame's hits and combos. A held battle (pause, network hold)
  // keeps the displays and gauges as they are, and drawing never counts
  // into them: a paused or replayed battle goes on as one that was neither.
  if (U) {
    Trace("Btl_UpdateComboStateAndHitDisp");
    Btl_UpdateComboStateAndHitDisp();
    Trace("BtlProc_FeedCockpit");
    BtlProc_FeedCockpit();
  }
  // The characters' own gauges and the head-up display take the frame, and
  // the GRV gauge and its judge follow the frame's hits and combos; a held
  // battle keeps them as they are.
  if (U && !IsHeld()) {
    PcGauge_UpdateAll();
    Trace("UpdateCockpit");
    BtlState().hosts.presenter->UpdateCockpit(BattleView(BtlState()));
    Trace("GrvGauge_BattleStep");
    GrvGauge_BattleStep();
  }
  // 9. The mode's panels: training shows its recorder, a tutorial and every
  // other mode the replay player's HUD (a tutorial's lesson demo plays as a
  // replay and draws its HUD even on latched frames). Then the hit displays
  // and the cockpit. The training displays read every stepped frame, drawn
  // or not: what they count rides in the state image, so a re-simulated
  // frame counts as its live step did.
  const bool lesson_displays = BtlSetting().GetGameMode() == kTutorialLessonMode;
  if ((U || D) && (TrainingBattle() || LessonModeBattle())) {
    if (U) {
      StepTrainingInputDisplay();
      StepTrainingReadouts();
    }
    Trace("Training_UpdateDisplays");
    BtlState().hosts.training->UpdateTrainingDisplays();
  }
  if (D) {
    const bool lesson = lesson_displays;
    if (TrainingBattle() || LessonModeBattle()) {
      // Training and the lessons show the training displays (damage,
      // inputs, frame data) and the training's guide line.
      Trace("Training_DrawDisplays");
      BtlState().hosts.presenter->DrawTrainingDisplays(BattleView(BtlState()));
    }
    if (TrainingBattle()) {
      Trace("Training_DrawRecorderInfo");
      BtlState().hosts.presenter->DrawTrainingRecorderInfo(BattleView(BtlState()));
    } else {
      Trace("ReplayHud_Update");
      BtlState().hosts.presenter->UpdateReplayHud(BattleView(BtlState()));
      if (R || lesson) {
        Trace("ReplayHud_Draw");
        BtlState().hosts.presenter->DrawReplayHud(BattleView(BtlState()));
      }
    }
    Trace("DrawPanels");
    BtlState().hosts.presenter->DrawPanels(BattleView(BtlState()), U, R);
  }
  // 10. The stage.
  if (D && R) {
    Trace("DrawStage");
    BtlState().hosts.presenter->DrawStage(BattleView(BtlState()), BtlState().BtlProc.grayscale != 0);
  }
  // 11. The network waiting overlays.
  if (D) {
    Trace("DrawWaitOverlays");
    BtlState().hosts.online->DrawWaitOverlays();
  }
  // 12. The demo battle's own step.
  if (U) {
    Trace("DemoBattle_Update");
    DemoBattle_Update();
  }
  // 13. A room match's input display.
  if (U || D) {
    Trace("RoomInputDisplay");
    BtlState().hosts.online->RoomInputDisplay(U, D);
  }
  // 14. The room's notices.
  if (D) {
    Trace("RoomNotices");
    BtlState().hosts.online->RoomNotices();
  }
  // 15. The session check.
  if (C) {
    Trace("SessionCheck");
    if (BtlState().hosts.scene->BrokenSessionCheck()) BtlProc_Release(1);
  }
  // 16. A scene change asked for during this step ends the grey drawing.
  if (D && BtlState().hosts.scene->CurrentScene() != BtlScene().host_scene) BtlState().BtlProc.grayscale = 0;
  // 17. The network upkeep.
  if (D) {
    Trace("NetworkUpkeep");
    BtlState().hosts.online->NetworkUpkeep();
  }
  // The sounds take the battle's fades as the frame left them, and the fades
  // then take the frame (a held battle's wait with it): the scene's tail
  // steps the sounds' copies once per displayed frame, so they stay with
  // the battle's.
  if (U || D) BtlState().hosts.presenter->FollowSoundFades(BtlState().sound_fades);
  if (U && !IsHeld()) BtlState().sound_fades.Step();
  // 18. What the frame asked of the battle's end or restart, once it is over.
  if (U) BtlExitRequest_Process();
  return 1;
}

void Btl_RunHitPasses() {
  Trace("Btl_MakeSpPrioList");
  const std::vector<CHARA_DATA*> list = Btl_MakeSpPrioList(BtlState());
  for (CHARA_DATA* o : list) {
    Trace("Chara_RunHitInterrupt(1)");
    Chara_RunHitInterrupt(o, kHitTriggerDetect);
    if (o->hit_stop == 0) {
      Trace("CheckAttackCatch");
      CheckAttackCatch(BtlState(), &o->atk_catch, o);
    }
    Trace("CheckSousai");
    Btl_CheckSousai(o);
  }
  for (CHARA_DATA* o : list) {
    Trace("Chara_CheckStrikeHits");
    Chara_CheckStrikeHits(BtlState(), o, list);
  }
  for (CHARA_DATA* o : list) {
    if (ReceivedHitListEmpty(o)) {
      Trace("Chara_CheckCatchHits");
      Chara_CheckCatchHits(BtlState(), o, list);
    }
  }
}

// ---- creation, demo upkeep, state slots ---------------------------------------------

int32_t BtlProc_Create() {
  BtlHoldWords& hold = BtlState().BtlHoldWords;
  const bool net_held = hold.net_hold != 0;
  if (net_held) hold.net_hold = hold.net_hold_request = 0;
  Trace("BtlProc_Create");
  BtlState().hosts.online->PrepareBattle();
  WriteLogWithTime("BattleProc Create");
  BtlEntryCode() = 0;
  StopTimeList_Clear(&BtlState().StopTimeList);
  // The finish sequence asks for the next round of the match by having the
  // battle create itself again; anything else starts a new match.
  const bool next_round = BtlRound_GetRoundEndAction() == kNextReentry;
  if (!next_round) {
    // The start parameters give the match its rounds to win and the round
    // timer its setting; the win marks take the rounds as they reset.
    BtlSetup_MakeStartParam();
    // A replay's kept frames belong to the playback they were made in.
    ReplaySeek_ResetControl();
    Btl_SetRoundsToWin(StartParam_Get().rounds_to_win);
    RoundTimer_Init();
    RoundTimer_SetSetting(BtlStart_RoundTimeIndex(BtlSetting().GetGameMode(), BtlSetting().GetSinglePlayKind(),
                                                  StartParam_Get().round_time));
    BtlRound_SetDisplayPhase(0);
    BtlRound_ResetLedger();
    for (CBtlPcInfo& info : BtlState().BtlPcInfo) info.KeepRecordsAtMatchStart();
    // A new match takes nothing of what was in play: the pause menu's
    // re-entry sets the battle up again with no release between, and an
    // effect left alive (or the pool's search where it had got to) would
    // run on into it.
    PlEffect_ResetAll();
    // A new match's music and sounds at their own volumes, whatever the
    // last one's scripts left them at.
    BtlState().sound_fades = BtlSoundFades{};
    BtlState().screen_fade = BtlScreenFade{};
    BtlState().training_input_display = CBtlInputDisp{};
    // The read-outs start afresh with each battle loaded; the training's
    // restart keeps the best combo it measured.
    if (!(TrainingBattle() && BtlState().hosts.training->TrainingRestarting())) {
      BtlState().training_readouts = BtlTrainingReadouts{};
    }
    // The wait for a peer's input starts afresh with each match: a match
    // left for a lost peer must not leave the next one held from its start
    // (the overlay rule holds an online battle that is being left) nor
    // waiting for a peer it never counts again.
    BtlProcState& proc = BtlState().BtlProc;
    proc.peer_wait = 0;
    proc.input_seen = 0;
    proc.leave_reason = 0;
  }
  if (!next_round && TrainingBattle() && BtlState().hosts.training->TrainingRestarting()) RebuildTrainingFighters();
  BtlStart_Setup(next_round);
  // Every round starts with the head-up display shown, the display's own
  // state and the view the scripts hold alike.
  BtlState_StartHostBlocks(BtlState());
  BtlCockpit_ResetView();
  BtlResult_Reset();
  BtlRound_SetRoundEndAction(-1);
  if (TrainingBattle()) SetUpTrainingBattle();
  WriteLogWithTime("InitRound");
  BtlStart_InitRound();
  // The round's set-up gave the stage its music: the training's picks are
  // remembered as they now stand.
  if (TrainingBattle()) BtlState().hosts.select->RememberTrainingPicks();
  BtlAnnounce_StartRound();
  BtlIntro_Reset(Btl_GetWinMark().rounds_played);
  WriteLogWithTime("StepBattleStartFrame");
  Btl_StepStartFrames();
  BtlState().BtlProc.created = 1;
  Trace("ClearPingTable");
  BtlState().hosts.online->ClearPingTable();
  if (net_held) hold.net_hold = hold.net_hold_request = 1;
  return 1;
}

void Btl_StepStartFrames() {
  // The entrances get their first frames before anything is shown: the
  // first drawn frame has every fighter already moving into its entrance.
  BattleInputState& in = BtlState().BattleInput;
  in.startup_frames = 1;
  for (int32_t i = 0; i < kBtlStartFrames; ++i) {
    Trace("StartFrame");
    Btl_RefreshPlayerFrameData();
    Btl_RunPlayerHitInterrupts(kHitTriggerFrame);
    Btl_RunHitInterrupts(kHitTriggerResolved);
    PlEffect_RunHitInterrupts(kHitTriggerResolved);
    Btl_UpdateCharas();
    Btl_RunPlayerStdCalls();
    PlEffect_RunStdCalls();
  }
  in.startup_frames = 0;
}

int32_t BtlProc_UpdateDemo(BtlStepFlags& flags) {
  if (flags.draw != 0) {
    // The overlay rule runs twice; the hold then follows its request.
    BtlHoldWords& hold = BtlState().BtlHoldWords;
    for (int32_t pass = 0; pass < 2; ++pass)
      hold.net_hold_request = BtlState().hosts.online->NetHoldRequested(BattleView(BtlState())) ? 1 : 0;
    hold.net_hold = hold.net_hold_request;
    if (BtlSetting().IsDemo() &&
        (BtlProc_FreeSteps() > kDemoBattleSteps || BtlProc_LiveSteps() > kDemoBattleSteps)) {
      WriteLogWithTime("DemoBattle TimeOut");
      BtlState().BtlProc.demo_end = 1;
    }
    if (BtlSetting().IsDemo() && BtlState().hosts.scene->CreditOrStartPushed()) BtlState().BtlProc.demo_quit = 1;
    if (BtlSetting().IsDemo()) {
      Trace("DrawDemoLogo");
      BtlState().hosts.presenter->DrawDemoLogo();
    }
    // The object numbers' per-frame requests start afresh each drawn frame.
    BtlState().hosts.scene->ClearObjectNumberRequests();
  }
  return 1;
}

int32_t BtlProc_RunStateSlots() {
  if (BtlState().BtlRoundFlow.round_state != 0 && !BtlProc_SessionSteps()) {
    Trace("BtlMode_PreStep");
    BtlMode_PreStep();
  }
  Trace("ProcessTutorialStateSlot");
  BtlState().hosts.tutorial->ProcessTutorialStateSlot();
  Trace("BtlSlots_RunTraining");
  BtlSlots_RunTraining();
  Trace("ReplaySeek_SaveSnapshot");
  ReplaySeek_SaveSnapshot();
  return 1;
}

// ---- release and reset -------------------------------------------------------------

void BtlProc_Release(int32_t mode) {
  // A battle released while paused (a broken session, shutdown) takes its
  // pause menu with it.
  if (BtlState().hosts.pause_menu->PauseMenuOpen()) BtlState().hosts.pause_menu->ClosePauseMenu();
  BtlSlots_ClearTraining();
  BtlSlots_FreeTutorial();
  BtlState().BtlProc.black_hold = BtlState().BtlProc.burst = 0;
  BtlProc_ResetStopList(mode);
  BtlProc_StopSounds(mode);
  Btl_Reset(1, 1);
}

void BtlProc_StopSounds(int32_t mode) {
  BtlState().hosts.presenter->StopSounds(mode == 1);
  BtlState().BtlProc.fast_forward = 0;
}

void BtlProc_ResetStopList(int32_t) { StopTimeList_Clear(&BtlState().StopTimeList); }

void Btl_Reset(int32_t release, int32_t) {
  BtlScene().pause_request = 0;
  BtlScene().pause_state_request = 0;
  BtlScene().pause_counter = 0;
  Btl_UpdatePauseState();
  BtlState().BtlHoldWords.tutorial_hold = 0;
  BtlMode_ResetAll();
  BtlSlots_ClearTraining();
  BtlState().BtlProc.black_hold = BtlState().BtlProc.burst = 0;
  BtlIntro_Reset(-1);
  if (release != 0) {
    BtlState().hosts.presenter->ReleaseBattleResources();
    BtlCutIn_ReleaseResources();
    // The hit displays of the battle that ends are not the next one's.
    HitDisp_ResetAll(BtlState());
  }
  SlowMotionList_Clear();
  BtlBlackOut_Reset();
  if (release != 0) BtlState().BtlStatusStack.Assign({});
  PlEffect_ResetAll();
  // Whatever the battle still holds back (the awards of its last frames)
  // is given now: leaving the battle by any scene change must not lose it.
  BtlState_FinishHostBlocks();
  BtlState().BtlRoundFlow = BtlRoundFlow{};
  // The round call's hold on the fighters goes with the battle.
  Btl_SetRoundCallState(kMoveModeEnable);
  BtlRound_SetRoundEndAction(-1);
  BtlState().BtlProc.demo_end = BtlState().BtlProc.demo_quit = BtlState().BtlProc.demo_leaving = 0;
  // The step counters are this battle's: the next one's first frame checks
  // a demonstration's time before its set-up clears them.
  for (int i = 0; i < 4; ++i) SetCounter(i, 0);
  // A decided match the players leave before the round flow recorded it
  // still counts in the versus records.
  BtlMatch_UpdateFinish(0);
  // The tutorial's retry point is this battle's: it goes with it. Leaving
  // for the talk or the battle preparation keeps the lesson that brought
  // the players there; any other scene ends the lessons.
  BtlSlots_FreeTutorial();
  const int32_t next_scene = BtlState().hosts.scene->CurrentScene();
  if (next_scene != kSceneTalk && next_scene != kSceneBattlePrep) BtlState().hosts.tutorial->ResetTutorials();
  BtlState().BtlProc.fast_forward = 0;
  battle::SetFrameFastForward(0);
  battle::SetSlowDownCountdown(0);
  // The recorder's logs end with the battle: a dummy playing a recording
  // back or a player's take-over of a replay stops, and the take-over's
  // segments go. The training recordings stay in the dummy log's slots for
  // the next training battle.
  BtlState().TrainingRec.slot_state[0] = BtlState().TrainingRec.slot_state[1] = 0;
  ReplayRec_Rewind();
  ReplaySegmentList_Clear();
  InputLog_Clear(kInputLogAssist);
  InputLog_Clear(kInputLogDummy);
  // A seek of this battle's replay ends with it.
  BtlState().BtlHoldWords.replay_seek = 0;
  BtlState().BtlReplaySeek = BtlReplaySeekWords{};
  ReplaySeek_ClearSnapshot();
  ReplaySeek_ResetControl();
}

// ---- the scene-1 object -------------------------------------------------------------

// ---- state image ------------------------------------------------------------------

int32_t BtlProc_SaveState(uint8_t* block) {
  block[0] = BtlState().BtlProc.fast_forward;
  for (int i = 0; i < 4; ++i) PutBe32(block + 1 + 4 * i, Counter(i));
  return kBtlProcStateSize;
}

int32_t BtlProc_LoadState(const uint8_t* block) {
  // Only the byte 1 turns fast forward on: a damaged image must not make the
  // battle skip frames.
  BtlState().BtlProc.fast_forward = block[0] == 1 ? 1 : 0;
  for (int i = 0; i < 4; ++i) SetCounter(i, GetBe32(block + 1 + 4 * i));
  return kBtlProcStateSize;
}

const CBtlInputDisp& Btl_TrainingInputDisplay() { return BtlState().training_input_display; }

const BtlTrainingReadouts& Btl_TrainingReadouts() { return BtlState().training_readouts; }

void Btl_RequestTrainingDamageReset() { BtlState().training_readouts.damage.RequestReset(); }

// ---- the training's read-outs ------------------------------------------------

namespace {

constexpr int32_t kOpponentReeling = 2;
constexpr int32_t kOpponentBusy = 4;

// The side's fighter may act: it has a frame and the frame lets it.
bool ReadoutFree(const CHARA_DATA* c) { return c != nullptr && c->CurrentFrame() != nullptr && Chara_IsMoveAble(c); }

// Frozen this frame: its own hit-stop, or a stop of the battle that holds it.
bool ReadoutStopped(const BattleView& view, const CHARA_DATA* c) {
  if (Chara_IsHeldByHitStop(c)) return true;
  const StopTimeList* list = &view.Record().StopTimeList;
  return Btl_IsObjectStopped(list, -2, false) || Btl_IsObjectStopped(list, c->stop_id, false);
}

int32_t ReadoutOpponentBits(int32_t side) {
  const PLAYER_DATA* o = Btl_GetActiveFighter(1 - side);
  if (o == nullptr) return 0;
  // A fighter that may act again is out of the exchange, even while its
  // knock-back still slides it.
  if (Chara_IsMoveAble(o)) return 0;
  return kOpponentBusy | (Chara_IsInBound(o) ? kOpponentReeling : 0);
}

bool ReadoutAttackActive(const CHARA_DATA* c) { return c != nullptr && Chara_HasFlagInSetA(c); }

// The side's attack objects (projectiles and the like) with an active
// attack box: pool indices, in pool order.
int32_t ReadoutObjects(const BattleView& view, int32_t side, int32_t* out, int32_t room) {
  int32_t n = 0;
  for (int32_t i = 0; i < kPlEffectCount && n < room; ++i) {
    const PL_EFFECT& e = view.Record().PlEffect[i];
    if (e.exist == 0 || (e.side & 1) != side || !ReadoutAttackActive(&e)) continue;
    out[n++] = i;
  }
  return n;
}

bool ReadoutTracked(const TmFramePanel& p, int32_t index) {
  return std::find(p.tracked, p.tracked + p.trackedCount, index) != p.tracked + p.trackedCount;
}

int32_t ReadoutGuardKinds(const CHARA_DATA* attacker) {
  const uint32_t flags = Chara_GetFrameAttrFlags(attacker);
  int32_t kinds = 0;
  if ((flags & _GuardFlag_Stand) != 0) kinds |= 1;
  if ((flags & _GuardFlag_Crouch) != 0) kinds |= 2;
  if ((flags & _GuardFlag_Air) != 0) kinds |= 4;
  return kinds != 0 ? kinds : 8;
}

int32_t ReadoutClamp(int32_t v, int32_t hi) { return std::clamp(v, 0, hi); }

}  // namespace

void Btl_StepFramePanel(TmFramePanel& p, const BattleView& view) {
  if (p.side < 0) return;
  const PLAYER_DATA* c = Btl_GetActiveFighter(p.side);
  if (c == nullptr) return;
  const bool free = ReadoutFree(c);
  const int32_t opp = ReadoutOpponentBits(p.side);
  int32_t objects[TmFramePanel::kMaxTracked];
  const int32_t object_count = ReadoutObjects(view, p.side, objects, TmFramePanel::kMaxTracked);
  // What flies while the fighter is free belongs to no new action.
  if (free) {
    for (int32_t i = 0; i < object_count && p.trackedCount < TmFramePanel::kMaxTracked; ++i) {
      if (!ReadoutTracked(p, objects[i])) p.tracked[p.trackedCount++] = objects[i];
    }
  }
  // The attack seen this frame gives the guard kinds.
  const bool own_attack = ReadoutAttackActive(c);
  const CHARA_DATA* attacker = nullptr;
  if (own_attack) {
    attacker = c;
  } else if (object_count > 0) {
    attacker = &view.Record().PlEffect[objects[0]];
  }
  if (attacker != nullptr) {
    p.guardKinds = ReadoutGuardKinds(attacker);
    p.attackAttr = 1;
  }
  // An action starts.
  if (p.phase == 0 && !free && Btl_CheckModeFlags() == 0) {
    p.phase = 1;
    p.startup = p.total = 0;
    p.advantage = TmFramePanel::kUnknownAdvantage;
    p.guardKinds = p.attackAttr = 0;
    p.curFrames = p.curStartup = p.advCounter = 0;
    if (p.lastAdvValid != 0 && p.lastAdvRunning == 0) p.lastAdvValid = 0;
  }
  // The action is measured until the fighter is free again.
  if (p.phase == 1) {
    if (opp != 0) p.contact = 1;
    if (free) {
      p.startup = p.curStartup;
      p.total = p.curFrames;
      p.phase = 0;
      // What still flies as the action ends stays known as old: emptied
      // here, an action starting on the very next frame (a buffered input)
      // would take a projectile of this one for its own start-up.
      p.trackedCount = 0;
      std::fill(std::begin(p.tracked), std::end(p.tracked), -1);
      for (int32_t i = 0; i < object_count; ++i) p.tracked[p.trackedCount++] = objects[i];
    } else {
      if (!ReadoutStopped(view, c)) p.curFrames = std::min(p.curFrames + 1, TmFramePanel::kMaxFrames);
      bool new_object = false;
      for (int32_t i = 0; i < object_count; ++i) new_object = new_object || !ReadoutTracked(p, objects[i]);
      if (p.curStartup == 0 && (own_attack || new_object)) p.curStartup = p.curFrames;
    }
  }
  // The advantage once the two met.
  if (p.contact == 0) {
    if (opp == 0) return;
    p.advantage = TmFramePanel::kUnknownAdvantage;
    p.advCounter = 0;
    if (p.lastAdvValid != 0 && p.lastAdvRunning == 0) p.lastAdvValid = 0;
    p.contact = 1;
  }
  const bool opp_free = (opp & kOpponentBusy) == 0;
  if (free && opp == 0) {
    p.advantage = p.lastAdv = p.advCounter;
    p.lastAdvValid = 1;
    p.lastAdvRunning = 0;
    p.contact = 0;
    return;
  }
  if (free && !opp_free) {
    ++p.advCounter;
  } else if (!free && opp_free) {
    --p.advCounter;
  } else if (!free && !opp_free) {
    p.advCounter = 0;
  }
  if (p.advCounter != 0) {
    p.lastAdv = p.advCounter;
    p.lastAdvValid = 1;
    p.lastAdvRunning = 1;
  }
}

void Btl_StepDamageReadout(CBtlTmDamageInfo& d, const BattleView& view) {
  const int32_t side = BtlSetting().GetMainSide() & 1;
  const ComboRecord& r = Btl_GetComboRecord(view.Record(), side);
  const BtlTrainingLog& log = view.Record().BtlTrainingLog;
  // A new hit is a new damage event while the side's combo runs; a combo is
  // new when the record starts running again.
  const bool new_hit = log.count != d.seenEvents && r.running != 0;
  const bool new_combo = r.running != 0 && d.seenRunning == 0;
  d.seenEvents = log.count;
  d.seenRunning = r.running;
  if (r.running == 0 && d.resetRequest != 0) {
    d.Clear();
    d.resetRequest = 0;
  }
  if (!new_hit) return;
  if (new_combo) ++d.comboSerial;
  ++d.hitSerial;
  const BtlTrainingEvent* e = log.Recent(0);
  d.hitDamage = ReadoutClamp(e != nullptr ? e->words[5] : 0, CBtlTmDamageInfo::kMaxFigure);
  d.hitBracket = d.hitDamage;
  d.hitRatio = ReadoutClamp(r.combo_rate, CBtlTmDamageInfo::kMaxFigure) * 100;
  d.hitPercent = ReadoutClamp(r.combo_point, 100);
  d.comboDamage = ReadoutClamp(r.damage[2], CBtlTmDamageInfo::kMaxFigure);
  d.comboBracket = ReadoutClamp(r.damage[0], CBtlTmDamageInfo::kMaxFigure);
  d.comboRatio = d.hitRatio;
  d.comboPercent = d.hitPercent;
  if (d.comboDamage != d.storedComboDamage) {
    d.storedComboDamage = d.comboDamage;
    d.storedComboBracket = d.comboBracket;
  }
  if (d.comboDamage > d.bestDamage || (d.comboDamage == d.bestDamage && d.comboRatio > d.bestRatio)) {
    d.bestDamage = d.comboDamage;
    d.bestBracket = d.storedComboBracket;
    d.bestRatio = d.comboRatio;
    d.bestPercent = d.comboPercent;
  }
}

}  // namespace battle
