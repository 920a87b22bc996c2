/*
 * Updates the save data after battles and modes: character counters, unlock flags, achievements
 * and the activity counters of ranked matches. A match's activities collect in g_activity, which
 * is cleared and stamped at battle start; the shift then moves them into row 0 of the saved
 * history, feeds the rolling statistics and clears them again. The mode words in g_modes are read
 * here but filled in from above, so they must be current before a result is recorded. Achievements
 * pass through Achievement_Unlock, where the suppression flag stops them.
 */
#include "save/play_records.h"

#include <algorithm>
#include <ctime>

#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "online/online_hooks.h"
#include "online/online_state.h"
#include "save/achievement_queue.h"
#include "save/sys_save_data.h"
#include "storefront/storefront.h"
#include "battle/view.h"

using namespace core;

namespace save {

namespace {

constexpr int32_t kStageTimeSlots = battle::CBtlPcInfo::kStageTimeSlots;
constexpr int32_t kTenMinutes = 10;
constexpr int32_t kMaxUnlockEntries = 40;
constexpr int32_t kPublishedStatA = 25;
constexpr int32_t kPublishedStatB = 26;
constexpr int32_t kRankMarkOnClear = 99;
constexpr int64_t kScoreAchievementTotal = 1000000000;

PlayRecordModeWords g_modes;

// The counters of the running match. They are 16 bits wide and wrap;
// ShiftBattleActivityHistoryAlways copies them to the save data.
uint16_t g_activity[kBattleActivityCount] = {};
CountTable g_stats[kBattleActivityCount];
// Largest values of statistics 25 and 26, in that order. They are refreshed by the history shift
// and cleared by the reset, so they lag behind g_activity during a match.
int32_t g_stat_max[2] = {0, 0};
uint64_t g_usage_bits[kUsageFlagRows] = {};

int32_t HumanSide() { return g_BtlSetting.GetMainSide(); }
bool IsDemo() { return online::IsDemoBattle(); }
bool IsReplayPlayback(const battle::BattleView& battle) { return online::IsReplayInput(battle); }
bool Watching() { return online::NetIsWatching(); }
bool VersusChallenge() { return g_modes.versus_challenge; }
bool NetMenuExit() { return g_modes.net_menu_exit; }
// The mask keeps the index at 0 or 1 whatever side is passed; -1 reads side 1.
int32_t SideChara(const battle::BattleView& battle, int32_t side) { return battle.Carried().BtlPcInfo[side & 1].chara_no; }
const battle::CBtlPcInfo& SideInfo(const battle::BattleView& battle, int32_t side) {
  return battle.Carried().BtlPcInfo[side & 1];
}
int32_t CharaTableCount() { return static_cast<int32_t>(battle::BtlCharaTable().entries.size()); }
const battle::CBtlCharaTable::Entry& CharaTableEntry(int32_t i) { return battle::BtlCharaTable().entries[static_cast<size_t>(i)]; }

int32_t ModeFlags() { return g_BtlSetting.GetGameMode(); }
int32_t PlayKind() { return g_BtlSetting.GetSinglePlayKind(); }

// A challenger who interrupted arcade does not make the battle a versus one here, even in game
// mode 1 or 2.
bool IsVersusClass() { return (ModeFlags() == 1 || ModeFlags() == 2) && !VersusChallenge(); }

void AddCapped(uint32_t* value, uint32_t cap) {
  if (*value < cap) ++*value;
}

void AddByteCapped(uint8_t* value) {
  if (*value < sysdata::kByteCounterCap) ++*value;
}

bool Suppressed() { return sysdata::Get().achievement_suppressed != 0; }

bool ValidActivity(int32_t n) { return n >= 0 && n < kBattleActivityCount; }

// One rolling record takes a new value, the oldest dropping out.
void PushStat(CountTable* t, uint16_t value) {
  const uint16_t dropped = t->values[kCountTableLength - 1];
  // A sum that fell below its oldest value was damaged: rebuild it first.
  if (t->sum < dropped) SumCountTable(t);
  // Source and target overlap, so the copy runs from the end; a forward copy could spread the
  // newest value over the table.
  std::copy_backward(t->values, t->values + kCountTableLength - 1, t->values + kCountTableLength);
  t->values[0] = value;
  // The sum is adjusted instead of added up again: 500 with 35 coming in and 20 dropping out
  // becomes 515.
  t->sum = t->sum + value - dropped;
}

bool IsRankedMatch() { return online::NetIsRankedMatch(); }

}  // namespace

PlayRecordModeWords& PlayRecordModes() { return g_modes; }

bool IsArcadeMode() { return ModeFlags() == 0 && PlayKind() == 0; }
bool IsTrainingMode() { return ModeFlags() == 0 && PlayKind() == 1; }
bool IsScoreAttackMode() { return ModeFlags() == 0 && PlayKind() == 2; }
bool IsTimeAttackMode() { return ModeFlags() == 0 && PlayKind() == 3; }
bool IsSurvivalMode() { return ModeFlags() == 0 && PlayKind() == 4; }

// cls names the class of battle the caller is counting: 1 for online and versus battles, 0 for the
// rest. The battle's own class is worked out here, and the use counts only when the two agree, so
// a caller can ask for both classes without counting twice.
void CountCharaUse(const battle::BattleView& battle, int32_t side, int32_t chara, int32_t cls) {
  if (IsDemo() || IsReplayPlayback(battle)) return;
  int32_t mine = 0;
  if (online::NetOnlineFlag != 0) {
    // A negative local side means this machine plays no side; the remote player's character is not
    // counted in this save.
    if (online::NetLocalSide < 0 || side == online::NetRemoteSide) return;
    mine = 1;
  } else if (IsVersusClass()) {
    mine = 1;
  } else {
    if (NetMenuExit()) return;
    mine = 0;
  }
  if (mine != cls) return;
  if (sysdata::CharaProgress* c = sysdata::Chara(chara)) AddCapped(&c->use_count, sysdata::kCountCap);
}

// The clear is recorded before the unlock table is scanned, so the clear just made can already
// satisfy a requirement.
void RecordArcadeClearAndUnlocks(const battle::BattleView& battle, sysdata::SysSaveData& data) {
  if (!IsArcadeMode()) return;
  sysdata::CharaProgress* c = sysdata::Chara(data, SideChara(battle, HumanSide()));
  if (c == nullptr) return;
  AddCapped(&c->arcade_clear_count, sysdata::kCountCap);
  // Only a clear without a story route raises the clear record and the rank mark; a clear on a
  // route stops at the clear count above.
  if (g_modes.story_route == -1) {
    if (c->clear_record[0] < sysdata::kClearWordCap) ++c->clear_record[0];
    if (c->rank_mark < kRankMarkOnClear) c->rank_mark = kRankMarkOnClear;
  }
  const int32_t count = std::min(CharaTableCount(), kMaxUnlockEntries);
  for (int32_t i = 0; i < count; ++i) {
    const battle::CBtlCharaTable::Entry& e = CharaTableEntry(i);
    // The table is filled from the front, so the scan ends at the first unused entry.
    if (e.in_use == 0) break;
    // An entry whose first requirement is -1 asks for no clear and is not opened by this scan.
    if (e.required[0] == -1) continue;
    bool cleared = true;
    for (int32_t r : e.required) {
      if (r == -1) continue;
      const sysdata::CharaProgress* need = sysdata::Chara(data, r);
      // A clear in either record word will do, but each listed character needs one. A character
      // without a progress record counts as not cleared.
      if (need == nullptr || (need->clear_record[0] == 0 && need->clear_record[1] == 0)) cleared = false;
    }
    if (!cleared) continue;
    // One entry opens two slots four apart: unlock_slot 3 opens 3 and 7. A flag that is already
    // nonzero keeps its value.
    for (int32_t slot : {e.unlock_slot, e.unlock_slot + 4}) {
      uint8_t* flag = sysdata::UnlockFlag(data, slot);
      if (flag != nullptr && *flag == 0) *flag = 1;
    }
  }
}

// Handles score attack, time attack and survival; arcade clears have their own path in
// ArcadeClearAchievements. The running totals are stored even while achievements are suppressed,
// since suppression acts only inside Achievement_Unlock.
void CheckResultAchievements(const battle::BattleView& battle) {
  if (IsArcadeMode() || IsReplayPlayback(battle)) return;
  const int32_t human = HumanSide();
  if (online::NetOnlineFlag != 0 && (online::NetLocalSide < 0 || human == online::NetRemoteSide)) return;
  sysdata::SysSaveData& d = sysdata::Get();
  if (IsScoreAttackMode()) {
    const int64_t key = SideInfo(battle, human).GetScoreSortKey();
    // Added in 64 bits and capped before it is narrowed to the 32-bit word of the save.
    const int64_t total = std::min<int64_t>(static_cast<int64_t>(d.total_score) + key, sysdata::kTotalScoreCap);
    d.total_score = static_cast<uint32_t>(total);
    if (total >= kScoreAchievementTotal) Achievement_Unlock(5);
    Achievement_Unlock(4);
  } else if (IsTimeAttackMode()) {
    if (SideInfo(battle, human).time_attack_cleared == 0) return;
    const int32_t* times = SideInfo(battle, human).stage_times;
    int32_t fast = 0;
    for (int32_t i = 0; i < kStageTimeSlots; ++i) {
      // A slot holding 0 or less has no time and must not count as a fast stage.
      if (times[i] <= 0) continue;
      int32_t m = 0, s = 0, h = 0;
      Time_SplitFrames(times[i], &m, &s, &h);
      // Exactly ten minutes still counts: 36,000 frames split to 10, 0, 0, while 36,001 frames
      // give 10, 0, 1 and fail.
      if (m < kTenMinutes || (m == kTenMinutes && s == 0 && h == 0)) ++fast;
    }
    if (fast > 2) Achievement_Unlock(7);
    Achievement_Unlock(6);
  } else if (IsSurvivalMode()) {
    const int64_t wins = std::max(0, SideInfo(battle, human).survival_wins);
    // A run adds its wins plus one, so a run without a win still moves the total by 1. A kept
    // total of 6 and a run of 3 wins give 10, enough for achievement 8.
    const int64_t total = std::min<int64_t>(static_cast<int64_t>(d.survival_wins) + wins + 1, sysdata::kSurvivalWinCap);
    d.survival_wins = static_cast<int32_t>(total);
    if (total >= 10) Achievement_Unlock(8);
    if (total >= 20) Achievement_Unlock(9);
    if (total >= 40) Achievement_Unlock(10);
  }
}

// Counts the selectable characters that have a clear in record word 0; word 1 is not looked at,
// unlike in the unlock scan. It must run after RecordArcadeClearAndUnlocks for the latest clear to
// be included.
void ArcadeClearAchievements() {
  if (!IsArcadeMode()) return;
  const std::vector<int32_t>& list = g_modes.selectable_characters;
  const int32_t table = CharaTableCount();
  int32_t cleared = 0;
  for (int32_t chara : list) {
    // CharaTableEntry does not check its index, so ids outside the table are dropped first.
    if (chara < 0 || chara >= table) continue;
    if (CharaTableEntry(chara).in_use == 0) continue;
    const sysdata::CharaProgress* c = sysdata::Chara(chara);
    if (c == nullptr || c->clear_record[0] <= 0) continue;
    ++cleared;
    // The count passes each mark on its way up, so a player with six clears is given 1, 2 and 3 in
    // a single call. Nothing is awarded beyond six, which ends the loop.
    if (cleared == 1) Achievement_Unlock(1);
    if (cleared == 3) Achievement_Unlock(2);
    if (cleared == 6) {
      Achievement_Unlock(3);
      return;
    }
  }
}

bool IsFinishKindSpecial(int32_t kind) { return kind == 3 || kind == 5 || kind == 6 || kind == 9; }

// Sorts a finish into one of two byte counters. As in CountCharaUse, cls must equal the class
// found here, but the single-player modes other than training belong to class 1 in this function.
void CountFinishKind(const battle::BattleView& battle, int32_t side, int32_t finish_kind, int32_t cls) {
  if (IsDemo() || IsReplayPlayback(battle)) return;
  int32_t mine = 0;
  if (online::NetOnlineFlag != 0) {
    if (online::NetLocalSide < 0 || side == online::NetRemoteSide) return;
    // These two awards come before the class test, so they do not depend on the cls passed.
    if (IsRankedMatch()) Achievement_Unlock(24);
    if (online::NetOnlineMode == 2) Achievement_Unlock(25);
    mine = 1;
  } else if (IsVersusClass()) {
    mine = 1;
  } else if (IsArcadeMode() || IsTimeAttackMode() || IsScoreAttackMode() || IsSurvivalMode()) {
    mine = 1;
  } else if (NetMenuExit()) {
    return;
  }
  if (mine != cls || IsTrainingMode()) return;
  const int32_t flags = ModeFlags();
  if (flags == 3 || flags == 4 || flags == 5) return;
  sysdata::SysSaveData& d = sysdata::Get();
  AddByteCapped(IsFinishKindSpecial(finish_kind) ? &d.finish_counter_a : &d.finish_counter_b);
}

// The win counter serves the modes that get past the guards; the defeat flag and the best progress
// are written for arcade alone.
void RecordArcadeWin(const battle::BattleView& battle) {
  if (IsDemo() || IsReplayPlayback(battle) || Watching() || IsTrainingMode()) return;
  const int32_t flags = ModeFlags();
  if (flags == 3 || flags == 4 || flags == 5) return;
  const battle::BtlResultRecord& r = battle.Result();
  const int32_t s = r.winner;
  // A winner outside 0 and 1 means nobody won, and it would also index past the two sides below.
  if (s < 0 || s > 1 || r.in_use[s] == 0) return;
  if (online::NetOnlineFlag != 0 && s == online::NetRemoteSide) return;
  const int32_t w = r.chara[s];
  if (r.result_flag != 0) AddByteCapped(&sysdata::Get().win_counter);
  if (!IsArcadeMode()) return;
  const int32_t human = HumanSide() != 0 ? 1 : 0;
  const int32_t o = r.chara[1 - human];
  if (uint8_t* flag = sysdata::DefeatFlag(w, o)) *flag = 1;
  // Progress is kept as the stage value plus one, so a win at stage value 0 already differs from
  // no progress.
  if (r.stage_count > 0) sysdata::RaiseBestProgress(w, r.stage_value[human] + 1);
}

// The result says that the request was passed on, not that the achievement is new: a repeated n is
// returned again.
int32_t Achievement_Unlock(int32_t n) {
  if (Suppressed()) return 0;
  UnlockAchievement(n);
  return n;
}

int32_t Achievement_If18(bool flag) { return flag ? Achievement_Unlock(18) : 0; }

int32_t Achievement_OwnSide26(int32_t side) {
  return (online::NetOnlineFlag != 0 && side == online::NetLocalSide) ? Achievement_Unlock(26) : 0;
}

int32_t Achievement_Flags(const AchievementFlagRecord& record) {
  int32_t awarded = 0;
  for (int32_t i = 0; i < 3; ++i) {
    if (record.flags[i] != 0 && Achievement_Unlock(14 + i) != 0) ++awarded;
  }
  return awarded;
}

// The limits are c from 10, b from 8 and d from 6. With b = 8, c = 9 and d = 6, numbers 12 and 13
// are awarded and the result is 2.
int32_t Achievement_Thresholds(int32_t b, int32_t c, int32_t d) {
  int32_t awarded = 0;
  if (c > 9 && Achievement_Unlock(11) != 0) ++awarded;
  if (b > 7 && Achievement_Unlock(12) != 0) ++awarded;
  if (d >= 6 && Achievement_Unlock(13) != 0) ++awarded;
  return awarded;
}

// At 60 frames a second, 5,430 frames are 1 minute, 30 seconds and 30 frames, which is 50
// hundredths. Negative frames count as 0, and a null output is skipped.
void Time_SplitFrames(int32_t frames, int32_t* minutes, int32_t* seconds, int32_t* hundredths) {
  int32_t m = 99, s = 59, h = 99;
  if (frames <= 360000) {
    const int32_t f = std::max(frames, 0);
    m = f / 3600;
    s = (f % 3600) / 60;
    h = (f % 60) * 100 / 60;
  }
  if (minutes != nullptr) *minutes = m;
  if (seconds != nullptr) *seconds = s;
  if (hundredths != nullptr) *hundredths = h;
}

uint16_t GetCountTableMax(const CountTable& table) {
  return *std::max_element(table.values, table.values + kCountTableLength);
}

void SumCountTable(CountTable* table) {
  uint32_t sum = 0;
  for (uint16_t v : table->values) sum += v;
  table->sum = sum;
}

// The three functions from here on are for callers that may run while changes are deferred; they
// hand the change to the queue then. The BattleActivity functions below them write straight to
// g_activity.
void IncrementBattleActivity(int32_t n) {
  if (AchievementChangesDeferred()) {
    AchievementQueue_QueueIncrement(n);
    return;
  }
  BattleActivity_Increment(n);
}

void SetBattleActivity(int32_t n, int32_t value) {
  if (AchievementChangesDeferred()) {
    AchievementQueue_QueueSet(n, value);
    return;
  }
  BattleActivity_Set(n, value);
}

void AddStatCounter(int32_t n, int32_t value) {
  if (AchievementChangesDeferred()) {
    AchievementQueue_QueueAdd(n, value);
    return;
  }
  BattleActivity_Add(n, value);
}

void BattleActivity_Set(int32_t n, int32_t value) {
  // The value is cut to 16 bits, so 65,537 is stored as 1.
  if (ValidActivity(n)) g_activity[n] = static_cast<uint16_t>(value);
}

void BattleActivity_Increment(int32_t n) {
  if (ValidActivity(n)) ++g_activity[n];
}

void BattleActivity_Add(int32_t n, int32_t value) {
  // A negative value subtracts. The result wraps at 16 bits, so a counter at 0 given -1 reads
  // 65,535.
  if (ValidActivity(n)) g_activity[n] = static_cast<uint16_t>(g_activity[n] + value);
}

int32_t BattleActivity_Get(int32_t n) { return ValidActivity(n) ? g_activity[n] : 0; }

void BattleActivity_Clear() { std::fill(std::begin(g_activity), std::end(g_activity), uint16_t{0}); }

void SetBattleStartActivities(const battle::BattleView& battle) {
  // A storefront that is not running answers 0: a 1970 stamp would be wrong.
  const uint32_t server = storefront::Default().ServerRealTime();
  SetBattleStartActivitiesAt(battle, server != 0 ? static_cast<int64_t>(server) : static_cast<int64_t>(std::time(nullptr)));
}

void SetBattleStartActivitiesAt(const battle::BattleView& battle, int64_t seconds) {
  // Leaves before the clear, so starting an unranked match does not touch the counters.
  if (!IsRankedMatch()) return;
  // Must come before the stamps, which live in entries 0 to 6 of the same table.
  BattleActivity_Clear();
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  // The C library counts years from 1900 and months from 0, hence the two additions.
  BattleActivity_Set(0, local.tm_year + 1900);
  BattleActivity_Set(1, local.tm_mon + 1);
  BattleActivity_Set(2, local.tm_mday);
  BattleActivity_Set(3, local.tm_hour);
  BattleActivity_Set(4, local.tm_min);
  // While this machine plays no online side the main side of the battle settings stands in.
  const int32_t human = online::NetLocalSide >= 0 ? online::NetLocalSide : HumanSide();
  BattleActivity_Set(5, SideChara(battle, human));
  BattleActivity_Set(6, SideChara(battle, 1 - (human != 0 ? 1 : 0)));
}

void ShiftBattleActivityHistory() {
  if (IsRankedMatch()) ShiftBattleActivityHistoryAlways();
}

void ShiftBattleActivityHistoryAlways() {
  auto& history = sysdata::Get().activity_history;
  // Runs from the oldest row down to row 1, so each row is copied on before it is overwritten.
  for (int32_t row = sysdata::kActivityRows - 1; row > 0; --row) {
    std::copy(std::begin(history[row - 1]), std::end(history[row - 1]), std::begin(history[row]));
  }
  // The match goes into row 0 before g_activity is cleared; the statistics below then read it from
  // there.
  std::copy(std::begin(g_activity), std::end(g_activity), std::begin(history[0]));
  BattleActivity_Clear();
  for (int32_t n = 0; n < kBattleActivityCount; ++n) PushStat(&g_stats[n], history[0][n]);
  // The whole table is searched again because the value that dropped out may have been the
  // largest.
  g_stat_max[0] = GetCountTableMax(g_stats[kPublishedStatA]);
  g_stat_max[1] = GetCountTableMax(g_stats[kPublishedStatB]);
}

int32_t BattleActivityHistory_Get(int32_t row, int32_t n) {
  if (row < 0 || row >= sysdata::kActivityRows || !ValidActivity(n)) return 0;
  return sysdata::Get().activity_history[row][n];
}

// An index out of range answers with record 0, so the reference is valid for any n.
const CountTable& BattleActivityStats(int32_t n) { return g_stats[ValidActivity(n) ? n : 0]; }

int32_t BattleActivityStatMax(int32_t n) {
  if (n == kPublishedStatA) return g_stat_max[0];
  if (n == kPublishedStatB) return g_stat_max[1];
  return 0;
}

// Clears the state held in memory; the saved history rows stay.
void ResetBattleActivities() {
  BattleActivity_Clear();
  for (CountTable& t : g_stats) t = CountTable{};
  g_stat_max[0] = g_stat_max[1] = 0;
}

void UsageFlags_Clear() { std::fill(std::begin(g_usage_bits), std::end(g_usage_bits), uint64_t{0}); }

// Records a use in two places with different limits: the bit rows take indices 0 to 63, the saved
// byte table goes up to 127. Index 100 therefore reaches only the byte table.
void UsageFlags_Set(bool suppress, int32_t index, int32_t table) {
  if (suppress) return;
  UsageFlags_SetBit(g_usage_bits, kUsageFlagRows, table, index);
  if (table < sysdata::kFlagTables && index <= 127) {
    if (uint8_t* flag = sysdata::FlagTableEntry(table, index)) *flag = 1;
  }
}

void UsageFlags_SetBit(uint64_t* buffer, int32_t rows, int32_t row, int32_t index) {
  if (buffer == nullptr || row < 0 || row >= rows || index < 0 || index >= 64) return;
  // The one must be 64 bits wide: shifting a plain int by 32 or more is undefined.
  buffer[row] |= uint64_t{1} << index;
}

uint64_t UsageFlags_Row(int32_t row) { return (row >= 0 && row < kUsageFlagRows) ? g_usage_bits[row] : 0; }

}  // namespace save
