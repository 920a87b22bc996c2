#include "tutorial/tutorial_manager.h"

#include <utility>

#include "core/game_file.h"

using namespace core;

namespace tutorial {

void CTutorialManager::Reset() {
  hasEntry_ = false;
  entry_ = TutorialLessonEntry{};
  stepIndex_ = 0;
  lessonIndex_ = 0;
  lessonEnemy_ = kDefaultLessonEnemy;
  lessonCom_.clear();
  commonCom_.clear();
  hasCommon_ = false;
  talks_[0].clear();
  talks_[1].clear();
  allClearedAnnounced = 0;
  SelectLessonTalk(0, 0);
  if (!dialog_.IsIdle()) dialog_.Close(true);
}

void CTutorialManager::SetLessonTalk(int32_t row, int32_t index, CTutorialTalk talk) {
  if (row < 0 || row > 1 || index < 0) return;
  std::vector<CTutorialTalk>& list = talks_[row];
  const auto at = static_cast<size_t>(index);
  if (at >= list.size()) {
    if (talk.items.empty()) return;
    list.resize(at + 1);
  }
  // The reader may point at the talk being replaced.
  if (reader_.talk == &list[at]) reader_.SetTalk(nullptr);
  list[at] = std::move(talk);
}

void CTutorialManager::SelectLessonTalk(int32_t row, int32_t lessonIndex) {
  talkRow_ = row;
  if (lessonIndex != -1) lessonIndex_ = lessonIndex;
  const CTutorialTalk* talk = nullptr;
  if (row >= 0 && row <= 1 && lessonIndex_ >= 0 && static_cast<size_t>(lessonIndex_) < talks_[row].size()) {
    const CTutorialTalk& t = talks_[row][static_cast<size_t>(lessonIndex_)];
    if (!t.items.empty()) talk = &t;
  }
  reader_.SetTalk(talk);
}

void CTutorialManager::SetCurrentEntry(const TutorialLessonEntry* entry) {
  hasEntry_ = entry != nullptr;
  entry_ = entry != nullptr ? *entry : TutorialLessonEntry{};
}

void CTutorialManager::SetLesson(int32_t index, int32_t enemy) {
  lessonIndex_ = index;
  lessonEnemy_ = enemy >= 0 ? enemy : kDefaultLessonEnemy;
}

void CTutorialManager::SetLessonComFile(int32_t index, std::vector<uint8_t> text) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= lessonCom_.size()) {
    if (text.empty()) return;
    lessonCom_.resize(static_cast<size_t>(index) + 1);
  }
  lessonCom_[static_cast<size_t>(index)] = std::move(text);
}

const std::vector<uint8_t>* CTutorialManager::GetOpponentComFile() const {
  if (lessonIndex_ >= 0 && static_cast<size_t>(lessonIndex_) < lessonCom_.size() &&
      !lessonCom_[static_cast<size_t>(lessonIndex_)].empty())
    return &lessonCom_[static_cast<size_t>(lessonIndex_)];
  return hasCommon_ ? &commonCom_ : nullptr;
}

int32_t CTutorialManager::LoadLessonComFile(const std::string& enemyComPath) {
  if (hasCommon_) return 0;
  std::vector<uint8_t> text;
  // An empty file is no AI either: the opponent keeps the one it has.
  if (!enemyComPath.empty() && ReadGameFileWhole(enemyComPath.c_str(), &text) && !text.empty()) {
    commonCom_ = std::move(text);
    hasCommon_ = true;
  }
  return 1;
}

CTutorialManager& TutorialManager() {
  static CTutorialManager manager;
  return manager;
}

void Tutorial_ResetAll() { TutorialManager().Reset(); }

}  // namespace tutorial
