/*
 * Loads the battle tuning values from a Squirrel script into one shared object, g_BattleInfo,
 * which the BattleInfo_ functions here work on. A load runs the script, copies single numbers, a
 * message and three small tables out of its BattleInfo table, then unloads the script. The
 * constructor and the reset fill those tables from the same key descriptions the reader uses, so
 * defaults agree whichever path ran last.
 */
#include "battle/battle_info.h"

#include <algorithm>
#include <cstring>

#include "core/script_handle.h"
#include "core/script_host.h"

BattleInfo g_BattleInfo;

namespace {

constexpr const char* kPath = "./data/BattleInfo.txt";

// Maps script keys to the three words of an entry by position. A null key marks a word that is not
// read from the script and keeps its default.
struct TableKeys {
  const char* keys[3];
  int32_t defaults[3];
};
constexpr TableKeys kPlusCorrect{{"val", "param", nullptr}, {100, 100, 0}};
constexpr TableKeys kComboTime{{"time", "param", "flags"}, {0, 100, 0}};
constexpr TableKeys kBoundTime{{"time", "val", nullptr}, {0, 0, 0}};

void ResetTable(BattleInfoTable* t, const TableKeys& keys) {
  t->count = 0;
  for (BattleInfoEntry& e : t->entries) std::copy(keys.defaults, keys.defaults + 3, e.words);
}

void ReadTable(const Sqrat::Object& root, const char* name, BattleInfoTable* t, const TableKeys& keys) {
  // Resetting first means a missing, empty or non-array slot leaves count 0 and default entries,
  // with nothing left from an earlier load.
  ResetTable(t, keys);
  SQ_ObjectArray array(GetSlotObject(root, name));
  const int32_t length = array.GetLength();
  if (length <= 0 || array.GetType() != OT_ARRAY) return;
  t->count = std::min(length, BattleInfoTable::kMaxEntries);
  for (int32_t i = 0; i < t->count; ++i) {
    Sqrat::Object element;
    // A skipped element still counts, so later indexes match the script's: with three elements and
    // a bad second one, count is 3 and entry 1 holds the defaults.
    if (!array.GetAt(&element, i) || element.GetType() != OT_TABLE) continue;
    for (int32_t k = 0; k < 3; ++k)
      if (keys.keys[k] != nullptr) t->entries[i].words[k] = GetSlotInt(element, keys.keys[k], keys.defaults[k]);
  }
}

}  // namespace

// Runs during static initialisation for g_BattleInfo. The key descriptions are constexpr, so they
// are ready even though they are defined after it.
BattleInfo::BattleInfo() {
  for (BattleInfoTable* t : {&plus_correct, &plus_correct_combo_time, &grv_bound_time_plus}) {
    const TableKeys& keys = t == &plus_correct ? kPlusCorrect : t == &plus_correct_combo_time ? kComboTime : kBoundTime;
    ResetTable(t, keys);
  }
}

int32_t BattleInfo_LoadFile(CSquirrel* vm) {
  BattleInfo& b = g_BattleInfo;
  // Cleared before anything can fail, so a failed load returns 0 with the flag down while the
  // values stay as they were.
  b.loaded = 0;
  if (vm == nullptr || !vm->LoadScriptFile(kPath, kPath)) return 0;
  const Sqrat::Object root = GetSlotObject(Sqrat::RootTable(vm->GetVM()), "BattleInfo");
  if (root.GetType() == OT_TABLE) {
    b.exm_limit_val_attack = GetSlotInt(root, "EXM_LimitVal_Attack", 48);
    b.exm_guard_plus_val_attack = GetSlotInt(root, "EXM_GuardPlusVal_Attack", 85);
    b.exm_limit_val_defence = GetSlotInt(root, "EXM_LimitVal_Defence", 78);
    b.exm_damage_plus_val = GetSlotInt(root, "EXM_DamagePlusVal", 30);
    b.exm_damage_plus_zero = GetSlotInt(root, "EXM_DamagePlusZero", 111);
    b.exm_guard_plus_val = GetSlotInt(root, "EXM_GuardPlusVal", 15);
    b.exm_guard_plus_zero = GetSlotInt(root, "EXM_GuardPlusZero", 89);
    ReadTable(root, "EXM_PlusCorrect", &b.plus_correct, kPlusCorrect);
    ReadTable(root, "EXM_PlusCorrect_ComboTime", &b.plus_correct_combo_time, kComboTime);
    BattleInfo_SetMessage(GetSlotString(root, "EXM_PlusCorrectMessage", ""));
    b.damage_val_ground = GetSlotInt(root, "DamageVal_Ground", 100);
    b.damage_val_air = GetSlotInt(root, "DamageVal_Air", 100);
    b.damage_val_crouch = GetSlotInt(root, "DamageVal_Crouch", 100);
    b.damage_val_down = GetSlotInt(root, "DamageVal_Down", 100);
    b.grv_judge_first_time = GetSlotInt(root, "GRVJudge_FirstTime", 1200);
    b.grv_judge_default_time = GetSlotInt(root, "GRVJudge_DefaultTime", 1200);
    b.grv_judge_add = GetSlotInt(root, "GRVJudge_Add", 0);
    b.grv_judge_limit = GetSlotInt(root, "GRVJudge_Limit", 1200);
    ReadTable(root, "GRVBoundTimePlus", &b.grv_bound_time_plus, kBoundTime);
  }
  vm->UnloadScript(kPath);
  // Set once the script has run, even if BattleInfo was not a table and no value changed.
  b.loaded = 1;
  return b.loaded;
}

void BattleInfo_Reset() {
  BattleInfo& b = g_BattleInfo;
  // A freshly constructed object supplies the starting values; loaded is not touched here.
  const BattleInfo initial;
  b.exm_damage_plus_val = initial.exm_damage_plus_val;
  b.exm_damage_plus_zero = initial.exm_damage_plus_zero;
  b.exm_guard_plus_val = initial.exm_guard_plus_val;
  b.exm_guard_plus_zero = initial.exm_guard_plus_zero;
  b.damage_val_ground = initial.damage_val_ground;
  b.damage_val_air = initial.damage_val_air;
  b.damage_val_crouch = initial.damage_val_crouch;
  b.grv_judge_first_time = initial.grv_judge_first_time;
  b.grv_judge_default_time = initial.grv_judge_default_time;
  b.grv_judge_add = initial.grv_judge_add;
  b.grv_judge_limit = initial.grv_judge_limit;
  ResetTable(&b.plus_correct, kPlusCorrect);
  ResetTable(&b.plus_correct_combo_time, kComboTime);
  ResetTable(&b.grv_bound_time_plus, kBoundTime);
  b.message[0] = '\0';
}

void BattleInfo_ClearLoaded() { g_BattleInfo.loaded = 0; }

void BattleInfo_SetMessage(const char* text) {
  char* m = g_BattleInfo.message;
  if (text == nullptr) text = "";
  // Longer text is cut to leave one byte for the terminator, which memcpy does not add.
  const size_t n = std::min(std::strlen(text), sizeof g_BattleInfo.message - 1);
  std::memcpy(m, text, n);
  m[n] = '\0';
}

int32_t BattleInfo_GetComboTimePos(int32_t count) {
  const BattleInfoTable& t = g_BattleInfo.plus_correct_combo_time;
  if (t.count <= 0) return 0;
  // Returns the first entry whose time is strictly below count: with times 180, 120, 60, a count
  // of 120 gives index 2. A negative count, or one that no time is below, gives the last index. An
  // empty table gives 0, so callers can't take 0 as proof that an entry exists.
  if (count >= 0) {
    for (int32_t i = 0; i < t.count; ++i)
      if (t.entries[i].words[0] < count) return i;
  }
  return t.count - 1;
}
