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
// presentation goes through a BtlPresenter the shell hands in (the battle
// view's); with none, as in tests and the headless runner, nothing is drawn
// and the simulation is the same. Create and step work without a window.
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

#include "core/mode_words.h"
#include "core/perf_timer.h"

namespace battle {

struct BtlSoundRequest;
struct CHARA_DATA;
struct PLAYER_DATA;

struct BtlStepFlags {
  uint8_t update = 0;
  uint8_t draw = 0;
  uint8_t check_session = 0;
};

// What a battle step asks of the presentation. Every call has a do-nothing
// default; the battle view overrides what it draws.
class BtlPresenter {
 public:
  virtual ~BtlPresenter() = default;
  // Drops what the frame has queued so far (the draw lists, the frame's
  // scratch list and effect tags) and refreshes the texture cache, so that a
  // repeated step starts from empty lists.
  virtual void DiscardFrameDrawing() {}
  // A 1280 x 720 quad of the flash colour (low 24 bits) at that alpha.
  virtual void DrawScreenFlash(int32_t /*alpha*/, uint32_t /*color*/) {}
  virtual void DrawRoundInfo() {}
  // A sound effect of the "normal_se" list (the round finish's KO, double
  // KO and time-up calls), with the first word of its play parameters.
  virtual void PlayNormalSe(int32_t /*number*/, int32_t /*first_param*/) {}
  // A sound a battle object asks for (battle/sound_request_key.h): queued
  // with its rollback key, started with the frame's other requests.
  virtual void PlaySe(const BtlSoundRequest& /*request*/) {}
  // A script's SE_Stop: `list` as in BtlSoundRequest, or kBtlSoundAllLists.
  // With `category` below -1 element `number` (every element when it is
  // negative); otherwise the first playing element of that category unless
  // its priority is above 0. Fading out over `fade_frames` when above 0.
  virtual void StopSe(int32_t /*list*/, int32_t /*number*/, int32_t /*category*/, int32_t /*fade_frames*/) {}
  // A sound element's user value and its sound buffer's size in bytes: 0
  // without the list, the element or the buffer. Scripts may branch on
  // them, so they come from the lists' data, the same on every machine.
  virtual int32_t SeUserValue(int32_t /*list*/, int32_t /*number*/) { return 0; }
  virtual int32_t SeBufferSize(int32_t /*list*/, int32_t /*number*/) { return 0; }
  // A script's percentage fade of the music, the effects or the voices
  // (BtlSoundFade) towards `percent` over `frames`.
  virtual void StartSoundFade(int32_t /*kind*/, int32_t /*percent*/, int32_t /*frames*/) {}
  // One battle object of the update list (update: the step also advanced it).
  virtual void DrawObject(CHARA_DATA* /*object*/, bool /*update*/, bool /*draw*/) {}
  // The hit displays and the cockpit over the battle; `full` false leaves
  // out what the skip-draw latch suppresses.
  virtual void DrawPanels(bool /*update*/, bool /*full*/) {}
  // The mode panels before them: the replay player's HUD (its per-frame
  // update, which reads the player's pad, and its drawing) and the training
  // recorder's panel.
  virtual void UpdateReplayHud() {}
  virtual void DrawReplayHud() {}
  virtual void DrawTrainingRecorderInfo() {}
  // The training displays (damage panel, input display, frame-data panels)
  // and the training's guide line over the battle.
  virtual void DrawTrainingDisplays() {}
  // The demonstration logo over an attract-demo battle.
  virtual void DrawDemoLogo() {}
  // The pause menu's window over a paused battle (its title line and
  // items), while a menu is open.
  virtual void DrawResultChoiceWindow() {}
  // The head-up display takes the battle's numbers and advances one frame:
  // every stepped frame, drawn or not.
  virtual void UpdateCockpit() {}
  // What the scripts and the round's finish ask of the head-up display,
  // whose state travels in the battle state image (block 18). The script's
  // view request: 0 hides it, 1 shows it, 2 hides all but the characters'
  // talk balloons, any other mode only asks; the answer is the view the
  // display then has (0 hidden, 1 shown, 2 balloons only), 0 without one.
  virtual int32_t SetCockpitView(int32_t /*mode*/) { return 0; }
  // Whether the display draws over the fighters' supers (on) or at its
  // usual layer.
  virtual void SetCockpitOnTop(bool /*on*/) {}
  // The round's finish: the display slides away.
  virtual void HideCockpit() {}
  // A script's music change: music `number` from its beginning.
  virtual void PlayBgm(int32_t /*number*/) {}
  // The stage of a battle about to be set up again on another stage (a
  // training restart with the menu's stage): its model loaded and made the
  // current stage.
  virtual void LoadStage(int32_t /*index*/) {}
  // The stage's matrices for this frame, computed once the camera moved.
  virtual void SetupStageMatrices() {}
  // The stage, its cut-ins and background.
  virtual void DrawStage(bool /*grayscale*/) {}
  // The black screen of the online pacing.
  virtual void DrawBlackScreen() {}
  // Stops the battle's sounds: the BGM too when `bgm` is set; sound effects
  // are enabled again afterwards.
  virtual void StopSounds(bool /*bgm*/) {}
  // Frees the stage, cut-in, cockpit and announcer resources of a battle.
  virtual void ReleaseBattleResources() {}
  // Stops every sound effect (a state slot's load).
  virtual void StopSoundEffects() {}
  // Rollback and the sound layer's request history, which keeps a
  // re-simulated frame from starting a sound twice. While a session runs
  // (on), each step names the live frame and the frame it simulates.
  virtual void SetSoundRollbackFrames(bool /*on*/, int32_t /*live_frame*/, int32_t /*simulated_frame*/) {}
  // A rollback loaded the state of `frame`: voices reset, the sounds
  // requested after it are expected again from the re-simulation.
  virtual void RollbackSoundsLoaded(int32_t /*frame*/) {}
  // The rollback reached the present: expected sounds that the
  // re-simulation did not ask for again stop.
  virtual void RollbackSoundsFinished() {}
  // Once per displayed frame of a session: requests older than 30 frames
  // are forgotten.
  virtual void DropOldSoundRequests() {}
  // The overlay of an online frame whose inputs are missing: started on the
  // first such frame, drawn on each.
  virtual void StartNetWaitOverlay() {}
  virtual void DrawNetWaitOverlay() {}
  // The hold-to-pause notice of the holding player: the count of total
  // frames held (battle/battle_mode.h).
  virtual void DrawPauseNotice(int32_t /*player*/, int32_t /*count*/, int32_t /*total*/) {}
  // A frame of the leave fade: black over the whole screen.
  virtual void DrawLeaveFade() {}
  // The player's plate textures are freed (the pause menu's way back to
  // the character select, which loads them again).
  virtual void FreePlateTextures(int32_t /*player*/) {}
};
// What the process asks of the training and tutorial modes, which sit above
// the battle. Every call has a do-nothing default; the shell hands in the
// modes' host once they exist.
class BtlModeHost {
 public:
  virtual ~BtlModeHost() = default;
  // The training menu's round settings for the local side (positions, gauges,
  // the dummy's state); the mode's pending-round word is kept.
  virtual void ApplyTrainingRoundSettings(int32_t /*side*/, int32_t /*arg*/) {}
  // A replayed training round begins (replay playback, a dummy replay).
  virtual void BeginTrainingRound() {}
  // Whether the training dummy plays back a recording.
  virtual bool DummyReplayActive() { return false; }
  // Outside replay playback: both sides' input-display entries, the dummy
  // recorder and the menu's command slots. Always: the training event
  // counters, the in-battle dialog's result words and the training wait flag.
  virtual void ResetTrainingForBattle(bool /*playback*/) {}
  virtual void SetTrainingControlledSide(int32_t /*side*/, int32_t /*controlled*/) {}
  // The side's CPU reader record reads the battle afresh on its next frame.
  virtual void RefreshCpuReader(int32_t /*side*/) {}
  // After the tutorial slot's load: the lesson's progress, its step markers
  // and its talk reader (windows back to 5-frame fades) as at the retry point.
  virtual void RestoreTutorialLesson() {}
  // The running lesson's step (each update step).
  virtual void UpdateTutorialLesson() {}
  // The battle's start set-up in the lesson modes (game modes 4 and 5):
  // the lesson's round restarts (its fighters placed by the lesson, its
  // counters from zero); and whether a playback (the example, the last
  // attempt) runs outside the assisted try, when the tutorial slot is made
  // ready for the pause menu's retry point. In the other modes a hint set
  // picks its random hint from the battle's generator.
  virtual void RestartTutorialRound() {}
  virtual bool TutorialPlaybackRunning() { return false; }
  virtual void PickTutorialHint() {}
  // The training dummy's reaction for one of its bodies this step: a
  // training command code (0 none); *refresh is set when the side's input
  // must be read again at once (a recording starts playing).
  virtual int32_t DecideDummyReaction(PLAYER_DATA* /*body*/, int32_t* /*refresh*/) { return 0; }
  // The dummy's pending reaction that DecideDummyReaction consumes: the
  // command step keeps it before the search and puts it back when the
  // dummy could not act on it, so the reaction is tried again next step.
  virtual int32_t DummyReactionWord() { return 0; }
  virtual void SetDummyReactionWord(int32_t /*word*/) {}
  // A lesson's pending command request for a body of the other side: the
  // lesson entry's command number, the request cleared as it is taken (0
  // none).
  virtual int32_t TakeTutorialCommand(PLAYER_DATA* /*body*/) { return 0; }
  // 2 while the lesson's sample override is set, 1 while a lesson's sample
  // play runs, else 0.
  virtual int32_t MissionSampleState() { return 0; }
  // The running mode's pause menu (battle/battle_mode.h): opened for a
  // player with the request's kind and flags (false: the mode has none);
  // whether one is open; its step while the battle is held; whether it
  // decided and its decision code (0 is continue: the battle goes on);
  // closing it; the decision's actions that belong to the modes (scene
  // changes, lessons, replay rounds).
  virtual bool OpenPauseMenu(int32_t /*player*/, int32_t /*kind*/, uint32_t /*flags*/) { return false; }
  virtual bool PauseMenuOpen() { return false; }
  virtual void UpdatePauseMenu() {}
  virtual bool PauseMenuDecided() { return PauseMenuDecision() != 0; }
  virtual int32_t PauseMenuDecision() { return 0; }
  virtual void ClosePauseMenu() {}
  virtual void CarryOutMenuResult(int32_t /*code*/) {}
  // The training menu's step while training is paused: it opens on the
  // menu request, and its result is carried out (the battle resumes,
  // restarts or leaves).
  virtual void UpdateTrainingMenu() {}
  // The training hotkeys of the frame (the dummy recorder's function
  // buttons): 1 when a recording ran full, and the battle then pauses for
  // the training menu.
  virtual int32_t ReadTrainingHotkeys() { return 0; }
  // The training's quick-restart pad command (one function button pushed
  // while the other is held).
  virtual bool PollTrainingPadCommand() { return false; }
  // The training displays read the frame (`active`: the battle stepped).
  virtual void UpdateTrainingDisplays(bool /*active*/) {}
  // The battle is reset for any scene but the talk and battle preparation
  // scenes: the lessons' loaded data and the lesson manager start afresh.
  virtual void ResetTutorials() {}
  // The training menu's start position for the coming battle (its restart
  // choice as last applied: 1 to 7 the placements, 10 the saved state's;
  // 0 none chosen).
  virtual int32_t TrainingDummySetting() { return 0; }
  // The training's start position 10 is to bring back a stored training
  // state (the forced action): true while the training's state slot holds
  // one.
  virtual bool TrainingForcedAction() { return false; }
  // The scene flow's mode word that started the battle (2: a lesson battle
  // entered through the character select; 0 none).
  virtual int32_t SceneFlowMode() { return 0; }
  // A lesson's end (game modes 4 and 5, battle/battle_finish.h): its end
  // talk is selected and, when the lesson has one, started; whether it still
  // plays. Then, once every lesson of the tutorial menu's filter is cleared
  // for the first time, the menu's all-cleared flag is set (true once), and
  // the filter's message is shown to the side's pad (false when there is
  // no dialog or no filter); whether it is still open.
  virtual void StartLessonEndTalk() {}
  virtual bool LessonTalkPlaying() { return false; }
  virtual bool TakeAllLessonsCleared() { return false; }
  virtual bool OpenAllClearedMessage(int32_t /*side*/) { return false; }
  virtual bool AllClearedMessageOpen() { return false; }
  // The character select sits above the battle; the shell's host reaches
  // it. Offline, battle player `player` takes the character and colour its
  // side picked in the select again (leaving skill training for the
  // select).
  virtual void ApplyCharaSelectPick(int32_t /*player*/) {}
  // Training while waiting for an online match: true while the wait is
  // taking the player to the match, when training takes no pause.
  virtual bool NetTrainingWaitForbidsPause() { return false; }
  // A challenger stops the arcade-style training: the side's character and
  // colour are entered in the select again, so that it opens on them.
  virtual void EnterLastCharacter(int32_t /*side*/) {}
  // Once a training battle's round is set up: the characters, colours,
  // stage and music it runs with are remembered for the select's next
  // entry.
  virtual void RememberTrainingPicks() {}
  // The training menu asked for the battle to be set up again (a restart):
  // its fighters then start afresh, not from where the battle left them.
  virtual bool TrainingRestarting() { return false; }
};
void BtlProc_SetModeHost(BtlModeHost* host);
BtlModeHost& BtlProc_ModeHost();

// What the process asks of the online flows at fixed points of a battle
// frame: the overlays over the battle, the room's notices and upkeep. The
// online flows use the battle, so the battle reaches them only through this.
// Every call has a do-nothing default (offline, tests); each acts only in
// its online mode. The shell hands in the online flows' host.
class BtlOnlineHost {
 public:
  virtual ~BtlOnlineHost() = default;
  // The network overlay rule: writes the network hold request
  // (g_BtlHoldWords.net_hold_request).
  virtual void UpdateOverlayFlag() {}
  // At creation: the in-room extra menu's draw priorities and page, the
  // online battle's random seed.
  virtual void PrepareBattle() {}
  // At the end of creation: the peer ping bookkeeping starts afresh (under
  // the network lock).
  virtual void ClearPingTable() {}
  // An online frame with a room seat of 0 or more: a ping to the peer and
  // the ping and frame-delay text.
  virtual void DrawPingStatus() {}
  // With the round information (draw): the notice of a large frame delay.
  virtual void DrawDelayNotice() {}
  // The network training wait's overlay and the matching window (draw).
  virtual void DrawWaitOverlays() {}
  // A room match's input display: its update and, when asked, its drawing.
  virtual void RoomInputDisplay(bool /*update*/, bool /*draw*/) {}
  // The session pop-up and in-room menu, the room's turn notice, the connect
  // dialog and a spectator's room battle notice (draw).
  virtual void RoomNotices() {}
  // The network upkeep after the frame's drawing: the training wait's
  // session wish, a finished room match, the searching animations, the
  // battle-state message, the player boards and the rollback timing
  // average (draw).
  virtual void NetworkUpkeep() {}
  // The peer's input stayed away past the mode's limit: the leave reason
  // (11 matchmaking, 16 room) is set and the network session is left.
  virtual void LeaveNetworkSession(int32_t /*reason*/) {}
};
void BtlProc_SetOnlineHost(BtlOnlineHost* host);

// The network menu as the credit flag reads it (battle_mode.h,
// GameMode_UpdateCreditFlag): whether it exists, its state, its room flag
// and whether a menu of its own is open.
struct BtlNetMenuView {
  bool exists = false;
  int32_t state = 0;
  bool room_flag = false;
  bool menu_open = false;
};
// The states the credit flag knows: matching (13, with the room flag: for a
// room), the room (14), the lobby (21), and the two leaving states (22, 23).
inline constexpr int32_t kNetMenuStateMatching = 13;
inline constexpr int32_t kNetMenuStateRoom = 14;
inline constexpr int32_t kNetMenuStateLobby = 21;
inline constexpr int32_t kNetMenuStateLeaving = 22;
inline constexpr int32_t kNetMenuStateLeft = 23;

// What the step asks of the scene framework above the battle: the scene the
// dispatcher runs now (a change asked for during a step ends the grey
// drawing) and the broken-session check (true: the session was left and the
// battle is released). The defaults answer the running scene and "not
// broken" (tests, the headless runner); the shell hands in the battle
// view's host, which asks the dispatcher.
class BtlSceneHost {
 public:
  virtual ~BtlSceneHost() = default;
  virtual int32_t CurrentScene() { return core::Scene_GetRunningScene(); }
  virtual bool BrokenSessionCheck() { return false; }
  // A scene change the battle asks for (the pause menu's decisions): the
  // dispatcher enters `scene` with `entry_code` on its next frame. Without a
  // dispatcher (tests, the headless runner) nothing changes scene.
  virtual void ChangeScene(int32_t /*scene*/, int32_t /*entry_code*/) {}
  // The credit service's flag word of both players' status records (1 while
  // a mode keeps the players' credit; the pause menu and the mode flow set it).
  virtual void SetCreditFlag(int32_t /*value*/) {}
  // The network menu (none until it exists).
  virtual BtlNetMenuView NetMenu() { return {}; }
  // Whether the credit service saw a coin or a start key this frame (a
  // player ends the attract demo with it).
  virtual bool CreditOrStartPushed() { return false; }
  // Once per drawn frame: the object-number manager's per-frame request
  // lists are emptied.
  virtual void ClearObjectNumberRequests() {}
};
// The scene host the shell handed in (the do-nothing one without).
BtlSceneHost& BtlProc_SceneHost();
void BtlProc_SetSceneHost(BtlSceneHost* host);

// The shell hands in the battle view's presenter at start-up; null (the
// default) draws nothing.
void BtlProc_SetPresenter(BtlPresenter* presenter);
BtlPresenter* BtlProc_GetPresenter();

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
  // The two network-input flags (inputs come from the rollback session).
  uint8_t net_input[2] = {0, 0};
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
extern BtlProcState g_BtlProc;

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
extern BtlReplaySeekWords g_BtlReplaySeek;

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

// Scene 1's procedure: 1 while the battle scene continues, 0 when the online
// input step reported -1 (the frame loop then ends).
int32_t BattleScene_Update();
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
// Either network-input flag set.
bool BtlProc_UsesNetInput();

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
// last 64 lines are kept) and writes it to stderr.
void WriteLogWithTime(const char* message);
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
