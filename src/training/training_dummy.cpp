/*
 * Runs the training dummy's input recorder, its playback and the reactions it gives after a hit or
 * a guard. The function buttons are read into held and pushed words, the shortcut step turns those
 * into a control state (normal, driving the dummy, recording, waiting for release), and the
 * playback step arms reactions and starts or ends recordings by the menu's replay type. The
 * reaction decision then uses up what the playback step armed. The recorder's state, the replay
 * phase and the armed flags are shared by all of these, and random draws come from the battle's
 * generator.
 */
#include "training/training_dummy.h"

#include "battle/battle_mode.h"

#include <vector>

#include "battle/battle_state.h"
#include "battle/hits/chara_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/input/chara_input.h"
#include "battle/records/frame_input.h"
#include "battle/records/input_log.h"
#include "battle/records/battle_random.h"
#include "core/battle_setting.h"
#include "training/training.h"
#include "training/training_control.h"
#include "training/training_host.h"

using namespace battle;

namespace training {

namespace {

// The recorder's slot B is the dummy's.
constexpr int32_t kDummySlot = 1;

// The playback kinds of the menu's "REPTYPE".
constexpr int32_t kReplayOnce = 0;
// Plays from the round settings on; at the end of a recording another random slot follows.
constexpr int32_t kReplayLoop = 1;
// Starts once the dummy can act again after it was seen reeling.
constexpr int32_t kReplayAfterRecovery = 2;
// Starts on an armed hit or guard, even over a running playback; the menu's reaction choices are
// not drawn for this kind.
constexpr int32_t kReplayOnReaction = 3;
// The reverse of the recovery kind: the dummy must have been able to act first, and the hit itself
// starts the playback.
constexpr int32_t kReplayWhenHit = 4;
// Started by the round settings of a restart; other passes through them leave it stopped.
constexpr int32_t kReplayArmed = 6;
// Starts together with a menu reaction, at the moment its delay has run out.
constexpr int32_t kReplayWithReaction = 5;
// Like the plain reaction kind, but a playback already running is left alone.
constexpr int32_t kReplayOnReactionIdle = 7;
// Starts with a due reaction; if a playback already runs, a positive reaction is dropped instead.
constexpr int32_t kReplayReactionUnlessPlaying = 8;

int32_t PlayerSide(const BattleState& battle) { return BtlSetting(battle).GetMainSide() & 1; }
int32_t DummySide(const BattleState& battle) { return 1 - PlayerSide(battle); }
int32_t& ControlWord(BattleState& battle) { return battle.BattleInput.training_swap_state; }
int32_t ControlWord(const BattleState& battle) { return battle.BattleInput.training_swap_state; }
int32_t RecState(const BattleState& battle) { return battle.TrainingRec.slot_state[kDummySlot]; }
InputLog& DummyLog() { return InputLog_Get(kInputLogDummy); }
CBtlTrainingSetting& Setting() { return TrainingSetting(); }
TrainingDummyWords& Dummy(BattleState& battle) { return battle.training_dummy; }
TrainingSettingsBlock& Block() { return TrainingSetting().block; }
bool InTraining(const BattleState& battle) { return BtlSetting(battle).IsTraining(); }

// A number out of range falls back to slot 0, not to the nearest valid one: both -1 and
// kInputLogSlots give 0.
int32_t ClampSlot(int32_t n) { return n >= 0 && n < kInputLogSlots ? n : 0; }

// Both sides' fighters read their pads (the dummy's pad is the recorder's
// playback while it plays).
void ClearCpuControl() {
  for (int32_t s = 0; s < 2; ++s) {
    if (PLAYER_DATA* f = Btl_GetActiveFighter(s)) f->control_kind = 0;
  }
}

// The state is held twice, in the battle's record and in the log. The tests here read the battle's
// copy, so both must change together.
void SetRecState(BattleState& battle, int32_t state) {
  battle.TrainingRec.slot_state[kDummySlot] = state;
  DummyLog().state = state;
}

void ControlToPlayer(const BattleState& battle) { Training_SetControlledSide(PlayerSide(battle), PlayerSide(battle)); }
void ControlToDummy(const BattleState& battle) { Training_SetControlledSide(PlayerSide(battle), DummySide(battle)); }

// The recorder has to stop first: the round settings return early while a recording runs and would
// leave the player driving the dummy.
void StopAndApply(BattleState& battle) {
  Training_StopRecorder(battle);
  Training_ApplyRoundSettings(battle, PlayerSide(battle), 0);
}

// The first input that counts when a recording waits for one: a direction
// other than neutral or a button, on the side the player drives.
bool RecordedSideMoved(const BattleState& battle) {
  // Direction in the high byte, buttons in the low one; 0 and 5 both count as no direction. 0x0500
  // is no movement, 0x0600 and 0x0501 are.
  const uint16_t word = battle.TrainingRec.words[kDummySlot][PlayerSide(battle)];
  const int32_t dir = word >> 8;
  return (dir != 0 && dir != 5) || (word & 0xFF) != 0;
}

// 1 when every fighter of the side may act; -1 when the first one that
// may not is reeling from a hit; 0 otherwise.
int32_t DummyState(const BattleState& battle) {
  // Looks at the side's active fighter alone; a side without one counts as able to act. A guarded
  // hit gives 0 rather than -1, so the replay kinds waiting for a hit ignore it.
  const int32_t side = Training_IsRecording(battle) ? PlayerSide(battle) : DummySide(battle);
  const PLAYER_DATA* f = Btl_GetActiveFighter(side);
  if (f == nullptr) return 1;
  if (Chara_IsMoveAble(f)) return 1;
  return Training_IsReeling(f) && !Training_IsGuarding(f) ? -1 : 0;
}

// kFnReleased lasts a single step, which makes it the release event: held, held, up, up gives
// Held, Held, Released, Up. From kFnWaitRelease letting go leads straight to kFnUp, so that hold
// never counts as a release.
void StepHoldState(int32_t& state, bool held) {
  switch (state) {
    case kFnWaitRelease:
      if (!held) state = kFnUp;
      break;
    case kFnHeld:
      if (!held) state = kFnReleased;
      break;
    case kFnReleased:
      state = kFnUp;
      break;
    default:
      if (held) state = kFnHeld;
      break;
  }
}


}  // namespace

TrainingDummyWords& DummyWords(BattleState& battle) { return Dummy(battle); }

bool Training_IsReeling(const CHARA_DATA* c) { return c != nullptr && Chara_IsInBound(c); }
bool Training_IsGuarding(const CHARA_DATA* c) {
  return c != nullptr && c->guard_rec.words[CHARA_STATUS_REC::kGuardMarker] != 0;
}
int32_t Training_ControlState(const BattleState& battle) { return ControlWord(battle); }

void Training_ReadFunctionButtons(BattleState& battle, const BtlFrameInput& input) {
  const int32_t side = PlayerSide(battle);
  const uint8_t bits = input.players[side].function_buttons;
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t held = (bits >> i) & 1;
    // Must come before fn_held is overwritten, since it compares with the previous reading: 0 then
    // 1 is a push, 1 then 1 is not. A second read in the same frame would lose the push.
    Dummy(battle).fn_pushed[i] = held != 0 && Dummy(battle).fn_held[i] == 0 ? 1 : 0;
    Dummy(battle).fn_held[i] = held;
  }
}

bool Training_IsRecording(const BattleState& battle) { return RecState(battle) == kInputLogRecording; }
bool Training_IsPlaying(const BattleState& battle) { return RecState(battle) == kInputLogPlaying; }
bool Training_IsPlayerControllingDummy(const BattleState& battle) { return ControlWord(battle) == kControlDummy; }

bool Training_IsRecordingFull(const BattleState& battle) {
  const InputLog& log = DummyLog();
  return Training_IsRecording(battle) && log.count >= log.maximum;
}

bool Training_SlotHasData(int32_t n) { return InputLog_SlotFrames(kInputLogDummy, n) > 0; }

// Counts the slots switched on whether or not they hold frames, unlike Training_HasPlayableSlot.
int32_t Training_CountEnabledSlots() {
  int32_t n = 0;
  for (int32_t v : Block().slotEnable) n += v == 1 ? 1 : 0;
  return n;
}

// Checked by the round settings and by the hit and reaction triggers before they start a playback;
// the start by FN2 does not ask it.
bool Training_IsPlaybackHeld(const BattleState& battle) { return InTraining(battle) && Block().gaugeValue[1] != 0; }

bool Training_HasPlayableSlot() {
  for (int32_t n = 0; n < kInputLogSlots; ++n) {
    if (Block().slotEnable[n] != 0 && Training_SlotHasData(n)) return true;
  }
  return false;
}

// Gives -1 when no slot is playable, which Training_StartPlayback takes as a stop. A single
// candidate is returned without a draw, so the generator does not move.
int32_t Training_PickRandomSlot() {
  std::vector<int32_t> slots;
  for (int32_t n = 0; n < kInputLogSlots; ++n) {
    if (Block().slotEnable[n] != 0 && Training_SlotHasData(n)) slots.push_back(n);
  }
  if (slots.empty()) return -1;
  // The battle's own generator: the draw is part of the battle state, so a
  // rolled-back frame draws the slot it drew the first time.
  if (slots.size() == 1) return slots[0];
  // The draw is an index into the playable slots, not a slot number: with slots 0, 3 and 4
  // playable, a draw of 1 gives slot 3.
  return slots[static_cast<size_t>(MasterRandDraw(static_cast<int32_t>(slots.size())))];
}

void Training_StartRecording(BattleState& battle) {
  ClearCpuControl();
  SetRecState(battle, kInputLogRecording);
  InputLog_BeginSegment(kInputLogDummy, ClampSlot(Block().recordSlot));
  // Counts from the start; a caller that wants to wait for the first input clears this afterwards.
  DummyLog().counting = 1;
}

// Returns 1 when a recording was ended, 2 when a playback runs, which is left untouched, and 0
// when there was neither.
int32_t Training_EndRecordingSlot(BattleState& battle) {
  InputLog& log = DummyLog();
  if (Training_IsRecording(battle)) {
    SetRecState(battle, kInputLogOff);
    log.count = 0;
    log.counting = 0;
    return 1;
  }
  if (Training_IsPlaying(battle)) return 2;
  SetRecState(battle, kInputLogOff);
  return 0;
}

void Training_EndRecording(BattleState& battle) { Training_EndRecordingSlot(battle); }

void Training_StartPlayback(BattleState& battle, int32_t slot, int32_t keep_same) {
  if (slot < 0) {
    Training_StopRecorder(battle);
    return;
  }
  ClearCpuControl();
  InputLog& log = DummyLog();
  // With keep_same, a playback of this slot that is already counting goes on from where it is
  // instead of starting over.
  if (keep_same != 0 && Training_IsPlaying(battle) && log.slot == slot && log.counting != 0) return;
  SetRecState(battle, kInputLogPlaying);
  InputLog_BeginSegment(kInputLogDummy, ClampSlot(slot));
  log.counting = 1;
}

void Training_StopRecorder(BattleState& battle) {
  ClearCpuControl();
  SetRecState(battle, kInputLogOff);
  // Undoes the halt of a recording that was still waiting for its first input or of a playback
  // that reached its end.
  DummyLog().counting = 1;
}

void Training_StartRandomPlayback(BattleState& battle) {
  Training_EndRecordingSlot(battle);
  Training_StartPlayback(battle, Training_PickRandomSlot(), 0);
  // Phase 0 keeps Training_UpdatePlayback from going past the arming of reactions, 1 waits for a
  // trigger, 2 means a playback was started. Clearing replay_ready makes the trigger's first
  // condition be met anew.
  Dummy(battle).replay_phase = 2;
  Dummy(battle).replay_ready = 0;
}

void Training_ApplyRoundSettings(BattleState& battle, int32_t player_side, int32_t keep_same) {
  const int32_t side = player_side & 1;
  // The menu's battle speed (its slow kinds skip steps, its fast ones run
  // several a shown frame); part of the battle's state from here on.
  battle::Btl_SetTrainingSpeed(std::clamp(Block().battleSpeed, 0, 9));
  Training_ApplyBattleSettings(battle, side);
  Training_RefillLife();
  Dummy(battle).replay_phase = 0;
  Dummy(battle).reaction_armed = 0;
  // A running recording survives the settings: the player is given the dummy again and no playback
  // is considered.
  if (Training_IsRecording(battle)) {
    Training_SetControlledSide(side, 1 - side);
    return;
  }
  const int32_t kind = Block().replayType;
  if (kind != kReplayOnce && Training_HasPlayableSlot() && !Training_IsPlaybackHeld(battle)) {
    Training_EndRecordingSlot(battle);
    // The slot is drawn even for the kinds stopped again below, so with two or more playable slots
    // the battle's generator moves on here; skipping the draw would change later random results.
    Training_StartPlayback(battle, Training_PickRandomSlot(), keep_same);
    Dummy(battle).replay_phase = 2;
    Dummy(battle).replay_ready = 0;
    if (kind == kReplayLoop) {
      DummyLog().counting = 1;
      return;
    }
    const bool restarting = Training_IsRestarting() != 0;
    if (kind == kReplayArmed && restarting) return;
    Training_StopRecorder(battle);
    // The remaining kinds wait here for their trigger in Training_UpdatePlayback or
    // TrainingDummy_DecideReaction.
    Dummy(battle).replay_phase = 1;
    Dummy(battle).replay_ready = 0;
    Training_SetControlledSide(side, side);
    return;
  }
  // Kind once, or nothing to play: the phase stays 0, so no trigger in Training_UpdatePlayback
  // starts a playback.
  Training_StopRecorder(battle);
  Training_SetControlledSide(side, side);
}

void Training_UpdateShortcuts(BattleState& battle) {
  TrainingDummyWords& d = Dummy(battle);
  // The lock hides FN1's held and pushed words only; the hold states below still step on the raw
  // buttons.
  const bool lock = d.shortcut_lock != 0;
  const bool h = d.fn_held[0] != 0 && !lock;
  const bool p = d.fn_pushed[0] != 0 && !lock;
  for (int32_t i = 0; i < 2; ++i) StepHoldState(d.fn_hold[i], d.fn_held[i] != 0);
  // FN2 acts when it is let go, not when it is pressed.
  const bool want_play = d.fn_hold[1] == kFnReleased && Training_HasPlayableSlot();
  int32_t& control = ControlWord(battle);
  bool start_recording = false;
  switch (control) {
    case kControlNormal:
      if (Training_IsRecording(battle)) {
        // A recording the menu started ends with FN1 as well.
        control = kControlRecording;
        break;
      }
      if (h) {
        if (RecState(battle) != kInputLogOff) StopAndApply(battle);
        control = kControlDummy;
        // After StopAndApply, because the round settings can hand control back to the player's own
        // side.
        ControlToDummy(battle);
        d.re_press_latch = 0;
      }
      break;
    case kControlRecording:
      if (!Training_IsRecording(battle)) {
        // Ended elsewhere (the menu, a full slot).
        control = kControlWaitRelease;
        break;
      }
      // The hold that started the recording cannot end it, since it left the button in
      // kFnWaitRelease; a new press and its release are needed.
      if (d.fn_hold[0] == kFnReleased) {
        control = kControlWaitRelease;
        StopAndApply(battle);
        return;
      }
      break;
    case kControlDummy:
      if (h) {
        // Counting begins the frame after the press that took over the dummy, so recording starts
        // on the kFnHoldToRecord-th frame after it if FN1 stays down.
        if (++d.fn_hold_frames >= kFnHoldToRecord) {
          control = kControlRecording;
          d.fn_hold[0] = d.fn_hold[1] = kFnWaitRelease;
          start_recording = true;
        }
      } else {
        d.fn_hold_frames = 0;
      }
      if (!start_recording) {
        // Giving the dummy back takes a second push and its release: the push sets the latch,
        // letting go returns control. Holding that second push long enough starts a recording
        // instead.
        if (d.re_press_latch == 0) {
          if (p) d.re_press_latch = 1;
        } else if (!h) {
          control = kControlWaitRelease;
          ControlToPlayer(battle);
        }
      }
      break;
    case kControlWaitRelease:
    default:
      // FN1 must be up before the normal state returns, or the same hold would take over the dummy
      // again at once.
      if (!h) {
        control = kControlNormal;
        d.fn_hold_frames = 0;
      }
      break;
  }
  if (start_recording) {
    if (Training_IsRecording(battle)) {
      StopAndApply(battle);
      return;
    }
    Training_StartRecording(battle);
    // The slot being recorded is switched on so that playback can pick it afterwards.
    Block().slotEnable[ClampSlot(Block().recordSlot)] = 1;
    Training_ApplyRoundSettings(battle, PlayerSide(battle), 0);
    Block().recordInputSeen = 0;
    // Must follow Training_StartRecording, which sets counting to 1. Training_UpdatePlayback sets
    // it again at the first direction or button.
    if (Block().dummyRecType == 1) DummyLog().counting = 0;
    return;
  }
  // Overrides whatever the switch chose this frame: driving the dummy ends, and a running
  // recording or playback gives way to a random slot.
  if (want_play) {
    control = kControlNormal;
    d.fn_hold_frames = 0;
    d.re_press_latch = 0;
    if (RecState(battle) == kInputLogOff) ControlToPlayer(battle);
    if (RecState(battle) != kInputLogOff) StopAndApply(battle);
    Training_StartRandomPlayback(battle);
  }
}

// 0 when the fighter is missing, can act or is not reeling; 1 for a hit, 2 for a guarded one.
int32_t Training_ReactionTrigger(const BattleState& battle) {
  const int32_t side = Training_IsRecording(battle) ? PlayerSide(battle) : DummySide(battle);
  const PLAYER_DATA* f = Btl_GetActiveFighter(side);
  if (f == nullptr || Chara_IsMoveAble(f) || !Training_IsReeling(f)) return 0;
  return Training_IsGuarding(f) ? 2 : 1;
}

void Training_UpdatePlayback(BattleState& battle) {
  BtlTrainingCounters& counters = battle.BtlTrainingCounters;
  if (!Training_IsRecording(battle)) {
    const int32_t trigger = Training_ReactionTrigger(battle);
    if (trigger != 0) {
      // Set again on each pass that finds the dummy reeling, so the latest one decides between
      // guard and hit.
      Dummy(battle).reaction_armed = 1;
      Dummy(battle).reaction_is_guard = trigger == 2 ? 1 : 0;
    }
  } else {
    Dummy(battle).reaction_armed = Dummy(battle).reaction_is_guard = 0;
    counters = BtlTrainingCounters{};
    // A recording that waits for the first input counts from it.
    if (Block().dummyRecType == 1 && Block().recordInputSeen == 0 && RecordedSideMoved(battle)) {
      Block().recordInputSeen = 1;
      DummyLog().counting = 1;
    }
  }
  if (Dummy(battle).replay_phase == 0) return;
  const int32_t kind = Block().replayType;
  InputLog& log = DummyLog();
  if (Training_IsPlaying(battle)) {
    if (kind == kReplayOnce || kind == kReplayLoop) {
      // Ends on the last recorded frame, not past it: with length 60 this is true at count 59. The
      // other kinds wait for InputLog_IsAtEnd.
      if (log.count + 1 >= log.length) {
        log.counting = 0;
        if (kind == kReplayOnce) {
          StopAndApply(battle);
        } else {
          Training_StartRandomPlayback(battle);
        }
      }
    } else if (InputLog_IsAtEnd(kInputLogDummy)) {
      Training_StopRecorder(battle);
      Dummy(battle).replay_phase = 1;
      ControlToPlayer(battle);
    }
  }
  if (Training_IsPlayerControllingDummy(battle)) {
    Training_StopRecorder(battle);
    ControlToDummy(battle);
    // Once the player lets the dummy go, the recovery and hit kinds count their first condition as
    // already met.
    Dummy(battle).replay_ready = 1;
    return;
  }
  const int32_t state = DummyState(battle);
  const bool may_start = Training_HasPlayableSlot() && !Training_IsPlaybackHeld(battle);
  switch (kind) {
    case kReplayAfterRecovery:
      if (state == -1) {
        Dummy(battle).replay_ready = 1;
      } else if (state == 1 && Dummy(battle).replay_ready != 0 && may_start && !Training_IsPlaying(battle)) {
        Training_StartRandomPlayback(battle);
      }
      break;
    case kReplayWhenHit:
      if (state == 1) {
        Dummy(battle).replay_ready = 1;
      } else if (state == -1 && Dummy(battle).replay_ready != 0 && may_start && !Training_IsPlaying(battle)) {
        Training_StartRandomPlayback(battle);
      }
      break;
    case kReplayArmed:
      Dummy(battle).replay_ready = 1;
      break;
    default:
      break;
  }
}

// Returns the reaction chosen for the dummy, 0 for none. `started` becomes 1 only when one of the
// two kinds that replace reactions starts a playback, not when a recording accompanies a reaction.
int32_t TrainingDummy_DecideReaction(BattleState& battle, PLAYER_DATA* chara, int32_t* started) {
  if (started != nullptr) *started = 0;
  if (chara == nullptr || !InTraining(battle) || Training_IsRecording(battle) || (chara->side & 1) == PlayerSide(battle) ||
      Training_IsPlayerControllingDummy(battle)) {
    return 0;
  }
  CBtlTrainingSetting& s = Setting();
  TrainingSettingsBlock& b = s.block;
  BtlTrainingCounters& counters = battle.BtlTrainingCounters;
  int32_t (&wake_pending)[5] = counters.reaction;
  int32_t (&guard_pending)[5] = counters.other;
  const int32_t kind = b.replayType;
  const bool armed = Dummy(battle).reaction_armed == 1;
  if (armed) {
    // A new arming drops reactions still pending, so delays run from the latest hit or guard.
    for (int32_t j = 0; j < 5; ++j) wake_pending[j] = guard_pending[j] = 0;
    if (kind != kReplayOnReaction && kind != kReplayOnReactionIdle) {
      const bool guard = Dummy(battle).reaction_is_guard == 1;
      const int32_t* choice = guard ? s.guardReactionChoice : b.wakeReactionChoice;
      const int32_t* enable = guard ? s.guardReactionEnable : b.wakeReactionEnable;
      const int32_t* delay = guard ? s.guardReactionDelay : b.wakeReactionDelay;
      int32_t* pending = guard ? guard_pending : wake_pending;
      int32_t candidates[5];
      int32_t n = 0;
      for (int32_t j = 0; j < 5; ++j) {
        if (enable[j] != 0 && choice[j] != 0) candidates[n++] = j;
      }
      if (n > 0) {
        const int32_t j = candidates[n == 1 ? 0 : MasterRandDraw(n)];
        // 0 means nothing pending and 1 means due, hence the added 1: delay 0 is due in this same
        // call, delay 3 is stored as 4. A negative delay counts as 0.
        pending[j] = (delay[j] < 0 ? 0 : delay[j]) + 1;
      }
    }
  }
  int32_t result = 0;
  bool fired = false;
  const bool may_start = Training_HasPlayableSlot() && !Training_IsPlaybackHeld(battle);
  for (int32_t j = 0; j < 5; ++j) {
    const bool guard_due = guard_pending[j] == 1;
    const bool wake_due = wake_pending[j] == 1;
    if (!guard_due && !wake_due) continue;
    if (guard_due) {
      // With both due in one row the guard's choice wins, unless the last arming was not a guard.
      // If several rows are due, the last one sets the result.
      result = wake_due && Dummy(battle).reaction_is_guard != 1 ? b.wakeReactionChoice[j] : s.guardReactionChoice[j];
    } else {
      result = b.wakeReactionChoice[j];
    }
    fired = true;
    if (kind == kReplayWithReaction && may_start) {
      Training_StartRandomPlayback(battle);
    } else if (kind == kReplayReactionUnlessPlaying) {
      if (Training_IsPlaying(battle)) {
        if (result > 0) result = 0;
      } else if (may_start) {
        Training_StartRandomPlayback(battle);
      }
    }
    if (kind != kReplayLoop && !Training_IsPlaying(battle)) ControlToPlayer(battle);
  }
  if (armed || fired) {
    // One arming is answered once; Training_UpdatePlayback has to see the dummy reeling to set it
    // again.
    Dummy(battle).reaction_armed = Dummy(battle).reaction_is_guard = 0;
    if (kind == kReplayOnReaction && may_start) {
      Training_StartRandomPlayback(battle);
      if (started != nullptr) *started = 1;
    } else if (kind == kReplayOnReactionIdle && may_start && !Training_IsPlaying(battle)) {
      Training_StartRandomPlayback(battle);
      if (started != nullptr) *started = 1;
    }
  }
  // A waiting reaction word is used once, and only when no menu reaction came out of this call;
  // otherwise it stays for a later one.
  if (result == 0 && Dummy(battle).reaction_word != 0) {
    result = Dummy(battle).reaction_word;
    Dummy(battle).reaction_word = 0;
  }
  return result;
}

void Training_RoundReset(BattleState& battle) {
  TrainingDummyWords& d = Dummy(battle);
  battle.BtlTrainingCounters = BtlTrainingCounters{};
  Dummy(battle).reaction_armed = Dummy(battle).reaction_is_guard = 0;
  ControlWord(battle) = kControlNormal;
  d.fn_hold_frames = 0;
  d.re_press_latch = 0;
  d.reaction_word = 0;
  // Neither function button acts again until it is let go.
  d.fn_hold[0] = d.fn_hold[1] = kFnWaitRelease;
  d.shortcut_lock = 1;
  // A recording or playback still running keeps its controlled side here; Training_BeginRound
  // takes it up again.
  if (RecState(battle) == kInputLogOff) ControlToPlayer(battle);
  // The start set the fighters up at full life: the life choices take
  // their place from the first frame (the keep choice leaves them there).
  Block().lifeRefillRequest = 1;
  Training_RefillLife();
}

// A recording starts over in its slot with the player driving the dummy. A playback already
// counting is replaced by a newly drawn slot, while a halted one is just set counting.
void Training_BeginRound(BattleState& battle) {
  if (Training_IsRecording(battle)) {
    Training_StartRecording(battle);
    Training_ApplyRoundSettings(battle, PlayerSide(battle), 0);
    return;
  }
  if (!Training_IsPlaying(battle)) return;
  if (DummyLog().counting == 1) {
    Training_StartRandomPlayback(battle);
  } else {
    DummyLog().counting = 1;
  }
}

}  // namespace training
