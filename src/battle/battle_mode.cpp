#include "battle/battle_mode.h"

#include "battle/records/battle_flags.h"
#include "battle/battle_exit.h"
#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/input/chara_input.h"
#include "battle/records/frame_input.h"
#include "battle/records/input_log.h"
#include "battle/replay_seek.h"
#include "battle/records/round_timer.h"
#include "battle/side_timer.h"
#include "battle/view.h"
#include "core/byte_order.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

// The menu request word a hotkey pause leaves for the menu it opens.
constexpr uint32_t kModeHotkeyMenuRequest = 0x1000000u;
// Pause menu kinds and flags of the request (the menu reads them).
constexpr int32_t kModeMenuKindSingle = 1, kModeMenuKindVersus = 0, kModeMenuKindOnlineA = 2, kModeMenuKindOnlineB = 3;
constexpr int32_t kModeMenuKindTutorial = 5, kModeMenuKindMission = 6;
// A spectator's menu: the online kinds 2 and 3 seen from the stands.
constexpr int32_t kModeMenuKindWatchA = 7, kModeMenuKindWatchB = 8;
// The pause menu's items of a replay played back here, and of one whose
// side a player has taken over.
constexpr int32_t kModeMenuKindReplay = 2, kModeMenuKindReplayAssist = 7;
constexpr uint32_t kModeMenuFlagNoNextRound = 0x40;
constexpr uint32_t kModeMenuFlagSpecialBattle = 0x80;
constexpr uint32_t kModeMenuFlagSpectatorPad = 0x100;
// A spectator not watching live sees the match at half speed: 5 tenths a
// frame, one frame skipped whenever they pass 9.
constexpr int32_t kModeSpectatorSpeed = 5;
// A decision code at or above this leaves single play's credit.
constexpr int32_t kModeRoundStateNoPause = 11;
constexpr int32_t kModeFinishStateNoPause = 2;
constexpr int32_t kModeEndRequestLeaveFade = kBtlExitChallenge;
constexpr int32_t kModeEndRequestRecorderReset = kBtlEndRequestRecorderReset;
constexpr int32_t kModeSpeedThreshold = 10;
// The replay seek state in which no training key is read.
constexpr uint8_t kModeReplaySeekRunning = 2;
// Scenes and entry codes of the menu's decisions.
constexpr int32_t kModeSceneTitle = 3;
constexpr int32_t kModeSceneCharaSelect = 24;
constexpr int32_t kModeSceneRouteEnd = 42;
constexpr int32_t kModeSceneBattlePrep = 15;
constexpr int32_t kModeEntryFromReplay = 100;
constexpr int32_t kModeEntrySingleMenu = 10000;
// Skill training: its way to the character select hands back the picks.
constexpr int32_t kModeSkillTraining = 5;
constexpr int32_t kModeSideCount = 2;
// The replay flag word of a versus challenge.
constexpr int32_t kModeReplayFlagChallenge = 2;

bool ModeTrainingFromSingle() { return BtlSetting().IsTrainingAC(); }
bool ModePaused() { return BtlState().BtlHoldWords.pause_state != 0; }
bool ModeNetHeld() { return BtlState().BtlHoldWords.net_hold != 0; }
bool ModeOnline() { return BtlState().BtlSessionWords.online != 0; }
bool ModeReplayPlayback() { return BtlState().BtlSessionWords.replay_mode == kReplayModePlayback; }
int32_t ModeLocalPlayer() { return BtlSetting().GetMainSide(); }

// The rule every mode but training adds: no pause while the round is being
// closed, during a finish, a replay seek or online. The black pause's clock
// is not asked for a least time: it runs only in the black intervals before
// a battle, never reaches a battle's length, and would keep every pause
// away from the versus modes whose hold-to-pause needs one.
bool ModeGeneralPauseRule() {
  if (BtlState().BtlRoundFlow.round_state == kModeRoundStateNoPause) return false;
  const int32_t finish = BtlResult_Get().finish_state;
  if (finish == kModeFinishStateNoPause) return false;
  // The states that close the finish sequence take no pause: the battle is
  // being left.
  if (finish >= kFinishFlagStateFirst && finish <= kFinishFlagStateLast &&
      CharaFlagTable_IsNotOne(finish - kFinishFlagStateFirst) == 0)
    return false;
  if (BtlState().BtlHoldWords.replay_seek != 0) return false;
  return !ModeOnline();
}

bool ModeHoldRuleOn() {
  const int32_t mode = BtlSetting().GetGameMode();
  return BtlState().mode_flow.hold_option != 0 && (mode == 1 || mode == 2) && !ModeReplayPlayback() && !ModeOnline();
}

// The player's pad as the pause and the training keys read it this frame
// (nothing read for a player who is not one of the two).
const BtlPadRead& ModeMenuPad(int32_t player) {
  static const BtlPadRead kNone;
  return player == 0 || player == 1 ? Btl_FrameInput().players[player].menu : kNone;
}

bool ModeAnyOfFirstFourPushed(int32_t player) { return FrameInput_Any(ModeMenuPad(player), 0xFu, kFrameButtonPushed); }

// A played-back replay with a round after the one on screen.
bool ModeNextReplayRoundSelectable() {
  return ModeReplayPlayback() && BtlState().ReplayInput.current_round + 1 < static_cast<int32_t>(BtlState().ReplayInput.rounds.size());
}

// `spectator_key`: a spectator behind the match pressed their pause key;
// their menu is told only that (flag 0x100).
void ModeOpenPauseFor(int32_t player, bool spectator_key = false) {
  int32_t kind = kModeMenuKindSingle;
  uint32_t flags = 0;
  const int32_t mode = BtlSetting().GetGameMode();
  if ((mode == 1 || mode == 2) && BtlState().mode_flow.replay_flag == 0) kind = kModeMenuKindVersus;
  // A replay played back offers its own items (rounds, the frame display,
  // taking a side over), and while a side is taken over, the take-over's.
  if (ModeReplayPlayback()) kind = ReplayAssist_IsActive() ? kModeMenuKindReplayAssist : kModeMenuKindReplay;
  if (ModeOnline()) {
    const bool second = BtlState().BtlSessionWords.network_kind == 2;
    if (Net_IsSpectatorView()) {
      kind = second ? kModeMenuKindWatchB : kModeMenuKindWatchA;
      flags |= kModeMenuFlagSpectatorPad;
    } else {
      kind = second ? kModeMenuKindOnlineB : kModeMenuKindOnlineA;
    }
  }
  if (mode == 4 || mode == 5) kind = mode == 4 ? kModeMenuKindTutorial : kModeMenuKindMission;
  if (!spectator_key) {
    // The menu offers the replay's next round only when there is one to go
    // to.
    if (!ModeNextReplayRoundSelectable()) flags |= kModeMenuFlagNoNextRound;
    // The special-battle flag: a round's finish is running.
    if (BtlResult_Get().finish_state != 0) flags |= kModeMenuFlagSpecialBattle;
  }
  BtlProc_PauseMenu().OpenPauseMenu(BattleView(BtlState()), player, kind, flags, Btl_FrameInput());
  // Single play keeps the players' credit while its menu is open.
  if (mode == 0) Btl_SetCreditFlagOn();
  // The pause itself, for that player, with the menu opened by this frame.
  BtlScene().pause_state_request = 1;
  BtlScene().pause_counter = 0;
  Btl_UpdatePauseState();
  BtlState().mode_flow.pausing_player = player;
  BtlState().mode_flow.pause_source = 0;
}

// While paused: the pausing player's pad drives the menu. Without a menu
// the pause button closes the pause again, and every pause word goes back to
// rest so that the battle goes on as if it had never been paused. The frame
// of that press is still a paused one (the request is adopted by the next),
// so the press itself never reaches the fighters.
void ModeStepWhilePaused() {
  const int32_t player = BtlState().mode_flow.pausing_player;
  if (BtlState().mode_flow.pause_source == 1) {
    BtlState().mode_flow.pause_pressed = 1;
    return;
  }
  if (BtlProc_PauseMenu().PauseMenuOpen()) return;
  if (player >= 0 && player <= 1 && Btl_IsPauseButton(player, 0) != 0) {
    BtlScene().pause_state_request = 0;
    BtlState().BtlHoldWords.tutorial_hold = 0;
    BtlState().mode_flow.pausing_player = 0;
    BtlState().mode_flow.pause_source = 0;
  }
}

// While the dummy's log records or plays, the pause button doubles as the
// recorder's key with a direction (the four straight ones in playback, the
// two sideways ones while recording): with one of those held it does not
// pause.
bool ModeDummyLogLetsPause(int32_t player) {
  const int32_t state = BtlState().TrainingRec.slot_state[kInputLogDummy];
  if (state == kInputLogOff) return true;
  const uint8_t dir = ModeMenuPad(player).direction;
  if (state == kInputLogPlaying) return dir != 2 && dir != 4 && dir != 6 && dir != 8;
  return dir != 4 && dir != 6;
}

// A spectator of an online versus match who does not watch it live sees it
// at half speed, and may open the spectator's pause menu; a live spectator
// keeps pace with the players.
void ModeStepSpectator(int32_t mode, bool held) {
  if (mode != 1 || !ModeOnline() || !Net_IsSpectatorView() || BtlState().mode_flow.pause_pressed != 0) return;
  if (ModePaused() || held || BtlState().mode_flow.spectated_live != 0) return;
  if (BtlState().BtlHoldWords.replay_seek == 0 && BtlState().BtlHoldWords.tutorial_hold == 0) {
    BtlState().mode_flow.speed_accumulator += kModeSpectatorSpeed;
    if (BtlState().mode_flow.speed_accumulator >= kModeSpeedThreshold) {
      BtlState().mode_flow.speed_accumulator -= kModeSpeedThreshold;
      BtlState().mode_flow.skip_request = 1;
    }
  }
  const int32_t local = ModeLocalPlayer();
  if (Btl_IsPauseButton(local, 0) != 0) ModeOpenPauseFor(local, true);
}

void ModeTakeFrameSkip() {
  BtlState().mode_flow.skip_this_frame = BtlState().mode_flow.skip_request;
  BtlState().mode_flow.skip_request = 0;
}

}  // namespace

// ---- pause words ----

int32_t Btl_UpdatePauseState() {
  if (BtlScene().pause_state_request != BtlState().BtlHoldWords.pause_state) {
    BtlState().BtlHoldWords.pause_state = BtlScene().pause_state_request;
    BtlScene().pause_counter = 0;
  }
  BtlState().mode_flow.battle_held = Btl_GetHoldKind() != 0 ? 1 : 0;
  return BtlState().mode_flow.battle_held;
}

int32_t Btl_IsBattleHeldFlag() { return BtlState().mode_flow.battle_held; }

int32_t Btl_RequestPause(int32_t player) {
  if (!ModePaused() && !ModeNetHeld()) {
    BtlScene().pause_state_request = 1;
    BtlScene().pause_counter = 0;
    Btl_UpdatePauseState();
    BtlState().mode_flow.pausing_player = player;
    BtlState().mode_flow.pause_source = 1;
    BtlState().mode_flow.menu_request = kModeHotkeyMenuRequest;
  }
  return BtlState().mode_flow.battle_held;
}

void Btl_SetPauseRequest(int32_t on) {
  BtlScene().pause_state_request = on;
  if (on != 0) {
    BtlScene().pause_counter = 0;
    Btl_UpdatePauseState();
  } else {
    BtlScene().pause_counter = 1;
  }
  BtlState().mode_flow.menu_request = 0;
  BtlState().mode_flow.pause_source = 1;
}

void Btl_ClearPause() {
  BtlScene().pause_state_request = 0;
  BtlScene().pause_counter = 0;
  Btl_UpdatePauseState();
  BtlState().mode_flow.pause_source = 0;
  BtlState().BtlHoldWords.tutorial_hold = 0;
}

void Btl_ResetPauseState() {
  BtlScene().pause_state_request = 0;
  BtlScene().pause_counter = 0;
  BtlState().BtlHoldWords.pause_state = 0;
  BtlState().BtlHoldWords.tutorial_hold = 0;
  BtlState().mode_flow.pausing_player = 0;
  BtlState().mode_flow.pause_source = 0;
}

void Btl_SetTutorialHold(int32_t v) { BtlState().BtlHoldWords.tutorial_hold = v != 0 ? 1 : 0; }
void Btl_SetPausingPlayer(int32_t player) { BtlState().mode_flow.pausing_player = player; }
int32_t Btl_GetPausingPlayer() { return BtlState().mode_flow.pausing_player; }
void Btl_SetPauseSource(int32_t v) { BtlState().mode_flow.pause_source = v; }
int32_t Btl_GetPauseSource() { return BtlState().mode_flow.pause_source; }
void Btl_SetLocalPauseAllowed(int32_t v) { BtlState().mode_flow.local_pause_allowed = v; }
void Btl_SetTrainingKeyOverride(int32_t v) { BtlState().mode_flow.training_key_override = v; }

int32_t PauseState_SaveState(uint8_t* out) {
  const int32_t words[6] = {BtlState().BtlHoldWords.pause_state, BtlScene().pause_state_request,
                            BtlScene().pause_counter, BtlState().BtlHoldWords.tutorial_hold,
                            BtlState().mode_flow.pausing_player, BtlState().mode_flow.pause_source};
  for (int32_t i = 0; i < 6; ++i) PutBe32(out + 4 * i, static_cast<uint32_t>(words[i]));
  return kPauseStateImageSize;
}

int32_t PauseState_LoadState(const uint8_t* in) {
  auto word = [&](int32_t i) { return static_cast<int32_t>(GetBe32(in + 4 * i)); };
  BtlState().BtlHoldWords.pause_state = word(0);
  BtlScene().pause_state_request = word(1);
  BtlScene().pause_counter = word(2);
  BtlState().BtlHoldWords.tutorial_hold = word(3) != 0 ? 1 : 0;
  BtlState().mode_flow.pausing_player = word(4);
  BtlState().mode_flow.pause_source = word(5);
  return kPauseStateImageSize;
}

// ---- hold to pause ----

void Btl_SetHoldToPauseOption(int32_t on) { BtlState().mode_flow.hold_option = on; }

void Btl_ResetHoldToPause() {
  BtlState().mode_flow.holding_player = -1;
  BtlState().mode_flow.hold_count = 0;
  BtlState().mode_flow.released_count = 0;
  BtlState().mode_flow.forced_player = -1;
  BtlState().mode_flow.training_key_override = 0;
}

void Btl_CancelHoldToPause() {
  BtlState().mode_flow.holding_player = -1;
  BtlState().mode_flow.hold_count = 0;
}

void Btl_SetForcedPause(int32_t player) { BtlState().mode_flow.forced_player = player; }

// ---- pause detection ----

int32_t Btl_IsPauseButton(int32_t player, int32_t hold_mode) {
  if (BtlState().mode_flow.forced_player >= 0 && BtlState().mode_flow.forced_player == player) return 1;
  const uint8_t flag = hold_mode != 0 ? kFrameButtonHeld : kFrameButtonPushed;
  return FrameInput_Any(ModeMenuPad(player), 1u << kFrameStartButton, flag) ? 1 : 0;
}

int32_t Btl_IsPausePressed(int32_t player, int32_t hold_mode, int32_t* any_button) {
  if (any_button != nullptr && ModeAnyOfFirstFourPushed(player)) *any_button = 1;
  const int32_t mode = BtlSetting().GetGameMode();
  if (mode == 0 || mode == 3) {
    // Single play and training: the local player alone.
    if (player != ModeLocalPlayer()) return 0;
    // Training while waiting for an online match: no pause while the wait
    // is taking the player to the match.
    if (mode == 3 && BtlProc_Training().NetTrainingWaitForbidsPause()) return 0;
    const bool button = BtlState().mode_flow.local_pause_allowed != 0 || Btl_IsPauseButton(player, hold_mode) != 0;
    if (!button) return 0;
    return mode == 3 || ModeTrainingFromSingle() || ModeGeneralPauseRule() ? 1 : 0;
  }
  if (Btl_IsPauseButton(player, hold_mode) == 0) return 0;
  return ModeGeneralPauseRule() ? 1 : 0;
}

int32_t Btl_CheckPauseRequest(int32_t* player, int32_t* any_button) {
  const bool hold_rule = ModeHoldRuleOn();
  if (!hold_rule) {
    BtlState().mode_flow.holding_player = -1;
    BtlState().mode_flow.hold_count = 0;
  }
  if (BtlState().mode_flow.holding_player < 0) {
    for (int32_t p = 0; p < 2; ++p) {
      if (Btl_IsPausePressed(p, 0, any_button) == 0) continue;
      if (hold_rule) {
        // A tap does nothing yet: the button must stay down.
        BtlState().mode_flow.holding_player = p;
        BtlState().mode_flow.hold_count = 0;
        return 0;
      }
      *player = p;
      BtlState().mode_flow.pause_pressed = 1;
      return 1;
    }
    return 0;
  }
  const int32_t p = BtlState().mode_flow.holding_player;
  if (Btl_IsPausePressed(p, 1, any_button) != 0) {
    if (BtlState().mode_flow.hold_count < kHoldToPauseFrames) ++BtlState().mode_flow.hold_count;
  } else {
    BtlState().mode_flow.released_count = BtlState().mode_flow.hold_count;
    BtlState().mode_flow.holding_player = -1;
    BtlState().mode_flow.hold_count = 0;
    return 0;
  }
  const bool forced = BtlState().mode_flow.forced_player == p;
  if (!forced && BtlState().mode_flow.hold_count < kHoldToPauseFrames) return 0;
  *player = p;
  BtlState().mode_flow.pause_pressed = 1;
  return 1;
}

// ---- training keys ----

int32_t Btl_GetTrainingResetButton(int32_t player) {
  return player == 0 || player == 1 ? Btl_FrameInput().players[player].reset_button : -1;
}

int32_t Btl_CheckTrainingResetKey() {
  if (BtlState().BtlHoldWords.replay_seek == kModeReplaySeekRunning || Btl_CheckModeFlags() != 0) return 0;
  const int32_t player = ModeLocalPlayer();
  const BtlPadRead& pad = ModeMenuPad(player);
  const uint8_t dir = pad.direction;
  if (dir != 2 && dir != 8) return 0;
  if ((pad.buttons[kFrameStartButton] & kFrameButtonPushed) != 0) return 1;
  const int32_t reset = Btl_GetTrainingResetButton(player);
  if (reset >= 0 && reset < kFramePadButtons && (pad.buttons[reset] & kFrameButtonPushed) != 0) return 2;
  return 0;
}

int32_t Btl_CheckTrainingMenuKey() {
  if (BtlState().BtlHoldWords.replay_seek == kModeReplaySeekRunning) return 0;
  const int32_t player = ModeLocalPlayer();
  // Training lets its local player pause at any time; other modes by their
  // general rule.
  const int32_t mode = BtlSetting().GetGameMode();
  if (mode != 3 && !ModeTrainingFromSingle() && !ModeGeneralPauseRule()) return 0;
  const BtlPadRead& pad = ModeMenuPad(player);
  if (BtlState().mode_flow.training_key_override == 0) {
    const int32_t reset = Btl_GetTrainingResetButton(player);
    const bool reset_pushed = reset >= 0 && reset < kFramePadButtons && (pad.buttons[reset] & kFrameButtonPushed) != 0;
    if (!reset_pushed && !BtlProc_Training().PollTrainingPadCommand()) return 0;
  }
  const uint8_t now = pad.direction;
  return now == 5 || now == 0 ? 2 : 1;
}

// ---- mode steps ----

int32_t BtlMode_GetResultKind() {
  int32_t kind = 0;
  const int32_t mode = BtlSetting().GetGameMode();
  if (ModeTrainingFromSingle()) {
    kind = 1;
  } else if (BtlState().mode_flow.replay_flag == -2) {
    kind = 3;
  } else if (mode == 4 || mode == 5) {
    kind = 2;
  } else if (mode == 3) {
    kind = BtlProc_PauseMenu().PauseMenuOpen() ? 0 : 1;
  }
  BtlState().mode_flow.result_kind = kind;
  return kind;
}

int32_t BtlMode_IsTutorial() { return BtlSetting().GetGameMode() == 4 || BtlSetting().GetGameMode() == 5 ? 1 : 0; }
void Btl_SetReplayFlagWord(int32_t v) { BtlState().mode_flow.replay_flag = v; }

namespace {
void ModeStepBody();
}  // namespace

void BtlMode_PreStep() {
  // The tutorial modes run their flow here, before the state slots; their
  // pause opens the tutorial's menu through the mode host.
  if (BtlMode_IsTutorial() != 0) ModeStepBody();
}

void BtlMode_Step() {
  if (BtlMode_IsTutorial() == 0) ModeStepBody();
}

namespace {

void ModeStepBody() {
  // 1.
  BtlState().mode_flow.pause_pressed = 0;
  ModeTakeFrameSkip();
  Btl_UpdatePauseState();
  // A full dummy recording pauses the battle for the training menu, which
  // ends the recording.
  if (BtlProc_Training().ReadTrainingHotkeys(Btl_FrameInput()) != 0) Btl_RequestPause(ModeLocalPlayer());
  // 2.
  int32_t player = -1;
  int32_t any_button = 0;
  if (ModePaused() || ModeNetHeld()) {
    ModeStepWhilePaused();
    if (BtlState().mode_flow.pause_pressed != 0) player = BtlState().mode_flow.pausing_player;
  } else {
    Btl_CheckPauseRequest(&player, &any_button);
  }
  const int32_t mode = BtlSetting().GetGameMode();
  const bool held = Btl_GetHoldKind() != 0;
  // 3. Training from single play: a press asks for the pause, and the menu
  // opens below.
  if (ModeTrainingFromSingle() && !ModePaused() && !held && BtlState().mode_flow.pause_pressed != 0 && player >= 0) {
    BtlState().mode_flow.pausing_player = player;
    Btl_SetPauseRequest(1);
  }
  // 4. Single play, the versus modes and the tutorial modes: a press opens
  // the pause menu.
  // Training from single play pauses into the training menu instead.
  const bool menu_mode = ((mode >= 0 && mode <= 2) || mode == 4 || mode == 5) && !ModeTrainingFromSingle();
  if (menu_mode && BtlState().mode_flow.pause_source <= 1 && BtlState().mode_flow.pause_pressed != 0 && player >= 0) {
    ModeOpenPauseFor(player);
  }
  ModeStepSpectator(mode, held);
  // 5. Training: its speed setting, and a press pauses.
  if (mode == 3) {
    Btl_StepBattleSpeed(BtlState().mode_flow.training_speed);
    if (!ModePaused() && !held && BtlState().mode_flow.pause_pressed == 0 && Btl_CheckTrainingMenuKey() != 0) {
      // The training menu key: the menu opens for the local player.
      Btl_RequestPause(ModeLocalPlayer());
    } else if (!ModePaused() && !held && BtlState().mode_flow.pause_pressed != 0 && player >= 0 &&
               ModeDummyLogLetsPause(player)) {
      BtlState().mode_flow.pausing_player = player;
      Btl_SetPauseRequest(1);
    }
    // With no menu to take the pause over, the pause button ends it.
    if (ModePaused() && BtlState().mode_flow.pause_source == 1 && !BtlProc_PauseMenu().PauseMenuOpen()) {
      BtlState().mode_flow.pause_source = 0;
    }
  }
  // 6. The leave fade is asked for afresh each frame.
  BtlState().mode_flow.leave_fade = 0;
  const int32_t kind = BtlMode_GetResultKind();
  const bool undecided = BtlScene().pause_counter == 0;
  if (Btl_GetHoldKind() != 0 && undecided) {
    if (kind == 1) {
      BtlProc_Training().UpdateTrainingMenu(BattleView(BtlState()));
    } else if (kind == 3) {
      BtlState().mode_flow.leave_fade = 1;
    } else {
      BtlProc_PauseMenu().UpdatePauseMenu();
      if (BtlProc_PauseMenu().PauseMenuOpen()) {
        if (BtlDrawing* view = BtlProc_GetDrawing()) view->DrawResultChoiceWindow();
      }
    }
  }
}

}  // namespace

void BtlMode_PostStep() {
  const bool held = Btl_GetHoldKind() != 0;
  // 1. The menu's decision, carried out once.
  if (BtlState().mode_flow.result_kind != 1 && BtlState().mode_flow.result_kind != 3 && held && BtlScene().pause_counter == 0) {
    BtlPauseMenuHost& host = BtlProc_PauseMenu();
    if (host.PauseMenuDecided()) BtlMode_ExecuteMenuResult(host.PauseMenuDecision());
  }
  // 2.
  if (BtlState().mode_flow.training_speed != 0) Btl_StepBattleSpeed(-1);
  // Fast forward by f: of every f game frames only one is shown and paced,
  // so the battle runs f times as fast; the simulation is the same.
  const int32_t factor = BtlState().mode_flow.fast_factor;
  if (factor > 1 && !held) {
    BtlState().mode_flow.fast_phase = (BtlState().mode_flow.fast_phase + 1) % factor;
    if (BtlState().mode_flow.fast_phase != 0) battle::SetFrameFastForward(1);
  } else {
    BtlState().mode_flow.fast_phase = 0;
  }
  // 3. The hold notice.
  if (ModeHoldRuleOn() && BtlState().mode_flow.holding_player >= 0) {
    if (BtlDrawing* view = BtlProc_GetDrawing()) {
      view->DrawPauseNotice(BtlState().mode_flow.holding_player, BtlState().mode_flow.hold_count, kHoldToPauseFrames);
    }
  }
  // 4. The leave fade: black over everything, then the battle ends.
  if (BtlState().mode_flow.leave_fade != 0 && Btl_GetHoldKind() != 0) {
    ++BtlState().mode_flow.fade_count;
    if (BtlDrawing* view = BtlProc_GetDrawing()) view->DrawLeaveFade();
    if (BtlState().mode_flow.fade_count >= kLeaveFadeFrames) {
      BtlExitRequest_Set(kModeEndRequestLeaveFade);
      BtlState().mode_flow.fade_count = 0;
      BtlState().mode_flow.leave_fade = 0;
      // Training's clock starts again from the round's time setting.
      if (BtlSetting().IsTraining()) {
        SideTimer_SetSeconds(&BtlState().BtlPcInfo[ModeLocalPlayer()].timer, RoundTimer_GetSeconds(false) - 1);
      }
      BtlProc_PauseMenu().ClosePauseMenu();
      BtlState().mode_flow.pause_source = 0;
    }
  }
}

int32_t Btl_CheckModeFlags() { return BtlResult_Get().finish_state != 0 ? 1 : 0; }

void BtlMode_ExecuteMenuResult(int32_t code) {
  // The scene changes and the battle's words are the battle's own; lessons,
  // the recorder and replay rounds belong to the mode host, which hears
  // every decision.
  BtlSceneHost& scenes = BtlProc_SceneHost();
  const bool playback = ModeReplayPlayback();
  switch (code) {
    case kMenuResultCharaSelect:
      // The rounds fought so far are folded into the match before the
      // players choose again; skill training hands the battle the select's
      // picks back first.
      for (int32_t i = 0; i < kModeSideCount; ++i) {
        if (BtlSetting().GetGameMode() == kModeSkillTraining) BtlProc_Select().ApplyCharaSelectPick(i);
        BtlState().BtlPcInfo[i].ClearRound();
        // The select shows the players' plates afresh.
        if (BtlDrawing* view = BtlProc_GetDrawing()) view->FreePlateTextures(i);
      }
      scenes.ChangeScene(kModeSceneCharaSelect, 1);
      if (playback) BtlSetup_MakeStartParam();
      break;
    case kMenuResultTitle:
      // Out of a playback the title goes back to the replay, which keeps its
      // place (the mode host resets the replay player otherwise).
      scenes.ChangeScene(kModeSceneTitle, playback ? kModeEntryFromReplay : 1);
      if (!playback) BtlSetup_MakeStartParam();
      break;
    case kMenuResultSingleMenu:
      scenes.ChangeScene(kModeSceneTitle, kModeEntrySingleMenu);
      break;
    case kMenuResultScene42:
      // A story episode's battle is no route of the light select: it is
      // prepared afresh, the same pair on the same stage (the select there
      // would start whatever single-play game it last ran).
      scenes.ChangeScene(BtlSetting().IsSinglePlay(kSinglePlayCsStory) ? kModeSceneBattlePrep : kModeSceneRouteEnd, 1);
      BtlState().BtlPcInfo[ModeLocalPlayer()].ClearMatchRecord();
      break;
    case kMenuResultReenter:
      scenes.ChangeScene(scenes.CurrentScene(), 1);
      break;
    case kMenuResultRecorderReset:
      BtlExitRequest_Set(kModeEndRequestRecorderReset);
      break;
    default:
      break;
  }
  BtlProc_PauseMenu().CarryOutMenuResult(BattleView(BtlState()), code);
  // Leaving single play's normal battle gives the players' credit back.
  if (BtlSetting().IsNormalBattle() && code >= kMenuResultScene42) scenes.SetCreditFlag(0);
  BtlScene().pause_state_request = 0;
  BtlScene().pause_counter = 1;
  BtlState().mode_flow.pause_source = 0;
  BtlProc_PauseMenu().ClosePauseMenu();
}

// ---- battle speed ----

void Btl_StepBattleSpeed(int32_t kind) {
  if (Btl_GetHoldKind() != 0 || kind == 0) {
    BtlState().mode_flow.speed_accumulator = 0;
    BtlState().mode_flow.skip_request = 0;
    BtlState().mode_flow.fast_factor = 0;
    return;
  }
  if (kind >= 1 && kind <= 5) {
    BtlState().mode_flow.speed_accumulator += kind;
    if (BtlState().mode_flow.speed_accumulator >= kModeSpeedThreshold) {
      BtlState().mode_flow.speed_accumulator -= kModeSpeedThreshold;
      BtlState().mode_flow.skip_request = 1;
    }
    return;
  }
  static constexpr int32_t kFactors[4] = {2, 3, 4, 9};
  if (kind >= 6 && kind <= 9) {
    BtlState().mode_flow.fast_factor = kFactors[kind - 6];
    return;
  }
  if (kind == -1) {
    BtlState().mode_flow.second_request = 2;
    return;
  }
  BtlState().mode_flow.speed_accumulator = 0;
  BtlState().mode_flow.skip_request = 0;
  BtlState().mode_flow.fast_factor = 0;
}

void Btl_SetTrainingSpeed(int32_t kind) { BtlState().mode_flow.training_speed = kind; }
// The skip is taken by the mode step, which runs only while a round does:
// outside a round nothing is skipped.
int32_t BtlMode_IsFrameSkipped() { return BtlState().BtlRoundFlow.round_state != 0 ? BtlState().mode_flow.skip_this_frame : 0; }
int32_t BtlMode_GetFastForwardFactor() { return BtlState().mode_flow.fast_factor; }
int32_t BtlMode_GetSecondSpeedRequest() { return BtlState().mode_flow.second_request; }

// ---- leaving ----

// The battle's end request is its exit word: the end of the frame acts on it.
int32_t Btl_GetEndRequest() { return BtlState().BtlExitRequest; }
void Btl_SetEndRequest(int32_t v) { BtlExitRequest_Set(v); }
int32_t Btl_IsLeaveFading() { return BtlState().mode_flow.leave_fade; }
int32_t Btl_GetLeaveFadeCount() { return BtlState().mode_flow.fade_count; }

BtlPauseNotice Btl_GetPauseNotice() {
  BtlPauseNotice n;
  if (ModeHoldRuleOn()) {
    n.player = BtlState().mode_flow.holding_player;
    n.count = BtlState().mode_flow.hold_count;
  }
  return n;
}

// ---- credit flag and mode changes ----

void Btl_SetCreditFlagFromArg(const void* arg) { BtlProc_SceneHost().SetCreditFlag(arg == nullptr ? 1 : 0); }
void Btl_SetCreditFlagOn() { BtlProc_SceneHost().SetCreditFlag(1); }

void GameMode_UpdateCreditFlag() {
  const int32_t mode = BtlSetting().GetGameMode();
  const int32_t kind = BtlSetting().GetSinglePlayKind();
  int32_t flag = 0;
  if (mode == 4 || mode == 5) flag = 1;
  if (mode == 0 && kind >= kSinglePlayScoreAttack && kind <= kSinglePlayCsStory) flag = 1;
  // Single play under the network menu: its matchmaking and room states
  // keep the credit, and so does a menu of its own open outside the two
  // leaving states.
  const BtlNetMenuView net = BtlProc_SceneHost().NetMenu();
  if (mode == 0 && net.exists) {
    if (net.state == kNetMenuStateMatching && net.room_flag) flag = 1;
    if (net.state == kNetMenuStateRoom || net.state == kNetMenuStateLobby) flag = 1;
    if (net.state != kNetMenuStateLeaving && net.state != kNetMenuStateLeft && net.menu_open) flag = 1;
  }
  BtlProc_SceneHost().SetCreditFlag(flag);
}

void GameMode_StartVersusChallenge() {
  BtlSetting().SetGameMode(1);
  BtlState().mode_flow.replay_flag = kModeReplayFlagChallenge;
  BtlSceneHost& scenes = BtlProc_SceneHost();
  if (scenes.CurrentScene() == kModeSceneCharaSelect) return;
  scenes.ChangeScene(kModeSceneCharaSelect, 1);
  BtlState().BtlPcInfo[ModeLocalPlayer()].ClearMatchRecord();
  // Out of the arcade-style training the player meets the challenger with
  // the character they trained with.
  if (BtlSetting().GetSinglePlayKind() == kSinglePlayTrainingAC) BtlProc_Select().EnterLastCharacter(ModeLocalPlayer());
}

int32_t Btl_GetReplayFlagWord() { return BtlState().mode_flow.replay_flag; }
void Btl_SetSpectatedMatchLive(int32_t live) { BtlState().mode_flow.spectated_live = live; }

void BtlMode_ResetAll() {
  // The hold option and the training speed are settings, not battle words;
  // the replay flag word belongs to the replay player and tells the next
  // battle how it was entered (a challenger's versus keeps it across the
  // reset of the battle it interrupted).
  const int32_t hold_option = BtlState().mode_flow.hold_option;
  const int32_t training_speed = BtlState().mode_flow.training_speed;
  const int32_t replay_flag = BtlState().mode_flow.replay_flag;
  const int32_t spectated_live = BtlState().mode_flow.spectated_live;
  BtlState().mode_flow = ModeModeFlow{};
  BtlState().mode_flow.spectated_live = spectated_live;
  BtlState().mode_flow.hold_option = hold_option;
  BtlState().mode_flow.training_speed = training_speed;
  BtlState().mode_flow.replay_flag = replay_flag;
  Btl_ResetPauseState();
  BtlState().mode_flow.battle_held = Btl_GetHoldKind() != 0 ? 1 : 0;
}

}  // namespace battle
