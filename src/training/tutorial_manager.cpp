/*
 * Keeps one program-wide copy of the current lesson entry, so the caller's entry need not outlive
 * the call; a change of entry leaves the step index alone.
 */
#include "training/tutorial_manager.h"

namespace training {

void CTutorialManager::Reset() {
  hasEntry_ = false;
  entry_ = TutorialLessonEntry{};
  stepIndex_ = 0;
}

void CTutorialManager::SetCurrentEntry(const TutorialLessonEntry* entry) {
  hasEntry_ = entry != nullptr;
  entry_ = entry != nullptr ? *entry : TutorialLessonEntry{};
}

CTutorialManager& TutorialManager() {
  static CTutorialManager manager;
  return manager;
}

void Tutorial_ResetAll() { TutorialManager().Reset(); }

}  // namespace training
