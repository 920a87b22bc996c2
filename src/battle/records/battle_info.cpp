/*
 * Runs the battle rules script and copies its numbers into the record's BattleInfo, so later reads
 * need no script VM. A load goes from the script's root table through RuleValue or RuleInt for
 * scalars and ReadTable for step tables, which replace unusable values by defaults one at a time.
 * Reset and the constructor share ResetTable, so an emptied table has the same contents either
 * way. The combo-time lookup works on the table as last loaded or reset.
 */
#include "battle/records/battle_info.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/data_faults.h"
#include "core/game_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "battle/records/records_state.h"

namespace battle {

using namespace squirrel;
using namespace core;

namespace {

constexpr const char* kPath = "./data/BattleInfo.txt";

// Describes one kind of step table: the script key and default of each word. A null key marks a
// word the table does not use, which stays at its default.
struct TableKeys {
  const char* keys[3];
  int32_t defaults[3];
};
constexpr TableKeys kPlusCorrect{{"val", "param", nullptr}, {100, 100, 0}};
constexpr TableKeys kComboTime{{"time", "param", "flags"}, {0, 100, 0}};
constexpr TableKeys kBoundTime{{"time", "val", nullptr}, {0, 0, 0}};

// A number of the file: a key that is there but is no number, or a number
// below `min`, gives the default and a message naming the file and the key
// (a missing key gives the default quietly: the rules let a file leave
// keys out).
int32_t RuleInt(const Sqrat::Object& table, const char* key, int32_t def, int32_t min, const std::string& where) {
  const Sqrat::Object slot = GetSlotObject(table, key);
  const SQObjectType type = slot.GetType();
  if (type == OT_NULL) return def;
  if (type != OT_INTEGER && type != OT_FLOAT) {
    std::fprintf(stderr, "BattleInfo: [%s] %s%s is not a number; %d used\n", kPath, where.c_str(), key, def);
    return def;
  }
  const int32_t v = GetObjectInt(slot);
  // An out-of-range number is replaced by the default, not clamped to the minimum: DamageVal_Air =
  // -5 gives 100, not 0.
  if (v < min) {
    std::fprintf(stderr, "BattleInfo: [%s] %s%s = %d is below %d; %d used\n", kPath, where.c_str(), key, v, min,
                 def);
    return def;
  }
  return v;
}

// Percentages and frame counts of the rules are never negative.
int32_t RuleValue(const Sqrat::Object& root, const char* key, int32_t def) {
  return RuleInt(root, key, def, 0, std::string());
}

// Entries past the count get the defaults too, so any slot read by index holds usable words.
void ResetTable(BattleInfoTable* t, const TableKeys& keys) {
  t->count = 0;
  for (BattleInfoEntry& e : t->entries) std::copy(keys.defaults, keys.defaults + 3, e.words);
}

void ReadTable(const Sqrat::Object& root, const char* name, BattleInfoTable* t, const TableKeys& keys) {
  // Resetting first means a missing or shorter array leaves nothing from an earlier load, and each
  // skipped element or unused word already has its default.
  ResetTable(t, keys);
  SQ_ObjectArray array(GetSlotObject(root, name));
  const int32_t length = array.GetLength();
  if (length <= 0 || array.GetType() != OT_ARRAY) return;
  // Elements past the sixteenth are ignored: an array of 20 gives a count of 16.
  t->count = std::min(length, BattleInfoTable::kMaxEntries);
  for (int32_t i = 0; i < t->count; ++i) {
    Sqrat::Object element;
    // A bad element still occupies its index with default words, so the entries after it keep
    // their positions.
    if (!array.GetAt(&element, i) || element.GetType() != OT_TABLE) continue;
    const std::string where = std::string(name) + "[" + std::to_string(i) + "].";
    // Step thresholds may be negative; percentages and flags may not.
    for (int32_t k = 0; k < 3; ++k)
      if (keys.keys[k] != nullptr)
        t->entries[i].words[k] = RuleInt(element, keys.keys[k], keys.defaults[k], k == 0 ? INT32_MIN : 0, where);
  }
}

}  // namespace

BattleInfo::BattleInfo() {
  for (BattleInfoTable* t : {&plus_correct, &plus_correct_combo_time, &grv_bound_time_plus}) {
    // Each table has its own defaults, so the table's address picks the matching keys.
    const TableKeys& keys = t == &plus_correct ? kPlusCorrect : t == &plus_correct_combo_time ? kComboTime : kBoundTime;
    ResetTable(t, keys);
  }
}

int32_t BattleInfo_LoadFile(BtlRecordsState& records, CSquirrel* vm) {
  BattleInfo& b = records.BattleInfo;
  // Cleared before anything can fail, so both early returns leave the flag at 0.
  b.loaded = 0;
  if (vm == nullptr) return 0;
  // Every value keeps what it had, but the battle is not the one the rules
  // describe: that is said, naming the file, and the battle runner refuses.
  if (!vm->LoadScriptFile(kPath, kPath)) {
    ReportDataFault(kPath, FileExists(kPath) ? "the battle rules file does not run as a script; its values are not read"
                                             : "the battle rules file is missing; its values are not read");
    return 0;
  }
  const Sqrat::Object root = GetSlotObject(Sqrat::RootTable(vm->GetVM()), "BattleInfo");
  if (root.GetType() != OT_TABLE)
    ReportDataFault(kPath, "the battle rules file holds no BattleInfo table; its values are not read");
  if (root.GetType() == OT_TABLE) {
    // These defaults serve keys absent from a script that ran, and some differ from a fresh
    // BattleInfo: this one is 48 here but 0 there.
    b.exm_limit_val_attack = RuleValue(root, "EXM_LimitVal_Attack", 48);
    b.exm_guard_plus_val_attack = RuleValue(root, "EXM_GuardPlusVal_Attack", 85);
    b.exm_limit_val_defence = RuleValue(root, "EXM_LimitVal_Defence", 78);
    b.exm_damage_plus_val = RuleValue(root, "EXM_DamagePlusVal", 30);
    b.exm_damage_plus_zero = RuleValue(root, "EXM_DamagePlusZero", 111);
    b.exm_guard_plus_val = RuleValue(root, "EXM_GuardPlusVal", 15);
    b.exm_guard_plus_zero = RuleValue(root, "EXM_GuardPlusZero", 89);
    ReadTable(root, "EXM_PlusCorrect", &b.plus_correct, kPlusCorrect);
    ReadTable(root, "EXM_PlusCorrect_ComboTime", &b.plus_correct_combo_time, kComboTime);
    // The text is copied into the record's own buffer, so it does not depend on the VM's string
    // afterwards.
    BattleInfo_SetMessage(records, GetSlotString(root, "EXM_PlusCorrectMessage", ""));
    b.damage_val_ground = RuleValue(root, "DamageVal_Ground", 100);
    b.damage_val_air = RuleValue(root, "DamageVal_Air", 100);
    b.damage_val_crouch = RuleValue(root, "DamageVal_Crouch", 100);
    b.damage_val_down = RuleValue(root, "DamageVal_Down", 100);
    b.grv_judge_first_time = RuleValue(root, "GRVJudge_FirstTime", 1200);
    b.grv_judge_default_time = RuleValue(root, "GRVJudge_DefaultTime", 1200);
    // Calls RuleInt directly because this value may be negative, which RuleValue would refuse.
    b.grv_judge_add = RuleInt(root, "GRVJudge_Add", 0, INT32_MIN, std::string());
    b.grv_judge_limit = RuleValue(root, "GRVJudge_Limit", 1200);
    ReadTable(root, "GRVBoundTimePlus", &b.grv_bound_time_plus, kBoundTime);
  }
  vm->UnloadScript(kPath);
  b.loaded = 1;
  return b.loaded;
}

void BattleInfo_Load(BtlRecordsState& records) {
  // The VM lives only for this call; the record keeps plain numbers and copied text, nothing that
  // points into it. The outcome is left in the loaded flag.
  CSquirrel vm(1024);
  BattleInfo_LoadFile(records, &vm);
}

void BattleInfo_Reset(BtlRecordsState& records) {
  BattleInfo& b = records.BattleInfo;
  // A fresh BattleInfo supplies the values, so a changed member initialiser takes effect here as
  // well. The loaded flag is not touched; BattleInfo_ClearLoaded does that.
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

void BattleInfo_ClearLoaded(BtlRecordsState& records) { records.BattleInfo.loaded = 0; }

void BattleInfo_SetMessage(BtlRecordsState& records, const char* text) {
  char* m = records.BattleInfo.message;
  if (text == nullptr) text = "";
  // One byte is held back for the terminator: an 80-character text copies 63 and puts the zero in
  // the last of the 64 bytes.
  const size_t n = std::min(std::strlen(text), sizeof records.BattleInfo.message - 1);
  std::memcpy(m, text, n);
  m[n] = '\0';
}

// The first match wins, so times should run from large to small; a later entry with an equal or
// larger time is never matched. With times 300, 120, 0, a count of 200 gives 1, and a count of 0
// matches none and gives the last index, 2.
int32_t BattleInfo_GetComboTimePos(const BtlRecordsState& records, int32_t count) {
  const BattleInfoTable& t = records.BattleInfo.plus_correct_combo_time;
  if (t.count <= 0) return 0;
  if (count >= 0) {
    for (int32_t i = 0; i < t.count; ++i)
      if (t.entries[i].words[0] < count) return i;
  }
  return t.count - 1;
}

}  // namespace battle
