// Public header of src/training (namespace training): the training mode as
// the battle sees it (battle/battle_hosts.h, BtlTrainingHost), handed to the
// battle by the shell. What the mode does not offer yet is answered here,
// each call saying so.
#pragma once

#include "battle/battle_hosts.h"

namespace battle {
struct BattleState;
}

namespace save::sysdata {
struct SysSaveData;
}

namespace tutorial {
class TutorialBattleHost;
}

namespace training {

// The shell builds one for its battle and hands it to that battle: the
// dummy, the menu and the read-outs work on that battle's words. The menu's
// way back to a challenge sets the lesson up through `lessons` (the
// select's records). `sysdata`, the system data, keeps the lessons' stored
// options and is what the menu's setting screens edit.
class TrainingBattleHost : public battle::BtlTrainingHost {
 public:
  TrainingBattleHost(battle::BattleState& battle, tutorial::TutorialBattleHost& lessons,
                     save::sysdata::SysSaveData& sysdata)
      : battle_(battle), lessons_(lessons), sysdata_(sysdata) {}
  // The dummy's recorded round and its reactions (training_dummy.h).
  void BeginTrainingRound() override;
  int32_t DecideDummyReaction(battle::PLAYER_DATA* body, int32_t* refresh) override;
  int32_t DummyReactionWord() override;
  void SetDummyReactionWord(int32_t word) override;

  void ApplyTrainingRoundSettings(int32_t side, int32_t keep_same) override;
  void SetTrainingControlledSide(int32_t player_side, int32_t side) override;
  void ResetTrainingForBattle(bool playback) override;
  void UpdateTrainingMenu(const battle::BattleView& view) override;
  int32_t ReadTrainingHotkeys(const battle::BtlFrameInput& input) override;
  bool PollTrainingPadCommand() override;
  bool NetTrainingWaitForbidsPause() override;
  void UpdateTrainingDisplays() override;
  int32_t TrainingInputDisplaySwitch() override;
  int32_t TrainingReadoutSwitches() override;
  int32_t TrainingDummySetting() override;
  bool TrainingForcedAction() override;
  bool TrainingRestarting() override;

 private:
  battle::BattleState& battle_;
  tutorial::TutorialBattleHost& lessons_;
  save::sysdata::SysSaveData& sysdata_;
};


// Who controls the training fighters: the active fighter of `side` is the
// player's and the other side's the computer's (the training dummy); with
// the dummy driven by another pad (dummy status 4), and with both sides
// the players' (status 5) while `side` is not the player's side, the other
// side's fighter is a player's too.
void Training_SetControlledSide(int32_t player_side, int32_t side);
// A training round's settings for the player's side (every battle start or
// restart, a state load, each stop of the recorder): the player controls
// the dummy while it records; otherwise the menu's playback kind either
// plays an enabled slot (looped, or kept through a restart), waits for its
// trigger, or leaves the dummy to the computer. The recovery settings and
// the positions join it with the training menu. Defined with the dummy
// (training_dummy.cpp).
void Training_ApplyRoundSettings(battle::BattleState& battle, int32_t player_side, int32_t keep_same);

}  // namespace training
