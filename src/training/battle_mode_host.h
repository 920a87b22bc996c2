// Public header of src/training (namespace training): the training and
// tutorial modes as the battle process sees them: one host that provides the
// battle's training, tutorial and pause-menu interfaces (battle/battle_hosts.h),
// handed to the battle by the shell (BtlProc_SetHosts). What the modes do not
// offer yet is answered here, each call saying so.
//
// The pause menu is the modes' (training/pause_menu.h): the host opens it
// with the battle's request, steps it while the battle is held, hands its
// decision to the battle and carries out the decisions that belong to the
// modes: the replay player's rounds, the replay take-over's recorder, the
// tutorial's way out to training and to its menu.
#pragma once

#include "battle/battle_proc.h"

namespace training {

class BattleModeHost : public battle::BtlTrainingHost,
                       public battle::BtlTutorialHost,
                       public battle::BtlPauseMenuHost {
 public:
  // Not built yet: the dummy's recorded round, its CPU reader, its
  // reactions, the lessons' command requests and sample plays.
  void BeginTrainingRound() override;
  void RefreshCpuReader(int32_t side) override;
  int32_t DecideDummyReaction(battle::PLAYER_DATA* body, int32_t* refresh) override;
  int32_t DummyReactionWord() override;
  void SetDummyReactionWord(int32_t word) override;
  int32_t TakeTutorialCommand(battle::PLAYER_DATA* body) override;
  int32_t MissionSampleState() override;

  void ApplyTrainingRoundSettings(int32_t side, int32_t keep_same) override;
  bool DummyReplayActive() override;
  void SetTrainingControlledSide(int32_t player_side, int32_t side) override;
  bool OpenPauseMenu(int32_t player, int32_t kind, uint32_t flags) override;
  bool PauseMenuOpen() override;
  void UpdatePauseMenu() override;
  bool PauseMenuDecided() override;
  int32_t PauseMenuDecision() override;
  void ClosePauseMenu() override;
  void CarryOutMenuResult(int32_t code) override;
  void ResetTutorials() override;
  void ResetTrainingForBattle(bool playback) override;
  void UpdateTrainingMenu() override;
  int32_t ReadTrainingHotkeys() override;
  bool PollTrainingPadCommand() override;
  bool NetTrainingWaitForbidsPause() override;
  void UpdateTrainingDisplays(bool active) override;
  int32_t TrainingDummySetting() override;
  bool TrainingForcedAction() override;
  int32_t SceneFlowMode() override;
  bool TrainingRestarting() override;
  void UpdateTutorialLesson() override;
  void RestoreTutorialLesson() override;
  void RestartTutorialRound() override;
  bool TutorialPlaybackRunning() override;
  void PickTutorialHint() override;
  void StartLessonEndTalk() override;
  bool LessonTalkPlaying() override;
  bool TakeAllLessonsCleared() override;
  bool OpenAllClearedMessage(int32_t side) override;
  bool AllClearedMessageOpen() override;
  void LessonHit(battle::CHARA_DATA* attacker, battle::CHARA_DATA* defender, bool guarded) override;
  bool FeedLessonInput(const battle::PLAYER_DATA* body, int32_t* direction, int32_t* buttons) override;
};

// The one host the shell hands in.
BattleModeHost& ModeHost();

// Who controls the training fighters: the active fighter of `side` is the
// player's and the other side's the computer's (the training dummy); with
// the dummy driven by another pad (dummy status 4), and with both sides
// the players' (status 5) while `side` is not the player's side, the other
// side's fighter is a player's too.
void Training_SetControlledSide(int32_t player_side, int32_t side);
// A training round's settings for the player's side: the player controls
// the dummy while the dummy's log records, else the player's own fighter.
// The recovery settings, the dummy's automatic playback and the positions
// join it with the training menu.
void Training_ApplyRoundSettings(int32_t player_side, int32_t keep_same);

// Decision codes the modes carry out: the lesson actions (game modes 4 and
// 5), the tutorial's ways out, the replay rounds and the take-over.
inline constexpr int32_t kMenuCodeLessonRetry = 7;
inline constexpr int32_t kMenuCodeNextLesson = 8;
inline constexpr int32_t kMenuCodeSelectedLesson = 9;
inline constexpr int32_t kMenuCodeViewDemo = 10;
inline constexpr int32_t kMenuCodeViewLastAttempt = 11;
inline constexpr int32_t kMenuCodeAssistOn = 12;
inline constexpr int32_t kMenuCodeAssistOff = 13;
inline constexpr int32_t kMenuCodeAuthoringOpponent = 26;
inline constexpr int32_t kMenuCodeAuthoringPlayer = 27;
inline constexpr int32_t kMenuCodeLeaveTutorial = 14;
inline constexpr int32_t kMenuCodeTutorialMenu = 15;
inline constexpr int32_t kMenuCodeNextReplayRound = 18;
inline constexpr int32_t kMenuCodePrevReplayRound = 19;
inline constexpr int32_t kMenuCodeTakeOverStart = 20;
inline constexpr int32_t kMenuCodeTakeOverEnd = 21;
inline constexpr int32_t kMenuCodeTakeOverRetry = 22;
inline constexpr int32_t kMenuCodeTakeOverPlusStart = 23;
inline constexpr int32_t kMenuCodeTakeOverPlusEnd = 24;
inline constexpr int32_t kMenuCodeTakeOverPlusRetry = 25;
// The scenes the tutorial's way out goes to.
inline constexpr int32_t kSceneBattlePrep = 15;
inline constexpr int32_t kSceneTutorialMenu = 40;

}  // namespace training
