// Public header of src/battle/records (namespace battle).
// The battle rules file "./data/BattleInfo.txt": the global numbers of the
// gauge and damage rules that are the same for every character (gauge gains
// on hit and guard and their scaling in the liberate state, posture damage
// percentages, the GRV judge timings and three small step tables). It is a
// script whose root table "BattleInfo" holds the values; BattleInfo_Load
// (battle_words.h) reads it with a VM of its own at start-up and from the
// system settings screen. The values stay in the record's BattleInfo until the next
// load. A missing file or a script error keeps every value; a missing key or
// element gives its default. Game thread only.
#pragma once

#include <cstdint>

namespace core { class CSquirrel; }

namespace battle {

struct BtlRecordsState;

// One entry of a step table: two or three words in the order of its keys.
struct BattleInfoEntry {
  int32_t words[3] = {};
};

// A step table of at most 16 entries.
struct BattleInfoTable {
  static constexpr int32_t kMaxEntries = 16;
  int32_t count = 0;
  BattleInfoEntry entries[kMaxEntries];
};

struct BattleInfo {
  BattleInfo();

  int32_t loaded = 0;  // 1 after a successful load
  // Gauge gains (percent, or gauge units for the *Zero values).
  int32_t exm_limit_val_defence = 0;     // "EXM_LimitVal_Defence", defender in the liberate state
  int32_t exm_damage_plus_val = 30;      // "EXM_DamagePlusVal"
  int32_t exm_damage_plus_zero = 111;    // "EXM_DamagePlusZero"
  int32_t exm_guard_plus_val = 15;       // "EXM_GuardPlusVal"
  int32_t exm_guard_plus_zero = 89;      // "EXM_GuardPlusZero"
  int32_t exm_limit_val_attack = 0;      // "EXM_LimitVal_Attack", attacker in the liberate state
  int32_t exm_guard_plus_val_attack = 0; // "EXM_GuardPlusVal_Attack"
  // Damage percent by the target's posture.
  int32_t damage_val_ground = 100;
  int32_t damage_val_air = 100;
  int32_t damage_val_crouch = 100;
  int32_t damage_val_down = 0;
  // GRV judge periods (frames).
  int32_t grv_judge_first_time = 1200;
  int32_t grv_judge_default_time = 1200;
  int32_t grv_judge_add = 0;
  int32_t grv_judge_limit = 1200;
  BattleInfoTable plus_correct;             // "EXM_PlusCorrect": val, param
  BattleInfoTable plus_correct_combo_time;  // "EXM_PlusCorrect_ComboTime": time, param, flags
  BattleInfoTable grv_bound_time_plus;      // "GRVBoundTimePlus": time, val
  char message[64] = {};                    // "EXM_PlusCorrectMessage", at most 63 characters
};

// Reads the file into the record's BattleInfo with the given VM; returns the loaded flag.
int32_t BattleInfo_LoadFile(BtlRecordsState& records, core::CSquirrel* vm);
// Loads the file with a VM of its own (stack 1024), deleted afterwards.
// Start-up and the system settings screen run it.
void BattleInfo_Load(BtlRecordsState& records);
// Scalars back to their initial values except the liberate-state percentages
// and the downed-target damage; the tables and the message emptied.
void BattleInfo_Reset(BtlRecordsState& records);
void BattleInfo_ClearLoaded(BtlRecordsState& records);
// Copies at most 63 characters; null gives the empty text.
void BattleInfo_SetMessage(BtlRecordsState& records, const char* text);
// The step of "EXM_PlusCorrect_ComboTime" for a combo time: the first entry
// whose time is below the count; the last entry for a negative count or when
// none is; 0 for an empty table.
int32_t BattleInfo_GetComboTimePos(const BtlRecordsState& records, int32_t count);

}  // namespace battle
