/*
 * Turns a cleared lesson into save summaries, play points and achievements. The entry point picks
 * one of two accountings by lesson kind; each recounts the set from the manager's status bytes,
 * rewrites the summary bytes in the progress block, and rewards from the fresh counts. No running
 * total is kept, so the new clear must already have its status stored when this is called. The
 * readers take summaries straight from that block, and the save host copies it whole.
 */
#include "tutorial/lesson_results.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "save/play_points.h"
#include "save/play_records.h"
#include "save/progress_save_block.h"
#include "tutorial/tutorial_manager.h"

namespace tutorial {

namespace {

constexpr int32_t kSummaryCap = 250;
constexpr int32_t kSetCompleteBonus = 10000;
// The common tutorial's summary bytes.
constexpr int32_t kCommonSlowByte = 3070;
constexpr int32_t kCommonClearedByte = 3071;
// A character area's summary bytes (offsets inside its 1,024).
constexpr int32_t kCharaClearedByte = 1023;
constexpr int32_t kCharaCategoryClearedByte = 1022;  // - k
constexpr int32_t kCharaSlowByte = 1013;
constexpr int32_t kCharaCategorySlowByte = 1012;  // - k
constexpr int32_t kCategoryIndexes = 6;
constexpr int32_t kFirstCountedCategory = 4;

// Keeps a count inside one byte: 260 cleared lessons are stored as 250, where a plain cast would
// leave 4.
uint8_t Cap(int32_t n) { return static_cast<uint8_t>(std::min(n, kSummaryCap)); }

int32_t CharaBase(int32_t c) { return kProgressCharaBase + kProgressCharaStride * c; }

// The tutorial's lessons by filter: a set that leaves any lesson without a
// filter keeps no summary and pays nothing.
void RecordTutorialClear(CTutorialManager& m, const CTutorialInfo_Item& cleared, int32_t firstClear) {
  const std::vector<CTutorialInfo_Item>& lessons = m.GetLessonSet()->Info().lessons;
  int32_t highest = 0;
  for (const CTutorialInfo_Item& l : lessons) {
    if (l.filter < 1) return;
    highest = std::max(highest, l.filter);
  }
  // Slot 0 stays unused because filters start at 1. A lesson with a filter above 5 counts toward
  // the set's totals but in no per-filter slot.
  int32_t per_filter[6] = {}, cleared_per_filter[6] = {};
  int32_t k = 0, l_cleared = 0;
  bool slow = false;
  for (size_t i = 0; i < lessons.size(); ++i) {
    const int32_t st = m.GetLessonStatus(static_cast<int32_t>(i));
    const int32_t f = lessons[i].filter;
    ++k;
    if (f <= 5) ++per_filter[f];
    if (st != 0) {
      ++l_cleared;
      if (f <= 5) ++cleared_per_filter[f];
      if (st == kLessonStatusSlow) slow = true;
    }
  }
  uint8_t* block = m.ProgressBlock();
  block[kCommonClearedByte] = Cap(l_cleared);
  block[kCommonSlowByte] = slow ? 1 : 0;
  const int32_t f = cleared.filter;
  if (firstClear != 0) {
    // A count of exactly 1 means this clear opened its filter. The tens bonus uses the uncapped
    // count: the 20th clear pays PlayPoints_AddTimes2(20), the 21st gets nothing from it.
    if (f >= 1 && f <= 5 && cleared_per_filter[f] == 1) PlayPoints_AddBonusByKindB(f - 1);
    if (l_cleared % 10 == 0) PlayPoints_AddTimes2(l_cleared);
    if (l_cleared >= k) PlayPoints_Add(kSetCompleteBonus);
  }
  // Filters 1 to 3 each have their achievement once all their lessons are
  // cleared (a first clear checks every one, a clear again its own).
  for (int32_t filter = 1; filter <= 3 && filter <= highest; ++filter) {
    if (firstClear == 0 && filter != f) continue;
    if (per_filter[filter] > 0 && cleared_per_filter[filter] == per_filter[filter])
      save::Achievement_Unlock(13 + filter);
  }
}

void RecordCharaClear(CTutorialManager& m, const CTutorialInfo_Item& cleared, int32_t firstClear) {
  // A base of 6,144 gives character 2. A base under 4,096 becomes -1 without dividing, because a
  // small negative difference would truncate to 0 and pass as character 0.
  const int32_t c = m.GetProgressBase() >= kProgressCharaBase
                        ? (m.GetProgressBase() - kProgressCharaBase) / kProgressCharaStride
                        : -1;
  if (c < 0 || c >= kProgressCharaCount) return;
  const std::vector<CTutorialInfo_Item>& lessons = m.GetLessonSet()->Info().lessons;
  int32_t b = -1;
  for (const CTutorialInfo_Item& l : lessons) b = std::max(b, l.category - kFirstCountedCategory);
  int32_t per_cat[kCategoryIndexes] = {}, cleared_per_cat[kCategoryIndexes] = {};
  bool slow_per_cat[kCategoryIndexes] = {};
  int32_t existing = 0, j = 0;
  bool slow = false;
  for (size_t i = 0; i < lessons.size(); ++i) {
    const int32_t st = m.GetLessonStatus(static_cast<int32_t>(i));
    const int32_t ci = lessons[i].category - kFirstCountedCategory;
    const bool counted = ci >= 0 && ci < kCategoryIndexes;
    ++existing;
    if (counted) ++per_cat[ci];
    if (st != 0) {
      ++j;
      if (counted) ++cleared_per_cat[ci];
    }
    if (st == kLessonStatusSlow) {
      slow = true;
      if (counted) slow_per_cat[ci] = true;
    }
  }
  uint8_t* area = m.ProgressBlock() + CharaBase(c);
  area[kCharaClearedByte] = Cap(j);
  area[kCharaSlowByte] = slow ? 1 : 0;
  // Index 0 is written every time, higher ones only up to b, the set's highest category index;
  // bytes above that keep their old values. Index 2 has its count at 1,020 and its slow flag at
  // 1,010.
  for (int32_t k = 0; k < kCategoryIndexes; ++k) {
    if (k > 0 && b < k) break;
    area[kCharaCategoryClearedByte - k] = Cap(cleared_per_cat[k]);
    area[kCharaCategorySlowByte - k] = slow_per_cat[k] ? 1 : 0;
  }
  // Summed after this character's count was written above, so s includes the clear just made.
  int32_t s = 0;
  for (int32_t other = 0; other < kProgressCharaCount; ++other)
    s += m.ProgressBlock()[CharaBase(other) + kCharaClearedByte];
  if (firstClear != 0) {
    const int32_t ci = cleared.category - kFirstCountedCategory;
    if (ci >= 0 && ci <= b && ci < kCategoryIndexes && cleared_per_cat[ci] == 1) PlayPoints_AddBonusByKindA(ci);
    if (s % 10 == 0) PlayPoints_AddTimes5(s);
    if (j >= existing) PlayPoints_Add(kSetCompleteBonus);
    // A total of 0 or less turns this bonus off; without the first test, any first clear would
    // meet s >= 0.
    if (m.characterLessonTotal > 0 && s >= m.characterLessonTotal) PlayPoints_AddFlat50000();
  }
  // Added over all characters, and checked on repeat clears too. Sums of 10, 7 and 6 unlock 11 and
  // 13 but not 12, which needs 8.
  int32_t sums[3] = {};
  for (int32_t other = 0; other < kProgressCharaCount; ++other) {
    for (int32_t k = 0; k < 3; ++k) sums[k] += m.ProgressBlock()[CharaBase(other) + kCharaCategoryClearedByte - k];
  }
  if (sums[0] > 9) save::Achievement_Unlock(11);
  if (sums[1] > 7) save::Achievement_Unlock(12);
  if (sums[2] > 5) save::Achievement_Unlock(13);
}

}  // namespace

void TutorialLessons_RecordClear(CTutorialManager& manager, int32_t firstClear) {
  const CTutorialInfo_Item* cleared = manager.GetCurrentLesson();
  if (cleared == nullptr || manager.GetLessonSet() == nullptr) return;
  if (manager.GetLessonKind() == kLessonKindTutorial) RecordTutorialClear(manager, *cleared, firstClear);
  if (manager.GetLessonKind() == kLessonKindChallenge) RecordCharaClear(manager, *cleared, firstClear);
}

int32_t TutorialProgress_GetSummary(const CTutorialManager& manager, int32_t c, int32_t k) {
  if (c < 0 || c >= kProgressCharaCount) return 0;
  // Settled before the subtraction, so the read stays on the six count bytes, offsets 1,022 down
  // to 1,017.
  const int32_t index = k >= 1 && k <= 5 ? k : 0;
  return manager.ProgressBlock()[CharaBase(c) + kCharaCategoryClearedByte - index];
}

int32_t TutorialProgress_GetCleared(const CTutorialManager& manager, int32_t c) {
  if (c < 0 || c >= kProgressCharaCount) return 0;
  return manager.ProgressBlock()[CharaBase(c) + kCharaClearedByte];
}

// Both copies move the full 65,536 bytes, so the caller's buffer must hold that many.
void LessonProgressSaveHost::Write(uint8_t* out) { std::memcpy(out, manager_.ProgressBlock(), kProgressBlockBytes); }
void LessonProgressSaveHost::Read(const uint8_t* in) { std::memcpy(manager_.ProgressBlock(), in, kProgressBlockBytes); }

}  // namespace tutorial
