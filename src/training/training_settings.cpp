/*
 * Puts the training settings back to their defaults while carrying over the values a reset must
 * not lose, and answers which recovery applies. The three recovery choices share one override,
 * allBoundRecovery, which wins over the separate setting whenever it is 0 or more. TrainingSetting
 * hands out one object.
 */
#include "training/training_settings.h"

#include <algorithm>
#include <iterator>

namespace training {

void CBtlTrainingSetting::ResetSettings() {
  const TrainingSettingsBlock kept = block;
  block = TrainingSettingsBlock{};
  block.dummyRecType = kept.dummyRecType;
  block.fervorMode = kept.fervorMode;
  std::copy(std::begin(kept.gaugeValue), std::end(kept.gaugeValue), std::begin(block.gaugeValue));
  block.changeChara1P = kept.changeChara1P;
  block.changeChara2P = kept.changeChara2P;
  block.changeStage = kept.changeStage;
  block.changeBgm = kept.changeBgm;
  block.appliedPosition = kept.appliedPosition;
  block.recordInputSeen = kept.recordInputSeen;
  block.reserved908 = kept.reserved908;
  block.rankMatchStandbyStop = kept.rankMatchStandbyStop;
  menuPage = menuScroll = menuCursor = 0;
  replayPhase = replayReady = reactionArmed = 0;
}

int32_t CBtlTrainingSetting::AirRecoveryChoice() const {
  return block.allBoundRecovery >= 0 ? block.allBoundRecovery : block.airRecovery;
}

int32_t CBtlTrainingSetting::DownRecoveryChoice() const {
  return block.allBoundRecovery >= 0 ? block.allBoundRecovery : block.downRecovery;
}

int32_t CBtlTrainingSetting::QuickRecoveryChoice() const {
  // The override's 3 becomes 1 here, while the air and down choices return it as 3; 0, 1 and 2
  // pass unchanged.
  if (block.allBoundRecovery >= 0) return block.allBoundRecovery == 3 ? 1 : block.allBoundRecovery;
  return block.quickRecovery;
}

CBtlTrainingSetting& TrainingSetting() {
  static CBtlTrainingSetting setting;
  return setting;
}

}  // namespace training
