#include "training/training.h"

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
  if (block.allBoundRecovery >= 0) return block.allBoundRecovery == 3 ? 1 : block.allBoundRecovery;
  return block.quickRecovery;
}

CBtlTrainingSetting& TrainingSetting() {
  static CBtlTrainingSetting setting;
  return setting;
}

bool NameDiffers(const std::string& text, const char* name) { return text != (name != nullptr ? name : ""); }

namespace {

using ListTexts = std::vector<std::array<char, CBtlTrainingMenu::kListTextSize>>;

void FillListTexts(const std::vector<std::string>& texts, ListTexts* out) {
  out->assign(texts.size(), {});
  for (size_t i = 0; i < texts.size(); ++i) {
    const size_t n = std::min(texts[i].size(), CBtlTrainingMenu::kListTextSize - 1);
    std::copy_n(texts[i].data(), n, (*out)[i].data());
  }
}

const char* ListTextAt(const ListTexts& texts, int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= texts.size() || texts[static_cast<size_t>(n)][0] == '\0') return nullptr;
  return texts[static_cast<size_t>(n)].data();
}

}  // namespace

void CBtlTrainingMenu::SetListTexts(const std::vector<std::string>& texts) { FillListTexts(texts, &texts_); }
void CBtlTrainingMenu::SetListTexts2(const std::vector<std::string>& texts) { FillListTexts(texts, &texts2_); }
const char* CBtlTrainingMenu::GetListText(int32_t n) const { return ListTextAt(texts_, n); }
const char* CBtlTrainingMenu::GetListText2(int32_t n) const { return ListTextAt(texts2_, n); }

int32_t CBtlTrainingMenu::GetListCount(int32_t list) const {
  const int32_t p = list < 0 ? page : list;
  if (p < 0 || p >= kPageCount) return 0;
  return static_cast<int32_t>(pageItems[p].size());
}

void TrainingValuePicker::Open(int32_t current, int32_t openMode) {
  if (entries.empty() || isOpen != 0) return;
  isOpen = 1;
  resultReady = 0;
  alpha = 0;
  inputDirection = 0;
  inputDecide = inputCancel = inputDefault = 0;
  result = cursor = current;
  mode = openMode;
  defaultIndex = -1;
  cancelled = 1;
  top = 0;
  const int32_t count = static_cast<int32_t>(entries.size());
  if (count > kVisibleRows) top = std::min(count - kVisibleRows, current - 5);
  if (top < 0) top = 0;
  state = 1;
  firstFrame = 1;
  frameCount = 0;
}

void TrainingValuePicker::Clear() {
  title.clear();
  entries.clear();
  defaultIndex = -1;
  mode = 0;
}

TrainingValuePicker& ValuePicker() {
  static TrainingValuePicker picker;
  return picker;
}

}  // namespace training
