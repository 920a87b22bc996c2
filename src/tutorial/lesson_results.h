// src/tutorial (namespace tutorial): what clearing lessons leaves in the
// save data. Each lesson has a status byte in the tutorial manager's
// 65,536-byte progress block (which the save data carries whole), each set
// keeps summary counts there, and first clears pay play points and unlock
// achievements.
//
// Block layout: the common sets' lessons at 2,048 + saveslot, with the
// common tutorial's "some lesson cleared below full speed" byte at 3,070
// and its cleared count at 3,071; character c's lessons at 4,096 + 1,024 c
// + saveslot, its cleared count at + 1,023, its cleared count of category
// index k (category - 4) at + 1,022 - k, and the slow-clear bytes at
// + 1,013 and + 1,012 - k. A status read or write that would leave the
// block or reach a set's summary bytes is ignored. Game thread.
#pragma once

#include <cstdint>

#include "save/progress_save_block.h"

namespace tutorial {

class CTutorialManager;

inline constexpr int32_t kLessonStatusNone = 0;
inline constexpr int32_t kLessonStatusCleared = 1;
inline constexpr int32_t kLessonStatusSlow = 10;

inline constexpr int32_t kProgressBlockBytes = 65536;
inline constexpr int32_t kProgressCommonBase = 2048;
inline constexpr int32_t kProgressCharaBase = 4096;
inline constexpr int32_t kProgressCharaStride = 1024;
// Characters the summaries and achievements count.
inline constexpr int32_t kProgressCharaCount = 39;

// The accounting of a lesson cleared outside the assisted try: the set's
// summary bytes, and for a first clear the play points (lesson kind 0 the
// tutorial's, kind 1 the character's; other kinds nothing). Achievements
// follow the cleared counts.
void TutorialLessons_RecordClear(CTutorialManager& manager, int32_t firstClear);
// The cleared count of character c in category index k (1..5; any other
// k reads index 0); 0 for c above 38.
int32_t TutorialProgress_GetSummary(const CTutorialManager& manager, int32_t c, int32_t k);
// Character c's cleared lessons over all its categories; 0 for a c
// outside 0..38.
int32_t TutorialProgress_GetCleared(const CTutorialManager& manager, int32_t c);

// The save data carries the manager's progress block: the shell builds the
// save flow with this host of it.
class LessonProgressSaveHost : public save::ProgressSaveBlockHost {
 public:
  explicit LessonProgressSaveHost(CTutorialManager& manager) : manager_(manager) {}
  void Write(uint8_t* out) override;
  void Read(const uint8_t* in) override;

 private:
  CTutorialManager& manager_;
};

}  // namespace tutorial
