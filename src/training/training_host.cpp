#include "training/training_host.h"

#include "battle/battle_state.h"
#include "battle/objects/chara_data.h"
#include "battle/records/input_log.h"
#include "battle/training_words.h"
#include "core/battle_setting.h"
#include "online/online_state.h"
#include "training/pause_menu.h"
#include "training/training.h"
#include "training/training_control.h"
#include "training/training_dummy.h"
#include "training/training_mode.h"

using namespace battle;

namespace training {

namespace {

// The network training wait's state in which it asks for the network hold.
constexpr int32_t kNetTrainingWaitToMatch = 2;

// The dummy statuses that leave the dummy to a player's pad.
constexpr int32_t kDummyOtherPad = 4;
constexpr int32_t kDummyBothPlayers = 5;

// The game modes of the tutorial's lessons and of the characters'
// challenges.
constexpr int32_t kLessonGameMode = 4;
constexpr int32_t kChallengeGameMode = 5;

}  // namespace

void Training_SetControlledSide(int32_t player_side, int32_t side) {
  const int32_t status = TrainingSetting().block.dummyStatus;
  const bool both = status == kDummyOtherPad || (status == kDummyBothPlayers && side != player_side);
  for (int32_t s = 0; s < 2; ++s) {
    PLAYER_DATA* fighter = Btl_GetActiveFighter(s);
    if (fighter == nullptr) continue;
    fighter->control_kind = s == side || both ? 0 : 1;
  }
}

void TrainingBattleHost::ApplyTrainingRoundSettings(int32_t side, int32_t keep_same) {
  Training_ApplyRoundSettings(battle_, side, keep_same);
}


void TrainingBattleHost::SetTrainingControlledSide(int32_t player_side, int32_t side) {
  Training_SetControlledSide(player_side, side);
}

void TrainingBattleHost::ResetTrainingForBattle(bool playback) {
  // Every training battle starts or restarts with the function buttons
  // locked until both are let go, and with no menu left over.
  Training_CloseMenu();
  Training_RoundReset(battle_);
  Training_SetRestarting(0);
}

int32_t TrainingBattleHost::TrainingInputDisplaySwitch() {
  if (CBtlTrainingMode_Get().created == 0) return -1;
  // A lesson's display follows the lesson pause menu's own option, kept in
  // the save, not the training menu's switch.
  const int32_t mode = BtlSetting(battle_).GetGameMode();
  if (mode == kLessonGameMode || mode == kChallengeGameMode) return PauseMenu_StoredOption(sysdata_, kPauseInputDisplay) != 0 ? 1 : 0;
  return TrainingSetting().block.inputDisp != 0 ? 1 : 0;
}

int32_t TrainingBattleHost::TrainingReadoutSwitches() {
  if (CBtlTrainingMode_Get().created == 0) return -1;
  // Skill training and the lessons keep the frame-data and damage
  // read-outs to themselves.
  if (!BtlSetting(battle_).IsTraining()) return 0;
  const TrainingSettingsBlock& b = TrainingSetting().block;
  return (b.attackStatusDisp != 0 ? battle::kTrainingReadoutFramePanels : 0) |
         (b.damageDisp != 0 ? battle::kTrainingReadoutDamage : 0);
}

// The view shows the battle this host is built for: the menu works on that
// battle itself.
void TrainingBattleHost::UpdateTrainingMenu(const BattleView&) { Training_UpdateMenuState(lessons_, battle_, sysdata_); }

int32_t TrainingBattleHost::ReadTrainingHotkeys(const BtlFrameInput& input) { return Training_ReadHotkeys(battle_, input); }

bool TrainingBattleHost::PollTrainingPadCommand() { return Training_PollPadCommand(battle_); }

bool TrainingBattleHost::NetTrainingWaitForbidsPause() {
  // The wait's state 2 takes the player to the match (the network hold is
  // asked for in it).
  const online::NetTrainingWaitState& wait = online::g_NetTrainingWait;
  return wait.on != 0 && wait.state == kNetTrainingWaitToMatch;
}

// The displays' own words are the battle's and step with it; what is left
// here (the hide while the menu waits, the dummy's pad) reads neither the
// view nor whether the battle stepped.
void TrainingBattleHost::UpdateTrainingDisplays() { Training_UpdateDisplays(); }
int32_t TrainingBattleHost::TrainingDummySetting() { return TrainingSetting().block.appliedPosition; }
bool TrainingBattleHost::TrainingForcedAction() { return Training_HasStoredState(battle_); }
bool TrainingBattleHost::TrainingRestarting() { return Training_IsRestarting() != 0; }

// The dummy's recording played back as a round of its own, its CPU reader
// restarted after a position load and its reactions are not built yet:
// nothing starts and nothing is asked of the dummy.
void TrainingBattleHost::BeginTrainingRound() { Training_BeginRound(battle_); }
int32_t TrainingBattleHost::DecideDummyReaction(PLAYER_DATA* body, int32_t* refresh) {
  return TrainingDummy_DecideReaction(battle_, body, refresh);
}
int32_t TrainingBattleHost::DummyReactionWord() { return DummyWords(battle_).reaction_word; }
void TrainingBattleHost::SetDummyReactionWord(int32_t word) { DummyWords(battle_).reaction_word = word; }

}  // namespace training
