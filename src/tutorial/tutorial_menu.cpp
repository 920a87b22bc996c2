#include "tutorial/tutorial_menu.h"

#include "tutorial/tutorial_manager.h"

namespace tutorial {

CTutorialMenu& TutorialMenu() {
  static CTutorialMenu menu;
  return menu;
}

const CTutorialInfo_ItemFilter* TutorialMenu_GetCurrentFilter() {
  const CTutorialMenu& m = TutorialMenu();
  if (!m.has_lesson_set || m.filter_cursor < 0 || static_cast<size_t>(m.filter_cursor) >= m.filters.size())
    return nullptr;
  return &m.filters[static_cast<size_t>(m.filter_cursor)];
}

int32_t TutorialMenu_CountCleared(int32_t filter_id, int32_t* lessons, int32_t* cleared) {
  int32_t n = 0, done = 0;
  bool slow = false;
  for (const TutorialMenuLesson& l : TutorialMenu().lessons) {
    if (filter_id != 0 && l.filter != filter_id) continue;
    ++n;
    if (l.status != 0) ++done;
    if (l.status == 10) slow = true;
  }
  if (lessons != nullptr) *lessons = n;
  if (cleared != nullptr) *cleared = done;
  if (done < n || n == 0) return 0;
  return slow ? 10 : 1;
}

int32_t TutorialMenu_CheckAllClearedOnce(int32_t ask) {
  const CTutorialInfo_ItemFilter* filter = TutorialMenu_GetCurrentFilter();
  if (filter == nullptr || TutorialMenu_CountCleared(filter->filter, nullptr, nullptr) == 0) return 0;
  CTutorialManager& manager = TutorialManager();
  if (ask != 0) return manager.allClearedAnnounced == 0 ? 1 : 0;
  manager.allClearedAnnounced = 1;
  return 1;
}

int32_t TutorialMenu_GetNextLesson(int32_t lesson) {
  const int32_t count = TutorialManager().GetLessonCount();
  const int32_t next = lesson < 0 ? 0 : lesson + 1;
  return next < count ? next : -1;
}

int32_t TutorialMenu_GetChosenLesson() {
  const int32_t chosen = TutorialMenu().chosen_lesson;
  return chosen >= 0 && chosen < TutorialManager().GetLessonCount() ? chosen : 0;
}

}  // namespace tutorial
