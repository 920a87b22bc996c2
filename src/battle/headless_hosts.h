// Public header of src/battle (namespace battle).
// The headless host set: what a battle with nothing above it asks (tests,
// the headless runner, and the process's own battle until the shell hands
// its providers in). Each answers as an absent provider would, so the simulation runs
// exactly as it does under a window. Tests derive from these to watch the
// few calls they care about. Game thread only.
#pragma once

#include <cstdint>

#include "battle/battle_hosts.h"
#include "battle/battle_slots.h"
#include "battle/input/chara_input.h"
#include "battle/records/records_state.h"
#include "core/mode_words.h"

namespace battle {

// Draws nothing and plays nothing.
class HeadlessPresenter : public BtlPresenter {
 public:
  void DiscardFrameDrawing() override {}
  void DrawScreenFlash(int32_t /*alpha*/, uint32_t /*color*/) override {}
  void DrawRoundInfo(const BattleView&) override {}
  void PlayNormalSe(int32_t /*number*/, int32_t /*first_param*/) override {}
  void PlaySe(const BtlSoundRequest& /*request*/) override {}
  void StopSe(int32_t /*list*/, int32_t /*number*/, int32_t /*category*/, int32_t /*fade_frames*/) override {}
  void FollowSoundFades(const BtlSoundFades& /*fades*/) override {}
  void DrawObject(const BattleView& /*view*/, CHARA_DATA* /*object*/, bool /*update*/, bool /*draw*/) override {}
  void DrawPanels(const BattleView& /*view*/, bool /*update*/, bool /*full*/) override {}
  void UpdateReplayHud(const BattleView& /*view*/) override {}
  void DrawReplayHud(const BattleView& /*view*/) override {}
  void DrawTrainingRecorderInfo(const BattleView& /*view*/) override {}
  void DrawTrainingDisplays(const BattleView&) override {}
  void DrawDemoLogo() override {}
  void DrawResultChoiceWindow() override {}
  void UpdateCockpit(const BattleView& /*view*/) override {}
  void ShowCockpitView(int32_t /*view*/) override {}
  void SetCockpitOnTop(bool /*on*/) override {}
  void HideCockpit() override {}
  void StartCockpit(const BattleView&) override {}
  bool KeepsCockpitImage() const override { return false; }
  int32_t SaveCockpitImage(uint8_t* /*out*/, size_t /*room*/) const override { return 0; }
  int32_t LoadCockpitImage(const uint8_t* /*in*/, size_t /*available*/) override { return 0; }
  int32_t CheckCockpitImage(const uint8_t* /*in*/, size_t /*available*/) const override { return 0; }
  void PlayBgm(int32_t /*number*/) override {}
  void StartBattleMusic(int32_t /*number*/) override {}
  void LoadStage(int32_t /*index*/) override {}
  void SetupStageMatrices(const BattleView& /*view*/) override {}
  void DrawStage(const BattleView& /*view*/, bool /*grayscale*/) override {}
  void DrawBlackScreen() override {}
  void StopSounds(bool /*bgm*/) override {}
  void ReleaseBattleResources() override {}
  void StopSoundEffects() override {}
  void SetSoundRollbackFrames(bool /*on*/, int32_t /*live_frame*/, int32_t /*simulated_frame*/) override {}
  void RollbackSoundsLoaded(int32_t /*frame*/) override {}
  void RollbackSoundsFinished() override {}
  void DropOldSoundRequests() override {}
  void StartNetWaitOverlay() override {}
  void DrawNetWaitOverlay() override {}
  void DrawPauseNotice(int32_t /*player*/, int32_t /*count*/, int32_t /*total*/) override {}
  void DrawLeaveFade() override {}
  void FreePlateTextures(int32_t /*player*/) override {}
};

// No training mode: no dummy, no menu, nothing recorded.
class NoTraining : public BtlTrainingHost {
 public:
  void ApplyTrainingRoundSettings(int32_t /*side*/, int32_t /*arg*/) override {}
  void BeginTrainingRound() override {}
  void ResetTrainingForBattle(bool /*playback*/) override {}
  void SetTrainingControlledSide(int32_t /*side*/, int32_t /*controlled*/) override {}
  int32_t DecideDummyReaction(PLAYER_DATA* /*body*/, int32_t* /*refresh*/) override { return 0; }
  int32_t DummyReactionWord() override { return 0; }
  void SetDummyReactionWord(int32_t /*word*/) override {}
  void UpdateTrainingMenu(const BattleView& /*view*/) override {}
  int32_t ReadTrainingHotkeys(const BtlFrameInput& /*input*/) override { return 0; }
  bool PollTrainingPadCommand() override { return false; }
  void UpdateTrainingDisplays() override {}
  int32_t TrainingInputDisplaySwitch() override { return -1; }
  int32_t TrainingReadoutSwitches() override { return -1; }
  int32_t TrainingDummySetting() override { return 0; }
  bool TrainingForcedAction() override { return false; }
  bool NetTrainingWaitForbidsPause() override { return false; }
  bool TrainingRestarting() override { return false; }
};

// No lesson runs.
class NoTutorial : public BtlTutorialHost {
 public:
  void RestoreTutorialLesson() override {}
  void AfterLessonLoad() override {}
  void ProcessTutorialStateSlot() override { BtlSlots_RunTutorial(); }
  bool LessonHitRules(BtlLessonHitRules* /*rules*/) override { return false; }
  void UpdateTutorialLesson(const BattleView& /*view*/, const BtlFrameInput& /*input*/) override {}
  void RestartTutorialRound() override {}
  bool TutorialPlaybackRunning() override { return false; }
  void PickTutorialHint() override {}
  int32_t MissionSampleState() override { return 0; }
  void ResetTutorials() override {}
  int32_t SceneFlowMode() override { return 0; }
  void StartLessonEndTalk() override {}
  bool LessonRoundStartDone() override { return true; }
  bool LessonTalkPlaying() override { return false; }
  bool LessonPlacesInputDisplay() override { return false; }
  bool TakeAllLessonsCleared() override { return false; }
  bool OpenAllClearedMessage(int32_t /*side*/) override { return false; }
  bool AllClearedMessageOpen() override { return false; }
  void LessonHit(CHARA_DATA* /*attacker*/, CHARA_DATA* /*defender*/, bool /*guarded*/) override {}
  bool FeedLessonInput(BtlInputState& /*input*/, const PLAYER_DATA* /*body*/, int32_t* /*direction*/, int32_t* /*buttons*/) override {
    return false;
  }
};

// No menu opens.
class NoPauseMenu : public BtlPauseMenuHost {
 public:
  bool OpenPauseMenu(const BattleView& /*view*/, int32_t /*player*/, int32_t /*kind*/, uint32_t /*flags*/,
                     const BtlFrameInput& /*input*/) override {
    return false;
  }
  bool PauseMenuOpen() override { return false; }
  void UpdatePauseMenu() override {}
  bool PauseMenuDecided() override { return PauseMenuDecision() != 0; }
  int32_t PauseMenuDecision() override { return 0; }
  void ClosePauseMenu() override {}
  void CarryOutMenuResult(const BattleView& /*view*/, int32_t /*code*/) override {}
};

// No select above the battle.
class NoSelect : public BtlSelectHost {
 public:
  void ApplyCharaSelectPick(int32_t /*player*/) override {}
  void EnterLastCharacter(int32_t /*side*/) override {}
  void RememberTrainingPicks() override {}
};

// Offline: no overlay, no room, nothing to leave.
class NoOnline : public BtlOnlineHost {
 public:
  bool NetHoldRequested(const BattleView& /*view*/) override { return false; }
  void PrepareBattle() override {}
  void ClearPingTable() override {}
  void DrawPingStatus(const BattleView& /*view*/) override {}
  void DrawDelayNotice(const BattleView& /*view*/) override {}
  void DrawWaitOverlays() override {}
  void RoomInputDisplay(bool /*update*/, bool /*draw*/) override {}
  void RoomNotices() override {}
  void NetworkUpkeep() override {}
  void LeaveNetworkSession(int32_t /*reason*/) override {}
  bool KeepsNetworkStatus() const override { return false; }
  int32_t SaveNetworkStatus(uint8_t* /*out*/, size_t /*room*/) const override { return 0; }
  int32_t LoadNetworkStatus(const uint8_t* /*in*/, size_t /*available*/) override { return 0; }
  int32_t CheckNetworkStatus(const uint8_t* /*in*/, size_t /*available*/) const override { return 0; }
};

// The running scene, no scene change, never broken, no credit service or
// network menu; a finished match stays where it ended.
class HeadlessSceneHost : public BtlSceneHost {
 public:
  int32_t CurrentScene() override;
  bool BrokenSessionCheck() override { return false; }
  void ChangeScene(int32_t /*scene*/, int32_t /*entry_code*/) override {}
  void SetCreditFlag(int32_t /*value*/) override {}
  BtlNetMenuView NetMenu() override { return {}; }
  bool CreditOrStartPushed() override { return false; }
  void ClearObjectNumberRequests() override {}
  bool LeavesFinishedMatch() override { return false; }
};

// No talk: every battle starts its round at once.
class NoTalk : public BtlTalkHost {
 public:
  int32_t TalkPassKind() override { return 0; }
  bool StageTalkExists() override { return false; }
  bool StartStageTalk() override { return false; }
  int32_t StepTalk() override { return 1; }
  void DrawTalk(bool /*cover*/) override {}
  int32_t RequestedStage() override { return -1; }
  int32_t TalkCharasOnly() override { return 0; }
  bool FinishTalk() override { return false; }
};

// Nobody plays a computer-controlled body: it stands still (neutral, no
// buttons) and guards by the player's rule.
class StillCpu : public CpuInputSource {
 public:
  void Think(PLAYER_DATA* /*body*/, int32_t* direction, int32_t* buttons) override { *direction = *buttons = 0; }
  bool WantsGuard(const CHARA_DATA* /*body*/) override { return false; }
  bool FilterGuard(const CHARA_DATA* /*body*/, const CHARA_DATA* /*attacker*/) override { return true; }
  void AttackReached(const CHARA_DATA* /*body*/, int32_t /*outcome*/) override {}
  void AttackContact(const CHARA_DATA* /*body*/, int32_t /*bits*/) override {}
  void RoundStart(PLAYER_DATA* /*body*/) override {}
  void ClearRecord(int32_t /*slot*/) override {}
  bool KeepsRecords() const override { return false; }
  int32_t SaveRecords(uint8_t* /*out*/, size_t /*room*/) const override { return 0; }
  int32_t LoadRecords(const uint8_t* /*in*/, size_t /*available*/) override { return 0; }
  int32_t CheckRecords(const uint8_t* /*in*/, size_t /*available*/) const override { return 0; }
};

// The headless set, one instance of each.
BtlHosts HeadlessHosts();

}  // namespace battle
