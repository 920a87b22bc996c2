#include "save/player_result.h"

#include <algorithm>
#include <cstdint>

#include "core/script_handle.h"
#include "core/script_host.h"
#include "online/online_state.h"

int32_t PlayerRecord_GetCounter(const CPlayerResult& record, int32_t index) {
  if (index < 0 || index >= CPlayerResult::kCounterCount) return 0;
  const uint8_t* at = record.counters + 4 * index;
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

const std::string& PlayerRecord_GetDisplayName(CPlayerResult* record) {
  if (online::NetOnlineFlag != 0 || record->name_refresh != 0) {
    record->display_name = record->persona_name;
    record->name_refresh = 0;
  }
  return record->display_name;
}

PlayerRecordName PlayerRecord_GetNameIfKind2(const CPlayerResult& record) {
  return PlayerRecordName{record.kind == 2 ? record.name : std::string(), record.kind};
}

void PlayerRecord_SetCounter(CPlayerResult* record, int32_t index, int32_t value) {
  if (record == nullptr || index < 0 || index >= CPlayerResult::kCounterCount) return;
  const uint32_t v = static_cast<uint32_t>(value);
  uint8_t* at = record->counters + 4 * index;
  for (int32_t i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

PlayBonusTable& GetPlayBonusTable() {
  static PlayBonusTable table;
  return table;
}

bool PlayBonusTable_Load(const char* path) {
  PlayBonusTable& t = GetPlayBonusTable();
  t = PlayBonusTable{};
  core::CSquirrel vm(1024);
  if (path == nullptr || !vm.LoadScriptFile(path, path)) return false;
  const Sqrat::Object table = core::GetSlotObject(Sqrat::RootTable(vm.GetVM()), "PlayBonus_Table");
  if (table.GetType() == squirrel::OT_TABLE) {
    t.bonus[0] = core::GetSlotInt(table, "GameStart", t.bonus[0]);
    t.bonus[2] = core::GetSlotInt(table, "VsStart", t.bonus[1]);
    t.bonus[1] = core::GetSlotInt(table, "VsWin", t.bonus[2]);
    t.bonus[3] = core::GetSlotInt(table, "DayBonus", t.bonus[3]);
    t.level_base = core::GetSlotInt(table, "LevelVal_Base", t.level_base);
    t.level_plus = core::GetSlotInt(table, "LevelVal_Plus", t.level_plus);
  }
  vm.UnloadScript(path);
  return true;
}

int32_t PlayBonus_Get(int32_t index) {
  if (index < 0 || index > 3) return 0;
  return GetPlayBonusTable().bonus[index];
}

namespace {

int64_t Threshold64(int64_t level) {
  const PlayBonusTable& t = GetPlayBonusTable();
  return t.level_base + t.level_plus * level * (level - 1) / 2;
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t Level_Threshold(int32_t level) { return Clamp32(Threshold64(level)); }

int32_t Level_FromPoints(int32_t points) {
  if (points == 0) return 1;
  // The thresholds grow with the square of the level: a few tens of
  // thousands of steps reach any 32-bit total, and the cap keeps a table
  // whose step is 0 from searching for ever.
  constexpr int32_t kLevelCap = 1 << 20;
  for (int32_t level = 1; level < kLevelCap; ++level) {
    const int64_t threshold = Threshold64(level);
    if (threshold <= 0 || points < threshold) return level;
  }
  return kLevelCap;
}

void CPlayerResult::AddGradePoints(int32_t index) {
  // The total wraps as the profile's 32-bit word does; it is not capped.
  const int32_t points = static_cast<int32_t>(static_cast<uint32_t>(PlayerRecord_GetCounter(*this, kCounterGradePoints)) +
                                              static_cast<uint32_t>(PlayBonus_Get(index)));
  const int32_t level = Level_FromPoints(points);
  PlayerRecord_SetCounter(this, kCounterGradePoints, points);
  PlayerRecord_SetCounter(this, kCounterLevel, level);
  PlayerRecord_SetCounter(this, kCounterPointsToNext, Clamp32(Threshold64(level) - points));
}

namespace {

constexpr int32_t kTotal = CPlayerResult::kTotalRow;
constexpr uint16_t kCountCap = 65535;
// The counter word that names the best-rated character.
constexpr int32_t kBestCharaCounter = 4;

bool ValidChara(int32_t c) { return c >= 0 && c < CPlayerResult::kCharas; }

void AddCapped(uint16_t* count) {
  if (*count < kCountCap) ++*count;
}

// Row 39 from rows 0 to 38: each opponent's column sum, and in column 39
// the sum of every character's total.
void SumTotals(uint16_t (&m)[CPlayerResult::kCharas][CPlayerResult::kCharas]) {
  for (int32_t o = 0; o < CPlayerResult::kCharas; ++o) {
    uint32_t column = 0;
    for (int32_t c = 0; c < kTotal; ++c) column += m[c][o];
    m[kTotal][o] = static_cast<uint16_t>(std::min<uint32_t>(column, kCountCap));
  }
}

}  // namespace

void CPlayerResult::AddCharaCount(int32_t chara, int32_t opponent, int32_t won) {
  if (!ValidChara(chara) || chara == kTotal || !ValidChara(opponent) || active == 0) return;
  // A character's column 39 counts every match it played, offline ones
  // (opponent 39) among them: summing columns 0 to 38 again would lose them.
  if (opponent != kTotal) AddCapped(&battles[chara][opponent]);
  AddCapped(&battles[chara][kTotal]);
  if (won != 0) {
    if (opponent != kTotal) AddCapped(&wins[chara][opponent]);
    AddCapped(&wins[chara][kTotal]);
  }
  SumTotals(battles);
  SumTotals(wins);
}

void CPlayerResult::SetCharaCounter(int32_t chara, int32_t value) {
  if (!ValidChara(chara)) return;
  session_current[chara] = value;
  if (active == 0) return;
  session_best[chara] = std::max(session_best[chara], value);
  session_best[kTotal] = std::max(session_best[kTotal], session_best[chara]);
}

void CPlayerResult::SetCharaValueAndTotal(int32_t chara, int32_t value) {
  if (ValidChara(chara) && active != 0) rating[chara][0] = value;
  int32_t best = 0;
  int32_t best_chara = -1;
  for (int32_t c = 0; c < kTotal; ++c) {
    if (rating[c][0] > best) {
      best = rating[c][0];
      best_chara = c;
    }
  }
  if (best_chara >= 0) PlayerRecord_SetCounter(this, kBestCharaCounter, best_chara);
  rating[kTotal][0] = rating[kTotal][1] = 0;
}

namespace save {

namespace {

ProfileSlot g_slots[2];

}  // namespace

ProfileSlot& GetProfileSlot(int32_t side) { return g_slots[side == 1 ? 1 : 0]; }

void ResetProfileSlots() {
  for (ProfileSlot& slot : g_slots) slot = ProfileSlot{};
}

bool UsesPlayerResults() { return false; }

void SavePlayerResult(int32_t /*side*/) {}

}  // namespace save
