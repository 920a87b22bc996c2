// Public header of src/tutorial (namespace tutorial): the lessons as the
// battle sees them (battle/battle_hosts.h, BtlTutorialHost), handed to the
// battle by the shell. It runs the lessons of one manager, the one made for
// the battle it is handed to (its words are that battle's). Outside the lesson modes (game modes 4 and 5) the
// lesson calls do nothing. What the lessons do not offer yet is answered
// here, each call saying so.
#pragma once

#include "battle/battle_hosts.h"

namespace tutorial {

// The shell builds one and hands it to the battle.
class CTutorialManager;

class LessonBattleHost : public battle::BtlTutorialHost {
 public:
  explicit LessonBattleHost(CTutorialManager& manager) : manager_(manager) {}

  // Not built yet: the lessons' sample plays.
  int32_t MissionSampleState() override;

  void ResetTutorials() override;
  int32_t SceneFlowMode() override;
  bool LessonHitRules(battle::BtlLessonHitRules* rules) override;
  void UpdateTutorialLesson(const battle::BattleView& view, const battle::BtlFrameInput& input) override;
  void RestoreTutorialLesson() override;
  void AfterLessonLoad() override;
  void ProcessTutorialStateSlot() override;
  void RestartTutorialRound() override;
  bool TutorialPlaybackRunning() override;
  void PickTutorialHint() override;
  void StartLessonEndTalk() override;
  bool LessonRoundStartDone() override;
  bool LessonTalkPlaying() override;
  bool LessonPlacesInputDisplay() override;
  bool TakeAllLessonsCleared() override;
  bool OpenAllClearedMessage(int32_t side) override;
  bool AllClearedMessageOpen() override;
  void LessonHit(battle::CHARA_DATA* attacker, battle::CHARA_DATA* defender, bool guarded) override;
  bool FeedLessonInput(battle::BtlInputState& input, const battle::PLAYER_DATA* body, int32_t* direction, int32_t* buttons) override;

 private:
  CTutorialManager& manager_;
};

}  // namespace tutorial
