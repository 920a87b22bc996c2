// Public header of src/save (namespace save).
// The bookkeeping that follows a battle or a mode: character use and arcade
// clear counters, unlocks earned by clears, results that award achievements,
// and the 256 battle-activity counters of ranked online matches with their
// 100-match history and rolling statistics.
//
// The counters live in the system save data (save/sys_save_data.h). Most
// operations do nothing in a demo battle, during replay playback or while
// this machine only watches an online battle; no achievement is awarded
// while the save data's suppression flag is set.
#pragma once

#include <cstdint>
#include <vector>

namespace battle {
class BattleView;
}

namespace save {

namespace sysdata {
struct SysSaveData;
}  // namespace sysdata

// What the records read of the battle that just ended they read from the
// battle's view, which their caller hands them: the sides' characters and
// single-play runs (the records it carries, battle/battle_setup.h), the
// result record and whether it played a replay back; and from the
// character table with its unlock requirements (`BtlCharaTable()`). Demo
// battles and watching are told by the side predicates of
// online/online_hooks.h.
//
// What the modes above the records know, they write here as they go (the
// records never call up): the story route (-1 none), whether a challenger
// interrupted arcade, the network menu's exit flag and the characters
// character select offers, in its order.
struct PlayRecordModeWords {
  int32_t story_route = -1;
  bool versus_challenge = false;
  bool net_menu_exit = false;
  std::vector<int32_t> selectable_characters;
};
PlayRecordModeWords& PlayRecordModes();

// Battle settings predicates (mode-flag word and single-play kind).
bool IsArcadeMode();        // 0 and 0
bool IsTrainingMode();      // 0 and 1
bool IsScoreAttackMode();   // 0 and 2
bool IsTimeAttackMode();    // 0 and 3
bool IsSurvivalMode();      // 0 and 4

void CountCharaUse(const battle::BattleView& battle, int32_t side, int32_t chara, int32_t cls);
// Into `data`, the system data: the clear counted, the clear record and
// the unlocks the clears open.
void RecordArcadeClearAndUnlocks(const battle::BattleView& battle, sysdata::SysSaveData& data);
void CheckResultAchievements(const battle::BattleView& battle);
void ArcadeClearAchievements();
void CountFinishKind(const battle::BattleView& battle, int32_t side, int32_t finish_kind, int32_t cls);
bool IsFinishKindSpecial(int32_t kind);
void RecordArcadeWin(const battle::BattleView& battle);

// Achievement helpers; each awards nothing while suppressed and returns the
// number it awarded (0 for none).
int32_t Achievement_Unlock(int32_t n);
int32_t Achievement_If18(bool flag);
int32_t Achievement_OwnSide26(int32_t side);
struct AchievementFlagRecord {
  uint8_t flags[3] = {0, 0, 0};
};
// Awards 14, 15 and 16 for the three flags; returns how many it awarded.
int32_t Achievement_Flags(const AchievementFlagRecord& record);
int32_t Achievement_Thresholds(int32_t b, int32_t c, int32_t d);

// Frames as minutes, seconds and hundredths; 360,001 frames or more give
// 99, 59, 99.
void Time_SplitFrames(int32_t frames, int32_t* minutes, int32_t* seconds, int32_t* hundredths);

// ---- battle activities ----
inline constexpr int32_t kBattleActivityCount = 256;
inline constexpr int32_t kCountTableLength = 100;

// A rolling record: the last 100 values, newest first, with their sum.
struct CountTable {
  uint16_t values[kCountTableLength] = {};
  uint32_t sum = 0;
};
uint16_t GetCountTableMax(const CountTable& table);
void SumCountTable(CountTable* table);

// Queued (60 frames) in the battle scene while a replay is recorded or a
// network session runs; at once otherwise.
void IncrementBattleActivity(int32_t n);
void SetBattleActivity(int32_t n, int32_t value);
void AddStatCounter(int32_t n, int32_t value);
// At once. Indices outside 0..255 are ignored (Get answers 0).
void BattleActivity_Set(int32_t n, int32_t value);
void BattleActivity_Increment(int32_t n);
void BattleActivity_Add(int32_t n, int32_t value);
int32_t BattleActivity_Get(int32_t n);
void BattleActivity_Clear();

// Stamps the local date and time of the storefront's server clock (the
// machine's clock while the storefront gives none) and both characters.
void SetBattleStartActivities(const battle::BattleView& battle);
// The same at a given time (seconds since 1970).
void SetBattleStartActivitiesAt(const battle::BattleView& battle, int64_t seconds);
// Ranked matches only; the second form runs in any match.
void ShiftBattleActivityHistory();
void ShiftBattleActivityHistoryAlways();
int32_t BattleActivityHistory_Get(int32_t row, int32_t n);
const CountTable& BattleActivityStats(int32_t n);
// The published maxima of records 25 and 26.
int32_t BattleActivityStatMax(int32_t n);
void ResetBattleActivities();

// Usage flags: a 6,400-byte table of 64-bit rows, and the save data's
// 40 x 128 byte flag table.
inline constexpr int32_t kUsageFlagRows = 800;
void UsageFlags_Clear();
void UsageFlags_Set(bool suppress, int32_t index, int32_t table);
void UsageFlags_SetBit(uint64_t* buffer, int32_t rows, int32_t row, int32_t index);
uint64_t UsageFlags_Row(int32_t row);

}  // namespace save
