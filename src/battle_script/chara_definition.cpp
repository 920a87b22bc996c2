/*
 * Runs a character's definition script in a VM and turns the root table it leaves into a
 * `CHARA_STATUS` that the caller owns. The file loader passes its text to the buffer loader, which
 * runs it, has `ReadCharaStatus` copy the values out, and then removes the table and script from
 * the VM. The slot helpers replace a missing or mistyped value with a default, so a partial
 * definition, or one that fails to run, still yields a complete record. Only a null path or an
 * unreadable file yields none.
 */
#include "battle_script/chara_definition.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/game_file.h"
#include "core/script_handle.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

// Serves both as the name the script is loaded under and as the root entry it must define; the
// clean-up removes both by this name.
constexpr const char* kTableName = "Battle_Status";

// Booleans and numeric strings do not count as numbers, so the readers give them the default
// instead of converting them.
bool IsNumber(const Sqrat::Object& o) { return o.GetType() == OT_INTEGER || o.GetType() == OT_FLOAT; }

// A number slot; the default when missing, null or not a number.
int32_t Int(const Sqrat::Object& table, const char* key, int32_t def) {
  const Sqrat::Object slot = GetSlotObject(table, key);
  return IsNumber(slot) ? GetObjectInt(slot) : def;
}

// Returns a copy, so the text outlives the script table. A missing or non-string slot gives an
// empty string.
std::string Text(const Sqrat::Object& table, const char* key) {
  const Sqrat::Object slot = GetSlotObject(table, key);
  if (slot.GetType() != OT_STRING) return std::string();
  const char* s = GetSlotString(table, key, "");
  return s != nullptr ? std::string(s) : std::string();
}

// The elements of an array slot (none when the slot is not an array).
std::vector<Sqrat::Object> Elements(const Sqrat::Object& table, const char* key) {
  std::vector<Sqrat::Object> out;
  const Sqrat::Object slot = GetSlotObject(table, key);
  if (slot.GetType() != OT_ARRAY) return out;
  SQ_ObjectArray array(slot);
  const int32_t n = array.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object element;
    // A failed read still adds a null element, so positions in the vector match the array. The
    // readers that index by position depend on this.
    if (!array.GetAt(&element, i)) element = Sqrat::Object();
    out.push_back(element);
  }
  return out;
}

bool IsArray(const Sqrat::Object& table, const char* key) { return GetSlotObject(table, key).GetType() == OT_ARRAY; }

// Up to n numbers of an array over their defaults.
template <size_t N>
void Ints(const Sqrat::Object& table, const char* key, int32_t (&out)[N], std::initializer_list<int32_t> defs) {
  // All defaults go in first, then valid numbers replace them by position: with defaults 0, 5, 10,
  // 15 the array `[7, "x", 12]` gives 7, 5, 12, 15. `defs` must not hold more than N values, or
  // the copy runs past `out`.
  std::copy(defs.begin(), defs.end(), out);
  const std::vector<Sqrat::Object> elements = Elements(table, key);
  for (size_t i = 0; i < N && i < elements.size(); ++i) {
    if (IsNumber(elements[i])) out[i] = GetObjectInt(elements[i]);
  }
}

// An array of {num, <value>} tables; a missing or non-array key gives the
// one default pair.
StatusTable Pairs(const Sqrat::Object& table, const char* key, const char* value_key, int32_t default_value) {
  // An empty array is not the same as a missing key: it gives a table with no pairs. Within an
  // array, a missing value reads as 0 and not as `default_value`, so `{num = 3}` becomes (3, 0).
  // Pairs keep the script's order and duplicates.
  if (!IsArray(table, key)) return StatusTable{{0, default_value}};
  StatusTable out;
  for (const Sqrat::Object& e : Elements(table, key)) out.emplace_back(Int(e, "num", 0), Int(e, value_key, 0));
  return out;
}

void ReadMvActionParam(const Sqrat::Object& table, CHARA_STATUS* s) {
  for (const Sqrat::Object& e : Elements(table, "MvActionParam")) {
    const int32_t pos = Int(e, "pos", 0);
    // Keeps the index inside the 32 entries; an element without `pos` goes to entry 0.
    if (pos < 0 || pos > 31) continue;
    int32_t* entry = s->mv_action_param[pos];
    entry[4] = Int(e, "finishtype", 1);
    // Values 0 to 3 of an entry are the gauge gains and value 4 the finish type. Without the key
    // the gains already in the entry stay, including those from an earlier element with the same
    // `pos`; a key that is not an array gives 100, 0, 0, 0.
    if (!GetSlotObject(e, "gaugeplusval").IsNull()) {
      int32_t gauge[4];
      Ints(e, "gaugeplusval", gauge, {100, 0, 0, 0});
      std::copy(gauge, gauge + 4, entry);
    }
  }
}

void ReadGrv(const Sqrat::Object& table, CharaGrvStatus* g) {
  const Sqrat::Object grv = GetSlotObject(table, "GRV");
  if (grv.GetType() != OT_TABLE) return;  // the record's own defaults stand
  constexpr int kN = CharaGrvStatus::kEntries;

  const Sqrat::Object auto_frame = GetSlotObject(grv, "AutoFramePlus");
  // A single number applies to every entry. An array starts from 100 everywhere and replaces by
  // position, so `[80, 90]` gives 80, 90 and then 100 for the rest.
  std::fill(std::begin(g->auto_frame_plus), std::end(g->auto_frame_plus), IsNumber(auto_frame) ? GetObjectInt(auto_frame) : 100);
  if (auto_frame.GetType() == OT_ARRAY) {
    const std::vector<Sqrat::Object> e = Elements(grv, "AutoFramePlus");
    for (size_t i = 0; i < kN && i < e.size(); ++i) {
      if (IsNumber(e[i])) g->auto_frame_plus[i] = GetObjectInt(e[i]);
    }
  }

  for (auto& pair : g->bound_time_plus) pair[0] = pair[1] = 0;
  const Sqrat::Object bound = GetSlotObject(grv, "BoundTimePlus");
  // One table sets the same pair for every entry, while an array sets them by position and leaves
  // those past its end at 0.
  if (bound.GetType() == OT_TABLE) {
    for (auto& pair : g->bound_time_plus) {
      pair[0] = Int(bound, "time", 0);
      pair[1] = Int(bound, "val", 0);
    }
  } else if (bound.GetType() == OT_ARRAY) {
    const std::vector<Sqrat::Object> e = Elements(grv, "BoundTimePlus");
    for (size_t i = 0; i < kN && i < e.size(); ++i) {
      g->bound_time_plus[i][0] = Int(e[i], "time", 0);
      g->bound_time_plus[i][1] = Int(e[i], "val", 0);
    }
  }

  // Once `GRV` is a table, keys it lacks take the defaults written here, not the ones the record
  // already had.
  g->shield_frame_plus = Int(grv, "ShieldFramePlus", 1);
  g->just_shield_plus = Int(grv, "JustShieldPlus", 10000);
  g->passive_move_plus = Int(grv, "PassiveMovePlus", 5000);
  g->pressure_val_min = Int(grv, "PressureVal_Min", 100);
  g->pressure_val_max = Int(grv, "PressureVal_Max", 100);
  g->max_keep_time = Int(grv, "MaxKeepTime", 600);
  g->break_time = Int(grv, "BreakTime", 600);
  g->over_break_time = Int(grv, "OverBreakTime", 600);
  g->just_shield_minus = Int(grv, "JustShieldMinus", 1);
  g->faild_guard_minus = Int(grv, "FaildGuardMinus", 1);
  g->liberate_auto_plus_val = Int(grv, "Liberate_AutoPlusVal", 100);
  g->reduce_success_plus = Int(grv, "ReduceSuccessPlus", 1000);
  g->judge_win_exm_plus_val = Int(grv, "JudgeWin_ExmPlusVal", 100);
  g->judge_win_attack_plus_val = Int(grv, "JudgeWin_AttackPlusVal", 100);
  g->judge_solvane_win_attack_plus_val = Int(grv, "JudgeSolvaneWin_AttackPlusVal", 100);
  g->judge_break_exm_plus_val = Int(grv, "JudgeBreak_ExmPlusVal", 100);
  g->enemy_grv_break_attack_plus_val = Int(grv, "EnemyGRVBreak_AttackPlusVal", 100);
}

}  // namespace

// Scales four weights in place so that they add up to 100, and remembers the last non-zero one to
// absorb the rounding. For example, 1, 1, 1, 0 scales to 33, 33, 33, 0, and the missing 1 goes to
// the third, giving 34.
void NormaliseHpDivRatio(int32_t ratio[4]) {
  int32_t sum = 0;
  int last = 0;
  for (int i = 0; i < 4; ++i) {
    sum += ratio[i];
    if (ratio[i] != 0) last = i;
  }
  if (sum == 100) return;
  // With nothing to share out, the first band gets everything; this also avoids dividing by zero.
  if (sum == 0) {
    ratio[0] = 100;
    return;
  }
  // Single precision on purpose: the shares must come out the same on every
  // machine that reads the definition.
  const float scale = 100.0f / static_cast<float>(sum);
  int32_t total = 0;
  for (int i = 0; i < 4; ++i) {
    // A zero weight stays zero, so scaling never brings an unused band into play.
    if (ratio[i] == 0) continue;
    const int32_t v = static_cast<int32_t>(static_cast<float>(ratio[i]) * scale);
    // A small weight is kept at 1 at least, which can push the total over 100: 1, 1, 998, 0
    // becomes 1, 1, 99, 0, and the correction takes the last back to 98.
    ratio[i] = v == 0 ? 1 : v;
    total += ratio[i];
  }
  if (total != 100) ratio[last] += 100 - total;
}

// Overwrites the whole record, so nothing from an earlier use survives. A null object is accepted
// and gives the defaults throughout.
void ReadCharaStatus(const Sqrat::Object& table, CHARA_STATUS* s) {
  *s = CHARA_STATUS{};
  CharaStatus_InitDefaults(s);
  using S = CHARA_STATUS;
  s->guard_eff_name = Text(table, "GuardEffName");
  s->failed_guard_eff_name = Text(table, "FailedGuardEffName");
  s->words[S::kStartPosition] = Int(table, "StartPosition", 320);
  s->words[S::kStartPositionPartner] = Int(table, "StartPosition_Partner", 240);
  s->words[S::kAttackRate] = Int(table, "AttackRate", 100);
  s->words[S::kComboRate] = Int(table, "ComboRate", 96);
  s->words[S::kSeedGaugeCorrectPlus] = Int(table, "SeedGaugeCorrectValue_Plus", 100);
  // Related values sit in neighbouring words counted from one index constant, here and for the
  // scratch damage and `Liberate_SpMinusVal` groups, so their order must not change.
  s->words[S::kSeedGaugeCorrectPlus + 1] = Int(table, "SeedGaugeCorrectValue_Minus", 100);
  s->words[S::kScratchDamageAtk] = Int(table, "ScratchDamageVal_Atk", 100);
  s->words[S::kScratchDamageAtk + 1] = Int(table, "ScratchDamageVal_Def", 100);
  s->words[S::kScratchDamageAtk + 2] = Int(table, "ScratchDamageVal_ExDef", 100);
  s->words[S::kSwingExmPlus] = Int(table, "Swing_ExmPlusVal", 100);
  int32_t four[4];
  // The buffer is shared by both keys; `Ints` rewrites all four values each time, so nothing
  // carries over.
  Ints(table, "HpDivValue", four, {0, 0, 0, 0});
  std::copy(four, four + 4, s->words + S::kLifeBands);
  Ints(table, "HpDivRatio", four, {0, 0, 0, 0});
  NormaliseHpDivRatio(four);  // without the key: 100, 0, 0, 0
  std::copy(four, four + 4, s->words + S::kLifeWeights);
  s->words[S::kGuardRange] = Int(table, "GuardRange", 65536);
  s->words[S::kLiberateMinus] = Int(table, "Liberate_Minus", 100);
  s->words[S::kOverLiberateMinus] = Int(table, "OverLiberate_Minus", 90);
  s->words[S::kLiberateExmPlus] = Int(table, "Liberate_EXMPlusVal", 100);
  s->words[S::kLiberateAttackPlus] = Int(table, "Liberate_AttackPlusVal", 100);
  s->words[S::kLiberateSpMinus] = Int(table, "Liberate_SpMinusVal", 100);
  s->words[S::kLiberateSpMinus + 1] = Int(table, "Liberate_SpMinusVal_SVO", 100);
  s->words[S::kLiberateSpMinus + 2] = Int(table, "Liberate_SpMinusVal_DangerSVO", 100);
  s->words[S::kComboRateHitCount] = Int(table, "ComboRate_HitCount", 0);
  s->words[S::kComboRateCorrect] = Int(table, "ComboRate_CorrectVal", 100);
  s->powup_hpsource_stop_frame = Int(table, "PowUp_HpSource_StopFrame", 0);
  s->powup_hpsource_heal = Int(table, "PowUp_HpSource_Heal", 0);
  s->powupd_hpsource_stop_frame = Int(table, "PowUpD_HpSource_StopFrame", 0);
  s->powupd_hpsource_heal = Int(table, "PowUpD_HpSource_Heal", 0);
  s->powup_attack_rate = Int(table, "PowUp_AttackRate", 104);
  s->powup_defense_rate = Int(table, "PowUp_DefenseRate", 93);
  s->powupd_attack_rate = Int(table, "PowUpD_AttackRate", 107);
  s->powupd_defense_rate = Int(table, "PowUpD_DefenseRate", 90);
  s->tables[S::kCpVecMinusGround] = Pairs(table, "CP_VecMinus_Ground", "minus", 0);
  s->tables[S::kCpVecMinusAir] = Pairs(table, "CP_VecMinus_Air", "minus", 0);
  s->tables[S::kCpVecMinusAirBound] = Pairs(table, "CP_VecMinus_AirBound", "minus", 0);
  s->tables[S::kCpTimeVal] = Pairs(table, "CP_Time_Val", "val", 0);
  s->tables[S::kAttackRateTimeVal] = Pairs(table, "AttackRate_Time_Val", "val", 100);
  s->tables[S::kSpGaugePlusTimeVal] = Pairs(table, "SpGaugePlus_Time_Val", "val", 100);
  s->tables[S::kAttackRateMoveCountVal] = Pairs(table, "AttackRate_MoveCount_Val", "val", 100);
  const std::vector<Sqrat::Object> blast = Elements(table, "Blast_DamagePlus");
  // At most 10 entries are read, and the count says how many the script supplied; with 12 elements
  // the last two are ignored.
  s->blast_damage_plus_count = static_cast<int32_t>(std::min<size_t>(blast.size(), 10));
  for (int32_t i = 0; i < s->blast_damage_plus_count; ++i) s->blast_damage_plus[i] = Int(blast[i], "val", 0);
  ReadMvActionParam(table, s);
  s->gauge_plus_damage_min = Int(table, "GaugePlus_DamageMinVal", 0);
  s->vs_atk_val = Int(table, "VS_AtkVal", 20);
  Ints(table, "VS_AtkVal_HP", s->vs_atk_val_hp, {0, 5, 10, 15});
  Ints(table, "VS_DefVal_HP", s->vs_def_val_hp, {0, 5, 10, 15});
  Ints(table, "VS_HealVal", s->vs_heal_val, {1, 2});
  s->guard_dam_correct_lower = Int(table, "GuardDam_CorrectLower", 10);
  s->guard_dam_correct_heal = Int(table, "GuardDam_CorrectHeal", 10000);
  s->guard_dam_stop_time = Int(table, "GuardDam_StopTime", 60);
  ReadGrv(table, &s->grv);
}

// Always stores a new record in `out` and returns 1, even when the script does not run. `defined`
// is the way to tell real data from plain defaults, and the caller must delete the record.
int32_t LoadCharaDataFromScript(CSquirrel* vm, const char* buffer, int32_t length, CHARA_STATUS** out,
                                bool* defined) {
  auto* status = new CHARA_STATUS();
  Sqrat::Object table;
  if (vm != nullptr && vm->GetVM() != nullptr && buffer != nullptr && length > 0 &&
      vm->LoadScriptBuffer(buffer, length, kTableName)) {
    table = Sqrat::RootTable(vm->GetVM()).GetSlot(kTableName);
  }
  if (defined != nullptr) *defined = table.GetType() == OT_TABLE;
  ReadCharaStatus(table.GetType() == OT_TABLE ? table : Sqrat::Object(), status);
  // The handle holds a reference to the table, so it is dropped before the root entry goes;
  // otherwise the table would stay alive past the unload.
  table = Sqrat::Object();
  if (vm != nullptr && vm->GetVM() != nullptr) {
    // Removing the entry keeps a later definition that fails to create its own table from picking
    // up this character's values.
    vm->DeleteRootEntry(kTableName);
    vm->UnloadScript(kTableName);
  }
  *out = status;
  return 1;
}

int32_t LoadCharaDataFromFile(const char* path, CSquirrel* vm, CHARA_STATUS** out) {
  if (path == nullptr) return 0;
  std::string text;
  // On failure `out` is left untouched. A readable but empty file is not a failure: it skips the
  // script and gives a default record.
  if (!ReadGameFileText(path, &text)) return 0;
  return LoadCharaDataFromScript(vm, text.data(), static_cast<int32_t>(text.size()), out);
}

}  // namespace battle_script
