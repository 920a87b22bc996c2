// Public header of src/battle (namespace battle).
// The battle process: what scene 1 runs once per game frame. It creates the
// battle on the scene's first frame, then advances it by steps, each driven
// by three flags: update (advance the simulation by one frame), draw (queue
// the frame's drawing) and check session (test whether the online session
// broke). Offline a frame is one step with update and draw. Online, the
// rollback session's advance-frame callback runs update-only steps and the
// scene adds one draw-only and one session-check step per frame.
//
// BtlProc_StepFrame fixes the order of everything a battle frame does (mode
// flow, stop tests, hit passes, counters, slow motion, round flow, character
// update, the per-character hit interrupts and box passes, drawing, network
// upkeep); the operations themselves belong to their own files. Replays,
// rollback and training slots replay the same steps and must get the same
// results, so that order is part of the behaviour.
//
// The battle library never draws or plays sound: what a step asks of the
// layers above goes through the hosts the shell hands in (battle_hosts.h:
// the battle view's presenter, the modes, the select, the scene framework,
// the online flows); with the headless set, as in tests and the headless
// runner, nothing is drawn and the simulation is the same. Create and step
// work without a window.
//
// Callers: the scene dispatcher through the scene-1 object the shell
// registers (battle_view/battle_scene.h: BattleScene_Update each frame,
// Btl_Reset when leaving it, the pause request), the rollback session (BtlProc_Run(1, 0, 0)), and the
// single-battle start, playback start and ending scenes (BtlProc_Create and
// BtlProc_StepFrame directly). Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_hosts.h"
#include "battle/records/frame_input.h"
#include "core/mode_words.h"
#include "core/perf_timer.h"

namespace battle {

class CBtlInputDisp;
struct BtlTrainingReadouts;
struct CBtlTmDamageInfo;
struct TmFramePanel;

struct BtlStepFlags {
  uint8_t update = 0;
  uint8_t draw = 0;
  uint8_t check_session = 0;
};

// ---- hosts ----

// The hosts of the battle being run (battle_hosts.h). A battle record gets
// its set when it is made; the process's own record is made headless before
// the shell exists, and the shell hands it the providers' set at start-up,
// whole: no provider of a running battle is swapped on its own.
void BtlProc_SetHosts(const BtlHosts& hosts);
const BtlHosts& BtlProc_Hosts();
BtlTrainingHost& BtlProc_Training();
BtlTutorialHost& BtlProc_Tutorial();
BtlPauseMenuHost& BtlProc_PauseMenu();
BtlSelectHost& BtlProc_Select();
BtlSceneHost& BtlProc_SceneHost();
BtlOnlineHost& BtlProc_OnlineHost();
// The presenter, or null while the battle runs headless (nothing is drawn:
// callers skip the work of building what would be drawn).
BtlPresenter* BtlProc_GetPresenter();
// Its parts, each null where it is: a caller that only sounds, only draws
// or only asks the head-up display takes that part alone.
BtlDrawing* BtlProc_GetDrawing();
BtlSounds* BtlProc_GetSounds();
BtlHud* BtlProc_GetHud();

// The process words that are not battle state words of their own.
struct BtlProcState {
  // While set, BtlProc_Run repeats steps within one game frame (battle
  // start and replay code set it); saved in the battle state image.
  uint8_t fast_forward = 0;
  // Set at the end of BtlProc_Create; the online path draws only once set.
  uint8_t created = 0;
  // Set by a training battle's creation.
  uint8_t training_started = 0;
  // Characters are drawn grey (a cut-in blackout), recomputed each update.
  uint8_t grayscale = 0;
  // The demo battle ran out of time (more than a minute of free or live
  // steps), or a player put in a coin or pushed start (quit); the demo code
  // ends it (battle/demo_battle_flow.h), once.
  uint8_t demo_end = 0;
  uint8_t demo_quit = 0;
  uint8_t demo_leaving = 0;
  // The room seat value of a room match (below 0: a spectator).
  int32_t room_seat = 0;
  // Online wait: frames the peer's input has been missing (at most 1800),
  // whether it arrived once, and the reason the battle is being left (0 none,
  // 11 matchmaking peer lost, 16 room peer lost).
  uint32_t peer_wait = 0;
  uint8_t input_seen = 0;
  int32_t leave_reason = 0;
  // Online pacing: a burst of repeated steps, then a black hold until 0.5 s
  // from the burst's start have passed.
  uint8_t burst = 0;
  uint8_t black_hold = 0;
  core::CPerfTimer burst_watch;
  core::CPerfTimer hold_watch;
  float hold_remaining = 0.0f;
};

// The replay player's seek as the battle scene reads it (the replay player
// writes these words while it plays a replay back).
struct BtlReplaySeekWords {
  // 0: a recorded battle played from its start.
  int32_t playback_kind = 0;
  // A fast seek runs, and whether it is paused.
  uint8_t seek_fast = 0;
  uint8_t seek_pause = 0;
  // Seeks asked for and not started yet.
  int32_t pending_seeks = 0;
  // The replay's frame index.
  int32_t frame = 0;
  // The replay player asked for the playing round to start again
  // (battle/replay_seek.h).
  uint8_t restart_pending = 0;
};

// Peer-wait limits (frames) and the leave reasons they set.
inline constexpr uint32_t kPeerWaitCap = 1800;
inline constexpr uint32_t kPeerWaitMatchmaking = 360;
inline constexpr uint32_t kPeerWaitRoomFirst = 600;
inline constexpr uint32_t kPeerWaitRoomSeen = 960;
inline constexpr int32_t kLeaveMatchmakingPeerLost = 11;
inline constexpr int32_t kLeaveRoomPeerLost = 16;
// The sync result that says the peer's input for this frame is missing.
inline constexpr int32_t kSyncPeerMissing = 0x7fffffff;
// Free or live steps after which a demo battle ends (one minute).
inline constexpr uint32_t kDemoBattleSteps = 3600;

// ---- entry points ----

// Scene 1's procedure, with the players' input of the frame handed in (the
// pads, a scripted run's file, a test): every run of the frame (its repeated
// steps, the rollback session's) reads it. 1 while the battle scene
// continues, 0 when the online input step reported -1 (the frame loop then
// ends).
int32_t BattleScene_Update(const BtlFrameInput& input);
// During a fast seek through a versus replay (game mode 1 or 2, playback),
// sets the skip-draw latch on every frame whose replay frame index is not a
// multiple of 4: the seek shows one frame in four.
void BtlProc_UpdateReplaySkipDraw();
// One process run: creation when the scene was just entered and update is
// set, then one step, repeated while fast-forwarding. Returns 0.
int32_t BtlProc_Run(int32_t update, int32_t draw, int32_t check_session);
// After an online run that repeated steps (a burst): the rest of half a
// second from the burst's start is held black (a black hold of at least a
// frame) or slept away, so that the peer catches up.
void NetBattle_PaceFrame();
// The detection passes of a step, over the objects in SpPrio order: each
// object's "HitInterrupt" with trigger 1, its attack catch (not during its
// hit stop) and the clash test; then every object's strike pass; then the
// catch pass of every object that received no hit this step.
void Btl_RunHitPasses();
// One step in the fixed order. Returns 1.
int32_t BtlProc_StepFrame(BtlStepFlags& flags);

// The training's input display as the battle keeps it: emptied as a
// training battle starts (a replayed round keeps its rows), then stepped
// every simulated frame by the menu's switch while the training shows its
// displays (what the training mode's draw shows).
const CBtlInputDisp& Btl_TrainingInputDisplay();
// The training's read-outs as the battle keeps them (battle/training_words.h):
// made afresh as a battle is loaded (a training restart keeps them), the
// frame-data panels at rest as a training battle starts (a replayed round
// keeps them), then stepped every simulated frame the battle is neither
// paused nor held, while the training shows its displays.
const BtlTrainingReadouts& Btl_TrainingReadouts();
// The training menu's reset of the damage panel: its figures go at the
// first frame after no combo runs.
void Btl_RequestTrainingDamageReset();
// One measured frame of a side's frame-data panel, and of the damage panel
// (the combo of the player's side).
void Btl_StepFramePanel(TmFramePanel& panel, const BattleView& view);
void Btl_StepDamageReadout(CBtlTmDamageInfo& damage, const BattleView& view);
// Creates the battle: clears the scene entry code and the stop list, starts
// the battle's counters and collections again, runs the training mode's part
// of the set-up in a training battle, sets up the round. Returns 1.
int32_t BtlProc_Create();
// The battle's start-up frames, run by the creation after the round set-up:
// six simulation frames of the characters alone (frame data, hit
// interrupts, the character update, the standard calls), with no round
// flow, no hit passes, no counters and nothing drawn. The start-up word of
// the battle's input state is 1 while they run (the training recorder stays
// out of play).
inline constexpr int32_t kBtlStartFrames = 6;
void Btl_StepStartFrames();
// The network overlay and demo-battle upkeep at the start of a run. Returns 1.
int32_t BtlProc_UpdateDemo(BtlStepFlags& flags);
// Mode flow before the step and the tutorial and training state slots
// (battle_slots.h). Returns 1.
int32_t BtlProc_RunStateSlots();
// Ends the battle process (mode 1: also stops the BGM).
void BtlProc_Release(int32_t mode);
void BtlProc_StopSounds(int32_t mode);
void BtlProc_ResetStopList(int32_t mode);
// The battle's reset between battles (release: free the battle's resources;
// talk: also the talk system). Run by the dispatcher when scene 1 is left.
void Btl_Reset(int32_t release, int32_t talk);

// Fast-forward flag set and the battle not held.
bool BtlProc_IsFastForwarding();
// A rollback session steps the battle (net_battle.h): the frame hands its
// input to the session, which steps the battle as its peers' inputs allow,
// instead of stepping it once itself.
bool BtlProc_SessionSteps();

// Applies one result of the online input step to the peer-wait counter and
// its time-outs (the table of limits by network kind and room seat). True
// when a time-out fired: the leave reason is set and this pass runs no step.
bool BtlProc_CountPeerWait(int32_t sync_result);

// ---- frame counters (32-bit unsigned, wrapping) ----

// Steps that were not held, steps with round-call state 0, and steps with no
// finish, no slow-motion tick and round-call state 0; and whether the last
// step was counted as free.
uint32_t BtlProc_UnheldSteps();
uint32_t BtlProc_FreeSteps();
uint32_t BtlProc_LiveSteps();
bool BtlProc_CountedThisStep();

// ---- log and trace ----

// Adds "[yy.mm.dd hh:mm:ss]" (UTC) and the message to the battle log (the
// last 64 lines are kept). A normal run prints only its errors: an error
// also goes to stderr, every line does once BtlProc_SetLogEcho is on (the
// shell's --verbose).
enum class BtlLogKind { kNote, kError };
void WriteLogWithTime(const char* message, BtlLogKind kind = BtlLogKind::kNote);
void BtlProc_SetLogEcho(bool on);
const std::vector<std::string>& BtlProc_LogLines();
void BtlProc_ClearLog();
// While a trace is set, each operation of a step appends its name to it in
// the order it ran (tests and the battle runner's diagnostics).
void BtlProc_SetTrace(std::vector<std::string>* trace);

// ---- state image ----

// The process part of the battle state image: the fast-forward flag (1 byte),
// then the counted-this-step flag and the unheld, free and live step counters
// (big-endian words): 17 bytes.
inline constexpr int32_t kBtlProcStateSize = 17;
int32_t BtlProc_SaveState(uint8_t* block);
int32_t BtlProc_LoadState(const uint8_t* block);

}  // namespace battle
