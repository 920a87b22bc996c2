// Public header of src/battle (namespace battle), included by battle_proc.h.
// What the battle asks of the layers above it, one small interface per
// provider: the presentation (the battle view's drawing and sounds), the
// training mode, the tutorial's lessons, the pause menu, the character
// select, the scene framework and the online flows. Each is pure virtual,
// so a provider that forgets a call fails to compile; a provider whose part
// is not built yet answers for it in its own folder and says so there.
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace battle {

class BattleView;
class CpuInputSource;
struct BtlFrameInput;
struct BtlInputState;
struct BtlSoundFades;
struct BtlSoundRequest;
struct CHARA_DATA;
struct PLAYER_DATA;

// What a battle step asks of the presentation, in three parts the battle
// view provides together (BtlPresenter): the drawing, the sounds and the
// head-up display. The calls that draw what the battle holds are handed
// the battle's view: the presentation reads the battle it is asked to show,
// never the one that happens to be current.
class BtlDrawing {
 public:
  virtual ~BtlDrawing() = default;
  // Drops what the frame has queued so far (the draw lists, the frame's
  // scratch list and effect tags) and refreshes the texture cache, so that a
  // repeated step starts from empty lists.
  virtual void DiscardFrameDrawing() = 0;
  // A 1280 x 720 quad of the flash colour (low 24 bits) at that alpha.
  virtual void DrawScreenFlash(int32_t alpha, uint32_t color) = 0;
  // The round's calls and the covers between rounds, as the battle's
  // records hold them.
  virtual void DrawRoundInfo(const BattleView& view) = 0;
  // One battle object of the update list (update: the step also advanced it).
  virtual void DrawObject(const BattleView& view, CHARA_DATA* object, bool update, bool draw) = 0;
  // The hit displays and the cockpit over the battle; `full` false leaves
  // out what the skip-draw latch suppresses.
  virtual void DrawPanels(const BattleView& view, bool update, bool full) = 0;
  // The mode panels before them: the replay player's HUD (its per-frame
  // update, which reads the player's pad, and its drawing) and the training
  // recorder's panel.
  virtual void UpdateReplayHud(const BattleView& view) = 0;
  virtual void DrawReplayHud(const BattleView& view) = 0;
  virtual void DrawTrainingRecorderInfo(const BattleView& view) = 0;
  // The training displays (damage panel, input display, frame-data panels)
  // and the training's guide line over the battle.
  virtual void DrawTrainingDisplays(const BattleView& view) = 0;
  // The demonstration logo over an attract-demo battle.
  virtual void DrawDemoLogo() = 0;
  // The pause menu's window over a paused battle (its title line and
  // items), while a menu is open.
  virtual void DrawResultChoiceWindow() = 0;
  // The stage of a battle about to be set up again on another stage (a
  // training restart with the menu's stage): its model loaded and made the
  // current stage.
  virtual void LoadStage(int32_t index) = 0;
  // The stage's matrices for this frame, computed once the camera moved.
  virtual void SetupStageMatrices(const BattleView& view) = 0;
  // The stage, its cut-ins and background.
  virtual void DrawStage(const BattleView& view, bool grayscale) = 0;
  // The black screen of the online pacing.
  virtual void DrawBlackScreen() = 0;
  // Frees the stage, cut-in, cockpit and announcer resources of a battle.
  virtual void ReleaseBattleResources() = 0;
  // The overlay of an online frame whose inputs are missing: started on the
  // first such frame, drawn on each.
  virtual void StartNetWaitOverlay() = 0;
  virtual void DrawNetWaitOverlay() = 0;
  // The hold-to-pause notice of the holding player: the count of total
  // frames held (battle/battle_mode.h).
  virtual void DrawPauseNotice(int32_t player, int32_t count, int32_t total) = 0;
  // A frame of the leave fade: black over the whole screen.
  virtual void DrawLeaveFade() = 0;
  // The player's plate textures are freed (the pause menu's way back to
  // the character select, which loads them again).
  virtual void FreePlateTextures(int32_t player) = 0;
};
// The battle's sounds and music, and the sound layer's rollback
// bookkeeping.
class BtlSounds {
 public:
  virtual ~BtlSounds() = default;
  // A sound effect of the "normal_se" list (the round finish's KO, double
  // KO and time-up calls), with the first word of its play parameters.
  virtual void PlayNormalSe(int32_t number, int32_t first_param) = 0;
  // A sound a battle object asks for (battle/sound_request_key.h): queued
  // with its rollback key, started with the frame's other requests.
  virtual void PlaySe(const BtlSoundRequest& request) = 0;
  // A script's SE_Stop: `list` as in BtlSoundRequest, or kBtlSoundAllLists.
  // With `category` below -1 element `number` (every element when it is
  // negative); otherwise the first playing element of that category unless
  // its priority is above 0. Fading out over `fade_frames` when above 0.
  virtual void StopSe(int32_t list, int32_t number, int32_t category, int32_t fade_frames) = 0;
  // The scripts' fades of the music, the effects and the voices, which the
  // battle keeps and steps (battle/battle_fades.h): the sounds take them
  // over, as the frame found them, at the end of every step of the battle,
  // held ones too; a battle's own fades are never the sound layer's to step.
  virtual void FollowSoundFades(const BtlSoundFades& fades) = 0;
  // A script's music change: music `number` from its beginning.
  virtual void PlayBgm(int32_t number) = 0;
  // The battle's own music as a round is called: music `number` starts from
  // its beginning unless it already plays (the next round goes on with it);
  // whatever else plays stops. A negative number (no music chosen, or the
  // player chose none) starts nothing. Asked again by a re-simulated frame,
  // it changes nothing.
  virtual void StartBattleMusic(int32_t number) = 0;
  // Stops the battle's sounds: the BGM too when `bgm` is set; sound effects
  // are enabled again afterwards.
  virtual void StopSounds(bool bgm) = 0;
  // Stops every sound effect (a state slot's load).
  virtual void StopSoundEffects() = 0;
  // Rollback and the sound layer's request history, which keeps a
  // re-simulated frame from starting a sound twice. While a session runs
  // (on), each step names the live frame and the frame it simulates.
  virtual void SetSoundRollbackFrames(bool on, int32_t live_frame, int32_t simulated_frame) = 0;
  // A rollback loaded the state of `frame`: voices reset, the sounds
  // requested after it are expected again from the re-simulation.
  virtual void RollbackSoundsLoaded(int32_t frame) = 0;
  // The rollback reached the present: expected sounds that the
  // re-simulation did not ask for again stop.
  virtual void RollbackSoundsFinished() = 0;
  // Once per displayed frame of a session: requests older than 30 frames
  // are forgotten.
  virtual void DropOldSoundRequests() = 0;
};
// The head-up display over the battle.
class BtlHud {
 public:
  virtual ~BtlHud() = default;
  // The head-up display takes the battle's numbers and advances one frame:
  // every stepped frame, drawn or not.
  virtual void UpdateCockpit(const BattleView& view) = 0;
  // What the scripts and the round's finish ask of the head-up display,
  // whose own state travels in the battle state image (block 18). The view
  // the scripts asked for is the battle's (BtlCockpit_RequestView): the
  // display shows it (0 shown, 1 hidden, 2 all but the talk balloons).
  virtual void ShowCockpitView(int32_t view) = 0;
  // Whether the display draws over the fighters' supers (on) or at its
  // usual layer.
  virtual void SetCockpitOnTop(bool on) = 0;
  // The round's finish: the display slides away.
  virtual void HideCockpit() = 0;
  // A battle (or its next round) begins: the display comes in, as the
  // battle's mode and rounds say.
  virtual void StartCockpit(const BattleView& view) = 0;
  // The display's own state, block 18 of the battle state image, written
  // and read by the display (as the CPU host's records are block 37): a
  // display that keeps none (KeepsCockpitImage false) writes no block.
  // Save returns the bytes written, 0 when they do not fit; load the bytes
  // read, 0 when they do not read; check what load would read, changing
  // nothing.
  virtual bool KeepsCockpitImage() const = 0;
  virtual int32_t SaveCockpitImage(uint8_t* out, size_t room) const = 0;
  virtual int32_t LoadCockpitImage(const uint8_t* in, size_t available) = 0;
  virtual int32_t CheckCockpitImage(const uint8_t* in, size_t available) const = 0;
};
// The whole presentation, as the battle's host set holds it.
class BtlPresenter : public BtlDrawing, public BtlSounds, public BtlHud {};
// What the process asks of the training mode, which sits above the battle.
class BtlTrainingHost {
 public:
  virtual ~BtlTrainingHost() = default;
  // The training menu's round settings for the local side (positions, gauges,
  // the dummy's state); the mode's pending-round word is kept.
  virtual void ApplyTrainingRoundSettings(int32_t side, int32_t arg) = 0;
  // A replayed training round begins (replay playback, a dummy replay).
  virtual void BeginTrainingRound() = 0;
  // Outside replay playback: both sides' input-display entries, the dummy
  // recorder and the menu's command slots. Always: the training event
  // counters, the in-battle dialog's result words and the training wait flag.
  virtual void ResetTrainingForBattle(bool playback) = 0;
  virtual void SetTrainingControlledSide(int32_t side, int32_t controlled) = 0;
  // The training dummy's reaction for one of its bodies this step: a
  // training command code (0 none); *refresh is set when the side's input
  // must be read again at once (a recording starts playing).
  virtual int32_t DecideDummyReaction(PLAYER_DATA* body, int32_t* refresh) = 0;
  // The dummy's pending reaction that DecideDummyReaction consumes: the
  // command step keeps it before the search and puts it back when the
  // dummy could not act on it, so the reaction is tried again next step.
  virtual int32_t DummyReactionWord() = 0;
  virtual void SetDummyReactionWord(int32_t word) = 0;
  // The training menu's step while training is paused: it opens on the
  // menu request, and its result is carried out (the battle resumes,
  // restarts or leaves); the menu opens on the battle it is shown.
  virtual void UpdateTrainingMenu(const BattleView& view) = 0;
  // The training hotkeys of the frame (the dummy recorder's function
  // buttons, read from the frame's input): 1 when a recording ran full, and
  // the battle then pauses for the training menu.
  virtual int32_t ReadTrainingHotkeys(const BtlFrameInput& input) = 0;
  // The training's quick-restart pad command (one function button pushed
  // while the other is held).
  virtual bool PollTrainingPadCommand() = 0;
  // The training displays read the frame.
  virtual void UpdateTrainingDisplays() = 0;
  // The training menu's switch of the input display the battle keeps (1
  // listing, 0 off); -1 when the training shows no displays in this battle
  // (none were made for it), when the battle leaves the display as it is.
  virtual int32_t TrainingInputDisplaySwitch() = 0;
  // The training menu's switches of the read-outs the battle keeps and
  // steps (battle/training_words.h: kTrainingReadoutFramePanels and
  // kTrainingReadoutDamage); -1, as for the input display, when the
  // training shows no displays in this battle.
  virtual int32_t TrainingReadoutSwitches() = 0;
  // The training menu's start position for the coming battle (its restart
  // choice as last applied: 1 to 7 the placements, 10 the saved state's;
  // 0 none chosen).
  virtual int32_t TrainingDummySetting() = 0;
  // The training's start position 10 is to bring back a stored training
  // state (the forced action): true while the training's state slot holds
  // one.
  virtual bool TrainingForcedAction() = 0;
  // Training while waiting for an online match: true while the wait is
  // taking the player to the match, when training takes no pause.
  virtual bool NetTrainingWaitForbidsPause() = 0;
  // The training menu asked for the battle to be set up again (a restart):
  // its fighters then start afresh, not from where the battle left them.
  virtual bool TrainingRestarting() = 0;
};

// What a running lesson rules for the frame's hits, which the battle keeps
// in its tutorial words: whether they may knock out, the lesson's counter
// hit setting, and whether counter hits are forced to "always" (a script
// input mode or a playback runs).
struct BtlLessonHitRules {
  int32_t allow_ko = 0;
  int32_t counter_hit = 0;
  int32_t force_counter = 0;
};

// What the process asks of the tutorial's lessons (game modes 4 and 5).
class BtlTutorialHost {
 public:
  virtual ~BtlTutorialHost() = default;
  // After the tutorial slot's load: the lesson's progress, its step markers
  // and its talk reader (windows back to 5-frame fades) as at the retry point.
  virtual void RestoreTutorialLesson() = 0;
  // After any load of the lesson's words outside the tutorial slot (a
  // rollback, a seek, a self-test's load): what they point into is the
  // tutorial's, so its talk reader is pointed at the talk of the loaded
  // lesson and talk row again, its input cursors at the lesson's lists, and
  // the attempt recording gives back the frames recorded after the image
  // (to the loaded recording_length).
  virtual void AfterLessonLoad() = 0;
  // The battle's frame prologue, before the frame: the tutorial slot's
  // request is served (battle_slots.h) and the lesson follows the hold a
  // load starts.
  virtual void ProcessTutorialStateSlot() = 0;
  // The running lesson's rules for the frame's hits, asked each update step
  // before the lesson's step: false outside the lesson modes, when the
  // battle's words stay as they are.
  virtual bool LessonHitRules(BtlLessonHitRules* rules) = 0;
  // The running lesson's step (each update step) over the battle it is
  // shown; its talk pages on the frame's input.
  virtual void UpdateTutorialLesson(const BattleView& view, const BtlFrameInput& input) = 0;
  // The battle's start set-up in the lesson modes (game modes 4 and 5):
  // the lesson's round restarts (its fighters placed by the lesson, its
  // counters from zero); and whether a playback (the example, the last
  // attempt) runs outside the assisted try, when the tutorial slot is made
  // ready for the pause menu's retry point. In the other modes a hint set
  // picks its random hint from the battle's generator.
  virtual void RestartTutorialRound() = 0;
  virtual bool TutorialPlaybackRunning() = 0;
  virtual void PickTutorialHint() = 0;
  // 2 while the lesson's sample override is set, 1 while a lesson's sample
  // play runs, else 0.
  virtual int32_t MissionSampleState() = 0;
  // The battle is reset for any scene but the talk and battle preparation
  // scenes: the lessons' loaded data and the lesson manager start afresh.
  virtual void ResetTutorials() = 0;
  // The scene flow's mode word that started the battle (2: a lesson battle
  // entered through the character select; 0 none).
  virtual int32_t SceneFlowMode() = 0;
  // A lesson's end (game modes 4 and 5, battle/battle_finish.h): its end
  // talk is selected and, when the lesson has one, started; whether it still
  // plays. Then, once every lesson of the tutorial menu's filter is cleared
  // for the first time, the menu's all-cleared flag is set (true once), and
  // the filter's message is shown to the side's pad (false when there is
  // no dialog or no filter); whether it is still open.
  virtual void StartLessonEndTalk() = 0;
  // Each frame of a lesson round until it answers true (the fighters held
  // till then): the lesson's start talk plays, then its header shows.
  virtual bool LessonRoundStartDone() = 0;
  virtual bool LessonTalkPlaying() = 0;
  // Whether the running lesson places its input display this frame (the
  // lesson modes, a lesson under way outside a hint set, no lesson talk
  // being shown); while it does not, the display is left as it stands.
  virtual bool LessonPlacesInputDisplay() = 0;
  virtual bool TakeAllLessonsCleared() = 0;
  virtual bool OpenAllClearedMessage(int32_t side) = 0;
  virtual bool AllClearedMessageOpen() = 0;
  // A hit or guard the hit resolution applied (the lesson's hit-driven
  // steps and its failure lists); outside the lesson modes nothing.
  virtual void LessonHit(CHARA_DATA* attacker, CHARA_DATA* defender, bool guarded) = 0;
  // A fighter's input of the frame, its live (or computer's) direction and
  // buttons in place: the lesson may drive or hold it (its example, its
  // opponent's script, the replay of the last attempt); true when it did.
  // `input` is the battle's input part, through which a recording lesson
  // reads the pad as the fighter faces.
  virtual bool FeedLessonInput(BtlInputState& input, const PLAYER_DATA* body, int32_t* direction,
                               int32_t* buttons) = 0;
};

// The running mode's pause menu (battle/battle_mode.h): opened for a
// player with the request's kind and flags (false: the mode has none);
// whether one is open; its step while the battle is held; whether it
// decided and its decision code (0 is continue: the battle goes on);
// closing it; the decision's actions that belong to the modes (scene
// changes, lessons, replay rounds).
class BtlPauseMenuHost {
 public:
  virtual ~BtlPauseMenuHost() = default;
  // Opens the menu for `player` over the battle it is shown; the frame's
  // input may choose its entry at once (a lesson's shortcuts).
  virtual bool OpenPauseMenu(const BattleView& view, int32_t player, int32_t kind, uint32_t flags,
                             const BtlFrameInput& input) = 0;
  virtual bool PauseMenuOpen() = 0;
  virtual void UpdatePauseMenu() = 0;
  virtual bool PauseMenuDecided() = 0;
  virtual int32_t PauseMenuDecision() = 0;
  virtual void ClosePauseMenu() = 0;
  virtual void CarryOutMenuResult(const BattleView& view, int32_t code) = 0;
};

// What the process asks of the character select, which sits above the
// battle.
class BtlSelectHost {
 public:
  virtual ~BtlSelectHost() = default;
  // Offline, battle player `player` takes the character and colour its side
  // picked in the select again (leaving skill training for the select).
  virtual void ApplyCharaSelectPick(int32_t player) = 0;
  // A challenger stops the arcade-style training: the side's character and
  // colour are entered in the select again, so that it opens on them.
  virtual void EnterLastCharacter(int32_t side) = 0;
  // Once a training battle's round is set up: the characters, colours,
  // stage and music it runs with are remembered for the select's next
  // entry.
  virtual void RememberTrainingPicks() = 0;
};

// What the process asks of the online flows at fixed points of a battle
// frame: the overlays over the battle, the room's notices and upkeep. The
// online flows use the battle, so the battle reaches them only through this.
// Each call acts only in its online mode.
class BtlOnlineHost {
 public:
  virtual ~BtlOnlineHost() = default;
  // The network overlay rule: whether the online flows hold the battle
  // this frame (an online battle being left, a room's window or menu open,
  // the training wait taking the player to the match). The battle keeps
  // the answer as its network hold request.
  virtual bool NetHoldRequested(const BattleView& view) = 0;
  // At creation: the in-room extra menu's draw priorities and page, the
  // online battle's random seed.
  virtual void PrepareBattle() = 0;
  // At the end of creation: the peer ping bookkeeping starts afresh (under
  // the network lock).
  virtual void ClearPingTable() = 0;
  // An online frame with a room seat of 0 or more: a ping to the peer and
  // the ping and frame-delay text (the delay the battle's view tells).
  virtual void DrawPingStatus(const BattleView& view) = 0;
  // With the round information (draw): the notice of a large frame delay.
  virtual void DrawDelayNotice(const BattleView& view) = 0;
  // The network training wait's overlay and the matching window (draw).
  virtual void DrawWaitOverlays() = 0;
  // A room match's input display: its update and, when asked, its drawing.
  virtual void RoomInputDisplay(bool update, bool draw) = 0;
  // The session pop-up and in-room menu, the room's turn notice, the connect
  // dialog and a spectator's room battle notice (draw).
  virtual void RoomNotices() = 0;
  // The network upkeep after the frame's drawing: the training wait's
  // session wish, a finished room match, the searching animations, the
  // battle-state message, the player boards and the rollback timing
  // average (draw).
  virtual void NetworkUpkeep() = 0;
  // The peer's input stayed away past the mode's limit: the leave reason
  // (11 matchmaking, 16 room) is set and the network session is left.
  virtual void LeaveNetworkSession(int32_t reason) = 0;
  // The network status the online flows keep for a battle, block 23 of the
  // network form of the battle state image, written and read by them as
  // the display's block 18 is by the display: flows that keep none write
  // no block.
  virtual bool KeepsNetworkStatus() const = 0;
  virtual int32_t SaveNetworkStatus(uint8_t* out, size_t room) const = 0;
  virtual int32_t LoadNetworkStatus(const uint8_t* in, size_t available) = 0;
  virtual int32_t CheckNetworkStatus(const uint8_t* in, size_t available) const = 0;
};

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
// battle is released). The battle view's host asks the dispatcher.
class BtlSceneHost {
 public:
  virtual ~BtlSceneHost() = default;
  virtual int32_t CurrentScene() = 0;
  virtual bool BrokenSessionCheck() = 0;
  // A scene change the battle asks for (the pause menu's decisions): the
  // dispatcher enters `scene` with `entry_code` on its next frame.
  virtual void ChangeScene(int32_t scene, int32_t entry_code) = 0;
  // The credit service's flag word of both players' status records (1 while
  // a mode keeps the players' credit; the pause menu and the mode flow set it).
  virtual void SetCreditFlag(int32_t value) = 0;
  // The network menu as the credit flag reads it.
  virtual BtlNetMenuView NetMenu() = 0;
  // Whether the credit service saw a coin or a start key this frame (a
  // player ends the attract demo with it).
  virtual bool CreditOrStartPushed() = 0;
  // Once per drawn frame: the object-number manager's per-frame request
  // lists are emptied.
  virtual void ClearObjectNumberRequests() = 0;
  // Whether a decided match leaves the battle for the win demo (the scene
  // flow's battles do); a run that owns its battle keeps it on its last
  // frame to read the result.
  virtual bool LeavesFinishedMatch() = 0;
};
// The talk a battle plays before its round (battle_intro.h). A talk pass
// (battle preparation entered by a talk request) brings a battle whose
// talk was started already; the arcade's first round may have a stage talk
// of its own. The talk runs in the battle scene's frames while the battle
// holds: none of it is the battle's state, and the battle asks for it only
// offline, in the arcade.
class BtlTalkHost {
 public:
  virtual ~BtlTalkHost() = default;
  // The kind of the talk pass this battle hosts (255 the mode's talk, 256
  // the one before a battle, 257 and 258 those after it); 0 outside one.
  virtual int32_t TalkPassKind() = 0;
  // A stage talk for the battle about to start exists; StartStageTalk
  // starts it (false: none, or it could not start).
  virtual bool StageTalkExists() = 0;
  virtual bool StartStageTalk() = 0;
  // One frame of the talk: 0 it goes on, 1 it ended, -1 it could not load
  // (the talk layer named the file).
  virtual int32_t StepTalk() = 0;
  // The talk over the battle; `cover`: an opaque backdrop under it (a talk
  // pass shows nothing of the battle it brought).
  virtual void DrawTalk(bool cover) = 0;
  // The stage the talk asked for (below 1: none).
  virtual int32_t RequestedStage() = 0;
  // 1 while the talk lets only the characters of slots 4 to 10 (its own)
  // be processed, 0 when all are.
  virtual int32_t TalkCharasOnly() = 0;
  // The talk is over: the talk pass goes on by its kind (the next battle
  // preparation, or the ending), a talk that asked for the title goes
  // there; the talk system is released. True when the battle is left.
  virtual bool FinishTalk() = 0;
};

// Every host a battle asks, one provider each (the computer player's is
// battle/input/chara_input.h's CpuInputSource). A battle is created with its
// set (BattleState's constructor); the set is made from all nine at once,
// so a host left out is a compile error, not a call that quietly does
// nothing. The members are never null. Tests, the headless runner and the
// process's own battle before the shell hands its providers in
// (BtlProc_SetHosts) take the headless set (battle/headless_hosts.h).
struct BtlHosts {
  BtlHosts(BtlPresenter& presenter_host, BtlTrainingHost& training_host, BtlTutorialHost& tutorial_host,
           BtlPauseMenuHost& pause_menu_host, BtlSelectHost& select_host, BtlSceneHost& scene_host,
           BtlOnlineHost& online_host, BtlTalkHost& talk_host, CpuInputSource& cpu_host)
      : presenter(&presenter_host),
        training(&training_host),
        tutorial(&tutorial_host),
        pause_menu(&pause_menu_host),
        select(&select_host),
        scene(&scene_host),
        online(&online_host),
        talk(&talk_host),
        cpu(&cpu_host) {}
  BtlPresenter* presenter;
  BtlTrainingHost* training;
  BtlTutorialHost* tutorial;
  BtlPauseMenuHost* pause_menu;
  BtlSelectHost* select;
  BtlSceneHost* scene;
  BtlOnlineHost* online;
  BtlTalkHost* talk;
  CpuInputSource* cpu;
};

}  // namespace battle
