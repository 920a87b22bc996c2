// Public header of src/tutorial (namespace tutorial): the tutorial menu as
// the battle's lesson end sees it: the lesson set's filters, the filter
// under the menu's filter cursor and whether every lesson of it is cleared.
//
// The menu itself (its lesson list, groups, cursors and drawing) is not
// built yet: until it is, the lesson set's loader fills the filters and
// each lesson's filter and progress status here, and the cursor stays
// where it was put. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tutorial/lesson_set.h"

namespace tutorial {

// A lesson as the menu counts it: the filter it belongs to and its progress
// status (0 not cleared; 10 cleared below full speed; any other nonzero
// value cleared).
struct TutorialMenuLesson {
  int32_t filter = 0;
  int32_t status = 0;
};

struct CTutorialMenu {
  bool has_lesson_set = false;
  std::vector<CTutorialInfo_ItemFilter> filters;
  std::vector<TutorialMenuLesson> lessons;
  int32_t filter_cursor = 0;
  // The lesson the menu closed on.
  int32_t chosen_lesson = 0;
  // Set by the battle's lesson end once the filter's lessons are all
  // cleared.
  int32_t all_cleared = 0;
};
CTutorialMenu& TutorialMenu();

// The filter entry under the filter cursor; null without a lesson set or
// when the cursor is at or past the end of the filters.
const CTutorialInfo_ItemFilter* TutorialMenu_GetCurrentFilter();
// The lessons of filter `filter_id` (every lesson for 0): how many, how many
// are cleared, and the mark: 0 unless all are cleared, 10 when all are and
// any of them was cleared below full speed, else 1.
int32_t TutorialMenu_CountCleared(int32_t filter_id, int32_t* lessons, int32_t* cleared);
// For the filter under the cursor when all its lessons are cleared: with
// `ask` 1 whether the manager has not announced it yet; with `ask` 0 marks
// it announced and answers 1. 0 when not all are cleared or there is no
// filter entry.
int32_t TutorialMenu_CheckAllClearedOnce(int32_t ask);
// The lesson after `lesson` in the menu's order (until the menu has its
// own order, the lesson set's); -1 at the end or without a lesson set.
int32_t TutorialMenu_GetNextLesson(int32_t lesson);
// The lesson the menu's cursor chose (0 when outside the list).
int32_t TutorialMenu_GetChosenLesson();

}  // namespace tutorial
