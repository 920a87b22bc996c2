// Public header of src/battle (namespace battle).
// Battle mode flow and pause: what runs before each battle frame's
// simulation to let a player pause, keep the battle held while paused, pace
// the battle speed setting, and end the battle through a black fade.
//
// The pause words: the pause state (nonzero while paused: hold value 100),
// the request the state adopts, the pause counter (0 whenever the state
// changes, 1 once the menu's decision has been carried out), the tutorial
// hold, the pausing player and the pause source (1: a hotkey or the training
// menu asked, and the next frame opens the menu for the pausing player).
// The six travel in the battle state image (24 bytes).
//
// The pause menu, the training menu and the tutorial's menu belong to the
// modes above the battle: the battle opens, steps and closes them through
// its mode host (battle_proc.h). Without a pause menu (none built for the
// mode, or the headless runner), the pausing player's pause button closes
// the pause again and every pause word goes back to rest, so a battle that
// was paused goes on exactly as one that was not.
//
// Drawing goes through the battle's presenter: the hold-to-pause notice and
// the leave fade's black screen. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

// ---- pause words ----

// Adopts the pause request: when it differs from the pause state, the state
// takes it and the pause counter becomes 0. Returns whether the battle is
// held (hold value nonzero), also kept as the battle-held flag.
int32_t Btl_UpdatePauseState();
int32_t Btl_IsBattleHeldFlag();
// Pauses for a player (request 1, adopted; pause source 1 so the next frame
// opens the menu for them). Nothing while paused or under a network hold.
// Returns the held flag.
int32_t Btl_RequestPause(int32_t player);
// The request on (adopted at once) or off (counter 1); pause source 1.
void Btl_SetPauseRequest(int32_t on);
// Request 0 adopted, pause source 0, tutorial hold 0.
void Btl_ClearPause();
// Every pause word 0.
void Btl_ResetPauseState();
void Btl_SetTutorialHold(int32_t v);
void Btl_SetPausingPlayer(int32_t player);
int32_t Btl_GetPausingPlayer();
void Btl_SetPauseSource(int32_t v);
int32_t Btl_GetPauseSource();
// The local player may pause whatever the mode's rule says.
void Btl_SetLocalPauseAllowed(int32_t v);
void Btl_SetTrainingKeyOverride(int32_t v);

// The pause words' part of the battle state image: pause state, request,
// counter, tutorial hold, pausing player, pause source (big-endian words).
inline constexpr int32_t kPauseStateImageSize = 24;
int32_t PauseState_SaveState(uint8_t* out);
int32_t PauseState_LoadState(const uint8_t* in);

// ---- hold to pause ----

// The option: in the versus modes (not online, not in replay playback) a
// pause needs the button held for 20 frames.
inline constexpr int32_t kHoldToPauseFrames = 20;
void Btl_SetHoldToPauseOption(int32_t on);
// Holding player -1, count 0, released count, forced flag and key override 0.
void Btl_ResetHoldToPause();
// Holding player -1, count 0.
void Btl_CancelHoldToPause();
// A pause forced for a player (-1 none): their button counts as pressed and
// a hold needs no 20 frames.
void Btl_SetForcedPause(int32_t player);

// ---- pause detection ----

// Whether the player's pause button is held (hold mode) or pushed this
// frame, or a forced pause names the player.
int32_t Btl_IsPauseButton(int32_t player, int32_t hold_mode);
// One player's pause by the mode's rules (who may pause, and when).
// *any_button is set when one of the first four buttons was pushed.
int32_t Btl_IsPausePressed(int32_t player, int32_t hold_mode, int32_t* any_button);
// The pause detection of both players (with hold-to-pause): 1 when a pause
// is reported, the player in *player.
int32_t Btl_CheckPauseRequest(int32_t* player, int32_t* any_button);

// ---- training keys ----

// The pad button the player's configuration gives the training reset (its
// restart button; -1 none).
int32_t Btl_GetTrainingResetButton(int32_t player);
// The training reset key of the local player, read with up or down held
// (2 or 8): 1 for the pause button, 2 for the reset button the player's
// configuration assigns; 0 without either, during a replay seek's second
// state or while a special battle state holds (Btl_CheckModeFlags).
int32_t Btl_CheckTrainingResetKey();
// The training menu key of the local player: 0 during a replay seek's
// second state, while the local player may not pause, or without the key
// (the reset button pushed, or the training's quick-restart pad command;
// the key override stands for either); else 2 with the direction neutral,
// 1 with a direction held.
int32_t Btl_CheckTrainingMenuKey();

// ---- mode steps ----

// Tutorial modes (4 and 5) before the state slots; the others do nothing.
void BtlMode_PreStep();
// First step of the frame: pause detection, opening the pause, the speed
// setting of training, the leave fade's start.
void BtlMode_Step();
// Second step: the menu's decision, the speed control, the hold notice and
// the leave fade.
void BtlMode_PostStep();
// Carries out the pause menu's decision code and closes the menu.
void BtlMode_ExecuteMenuResult(int32_t code);
// 1 training from single play, 3 leaving a replay (replay flag word -2), 2
// the tutorial modes, in training whether no pause menu exists; else 0.
int32_t BtlMode_GetResultKind();
int32_t BtlMode_IsTutorial();
// Whether a special battle state holds: the round finish sequence is under
// way (its finish state is not 0). No scores are earned and the pause menu
// is told (its flag 0x80) while it holds.
int32_t Btl_CheckModeFlags();
// The replay player's flag word (-2: the replay is being left).
void Btl_SetReplayFlagWord(int32_t v);

// ---- battle speed ----

// Kinds 1 to 5 slow the battle to 1 - kind / 10 by skipping simulation
// frames; 6 to 9 fast-forward by 2, 3, 4 and 9; -1 asks for the second
// request word (2); 0, any other kind or a held battle stop the control.
void Btl_StepBattleSpeed(int32_t kind);
// The training menu's speed setting (0 normal).
void Btl_SetTrainingSpeed(int32_t kind);
// Whether this frame's simulation is skipped by the speed control (the
// battle step then runs as if held). Taken by BtlMode_Step for its frame.
int32_t BtlMode_IsFrameSkipped();
// The fast-forward factor asked for (0 none) and the second request word.
int32_t BtlMode_GetFastForwardFactor();
int32_t BtlMode_GetSecondSpeedRequest();

// ---- leaving ----

// Frames of the leave fade before the battle ends (2.5 seconds).
inline constexpr int32_t kLeaveFadeFrames = 150;
// The battle's end request, which is its exit word (battle_exit.h): 0
// none; 254 the leave fade ended it (a versus challenge takes over); 200
// the training recorder was reset (the round is played again). The end of
// the updating frame acts on it.
int32_t Btl_GetEndRequest();
void Btl_SetEndRequest(int32_t v);
// The end request of a recorder reset (the training menu's, and a replay's
// "previous round" without a round before).
inline constexpr int32_t kBtlEndRequestRecorderReset = 200;
int32_t Btl_IsLeaveFading();
int32_t Btl_GetLeaveFadeCount();

// ---- the hold notice ----

// What the hold-to-pause notice shows this frame: the holding player and the
// count (player -1: nothing).
struct BtlPauseNotice {
  int32_t player = -1;
  int32_t count = 0;
  int32_t total = kHoldToPauseFrames;
};
BtlPauseNotice Btl_GetPauseNotice();

// ---- credit flag and mode changes ----

// The credit service's flag word (battle_proc.h, BtlSceneHost::SetCreditFlag):
// 1 when `arg` is null, else 0; and 1.
void Btl_SetCreditFlagFromArg(const void* arg);
void Btl_SetCreditFlagOn();
// The flag by the running mode: 1 in the tutorial modes and in single play
// of the score attack, time attack, survival and story kinds, and in single
// play while the network menu (BtlSceneHost::NetMenu) is matching for a
// room, in its room or lobby state, or has a menu open outside its leaving
// states; else 0.
void GameMode_UpdateCreditFlag();
// A challenger: versus mode 1 with the replay flag word 2, and unless the
// character select runs already it is entered (entry code 1) with the
// local player's route cleared.
void GameMode_StartVersusChallenge();
int32_t Btl_GetReplayFlagWord();
// Whether a spectator sees the online match as it is played (1, the
// default) or behind it, at half speed with a pause menu of its own (0).
void Btl_SetSpectatedMatchLive(int32_t live);

// Decision codes of the pause menu that the battle carries out itself (the
// others belong to the modes: lessons, the recorder, replay rounds).
inline constexpr int32_t kMenuResultCharaSelect = 3;
inline constexpr int32_t kMenuResultTitle = 4;
inline constexpr int32_t kMenuResultSingleMenu = 5;
inline constexpr int32_t kMenuResultScene42 = 6;
inline constexpr int32_t kMenuResultReenter = 16;
inline constexpr int32_t kMenuResultRecorderReset = 17;

// Every word of the mode flow back to its first value (tests, a new battle).
void BtlMode_ResetAll();

struct ModeModeFlow {
  int32_t battle_held = 0;
  int32_t pausing_player = 0;
  int32_t pause_source = 0;
  int32_t pause_pressed = 0;
  int32_t local_pause_allowed = 0;
  int32_t training_key_override = 0;
  uint32_t menu_request = 0;
  // Hold to pause.
  int32_t hold_option = 0;
  int32_t holding_player = -1;
  int32_t hold_count = 0;
  int32_t released_count = 0;
  int32_t forced_player = -1;
  // Speed control.
  int32_t training_speed = 0;
  int32_t speed_accumulator = 0;
  int32_t skip_request = 0;    // 1: the next frame's simulation is skipped
  int32_t skip_this_frame = 0;
  int32_t fast_factor = 0;
  int32_t fast_phase = 0;
  int32_t second_request = 0;
  // Leaving.
  int32_t leave_fade = 0;
  int32_t fade_count = 0;
  int32_t result_kind = 0;
  int32_t replay_flag = 0;
  // Whether the spectated match is seen as it is played (a setting of the
  // session, not a battle word).
  int32_t spectated_live = 1;
};

}  // namespace battle
