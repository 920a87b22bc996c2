// Public header of src/tutorial (namespace tutorial): the lesson manager as
// the battle, the computer opponent and the fighter loaders see it. The
// current lesson entry's orders to the opponent (its stance, whether it
// guards, its recoveries), the dummy control words a lesson's stance is
// written into, the step the lesson is at (which lesson AI files ask for),
// and the lesson set's AI files: one per lesson that brings its own
// opponent AI, and the set's common one, the lesson enemy's own AI file.
//
// With a lesson set bound (Reset), the manager also keeps the lesson's step
// progress and its two saved copies, the play mode (ordinary try, example
// demo, replay of the last attempt, assisted try) and the round's counters,
// and carries out the lesson actions of the battle's pause menu and the
// round set-up's restart. Each battle frame it judges the player's fighter
// against the lesson's steps (tutorial/lesson_judge.cpp), keeps the
// lesson's health and gauge rules (lesson_rules.cpp) and ends the lesson
// as cleared or failed; a clear is marked in the progress block the save
// data carries (tutorial/lesson_results.h). Game thread, or the fighter
// loader's thread while the game thread waits for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/lesson_words.h"
#include "scene/scene_dlg.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_talk.h"

namespace battle {
struct BattleState;
class BattleView;
struct BtlInputState;
struct CHARA_DATA;
struct PLAYER_DATA;
}  // namespace battle

namespace tutorial {

class TutorialBattleHost;

// The orders of one lesson entry to the computer opponent: "enemytype" (1
// jump, 2 crouch, 11 to 15 and 19 a CPU level, 255 keep the control words,
// else stand), "enemyguard" (2 by the stance's posture, 3 half the time)
// and the recoveries (as the training recovery settings).
struct TutorialLessonEntry {
  int32_t enemytype = 0;
  int32_t enemyguard = 0;
  int32_t recover_air = 0;
  int32_t recover_ground = 0;
  int32_t recover_emergency = 0;
};

// The opponent's control words a lesson's stance gives: command (-1 none),
// stick, buttons, guard flag.
struct TutorialDummyControl {
  int32_t command = -1;
  int32_t stick = 0;
  int32_t buttons = 0;
  int32_t guard = 0;
};

// The character a lesson fights when no lesson names one.
inline constexpr int32_t kDefaultLessonEnemy = 1;

// Lesson kinds: the tutorial's lessons (game mode 4), a character's
// challenges (game mode 5), the hint sets of the single-play modes.
inline constexpr int32_t kLessonKindTutorial = 0;
inline constexpr int32_t kLessonKindChallenge = 1;
inline constexpr int32_t kLessonKindHint = 2;

// Steps a lesson may have; progress entries beyond are not kept.
inline constexpr int32_t kMaxLessonSteps = battle::kBtlLessonSteps;

// One step's progress: frames (or hits) in a row its test passed, and its
// status: 0 open, 1 done, -1 marks the step where the last wind-back
// started and the step shown then.
using TutorialStepProgress = battle::BtlLessonStepProgress;
inline constexpr int32_t kStepDone = 1;
inline constexpr int32_t kStepWindBackMark = -1;

// Playback sources.
inline constexpr int32_t kPlaybackNone = battle::kBtlPlaybackNone;
inline constexpr int32_t kPlaybackExample = 1;
inline constexpr int32_t kPlaybackLastAttempt = 2;
// The script input modes a lesson's battle scripts set: none; the player's
// pad drives the opponent (a lesson whose opponent plays its list); the
// player's fighter takes the pad while the example plays. In both the pad's
// frames are written to the authoring list.
inline constexpr int32_t kScriptInputNone = battle::kBtlScriptInputNone;
inline constexpr int32_t kScriptInputOpponent = 1;
inline constexpr int32_t kScriptInputRecord = 2;

// The round wait counter's start after a round restart (it counts up).
inline constexpr int32_t kRoundWaitStart = -30;

// The step state when an attempt's recording began.
using TutorialAttemptRecord = battle::BtlLessonAttemptRecord;

// The battle-time words of a lesson round (what the round restart, the
// pause menu's lesson actions and the step evaluation change): the
// battle's, in its record.
using TutorialRoundState = battle::BtlLessonRound;

// The battle hold a lesson's end waits for: the clear wait gives up after
// this many frames.
inline constexpr int32_t kClearWaitLimit = 300;

// The player's buttons as the talk reads them in a battle frame: the held
// attack bits (A 1, B 2, C 4, D 8; kTalkStartBit for the start button) and
// the attack bits that stand for decide and for cancel.
inline constexpr uint32_t kTalkStartBit = 0x100;
struct TalkButtons {
  uint32_t held = 0;
  uint32_t decide = 0;
  uint32_t cancel = 0;
};

// The manager is made for a battle: the lesson's words (its step, its
// lesson, its round, the talk's and the input lists' places) are that
// battle's (battle/lesson_words.h), so the battle saves, loads and rolls
// them back with the rest of its state; what they point into (the lesson
// set, its talks, its lists, the recording) stays here.
class CTutorialManager {
 public:
  explicit CTutorialManager(battle::BattleState& battle);
  CTutorialManager(const CTutorialManager&) = delete;
  CTutorialManager& operator=(const CTutorialManager&) = delete;

  // The battle the lesson runs in.
  battle::BattleState& Battle() const { return battle_; }

  // Clears the lesson state: no current entry, the first step, the first
  // lesson against the default enemy, the lesson set's AI files and talks
  // dropped, no talk selected, nothing announced, the dialog closed; the
  // step progress, the play mode and the round's counters cleared. Binds
  // `lessonSet` (not owned; null: none) and its lesson kind. The dummy
  // control words are kept (a new lesson's stance rewrites them).
  void Reset(const CTutorialChara* lessonSet = nullptr, int32_t lessonKind = kLessonKindTutorial);

  // The current lesson entry; null when no lesson runs.
  const TutorialLessonEntry* GetCurrentEntry() const { return hasEntry_ ? &entry_ : nullptr; }
  // The lesson code makes an entry current (null: none).
  void SetCurrentEntry(const TutorialLessonEntry* entry);

  // The step item the lesson is at (0 after a reset): the skill position
  // lesson AI files read through BCom.Tutorial_GetSkillPos.
  uint32_t GetSkillPos() const { return words_.step_index; }
  void SetStepIndex(uint32_t step) { words_.step_index = step; }

  // The lesson being fought (its index in the lesson set) and the
  // character it puts against the player.
  int32_t GetLessonIndex() const { return words_.lesson_index; }
  int32_t GetLessonEnemy() const { return lessonEnemy_; }
  void SetLesson(int32_t index, int32_t enemy);

  // The lesson set's AI of lesson `index` (one that brings its own
  // opponent AI), as read from its file; empty drops it.
  void SetLessonComFile(int32_t index, std::vector<uint8_t> text);
  // The AI text the opponent of the current lesson plays: the lesson's own
  // when it has one, else the set's common one; null when neither exists.
  const std::vector<uint8_t>* GetOpponentComFile() const;
  // The set's common AI: the lesson enemy's own AI file, read whole from
  // `enemyComPath` (the fighter loader names it by its file-name rules)
  // unless the set already has it. A file that cannot be read leaves none;
  // the opponent then keeps the AI it has. 0 when the set already had it,
  // else 1.
  int32_t LoadLessonComFile(const std::string& enemyComPath);
  bool HasCommonComFile() const { return hasCommon_; }

  // The lesson set's talks: row 0 a lesson's start talk, row 1 its end
  // talk, by lesson index (the set's loader fills them; an empty talk
  // drops it).
  void SetLessonTalk(int32_t row, int32_t index, CTutorialTalk talk);
  // Makes `row` the talk row and, unless -1, `lessonIndex` the lesson, and
  // points the talk reader at that talk (none when the row or the lesson
  // has none), reset and not started.
  void SelectLessonTalk(int32_t row, int32_t lessonIndex);
  int32_t GetTalkRow() const { return words_.talk_row; }
  // Whether the reader has a talk to show: none while the lesson plays a
  // fighter's input for it or hands the pad to the authoring list.
  bool HasCurrentTalk() const;
  // Whether the lesson places its input display this frame: a lesson under
  // way outside a hint set, with no talk of it being shown (none, or its
  // reader finished).
  bool PlacesInputDisplay() const;
  CTutorialTalkReader& TalkReader() { return reader_; }
  // The lesson's frame step of the talk: the player's pad kind and pushes
  // (kTalkInput* bits) go to the reader, which takes its frame.
  void UpdateTalk(int32_t pad, int32_t pushes) { reader_.Update(pad, pushes); }
  // The talk's pushes (kTalkInput* bits) of a frame: the buttons held now
  // and not the frame before. Called every battle frame, so a button held
  // into a talk does not page it.
  int32_t TakeTalkPushes(const TalkButtons& buttons);
  // The lesson's message dialog (the all-cleared message, the lesson
  // information).
  scene::CSceneMessageDlg& LessonDialog() { return dialog_; }

  // ---- the lesson set ----
  const CTutorialChara* GetLessonSet() const { return set_; }
  int32_t GetLessonKind() const { return lessonKind_; }
  // The current lesson of the bound set; null without one.
  const CTutorialInfo_Item* GetCurrentLesson() const;
  int32_t GetLessonCount() const { return set_ != nullptr ? set_->GetLessonCount() : 0; }
  int32_t GetStepCount() const;

  // ---- step progress ----
  // all: back to the first step, every progress entry cleared except the
  // wind-back marks (kept unless `force` or a playback runs), not failed.
  // Not all: the steps wind back to the first step after the previous
  // space (or member switch), marking where it started. Both end with no
  // result, not handled, the first partner.
  void ResetProgress(int32_t all, int32_t force);
  // Moves the step index (a move-change wait when the step left asks).
  void SetStep(uint32_t index);
  // The progress copy: the second while a playback runs outside assist
  // mode, else the first.
  void SaveProgress();
  // Back from the copy (the second in assist mode 2): the entries, and the
  // step indices when any restored step is done.
  void RestoreProgress();
  void ClearProgressCopies();

  // ---- step evaluation (once a battle frame, and on the player's hits) ----
  // The lesson's frame: side states, the three passes (wind-back, rules,
  // steps), the shown step, the time limit and the judgement, then the
  // waits. Game modes 4 and 5, while the battle runs normally, over the
  // battle `view` shows.
  void UpdateLesson(const battle::BattleView& view);
  // Combo-drop and state wind-back of the steps (first pass): the player's
  // combo as the battle shows it.
  int32_t CheckStepWindBack(const battle::BattleView& view);
  // The frame checks of the steps, KO completion, the step timeout, the
  // move failure lists and the reversal mark (third pass).
  void UpdateSteps();
  // The step test and advance against `fighter`: the judged fighter each
  // frame, the attacker (the fighter or one of its objects) when a hit of
  // the player's drives it (`onHit`).
  void CheckSteps(const battle::CHARA_DATA* fighter, int32_t onHit);
  // A hit the battle resolved: the hit-driven steps and the hit failure
  // lists.
  void CheckStepHit(const battle::CHARA_DATA* attacker, const battle::CHARA_DATA* defender, int32_t guarded);
  void FollowStepPlayer(const CTutorialInfo_SkillItem* step);
  // The set's success function of a completed step (hint sets only).
  void RunSuccessFunc(const CTutorialInfo_SkillItem* step);
  // A hint set's steps are checked on the player's hits in the battles of
  // score attack, time attack and survival (single play), each completed
  // step calling its success function.
  bool HintStepsRun() const;
  void MarkAllStepsDone();
  void UpdateShownStep();
  // True at the first step, without a lesson, or when the nearest step
  // before the current one is a space.
  bool IsAfterSpace() const;
  // The health and gauge rules (second pass); 0 for hint sets or without a
  // lesson.
  int32_t KeepLessonRules();
  int32_t IsLessonComplete() const;
  // Ends the lesson as cleared or failed (see the .cpp).
  void EndLesson(int32_t complete, int32_t assist);
  // The per-frame judgement.
  void Judge();
  // The fighter the steps judge: the player's side, the partner index's
  // team member (null when it does not exist).
  battle::PLAYER_DATA* JudgedFighter() const;
  bool IsKoLesson() const;
  // Not playing, no script input mode, no assist, no hint set: the lesson
  // is judged and ends as cleared or failed.
  bool IsOrdinaryPlay() const;
  // The lesson's counter-hit setting (as the training's: 1 and 2 always,
  // 3 and 4 alternating); a set one reads as 1 while a script input mode or
  // a playback runs, so that what is played or recorded meets the same
  // counter hits every time.
  int32_t GetCounterHitSetting() const;
  // The battle scripts' script input mode (kScriptInput*; any other value
  // is none).
  void SetScriptInputMode(int32_t mode);
  int32_t GetScriptInputMode() const { return words_.round.script_input_mode; }
  // -1 without a time limit; else the seconds left, rounded up.
  int32_t GetRemainingSeconds() const;
  // The speed text of a speed level ("SPEED:%d%%"; level 7 is 25 per cent).
  static std::string SpeedText(int32_t level);

  // ---- recorded input (the example demo, the opponent's script, the last
  // attempt) ----
  // Which fighters the lesson drives this frame: 0x01 the opponent plays
  // the lesson's opponent list (enemytype 255), 0x02 the player's fighter
  // plays its example, 0x40 the last attempt is replayed, 0x10 the player's
  // pad drives the opponent (script input mode 1 with 0x01), 0x20 with 0x02
  // the player's pad drives its own fighter (script input mode 2); 0
  // outside the lesson modes.
  int32_t GetInputControl() const;
  // The battle's input step for one fighter, its live direction and
  // buttons already in place: overwritten when the lesson drives or holds
  // that fighter. 1 when handled.
  int32_t FeedInput(battle::BtlInputState& input, const battle::PLAYER_DATA* fighter, int32_t* direction,
                    int32_t* buttons);
  // The attempt recording takes the frame (character challenges with a
  // last-attempt replay only).
  void RecordFrame();
  // The player's frame as recorded: direction x 256 + buttons, as the
  // judged fighter faces.
  uint16_t ReadRecordInput() const;
  int32_t GetExampleInputLength() const;
  const InputList& LastAttemptList() const { return lastAttempt_; }
  const InputList& RecordingList() const { return recording_; }
  InputCursor& ExampleCursor() { return exampleCursor_; }
  InputCursor& OpponentCursor() { return opponentCursor_; }

  // ---- results (the progress block of the save data) ----
  // The 65,536-byte progress block: lesson status bytes and the sets'
  // summaries.
  uint8_t* ProgressBlock() { return progress_; }
  const uint8_t* ProgressBlock() const { return progress_; }
  // Points the current set's status bytes into the block: 2,048 for the
  // common sets (negative), 4,096 + 1,024 x character for a character's.
  void BindProgressBlock(int32_t setIndex);
  int32_t GetProgressBase() const { return progressBase_; }
  // The status of lesson i of the current set (0 none, 1 cleared, 10
  // cleared below full speed); 0 without the lesson or its slot.
  int32_t GetLessonStatus(int32_t i) const;
  void SetLessonStatus(int32_t i, int32_t value);
  int32_t GetLessonSaveSlot(int32_t i) const;

  // ---- the opponent's reversal ----
  // A reversal waits for the computer's opponent to take it on its first
  // free frame: 1 once the opponent reels from a hit or a guard (only when
  // none waits), 2 once its scripts report a knock-down.
  void MarkReversalBound();
  void MarkReversalDown();
  // The lesson's command code for the waiting reversal (its reversal_bound
  // for 1, its reversal_down for 2; 0 for none or without a lesson). The
  // wait ends in every case.
  int32_t TakeReversal();

  // ---- play modes ----
  bool IsPlaybackRunning() const { return words_.round.assist_mode == 0 && words_.round.playing != 0 && words_.round.playback_source != 0; }
  int32_t GetAssistState() const { return words_.round.assist_mode == 0 ? 0 : (words_.round.playing != 0 ? 1 : 2); }
  bool IsAttemptReplayLesson() const;
  bool HasLastAttempt() const;
  // The attempt recording stops (nothing recorded is kept by this).
  void StopRecording();
  // The last attempt is dropped: nothing kept, nothing asked to replay.
  void ResetPlayback();

  // ---- lesson actions (the pause menu's choices) ----
  // Every restart: a progressed recording becomes the last attempt, the
  // lesson has begun, the playback stops, the progress is reset (`clearAll`
  // also the wind-back marks), the start talk selected, and the battle sets
  // its round up again.
  void RestartLesson(int32_t clearAll);
  void Retry();
  void ViewExampleDemo();
  // 0 (nothing done) without a last attempt.
  int32_t ViewLastAttempt();
  // Assisted try on (the saved assist style 1: the player's own try from
  // the state slot; else the example first) or off.
  void SetAssistMode(int32_t on, int32_t assistStyle);
  // The lesson menu's chosen lesson, or the lesson after the current one
  // (nothing when there is none), set up through the select's host.
  void StartSelectedLesson(TutorialBattleHost& host, int32_t chosenLesson);
  void StartNextLesson(TutorialBattleHost& host);
  // The authoring choices: the lesson restarts and the authoring list takes
  // a copy of the lesson's opponent list (`which` 0) or player example list
  // (1), its current set emptied for new frames.
  void LoadAuthoringList(int32_t which);

  // The round's start talk, each battle frame from the round's set-up
  // until it answers true: the lesson's start talk is started (skipped when
  // the lesson has begun: a retry goes straight on) and the fighters wait
  // while it plays; once it is over the header and the step list show.
  // True once the fighters may move.
  bool StepRoundStartTalk();

  // After the tutorial slot's load: the saved progress back, the round's
  // waits from zero, and the start talk not shown again once the lesson
  // has begun (its header shows at once).
  void AfterStateSlotLoad();

  // ---- round set-up ----
  // The lesson modes' round set-up: the round wait counter from -30, the
  // progress as the play mode wants it, the fighters at the lesson's start,
  // the opponent under the computer, the round's counters from zero.
  void RestartRound();
  // How many times a lesson's round was set up this run: a retry or a new
  // lesson is seen from outside the battle by this moving (never saved in
  // the battle's image: it counts set-ups, it does not steer them).
  int32_t RoundsStarted() const { return roundsStarted_; }
  // Hint sets only: a random lesson of the set by the battle's generator's
  // next value (read, not drawn: the battle's draws stay as they are with or
  // without a hint set), its progress reset and its start talk selected. 1
  // when picked.
  int32_t PickRandomHint();

  // After the battle loaded the lesson's words from an image other than
  // the tutorial slot's: the talk reader is pointed at the loaded lesson's
  // talk of the loaded row again (its place as loaded), the example and
  // opponent cursors at the lesson's lists, the entry follows the lesson,
  // and the attempt recording gives back the frames recorded after the
  // image was made.
  void AfterImageLoad();

  TutorialRoundState& Round() { return words_.round; }
  const TutorialRoundState& Round() const { return words_.round; }

  TutorialDummyControl dummyControl;
  // A challenge's chosen character (negative: none, fought as 0), and the
  // enemytype of the lesson set up before (19: the opponent played the
  // lesson's own AI).
  int32_t chosenCharacter = -1;
  int32_t previousEnemyType = 0;
  // The lessons of every set, as counted at start-up
  // (TutorialLessons_CountAll): the common tutorial's; every character's
  // (the last character bonus is paid when the cleared sum reaches it);
  // per character, and per character those its menu's second and third
  // entries list.
  int32_t commonLessonTotal = 0;
  int32_t characterLessonTotal = 0;
  int32_t charaLessonCount[39] = {};
  int32_t charaMenuLessonCount[39][2] = {};
  // The tutorial menu's filter was announced as all cleared.
  int32_t allClearedAnnounced = 0;

 private:
  // The current lesson entry follows the bound set's current lesson.
  void SyncEntry();
  const CTutorialInfo_SkillItem* Step(uint32_t index) const;
  void RequestRoundReset();
  // What the lesson battle's set-up asked for: a lesson AI into the
  // opponent, or the fighters loaded anew.
  void CarryOutSetup(TutorialBattleHost& host, int32_t result);

  // The status byte of `slot` in the bound area; null outside the block or
  // when the slot would reach the area's summary bytes.
  uint8_t* StatusByte(int32_t slot);
  const uint8_t* StatusByte(int32_t slot) const { return const_cast<CTutorialManager*>(this)->StatusByte(slot); }
  void RebuildSideStates();
  void SetStepDone(uint32_t index);

  // The lesson set's lists of the current lesson (null: none).
  const InputList* ExampleList() const;
  const InputList* OpponentList() const;

  battle::BattleState& battle_;
  battle::BtlLessonWords& words_;
  InputCursor exampleCursor_, opponentCursor_, lastAttemptCursor_;
  InputList lastAttempt_, recording_;
  uint8_t progress_[65536] = {};
  int32_t progressBase_ = -1;  // -1: no set bound
  const CTutorialChara* set_ = nullptr;
  int32_t lessonKind_ = kLessonKindTutorial;
  TutorialLessonEntry entry_;
  bool hasEntry_ = false;
  int32_t roundsStarted_ = 0;
  int32_t lessonEnemy_ = kDefaultLessonEnemy;
  std::vector<std::vector<uint8_t>> lessonCom_;
  std::vector<uint8_t> commonCom_;
  bool hasCommon_ = false;
  std::vector<CTutorialTalk> talks_[2];
  CTutorialTalkReader reader_;
  scene::CSceneMessageDlg dialog_;
};

// The one manager of the program.
CTutorialManager& TutorialManager();
// The authoring list every lesson shares.
InputList& AuthoringList();

// Ends every lesson: the manager back to no lesson (a battle left for any
// scene but the talk and the battle preparation, the tutorial left for
// training). The lesson sets' loaded data joins it with the lessons.
void Tutorial_ResetAll();

}  // namespace tutorial
